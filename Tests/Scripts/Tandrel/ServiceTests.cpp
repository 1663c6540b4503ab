// The game's links to the platform: native alerts with their pause and answer, the busy indicator,
// the publisher's social page in its app or on the web, the store page and the analytics events.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Libraries/OpenFacebookPage/OpenFacebookPage.h"
#include "Platform/NativeDialogs/NativeDialogs.h"
#include "Platform/Oxbind/Action.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/MainQueue.h"
#include "Runtime/Misc/Player.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnEngineCloudAnalyticsAssembly.h"
#include "Scripts/Tandrel/Services/vxFacebookManager.h"
#include "Scripts/Tandrel/Services/vxNativePopUpManager.h"
#include "Scripts/Tandrel/game/ReviewManager.h"
#include "Scripts/VX/Time/vxTime.h"
#include "Tests/Scripts/Tandrel/AnalyticsLoopback.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"

using ::testing::ElementsAre;
using Oxbind::New;
using Oxbind::Ref;
using System::String;
using vx::vxNativePopUpManager;
using vx::vxTime;
using namespace Oxbind::Literals;

namespace
{
std::vector<std::string> gResults;
// The prefix tells which alert's callback ran, so gResults shows the order of the answers as well
// as their values.
void FirstResult(bool success)
{
    gResults.push_back(std::string("first ") + (success ? "true" : "false"));
}
void SecondResult(bool success)
{
    gResults.push_back(std::string("second ") + (success ? "true" : "false"));
}
Ref<System::Action<bool>> Callback(void (*function)(bool))
{
    return Oxbind::NewDelegate<System::Action<bool>>(function);
}

class ServiceScripts : public GameScripts
{
protected:
    // The list of installed schemes is emptied too, so a test begins with no social app present
    // and has to install "fb" itself.
    void SetUp() override
    {
        GameScripts::SetUp();
        gResults.clear();
        nativedialogs::Reset();
        nativedialogs::RegisterNativeFunctions();
        OpenFacebookPage::RegisterNativeFunctions();
        UIApplication::SharedApplication().ClearOpenedURLs();
        UIApplication::SharedApplication().SetInstalledURLSchemes({});
    }
    void TearDown() override
    {
        // Delivers an answer that a test left queued while its own fixture still stands, instead
        // of letting it run during the next test.
        RunMainQueueOnce();
        GameScripts::TearDown();
    }

    // Presses a button of the open alerts and lets the main queue deliver it.
    static bool Press(const char* title)
    {
        const bool pressed = nativedialogs::PressButton(title);
        RunMainQueueOnce();
        return pressed;
    }
    // An index with no open alert makes at() throw, which fails the test instead of reading past
    // the list.
    static std::vector<std::string> Buttons(size_t alert) { return nativedialogs::OpenAlerts().at(alert).buttons; }

    // Matches the prefix at the start of a message and keeps the text up to the first line break,
    // so further lines of a log entry do not disturb the comparison. A message without a break is
    // kept whole, as find then returns npos.
    std::vector<std::string> Logged(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& message : LogMessages())
            if (message.rfind(prefix, 0) == 0)
                found.push_back(message.substr(0, message.find('\n')));
        return found;
    }
};

