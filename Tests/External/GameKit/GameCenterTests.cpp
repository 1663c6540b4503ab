// The social layer over the game-service stand-in, received by the script-side platform: queued
// and direct delivery, the local player, players loaded with their photos, achievements, scores and
// leaderboards, each ending in the script's callback on the main thread.
#include <limits>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "Classes/Native/InternalCallRegistration.h"
#include "External/GameKit/GameCenter.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/SystemLog/SystemLog.h"
#include "Platform/UIKit/MainQueue.h"
#include "QuarnConfig.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/SocialPlatforms/GameCenter/GameCenterPlatform.h"
#include "Scripts/QuarnEngine/SocialPlatforms/Social.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

using ::testing::ElementsAre;
using Oxbind::Array;
using Oxbind::New;
using Oxbind::NewDelegate;
using Oxbind::Ref;
using System::Action;
using System::String;
using namespace Oxbind::Literals;
using namespace GameCenter;
using QuarnEngine::Social;
using QuarnEngine::SocialPlatforms::IAchievement;
using QuarnEngine::SocialPlatforms::IAchievementDescription;
using QuarnEngine::SocialPlatforms::IScore;
using QuarnEngine::SocialPlatforms::IUserProfile;
using QuarnEngine::SocialPlatforms::TimeScope;
using QuarnEngine::SocialPlatforms::UserScope;
using QuarnEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
namespace Impl = QuarnEngine::SocialPlatforms::Impl;

