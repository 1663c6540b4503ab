/*
 * Welds near points, wraps a convex hull around the rest, and accepts the set only if that hull
 * has at least three corners and a real area. Points inside the hull do not cause refusal.
 */
#include "Runtime/Physics2D/Internal/PolygonValidation.h"

#include <cmath>

#include <box2d/box2d.h>

namespace
{
const int kMaxVertices = 8;
const float kWeldDistanceSquared = 0.0025F;
const float kEpsilonSquared = 1.4210855e-14F;
const float kEpsilon = 1.1920929e-7F;
} // namespace

bool ValidatePolygonShape(const b2Vec2* points, int count)
{
    if (count < 3 || count > kMaxVertices)
        return false;
    b2Vec2 kept[kMaxVertices];
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        // Compared with all the kept points, not just the previous one; two points 0.04 apart
        // merge, since 0.0016 is below 0.0025.
        for (int j = 0; j < n && unique; ++j)
            unique = b2DistanceSquared(points[i], kept[j]) >= kWeldDistanceSquared;
        if (unique)
            kept[n++] = points[i];
    }
    if (n < 3)
        return false;

    // Gift wrapping from the rightmost point (lowest on ties).
    int start = 0;
    for (int i = 1; i < n; ++i)
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    int hull[kMaxVertices + 1];
    int m = 0;
    int current = start;
    for (;;)
    {
        // Stops a wrap that rounding keeps from returning to its start.
        if (m == kMaxVertices)
            return false;
        hull[m++] = current;
        int next = 0;
        for (int j = 1; j < n; ++j)
        {
            if (next == current)
            {
                next = j;
                continue;
            }
            const b2Vec2 r = kept[next] - kept[current];
            const b2Vec2 v = kept[j] - kept[current];
            const float c = b2Cross(r, v);
            // A negative cross product means j lies outside the candidate edge. On a straight line
            // the farther point wins, so middle points drop out.
            if (c < 0.0F || (c == 0.0F && v.LengthSquared() > r.LengthSquared()))
                next = j;
        }
        current = next;
        if (next == start)
            break;
    }
    if (m < 3)
        return false;
    float area = 0.0F;
    for (int i = 0; i < m; ++i)
    {
        const b2Vec2& a = kept[hull[i]];
        const b2Vec2& b = kept[hull[(i + 1) % m]];
        // Written as a negation so that NaN is refused too.
        if (!(b2DistanceSquared(a, b) > kEpsilonSquared))
            return false;
        area += 0.5F * (a.x * b.y - a.y * b.x);
    }
    return std::isfinite(area) && area > kEpsilon;
}
