// QuarnEngine.UI.Misc: destroying engine objects the way the UI library needs, in play and edit mode.
#pragma once

#include "Scripts/QuarnEngine/Object.h"

namespace QuarnEngine::UI
{
class Misc final : public System::Object
{
    OXBIND_CLASS(Misc, System::Object)
public:
    // Nothing for an absent or destroyed object. Playing: a game object leaves its parent at once and
    // is destroyed at the end of the frame; not playing: destroyed now.
    static void Destroy(Ref<QuarnEngine::Object> obj);
    // Nothing for an absent or destroyed object. In the editor destroyed now, otherwise at the end of
    // the frame.
    static void DestroyImmediate(Ref<QuarnEngine::Object> obj);
};
} // namespace QuarnEngine::UI