namespace
{
// Used for the player photos and for the achievement description images. Tests recognise a texture
// made from it by the text "2x3", so a different picture means changing those expected strings and
// the sizes stored beside the bytes.
const uint8_t kPhoto2x3[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x03, 0x08, 0x06, 0x00, 0x00, 0x00, 0xb9, 0xea, 0xde, 0x81, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x84, 0x19, 0x30, 0x18, 0x00, 0xa1, 0x79, 0x0b,
    0xf5, 0x4d, 0xc4, 0x9a, 0x07, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Builds a complete player record with a photo. Passing photoFails makes the photo request fail
// for this player alone, so a test can mix good and failing photos in one load.
GameKitService::PlayerRecord Player(const char* id, const char* alias, bool isFriend, bool photoFails = false)
{
    GameKitService::PlayerRecord p;
    p.id = id;
    p.alias = alias;
    p.isFriend = isFriend;
    p.photoFails = photoFails;
    // These must agree with the "2x3" that Size() reports for the finished texture.
    p.photo.width = 2.0F;
    p.photo.height = 3.0F;
    p.photo.png.assign(std::begin(kPhoto2x3), std::end(kPhoto2x3));
    return p;
}

// What the scripts' callbacks received, in order: "true"/"false", or an array as
// "[text; text]" (a null element as "null"), and whether any ran off the main thread.
std::vector<std::string> s_Answers;
// Kept for comparing addresses and not read through. It shows whether a callback was handed the
// platform's own array or a copy of it.
System::Object* s_LastArray = nullptr;
std::thread::id s_MainThread;
// Once raised it stays up for the rest of the test, because Frame() clears the answers but not
// this flag. TearDown checks it.
bool s_AnsweredOffMainThread = false;

// The common end of the script callbacks. A wrong thread is remembered here rather than failed on
// the spot, so the answer is still recorded and the fixture reports the thread at the end.
void Note(const std::string& answer)
{
    if (std::this_thread::get_id() != s_MainThread)
        s_AnsweredOffMainThread = true;
    s_Answers.push_back(answer);
}

void OnBool(bool value)
{
    Note(value ? "true" : "false");
}

// The text comes from the object's own ToString, so the expected strings in the tests also pin
// down the format of each script class.
std::string Text(System::Object* object)
{
    return object != nullptr ? Ref<System::Object>::FromObject(object)->ToString()->ToUTF8() : "null";
}

// Turns an array into one string so that a whole delivery compares as a single answer: two
// elements give "[a; b]" and an empty array gives "[]". T is the interface type the script
// callback declares, while the platform's static arrays hold the concrete class. Array covariance
// lets the same object pass as both.
template <class T>
void OnArray(Ref<Array<T>> array)
{
    s_LastArray = array.GetObject();
    std::string text = "[";
    for (int32_t i = 0; i < array->get_Length(); ++i)
        text += (i ? "; " : "") + Text((*array)[i].GetObject());
    Note(text + "]");
}

// The delegate wraps a free function and carries no state, so whatever it receives has to travel
// through s_Answers.
Ref<Action<bool>> BoolAnswer()
{
    return NewDelegate<Action<bool>>(&OnBool);
}

template <class T>
Ref<Action<Array<T>>> ArrayAnswer()
{
    return NewDelegate<Action<Array<T>>>(&OnArray<T>);
}

// The active platform is known to Social through an interface. The tests need the concrete class
// to reach calls such as LoadUsers with a typed callback and GetLoading.
Ref<GameCenterPlatform> Platform()
{
    return Oxbind::Cast<GameCenterPlatform>(Social::get_Active());
}

// Fields are found by their name at run time, so renaming one in the platform still compiles here
// and shows up as a failed expectation carrying the name. EXPECT is used because an ASSERT can't
// stand in a function that returns a value.
FieldInfo* PlatformField(const char* name)
{
    FieldInfo* field = oxbind_class_get_field_from_name(GameCenterPlatform::StaticClass(), name);
    EXPECT_NE(nullptr, field) << name;
    return field;
}

// The platform's static arrays and callback slots, which only the native answers reach.
template <class T>
Ref<Array<T>> StaticArray(const char* name)
{
    // The returned Ref is bound to the array the field holds at this moment. If the platform later
    // stores a new array in the field, the Ref stays with the old one, and several tests use that
    // to show that an array already handed out isn't rewritten.
    System::Object* value = nullptr;
    oxbind_field_static_get_value(PlatformField(name), &value);
    return Ref<Array<T>>::FromObject(value);
}

void SetStaticCallback(const char* name, const Ref<System::Object>& callback)
{
    // The field call takes the address of a variable that holds the object pointer, not the object
    // pointer itself. The read above works the same way.
    System::Object* value = callback.GetObject();
    oxbind_field_static_set_value(PlatformField(name), &value);
}

// Three results matter in the tests: "none" while no texture has been set, "76x76" for the empty
// user image, and "2x3" for a photo that was made into a texture.
std::string Size(const Ref<QuarnEngine::Texture2D>& texture)
{
    return texture ? std::to_string(texture->get_width()) + "x" + std::to_string(texture->get_height()) : "none";
}

// A missing profile and a profile without an image give different texts, so a failure tells which
// of the two was absent. The index must lie inside the array.
std::string ImageOf(const Ref<Array<Impl::UserProfile>>& profiles, int32_t index)
{
    return (*profiles)[index] ? Size((*profiles)[index]->get_image()) : "no profile";
}

// State lives in three places that outlast a test: the service, the native queues and the
// platform's static fields. Setup and teardown both reset all of them, so a result queued by one
// test can't be delivered in the next.
class GameCenterTest : public MonoTest
{
protected:
    void SetUp() override
    {
        MonoTest::SetUp();
        // The records' pictures are real textures.
        SetGfxDevice(&m_Device);
        // The script classes reach native code through these registered calls, so they are
        // registered before a test touches the platform.
        RegisterGameCenterInternalCalls();
        GameKitService::Reset();
        ResetGameCenterQueues();
        GameCenterPlatform::ResetStaticState();
        s_Answers.clear();
        s_LastArray = nullptr;
        // Taken afresh for each test: the thread that runs the test body counts as the main
        // thread, since it is the one that calls ExecuteGameCenterCallbacks.
        s_MainThread = std::this_thread::get_id();
        s_AnsweredOffMainThread = false;
    }
    void TearDown() override
    {
        // Some tests return with the hold still on, for example the one that loads three players.
        // Lifting it here keeps it from stalling the next test's requests.
        GameKitService::HoldCompletions(false);
        GameKitService::Reset();
        ResetGameCenterQueues();
        GameCenterPlatform::ResetStaticState();
        // Covers every test of the fixture without a line in each: a callback on a wrong thread
        // fails the test here even when its answers were right.
        EXPECT_FALSE(s_AnsweredOffMainThread);
        MonoTest::TearDown();
        // The device is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed. It is cleared after the base teardown, so the device is
        // still in place while that runs.
        SetGfxDevice(nullptr);
    }
    // One frame's delivery; what the callbacks received in it.
    std::vector<std::string> Frame()
    {
        // Waiting first lets handlers on other threads finish queuing, so the delivery below finds
        // their results. The answers are cleared after the wait, so a callback that answered
        // directly before this call is lost: a test that cares about one must look at s_Answers
        // before asking for a frame.
        GameKitService::WaitForCompletions();
        s_Answers.clear();
        ExecuteGameCenterCallbacks();
        return s_Answers;
    }
    // Frames until nothing more arrives; every answer in order.
    std::vector<std::string> AllFrames()
    {
        // Ten frames run whether or not anything arrives. A test that expects one element
        // therefore also shows that no second answer followed. Queued results come one per frame,
        // so the bound has to stay above the number a test waits for; the largest here is six.
        std::vector<std::string> all;
        for (int frame = 0; frame < 10; ++frame)
            for (const std::string& answer : Frame())
                all.push_back(answer);
        return all;
    }
    RecordingGfxDevice m_Device;
    static void SignIn()
    {
        // The second argument is what the player's underage property will report, and the third
        // decides whether an authentication request succeeds.
        GameKitService::SetLocalPlayer(Player("G:me", "Me", false), false, true);
        // Signs the service in directly, so tests that start here need no Authenticate call and
        // have no answer or photo request of their own to drain first.
        GameKitService::SetAuthenticated(true);
    }
};

TEST_F(GameCenterTest, QueuedResultsArriveOnePerFrameInQueueOrder)
{
    // No load is started in this test, so the callback slots that a load would fill are written by
    // hand. Without them the queued wrappers would have nobody to answer.
    SetStaticCallback("s_UsersCallback", ArrayAnswer<IUserProfile>());
    SetStaticCallback("s_AuthenticateCallback", BoolAnswer());
    // Entries are queued by the name of the platform method, with an optional integer argument.
    // Nothing runs at this point, which the check for empty answers confirms.
    TriggerCallbackOnMainThread("TriggerUsersCallbackWrapper");
    TriggerCallbackOnMainThread("AuthenticateCallbackWrapper", 0);
    TriggerCallbackOnMainThread("ClearUsers", 7);
    EXPECT_TRUE(s_Answers.empty());
    // Each frame takes one entry from the front. The users wrapper comes first and delivers an
    // empty array rather than null, and the authenticate wrapper comes next and turns its 0 into
    // false.
    EXPECT_THAT(Frame(), ElementsAre("[]"));
    EXPECT_THAT(Frame(), ElementsAre("false"));
    EXPECT_EQ(0, StaticArray<Impl::UserProfile>("s_users")->get_Length()) << "not yet";
    // The third entry, ClearUsers, has no callback, so the frame looks empty from outside. Its
    // effect is the new s_users array with 7 places, checked on the next line.
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(7, StaticArray<Impl::UserProfile>("s_users")->get_Length());
    EXPECT_TRUE(Frame().empty());
}

TEST_F(GameCenterTest, AuthenticateAnswersAtOnceWhenDecidedAndLaterWhenTheServiceAnswers)
{
    // The player is marked underage, so the true read back later must come from the service, as
    // the script record would otherwise have no reason to hold it.
    GameKitService::SetLocalPlayer(Player("G:1", "Me", false), true, true);
    GcLocalUser& native = *GcLocalUser::GetInstance();
    ASSERT_TRUE(native.IsSupported());
    Ref<QuarnEngine::SocialPlatforms::ILocalUser> user = Social::get_localUser();
    EXPECT_FALSE(user->get_authenticated());
    // The text runs id, name, friend flag and state. "0" and "Uninitialized" are the values of a
    // record that has not been filled yet.
    EXPECT_EQ("0 - Uninitialized - False - Offline", Text(user.GetObject())) << "not filled while signed out";

    // Holding completions splits the sign-in into its two requests, so that the state between them
    // can be checked.
    GameKitService::HoldCompletions(true);
    user->Authenticate(BoolAnswer());
    EXPECT_TRUE(s_Answers.empty());
    ASSERT_EQ(GameKitService::PendingCompletions(), 1u);
    // The numbers are positions in the list of pending requests. The authentication is the sole
    // entry, and its handler asks for the photo at once, so one request is pending again
    // afterwards.
    GameKitService::CompleteInOrder({0});
    // The photo request follows; the answer comes once the photo is made into a texture.
    ASSERT_EQ(GameKitService::PendingCompletions(), 1u);
    GameKitService::CompleteInOrder({0});
    EXPECT_THAT(Frame(), ElementsAre("true"));
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_EQ("G:1 - Me - False - Offline", Text(user.GetObject()));
    Ref<Impl::LocalUser> record = Oxbind::Cast<Impl::LocalUser>(user);
    EXPECT_TRUE(record->get_underage());
    EXPECT_EQ("2x3", Size(record->get_image()));

    // Already authenticated: the answer arrives before the call returns.
    s_Answers.clear();
    // This answer is direct, so it is read from s_Answers without a frame. The request count
    // staying at 1 shows that the service wasn't asked again.
    user->Authenticate(BoolAnswer());
    EXPECT_THAT(s_Answers, ElementsAre("true"));
    EXPECT_EQ(GameKitService::RequestCount("authenticate"), 1);
    EXPECT_EQ(user.GetObject(), Social::get_localUser().GetObject()) << "one local user";
}

TEST_F(GameCenterTest, DeclinedAuthenticationIsQueuedAsFailure)
{
    // The last argument makes the service refuse the sign-in. The refusal takes the queued route
    // like a success does, so it needs a frame to arrive.
    GameKitService::SetLocalPlayer(Player("G:1", "Me", false), false, false);
    Social::get_localUser()->Authenticate(BoolAnswer());
    EXPECT_THAT(Frame(), ElementsAre("false"));
    EXPECT_FALSE(Social::get_localUser()->get_authenticated());
}

// A local player without a photo signs in with the empty user image; nothing is handed to a decoder.
TEST_F(GameCenterTest, ALocalPlayerWithoutAPhotoSignsInWithTheEmptyImage)
{
    GameKitService::PlayerRecord me = Player("G:1", "Me", false);
    // The photo is blank but photoFails stays false, which differs from a failed request: the
    // photo is still asked for once, and the answer simply has nothing to decode.
    me.photo = GKImage();
    GameKitService::SetLocalPlayer(me, false, true);
    Ref<QuarnEngine::SocialPlatforms::ILocalUser> user = Social::get_localUser();
    user->Authenticate(BoolAnswer());
    // All frames are run so that a second answer, say one for the sign-in and another for the
    // photo, would be noticed.
    EXPECT_THAT(AllFrames(), ElementsAre("true"));
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_EQ("76x76", Size(Oxbind::Cast<Impl::LocalUser>(user)->get_image()));
    EXPECT_EQ(GameKitService::RequestCount("loadPhoto"), 1);
}

TEST_F(GameCenterTest, WithoutTheServiceTheLocalPlayerAnswersFalseAndEmpty)
{
    // The service is then given a signed-in, underage player who would be accepted. The false
    // results below can therefore come from nothing but its absence.
    GameKitService::SetAvailable(false);
    GameKitService::SetLocalPlayer(Player("G:1", "Me", false), true, true);
    GameKitService::SetAuthenticated(true);
    GcLocalUser& native = *GcLocalUser::GetInstance();
    EXPECT_FALSE(native.IsSupported());
    Ref<QuarnEngine::SocialPlatforms::ILocalUser> user = Social::get_localUser();
    user->Authenticate(BoolAnswer());
    // Checked before any frame: with no service to wait for, the answer is given inside the
    // Authenticate call.
    EXPECT_THAT(s_Answers, ElementsAre("false"));
    EXPECT_FALSE(user->get_authenticated());
    // Both id and name are empty strings, which is not the "0 - Uninitialized" of an unfilled
    // record. The record was filled, with nothing in it.
    EXPECT_EQ(" -  - False - Offline", Text(user.GetObject())) << "no name, no id";
    EXPECT_FALSE(Oxbind::Cast<Impl::LocalUser>(user)->get_underage());
    EXPECT_EQ(GameKitService::RequestCount("authenticate"), 0);
}

TEST_F(GameCenterTest, UnauthenticatedUserImageIsOneEmptyImageAndFriendsAnswerZeroAtOnce)
{
    GcLocalUser& native = *GcLocalUser::GetInstance();
    // Two calls must return the same object, so the empty image is made once and shared instead of
    // being created on each request.
    ScriptingObject* first = native.GetUserImage();
    EXPECT_EQ(native.GetUserImage(), first);
    EXPECT_EQ("76x76", Size(Ref<QuarnEngine::Texture2D>::FromObject(reinterpret_cast<System::Object*>(first))));

    // Before localUser was ever read: the answer still finds a local user to give the friends to.
    Social::get_Active()->LoadFriends(nullptr, BoolAnswer());
    EXPECT_THAT(s_Answers, ElementsAre("false"));
    EXPECT_EQ(GameKitService::RequestCount("loadFriends"), 0);
    EXPECT_EQ(0, Oxbind::Cast<Impl::LocalUser>(Social::get_localUser())->get_friends()->get_Length());
}

TEST_F(GameCenterTest, ThreePlayersArriveInOrderWithPhotosInCompletionOrderThenOneEndCall)
{
    SignIn();
    GameKitService::AddPlayer(Player("G:a", "Ann", true));
    // Bob's photo request fails, and the next player has an empty alias, so the load meets a
    // photo, a failure and a blank name at once.
    GameKitService::AddPlayer(Player("G:b", "Bob", false, true));
    GameKitService::AddPlayer(Player("G:c", "", false));
    GameKitService::HoldCompletions(true);
    Platform()->LoadUsers(Array<String>::New({"G:a"_s, "G:b"_s, "G:c"_s}), ArrayAnswer<IUserProfile>());
    // Completes the player list. The three photo requests follow from it and are held in turn.
    GameKitService::CompleteInOrder({0});
    EXPECT_TRUE(Frame().empty());
    // Fetched after the first frame, once the platform has stored the new array. The same Ref is
    // used to the end of the test, so the photos must be written into these very profiles.
    Ref<Array<Impl::UserProfile>> users = StaticArray<Impl::UserProfile>("s_users");
    ASSERT_EQ(3, users->get_Length());
    EXPECT_EQ("G:a - Ann - True - Offline", Text((*users)[0].GetObject()));
    EXPECT_EQ("G:b - Bob - False - Offline", Text((*users)[1].GetObject()));
    EXPECT_EQ("G:c -  - False - Offline", Text((*users)[2].GetObject()));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ("none", ImageOf(users, i)) << i;

    ASSERT_EQ(GameKitService::PendingCompletions(), 3u);
    // Photos are finished out of order, the third player's before the second's. Each must land on
    // its own profile, which fails if photos are matched to players by arrival.
    GameKitService::CompleteInOrder({2, 1});
    // One frame is enough for both photos to be in place, yet no callback runs, because Ann's
    // photo is still outstanding.
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ("2x3", ImageOf(users, 2));
    EXPECT_EQ("76x76", ImageOf(users, 1)) << "a failed photo gives the empty image";
    EXPECT_EQ("none", ImageOf(users, 0));
    // The earlier two are gone from the list, so position 0 is Ann's photo, the last one. The
    // callback then comes in the same frame as that photo.
    GameKitService::CompleteInOrder({0});
    EXPECT_THAT(Frame(), ElementsAre("[G:a - Ann - True - Offline; G:b - Bob - False - Offline; G:c -  - False - Offline]"));
    EXPECT_EQ("2x3", ImageOf(users, 0));
    EXPECT_EQ(users.GetObject(), s_LastArray) << "the array itself";
    EXPECT_TRUE(Frame().empty());
}

TEST_F(GameCenterTest, EmptyOrFailedLoadsEndWithTheSuccessCallOnly)
{
    SignIn();
    // An empty id list needs no request, but the answer is still queued and not given directly. A
    // script therefore sees the same timing as for a real load.
    Platform()->LoadUsers(Array<String>::New(0), ArrayAnswer<IUserProfile>());
    EXPECT_EQ(GameKitService::RequestCount("loadPlayers"), 0);
    EXPECT_TRUE(s_Answers.empty());
    EXPECT_THAT(Frame(), ElementsAre("[]"));

    // A failed load gives the callback the same empty array as a load that found nobody, so the
    // callback's argument alone doesn't tell the two apart.
    GameKitService::SetFailure("loadPlayers", "offline");
    Platform()->LoadUsers(Array<String>::New({"G:a"_s}), ArrayAnswer<IUserProfile>());
    EXPECT_THAT(Frame(), ElementsAre("[]"));

    // Friends of an authenticated player: none known.
    Social::get_Active()->LoadFriends(Social::get_localUser(), BoolAnswer());
    EXPECT_THAT(Frame(), ElementsAre("true"));
}

TEST_F(GameCenterTest, FriendsArriveThroughTheFriendCallsAndAHeldListIsNeverRewritten)
{
    SignIn();
    // Two players are known to the service and one of them is a friend, so a list of length 1
    // shows that the friend flag is respected.
    GameKitService::AddPlayer(Player("G:a", "Ann", true));
    GameKitService::AddPlayer(Player("G:b", "Bob", false));
    Ref<Impl::LocalUser> user = Oxbind::Cast<Impl::LocalUser>(Social::get_localUser());
    Social::get_Active()->LoadFriends(user, BoolAnswer());
    // The first frame stores the friend list and no answer comes with it. The photo and the answer
    // follow in the second frame.
    EXPECT_TRUE(Frame().empty());
    Ref<Array<Impl::UserProfile>> friends = StaticArray<Impl::UserProfile>("s_friends");
    ASSERT_EQ(1, friends->get_Length());
    EXPECT_EQ("G:a - Ann - True - Offline", Text((*friends)[0].GetObject()));
    EXPECT_THAT(Frame(), ElementsAre("true"));
    EXPECT_EQ("2x3", ImageOf(friends, 0));
    // The user is handed the platform's static array itself, not a copy. That makes the check
    // below necessary: the next load must not write into it.
    EXPECT_EQ(friends.GetObject(), user->get_friends().GetObject());

    // The same number of friends again: the list the user holds keeps its element.
    Ref<Impl::UserProfile> held = (*friends)[0];
    Social::get_Active()->LoadFriends(user, BoolAnswer());
    EXPECT_THAT(AllFrames(), ElementsAre("true"));
    EXPECT_EQ(held.GetObject(), (*friends)[0].GetObject());
    EXPECT_NE(friends.GetObject(), user->get_friends().GetObject());
    EXPECT_EQ(1, user->get_friends()->get_Length());
}

// Six loads whose handlers all run at once on six threads: every result still reaches the script
// side on the main thread, each load ending once.
TEST_F(GameCenterTest, SixLoadsCompletingTogetherDeliverEverythingOnTheMainThread)
{
    SignIn();
    const char* ids[] = {"G:0", "G:1", "G:2", "G:3", "G:4", "G:5"};
    for (const char* id : ids)
        GameKitService::AddPlayer(Player(id, id, false));
    GameKitService::HoldCompletions(true);
    // Each load asks for a single player, so every one of them produces its own player list, its
    // own photo request and its own end call.
    for (const char* id : ids)
        Platform()->LoadUsers(Array<String>::New({String::New(id)}), ArrayAnswer<IUserProfile>());
    ASSERT_EQ(GameKitService::PendingCompletions(), 6u);
    // The first round completes the six player lists and the second round the six photos. The
    // frame between them is needed because the photo requests are counted before they are
    // released.
    GameKitService::CompleteAllAtOnce();
    EXPECT_TRUE(Frame().empty());
    ASSERT_EQ(GameKitService::PendingCompletions(), 6u);
    GameKitService::CompleteAllAtOnce();
    // Six queued end calls at one per frame fit within the ten frames that AllFrames() runs.
    const std::vector<std::string> answers = AllFrames();
    ASSERT_EQ(answers.size(), 6u);
    // Checks that the text starts with "[G:", meaning the array was not empty. Which player it
    // holds isn't checked, since the loads share one static array and finish in no fixed order.
    for (const std::string& answer : answers)
        EXPECT_EQ(0u, answer.rfind("[G:", 0)) << answer;
    Ref<Array<Impl::UserProfile>> users = StaticArray<Impl::UserProfile>("s_users");
    // The length is 1 and not 6 because each load replaces the users array instead of adding to
    // it.
    ASSERT_EQ(1, users->get_Length());
    EXPECT_EQ("2x3", ImageOf(users, 0));
}
} // namespace

namespace
{
std::vector<std::string> s_SystemLog;
// The log backend is a plain function pointer and can't carry a fixture with it, so the lines go
// to a static list that SetUp clears.
void RecordSystemLog(const char* text)
{
    s_SystemLog.push_back(text);
}

// The date is in seconds since the start of 1970, and 0 shows as that first midnight.
GameKitService::AchievementRecord Achievement(const char* id, double percent, double date = 0.0)
{
    GameKitService::AchievementRecord a;
    a.id = id;
    a.percent = percent;
    a.lastReportedDate = date;
    return a;
}

// Adds what the achievement, score and leaderboard tests need on top of the base: an empty
// achievement cache, a captured system log and a signed-in player.
class GameCenterSocialTest : public GameCenterTest
{
protected:
    void SetUp() override
    {
        // The base setup has to come first because it resets the service, which would undo the
        // sign-in at the end of this function.
        GameCenterTest::SetUp();
        // The achievement cache and the banner setting are native statics outside the base
        // fixture's resets. Without these calls, the percentages cached by one test would decide
        // what the next one reports.
        GcAchievement::ResetCache();
        GcAchievement::ShowDefaultAchievementBanner(false);
        s_SystemLog.clear();
        m_PreviousLog = SetSystemLogBackend(RecordSystemLog);
        SignIn();
    }
    void TearDown() override
    {
        // The earlier backend is put back before the base teardown, so lines written during that
        // teardown don't land in this list.
        SetSystemLogBackend(m_PreviousLog);
        GameCenterTest::TearDown();
    }
    // Counts the script-side list of running loads. GcLeaderboardCount() counts the native objects
    // instead, and the tests compare both because the two are released separately.
    static int32_t BoardCount() { return StaticListCount("m_GcBoards"); }
    static int32_t StaticListCount(const char* name)
    {
        System::Object* value = nullptr;
        oxbind_field_static_get_value(PlatformField(name), &value);
        // Made on first use.
        return value ? Ref<System::Collections::Generic::List<QuarnEngine::SocialPlatforms::GameCenter::GcLeaderboard>>::FromObject(value)->get_Count()
                     : 0;
    }
    SystemLogBackend m_PreviousLog = nullptr;
};

TEST_F(GameCenterSocialTest, LoadedAchievementsFillTheCacheThatDecidesWhatIsReported)
{
    // The fractions in the dates are cut off, not rounded: 1.9 becomes one second past midnight in
    // the expected text. Of the two, the achievement at 100 is the one shown as complete.
    GameKitService::AddAchievement(Achievement("high", 80.0, 1.9));
    GameKitService::AddAchievement(Achievement("done", 100.0, 1234567890.5));
    Social::LoadAchievements(ArrayAnswer<IAchievement>());
    EXPECT_THAT(Frame(), ElementsAre("[high - 80 - False - False - 01/01/1970 00:00:01; done - 100 - True - False - 02/13/2009 23:31:30]"));

    GcAchievement::ShowDefaultAchievementBanner(true);
    // A report is sent when its progress is above the cached percentage. Against a cached 80, both
    // 50 and 80 are refused and 90 is sent. The rows depend on their order: the last one, 20, is
    // refused because the row before it stored 30 for the same id.
    const struct
    {
        const char* id;
        double progress;
        const char* result;
        bool sent;
    } cases[] = {
        {"high", 50.0, "false", false},
        {"high", 80.0, "false", false},
        {"done", 100.0, "false", false},
        // Complete is complete, whatever the progress asked.
        {"done", 150.0, "false", false},
        {"high", 90.0, "true", true},
        {"new", 30.0, "true", true},
        // Now cached at 30 by the report above.
        {"new", 20.0, "false", false},
    };
    // The service keeps adding to its list of reports, so each row is compared with the length
    // left by the row before.
    size_t reported = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.progress));
        Social::ReportProgress(String::New(c.id), c.progress, BoolAnswer());
        // Exactly one result per report.
        EXPECT_THAT(AllFrames(), ElementsAre(c.result));
        const std::vector<GameKitService::AchievementRecord> sent = GameKitService::ReportedAchievements();
        ASSERT_EQ(sent.size(), reported + (c.sent ? 1 : 0));
        if (c.sent)
        {
            EXPECT_EQ(sent.back().id, c.id);
            EXPECT_EQ(sent.back().percent, c.progress);
        }
        reported = sent.size();
    }
    // The single request is the explicit load at the top. The reports were all decided from the
    // cache.
    EXPECT_EQ(GameKitService::RequestCount("loadAchievements"), 1);
}

