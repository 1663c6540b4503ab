/*
 * Turns each SDK call from the scripts into one line of text in a process-wide log that can be
 * read back or cleared. The C entries build the line and hand it to Record; Calls and Reset use
 * the same list under the same mutex.
 */
#include "Platform/AdMediation/AdMediation.h"

#include <mutex>

#include "Platform/Oxbind/OxbindApi.h"

namespace
{
std::mutex gMutex;
// Callers hold gMutex for as long as they use the returned reference.
std::vector<std::string>& Log()
{
    static std::vector<std::string> calls;
    return calls;
}
void Record(std::string call)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Log().push_back(std::move(call));
}
std::string Text(const char* text)
{
    // Null reads as empty but the separators stay: a null id with flags 3 logs "start", two
    // spaces, "3".
    return text != nullptr ? text : "";
}
} // namespace

void AdMediation_Start(const char* publisherId, int flags)
{
    Record("start " + Text(publisherId) + " " + std::to_string(flags));
}

void AdMediation_ShowBanner(const char* position)
{
    Record("showBanner " + Text(position));
}

void AdMediation_HideBanner()
{
    Record("hideBanner");
}

void AdMediation_ShowInterstitial(const char* tag)
{
    Record("showInterstitial " + Text(tag));
}

void AdMediation_ShowTestScreen()
{
    Record("showTestScreen");
}

std::vector<std::string> admediation::Calls()
{
    std::lock_guard<std::mutex> lock(gMutex);
    // The copy is made before the lock is released, so later calls do not change the caller's
    // list.
    return Log();
}

void admediation::Reset()
{
    std::lock_guard<std::mutex> lock(gMutex);
    Log().clear();
}

void admediation::RegisterNativeFunctions()
{
    oxbind_add_internal_call("AdMediation_Start", reinterpret_cast<const void*>(&AdMediation_Start));
    oxbind_add_internal_call("AdMediation_ShowBanner", reinterpret_cast<const void*>(&AdMediation_ShowBanner));
    oxbind_add_internal_call("AdMediation_HideBanner", reinterpret_cast<const void*>(&AdMediation_HideBanner));
    oxbind_add_internal_call("AdMediation_ShowInterstitial", reinterpret_cast<const void*>(&AdMediation_ShowInterstitial));
    oxbind_add_internal_call("AdMediation_ShowTestScreen", reinterpret_cast<const void*>(&AdMediation_ShowTestScreen));
}
