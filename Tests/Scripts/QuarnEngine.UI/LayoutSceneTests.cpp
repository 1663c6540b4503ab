// Layout groups, fitters, the canvas scaler, the raw image and the vertex effects in the player: an
// overlay canvas the builder writes with the library's components, frames run on the manual clock.
// Placements are read back from the rect transforms, geometry from the canvas renderers.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Quarn/DeviceSettings.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIVertex.h"
#include "Scripts/QuarnEngine.UI/UI/Effects/VertexEffects.h"
#include "Scripts/QuarnEngine.UI/UI/Image.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/CanvasScaler.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/ContentSizeFitter.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/GridLayoutGroup.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutElement.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutGroup.h"
#include "Scripts/QuarnEngine.UI/UI/RawImage.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Tests/Scripts/QuarnEngine.UI/LayoutSceneSupport.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/SettingsSeams.h"

using Oxbind::Ref;
using QuarnEngine::RectOffset;
using QuarnEngine::TextAnchor;
using QuarnEngine::Vector2;
using namespace QuarnEngine::UI;

namespace
{
using LayoutSceneScripts::DirtyCounter;

// ---- Horizontal and vertical groups ---------------------------------------------------------------

class GroupScene : public LayoutSceneBase
{
protected:
    // The inactive and the ignored child stand between the three that are laid out, so a group
    // that counted either would shift B or C and change its own totals.
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, SizedRect(Vector2f(800, 600), {ClassID_Canvas})},
                {"Row", "Canvas", true, {kHorizontalGroup}, {}, SizedRect(Vector2f(300, 100), {})},
                {"A", "Row", true, {kLayoutElement}, {}, AddRect},
                {"Off", "Row", false, {kLayoutElement}, {}, SizedRect(Vector2f(7, 7), {})},
                {"B", "Row", true, {kLayoutElement}, {}, AddRect},
                {"Ignored", "Row", true, {kLayoutElement}, {}, SizedRect(Vector2f(7, 7), {})},
                {"C", "Row", true, {kLayoutElement}, {}, AddRect},
                {"Column", "Canvas", true, {kVerticalGroup}, {}, SizedRect(Vector2f(100, 100), {})},
                {"Only", "Column", true, {kLayoutElement}, {}, AddRect}};
    }
    // Runs the first frame, then gives all five children equal sizes and the row its padding and
    // spacing. No frame follows, so a test can change more settings before the layout that applies
    // them.
    Ref<HorizontalLayoutGroup> SetUpRow()
    {
        RunFrames(1);
        for (const char* name : {"A", "B", "C", "Off", "Ignored"})
        {
            Ref<LayoutElement> element = ScriptOf<LayoutElement>(name);
            element->set_minWidth(20);
            element->set_preferredWidth(50);
            element->set_minHeight(10);
            element->set_preferredHeight(40);
        }
        // Disabled, its ignoreLayout still counts.
        ScriptOf<LayoutElement>("Ignored")->set_ignoreLayout(true);
        ScriptOf<LayoutElement>("Ignored")->set_enabled(false);
        // Where the first frame's layout put it, before it was ignored.
        NativeRect("Ignored").SetAnchorMin(Vector2f(0.5F, 0.5F));
        NativeRect("Ignored").SetAnchorMax(Vector2f(0.5F, 0.5F));
        NativeRect("Ignored").SetSizeDelta(Vector2f(7, 7));
        Ref<HorizontalLayoutGroup> row = ScriptOf<HorizontalLayoutGroup>("Row");
        // Along the row the totals become 20 of padding, 10 of spacing and three children: 20 + 10
        // + 3 * 20 = 90 at least and 20 + 10 + 3 * 50 = 180 preferred.
        row->set_padding(Oxbind::New<RectOffset>(10, 10, 10, 10));
        row->set_spacing(5);
        return row;
    }
};

// Drives one row through a table of expansion, alignment and width, and checks both the totals the
// group reports and where each child lands.
TEST_F(GroupScene, HorizontalGroupSharesOutPreferredAndFlexibleSpace)
{
    Ref<HorizontalLayoutGroup> row = SetUpRow();
    struct Case
    {
        const char* what;
        bool forceExpand;
        TextAnchor alignment;
        float width;
        float size, left0, left1, left2;
    };
    // At 300 the row has 120 more than it prefers. Shared out, that is 40 per child: 90 wide at
    // 10, 105 and 200. Kept as 50 wide and centred, half of it goes in front: 10 + 60 = 70. At 120
    // the row is a third of the way from 90 to 180, so each child gets 20 + 30 / 3 = 30.
    const Case cases[] = {
        {"flexible share", true, TextAnchor::UpperLeft, 300, 90, 10, 105, 200},
        // Flexible children fill the row: the alignment does not move them off the padding.
        {"flexible share, centred", true, TextAnchor::UpperCenter, 300, 90, 10, 105, 200},
        {"preferred, centred", false, TextAnchor::UpperCenter, 300, 50, 70, 125, 180},
        {"between minimum and preferred", true, TextAnchor::UpperLeft, 120, 30, 10, 45, 80},
    };
    for (const Case& c : cases)
    {
        row->set_childForceExpandWidth(c.forceExpand);
        row->set_childAlignment(c.alignment);
        // The row's anchors lie on one point, so its size delta is its actual size.
        NativeRect("Row").SetSizeDelta(Vector2f(c.width, 100));
        RunFrames(1);
        EXPECT_FLOAT_EQ(90, row->get_minWidth()) << c.what;
        EXPECT_FLOAT_EQ(180, row->get_preferredWidth()) << c.what;
        // The elements set no flexible width. Forced expansion counts each of the three as 1, and
        // without it the sum is 0.
        EXPECT_FLOAT_EQ(c.forceExpand ? 3 : 0, row->get_flexibleWidth()) << c.what;
        const float lefts[] = {c.left0, c.left1, c.left2};
        int i = 0;
        for (const char* name : {"A", "B", "C"})
        {
            const Placed placed = PlacedIn(name, "Row");
            EXPECT_FLOAT_EQ(c.size, placed.width) << c.what << " " << name;
            // gtest evaluates a macro argument once, so the index advances by one per child.
            EXPECT_FLOAT_EQ(lefts[i++], placed.left) << c.what << " " << name;
        }
    }
    // Neither the inactive child nor the one whose element ignores layout was moved.
    for (const char* name : {"Off", "Ignored"})
    {
        // Both children still have the 7 x 7 size and centred anchors they had before the cases
        // ran; a placement by the group would have replaced them.
        const UI::RectTransform& rect = NativeRect(name);
        EXPECT_EQ(Vector2f(7, 7), rect.GetSizeDelta()) << name;
        EXPECT_EQ(Vector2f(0.5F, 0.5F), rect.GetAnchorMin()) << name;
    }
}

