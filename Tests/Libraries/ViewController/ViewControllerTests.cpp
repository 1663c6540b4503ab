// The share sheet: its items in order, and where it shows by device idiom and system version.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <png.h>

#include "Libraries/ViewController/ViewController.h"
#include "Platform/UIKit/ActivityViewController.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Image.h"
#include "Platform/UIKit/Window.h"

namespace
{
// A 4 x 2 grey PNG.
void WriteGreyPNG(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, 4, 2, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_byte row[12];
    std::fill(std::begin(row), std::end(row), png_byte(128));
    for (int y = 0; y < 2; ++y)
        png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

class ShareSheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = std::filesystem::temp_directory_path() / ("share-sheet-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_Folder);
        m_Image = (m_Folder / "capture.png").string();
        WriteGreyPNG(m_Image);
        m_Window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
        m_Window->SetRootViewController(std::make_shared<UIViewController>());
        m_Window->MakeKeyAndVisible();
    }
    void TearDown() override
    {
        UIPopoverController::DismissAll();
        m_Window.reset();
        SetDeviceProfile(DeviceProfile());
        std::filesystem::remove_all(m_Folder);
    }
    UIViewController* Root() const { return m_Window->RootViewController(); }
    static UIActivityViewController* Shown()
    {
        if (auto* modal = dynamic_cast<UIActivityViewController*>(UIWindow::KeyWindow()->RootViewController()->ModalViewController()))
            return modal;
        const auto& popovers = UIPopoverController::VisiblePopovers();
        return popovers.empty() ? nullptr : dynamic_cast<UIActivityViewController*>(popovers.back()->ContentViewController());
    }

    std::filesystem::path m_Folder;
    std::string m_Image;
    std::shared_ptr<UIWindow> m_Window;
};

DeviceProfile Profile(UIUserInterfaceIdiom idiom, const char* version, bool reportsIdiom = true)
{
    DeviceProfile profile;
    profile.idiom = idiom;
    profile.reportsIdiom = reportsIdiom;
    profile.systemVersion = version;
    if (idiom == UIUserInterfaceIdiomPad)
    {
        profile.screenWidth = 768;
        profile.screenHeight = 1024;
    }
    return profile;
}

TEST_F(ShareSheet, TheTextComesFirstThenTheImageInAPopoverOnlyOnPadsBelowSeven)
{
    const struct
    {
        DeviceProfile profile;
        bool popover;
    } cases[] = {
        {Profile(UIUserInterfaceIdiomPhone, "8.2"), false}, {Profile(UIUserInterfaceIdiomPhone, "6.1"), false},
        {Profile(UIUserInterfaceIdiomPad, "6.1"), true},    {Profile(UIUserInterfaceIdiomPad, "6.1.3"), true},
        {Profile(UIUserInterfaceIdiomPad, "7.0"), false},   {Profile(UIUserInterfaceIdiomPad, "10.0"), false},
        {Profile(UIUserInterfaceIdiomPad, "6.1", false), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.profile.systemVersion + (c.profile.idiom == UIUserInterfaceIdiomPad ? " pad" : " phone"));
        SetDeviceProfile(c.profile);
        // Nothing draws the sheet: it shows on the device's console, one line whatever the text holds.
        testing::internal::CaptureStdout();
        sampleMethod(m_Image.c_str(), "I scored 3\nhttps://store.example/app");
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "UIKit: the share sheet shows \"I scored 3\\nhttps://store.example/app\", the image " + m_Image + "\n");
        UIActivityViewController* sheet = Shown();
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->ActivityItems().size(), 2U);
        EXPECT_EQ(sheet->ActivityItems()[0].kind, UIActivityItemKind::Text);
        EXPECT_EQ(sheet->ActivityItems()[0].text, "I scored 3\nhttps://store.example/app");
        EXPECT_EQ(sheet->ActivityItems()[1].kind, UIActivityItemKind::Image);
        ASSERT_NE(sheet->ActivityItems()[1].image, nullptr);
        EXPECT_EQ(sheet->ActivityItems()[1].image->Width(), 4);
        EXPECT_EQ(UIPopoverController::VisiblePopovers().size(), c.popover ? 1U : 0U);
        EXPECT_EQ(Root()->ModalViewController() != nullptr, !c.popover);
        if (c.popover)
        {
            const UIPopoverController& popover = *UIPopoverController::VisiblePopovers().back();
            EXPECT_EQ(popover.AnchorRect(), CGRectMake(384, 256, 0, 0)) << "half the width, a quarter of the height";
            EXPECT_EQ(popover.PermittedArrowDirections(), 15U);
            EXPECT_EQ(popover.PresentedInView(), Root()->View());
        }
        UIPopoverController::DismissAll();
        Root()->DismissModalViewController(false);
    }
}

TEST_F(ShareSheet, AnUnreadableImageLeavesTheTextAloneAndTheTextSheetTakesAPopoverWhereOffered)
{
    sampleMethod((m_Folder / "missing.png").string().c_str(), "text");
    ASSERT_NE(Shown(), nullptr);
    ASSERT_EQ(Shown()->ActivityItems().size(), 1U);
    EXPECT_EQ(Shown()->ActivityItems()[0].text, "text");
    Root()->DismissModalViewController(false);

    // The text-only sheet: a popover wherever the system offers one (8.0 on), phone or pad.
    for (const auto& [version, popover] : {std::pair{"8.0", true}, std::pair{"7.1", false}})
    {
        SCOPED_TRACE(version);
        SetDeviceProfile(Profile(UIUserInterfaceIdiomPhone, version));
        sampleTextMethod("only text");
        ASSERT_NE(Shown(), nullptr);
        EXPECT_EQ(Shown()->ActivityItems().size(), 1U);
        EXPECT_EQ(UIPopoverController::VisiblePopovers().size(), popover ? 1U : 0U);
        if (popover)
        {
            EXPECT_EQ(UIPopoverController::VisiblePopovers().back()->AnchorRect(), CGRectMake(160, 142, 0, 0));
        }
        UIPopoverController::DismissAll();
        Root()->DismissModalViewController(false);
    }
    // Without a key window there is nowhere to show it.
    m_Window.reset();
    sampleMethod(m_Image.c_str(), "text");
    EXPECT_TRUE(UIPopoverController::VisiblePopovers().empty());
}
} // namespace
