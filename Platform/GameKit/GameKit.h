#pragma once
// Our stand-in for the platform's game service: a local player, other players with photos, looked
// up by id, and friends. Everything lives in memory (GameKitService); completion handlers run on
// threads of the service's own, or wait until a test releases them.
//
// Implements: class lookup by name, authentication, the local player's properties, friend ids,
// players by id, player photos (PNG bytes; a player without them has none and its photo load
// fails), the local player's achievements and the game's
// achievement descriptions with images, scores and leaderboards, the achievements and leaderboard
// views (UIKit stand-in controllers that tests close, or a person's Done through their delegates when
// the application's main loop runs), scripted failures.
// Does not implement: a network, files, challenges, matches.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/ViewController.h"

struct GKError
{
    std::string localizedDescription;
};

// A decoded photo as the platform hands it over: its size in points and its PNG encoding.
struct GKImage
{
    float width = 0.0F;
    float height = 0.0F;
    std::vector<uint8_t> png;
};
// The image's PNG encoding (empty for a null image).
const std::vector<uint8_t>& GKImagePNGRepresentation(const GKImage* image);

// Whether the framework loads and a class of that name exists in it ("GKLocalPlayer", ...).
bool GKLoadFramework();
bool GKClassExists(const char* name);

enum
{
    GKPhotoSizeSmall = 0,
    GKPhotoSizeNormal = 1
};

class GKPlayer
{
public:
    typedef std::function<void(std::shared_ptr<GKImage>, const GKError*)> PhotoHandler;
    typedef std::vector<std::shared_ptr<GKPlayer>> PlayerList;
    typedef std::function<void(const PlayerList*, const GKError*)> PlayersHandler;

    virtual ~GKPlayer() = default;
    std::string playerID;
    std::string alias;
    bool isFriend = false;

    void loadPhotoForSize(int size, PhotoHandler handler) const;
    // Players the service knows among the ids (unknown ids are left out).
    static void loadPlayersForIdentifiers(const std::vector<std::string>& identifiers, PlayersHandler handler);
};

class GKLocalPlayer : public GKPlayer
{
public:
    typedef std::function<void(const std::vector<std::string>*, const GKError*)> FriendsHandler;

    static GKLocalPlayer& localPlayer();
    bool isAuthenticated() const;
    bool isUnderage() const;
    void authenticateWithCompletionHandler(std::function<void(const GKError*)> handler);
    void loadFriendsWithCompletionHandler(FriendsHandler handler);
};

class GKAchievement
{
public:
    typedef std::vector<std::shared_ptr<GKAchievement>> List;
    typedef std::function<void(const List*, const GKError*)> ListHandler;

    explicit GKAchievement(const std::string& identifier = std::string()) : identifier(identifier) {}
    std::string identifier;
    double percentComplete = 0.0;
    bool hidden = false;
    // Seconds since 1970-01-01 00:00 UTC.
    double lastReportedDate = 0.0;
    bool showsCompletionBanner = false;
    bool isCompleted() const { return percentComplete >= 100.0; }

    // The local player's achievements.
    static void loadAchievementsWithCompletionHandler(ListHandler handler);
    static void resetAchievementsWithCompletionHandler(std::function<void(const GKError*)> handler);
    void reportAchievementWithCompletionHandler(std::function<void(const GKError*)> handler) const;
};

class GKAchievementDescription
{
public:
    typedef std::vector<std::shared_ptr<GKAchievementDescription>> List;

    std::string identifier, title, achievedDescription, unachievedDescription;
    bool hidden = false;
    int maximumPoints = 0;

    static void loadAchievementDescriptionsWithCompletionHandler(std::function<void(const List*, const GKError*)> handler);
    void loadImageWithCompletionHandler(std::function<void(std::shared_ptr<GKImage>, const GKError*)> handler) const;
};

class GKScore
{
public:
    explicit GKScore(const std::string& category = std::string()) : category(category) {}
    std::string category;
    int64_t value = 0;
    std::string formattedValue;
    std::string playerID;
    // Seconds since 1970-01-01 00:00 UTC.
    double date = 0.0;
    int rank = 0;

    void reportScoreWithCompletionHandler(std::function<void(const GKError*)> handler) const;
};

enum
{
    GKLeaderboardPlayerScopeGlobal = 0,
    GKLeaderboardPlayerScopeFriendsOnly = 1,
    GKLeaderboardTimeScopeToday = 0,
    GKLeaderboardTimeScopeWeek = 1,
    GKLeaderboardTimeScopeAllTime = 2
};

class GKLeaderboard
{
public:
    typedef std::vector<std::shared_ptr<GKScore>> ScoreList;

    GKLeaderboard() = default;
    // Restricted to the scores of these players.
    explicit GKLeaderboard(const std::vector<std::string>& playerIDs);

    std::string category;
    int timeScope = GKLeaderboardTimeScopeAllTime;
    int playerScope = GKLeaderboardPlayerScopeGlobal;
    int rangeFirst = 1;
    int rangeLength = 25;
    std::vector<std::string> playerIDs;