// A NaN or infinite spacing or element size places no child at a position or size off the numbers:
// those it would reach keep their last placement.
TEST_F(GroupScene, NaNAndInfiniteSpacingsAndSizesPlaceNoChildOffTheNumbers)
{
    Ref<HorizontalLayoutGroup> row = SetUpRow();
    // This frame gives each child a finite placement, the one it can keep while a bad value is
    // set.
    RunFrames(1);
    const float inf = std::numeric_limits<float>::infinity();
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), inf, -inf})
    {
        for (const char* what : {"spacing", "preferred width"})
        {
            // One setting is spoiled at a time, so a failure message names the input that caused
            // it.
            const bool spacing = std::string(what) == "spacing";
            if (spacing)
                row->set_spacing(value);
            else
                ScriptOf<LayoutElement>("B")->set_preferredWidth(value);
            RunFrames(1);
            for (const char* name : {"A", "B", "C"})
            {
                const Placed placed = PlacedIn(name, "Row");
                EXPECT_TRUE(std::isfinite(placed.left) && std::isfinite(placed.width) && std::isfinite(placed.top) &&
                            std::isfinite(placed.height))
                    << what << " " << value << " " << name << ": " << placed.left << " " << placed.width;
            }
            // Both settings go back to good values, whichever was spoiled, so the next case starts
            // from the same row. B returning to 105 (10 + 90 + 5) shows that nothing non-finite
            // stuck in the group's state.
            row->set_spacing(5);
            ScriptOf<LayoutElement>("B")->set_preferredWidth(50);
            RunFrames(1);
            EXPECT_FLOAT_EQ(105, PlacedIn("B", "Row").left) << what << " " << value << ": placed again";
        }
    }
}

// First the row's cross axis, then what counts as a padding change, then the same alignment rules
// on the vertical group's main axis.
TEST_F(GroupScene, CrossAxisPaddingObjectsAndTheVerticalGroup)
{
    Ref<HorizontalLayoutGroup> row = SetUpRow();
    // A new offset has zero sides, so the full height of 100 is available. With forced expansion
    // the child takes all of it, from top 0.
    row->set_padding(Oxbind::New<RectOffset>());
    row->set_childAlignment(TextAnchor::MiddleCenter);
    RunFrames(1);
    EXPECT_FLOAT_EQ(100, PlacedIn("A", "Row").height);
    EXPECT_FLOAT_EQ(0, PlacedIn("A", "Row").top);
    // Without expansion the child keeps its preferred 40, and middle alignment leaves (100 - 40) /
    // 2 = 30 above it.
    row->set_childForceExpandHeight(false);
    RunFrames(1);
    EXPECT_FLOAT_EQ(40, PlacedIn("A", "Row").height);
    EXPECT_FLOAT_EQ(30, PlacedIn("A", "Row").top);

    // Another offset object with the same sides is a change: the moved child is put back.
    NativeRect("B").SetSizeDelta(Vector2f(3, 3));
    RunFrames(1);
    // Moving a child natively does not make the group lay out again, so the odd size stays until a
    // setter marks the group.
    EXPECT_EQ(Vector2f(3, 3), NativeRect("B").GetSizeDelta());
    row->set_padding(row->get_padding());
    RunFrames(1);
    EXPECT_EQ(Vector2f(3, 3), NativeRect("B").GetSizeDelta()) << "the same object";
    // An offset is compared as an object and not by its sides, so this equal one triggers a layout
    // and B's height returns to 40.
    row->set_padding(Oxbind::New<RectOffset>());
    RunFrames(1);
    EXPECT_FLOAT_EQ(40, PlacedIn("B", "Row").height);

    // Bottom-aligned, without force expand: a child of preferred height 30 sits at 70 from the top.
    Ref<VerticalLayoutGroup> column = ScriptOf<VerticalLayoutGroup>("Column");
    ScriptOf<LayoutElement>("Only")->set_preferredHeight(30);
    column->set_childForceExpandHeight(false);
    column->set_childAlignment(TextAnchor::LowerLeft);
    RunFrames(1);
    EXPECT_FLOAT_EQ(30, PlacedIn("Only", "Column").height);
    EXPECT_FLOAT_EQ(70, PlacedIn("Only", "Column").top);
    // One child and no padding or spacing, so the group prefers exactly what the child does.
    EXPECT_FLOAT_EQ(30, column->get_preferredHeight());
}

// The builder stores a padding, an alignment, a scaler's mode and resolution and a shadow's distance;
// they load with the scene, the padding as its four sides.
class StoredLayout : public LayoutSceneBase
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {kCanvasScaler}, {}, SizedRect(Vector2f(800, 600), {ClassID_Canvas})},
                {"Row", "Canvas", true, {kHorizontalGroup}, {}, SizedRect(Vector2f(300, 100), {})},
                {"Shadowed", "Canvas", true, {kImage, kShadow}, {}, SizedRect(Vector2f(10, 10), {ClassID_CanvasRenderer})}};
    }
    // Replaces the base's empty step. The builder runs it on its own components before the scene
    // is written, so the test reads values that went through the file.
    std::function<void()> ScriptFields() const override
    {
        return [] {
            Ref<HorizontalLayoutGroup> row = ScriptOf<HorizontalLayoutGroup>("Row");
            // Four different sides, so two that were swapped in storing or loading would show up.
            row->set_padding(Oxbind::New<RectOffset>(1, 2, 3, 4));
            row->set_childAlignment(TextAnchor::LowerRight);
            row->set_spacing(6);
            Ref<CanvasScaler> scaler = ScriptOf<CanvasScaler>("Canvas");
            scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
            scaler->set_referenceResolution(Vector2(1024, 768));
            // Index 1 is the second script in the object's list, the shadow after the image.
            ScriptOf<Shadow>("Shadowed", 1)->set_effectDistance(Vector2(3, -4));
        };
    }
};

