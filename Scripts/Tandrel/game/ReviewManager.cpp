/*
 * Opens the store page and feeds the analytics client. Review opens iosUrl, the same link get_URL
 * hands out, so the page opened and the link shared agree. The project id reaches the client
 * through Start, whereas CustomEvent is static and uses no instance state, so callers need no
 * AnalyticsManager at hand.
 */
#include "Scripts/Tandrel/game/ReviewManager.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnAnalytics.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Debug.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Cloud::Analytics::QuarnAnalytics;
using System::String;
using namespace Oxbind::Literals;

namespace Tandrel
{
void ReviewManager::Review()
{
    QuarnEngine::Application::OpenURL(iosUrl);
}

void AnalyticsManager::Start()
{
    QuarnAnalytics::StartSDK(quarnAnalitycsProjectId);
}

void AnalyticsManager::CustomEvent(Ref<String> customEventName, Ref<System::Collections::Generic::Dictionary<String, System::Object>> eventData)
{
    // An event named "win" is logged as "Analytics : CustomEvent : win : ", with nothing after the
    // last separator.
    QuarnEngine::Debug::Log("Analytics : CustomEvent : "_s + customEventName + " : "_s);
    QuarnAnalytics::CustomEvent(customEventName, eventData);
}
} // namespace Tandrel

using namespace Tandrel;

OXBIND_DEFINE_CLASS(Tandrel, ReviewManager)
void ReviewManager::Bind(ClassBuilder<ReviewManager>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/ReviewManager"_s);
    c.Field("iosUrl", &ReviewManager::iosUrl);
    c.Field("androidUrl", &ReviewManager::androidUrl);
    c.Property("URL", &ReviewManager::get_URL);
    c.Method("Review", &ReviewManager::Review);
}

OXBIND_DEFINE_CLASS(Tandrel, AnalyticsManager)
void AnalyticsManager::Bind(ClassBuilder<AnalyticsManager>& c)
{
    // Private, yet serialized: the id comes from the component's saved data, as the class gives it
    // no default.
    c.Field("quarnAnalitycsProjectId", &AnalyticsManager::quarnAnalitycsProjectId, Access::Private)
        .Attribute<QuarnEngine::SerializeField>();
    c.Method("Start", &AnalyticsManager::Start, Access::Private);
    c.Method("CustomEvent", &AnalyticsManager::CustomEvent);
}
