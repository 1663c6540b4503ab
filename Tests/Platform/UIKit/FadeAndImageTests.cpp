/*
 * Fades view alphas on a clock moved by hand, and decodes PNG and JPEG pictures from bytes in
 * memory. The fade tests share one nanosecond counter, which the fixture resets and installs as
 * the refresh clock; each step moves the counter and then updates the animations, so no test waits
 * for real time. The image tests encode a small picture first, then decode it under a given scale
 * and pixel limit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/DisplayLink.h"
#include "Platform/UIKit/Image.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/ViewAnimation.h"
#include "Tests/Support/ImageBytes.h"

namespace
{
uint64_t s_Now = 0;
// The second callback ignores its argument, so time moves only when a test adds to s_Now.
const RefreshClock kManualClock = {[] { return s_Now; }, [](uint64_t) {}};

class Fades : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Now = 1000000000ull;
        SetRefreshClock(&kManualClock);
    }
    void TearDown() override
    {
        // Clears fades that a failed test left running, so they can't reach the next test.
        ResetViewAnimations();
        SetRefreshClock(nullptr);
    }
    static void Advance(double seconds)
    {
        // The counter has to move before the update, which evaluates the fades at the new time;
        // 0.125 s adds 125000000.
        s_Now += uint64_t(seconds * 1e9);
        UpdateViewAnimations();
    }
};
} // namespace

TEST_F(Fades, AlphaMovesLinearlyOnTheRefreshClockThenCompletes)
{
    auto view = std::make_shared<UIView>();
    view->SetAlpha(0);
    int done = 0;
    AnimateViewAlpha(view, 1, 0.5, [&] { ++done; });
    EXPECT_EQ(view->Alpha(), 0.0f);
    Advance(0.125);
    EXPECT_FLOAT_EQ(view->Alpha(), 0.25f);
    Advance(0.25);
    EXPECT_FLOAT_EQ(view->Alpha(), 0.75f);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(RunningViewAnimationCount(), 1);
    // 0.125 + 0.25 + 0.2 = 0.575 s is past the 0.5 s duration, so the alpha must stop at exactly 1
    // and not run on to 1.15.
    Advance(0.2);
    EXPECT_EQ(view->Alpha(), 1.0f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(RunningViewAnimationCount(), 0);
    Advance(1);
    EXPECT_EQ(done, 1);
}

TEST_F(Fades, ANewFadeStartsWhereTheRunningOneStoodAndEndsIt)
{
    auto view = std::make_shared<UIView>();
    std::vector<std::string> order;
    AnimateViewAlpha(view, 0, 1, [&] { order.push_back("out"); });
    Advance(0.5);
    // Halfway through the first fade the alpha is 0.5. The old completion runs inside this call,
    // and 0.25 s of the new 0.5 s fade gives 0.5 + 0.5 * 0.5 = 0.75.
    AnimateViewAlpha(view, 1, 0.5, [&] { order.push_back("in"); });
    EXPECT_EQ(order, std::vector<std::string>{"out"});
    Advance(0.25);
    EXPECT_FLOAT_EQ(view->Alpha(), 0.75f);
    // No time at all: the value is set and the completion runs at once.
    AnimateViewAlpha(view, 0.2f, 0, [&] { order.push_back("now"); });
    EXPECT_EQ(view->Alpha(), 0.2f);
    EXPECT_EQ(order, (std::vector<std::string>{"out", "in", "now"}));
    EXPECT_EQ(RunningViewAnimationCount(), 0);
}

TEST(ImageFromBytes, DecodesPNGAndJPEGAtTheirScale)
{
    const std::string png = QuarnTest::EncodePNG(40, 10);
    // The limit of 400 equals 40 * 10, so a picture exactly at the limit is accepted. Scale 2
    // turns 40 x 10 pixels into 20 x 5 points.
    std::shared_ptr<UIImage> image = UIImage::ImageWithData(png.data(), png.size(), 2, 400);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 40);
    EXPECT_EQ(image->Height(), 10);
    EXPECT_EQ(image->Size(), (CGSize{20, 5}));
    // Byte offset of the pixel at x 33, y 7. Red holds x and green holds y, so swapped axes or a
    // wrong row length would show.
    const size_t at = (size_t(7) * 40 + 33) * 4;
    EXPECT_EQ(std::vector<uint8_t>(image->Pixels().begin() + at, image->Pixels().begin() + at + 4), (std::vector<uint8_t>{33, 7, 0x40, 0xFF}));
    EXPECT_EQ(image->WithScale(4)->Size(), (CGSize{10, 2.5f}));

    const std::string jpeg = QuarnTest::EncodeJPEG(64, 32);
    image = UIImage::ImageWithData(jpeg.data(), jpeg.size(), 1, 64 * 32);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Size(), (CGSize{64, 32}));
    const size_t p = (size_t(20) * 64 + 50) * 4;
    // JPEG is lossy, so colours get a tolerance; it carries no alpha, so that byte is exactly
    // 0xFF.
    EXPECT_NEAR(image->Pixels()[p + 0], 50, 6);
    EXPECT_NEAR(image->Pixels()[p + 1], 20, 6);
    EXPECT_EQ(image->Pixels()[p + 3], 0xFF);
}

TEST(ImageFromBytes, RefusesPicturesOverThePixelLimitAndDamagedBytes)
{
    const std::string png = QuarnTest::EncodePNG(40, 10);
    const std::string jpeg = QuarnTest::EncodeJPEG(64, 32);
    struct Case
    {
        const char* what;
        std::string bytes;
        size_t maxPixels;
    };
    // The damaged entries get the full pixel limit, so only their bytes can be the reason for the
    // refusal.
    const Case cases[] = {
        {"PNG one pixel over", png, 399},
        {"JPEG one pixel over", jpeg, 64 * 32 - 1},
        {"PNG cut short", png.substr(0, png.size() / 2), 400},
        {"JPEG cut short", jpeg.substr(0, 200), 64 * 32},
        {"PNG signature only", png.substr(0, 8), 400},
        {"text", "GIF89a and more", 400},
        {"nothing", "", 400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIImage::ImageWithData(c.bytes.data(), c.bytes.size(), 1, c.maxPixels), nullptr) << c.what;
    EXPECT_EQ(UIImage::ImageWithData(png.data(), png.size(), 0, 400), nullptr) << "no scale";
}