TEST_F(StoredLayout, StoredSettingsLoadWithTheScene)
{
    RunFrames(1);
    Ref<HorizontalLayoutGroup> row = ScriptOf<HorizontalLayoutGroup>("Row");
    // ASSERT, because the lines below dereference the padding.
    ASSERT_NE(nullptr, row->get_padding());
    EXPECT_EQ(1, row->get_padding()->get_left());
    EXPECT_EQ(2, row->get_padding()->get_right());
    EXPECT_EQ(3, row->get_padding()->get_top());
    EXPECT_EQ(4, row->get_padding()->get_bottom());
    EXPECT_EQ(TextAnchor::LowerRight, row->get_childAlignment());
    EXPECT_FLOAT_EQ(6, row->get_spacing());
    Ref<CanvasScaler> scaler = ScriptOf<CanvasScaler>("Canvas");
    EXPECT_EQ(CanvasScaler::ScaleMode::ScaleWithScreenSize, scaler->get_uiScaleMode());
    EXPECT_FLOAT_EQ(1024, scaler->get_referenceResolution().x);
    EXPECT_FLOAT_EQ(-4, ScriptOf<Shadow>("Shadowed", 1)->get_effectDistance().y);
    EXPECT_THAT(LogMessages(), ::testing::IsEmpty());
}

// ---- Grid -----------------------------------------------------------------------------------------

class GridScene : public LayoutSceneBase
{
protected:
    // A 250 wide grid has room for two cells of 100. Five of the seven children start active; G5
    // and G6 are held back for the fixed counts.
    std::vector<SceneObject> SceneObjects() const override
    {
        std::vector<SceneObject> objects = {{"Canvas", "", true, {}, {}, SizedRect(Vector2f(800, 600), {ClassID_Canvas})},
                                            {"Grid", "Canvas", true, {kGridGroup}, {}, SizedRect(Vector2f(250, 300), {})}};
        for (int i = 0; i < 7; ++i)
            objects.push_back({"G" + std::to_string(i), "Grid", i < 5, {}, {}, AddRect});
        return objects;
    }
    struct Cell
    {
        int column, row;
    };
    // The cell of a child of 100 x 100 cells.
    Cell CellOf(int child)
    {
        const Placed placed = PlacedIn(("G" + std::to_string(child)).c_str(), "Grid");
        // Rounding to the nearest cell absorbs float error and any offset below half a cell.
        return {static_cast<int>(std::lround(placed.left / 100)), static_cast<int>(std::lround(placed.top / 100))};
    }
};

// Covers the reported sizes, which do not depend on the grid's width, and the actual cells, which
// do.
TEST_F(GridScene, FlexibleCellsFillRowsFromTheStartCorner)
{
    RunFrames(1);
    Ref<GridLayoutGroup> grid = ScriptOf<GridLayoutGroup>("Grid");
    // The preferred width stands for three columns although just two fit into 250. The minimum is
    // a single column, and five children in two columns take three rows.
    EXPECT_FLOAT_EQ(300, grid->get_preferredWidth());
    EXPECT_FLOAT_EQ(100, grid->get_minWidth());
    EXPECT_FLOAT_EQ(300, grid->get_preferredHeight());
    // With two columns, child 4 lands in column 4 % 2 = 0 and row 4 / 2 = 2.
    EXPECT_EQ(0, CellOf(4).column);
    EXPECT_EQ(2, CellOf(4).row);
    EXPECT_EQ(1, CellOf(1).column);
    EXPECT_EQ(0, CellOf(1).row);
    EXPECT_FLOAT_EQ(100, PlacedIn("G4", "Grid").width);

    // Filling now starts at the lower right of the same two columns and three rows: child 0 takes
    // column 1 of row 2, and child 1 the cell to its left.
    grid->set_startCorner(GridLayoutGroup::Corner::LowerRight);
    RunFrames(1);
    EXPECT_EQ(1, CellOf(0).column);
    EXPECT_EQ(2, CellOf(0).row);
    EXPECT_EQ(0, CellOf(1).column);
    EXPECT_EQ(2, CellOf(1).row);
}

// Runs fixed column and row counts, including zero, negative and very large ones, over six or
// seven children.
TEST_F(GridScene, FixedCountsAndCountsBelowOne)
{
    RunFrames(1);
    Ref<GridLayoutGroup> grid = ScriptOf<GridLayoutGroup>("Grid");
    FindGameObject("G5")->Activate();
    struct Case
    {
        GridLayoutGroup::Constraint constraint;
        int32_t count;
        int children;
        float minWidth, preferredHeight;
    };
    // Three columns hold 7 children in 3 rows and 6 in 2. Counts of 0 and -4 act as 1: one column
    // of six rows, or one row of six columns. For 10000 rows the preferred height is 10000 * 100,
    // whatever the number of children.
    const Case cases[] = {
        {GridLayoutGroup::Constraint::FixedColumnCount, 3, 7, 300, 300},
        {GridLayoutGroup::Constraint::FixedColumnCount, 3, 6, 300, 200},
        {GridLayoutGroup::Constraint::FixedColumnCount, 0, 6, 100, 600},
        {GridLayoutGroup::Constraint::FixedColumnCount, -4, 6, 100, 600},
        {GridLayoutGroup::Constraint::FixedRowCount, 0, 6, 600, 100},
        // Rounds the column count down to 0; the cells still go one per line.
        {GridLayoutGroup::Constraint::FixedRowCount, 10000, 6, 0, 1000000},
    };
    for (const Case& c : cases)
    {
        if (c.children == 7)
            FindGameObject("G6")->Activate();
        else
            FindGameObject("G6")->Deactivate(Quarn::kDeactivateNormal);
        grid->set_constraint(c.constraint);
        grid->set_constraintCount(c.count);
        // A new padding object counts as a change even with equal sides, so the grid lays out in
        // this frame although a case may repeat the previous constraint and count.
        grid->set_padding(Oxbind::New<RectOffset>());
        RunFrames(1);
        const std::string what = std::to_string(static_cast<int>(c.constraint)) + " " + std::to_string(c.count) + " of " +
                                 std::to_string(c.children);
        // The setter keeps the number as given, so 0 and -4 read back unchanged; they are raised
        // to 1 when the layout uses them.
        EXPECT_EQ(c.count, grid->get_constraintCount()) << what;
        EXPECT_FLOAT_EQ(c.minWidth, grid->get_minWidth()) << what;
        EXPECT_FLOAT_EQ(c.preferredHeight, grid->get_preferredHeight()) << what;
        for (int i = 0; i < c.children; ++i)
        {
            const Placed placed = PlacedIn(("G" + std::to_string(i)).c_str(), "Grid");
            // The odd counts must not produce a division by zero that ends up in a position.
            EXPECT_TRUE(std::isfinite(placed.left) && std::isfinite(placed.top)) << what << " G" << i;
        }
    }
    EXPECT_THAT(LogMessages(), ::testing::IsEmpty());
}

