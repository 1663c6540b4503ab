// The social layer over the game-service stand-in: queued and direct delivery to the script side,
// the local player, and players loaded with their photos.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "External/GameKit/GameCenter.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/SystemLog/SystemLog.h"
#include "QuarnConfig.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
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

namespace
{
std::vector<std::string> s_SystemLog;
void RecordSystemLog(const char* text)
{
    s_SystemLog.push_back(text);
}

GameKitService::AchievementRecord Achievement(const char* id, double percent, double date = 0.0)
{
    GameKitService::AchievementRecord a;
    a.id = id;
    a.percent = percent;
    a.lastReportedDate = date;
    return a;
}

class GameCenterSocialTest : public GameCenterTest
{
protected:
    void SetUp() override
    {
        GameCenterTest::SetUp();
        GcAchievement::ResetCache();
        GcAchievement::ShowDefaultAchievementBanner(false);
        s_SystemLog.clear();
        m_PreviousLog = SetSystemLogBackend(RecordSystemLog);
    }
    void TearDown() override
    {
        SetSystemLogBackend(m_PreviousLog);
        GameCenterTest::TearDown();
    }
    // Frames until nothing more arrives; every call in order.
    std::vector<std::string> AllFrames()
    {
        std::vector<std::string> all;
        for (int frame = 0; frame < 10; ++frame)
            for (const std::string& call : Frame())
                all.push_back(call);
        return all;
    }
    static ScriptingObject* NewScriptLeaderboard()
    {
        return scripting_object_new(
            scripting_class_from_fullname("QuarnEngine.dll", "QuarnEngine.SocialPlatforms.GameCenter", "GcLeaderboard"));
    }
    SystemLogBackend m_PreviousLog = nullptr;
};

TEST_F(GameCenterSocialTest, LoadedAchievementsFillTheCacheThatDecidesWhatIsReported)
{
    GameKitService::AddAchievement(Achievement("high", 80.0, 1.9));
    GameKitService::AddAchievement(Achievement("done", 100.0, 1234567890.5));
    GcAchievement::LoadAchievements();
    EXPECT_THAT(Frame(), ElementsAre("GameCenterPlatform.AchievementCallbackWrapper([high|80|0|0|1;done|100|1|0|1234567890])"));

    GcAchievement::ShowDefaultAchievementBanner(true);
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
        {"high", 90.0, "true", true},
        {"new", 30.0, "true", true},
        // Now cached at 30 by the report above.
        {"new", 20.0, "false", false},
    };
    size_t reported = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.progress));
        GcAchievement::ReportProgress(c.id, c.progress);
        // Exactly one result per report.
        EXPECT_THAT(AllFrames(), ElementsAre(std::string("GameCenterPlatform.ProgressCallbackWrapper(") + c.result + ")"));
        const std::vector<GameKitService::AchievementRecord> sent = GameKitService::ReportedAchievements();
        ASSERT_EQ(sent.size(), reported + (c.sent ? 1 : 0));
        if (c.sent)
        {
            EXPECT_EQ(sent.back().id, c.id);
            EXPECT_EQ(sent.back().percent, c.progress);
        }
        reported = sent.size();
    }
    EXPECT_EQ(GameKitService::RequestCount("loadAchievements"), 1);
}

TEST_F(GameCenterSocialTest, FirstReportWaitsForThePlayersAchievementsAndAFailedLoadGivesOneFalse)
{
    GameKitService::AddAchievement(Achievement("high", 80.0));
    GameKitService::HoldCompletions(true);
    GcAchievement::ReportProgress("high", 50.0);
    EXPECT_TRUE(GameKitService::ReportedAchievements().empty());
    GameKitService::CompleteInOrder({0});
    EXPECT_TRUE(GameKitService::ReportedAchievements().empty());
    EXPECT_THAT(AllFrames(), ElementsAre("GameCenterPlatform.ProgressCallbackWrapper(false)"));
    GameKitService::HoldCompletions(false);

    GcAchievement::ResetCache();
    GameKitService::SetFailure("loadAchievements", "offline");
    GcAchievement::ReportProgress("high", 90.0);
    EXPECT_THAT(AllFrames(), ElementsAre("GameCenterPlatform.ProgressCallbackWrapper(false)"));
    EXPECT_TRUE(GameKitService::ReportedAchievements().empty());

    GcAchievement::LoadAchievements();
    EXPECT_THAT(AllFrames(), ElementsAre("GameCenterPlatform.AchievementCallbackWrapper([])"));
    EXPECT_THAT(s_SystemLog, ElementsAre("Failed to load achievements offline\n"));
}

