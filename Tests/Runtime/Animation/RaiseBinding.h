#pragma once
// The curve binding of the test controllers' "Raise" clip: y of `path` from 0 to 1 over 0.3 seconds.

#include "Tools/DataBuilder/ClipBuilder.h"

ClipBuilder::Binding RaiseY(const char* path);
