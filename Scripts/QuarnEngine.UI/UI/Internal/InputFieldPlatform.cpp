#include "Scripts/QuarnEngine.UI/UI/Internal/InputFieldPlatform.h"

#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"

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

Oxbind::Ref<System::String> GetCopyBuffer()
{
    return GUIUtility::get_systemCopyBuffer();
}

void SetCopyBuffer(Oxbind::Ref<System::String> value)
{
    GUIUtility::set_systemCopyBuffer(value);
}
} // namespace QuarnEngine::UI::InputFieldPlatform
