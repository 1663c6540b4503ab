// Sizes and positions relative to a camera's viewport (screen pixels, origin bottom-left, Y up):
// values in pixels or percents of a screen dimension, docked to a corner or the centre. Every
// operation takes a camera (its pixel rectangle) or the viewport rectangle in pixels itself.
#pragma once

#include <cstdint>

#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace vx
{
using Oxbind::Ref;

// How a number is to be read. The values are explicit because IsUnitInPercent tests them as
// integers: 0 is pixels and 1 to 5 are percents.
enum class EScreenScalarUnit : int32_t
{
    Pixel = 0,
    // Percent of the width or of the height, as chosen by the orientation passed with the value.
    ScreenPercent = 1,
    // Percent of the height even for a horizontal value, which lets a shape keep its proportions
    // when the viewport's aspect ratio changes.
    ScreenHeightPercent = 2,
    ScreenWidthPercent = 3,
    // Percent of the longer side, whichever that is at the time of the call.
    ScreenMaxDimensionPercent = 4,
    ScreenMinDimensionPercent = 5
};

// Axis along which a value is measured. It picks the base for ScreenPercent and, for points, the
// pair of edges used by the docking. Height is the zero value, so a zeroed orientation means
// vertical.
enum class EScreenScalarUseOrientation : int32_t
{
    Height = 0,
    Width = 1
};

// Reference for positions: a corner fixes one horizontal and one vertical edge, and Center fixes
// the middle on both axes.
enum class EScreenDocking : int32_t
{
    BottomLeft = 0,
    BottomRight = 1,
    TopLeft = 2,
    TopRight = 3,
    Center = 4
};

// Scalar conversions on which the vector and rectangle utilities are built. Distance methods
// return a length, and point methods return a coordinate that includes the viewport's origin.
class vxScreenScalarUtility : public System::Object
{
    OXBIND_CLASS(vxScreenScalarUtility, System::Object)
public:
    // Factor from whole percents to a fraction, so 50 becomes 0.5 of the chosen dimension.
    static constexpr float mc_fPercentInspectorUnit = 0.01F;

    // The rectangle must be in pixels, because its width and height are used directly as the base
    // of the percents.
    static float GetScreenDistanceInPixel(float a_fScalarValue, EScreenScalarUnit a_eScalarUnit, EScreenScalarUseOrientation a_eOrientation,
                                          QuarnEngine::Rect a_oNormalizedViewportRectangle);
    static float GetScreenDistanceInPixel(float a_fScalarValue, EScreenScalarUnit a_eScalarUnit, EScreenScalarUseOrientation a_eOrientation,
                                          Ref<QuarnEngine::Camera> a_rCamera);
    static float GetScreenPointCoordinateInPixel(float a_fScalarValue, EScreenScalarUnit a_eScalarUnit, EScreenScalarUseOrientation a_eOrientation,
                                                 EScreenDocking a_eDocking, QuarnEngine::Rect a_oNormalizedViewportRectangle);
    static float GetScreenPointCoordinateInPixel(float a_fScalarValue, EScreenScalarUnit a_eScalarUnit, EScreenScalarUseOrientation a_eOrientation,
                                                 EScreenDocking a_eDocking, Ref<QuarnEngine::Camera> a_rCamera);
    static bool IsUnitInPercent(EScreenScalarUnit a_eUnit);
    static float ConvertPercentFromDecimalToInspectorUnit(float a_fPercentInDecimal) { return a_fPercentInDecimal * mc_fPercentInspectorUnit; }
};

// Applies the scalar conversions per component, x along Width and y along Height, with one unit
// shared by both.
class vxScreenVector2Utility : public System::Object
{
    OXBIND_CLASS(vxScreenVector2Utility, System::Object)
public:
    static QuarnEngine::Vector2 GetScreenVectorInPixel(QuarnEngine::Vector2 a_f2Value, EScreenScalarUnit a_eUnit, QuarnEngine::Rect a_oNormalizedViewportRectangle);
    static QuarnEngine::Vector2 GetScreenVectorInPixel(QuarnEngine::Vector2 a_f2Value, EScreenScalarUnit a_eUnit, Ref<QuarnEngine::Camera> a_rCamera);
    static QuarnEngine::Vector2 GetScreenPointInPixel(QuarnEngine::Vector2 a_f2Value, EScreenScalarUnit a_eUnit, EScreenDocking a_eScreenDocking,
                                                      QuarnEngine::Rect a_oNormalizedViewportRectangle);
    static QuarnEngine::Vector2 GetScreenPointInPixel(QuarnEngine::Vector2 a_f2Value, EScreenScalarUnit a_eUnit, EScreenDocking a_eScreenDocking,
                                                      Ref<QuarnEngine::Camera> a_rCamera);
};

// The local form scales a rectangle to pixels; the screen form then docks it. Both treat x and
// width as horizontal lengths and y and height as vertical ones.
class vxScreenRectangleUtility : public System::Object
{
    OXBIND_CLASS(vxScreenRectangleUtility, System::Object)
public:
    static QuarnEngine::Rect GetLocalScreenRectangleInPixel(QuarnEngine::Rect a_oRectangle, EScreenScalarUnit a_eUnit, QuarnEngine::Rect a_oNormalizedViewportRectangle);
    static QuarnEngine::Rect GetLocalScreenRectangleInPixel(QuarnEngine::Rect a_oRectangle, EScreenScalarUnit a_eUnit, Ref<QuarnEngine::Camera> a_rCamera);
    static QuarnEngine::Rect GetScreenRectangleInPixel(QuarnEngine::Rect a_oRectangle, EScreenScalarUnit a_eUnit, EScreenDocking a_eDocking,
                                                       QuarnEngine::Rect a_oNormalizedViewportRectangle);
    static QuarnEngine::Rect GetScreenRectangleInPixel(QuarnEngine::Rect a_oRectangle, EScreenScalarUnit a_eUnit, EScreenDocking a_eDocking,
                                                       Ref<QuarnEngine::Camera> a_rCamera);
};

// Places pixel lengths and pixel rectangles in the viewport. It does no unit conversion, so
// percents have to be resolved before they arrive here.
class vxScreenDockingUtility : public System::Object
{
    OXBIND_CLASS(vxScreenDockingUtility, System::Object)
public:
    // Left and right are both false for Center, as are bottom and top, so a false result from one
    // side does not by itself imply the opposite side.
    static bool LeftDocking(EScreenDocking a_eDocking);
    static bool RightDocking(EScreenDocking a_eDocking);
    static bool BottomDocking(EScreenDocking a_eDocking);
    static bool TopDocking(EScreenDocking a_eDocking);
    static bool CenterDocking(EScreenDocking a_eDocking) { return a_eDocking == EScreenDocking::Center; }
    // Center adds the offset; the rectangle form's Center subtracts it.
    static float ComputeDockedScreenPoint(float a_fScalarOffset, EScreenScalarUseOrientation a_eOrientation, EScreenDocking a_eDocking,
                                          QuarnEngine::Rect a_oNormalizedViewportRectangle);
    static float ComputeDockedScreenPoint(float a_fScalarOffset, EScreenScalarUseOrientation a_eOrientation, EScreenDocking a_eDocking,
                                          Ref<QuarnEngine::Camera> a_rCamera);
    // Expects a rectangle whose x and y are gaps from the docked corner, and returns one in screen
    // pixels with the same size.
    static QuarnEngine::Rect ComputeDockedScreenRectangle(QuarnEngine::Rect a_oLocalRectangle, EScreenDocking a_eDocking,
                                                          QuarnEngine::Rect a_oNormalizedViewportRectangle);
    static QuarnEngine::Rect ComputeDockedScreenRectangle(QuarnEngine::Rect a_oLocalRectangle, EScreenDocking a_eDocking, Ref<QuarnEngine::Camera> a_rCamera);
};

// A scalar stored with its unit and docking, resolved against a viewport only when asked. The
// orientation is not stored, so one object can be measured along either axis.
class vxScreenScalar : public System::Object
{
    OXBIND_CLASS(vxScreenScalar, System::Object)
public:
    // Read according to unit: with a percent unit, half is written 50 and not 0.5.
    float scalar = 0.0F;
    EScreenScalarUnit unit = EScreenScalarUnit::Pixel;
    // Used by the point methods only; with the default, a positive scalar counts from the left or
    // bottom edge.
    EScreenDocking docking = EScreenDocking::BottomLeft;

    float GetScreenDistanceInPixel(EScreenScalarUseOrientation a_eOrientation, QuarnEngine::Rect a_oNormalizeViewport);
    float GetScreenDistanceInPixel(EScreenScalarUseOrientation a_eOrientation, Ref<QuarnEngine::Camera> a_rCamera);
    float GetScreenPointCoordinateInPixel(EScreenScalarUseOrientation a_eOrientation, QuarnEngine::Rect a_oNormalizeViewport);
    float GetScreenPointCoordinateInPixel(EScreenScalarUseOrientation a_eOrientation, Ref<QuarnEngine::Camera> a_rCamera);
};

// A pair of values under one unit and one docking. The axes are fixed by the components, so no
// orientation has to be passed.
class vxScreenVector2 : public System::Object
{
    OXBIND_CLASS(vxScreenVector2, System::Object)
public:
    QuarnEngine::Vector2 vector;
    EScreenScalarUnit unit = EScreenScalarUnit::Pixel;
    // Affects GetScreenPointInPixel only; the vector methods return a bare size or displacement.
    EScreenDocking docking = EScreenDocking::BottomLeft;

    QuarnEngine::Vector2 GetScreenVectorInPixel(QuarnEngine::Rect a_oNormalizeViewport);
    QuarnEngine::Vector2 GetScreenVectorInPixel(Ref<QuarnEngine::Camera> a_rCamera);
    QuarnEngine::Vector2 GetScreenPointInPixel(QuarnEngine::Rect a_oNormalizeViewport);
    QuarnEngine::Vector2 GetScreenPointInPixel(Ref<QuarnEngine::Camera> a_rCamera);
};

// A rectangle whose four numbers share one unit, so a pixel margin cannot be mixed with a percent
// size in the same object.
class vxScreenRectangle : public System::Object
{
    OXBIND_CLASS(vxScreenRectangle, System::Object)
public:
    // Its x and y act as offsets from the docked corner, not as screen coordinates. In pixels,
    // (10, 10, 100, 50) docked TopRight in 800 by 600 starts at (690, 540).
    QuarnEngine::Rect rectangle;
    EScreenScalarUnit unit = EScreenScalarUnit::Pixel;
    // Read by GetScreenRectangleInPixel alone; the local methods return the same result for any
    // docking.
    EScreenDocking docking = EScreenDocking::BottomLeft;

    QuarnEngine::Rect GetLocalScreenRectangleInPixel(QuarnEngine::Rect a_oNormalizeViewport);
    QuarnEngine::Rect GetLocalScreenRectangleInPixel(Ref<QuarnEngine::Camera> a_rCamera);
    QuarnEngine::Rect GetScreenRectangleInPixel(QuarnEngine::Rect a_oNormalizeViewport);
    QuarnEngine::Rect GetScreenRectangleInPixel(Ref<QuarnEngine::Camera> a_rCamera);
};
} // namespace vx

// Stands at global scope after vx is closed, hence the qualified names. Each enumeration named
// here has a matching OXBIND_DEFINE_ENUM in the .cpp that lists its values.
OXBIND_ENUM(vx::EScreenScalarUnit)
OXBIND_ENUM(vx::EScreenScalarUseOrientation)
OXBIND_ENUM(vx::EScreenDocking)
