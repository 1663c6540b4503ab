#include "Runtime/Utilities/PlayerPrefs.h"

#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <cstdint>

namespace
{
void ReportThroughLog(const std::string& message)
{
    ErrorString(message);
}

// The periodic writes end with the run time, before the process exits (the quit path included) and
// before static destruction, so no write runs into the engine's log as it goes. Their last write takes
// what scripts stored after the player's clean-up wrote the preferences (in OnDisable or OnDestroy, as
// the engine's objects were destroyed); a failure is reported through the log still.
void EndUserDefaultsWrites()
{
    EndStandardUserDefaultsWrites();
    SetUserDefaultsReporter(nullptr);
}

RegisterRuntimeInitializeAndCleanup s_UserDefaultsWrites(nullptr, &EndUserDefaultsWrites);
} // namespace

UserDefaults& GetEngineUserDefaults()
{
    // Failed writes, periodic ones too, are reported through the engine's log.
    SetUserDefaultsReporter(&ReportThroughLog);
    UserDefaults& defaults = StandardUserDefaults();
    const std::string error = defaults.TakeLoadError();
    if (!error.empty())
        ErrorString(error);
    return defaults;
}

std::string GetPreferencesKey(const std::string& key)
{
    std::string stored = key;
    std::replace(stored.begin(), stored.end(), '@', '_');
    return stored;
}

bool PlayerPrefs::SetInt(const std::string& key, int value)
{
    GetEngineUserDefaults().SetInteger(GetPreferencesKey(key), value);
    return true;
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    GetEngineUserDefaults().SetString(GetPreferencesKey(key), value);
    return true;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    int64_t value;
    if (!GetEngineUserDefaults().GetInteger(GetPreferencesKey(key), &value))
        return defaultValue;
    // Wider integers stored by other code keep their low 32 bits.
    return int(int32_t(uint32_t(uint64_t(value))));
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    std::string value;
    return GetEngineUserDefaults().GetString(GetPreferencesKey(key), &value) ? value : defaultValue;
}

void PlayerPrefs::Sync()
{
    // A failed write is reported by the user defaults, once per fault.
    GetEngineUserDefaults().Synchronize();
}
