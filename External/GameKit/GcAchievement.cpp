// The local player's achievements (with the process-wide cache that decides whether a progress
// report is sent) and the game's achievement descriptions.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "External/GameKit/GameCenter.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/SystemLog/SystemLog.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace GameCenter
{
namespace
{
// The script value records, field for field.
struct GcAchievementDescriptionData
{
    ScriptingString* m_Identifier;
    ScriptingString* m_Title;
    // Null when the record is first sent; the picture follows later through
    // SetAchievementDescriptionImage with the same index.
    ScriptingObject* m_Image;
    ScriptingString* m_AchievedDescription;
    ScriptingString* m_UnachievedDescription;
    int32_t m_Hidden;
    int32_t m_Points;
};

struct GcAchievementData
{
    ScriptingString* m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    int32_t m_LastReportedDate;
};

// Identifier to the player's achievement; absent until the first load or report finds none.
struct AchievementCache
{
    // Guards both `exists` and `entries`, which are used from the main thread and from completion
    // handlers on whatever thread those run.
    std::mutex lock;
    // Kept apart from entries.empty(): a player without achievements gives a known but empty
    // cache, and later reports then need no further load.
    bool exists = false;
    std::map<std::string, std::shared_ptr<GKAchievement>> entries;
};

AchievementCache& Cache()
{
    static AchievementCache cache;
    return cache;
}

// Atomic because a report may read it inside a completion handler while the setter runs on another
// thread.
std::atomic<bool> s_ShowBanner{false};

// The caller holds the cache lock. The cache shares the achievement objects with the list instead
// of copying them, and if an identifier occurs twice the last one wins.
void FillCache(AchievementCache& cache, const GKAchievement::List& achievements)
{
    cache.entries.clear();
    for (const std::shared_ptr<GKAchievement>& achievement : achievements)
        cache.entries[achievement->identifier] = achievement;
    cache.exists = true;
}

// Reports against the cache (its lock held); queues exactly one ProgressCallbackWrapper.
void ReportProgressWithCache(AchievementCache& cache, const std::string& identifier, double progress)
{
    // Indexing inserts an empty pointer for an unknown identifier, and the reference lets the else
    // branch below fill that same slot.
    std::shared_ptr<GKAchievement>& entry = cache.entries[identifier];
    if (entry)
    {
        // With 50 cached, a report of 40 or 50 is answered with 0 and not sent, while 60 goes out.
        // The first test also stops a report of 120 when 100 is cached, which the second would let
        // through.
        if (entry->percentComplete >= 100.0 || entry->percentComplete >= progress)
        {
            TriggerCallbackOnMainThread("ProgressCallbackWrapper", 0);
            return;
        }
    }
    else
    {
        entry = std::make_shared<GKAchievement>(identifier);
        // The banner choice is taken when the entry is made; changing the setting later does not
        // alter entries already cached.
        entry->showsCompletionBanner = s_ShowBanner;
    }
    // Raised before sending, so a second report of the same value that comes in before the answer
    // is stopped by the check above.
    entry->percentComplete = progress;
    // The cache lock is held during this call. The handler only queues a callback and must not
    // take that lock, or an answer given within the call would deadlock.
    entry->reportAchievementWithCompletionHandler(
        [](const GKError* error) { TriggerCallbackOnMainThread("ProgressCallbackWrapper", error == nullptr ? 1 : 0); });
}

ScriptingString* ScriptString(const std::string& text)
{
    return scripting_string_new(text.c_str());
}

void DeliverDescriptions(const GKAchievementDescription::List& descriptions)
{
    const int count = int(descriptions.size());
    InvokeGameCenterCallback("ClearAchievementDescriptions", count);
    // With no descriptions there is no image request whose end could fire the final callback, so
    // it is queued here.
    if (count == 0)
    {
        TriggerCallbackOnMainThread("TriggerAchievementDescriptionCallback");
        return;
    }
    // This load's own count of finished image requests.
    auto completed = std::make_shared<int>(0);
    for (int i = 0; i < count; ++i)
    {
        const GKAchievementDescription& d = *descriptions[i];
        GcAchievementDescriptionData data{ScriptString(d.identifier), ScriptString(d.title), nullptr, ScriptString(d.achievedDescription),
                                          ScriptString(d.unachievedDescription), d.hidden ? 1 : 0, d.maximumPoints};
        // The address of a local is enough because the script method runs before this call
        // returns.
        InvokeGameCenterCallback("SetAchievementDescription", &data, true, i);
        // Everything is captured by value, since the handlers can outlive this function; the
        // shared pointer keeps one counter for all of them.
        d.loadImageWithCompletionHandler([=](std::shared_ptr<GKImage> image, const GKError* error) {
            const bool failed = error != nullptr;
            // Both the texture creation and the script call belong on the main thread. The counter
            // can be a plain int because it is only touched there.
            PostResultToMainThread([=] {
                if (!failed)
                    InvokeGameCenterCallback("SetAchievementDescriptionImage", GCImageToTexture2D(image.get()), false, i);
                // Failed images count as well, otherwise the callback would never come. With three
                // descriptions and the second image failing, the counter goes 1, 2, 3 and the
                // callback is queued once, at 3.
                if (++*completed == count)
                    TriggerCallbackOnMainThread("TriggerAchievementDescriptionCallback");
            });
        });
    }
}

void DeliverAchievements(const GKAchievement::List* achievements, const std::string& error)
{
    ScriptingClass* klass = GetCommonClass(&CommonScriptingClasses::gcAchievementData);
    // Null means the load failed and leaves the cache as it was. An empty list is a success and
    // makes the cache exist.
    if (achievements == nullptr)
    {
        SystemLog("Failed to load achievements %s\n", error.c_str());
        InvokeGameCenterCallback("AchievementCallbackWrapper", NewRecordArray(klass, 0));
        return;
    }
    ScriptingArray* array = NewRecordArray(klass, achievements->size());
    {
        // The lock is released before the script callback below, because a script that reports
        // progress from that callback takes the same mutex again.
        AchievementCache& cache = Cache();
        std::lock_guard<std::mutex> guard(cache.lock);
        FillCache(cache, *achievements);
    }
    // If no array could be made, the records are skipped, but the cache is already filled and the
    // callback still runs.
    for (size_t i = 0; i < achievements->size() && array != nullptr; ++i)
    {
        const GKAchievement& a = *(*achievements)[i];
        LogPrivate("Nr %d: %s - %d - %s\n", int(i), a.identifier.c_str(), a.isCompleted() ? 1 : 0,
                   DateDescription(a.lastReportedDate).c_str());
        GcAchievementData* record = static_cast<GcAchievementData*>(RecordAt(array, sizeof(GcAchievementData), int(i)));
        record->m_Identifier = ScriptString(a.identifier);
        record->m_PercentCompleted = a.percentComplete;
        record->m_Completed = a.isCompleted() ? 1 : 0;
        record->m_Hidden = a.hidden ? 1 : 0;
        record->m_LastReportedDate = DateSeconds(a.lastReportedDate);
    }
    InvokeGameCenterCallback("AchievementCallbackWrapper", array);
}
} // namespace

void GcAchievement::LoadAchievements()
{
    GKAchievement::loadAchievementsWithCompletionHandler([](const GKAchievement::List* achievements, const GKError* error) {
        // The result runs in a later main-thread call, so the list and the error text are copied
        // out of the handler's arguments. Null stays null to mark a failure.
        std::shared_ptr<GKAchievement::List> copy = achievements ? std::make_shared<GKAchievement::List>(*achievements) : nullptr;
        const std::string text = error ? error->localizedDescription : std::string();
        PostResultToMainThread([copy, text] { DeliverAchievements(copy.get(), text); });
    });
}

void GcAchievement::ReportProgress(const std::string& identifier, double progress)
{
    {
        // This block ends before the load below starts: its handler takes the same lock and could
        // be called from within the load.
        AchievementCache& cache = Cache();
        std::lock_guard<std::mutex> guard(cache.lock);
        if (cache.exists)
        {
            ReportProgressWithCache(cache, identifier, progress);
            return;
        }
    }
    // Nothing is known yet: the player's achievements decide first.
    GKAchievement::loadAchievementsWithCompletionHandler([identifier, progress](const GKAchievement::List* achievements, const GKError*) {
        AchievementCache& cache = Cache();
        std::lock_guard<std::mutex> guard(cache.lock);
        // The cache stays absent after a failed load, so the next report tries to load again.
        if (achievements == nullptr)
        {
            TriggerCallbackOnMainThread("ProgressCallbackWrapper", 0);
            return;
        }
        // Several reports may start loads before the cache exists. Only the first answer fills it;
        // filling again would replace progress that an earlier report has just written with the
        // service's older value.
        if (!cache.exists)
            FillCache(cache, *achievements);
        ReportProgressWithCache(cache, identifier, progress);
    });
}

void GcAchievement::ResetAllAchievements()
{
    GKAchievement::resetAchievementsWithCompletionHandler(
        [](const GKError* error) { TriggerCallbackOnMainThread("TriggerResetAchievementCallback", error == nullptr ? 1 : 0); });
}

void GcAchievement::ShowDefaultAchievementBanner(bool show)
{
    s_ShowBanner = show;
}

bool GcAchievement::GetShowDefaultAchievementBanner()
{
    return s_ShowBanner;
}

void GcAchievement::ResetCache()
{
    AchievementCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.lock);
    cache.entries.clear();
    // Makes the next report load the player's achievements again before it decides anything.
    cache.exists = false;
}

void GcAchievementDescription::LoadAchievementDescriptions()
{
    GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler(
        [](const GKAchievementDescription::List* descriptions, const GKError* error) {
            // On failure the clearing and the final callback are both queued, so they arrive in
            // separate frames.
            if (descriptions == nullptr)
            {
                SystemLog("Failed to load achievement descriptions %s\n", error ? error->localizedDescription.c_str() : "");
                TriggerCallbackOnMainThread("ClearAchievementDescriptions", 0);
                TriggerCallbackOnMainThread("TriggerAchievementDescriptionCallback");
                return;
            }
            GKAchievementDescription::List copy = *descriptions;
            PostResultToMainThread([copy] { DeliverDescriptions(copy); });
        });
}
} // namespace GameCenter
