// The social layer over the game-service stand-in: queued and direct delivery to the script side,
// the local player, and players loaded with their photos.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "External/GameKit/GameCenter.h"
#include "Platform/GameKit/GameKit.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"

using ::testing::ElementsAre;
using namespace GameCenter;

namespace
{
const uint8_t kPhoto2x3[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x03, 0x08, 0x06, 0x00, 0x00, 0x00, 0xb9, 0xea, 0xde, 0x81, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x84, 0x19, 0x30, 0x18, 0x00, 0xa1, 0x79, 0x0b,
    0xf5, 0x4d, 0xc4, 0x9a, 0x07, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

GameKitService::PlayerRecord Player(const char* id, const char* alias, bool isFriend, bool photoFails = false)
{
    GameKitService::PlayerRecord p;
    p.id = id;
    p.alias = alias;
    p.isFriend = isFriend;
    p.photoFails = photoFails;
    p.photo.width = 2.0F;
    p.photo.height = 3.0F;
    p.photo.png.assign(std::begin(kPhoto2x3), std::end(kPhoto2x3));
    return p;
}

class GameCenterTest : public MonoTest
{
protected:
    void SetUp() override
    {
        MonoTest::SetUp();
        GameKitService::Reset();
        ResetGameCenterQueues();
        FixtureStaticCalls().clear();
    }
    void TearDown() override
    {
        GameKitService::HoldCompletions(false);
        GameKitService::Reset();
        ResetGameCenterQueues();
        MonoTest::TearDown();
    }
    // One frame's delivery; the calls the script side received in it.
    std::vector<std::string> Frame()
    {
        GameKitService::WaitForCompletions();
        FixtureStaticCalls().clear();
        ExecuteGameCenterCallbacks();
        return FixtureStaticCalls();
    }
    // The texture behind a recorded "#id" image argument.
    static Texture2D* TextureOf(const std::string& call)
    {
        const size_t at = call.find('#');
        if (at == std::string::npos)
            return nullptr;
        return dynamic_cast<Texture2D*>(Object::IDToPointerNoThreadCheck(std::stoi(call.substr(at + 1))));
    }
    static std::string Size(Texture2D* texture)
    {
        return texture ? std::to_string(texture->GetDataWidth()) + "x" + std::to_string(texture->GetDataHeight()) : "none";
    }
};

TEST_F(GameCenterTest, QueuedResultsArriveOnePerFrameInQueueOrder)
{
    TriggerCallbackOnMainThread("TriggerUsersCallbackWrapper");
    TriggerCallbackOnMainThread("AuthenticateCallbackWrapper", 0);
    TriggerCallbackOnMainThread("ClearUsers", 7);
    EXPECT_TRUE(FixtureStaticCalls().empty());
    EXPECT_THAT(Frame(), ElementsAre("GameCenterPlatform.TriggerUsersCallbackWrapper()"));
    EXPECT_THAT(Frame(), ElementsAre("GameCenterPlatform.AuthenticateCallbackWrapper(0)"));
    EXPECT_THAT(Frame(), ElementsAre("GameCenterPlatform.ClearUsers(7)"));
    EXPECT_TRUE(Frame().empty());
}

TEST_F(GameCenterTest, AuthenticateAnswersAtOnceWhenDecidedAndLaterWhenTheServiceAnswers)
{
    GameKitService::SetLocalPlayer(Player("G:1", "Me", false), true, true);
    GcLocalUser& user = *GcLocalUser::GetInstance();
    ASSERT_TRUE(user.IsSupported());
    EXPECT_FALSE(user.GetAuthenticated());
    EXPECT_EQ(user.GetUserName(), "Me");
    EXPECT_EQ(user.GetUserID(), "G:1");
    EXPECT_TRUE(user.GetIsUnderage());

    GameKitService::HoldCompletions(true);
    user.Authenticate();
    EXPECT_TRUE(FixtureStaticCalls().empty());
    ASSERT_EQ(GameKitService::PendingCompletions(), 1u);
    GameKitService::CompleteInOrder({0});
    // The photo request follows; the answer comes once the photo is made into a texture.
    ASSERT_EQ(GameKitService::PendingCompletions(), 1u);
    GameKitService::CompleteInOrder({0});
    EXPECT_THAT(Frame(), ElementsAre("GameCenterPlatform.AuthenticateCallbackWrapper(1)"));
    EXPECT_EQ(Size(dynamic_cast<Texture2D*>(Object::IDToPointerNoThreadCheck(Scripting::GetInstanceIDFromScriptingWrapper(user.GetUserImage())))),
              "2x3");

    // Already authenticated: the answer arrives before the call returns.
    FixtureStaticCalls().clear();
    user.Authenticate();
    EXPECT_THAT(FixtureStaticCalls(), ElementsAre("GameCenterPlatform.AuthenticateCallbackWrapper(1)"));
    EXPECT_EQ(GameKitService::RequestCount("authenticate"), 1);
}

TEST_F(GameCenterTest, DeclinedAuthenticationIsQueuedAsFailure)
{
    GameKitService::SetLocalPlayer(Player("G:1", "Me", false), false, false);
    GcLocalUser::GetInstance()->Authenticate();
    EXPECT_THAT(Frame(), ElementsAre("GameCenterPlatform.AuthenticateCallbackWrapper(0)"));
}

TEST_F(GameCenterTest, WithoutTheServiceTheLocalPlayerAnswersFalseAndEmpty)
{
    GameKitService::SetAvailable(false);
    GameKitService::SetLocalPlayer(Player("G:1", "Me", false), true, true);
    GameKitService::SetAuthenticated(true);
    GcLocalUser& user = *GcLocalUser::GetInstance();
    EXPECT_FALSE(user.IsSupported());
    EXPECT_FALSE(user.GetAuthenticated());
    EXPECT_EQ(user.GetUserName(), "");
    EXPECT_EQ(user.GetUserID(), "");
    EXPECT_FALSE(user.GetIsUnderage());
    user.Authenticate();
    EXPECT_THAT(FixtureStaticCalls(), ElementsAre("GameCenterPlatform.AuthenticateCallbackWrapper(0)"));
    EXPECT_EQ(GameKitService::RequestCount("authenticate"), 0);
}

TEST_F(GameCenterTest, UnauthenticatedUserImageIsOneEmptyImageAndFriendsAnswerZeroAtOnce)
{
    GcLocalUser& user = *GcLocalUser::GetInstance();
    ScriptingObject* first = user.GetUserImage();
    EXPECT_EQ(user.GetUserImage(), first);
    EXPECT_EQ(Size(dynamic_cast<Texture2D*>(Object::IDToPointerNoThreadCheck(Scripting::GetInstanceIDFromScriptingWrapper(first)))), "76x76");

    user.LoadFriends();
    EXPECT_THAT(FixtureStaticCalls(), ElementsAre("GameCenterPlatform.TriggerFriendsCallbackWrapper(0)"));
    EXPECT_EQ(GameKitService::RequestCount("loadFriends"), 0);
}

TEST_F(GameCenterTest, ThreePlayersArriveInOrderWithPhotosInCompletionOrderThenOneEndCall)
{
    GameKitService::AddPlayer(Player("G:a", "Ann", true));
    GameKitService::AddPlayer(Player("G:b", "Bob", false, true));
    GameKitService::AddPlayer(Player("G:c", "", false));
    GameKitService::HoldCompletions(true);
    GcLocalUser::GetInstance()->LoadUsers(std::vector<std::string>{"G:a", "G:b", "G:c"});
    GameKitService::CompleteInOrder({0});
    EXPECT_THAT(Frame(), ElementsAre("GameCenterPlatform.ClearUsers(3)", "GameCenterPlatform.SetUser(Ann|G:a|1|null,0)",
                                     "GameCenterPlatform.SetUser(Bob|G:b|0|null,1)", "GameCenterPlatform.SetUser(null|G:c|0|null,2)"));
    ASSERT_EQ(GameKitService::PendingCompletions(), 3u);
    GameKitService::CompleteInOrder({2, 1});
    std::vector<std::string> calls = Frame();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("GameCenterPlatform.SetUserImage(#", 0), 0u) << calls[0];
    EXPECT_EQ(calls[0].substr(calls[0].size() - 3), ",2)");
    EXPECT_EQ(Size(TextureOf(calls[0])), "2x3");
    // A failed photo gives the empty image.
    EXPECT_EQ(calls[1].substr(calls[1].size() - 3), ",1)");
    EXPECT_EQ(Size(TextureOf(calls[1])), "76x76");
    GameKitService::CompleteInOrder({0});
    calls = Frame();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].substr(calls[0].size() - 3), ",0)");
    EXPECT_EQ(calls[1], "GameCenterPlatform.TriggerUsersCallbackWrapper()");
    EXPECT_TRUE(Frame().empty());
}