// ---- Fitters --------------------------------------------------------------------------------------

class FitterScene : public LayoutSceneBase
{
protected:
    // The frame's 400 x 300 is what stretched anchors and the parent-relative aspect modes are
    // measured against.
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, SizedRect(Vector2f(800, 600), {ClassID_Canvas})},
                {"Frame", "Canvas", true, {}, {}, SizedRect(Vector2f(400, 300), {})},
                {"Label", "Frame", true, {kLayoutElement, kContentSizeFitter}, {}, SizedRect(Vector2f(10, 10), {})},
                {"Box", "Frame", true, {kAspectRatioFitter}, {}, SizedRect(Vector2f(300, 10), {})}};
    }
};

// The fitted width must be the rectangle's real width, so the size delta has to make up for
// whatever the anchors already span.
TEST_F(FitterScene, ContentSizeFitterTakesThePreferredOrMinimumSizeWhateverTheAnchors)
{
    RunFrames(1);
    ScriptOf<LayoutElement>("Label")->set_preferredWidth(240);
    Ref<ContentSizeFitter> fitter = ScriptOf<ContentSizeFitter>("Label", 1);
    fitter->set_horizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    // The anchors span 200 and then 400 of the frame's width. To reach 240 and 241 the size delta
    // has to be 40 and -159, so a fitter that wrote the preferred width straight into the delta
    // would fail.
    for (const Vector2f anchorMax : {Vector2f(0.5F, 0.5F), Vector2f(1, 1)})
    {
        NativeRect("Label").SetAnchorMin(Vector2f(0, 0));
        NativeRect("Label").SetAnchorMax(anchorMax);
        // The second pass asks for one unit more, so a width left over from the first cannot pass.
        ScriptOf<LayoutElement>("Label")->set_preferredWidth(anchorMax.x == 1 ? 241.0f : 240.0f);
        RunFrames(1);
        EXPECT_FLOAT_EQ(anchorMax.x == 1 ? 241.0f : 240.0f, NativeRect("Label").GetRect().width) << anchorMax.x;
        EXPECT_FLOAT_EQ(10, NativeRect("Label").GetSizeDelta().y) << "unconstrained";
    }
    fitter->set_horizontalFit(ContentSizeFitter::FitMode::MinSize);
    RunFrames(1);
    // The element sets no minimum width, and an unset minimum counts as 0.
    EXPECT_FLOAT_EQ(0, NativeRect("Label").GetRect().width);
}

// Checks three modes at ratio 2 and then ratios that cannot be used. The setters apply their
// result directly, so no frame runs between most of the steps.
TEST_F(FitterScene, AspectRatioFitterDerivesFitsOrEnvelopes)
{
    RunFrames(1);
    Ref<AspectRatioFitter> fitter = ScriptOf<AspectRatioFitter>("Box");
    fitter->set_aspectRatio(2);
    fitter->set_aspectMode(AspectRatioFitter::AspectMode::WidthControlsHeight);
    // At once, not in the next frame.
    EXPECT_FLOAT_EQ(150, NativeRect("Box").GetRect().height);

    fitter->set_aspectMode(AspectRatioFitter::AspectMode::FitInParent);
    // At full width the box is 400 x 200. The anchors stretch over the whole frame, so the delta
    // is the difference from it: 0 and 200 - 300 = -100.
    EXPECT_EQ(Vector2f(0, -100), NativeRect("Box").GetSizeDelta());
    EXPECT_EQ(Vector2f(1, 1), NativeRect("Box").GetAnchorMax());
    fitter->set_aspectMode(AspectRatioFitter::AspectMode::EnvelopeParent);
    // To cover the 300 height at ratio 2 the box must be 600 wide, 200 more than the frame.
    EXPECT_EQ(Vector2f(200, 0), NativeRect("Box").GetSizeDelta());

    // Ratios that would divide by zero or carry a NaN leave the rectangle as it is.
    for (const float ratio : {0.0f, std::nanf("")})
        for (const auto mode : {AspectRatioFitter::AspectMode::WidthControlsHeight, AspectRatioFitter::AspectMode::FitInParent,
                                AspectRatioFitter::AspectMode::EnvelopeParent})
        {
            // The envelope result from above has to survive both setters and a frame in each mode.
            fitter->set_aspectRatio(ratio);
            fitter->set_aspectMode(mode);
            RunFrames(1);
            EXPECT_EQ(Vector2f(200, 0), NativeRect("Box").GetSizeDelta()) << ratio << " " << static_cast<int>(mode);
        }
}

// ---- Canvas scaler --------------------------------------------------------------------------------

