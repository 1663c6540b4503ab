#pragma once
// The application's user defaults: small typed values by key (integers, reals, strings, string
// lists), kept in memory and written to one file under the persistent data folder when
// synchronised, and by themselves a while after a change. The file is replaced atomically (written
// to a temporary file beside it that no other writer can hold, then renamed), so a crash leaves either
// the old or the new contents, and processes sharing the file never break each other's writes (the
// last write wins). Storing the value a key holds already is no change.
//
// Implements: the standard instance, typed reads that never convert between types, explicit
// synchronisation, the periodic write (on a writer thread of the instance, kUserDefaultsWriteDelayNs
// after the first change not yet written), failed writes reported once per fault, refusal of damaged
// files (set aside, never overwritten).
// Does not implement: change notifications, other domains, registered defaults.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// How the periodic writer tells time and waits: a monotonic clock by default; tests put a clock of
// their own in its place.
class UserDefaultsClock
{
public:
    static constexpr int64_t kNever = INT64_MAX;

    virtual ~UserDefaultsClock() = default;
    // Nanoseconds of a monotonic clock.
    virtual int64_t Now() = 0;
    // Called with `lock` held: releases it until Now() reaches `deadline` (kNever: no deadline) or
    // Wake is called, then holds it again. May return early.
    virtual void Wait(std::unique_lock<std::mutex>& lock, int64_t deadline) = 0;
    // Called with the waiter's lock held: ends the Wait under way, if any.
    virtual void Wake() = 0;
};

// The standard instance writes its pending changes by itself this long after the first of them.
constexpr int64_t kUserDefaultsWriteDelayNs = 1000000000;

class UserDefaults
{
public:
    enum ValueType
    {
        kNoValue,
        kIntegerValue,
        kRealValue,
        kStringValue,
        kStringListValue,
    };

    // Loads the file when it exists. A file that cannot be read or is damaged leaves the values
    // empty; a damaged one is renamed aside (GetLoadError names both paths), one that cannot be
    // read (or moved aside) is kept and never written over.
    explicit UserDefaults(const std::string& path);
    // The same, and pending changes are written by themselves `writeDelayNs` after the first of them
    // (a failed write is tried again as long after), on a writer thread started at the first change.
    // The clock (null: a monotonic one of its own) outlives the instance.
    UserDefaults(const std::string& path, int64_t writeDelayNs, UserDefaultsClock* clock = nullptr);
    // Ends the periodic writes without writing.
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::string& GetPath() const { return m_Path; }
    // Empty when the file was absent or read whole.
    const std::string& GetLoadError() const { return m_LoadError; }
    // The load error the first time it is asked for, then empty: for reporting it once.
    std::string TakeLoadError();

    ValueType GetType(const std::string& key) const;
    // Every key holding a value, in ordinal order.
    std::vector<std::string> Keys() const;
    // False (and the output untouched) when the key holds no value of that type.
    bool GetInteger(const std::string& key, int64_t* value) const;
    bool GetReal(const std::string& key, double* value) const;
    bool GetString(const std::string& key, std::string* value) const;
    bool GetStringList(const std::string& key, std::vector<std::string>* value) const;

    void SetInteger(const std::string& key, int64_t value);
    void SetReal(const std::string& key, double value);
    void SetString(const std::string& key, const std::string& value);
    void SetStringList(const std::string& key, const std::vector<std::string>& value);
    void Remove(const std::string& key);

    // Writes the values when they changed since the last write; waits for a periodic write under
    // way first. False when the file could not be written; GetSyncError then says why and the values
    // stay pending.
    bool Synchronize();
    std::string GetSyncError() const;
    // Changes that have not reached the file (none written yet, or the last write failed).
    bool HasUnsavedChanges() const;
    // Ends the periodic writes for good, without writing; waits for one under way. Not from a
    // reporter.
    void StopPeriodicWrites();
    // Whether changes still reach the file by themselves (periodic writes set up and not stopped).
    bool WritesPeriodically() const;

    struct Value;

private:
    void Load();
    // The value of that type under the key, or null; the caller holds the lock.
    const Value* Find(const std::string& key, ValueType type) const;
    void Put(const std::string& key, Value&& value);
    // A change was made; the caller holds the lock.
    void Changed();
    // One write of the values as they are; reports a new fault.
    bool Write();
    void RunWriter();

    mutable std::mutex m_Lock;
    // Held for a whole write, before m_Lock: one write at a time.
    std::mutex m_WriteLock;
    std::string m_Path;
    std::string m_LoadError;
    std::string m_SyncError;
    // The fault reported last; cleared by a write that succeeds.
    std::string m_ReportedError;
    struct Table;
    std::unique_ptr<Table> m_Values;
    // Changes counted, the count the file holds and the count of the latest write taken.
    uint64_t m_Changes;
    uint64_t m_Saved;
    uint64_t m_Taken;
    bool m_LoadErrorTaken;
    // False when a file exists that could not be loaded: it is never replaced.
    bool m_Writable;
    struct Writer;
    std::unique_ptr<Writer> m_Writer;
};

// Told of each fault a write of any instance runs into, once, when it first happens: the message
// names the file and the reason (GetSyncError's text). Called on the thread that wrote (the
// instance's writer for a periodic write). Null: standard error.
using UserDefaultsReporter = void (*)(const std::string& message);
void SetUserDefaultsReporter(UserDefaultsReporter reporter);

// The file name of the standard instance inside the persistent data folder.
extern const char* const kUserDefaultsFileName;

// The process's standard instance, over kUserDefaultsFileName in the persistent data folder
// (Platform/SearchPaths), loaded at first use.
UserDefaults& StandardUserDefaults();
// Forgets the standard instance without writing it (its periodic writes end first); the next use
// loads the file again (tests, after changing the search-path roots).
void ResetStandardUserDefaults();
// Ends the standard instance's periodic writes, when it exists, with a last write of what is still
// pending, as the platform writes its defaults at exit (the engine's run-time clean-up, before the
// process exits): what was stored after the last write, while the engine's objects were destroyed,
// reaches the file too. A failure is reported as any other.
void EndStandardUserDefaultsWrites();
// Whether the standard instance exists and its last write failed (and was reported).
bool StandardUserDefaultsWriteFailed();
