/*
 * Keeps the process's argument vector in file-level statics and scans it again for each option
 * query. SetupArgv has to run first: until then the count is 0, so no option is found and both run
 * flags are false.
 */
#include "Runtime/Utilities/Argv.h"

#include "Runtime/Utilities/Word.h"

namespace
{
int s_Argc = 0;
const char** s_Argv = nullptr;
bool s_IsBatchmode = false;
bool s_IsAutomated = false;

bool IsOption(const char* argument, const std::string& option)
{
    return StrICmp(argument, option.c_str()) == 0;
}
}

void SetupArgv(int argc, const char** argv)
{
    s_Argc = argc;
    s_Argv = argv;
    // Read after the vector is stored, because HasARGV scans the statics set above.
    s_IsBatchmode = HasARGV("batchmode");
    s_IsAutomated = HasARGV("automated");
}

int GetArgc()
{
    return s_Argc;
}

const char** GetArgv()
{
    return s_Argv;
}

bool HasARGV(const std::string& name)
{
    std::string option = "-" + name;
    for (int i = 0; i < s_Argc; ++i)
        if (IsOption(s_Argv[i], option))
            return true;
    return false;
}

std::vector<std::string> GetValuesForARGV(const std::string& name)
{
    std::vector<std::string> values;
    values.reserve(size_t(s_Argc));
    std::string option = "-" + name;
    bool found = false;
    for (int i = 0; i < s_Argc; ++i)
    {
        if (!found)
        {
            found = IsOption(s_Argv[i], option);
            continue;
        }
        // A negative number therefore ends the list too: "-size 10 -5" yields only "10".
        if (s_Argv[i][0] == '-')
            break;
        values.push_back(s_Argv[i]);
    }
    return values;
}

std::string GetFirstValueForARGV(const std::string& name)
{
    std::vector<std::string> values = GetValuesForARGV(name);
    return values.empty() ? std::string() : values[0];
}

bool IsHumanControllingUs()
{
    return !(s_IsBatchmode || s_IsAutomated);
}
