/*
 * Simulates the game service in memory: the host scripts its data and failures through
 * GameKitService, and the GK classes answer from it. A request takes the lock, is counted, copies
 * its results out and releases the lock, then hands a closure to Complete. Complete either starts
 * that closure on a thread of its own or holds it until the host releases it, so handlers do not
 * run on the caller's thread. Handlers run without the lock and may therefore make further
 * requests.
 */
#include "Platform/GameKit/GameKit.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "Platform/UIKit/Console.h"

namespace
{
// All the state of the simulated service. The lock guards every other member, and it is not
// recursive, so code that holds it must not call a function that takes it.
struct Service
{
    std::mutex lock;
    bool available = true;
    GameKitService::PlayerRecord local;
    bool underage = false;
    // When false, an authentication request fails as declined by the player, even with no scripted
    // failure.
    bool authenticatesOnRequest = true;
    bool authenticated = false;
    std::vector<GameKitService::PlayerRecord> players;
    std::vector<GameKitService::AchievementRecord> achievements;
    std::vector<GameKitService::DescriptionRecord> descriptions;
    std::vector<GameKitService::ScoreRecord> scores;
    std::map<std::string, std::string> titles;
    // A log of what was reported, failed reports included. The achievements and scores above are
    // what the load requests answer from.
    std::vector<GameKitService::AchievementRecord> reportedAchievements;
    std::vector<GameKitService::ScoreRecord> reportedScores;
    std::vector<GameKitService::LeaderboardRequest> leaderboardRequests;
    // Maps a request name to the error text it must fail with; a name without an entry succeeds.
    std::map<std::string, std::string> failures;
    std::map<std::string, int> requests;
    bool hold = false;
    // Completions kept back while hold is set. The host picks them by their index in this list.
    std::vector<std::function<void()>> held;
    std::vector<std::thread> running;

    // A completion still running at exit ends before the process does: a joinable thread would
    // abort it.
    ~Service();
};

// The service is made on first use, and its destructor at exit waits for the completions still
// running.
Service& GetService()
{
    static Service service;
    return service;
}

// Counts the request and gives its scripted failure, if any (caller holds the lock).
bool Request(Service& s, const std::string& name, GKError& error)
{
    // Counting comes before the failure lookup, so failed requests are counted as well. A name
    // seen for the first time starts from 0.
    s.requests[name]++;
    auto failure = s.failures.find(name);
    if (failure == s.failures.end())
        return false;
    error.localizedDescription = failure->second;
    return true;
}

// Takes the lock itself, so each caller must have released it or would deadlock. A started thread
// may run before this function returns.
void Complete(std::function<void()> completion)
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.hold)
        s.held.push_back(std::move(completion));
    else
        s.running.emplace_back(std::move(completion));
}

// A completion may start the next one: joins until none is left.
void JoinRunning(Service& s)
{
    // If completion A starts B, the first pass joins A, the second finds and joins B, and the
    // third finds nothing and returns. It must not be called from a completion, which would then
    // wait for itself.
    for (;;)
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            // The threads are moved out so that joining happens without the lock: a completion
            // being waited for may need it to finish.
            threads.swap(s.running);
        }
        if (threads.empty())
            return;
        for (std::thread& thread : threads)
            thread.join();
    }
}

// The body runs before the members are destroyed, so the last completions still find the lock and
// the data intact.
Service::~Service()
{
    JoinRunning(*this);
}

// Looks at the local player first, then takes the first match in the list, or returns null. The
// pointer leads into the service's own data, so it is to be used only while the lock is held.
const GameKitService::PlayerRecord* FindPlayer(const Service& s, const std::string& id)
{
    if (id == s.local.id)
        return &s.local;
    for (const GameKitService::PlayerRecord& player : s.players)
        if (player.id == id)
            return &player;
    return nullptr;
}

