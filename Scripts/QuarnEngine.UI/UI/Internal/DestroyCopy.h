// Destroys a material copy the UI library made, as Misc.DestroyImmediate does in the player: nothing
// for a dead object, else at the end of the frame. Stand-in until issue 108's Misc lands here.
#pragma once

#include "Scripts/QuarnEngine/Object.h"

namespace QuarnEngine::UI::Internal
{
inline void DestroyCopy(Oxbind::Ref<QuarnEngine::Object> copy)
{
    if (QuarnEngine::Object::op_Implicit(copy))
        QuarnEngine::Object::Destroy(copy);
}
} // namespace QuarnEngine::UI::Internal
