/*
 * Picks vector components and unit axes by number, and registers the axis enumerations and
 * utilities with Oxbind. The index overloads defined here hold the switches; the enumeration
 * overloads in the header cast to an index and end in them. An index with no axis yields zero
 * instead of an error, so a caller cannot tell it from a component that is really 0.
 */
#include "Scripts/VX/Geometry/vxSpaceUtility.h"

#include "Platform/Oxbind/ClassBuilder.h"

using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

float vx::vx2DSpaceUtility::GetAxisValue(Vector2 a_f2Vector, int32_t a_iAxisIndex)
{
    switch (a_iAxisIndex)
    {
        case 0:
            return a_f2Vector.x;
        case 1:
            return a_f2Vector.y;
        default:
            return 0.0F;
    }
}

// Shares its index rule with GetAxisValue, so multiplying the two results gives the part of a
// vector lying along one axis.
Vector2 vx::vx2DSpaceUtility::GetAxis(int32_t a_iAxisIndex)
{
    switch (a_iAxisIndex)
    {
        case 0:
            return Vector2(1.0F, 0.0F);
        case 1:
            return Vector2(0.0F, 1.0F);
        default:
            return Vector2::get_zero();
    }
}

// Index 2 is valid here but not in the 2D version, where it gives 0.
float vx::vx3DSpaceUtility::GetAxisValue(Vector3 a_f3Vector, int32_t a_iAxisIndex)
{
    switch (a_iAxisIndex)
    {
        case 0:
            return a_f3Vector.x;
        case 1:
            return a_f3Vector.y;
        case 2:
            return a_f3Vector.z;
        default:
            return 0.0F;
    }
}

// The names are registered by hand, so a new axis needs an entry here as well as a case in the
// switches.
OXBIND_DEFINE_ENUM(vx, E2DSpaceAxis)
{
    c.Value("X", vx::E2DSpaceAxis::X);
    c.Value("Y", vx::E2DSpaceAxis::Y);
}

OXBIND_DEFINE_ENUM(vx, E3DSpaceAxis)
{
    c.Value("X", vx::E3DSpaceAxis::X);
    c.Value("Y", vx::E3DSpaceAxis::Y);
    c.Value("Z", vx::E3DSpaceAxis::Z);
}

OXBIND_DEFINE_CLASS(vx, vx2DSpaceUtility)
void vx::vx2DSpaceUtility::Bind(ClassBuilder<vx2DSpaceUtility>& c)
{
    using U = vx2DSpaceUtility;
    using A = E2DSpaceAxis;
    // Overload separates the index form from the enumeration form, which share a name and differ
    // only in the last parameter.
    c.Method("GetAxisValue", Overload<float(Vector2, int32_t)>(&U::GetAxisValue));
    c.Method("GetAxisValue", Overload<float(Vector2, A)>(&U::GetAxisValue));
    // The complementary index and type methods have distinct names and one form each, so their
    // addresses need no Overload.
    c.Method("GetComplementaryAxisTypeIndex", &U::GetComplementaryAxisTypeIndex);
    c.Method("GetComplementaryAxisType", &U::GetComplementaryAxisType);
    c.Method("GetComplementaryAxisValue", Overload<float(Vector2, int32_t)>(&U::GetComplementaryAxisValue));
    c.Method("GetComplementaryAxisValue", Overload<float(Vector2, A)>(&U::GetComplementaryAxisValue));
    c.Method("GetAxis", Overload<Vector2(int32_t)>(&U::GetAxis));
    c.Method("GetAxis", Overload<Vector2(A)>(&U::GetAxis));
    // These two take a vector and return its part along the axis; the two above return the unit
    // axis.
    c.Method("GetAxis", Overload<Vector2(Vector2, int32_t)>(&U::GetAxis));
    c.Method("GetAxis", Overload<Vector2(Vector2, A)>(&U::GetAxis));
    c.Method("GetComplementaryAxis", Overload<Vector2(int32_t)>(&U::GetComplementaryAxis));
    c.Method("GetComplementaryAxis", Overload<Vector2(A)>(&U::GetComplementaryAxis));
    c.Method("GetComplementaryAxis", Overload<Vector2(Vector2, int32_t)>(&U::GetComplementaryAxis));
    c.Method("GetComplementaryAxis", Overload<Vector2(Vector2, A)>(&U::GetComplementaryAxis));
}

OXBIND_DEFINE_CLASS(vx, vx3DSpaceUtility)
void vx::vx3DSpaceUtility::Bind(ClassBuilder<vx3DSpaceUtility>& c)
{
    c.Method("GetAxisValue", Overload<float(Vector3, int32_t)>(&vx3DSpaceUtility::GetAxisValue));
    c.Method("GetAxisValue", Overload<float(Vector3, E3DSpaceAxis)>(&vx3DSpaceUtility::GetAxisValue));
}
