#include "Libraries/Interstitiel/Interstitiel.h"

#include "Platform/Oxbind/OxbindApi.h"

// Stand-in until the cross-promotion feed and its views (issue 161): the feed address is empty by
// default, and without one nothing is requested or shown, which is all this does.
void _ShowNorvaneInterstitial()
{
}

void Interstitiel::RegisterNativeFunctions()
{
    oxbind_add_internal_call("_ShowNorvaneInterstitial", reinterpret_cast<const void*>(&_ShowNorvaneInterstitial));
}
