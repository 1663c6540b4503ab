/*
 * Keeps an overridable version text in two process-wide statics: the setter stores a text and
 * raises a flag, and the getter falls back to a built-in text while the flag is down.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnAnalyticsVersion.h"

#include "Platform/Oxbind/ClassBuilder.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

bool QuarnAnalyticsVersion::s_IsVersionSet = false;
Ref<String> QuarnAnalyticsVersion::s_Version;

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, QuarnAnalyticsVersion)

void QuarnAnalyticsVersion::Bind(ClassBuilder<QuarnAnalyticsVersion>& c)
{
    c.Sealed();
    c.StaticField("s_IsVersionSet", &QuarnAnalyticsVersion::s_IsVersionSet, Access::Private);
    c.StaticField("s_Version", &QuarnAnalyticsVersion::s_Version, Access::Private);
    c.Property("SDK_Version", &QuarnAnalyticsVersion::get_SDK_Version, &QuarnAnalyticsVersion::set_SDK_Version);
}

Ref<String> QuarnAnalyticsVersion::get_SDK_Version()
{
    // The flag decides, not a null test on the text, so a null that was set comes back as null and
    // not as "1.8.2".
    return s_IsVersionSet ? s_Version : "1.8.2"_s;
}

void QuarnAnalyticsVersion::set_SDK_Version(Ref<String> value)
{
    s_Version = value;
    s_IsVersionSet = true;
}

void QuarnAnalyticsVersion::ResetProcessState()
{
    s_Version = nullptr;
    s_IsVersionSet = false;
}
