/*
 * Derives points and bounds from frusta, spot light cones and convex hulls. Frustum corners share
 * one order throughout: indices 0 to 3 are the near face, 4 to 7 the far face, with corner i + 4
 * behind corner i. Hulls are lists of faces stored back to back with a count each, and
 * ClipPolysByPlane cuts one such face at a time. CalcHullBounds projects the clipped faces into a
 * box, while CalculateFocusedLightHull clips a frustum by the six sides of the scene box and
 * extends the result against the light direction.
 */
#include "Runtime/Geometry/FrustumBounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"

// The order matters: the splitting, sphere and hull functions index their input by it.
static const Vector3f kClipCorners[8] = {
    Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
    Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1),
};

// The fourth row of the product, which MultiplyPoint3 leaves out; callers divide by it themselves.
static inline float ProjectW(const Matrix4x4f& m, const Vector3f& p)
{
    return m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
}

void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f* out)
{
    for (int i = 0; i < 8; ++i)
    {
        float w = ProjectW(clipToWorld, kClipCorners[i]);
        // A w of almost zero has no usable quotient, so the corner becomes the origin instead of
        // an infinite or NaN point.
        if (std::fabs(w) > 0.0000001f)
            out[i] = clipToWorld.MultiplyPoint3(kClipCorners[i]) * (1.0f / w);
        else
            out[i] = Vector3f::zero;
    }
}

void GetFrustumPortion(const Vector3f* points, float nearSplit, float farSplit, Vector3f* out)
{
    for (int i = 0; i < 4; ++i)
    {
        // Splits are fractions of the way from near to far corner: 0.25 gives 0.75 of the near
        // point plus 0.25 of the far one. The next line reads points[i] again, so out must not be
        // the same array as points.
        out[i] = points[i] * (1.0f - nearSplit) + points[i + 4] * nearSplit;
        out[i + 4] = points[i] * (1.0f - farSplit) + points[i + 4] * farSplit;
    }
}

// The sphere with diameter a–b, if it also holds c and d.
static bool DiameterSphereHolds(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d,
                                Vector3f& center, float& radius)
{
    Vector3f mid = (a + b) * 0.5f;
    float sqrRadius = SqrMagnitude(a - mid);
    if (SqrMagnitude(c - mid) <= sqrRadius && SqrMagnitude(d - mid) <= sqrRadius)
    {
        center = mid;
        radius = std::sqrt(sqrRadius);
        return true;
    }
    return false;
}

void CalculateBoundingSphereFromFrustumPoints(const Vector3f* points, Vector3f& center, float& radius)
{
    // Two opposite corners of the near plane and two of the far plane span the frustum.
    Vector3f q[4] = { points[0], points[3], points[5], points[7] };
    // The far pair is tried first, then the near pair. Only when neither diameter sphere holds the
    // other two chosen points is the sphere through all four computed.
    if (DiameterSphereHolds(q[2], q[3], q[0], q[1], center, radius))
        return;
    if (DiameterSphereHolds(q[0], q[1], q[2], q[3], center, radius))
        return;
    CalculateSphereFrom4Points(q, center, radius);
}

