#pragma once

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;
struct Quaternionf;
class MinMaxAABB;

// Axis-aligned box as centre and half size: the form bounds are stored and exchanged in.
class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    constexpr AABB() {}
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    AABB(const MinMaxAABB& box);

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent)
    {
        m_Center = center;
        m_Extent = extent;
    }

    // The eight corners in binary order: bit 0 of the index selects +x, bit 1 +y, bit 2 +z.
    void GetVertices(Vector3f* out) const;
    // Both faces count as inside; a NaN coordinate fails no test and so counts as inside.
    bool IsInside(const Vector3f& p) const;
    void Encapsulate(const Vector3f& p);

    static const AABB zero;
};

inline constexpr AABB AABB::zero;

// Axis-aligned box as two corners, with an explicit empty state (min +∞, max −∞), the form
// bounds are accumulated in. A default box is empty.
class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    constexpr MinMaxAABB() : m_Min(Vector3f::infinityVec), m_Max(-Vector3f::infinity, -Vector3f::infinity, -Vector3f::infinity) {}
    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Init() { *this = MinMaxAABB(); }
    // Empty when min is +∞ in all three components or max is −∞ in all three.
    bool IsValid() const;

    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return (m_Max + m_Min) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }

    void Encapsulate(const Vector3f& p)
    {
        m_Min = min(m_Min, p);
        m_Max = max(m_Max, p);
    }

    // The eight corners face by face: the four with min.z (min.x min.y, max.x min.y,
    // max.x max.y, min.x max.y), then the same four with max.z.
    void GetVertices(Vector3f* out) const;
};

// Squared distance from p to the nearest point of the box; 0 inside.
float CalculateSqrDistance(const Vector3f& p, const AABB& box);

// Union that ignores empty operands.
MinMaxAABB AddAABB(const MinMaxAABB& a, const MinMaxAABB& b);

// Conservative box of box transformed by the affine part of m; out may be box.
void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out);
// Exact box of the eight transformed corners (affine part of m, no perspective division).
void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out);
// box expressed in the frame whose origin is pos and whose orientation is rot.
void InverseTransformAABB(const AABB& box, const Vector3f& pos, const Quaternionf& rot, AABB& out);
