// Shortcuts for OnGUI code: a laid-out button or label in a group of its own (or the group already
// open), optionally centred between flexible spaces.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Vector2.h"

using Oxbind::Ref;

namespace vx
{
enum class EGUILayoutOrientation : int32_t
{
    Previous = 0, // add to the group already open
    Horizontal = 1,
    Vertical = 2
};

class vxGUILayoutUtility : public System::Object
{
    OXBIND_CLASS(vxGUILayoutUtility, System::Object)
public:
    static void BeginOrientation(EGUILayoutOrientation a_eOrientation);
    static void EndOrientation(EGUILayoutOrientation a_eOrientation);
    // True when the button was pressed in this pass.
    static bool Button(Ref<System::String> a_oButtonLabel, QuarnEngine::Vector2 a_f2Size, EGUILayoutOrientation a_eOrientation,
                       bool a_bCentered);
    static void Label(Ref<System::String> a_oLabel, EGUILayoutOrientation a_eOrientation, bool a_bCentered);
};
} // namespace vx

OXBIND_ENUM(vx::EGUILayoutOrientation)
