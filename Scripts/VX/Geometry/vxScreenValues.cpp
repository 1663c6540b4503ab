/*
 * Converts sizes, points and rectangles given in pixels or percents into screen pixels for one
 * viewport, and registers the types involved with Oxbind. A value first becomes a plain pixel
 * length according to its unit; for points and rectangles a docking step then places that length
 * against a viewport edge or the centre. Overloads taking a camera read its pixel rectangle and
 * end in the overloads taking a rectangle, so the arithmetic exists only once. The value types
 * hold a value, a unit and a docking, and hand them to the static utilities. Nothing is cached
 * between calls, so no order of calls is needed.
 */
#include "Scripts/VX/Geometry/vxScreenValues.h"

#include "Platform/Oxbind/ClassBuilder.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Camera;
using QuarnEngine::Rect;
using QuarnEngine::Vector2;

namespace vx
{
namespace
{
using Orientation = EScreenScalarUseOrientation;

// Single point where a camera becomes a viewport. The rectangle is in pixels, which is what the
// parameters called a_oNormalizedViewportRectangle really carry; a 0 to 1 rectangle would shrink
// every percent result to a fraction of a pixel. It is read anew on each call, and the camera is
// used without a test, so callers must supply one.
Rect ViewportOf(Ref<Camera> camera)
{
    return camera->get_pixelRect();
}
} // namespace

// Scales by the viewport's width or height only; its origin plays no part, so the result is a
// length and not yet a position. Percent values are whole percents: 25 with ScreenWidthPercent in
// an 800 by 600 viewport gives 25 * 800 * 0.01 = 200. Negative values and values above 100 pass
// through without clamping.
float vxScreenScalarUtility::GetScreenDistanceInPixel(float a_fScalarValue, EScreenScalarUnit a_eScalarUnit, Orientation a_eOrientation,
                                                      Rect a_oNormalizedViewportRectangle)
{
    const float w = a_oNormalizedViewportRectangle.get_width();
    const float h = a_oNormalizedViewportRectangle.get_height();
    switch (a_eScalarUnit)
    {
        // Pixels ignore both the orientation and the viewport.
        case EScreenScalarUnit::Pixel:
            return a_fScalarValue;
        case EScreenScalarUnit::ScreenPercent:
            // ScreenPercent is the one unit that depends on the orientation: in an 800 by 600
            // viewport, 50 gives 400 along Width and 300 along Height.
            if (a_eOrientation == Orientation::Width)
                return a_fScalarValue * w * mc_fPercentInspectorUnit;
            if (a_eOrientation == Orientation::Height)
                return a_fScalarValue * h * mc_fPercentInspectorUnit;
            // Reached only when the orientation is neither of the two named values, for example an
            // integer cast to the enumeration.
            return 0.0F;
        case EScreenScalarUnit::ScreenHeightPercent:
            return a_fScalarValue * h * mc_fPercentInspectorUnit;
        case EScreenScalarUnit::ScreenWidthPercent:
            return a_fScalarValue * w * mc_fPercentInspectorUnit;
        // The larger side is the base whatever the orientation, so 10 gives 80 in both 800 by 600
        // and 600 by 800. On a square viewport the two sides are equal and the choice makes no
        // difference.
        case EScreenScalarUnit::ScreenMaxDimensionPercent:
            return a_fScalarValue * (h <= w ? w : h) * mc_fPercentInspectorUnit;
        // Mirror of the case above with the smaller side: 10 gives 60 in an 800 by 600 viewport.
        case EScreenScalarUnit::ScreenMinDimensionPercent:
            return a_fScalarValue * (h >= w ? w : h) * mc_fPercentInspectorUnit;
    }
    // A unit value outside the enumeration matches no case and yields a zero length. A newly added
    // unit would also end here until it gets its own case.
    return 0.0F;
}

float vxScreenScalarUtility::GetScreenDistanceInPixel(float a_fScalarValue, EScreenScalarUnit a_eScalarUnit, Orientation a_eOrientation, Ref<Camera> a_rCamera)
{
    return GetScreenDistanceInPixel(a_fScalarValue, a_eScalarUnit, a_eOrientation, ViewportOf(a_rCamera));
}

// Works in two steps: the value becomes a pixel length, then the docking turns that length into a
// coordinate on the chosen axis. With 10 ScreenWidthPercent, Width and TopRight in a viewport
// spanning x 0 to 800, the length is 80 and the coordinate 800 - 80 = 720. The same orientation
// must go to both steps, or a length measured on one axis would be placed on the other.
float vxScreenScalarUtility::GetScreenPointCoordinateInPixel(float a_fScalarValue, EScreenScalarUnit a_eScalarUnit, Orientation a_eOrientation,
                                                             EScreenDocking a_eDocking, Rect a_oNormalizedViewportRectangle)
{
    return vxScreenDockingUtility::ComputeDockedScreenPoint(
        GetScreenDistanceInPixel(a_fScalarValue, a_eScalarUnit, a_eOrientation, a_oNormalizedViewportRectangle), a_eOrientation, a_eDocking,
        a_oNormalizedViewportRectangle);
}

float vxScreenScalarUtility::GetScreenPointCoordinateInPixel(float a_fScalarValue, EScreenScalarUnit a_eScalarUnit, Orientation a_eOrientation,
                                                             EScreenDocking a_eDocking, Ref<Camera> a_rCamera)
{
    return GetScreenPointCoordinateInPixel(a_fScalarValue, a_eScalarUnit, a_eOrientation, a_eDocking, ViewportOf(a_rCamera));
}

// Tests the numeric range instead of naming the units, so it relies on Pixel being 0 and the
// percent units filling 1 to 5 without gaps. Pixel and values outside the enumeration give false.
// A unit added after 5 needs this range widened if it is a percent.
bool vxScreenScalarUtility::IsUnitInPercent(EScreenScalarUnit a_eUnit)
{
    const int32_t unit = static_cast<int32_t>(a_eUnit);
    return unit >= 1 && unit <= 5;
}

// Resolves x along Width and y along Height. Under ScreenPercent the components use different
// bases, so (10, 10) in 800 by 600 becomes (80, 60); the other percent units use one base for
// both, so ScreenHeightPercent gives (60, 60).
Vector2 vxScreenVector2Utility::GetScreenVectorInPixel(Vector2 a_f2Value, EScreenScalarUnit a_eUnit, Rect a_oNormalizedViewportRectangle)
{
    return Vector2(vxScreenScalarUtility::GetScreenDistanceInPixel(a_f2Value.x, a_eUnit, Orientation::Width, a_oNormalizedViewportRectangle),
                   vxScreenScalarUtility::GetScreenDistanceInPixel(a_f2Value.y, a_eUnit, Orientation::Height, a_oNormalizedViewportRectangle));
}

Vector2 vxScreenVector2Utility::GetScreenVectorInPixel(Vector2 a_f2Value, EScreenScalarUnit a_eUnit, Ref<Camera> a_rCamera)
{
    return GetScreenVectorInPixel(a_f2Value, a_eUnit, ViewportOf(a_rCamera));
}

// One docking serves both axes, each reading its own half of it. Pixel values (10, 20) docked
// TopRight in an 800 by 600 viewport at the origin give (790, 580): positive values lead inwards
// from any corner. Docked to Center they lead right and up, giving (410, 320).
Vector2 vxScreenVector2Utility::GetScreenPointInPixel(Vector2 a_f2Value, EScreenScalarUnit a_eUnit, EScreenDocking a_eScreenDocking,
                                                      Rect a_oNormalizedViewportRectangle)
{
    return Vector2(
        vxScreenScalarUtility::GetScreenPointCoordinateInPixel(a_f2Value.x, a_eUnit, Orientation::Width, a_eScreenDocking, a_oNormalizedViewportRectangle),
        vxScreenScalarUtility::GetScreenPointCoordinateInPixel(a_f2Value.y, a_eUnit, Orientation::Height, a_eScreenDocking, a_oNormalizedViewportRectangle));
}

Vector2 vxScreenVector2Utility::GetScreenPointInPixel(Vector2 a_f2Value, EScreenScalarUnit a_eUnit, EScreenDocking a_eScreenDocking, Ref<Camera> a_rCamera)
{
    return GetScreenPointInPixel(a_f2Value, a_eUnit, a_eScreenDocking, ViewportOf(a_rCamera));
}

// Converts the four numbers of the rectangle as lengths and leaves out the viewport origin, so the
// position stays relative until a docking is applied. Under ScreenPercent, (10, 10, 50, 20) in 800
// by 600 becomes (80, 60, 400, 120).
Rect vxScreenRectangleUtility::GetLocalScreenRectangleInPixel(Rect a_oRectangle, EScreenScalarUnit a_eUnit, Rect a_oNormalizedViewportRectangle)
{
    // Captures by reference, which is sound because the lambda is used only inside this call. It
    // fixes the unit and viewport so that the four conversions can differ only in value and
    // orientation.
    auto distance = [&](float value, Orientation orientation) {
        return vxScreenScalarUtility::GetScreenDistanceInPixel(value, a_eUnit, orientation, a_oNormalizedViewportRectangle);
    };
    return Rect(distance(a_oRectangle.get_x(), Orientation::Width), distance(a_oRectangle.get_y(), Orientation::Height),
                distance(a_oRectangle.get_width(), Orientation::Width), distance(a_oRectangle.get_height(), Orientation::Height));
}

Rect vxScreenRectangleUtility::GetLocalScreenRectangleInPixel(Rect a_oRectangle, EScreenScalarUnit a_eUnit, Ref<Camera> a_rCamera)
{
    return GetLocalScreenRectangleInPixel(a_oRectangle, a_eUnit, ViewportOf(a_rCamera));
}

// The conversion to pixels must come before the docking, because docking adds and subtracts the
// local numbers directly against viewport edges in pixels.
Rect vxScreenRectangleUtility::GetScreenRectangleInPixel(Rect a_oRectangle, EScreenScalarUnit a_eUnit, EScreenDocking a_eDocking,
                                                         Rect a_oNormalizedViewportRectangle)
{
    return vxScreenDockingUtility::ComputeDockedScreenRectangle(GetLocalScreenRectangleInPixel(a_oRectangle, a_eUnit, a_oNormalizedViewportRectangle),
                                                                a_eDocking, a_oNormalizedViewportRectangle);
}

Rect vxScreenRectangleUtility::GetScreenRectangleInPixel(Rect a_oRectangle, EScreenScalarUnit a_eUnit, EScreenDocking a_eDocking, Ref<Camera> a_rCamera)
{
    return GetScreenRectangleInPixel(a_oRectangle, a_eUnit, a_eDocking, ViewportOf(a_rCamera));
}

// The four side tests compare against named corners, so each corner satisfies exactly one of left
// and right and one of bottom and top. Center satisfies none of them, and the docking methods
// below depend on that.
bool vxScreenDockingUtility::LeftDocking(EScreenDocking a_eDocking)
{
    return a_eDocking == EScreenDocking::BottomLeft || a_eDocking == EScreenDocking::TopLeft;
}

bool vxScreenDockingUtility::RightDocking(EScreenDocking a_eDocking)
{
    return a_eDocking == EScreenDocking::BottomRight || a_eDocking == EScreenDocking::TopRight;
}

bool vxScreenDockingUtility::BottomDocking(EScreenDocking a_eDocking)
{
    return a_eDocking == EScreenDocking::BottomLeft || a_eDocking == EScreenDocking::BottomRight;
}

bool vxScreenDockingUtility::TopDocking(EScreenDocking a_eDocking)
{
    return a_eDocking == EScreenDocking::TopLeft || a_eDocking == EScreenDocking::TopRight;
}

// Positions one coordinate on one axis. The offset is a pixel length already converted by the
// caller, and the result includes the viewport origin, so a viewport starting at x 100 shifts
// every horizontal result by 100.
float vxScreenDockingUtility::ComputeDockedScreenPoint(float a_fScalarOffset, Orientation a_eOrientation, EScreenDocking a_eDocking,
                                                       Rect a_oNormalizedViewportRectangle)
{
    const Rect& v = a_oNormalizedViewportRectangle;
    if (a_eOrientation == Orientation::Width)
    {
        if (LeftDocking(a_eDocking))
            return v.get_xMin() + a_fScalarOffset;
        // Measured back from the far edge, so a positive offset moves into the viewport: xMax 800
        // and offset 80 give 720.
        if (RightDocking(a_eDocking))
            return v.get_xMax() - a_fScalarOffset;
        if (CenterDocking(a_eDocking))
            return v.get_center().x + a_fScalarOffset;
    }
    else if (a_eOrientation == Orientation::Height)
    {
        if (BottomDocking(a_eDocking))
            return v.get_yMin() + a_fScalarOffset;
        if (TopDocking(a_eDocking))
            return v.get_yMax() - a_fScalarOffset;
        if (CenterDocking(a_eDocking))
            return v.get_center().y + a_fScalarOffset;
    }
    // Reached when the orientation or the docking is not a named value. The result is then 0
    // itself, not the viewport origin.
    return 0.0F;
}

float vxScreenDockingUtility::ComputeDockedScreenPoint(float a_fScalarOffset, Orientation a_eOrientation, EScreenDocking a_eDocking, Ref<Camera> a_rCamera)
{
    return ComputeDockedScreenPoint(a_fScalarOffset, a_eOrientation, a_eDocking, ViewportOf(a_rCamera));
}

// Moves a local pixel rectangle to its docked place and leaves its size unchanged. Since a
// rectangle is held by its minimum corner, docking right or top has to subtract the size as well
// as the offset.
Rect vxScreenDockingUtility::ComputeDockedScreenRectangle(Rect a_oLocalRectangle, EScreenDocking a_eDocking, Rect a_oNormalizedViewportRectangle)
{
    const Rect& v = a_oNormalizedViewportRectangle;
    const Rect& l = a_oLocalRectangle;
    float x = 0.0F, y = 0.0F;
    // Center is handled first because it is neither left nor right. The branch after it admits
    // just the four corners, which is why its conditional expressions can treat not left as right
    // and not bottom as top.
    if (CenterDocking(a_eDocking))
    {
        // Subtracts the local rectangle's own centre from the viewport's. For a local x of 10 and
        // width of 100 in a viewport spanning 0 to 800, x is 400 - (10 + 50) = 340, so the result
        // spans 340 to 440 and its middle lies 10 left of the viewport's middle.
        x = v.get_center().x - (l.get_x() + l.get_width() / 2.0F);
        y = v.get_center().y - (l.get_y() + l.get_height() / 2.0F);
    }
    else if (LeftDocking(a_eDocking) || RightDocking(a_eDocking))
    {
        // The local x is the gap to the docked side. With x 10 and width 100 in 0 to 800, left
        // docking gives 10, and right docking gives 800 - 110 = 690, which ends at 790 and leaves
        // the same gap of 10.
        x = LeftDocking(a_eDocking) ? v.get_xMin() + l.get_x() : v.get_xMax() - (l.get_x() + l.get_width());
        y = BottomDocking(a_eDocking) ? v.get_yMin() + l.get_y() : v.get_yMax() - (l.get_y() + l.get_height());
    }
    // An unnamed docking value skips both branches and puts the rectangle at (0, 0) with its size
    // intact.
    return Rect(x, y, l.get_width(), l.get_height());
}

Rect vxScreenDockingUtility::ComputeDockedScreenRectangle(Rect a_oLocalRectangle, EScreenDocking a_eDocking, Ref<Camera> a_rCamera)
{
    return ComputeDockedScreenRectangle(a_oLocalRectangle, a_eDocking, ViewportOf(a_rCamera));
}

// The docking field is not consulted here, since a length has no position.
float vxScreenScalar::GetScreenDistanceInPixel(Orientation a_eOrientation, Rect a_oNormalizeViewport)
{
    return vxScreenScalarUtility::GetScreenDistanceInPixel(scalar, unit, a_eOrientation, a_oNormalizeViewport);
}
float vxScreenScalar::GetScreenDistanceInPixel(Orientation a_eOrientation, Ref<Camera> a_rCamera)
{
    return vxScreenScalarUtility::GetScreenDistanceInPixel(scalar, unit, a_eOrientation, a_rCamera);
}
// Unlike the distance methods, this one passes the stored docking on, so changing that field
// changes the result.
float vxScreenScalar::GetScreenPointCoordinateInPixel(Orientation a_eOrientation, Rect a_oNormalizeViewport)
{
    return vxScreenScalarUtility::GetScreenPointCoordinateInPixel(scalar, unit, a_eOrientation, docking, a_oNormalizeViewport);
}
float vxScreenScalar::GetScreenPointCoordinateInPixel(Orientation a_eOrientation, Ref<Camera> a_rCamera)
{
    return vxScreenScalarUtility::GetScreenPointCoordinateInPixel(scalar, unit, a_eOrientation, docking, a_rCamera);
}

Vector2 vxScreenVector2::GetScreenVectorInPixel(Rect a_oNormalizeViewport)
{
    return vxScreenVector2Utility::GetScreenVectorInPixel(vector, unit, a_oNormalizeViewport);
}
Vector2 vxScreenVector2::GetScreenVectorInPixel(Ref<Camera> a_rCamera)
{
    return vxScreenVector2Utility::GetScreenVectorInPixel(vector, unit, a_rCamera);
}
// Uses the stored docking for both axes, whereas GetScreenVectorInPixel ignores it.
Vector2 vxScreenVector2::GetScreenPointInPixel(Rect a_oNormalizeViewport)
{
    return vxScreenVector2Utility::GetScreenPointInPixel(vector, unit, docking, a_oNormalizeViewport);
}
Vector2 vxScreenVector2::GetScreenPointInPixel(Ref<Camera> a_rCamera)
{
    return vxScreenVector2Utility::GetScreenPointInPixel(vector, unit, docking, a_rCamera);
}

Rect vxScreenRectangle::GetLocalScreenRectangleInPixel(Rect a_oNormalizeViewport)
{
    return vxScreenRectangleUtility::GetLocalScreenRectangleInPixel(rectangle, unit, a_oNormalizeViewport);
}
Rect vxScreenRectangle::GetLocalScreenRectangleInPixel(Ref<Camera> a_rCamera)
{
    return vxScreenRectangleUtility::GetLocalScreenRectangleInPixel(rectangle, unit, a_rCamera);
}
// Adds the docking step to the local result, so only the position can differ from
// GetLocalScreenRectangleInPixel; width and height are equal in both.
Rect vxScreenRectangle::GetScreenRectangleInPixel(Rect a_oNormalizeViewport)
{
    return vxScreenRectangleUtility::GetScreenRectangleInPixel(rectangle, unit, docking, a_oNormalizeViewport);
}
Rect vxScreenRectangle::GetScreenRectangleInPixel(Ref<Camera> a_rCamera)
{
    return vxScreenRectangleUtility::GetScreenRectangleInPixel(rectangle, unit, docking, a_rCamera);
}
} // namespace vx

