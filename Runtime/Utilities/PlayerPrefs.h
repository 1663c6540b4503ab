#pragma once
// Small named values kept across runs in the application's user defaults (Platform/UserDefaults):
// integers and strings by key. A value of another type under a key reads as the default and is
// left as it is.

#include <string>

class UserDefaults;

class PlayerPrefs
{
public:
    static bool SetInt(const std::string& key, int value);
    static bool SetString(const std::string& key, const std::string& value);
    static int GetInt(const std::string& key, int defaultValue);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    // Writes pending changes to storage; a failed write is logged (once for the same fault) and the
    // changes stay pending.
    static void Sync();
};

// The stored key: every "@" becomes "_".
std::string GetPreferencesKey(const std::string& key);

// The standard user defaults as the engine uses them: a file that could not be loaded is reported
// once through the engine log, at the first use.
UserDefaults& GetEngineUserDefaults();
