// An animator controller of one state, not looping, over one clip built from bindings: what a test
// gives an animator made in code so that it has something to play.
#pragma once

#include <vector>

#include "Tools/DataBuilder/ClipBuilder.h"

class AnimatorController;

// The clip and its one state are named `stateName`; the controller is awoken, ready to assign.
AnimatorController& NewOneStateController(const char* stateName, const std::vector<ClipBuilder::Binding>& bindings,
                                          const ClipBuilder::Settings& settings = ClipBuilder::Settings());
