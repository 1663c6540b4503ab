// How often the log holds the framework singletons' warning for a second copy.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

inline int SingletonWarningCount(const std::vector<std::string>& messages)
{
    return int(std::count(messages.begin(), messages.end(), "A singleton can only be instantiated once!"));
}
