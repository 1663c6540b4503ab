// Screen-relative values: percent units over a viewport, docked points and rectangles (also for a
// camera drawing into the right half of a 1000 × 500 window), and the axis utilities.

#include <string>

#include <gtest/gtest.h>

#include "Runtime/Camera/RenderManager.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Geometry/vxScreenValues.h"
#include "Scripts/VX/Geometry/vxSpaceUtility.h"
#include "Tests/Scripts/VX/FrameworkScene.h"

namespace
{
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using vx::EScreenDocking;
using vx::EScreenScalarUnit;
using vx::EScreenScalarUseOrientation;
using vx::vxScreenDockingUtility;
using vx::vxScreenScalarUtility;
using namespace Oxbind::Literals;

// Runs vx's screen-value arithmetic on fixed viewports and compares the results with numbers
// worked out by hand. Tables of cases go through the static utilities first; the same unit and
// docking rules are then reached through vxScreenRectangle and vxScreenVector2 with a camera.
// Placed flattens a rectangle to text, so one comparison covers position and size and a failure
// prints all four numbers. In these viewports y grows upwards, so docking to the top gives the
// larger y.
std::string Placed(Rect r)
{
    return std::to_string(r.get_x()) + " " + std::to_string(r.get_y()) + " " + std::to_string(r.get_width()) + " " + std::to_string(r.get_height());
}

using ScreenValueScene = StartedFrameworkScene;

TEST_F(ScreenValueScene, PercentUnitsReadTheViewportsDimensions)
{
    // The two sides of wide differ, so reading the wrong one shows: 10 percent is 100 pixels of
    // its width but 50 of its height.
    const Rect wide(0.0F, 0.0F, 1000.0F, 500.0F), square(0.0F, 0.0F, 400.0F, 400.0F);
    const struct
    {
        EScreenScalarUnit unit;
        // Only ScreenPercent follows the orientation. The units that name their own dimension are
        // paired with the opposite one, so ScreenHeightPercent with Width must still give 50, and
        // ScreenMaxDimensionPercent with Height must still give 100.
        EScreenScalarUseOrientation orientation;
        Rect viewport;
        // Expected result for an input of 10. A unit or orientation outside the named values gives
        // 0 rather than the unconverted 10.
        float pixels;
    } cases[] = {
        {EScreenScalarUnit::Pixel, EScreenScalarUseOrientation::Width, wide, 10.0F},
        {EScreenScalarUnit::ScreenPercent, EScreenScalarUseOrientation::Width, wide, 100.0F},
        {EScreenScalarUnit::ScreenPercent, EScreenScalarUseOrientation::Height, wide, 50.0F},
        {EScreenScalarUnit::ScreenPercent, static_cast<EScreenScalarUseOrientation>(7), wide, 0.0F},
        {EScreenScalarUnit::ScreenHeightPercent, EScreenScalarUseOrientation::Width, wide, 50.0F},
        {EScreenScalarUnit::ScreenWidthPercent, EScreenScalarUseOrientation::Height, wide, 100.0F},
        {EScreenScalarUnit::ScreenMaxDimensionPercent, EScreenScalarUseOrientation::Height, wide, 100.0F},
        {EScreenScalarUnit::ScreenMinDimensionPercent, EScreenScalarUseOrientation::Width, wide, 50.0F},
        // A square takes the width for both.
        {EScreenScalarUnit::ScreenMaxDimensionPercent, EScreenScalarUseOrientation::Width, square, 40.0F},
        {EScreenScalarUnit::ScreenMinDimensionPercent, EScreenScalarUseOrientation::Height, square, 40.0F},
        {static_cast<EScreenScalarUnit>(9), EScreenScalarUseOrientation::Width, wide, 0.0F},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vxScreenScalarUtility::GetScreenDistanceInPixel(10.0F, c.unit, c.orientation, c.viewport), c.pixels)
            << int(c.unit) << " " << int(c.orientation);
    EXPECT_FALSE(vxScreenScalarUtility::IsUnitInPercent(EScreenScalarUnit::Pixel));
    EXPECT_TRUE(vxScreenScalarUtility::IsUnitInPercent(EScreenScalarUnit::ScreenMinDimensionPercent));
    // An unnamed value must answer false as well, so the check cannot be reduced to "anything but
    // Pixel".
    EXPECT_FALSE(vxScreenScalarUtility::IsUnitInPercent(static_cast<EScreenScalarUnit>(6)));
}

TEST_F(ScreenValueScene, DockingMovesPointsAndRectanglesFromTheChosenCorner)
{
    const Rect viewport(0.0F, 0.0F, 1000.0F, 500.0F);
    // Docked right, the offset is taken back from the far edge: 1000 - 20 = 980. The height on the
    // next line gives 500 - 20 = 480.
    EXPECT_EQ(vxScreenDockingUtility::ComputeDockedScreenPoint(20.0F, EScreenScalarUseOrientation::Width, EScreenDocking::TopRight, viewport), 980.0F);
    EXPECT_EQ(vxScreenDockingUtility::ComputeDockedScreenPoint(20.0F, EScreenScalarUseOrientation::Height, EScreenDocking::TopRight, viewport), 480.0F);
    // The point form's centre adds the offset.
    EXPECT_EQ(vxScreenDockingUtility::ComputeDockedScreenPoint(20.0F, EScreenScalarUseOrientation::Width, EScreenDocking::Center, viewport), 520.0F);

    // The offset is a margin between the rectangle and the edges it docks to, so the size counts
    // too: on the right x = 1000 - 10 - 100 = 890, at the top y = 500 - 10 - 50 = 440.
    const Rect local(10.0F, 10.0F, 100.0F, 50.0F);
    const struct
    {
        EScreenDocking docking;
        // For Center the rectangle is centred before the offset is taken off: (1000 - 100) / 2 -
        // 10 = 440 and (500 - 50) / 2 - 10 = 215. An unnamed docking keeps the size but drops the
        // offset, leaving the position at 0, 0.
        Rect placed;
    } cases[] = {
        {EScreenDocking::BottomLeft, Rect(10.0F, 10.0F, 100.0F, 50.0F)},
        {EScreenDocking::BottomRight, Rect(890.0F, 10.0F, 100.0F, 50.0F)},
        {EScreenDocking::TopLeft, Rect(10.0F, 440.0F, 100.0F, 50.0F)},
        {EScreenDocking::TopRight, Rect(890.0F, 440.0F, 100.0F, 50.0F)},
        // The rectangle form's centre subtracts it.
        {EScreenDocking::Center, Rect(440.0F, 215.0F, 100.0F, 50.0F)},
        {static_cast<EScreenDocking>(5), Rect(0.0F, 0.0F, 100.0F, 50.0F)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Placed(vxScreenDockingUtility::ComputeDockedScreenRectangle(local, c.docking, viewport)), Placed(c.placed)) << int(c.docking);
    // Center belongs to neither side, so code that treats "not left" as right must handle the
    // centre separately.
    EXPECT_FALSE(vxScreenDockingUtility::LeftDocking(EScreenDocking::Center) || vxScreenDockingUtility::TopDocking(EScreenDocking::Center));

    // A camera drawing into the right half: every result moves with its viewport's origin.
    GetRenderManager().SetWindowRect(Rectf(0.0F, 0.0F, 1000.0F, 500.0F));
    Oxbind::Ref<QuarnEngine::Camera> camera = Oxbind::New<QuarnEngine::GameObject>("Right half"_s)->AddComponent<QuarnEngine::Camera>();
    // The rect is in fractions of the window, so this camera covers x from 500 to 1000 and y from
    // 0 to 500.
    camera->set_rect(Rect(0.5F, 0.0F, 0.5F, 1.0F));
    auto zone = Oxbind::New<vx::vxScreenRectangle>();
    // Percentages of the camera's own 500 × 500 pixels, not of the window: 2 percent is 10, 20
    // percent is 100 and 10 percent is 50.
    zone->rectangle = Rect(2.0F, 2.0F, 20.0F, 10.0F);
    zone->unit = EScreenScalarUnit::ScreenPercent;
    zone->docking = EScreenDocking::TopRight;
    // The right edge lies at 500 + 500, so x = 1000 - 10 - 100 = 890; y = 500 - 10 - 50 = 440.
    EXPECT_EQ(Placed(zone->GetScreenRectangleInPixel(camera)), Placed(Rect(890.0F, 440.0F, 100.0F, 50.0F)));
    // The local form only converts units: neither the docking nor the viewport's origin is
    // applied.
    EXPECT_EQ(Placed(zone->GetLocalScreenRectangleInPixel(camera)), Placed(Rect(10.0F, 10.0F, 100.0F, 50.0F)));
    auto point = Oxbind::New<vx::vxScreenVector2>();
    point->vector = Vector2(10.0F, 10.0F);
    point->unit = EScreenScalarUnit::ScreenPercent;
    // 10 percent of 500 is 50 on both axes; adding the viewport's origin (500, 0) gives (550, 50).
    const Vector2 pixels = point->GetScreenPointInPixel(camera);
    EXPECT_EQ(std::to_string(pixels.x) + " " + std::to_string(pixels.y), std::to_string(550.0F) + " " + std::to_string(50.0F));
}

TEST_F(ScreenValueScene, DockedPointsCountFromTheirEdgeOnEitherAxis)
{
    // x from 100 to 1100 (centre 600), y from 50 to 550 (centre 300).
    const Rect viewport(100.0F, 50.0F, 1000.0F, 500.0F);
    using O = EScreenScalarUseOrientation;
    using D = EScreenDocking;
    // The origin differs from zero on both axes, so forgetting it fails every row. For Width, left
    // is 100 + 20 = 120 and right is 1100 - 20 = 1080; for Height, bottom is 50 + 20 = 70 and top
    // is 550 - 20 = 530.
    const struct
    {
        O orientation;
        D docking;
        float coordinate;
    } cases[] = {
        {O::Width, D::BottomLeft, 120.0F},  {O::Width, D::TopLeft, 120.0F},     {O::Width, D::BottomRight, 1080.0F},
        {O::Width, D::TopRight, 1080.0F},   {O::Width, D::Center, 620.0F},      {O::Height, D::BottomLeft, 70.0F},
        {O::Height, D::BottomRight, 70.0F}, {O::Height, D::TopLeft, 530.0F},    {O::Height, D::TopRight, 530.0F},
        {O::Height, D::Center, 320.0F},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vxScreenDockingUtility::ComputeDockedScreenPoint(20.0F, c.orientation, c.docking, viewport), c.coordinate)
            << int(c.orientation) << " " << int(c.docking);
}

TEST_F(ScreenValueScene, AxesAreAddressedByIndexOrName)
{
    using vx::vx2DSpaceUtility;
    const Vector2 v(3.0F, 4.0F);
    // The result is still a vector: the chosen component stays in its place and the other becomes
    // 0.
    const Vector2 y = vx2DSpaceUtility::GetAxis(v, vx::E2DSpaceAxis::Y);
    EXPECT_EQ(std::vector<float>({y.x, y.y}), std::vector<float>({0.0F, 4.0F}));
    // An index past the last axis reads as 0 instead of failing; the 3D form does the same for
    // index 3.
    EXPECT_EQ(vx2DSpaceUtility::GetAxisValue(v, 2), 0.0F);
    EXPECT_EQ(vx2DSpaceUtility::GetComplementaryAxisValue(v, vx::E2DSpaceAxis::Y), 3.0F);
    // The results match (index + 1) % 2, which swaps 0 and 1. For -2 that is -1 % 2 = -1, which is
    // no valid axis, so callers must pass 0 or 1.
    EXPECT_EQ(vx2DSpaceUtility::GetComplementaryAxisTypeIndex(0), 1);
    EXPECT_EQ(vx2DSpaceUtility::GetComplementaryAxisTypeIndex(1), 0);
    // The remainder keeps the dividend's sign.
    EXPECT_EQ(vx2DSpaceUtility::GetComplementaryAxisTypeIndex(-2), -1);
    // This overload takes only an index, and an unknown one gives the zero vector.
    const Vector2 none = vx2DSpaceUtility::GetAxis(5);
    EXPECT_EQ(std::vector<float>({none.x, none.y}), std::vector<float>({0.0F, 0.0F}));
    EXPECT_EQ(vx::vx3DSpaceUtility::GetAxisValue(QuarnEngine::Vector3(1.0F, 2.0F, 3.0F), 2), 3.0F);
    EXPECT_EQ(vx::vx3DSpaceUtility::GetAxisValue(QuarnEngine::Vector3(1.0F, 2.0F, 3.0F), vx::E3DSpaceAxis::X), 1.0F);
    EXPECT_EQ(vx::vx3DSpaceUtility::GetAxisValue(QuarnEngine::Vector3(1.0F, 2.0F, 3.0F), 3), 0.0F);
}
} // namespace