// Makes an independent copy that can outlive the lock. The photo is left out, as loadPhotoForSize
// fetches it by ID.
std::shared_ptr<GKPlayer> MakePlayer(const GameKitService::PlayerRecord& record)
{
    auto player = std::make_shared<GKPlayer>();
    player->playerID = record.id;
    player->alias = record.alias;
    player->isFriend = record.isFriend;
    return player;
}
} // namespace

// A null image gives a reference to a shared empty vector, so the caller need not test for it.
// Otherwise the reference lasts only as long as the image.
const std::vector<uint8_t>& GKImagePNGRepresentation(const GKImage* image)
{
    static const std::vector<uint8_t> none;
    return image != nullptr ? image->png : none;
}

bool GKLoadFramework()
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.available;
}

bool GKClassExists(const char* name)
{
    static const char* const kClasses[] = {"GKLeaderboardViewController", "GKScore", "GKAchievement", "GKAchievementDescription",
                                           "GKLeaderboard", "GKPlayer", "GKAchievementViewController", "GKLocalPlayer"};
    // No class exists while the framework is unavailable. GKLoadFramework has released the lock
    // again by the time it returns.
    if (!GKLoadFramework() || name == nullptr)
        return false;
    return std::any_of(std::begin(kClasses), std::end(kClasses), [&](const char* c) { return std::string(c) == name; });
}

// The size is ignored. The outcome depends on the player's record instead of a scripted failure:
// an unknown player, a record marked as failing or an empty image all give the error.
void GKPlayer::loadPhotoForSize(int, PhotoHandler handler) const
{
    Service& s = GetService();
    std::shared_ptr<GKImage> photo;
    GKError error;
    bool failed = true;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.requests["loadPhoto"]++;
        const GameKitService::PlayerRecord* record = FindPlayer(s, playerID);
        // A player without a photo has none to load, as on the platform.
        if (record != nullptr && !record->photoFails && !record->photo.png.empty())
        {
            photo = std::make_shared<GKImage>(record->photo);
            failed = false;
        }
        else
            error.localizedDescription = "The requested photo is not available.";
    }
    // The closure captures by value because this function may have returned when it runs. The
    // error pointer leads to the closure's own copy, so a handler must not keep it after the call.
    Complete([handler, photo, error, failed] { handler(photo, failed ? &error : nullptr); });
}

// Answers in the order asked and drops unknown identifiers: for a, x, a with x unknown the handler
// gets a twice. The list can thus be shorter than the request without any error.
void GKPlayer::loadPlayersForIdentifiers(const std::vector<std::string>& identifiers, PlayersHandler handler)
{
    Service& s = GetService();
    GKError error;
    bool failed;
    PlayerList players;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        failed = Request(s, "loadPlayers", error);
        for (const std::string& id : identifiers)
            if (const GameKitService::PlayerRecord* record = FindPlayer(s, id))
                players.push_back(MakePlayer(*record));
    }
    // On failure the handler gets a null list, even though the players were collected above.
    Complete([handler, players, error, failed] { handler(failed ? nullptr : &players, failed ? &error : nullptr); });
}

// Returns one shared object and refreshes its ID and alias from the service on each call. A
// reference obtained earlier sees the new values only after such a call.
GKLocalPlayer& GKLocalPlayer::localPlayer()
{
    static GKLocalPlayer player;
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    player.playerID = s.local.id;
    player.alias = s.local.alias;
    return player;
}

bool GKLocalPlayer::isAuthenticated() const
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.authenticated;
}

bool GKLocalPlayer::isUnderage() const
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.underage;
}

void GKLocalPlayer::authenticateWithCompletionHandler(std::function<void(const GKError*)> handler)
{
    Service& s = GetService();
    GKError error;
    bool failed;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // Request stands first so that a declined attempt is counted too.
        failed = Request(s, "authenticate", error) || !s.authenticatesOnRequest;
        // The state changes at the time of the request, so isAuthenticated is already true while
        // the completion is held or has yet to run. A failure leaves an earlier authentication in
        // place.
        if (!failed)
            s.authenticated = true;
        else if (error.localizedDescription.empty())
            error.localizedDescription = "The player declined.";
    }
    Complete([handler, error, failed] { handler(failed ? &error : nullptr); });
}

