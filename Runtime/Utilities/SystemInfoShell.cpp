// Device facts the application shell knows: forwarded to its C functions. Kept apart so that only
// programs asking for these facts need the shell.
#include "Runtime/Utilities/SystemInfoShell.h"

#include "Runtime/Utilities/PlatformInfo.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

namespace systeminfo
{
std::string GetDeviceModel()
{
    return Text(QuarnDeviceModel());
}

std::string GetDeviceUniqueIdentifier()
{
    return Text(QuarnDeviceUniqueIdentifier());
}

std::string GetDeviceSystemName()
{
    return Text(QuarnSystemName());
}

std::string GetDeviceSystemVersion()
{
    return Text(QuarnSystemVersion());
}

std::string GetOperatingSystem()
{
    return GetDeviceSystemName() + " " + GetDeviceSystemVersion();
}
} // namespace systeminfo

namespace iphone
{
int GetDeviceGeneration()
{
    return QuarnDeviceGeneration();
}

bool isIOSVersionOrNewerButBefore(const char* lower, const char* upper)
{
    const std::string version = systeminfo::GetDeviceSystemVersion();
    return CompareVersionNumbers(version.c_str(), lower) >= 0 && CompareVersionNumbers(version.c_str(), upper) < 0;
}
} // namespace iphone