TEST_F(GameCenterSocialTest, ReportFailureAndResetEndWithTheirQueuedResults)
{
    GcAchievement::LoadAchievements();
    AllFrames();
    GameKitService::SetFailure("reportAchievement", "offline");
    GcAchievement::ReportProgress("new", 10.0);
    EXPECT_THAT(AllFrames(), ElementsAre("GameCenterPlatform.ProgressCallbackWrapper(false)"));
    GcAchievement::ResetAllAchievements();
    EXPECT_THAT(AllFrames(), ElementsAre("GameCenterPlatform.TriggerResetAchievementCallback(true)"));
    GameKitService::SetFailure("resetAchievements", "offline");
    GcAchievement::ResetAllAchievements();
    EXPECT_THAT(AllFrames(), ElementsAre("GameCenterPlatform.TriggerResetAchievementCallback(false)"));
}

TEST_F(GameCenterSocialTest, ThreeDescriptionsEndWithOneCallbackAfterTheThirdImage)
{
    const char* ids[] = {"a", "b", "c"};
    for (const char* id : ids)
    {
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
    GcAchievementDescription::LoadAchievementDescriptions();
    GameKitService::CompleteInOrder({0});
    EXPECT_THAT(Frame(), ElementsAre("GameCenterPlatform.ClearAchievementDescriptions(3)",
                                     "GameCenterPlatform.SetAchievementDescription(a|Title a|null|won||0|10,0)",
                                     "GameCenterPlatform.SetAchievementDescription(b|Title b|null|won||1|10,1)",
                                     "GameCenterPlatform.SetAchievementDescription(c|Title c|null|won||0|10,2)"));
    ASSERT_EQ(GameKitService::PendingCompletions(), 3u);
    GameKitService::CompleteInOrder({1, 2});
    std::vector<std::string> calls = Frame();
    ASSERT_EQ(calls.size(), 1u); // the failed image of "c" gives nothing
    EXPECT_EQ(calls[0].substr(calls[0].size() - 3), ",1)");
    EXPECT_EQ(Size(TextureOf(calls[0])), "2x3");
    GameKitService::CompleteInOrder({0});
    calls = AllFrames();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].substr(calls[0].size() - 3), ",0)");
    EXPECT_EQ(calls[1], "GameCenterPlatform.TriggerAchievementDescriptionCallback()");

    GameKitService::HoldCompletions(false);
    GameKitService::SetFailure("loadDescriptions", "offline");
    GcAchievementDescription::LoadAchievementDescriptions();
    EXPECT_THAT(Frame(), ElementsAre("GameCenterPlatform.ClearAchievementDescriptions(0)"));
    EXPECT_THAT(Frame(), ElementsAre("GameCenterPlatform.TriggerAchievementDescriptionCallback()"));
    EXPECT_THAT(s_SystemLog, ElementsAre("Failed to load achievement descriptions offline\n"));
}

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
    GameKitService::AddScore(Score("best", "G:a", (int64_t(1) << 32) + 5, 1.9));
    GameKitService::AddScore(Score("best", "G:b", 7, 3.0));
    GcScore::LoadScores("best");
    EXPECT_THAT(Frame(), ElementsAre("GameCenterPlatform.ScoreLoaderCallbackWrapper([best|5|1|1|4294967301 pts|G:a|1])"));

    GameKitService::SetFailure("loadScores", "offline");
    GcScore::LoadScores("best");
    EXPECT_THAT(Frame(), ElementsAre("GameCenterPlatform.ScoreLoaderCallbackWrapper([])"));
    // Player ids and scores reach the system log in debug builds only; failures always.
