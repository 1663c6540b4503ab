// QuarnEngine.Cloud.Analytics.QuarnAnalyticsVersion: the client's version text, which every session
// header and the configuration request carry. Main thread only.
#pragma once

#include "Platform/Oxbind/String.h"

namespace QuarnEngine::Cloud::Analytics
{
class QuarnAnalyticsVersion final : public System::Object
{
    OXBIND_CLASS(QuarnAnalyticsVersion, System::Object)
public:
    // "1.8.2" until set.
    static Oxbind::Ref<System::String> get_SDK_Version();
    static void set_SDK_Version(Oxbind::Ref<System::String> value);
    // Tests only: back to unset.
    static void ResetProcessState();

private:
    static bool s_IsVersionSet;
    static Oxbind::Ref<System::String> s_Version;
};
} // namespace QuarnEngine::Cloud::Analytics
