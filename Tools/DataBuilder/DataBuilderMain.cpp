// QuarnDataBuilder <data folder>: writes the game's data folder.

#include <cstdio>

#include "Runtime/Utilities/SystemInfoShell.h"
#include "Tools/DataBuilder/DataBuilder.h"

// The shell's font folders: the builder reads no system font.
extern "C" const char** QuarnFontDirs()
{
    static const char* none[] = {nullptr};
    return none;
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    bool built;
    {
        DataBuilderEngine engine;
        StartBuilderScripting();
        built = BuildDataFolder(argv[1]);
    }
    if (!built)
        std::fprintf(stderr, "%s: could not write the data folder %s\n", argv[0], argv[1]);
    return built ? 0 : 1;
}
