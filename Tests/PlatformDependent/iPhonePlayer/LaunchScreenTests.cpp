// The bundle's launch-screen setting as the platform layer reads it: its text, taken once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/UIKit/Bundle.h"
#include "PlatformDependent/iPhonePlayer/LaunchScreen.h"

namespace
{
// A bundle folder whose information list holds the entries given.
std::string LaunchBundle(const std::string& tag, const std::string& entries)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("launch-screen-" + std::to_string(getpid()) + "-" + tag);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Info.plist") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << entries
                                         << "</dict></plist>\n";
    return folder.string();
}
} // namespace

// The only call of this program: the setting is kept from the first one.
TEST(LaunchScreen, TheNamedInterfaceFileIsReadAtTheFirstCallOnly)
{
    const std::string first = LaunchBundle("first", "<key>UILaunchStoryboardName</key><string>LaunchScreen</string>");
    const std::string second = LaunchBundle("second", "<key>UILaunchStoryboardName</key><string>Other</string>");
    NSBundle::MainBundle().SetBundlePath(first);
    ASSERT_NE(iphone::GetLaunchScreenXib(), nullptr);
    EXPECT_STREQ(iphone::GetLaunchScreenXib(), "LaunchScreen");
    NSBundle::MainBundle().SetBundlePath(second);
    EXPECT_STREQ(iphone::GetLaunchScreenXib(), "LaunchScreen");
    std::filesystem::remove_all(first);
    std::filesystem::remove_all(second);
}