// The strings are separate literals, so renaming an enumerator in C++ does not change its
// registered name. A new enumerator has to be added here by hand.
OXBIND_DEFINE_ENUM(vx, EScreenScalarUnit)
{
    using U = vx::EScreenScalarUnit;
    c.Value("Pixel", U::Pixel);
    c.Value("ScreenPercent", U::ScreenPercent);
    c.Value("ScreenHeightPercent", U::ScreenHeightPercent);
    c.Value("ScreenWidthPercent", U::ScreenWidthPercent);
    c.Value("ScreenMaxDimensionPercent", U::ScreenMaxDimensionPercent);
    c.Value("ScreenMinDimensionPercent", U::ScreenMinDimensionPercent);
}

OXBIND_DEFINE_ENUM(vx, EScreenScalarUseOrientation)
{
    c.Value("Height", vx::EScreenScalarUseOrientation::Height);
    c.Value("Width", vx::EScreenScalarUseOrientation::Width);
}

OXBIND_DEFINE_ENUM(vx, EScreenDocking)
{
    using D = vx::EScreenDocking;
    c.Value("BottomLeft", D::BottomLeft);
    c.Value("BottomRight", D::BottomRight);
    c.Value("TopLeft", D::TopLeft);
    c.Value("TopRight", D::TopRight);
    c.Value("Center", D::Center);
}

