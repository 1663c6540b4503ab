// QuarnEngine.Ray: origin and unit direction, laid out as the engine's Ray.
#pragma once

#include "Platform/Oxbind/Object.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
struct Ray
{
    Vector3 m_Origin;
    Vector3 m_Direction;

    constexpr Ray() = default;
    Ray(Vector3 origin, Vector3 direction) : m_Origin(origin), m_Direction(Vector3::Normalize(direction)) {}

    Vector3 get_origin() const { return m_Origin; }
    Vector3 get_direction() const { return m_Direction; }
    Vector3 GetPoint(float distance) const { return m_Direction * distance + m_Origin; }

    Oxbind::Ref<System::String> ToString() const;

    OXBIND_STRUCT(Ray)
};
} // namespace QuarnEngine