TEST_F(GameCenterSocialTest, FirstReportWaitsForThePlayersAchievementsAndAFailedLoadGivesOneFalse)
{
    GameKitService::AddAchievement(Achievement("high", 80.0));
    GameKitService::HoldCompletions(true);
    // The cache is empty here, so the platform can't yet tell whether 50 is progress. It loads the
    // player's achievements first and holds the report back until they arrive.
    Social::ReportProgress("high"_s, 50.0, BoolAnswer());
    EXPECT_TRUE(GameKitService::ReportedAchievements().empty());
    // With 80 now known, the waiting report of 50 is dropped and answered with false. Nothing is
    // sent to the service either before or after the load.
    GameKitService::CompleteInOrder({0});
    EXPECT_TRUE(GameKitService::ReportedAchievements().empty());
    EXPECT_THAT(AllFrames(), ElementsAre("false"));
    GameKitService::HoldCompletions(false);

    // Emptying the cache forces the next report to load again, and this time the load fails. A
    // progress of 90 would beat the 80 on record, so the missing report is due to the failed load
    // and not to the comparison.
    GcAchievement::ResetCache();
    GameKitService::SetFailure("loadAchievements", "offline");
    Social::ReportProgress("high"_s, 90.0, BoolAnswer());
    EXPECT_THAT(AllFrames(), ElementsAre("false"));
    EXPECT_TRUE(GameKitService::ReportedAchievements().empty());

    // An empty answer is logged and still reaches the callback.
    LogCapture capture;
    // Two separate logs are checked below. The script's log says that nothing was returned, and
    // the reason for the failure goes to the system log.
    Social::LoadAchievements(ArrayAnswer<IAchievement>());
    EXPECT_THAT(AllFrames(), ElementsAre("[]"));
    EXPECT_THAT(capture.Messages(), ElementsAre("No achivevements returned"));
    EXPECT_THAT(s_SystemLog, ElementsAre("Failed to load achievements offline\n"));
}

