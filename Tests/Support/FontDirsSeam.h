#pragma once
// The shell's font folders for test programs that link the engine: the list the system fonts are
// searched in (QuarnFontDirs), empty until a test sets it.

#include <string>
#include <vector>

void SetTestFontDirs(const std::vector<std::string>& dirs);