class ScalerScene : public LayoutSceneBase
{
protected:
    // Three scalers for the three cases: a root overlay canvas, a canvas nested in it and a canvas
    // in world space.
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {kCanvasScaler}, {}, SizedRect(Vector2f(800, 600), {ClassID_Canvas})},
                {"Nested", "Canvas", true, {kCanvasScaler}, {}, SizedRect(Vector2f(10, 10), {ClassID_Canvas})},
                {"World", "", true, {kCanvasScaler}, {}, WorldCanvas}};
    }
    static void WorldCanvas(Quarn::GameObject& gameObject)
    {
        AddRect(gameObject);
        static_cast<UI::Canvas&>(AddComponentOfClass(gameObject, ClassID_Canvas)).SetRenderMode(UI::kWorldSpace);
    }
    // Reads the factor from the canvas and not from the scaler's own property, so it shows what
    // was applied.
    static float ScaleOf(const char* name) { return ScriptOf<CanvasScaler>(name)->GetComponent<QuarnEngine::Canvas>()->get_scaleFactor(); }
    static float ReferenceOf(const char* name)
    {
        return ScriptOf<CanvasScaler>(name)->GetComponent<QuarnEngine::Canvas>()->get_referencePixelsPerUnit();
    }
};

// One screen against the default 800 x 600 reference under each match mode, followed by the inputs
// and canvases for which the mode has no effect.
TEST_F(ScalerScene, ScaleWithScreenSizeMatchesExpandsOrShrinks)
{
    RunFrames(1);
    // The width is 1600 / 800 = 2 times the reference and the height 900 / 600 = 1.5 times.
    GetRecordingScreenManager()->SetScreen(1600, 900, false);
    Ref<CanvasScaler> scaler = ScriptOf<CanvasScaler>("Canvas");
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    struct Case
    {
        CanvasScaler::ScreenMatchMode mode;
        float weight, scale;
    };
    // Weight 0 takes the width's ratio and weight 1 the height's. Halfway they are averaged as
    // logarithms, which gives their geometric mean, sqrt(2 * 1.5). Expand takes the smaller ratio
    // and Shrink the larger. The last case leaves the factor at 2, which the checks after the loop
    // build on.
    const Case cases[] = {{CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, 2},
                          {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, 1.5f},
                          {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(3.0f)},
                          {CanvasScaler::ScreenMatchMode::Expand, 0, 1.5f},
                          {CanvasScaler::ScreenMatchMode::Shrink, 0, 2}};
    for (const Case& c : cases)
    {
        scaler->set_screenMatchMode(c.mode);
        scaler->set_matchWidthOrHeight(c.weight);
        // Stored only: the next Update applies it.
        const float before = ScaleOf("Canvas");
        RunFrames(1);
        EXPECT_FLOAT_EQ(c.scale, ScaleOf("Canvas")) << static_cast<int>(c.mode) << " " << c.weight << " from " << before;
    }
    // A reference side of 0 or less leaves the factor as it is.
    for (const Vector2 reference : {Vector2(0, 600), Vector2(800, -1)})
    {
        // A width of 0 would divide by zero and a height of -1 would give a negative ratio. The
        // factor must stay at the 2 left by the last case.
        scaler->set_referenceResolution(reference);
        RunFrames(1);
        EXPECT_FLOAT_EQ(2, ScaleOf("Canvas")) << reference.x << " " << reference.y;
    }
    // A nested canvas is left alone; a world canvas gets the dynamic pixels per unit whatever the mode.
    EXPECT_FLOAT_EQ(2, ScaleOf("Nested"));
    Ref<CanvasScaler> world = ScriptOf<CanvasScaler>("World");
    world->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    // 3 differs from the factor 2 that the screen size mode would give, so the check tells the two
    // paths apart.
    world->set_dynamicPixelsPerUnit(3);
    RunFrames(1);
    EXPECT_FLOAT_EQ(3, ScaleOf("World"));
}

// The dpi comes from the device settings as the device's screen manager answers it.
float DeviceDpi()
{
    return QuarnDeviceDPI();
}

TEST_F(ScalerScene, ConstantPhysicalSizeFallsBackForAnUnknownDpi)
{
    // Binds the scripts' dpi query to the device lookup. It has to be in place before the scaler
    // is put in its physical size mode, the first point at which the test needs a dpi.
    oxbind_add_internal_call("QuarnEngine.Screen::get_dpi()", reinterpret_cast<const void*>(&DeviceDpi));
    DeviceProfile profile = GetDeviceProfile();
    profile.model = "Watch1,1";
    SetDeviceProfile(profile);
    // The settings are cached, so a new profile takes effect after a reset. The assertion below
    // confirms that this model's dpi is unknown, without which the fallback would not be tested.
    ResetDeviceSettingsCache();
    ASSERT_EQ(-1.0f, QuarnDeviceDPI());
    RunFrames(1);
    Ref<CanvasScaler> scaler = ScriptOf<CanvasScaler>("Canvas");
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
    RunFrames(1);
    // The fallback of 96 dots per inch over 72 points per inch is the factor. The reference pixels
    // per unit shrink the other way: 100 * 72 / 96 = 75.
    EXPECT_FLOAT_EQ(96.0f / 72.0f, ScaleOf("Canvas"));
    EXPECT_FLOAT_EQ(75, ReferenceOf("Canvas"));

    // A known model reports its own.
    profile.model = "iPhone5,1";
    SetDeviceProfile(profile);
    ResetDeviceSettingsCache();
    scaler->set_physicalUnit(CanvasScaler::Unit::Inches);
    RunFrames(1);
    // One unit per inch makes the factor the dpi itself, and the reference pixels per unit become
    // 100 * 1 / 96.
    EXPECT_FLOAT_EQ(326, ScaleOf("Canvas"));
    EXPECT_FLOAT_EQ(100.0f / 96.0f, ReferenceOf("Canvas"));
}

