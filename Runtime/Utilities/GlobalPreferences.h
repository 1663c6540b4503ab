#pragma once
// Engine-wide settings kept in the player preference store under engine-chosen keys.

#include <string>

// The stored string; empty when the key is absent or holds no string.
std::string GetGlobalPreference(const char* key);
void SetGlobalPreference(const char* key, const std::string& value);
// True for a stored "yes", false for "no", defaultValue for anything else.
bool GetGlobalBoolPreference(const char* key, bool defaultValue);
void SetGlobalBoolPreference(const char* key, bool value);
