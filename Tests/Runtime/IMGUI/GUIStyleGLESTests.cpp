// Styles drawn on the real OpenGL ES 2.0 and 3.0 devices through the built-in GUI shaders and the
// clip texture, read back as pixels: backgrounds and glyphs appear only inside the visible clip, and
// the device's matrices are left as they were found.
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Tests/Runtime/IMGUI/GUIGLESScene.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"
#include "Tests/Runtime/IMGUI/TextTestPrinters.h"

namespace
{
using QuarnTest::RGBA8;

// Side of the square target in pixels. The pixel loops and the y flip in GUIPixel use it, and the
// expected pixel ranges below are written for 64.
constexpr int kTarget = 64;

// Each test runs once per GLES version. A test draws between BeginRepaintUnder and EndRepaint,
// then reads pixels with GUIPixel; tests that draw several cases clear the target themselves.
class GUIStyleGLESTests : public ::testing::TestWithParam<QuarnTest::GLESVersion>, protected QuarnTest::GfxDeviceGLESHarness
{
protected:
    void SetUp() override
    {
        // The engine comes up before the scene, and TearDown takes them down in the opposite
        // order. TearDown also runs when the assertion on Start fails.
        m_Engine = std::make_unique<ScopedEngine>();
        ASSERT_TRUE(m_Scene.Start(*this, GetParam(), kTarget)) << GetError();
        ClearTo(0, 0, 0, 1);
    }
    void TearDown() override
    {
        m_Scene.Stop();
        m_Engine.reset();
    }

    // A repaint under one clip whose local coordinates are screen coordinates, visible over `visible`.
    void BeginRepaintUnder(const Rectf& visible, const Vector2f& mouse = Vector2f(-100.0F, -100.0F))
    {
        InputEvent& event = m_Scene.BeginRepaint(mouse);
        // The scroll of minus the visible origin cancels the shift of the clip: with the clip at
        // (20, 20), local x 25 lands on 20 + 25 - 20 = 25.
        GetGUIState().m_ClipState.Push(event, visible, Vector2f(-visible.x, -visible.y), Vector2f(0.0F, 0.0F), false);
    }
    void EndRepaint()
    {
        // The pop takes the current event, so it comes before the scene ends the repaint. Every
        // BeginRepaintUnder needs one EndRepaint to keep the clip stack balanced.
        GetGUIState().m_ClipState.Pop(*GetGUIState().m_CurrentEvent);
        m_Scene.EndRepaint();
    }
    // The pixel at GUI position (x, y), y measured down from the top.
    RGBA8 GUIPixel(int x, int y) const { return ReadPixel(x, kTarget - 1 - y); }

