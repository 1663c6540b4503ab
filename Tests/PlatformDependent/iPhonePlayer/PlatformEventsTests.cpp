// Notifications stored as records, and view events turned into one static script call per frame.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Coroutine.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Display.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

using ::testing::ElementsAre;
using namespace MonoTests;

namespace PlatformEventsTests
{
// A script component whose coroutine waits on whatever object is put in its operation field and
// records a call once it goes on. It also lends a static function to the display event.
class AuthorizationWaiter : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(AuthorizationWaiter, QuarnEngine::MonoBehaviour)
public:
    Ref<System::Collections::IEnumerator> Wait()
    {
        // The coroutine hands the operation to the runner and stops here; the line below runs only
        // after the operation is done.
        co_yield operation;
        Called(this, "Wait.resumed");
    }
    // Writes to the same list as the recorded static script calls, so that one comparison covers
    // the order of this handler among them.
    static void DisplaysUpdated() { FixtureStaticCalls().push_back("Display.FireDisplaysUpdated"); }
    Ref<System::Object> operation;
};
} // namespace PlatformEventsTests

using PlatformEventsTests::AuthorizationWaiter;
OXBIND_DEFINE_CLASS(PlatformEventsTests, AuthorizationWaiter)
void AuthorizationWaiter::Bind(Oxbind::ClassBuilder<AuthorizationWaiter>& c)
{
    // StartCoroutine looks the coroutine up by this text, so it must match the name the test
    // passes.
    c.Method("Wait", &AuthorizationWaiter::Wait);
    c.Field("operation", &AuthorizationWaiter::operation);
}