namespace
{
using vx::EScreenDocking;
using vx::EScreenScalarUnit;
using vx::EScreenScalarUseOrientation;
using Cam = Oxbind::Ref<QuarnEngine::Camera>;
} // namespace

// These definitions stand outside the vx namespace, so the class name is given apart from the
// namespace and Bind is written fully qualified.
OXBIND_DEFINE_CLASS(vx, vxScreenScalarUtility)
void vx::vxScreenScalarUtility::Bind(ClassBuilder<vxScreenScalarUtility>& c)
{
    using U = vxScreenScalarUtility;
    using O = EScreenScalarUseOrientation;
    // Registers the same constant that the conversions multiply by, so the two cannot drift apart.
    c.Constant("mc_fPercentInspectorUnit", mc_fPercentInspectorUnit, Access::Public);
    // The name has two overloads, so its bare address would be ambiguous; the signature given to
    // Overload selects one. It has to match the declaration's parameter types, with Cam standing
    // for Ref<Camera>.
    c.Method("GetScreenDistanceInPixel", Overload<float(float, EScreenScalarUnit, O, Rect)>(&U::GetScreenDistanceInPixel));
    c.Method("GetScreenDistanceInPixel", Overload<float(float, EScreenScalarUnit, O, Cam)>(&U::GetScreenDistanceInPixel));
    c.Method("GetScreenPointCoordinateInPixel", Overload<float(float, EScreenScalarUnit, O, EScreenDocking, Rect)>(&U::GetScreenPointCoordinateInPixel));
    c.Method("GetScreenPointCoordinateInPixel", Overload<float(float, EScreenScalarUnit, O, EScreenDocking, Cam)>(&U::GetScreenPointCoordinateInPixel));
    c.Method("IsUnitInPercent", &U::IsUnitInPercent);
    c.Method("ConvertPercentFromDecimalToInspectorUnit", &U::ConvertPercentFromDecimalToInspectorUnit);
}

