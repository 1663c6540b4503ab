// The Game Center platform's internal calls in the player, over the game-service stand-in: what
// they hand the social layer and what comes back at once. (The script side that receives the answers
// is still the test fixture's recorder, FixtureStaticCalls.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Classes/Native/InternalCallRegistration.h"
#include "External/GameKit/GameCenter.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Tests/Support/PendingEngineClasses.h"
#include "Tests/Support/ScriptSceneFixture.h"

using Oxbind::Ref;
using System::String;
using namespace Oxbind::Literals;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
class GameCenterBindings : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterPlayerInternalCalls();
        ScriptSceneFixture::SetUp();
        GameKitService::Reset();
        GameCenter::ResetGameCenterQueues();
        FixtureStaticCalls().clear();
    }
    void TearDown() override
    {
        GameKitService::Reset();
        GameCenter::ResetGameCenterQueues();
        ScriptSceneFixture::TearDown();
    }
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
    // The results of the completions so far, then one frame's queued call; what reached the scripts.
    std::vector<std::string> Deliver()
    {
        GameKitService::WaitForCompletions();
        GameCenter::ExecuteGameCenterCallbacks();
        return FixtureStaticCalls();
    }
};

TEST_F(GameCenterBindings, CallsReachTheSocialLayerWithTheirArgumentsAndImmediateAnswers)
{
    RunFrames(1);
    GameKitService::PlayerRecord me;
    me.id = "G:me";
    me.alias = "Me";
    GameKitService::SetLocalPlayer(me, true, true);

    EXPECT_FALSE(ICalls::GameCenterPlatform_Internal_Authenticated()) << "before authentication";
    // Friends while signed out: the failure answer comes during the call.
    ICalls::GameCenterPlatform_Internal_LoadFriends();
    EXPECT_NE(std::find(FixtureStaticCalls().begin(), FixtureStaticCalls().end(), "GameCenterPlatform.TriggerFriendsCallbackWrapper(0)"),
              FixtureStaticCalls().end());
    EXPECT_EQ("Me", Ref<String>(ICalls::GameCenterPlatform_Internal_UserName())->ToUTF8());
    EXPECT_EQ("G:me", Ref<String>(ICalls::GameCenterPlatform_Internal_UserID())->ToUTF8());
    EXPECT_TRUE(ICalls::GameCenterPlatform_Internal_Underage());
    EXPECT_NE(nullptr, ICalls::GameCenterPlatform_Internal_UserImage()) << "an empty picture while signed out";

    // A 64-bit score passes unchanged, also above 2^31.
    ICalls::GameCenterPlatform_Internal_ReportScore(int64_t(5000000000), "best"_s.Get());
    FixtureStaticCalls().clear();
    std::vector<std::string> answers;
    for (int frame = 0; frame < 3; ++frame)
        answers = Deliver();
    ASSERT_EQ(1u, GameKitService::ReportedScores().size());
    EXPECT_EQ(5000000000, GameKitService::ReportedScores()[0].value);
    EXPECT_EQ("best", GameKitService::ReportedScores()[0].category);
    EXPECT_NE(std::find(answers.begin(), answers.end(), "GameCenterPlatform.ScoreCallbackWrapper(true)"), answers.end());
}

TEST_F(GameCenterBindings, ALeaderboardLoadsThroughItsOwnObjectAndIsDisposedOnce)
{
    RunFrames(1);
    GameKitService::ScoreRecord score;
    score.category = "best";
    score.playerID = "G:a";
    score.value = 30;
    GameKitService::AddScore(score);
    ScriptingObject* board =
        scripting_object_new(scripting_class_from_fullname("QuarnEngine.dll", "QuarnEngine.SocialPlatforms.GameCenter", "GcLeaderboard"));
    ICalls::GcLeaderboard_Internal_LoadScores(reinterpret_cast<System::Object*>(board), "best"_s.Get(), 1, 10, 0, 2);
    EXPECT_EQ(1, GameCenter::GcLeaderboardCount());
    const std::vector<std::string> calls = Deliver();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(0u, calls[0].rfind("GcLeaderboard.SetScores([best|30|", 0)) << calls[0];
    EXPECT_FALSE(ICalls::GcLeaderboard_Loading(reinterpret_cast<System::Object*>(board)));
    ICalls::GcLeaderboard_Dispose(reinterpret_cast<System::Object*>(board));
    ICalls::GcLeaderboard_Dispose(reinterpret_cast<System::Object*>(board)); // finds nothing
    EXPECT_EQ(0, GameCenter::GcLeaderboardCount());

    // Asking a missing leaderboard whether it loads is refused.
    try
    {
        ICalls::GcLeaderboard_Loading(nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (const Oxbind::ScriptException& e)
    {
        EXPECT_EQ(System::NullReferenceException::StaticClass(), e.Object()->GetClass());
        EXPECT_EQ("GetRef", e.Object()->get_Message()->ToUTF8());
    }
}
} // namespace
