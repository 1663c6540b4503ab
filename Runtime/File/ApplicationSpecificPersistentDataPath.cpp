#include "Runtime/File/ApplicationSpecificPersistentDataPath.h"

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
std::string ApplicationSpecificFolder(const std::string& platformPath)
{
    if (platformPath.empty())
        return std::string();
    // No company or product folder is appended on this platform: the platform folder
    // already belongs to the application.
    if (!CreateDirectoryRecursive(platformPath))
        return std::string();
    return platformPath;
}
} // namespace

std::string GetPersistentDataPathApplicationSpecific()
{
    return ApplicationSpecificFolder(systeminfo::GetPersistentDataPath());
}

std::string GetTemporaryCachePathApplicationSpecific()
{
    return ApplicationSpecificFolder(systeminfo::GetTemporaryCachePath());
}
