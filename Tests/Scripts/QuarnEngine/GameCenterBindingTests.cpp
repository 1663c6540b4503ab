// The social platform in the player, over the game-service stand-in: scripts' requests cross the
// internal calls, and the answers come back through the player loop's frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Native/InternalCallRegistration.h"
#include "External/GameKit/GameCenter.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/SocialPlatforms/GameCenter/GameCenterPlatform.h"
#include "Scripts/QuarnEngine/SocialPlatforms/Social.h"
#include "Tests/Support/ScriptSceneFixture.h"

using Oxbind::Ref;
using System::String;
using namespace Oxbind::Literals;
using QuarnEngine::Social;
namespace Impl = QuarnEngine::SocialPlatforms::Impl;

namespace
{
// Global because OnResult is a free function with no object to keep results in; SetUp empties it
// so that answers do not carry over between tests.
std::vector<bool> s_Results;
void OnResult(bool success)
{
    s_Results.push_back(success);
}

class GameCenterBindings : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        // Registered before the base sets the scene up, so that the internal calls are there once
        // scripts run.
        RegisterPlayerInternalCalls();
        ScriptSceneFixture::SetUp();
        // The service, its queues and the platform's static members outlive a test within the
        // process, so each test starts by resetting all three.
        GameKitService::Reset();
        GameCenter::ResetGameCenterQueues();
        QuarnEngine::SocialPlatforms::GameCenter::GameCenterPlatform::ResetStaticState();
        s_Results.clear();
    }
    void TearDown() override
    {
        GameKitService::Reset();
        GameCenter::ResetGameCenterQueues();
        ScriptSceneFixture::TearDown();
    }
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
    // The stand-in's handlers have run; the player's frames deliver what they queued.
    void Frames(int count)
    {
        // Waiting comes first: frames run before the handlers have finished could find the queue
        // empty, and the test would then depend on timing.
        GameKitService::WaitForCompletions();
        RunFrames(count);
    }
    static Ref<System::Action<bool>> Answer() { return Oxbind::NewDelegate<System::Action<bool>>(&OnResult); }
};

TEST_F(GameCenterBindings, TheActivePlatformAuthenticatesAndReportsThroughThePlayersFrames)
{
    RunFrames(1);
    Ref<QuarnEngine::SocialPlatforms::ISocialPlatform> active = Social::get_Active();
    ASSERT_NE(nullptr, active);
    EXPECT_EQ(active.GetObject(), Social::get_Active().GetObject()) << "one platform for the run";
    EXPECT_TRUE(Oxbind::Is<QuarnEngine::SocialPlatforms::GameCenter::GameCenterPlatform>(active));
    Ref<QuarnEngine::SocialPlatforms::ILocalUser> user = Social::get_localUser();
    EXPECT_EQ(user.GetObject(), active->get_localUser().GetObject());
    EXPECT_FALSE(user->get_authenticated());

    GameKitService::PlayerRecord me;
    me.id = "G:me";
    me.alias = "Me";
    GameKitService::SetLocalPlayer(me, true, true);
    user->Authenticate(Answer());
    // Authenticate must return without answering; the result arrives only through the frames that
    // follow.
    EXPECT_TRUE(s_Results.empty()) << "the service answers later";
    Frames(2);
    ASSERT_EQ(std::vector<bool>{true}, s_Results);
    EXPECT_EQ("G:me - Me - False - Offline", Oxbind::Cast<Impl::LocalUser>(user)->ToString()->ToUTF8());
    EXPECT_TRUE(Oxbind::Cast<Impl::LocalUser>(user)->get_underage());

    // A 64-bit score passes unchanged, also above 2^31.
    Social::ReportScore(int64_t(5000000000), "best"_s, Answer());
    Frames(3);
    ASSERT_EQ(1u, GameKitService::ReportedScores().size());
    // The value needs more than 32 bits: cut to that width, 5000000000 would arrive as 705032704.
    EXPECT_EQ(5000000000, GameKitService::ReportedScores()[0].value);
    EXPECT_EQ("best", GameKitService::ReportedScores()[0].category);
    // The list still holds the authentication's answer, so the second entry is the one for the
    // score.
    EXPECT_EQ((std::vector<bool>{true, true}), s_Results);
}

TEST_F(GameCenterBindings, ALeaderboardLoadsThroughItsOwnObjectAndALoadingQueryNeedsOne)
{
    RunFrames(1);
    // Sets the signed-in state directly in the service, so that no Authenticate answer ends up in
    // s_Results.
    GameKitService::SetAuthenticated(true);
    GameKitService::ScoreRecord score;
    // Has to equal the id given to the board below, as that is what ties the score to it.
    score.category = "best";
    score.playerID = "G:a";
    score.value = 30;
    GameKitService::AddScore(score);
    auto platform = Oxbind::Cast<QuarnEngine::SocialPlatforms::GameCenter::GameCenterPlatform>(Social::get_Active());
    Ref<Impl::Leaderboard> board = Oxbind::Cast<Impl::Leaderboard>(platform->CreateLeaderboard());
    board->set_id("best"_s);
    platform->LoadScores(board, Answer());
    // Checked before any frame runs, while the load is still under way and its native object
    // exists; after the frame the count has to be back at 0.
    EXPECT_EQ(1, GameCenter::GcLeaderboardCount());
    Frames(1);
    EXPECT_EQ(std::vector<bool>{true}, s_Results);
    ASSERT_EQ(1, board->get_scores()->get_Length());
    EXPECT_EQ(30, (*board->get_scores())[0]->get_value());
    EXPECT_FALSE(platform->GetLoading(board));
    EXPECT_EQ(0, GameCenter::GcLeaderboardCount()) << "disposed once its load ended";

    // Asking a missing leaderboard whether it loads is refused.
    try
    {
        QuarnEngine::ICalls::GcLeaderboard_Loading(nullptr);
        // Reached only when the call returns normally. It records a failure without throwing, so
        // the handler below is not involved.
        ADD_FAILURE() << "no exception";
    }
    catch (const Oxbind::ScriptException& e)
    {
        // Compares the class itself, so an exception of a derived class would not pass.
        EXPECT_EQ(System::NullReferenceException::StaticClass(), e.Object()->GetClass());
        EXPECT_EQ("GetRef", e.Object()->get_Message()->ToUTF8());
    }
}
} // namespace