TEST_F(GameCenterSocialTest, ReportFailureAndResetEndWithTheirQueuedResults)
{
    // Filling the cache first lets the report below go straight to the service, so the failure met
    // is that of the report itself. The frames then drain the load's own "[]", which would
    // otherwise turn up among the report's answers.
    Social::LoadAchievements(ArrayAnswer<IAchievement>());
    AllFrames();
    GameKitService::SetFailure("reportAchievement", "offline");
    Social::ReportProgress("new"_s, 10.0, BoolAnswer());
    EXPECT_THAT(AllFrames(), ElementsAre("false"));
    GameCenterPlatform::ResetAllAchievements(BoolAnswer());
    EXPECT_THAT(AllFrames(), ElementsAre("true"));
    GameKitService::SetFailure("resetAchievements", "offline");
    GameCenterPlatform::ResetAllAchievements(BoolAnswer());
    EXPECT_THAT(AllFrames(), ElementsAre("false"));
    EXPECT_TRUE(s_SystemLog.empty()) << "reports and resets write no line of their own";
}

TEST_F(GameCenterSocialTest, ThreeDescriptionsEndWithOneCallbackAfterTheThirdImage)
{
    const char* ids[] = {"a", "b", "c"};
    for (const char* id : ids)
    {
        // The records differ where a mix-up would show: b is hidden, and the image of c fails. The
        // empty unachieved text leaves two spaces in a row in the expected strings.
        GameKitService::DescriptionRecord d;
        d.id = id;
        d.title = std::string("Title ") + id;
        d.achieved = "won";
        d.unachieved = "";
        d.hidden = id[0] == 'b';
        d.points = 10;
        d.imageFails = id[0] == 'c';
        d.image.width = 2.0F;
        d.image.height = 3.0F;
        d.image.png.assign(std::begin(kPhoto2x3), std::end(kPhoto2x3));
        GameKitService::AddDescription(d);
    }
    GameKitService::HoldCompletions(true);
    Platform()->LoadAchievementDescriptions(ArrayAnswer<IAchievementDescription>());
    // Completes the list of descriptions. The three image requests follow from it and stay held.
    GameKitService::CompleteInOrder({0});
    EXPECT_TRUE(Frame().empty());
    Ref<Array<Impl::AchievementDescription>> cache = StaticArray<Impl::AchievementDescription>("s_adCache");
    ASSERT_EQ(3, cache->get_Length());
    // Each text runs id, title, achieved text, unachieved text, points and hidden flag.
    const char* texts[] = {"a - Title a - won -  - 10 - False", "b - Title b - won -  - 10 - True", "c - Title c - won -  - 10 - False"};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(texts[i], Text((*cache)[i].GetObject()));
        EXPECT_EQ("none", Size((*cache)[i]->get_image()));
    }
    ASSERT_EQ(GameKitService::PendingCompletions(), 3u);
    // Positions refer to the pending list as it was when the call was made, so 2 still means the
    // third image although the second has just been completed.
    GameKitService::CompleteInOrder({1, 2});
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ("2x3", Size((*cache)[1]->get_image()));
    // This differs from player photos, where a failure gives the 76x76 empty image. Here the
    // description simply has no image, though the failed request still counts towards the end of
    // the load.
    EXPECT_EQ("none", Size((*cache)[2]->get_image())) << "the failed image of c gives nothing";
    GameKitService::CompleteInOrder({0});
    EXPECT_THAT(AllFrames(), ElementsAre(std::string("[") + texts[0] + "; " + texts[1] + "; " + texts[2] + "]"));
    EXPECT_EQ("2x3", Size((*cache)[0]->get_image()));
    EXPECT_EQ(cache.GetObject(), s_LastArray);

    GameKitService::HoldCompletions(false);
    GameKitService::SetFailure("loadDescriptions", "offline");
    LogCapture capture;
    Platform()->LoadAchievementDescriptions(ArrayAnswer<IAchievementDescription>());
    // A failed load takes two frames. The first replaces s_adCache with an empty array and calls
    // nobody, and the second makes the callback with that array.
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(0, StaticArray<Impl::AchievementDescription>("s_adCache")->get_Length());
    EXPECT_THAT(Frame(), ElementsAre("[]"));
    EXPECT_THAT(capture.Messages(), ElementsAre("No achivevement descriptions returned"));
    EXPECT_THAT(s_SystemLog, ElementsAre("Failed to load achievement descriptions offline\n"));
    EXPECT_EQ(3, cache->get_Length()) << "the array handed out before is left alone";
}

