#pragma once
// The application's user defaults: small typed values by key (integers, reals, strings, string
// lists), kept in memory and written to one file under the persistent data folder when
// synchronised. The file is replaced atomically (written beside it, then renamed), so a crash
// leaves either the old or the new contents.
//
// Implements: the standard instance, typed reads that never convert between types, explicit
// synchronisation, refusal of damaged files (set aside, never overwritten).
// Does not implement: periodic writes, change notifications, other domains, registered defaults.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

    // Writes the values when they changed since the last write. False when the file could not be
    // written; GetSyncError then says why and the values stay pending.
    bool Synchronize();
    const std::string& GetSyncError() const { return m_SyncError; }

    struct Value;

private:
    void Load();
    // The value of that type under the key, or null; the caller holds the lock.
    const Value* Find(const std::string& key, ValueType type) const;
    void Put(const std::string& key, Value&& value);

    mutable std::mutex m_Lock;
    std::string m_Path;
    std::string m_LoadError;
    std::string m_SyncError;
    struct Table;
    std::unique_ptr<Table> m_Values;
    bool m_Dirty;
    bool m_LoadErrorTaken;
    // False when a file exists that could not be loaded: it is never replaced.
    bool m_Writable;
};

// The file name of the standard instance inside the persistent data folder.
extern const char* const kUserDefaultsFileName;

// The process's standard instance, over kUserDefaultsFileName in the persistent data folder
// (Platform/SearchPaths), loaded at first use.
UserDefaults& StandardUserDefaults();
// Forgets the standard instance without writing it; the next use loads the file again (tests,
// after changing the search-path roots).
void ResetStandardUserDefaults();
