#pragma once
// Points the persistent data folder (and so the user defaults and player preferences) at a fresh
// temporary folder while it lives; removes the folder and forgets the loaded defaults afterwards.

#include <string>

class TemporaryPreferences
{
public:
    TemporaryPreferences();
    ~TemporaryPreferences();
    TemporaryPreferences(const TemporaryPreferences&) = delete;
    TemporaryPreferences& operator=(const TemporaryPreferences&) = delete;

    const std::string& GetFolder() const { return m_Folder; }
    // The user defaults file inside the folder.
    std::string GetFilePath() const;
    // Empties the folder and forgets the loaded defaults.
    void Clear();

private:
    std::string m_Folder;
};