// Lists the IDs of players marked as friends. The local player is stored apart from that list and
// so does not appear.
void GKLocalPlayer::loadFriendsWithCompletionHandler(FriendsHandler handler)
{
    Service& s = GetService();
    GKError error;
    bool failed;
    std::vector<std::string> ids;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        failed = Request(s, "loadFriends", error);
        for (const GameKitService::PlayerRecord& player : s.players)
            if (player.isFriend)
                ids.push_back(player.id);
    }
    Complete([handler, ids, error, failed] { handler(failed ? nullptr : &ids, failed ? &error : nullptr); });
}

// ---- Achievements ----------------------------------------------------------------------------------

void GKAchievement::loadAchievementsWithCompletionHandler(ListHandler handler)
{
    // The handler receives copies, so changing them does not alter the service until they are
    // reported.
    Service& s = GetService();
    GKError error;
    bool failed;
    List list;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        failed = Request(s, "loadAchievements", error);
        for (const GameKitService::AchievementRecord& record : s.achievements)
        {
            auto achievement = std::make_shared<GKAchievement>(record.id);
            achievement->percentComplete = record.percent;
            achievement->hidden = record.hidden;
            achievement->lastReportedDate = record.lastReportedDate;
            list.push_back(achievement);
        }
    }
    Complete([handler, list, error, failed] { handler(failed ? nullptr : &list, failed ? &error : nullptr); });
}

void GKAchievement::resetAchievementsWithCompletionHandler(std::function<void(const GKError*)> handler)
{
    Service& s = GetService();
    GKError error;
    bool failed;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        failed = Request(s, "resetAchievements", error);
        // A scripted failure leaves the achievements as they are. The log of reported achievements
        // is kept even after a successful reset.
        if (!failed)
            s.achievements.clear();
    }
    Complete([handler, error, failed] { handler(failed ? &error : nullptr); });
}

void GKAchievement::reportAchievementWithCompletionHandler(std::function<void(const GKError*)> handler) const
{
    Service& s = GetService();
    GKError error;
    bool failed;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        failed = Request(s, "reportAchievement", error);
        GameKitService::AchievementRecord record;
        record.id = identifier;
        record.percent = percentComplete;
        record.hidden = hidden;
        // Logged before the outcome is looked at, so the host sees failed attempts as well.
        s.reportedAchievements.push_back(record);
        if (!failed)
        {
            // A known achievement takes only the new percentage and keeps its hidden flag and
            // date. The latest report wins: 40 after 75 leaves 40. An unknown one is added whole.
            auto known = std::find_if(s.achievements.begin(), s.achievements.end(), [&](const auto& a) { return a.id == identifier; });
            if (known != s.achievements.end())
                known->percent = percentComplete;
            else
                s.achievements.push_back(record);
        }
    }
    Complete([handler, error, failed] { handler(failed ? &error : nullptr); });
}

// Gives every description in the order the host added them; the images are left to
// loadImageWithCompletionHandler.
void GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler(std::function<void(const List*, const GKError*)> handler)
{
    Service& s = GetService();
    GKError error;
    bool failed;
    List list;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        failed = Request(s, "loadDescriptions", error);
        for (const GameKitService::DescriptionRecord& record : s.descriptions)
        {
            auto description = std::make_shared<GKAchievementDescription>();
            description->identifier = record.id;
            description->title = record.title;
            description->achievedDescription = record.achieved;
            description->unachievedDescription = record.unachieved;
            description->hidden = record.hidden;
            description->maximumPoints = record.points;
            list.push_back(description);
        }
    }
    Complete([handler, list, error, failed] { handler(failed ? nullptr : &list, failed ? &error : nullptr); });
}

