#pragma once
#include <filesystem>
#include <string>

// Every test program runs inside a temporary folder of its own (made by the test main), named with
// this prefix, the program's name and a unique suffix.
inline constexpr const char* kProcessTemporaryFolderPrefix = "quarn-run-";

inline bool IsProcessTemporaryFolder(const std::filesystem::path& folder)
{
    return folder.filename().string().rfind(kProcessTemporaryFolderPrefix, 0) == 0;
}
