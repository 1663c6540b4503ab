// QuarnEngine.UserAuthorizationDialog: the modal window that asks whether the content may use the web
// camera, the microphone or both, and answers the pending request.
#pragma once

#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Rect.h"

namespace QuarnEngine
{
using Oxbind::Ref;
class GUISkin;
class Texture;

class UserAuthorizationDialog : public MonoBehaviour
{
    OXBIND_CLASS(UserAuthorizationDialog, MonoBehaviour)
public:
    UserAuthorizationDialog() = default;

private:
    static constexpr int32_t width = 385;
    static constexpr int32_t height = 155;
    Rect windowRect;
    Ref<Texture> warningIcon;
    // Made on the first GUI event and kept: one engine object for the dialog's life, not one per event.
    Ref<GUISkin> skin;

    void Start();
    void OnGUI();
    void DoUserAuthorizationDialog(int32_t windowID);
    Ref<GUISkin> MakeSkin();
};
} // namespace QuarnEngine