TEST_F(ServiceScripts, AnAlertHoldsThePauseUntilItsButtonAnswersOnce)
{
    Start();
    Ref<vxNativePopUpManager> popUps = vxNativePopUpManager::get_Instance();
    ASSERT_NE(nullptr, popUps);
    // Asking twice has to give the same object, since the callback and the pause are followed
    // across calls.
    EXPECT_EQ(popUps, vxNativePopUpManager::get_Instance());
    popUps->ShowPopUp("Leaderboards unavailable"_s, "Try later"_s, "Ok"_s, Callback(&FirstResult));
    ASSERT_EQ(1U, nativedialogs::OpenAlerts().size());
    EXPECT_EQ("Leaderboards unavailable", nativedialogs::OpenAlerts()[0].title);
    EXPECT_EQ("Try later", nativedialogs::OpenAlerts()[0].message);
    EXPECT_THAT(Buttons(0), ElementsAre("Ok"));
    EXPECT_TRUE(vxTime::get_Paused());

    // Presses without the Press helper, which would run the queue at once and hide the moment
    // between the press and the answer.
    EXPECT_TRUE(nativedialogs::PressButton("Ok"));
    EXPECT_TRUE(gResults.empty()) << "the answer comes on the main queue";
    RunMainQueueOnce();
    EXPECT_THAT(gResults, ElementsAre("first true"));
    EXPECT_FALSE(vxTime::get_Paused());
    // The second press finds no button, and the unchanged result list below shows that the
    // callback was not run again.
    EXPECT_FALSE(Press("Ok")) << "the alert closed";
    EXPECT_THAT(gResults, ElementsAre("first true"));
    EXPECT_THAT(Logged("Show Pop Up : "), ElementsAre("Show Pop Up : Leaderboards unavailable, Try later, Ok"));
    EXPECT_THAT(Logged("Pop up result : "), ElementsAre("Pop up result : True"));

    // The short form: "Ok", no callback; the pause is released all the same.
    popUps->ShowPopUp("Note"_s, "Text"_s);
    EXPECT_THAT(Buttons(0), ElementsAre("Ok"));
    EXPECT_TRUE(Press("Ok"));
    EXPECT_FALSE(vxTime::get_Paused());
    EXPECT_THAT(gResults, ElementsAre("first true"));
}

TEST_F(ServiceScripts, TwoButtonsListCancelFirstAndCancelAnswersFalse)
{
    Start();
    Ref<vxNativePopUpManager> popUps = vxNativePopUpManager::get_Instance();
    popUps->ShowPopUp("Rate"_s, "Like it?"_s, "Yes"_s, "Later"_s, Callback(&FirstResult));
    // The call passes the confirming title first and the cancelling one second, while the alert
    // lists them the other way round. The log line checked at the end keeps the order of the call.
    EXPECT_THAT(Buttons(0), ElementsAre("Later", "Yes"));
    EXPECT_TRUE(Press("Later"));
    popUps->ShowPopUp("Rate"_s, "Like it?"_s, "Yes"_s, "Later"_s, Callback(&SecondResult));
    EXPECT_TRUE(Press("Yes"));
    EXPECT_THAT(gResults, ElementsAre("first false", "second true"));
    EXPECT_FALSE(vxTime::get_Paused());
    EXPECT_THAT(Logged("Show Pop Up : "), ElementsAre("Show Pop Up : Rate, Like it?, Yes, Later", "Show Pop Up : Rate, Like it?, Yes, Later"));
}

TEST_F(ServiceScripts, TwoUnansweredAlertsKeepTimePausedUntilBothAnswers)
{
    Start();
    Ref<vxNativePopUpManager> popUps = vxNativePopUpManager::get_Instance();
    // Both alerts are shown before either is answered. "Fine" ends one hold on the pause and time
    // stays stopped; "Ok" ends the other and time runs. Both are confirming buttons, so two True
    // results are logged, yet gResults gets one entry, from the callback given with "B".
    popUps->ShowPopUp("A"_s, "a"_s, "Ok"_s, Callback(&FirstResult));
    popUps->ShowPopUp("B"_s, "b"_s, "Fine"_s, "Back"_s, Callback(&SecondResult));
    ASSERT_EQ(2U, nativedialogs::OpenAlerts().size());
    EXPECT_TRUE(Press("Fine"));
    EXPECT_TRUE(vxTime::get_Paused());
    EXPECT_TRUE(Press("Ok"));
    EXPECT_FALSE(vxTime::get_Paused());
    EXPECT_THAT(gResults, ElementsAre("second true")) << "only the callback of the alert shown last";
    EXPECT_THAT(Logged("Pop up result : "), ElementsAre("Pop up result : True", "Pop up result : True"));
}

TEST_F(ServiceScripts, TheActivityIndicatorPausesWhileShown)
{
    Start();
    vx::vxNativeActivityUtility::ShowActivityView(true);
    EXPECT_TRUE(nativedialogs::IsActivityIndicatorShown());
    // The indicator takes and releases the pause within the call, so unlike the alerts it needs no
    // run of the main queue.
    EXPECT_TRUE(vxTime::get_Paused());
    vx::vxNativeActivityUtility::ShowActivityView(false);
    EXPECT_FALSE(nativedialogs::IsActivityIndicatorShown());
    EXPECT_FALSE(vxTime::get_Paused());
}

