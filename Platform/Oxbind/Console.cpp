/*
 * Builds the whole line first, so text and line feed go out in one write.
 */
#include "Platform/Oxbind/Console.h"

#include <cstdio>
#include <string>

void System::Console::WriteLine(Oxbind::Ref<String> value)
{
    std::string line = value != nullptr ? value->ToUTF8() : std::string();
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}
