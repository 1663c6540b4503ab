/*
 * Checks what the device settings report for made-up devices: generation, DPI, identifier, system
 * name and target resolution. The tests change the fixture's `profile` and install it with
 * SetDeviceProfile. Answers may be cached, so a test that wants fresh ones calls
 * ResetDeviceSettingsCache afterwards, and one test leaves that out on purpose to see what is
 * kept. The resolution test launches the app for each row instead.
 */
#include <gtest/gtest.h>

#include "Classes/Quarn/DeviceSettings.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/SystemVersion.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/Support/RecordingEngine.h"

namespace
{
using QuarnTest::Engine;

class DeviceSettings : public QuarnTest::ShellFixture
{
};

TEST_F(DeviceSettings, GenerationAndDPIFollowTheModelRules)
{
    struct Case
    {
        const char* model;
        int generation;
        float dpi;
    };
    // 10001, 10002 and 10003 are the answers for an iPhone, iPad or iPod whose model has no row of
    // its own; the family alone still decides the DPI, 326 or 264.
    const Case cases[] = {
        {"iPhone2,1", 3, 163},    {"iPhone3,1", 8, 326},   {"iPhone5,1", 13, 326},    {"iPhone5,3", 17, 326},  {"iPhone6,2", 18, 326},
        {"iPhone7,2", 21, 326},   {"iPhone7,1", 22, 401},  {"iPod5,1", 14, 326},      {"iPad1,1", 7, 132},     {"iPad2,4", 10, 132},
        {"iPad2,5", 15, 163},     {"iPad3,3", 12, 264},    {"iPad3,4", 16, 264},      {"iPad4,3", 19, 264},    {"iPad4,4", 20, 326},
        {"iPad4,7", 23, 326},     {"iPad5,3", 24, 264},    {"iPad5,1", 10002, 264},   {"iPhone9,9", 10001, 326}, {"iPod9,1", 10003, 326},
        {"iPhone4,1", 11, 326},   {"iPod1,1", 4, 163},     {"iPod2,1", 5, 163},       {"iPod3,1", 6, 163},     {"iPod4,1", 9, 326},
        {"iPad4,6", 20, 326},     {"iPad5,4", 24, 264},
        // "is" rows take the whole string only.
        {"iPhone2,2", 10001, 326}, {"iPod4,2", 10003, 326}, {"iPad1,2", 10002, 264},
    };
    for (const Case& c : cases)
    {
        profile.model = c.model;
        SetDeviceProfile(profile);
        // A known generation is cached, so without this reset every row would get the first row's
        // answer.
        ResetDeviceSettingsCache();
        EXPECT_EQ(QuarnDeviceGeneration(), c.generation) << c.model;
        EXPECT_EQ(QuarnDeviceDPI(), c.dpi) << c.model;
    }
}

TEST_F(DeviceSettings, AnUnknownModelIsComputedAgainOnEveryCall)
{
    profile.model = "Watch1,1";
    SetDeviceProfile(profile);
    EXPECT_EQ(QuarnDeviceGeneration(), 0);
    EXPECT_EQ(QuarnDeviceDPI(), -1.0f);
    // The model string itself is kept, so a later answer can only come from the generation
    // rule running again; a known generation is cached.
    EXPECT_STREQ(QuarnDeviceModel(), "Watch1,1");
    // There is no cache reset here: the kept model string still says Watch1,1, so the answer stays
    // 0 although the profile now names a known model.
    profile.model = "iPhone7,1";
    SetDeviceProfile(profile);
    EXPECT_EQ(QuarnDeviceGeneration(), 0);
    EXPECT_EQ(DeviceGenerationForModel("iPhone7,1"), 22);
}

TEST_F(DeviceSettings, TheIdentifierIsTheVendorsFromSystem7AndBeforeTheMD5OfTheHardwareAddress)
{
    struct Case
    {
        const char* version;
        bool hasInterface;
        const char* identifier;
    };
    // The last row has an old system but no network interface, so there is no address to hash and
    // the vendor's identifier is used after all.
    const Case cases[] = {
        {"8.2", true, "5A1C0DE5-0000-4000-8000-000000000001"},
        {"6.1", true, "6ce23316b2f44cb362e84ecfb153e4d7"}, // MD5 of "02:00:5E:10:20:30"
        {"6.1", false, "5A1C0DE5-0000-4000-8000-000000000001"},
    };
    for (const Case& c : cases)
    {
        profile.systemVersion = c.version;
        profile.hasNetworkInterface = c.hasInterface;
        SetDeviceProfile(profile);
        // The version flags come from the installed profile, so they are set again after it
        // changes and before the identifier is asked for.
        QuarnInitSystemVersionFlags();
        ResetDeviceSettingsCache();
        EXPECT_STREQ(QuarnDeviceUniqueIdentifier(), c.identifier) << c.version;
        EXPECT_STREQ(QuarnSystemVersion(), c.version);
    }
    EXPECT_STREQ(QuarnSystemName(), "iPhone OS");
    profile.offersSystemInfo = false;
    SetDeviceProfile(profile);
    ResetDeviceSettingsCache();
    EXPECT_EQ(QuarnSystemName(), nullptr);
}

TEST_F(DeviceSettings, TargetResolutionScalesTheMainScreenByCodeAndGeneration)
{
    struct Case
    {
        const char* model;
        float width, height, scale;
        int code;
        int w, h;
    };
    // Codes 3 and 4 scale the screen's pixels by a factor that depends on the generation: for code
    // 3, 640x960 on iPhone3,1 becomes 384x576 (0.6) and 640x1136 on iPhone5,1 becomes 480x852
    // (0.75). Codes 5 to 7 give fixed sizes, and 0 and 9 the full screen.
    const Case cases[] = {
        {"iPhone3,1", 320, 480, 2, 3, 384, 576}, {"iPad1,1", 768, 1024, 1, 3, 384, 512}, {"iPhone5,1", 320, 568, 2, 3, 480, 852},
        {"iPhone3,1", 320, 480, 2, 4, 512, 768}, {"iPad1,1", 768, 1024, 1, 4, 576, 768}, {"iPhone5,1", 320, 568, 2, 4, 640, 1136},
        {"iPhone5,1", 320, 568, 2, 5, 320, 480}, {"iPhone5,1", 320, 568, 2, 6, 640, 960}, {"iPhone5,1", 320, 568, 2, 7, 768, 1024},
        {"iPhone5,1", 320, 568, 2, 0, 640, 1136}, {"iPhone5,1", 320, 568, 2, 9, 640, 1136},
        {"iPhone4,1", 320, 480, 2, 3, 480, 720}, // the generation after the iPhone 4 takes the common factor
    };
    for (const Case& c : cases)
    {
        profile.model = c.model;
        profile.screenWidth = c.width;
        profile.screenHeight = c.height;
        profile.screenScale = profile.nativeScale = c.scale;
        Launch(3, false);
        Engine().targetResolution = c.code;
        // Starting at -1 shows that both outputs are written.
        int w = -1, h = -1;
        QueryTargetResolution(&w, &h);
        EXPECT_EQ(w, c.w) << c.model << " code " << c.code;
        EXPECT_EQ(h, c.h) << c.model << " code " << c.code;
        // Every row needs a new launch, so the fixture is taken down and set up by hand. The last
        // SetUp leaves one for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}
} // namespace
