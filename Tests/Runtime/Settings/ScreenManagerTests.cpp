/*
 * Checks the base screen manager alone, then a recording one installed as the engine's manager.
 * The fixture brings up the engine, installs the manager and fixes a 1024x768 windowed screen. The
 * tests then set pending requests or settings and compare the immediate changes the recorder
 * logged, the request fields left over and the orientation mask. Platform notifications are
 * counted through a running counter in the platform seam, so the tests compare differences. The
 * last test follows the blit texture past the manager's release.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Runtime/Settings/SettingsTestSupport.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/SettingsSeams.h"

using ::testing::ElementsAre;
// One logged immediate change: width, height, full screen, refresh rate, in the order the braced
// rows below fill it.
typedef RecordingScreenManager::Call Call;

namespace
{
class ScreenManagerTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        // The engine has to be up before the manager is made, and TearDown undoes the two in
        // reverse.
        EngineFixture::SetUp();
        InitScreenManager();
        m_Screen = GetRecordingScreenManager();
        // The expected values below rest on this start: a full-screen change without a size is
        // logged as 1024x768.
        m_Screen->SetScreen(1024, 768, false);
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        EngineFixture::TearDown();
    }

    // Writes the fields directly instead of going through RequestResolution, so a row can hold
    // partial or odd requests, such as width -1 with height 600, or a full-screen value of 2.
    void SetPending(int width, int height, int fullScreen, int refreshRate)
    {
        m_Screen->m_RequestedWidth = width;
        m_Screen->m_RequestedHeight = height;
        m_Screen->m_RequestedFullscreen = fullScreen;
        m_Screen->m_RequestedRefreshRate = refreshRate;
    }

    // Borrowed: the fixture fetches it anew in SetUp and does not delete it.
    RecordingScreenManager* m_Screen = nullptr;
};
}

// Runs without the fixture, so no manager is installed; making a local ScreenManager does not
// install it either, hence the null pointer.
TEST(ScreenManager, BaseAnswers)
{
    ScreenManager screen;
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    // -1 means nothing is pending. Full screen needs it as a third state beside 0 and 1, which is
    // why that field is an int.
    EXPECT_EQ(screen.m_RequestedWidth, -1);
    EXPECT_EQ(screen.m_RequestedHeight, -1);
    EXPECT_EQ(screen.m_RequestedFullscreen, -1);
    EXPECT_EQ(screen.m_RequestedRefreshRate, -1);
    EXPECT_EQ(screen.GetScreenOrientation(), kPortrait);
    EXPECT_EQ(screen.GetRequestedOrientation(), 0);
    EXPECT_EQ(screen.GetEnabledOrientations(), 0);
    EXPECT_TRUE(screen.GetAllowCursorLock());
    EXPECT_FALSE(screen.GetCursorInsideWindow());
    EXPECT_TRUE(screen.GetShowCursor());
    EXPECT_FALSE(screen.GetLockCursor());
    EXPECT_EQ(screen.GetScreenTimeout(), -1);
    EXPECT_EQ(screen.GetDPI(), 0.0f);
    EXPECT_FALSE(screen.IsStereoscopic() || screen.IsMultiDisplayEnabled() || screen.IsFullScreen());
    EXPECT_TRUE(screen.GetResolutions(0, false).empty());

    // Float sizes are rounded, not truncated: 639.5 gives 640 and 1135.4 gives 1135.
    screen.SetupScreenManagerEditor(639.5f, 1135.4f);
    const Resolution current = screen.GetCurrentResolution();
    EXPECT_EQ(current.width, 640);
    EXPECT_EQ(current.height, 1135);
    EXPECT_EQ(current.refreshRate, 0);

    screen.RequestResolution(320, 480, true, 60);
    EXPECT_EQ(screen.m_RequestedFullscreen, 1);
    EXPECT_TRUE(screen.SetRequestedResolution());
    EXPECT_EQ(screen.GetWidth(), 640) << "the base class changes nothing itself";
    screen.RequestOrientation(kAutoRotation);
    EXPECT_EQ(screen.GetRequestedOrientation(), kAutoRotation);
    screen.SetCursorInsideWindow(true);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    screen.SetAllowCursorLock(false);
    EXPECT_FALSE(screen.GetAllowCursorLock());
}

// Applying a pending request between frames.
TEST_F(ScreenManagerTest, SetRequestedResolution)
{
    // A row holds the four pending values, the expected return value, the changes logged, and what
    // is still pending afterwards.
    struct Case
    {
        const char* what;
        int width, height, fullScreen, refreshRate;
        bool applied;
        std::vector<Call> immediate;
        int pendingWidth, pendingHeight, pendingFullScreen, pendingRefreshRate;
    };
    // A size counts only when width and height are both set; then all four fields are consumed.
    // With width -1, height 600, full screen 1 and rate 60, just the mode changes, at the current
    // 1024x768 with rate 0, and 600 and 60 stay pending. Later rows still expect 1024x768
    // windowed, so a logged change must not alter the recorder's current screen.
    const Case cases[] = {
        {"nothing pending", -1, -1, -1, -1, false, {}, -1, -1, -1, -1},
        {"size with full screen", 800, 600, 1, 30, true, {{800, 600, true, 30}}, -1, -1, -1, -1},
        {"size, windowed", 800, 600, 0, 60, true, {{800, 600, false, 60}}, -1, -1, -1, -1},
        {"size with full screen 2 is windowed", 800, 600, 2, 60, true, {{800, 600, false, 60}}, -1, -1, -1, -1},
        {"size without full-screen value", 800, 600, -1, 60, true, {{800, 600, false, 60}}, -1, -1, -1, -1},
        {"width -1: only the full-screen change", -1, 600, 1, 60, true, {{1024, 768, true, 0}}, -1, 600, -1, 60},
        {"height -1: only the full-screen change", 800, -1, 1, 60, true, {{1024, 768, true, 0}}, 800, -1, -1, 60},
        {"full screen unchanged: consumed, nothing set", -1, -1, 0, -1, true, {}, -1, -1, -1, -1},
    };
    for (const Case& c : cases)
    {
        // The log grows across calls; without clearing, a row would also see the changes of
        // earlier rows.
        m_Screen->immediateChanges.clear();
        // Overwrites all four fields, so values a row leaves pending do not leak into the next
        // one.
        SetPending(c.width, c.height, c.fullScreen, c.refreshRate);
        EXPECT_EQ(m_Screen->SetRequestedResolution(), c.applied) << c.what;
        EXPECT_EQ(m_Screen->immediateChanges, c.immediate) << c.what;
        EXPECT_EQ(m_Screen->m_RequestedWidth, c.pendingWidth) << c.what;
        EXPECT_EQ(m_Screen->m_RequestedHeight, c.pendingHeight) << c.what;
        EXPECT_EQ(m_Screen->m_RequestedFullscreen, c.pendingFullScreen) << c.what;
        EXPECT_EQ(m_Screen->m_RequestedRefreshRate, c.pendingRefreshRate) << c.what;
    }
}

TEST_F(ScreenManagerTest, EnableOrientationsFromPlayerSettings)
{
    // Placed in its context slot so that the manager reads these settings; the reference lets each
    // row change them.
    PlayerSettings& settings = NewManagerInSlot<PlayerSettings>(kPlayerSettings);
    struct Case
    {
        bool portrait, upsideDown, landscapeRight, landscapeLeft;
        int bits;
    };
    // Index 2 (landscape right) is bit 8, index 3 (landscape left) bit 4.
    const Case cases[] = {
        {true, false, false, false, 1},
        {false, true, false, false, 2},
        {false, false, true, false, 8},
        {false, false, false, true, 4},
        {true, true, true, true, 15},
        {false, false, false, false, 0},
    };
    // The mask survives from row to row, so clearing is tested too: the second row goes from 1 to
    // 2, the last from 15 to 0.
    for (const Case& c : cases)
    {
        settings.allowedAutorotateToPortrait = c.portrait;
        settings.allowedAutorotateToPortraitUpsideDown = c.upsideDown;
        settings.allowedAutorotateToLandscapeRight = c.landscapeRight;
        settings.allowedAutorotateToLandscapeLeft = c.landscapeLeft;
        const int before = GetPlatformSeam().orientationNotifications;
        m_Screen->EnableOrientationsFromPlayerSettings();
        EXPECT_EQ(m_Screen->GetEnabledOrientations(), c.bits);
        // One notification for each of the four orientations, whether enabled or not: the
        // all-false row also adds 4.
        EXPECT_EQ(GetPlatformSeam().orientationNotifications - before, 4) << c.bits;
    }

    // An unchanged bit still has the platform look again.
    const int before = GetPlatformSeam().orientationNotifications;
    // The last row left the mask at 0, so portrait is already off and this call changes no bit.
    m_Screen->SetIsOrientationEnabled(kAutorotateToPortrait, false);
    EXPECT_EQ(GetPlatformSeam().orientationNotifications, before + 1);
    EXPECT_FALSE(m_Screen->IsOrientationEnabled(kAutorotateToPortrait));
    m_Screen->SetIsOrientationEnabled(kAutorotateToLandscapeLeft, true);
    EXPECT_EQ(m_Screen->GetEnabledOrientations(), kAutorotateToLandscapeLeft);
}

TEST_F(ScreenManagerTest, ConcreteOrientationFromPlayerSettings)
{
    // Pairs of setting and requested orientation. Settings 2 and 3 give 4 and 3, not in counting
    // order, and values outside 0 to 3 give 0.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 0}, {-1, 0}, {7, 0}};
    for (const auto& c : cases)
    {
        // Wipes the previous row's result, so that a call which requested nothing could not pass
        // on an old value.
        m_Screen->RequestOrientation(0);
        m_Screen->RequestConcreteOrientationFromPlayerSettings(c.first);
        EXPECT_EQ(m_Screen->GetRequestedOrientation(), c.second) << c.first;
    }
}

TEST_F(ScreenManagerTest, FullScreenAndCursorHelpers)
{
    // The screen is already windowed, so nothing is logged; switching to full screen then logs one
    // change with the current size and rate 0.
    m_Screen->SetIsFullScreenImmediate(false);
    EXPECT_TRUE(m_Screen->immediateChanges.empty());
    m_Screen->SetIsFullScreenImmediate(true);
    EXPECT_THAT(m_Screen->immediateChanges, ElementsAre(Call{1024, 768, true, 0}));
}

TEST_F(ScreenManagerTest, TheBlitTextureIsMadeOnceAndHidden)
{
    LowerResBlitTexture* texture = m_Screen->GetBlitTexture();
    ASSERT_NE(texture, nullptr);
    // The first call makes the texture; later calls must hand back the same object.
    EXPECT_EQ(m_Screen->GetBlitTexture(), texture);
    EXPECT_EQ(texture->GetHideFlags(), 13);
    EXPECT_LT(texture->GetInstanceID(), 0);
    // The texture is registered under its instance ID, which the release check below depends on.
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(texture->GetInstanceID()), texture);
    EXPECT_TRUE(texture->IsDerivedFrom(ClassID_Texture));

    EXPECT_EQ(texture->GetDimension(), kTexDim2D);
    EXPECT_FALSE(texture->ExtractImage(nullptr, 0));
    EXPECT_FALSE(texture->HasMipMap());
    EXPECT_EQ(texture->CountMipmaps(), 1);
    // The size is simply what was last set here.
    texture->SetDataSize(320, 568);
    EXPECT_EQ(texture->GetDataWidth(), 320);
    EXPECT_EQ(texture->GetDataHeight(), 568);

    // The manager does not destroy it: engine clean-up does.
    const int id = texture->GetInstanceID();
    // The ID was read beforehand, so the lookup does not touch the texture even if the release had
    // destroyed it.
    ReleaseScreenManager();
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), texture);
    // Gives TearDown a manager to release again. m_Screen still holds the pointer from before the
    // release, so fetch it anew before using it here.
    InitScreenManager();
}
