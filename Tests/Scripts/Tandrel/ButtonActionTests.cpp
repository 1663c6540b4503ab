// The menu buttons' actions pressed through a canvas button's stored click, as the scene wires them.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Libraries/OpenFacebookPage/OpenFacebookPage.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/NativeDialogs/NativeDialogs.h"
#include "Platform/Oxbind/List.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/MainQueue.h"
#include "Scripts/QuarnEngine.UI/UI/Button.h"
#include "Scripts/QuarnEngine/Events/PersistentCall.h"
#include "Scripts/Tandrel/Services/vxFacebookManager.h"
#include "Scripts/Tandrel/game/ReviewManager.h"
#include "Scripts/Tandrel/game/UIButtonAction.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"

using ::testing::ElementsAre;
using Oxbind::Ref;
using QuarnEngine::Events::PersistentCall;
using QuarnEngine::Events::PersistentCallGroup;
using QuarnEngine::Events::PersistentListenerMode;
using QuarnEngine::Events::QuarnEventBase;
using namespace Oxbind::Literals;

namespace
{
// Writes a field by name through the scripting runtime, so fields that C++ cannot reach directly
// can still be filled as a loaded scene would fill them. `value` is the address of the new
// content, for a reference field too: the callers pass a pointer to the Ref, not the object
// itself.
void SetField(System::Object* object, Oxbind::TypeInfo* klass, const char* name, const void* value)
{
    oxbind_field_set_value(reinterpret_cast<OxbindObject*>(object), oxbind_class_get_field_from_name(klass, name), value);
}

class ButtonActions : public GameScripts
{
protected:
    void SetUp() override
    {
        // The base fixture comes up before the dialog and page functions are registered. The
        // application object is shared by the whole process, so its list of opened URLs is emptied
        // here, or one test's links would show up in the next test's expectations.
        GameScripts::SetUp();
        nativedialogs::Reset();
        nativedialogs::RegisterNativeFunctions();
        OpenFacebookPage::RegisterNativeFunctions();
        UIApplication::SharedApplication().ClearOpenedURLs();
        UIApplication::SharedApplication().SetInstalledURLSchemes({});
    }
    void TearDown() override
    {
        // Work still queued for the main thread runs while the player and its scripts exist; after
        // the base's TearDown it would have nothing to run against.
        RunMainQueueOnce();
        GameScripts::TearDown();
    }

    // A canvas button whose click calls ExecuteButtonAction of an action T on the same object, by name
    // as the scene stores it, so the override is found through the base's method.
    template <class T>
    static Ref<QuarnEngine::UI::Button> ButtonWith(const char* name)
    {
        // The object stays inactive until the click is fully wired, so neither the button nor the
        // action wakes half set up.
        Ref<QuarnEngine::GameObject> object = Inactive(name);
        Ref<QuarnEngine::UI::Button> button = object->AddComponent<QuarnEngine::UI::Button>();
        Ref<T> action = object->AddComponent<T>();
        Ref<PersistentCall> call = Oxbind::New<PersistentCall>();
        // Held as the base Object type because SetField is handed the address of this variable,
        // and the field it fills is a reference to any engine object.
        Ref<QuarnEngine::Object> target = action;
        Ref<System::String> method = "ExecuteButtonAction"_s;
        const PersistentListenerMode mode = PersistentListenerMode::Void;
        SetField(call.Get(), PersistentCall::StaticClass(), "m_Target", &target);
        SetField(call.Get(), PersistentCall::StaticClass(), "m_MethodName", &method);
        SetField(call.Get(), PersistentCall::StaticClass(), "m_Mode", &mode);
        auto calls = Oxbind::New<System::Collections::Generic::List<PersistentCall>>();
        calls->Add(call);
        Ref<PersistentCallGroup> group = Oxbind::New<PersistentCallGroup>();
        SetField(group.Get(), PersistentCallGroup::StaticClass(), "m_Calls", &calls);
        Ref<QuarnEventBase> event = button->get_onClick();
        // The nesting is call, list, group, event: the finished group replaces whatever persistent
        // calls the new button's click held.
        SetField(event.Get(), QuarnEventBase::StaticClass(), "m_PersistentCalls", &group);
        // Button and action share one object, so activating through the action wakes both.
        Activate(action);
        return button;
    }
    // The click's listeners run; what a failing one throws is kept, as the event system would log it.
    void Tap(Ref<QuarnEngine::UI::Button> button)
    {
        try
        {
            button->get_onClick()->Invoke();
        }
        catch (const Oxbind::ScriptException& failure)
        {
            // Keeps the text before the first colon, which is the exception's type name:
            // "System.NullReferenceException: ..." is stored as "System.NullReferenceException".
            // Without a colon, find gives npos and the whole text is kept.
            m_Failures.push_back(failure.Describe().substr(0, failure.Describe().find(':')));
        }
    }
    std::vector<std::string> m_Failures;