TEST_F(GameCenterTest, EmptyOrFailedLoadsEndWithTheSuccessCallOnly)
{
    GcLocalUser& user = *GcLocalUser::GetInstance();
    user.LoadUsers(std::vector<std::string>());
    EXPECT_EQ(GameKitService::RequestCount("loadPlayers"), 0);
    EXPECT_TRUE(FixtureStaticCalls().empty());
    EXPECT_THAT(Frame(), ElementsAre("GameCenterPlatform.TriggerUsersCallbackWrapper()"));

    GameKitService::SetFailure("loadPlayers", "offline");
    user.LoadUsers(std::vector<std::string>{"G:a"});
    EXPECT_THAT(Frame(), ElementsAre("GameCenterPlatform.TriggerUsersCallbackWrapper()"));

    // Friends of an authenticated player: none known.
    GameKitService::SetAuthenticated(true);
    user.LoadFriends();
    EXPECT_THAT(Frame(), ElementsAre("GameCenterPlatform.TriggerFriendsCallbackWrapper(1)"));
}

TEST_F(GameCenterTest, FriendsArriveThroughTheFriendCalls)
{
    GameKitService::AddPlayer(Player("G:a", "Ann", true));
    GameKitService::AddPlayer(Player("G:b", "Bob", false));
    GameKitService::SetAuthenticated(true);
    GcLocalUser::GetInstance()->LoadFriends();
    EXPECT_THAT(Frame(), ElementsAre("GameCenterPlatform.ClearFriends(1)", "GameCenterPlatform.SetFriends(Ann|G:a|1|null,0)"));
    std::vector<std::string> calls = Frame();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("GameCenterPlatform.SetFriendImage(#", 0), 0u);
    EXPECT_EQ(calls[1], "GameCenterPlatform.TriggerFriendsCallbackWrapper(1)");
}

