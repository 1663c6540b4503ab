/*
 * Keeps the folder strings and a null-terminated list of pointers into them; the list is rebuilt
 * with each new set, because replacing the strings invalidates the old pointers.
 */
#include "Tests/Support/FontDirsSeam.h"

#include "Runtime/Utilities/SystemInfoShell.h"

namespace
{
std::vector<std::string>& Dirs()
{
    static std::vector<std::string> dirs;
    return dirs;
}

std::vector<const char*>& List()
{
    static std::vector<const char*> list(1, nullptr);
    return list;
}
} // namespace

void SetTestFontDirs(const std::vector<std::string>& dirs)
{
    Dirs() = dirs;
    List().clear();
    for (const std::string& dir : Dirs())
        List().push_back(dir.c_str());
    List().push_back(nullptr);
}

extern "C" const char** QuarnFontDirs()
{
    return List().data();
}
