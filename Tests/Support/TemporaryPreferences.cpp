/*
 * Redirects the search path roots to a fresh folder and drops the loaded user defaults at each
 * change, so none carry over between folders.
 */
#include "Tests/Support/TemporaryPreferences.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "Platform/SearchPaths/SearchPaths.h"
#include "Platform/UserDefaults/UserDefaults.h"

TemporaryPreferences::TemporaryPreferences()
{
    // mkdtemp replaces the X characters in place, so the string then holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "quarn-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "no temporary folder";
    m_Folder = pattern;
    SearchPathRoots roots;
    roots.documents = m_Folder;
    SetSearchPathRoots(roots);
    ResetStandardUserDefaults();
}

TemporaryPreferences::~TemporaryPreferences()
{
    ResetStandardUserDefaults();
    ResetSearchPathRoots();
    std::error_code ignored;
    std::filesystem::remove_all(m_Folder, ignored);
}

std::string TemporaryPreferences::GetFilePath() const
{
    return m_Folder + "/" + kUserDefaultsFileName;
}

void TemporaryPreferences::Clear()
{
    ResetStandardUserDefaults();
    std::error_code ignored;
    // Only the entries go; the folder stays, as the search path roots still point to it.
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}