// Determinant of the 4×4 matrix with one row per point; columns[c] picks what column c holds:
// 0, 1, 2 the point's x, y, z, 3 the constant 1, 4 the squared length |p|².
static float PointRowsDeterminant(const Vector3f* points, const int columns[4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
    {
        const Vector3f& p = points[r];
        const float values[5] = { p.x, p.y, p.z, 1.0f, SqrMagnitude(p) };
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = values[columns[c]];
    }
    return float(m.GetDeterminant());
}

void CalculateSphereFrom4Points(const Vector3f* points, Vector3f& center, float& radius)
{
    // Cramer's rule on the sphere equation |p|² + a·x + b·y + c·z + e = 0 through the points.
    static const int kD[4] = { 0, 1, 2, 3 };
    static const int kDx[4] = { 4, 1, 2, 3 };
    static const int kDy[4] = { 0, 4, 2, 3 };
    static const int kDz[4] = { 0, 1, 4, 3 };
    static const int kDr[4] = { 4, 0, 1, 2 };
    // Zero when the four points lie in one plane, and it is the divisor below, so the points must
    // span a volume.
    double d = PointRowsDeterminant(points, kD);
    double dx = PointRowsDeterminant(points, kDx);
    double dy = PointRowsDeterminant(points, kDy);
    double dz = PointRowsDeterminant(points, kDz);
    double dr = PointRowsDeterminant(points, kDr);

    // The centre is −a/2, −b/2, −c/2, and Cramer's rule gives a = −dx / d, so the signs cancel.
    // For (1,0,0), (−1,0,0), (0,1,0), (0,0,1) all squared lengths are 1: dx, dy and dz vanish, dr
    // is −d, and the radius is sqrt(0 + 1) = 1.
    center = Vector3f(float(0.5 * dx / d), float(0.5 * dy / d), float(0.5 * dz / d));
    radius = float(std::sqrt(double(SqrMagnitude(center)) - dr / d));
}

void CalculateSpotLightBounds(float range, float cotanHalfAngle, const Matrix4x4f& lightToWorld, SpotLightBounds& out)
{
    // Dividing by the cotangent multiplies by the tangent: range 10 with cotangent 1, a half angle
    // of 45°, gives a base reaching 10 to each side. The apex is point 0 and the base corners
    // follow in order around the square.
    float h = range / cotanHalfAngle;
    out.points[0] = lightToWorld.GetPosition();
    out.points[1] = lightToWorld.MultiplyPoint3(Vector3f(-h, -h, range));
    out.points[2] = lightToWorld.MultiplyPoint3(Vector3f(h, -h, range));
    out.points[3] = lightToWorld.MultiplyPoint3(Vector3f(h, h, range));
    out.points[4] = lightToWorld.MultiplyPoint3(Vector3f(-h, h, range));
}

bool ClipPolysByPlane(uint8_t count, const Vector3f* poly, const Plane& plane, uint8_t* outCount, Vector3f* outPoly,
                      uint8_t* capCount, Vector3f* capPoints)
{
    const int kMaxPoints = 255;
    *outCount = 0;
    // Fewer than three points give no polygon; the cap list is left as it was.
    if (count < 3)
        return false;

    // Walks the edges and emits each edge's end point if kept, plus the crossing point if the edge
    // changes sides. A triangle with one corner cut off becomes four points, and two of them go to
    // the cap. The result starts at the second kept corner rather than at poly[0]. Each edge emits
    // at most two points, so 2 * count is enough room in outPoly.
    int emitted = 0;
    auto emit = [&](const Vector3f& p) {
        if (emitted < kMaxPoints)
            outPoly[emitted++] = p;
    };
    // Appends to what earlier calls left, so one cap can be gathered over all faces of a hull. The
    // caller must set capCount to 0 before the first face.
    auto addCap = [&](const Vector3f& p) {
        if (*capCount < kMaxPoints)
            capPoints[(*capCount)++] = p;
    };

    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = poly[i];
        const Vector3f& b = poly[(i + 1) % count];
        // A point exactly on the plane has distance 0 and is kept.
        bool aOutside = plane.GetDistanceToPoint(a) < 0.0f;
        bool bOutside = plane.GetDistanceToPoint(b) < 0.0f;
        if (aOutside && bOutside)
            continue;

        Vector3f hit;
        if (!aOutside && !bOutside)
        {
            emit(b);
        }
        else if (!aOutside)
        {
            // Leaving the kept side. A nearly parallel edge has no usable crossing point.
            if (IntersectSegmentPlane(a, b, plane, &hit))
            {
                emit(hit);
                addCap(hit);
            }
        }
        else
        {
            // Coming back to the kept side: the crossing point goes before b to preserve the order
            // around the polygon. Without a crossing point b is still emitted.
            if (IntersectSegmentPlane(a, b, plane, &hit))
            {
                emit(hit);
                addCap(hit);
            }
            emit(b);
        }
    }
    *outCount = uint8_t(emitted);
    return emitted != 0;
}

