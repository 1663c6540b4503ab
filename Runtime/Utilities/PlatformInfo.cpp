/*
 * Answers platform questions for the engine: folders, system language, network reachability, MD5
 * and version order. Folder getters pass a kind to the search-path service. The language comes
 * from the user defaults or the environment, is matched against a table by its two-letter code,
 * and is then cached. Reachability runs in two stages: a replaceable source gathers flag bits, and
 * a pure function turns them into a result.
 */
#include "Runtime/Utilities/PlatformInfo.h"

#include "Platform/SearchPaths/SearchPaths.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Utilities/PlayerPrefs.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <nettle/md5.h>
#include <sys/socket.h>
#include <sys/xattr.h>
#include <vector>

// ---- Folders and the no-backup mark -----------------------------------------------------------------

namespace iphone
{
// Linux keeps only "user." attributes for ordinary files.
const char* const kNoBackupAttributeName = "user.com.apple.MobileBackup";

std::string GetSpecialDirectory(int kind)
{
    return SearchPathForDirectory(SearchPathDirectory(kind));
}

std::string GetUserDirectory()
{
    return GetSpecialDirectory(kSearchPathDocumentDirectory);
}

std::string GetLibraryDirectory()
{
    return GetSpecialDirectory(kSearchPathLibraryDirectory);
}

std::string GetCacheDirectory()
{
    return GetSpecialDirectory(kSearchPathCachesDirectory);
}

bool SetNoBackupFlag(const char* path)
{
    const uint8_t one = 1;
    // Flags of 0 let setxattr create the attribute or replace an existing one, so marking a file
    // twice succeeds. A null path returns false without a system call.
    return path != nullptr && setxattr(path, kNoBackupAttributeName, &one, 1, 0) == 0;
}

int GetProcessorCount()
{
    return systeminfo::GetProcessorCount();
}

// ---- Language -----------------------------------------------------------------------------------------

namespace
{
// Pairs a two-letter lower-case code with a language; lookup compares just those two characters.
struct LanguageEntry
{
    const char* code;
    SystemLanguage language;
};

// Several codes may share a language: "he" and "iw" are both Hebrew, "id" and "in" both
// Indonesian, "no" and "nb" both Norwegian, "hr" and "sr" both Serbo-Croatian. No code appears
// twice, so the order of entries does not affect a lookup.
const LanguageEntry gLanguageMap[] = {
    {"af", kSystemLanguageAfrikaans},  {"ar", kSystemLanguageArabic},     {"eu", kSystemLanguageBasque},
    {"be", kSystemLanguageBelarusian}, {"bg", kSystemLanguageBulgarian},  {"ca", kSystemLanguageCatalan},
    {"zh", kSystemLanguageChinese},    {"hr", kSystemLanguageSerboCroatian}, {"cs", kSystemLanguageCzech},
    {"da", kSystemLanguageDanish},     {"nl", kSystemLanguageDutch},      {"en", kSystemLanguageEnglish},
    {"et", kSystemLanguageEstonian},   {"fo", kSystemLanguageFaroese},    {"fi", kSystemLanguageFinnish},
    {"fr", kSystemLanguageFrench},     {"de", kSystemLanguageGerman},     {"el", kSystemLanguageGreek},
    {"he", kSystemLanguageHebrew},     {"iw", kSystemLanguageHebrew},     {"hu", kSystemLanguageHungarian},
    {"is", kSystemLanguageIcelandic},  {"id", kSystemLanguageIndonesian}, {"in", kSystemLanguageIndonesian},
    {"it", kSystemLanguageItalian},    {"ja", kSystemLanguageJapanese},   {"ko", kSystemLanguageKorean},
    {"lv", kSystemLanguageLatvian},    {"lt", kSystemLanguageLithuanian}, {"no", kSystemLanguageNorwegian},
    {"nb", kSystemLanguageNorwegian},  {"pl", kSystemLanguagePolish},     {"pt", kSystemLanguagePortuguese},
    {"ro", kSystemLanguageRomanian},   {"ru", kSystemLanguageRussian},    {"sr", kSystemLanguageSerboCroatian},
    {"sk", kSystemLanguageSlovak},     {"sl", kSystemLanguageSlovenian},  {"es", kSystemLanguageSpanish},
    {"sv", kSystemLanguageSwedish},    {"th", kSystemLanguageThai},       {"tr", kSystemLanguageTurkish},
    {"uk", kSystemLanguageUkrainian},  {"vi", kSystemLanguageVietnamese},
};

// The first preferred language: the user defaults' "AppleLanguages" list, else the locale of LANG.
std::string PreferredLanguage()
{
    std::vector<std::string> languages;
    // An absent or empty list falls through to LANG, and an unset LANG gives an empty string,
    // which the caller treats as unknown.
    if (GetEngineUserDefaults().GetStringList("AppleLanguages", &languages) && !languages.empty())
        return languages[0];
    const char* lang = getenv("LANG");
    return lang != nullptr ? lang : "";
}
} // namespace

// Derived from the array, so it follows the table when entries are added. It is defined here
// because the array itself is private to this unit.
const int gLanguageMapCount = int(sizeof(gLanguageMap) / sizeof(gLanguageMap[0]));

SystemLanguage GetLanguageIdByName(const char* name)
{
    // The tests run left to right, so the second character is not read when the first is already
    // the terminator. A LANG of "C" ends here as unknown.
    if (name == nullptr || name[0] == '\0' || name[1] == '\0')
        return kSystemLanguageUnknown;
    // Whatever follows the code is ignored, so "en-US" and "en_US.UTF-8" both match "en". The
    // comparison is case-sensitive.
    for (const LanguageEntry& entry : gLanguageMap)
        if (entry.code[0] == name[0] && entry.code[1] == name[1])
            return entry.language;
    return kSystemLanguageUnknown;
}

SystemLanguage GetSystemLanguage()
{
    // -1 marks a language not yet looked up. The result is kept for the life of the process, so
    // later changes to the preferences or LANG are not seen.
    static int lang = -1;
    if (lang == -1)
    {
        lang = kSystemLanguageUnknown;
        const std::string preferred = PreferredLanguage();
        if (!preferred.empty())
            lang = GetLanguageIdByName(preferred.c_str());
    }
    return SystemLanguage(lang);
}
} // namespace iphone

