/*
 * Converts, grows, merges, measures and transforms axis-aligned boxes. AABB works in centre and
 * half size, MinMaxAABB in corners with an empty state, so accumulation belongs in the second form
 * and conversion to the first comes after it. The transforms come in two kinds: one takes absolute
 * matrix entries times the half size, the other visits all eight corners.
 */
#include "Runtime/Geometry/AABB.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

// An empty box turns into a NaN centre and an extent of −∞, so test IsValid first where the box
// may be empty.
AABB::AABB(const MinMaxAABB& box)
    : m_Center((box.m_Max + box.m_Min) * 0.5f), m_Extent((box.m_Max - box.m_Min) * 0.5f)
{
}

void AABB::GetVertices(Vector3f* out) const
{
    for (int k = 0; k < 8; ++k)
    {
        // Index 5 is binary 101 and gives +x, −y, +z. This order differs from
        // MinMaxAABB::GetVertices, so indices cannot be shared between the two.
        out[k] = Vector3f(m_Center.x + ((k & 1) ? m_Extent.x : -m_Extent.x),
                          m_Center.y + ((k & 2) ? m_Extent.y : -m_Extent.y),
                          m_Center.z + ((k & 4) ? m_Extent.z : -m_Extent.z));
    }
}

bool AABB::IsInside(const Vector3f& p) const
{
    for (int i = 0; i < 3; ++i)
    {
        if (p[i] < m_Center[i] - m_Extent[i])
            return false;
        if (p[i] > m_Center[i] + m_Extent[i])
            return false;
    }
    return true;
}

void AABB::Encapsulate(const Vector3f& p)
{
    for (int i = 0; i < 3; ++i)
    {
        // Both ends are taken before the centre changes. Centre 0, extent 1 and a point at 5 give
        // lo −1 and hi 5, hence centre 2 and extent 3. A NaN coordinate loses both comparisons and
        // leaves the range as it was.
        float lo = std::min(m_Center[i] - m_Extent[i], p[i]);
        float hi = std::max(m_Center[i] + m_Extent[i], p[i]);
        m_Center[i] = (lo + hi) * 0.5f;
        m_Extent[i] = (hi - lo) * 0.5f;
    }
}

bool MinMaxAABB::IsValid() const
{
    // Looks only for the empty markers: a box with finite corners where min exceeds max still
    // counts as valid.
    return !(m_Min == Vector3f::infinityVec || m_Max == -Vector3f::infinityVec);
}

void MinMaxAABB::GetVertices(Vector3f* out) const
{
    out[0] = Vector3f(m_Min.x, m_Min.y, m_Min.z);
    out[1] = Vector3f(m_Max.x, m_Min.y, m_Min.z);
    out[2] = Vector3f(m_Max.x, m_Max.y, m_Min.z);
    out[3] = Vector3f(m_Min.x, m_Max.y, m_Min.z);
    out[4] = Vector3f(m_Min.x, m_Min.y, m_Max.z);
    out[5] = Vector3f(m_Max.x, m_Min.y, m_Max.z);
    out[6] = Vector3f(m_Max.x, m_Max.y, m_Max.z);
    out[7] = Vector3f(m_Min.x, m_Max.y, m_Max.z);
}

float CalculateSqrDistance(const Vector3f& p, const AABB& box)
{
    // Adds up only the axes on which p lies beyond a face. With centre 0, extent 1 and p (3, 0.5,
    // −2) the excesses are 2, 0 and −1, giving 4 + 0 + 1 = 5.
    Vector3f d = p - box.m_Center;
    float sqrDistance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float e = box.m_Extent[i];
        if (d[i] < -e)
        {
            float delta = d[i] + e;
            sqrDistance += delta * delta;
        }
        else if (d[i] > e)
        {
            float delta = d[i] - e;
            sqrDistance += delta * delta;
        }
    }
    return sqrDistance;
}

MinMaxAABB AddAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    // Starts empty, which is neutral for min and max: if a is empty the union is b, and if both
    // are, the result stays empty.
    MinMaxAABB result;
    if (a.IsValid())
        result = a;
    if (!b.IsValid())
        return result;
    // Both corners of b go into both ends, so b is covered even if its corners are swapped.
    result.m_Min = min(min(result.m_Min, b.m_Max), b.m_Min);
    result.m_Max = max(max(result.m_Max, b.m_Max), b.m_Min);
    return result;
}

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    // All four rows are computed (the last one is thrown away) so that each step is one
    // four-wide operation over a column of m; the sums keep the order of MultiplyPoint3.
    const float* e = m.m_Data;
    const Vector3f c = box.m_Center;
    const Vector3f x = box.m_Extent;
    float center[4];
    float extent[4];
    for (int i = 0; i < 4; ++i)
    {
        center[i] = e[i] * c.x + e[4 + i] * c.y + e[8 + i] * c.z + e[12 + i];
        // Absolute values make every axis push outwards. A 45° turn about z with extent (1, 1, 1)
        // gives 0.707 + 0.707 = 1.414 in x and y.
        extent[i] = std::fabs(e[i] * x.x) + std::fabs(e[4 + i] * x.y) + std::fabs(e[8 + i] * x.z);
    }
    out.m_Center = Vector3f(center[0], center[1], center[2]);
    out.m_Extent = Vector3f(extent[0], extent[1], extent[2]);
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    box.GetVertices(corners);
    Vector3f lo = Vector3f::infinityVec;
    Vector3f hi = -Vector3f::infinityVec;
    for (const Vector3f& corner : corners)
    {
        Vector3f p = m.MultiplyPoint3(corner);
        lo = min(lo, p);
        hi = max(hi, p);
    }
    out.m_Center = (hi + lo) * 0.5f;
    out.m_Extent = (hi - lo) * 0.5f;
}

void InverseTransformAABB(const AABB& box, const Vector3f& pos, const Quaternionf& rot, AABB& out)
{
    Matrix3x3f r;
    // The conjugate is the inverse only for a unit quaternion, so rot must be normalised.
    QuaternionToMatrix(Conjugate(rot), r);
    const Vector3f extent = box.m_Extent;
    // The origin is moved first and the rotation applied after, the reverse of placing the box in
    // the world.
    const Vector3f center = box.m_Center - pos;
    Vector3f newExtent;
    for (int i = 0; i < 3; ++i)
    {
        newExtent[i] = std::fabs(r.Get(i, 0) * extent.x) + std::fabs(r.Get(i, 1) * extent.y)
            + std::fabs(r.Get(i, 2) * extent.z);
    }
    out.m_Center = r.MultiplyVector3(center);
    out.m_Extent = newExtent;
}