TEST_F(ServiceScripts, TheSocialPageOpensInItsAppWhenInstalledElseOnTheWeb)
{
    Start();
    // Created inactive so that both page fields are set before the component wakes.
    Ref<vx::vxFacebookManager> facebook = Inactive("Facebook")->AddComponent<vx::vxFacebookManager>();
    facebook->facebookPageID = "4242"_s;
    facebook->facebookPageName = "tandrel.page"_s;
    Activate(facebook);
    EXPECT_EQ(facebook, vx::vxFacebookManager::get_Instance());
    // Three opens under three conditions, compared together below. Without the app the page name
    // is appended to the web base; with the "fb" scheme installed the numeric page id goes into
    // the app's address; with the scheme removed again and another base set, the name follows the
    // new base. The base needs its closing slash, as the name is joined on directly.
    facebook->OpenFacebookPage();
    UIApplication::SharedApplication().SetInstalledURLSchemes({"fb"});
    facebook->OpenFacebookPage();
    OpenFacebookPage::SetWebPageBase("https://social.example.invalid/");
    UIApplication::SharedApplication().SetInstalledURLSchemes({});
    facebook->OpenFacebookPage();
    EXPECT_THAT(UIApplication::SharedApplication().OpenedURLs(),
                ElementsAre("https://www.facebook.com/tandrel.page", "fb://profile/4242", "https://social.example.invalid/tandrel.page"));
    EXPECT_THAT(Logged("OpenFacebook : "), ElementsAre("OpenFacebook : [id: 4242, name: tandrel.page]",
                                                       "OpenFacebook : [id: 4242, name: tandrel.page]",
                                                       "OpenFacebook : [id: 4242, name: tandrel.page]"));

    // A second manager destroys itself.
    Ref<vx::vxFacebookManager> copy = Inactive("Facebook copy")->AddComponent<vx::vxFacebookManager>();
    Activate(copy);
    // The copy is looked at after a frame, which gives its destruction time to take effect.
    Frame();
    // The reference itself still points at the managed object, so a plain null test would not do:
    // the engine's equality is what reports a destroyed object as null. The first manager has to
    // remain the instance.
    EXPECT_TRUE(QuarnEngine::Object::op_Equality(copy, nullptr));
    EXPECT_EQ(facebook, vx::vxFacebookManager::get_Instance());
    EXPECT_THAT(Logged("A singleton can only be instantiated once!"), ElementsAre("A singleton can only be instantiated once!"));
}

TEST_F(ServiceScripts, ReviewOpensTheStorePageAndEventsAreLoggedByName)
{
    Start();
    GameScene scene;
    BuildScene(scene, SceneParts{});
    Ref<Tandrel::ReviewManager> review = Inactive("Review")->AddComponent<Tandrel::ReviewManager>();
    Activate(review);
    EXPECT_EQ(review->iosUrl, review->get_URL());
    EXPECT_NE(std::string::npos, review->get_URL()->ToUTF8().find("mt=8"));
    // Replaces the built-in address, so the exact comparison below also proves that Review() reads
    // the field at the time of the call.
    review->iosUrl = "https://store.example.invalid/app/id1?mt=8"_s;
    review->Review();
    EXPECT_THAT(UIApplication::SharedApplication().OpenedURLs(), ElementsAre("https://store.example.invalid/app/id1?mt=8"));

    // Without a started client the event goes nowhere; only its name is logged.
    Ref<System::Collections::Generic::Dictionary<String, System::Object>> data =
        New<System::Collections::Generic::Dictionary<String, System::Object>>();
    // The dictionary holds objects, so the number is boxed, with its int32 type kept.
    data->Add("Score"_s, Oxbind::Box(int32_t{12}));
    Tandrel::AnalyticsManager::CustomEvent("score"_s, data);
    EXPECT_THAT(Logged("Analytics : CustomEvent : "), ElementsAre("Analytics : CustomEvent : score : "));
}