// ---- Reachability -----------------------------------------------------------------------------------

namespace
{
bool InterfaceReachabilityFlags(uint32_t* flags)
{
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    *flags = 0;
    // Interfaces that are down, not running, loopback or without an IPv4 or IPv6 address are
    // passed over. With none left the flags stay 0, yet the function returns true, because the
    // state was read successfully.
    for (struct ifaddrs* i = list; i != nullptr; i = i->ifa_next)
    {
        if (i->ifa_addr == nullptr || (i->ifa_flags & IFF_LOOPBACK) != 0 || (i->ifa_flags & IFF_UP) == 0 ||
            (i->ifa_flags & IFF_RUNNING) == 0)
            continue;
        if (i->ifa_addr->sa_family != AF_INET && i->ifa_addr->sa_family != AF_INET6)
            continue;
        // With wwan0 listed before eth0, eth0 overwrites the cellular flags; with eth0 first,
        // wwan0 leaves them alone. The outcome does not depend on list order.
        const bool cellular = std::strncmp(i->ifa_name, "wwan", 4) == 0;
        // A wired or wireless LAN wins over a cellular link, as on the device.
        if ((*flags & kReachabilityFlagReachable) == 0 || !cellular)
            *flags = kReachabilityFlagReachable | (cellular ? kReachabilityFlagIsCellular : 0);
    }
    // getifaddrs allocates the list and the caller must release it; the failure return above has
    // nothing to free.
    freeifaddrs(list);
    return true;
}

// Atomic, so the source can be swapped while another thread queries it. It never holds null, so
// the reader calls it without a check.
std::atomic<ReachabilityFlagsSource*> gReachabilitySource{&InterfaceReachabilityFlags};
} // namespace

void SetReachabilityFlagsSource(ReachabilityFlagsSource* source)
{
    gReachabilitySource.store(source != nullptr ? source : &InterfaceReachabilityFlags);
}

NetworkReachability ReachabilityFromFlags(bool readable, uint32_t flags)
{
    if (!readable || (flags & kReachabilityFlagReachable) == 0)
        return NotReachable;
    const bool cellular = (flags & kReachabilityFlagIsCellular) != 0;
    // A link that still needs a connection counts as unreachable unless it is cellular. Reachable
    // plus connection-required (0x6) gives NotReachable, while the same with the cellular bit
    // (0x40006) gives the carrier network.
    if ((flags & kReachabilityFlagConnectionRequired) != 0 && !cellular)
        return NotReachable;
    return cellular ? ReachableViaCarrierDataNetwork : ReachableViaLocalAreaNetwork;
}

NetworkReachability GetInternetReachability()
{
    // Starts at 0 so the value passed on is defined even when the source fails without writing it.
    uint32_t flags = 0;
    const bool readable = gReachabilitySource.load()(&flags);
    return ReachabilityFromFlags(readable, flags);
}

// ---- MD5 and versions -------------------------------------------------------------------------------

bool ComputeMD5Hash(const void* data, size_t length, uint8_t digest[16])
{
    struct md5_ctx context;
    // The context must be initialised before data is added, and the digest is taken last.
    md5_init(&context);
    md5_update(&context, length, static_cast<const uint8_t*>(data));
    md5_digest(&context, MD5_DIGEST_SIZE, digest);
    return true;
}

int CompareVersionNumbers(const char* a, const char* b)
{
    // Null reads as an empty version, equal to "0" or "0.0".
    a = a != nullptr ? a : "";
    b = b != nullptr ? b : "";
    // Runs until both strings end. The one that ends first keeps giving 0, so "7.1" equals "7.1.0"
    // and is below "7.1.2".
    while (*a != '\0' || *b != '\0')
    {
        // Saturating parts: an absurdly long number must not overflow.
        unsigned long long x = 0, y = 0;
        // Once a part exceeds 1000000000 its further digits are consumed but not added, which
        // keeps the value far inside 64 bits.
        for (; *a >= '0' && *a <= '9'; ++a)
            x = x > 1000000000ULL ? x : x * 10 + unsigned(*a - '0');
        for (; *b >= '0' && *b <= '9'; ++b)
            y = y > 1000000000ULL ? y : y * 10 + unsigned(*b - '0');
        // The first differing part decides: "7.10" is above "7.9" because 10 and 9 are compared as
        // numbers. Text after a part's digits is skipped, so "1.0f1" equals "1.0f2".
        if (x != y)
            return x < y ? -1 : 1;
        // Skip to the next part.
        while (*a != '\0' && *a != '.')
            ++a;
        while (*b != '\0' && *b != '.')
            ++b;
        if (*a == '.')
            ++a;
        if (*b == '.')
            ++b;
    }
    return 0;
}

// ---- Location and heading -------------------------------------------------------------------------

LocationRecord gLastLocation = {};
// Like the location record, all zero until something stores a reading.
HeadingRecord gLastHeading = {};