void GKAchievementDescription::loadImageWithCompletionHandler(std::function<void(std::shared_ptr<GKImage>, const GKError*)> handler) const
{
    Service& s = GetService();
    std::shared_ptr<GKImage> image;
    GKError error;
    bool failed = true;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.requests["loadImage"]++;
        // The loop runs to the end, so of several usable records with this identifier the last one
        // supplies the image. If there is none, failed stays true and the error is set.
        for (const GameKitService::DescriptionRecord& record : s.descriptions)
            if (record.id == identifier && !record.imageFails)
            {
                image = std::make_shared<GKImage>(record.image);
                failed = false;
            }
        if (failed)
            error.localizedDescription = "The requested image is not available.";
    }
    Complete([handler, image, error, failed] { handler(image, failed ? &error : nullptr); });
}

// ---- Scores and leaderboards ------------------------------------------------------------------------

void GKScore::reportScoreWithCompletionHandler(std::function<void(const GKError*)> handler) const
{
    Service& s = GetService();
    GKError error;
    bool failed;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        failed = Request(s, "reportScore", error);
        GameKitService::ScoreRecord record;
        record.category = category;
        record.value = value;
        // The score is credited to whoever is the local player at the time of the report.
        record.playerID = s.local.id;
        s.reportedScores.push_back(record);
        // Each success adds an entry instead of replacing an older one, so one player can have
        // several scores on a board.
        if (!failed)
            s.scores.push_back(record);
    }
    Complete([handler, error, failed] { handler(failed ? &error : nullptr); });
}

GKLeaderboard::GKLeaderboard(const std::vector<std::string>& ids) : playerIDs(ids)
{
}

// The flag is set by the thread that asks and cleared by the thread that completes, so it is read
// atomically and without the service lock.
bool GKLeaderboard::isLoading() const
{
    return m_Loading.load();
}

// Collects and sorts the matching scores at once, but fills in the leaderboard only when the
// completion runs. The closure holds the shared pointer, which keeps the leaderboard alive until
// then.
void GKLeaderboard::loadScores(const std::shared_ptr<GKLeaderboard>& leaderboard, std::function<void(const ScoreList*, const GKError*)> handler)
{
    Service& s = GetService();
    GKError error;
    bool failed;
    std::vector<GameKitService::ScoreRecord> ranked;
    std::string title;
    std::string localID;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        failed = Request(s, "loadScores", error);
        // Records the query as asked, whether or not it will fail, for the host to inspect.
        s.leaderboardRequests.push_back({leaderboard->category, leaderboard->playerIDs, leaderboard->timeScope, leaderboard->playerScope,
                                         leaderboard->rangeFirst, leaderboard->rangeLength});
        // A score must match the category and, if player IDs were given, belong to one of them. An
        // empty ID list lets all players through.
        for (const GameKitService::ScoreRecord& score : s.scores)
            if (score.category == leaderboard->category &&
                (leaderboard->playerIDs.empty() ||
                 std::find(leaderboard->playerIDs.begin(), leaderboard->playerIDs.end(), score.playerID) != leaderboard->playerIDs.end()))
                ranked.push_back(score);
        auto found = s.titles.find(leaderboard->category);
        title = found != s.titles.end() ? found->second : std::string();
        localID = s.local.id;
    }
    // Works on the copy, so the lock is not needed. Highest values come first, and equal ones keep
    // the order in which they were added.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.value > b.value; });
    // Must come before Complete: the completion can run at once and clear the flag, and setting it
    // afterwards would leave the board loading for good.
    leaderboard->m_Loading = true;
    Complete([leaderboard, handler, ranked, title, localID, error, failed] {
        ScoreList scores;
        std::shared_ptr<GKScore> local;
        for (size_t i = 0; i < ranked.size(); ++i)
        {
            auto score = std::make_shared<GKScore>(ranked[i].category);
            score->value = ranked[i].value;
            score->formattedValue = ranked[i].formattedValue;
            score->playerID = ranked[i].playerID;
            score->date = ranked[i].date;
            // Ranks start at 1 and are not shared: values 90, 50 and 50 get 1, 2 and 3.
            score->rank = int(i) + 1;
            // The scores are sorted, so the first match is the local player's best. It is taken
            // before the range test and may lie outside the requested range.
            if (score->playerID == localID && !local)
                local = score;
            const int rank = score->rank;
            // A first rank of 3 with length 2 lets ranks 3 and 4 through. A range beyond the last
            // score gives an empty list, not an error.
            if (rank >= leaderboard->rangeFirst && rank < leaderboard->rangeFirst + leaderboard->rangeLength)
                scores.push_back(score);
        }
        // A failed load leaves the former title, range and local score untouched. maxRange counts
        // all matching scores, not just those in the range.
        if (!failed)
        {
            leaderboard->title = title;
            leaderboard->maxRange = unsigned(ranked.size());
            leaderboard->localPlayerScore = local;
        }
        // Cleared before the handler is called, so the handler already sees the load as finished
        // and can start another.
        leaderboard->m_Loading = false;
        handler(failed ? nullptr : &scores, failed ? &error : nullptr);
    });
}