OXBIND_DEFINE_CLASS(vx, vxScreenVector2Utility)
void vx::vxScreenVector2Utility::Bind(ClassBuilder<vxScreenVector2Utility>& c)
{
    using U = vxScreenVector2Utility;
    c.Method("GetScreenVectorInPixel", Overload<Vector2(Vector2, EScreenScalarUnit, Rect)>(&U::GetScreenVectorInPixel));
    c.Method("GetScreenVectorInPixel", Overload<Vector2(Vector2, EScreenScalarUnit, Cam)>(&U::GetScreenVectorInPixel));
    c.Method("GetScreenPointInPixel", Overload<Vector2(Vector2, EScreenScalarUnit, EScreenDocking, Rect)>(&U::GetScreenPointInPixel));
    c.Method("GetScreenPointInPixel", Overload<Vector2(Vector2, EScreenScalarUnit, EScreenDocking, Cam)>(&U::GetScreenPointInPixel));
}

OXBIND_DEFINE_CLASS(vx, vxScreenRectangleUtility)
void vx::vxScreenRectangleUtility::Bind(ClassBuilder<vxScreenRectangleUtility>& c)
{
    using U = vxScreenRectangleUtility;
    c.Method("GetLocalScreenRectangleInPixel", Overload<Rect(Rect, EScreenScalarUnit, Rect)>(&U::GetLocalScreenRectangleInPixel));
    c.Method("GetLocalScreenRectangleInPixel", Overload<Rect(Rect, EScreenScalarUnit, Cam)>(&U::GetLocalScreenRectangleInPixel));
    c.Method("GetScreenRectangleInPixel", Overload<Rect(Rect, EScreenScalarUnit, EScreenDocking, Rect)>(&U::GetScreenRectangleInPixel));
    c.Method("GetScreenRectangleInPixel", Overload<Rect(Rect, EScreenScalarUnit, EScreenDocking, Cam)>(&U::GetScreenRectangleInPixel));
}

