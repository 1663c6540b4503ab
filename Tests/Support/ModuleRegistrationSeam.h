#pragma once

// Test stand-ins for the engine modules' registration entries until those modules exist. Each entry registers a record whose internal-call function logs its
// module's name.

#include <string>
#include <vector>

struct ModuleRegistrationSeam
{
    // Names of the module entries in the order they were called ("Navigation", "Audio", ...).
    std::vector<std::string> moduleEntries;
    // Names of the modules' internal-call registrations in the order they ran.
    std::vector<std::string> icallRegistrations;
};

ModuleRegistrationSeam& GetModuleRegistrationSeam();
