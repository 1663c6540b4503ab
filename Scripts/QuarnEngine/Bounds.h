// QuarnEngine.Bounds: a value type laid out as the engine's AABB (centre and extents); its members
// come with the math value types.
#pragma once

#include "Platform/Oxbind/Object.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
struct Bounds
{
    Vector3 m_Center;
    Vector3 m_Extents;
    OXBIND_STRUCT(Bounds)
};
} // namespace QuarnEngine
