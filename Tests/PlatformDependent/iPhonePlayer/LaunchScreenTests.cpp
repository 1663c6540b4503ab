// The bundle's launch-screen setting as the platform layer reads it: its text, taken once.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Platform/UIKit/Bundle.h"
#include "PlatformDependent/iPhonePlayer/LaunchScreen.h"
#include "Tests/Runtime/File/TempFolder.h"

namespace
{
// Writes the bundle folder's information list with the entries given.
void WriteLaunchBundle(const TempFolder& folder, const std::string& entries)
{
    std::ofstream(folder / "Info.plist") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << entries
                                         << "</dict></plist>\n";
}
} // namespace

// The only call of this program: the setting is kept from the first one.
TEST(LaunchScreen, TheNamedInterfaceFileIsReadAtTheFirstCallOnly)
{
    const TempFolder first, second;
    ASSERT_FALSE(first.Path().empty());
    ASSERT_FALSE(second.Path().empty());
    WriteLaunchBundle(first, "<key>UILaunchStoryboardName</key><string>LaunchScreen</string>");
    WriteLaunchBundle(second, "<key>UILaunchStoryboardName</key><string>Other</string>");
    NSBundle::MainBundle().SetBundlePath(first.Path());
    ASSERT_NE(iphone::GetLaunchScreenXib(), nullptr);
    EXPECT_STREQ(iphone::GetLaunchScreenXib(), "LaunchScreen");
    NSBundle::MainBundle().SetBundlePath(second.Path());
    EXPECT_STREQ(iphone::GetLaunchScreenXib(), "LaunchScreen");
}
