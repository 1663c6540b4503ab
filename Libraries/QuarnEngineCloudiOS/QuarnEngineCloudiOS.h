// The analytics client's native functions, bound by name from the script side, which frees the
// strings they return (malloc'ed UTF-8, or NULL): the application's version and bundle identifier
// from the bundle's information property list, its install mode from the optional embedded
// provisioning profile (read at most once per process), and a jailbreak probe that looks only below
// a simulated device root (none by default: the host's own files are never looked at).
#pragma once

#include <string>

extern "C" {
// "CFBundleVersion", else "CFBundleShortVersionString", else NULL.
char* QuarnEngine_Cloud_GetAppVersion();
// "CFBundleIdentifier", "" when absent.
char* QuarnEngine_Cloud_GetBundleIdentifier();
// "store", "enterprise", "dev_release" or "adhoc"; NULL without a readable profile.
char* QuarnEngine_Cloud_GetAppInstallMode();
// 1 when the device root holds "private/var/lib/apt/" or a readable "bin/bash", else 0.
int QuarnEngine_Cloud_IsJailbroken();
}

namespace QuarnEngineCloud
{
// Puts the four functions in the run time's table under their own names, where the script side
// binds them; the program calls it once before scripts run.
void RegisterNativeFunctions();
// The folder the jailbreak probe takes for the device's "/"; empty (the default) probes nothing.
void SetSimulatedDeviceRoot(const std::string& folder);
// Tests only: the profile is looked for again at the next install-mode call.
void ResetProvisioningForTests();
} // namespace QuarnEngineCloud