// ---- Views -----------------------------------------------------------------------------------------

std::shared_ptr<GKAchievementViewController> GKAchievementViewController::Create()
{
    // Null while the framework is unavailable, so callers must test the result.
    return GKClassExists("GKAchievementViewController") ? std::make_shared<GKAchievementViewController>() : nullptr;
}

// A view that appears is counted as a request of its name and said on the console.
void GKAchievementViewController::ViewDidAppear(bool)
{
    Service& s = GetService();
    {
        // The lock covers the count only and is released before the console line is written.
        std::lock_guard<std::mutex> guard(s.lock);
        s.requests["achievementsView"]++;
    }
    UIConsoleLine("GameKit: the achievements view shows");
}

// Closes nothing itself: it tells the delegate, if there is one, and leaves the rest to it.
void GKAchievementViewController::Finish()
{
    if (m_Delegate != nullptr)
        m_Delegate->achievementViewControllerDidFinish(this);
}

std::shared_ptr<GKLeaderboardViewController> GKLeaderboardViewController::Create()
{
    return GKClassExists("GKLeaderboardViewController") ? std::make_shared<GKLeaderboardViewController>() : nullptr;
}

void GKLeaderboardViewController::ViewDidAppear(bool)
{
    Service& s = GetService();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.requests["leaderboardView"]++;
    }
    if (category.empty())
        UIConsoleLine("GameKit: the leaderboard view shows");
    else
        UIConsoleLine("GameKit: the leaderboard view shows the board %s", category.c_str());
}

void GKLeaderboardViewController::Finish()
{
    if (m_Delegate != nullptr)
        m_Delegate->leaderboardViewControllerDidFinish(this);
}

namespace GameKitService
{
// Puts the service back to its defaults. Waiting comes first, and before the lock is taken: a
// running completion may need the lock, and its late requests would otherwise land in the fresh
// state.
void Reset()
{
    WaitForCompletions();
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    s.available = true;
    s.local = PlayerRecord();
    s.underage = false;
    s.authenticatesOnRequest = true;
    s.authenticated = false;
    s.players.clear();
    s.achievements.clear();
    s.descriptions.clear();
    s.scores.clear();
    s.titles.clear();
    s.reportedAchievements.clear();
    s.reportedScores.clear();
    s.leaderboardRequests.clear();
    s.failures.clear();
    s.requests.clear();
    s.hold = false;
    // Held completions are dropped without running, so their handlers are never called.
    s.held.clear();
}

void SetAvailable(bool available)
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    s.available = available;
}

