/*
 * Answers both questions by asking Application for the platform on every call and comparing it
 * with a short fixed list; nothing is cached, and a platform outside the list gives false.
 */
#include "Scripts/QuarnEngine.UI/UI/Internal/InputFieldPlatform.h"

#include "Scripts/QuarnEngine/Application.h"

namespace QuarnEngine::UI::InputFieldPlatform
{
bool IsMobile()
{
    const RuntimePlatform platform = Application::get_platform();
    return platform == RuntimePlatform::IPhonePlayer || platform == RuntimePlatform::Android || int32_t(platform) == 22;
}

bool UsesCommandKey()
{
    const RuntimePlatform platform = Application::get_platform();
    return platform == RuntimePlatform::OSXEditor || platform == RuntimePlatform::OSXPlayer || platform == RuntimePlatform::OSXWebPlayer;
}
} // namespace QuarnEngine::UI::InputFieldPlatform
