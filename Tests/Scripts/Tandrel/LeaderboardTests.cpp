// The leaderboard and achievements over the game-service stand-in: the score posted at game over,
// the score achievements at their thresholds, and what waits until authentication or the first load
// of the player's achievements.

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/NativeDialogs/NativeDialogs.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/UIKit/MainQueue.h"
#include "Scripts/Tandrel/game/LeaderboardManager.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Oxbind::New;
using Oxbind::Ref;
using namespace Oxbind::Literals;

namespace
{
const char* const kAchievementKeys[] = {"Score10", "Score20", "Score30", "Score50", "Score100"};
// The scene's LeaderboardManager (static data: the collector sees it).
Ref<Tandrel::LeaderboardManager> m_Manager;

class LeaderboardScripts : public GameScripts
{
protected:
    void SetUp() override
    {
        GameScripts::SetUp();
        nativedialogs::Reset();
        nativedialogs::RegisterNativeFunctions();
    }
    void TearDown() override
    {
        m_Manager = nullptr;
        GameScripts::TearDown();
    }

    // The scene's managers and its leaderboard service; the service's Awake starts the authentication.
    void Build()
    {
        GameScene scene;
        BuildScene(scene, {});
        m_Manager = scene.managers->leaderboardManager;
    }
    // The service's answers so far, delivered by the player's frames.
    void Settle()
    {
        for (int frame = 0; frame < 6; ++frame)
        {
            GameKitService::WaitForCompletions();
            Frame();
        }
    }
    // The log lines of the leaderboard service since the last call.
    std::vector<std::string> Lines()
    {
        const std::vector<std::string> all = LogMessages();
        std::vector<std::string> lines;
        for (size_t i = m_Seen; i < all.size(); ++i)
            if (all[i].rfind("Report", 0) == 0 || all[i].rfind("Authenticat", 0) == 0 || all[i] == "StartAuthentication" ||
                all[i].find("unavailable") != std::string::npos || all[i].find(" configured ") != std::string::npos)
                lines.push_back(all[i]);
        m_Seen = all.size();
        return lines;
    }
    size_t m_Seen = 0;
};

TEST_F(LeaderboardScripts, AScorePostsItsReportAndEveryReachedAchievementInOrder)
{
    Start();
    Build();
    Settle();
    EXPECT_THAT(Lines(), ElementsAre("StartAuthentication", "Authentication : True"));
    const struct
    {
        int score;
        size_t achievements;
    } cases[] = {{9, 0}, {10, 1}, {35, 3}, {100, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.score);
        m_Manager->PostScore(c.score);
        std::vector<std::string> expected = {"Report Score : " + std::to_string(c.score) + " on ios.best"};
        for (size_t i = 0; i < c.achievements; ++i)
            expected.push_back(std::string("Report Achievement : ios.") + kAchievementKeys[i]);
        Settle();
        expected.push_back("Report Score : True");
        std::vector<std::string> lines = Lines();
        // The results of the progress reports follow the score's.
        lines.erase(std::remove(lines.begin(), lines.end(), "Report Progress : True"), lines.end());
        lines.erase(std::remove(lines.begin(), lines.end(), "Report Progress : False"), lines.end());
        EXPECT_THAT(lines, ElementsAreArray(expected));
        ASSERT_FALSE(GameKitService::ReportedScores().empty());
        EXPECT_EQ(c.score, GameKitService::ReportedScores().back().value);
        EXPECT_EQ("ios.best", GameKitService::ReportedScores().back().category);
    }
    // Every score sends "score", then each reached achievement sends its own event.
    std::vector<std::string> events;
    for (const std::string& line : LogMessages())
        if (line.rfind("Analytics : CustomEvent : ", 0) == 0)
            events.push_back(line.substr(26, line.find(' ', 26) - 26));
    std::vector<std::string> expectedEvents;
    for (const auto& c : cases)
    {
        expectedEvents.push_back("score");
        expectedEvents.insert(expectedEvents.end(), std::begin(kAchievementKeys), std::begin(kAchievementKeys) + c.achievements);
    }
    EXPECT_THAT(events, ElementsAreArray(expectedEvents));
    const std::vector<GameKitService::AchievementRecord> sent = GameKitService::ReportedAchievements();
    ASSERT_EQ(5u, sent.size()) << "each achievement reaches the service once: the layer skips known progress";
    for (size_t i = 0; i < sent.size(); ++i)
    {
        EXPECT_EQ(std::string("ios.") + kAchievementKeys[i], sent[i].id);
        EXPECT_EQ(100.0, sent[i].percent);
    }
}

// The game's keys of a new manager, and each threshold reached at its own score and not one below.
TEST_F(LeaderboardScripts, DefaultKeysAndEachThresholdAtItsOwnScore)
{
    Start();
    Build();
    Settle();
    EXPECT_EQ("HighScore", m_Manager->leaderboard_HighScore->ToUTF8());
    const Ref<System::String> keys[] = {m_Manager->achievement_Score10, m_Manager->achievement_Score20, m_Manager->achievement_Score30,
                                        m_Manager->achievement_Score50, m_Manager->achievement_Score100};
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(kAchievementKeys[i], keys[i]->ToUTF8());

    const struct
    {
        int score;
        size_t reached;
    } rows[] = {{19, 1}, {20, 2}, {29, 2}, {30, 3}, {49, 3}, {50, 4}, {99, 4}, {100, 5}, {1000, 5}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.score);
        const size_t before = LogMessages().size();
        m_Manager->PostScore(row.score);
        Settle();
        const std::vector<std::string> all = LogMessages();
        std::vector<std::string> events;
        for (size_t i = before; i < all.size(); ++i)
            if (all[i].rfind("Analytics : CustomEvent : ", 0) == 0)
                events.push_back(all[i].substr(26, all[i].find(' ', 26) - 26));
        std::vector<std::string> expected = {"score"};
        expected.insert(expected.end(), std::begin(kAchievementKeys), std::begin(kAchievementKeys) + row.reached);
        EXPECT_THAT(events, ElementsAreArray(expected));
    }
}