void SetLocalPlayer(const PlayerRecord& player, bool underage, bool authenticatesOnRequest)
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    s.local = player;
    s.underage = underage;
    s.authenticatesOnRequest = authenticatesOnRequest;
}

void SetAuthenticated(bool authenticated)
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    s.authenticated = authenticated;
}

void AddPlayer(const PlayerRecord& player)
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    s.players.push_back(player);
}

// The key is the name the request passes to Request, such as loadScores. The failure lasts until
// Reset, and setting it again replaces the text. Photos and images fail through their records
// instead.
void SetFailure(const std::string& request, const std::string& description)
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    s.failures[request] = description;
}

void AddAchievement(const AchievementRecord& achievement)
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    s.achievements.push_back(achievement);
}

void AddDescription(const DescriptionRecord& description)
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    s.descriptions.push_back(description);
}

void AddScore(const ScoreRecord& score)
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    s.scores.push_back(score);
}

void SetLeaderboardTitle(const std::string& category, const std::string& title)
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    s.titles[category] = title;
}

// Returns a copy, because the lock is gone once the function returns and other threads may add to
// the list.
std::vector<AchievementRecord> ReportedAchievements()
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.reportedAchievements;
}

std::vector<ScoreRecord> ReportedScores()
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.reportedScores;
}

std::vector<LeaderboardRequest> LeaderboardRequests()
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.leaderboardRequests;
}

int RequestCount(const std::string& request)
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    // Uses find so that asking about a request never made gives 0 without creating an entry.
    auto found = s.requests.find(request);
    return found != s.requests.end() ? found->second : 0;
}

// Affects only completions that arrive from now on. Turning it off does not start those already
// held; they wait for one of the two release functions below.
void HoldCompletions(bool hold)
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    s.hold = hold;
}

size_t PendingCompletions()
{
    Service& s = GetService();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.held.size();
}

// Indices refer to the held list as it stands at the call, and those beyond its end are skipped.
// With A, B and C held, the order 2, 0 runs C and then A, and leaves B at index 0.
void CompleteInOrder(const std::vector<size_t>& order)
{
    Service& s = GetService();
    std::vector<std::function<void()>> chosen;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        for (size_t index : order)
            if (index < s.held.size() && s.held[index])
                chosen.push_back(std::move(s.held[index]));
        s.held.erase(std::remove_if(s.held.begin(), s.held.end(), [](const std::function<void()>& f) { return !f; }), s.held.end());
    }
    // Each thread is joined before the next one starts, which makes the order strict. The lock is
    // free by now, so handlers can use the service.
    for (std::function<void()>& completion : chosen)
        std::thread(std::move(completion)).join();
}

// Runs all held completions side by side, starting them as close together as possible so that
// handlers meet real concurrency. Returns when all have finished.
void CompleteAllAtOnce()
{
    Service& s = GetService();
    std::vector<std::function<void()>> all;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // Taking the whole list leaves an empty one, so completions that the handlers cause are
        // held for a later call if hold is still set.
        all.swap(s.held);
    }
    std::mutex gate;
    std::condition_variable opened;
    size_t ready = 0;
    std::vector<std::thread> threads;
    // The threads use the gate, the counter and the list by reference, which is valid because all
    // of them are joined before these locals go.
    for (std::function<void()>& completion : all)
        threads.emplace_back([&, completion = std::move(completion)] {
            {
                std::unique_lock<std::mutex> wait(gate);
                ++ready;
                opened.notify_all();
                // Nobody passes until everyone has arrived: of three threads the first two wait,
                // and the third raises ready to 3 and opens the gate. The count never falls, so a
                // thread that wakes late still gets through.
                opened.wait(wait, [&] { return ready == all.size(); });
            }
            completion();
        });
    for (std::thread& thread : threads)
        thread.join();
}

// Waits for started completions, including those they start in turn, but not for held ones. Call
// it from outside any completion.
void WaitForCompletions()
{
    JoinRunning(GetService());
}
} // namespace GameKitService
