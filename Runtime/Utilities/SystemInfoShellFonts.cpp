// The shell's font folders, apart from the other device facts: only the player program defines them,
// and programs that ask for device facts alone need not.
#include "Runtime/Utilities/PlatformInfo.h"
#include "Runtime/Utilities/SystemInfoShell.h"

namespace iphone
{
const char** GetFontDirs()
{
    return QuarnFontDirs();
}
} // namespace iphone
