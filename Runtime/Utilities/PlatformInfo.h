#pragma once
// The small platform services of the iOS layer: standard folders, the no-backup mark, the system
// language table, network reachability, version ranges, MD5 and the last location and heading.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Utilities/SystemInfo.h"

enum NetworkReachability
{
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

// Reachability flag bits.
enum
{
    kReachabilityFlagReachable = 1u << 1,
    kReachabilityFlagConnectionRequired = 1u << 2,
    kReachabilityFlagIsCellular = 1u << 18,
};

NetworkReachability GetInternetReachability();
// The rules over the flags of the zero address; `readable` false when they could not be read.
NetworkReachability ReachabilityFromFlags(bool readable, uint32_t flags);
// Where the flags come from. The default reads the network interfaces: reachable when an interface
// other than loopback is up, running and has an address; cellular when that interface is a
// wireless-WAN one ("wwan…"). Null restores the default.
typedef bool ReachabilityFlagsSource(uint32_t* flags);
void SetReachabilityFlagsSource(ReachabilityFlagsSource* source);

// MD5 of the bytes into 16 bytes; always true.
bool ComputeMD5Hash(const void* data, size_t length, uint8_t digest[16]);

// Numeric comparison of dotted versions ("7.1.2" against "7.0"); missing parts count as 0.
// Negative, 0 or positive as a is below, equal to or above b.
int CompareVersionNumbers(const char* a, const char* b);

namespace iphone
{
// Folder kinds of the platform's search (5 library, 9 documents, 13 caches).
std::string GetSpecialDirectory(int kind);
std::string GetUserDirectory();
std::string GetLibraryDirectory();
std::string GetCacheDirectory();

// Marks the file so that device backups leave it out (an extended attribute holding the byte 1).
// True when the mark was set.
bool SetNoBackupFlag(const char* path);
// The attribute name of that mark on this system.
extern const char* const kNoBackupAttributeName;

SystemLanguage GetSystemLanguage();
// The first table entry whose code equals the first two characters of the name; Unknown when none.
SystemLanguage GetLanguageIdByName(const char* name);
extern const int gLanguageMapCount;

// Forwarded to the application shell (SystemInfoShell.cpp).
int GetProcessorCount();
int GetDeviceGeneration();
const char** GetFontDirs();
// True when the system version is at or above `lower` and below `upper`.
bool isIOSVersionOrNewerButBefore(const char* lower, const char* upper);
} // namespace iphone

struct LocationRecord
{
    double timestamp;
    float latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy;
};

struct HeadingRecord
{
    float magneticHeading, trueHeading, headingAccuracy, rawX, rawY, rawZ;
    double timestamp;
};

extern LocationRecord gLastLocation;
extern HeadingRecord gLastHeading;

extern "C" void QuarnSetLastLocation(double timestamp, float latitude, float longitude, float altitude,
                                     float horizontalAccuracy, float verticalAccuracy);
extern "C" void QuarnSetLastHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ,
                                    double timestamp);