// The scaler remembers the last factor it wrote and decides by that on disabling, without looking
// at the canvas's present value.
TEST_F(ScalerScene, DisablingWritesTheDefaultsOnlyWhenTheLastWriteDiffered)
{
    RunFrames(1);
    Ref<CanvasScaler> scaler = ScriptOf<CanvasScaler>("Canvas");
    Ref<QuarnEngine::Canvas> canvas = scaler->GetComponent<QuarnEngine::Canvas>();
    scaler->set_scaleFactor(2);
    RunFrames(1);
    EXPECT_FLOAT_EQ(2, canvas->get_scaleFactor());
    scaler->set_enabled(false);
    // No frame runs in between: disabling itself puts the default back.
    EXPECT_FLOAT_EQ(1, canvas->get_scaleFactor());

    // Last written 1: the canvas's own value stays.
    scaler->set_scaleFactor(1);
    scaler->set_enabled(true);
    RunFrames(1);
    // Written behind the scaler's back and with no frame before it is disabled. Its last write was
    // already the default 1, so it writes nothing and the 5 stays.
    canvas->set_scaleFactor(5);
    scaler->set_enabled(false);
    EXPECT_FLOAT_EQ(5, canvas->get_scaleFactor());
}

namespace
{
// Joins the sides as left, right, top and bottom, the order the four-argument constructor takes,
// so one comparison covers all four and a failure prints them together. The offset must not be
// null.
std::string Sides(Ref<RectOffset> offset)
{
    return std::to_string(offset->get_left()) + " " + std::to_string(offset->get_right()) + " " + std::to_string(offset->get_top()) + " " +
           std::to_string(offset->get_bottom());
}
} // namespace

// ---- Defaults -------------------------------------------------------------------------------------

// One of each layout component, as a new one is: nothing stored.
class FreshLayoutScene : public LayoutSceneBase
{
protected:
    // The last object carries two scripts, which is why its aspect ratio fitter is looked up at
    // index 1 and its size fitter without an index.
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {kCanvasScaler}, {}, SizedRect(Vector2f(800, 600), {ClassID_Canvas})},
                {"Row", "Canvas", true, {kHorizontalGroup}, {}, AddRect},
                {"Grid", "Canvas", true, {kGridGroup}, {}, AddRect},
                {"Element", "Canvas", true, {kLayoutElement}, {}, AddRect},
                {"Fitted", "Canvas", true, {kContentSizeFitter, kAspectRatioFitter}, {}, AddRect}};
    }
};

// Other tests rest on these values, for example the 800 x 600 reference, the fallback of 96 and
// the 100 x 100 cells.
TEST_F(FreshLayoutScene, NewLayoutComponentsHoldTheirDefaults)
{
    RunFrames(1);
    Ref<CanvasScaler> scaler = ScriptOf<CanvasScaler>("Canvas");
    EXPECT_EQ(CanvasScaler::ScaleMode::ConstantPixelSize, scaler->get_uiScaleMode());
    EXPECT_EQ(CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, scaler->get_screenMatchMode());
    EXPECT_EQ(CanvasScaler::Unit::Points, scaler->get_physicalUnit());
    // The getters run while the table is built, so it holds a snapshot. A layout element's -1
    // means that the value is not set.
    const struct
    {
        const char* what;
        float actual, expected;
    } floats[] = {{"scaler reference pixels per unit", scaler->get_referencePixelsPerUnit(), 100},
                  {"scaler scale factor", scaler->get_scaleFactor(), 1},
                  {"scaler reference width", scaler->get_referenceResolution().x, 800},
                  {"scaler reference height", scaler->get_referenceResolution().y, 600},
                  {"scaler match", scaler->get_matchWidthOrHeight(), 0},
                  {"scaler fallback DPI", scaler->get_fallbackScreenDPI(), 96},
                  {"scaler sprite DPI", scaler->get_defaultSpriteDPI(), 96},
                  {"scaler dynamic pixels per unit", scaler->get_dynamicPixelsPerUnit(), 1},
                  {"row spacing", ScriptOf<HorizontalLayoutGroup>("Row")->get_spacing(), 0},
                  {"grid cell width", ScriptOf<GridLayoutGroup>("Grid")->get_cellSize().x, 100},
                  {"grid cell height", ScriptOf<GridLayoutGroup>("Grid")->get_cellSize().y, 100},
                  {"grid spacing x", ScriptOf<GridLayoutGroup>("Grid")->get_spacing().x, 0},
                  {"grid spacing y", ScriptOf<GridLayoutGroup>("Grid")->get_spacing().y, 0},
                  {"element min width", ScriptOf<LayoutElement>("Element")->get_minWidth(), -1},
                  {"element min height", ScriptOf<LayoutElement>("Element")->get_minHeight(), -1},
                  {"element preferred width", ScriptOf<LayoutElement>("Element")->get_preferredWidth(), -1},
                  {"element preferred height", ScriptOf<LayoutElement>("Element")->get_preferredHeight(), -1},
                  {"element flexible width", ScriptOf<LayoutElement>("Element")->get_flexibleWidth(), -1},
                  {"element flexible height", ScriptOf<LayoutElement>("Element")->get_flexibleHeight(), -1},
                  {"aspect ratio", ScriptOf<AspectRatioFitter>("Fitted", 1)->get_aspectRatio(), 1}};
    // Exact comparison is enough, as these defaults are whole numbers that a float represents
    // exactly.
    for (const auto& f : floats)
        EXPECT_EQ(f.expected, f.actual) << f.what;

    Ref<HorizontalLayoutGroup> row = ScriptOf<HorizontalLayoutGroup>("Row");
    EXPECT_EQ(TextAnchor::UpperLeft, row->get_childAlignment());
    EXPECT_EQ("0 0 0 0", Sides(row->get_padding()));
    EXPECT_TRUE(row->get_childForceExpandWidth());
    EXPECT_TRUE(row->get_childForceExpandHeight());
    Ref<GridLayoutGroup> grid = ScriptOf<GridLayoutGroup>("Grid");
    EXPECT_EQ(GridLayoutGroup::Corner::UpperLeft, grid->get_startCorner());
    EXPECT_EQ(GridLayoutGroup::Axis::Horizontal, grid->get_startAxis());
    EXPECT_EQ(GridLayoutGroup::Constraint::Flexible, grid->get_constraint());
    // The count has a default of 2 even though the flexible constraint does not use it.
    EXPECT_EQ(2, grid->get_constraintCount());
    EXPECT_EQ(TextAnchor::UpperLeft, grid->get_childAlignment());
    EXPECT_EQ("0 0 0 0", Sides(grid->get_padding()));
    EXPECT_FALSE(ScriptOf<LayoutElement>("Element")->get_ignoreLayout());
    EXPECT_EQ(ContentSizeFitter::FitMode::Unconstrained, ScriptOf<ContentSizeFitter>("Fitted")->get_horizontalFit());
    EXPECT_EQ(ContentSizeFitter::FitMode::Unconstrained, ScriptOf<ContentSizeFitter>("Fitted")->get_verticalFit());
    EXPECT_EQ(AspectRatioFitter::AspectMode::None, ScriptOf<AspectRatioFitter>("Fitted", 1)->get_aspectMode());
}

