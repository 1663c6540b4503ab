// In-memory stand-in for the platform's player preference store, for tests of code that
// stores preferences before the platform layer exists. Production code never links it.

#include "Runtime/Utilities/PlayerPrefs.h"
#include "Tests/Support/PlayerPrefsStandIn.h"

#include <map>

namespace
{
struct StoredValue
{
    bool isInt;
    int intValue;
    std::string stringValue;
};

std::map<std::string, StoredValue>& Store()
{
    static std::map<std::string, StoredValue> store;
    return store;
}
} // namespace

bool PlayerPrefs::SetInt(const std::string& key, int value)
{
    Store()[key] = StoredValue{true, value, std::string()};
    return true;
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    Store()[key] = StoredValue{false, 0, value};
    return true;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    auto it = Store().find(key);
    return it != Store().end() && it->second.isInt ? it->second.intValue : defaultValue;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    auto it = Store().find(key);
    return it != Store().end() && !it->second.isInt ? it->second.stringValue : defaultValue;
}

void PlayerPrefs::Sync()
{
}

void ClearPlayerPrefsStandIn()
{
    Store().clear();
}