// The formatted text, such as "7 pts", belongs to the service's own record. The script side shows
// the bare number instead.
GameKitService::ScoreRecord Score(const char* category, const char* player, int64_t value, double date)
{
    GameKitService::ScoreRecord s;
    s.category = category;
    s.playerID = player;
    s.value = value;
    s.date = date;
    s.formattedValue = std::to_string(value) + " pts";
    return s;
}

TEST_F(GameCenterSocialTest, SimpleLoadSplitsTheValueAndTruncatesTheDate)
{
    // The value needs more than 32 bits: it has 1 in the upper half and 5 in the lower, which
    // together give 4294967301. If either half were lost on the way, the script would read 5 or
    // some other number.
    GameKitService::AddScore(Score("best", "G:a", (int64_t(1) << 32) + 5, 1.9));
    GameKitService::AddScore(Score("best", "G:b", 7, 3.0));
    Platform()->LoadScores("best"_s, ArrayAnswer<IScore>());
    EXPECT_THAT(Frame(), ElementsAre("[Rank: '1' Value: '4294967301' Category: 'best' PlayerID: 'G:a' Date: '01/01/1970 00:00:01]"));

    GameKitService::SetFailure("loadScores", "offline");
    Platform()->LoadScores("best"_s, ArrayAnswer<IScore>());
    EXPECT_THAT(Frame(), ElementsAre("[]"));
    // Player ids and scores reach the system log in debug builds only; failures always.
#if QUARN_ENABLE_ASSERTS
    EXPECT_THAT(s_SystemLog, ElementsAre("Nr 0: G:a - 4294967301 pts - 1970-01-01 00:00:01 +0000\n", "Failed to load scores offline\n"));
#else
    EXPECT_THAT(s_SystemLog, ElementsAre("Failed to load scores offline\n"));
#endif
}

