// The publisher's cross-promotion interstitial, asked for once at start-up by the advertising policy.
#pragma once

extern "C" {
// Shows the interstitial when its feed has something to show.
void _ShowNorvaneInterstitial();
}

namespace Interstitiel
{
// Puts _ShowNorvaneInterstitial in the run time's table, where the script side binds it.
void RegisterNativeFunctions();
} // namespace Interstitiel