    std::unique_ptr<ScopedEngine> m_Engine;
    QuarnTest::GUIGLESScene m_Scene;
};

TEST_P(GUIStyleGLESTests, ABackgroundShowsOnlyInsideTheVisibleClip)
{
    Texture2D& red = QuarnTest::SolidTexture(4, 4, 255, 0, 0, 255);
    GUIStyle box;
    box.m_Normal.m_Background = &red;
    BeginRepaintUnder(Rectf(20.0F, 20.0F, 10.0F, 10.0F));
    // The box spans 10 to 50 and the clip 20 to 30, so every border seen in the result is the
    // clip's and not the box's.
    box.Draw(GetGUIState(), Rectf(10.0F, 10.0F, 40.0F, 40.0F), GUIContent(), false, false, false, false);
    EndRepaint();

    const RGBA8 kRed{255, 0, 0, 255}, kBlack{0, 0, 0, 255};
    for (int y = 0; y < kTarget; ++y)
        for (int x = 0; x < kTarget; ++x)
        {
            const bool inside = x >= 20 && x < 30 && y >= 20 && y < 30;
            // Rows and columns 19, 20, 29 and 30 along the clip's border are left out, so the
            // result does not hang on how the border itself is sampled.
            const bool edge = (x >= 19 && x <= 30 && y >= 19 && y <= 30) && !(x >= 21 && x < 29 && y >= 21 && y < 29);
            if (edge)
                continue;
            // A fatal assertion stops at the first wrong pixel instead of reporting thousands.
            ASSERT_EQ(GUIPixel(x, y), inside ? kRed : kBlack) << "at " << x << ", " << y;
        }
}

// The drawn box in whole pixels: edges rounded, fixed sizes taking over, and nothing at all under an
// empty clip (its clip matrix sends every point to the transparent border).
TEST_P(GUIStyleGLESTests, BackgroundsCoverTheRoundedRectangle)
{
    struct Case
    {
        const char* name;
        Rectf rect;
        float fixedWidth, fixedHeight;
        Rectf visible;
        int x0, y0, x1, y1; // covered pixels [x0, x1) x [y0, y1); x1 == x0: none
    };
    // Edges are rounded, not the width: 10.4 + 20.2 = 30.6 gives 31, so the first box is 21 pixels
    // wide. The fixed height gives 2 + 30 = 32, while the width of 100 is cut by the target at 64.
    // The fixed width gives 3 + 12 = 15.
    const Case cases[] = {
        {"x 10.4, width 20.2", Rectf(10.4F, 5.0F, 20.2F, 10.0F), 0, 0, Rectf(0, 0, 64, 64), 10, 5, 31, 15},
        {"fixed height 30 on 100 x 10", Rectf(0.0F, 2.0F, 100.0F, 10.0F), 0, 30, Rectf(0, 0, 64, 64), 0, 2, 64, 32},
        {"fixed width 12", Rectf(3.0F, 3.0F, 40.0F, 6.0F), 12, 0, Rectf(0, 0, 64, 64), 3, 3, 15, 9},
        {"an empty clip", Rectf(0.0F, 0.0F, 64.0F, 64.0F), 0, 0, Rectf(20, 20, 0, 10), 0, 0, 0, 0},
    };
    Texture2D& blue = QuarnTest::SolidTexture(2, 2, 0, 0, 255, 255);
    for (const Case& c : cases)
    {
        ClearTo(0, 0, 0, 1);
        GUIStyle box;
        box.m_Normal.m_Background = &blue;
        box.m_FixedWidth = c.fixedWidth;
        box.m_FixedHeight = c.fixedHeight;
        BeginRepaintUnder(c.visible);
        box.Draw(GetGUIState(), c.rect, GUIContent(), false, false, false, false);
        EndRepaint();
        // Mismatches are counted, so a failing case gives one message with the number of wrong
        // pixels and the other cases still run.
        int wrong = 0;
        for (int y = 0; y < kTarget; ++y)
            for (int x = 0; x < kTarget; ++x)
            {
                const bool covered = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                wrong += (GUIPixel(x, y).b > 128) != covered;
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST_P(GUIStyleGLESTests, ALongLabelShowsGlyphsOnlyInsideTheClipAndLeavesTheMatricesAsFound)
{
    Texture2D& white = QuarnTest::SolidTexture(1, 1);
    Font& font = QuarnTest::BitmapFont(&white);
    GUIStyle label;
    label.m_Font = &font;
    label.m_Normal.m_TextColor = ColorRGBAf(0.0F, 1.0F, 0.0F, 1.0F);
    GUIContent content;
    content.m_Text = UTF16String("WWWWWWWWWWWW");

    BeginRepaintUnder(Rectf(10.0F, 0.0F, 20.0F, 64.0F));
    GfxDevice& device = Device();
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1.0F, 2.0F, 3.0F));
    // A world matrix other than the identity, so a draw that left the identity behind would be
    // noticed.
    device.SetWorldMatrix(world.GetPtr());
    const Matrix4x4f viewBefore(device.GetViewMatrix());
    const Matrix4x4f worldBefore(device.GetWorldMatrix());
    // The label starts at x 0, left of the clip at 10, so glyphs have to be cut on the left as
    // well as on the right.
    label.Draw(GetGUIState(), Rectf(0.0F, 20.0F, 200.0F, 20.0F), content, false, false, false, false);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(device.GetViewMatrix()[i], viewBefore[i]) << i;
        EXPECT_EQ(device.GetWorldMatrix()[i], worldBefore[i]) << i;
    }
    EndRepaint();

    int inside = 0, outside = 0;
    for (int y = 0; y < kTarget; ++y)
        for (int x = 0; x < kTarget; ++x)
            if (GUIPixel(x, y).g > 128)
                (x >= 10 && x < 30 ? inside : outside) += 1;
    for (int y = 0; y < kTarget; y += 2) { for (int x = 0; x < kTarget; ++x) fprintf(stderr, "%c", GUIPixel(x, y).g > 128 ? '#' : (GUIPixel(x,y).r > 128 ? 'r' : '.')); fprintf(stderr, "\n"); }
    // The clip shows 20 x 20 = 400 pixels of the label's rectangle. Asking for more than 100
    // proves that text was drawn without fixing the glyph shapes; without it an empty target would
    // pass the check below.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

// The control form works out hover from the mouse, the clip and the hot control, marks the mouse
// used, and hands the tooltip to the mouse or the keyboard.
TEST_P(GUIStyleGLESTests, AControlDrawsItsHoverStateAndTakesTheTooltips)
{
    Texture2D& red = QuarnTest::SolidTexture(2, 2, 255, 0, 0, 255);
    Texture2D& green = QuarnTest::SolidTexture(2, 2, 0, 255, 0, 255);
    GUIStyle button;
    button.m_Normal.m_Background = &red;
    button.m_Hover.m_Background = &green;
    GUIContent content;
    content.m_Tooltip = UTF16String("tip");
    const Rectf rect(10.0F, 10.0F, 20.0F, 20.0F);
    GUIState& state = GetGUIState();
    struct Case
    {
        const char* name;
        Vector2f mouse;
        int hotControl, keyboardControl;
        bool green, mouseUsed, mouseTooltip, keyTooltip;
    };
    const int kID = 77;
    // Another hot control suppresses the hover look, but the mouse is still marked used and the
    // tooltip still shown. Focus without a focus background falls back to the hover one, hence
    // green with the mouse outside.
    const Case cases[] = {
        {"mouse inside, nothing hot", {15, 15}, 0, 0, true, true, true, false},
        {"mouse inside, another control hot", {15, 15}, 5, 0, false, true, true, false},
        {"mouse outside", {40, 40}, 0, 0, false, false, false, false},
        {"focused without a focus background", {40, 40}, 0, kID, true, false, false, true},
        {"hot and pressed outside", {40, 40}, kID, 0, false, false, true, false},
    };
    for (const Case& c : cases)
    {
        ClearTo(0, 0, 0, 1);
        BeginRepaintUnder(Rectf(0.0F, 0.0F, float(kTarget), float(kTarget)), c.mouse);
        // Draw sets this flag and the GUI state is shared by the cases, so it is cleared before
        // each one.
        state.m_MouseUsed = false;
        state.m_ControlRegistry->m_HotControl = c.hotControl;
        state.m_MultiFrameGUIState.m_KeyboardControl = c.keyboardControl;
        button.Draw(state, rect, content, kID, false);
        EXPECT_EQ(GUIPixel(20, 20), c.green ? (RGBA8{0, 255, 0, 255}) : (RGBA8{255, 0, 0, 255})) << c.name;
        EXPECT_EQ(state.m_MouseUsed, c.mouseUsed) << c.name;
        EXPECT_EQ(state.m_OnGUIState.m_MouseTooltip != nullptr, c.mouseTooltip) << c.name;
        EXPECT_EQ(state.m_OnGUIState.m_KeyTooltip != nullptr, c.keyTooltip) << c.name;
        EndRepaint();
    }
    // The last case leaves kID hot in the registry; 0 means that nothing is hot.
    state.m_ControlRegistry->m_HotControl = 0;
}

INSTANTIATE_TEST_SUITE_P(GLES, GUIStyleGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
