// Vector components addressed by axis, as an index or an enumeration. The setters the framework
// names (taking the vector by value, so changing nothing) are left out.
#pragma once

#include <cstdint>

#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace vx
{
// The values double as component indices, because the enumeration overloads cast them straight to
// int32_t.
enum class E2DSpaceAxis : int32_t
{
    X = 0,
    Y = 1
};

enum class E3DSpaceAxis : int32_t
{
    X = 0,
    Y = 1,
    Z = 2
};

// Stateless helpers in which the complementary axis is the other one of the two: Y for X, and X
// for Y.
class vx2DSpaceUtility : public System::Object
{
    OXBIND_CLASS(vx2DSpaceUtility, System::Object)
public:
    using Vector2 = QuarnEngine::Vector2;

    // 0 for an axis outside 0 and 1.
    static float GetAxisValue(Vector2 a_f2Vector, int32_t a_iAxisIndex);
    static float GetAxisValue(Vector2 a_f2Vector, E2DSpaceAxis a_eAxis) { return GetAxisValue(a_f2Vector, static_cast<int32_t>(a_eAxis)); }
    // Swaps 0 and 1: (0 + 1) % 2 is 1 and (1 + 1) % 2 is 0. Larger indices wrap onto a valid axis,
    // so 2 gives 1, although GetAxisValue itself treats 2 as no axis.
    static int32_t GetComplementaryAxisTypeIndex(int32_t a_iAxisIndex) { return (a_iAxisIndex + 1) % 2; }
    static E2DSpaceAxis GetComplementaryAxisType(E2DSpaceAxis a_eAxis)
    {
        return static_cast<E2DSpaceAxis>(GetComplementaryAxisTypeIndex(static_cast<int32_t>(a_eAxis)));
    }
    static float GetComplementaryAxisValue(Vector2 a_f2Vector, int32_t a_iAxisIndex)
    {
        return GetAxisValue(a_f2Vector, GetComplementaryAxisTypeIndex(a_iAxisIndex));
    }
    static float GetComplementaryAxisValue(Vector2 a_f2Vector, E2DSpaceAxis a_eAxis)
    {
        return GetComplementaryAxisValue(a_f2Vector, static_cast<int32_t>(a_eAxis));
    }
    // The unit vector of the axis; (0, 0) outside 0 and 1.
    static Vector2 GetAxis(int32_t a_iAxisIndex);
    static Vector2 GetAxis(E2DSpaceAxis a_eAxis) { return GetAxis(static_cast<int32_t>(a_eAxis)); }
    // Keeps the component along the axis and clears the other: (3, 4) with index 0 is (1, 0) * 3 =
    // (3, 0). An index outside 0 and 1 gives (0, 0).
    static Vector2 GetAxis(Vector2 a_f2Vector, int32_t a_iAxisIndex) { return GetAxis(a_iAxisIndex) * GetAxisValue(a_f2Vector, a_iAxisIndex); }
    static Vector2 GetAxis(Vector2 a_f2Vector, E2DSpaceAxis a_eAxis) { return GetAxis(a_f2Vector, static_cast<int32_t>(a_eAxis)); }
    static Vector2 GetComplementaryAxis(int32_t a_iAxisIndex) { return GetAxis(GetComplementaryAxisTypeIndex(a_iAxisIndex)); }
    static Vector2 GetComplementaryAxis(E2DSpaceAxis a_eAxis) { return GetComplementaryAxis(static_cast<int32_t>(a_eAxis)); }
    // The part left over by the method above: (3, 4) with index 0 selects axis 1 and gives (0, 4).
    // For indices 0 and 1 the two parts add up to the original vector.
    static Vector2 GetComplementaryAxis(Vector2 a_f2Vector, int32_t a_iAxisIndex) { return GetAxis(a_f2Vector, GetComplementaryAxisTypeIndex(a_iAxisIndex)); }
    static Vector2 GetComplementaryAxis(Vector2 a_f2Vector, E2DSpaceAxis a_eAxis) { return GetComplementaryAxis(a_f2Vector, static_cast<int32_t>(a_eAxis)); }
};

// Offers component lookup only; with three axes there is no single complementary one.
class vx3DSpaceUtility : public System::Object
{
    OXBIND_CLASS(vx3DSpaceUtility, System::Object)
public:
    // 0 for an axis outside 0 to 2.
    static float GetAxisValue(QuarnEngine::Vector3 a_f3Vector, int32_t a_iAxisIndex);
    static float GetAxisValue(QuarnEngine::Vector3 a_f3Vector, E3DSpaceAxis a_eAxis) { return GetAxisValue(a_f3Vector, static_cast<int32_t>(a_eAxis)); }
};
} // namespace vx

OXBIND_ENUM(vx::E2DSpaceAxis)
OXBIND_ENUM(vx::E3DSpaceAxis)