namespace
{
class PlatformEventsTest : public MonoTest
{
protected:
    void SetUp() override
    {
        MonoTest::SetUp();
        // The list is shared by the whole program and would otherwise still hold the calls of an
        // earlier test.
        FixtureStaticCalls().clear();
    }
    void TearDown() override
    {
        // Pending events and stored records are global to the platform layer, so they are reset
        // here, while what MonoTest set up still stands.
        iphone::ResetPlatformEvents();
        MonoTest::TearDown();
    }
};

// Leaves the kind at its default, which the payload reader takes as text; the integer and boolean
// values have to set theirs.
PlistValue Text(const char* text)
{
    PlistValue value;
    value.text = text;
    return value;
}

PlistValue Integer(int64_t integer)
{
    PlistValue value;
    value.kind = PlistValue::kInteger;
    value.integer = integer;
    return value;
}

// Five raises of four different events give four calls, because the banner that loaded twice is
// reported once. The calls come in the order of delivery and not of raising: the display update is
// raised fourth but arrives first, and the click comes before the load.
TEST_F(PlatformEventsTest, EachRaisedEventGivesOneCallInTheNextStep)
{
    using QuarnEngine::Display;
    Display::add_onDisplaysUpdated(Oxbind::NewDelegate<Display::DisplaysUpdatedDelegate>(&AuthorizationWaiter::DisplaysUpdated));
    QuarnADBannerViewWasLoaded();
    QuarnADBannerViewWasLoaded();
    QuarnADInterstitialADWasLoaded();
    iphone::ShouldFireDisplaysUpdated();
    QuarnADBannerViewWasClicked();
    // Raising an event only marks it; no script runs until the delivery step.
    EXPECT_TRUE(FixtureStaticCalls().empty());
    iphone::DeliverPlatformEvents();
    EXPECT_THAT(FixtureStaticCalls(), ElementsAre("Display.FireDisplaysUpdated", "ADBannerView.FireBannerWasClicked",
                                                  "ADBannerView.FireBannerWasLoaded", "ADInterstitialAd.FireInterstitialWasLoaded"));
    // A second delivery without new events must stay silent, which shows that the first one
    // cleared the marks.
    FixtureStaticCalls().clear();
    iphone::DeliverPlatformEvents();
    EXPECT_TRUE(FixtureStaticCalls().empty());
}

TEST_F(PlatformEventsTest, RemotePayloadsAreReadIntoRecords)
{
    // No "aps" entry here, so the alert fields keep their defaults and both entries end up in the
    // user info.
    NSDictionary plain = NSDictionaryNew();
    plain.dictionary.emplace_back("game", Text("level 3"));
    plain.dictionary.emplace_back("score", Integer(12));

    NSDictionary aps = NSDictionaryNew();
    aps.dictionary.emplace_back("alert", Text("Come back"));
    aps.dictionary.emplace_back("badge", Integer(4));
    aps.dictionary.emplace_back("sound", Text("ding.caf"));
    NSDictionary textAlert = NSDictionaryNew();
    textAlert.dictionary.emplace_back("aps", aps);

    NSDictionary alert = NSDictionaryNew();
    alert.dictionary.emplace_back("body", Text("Your turn"));
    PlistValue showView;
    showView.kind = PlistValue::kBoolean;
    // False is the telling value: a notification without this entry answers true to HasAction, as
    // the first two payloads show.
    showView.boolean = false;
    alert.dictionary.emplace_back("show-view", showView);
    NSDictionary aps2 = NSDictionaryNew();
    aps2.dictionary.emplace_back("alert", alert);
    NSDictionary dictionaryAlert = NSDictionaryNew();
    dictionaryAlert.dictionary.emplace_back("aps", aps2);

    for (const NSDictionary* payload : {&plain, &textAlert, &dictionaryAlert})
        QuarnSendRemoteNotification(payload);
    ASSERT_EQ(iphone::gRemoteNotifications.size(), 3u);

    const iPhoneRemoteNotification& first = *iphone::gRemoteNotifications[0];
    EXPECT_EQ(first.GetAlertBody(), "");
    EXPECT_TRUE(first.HasAction());
    EXPECT_EQ(first.GetBadge(), 0);
    EXPECT_EQ(first.GetSoundName(), "");
    ASSERT_NE(first.GetUserInfo(), nullptr);
    EXPECT_EQ(first.GetUserInfo()->dictionary.size(), 2u);
    EXPECT_EQ(first.GetUserInfo()->Find("game")->text, "level 3");
    EXPECT_EQ(first.GetUserInfo()->Find("score")->integer, 12);

    const iPhoneRemoteNotification& second = *iphone::gRemoteNotifications[1];
    EXPECT_EQ(second.GetAlertBody(), "Come back");
    EXPECT_TRUE(second.HasAction());
    EXPECT_EQ(second.GetBadge(), 4);
    EXPECT_EQ(second.GetSoundName(), "ding.caf");
    // "aps" is the only key of this payload and is not passed on as user info. With nothing else
    // left the result is null and not an empty dictionary, so callers have to check for it.
    EXPECT_EQ(second.GetUserInfo(), nullptr);

    const iPhoneRemoteNotification& third = *iphone::gRemoteNotifications[2];
    EXPECT_EQ(third.GetAlertBody(), "Your turn");
    EXPECT_FALSE(third.HasAction());

    UILocalNotification local;
    local.alertBody = "Lunch";
    QuarnSendLocalNotification(&local);
    ASSERT_EQ(iphone::gLocalNotifications.size(), 1u);
    EXPECT_EQ(iphone::gLocalNotifications[0]->GetNotification().alertBody, "Lunch");
}

TEST_F(PlatformEventsTest, TokensAndErrorsKeepTheLastOne)
{
    // The second token is shorter than the first, so a token that was appended or only partly
    // overwritten would show up in the comparison.
    const NSData first{{1, 2, 3}}, second{{9}};
    QuarnSendDeviceToken(&first);
    QuarnSendDeviceToken(&second);
    ASSERT_NE(iPhoneRemoteNotification::m_DeviceToken, nullptr);
    EXPECT_EQ(iPhoneRemoteNotification::m_DeviceToken->bytes, std::vector<uint8_t>{9});

    iphone::OnProcessRemoteNotificationError(NSError{std::string("no network")});
    EXPECT_EQ(iPhoneRemoteNotification::m_Error, "no network");
    // A null error still replaces the stored text, with a fixed message, so the reader never sees
    // the stale "no network".
    QuarnSendRemoteNotificationError(nullptr);
    EXPECT_EQ(iPhoneRemoteNotification::m_Error, "unknown error");
}

TEST_F(PlatformEventsTest, TheCaptureAuthorisationAnswerResumesTheWaitingCoroutine)
{
    Quarn::GameObject& go = NewGameObject("W");
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(AddComponent(go, ClassID_MonoBehaviour, AuthorizationWaiter::StaticClass()));
    // The operation comes back unfinished and with a reference that the test has to give back at
    // the end.
    AsyncOperation* operation = iphone::RequestCaptureAuthorization();
    Ref<QuarnEngine::AsyncOperation> script = Oxbind::New<QuarnEngine::AsyncOperation>();
    // The script object is only a wrapper; this pointer links it to the native operation, and it
    // has to be set before the coroutine yields the wrapper.
    script->m_Ptr = operation;
    // The cast holds because the component was created with AuthorizationWaiter's own class above.
    reinterpret_cast<AuthorizationWaiter*>(behaviour.GetInstance())->operation = script;
    EXPECT_NE(behaviour.StartCoroutine("Wait", nullptr), nullptr);
    // An ordinary frame must not wake the coroutine while the answer is outstanding.
    RunFrame();
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(operation->IsDone());

    // As with the other events, the answer is only noted here. Finishing the operation and
    // resuming the coroutine both happen inside the delivery.
    iphone::ShouldFireAVCaptureAuth();
    EXPECT_TRUE(Calls().empty());
    iphone::DeliverPlatformEvents();
    EXPECT_THAT(Calls(), ElementsAre("W.Wait.resumed"));
    EXPECT_TRUE(operation->IsDone());
    // One reference remains, the test's own, so neither the platform layer nor the coroutine still
    // holds the operation and the Release below balances the request.
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    operation->Release();
}

TEST_F(PlatformEventsTest, CalendarMapsDependOnTheSystemVersion)
{
    // The maps can be built again within one program, and the later call replaces the earlier
    // result. Under "3.2" the Persian calendar is unknown and gives -1, while under "4.0" the ISO
    // 8601 calendar has number 10. In the other direction a number without a calendar, such as 11,
    // gives an empty text.
    iphone::InitializeCalendarMaps("3.2");
    EXPECT_EQ(iphone::CalendarIdentifierToInteger(NSJapaneseCalendar), 6);
    EXPECT_EQ(iphone::CalendarIdentifierToInteger(NSPersianCalendar), -1);
    iphone::InitializeCalendarMaps("4.0");
    EXPECT_EQ(iphone::CalendarIdentifierToInteger(NSISO8601Calendar), 10);
    EXPECT_EQ(iphone::CalendarIntegerToIdentifier(0), NSGregorianCalendar);
    EXPECT_EQ(iphone::CalendarIntegerToIdentifier(11), "");
}
} // namespace