    std::vector<std::string> Starts() const
    {
        std::vector<std::string> starts;
        // Only level starts are wanted, so notes such as "7 awake" are passed over while "7 start
        // first" is kept, in the order they were made.
        for (const std::string& note : GameNotes())
            if (note.find(" start ") != std::string::npos)
                starts.push_back(note);
        return starts;
    }
};

TEST_F(ButtonActions, RestartStartsALevelAtOnceAndTheBaseActionDoesNothing)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    Ref<TandrelTests::HookProbe> hook = Inactive("Hook")->AddComponent<TandrelTests::HookProbe>();
    // A non-zero id set before activation keeps OnAwake from handing out a number of its own, so
    // the notes can be matched against a fixed 7.
    hook->id = 7;
    Activate(hook);
    Frame();
    // Drops the notes made while the scene came up, so the emptiness check after the base action's
    // tap sees only what that tap caused.
    GameNotes().clear();
    Ref<QuarnEngine::UI::Button> base = ButtonWith<Tandrel::UIButtonAction>("Base");
    Tap(base);
    EXPECT_TRUE(GameNotes().empty());
    Ref<QuarnEngine::UI::Button> restart = ButtonWith<Tandrel::RestartButtonAction>("Restart");
    Tap(restart);
    EXPECT_THAT(Starts(), ElementsAre("7 start first")) << "within the tap, not at a later frame";
    Tap(restart);
    EXPECT_THAT(Starts(), ElementsAre("7 start first", "7 start later"));
    EXPECT_TRUE(m_Failures.empty());
}

TEST_F(ButtonActions, LeaderboardAndAchievementsWhileSignedOutAuthenticateAndOpenNothing)
{
    GameKitService::PlayerRecord me;
    me.id = "G:me";
    // Replaces the player that the fixture's SetUp installed. It has to happen before Start, since
    // the scene's leaderboard service signs in on its own.
    GameKitService::SetLocalPlayer(me, false, false);
    Start();
    GameScene scene;
    BuildScene(scene, {});
    // Several rounds of waiting and then running a frame let the scene's own sign-in finish and
    // its callbacks reach the scripts before the baseline is read.
    for (int frame = 0; frame < 4; ++frame)
    {
        GameKitService::WaitForCompletions();
        Frame();
    }
    // The scene's start may already have asked to authenticate, so the two taps are measured as a
    // difference from this count, one request each.
    const int atStart = GameKitService::RequestCount("authenticate");
    Tap(ButtonWith<Tandrel::LeaderboardButtonAction>("Leaderboard"));
    GameKitService::WaitForCompletions();
    Frame();
    Tap(ButtonWith<Tandrel::AchievementsButtonAction>("Achievements"));
    GameKitService::WaitForCompletions();
    Frame();
    EXPECT_EQ(atStart + 2, GameKitService::RequestCount("authenticate"));
    std::vector<std::string> shown;
    // A log entry can go on after its first line, so only the part before the newline is compared;
    // rfind with position 0 tests for the prefix alone.
    for (const std::string& line : LogMessages())
        if (line.rfind("Show Pop Up : ", 0) == 0)
            shown.push_back(line.substr(0, line.find('\n')));
    // The declined sign-ins say so; no board or achievements view opens.
    EXPECT_THAT(shown, ElementsAre("Show Pop Up : Leaderboards unavailable, , Ok", "Show Pop Up : Achievements unavailable, , Ok"));
    EXPECT_TRUE(m_Failures.empty());
}

TEST_F(ButtonActions, ReviewAndSocialPageOpenTheirLinksAndAMissingManagerFailsThePress)
{
    Start();
    // Both buttons are made before BuildScene, so the first taps meet no managers; the same two
    // buttons are tapped again once the managers exist, which shows that an action looks them up
    // at the press and not when it is created.
    Ref<QuarnEngine::UI::Button> review = ButtonWith<Tandrel::ReviewButtonAction>("Review");
    Ref<QuarnEngine::UI::Button> social = ButtonWith<Tandrel::FacebookButtonAction>("Social");
    // Without the scene's managers or the social page's service the press is a set-up error.
    Tap(review);
    Tap(social);
    EXPECT_THAT(m_Failures, ElementsAre("System.NullReferenceException", "System.NullReferenceException"));
    EXPECT_TRUE(UIApplication::SharedApplication().OpenedURLs().empty());

    GameScene scene;
    BuildScene(scene, {});
    // The component's fields are filled while its object is inactive, so they are in place when it
    // wakes.
    Ref<Tandrel::ReviewManager> manager = Inactive("ReviewManager")->AddComponent<Tandrel::ReviewManager>();
    manager->iosUrl = "https://store.example.invalid/app/id1?mt=8"_s;
    Activate(manager);
    scene.managers->reviewManager = manager;
    Ref<vx::vxFacebookManager> facebook = Inactive("Facebook")->AddComponent<vx::vxFacebookManager>();
    facebook->facebookPageName = "tandrel.page"_s;
    Activate(facebook);
    Tap(review);
    Tap(social);
    EXPECT_THAT(UIApplication::SharedApplication().OpenedURLs(),
                ElementsAre("https://store.example.invalid/app/id1?mt=8", "https://www.facebook.com/tandrel.page"));
    // Still the two failures from before the scene was built: the list is never cleared, so an
    // unchanged size means the later taps threw nothing.
    EXPECT_EQ(2u, m_Failures.size());
}
} // namespace
