// A scaled overlay canvas and a vertex effect drawn by the player on OpenGL ES, read back over a
// black target.

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/String.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"
#include "Scripts/QuarnEngine.UI/UI/Effects/VertexEffects.h"
#include "Scripts/QuarnEngine.UI/UI/Image.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutGroup.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/Resources.h"
#include "Tests/Runtime/Player/PlayerGLESFixture.h"
#include "Tests/Scripts/QuarnEngine.UI/LayoutSceneSupport.h"
#include "Tests/Support/DynamicFontResource.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/SettingsSeams.h"

using Oxbind::Ref;
using QuarnTest::RGBA8;
using namespace QuarnEngine::UI;

namespace
{
const RGBA8 kBlack{0, 0, 0, 255};
const RGBA8 kRed{255, 0, 0, 255};
const RGBA8 kWhite{255, 255, 255, 255};

// Pixels inclusive, y from the bottom.
struct PixelBox
{
    // The limits start inverted, so an empty box contains no pixel and the first Add shrinks it to
    // that single pixel. A colour that was not found on the surface therefore cannot compare equal
    // to a real box.
    int left = INT_MAX, bottom = INT_MAX, right = INT_MIN, top = INT_MIN;
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= bottom && y <= top; }
    void Add(int x, int y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    bool operator==(const PixelBox& o) const { return left == o.left && bottom == o.bottom && right == o.right && top == o.top; }
};

// gtest finds this by argument-dependent lookup and prints the corners when an EXPECT_EQ on boxes
// fails. It has to stay in the same namespace as PixelBox.
std::ostream& operator<<(std::ostream& out, const PixelBox& b)
{
    return out << "(" << b.left << ", " << b.bottom << ")-(" << b.right << ", " << b.top << ")";
}

// A rect transform anchored and pivoted at the parent's lower left, plus the canvas components.
SceneObject::Setup LowerLeftRect(Vector2f position, Vector2f size, std::vector<int> components)
{
    // The setup runs after this function has returned, so position, size and the component list
    // are captured by copy.
    return [=](Quarn::GameObject& gameObject) {
        auto& rect = *static_cast<UI::RectTransform*>(AddComponent(gameObject, ClassID_RectTransform, nullptr));
        // With both anchors on one point the anchor rectangle has no extent, so the size delta is
        // the size itself and the anchored position is the lower left corner in canvas units.
        rect.SetAnchorMin(Vector2f(0, 0));
        rect.SetAnchorMax(Vector2f(0, 0));
        rect.SetPivot(Vector2f(0, 0));
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(position);
        for (int classID : components)
            AddComponentOfClass(gameObject, classID);
    };
}

// The base depends on a template parameter, so its members are reached through this->. The fixture
// parameter lets the same drawing step run over any scene base the player fixture accepts.
template <class Base>
class LayoutPixelsOn : public PlayerGLESFixtureOn<Base>
{
protected:
    // A frame on a screen of w x h pixels over the lower left of the surface.
    void DrawFrame(int w, int h)
    {
        // The player starts with the first frame drawn, so tests call DrawFrame once before they
        // look up any script. A failed ASSERT in here returns from this helper, not from the test
        // that called it.
        if (!this->m_Started)
        {
            ASSERT_TRUE(this->StartPlayer());
        }
        ASSERT_NE(nullptr, GetRecordingScreenManager());
        // The screen size is what the scaler follows and the window rectangle is where the frame
        // lands, so both change together and before the frame runs.
        GetRecordingScreenManager()->SetScreen(w, h, false);
        GetRenderManager().SetWindowRect(Rectf(0, 0, float(w), float(h)));
        // Opaque black equals kBlack, so a pixel nothing drew on is recognised by exact
        // comparison. The clear also removes the previous frame, which may have covered a
        // different part of the surface.
        this->ClearTo(0, 0, 0, 1);
        this->RunFrames(1);
    }
};

// An overlay canvas designed for 800 x 600 and scaled with the screen's width: a red image at
// (100, 100) of 200 x 100 from the lower left, "42" in a 100 x 40 text at the upper right, and a
// vertical group of three images at (500, 100) of 200 x 320, 10 apart.
class ScaledCanvasPixels : public LayoutPixelsOn<LayoutSceneBase>
{
protected:
    // The surface fits the larger of the two tested screens. The 400 x 300 frame fills just its
    // lower left part, and the rest has to stay black.
    int SurfaceWidth() const override { return 1200; }
    int SurfaceHeight() const override { return 900; }
    std::vector<SceneObject> SceneObjects() const override
    {
        // The column's children get no size of their own, since the vertical group places them.
        // They need a canvas renderer to be drawn at all.
        const SceneObject::Setup item = [](Quarn::GameObject& gameObject) {
            AddRect(gameObject);
            AddComponentOfClass(gameObject, ClassID_CanvasRenderer);
        };
        return {{"Canvas", "", true, {kCountingScaler}, {}, SizedRect(Vector2f(800, 600), {ClassID_Canvas})},
                {"Red", "Canvas", true, {kImage}, {}, LowerLeftRect(Vector2f(100, 100), Vector2f(200, 100), {ClassID_CanvasRenderer})},
                {"Score", "Canvas", true, {kText}, {}, SizedRect(Vector2f(100, 40), {ClassID_CanvasRenderer}, Vector2f(1, 1))},
                {"Column", "Canvas", true, {kVerticalGroup}, {}, LowerLeftRect(Vector2f(500, 100), Vector2f(200, 320), {})},
                {"C0", "Column", true, {kImage}, {}, item},
                {"C1", "Column", true, {kImage}, {}, item},
                {"C2", "Column", true, {kImage}, {}, item}};
    }
    std::vector<SceneResource> Resources() const override { return {DejaVuDynamicFont({.material = true})}; }
};

TEST_P(ScaledCanvasPixels, TheScalerFollowsTheScreenAndTheLayoutKeepsItsUnits)
{
    // This frame starts the player and still runs in the scaler's default mode, so the write
    // counter is 0 when the mode is switched below.
    DrawFrame(400, 300);
    Ref<LayoutSceneScripts::CountingScaler> scaler = ScriptOf<LayoutSceneScripts::CountingScaler>("Canvas");
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    ScriptOf<Image>("Red")->set_color(QuarnEngine::Color(1, 0, 0, 1));
    // Three colours that differ from each other and from the red, the white text and the black
    // ground, so the colour of a pixel tells which child drew it.
    const QuarnEngine::Color columnColours[] = {{0, 1, 0, 1}, {0, 0, 1, 1}, {0, 1, 1, 1}};
    const RGBA8 columnPixels[] = {{0, 255, 0, 255}, {0, 0, 255, 255}, {0, 255, 255, 255}};
    for (int i = 0; i < 3; ++i)
        ScriptOf<Image>(("C" + std::to_string(i)).c_str())->set_color(columnColours[i]);
    // Two gaps of 10 leave 300 of the column's 320 units, 100 for each child.
    ScriptOf<VerticalLayoutGroup>("Column")->set_spacing(10);
    UI::RectTransform& score = NativeRect("Score");
    // Anchors and pivot at the upper right with a zero offset put the text's corner on the
    // canvas's corner, whatever the screen size.
    score.SetAnchorMin(Vector2f(1, 1));
    score.SetAnchorMax(Vector2f(1, 1));
    score.SetAnchoredPosition(Vector2f(0, 0));
    Ref<QuarnEngine::UI::Text> text = ScriptOf<QuarnEngine::UI::Text>("Score");
    text->set_font(Oxbind::As<QuarnEngine::Font>(
        QuarnEngine::Resources::Load(System::String::New("Fonts/Dynamic"), Oxbind::TypeOf<QuarnEngine::Font>())));
    text->set_fontSize(30);
    text->set_text(System::String::New("42"));

    struct Size
    {
        int width, height;
        PixelBox red, score;
        int scaleWrites;
    };
    // The factor is the screen width over 800: 0.5, then 1.5. The red image's x range of 100 to
    // 300 becomes pixels 50..149 and then 150..449; the text's 100 x 40 becomes 50 x 20 and then
    // 150 x 60 in the upper right corner. The last number is the running total of factor changes.
    const Size sizes[] = {{400, 300, {50, 50, 149, 99}, {350, 280, 399, 299}, 1}, {1200, 900, {150, 150, 449, 299}, {1050, 840, 1199, 899}, 2}};
    std::vector<Placed> unitsAtFirst;
    std::vector<PixelBox> pixelsAtFirst;
    for (const Size& s : sizes)
    {
        // The first frame at a new size takes the new factor and lays out with it.
        DrawFrame(s.width, s.height);
        EXPECT_EQ(s.scaleWrites, scaler->writes) << s.width;
        // Row 0 of the pixels is the bottom row, which agrees with the boxes' y. The loops cover
        // the whole surface, so anything drawn outside the smaller screen is caught too.
        const std::vector<RGBA8> pixels = Context().ReadPixels();
        PixelBox column[3];
        int glyphs = 0, glyphsOutside = 0, redOutside = 0, redMissing = 0;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
            {
                const RGBA8 p = pixels[size_t(y) * size_t(Width()) + size_t(x)];
                const bool red = p == kRed;
                // Fails in both directions: red where the box has none, and another colour where
                // the box should be red.
                if (red != s.red.Contains(x, y))
                    (red ? redOutside : redMissing) += 1;
                if (red || p == kBlack)
                    continue;
                // Exact matches work because the children's edges fall on whole pixels at both
                // factors: unit heights 420, 320, 310, 210, 200 and 100 give 210, 160, 155, 105,
                // 100 and 50 at 0.5.
                bool inColumn = false;
                for (int i = 0; i < 3; ++i)
                    if (p == columnPixels[i])
                    {
                        column[i].Add(x, y);
                        inColumn = true;
                    }
                if (inColumn)
                    continue;
                // Whatever is left counts as text, including the blended edge pixels of the
                // glyphs, which match no fixed colour.
                ++glyphs;
                // The counter is raised just for pixels outside the box, and comparing it with 1
                // reports the first of them instead of flooding the log.
                if (!s.score.Contains(x, y) && ++glyphsOutside == 1)
                    ADD_FAILURE() << s.width << ": a glyph pixel at " << x << ", " << y;
            }
        EXPECT_EQ(0, redOutside) << s.width;
        EXPECT_EQ(0, redMissing) << s.width;
        EXPECT_GT(glyphs, 0) << s.width;
        EXPECT_EQ(0, glyphsOutside) << s.width;
        for (int i = 0; i < 3; ++i)
        {
            const Placed placed = PlacedIn(("C" + std::to_string(i)).c_str(), "Column");
            // The first size fills both lists, one entry per child. At the second size they
            // already hold three, so the code below compares instead.
            if (unitsAtFirst.size() < 3)
            {
                unitsAtFirst.push_back(placed);
                pixelsAtFirst.push_back(column[i]);
                continue;
            }
            // The canvas measures 800 x 600 units at both sizes (400 / 0.5 and 1200 / 1.5), so the
            // placements in units must not change.
            EXPECT_FLOAT_EQ(unitsAtFirst[size_t(i)].top, placed.top) << i;
            EXPECT_FLOAT_EQ(unitsAtFirst[size_t(i)].height, placed.height) << i;
            EXPECT_FLOAT_EQ(unitsAtFirst[size_t(i)].width, placed.width) << i;
            const PixelBox& first = pixelsAtFirst[size_t(i)];
            // From 0.5 to 1.5 each pixel n becomes the three pixels 3n..3n + 2, hence the extra 2
            // on the inclusive right and top. Child 0's 250..349 turns into 750..1049.
            const PixelBox tripled{first.left * 3, first.bottom * 3, first.right * 3 + 2, first.top * 3 + 2};
            EXPECT_EQ(tripled, column[i]) << i;
        }
    }
    // Child 0 at the group's top: 200 x 100 from (500, 320) in canvas units, pixels 250..349 x 160..209 at half scale.
    EXPECT_EQ((PixelBox{250, 160, 349, 209}), pixelsAtFirst[0]);
    // The second child starts below the first one's 100 units and the gap of 10.
    EXPECT_FLOAT_EQ(100, unitsAtFirst[1].height);
    EXPECT_FLOAT_EQ(110, unitsAtFirst[1].top);

    // Another frame at the same size writes nothing.
    DrawFrame(1200, 900);
    EXPECT_EQ(2, scaler->writes);
    EXPECT_THAT(LogMessages(), ::testing::IsEmpty());
}
INSTANTIATE_TEST_SUITE_P(GLES, ScaledCanvasPixels, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);

// A white 20 x 20 image at the centre of a 128 x 64 canvas, (54, 22)-(73, 41), with an opaque red
// shadow 10 to the right and 10 down.
class ShadowPixels : public LayoutPixelsOn<LayoutSceneBase>
{
protected:
    int SurfaceWidth() const override { return 128; }
    int SurfaceHeight() const override { return 64; }
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, SizedRect(Vector2f(128, 64), {ClassID_Canvas})},
                {"Box", "Canvas", true, {kImage, kShadow}, {}, SizedRect(Vector2f(20, 20), {ClassID_CanvasRenderer})}};
    }
};

