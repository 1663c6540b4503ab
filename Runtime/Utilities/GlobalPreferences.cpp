/*
 * Settings are stored as strings through PlayerPrefs; the boolean pair is layered on the string
 * pair and writes exactly "yes" or "no", so other text, even "Yes", gives the caller's default.
 */
#include "Runtime/Utilities/GlobalPreferences.h"

#include "Runtime/Utilities/PlayerPrefs.h"

std::string GetGlobalPreference(const char* key)
{
    return PlayerPrefs::GetString(key, std::string());
}

void SetGlobalPreference(const char* key, const std::string& value)
{
    PlayerPrefs::SetString(key, value);
}

bool GetGlobalBoolPreference(const char* key, bool defaultValue)
{
    std::string value = GetGlobalPreference(key);
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void SetGlobalBoolPreference(const char* key, bool value)
{
    SetGlobalPreference(key, value ? "yes" : "no");
}