OXBIND_DEFINE_CLASS(vx, vxScreenDockingUtility)
void vx::vxScreenDockingUtility::Bind(ClassBuilder<vxScreenDockingUtility>& c)
{
    using U = vxScreenDockingUtility;
    using O = EScreenScalarUseOrientation;
    c.Method("LeftDocking", &U::LeftDocking);
    c.Method("RightDocking", &U::RightDocking);
    c.Method("BottomDocking", &U::BottomDocking);
    c.Method("TopDocking", &U::TopDocking);
    c.Method("CenterDocking", &U::CenterDocking);
    c.Method("ComputeDockedScreenPoint", Overload<float(float, O, EScreenDocking, Rect)>(&U::ComputeDockedScreenPoint));
    c.Method("ComputeDockedScreenPoint", Overload<float(float, O, EScreenDocking, Cam)>(&U::ComputeDockedScreenPoint));
    c.Method("ComputeDockedScreenRectangle", Overload<Rect(Rect, EScreenDocking, Rect)>(&U::ComputeDockedScreenRectangle));
    c.Method("ComputeDockedScreenRectangle", Overload<Rect(Rect, EScreenDocking, Cam)>(&U::ComputeDockedScreenRectangle));
}

OXBIND_DEFINE_CLASS(vx, vxScreenScalar)
void vx::vxScreenScalar::Bind(ClassBuilder<vxScreenScalar>& c)
{
    using R = vxScreenScalar;
    using O = EScreenScalarUseOrientation;
    // The three value types are marked serializable and register their fields; the utilities hold
    // no instance data and register only methods and, in one case, a constant.
    c.Serializable();
    c.Field("scalar", &R::scalar);
    c.Field("unit", &R::unit);
    c.Field("docking", &R::docking);
    // The signatures list only the call's parameters. The value, unit and docking come from the
    // object's fields.
    c.Method("GetScreenDistanceInPixel", Overload<float(O, Rect)>(&R::GetScreenDistanceInPixel));
    c.Method("GetScreenDistanceInPixel", Overload<float(O, Cam)>(&R::GetScreenDistanceInPixel));
    c.Method("GetScreenPointCoordinateInPixel", Overload<float(O, Rect)>(&R::GetScreenPointCoordinateInPixel));
    c.Method("GetScreenPointCoordinateInPixel", Overload<float(O, Cam)>(&R::GetScreenPointCoordinateInPixel));
}

