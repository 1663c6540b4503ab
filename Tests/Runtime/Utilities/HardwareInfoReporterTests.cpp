// The hardware report: field escaping, the exact body and hash, and the once-per-installation post
// against a loopback server.
#include <gtest/gtest.h>

#include <string>

#include "Platform/UIKit/MainQueue.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Runtime/Utilities/HardwareInfoReporter.h"
#include "Runtime/Utilities/SystemInfoShell.h"
#include "Tests/Runtime/Settings/SettingsTestSupport.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/LoopbackHTTPServer.h"
#include "Tests/Support/SettingsSeams.h"
#include "Tests/Support/TemporaryPreferences.h"

// The application shell's device functions, as a test stand-in (its font folders: the engine seams').
extern "C"
{
// The post test expects these values back: the model unchanged, the identifier as "uuid", and
// system name and version joined to "iPhone+OS+7.1.2".
const char* QuarnDeviceModel() { return "iPhone7,2"; }
const char* QuarnDeviceUniqueIdentifier() { return "hardware-derived"; }
const char* QuarnSystemName() { return "iPhone OS"; }
const char* QuarnSystemVersion() { return "7.1.2"; }
int QuarnDeviceGeneration() { return 21; }
}

namespace
{
TEST(HardwareReportEscape, EscapesBlanksReservedAndNonPrintableBytes)
{
    // A blank becomes "+"; letters, digits and the marks of the sixth row pass through; other
    // bytes become "%" and two lower-case hex digits. The input is a std::string so that an
    // embedded null counts as a byte: three bytes "a\0b" give "a%00b".
    const struct
    {
        std::string in, out;
    } cases[] = {
        {"a b", "a+b"},
        {"/", "%2f"},
        {"%", "%25"},
        {"+", "%2b"},
        {"\xC3", "%c3"},
        {"azAZ09.-_~()*,", "azAZ09.-_~()*,"},
        {"@&;:<>=?\"'/\\!#%+", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b"},
        {std::string("\x1f\x7f\x20\x7e", 4), "%1f%7f+~"},
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeFieldString(c.in), c.out) << c.in;
}

// One complete set of values for the exact body and hash below; changing a value here changes
// those expected texts. The graphics version ends with the driver text so that the trimming has
// something to remove.
HardwareReportValues FixedValues()
{
    HardwareReportValues v;
    v.os = "iPhone OS 7.1";
    v.cpu = "arm";
    v.gfxName = "PowerVR SGX 543";
    v.gfxVendor = "Imagination Technologies";
    v.gfxVersion = "OpenGL ES 2.0 IMGSGX543-97";
    v.gfxDriver = "IMGSGX543-97";
    v.cpuCount = 2;
    v.ramMB = 512;
    v.vramMB = 256;
    v.screenWidth = 640;
    v.screenHeight = 1136;
    v.platform = 8;
    // 2240 plus bit 24 (16777216) gives the 16779456 expected in the body.
    v.flags = 2240 | (1u << 24);
    v.appId = "com.example.game";
    v.uuid = "0123456789abcdef0123456789abcdef";
    v.model = "iPhone5,2";
    v.engineVersion = "4.6.9f1";
    v.buildVersion = "0.0.0";
    return v;
}

// Returns the value of the first field called `name`, still escaped, or "<absent>", which sets a
// missing field apart from an empty one.
std::string Field(const std::string& body, const std::string& name)
{
    // Putting "&" before both the name and the body lets the first field match like the others,
    // and keeps "ram" from matching inside "vram".
    const std::string key = "&" + name + "=";
    const std::string text = "&" + body;
    size_t at = text.find(key);
    if (at == std::string::npos)
        return "<absent>";
    at += key.size();
    // For the last field find returns npos; the length is then larger than what remains, and
    // substr stops at the end of the text.
    return text.substr(at, text.find('&', at) - at);
}

TEST(HardwareReportBody, FieldsInOrderEscapedWithTheHashOverTheTrimmedVersion)
{
    EXPECT_EQ(BuildHardwareReportBody(FixedValues(), "salt&pepper"),
              "os=iPhone+OS+7.1&cpu=arm&gfxname=PowerVR+SGX+543&gfxvendor=Imagination+Technologies"
              "&gfxversion=OpenGL+ES+2.0&gfxdriver=IMGSGX543-97&cpucount=2&ram=512&vram=256&screen=640+x+1136"
              "&platform=8&flags=16779456&hash=b11cba20c96255bf80a450457ec602f7&appId=com.example.game"
              "&uuid=0123456789abcdef0123456789abcdef&model=iPhone5,2&quarn=4.6.9f1&build=0.0.0");

    // Texts from the device and the content are escaped too: none can add a field.
    HardwareReportValues v = FixedValues();
    // The "&" and "=" must leave as "%26" and "%3d", so that the whole text stays one value.
    v.model = "x&ram=1";
    v.uuid = "a b";
    v.engineVersion = "5/6";
    v.buildVersion = "1?2";
    const std::string body = BuildHardwareReportBody(v, "");
    EXPECT_EQ(Field(body, "model"), "x%26ram%3d1");
    EXPECT_EQ(Field(body, "uuid"), "a+b");
    EXPECT_EQ(Field(body, "quarn"), "5%2f6");
    EXPECT_EQ(Field(body, "build"), "1%3f2");
    EXPECT_EQ(Field(body, "ram"), "512");
}


// When the driver text is cut out, the character before it goes too: "2.0 IMG-1 (beta)" becomes
// "2.0 (beta)" with a single blank. At position 0 or 1 the version stays whole, as it does when
// the driver text is empty or not found.
TEST(HardwareReportBody, DriverTextLeavesTheVersionOnlyFromPositionTwoOn)
{
    const struct
    {
        const char* version;
        const char* driver;
        const char* sent;
    } cases[] = {
        {"OpenGL ES 2.0 IMGSGX543-97", "IMGSGX543-97", "OpenGL+ES+2.0"},
        {"OpenGL ES 2.0 IMG-1 (beta)", "IMG-1", "OpenGL+ES+2.0+(beta)"},
        {"IMGSGX543-97 OpenGL ES 2.0", "IMGSGX543-97", "IMGSGX543-97+OpenGL+ES+2.0"},
        {"xIMG OpenGL", "IMG", "xIMG+OpenGL"},
        {"OpenGL ES 2.0", "n/a", "OpenGL+ES+2.0"},
        {"OpenGL ES 2.0", "", "OpenGL+ES+2.0"},
    };
    for (const auto& c : cases)
    {
        HardwareReportValues v = FixedValues();
        v.gfxVersion = c.version;
        v.gfxDriver = c.driver;
        EXPECT_EQ(Field(BuildHardwareReportBody(v, ""), "gfxversion"), c.sent) << c.version;
    }
    // The hash reads the version as it is sent: a version that starts with the driver text keeps it.
    HardwareReportValues v = FixedValues();
    v.gfxVersion = "IMGSGX543-97 OpenGL ES 2.0";
    EXPECT_EQ(Field(BuildHardwareReportBody(v, ""), "hash"), "856f85a4777c759a9208339d7f36b97d");
}

// Records every request the reporter makes, with the stored "StatsDone" at that moment, and sends
// it over the shell's connection.
int s_Created = 0;
// Kept at file scope because the factory is a plain function without access to the fixture; SetUp
// resets it together with the counter.
std::string s_DoneWhenCreated;
WWW* RecordAndSend(const char* url, const char* body, int length, const WWWHeaders& headers, bool cached, int version, unsigned int crc)
{
    ++s_Created;
    s_DoneWhenCreated = GetGlobalPreference("StatsDone");
    // A real request is built with the arguments unchanged, so the loopback server receives what
    // the reporter sent.
    return new iPhoneWWW(url, body, length, headers, cached, version, crc);
}

// Sets up a state in which every condition for a report holds, so that a test has to change just
// the one it is about. The reporter, the arguments and the graphics caps are process-wide, so
// TearDown puts them back.
class HardwareInfoReporterTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        s_Created = 0;
        s_DoneWhenCreated.clear();
        InitializeWWW();
        WWW::SetPlatformFactory(RecordAndSend);
        // With the program name alone a human counts as being in control; "-batchmode" here would
        // suppress the report.
        SetupArgv(1, kHumanArgs);
        m_Settings = &NewManagerInSlot<PlayerSettings>(kPlayerSettings);
        m_Settings->enableHWStatistics = true;
        m_Settings->iPhoneBundleIdentifier = "com.example.game";
        InitScreenManager();
        GetRecordingScreenManager()->SetScreen(640, 1136, true);
        // A full copy, since the lines below overwrite parts of the global that TearDown must
        // restore.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.rendererName = "Mesa Renderer";
        gGraphicsCaps.vendorName = "Mesa/X.org";
        // Ends with the driver detail, so the version goes out as "OpenGL ES 3.0". The driver
        // field is taken from the detail, not from this text.
        gGraphicsCaps.driverVersion = "OpenGL ES 3.0 Mesa 22.3.6";
        gGraphicsCaps.driverDetail = "Mesa 22.3.6";
        // The fraction is dropped, not rounded: the report says 512.
        gGraphicsCaps.videoMemoryMB = 512.9F;
        // This and the next capability add bits 24 and 25 to the flags: 2240 + 16777216 + 33554432
        // = 50333888.
        gGraphicsCaps.hasNativeDepthTexture = true;
        gGraphicsCaps.hasShadowCompare = true;
        Reporter().SetReportAddress(m_Server.URL("/HWStats.cgi"));
        Reporter().SetHashSalt("test-salt");
    }
    void TearDown() override
    {
        // The pending request is dropped before the address, the factory and the engine under it
        // are taken away.
        Reporter().Shutdown();
        Reporter().SetReportAddress("");
        Reporter().SetHashSalt("");
        // Runs blocks still waiting on the main queue while the fixture's objects exist, so that
        // they do not run in a later test.
        RunMainQueueOnce();
        WWW::SetPlatformFactory(nullptr);
        ReleaseScreenManager();
        gGraphicsCaps = m_SavedCaps;
        SetupArgv(1, kHumanArgs);
        EngineFixture::TearDown();
    }
    static HardwareInfoReporter& Reporter() { return GetHardwareInfoReporter(); }

