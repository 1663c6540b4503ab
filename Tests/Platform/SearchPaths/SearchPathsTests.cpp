#include <gtest/gtest.h>

#include "Platform/SearchPaths/SearchPaths.h"

#include <map>
#include <string>

namespace
{
std::map<std::string, std::string> gEnvironment;

const char* FakeEnvironment(const char* name)
{
    auto it = gEnvironment.find(name);
    return it == gEnvironment.end() ? nullptr : it->second.c_str();
}

struct DefaultRootsCase
{
    const char* name;
    std::map<std::string, std::string> environment;
    const char* homeFallback;
    SearchPathRoots expected;
};
} // namespace

TEST(SearchPaths, DefaultRootsFollowXdgAndFallBackToHome)
{
    const DefaultRootsCase cases[] = {
        {"home only", {{"HOME", "/home/ann"}}, nullptr,
         {"/home/ann/.local/share/game", "/home/ann/.config/game", "/home/ann/.cache/game", "/tmp/game-1000"}},
        {"xdg variables win",
         {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "/cfg/"},
          {"XDG_CACHE_HOME", "/var/cache"}, {"TMPDIR", "/scratch"}},
         nullptr, {"/data/game", "/cfg/game", "/var/cache/game", "/scratch/game-1000"}},
        {"relative values are ignored",
         {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", ""}, {"TMPDIR", "tmp"}},
         nullptr,
         {"/home/ann/.local/share/game", "/home/ann/.config/game", "/home/ann/.cache/game", "/tmp/game-1000"}},
        {"no HOME: the password database's home", {}, "/srv/ann",
         {"/srv/ann/.local/share/game", "/srv/ann/.config/game", "/srv/ann/.cache/game", "/tmp/game-1000"}},
        {"no home at all", {{"HOME", "relative"}}, "", {"", "", "", "/tmp/game-1000"}},
        {"xdg without home", {{"XDG_CACHE_HOME", "/c"}}, nullptr, {"", "", "/c/game", "/tmp/game-1000"}},
    };
    for (const DefaultRootsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        gEnvironment = c.environment;
        SearchPathRoots roots = ComputeDefaultSearchPathRoots(FakeEnvironment, c.homeFallback, 1000, "game");
        EXPECT_EQ(c.expected.documents, roots.documents);
        EXPECT_EQ(c.expected.library, roots.library);
        EXPECT_EQ(c.expected.caches, roots.caches);
        EXPECT_EQ(c.expected.temporary, roots.temporary);
    }
}

TEST(SearchPaths, SetRootsReplaceDefaultsPerKindUntilReset)
{
    SetSearchPathApplicationName("game");
    SearchPathRoots defaults = GetSearchPathRoots();

    SearchPathRoots roots;
    roots.documents = "/sandbox/Documents";
    roots.caches = "/sandbox/Library/Caches";
    SetSearchPathRoots(roots);
    EXPECT_EQ("/sandbox/Documents", SearchPathForDirectory(kSearchPathDocumentDirectory));
    EXPECT_EQ("/sandbox/Library/Caches", SearchPathForDirectory(kSearchPathCachesDirectory));
    EXPECT_EQ(defaults.library, SearchPathForDirectory(kSearchPathLibraryDirectory));
    EXPECT_EQ(defaults.temporary, SearchPathTemporaryDirectory());

    ResetSearchPathRoots();
    EXPECT_EQ(defaults.documents, SearchPathForDirectory(kSearchPathDocumentDirectory));
    EXPECT_EQ(defaults.caches, SearchPathForDirectory(kSearchPathCachesDirectory));
}

TEST(SearchPaths, DefaultsAreNamedAfterTheApplication)
{
    SetSearchPathApplicationName("");
    std::string executable = GetSearchPathApplicationName();
    EXPECT_EQ("SearchPathsTests", executable);

    SetSearchPathApplicationName("game");
    std::string temporary = SearchPathTemporaryDirectory();
    EXPECT_NE(std::string::npos, temporary.find("/game-")) << temporary;
    EXPECT_EQ('/', temporary[0]);
}
