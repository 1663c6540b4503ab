#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Libraries/QuarnEngineCloudiOS/QuarnEngineCloudiOS.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/UIKit/Bundle.h"
#include "Tests/Runtime/File/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

// The native string, freed as the script side frees it; "<null>" for NULL.
std::string Take(char* text)
{
    if (text == nullptr)
        return "<null>";
    std::string copy(text);
    std::free(text);
    return copy;
}

void Write(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body + "</dict>\n</plist>\n";
}

class CloudNative : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NSBundle::MainBundle().SetBundlePath(m_Bundle.Path());
        QuarnEngineCloud::ResetProvisioningForTests();
    }
    void TearDown() override
    {
        NSBundle::MainBundle().SetBundlePath(".");
        QuarnEngineCloud::ResetProvisioningForTests();
        QuarnEngineCloud::SetSimulatedDeviceRoot("");
    }
    void Info(const std::string& body)
    {
        Write(m_Bundle / "Info.plist", Plist(body));
        NSBundle::MainBundle().SetBundlePath(m_Bundle.Path()); // read again
    }
    TempFolder m_Bundle;
};

TEST_F(CloudNative, TheBundleVersionWinsOverTheShortOneAndTheIdentifierIsNeverNull)
{
    struct Case
    {
        const char* info;
        const char* version;
        const char* identifier;
    } cases[] = {
        {"<key>CFBundleShortVersionString</key><string>1.2</string><key>CFBundleVersion</key><string>45</string>"
         "<key>CFBundleIdentifier</key><string>com.example.game</string>",
         "45", "com.example.game"},
        {"<key>CFBundleShortVersionString</key><string>1.2</string>", "1.2", ""},
        {"<key>CFBundleVersion</key><string>7</string>", "7", ""},
        {"", "<null>", ""},
        {"<key>CFBundleVersion</key><integer>7</integer>", "<null>", ""},
    };
    for (const Case& c : cases)
    {
        Info(c.info);
        EXPECT_EQ(c.version, Take(QuarnEngine_Cloud_GetAppVersion())) << c.info;
        EXPECT_EQ(c.identifier, Take(QuarnEngine_Cloud_GetBundleIdentifier())) << c.info;
    }
}

TEST_F(CloudNative, TheInstallModeComesFromTheProfileReadOnce)
{
    // Without a profile: null, and the file is not looked for again.
    EXPECT_EQ("<null>", Take(QuarnEngine_Cloud_GetAppInstallMode()));
    Write(m_Bundle / "embedded.mobileprovision", Plist(""));
    EXPECT_EQ("<null>", Take(QuarnEngine_Cloud_GetAppInstallMode()));

    const std::string junk = std::string("0\x82\x1f\xe9junk", 8);
    const std::string devices = "<key>ProvisionedDevices</key><array><string>abc</string></array>";
    struct Case
    {
        const char* what;
        std::string profile;
        const char* mode;
    } cases[] = {
        {"no entries", junk + Plist("") + "trailing\xff", "store"},
        {"all devices, even with a list", junk + Plist("<key>ProvisionsAllDevices</key><true/>" + devices), "enterprise"},
        {"no device list", junk + Plist("<key>Name</key><string>x</string>"), "store"},
        {"an empty device list", junk + Plist("<key>ProvisionedDevices</key><array/>"), "store"},
        {"devices, task allowed", junk + Plist(devices + "<key>Entitlements</key><dict><key>get-task-allow</key><true/></dict>"),
         "dev_release"},
        {"devices, task not allowed", junk + Plist(devices + "<key>Entitlements</key><dict><key>get-task-allow</key><false/></dict>"),
         "adhoc"},
        {"devices, no entitlements", junk + Plist(devices), "adhoc"},
        {"a bare property list", Plist("<key>ProvisionsAllDevices</key><true/>"), "enterprise"},
        {"no closing tag", junk + "<plist version=\"1.0\"><dict></dict>", "<null>"},
        {"a damaged list", junk + "<plist><dict><key>a</key></plist>", "<null>"},
    };
    for (const Case& c : cases)
    {
        Write(m_Bundle / "embedded.mobileprovision", c.profile);
        QuarnEngineCloud::ResetProvisioningForTests();
        EXPECT_EQ(c.mode, Take(QuarnEngine_Cloud_GetAppInstallMode())) << c.what;
        EXPECT_EQ(c.mode, Take(QuarnEngine_Cloud_GetAppInstallMode())) << c.what << ", again";
    }
    // Kept once read: a changed file changes nothing.
    Write(m_Bundle / "embedded.mobileprovision", Plist(devices));
    QuarnEngineCloud::ResetProvisioningForTests();
    EXPECT_EQ("adhoc", Take(QuarnEngine_Cloud_GetAppInstallMode()));
    fs::remove(m_Bundle / "embedded.mobileprovision");
    EXPECT_EQ("adhoc", Take(QuarnEngine_Cloud_GetAppInstallMode()));
}

TEST_F(CloudNative, TheJailbreakProbeLooksOnlyBelowTheSimulatedDeviceRoot)
{
    EXPECT_EQ(0, QuarnEngine_Cloud_IsJailbroken()) << "no device root: the host's files are not looked at";
    struct Case
    {
        const char* what;
        const char* file; // made below the root; null for none
        int result;
    } cases[] = {
        {"a clean device", nullptr, 0},
        {"apt's folder", "private/var/lib/apt/x", 1},
        {"a shell", "bin/bash", 1},
        {"something else", "bin/sh", 0},
    };
    for (const Case& c : cases)
    {
        TempFolder root;
        if (c.file != nullptr)
            Write(root / c.file, "#");
        QuarnEngineCloud::SetSimulatedDeviceRoot(root.Path());
        EXPECT_EQ(c.result, QuarnEngine_Cloud_IsJailbroken()) << c.what;
    }
}

// The script side finds them under exactly these names.
TEST(CloudNativeRegistration, TheFourFunctionsAreRegisteredUnderTheirOwnNames)
{
    QuarnEngineCloud::RegisterNativeFunctions();
    EXPECT_EQ(reinterpret_cast<const void*>(&QuarnEngine_Cloud_GetAppVersion), oxbind_lookup_internal_call("QuarnEngine_Cloud_GetAppVersion"));
    EXPECT_EQ(reinterpret_cast<const void*>(&QuarnEngine_Cloud_GetBundleIdentifier),
              oxbind_lookup_internal_call("QuarnEngine_Cloud_GetBundleIdentifier"));
    EXPECT_EQ(reinterpret_cast<const void*>(&QuarnEngine_Cloud_GetAppInstallMode),
              oxbind_lookup_internal_call("QuarnEngine_Cloud_GetAppInstallMode"));
    EXPECT_EQ(reinterpret_cast<const void*>(&QuarnEngine_Cloud_IsJailbroken), oxbind_lookup_internal_call("QuarnEngine_Cloud_IsJailbroken"));
}
} // namespace