    // Static because SetupArgv keeps the pointer it is given, and TearDown leaves this array
    // installed after the fixture object is gone.
    static const char* kHumanArgs[];
    // As a member it is built before SetUp and destroyed after TearDown, so it covers the engine's
    // start and shutdown as well.
    TemporaryPreferences m_Preferences;
    QuarnTest::LoopbackHTTPServer m_Server;
    PlayerSettings* m_Settings = nullptr;
    GraphicsCaps m_SavedCaps;
};
const char* HardwareInfoReporterTest::kHumanArgs[] = {"player"};

TEST_F(HardwareInfoReporterTest, FirstStartStoresDoneThenPostsTheFormOnceWithItsOneContentType)
{
    Reporter().ReportHardwareInfo();
    ASSERT_EQ(s_Created, 1);
    EXPECT_EQ(s_DoneWhenCreated, "yes");
    WWW* request = Reporter().GetPendingRequest();
    ASSERT_NE(request, nullptr);
    // The download advances through blocks on the main queue, and this thread has to run them;
    // just waiting would never see the request finish.
    while (!request->IsDownloadingDone())
    {
        WaitForMainQueueBlocks();
        RunMainQueueOnce();
    }
    const std::vector<QuarnTest::RecordedRequest> received = m_Server.Requests();
    ASSERT_EQ(received.size(), 1u);
    const QuarnTest::RecordedRequest& post = received[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/HWStats.cgi");
    int contentTypes = 0;
    // Header names are compared without regard to case, and counted, because looking one up by
    // name would not reveal a second copy.
    for (const auto& header : post.headers)
        contentTypes += strcasecmp(header.first.c_str(), "Content-Type") == 0;
    EXPECT_EQ(contentTypes, 1);
    EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");
    // Both sides come from the same gathering and building code, so this proves that the body
    // arrived intact; the fields below pin the values themselves.
    EXPECT_EQ(post.body, BuildHardwareReportBody(GatherHardwareReportValues(), "test-salt"));
    EXPECT_EQ(Field(post.body, "screen"), "640+x+1136");
    EXPECT_EQ(Field(post.body, "gfxversion"), "OpenGL+ES+3.0");
    EXPECT_EQ(Field(post.body, "gfxdriver"), "Mesa+22.3.6");
    EXPECT_EQ(Field(post.body, "vram"), "512");
    EXPECT_EQ(Field(post.body, "flags"), "50333888"); // 2240 with the depth-texture and shadow-map bits
    EXPECT_EQ(Field(post.body, "platform"), "8");
    EXPECT_EQ(Field(post.body, "appId"), "com.example.game");
    EXPECT_EQ(Field(post.body, "build"), "0.0.0");
    EXPECT_EQ(Field(post.body, "os"), "iPhone+OS+7.1.2");
    EXPECT_EQ(Field(post.body, "model"), "iPhone7,2");
    // The device's identifier, as the shell gives it.
    EXPECT_EQ(Field(post.body, "uuid"), "hardware-derived");

    // The next start sends nothing.
    Reporter().Shutdown();
    // Setting, address and arguments are as they were for the first report, so the stored "yes"
    // alone holds this one back.
    Reporter().ReportHardwareInfo();
    EXPECT_EQ(s_Created, 1);
    EXPECT_EQ(Reporter().GetPendingRequest(), nullptr);
}

TEST_F(HardwareInfoReporterTest, BuildSettingsGiveTheBuildVersion)
{
    // Without a build settings manager the field reads "0.0.0", as in the post test.
    NewManagerInSlot<BuildSettings>(kBuildSettings).m_Version = "4.6.9f1";
    EXPECT_EQ(Field(BuildHardwareReportBody(GatherHardwareReportValues(), ""), "build"), "4.6.9f1");
}

TEST_F(HardwareInfoReporterTest, NothingIsSentOrStoredUnlessEveryConditionHolds)
{
    static const char* batch[] = {"player", "-batchmode"};
    // Each row breaks exactly one condition and keeps the others, so each is shown to be enough on
    // its own to stop the report.
    const struct
    {
        const char* name;
        bool settingOn, human, address, alreadyDone;
    } cases[] = {
        {"setting off", false, true, true, false},
        {"batch mode", true, false, true, false},
        {"no address", true, true, false, false},
        {"already reported", true, true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removes the "yes" a row may have stored, which would otherwise suppress the next row's
        // report for the wrong reason.
        m_Preferences.Clear();
        m_Settings->enableHWStatistics = c.settingOn;
        if (c.human)
            SetupArgv(1, kHumanArgs);
        else
            SetupArgv(2, batch);
        Reporter().SetReportAddress(c.address ? m_Server.URL("/HWStats.cgi") : "");
        if (c.alreadyDone)
            SetGlobalBoolPreference("StatsDone", true);
        Reporter().ReportHardwareInfo();
        // The counter is not reset between rows, so one request in an earlier row would show here
        // too.
        EXPECT_EQ(s_Created, 0);
        EXPECT_EQ(Reporter().GetPendingRequest(), nullptr);
        // A start that was held back must not store "yes", or it would use up the installation's
        // single report.
        EXPECT_EQ(GetGlobalPreference("StatsDone"), c.alreadyDone ? "yes" : "");
    }
    EXPECT_TRUE(m_Server.Requests().empty());
}
} // namespace