// A date the int32 field cannot hold (past 2038, before 1902, NaN) has a defined value there.
TEST_F(GameCenterSocialTest, DatesPastTheRecordsRangeSaturateAndANaNDateIsTheEpoch)
{
    // An int32 ends at 2147483647, which is 03:14:07 on 19 January 2038, and starts at
    // -2147483648, which is 20:45:52 on 13 December 1901. 3.0e9 and infinity are clamped to the
    // first and -3.0e9 to the second. Converting such a double directly is undefined behaviour in
    // C++, so the limits have to be applied before the cast.
    GameKitService::AddAchievement(Achievement("later", 10.0, 3.0e9));
    GameKitService::AddAchievement(Achievement("never", 20.0, std::numeric_limits<double>::infinity()));
    GameKitService::AddAchievement(Achievement("early", 30.0, -3.0e9));
    GameKitService::AddAchievement(Achievement("unknown", 40.0, std::numeric_limits<double>::quiet_NaN()));
    Social::LoadAchievements(ArrayAnswer<IAchievement>());
    EXPECT_THAT(Frame(), ElementsAre("[later - 10 - False - False - 01/19/2038 03:14:07; never - 20 - False - False - 01/19/2038 03:14:07; "
                                     "early - 30 - False - False - 12/13/1901 20:45:52; unknown - 40 - False - False - 01/01/1970 00:00:00]"));

    // Scores carry their date through a separate record, so the upper limit is checked for them
    // too.
    GameKitService::AddScore(Score("best", "G:a", 1, 3.0e9));
    Platform()->LoadScores("best"_s, ArrayAnswer<IScore>());
    EXPECT_THAT(Frame(), ElementsAre("[Rank: '1' Value: '1' Category: 'best' PlayerID: 'G:a' Date: '01/19/2038 03:14:07]"));
}

TEST_F(GameCenterSocialTest, ScoreReportsEndWithTheirQueuedResultAndNeedASignedInPlayer)
{
    // A negative score is valid and must arrive with its sign.
    Social::ReportScore(-3, "best"_s, BoolAnswer());
    EXPECT_THAT(AllFrames(), ElementsAre("true"));
    ASSERT_EQ(GameKitService::ReportedScores().size(), 1u);
    EXPECT_EQ(GameKitService::ReportedScores()[0].value, -3);
    GameKitService::SetFailure("reportScore", "offline");
    Social::ReportScore(4, "best"_s, BoolAnswer());
    EXPECT_THAT(AllFrames(), ElementsAre("false"));
    EXPECT_TRUE(s_SystemLog.empty()) << "score reports write no line of their own";

    // Signed out: refused before the call returns, and nothing reaches the service.
    GameKitService::SetAuthenticated(false);
    // The script-side user has a signed-in flag of its own beside the service's, so signing out
    // takes both calls.
    Oxbind::Cast<Impl::LocalUser>(Social::get_localUser())->SetAuthenticated(false);
    // Earlier reports in this test have already been counted, so the check compares with this
    // number rather than with 0.
    const int requests = GameKitService::RequestCount("reportScore");
    LogCapture capture;
    s_Answers.clear();
    Social::ReportScore(5, "best"_s, BoolAnswer());
    EXPECT_THAT(s_Answers, ElementsAre("false"));
    EXPECT_THAT(capture.Messages(), ElementsAre("Must authenticate first"));
    EXPECT_EQ(GameKitService::RequestCount("reportScore"), requests);
    // The refusal was given directly, and no second answer may follow from the queue.
    EXPECT_TRUE(AllFrames().empty());
}

// The board's text, as the callback sees it.
Ref<Impl::Leaderboard> s_Board;
// The callback receives a bool and no board, so the board is read from s_Board, which must be set
// before the load starts. Taking the text inside the callback shows that scores, title and local
// score were already stored when it ran.
void OnBoardLoaded(bool success)
{
    Note(std::string(success ? "true " : "false ") + s_Board->ToString()->ToUTF8() + " Local: " +
         Text(s_Board->get_localUserScore().GetObject()));
}