TEST_F(LeaderboardScripts, ScoresWhileSignedOutWaitAndOnlyTheLastOneIsSentAfterAuthentication)
{
    GameKitService::PlayerRecord me;
    me.id = "G:me";
    GameKitService::SetLocalPlayer(me, false, false);
    Start();
    Build();
    Settle();
    // A failed start-up authentication shows nothing.
    EXPECT_THAT(Lines(), ElementsAre("StartAuthentication", "Authentication : False"));
    m_Manager->PostScore(5);
    m_Manager->PostScore(7);
    m_Manager->ReportAchievement("Score10"_s);
    Settle();
    EXPECT_TRUE(GameKitService::ReportedScores().empty());
    EXPECT_TRUE(Lines().empty());
    // The achievements button fails too: its load result, still signed out, keeps the achievement waiting.
    m_Manager->ShowAchievements();
    Settle();
    EXPECT_EQ("Show Pop Up : Achievements unavailable, , Ok", Lines().back());
    ASSERT_EQ(1U, nativedialogs::OpenAlerts().size());
    EXPECT_EQ("Achievements unavailable", nativedialogs::OpenAlerts()[0].title);
    ASSERT_TRUE(nativedialogs::PressButton("Ok"));
    RunMainQueueOnce();

    // The button starts an authentication that succeeds: the waiting score goes, the view does not open.
    GameKitService::SetLocalPlayer(me, false, true);
    m_Manager->ShowLeaderboard();
    Settle();
    ASSERT_EQ(1u, GameKitService::ReportedScores().size());
    EXPECT_EQ(7, GameKitService::ReportedScores()[0].value);
    // The achievement kept waiting through the signed-out loads and goes with the first signed-in one.
    ASSERT_EQ(1u, GameKitService::ReportedAchievements().size());
    EXPECT_EQ("ios.Score10", GameKitService::ReportedAchievements()[0].id);
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "Report Score : 7 on ios.best"));
    EXPECT_EQ(0, std::count(lines.begin(), lines.end(), "Report Score : 5 on ios.best"));
}

TEST_F(LeaderboardScripts, AnAchievementBeforeTheFirstLoadIsSentWhenTheLoadArrives)
{
    Start();
    GameKitService::HoldCompletions(true);
    Build();
    // Sign-in, then the photo: the answer comes with the next frames and asks for the achievements.
    GameKitService::CompleteInOrder({0});
    GameKitService::CompleteInOrder({0});
    Settle();
    EXPECT_THAT(Lines(), ElementsAre("StartAuthentication", "Authentication : True"));
    ASSERT_EQ(1u, GameKitService::PendingCompletions()) << "the achievements load";
    m_Manager->ReportAchievement("Score20"_s);
    EXPECT_TRUE(Lines().empty()) << "not before the load";
    GameKitService::CompleteInOrder({0});
    Settle();
    EXPECT_THAT(Lines(), ElementsAre("Report Achievement : ios.Score20"));
}

TEST_F(LeaderboardScripts, TheButtonDuringStartUpAuthenticationOnlyLogsAndAFailedOneItStartedSaysSo)
{
    GameKitService::PlayerRecord me;
    me.id = "G:me";
    GameKitService::SetLocalPlayer(me, false, false);
    GameKitService::HoldCompletions(true);
    Start();
    Build();
    m_Manager->ShowLeaderboard();
    EXPECT_THAT(Lines(), ElementsAre("StartAuthentication", "Authenticated ? : False"));
    EXPECT_EQ(1, GameKitService::RequestCount("authenticate"));

    // Declined at start-up: nothing shown. Declined again from the button: the unavailable alert.
    GameKitService::HoldCompletions(false);
    GameKitService::CompleteInOrder({0});
    Settle();
    EXPECT_THAT(Lines(), ElementsAre("Authentication : False"));
    EXPECT_TRUE(nativedialogs::OpenAlerts().empty());
    m_Manager->ShowLeaderboard();
    Settle();
    EXPECT_THAT(Lines(), ElementsAre("Authenticated ? : False", "StartAuthentication",
                                     "OnAuthenticationBeforeUsingLeaderboard : False. If error message : Leaderboards unavailable",
                                     "Authentication : False", "Show Pop Up : Leaderboards unavailable, , Ok"));
    ASSERT_EQ(1U, nativedialogs::OpenAlerts().size());
    EXPECT_EQ("Leaderboards unavailable", nativedialogs::OpenAlerts()[0].title);
    EXPECT_EQ("", nativedialogs::OpenAlerts()[0].message);
    EXPECT_THAT(nativedialogs::OpenAlerts()[0].buttons, ElementsAre("Ok"));
}

TEST_F(LeaderboardScripts, AKeyMissingFromTheListsIsNamedAndDropped)
{
    Start();
    Build();
    Settle();
    Lines();
    m_Manager->PostScore("Nope"_s, 3);
    m_Manager->ReportAchievement("Gone"_s);
    EXPECT_THAT(Lines(), ElementsAre("No leaderboard configured for the key : Nope", "No achievement configured for the key : Gone"));
    Settle();
    EXPECT_TRUE(GameKitService::ReportedScores().empty());
}
} // namespace