// The real analytics client against a server on 127.0.0.1: the manager starts it with its project id
// and the game's event reaches the events address with its int32 values.
class AnalyticsOverLoopback : public ServiceScripts
{
protected:
    // The natives are registered before the base fixture is set up, and the clock is fixed after
    // it. The fixed clock is what allows the event's time stamp to be compared as literal text.
    void SetUp() override
    {
        AnalyticsLoopback::RegisterNatives();
        ServiceScripts::SetUp();
        AnalyticsLoopback::FixClock();
    }
    // Runs in the reverse sense: the server stops first, then the scripts go, and the state kept
    // by the process is reset last, when nothing of this test uses it any more.
    void TearDown() override
    {
        m_Analytics.Stop();
        ServiceScripts::TearDown();
        AnalyticsLoopback::ResetProcessState();
    }
    // Adds the analytics assembly to the usual ones, since the manager here talks to the real
    // client and needs its types registered.
    std::vector<TestAssembly> TestAssemblies() const override
    {
        std::vector<TestAssembly> assemblies = GameScripts::TestAssemblies();
        assemblies.push_back({kQuarnEngineCloudAnalyticsAssemblyName, &RegisterQuarnEngineCloudAnalyticsAssembly});
        return assemblies;
    }
    // Frames until the server has `count` requests and every transfer has ended.
    void RunUntilRequests(size_t count)
    {
        AnalyticsLoopback::RunUntil([this, count] { return m_Analytics.Server().Requests().size() >= count; }, [this] { Frame(); });
    }

    AnalyticsLoopback m_Analytics;
};

TEST_F(AnalyticsOverLoopback, TheManagerStartsTheClientAndTheScoreEventReachesTheServer)
{
    Start();
    // The server has to be ready for this project id before the manager wakes, because the first
    // request asks for the configuration under that name.
    m_Analytics.Serve("app1");

    Ref<Tandrel::AnalyticsManager> manager = Inactive("Analytics")->AddComponent<Tandrel::AnalyticsManager>();
    // Set by name through ScriptField, so the spelling has to match the script's field exactly,
    // and set before activation, when the manager starts the client with it.
    ScriptField<Ref<String>>(manager, "quarnAnalitycsProjectId") = "app1"_s;
    Activate(manager);
    // Waking the manager sends nothing by itself; the requests come with the frames that follow.
    EXPECT_EQ(0U, m_Analytics.Server().Requests().size());
    RunUntilRequests(2);
    ASSERT_EQ(2U, m_Analytics.Server().Requests().size()) << "the configuration and the start's batch";
    EXPECT_EQ("/app1.json", m_Analytics.Server().Requests()[0].target);

    Ref<System::Collections::Generic::Dictionary<String, System::Object>> data =
        New<System::Collections::Generic::Dictionary<String, System::Object>>();
    // Three values in a fixed order: the body is compared as text, so both the order of the keys
    // and the plain number form matter.
    data->Add("Score"_s, Oxbind::Box(int32_t{12}));
    data->Add("highScore"_s, Oxbind::Box(int32_t{35}));
    data->Add("tryCount"_s, Oxbind::Box(int32_t{4}));
    Tandrel::AnalyticsManager::CustomEvent("score"_s, data);
    // The pause comes before the wait for the third request, and frames go on being run during it.
    SetPlayerPause(kPlayerPaused);
    RunUntilRequests(3);
    ASSERT_EQ(3U, m_Analytics.Server().Requests().size());
    EXPECT_EQ("/v1/events", m_Analytics.Server().Requests()[2].target);
    const std::string body = m_Analytics.Server().Requests()[2].body;
    EXPECT_NE(std::string::npos, body.find("\"appid\":\"app1\"")) << body;
    // One unbroken piece from the opening of the events list to its closing bracket, so it also
    // proves that the batch holds this single event and no other.
    EXPECT_NE(std::string::npos, body.find("\"events\":[{\"type\":\"custom\",\"ts\":1704067200000,\"name\":\"score\","
                                           "\"custom_params\":{\"Score\":12,\"highScore\":35,\"tryCount\":4}}]"))
        << body;
    EXPECT_THAT(Logged("Analytics : CustomEvent : "), ElementsAre("Analytics : CustomEvent : score : "));
}
} // namespace
