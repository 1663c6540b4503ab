#pragma once
// The platform queries the foundations need. The platform layer adds the rest of
// systeminfo (device, memory, language) next to these.

#include <string>

namespace systeminfo
{
// Processors the system has online; at least 1.
int GetProcessorCount();
// The application's documents folder (not created here); empty when there is none.
std::string GetPersistentDataPath();
// The application's caches folder (not created here); empty when there is none.
std::string GetTemporaryCachePath();
} // namespace systeminfo

// Seconds on the monotonic clock since the first call of this function; never decreases.
double GetTimeSinceStartup();
