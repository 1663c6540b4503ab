/*
 * Checks the device, language, network, version, memory, clock and folder queries, along with MD5
 * hashing. Facts that differ between machines are made predictable in two ways: the shell
 * functions are defined here with fixed answers, and the network, memory and clock sources are
 * swapped for fakes through setters. Passing null to such a setter brings the system's own source
 * back, which each of those tests does before it ends. Some answers are kept for the whole
 * process, so the order of calls matters for them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/xattr.h>

#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Utilities/PlatformInfo.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Runtime/Utilities/SystemInfoShell.h"
#include "Tests/Support/TemporaryPreferences.h"

// The application shell's device functions, as a test stand-in.
namespace
{
// The version tests point this at other texts and do not restore it, so a test that depends on the
// version sets it first.
const char* gSystemVersion = "7.1.2";
// The null pointer marks the end, as QuarnFontDirs hands over no count.
const char* gFontDirs[] = {"/fonts/a", "/fonts/b", nullptr};
} // namespace

// C linkage keeps the names unmangled, so calls to these functions by their plain names link to
// the definitions here.
extern "C"
{
const char* QuarnDeviceModel() { return "iPhone7,2"; }
const char* QuarnDeviceUniqueIdentifier() { return "device-id"; }
const char* QuarnSystemName() { return "iPhone OS"; }
const char* QuarnSystemVersion() { return gSystemVersion; }
int QuarnDeviceGeneration() { return 21; }
const char** QuarnFontDirs() { return gFontDirs; }
}

namespace
{
TEST(SystemLanguage, TheFirstTwoLettersPickTheLanguage)
{
    struct Case
    {
        const char* name;
        SystemLanguage expected;
    };
    // Only the first two letters count and their case matters: "pt_BR" and "pt" agree, while "EN"
    // is unknown. "e" and the empty name are too short to hold a code, and a null name is accepted
    // as unknown.
    const Case cases[] = {
        {"pt_BR", kSystemLanguagePortuguese}, {"pt", kSystemLanguagePortuguese}, {"zh-Hans", kSystemLanguageChinese},
        {"iw", kSystemLanguageHebrew},        {"nb-NO", kSystemLanguageNorwegian}, {"hr", kSystemLanguageSerboCroatian},
        {"en_US.UTF-8", kSystemLanguageEnglish}, {"vi", kSystemLanguageVietnamese},
        {"xx", kSystemLanguageUnknown},       {"EN", kSystemLanguageUnknown},   {"e", kSystemLanguageUnknown},
        {"", kSystemLanguageUnknown},         {"C.UTF-8", kSystemLanguageUnknown}, {nullptr, kSystemLanguageUnknown},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(iphone::GetLanguageIdByName(c.name), c.expected);
    }
    // The 44 codes cover 40 languages, numbered 0 to 39, because four languages have two codes
    // each: he and iw, id and in, no and nb, sr and hr. Unknown takes the next number, 40.
    EXPECT_EQ(iphone::gLanguageMapCount, 44);
    EXPECT_EQ(int(kSystemLanguageUnknown), 40);

    // The whole table: each code with its language's number.
    const std::pair<const char*, int> table[] = {
        {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},
        {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
        {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
        {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31},
        {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
    };
    // With equal sizes and no code listed twice here, a code added to the map without a row in
    // this table fails the test.
    ASSERT_EQ(std::size(table), size_t(iphone::gLanguageMapCount));
    for (const auto& [code, language] : table)
        EXPECT_EQ(int(iphone::GetLanguageIdByName(code)), language) << code;
}

TEST(SystemLanguage, ThePreferredLanguageIsReadOncePerRun)
{
    TemporaryPreferences preferences;
    GetEngineUserDefaults().SetStringList("AppleLanguages", {"pt_BR", "en"});
    // This has to be the first call of systeminfo::GetSystemLanguage in the process. The answer is
    // kept, so an earlier call under other preferences would fix another language and fail this
    // line.
    EXPECT_EQ(systeminfo::GetSystemLanguage(), kSystemLanguagePortuguese);
    GetEngineUserDefaults().SetStringList("AppleLanguages", {"de"});
    EXPECT_EQ(systeminfo::GetSystemLanguage(), kSystemLanguagePortuguese);
}

TEST(SystemLanguage, WithoutPreferredLanguagesTheLocaleDecides)
{
    TemporaryPreferences preferences;
    // The last argument replaces a LANG that is already set, and the new value stays for the rest
    // of the process. The iphone function is asked below because the systeminfo one keeps its
    // first answer.
    setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(iphone::GetSystemLanguage(), kSystemLanguageFrench);
}

TEST(Reachability, FlagsGiveTheNetworkKind)
{
    struct Case
    {
        bool readable;
        uint32_t flags;
        NetworkReachability expected;
    };
    const uint32_t reachable = kReachabilityFlagReachable, required = kReachabilityFlagConnectionRequired,
                   cellular = kReachabilityFlagIsCellular;
    // Without the reachable bit nothing else counts. Cellular is decided before the
    // connection-required bit, so that bit blocks only the non-cellular case.
    const Case cases[] = {
        {false, reachable, NotReachable},
        {true, 0, NotReachable},
        {true, cellular, NotReachable},
        {true, reachable | cellular, ReachableViaCarrierDataNetwork},
        {true, reachable | cellular | required, ReachableViaCarrierDataNetwork},
        {true, reachable, ReachableViaLocalAreaNetwork},
        {true, reachable | required, NotReachable},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.readable << " " << c.flags);
        EXPECT_EQ(ReachabilityFromFlags(c.readable, c.flags), c.expected);
    }
}

bool CellularFlags(uint32_t* flags)
{
    *flags = kReachabilityFlagReachable | kReachabilityFlagIsCellular;
    return true;
}

// Leaves the flags unwritten, so a caller has to look at the returned bool before it uses them.
bool UnreadableFlags(uint32_t*)
{
    return false;
}

TEST(Reachability, TheFlagSourceIsReplaceable)
{
    SetReachabilityFlagsSource(&CellularFlags);
    EXPECT_EQ(GetInternetReachability(), ReachableViaCarrierDataNetwork);
    SetReachabilityFlagsSource(&UnreadableFlags);
    EXPECT_EQ(GetInternetReachability(), NotReachable);
    // Back to the system's source, for this check and for later tests. The kind depends on the
    // machine, so each of the three is accepted.
    SetReachabilityFlagsSource(nullptr);
    const NetworkReachability system = GetInternetReachability();
    EXPECT_TRUE(system == NotReachable || system == ReachableViaLocalAreaNetwork || system == ReachableViaCarrierDataNetwork);
}

TEST(Versions, CompareNumericallyPartByPart)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    // Parts compare as numbers, so "9.10" is above "9.9", and missing parts count as 0, which
    // makes "8" equal to "8.0.0". The number of twenty digits exceeds 64 bits and must still
    // compare as larger than 1.
    const Case cases[] = {
        {"7.1.2", "7.0", 1}, {"8.0", "8.0", 0}, {"8", "8.0.0", 0}, {"7.1.2", "8.0", -1},
        {"10.0", "9.3", 1},  {"9.10", "9.9", 1}, {"", "0", 0},      {"99999999999999999999", "1", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        const int result = CompareVersionNumbers(c.a, c.b);
        // Reduces the result to its sign, since only that is relied on: a result of 5 becomes 1 -
        // 0 = 1, and -5 becomes 0 - 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.expected);
    }
}

TEST(Versions, TheSystemVersionIsTestedAgainstARange)
{
    struct Case
    {
        const char* system;
        bool expected;
    };
    // The lower bound belongs to the range and the upper one does not: 7.0 is inside, 8.0 is
    // outside.
    for (const Case& c : {Case{"7.1.2", true}, Case{"7.0", true}, Case{"8.0", false}, Case{"6.1.3", false}})
    {
        SCOPED_TRACE(c.system);
        gSystemVersion = c.system;
        EXPECT_EQ(iphone::isIOSVersionOrNewerButBefore("7.0", "8.0"), c.expected);
    }
    // Compared as text, "10.0" would sort before "9.3"; it is in range only when the parts are
    // compared as numbers.
    gSystemVersion = "10.0";
    EXPECT_TRUE(iphone::isIOSVersionOrNewerButBefore("9.3", "11.0"));
}

TEST(DeviceInformation, ShellFactsAreForwarded)
{
    gSystemVersion = "8.1";
    EXPECT_EQ(systeminfo::GetDeviceModel(), "iPhone7,2");
    EXPECT_EQ(systeminfo::GetDeviceUniqueIdentifier(), "device-id");
    EXPECT_EQ(systeminfo::GetOperatingSystem(), "iPhone OS 8.1");
    EXPECT_EQ(iphone::GetDeviceGeneration(), 21);
    EXPECT_STREQ(iphone::GetFontDirs()[1], "/fonts/b");
    // No shell function above supplies these two, so they are only checked for being plausible.
    EXPECT_GE(systeminfo::GetProcessorCount(), 1);
    EXPECT_NE(systeminfo::GetProcessorType(), "");
}

TEST(MD5, MatchesTheReferenceVectors)
{
    struct Case
    {
        const char* input;
        const char* digest;
    };
    // The inputs of 62 and 80 characters matter for the block handling. MD5 appends at least 9
    // bytes and works on blocks of 64, so 62 + 9 = 71 already needs a second block.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        uint8_t digest[16];
        EXPECT_TRUE(ComputeMD5Hash(c.input, std::strlen(c.input), digest));
        // Holds 32 digits and a terminator. Each snprintf writes two digits and a zero, which the
        // next one overwrites; the last zero ends the text.
        char hex[33];
        for (int i = 0; i < 16; ++i)
            std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        EXPECT_STREQ(hex, c.digest);
    }
}

// Fake memory queries: which answer and with what.
bool gBytesAnswer, gPagesAnswer;
long long gBytes;
unsigned long long gPages, gPageSize;
// Counts calls of FakeBytes only, which is enough to tell whether a figure was asked for again.
int gQueries;

bool FakeBytes(long long* bytes)
{
    ++gQueries;
    *bytes = gBytes;
    return gBytesAnswer;
}

bool FakePages(unsigned long long* pages, unsigned long long* pageSize)
{
    *pages = gPages;
    *pageSize = gPageSize;
    return gPagesAnswer;
}

TEST(PhysicalMemory, IsComputedIn64BitsAndCachedWhenKnown)
{
    const PhysicalMemoryQueries fake = {&FakeBytes, &FakePages};
    struct Case
    {
        const char* name;
        bool bytesAnswer;
        long long bytes;
        bool pagesAnswer;
        unsigned long long pages, pageSize;
        int expected;
    };
    // Expected figures are whole MiB, rounded down: 6 * 2^30 bytes give 6144, one byte less than 3
    // MiB gives 2, and 768 pages of 4096 bytes give 3.
    const Case cases[] = {
        {"physical size", true, 6LL << 30, false, 0, 0, 6144},
        {"size truncates", true, (1LL << 20) * 3 - 1, false, 0, 0, 2},
        // 2^20 pages of 4 KiB: a 32-bit product would wrap to 0.
        {"page fallback above 4 GiB", false, 0, true, 1ULL << 20, 4096, 4096},
        {"page fallback", false, 0, true, 3 * 256, 4096, 3},
        {"nothing known", false, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gBytesAnswer = c.bytesAnswer;
        gBytes = c.bytes;
        gPagesAnswer = c.pagesAnswer;
        gPages = c.pages;
        gPageSize = c.pageSize;
        // Installing the queries must also drop the kept figure, or the second row would still
        // read 6144 from the first.
        SetPhysicalMemoryQueries(&fake);
        gQueries = 0;
        EXPECT_EQ(systeminfo::GetPhysicalMemoryMB(), c.expected);
        EXPECT_EQ(systeminfo::GetPhysicalMemoryMB(), c.expected);
        // A known figure is asked for once; 0 is asked for again.
        EXPECT_EQ(gQueries, c.expected != 0 ? 1 : 2);
    }
    SetPhysicalMemoryQueries(nullptr);
    EXPECT_GT(systeminfo::GetPhysicalMemoryMB(), 0);
}

TEST(NoBackupFlag, SetsTheAttributeAndReturnsTheRealResult)
{
    TemporaryPreferences folder;
    const std::string path = folder.GetFolder() + "/file";
    std::ofstream(path) << "x";
    const bool set = iphone::SetNoBackupFlag(path.c_str());
    uint8_t value = 0;
    // Asks the system independently. getxattr returns the number of bytes read, or -1 when the
    // attribute is absent or not supported, and then value stays 0.
    const ssize_t size = getxattr(path.c_str(), iphone::kNoBackupAttributeName, &value, 1);
    // The answer is what the system did, whether or not the file system keeps attributes.
    EXPECT_EQ(set, size == 1 && value == 1);
    EXPECT_FALSE(iphone::SetNoBackupFlag((folder.GetFolder() + "/missing").c_str()));
    EXPECT_FALSE(iphone::SetNoBackupFlag(nullptr));
}

double gManualSeconds = 0.0;

double ManualSeconds()
{
    return gManualSeconds;
}

TEST(TimeSinceStartup, ReadsTheMonotonicClockOrAReplacement)
{
    const double first = GetTimeSinceStartup();
    EXPECT_GE(GetTimeSinceStartup(), first);
    SetTimeSinceStartupSource(&ManualSeconds);
    gManualSeconds = 12.5;
    // 12.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(GetTimeSinceStartup(), 12.5);
    SetTimeSinceStartupSource(nullptr);
    EXPECT_GE(GetTimeSinceStartup(), first);
}

TEST(Folders, FollowTheSearchPaths)
{
    TemporaryPreferences folder;
    // Three different lookups have to lead to the folder of the object above, for as long as it
    // lives.
    EXPECT_EQ(iphone::GetUserDirectory(), folder.GetFolder());
    EXPECT_EQ(systeminfo::GetPersistentDataPath(), folder.GetFolder());
    EXPECT_EQ(iphone::GetSpecialDirectory(9), folder.GetFolder());
}
} // namespace
