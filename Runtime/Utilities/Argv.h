#pragma once
// The process's argument vector as the shell received it. An option is "-" followed by its
// name (compared without case); its values are the arguments after it up to the next one that
// begins with "-".

#include <string>
#include <vector>

// Stores the vector (not copied) and reads the "batchmode" and "automated" flags.
void SetupArgv(int argc, const char** argv);
int GetArgc();
const char** GetArgv();

bool HasARGV(const std::string& name);
std::vector<std::string> GetValuesForARGV(const std::string& name);
std::string GetFirstValueForARGV(const std::string& name);

// False in batch or automated runs.
bool IsHumanControllingUs();
