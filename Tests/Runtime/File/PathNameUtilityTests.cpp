/*
 * Checks the path string helpers and recursive directory creation, mostly through a table of
 * inputs and expected results. One test walks the table, and RunPathCase makes the call for each
 * row and returns the result as a string, so that every operation is compared the same way.
 * Creation rows act inside a temporary folder that the fixture fills and makes the current
 * directory before each test. Two further tests cover what a table row has no room for: an
 * explicit length and separator when splitting, and creation after the File state has been cleaned
 * up.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Runtime/File/TempFolder.h"

#include <fstream>
#include <string.h>
#include <sys/stat.h>

namespace
{
enum PathOperation
{
    kAppend,          // AppendPathName(a, b)
    kAppendExtension, // AppendPathNameExtension(a, b)
    kExtension,       // GetPathNameExtension(a)
    kDeleteExtension, // DeletePathNameExtension(a)
    kLastComponent,   // GetLastPathNameComponent(a)
    kDeleteLast,      // DeleteLastPathNameComponent(a)
    kSplit,           // FindSeparatedPathComponents(a, strlen(a), '/'), joined with "|"
    kCreate,          // CreateDirectoryRecursive(a) ("true"/"false"), in a folder holding
                      // the directory "existing" and the regular file "file"
};

struct PathCase
{
    PathOperation operation;
    const char* a;
    const char* b;
    const char* expected;
};

// Rows run in order in one folder, so a directory made by one row is still there for the rows
// after it. One-argument operations leave b empty; RunPathCase does not pass it on for them.
const PathCase kPathCases[] = {
    {kAppend, "a", "b", "a/b"},
    {kAppend, "a/", "b", "a/b"},
    {kAppend, "a", "/b", "a/b"},
    {kAppend, "a/", "/b", "a/b"},
    {kAppend, "a//", "/b", "a//b"},
    {kAppend, "a//", "b", "a//b"},
    {kAppend, "", "b", "b"},
    {kAppend, "a", "", "a"},
    {kAppend, "", "", ""},
    {kAppend, "/", "/", "/"},
    {kAppendExtension, "icon", "png", "icon.png"},
    {kAppendExtension, "icon", "", "icon"},
    {kExtension, "dir.old/file", "", ""},
    {kExtension, "archive.tar.gz", "", "gz"},
    {kExtension, "name.", "", ""},
    {kExtension, "a/b.txt", "", "txt"},
    {kExtension, "", "", ""},
    {kDeleteExtension, "dir.old/file", "", "dir.old/file"},
    {kDeleteExtension, "a/b.txt", "", "a/b"},
    {kDeleteExtension, "archive.tar.gz", "", "archive.tar"},
    {kDeleteExtension, "plain", "", "plain"},
    {kLastComponent, "a/b/c", "", "c"},
    {kLastComponent, "c", "", "c"},
    {kLastComponent, "a/b/", "", ""},
    {kDeleteLast, "a/b/c", "", "a/b"},
    {kDeleteLast, "/x", "", ""},
    {kDeleteLast, "x", "", ""},
    {kDeleteLast, "a//b", "", "a/"},
    {kSplit, "/a//b/", "", "a|b"},
    {kSplit, "a/b/c", "", "a|b|c"},
    {kSplit, "///", "", ""},
    {kSplit, "", "", ""},
    {kSplit, "single", "", "single"},
    {kCreate, "existing", "", "true"},
    {kCreate, "file", "", "false"},
    {kCreate, "file/below", "", "false"},
    {kCreate, "fresh", "", "true"},
    {kCreate, "new/a/b/c", "", "true"},
    {kCreate, "existing/x/", "", "true"},
    {kCreate, "existing//y", "", "true"},
};

std::string RunPathCase(const PathCase& c)
{
    switch (c.operation)
    {
    case kAppend: return AppendPathName(c.a, c.b);
    case kAppendExtension: return AppendPathNameExtension(c.a, c.b);
    case kExtension: return GetPathNameExtension(c.a);
    case kDeleteExtension: return DeletePathNameExtension(c.a);
    case kLastComponent: return GetLastPathNameComponent(c.a);
    case kDeleteLast: return DeleteLastPathNameComponent(c.a);
    case kSplit:
    {
        std::string joined;
        // The bar goes in front of every part but the first, so "/a//b/", which splits into a and
        // b, gives "a|b".
        for (const std::string& part : FindSeparatedPathComponents(c.a, strlen(c.a), '/'))
            joined += (joined.empty() ? "" : "|") + part;
        return joined;
    }
    case kCreate: return CreateDirectoryRecursive(c.a) ? "true" : "false";
    }
    // Reached only by an operation without a case above. No row expects "?", so such a row fails.
    return "?";
}

class PathNameUtility : public testing::Test
{
protected:
    void SetUp() override
    {
        mkdir((m_Temp / "existing").c_str(), 0755);
        std::ofstream(m_Temp / "file") << "x";
        // Relative names in the table resolve inside the temporary folder.
        File::SetCurrentDirectory(m_Temp.Path());
    }
    // Runs before the fixture's members are destroyed, so the File state is cleaned up before
    // TempFolder removes the folder it refers to.
    void TearDown() override { File::CleanupClass(); }

    TempFolder m_Temp;
};

TEST_F(PathNameUtility, Cases)
{
    for (const PathCase& c : kPathCases)
    {
        SCOPED_TRACE(testing::Message() << "operation " << c.operation << " '" << c.a << "' '" << c.b << "'");
        EXPECT_EQ(c.expected, RunPathCase(c));
        // A return value of true is not enough: the directory must also be found under the same
        // spelling, trailing or doubled slash included.
        if (c.operation == kCreate && strcmp(c.expected, "true") == 0)
        {
            EXPECT_TRUE(IsDirectoryCreated(c.a));
        }
    }
    EXPECT_TRUE(IsFileCreated("file")); // nothing replaced the file in the way
}

TEST_F(PathNameUtility, SplittingHonoursTheLengthAndTheSeparator)
{
    const char text[] = "a:b::c/d";
    // Four characters cover "a:b:", so the closing separator ends b without adding an empty part,
    // and c is never reached.
    std::vector<std::string> parts = FindSeparatedPathComponents(text, 4, ':');
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), parts);
    // Over the whole text the doubled colon adds no empty part, and '/' is an ordinary character.
    parts = FindSeparatedPathComponents(text, strlen(text), ':');
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c/d"}), parts);
    EXPECT_TRUE(FindSeparatedPathComponents(text, 0, ':').empty());
}

TEST_F(PathNameUtility, RecursiveCreationWithAbsolutePaths)
{
    File::CleanupClass();
    EXPECT_TRUE(CreateDirectoryRecursive(m_Temp / "abs/one/two"));
    EXPECT_TRUE(IsDirectoryCreated(m_Temp / "abs/one/two"));
    // The empty parent of a top-level name is no directory without a current directory.
    EXPECT_FALSE(CreateDirectoryRecursive("/quarn-no-such-top-level/child"));
    // The failed call must not leave the missing parent behind at the root.
    EXPECT_FALSE(IsDirectoryCreated("/quarn-no-such-top-level"));
}
} // namespace
