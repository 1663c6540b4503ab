/*
 * Exercises transforms, notifications, the main queue, version comparison, screens, the view tree,
 * rotation, window roots and PNG decoding. Small subclasses and lambdas record the calls they get,
 * and the tests compare those records whole, order included. The status bar orientation is shared
 * by the process and gives a new controller its starting orientation, so the rotation tests set it
 * to 1 before they create one. The PNG test writes its input through libpng, so the expected
 * pixels don't depend on the decoder being tested.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/CoreGraphics.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Image.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"

namespace
{
// Compares the six components with an absolute tolerance, which suits the small values used here.
// Exact equality would fail, because the cosine of a float near pi / 2 is a tiny number and not 0.
bool Near(const CGAffineTransform& a, const CGAffineTransform& b)
{
    const float eps = 1e-5f;
    return std::fabs(a.a - b.a) < eps && std::fabs(a.b - b.b) < eps && std::fabs(a.c - b.c) < eps && std::fabs(a.d - b.d) < eps &&
           std::fabs(a.tx - b.tx) < eps && std::fabs(a.ty - b.ty) < eps;
}

TEST(CoreGraphics, ConcatAppliesFirstThenSecondAndInvertUndoes)
{
    const CGAffineTransform quarter = CGAffineTransformMakeRotation(3.14159265f / 2);
    // A quarter turn takes (1, 0) to (0, 1): a and d are the cosine, b is the sine and c its
    // negative.
    EXPECT_TRUE(Near(quarter, CGAffineTransform{0, 1, -1, 0, 0, 0}));
    EXPECT_TRUE(Near(CGAffineTransformConcat(quarter, quarter), CGAffineTransformMakeRotation(3.14159265f)));
    const CGAffineTransform moved{2, 0, 0, 4, 10, -6};
    // The inverse scales by 0.5 and 0.25 and moves by (-5, 1.5). The point (1, 1) goes to (12, -2)
    // and comes back as (12 * 0.5 - 5, -2 * 0.25 + 1.5) = (1, 1).
    EXPECT_TRUE(Near(CGAffineTransformConcat(moved, CGAffineTransformInvert(moved)), CGAffineTransformIdentity));
    // The determinant is 1 * 4 - 2 * 2 = 0, so there is no inverse, and the input comes back
    // unchanged.
    const CGAffineTransform singular{1, 2, 2, 4, 0, 0};
    EXPECT_EQ(CGAffineTransformInvert(singular), singular);
}

TEST(NSNotificationCenter, DeliversByNameAndSenderInRegistrationOrderAndSurvivesRemovalDuringPost)
{
    NSNotificationCenter center;
    std::vector<std::string> log;
    // Only the addresses matter: a and b identify observers, sender and other identify posting
    // objects.
    int a = 0, b = 0, sender = 0, other = 0;
    center.AddObserver(&a, "N", nullptr, [&](const NSNotification& n) {
        log.push_back(n.object == &sender ? "a" : "a(other)");
        center.RemoveObserver(&b); // b must not run in this post any more
    });
    center.AddObserver(&b, "N", nullptr, [&](const NSNotification&) { log.push_back("b"); });
    // The same observer is registered a second time for one sender only, so the first post, which
    // comes from sender, must pass it by.
    center.AddObserver(&a, "N", &other, [&](const NSNotification&) { log.push_back("a-other"); });
    center.AddObserver(&a, "M", nullptr, [&](const NSNotification&) { log.push_back("m"); });
    center.Post("N", &sender);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    // This post matches both registrations of a under N, which run in the order they were added.
    // The callback removes b again, which must do no harm.
    center.Post("N", &other);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a(other)", "a-other"}));
    // Removal by name takes both N registrations of this observer, the one with a sender included,
    // and leaves M alone.
    center.RemoveObserver(&a, "N");
    EXPECT_EQ(center.ObserverCount("N"), 0u);
    EXPECT_EQ(center.ObserverCount("M"), 1u);
}

TEST(MainQueue, RunsQueuedBlocksInOrderAndDefersBlocksQueuedWhileRunning)
{
    std::vector<int> order;
    // The inner block is queued while the pass runs and waits for the next one, so the first pass
    // reports 2 and leaves 1 pending. Without that rule a block that queues itself again would
    // keep a pass from ending. The blocks hold order by reference, so both passes have to run
    // before the test returns.
    DispatchAsyncMain([&] {
        order.push_back(1);
        DispatchAsyncMain([&] { order.push_back(3); });
    });
    DispatchAsyncMain([&] { order.push_back(2); });
    EXPECT_EQ(RunMainQueueOnce(), 2);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(PendingMainQueueBlocks(), 1);
    EXPECT_EQ(RunMainQueueOnce(), 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(UIDevice, ComparesSystemVersionsNumerically)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    // Comparing as text would put 10.0 before 8.2. Missing parts count as zero, so 8.2 equals
    // 8.2.0 and 7.0 equals 7, while an empty version is below 6.0.
    const Case cases[] = {
        {"8.1.3", "8.1", 1}, {"8.1.3", "8.2", -1}, {"10.0", "8.2", 1}, {"8.2", "8.2.0", 0}, {"7.0", "7", 0}, {"", "6.0", -1}, {"6.1", "6.0", 1},
    };
    for (const Case& c : cases)
    {
        const int r = CompareSystemVersions(c.a, c.b);
        // Reduces the result to -1, 0 or 1, because only its sign is checked: a result of 5
        // becomes 1 - 0 = 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(UIScreen, MainScreenComesFromTheProfileAndExternalScreensPostConnectAndDisconnect)
{
    // Installs the default profile, so the sizes below don't depend on earlier tests: 320 x 568
    // points at scale 2 give a mode of 640 x 1136 pixels.
    SetDeviceProfile(DeviceProfile());
    UIScreen* main = UIScreen::MainScreen();
    EXPECT_EQ(main->Bounds().size, (CGSize{320, 568}));
    EXPECT_EQ(main->Scale(), 2.0f);
    EXPECT_EQ(main->PreferredMode().size, (CGSize{640, 1136}));

    std::vector<std::string> log;
    int observer = 0;
    NSNotificationCenter::DefaultCenter().AddObserver(&observer, UIScreenDidConnectNotification, nullptr,
                                                      [&](const NSNotification& n) { log.push_back(n.object ? "connect" : "?"); });
    NSNotificationCenter::DefaultCenter().AddObserver(&observer, UIScreenDidDisconnectNotification, nullptr,
                                                      [&](const NSNotification&) { log.push_back("disconnect"); });
    UIScreenDescription tv;
    tv.points = CGSize{1920, 1080};
    auto screen = std::make_shared<UIScreen>(tv);
    // The weak pointer watches the screen without owning it. The shared pointer is moved into
    // Attach, so no reference remains in the test that could hide a leak after Detach.
    std::weak_ptr<UIScreen> weak = screen;
    UIScreen::Attach(std::move(screen));
    ASSERT_EQ(UIScreen::Screens().size(), 2u);
    // The main screen stays at index 0, and the attached one follows it.
    UIScreen::Detach(UIScreen::Screens()[1]);
    EXPECT_EQ(UIScreen::Screens().size(), 1u);
    EXPECT_TRUE(weak.expired()) << "the list held the only reference";
    EXPECT_EQ(log, (std::vector<std::string>{"connect", "disconnect"}));
    // The default center outlives this test, and the callbacks refer to its local log; left
    // registered, they would write to a destroyed vector at the next screen change.
    NSNotificationCenter::DefaultCenter().RemoveObserver(&observer);
}

TEST(UIView, HierarchyKeepsOrderAndLayoutRunsOnlyWhenRequested)
{
    struct Counting : UIView
    {
        int layouts = 0;
        void LayoutSubviews() override { ++layouts; }
    };
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 100, 200));
    auto a = std::make_shared<Counting>();
    auto b = std::make_shared<UIView>();
    root->AddSubview(a);
    root->AddSubview(b);
    // Subviews are kept from back to front, so bringing a to the front moves it from first to
    // last.
    root->BringSubviewToFront(a.get());
    ASSERT_EQ(root->Subviews().size(), 2u);
    EXPECT_EQ(root->Subviews().back().get(), a.get());
    root->LayoutIfNeeded();
    // The first call lays out a, which is pending since its creation; the second finds nothing
    // pending and must not count.
    root->LayoutIfNeeded();
    EXPECT_EQ(a->layouts, 1);
    // New bounds mark a for layout again, and the request made on root reaches it down the tree.
    a->SetBounds(CGRectMake(0, 0, 5, 5));
    root->LayoutIfNeeded();
    EXPECT_EQ(a->layouts, 2);
    a->RemoveFromSuperview();
    EXPECT_EQ(a->Superview(), nullptr);
    EXPECT_EQ(root->Subviews().size(), 1u);
    EXPECT_EQ(root->Frame(), CGRectMake(0, 0, 100, 200));
}

TEST(UIView, TheRecursiveDescriptionNamesEachViewsClassAndFrameByDepth)
{
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    auto child = std::make_shared<UIView>(CGRectMake(10, 20, 30.5F, 40));
    window->AddSubview(child);
    // A window nested as an ordinary view shows that the printed class is that of the object
    // itself and not of the pointer's type. Each level adds two spaces, and the fraction in 30.5
    // is kept while whole numbers print without one.
    child->AddSubview(std::make_shared<UIWindow>(CGRectMake(1, 2, 3, 4)));
    window->AddSubview(std::make_shared<UIView>());
    EXPECT_EQ(window->RecursiveDescription(), "UIWindow (0 0; 320 568)\n"
                                              "  UIView (10 20; 30.5 40)\n"
                                              "    UIWindow (1 2; 3 4)\n"
                                              "  UIView (0 0; 0 0)\n");
}

TEST(UIViewController, RotatesOnlyToSupportedOrientationsSwappingTheViewOnQuarterTurns)
{
    struct Landscape : UIViewController
    {
        std::vector<std::string> log;
        // The mask has one bit for each orientation, 1 << o, so 8 | 16 allows 3 and 4.
        unsigned SupportedInterfaceOrientations() override { return 8 | 16; }
        void WillRotateToInterfaceOrientation(int o, double) override { log.push_back("will " + std::to_string(o)); }
        void DidRotateFromInterfaceOrientation(int o) override { log.push_back("did " + std::to_string(o)); }
    };
    UIApplication::SharedApplication().SetStatusBarOrientation(1);
    Landscape controller;
    EXPECT_EQ(controller.InterfaceOrientation(), 1);
    controller.SetView(std::make_shared<UIView>(CGRectMake(0, 0, 320, 480)));
    // 1 << 2 is 4, which is not in the mask of 24; the refused turn must also leave the log
    // without an entry.
    EXPECT_FALSE(controller.RotateTo(2));
    EXPECT_TRUE(controller.RotateTo(3));
    // Going from 1 to 3 is a quarter turn and swaps 320 x 480. Going from 3 to 4 is a half turn,
    // so the size stays.
    EXPECT_EQ(controller.View()->Bounds().size, (CGSize{480, 320}));
    EXPECT_TRUE(controller.RotateTo(4));
    EXPECT_EQ(controller.View()->Bounds().size, (CGSize{480, 320}));
    // The first callback gets the new orientation and the second gets the one left behind.
    EXPECT_EQ(controller.log, (std::vector<std::string>{"will 3", "did 1", "will 4", "did 3"}));
}

// The interface the key window's root turned is where the next controller starts; a rotation of
// any other controller leaves the status bar alone.
TEST(UIViewController, TheKeyWindowsRootTurnsTheStatusBarWithIt)
{
    const struct
    {
        bool keyRoot;
        int statusBar;
    } cases[] = {{true, 3}, {false, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keyRoot);
        // Reset for each case, since the first one leaves the shared orientation at 3.
        UIApplication::SharedApplication().SetStatusBarOrientation(1);
        UIWindow window(CGRectMake(0, 0, 320, 480));
        // The window is key in both cases, so the only difference is whether the turned controller
        // is its root.
        window.MakeKeyAndVisible();
        auto root = std::make_shared<UIViewController>();
        if (c.keyRoot)
            window.SetRootViewController(root);
        ASSERT_TRUE(root->RotateTo(3));
        EXPECT_EQ(UIApplication::SharedApplication().StatusBarOrientation(), c.statusBar);
        // A controller created after the turn takes its orientation from the status bar.
        EXPECT_EQ(UIViewController().InterfaceOrientation(), c.statusBar);
    }
    // Puts the shared orientation back for tests that run later.
    UIApplication::SharedApplication().SetStatusBarOrientation(1);
}

TEST(UIWindow, RootControllerSwapRunsAppearanceAndAdoptsASupportedOrientation)
{
    // The callbacks follow log without a check, so log and name have to be set before the
    // controller becomes a window's root. The default mask of 30 is 2 + 4 + 8 + 16, orientations 1
    // to 4.
    struct Recording : UIViewController
    {
        std::vector<std::string>* log;
        const char* name;
        unsigned mask = 30;
        unsigned SupportedInterfaceOrientations() override { return mask; }
        void ViewWillAppear(bool) override { log->push_back(std::string(name) + " will appear"); }
        void ViewDidAppear(bool) override { log->push_back(std::string(name) + " did appear"); }
        void ViewWillDisappear(bool) override { log->push_back(std::string(name) + " will disappear"); }
        void ViewDidDisappear(bool) override { log->push_back(std::string(name) + " did disappear"); }
    };
    UIApplication::SharedApplication().SetStatusBarOrientation(1);
    std::vector<std::string> log;
    auto first = std::make_shared<Recording>();
    first->log = &log;
    first->name = "first";
    auto second = std::make_shared<Recording>();
    second->log = &log;
    second->name = "second";
    // 16 is 1 << 4, so only orientation 4 is allowed. The window starts in 1, which forces a turn
    // when this controller becomes root.
    second->mask = 16;
    // An upright view of known size, so the forced turn shows as 568 x 320.
    second->SetView(std::make_shared<UIView>(CGRectMake(0, 0, 320, 568)));
    UIWindow window(CGRectMake(0, 0, 320, 568));
    window.SetRootViewController(first);
    window.SetRootViewController(second);
    // The old root is told before the new one in both halves of the swap, and each will call comes
    // before either did call.
    EXPECT_EQ(log, (std::vector<std::string>{"first will appear", "first did appear", "first will disappear", "second will appear",
                                             "first did disappear", "second did appear"}));
    EXPECT_EQ(second->InterfaceOrientation(), 4);
    EXPECT_EQ(second->View()->Bounds().size, (CGSize{568, 320}));
    EXPECT_EQ(UIApplication::SharedApplication().StatusBarOrientation(), 4);
}

// Writes 8-bit rows from top to bottom without padding, so data has to hold width * height *
// channels bytes. A failed open returns from this helper alone, because the assertion can't end
// the calling test.
void WritePNG(const std::string& path, int width, int height, png_byte colorType, const std::vector<uint8_t>& data)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Any colour type other than RGB is taken to have four channels.
    const int channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    // Row y starts at y * width * channels; for the 2 x 2 RGB picture row 1 starts at byte 6.
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(data.data() + size_t(y) * width * channels));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(file);
}

TEST(UIImage, DecodesPNGToRGBAAndRefusesMissingOrDamagedFiles)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("uikit-png-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string rgb = (dir / "rgb.png").string();
    WritePNG(rgb, 2, 2, PNG_COLOR_TYPE_RGB, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30});
    auto image = UIImage::ImageWithContentsOfFile(rgb);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 2);
    EXPECT_EQ(image->Height(), 2);
    // Twelve RGB bytes become sixteen, with an alpha of 255 after each three.
    EXPECT_EQ(image->Pixels(), (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255}));

    EXPECT_EQ(UIImage::ImageWithContentsOfFile((dir / "missing.png").string()), nullptr);
    // A truncated file: the decoder's error path must release everything (ASan) and answer null.
    const std::string cut = (dir / "cut.png").string();
    std::filesystem::copy_file(rgb, cut);
    // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the last 8 bytes of the
    // image data chunk. The header stays readable, so the failure comes after decoding has begun.
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 20);
    EXPECT_EQ(UIImage::ImageWithContentsOfFile(cut), nullptr);
    const std::string text = (dir / "text.png").string();
    FILE* f = fopen(text.c_str(), "wb");
    // Nine bytes, long enough to be compared with the 8-byte PNG signature, so the refusal comes
    // from the content and not from a short read.
    fputs("not a png", f);
    fclose(f);
    EXPECT_EQ(UIImage::ImageWithContentsOfFile(text), nullptr);
    std::filesystem::remove_all(dir);
}
} // namespace