TEST_F(GameCenterSocialTest, LeaderboardLoadSetsScoresAndFieldsBeforeItsQueuedCompletion)
{
    GameKitService::SetLocalPlayer(Player("G:me", "Me", false), false, true);
    GameKitService::SetLeaderboardTitle("best", "Best runs");
    GameKitService::AddScore(Score("best", "G:a", 30, 10.0));
    GameKitService::AddScore(Score("best", "G:me", 20, 11.0));
    GameKitService::AddScore(Score("best", "G:b", 10, 12.0));
    Ref<Impl::Leaderboard> board = Oxbind::Cast<Impl::Leaderboard>(Platform()->CreateLeaderboard());
    board->set_id("best"_s);
    // Starts at rank 2 and takes two scores, so the expected result is the scores of 20 and 10
    // with ranks 2 and 3. MaxRange still counts all three scores on the board.
    board->set_range(QuarnEngine::SocialPlatforms::Range(2, 2));
    s_Board = board;
    Platform()->LoadScores(board, NewDelegate<Action<bool>>(&OnBoardLoaded));
    // The platform keeps the load in its list from the call until the completion is delivered.
    EXPECT_EQ(1, BoardCount());
    EXPECT_THAT(Frame(), ElementsAre("true ID: 'best' Title: 'Best runs' Loading: 'False' Range: [2,2] MaxRange: '3' Scores: '2' "
                                     "UserScope: 'Global' TimeScope: 'AllTime' UserFilter: '0 Local: Rank: '2' Value: '20' Category: "
                                     "'best' PlayerID: 'G:me' Date: '01/01/1970 00:00:11"));
    Ref<Array<IScore>> scores = board->get_scores();
    EXPECT_EQ("Rank: '3' Value: '10' Category: 'best' PlayerID: 'G:b' Date: '01/01/1970 00:00:12", Text((*scores)[1].GetObject()));
    EXPECT_EQ(0, BoardCount()) << "a finished board is disposed and dropped";
    EXPECT_EQ(0, GcLeaderboardCount());
    EXPECT_FALSE(Platform()->GetLoading(board));

    // Without a score of the local player the board keeps its own; a failure changes nothing.
    GameKitService::SetLocalPlayer(Player("G:nobody", "", false), false, true);
    s_Board = Oxbind::Cast<Impl::Leaderboard>(Platform()->CreateLeaderboard());
    s_Board->set_id("best"_s);
    Platform()->LoadScores(s_Board, NewDelegate<Action<bool>>(&OnBoardLoaded));
    std::vector<std::string> answers = AllFrames();
    ASSERT_EQ(1u, answers.size());
    EXPECT_NE(std::string::npos, answers[0].find("Title: 'Best runs'")) << answers[0];
    EXPECT_NE(std::string::npos, answers[0].find("Local: Rank: '-1' Value: '0' Category: 'Invalid'")) << answers[0];

    GameKitService::SetFailure("loadScores", "offline");
    s_Board = Oxbind::Cast<Impl::Leaderboard>(Platform()->CreateLeaderboard());
    s_Board->set_id("best"_s);
    Platform()->LoadScores(s_Board, NewDelegate<Action<bool>>(&OnBoardLoaded));
    answers = AllFrames();
    ASSERT_EQ(1u, answers.size());
    // After a failure the id set by the test remains and the title keeps its default, "Invalid".
    // The counts below show that a failed load is released just like a successful one.
    EXPECT_EQ(0u, answers[0].rfind("false ID: 'best' Title: 'Invalid'", 0)) << answers[0];
    EXPECT_EQ(0, BoardCount());
    EXPECT_EQ(0, GcLeaderboardCount());
    // Drops the static reference, so the board isn't kept past the end of this test.
    s_Board = nullptr;
}

TEST_F(GameCenterSocialTest, AFilteredBoardAsksForItsPlayersWithItsTimeScopeOnly)
{
    GameKitService::AddScore(Score("best", "G:a", 30, 10.0));
    GameKitService::AddScore(Score("best", "G:b", 20, 11.0));
    GameKitService::AddScore(Score("best", "G:c", 10, 12.0));
    Ref<Impl::Leaderboard> board = New<Impl::Leaderboard>();
    board->set_id("best"_s);
    // Range and user scope are given values unlike the request's defaults, so the checks at the
    // end can tell which of the two was used.
    board->set_range(QuarnEngine::SocialPlatforms::Range(3, 1));
    board->set_userScope(UserScope::FriendsOnly);
    board->set_timeScope(TimeScope::Week);
    Ref<Array<String>> filter = Array<String>::New({"G:c"_s, "G:a"_s});
    // The list of players is written straight into the board's field, in an order that differs
    // from the ranking.
    System::Object* value = filter.GetObject();
    oxbind_field_set_value(reinterpret_cast<OxbindObject*>(board.GetObject()),
                           oxbind_class_get_field_from_name(Impl::Leaderboard::StaticClass(), "m_UserIDs"), &value);
    Platform()->LoadScores(board, BoolAnswer());
    EXPECT_THAT(AllFrames(), ElementsAre("true"));
    Ref<Array<IScore>> scores = board->get_scores();
    ASSERT_EQ(2, scores->get_Length());
    // The answer follows the ranking and not the order of the filter. Ranks are counted among the
    // filtered players: G:c is third on the whole board but gets rank 2 here, because G:b is left
    // out.
    EXPECT_EQ(0u, Text((*scores)[0].GetObject()).rfind("Rank: '1' Value: '30' Category: 'best' PlayerID: 'G:a'", 0));
    EXPECT_EQ(0u, Text((*scores)[1].GetObject()).rfind("Rank: '2' Value: '10' Category: 'best' PlayerID: 'G:c'", 0));
    const std::vector<GameKitService::LeaderboardRequest> requests = GameKitService::LeaderboardRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_THAT(requests[0].playerIDs, ElementsAre("G:c", "G:a"));
    EXPECT_EQ(int(TimeScope::Week), requests[0].timeScope);
    // Range and user scope are the request's defaults, not the board's.
    EXPECT_EQ(GKLeaderboardPlayerScopeGlobal, requests[0].playerScope);
    EXPECT_EQ(1, requests[0].rangeFirst);
    EXPECT_EQ(10, requests[0].rangeLength);
}

TEST_F(GameCenterSocialTest, ReplacedOrDisposedLeaderboardsLiveUntilTheirOwnLoadEnds)
{
    GameKitService::AddScore(Score("best", "G:a", 30, 10.0));
    Ref<Impl::Leaderboard> board = New<Impl::Leaderboard>();
    board->set_id("best"_s);
    GameKitService::HoldCompletions(true);
    Platform()->LoadScores(board, BoolAnswer());
    EXPECT_TRUE(Platform()->GetLoading(board));
    // A second load of the same board doesn't cancel the first. Both run with their own native
    // object and their own entry in the list.
    Platform()->LoadScores(board, BoolAnswer());
    EXPECT_EQ(2, GcLeaderboardCount());
    EXPECT_EQ(2, BoardCount());
    // Ends the first load alone. GetLoading stays true because another entry for the same board is
    // still in the list.
    GameKitService::CompleteInOrder({0});
    EXPECT_THAT(Frame(), ElementsAre("true"));
    EXPECT_EQ(1, GcLeaderboardCount());
    EXPECT_EQ(1, BoardCount());
    EXPECT_TRUE(Platform()->GetLoading(board)) << "the second load still runs";

    // Disposed while loading: gone once that load has ended, and the results still arrive.
    System::Object* value = nullptr;
    Ref<System::Collections::Generic::List<QuarnEngine::SocialPlatforms::GameCenter::GcLeaderboard>> boards;
    // The first load's entry has been removed by now, so the remaining one at position 0 belongs
    // to the second load.
    oxbind_field_static_get_value(PlatformField("m_GcBoards"), &value);
    boards = Ref<System::Collections::Generic::List<QuarnEngine::SocialPlatforms::GameCenter::GcLeaderboard>>::FromObject(value);
    (*boards)[0]->Dispose();
    // The board stops counting as loading as soon as its entry is disposed. The native object
    // stays until its own request has completed, since the handler still has results to deliver.
    EXPECT_FALSE(Platform()->GetLoading(board));
    EXPECT_EQ(1, GcLeaderboardCount());
    GameKitService::CompleteInOrder({0});
    EXPECT_THAT(AllFrames(), ElementsAre("true"));
    EXPECT_EQ(0, GcLeaderboardCount());
    EXPECT_EQ(0, BoardCount());
    // The scores reached the board even though the entry was disposed before they arrived.
    EXPECT_EQ(1, board->get_scores()->get_Length());
}

