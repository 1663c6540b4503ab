#pragma once
// The ad-mediation SDK as the game reaches it: start with a publisher id, show and hide a banner, show
// an interstitial for a tag, open the mediation test screen.
//
// Implements: an ordered log of the calls that reached the SDK, their arguments as given.
// Does not implement: networks, fetching, caching, drawing; no call touches the network.

#include <string>
#include <vector>

extern "C" {
void AdMediation_Start(const char* publisherId, int flags);
// `position` as given ("bottom").
void AdMediation_ShowBanner(const char* position);
void AdMediation_HideBanner();
void AdMediation_ShowInterstitial(const char* tag);
void AdMediation_ShowTestScreen();
}

namespace admediation
{
// The calls so far, first first: "start <id> <flags>", "showBanner <position>", "hideBanner",
// "showInterstitial <tag>", "showTestScreen".
std::vector<std::string> Calls();
// Tests: forgets the calls.
void Reset();
// Puts the C entries in the run time's table under their own names, where the script side binds them.
void RegisterNativeFunctions();
} // namespace admediation
