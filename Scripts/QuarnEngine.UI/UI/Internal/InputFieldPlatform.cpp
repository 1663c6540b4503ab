#include "Scripts/QuarnEngine.UI/UI/Internal/InputFieldPlatform.h"

#include "Scripts/QuarnEngine/Application.h"

namespace QuarnEngine::UI::InputFieldPlatform
{
namespace
{
// A script static: the collector scans it.
Oxbind::Ref<System::String> s_CopyBuffer;
} // namespace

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
    return s_CopyBuffer == nullptr ? System::String::get_Empty() : s_CopyBuffer;
}

void SetCopyBuffer(Oxbind::Ref<System::String> value)
{
    s_CopyBuffer = value;
}
} // namespace QuarnEngine::UI::InputFieldPlatform