static void GrowByClipPoint(const Matrix4x4f& m, const Vector3f& p, MinMaxAABB& bounds)
{
    float w = ProjectW(m, p);
    // As in GetFrustumPoints, a w of almost zero counts as the origin, which then widens the
    // bounds to include it.
    Vector3f clip = std::fabs(w) > 0.0000001f ? m.MultiplyPoint3(p) / w : Vector3f::zero;
    bounds.Encapsulate(clip);
}

void CalcHullBounds(const Vector3f* hullPoints, const uint8_t* hullCounts, uint8_t hullFaces, const Plane& plane,
                    const Matrix4x4f& worldToClip, MinMaxAABB& bounds)
{
    // Each face is clipped and projected on its own, so no working set can overflow; the
    // cap points are not needed here.
    Vector3f clipped[255];
    Vector3f caps[255];
    const Vector3f* face = hullPoints;
    for (int f = 0; f < hullFaces; ++f)
    {
        uint8_t count = hullCounts[f];
        uint8_t clippedCount = 0;
        uint8_t capCount = 0;
        // Only the part of the face on the plane's positive side is projected. The bounds are
        // extended, not reset, so the caller must initialise them.
        ClipPolysByPlane(count, face, plane, &clippedCount, clipped, &capCount, caps);
        for (int i = 0; i < clippedCount; ++i)
            GrowByClipPoint(worldToClip, clipped[i], bounds);
        // Moves by the count of the unclipped face, because the input faces lie back to back.
        face += count;
    }

    // Limits x and y to the visible clip range and leaves z alone. Empty bounds stay empty: +∞ and
    // −∞ pass through unchanged. A hull wholly beyond one side, say x from 2 to 3, ends with min 2
    // above max 1.
    bounds.m_Min.x = std::max(bounds.m_Min.x, -1.0f);
    bounds.m_Min.y = std::max(bounds.m_Min.y, -1.0f);
    bounds.m_Max.x = std::min(bounds.m_Max.x, 1.0f);
    bounds.m_Max.y = std::min(bounds.m_Max.y, 1.0f);
}

namespace
{
// The faces of a hull while it is being clipped: fixed-size working arrays.
struct HullFaces
{
    static const int kMaxFaces = 128;
    static const int kMaxPoints = 256;
    Vector3f points[kMaxPoints];
    uint8_t counts[kMaxFaces];
    int faceCount = 0;
    int pointCount = 0;

    // AddFace does not check for space, so this is asked first wherever the size is not known to
    // fit.
    bool HasRoom(int points) const { return faceCount < kMaxFaces && pointCount + points <= kMaxPoints; }
    void AddFace(const Vector3f* facePoints, int count)
    {
        std::memcpy(points + pointCount, facePoints, sizeof(Vector3f) * size_t(count));
        counts[faceCount++] = uint8_t(count);
        pointCount += count;
    }
};

// Where the ray q − t·lightDir (t >= 0) leaves the box, if it passes through it.
bool RayExitPoint(const Vector3f& q, const Vector3f& lightDir, const MinMaxAABB& box, Vector3f& exit)
{
    // Narrows an interval of t, axis by axis, to where the ray is between both faces. In a box
    // from 0 to 10 with q (5, 5, 5) and lightDir (0, −1, 0), y gives −5 to 5, so end is 5 and the
    // exit is (5, 10, 5). Starting at 0 leaves out the part behind q.
    float start = 0.0f;
    float end = 1e30f;
    for (int axis = 2; axis >= 0; --axis)
    {
        float d = -lightDir[axis];
        float lo = box.m_Min[axis];
        float hi = box.m_Max[axis];
        if (std::fabs(d) <= 1e-10f)
        {
            // Parallel to this pair of faces: the ray is between them for its whole length or not
            // at all, and dividing by d would be useless.
            if (q[axis] < lo || q[axis] > hi)
                return false;
            continue;
        }
        float tLo = (lo - q[axis]) / d;
        float tHi = (hi - q[axis]) / d;
        float enter = tLo < tHi ? tLo : tHi;
        float leave = tLo < tHi ? tHi : tLo;
        if (enter > start)
            start = enter;
        if (leave < end)
            end = leave;
        // The intervals no longer overlap, so the ray misses the box. Touching in a single t still
        // counts as a hit.
        if (start > end)
            return false;
    }
    exit = q - lightDir * end;
    return true;
}
} // namespace

