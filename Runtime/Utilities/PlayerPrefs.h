#pragma once
// Small named values kept across runs in the platform's per-application preference store.
// The platform layer implements this class; the engine core only calls it.

#include <string>

class PlayerPrefs
{
public:
    static bool SetInt(const std::string& key, int value);
    static bool SetString(const std::string& key, const std::string& value);
    static int GetInt(const std::string& key, int defaultValue);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    // Writes pending changes to storage.
    static void Sync();
};