OXBIND_DEFINE_CLASS(vx, vxScreenVector2)
void vx::vxScreenVector2::Bind(ClassBuilder<vxScreenVector2>& c)
{
    using R = vxScreenVector2;
    c.Serializable();
    c.Field("vector", &R::vector);
    c.Field("unit", &R::unit);
    c.Field("docking", &R::docking);
    c.Method("GetScreenVectorInPixel", Overload<Vector2(Rect)>(&R::GetScreenVectorInPixel));
    c.Method("GetScreenVectorInPixel", Overload<Vector2(Cam)>(&R::GetScreenVectorInPixel));
    c.Method("GetScreenPointInPixel", Overload<Vector2(Rect)>(&R::GetScreenPointInPixel));
    c.Method("GetScreenPointInPixel", Overload<Vector2(Cam)>(&R::GetScreenPointInPixel));
}

OXBIND_DEFINE_CLASS(vx, vxScreenRectangle)
void vx::vxScreenRectangle::Bind(ClassBuilder<vxScreenRectangle>& c)
{
    using R = vxScreenRectangle;
    c.Serializable();
    c.Field("rectangle", &R::rectangle);
    c.Field("unit", &R::unit);
    c.Field("docking", &R::docking);
    c.Method("GetLocalScreenRectangleInPixel", Overload<Rect(Rect)>(&R::GetLocalScreenRectangleInPixel));
    c.Method("GetLocalScreenRectangleInPixel", Overload<Rect(Cam)>(&R::GetLocalScreenRectangleInPixel));
    c.Method("GetScreenRectangleInPixel", Overload<Rect(Rect)>(&R::GetScreenRectangleInPixel));
    c.Method("GetScreenRectangleInPixel", Overload<Rect(Cam)>(&R::GetScreenRectangleInPixel));
}