#if QUARN_ENABLE_ASSERTS
    EXPECT_THAT(s_SystemLog, ElementsAre("Nr 0: G:a - 4294967301 pts - 1.900000\n", "Failed to load scores offline\n"));
#else
    EXPECT_THAT(s_SystemLog, ElementsAre("Failed to load scores offline\n"));
#endif
}

TEST_F(GameCenterSocialTest, ScoreReportsEndWithTheirQueuedResult)
{
    GcScore::ReportScore(-3, "best");
    EXPECT_THAT(AllFrames(), ElementsAre("GameCenterPlatform.ScoreCallbackWrapper(true)"));
    ASSERT_EQ(GameKitService::ReportedScores().size(), 1u);
    EXPECT_EQ(GameKitService::ReportedScores()[0].value, -3);
    GameKitService::SetFailure("reportScore", "offline");
    GcScore::ReportScore(4, "best");
    EXPECT_THAT(AllFrames(), ElementsAre("GameCenterPlatform.ScoreCallbackWrapper(false)"));
}

TEST_F(GameCenterSocialTest, LeaderboardLoadSetsScoresAndFieldsBeforeItsQueuedCompletion)
{
    GameKitService::SetLocalPlayer(Player("G:me", "Me", false), false, true);
    GameKitService::SetLeaderboardTitle("best", "Best runs");
    GameKitService::AddScore(Score("best", "G:a", 30, 10.0));
    GameKitService::AddScore(Score("best", "G:me", 20, 11.0));
    GameKitService::AddScore(Score("best", "G:b", 10, 12.0));
    ScriptingObject* board = NewScriptLeaderboard();
    GcLeaderboard_LoadScores(board, "best", 2, 2, 0, 2);
    EXPECT_THAT(Frame(), ElementsAre("GcLeaderboard.SetScores([best|20|0|11|20 pts|G:me|2;best|10|0|12|10 pts|G:b|3])",
                                     "GcLeaderboard.SetLocalScore(best|20|0|11|20 pts|G:me|2)", "GcLeaderboard.SetMaxRange(3)",
                                     "GcLeaderboard.SetTitle(Best runs)",
                                     "GameCenterPlatform.LeaderboardCallbackWrapper(true)"));

    // Without a score of the local player there is no local score; the rest follows.
    GcLeaderboard_LoadScoresWithUsers(board, "best", 2, nullptr);
    GameKitService::SetLocalPlayer(Player("G:nobody", "", false), false, true);
    GcLeaderboard_LoadScores(board, "best", 1, 10, 0, 2);
    std::vector<std::string> calls = AllFrames();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GameCenterPlatform.LeaderboardCallbackWrapper(true)"), 2);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("GcLeaderboard.SetLocalScore", 0) == 0; }), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GcLeaderboard.SetTitle(Best runs)"), 2);

    GameKitService::SetFailure("loadScores", "offline");
    GcLeaderboard_LoadScores(board, "best", 1, 10, 0, 2);
    EXPECT_THAT(AllFrames(), ElementsAre("GameCenterPlatform.LeaderboardCallbackWrapper(false)"));
    GcLeaderboard_Dispose(board);
    EXPECT_EQ(GcLeaderboardCount(), 0);
}

