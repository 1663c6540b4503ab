/*
 * Works out the application's standard folders by laying the roots set by the host over defaults
 * taken from the environment and the password database. The public calls take one lock and then
 * build the roots afresh, so a changed environment variable shows in the next answer. The
 * application name is different: once found from the executable it is kept until someone sets
 * another. An empty string stands for "no folder" all the way through.
 */
#include "Platform/SearchPaths/SearchPaths.h"

#include <mutex>
#include <string.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

namespace
{
// Guards both the roots and the name. It is not recursive, so code that runs under it must not
// call the public functions that lock it.
std::mutex gLock;
SearchPathRoots gRoots;
std::string gApplicationName;

const char* GetEnvironment(const char* name)
{
    return getenv(name);
}

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

// An empty base gives an empty result, so a missing home does not turn into a relative path or one
// at the file system's root. Otherwise exactly one slash is added when the base lacks it: "/a" and
// "b" give "/a/b".
std::string Join(const std::string& a, const std::string& b)
{
    if (a.empty())
        return std::string();
    if (a.back() == '/')
        return a + b;
    return a + "/" + b;
}

// XDG base folder: the variable when it holds an absolute path, else HOME + fallback.
std::string XdgBase(SearchPathEnvironment env, const char* variable, const std::string& home,
                    const char* homeRelative)
{
    // An unset, empty or relative value fails the check and falls through to the home folder.
    const char* value = env(variable);
    if (IsAbsolute(value))
        return value;
    return Join(home, homeRelative);
}

std::string ExecutableName()
{
    char path[4096];
    // readlink does not terminate the string, so one byte is held back for the zero written below.
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return "quarn";
    path[n] = '\0';
    const char* slash = strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    return *name ? std::string(name) : std::string("quarn");
}

std::string HomeFromPasswordDatabase()
{
    struct passwd entry;
    struct passwd* result = nullptr;
    char buffer[4096];
    // getpwuid_r returns 0 with a null result when the user has no entry, so both are checked. The
    // folder name lives in the local buffer and is copied into the returned string before that
    // goes away.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &result) == 0 && result != nullptr &&
        IsAbsolute(result->pw_dir))
        return result->pw_dir;
    return std::string();
}

// Called with the lock held.
SearchPathRoots EffectiveRoots()
{
    if (gApplicationName.empty())
        gApplicationName = ExecutableName();
    std::string home = HomeFromPasswordDatabase();
    SearchPathRoots roots = ComputeDefaultSearchPathRoots(GetEnvironment, home.c_str(), getuid(),
                                                          gApplicationName);
    // Each field is overridden on its own, so a host may set just one root and keep the other
    // defaults.
    if (!gRoots.documents.empty())
        roots.documents = gRoots.documents;
    if (!gRoots.library.empty())
        roots.library = gRoots.library;
    if (!gRoots.caches.empty())
        roots.caches = gRoots.caches;
    if (!gRoots.temporary.empty())
        roots.temporary = gRoots.temporary;
    return roots;
}
} // namespace

// Reads no globals, so it can run without the lock and with a made-up environment. With
// HOME=/home/u, no XDG variables, no TMPDIR, user 1000 and the name "app", documents is
// /home/u/.local/share/app and temporary is /tmp/app-1000.
SearchPathRoots ComputeDefaultSearchPathRoots(SearchPathEnvironment env, const char* homeFallback,
                                              unsigned userId, const std::string& applicationName)
{
    std::string home;
    const char* homeVariable = env("HOME");
    if (IsAbsolute(homeVariable))
        home = homeVariable;
    else if (IsAbsolute(homeFallback))
        home = homeFallback;

    SearchPathRoots roots;
    roots.documents = Join(XdgBase(env, "XDG_DATA_HOME", home, ".local/share"), applicationName);
    roots.library = Join(XdgBase(env, "XDG_CONFIG_HOME", home, ".config"), applicationName);
    roots.caches = Join(XdgBase(env, "XDG_CACHE_HOME", home, ".cache"), applicationName);

    // One scratch folder per user and application, so that users of a shared /tmp do not meet.
    const char* tmp = env("TMPDIR");
    std::string tmpBase = IsAbsolute(tmp) ? std::string(tmp) : std::string("/tmp");
    roots.temporary = Join(tmpBase, applicationName + "-" + std::to_string(userId));
    return roots;
}

std::string SearchPathForDirectory(SearchPathDirectory kind)
{
    std::lock_guard<std::mutex> lock(gLock);
    SearchPathRoots roots = EffectiveRoots();
    switch (kind)
    {
    case kSearchPathLibraryDirectory: return roots.library;
    case kSearchPathDocumentDirectory: return roots.documents;
    case kSearchPathCachesDirectory: return roots.caches;
    }
    // Reached for a value that is none of the listed kinds.
    return std::string();
}

std::string SearchPathTemporaryDirectory()
{
    std::lock_guard<std::mutex> lock(gLock);
    return EffectiveRoots().temporary;
}

// Replaces the whole set: a field left empty here drops a root set earlier.
void SetSearchPathRoots(const SearchPathRoots& roots)
{
    std::lock_guard<std::mutex> lock(gLock);
    gRoots = roots;
}

// Returns the merged roots, not just those that were set. Passing the result back to
// SetSearchPathRoots would pin the present defaults.
SearchPathRoots GetSearchPathRoots()
{
    std::lock_guard<std::mutex> lock(gLock);
    return EffectiveRoots();
}

// The application name is left as it is.
void ResetSearchPathRoots()
{
    std::lock_guard<std::mutex> lock(gLock);
    gRoots = SearchPathRoots();
}

// An empty name makes the next lookup take the executable's name again.
void SetSearchPathApplicationName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(gLock);
    gApplicationName = name;
}

std::string GetSearchPathApplicationName()
{
    std::lock_guard<std::mutex> lock(gLock);
    if (gApplicationName.empty())
        gApplicationName = ExecutableName();
    return gApplicationName;
}

