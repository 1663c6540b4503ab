#pragma once
// The platform queries of the engine: processors, memory, folders, language, the operating system
// and the device, and the monotonic clock. The device descriptions come from the application
// shell (SystemInfoShell.cpp); everything else is answered here from the system.

#include <string>

enum SystemLanguage
{
    kSystemLanguageAfrikaans = 0,
    kSystemLanguageArabic = 1,
    kSystemLanguageBasque = 2,
    kSystemLanguageBelarusian = 3,
    kSystemLanguageBulgarian = 4,
    kSystemLanguageCatalan = 5,
    kSystemLanguageChinese = 6,
    kSystemLanguageCzech = 7,
    kSystemLanguageDanish = 8,
    kSystemLanguageDutch = 9,
    kSystemLanguageEnglish = 10,
    kSystemLanguageEstonian = 11,
    kSystemLanguageFaroese = 12,
    kSystemLanguageFinnish = 13,
    kSystemLanguageFrench = 14,
    kSystemLanguageGerman = 15,
    kSystemLanguageGreek = 16,
    kSystemLanguageHebrew = 17,
    kSystemLanguageHungarian = 18,
    kSystemLanguageIcelandic = 19,
    kSystemLanguageIndonesian = 20,
    kSystemLanguageItalian = 21,
    kSystemLanguageJapanese = 22,
    kSystemLanguageKorean = 23,
    kSystemLanguageLatvian = 24,
    kSystemLanguageLithuanian = 25,
    kSystemLanguageNorwegian = 26,
    kSystemLanguagePolish = 27,
    kSystemLanguagePortuguese = 28,
    kSystemLanguageRomanian = 29,
    kSystemLanguageRussian = 30,
    kSystemLanguageSerboCroatian = 31,
    kSystemLanguageSlovak = 32,
    kSystemLanguageSlovenian = 33,
    kSystemLanguageSpanish = 34,
    kSystemLanguageSwedish = 35,
    kSystemLanguageThai = 36,
    kSystemLanguageTurkish = 37,
    kSystemLanguageUkrainian = 38,
    kSystemLanguageVietnamese = 39,
    kSystemLanguageUnknown = 40,
};

namespace systeminfo
{
// Processors the system has online; at least 1.
int GetProcessorCount();
// The application's documents folder (not created here); empty when there is none.
std::string GetPersistentDataPath();
// The application's caches folder (not created here); empty when there is none.
std::string GetTemporaryCachePath();
// The machine architecture ("x86_64"), or "UNKNOWN".
std::string GetProcessorType();
// Physical memory in megabytes; 0 when the system does not say (asked again at the next call).
int GetPhysicalMemoryMB();
// The first preferred language of the user, read once per run.
SystemLanguage GetSystemLanguage();

// Forwarded to the application shell (SystemInfoShell.cpp).
std::string GetDeviceModel();
std::string GetDeviceUniqueIdentifier();
std::string GetDeviceSystemName();
std::string GetDeviceSystemVersion();
// System name and version joined by one blank.
std::string GetOperatingSystem();
} // namespace systeminfo

// The two memory queries, replaceable for tests: the physical memory size in bytes and, as the
// fallback, the page counts (free, active, inactive and wired together) with the page size.
struct PhysicalMemoryQueries
{
    bool (*physicalBytes)(long long* bytes);
    bool (*pageCounts)(unsigned long long* pages, unsigned long long* pageSize);
};
// Null restores the system's queries; the cached figure is forgotten either way.
void SetPhysicalMemoryQueries(const PhysicalMemoryQueries* queries);

// Seconds on the monotonic clock since the first call of this function; never decreases.
double GetTimeSinceStartup();
// Replaces the reading of GetTimeSinceStartup (a manual clock in tests); null restores the
// monotonic clock.
typedef double TimeSinceStartupSource();
void SetTimeSinceStartupSource(TimeSinceStartupSource* source);
