/*
 * Checks the folders given for persistent data and caches: an existing one is returned as it is, a
 * missing one is made with its parents, and one that cannot be made gives an empty path. Each path
 * test points the search roots into its own temporary folder before asking.
 */
#include <gtest/gtest.h>

#include "Platform/SearchPaths/SearchPaths.h"
#include "Runtime/File/ApplicationSpecificPersistentDataPath.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Tests/Runtime/File/TempFolder.h"

#include <fstream>
#include <sys/stat.h>

namespace
{
class ApplicationDataPaths : public testing::Test
{
protected:
    // The roots are global, so they are reset before the next test.
    void TearDown() override { ResetSearchPathRoots(); }

    void SetRoots(const std::string& documents, const std::string& caches)
    {
        SearchPathRoots roots;
        roots.documents = documents;
        roots.caches = caches;
        SetSearchPathRoots(roots);
    }

    TempFolder m_Temp;
};

TEST_F(ApplicationDataPaths, AnExistingFolderIsReturnedExactly)
{
    SetRoots(m_Temp / "Documents", m_Temp / "Caches");
    mkdir((m_Temp / "Documents").c_str(), 0755);
    EXPECT_EQ(m_Temp / "Documents", systeminfo::GetPersistentDataPath());
    EXPECT_EQ(m_Temp / "Documents", GetPersistentDataPathApplicationSpecific());
}

TEST_F(ApplicationDataPaths, MissingFoldersAreCreatedWithTheirParents)
{
    SetRoots(m_Temp / "home/.local/share/game", m_Temp / "home/.cache/game");
    EXPECT_EQ(m_Temp / "home/.local/share/game", GetPersistentDataPathApplicationSpecific());
    EXPECT_TRUE(IsDirectoryCreated(m_Temp / "home/.local/share/game"));
    EXPECT_EQ(m_Temp / "home/.cache/game", GetTemporaryCachePathApplicationSpecific());
    EXPECT_TRUE(IsDirectoryCreated(m_Temp / "home/.cache/game"));
}

TEST_F(ApplicationDataPaths, AFolderThatCannotBeCreatedGivesNoPath)
{
    // A plain file stands where a parent folder is needed. The caches root names the file itself,
    // so a path that exists but is no folder is refused as well.
    std::ofstream(m_Temp / "blocked") << "a file where the folder should go";
    SetRoots(m_Temp / "blocked/Documents", m_Temp / "blocked");
    EXPECT_EQ("", GetPersistentDataPathApplicationSpecific());
    EXPECT_EQ("", GetTemporaryCachePathApplicationSpecific());
}

TEST(SystemInfo, ProcessorCountAndStartupTime)
{
    EXPECT_GE(systeminfo::GetProcessorCount(), 1);
    double first = GetTimeSinceStartup();
    double second = GetTimeSinceStartup();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(second, first);
}
} // namespace
