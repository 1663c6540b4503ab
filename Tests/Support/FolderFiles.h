#pragma once
// Files as tests of whole-file writes look at them: the names a folder holds, and a file aged as if
// it had been left there that long ago.

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

// The names of the folder's entries, sorted.
inline std::vector<std::string> SortedNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets the last change of `path` (a link itself, not what it points at) `seconds` before now; true
// when it was set.
inline bool SetFileAge(const std::string& path, int64_t seconds)
{
    const time_t then = time(nullptr) - time_t(seconds);
    const timespec times[2] = {{then, 0}, {then, 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}
