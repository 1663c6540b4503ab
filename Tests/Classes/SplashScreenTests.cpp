/*
 * Checks which launch image or interface file the splash screen picks, how it reacts to
 * orientation, and how it and the activity indicator appear and go. Each test describes a device
 * in the fixture's profile where the default will not do, then calls Show, which writes the
 * property list, launches the app and puts the splash up. The results are read through the
 * splash's singleton instances, so a splash has to be shown before they are used.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <fstream>
#include "Classes/UI/SplashScreen.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/Window.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/Support/RecordingEngine.h"

namespace
{
using QuarnTest::Engine;

class Splash : public QuarnTest::ShellFixture
{
protected:
    // Builds the property list from a space-separated list of orientation suffixes. The list and
    // the status bar orientation are in place before the launch and the splash, which are tested
    // against them. The assertion at the end leaves only this helper on failure, not the calling
    // test.
    void Show(const std::string& orientations, int statusBarOrientation = 1)
    {
        std::string body = "<key>UISupportedInterfaceOrientations</key><array>";
        // For "Portrait LandscapeLeft" the first pass finds the space at 8, takes "Portrait" and
        // moves start to 9. The second finds no space, so substr takes the rest and start becomes
        // the size, which ends the loop. An empty string yields an empty array.
        for (size_t start = 0; start < orientations.size();)
        {
            const size_t end = orientations.find(' ', start);
            body += "<string>UIInterfaceOrientation" + orientations.substr(start, end - start) + "</string>";
            start = end == std::string::npos ? orientations.size() : end + 1;
        }
        WriteInfoPlist(body + "</array>");
        UIApplication::SharedApplication().SetStatusBarOrientation(statusBarOrientation);
        Launch(3, false);
        ShowSplashScreen(app._window);
        ASSERT_NE(SplashScreen::Instance(), nullptr);
    }
};

TEST_F(Splash, LaunchImageNamesFollowDeviceScreenSystemAndOrientation)
{
    struct Case
    {
        const char* model;
        UIUserInterfaceIdiom idiom;
        float width, height, scale;
        const char* version;
        const char* orientations;
        int statusBar;
        const char* name;
    };
    // Rows that differ in one input show what that input decides. The two 414x736 rows differ only
    // in the status bar orientation: 3 gives "Landscape" and 1 gives "Portrait". The two 375x667
    // rows have scales 3 and 2 but both expect "@2x". The 6.1 rows carry no "-700" part.
    const Case cases[] = {
        {"iPhone5,1", UIUserInterfaceIdiomPhone, 320, 568, 2, "8.2", "Portrait", 1, "LaunchImage-700-568h@2x"},
        {"iPad4,1", UIUserInterfaceIdiomPad, 768, 1024, 2, "8.2", "Portrait LandscapeLeft", 1, "LaunchImage-700-Portrait@2x~ipad"},
        {"iPhone7,1", UIUserInterfaceIdiomPhone, 414, 736, 3, "8.2", "Portrait LandscapeRight", 3, "LaunchImage-800-Landscape-736h@3x"},
        {"iPhone7,2", UIUserInterfaceIdiomPhone, 375, 667, 3, "8.2", "Portrait", 1, "LaunchImage-800-667h@2x"}, // display zoom
        {"iPhone3,1", UIUserInterfaceIdiomPhone, 320, 480, 2, "6.1", "Portrait", 1, "LaunchImage@2x"},
        {"iPad2,1", UIUserInterfaceIdiomPad, 768, 1024, 1, "6.1", "LandscapeLeft", 4, "LaunchImage-Landscape~ipad"},
        // A pad's scale above 2 counts as 2.
        {"iPad5,3", UIUserInterfaceIdiomPad, 768, 1024, 3, "8.2", "Portrait", 1, "LaunchImage-700-Portrait@2x~ipad"},
        {"iPhone7,1", UIUserInterfaceIdiomPhone, 414, 736, 3, "8.2", "Portrait LandscapeRight", 1, "LaunchImage-800-Portrait-736h@3x"},
        {"iPhone7,2", UIUserInterfaceIdiomPhone, 375, 667, 2, "8.2", "Portrait", 1, "LaunchImage-800-667h@2x"},
        {"iPod5,1", UIUserInterfaceIdiomPhone, 320, 480, 1, "7.1", "Portrait", 1, "LaunchImage-700"},
    };
    for (const Case& c : cases)
    {
        profile.model = c.model;
        profile.idiom = c.idiom;
        profile.screenWidth = c.width;
        profile.screenHeight = c.height;
        profile.screenScale = profile.nativeScale = c.scale;
        profile.systemVersion = c.version;
        Show(c.orientations, c.statusBar);
        EXPECT_EQ(SplashScreen::Instance()->ImageName(), c.name) << c.model;
        // The fixture is taken down and set up by hand so that the next row launches afresh. The
        // framework's own SetUp pairs with the first of these calls, and its own TearDown with the
        // last SetUp.
        TearDown();
        SetUp();
    }
}

TEST_F(Splash, ARotatingSplashNamesTheOrientationTheApplicationSupports)
{
    struct Case
    {
        const char* orientations;
        int orientation;
        const char* name;
    };
    // The numbers are UIInterfaceOrientation values: 1 portrait, 2 upside down, 3 landscape right,
    // 4 landscape left. In the first row 2 is not listed, but "Portrait" is, so the portrait name
    // is expected. In the last row 1 is not listed and no portrait is either, so the landscape
    // name is.
    const Case cases[] = {
        {"Portrait LandscapeLeft", 2, "LaunchImage-700-Portrait@2x~ipad"},
        {"Portrait LandscapeLeft", 4, "LaunchImage-700-Landscape@2x~ipad"},
        // An orientation the application lacks: portrait when it has one, else landscape.
        {"Portrait", 3, "LaunchImage-700-Portrait@2x~ipad"},
        {"PortraitUpsideDown", 4, "LaunchImage-700-Portrait@2x~ipad"},
        {"LandscapeLeft LandscapeRight", 1, "LaunchImage-700-Landscape@2x~ipad"},
    };
    for (const Case& c : cases)
    {
        // The profile is filled in again on each pass, because SetUp has run since the previous
        // row.
        profile.idiom = UIUserInterfaceIdiomPad;
        profile.screenWidth = 768;
        profile.screenHeight = 1024;
        profile.screenScale = profile.nativeScale = 2;
        profile.systemVersion = "8.2";
        Show(c.orientations, 1);
        // Show starts every row with the status bar in portrait, so a landscape name can come only
        // from the supported list or from this update.
        SplashScreen::Instance()->UpdateOrientation(c.orientation);
        EXPECT_EQ(SplashScreen::Instance()->ImageName(), c.name) << c.orientations << " " << c.orientation;
        TearDown();
        SetUp();
    }
}

TEST_F(Splash, APhoneAppListingOnlyLandscapesKeepsItsSplashUprightInPortrait)
{
    Show("LandscapeLeft LandscapeRight", 3);
    SplashScreen* splash = SplashScreen::Instance();
    EXPECT_EQ(splash->ImageName(), "LaunchImage-700-568h@2x") << "no orientation suffix on a phone";
    // The flags are bits shifted by the orientation value: 8 is 1 << 3 for landscape right and 16
    // is 1 << 4 for landscape left.
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), 8u | 16u) << "landscape flags kept";
    EXPECT_EQ(splash->Bounds().size, (CGSize{568, 320})) << "turned from the landscape interface back to portrait";
    EXPECT_EQ(app._window->RootViewController(), SplashScreenController::Instance());
}

TEST_F(Splash, TheLaunchImageIsLoadedFromTheBundleWhenPresent)
{
    Show("Portrait");
    EXPECT_EQ(SplashScreen::Instance()->ImageView()->Image(), nullptr) << "a missing image leaves the view empty";
    // The first splash is taken down before the file is written, so the second one is created with
    // the image already in the bundle.
    HideSplashScreen();
    {
        // A 1x1 white image.
        FILE* file = fopen((bundleFolder + "/LaunchImage-700-568h@2x.png").c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_set_IHDR(png, info, 1, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // One row of one RGB pixel at 8 bits per channel takes three bytes.
        png_byte row[3] = {255, 255, 255};
        png_write_row(png, row);
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        // Closing flushes the file, so the image is complete before the splash below tries to load
        // it.
        fclose(file);
    }
    ShowSplashScreen(app._window);
    ASSERT_NE(SplashScreen::Instance()->ImageView()->Image(), nullptr);
    EXPECT_GT(SplashScreen::Instance()->ImageView()->Image()->Width(), 0);
}

TEST_F(Splash, AnInterfaceFileReplacesTheImageOnPhonesFromSystem8)
{
    Engine().launchScreenXib = "LaunchScreen";
    WriteInfoPlist("");
    // A single byte is enough for the interface view to appear, so the test rests on the file
    // being there and not on what it holds.
    std::ofstream(bundleFolder + "/LaunchScreen.nib") << "x";
    Show("Portrait");
    EXPECT_NE(SplashScreen::Instance()->XibView(), nullptr);
    EXPECT_EQ(SplashScreen::Instance()->ImageView(), nullptr);
}

TEST_F(Splash, TheIndicatorNeedsAStyleAndHidingTwiceIsHarmless)
{
    Show("Portrait");
    // A style of -1 means no indicator, while 0 is a real style and creates one.
    ShowActivityIndicator(SplashScreen::Instance(), -1);
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    ShowActivityIndicator(SplashScreen::Instance(), 0);
    ASSERT_NE(ActivityIndicator::Instance(), nullptr);
    ActivityIndicator::Instance()->SetNeedsLayout();
    // Forces the pending layout now instead of at a later run loop pass. The centre checked next
    // is half of the 320x568 screen: 160 and 284.
    SplashScreen::Instance()->LayoutIfNeeded();
    EXPECT_EQ(ActivityIndicator::Instance()->Center(), (CGPoint{160, 284}));
    HideActivityIndicator();
    HideActivityIndicator();
    HideSplashScreen();
    HideSplashScreen();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance(), nullptr);
}
} // namespace
