// QuarnEngine.Bounds: an axis-aligned box as centre and extents, laid out as the engine's AABB.
// Extents are not kept non-negative. Containment, distance and the ray test reach the engine.
#pragma once

#include "Platform/Oxbind/Object.h"
#include "Scripts/QuarnEngine/Ray.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
struct Bounds
{
    Vector3 m_Center;
    Vector3 m_Extents;

    constexpr Bounds() = default;
    Bounds(Vector3 center, Vector3 size) : m_Center(center), m_Extents(size * 0.5f) {}

    Vector3 get_center() const { return m_Center; }
    void set_center(Vector3 value) { m_Center = value; }
    Vector3 get_extents() const { return m_Extents; }
    void set_extents(Vector3 value) { m_Extents = value; }
    Vector3 get_size() const { return m_Extents * 2.0f; }
    void set_size(Vector3 value) { m_Extents = value * 0.5f; }
    Vector3 get_min() const { return m_Center - m_Extents; }
    void set_min(Vector3 value) { SetMinMax(value, get_max()); }
    Vector3 get_max() const { return m_Center + m_Extents; }
    void set_max(Vector3 value) { SetMinMax(get_min(), value); }
    void SetMinMax(Vector3 min, Vector3 max)
    {
        m_Extents = (max - min) * 0.5f;
        m_Center = min + m_Extents;
    }
    // Moves only the faces the point lies beyond.
    void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point)); }
    void Encapsulate(Bounds bounds)
    {
        Encapsulate(bounds.m_Center - bounds.m_Extents);
        Encapsulate(bounds.m_Center + bounds.m_Extents);
    }
    void Expand(float amount)
    {
        amount *= 0.5f;
        m_Extents = m_Extents + Vector3(amount, amount, amount);
    }
    void Expand(Vector3 amount) { m_Extents = m_Extents + amount * 0.5f; }
    // Boxes that only touch intersect.
    bool Intersects(Bounds bounds) const;
    // Points on a face are inside.
    bool Contains(Vector3 point) const;
    float SqrDistance(Vector3 point) const;
    bool IntersectRay(Ray ray) const;
    // distance: along the ray's unit direction to where it enters (negative from inside).
    bool IntersectRay(Ray ray, float& distance) const;

    Oxbind::Ref<System::String> ToString() const;
    Oxbind::Ref<System::String> ToString(Oxbind::Ref<System::String> format) const;
    int32_t GetHashCode() const;
    bool Equals(Oxbind::Ref<System::Object> other) const;
    bool Equals(const Bounds& other) const;

    OXBIND_STRUCT(Bounds)

private:
    static bool Internal_Contains(Bounds m, Vector3 point);
    static bool INTERNAL_CALL_Internal_Contains(Bounds& m, Vector3& point);
    static float Internal_SqrDistance(Bounds m, Vector3 point);
    static float INTERNAL_CALL_Internal_SqrDistance(Bounds& m, Vector3& point);
    static bool Internal_IntersectRay(Ray& ray, Bounds& bounds, float& distance);
    static bool INTERNAL_CALL_Internal_IntersectRay(Ray& ray, Bounds& bounds, float& distance);
};

inline bool operator==(const Bounds& lhs, const Bounds& rhs) { return lhs.m_Center == rhs.m_Center && lhs.m_Extents == rhs.m_Extents; }
inline bool operator!=(const Bounds& lhs, const Bounds& rhs) { return !(lhs == rhs); }
} // namespace QuarnEngine