// ---- Raw image ------------------------------------------------------------------------------------

class RawImageScene : public LayoutSceneBase
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, SizedRect(Vector2f(800, 600), {ClassID_Canvas})},
                {"Raw", "Canvas", true, {kRawImage}, {}, SizedRect(Vector2f(100, 50), {ClassID_CanvasRenderer})}};
    }
    // Positions are relative to the centred pivot. Index 0 is the lower left corner and 2 the
    // upper right one. The index is not checked here, so callers assert the vertex count first.
    static Vector2f Corner(int index) { return Vector2f(RendererOf("Raw").GetVertices()[index].position.x, RendererOf("Raw").GetVertices()[index].position.y); }
};

TEST_F(RawImageScene, TheQuadStopsShortForOddSizesAndCoversAllForSizeZero)
{
    RunFrames(1);
    Ref<RawImage> raw = ScriptOf<RawImage>("Raw");
    // The shared white texture (4 x 4) over the whole rectangle.
    ASSERT_EQ(4, RendererOf("Raw").GetVertexCount());
    EXPECT_EQ(Vector2f(-50, -25), Corner(0));
    EXPECT_EQ(Vector2f(50, 25), Corner(2));

    struct Case
    {
        int width, height;
        QuarnEngine::Rect uv;
        float right, top;
    };
    // An odd width is rounded up to even, so 101 texels fill 101 / 102 of the rectangle and its
    // right edge stops at about 49.02 instead of 50. With a uv side of 0 there is nothing to take
    // a share of and the quad spans that side, even at the odd height of 51.
    const Case cases[] = {
        {100, 50, QuarnEngine::Rect(0, 0, 1, 1), 50, 25},
        {101, 50, QuarnEngine::Rect(0, 0, 1, 1), (101.0f / 102.0f - 0.5f) * 100.0f, 25},
        // No texel selected across: the whole width instead of non-finite positions.
        {100, 50, QuarnEngine::Rect(0, 0, 0, 1), 50, 25},
        {100, 51, QuarnEngine::Rect(0.25f, 0, 0.5f, 0), 50, 25},
    };
    for (const Case& c : cases)
    {
        raw->set_texture(Oxbind::New<QuarnEngine::Texture2D>(c.width, c.height));
        raw->set_uvRect(c.uv);
        RunFrames(1);
        ASSERT_EQ(4, RendererOf("Raw").GetVertexCount());
        EXPECT_EQ(Vector2f(-50, -25), Corner(0)) << c.width << " " << c.uv.get_width();
        EXPECT_FLOAT_EQ(c.right, Corner(2).x) << c.width << " " << c.uv.get_width();
        EXPECT_FLOAT_EQ(c.top, Corner(2).y) << c.width << " " << c.uv.get_width();
        // Vertex 2 is the upper right corner and carries the largest u; vertex 3 is the lower
        // right one and carries the smallest v.
        EXPECT_FLOAT_EQ(c.uv.get_xMax(), RendererOf("Raw").GetVertices()[2].uv0.x);
        EXPECT_FLOAT_EQ(c.uv.get_yMin(), RendererOf("Raw").GetVertices()[3].uv0.y);
    }
}

