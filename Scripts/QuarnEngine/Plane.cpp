/*
 * Intersects a ray with a plane and binds the plane type to scripts.
 */
#include "Scripts/QuarnEngine/Plane.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Mathf.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Plane;
using QuarnEngine::Ray;
using QuarnEngine::Vector3;

bool Plane::Raycast(Ray ray, float& enter) const
{
    // Solves Dot(normal, origin + t * direction) + d = 0 for t. With normal (0,1,0), d -2, origin
    // (0,5,0) and direction (0,-1,0), a is -1, b is -3 and enter is 3.
    const float a = Vector3::Dot(ray.get_direction(), m_Normal);
    const float b = -Vector3::Dot(ray.get_origin(), m_Normal) - m_Distance;
    if (Mathf::Approximately(a, 0.0f))
    {
        enter = 0.0f;
        return false;
    }
    enter = b / a;
    return enter > 0.0f;
}

OXBIND_DEFINE_STRUCT(QuarnEngine, Plane)
void Plane::Bind(ClassBuilder<Plane>& c)
{
    c.Field("m_Normal", &Plane::m_Normal, Access::Private);
    c.Field("m_Distance", &Plane::m_Distance, Access::Private);
    c.Property("normal", &Plane::get_normal);
    c.Property("distance", &Plane::get_distance);
    c.Method("Raycast", &Plane::Raycast);
}