TEST_F(GameCenterSocialTest, SignedOutRequestsAnswerAtOnceWithoutReachingTheService)
{
    GameKitService::SetAuthenticated(false);
    LogCapture capture;
    Ref<Impl::Leaderboard> board = New<Impl::Leaderboard>();
    Platform()->LoadScores(board, BoolAnswer());
    Platform()->LoadScores("best"_s, ArrayAnswer<IScore>());
    Platform()->LoadUsers(Array<String>::New({"G:a"_s}), ArrayAnswer<IUserProfile>());
    Social::LoadAchievements(ArrayAnswer<IAchievement>());
    EXPECT_FALSE(Platform()->GetLoading(board));
    // Read before any frame, which would clear the list. The bool callback gets false and the
    // three array callbacks get empty arrays, in the order of the calls.
    EXPECT_THAT(s_Answers, ElementsAre("false", "[]", "[]", "[]"));
    // Four calls leave five messages: one refusal each, and the extra line that an empty
    // achievements answer writes.
    EXPECT_EQ(5u, capture.Messages().size());
    EXPECT_EQ(0, GameKitService::RequestCount("loadScores") + GameKitService::RequestCount("loadPlayers") +
                     GameKitService::RequestCount("loadAchievements"));
    // A refused load must not leave an entry in the list, or the board would seem to be loading
    // for good.
    EXPECT_EQ(0, BoardCount());
}
} // namespace

namespace
{
UIViewController* s_Root = nullptr;
// The provider is a plain function pointer and can't capture a test's local controller, so it goes
// through s_Root.
UIViewController* TestRoot()
{
    return s_Root;
}

TEST_F(GameCenterTest, ViewsOpenOnTheRootControllerAndCloseWhenThePlayerFinishes)
{
    // The controller lives on the stack of the test. That is why the provider and s_Root are
    // cleared at the end, before it goes out of scope.
    UIViewController root;
    s_Root = &root;
    SetRootViewControllerProvider(TestRoot);

    // Nobody is signed in: the views open all the same. Each appears on the device's console and in
    // the service's record, as nothing draws it.
    testing::internal::CaptureStdout();
    Social::ShowAchievementsUI();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GameKit: the achievements view shows\n");
    EXPECT_EQ(GameKitService::RequestCount("achievementsView"), 1);
    // The cast checks two things at once: that a view is presented, and that it is of the
    // achievements kind.
    auto* achievements = dynamic_cast<GKAchievementViewController*>(root.ModalViewController());
    ASSERT_NE(achievements, nullptr);
    // Finish() stands for the player closing the view. It tells the delegate, and the delegate is
    // what dismisses the view from the root controller.
    achievements->Finish();
    EXPECT_EQ(root.ModalViewController(), nullptr);

    // The plain call leaves the view's category empty and its time scope untouched, which the
    // timeScopeSet flag shows. The call with a category passes both on, with the time scope's
    // integer value unchanged.
    const struct
    {
        bool withCategory;
        const char* category;
        int timeScope;
        bool timeScopeSet;
        const char* shows;
    } cases[] = {{false, "", 2, false, "GameKit: the leaderboard view shows\n"},
                 {true, "best", 1, true, "GameKit: the leaderboard view shows the board best\n"}};
    for (const auto& c : cases)
    {
        testing::internal::CaptureStdout();
        if (c.withCategory)
            GameCenterPlatform::ShowLeaderboardUI(String::New(c.category), TimeScope(c.timeScope));
        else
            Social::ShowLeaderboardUI();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shows);
        auto* view = dynamic_cast<GKLeaderboardViewController*>(root.ModalViewController());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->category, c.category);
        EXPECT_EQ(view->timeScope, c.timeScope);
        EXPECT_EQ(view->timeScopeSet, c.timeScopeSet);
        view->Finish();
        // The view has to be gone before the next row, which presents its own view on the same
        // root.
        EXPECT_EQ(root.ModalViewController(), nullptr);
    }
    EXPECT_EQ(GameKitService::RequestCount("leaderboardView"), 2);
    SetRootViewControllerProvider(nullptr);
    s_Root = nullptr;
}

// The person at the device closes each view with its Done button after the pass that showed it: the
// delegate is told, which dismisses the view, and the next request shows it again, with nothing said
// of a view already presented.
TEST_F(GameCenterTest, APersonsDoneReachesTheDelegateWhichDismissesSoTheViewShowsAgain)
{
    UIViewController root;
    s_Root = &root;
    SetRootViewControllerProvider(TestRoot);
    // Runs whatever was already waiting in the main queue, so that the passes below deal with the
    // views alone.
    RunMainQueueOnce();
    // A static switch that outlasts the test, so it is turned off again at the end.
    UIViewController::SetPersonClosesViews(true);
    const struct
    {
        void (*show)();
        const char* shows;
        const char* request;
    } views[] = {{&Social::ShowAchievementsUI, "GameKit: the achievements view shows\n", "achievementsView"},
                 {&Social::ShowLeaderboardUI, "GameKit: the leaderboard view shows\n", "leaderboardView"}};
    for (const auto& view : views)
    {
        SCOPED_TRACE(view.request);
        testing::internal::CaptureStdout();
        // Showing each view twice is the point of the test: the second time works only if the
        // first view was really dismissed and not just hidden.
        for (int time = 0; time < 2; ++time)
        {
            view.show();
            ASSERT_NE(root.ModalViewController(), nullptr) << "shown until the pass is over";
            RunMainQueueOnce();
            EXPECT_EQ(root.ModalViewController(), nullptr);
        }
        // The whole output is compared, so an extra line, such as a complaint that a view is
        // already presented, would fail the test.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(view.shows) + view.shows);
        EXPECT_EQ(GameKitService::RequestCount(view.request), 2);
    }
    UIViewController::SetPersonClosesViews(false);
    SetRootViewControllerProvider(nullptr);
    s_Root = nullptr;
}

TEST_F(GameCenterTest, WithoutTheServiceNoViewOpens)
{
    // The root controller is in place, so the absence of the service is the one thing that can
    // keep the views from opening. The request counts show that no view was even asked for.
    GameKitService::SetAvailable(false);
    UIViewController root;
    s_Root = &root;
    SetRootViewControllerProvider(TestRoot);
    Social::ShowAchievementsUI();
    Social::ShowLeaderboardUI();
    EXPECT_EQ(root.ModalViewController(), nullptr);
    EXPECT_EQ(GameKitService::RequestCount("achievementsView") + GameKitService::RequestCount("leaderboardView"), 0);
    SetRootViewControllerProvider(nullptr);
    s_Root = nullptr;
}
} // namespace