TEST_P(ShadowPixels, TheShadowDrawsUnderTheGraphicUntilDisabled)
{
    DrawFrame(128, 64);
    Ref<Shadow> shadow = ScriptOf<Shadow>("Box", 1);
    shadow->set_effectColor(QuarnEngine::Color(1, 0, 0, 1));
    // Canvas y grows upwards, so -10 moves the shadow down. It covers (64, 12)-(83, 31), which is
    // what the four sample points below are chosen against.
    shadow->set_effectDistance(QuarnEngine::Vector2(10, -10));
    DrawFrame(128, 64);
    // Shadow alone; box over the shadow; box alone; neither.
    EXPECT_EQ(kRed, ReadPixel(80, 15));
    EXPECT_EQ(kWhite, ReadPixel(68, 28));
    EXPECT_EQ(kWhite, ReadPixel(56, 38));
    EXPECT_EQ(kBlack, ReadPixel(90, 15));

    shadow->set_enabled(false);
    // The target is cleared first, so the black at (80, 15) means the shadow was not drawn again.
    DrawFrame(128, 64);
    EXPECT_EQ(kBlack, ReadPixel(80, 15));
    EXPECT_EQ(kWhite, ReadPixel(68, 28));
    EXPECT_THAT(LogMessages(), ::testing::IsEmpty());
}
INSTANTIATE_TEST_SUITE_P(GLES, ShadowPixels, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
