// QuarnEngine.Plane: a unit normal and the signed distance term d, so that Dot(normal, p) + d is 0
// on the plane.
#pragma once

#include "Platform/Oxbind/Object.h"
#include "Scripts/QuarnEngine/Ray.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
struct Plane
{
    Vector3 m_Normal;
    float m_Distance;

    constexpr Plane() : m_Distance(0.0f) {}
    // The distance comes from the normalised normal, so the plane contains inPoint whatever the
    // length of inNormal.
    Plane(Vector3 inNormal, Vector3 inPoint) : m_Normal(Vector3::Normalize(inNormal)), m_Distance(-Vector3::Dot(m_Normal, inPoint)) {}

    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    // False with enter 0 for a ray parallel to the plane; enter is negative behind the origin.
    bool Raycast(Ray ray, float& enter) const;

    OXBIND_STRUCT(Plane)
};
} // namespace QuarnEngine