// Six loads whose handlers all run at once on six threads: every result still reaches the script
// side on the main thread, each load ending once.
TEST_F(GameCenterTest, SixLoadsCompletingTogetherDeliverEverythingOnTheMainThread)
{
    const char* ids[] = {"G:0", "G:1", "G:2", "G:3", "G:4", "G:5"};
    for (const char* id : ids)
        GameKitService::AddPlayer(Player(id, id, false));
    GameKitService::HoldCompletions(true);
    for (const char* id : ids)
        GcLocalUser::GetInstance()->LoadUsers(std::vector<std::string>{id});
    ASSERT_EQ(GameKitService::PendingCompletions(), 6u);
    GameKitService::CompleteAllAtOnce();
    std::vector<std::string> calls = Frame();
    EXPECT_EQ(calls.size(), 12u);
    ASSERT_EQ(GameKitService::PendingCompletions(), 6u);
    GameKitService::CompleteAllAtOnce();
    int images = 0, ends = 0;
    for (int frame = 0; frame < 8; ++frame)
        for (const std::string& call : Frame())
        {
            images += call.rfind("GameCenterPlatform.SetUserImage(#", 0) == 0;
            ends += call == "GameCenterPlatform.TriggerUsersCallbackWrapper()";
        }
    EXPECT_EQ(images, 6);
    EXPECT_EQ(ends, 6);
}
} // namespace