TEST_F(GameCenterSocialTest, LoadWithPlayersKeepsTheirScoresOnly)
{
    GameKitService::AddScore(Score("best", "G:a", 30, 10.0));
    GameKitService::AddScore(Score("best", "G:b", 20, 11.0));
    GameKitService::AddScore(Score("best", "G:c", 10, 12.0));
    ScriptingObject* board = NewScriptLeaderboard();
    std::vector<std::string> ids = {"G:c", "G:a"};
    ScriptingArray* array = scripting_array_new(scripting_class_from_fullname("mscorlib.dll", "System", "String"), sizeof(void*), 2);
    for (int i = 0; i < 2; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, i, reinterpret_cast<ScriptingObject*>(scripting_string_new(ids[i].c_str())));
    GcLeaderboard_LoadScoresWithUsers(board, "best", 2, array);
    const std::vector<std::string> calls = Frame();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "GcLeaderboard.SetScores([best|30|0|10|30 pts|G:a|1;best|10|0|12|10 pts|G:c|2])");
    GcLeaderboard_Dispose(board);
}

TEST_F(GameCenterSocialTest, ReplacedOrDisposedLeaderboardsLiveUntilTheirOwnLoadEnds)
{
    GameKitService::AddScore(Score("best", "G:a", 30, 10.0));
    ScriptingObject* board = NewScriptLeaderboard();
    GameKitService::HoldCompletions(true);
    GcLeaderboard_LoadScores(board, "best", 1, 10, 0, 2);
    EXPECT_TRUE(GcLeaderboard_Loading(board));
    GcLeaderboard_LoadScores(board, "best", 1, 10, 0, 2);
    EXPECT_EQ(GcLeaderboardCount(), 2);
    GameKitService::CompleteInOrder({0});
    std::vector<std::string> calls = Frame();
    EXPECT_EQ(GcLeaderboardCount(), 1);
    EXPECT_TRUE(GcLeaderboard_Loading(board));
    // Disposed while loading: gone once that load has ended, and the results still arrive.
    GcLeaderboard_Dispose(board);
    EXPECT_FALSE(GcLeaderboard_Loading(board));
    EXPECT_EQ(GcLeaderboardCount(), 1);
    GameKitService::CompleteInOrder({0});
    for (const std::string& call : AllFrames())
        calls.push_back(call);
    EXPECT_EQ(GcLeaderboardCount(), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GameCenterPlatform.LeaderboardCallbackWrapper(true)"), 2);
}
} // namespace

namespace
{
UIViewController* s_Root = nullptr;
UIViewController* TestRoot()
{
    return s_Root;
}

TEST_F(GameCenterTest, ViewsOpenOnTheRootControllerAndCloseWhenThePlayerFinishes)
{
    UIViewController root;
    s_Root = &root;
    SetRootViewControllerProvider(TestRoot);

    ShowAchievementsUI();
    auto* achievements = dynamic_cast<GKAchievementViewController*>(root.ModalViewController());
    ASSERT_NE(achievements, nullptr);
    achievements->Finish();
    EXPECT_EQ(root.ModalViewController(), nullptr);

    const struct
    {
        bool withCategory;
        const char* category;
        int timeScope;
        bool timeScopeSet;
    } cases[] = {{false, "", 2, false}, {true, "best", 1, true}};
    for (const auto& c : cases)
    {
        if (c.withCategory)
            ShowLeaderboardUI(c.category, c.timeScope);
        else
            ShowLeaderboardUI();
        auto* view = dynamic_cast<GKLeaderboardViewController*>(root.ModalViewController());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->category, c.category);
        EXPECT_EQ(view->timeScope, c.timeScope);
        EXPECT_EQ(view->timeScopeSet, c.timeScopeSet);
        view->Finish();
        EXPECT_EQ(root.ModalViewController(), nullptr);
    }
    SetRootViewControllerProvider(nullptr);
    s_Root = nullptr;
}

TEST_F(GameCenterTest, WithoutTheServiceNoViewOpens)
{
    GameKitService::SetAvailable(false);
    UIViewController root;
    s_Root = &root;
    SetRootViewControllerProvider(TestRoot);
    ShowAchievementsUI();
    ShowLeaderboardUI();
    EXPECT_EQ(root.ModalViewController(), nullptr);
    SetRootViewControllerProvider(nullptr);
    s_Root = nullptr;
}
} // namespace