// Follows one image from its defaults through its native size, then counts how often its setters
// mark vertices or material.
TEST_F(RawImageScene, NativeSizeAndSettersThatMarkNothing)
{
    RunFrames(1);
    Ref<RawImage> raw = ScriptOf<RawImage>("Raw");
    // A new one: no texture, the whole of it drawn.
    EXPECT_EQ(nullptr, raw->get_texture());
    const QuarnEngine::Rect whole = raw->get_uvRect();
    EXPECT_EQ(1.0f, whole.get_width());
    EXPECT_EQ(1.0f, whole.get_height());
    EXPECT_EQ(0.0f, whole.get_x());
    EXPECT_EQ(0.0f, whole.get_y());
    Ref<QuarnEngine::Texture2D> texture = Oxbind::New<QuarnEngine::Texture2D>(256, 256);
    raw->set_texture(texture);
    raw->set_uvRect(QuarnEngine::Rect(0.5f, 0, 0.5f, 1));
    raw->SetNativeSize();
    // The uv rectangle selects half the width, so the native size is 256 * 0.5 by 256. The anchors
    // are brought together first, which makes the delta the size itself.
    EXPECT_EQ(Vector2f(128, 256), NativeRect("Raw").GetSizeDelta());
    EXPECT_EQ(NativeRect("Raw").GetAnchorMin(), NativeRect("Raw").GetAnchorMax());
    RunFrames(1);
    EXPECT_FLOAT_EQ(0.5f, RendererOf("Raw").GetVertices()[0].uv0.x);
    EXPECT_FLOAT_EQ(1.0f, RendererOf("Raw").GetVertices()[2].uv0.x);

    Ref<DirtyCounter> counter = Oxbind::New<DirtyCounter>();
    // Registered after the texture and uv rectangle were set, so the counts begin at 0 with the
    // values that are set again next.
    raw->RegisterDirtyVerticesCallback(Oxbind::NewDelegate<Graphic::DirtyCallback>(counter, &DirtyCounter::Vertices));
    raw->RegisterDirtyMaterialCallback(Oxbind::NewDelegate<Graphic::DirtyCallback>(counter, &DirtyCounter::Material));
    raw->set_texture(texture);
    raw->set_uvRect(QuarnEngine::Rect(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(0, counter->vertices);
    EXPECT_EQ(0, counter->material);
    // A new uv rectangle changes the vertices alone. Removing the texture then marks both, as it
    // affects the material as well.
    raw->set_uvRect(QuarnEngine::Rect(0, 0, 1, 1));
    EXPECT_EQ(1, counter->vertices);
    EXPECT_EQ(0, counter->material);
    raw->set_texture(nullptr);
    EXPECT_EQ(2, counter->vertices);
    EXPECT_EQ(1, counter->material);
    // Without a texture the image falls back to the shared white one. The conversion gives both
    // sides the same reference type.
    EXPECT_EQ(raw->get_mainTexture(), Ref<QuarnEngine::Texture>(QuarnEngine::Texture2D::get_whiteTexture()));
}

// ---- Vertex effects -------------------------------------------------------------------------------

class EffectScene : public LayoutSceneBase
{
protected:
    // Three images with one effect each, listed as the second script. The mapped one has its pivot
    // at the lower left, so its vertex positions run from (0, 0) to (100, 50).
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, SizedRect(Vector2f(800, 600), {ClassID_Canvas})},
                {"Shadowed", "Canvas", true, {kImage, kShadow}, {}, SizedRect(Vector2f(100, 50), {ClassID_CanvasRenderer})},
                {"Outlined", "Canvas", true, {kImage, kOutline}, {}, SizedRect(Vector2f(100, 50), {ClassID_CanvasRenderer})},
                {"Mapped", "Canvas", true, {kImage, kPositionAsUV1}, {}, SizedRect(Vector2f(100, 50), {ClassID_CanvasRenderer}, Vector2f(0, 0))}};
    }
    // Returns a copy, so the vertices a test holds do not change when a later frame rebuilds the
    // renderer's own.
    static std::vector<UI::UIVertex> Drawn(const char* name)
    {
        const UI::CanvasRenderer& renderer = RendererOf(name);
        return std::vector<UI::UIVertex>(renderer.GetVertices(), renderer.GetVertices() + renderer.GetVertexCount());
    }
};

TEST_F(EffectScene, ShadowAndOutlineDrawOffsetCopiesUnderTheQuad)
{
    RunFrames(1);
    ScriptOf<Image>("Shadowed")->set_color(QuarnEngine::Color(1, 1, 1, 0.8f)); // alpha 204
    RunFrames(1);
    std::vector<UI::UIVertex> drawn = Drawn("Shadowed");
    // Four shadow vertices come first and the image's own four after them. Earlier ones are drawn
    // first and so lie underneath.
    ASSERT_EQ(8u, drawn.size());
    for (int i = 0; i < 4; ++i)
    {
        // The untouched effect distance is (1, -1): one unit right and one down from the matching
        // vertex of the quad.
        EXPECT_FLOAT_EQ(drawn[4 + i].position.x + 1, drawn[i].position.x) << i;
        EXPECT_FLOAT_EQ(drawn[4 + i].position.y - 1, drawn[i].position.y) << i;
        // The shadow's own alpha of 127 is scaled by the image's, and the integer division cuts
        // 101.6 to 101.
        EXPECT_EQ(127 * 204 / 255, drawn[i].color.a) << i;
        EXPECT_EQ(0, drawn[i].color.r) << i;
        EXPECT_EQ(204, drawn[4 + i].color.a) << i;
        EXPECT_EQ(255, drawn[4 + i].color.r) << i;
    }
    Ref<Shadow> shadow = ScriptOf<Shadow>("Shadowed", 1);
    shadow->set_useGraphicAlpha(false);
    RunFrames(1);
    // Without the graphic's alpha the shadow keeps its plain 127, although the image is still at
    // 204.
    EXPECT_EQ(127, Drawn("Shadowed")[0].color.a);
    shadow->set_effectDistance(Vector2(1000, -1000));
    // The setter limits each component to 600 in either direction, and the getter returns the
    // limited value at once.
    EXPECT_EQ(600, shadow->get_effectDistance().x);
    EXPECT_EQ(-600, shadow->get_effectDistance().y);

    // Four diagonal copies, then the unchanged quad.
    drawn = Drawn("Outlined");
    // Four copies of four vertices, then the quad at 16 to 19.
    ASSERT_EQ(20u, drawn.size());
    // The offsets are in the order in which the copies are drawn, so the check fixes their
    // sequence as well as their places.
    const float dx[] = {1, 1, -1, -1}, dy[] = {-1, 1, -1, 1};
    for (int copy = 0; copy < 4; ++copy)
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(drawn[16 + i].position.x + dx[copy], drawn[4 * copy + i].position.x) << copy << " " << i;
            EXPECT_FLOAT_EQ(drawn[16 + i].position.y + dy[copy], drawn[4 * copy + i].position.y) << copy << " " << i;
        }
    EXPECT_EQ(255, drawn[16].color.a);

    // Disabled: the next rebuild drops the copies.
    ScriptOf<Outline>("Outlined", 1)->set_enabled(false);
    RunFrames(1);
    EXPECT_EQ(4u, Drawn("Outlined").size());
}

TEST_F(EffectScene, PositionAsUV1CopiesTheCorners)
{
    RunFrames(1);
    const std::vector<UI::UIVertex> drawn = Drawn("Mapped");
    ASSERT_EQ(4u, drawn.size());
    // Lower left, upper left, upper right, lower right: the order of the quad's vertices.
    const Vector2f corners[] = {{0, 0}, {0, 50}, {100, 50}, {100, 0}};
    for (int i = 0; i < 4; ++i)
    {
        // The position is checked as well, since the uv1 must equal it without the effect moving
        // the quad.
        EXPECT_EQ(corners[i], Vector2f(drawn[i].position.x, drawn[i].position.y)) << i;
        EXPECT_EQ(corners[i], Vector2f(drawn[i].uv1.x, drawn[i].uv1.y)) << i;
    }
}
} // namespace