    // Filled by a load.
    std::string title;
    unsigned maxRange = 0;
    std::shared_ptr<GKScore> localPlayerScore;
    bool isLoading() const;

    // Scores of the range ranked by value, highest first; the handler may outlive the caller's
    // reference (the load keeps the leaderboard).
    static void loadScores(const std::shared_ptr<GKLeaderboard>& leaderboard, std::function<void(const ScoreList*, const GKError*)> handler);

private:
    std::atomic<bool> m_Loading{false};
};

class GKAchievementViewController;
class GKLeaderboardViewController;

class GKAchievementViewControllerDelegate
{
public:
    virtual ~GKAchievementViewControllerDelegate() = default;
    virtual void achievementViewControllerDidFinish(GKAchievementViewController* controller) = 0;
};

class GKLeaderboardViewControllerDelegate
{
public:
    virtual ~GKLeaderboardViewControllerDelegate() = default;
    virtual void leaderboardViewControllerDidFinish(GKLeaderboardViewController* controller) = 0;
};

// The system's achievements view; null when the service is not there.
class GKAchievementViewController : public UIViewController
{
public:
    static std::shared_ptr<GKAchievementViewController> Create();
    void setAchievementDelegate(GKAchievementViewControllerDelegate* delegate) { m_Delegate = delegate; }
    // The player closes the view: the delegate is told.
    void Finish();
    void ViewDidAppear(bool animated) override;
    // The view's Done button.
    void CloseAsPerson() override { Finish(); }

private:
    GKAchievementViewControllerDelegate* m_Delegate = nullptr;
};

// The system's leaderboard view; null when the service is not there.
class GKLeaderboardViewController : public UIViewController
{
public:
    static std::shared_ptr<GKLeaderboardViewController> Create();
    void setLeaderboardDelegate(GKLeaderboardViewControllerDelegate* delegate) { m_Delegate = delegate; }
    void setCategory(const std::string& value) { category = value; }
    void setTimeScope(int value)
    {
        timeScope = value;
        timeScopeSet = true;
    }
    void Finish();
    void ViewDidAppear(bool animated) override;
    void CloseAsPerson() override { Finish(); }

    std::string category;
    int timeScope = GKLeaderboardTimeScopeAllTime;
    bool timeScopeSet = false;

private:
    GKLeaderboardViewControllerDelegate* m_Delegate = nullptr;
};

// What tests script: the service's data, failures and when completion handlers run.
namespace GameKitService
{
struct PlayerRecord
{
    std::string id;
    std::string alias;
    bool isFriend = false;
    bool photoFails = false;
    GKImage photo; // no PNG bytes: the player has no photo, and loading one fails
};

// Forgets every player and setting; completions still held are dropped unrun.
void Reset();
void SetAvailable(bool available);
// The local player and whether authentication succeeds.
void SetLocalPlayer(const PlayerRecord& player, bool underage, bool authenticatesOnRequest);
void SetAuthenticated(bool authenticated);
void AddPlayer(const PlayerRecord& player);
struct AchievementRecord
{
    std::string id;
    double percent = 0.0;
    bool hidden = false;
    double lastReportedDate = 0.0;
};
struct DescriptionRecord
{
    std::string id, title, achieved, unachieved;
    bool hidden = false;
    int points = 0;
    bool imageFails = false;
    GKImage image;
};
struct ScoreRecord
{
    std::string category, playerID, formattedValue;
    int64_t value = 0;
    double date = 0.0;
};
void AddAchievement(const AchievementRecord& achievement);
void AddDescription(const DescriptionRecord& description);
void AddScore(const ScoreRecord& score);
void SetLeaderboardTitle(const std::string& category, const std::string& title);
// What reports reached the service, in order.
std::vector<AchievementRecord> ReportedAchievements();
std::vector<ScoreRecord> ReportedScores();
// What each score load asked for, in order.
struct LeaderboardRequest
{
    std::string category;
    std::vector<std::string> playerIDs;
    int timeScope = 0;
    int playerScope = 0;
    int rangeFirst = 0;
    int rangeLength = 0;
};
std::vector<LeaderboardRequest> LeaderboardRequests();

// Makes the named request fail with the text ("loadPlayers", "loadFriends", "authenticate",
// "loadAchievements", "reportAchievement", "resetAchievements", "loadDescriptions",
// "reportScore", "loadScores").
void SetFailure(const std::string& request, const std::string& description);
// How many times a request was made (the names above, and "loadPhoto", "loadImage"), or a view
// appeared ("leaderboardView", "achievementsView"; each also says so on the console).
int RequestCount(const std::string& request);

// While held, completions wait in request order until released; otherwise each runs at once on a
// new thread.
void HoldCompletions(bool hold);
size_t PendingCompletions();
// Runs the held completions of the given positions one after another, each on a new thread.
void CompleteInOrder(const std::vector<size_t>& order);
// Starts every held completion on its own thread at the same moment and waits for all.
void CompleteAllAtOnce();
// Waits for the threads of completions that are running.
void WaitForCompletions();
} // namespace GameKitService
