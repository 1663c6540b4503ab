// Score reports, the simple load of one category's first entry, and script leaderboards with
// range, scopes and players.
#include <atomic>
#include <memory>

#include "External/GameKit/GameCenter.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/SystemLog/SystemLog.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace GameCenter
{
// The script value record of one score, field for field.
struct GcScoreData
{
    ScriptingString* m_Category;
    // The 64-bit score is split over this field and the next, as GKScoreToMono does.
    int32_t m_ValueLow;
    int32_t m_ValueHigh;
    int32_t m_Date;
    ScriptingString* m_FormattedValue;
    ScriptingString* m_PlayerID;
    int32_t m_Rank;
};

// Lives on the heap only, because it deletes itself. The script object's m_InternalLeaderboard
// field points to it until Abandon is called; after that a running load is the only thing that
// keeps it.
class GcLeaderboard
{
public:
    GcLeaderboard() { s_Count++; }
    ~GcLeaderboard()
    {
        ReleaseManagedSelf();
        s_Count--;
    }
    // A copy would free the same GC handle twice and upset the count of living objects.
    GcLeaderboard(const GcLeaderboard&) = delete;
    GcLeaderboard& operator=(const GcLeaderboard&) = delete;

    void Create() { m_Leaderboard = std::make_shared<GKLeaderboard>(); }
    void Create(ScriptingArray* userIds) { m_Leaderboard = std::make_shared<GKLeaderboard>(ScriptingArrayToStrings(userIds)); }
    // The script leaderboard is kept alive by a GC handle while a load runs.
    void RegisterManagedSelf(ScriptingObject* self) { m_ManagedSelf = self; }
    // Needs Create first, since it writes to m_Leaderboard, and RegisterManagedSelf if the scores
    // are to reach a script object.
    void LoadScores(const std::string& category, int first, int count, int playerScope, int timeScope);
    bool Loading() const { return m_Leaderboard && m_Leaderboard->isLoading(); }
    // The script object no longer points here: destroyed now, or when the running load ends.
    void Abandon();

    static std::atomic<int> s_Count;

private:
    void LoadEnded();
    void ReleaseManagedSelf()
    {
        if (m_SelfHandle != 0)
            scripting_gchandle_free(m_SelfHandle);
        m_SelfHandle = 0;
    }

    std::shared_ptr<GKLeaderboard> m_Leaderboard;
    // Used only to make the GC handle when a load starts; the load's result goes through the
    // handle instead.
    ScriptingObject* m_ManagedSelf = nullptr;
    // Zero means that no handle is held.
    uint32_t m_SelfHandle = 0;
    // While true, a pending result still holds a raw pointer to this object, so it must not be
    // deleted.
    bool m_LoadRunning = false;
    bool m_Abandoned = false;
};

std::atomic<int> GcLeaderboard::s_Count{0};

namespace
{
// Empty texts leave their fields untouched, so the record must come in zeroed for them to read as
// null.
void GKScoreToMono(const GKScore& score, GcScoreData& record)
{
    if (!score.category.empty())
        record.m_Category = scripting_string_new(score.category.c_str());
    if (!score.formattedValue.empty())
        record.m_FormattedValue = scripting_string_new(score.formattedValue.c_str());
    if (!score.playerID.empty())
        record.m_PlayerID = scripting_string_new(score.playerID.c_str());
    // The unsigned copy keeps the bits of negative scores for the mask and shift. A score of
    // 5000000000 gives high 1 and low 705032704; -2 gives high -1 and low -2.
    const uint64_t value = uint64_t(score.value);
    record.m_ValueLow = int32_t(uint32_t(value & 0xFFFFFFFFu));
    record.m_ValueHigh = int32_t(uint32_t(value >> 32));
    record.m_Date = DateSeconds(score.date);
    record.m_Rank = score.rank;
}

// Calls an instance method of the script leaderboard found by name; exceptions are logged.
void InvokeOnLeaderboard(ScriptingObject* self, const char* name, const std::function<void(ScriptingInvocation&)>& arguments)
{
    ScriptingInvocation invocation(scripting_object_get_class(self), name);
    // A script class without the method is skipped silently.
    if (invocation.method.IsNull())
        return;
    invocation.target = self;
    arguments(invocation);
    invocation.Invoke();
}

void PopulateManagedFields(const GKLeaderboard& leaderboard, ScriptingObject* self)
{
    if (leaderboard.localPlayerScore)
    {
        // Zeroed for the strings GKScoreToMono may skip. Its address stays valid because the
        // script call ends within this block.
        GcScoreData local{};
        GKScoreToMono(*leaderboard.localPlayerScore, local);
        InvokeOnLeaderboard(self, "SetLocalScore", [&](ScriptingInvocation& i) { i.AddStruct(&local); });
    }
    const unsigned maxRange = leaderboard.maxRange;
    InvokeOnLeaderboard(self, "SetMaxRange", [&](ScriptingInvocation& i) { i.AddInt(int(maxRange)); });
    InvokeOnLeaderboard(self, "SetTitle", [&](ScriptingInvocation& i) { i.AddString(leaderboard.title.c_str()); });
}

// Main thread: the scores of one load as script records, to the script leaderboard (`self`, which
// may be null) or to ScoreLoaderCallbackWrapper.
void DeliverScores(const GKLeaderboard& leaderboard, const GKLeaderboard::ScoreList* scores, const std::string& error, ScriptingObject* self,
                   bool toLeaderboardObject)
{
    // A failed load and an empty one both give a count of 0; only the null pointer tells them
    // apart below.
    const size_t count = scores != nullptr ? scores->size() : 0;
    ScriptingArray* array = NewRecordArray(GetCommonClass(&CommonScriptingClasses::gcScoreData), count);
    if (scores == nullptr)
    {
        SystemLog("Failed to load scores %s\n", error.c_str());
        // In leaderboard mode a failure is reported by a queued 0 and the script object's scores
        // are left alone.
        if (toLeaderboardObject)
            TriggerCallbackOnMainThread("LeaderboardCallbackWrapper", 0);
    }
    else
    {
        for (size_t i = 0; i < count && array != nullptr; ++i)
        {
            const GKScore& score = *(*scores)[i];
            LogPrivate("Nr %d: %s - %s - %s\n", int(i), score.playerID.c_str(), score.formattedValue.c_str(),
                       DateDescription(score.date).c_str());
            GKScoreToMono(score, *static_cast<GcScoreData*>(RecordAt(array, sizeof(GcScoreData), int(i))));
        }
        if (toLeaderboardObject && self != nullptr)
        {
            ScriptingInvocation setScores(scripting_object_get_class(self), "SetScores");
            setScores.target = self;
            setScores.AddArray(array);
            // Only a method of exactly one parameter is called.
            setScores.InvokeChecked();
            // The fields are set at once and the callback is only queued, so the script
            // leaderboard is completely filled by the time the callback runs.
            PopulateManagedFields(leaderboard, self);
            TriggerCallbackOnMainThread("LeaderboardCallbackWrapper", 1);
        }
    }
    // This path calls back on failure too, with the array made for a count of 0.
    if (!toLeaderboardObject)
        InvokeGameCenterCallback("ScoreLoaderCallbackWrapper", array);
}

// `deliver` always runs later on the main thread, with copies of the handler's list and error
// text. It gets a null list when the load failed.
void PerformLoadScores(const std::shared_ptr<GKLeaderboard>& leaderboard, std::function<void(const GKLeaderboard::ScoreList*, const std::string&)> deliver)
{
    GKLeaderboard::loadScores(leaderboard, [deliver](const GKLeaderboard::ScoreList* scores, const GKError* error) {
        std::shared_ptr<GKLeaderboard::ScoreList> copy = scores ? std::make_shared<GKLeaderboard::ScoreList>(*scores) : nullptr;
        const std::string text = error ? error->localizedDescription : std::string();
        PostResultToMainThread([deliver, copy, text] { deliver(copy.get(), text); });
    });
}

ScriptingField* InternalField(ScriptingObject* self)
{
    // Looked up by name on each access; null for a null object or a class without the field, which
    // GetNative and SetNative both accept.
    return self != nullptr ? scripting_class_get_field_from_name(scripting_object_get_class(self), "m_InternalLeaderboard") : nullptr;
}

GcLeaderboard* GetNative(ScriptingObject* self)
{
    ScriptingField* field = InternalField(self);
    if (field == nullptr)
        return nullptr;
    // The native pointer is stored in the script object's own memory, at the field's offset from
    // the object's start.
    return *reinterpret_cast<GcLeaderboard**>(reinterpret_cast<char*>(self) + scripting_field_get_offset(field));
}

void SetNative(ScriptingObject* self, GcLeaderboard* native)
{
    if (ScriptingField* field = InternalField(self))
        *reinterpret_cast<GcLeaderboard**>(reinterpret_cast<char*>(self) + scripting_field_get_offset(field)) = native;
}

// A new native object replaces the script object's current one.
GcLeaderboard* Replace(ScriptingObject* self)
{
    // Abandon may delete the old object at once, so the field must be overwritten before anything
    // reads it again.
    if (GcLeaderboard* old = GetNative(self))
        old->Abandon();
    GcLeaderboard* native = new GcLeaderboard();
    SetNative(self, native);
    return native;
}
} // namespace

void GcLeaderboard::LoadScores(const std::string& category, int first, int count, int playerScope, int timeScope)
{
    m_Leaderboard->category = category;
    m_Leaderboard->timeScope = timeScope;
    m_Leaderboard->playerScope = playerScope;
    m_Leaderboard->rangeFirst = first;
    m_Leaderboard->rangeLength = count;
    // The handle is taken before the load starts, so the script object cannot be collected while
    // the result is pending. The zero test avoids overwriting a handle that is still held.
    if (m_ManagedSelf != nullptr && m_SelfHandle == 0)
        m_SelfHandle = scripting_gchandle_new(m_ManagedSelf);
    m_LoadRunning = true;
    std::shared_ptr<GKLeaderboard> leaderboard = m_Leaderboard;
    // The closure owns the service's leaderboard but holds `this` only as a raw pointer; Abandon
    // keeps that valid by putting off the deletion while m_LoadRunning is set.
    PerformLoadScores(leaderboard, [this, leaderboard](const GKLeaderboard::ScoreList* scores, const std::string& error) {
        ScriptingObject* self = m_SelfHandle != 0 ? scripting_gchandle_get_target(m_SelfHandle) : nullptr;
        // m_LoadRunning is still true here, so a script that disposes or reloads the leaderboard
        // from within SetScores only marks this object and does not delete it during the delivery.
        DeliverScores(*leaderboard, scores, error, self, true);
        // Has to stay the last statement, because it may delete this object.
        LoadEnded();
    });
}

void GcLeaderboard::LoadEnded()
{
    m_LoadRunning = false;
    // Freed after each load, so an idle native object does not keep its script object alive.
    ReleaseManagedSelf();
    if (m_Abandoned)
        delete this;
}

void GcLeaderboard::Abandon()
{
    // The object may be gone when this returns, so callers must not use the pointer afterwards.
    if (m_LoadRunning)
        m_Abandoned = true;
    else
        delete this;
}

void GcScore::ReportScore(long long value, const std::string& category)
{
    GKScore score(category);
    score.value = value;
    // The handler captures nothing, so it does not depend on the local score, which ends with this
    // function.
    score.reportScoreWithCompletionHandler(
        [](const GKError* error) { TriggerCallbackOnMainThread("ScoreCallbackWrapper", error == nullptr ? 1 : 0); });
}

void GcScore::LoadScores(const std::string& category)
{
    auto leaderboard = std::make_shared<GKLeaderboard>();
    leaderboard->category = category;
    leaderboard->timeScope = GKLeaderboardTimeScopeAllTime;
    // Ranks start at 1, so first 1 with length 1 asks for the top entry alone.
    leaderboard->rangeFirst = 1;
    leaderboard->rangeLength = 1;
    // The capture keeps the leaderboard alive until delivery. There is no script object, so the
    // scores go to ScoreLoaderCallbackWrapper.
    PerformLoadScores(leaderboard, [leaderboard](const GKLeaderboard::ScoreList* scores, const std::string& error) {
        DeliverScores(*leaderboard, scores, error, nullptr, false);
    });
}

void GcLeaderboard_LoadScores(ScriptingObject* self, const std::string& category, int first, int count, int playerScope, int timeScope)
{
    // Replace comes first so that the script object already points to the new native object when
    // the load starts.
    GcLeaderboard* native = Replace(self);
    native->Create();
    native->RegisterManagedSelf(self);
    native->LoadScores(category, first, count, playerScope, timeScope);
}

void GcLeaderboard_LoadScoresWithUsers(ScriptingObject* self, const std::string& category, int timeScope, ScriptingArray* userIds)
{
    GcLeaderboard* native = Replace(self);
    native->Create(userIds);
    native->RegisterManagedSelf(self);
    // Range and player scope are fixed for this variant: ten entries from the first, global scope.
    native->LoadScores(category, 1, 10, GKLeaderboardPlayerScopeGlobal, timeScope);
}

bool GcLeaderboard_Loading(ScriptingObject* self)
{
    GcLeaderboard* native = GetNative(self);
    // False before the first load and after Dispose, when the field is null.
    return native != nullptr && native->Loading();
}

void GcLeaderboard_Dispose(ScriptingObject* self)
{
    if (GcLeaderboard* native = GetNative(self))
        native->Abandon();
    // Cleared because the object may already be deleted; a second Dispose then finds null and does
    // nothing.
    SetNative(self, nullptr);
}

int GcLeaderboardCount()
{
    return GcLeaderboard::s_Count;
}
} // namespace GameCenter