void CalculateFocusedLightHull(const Vector3f* frustumPoints, const Vector3f& lightDir, const MinMaxAABB& sceneBounds,
                               std::vector<Vector3f>& points)
{
    // Six quads over the corner order of GetFrustumPoints; their 24 points fit the buffer without
    // a HasRoom check.
    static const int kFrustumFaces[6][4] = {
        { 0, 1, 2, 3 }, { 7, 6, 5, 4 }, { 0, 3, 7, 4 }, { 1, 5, 6, 2 }, { 4, 5, 1, 0 }, { 6, 7, 3, 2 },
    };
    HullFaces buffers[2];
    for (const int* face : kFrustumFaces)
    {
        Vector3f quad[4] = { frustumPoints[face[0]], frustumPoints[face[1]], frustumPoints[face[2]], frustumPoints[face[3]] };
        buffers[0].AddFace(quad, 4);
    }

    const Vector3f& lo = sceneBounds.m_Min;
    const Vector3f& hi = sceneBounds.m_Max;
    // The normals point into the box, so the kept side of each plane is the inside.
    const Plane planes[6] = {
        Plane(Vector3f(0, 1, 0), -lo.y), Plane(Vector3f(0, -1, 0), hi.y),
        Plane(Vector3f(1, 0, 0), -lo.x), Plane(Vector3f(-1, 0, 0), hi.x),
        Plane(Vector3f(0, 0, 1), -lo.z), Plane(Vector3f(0, 0, -1), hi.z),
    };

    // The two buffers swap roles after each plane, as a face can grow while being cut and could
    // not be clipped in place.
    int current = 0;
    for (int p = 0; p < 6; ++p)
    {
        const HullFaces& src = buffers[current];
        HullFaces& dst = buffers[1 - current];
        dst.faceCount = 0;
        dst.pointCount = 0;
        Vector3f caps[255];
        uint8_t capCount = 0;

        const Vector3f* face = src.points;
        for (int f = 0; f < src.faceCount; ++f)
        {
            int count = src.counts[f];
            // Faces that would overflow the working arrays are dropped; a hull built from a
            // frustum stays far below the limits.
            if (dst.HasRoom(2 * count) && capCount + count <= 255)
            {
                uint8_t clippedCount = 0;
                ClipPolysByPlane(uint8_t(count), face, planes[p], &clippedCount, dst.points + dst.pointCount, &capCount, caps);
                if (clippedCount > 0)
                {
                    dst.counts[dst.faceCount++] = clippedCount;
                    dst.pointCount += clippedCount;
                }
            }
            face += count;
        }
        // The frustum lies wholly outside the scene box; points is left as the caller passed it.
        if (dst.faceCount == 0)
            return;
        // The cut closes the hull with a face of its own; after the last plane it is not needed.
        if (p < 5 && capCount > 0 && dst.HasRoom(capCount))
            dst.AddFace(caps, capCount);
        current = 1 - current;
    }

    const HullFaces& hull = buffers[current];
    // Results are appended. Each hull point yields itself and at most one exit point, and corners
    // shared by several faces appear more than once.
    points.reserve(points.size() + 2 * size_t(hull.pointCount));
    for (int i = 0; i < hull.pointCount; ++i)
    {
        const Vector3f& q = hull.points[i];
        points.push_back(q);
        Vector3f exit;
        // Points back along the light, so that the hull also covers the space between q and the
        // edge of the scene on the light's side.
        if (RayExitPoint(q, lightDir, sceneBounds, exit))
            points.push_back(exit);
    }
}
