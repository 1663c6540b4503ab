/*
 * Geometry on points, segments, triangles and convex polygons for the navigation mesh, mostly in
 * the x-z plane. The routines keep no state: results come back by return value or through output
 * arguments. Polygon loops run with j one vertex behind i, so edge j goes from vertex j to vertex
 * i and the closing edge comes first. The one-sided edge tests in dtIntersectSegmentPoly2D and
 * dtPointInPolygon rely on one winding, for example (0,0), (0,4), (4,4), (4,0) as x, z.
 */
#include "External/Recast/Detour/Source/DetourCommon.h"

#include "External/Recast/Detour/Source/Internal/DetourInternal.h"

void dtClosestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c)
{
    // Voronoi regions of the vertices, then of the edges, then the face.
    float ab[3], ac[3], ap[3];
    dtVsub(ab, b, a);
    dtVsub(ac, c, a);
    dtVsub(ap, p, a);
    const float d1 = dtVdot(ab, ap);
    const float d2 = dtVdot(ac, ap);
    // Both projections point away from the edges leaving a, so no point of the triangle is nearer
    // than a itself.
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        dtVcopy(closest, a);
        return;
    }

    float bp[3];
    dtVsub(bp, p, b);
    const float d3 = dtVdot(ab, bp);
    const float d4 = dtVdot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
    {
        dtVcopy(closest, b);
        return;
    }

    // vc, vb and va are the unscaled weights of c, b and a. One that is zero or negative puts p on
    // or beyond the edge opposite that vertex.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        // d1 - d3 equals the squared length of ab, so v is the fraction along the edge. With a
        // (0,0,0), b (4,0,0), c (0,0,4) and p (1,0,-2), d1 is 4 and d3 is -12, so v is 0.25 and
        // the result (1,0,0).
        const float v = d1 / (d1 - d3);
        dtVmad(closest, a, ab, v);
        return;
    }

    float cp[3];
    dtVsub(cp, p, c);
    const float d5 = dtVdot(ab, cp);
    const float d6 = dtVdot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
    {
        dtVcopy(closest, c);
        return;
    }

    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        const float w = d2 / (d2 - d6);
        dtVmad(closest, a, ac, w);
        return;
    }

    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        float bc[3];
        dtVsub(bc, c, b);
        dtVmad(closest, b, bc, w);
        return;
    }

    // Every vertex and edge region has been ruled out, so p projects into the face and the weights
    // only need scaling to a sum of 1. In the same triangle p (1,1,1) gives va 128, vb 64 and vc
    // 64, hence (1,0,1).
    const float denom = 1.0f / (va + vb + vc);
    const float v = vb * denom;
    const float w = vc * denom;
    closest[0] = a[0] + ab[0] * v + ac[0] * w;
    closest[1] = a[1] + ab[1] * v + ac[1] * w;
    closest[2] = a[2] + ab[2] * v + ac[2] * w;
}

// Solves for p in the x-z plane as a + u * (c - a) + v * (b - a), ignoring the height of p, and
// reads the triangle's height there. h is written only when true is returned.
bool dtClosestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h)
{
    float v0[3], v1[3], v2[3];
    dtVsub(v0, c, a);
    dtVsub(v1, b, a);
    dtVsub(v2, p, a);

    const float dot00 = dtVdot2D(v0, v0);
    const float dot01 = dtVdot2D(v0, v1);
    const float dot02 = dtVdot2D(v0, v2);
    const float dot11 = dtVdot2D(v1, v1);
    const float dot12 = dtVdot2D(v1, v2);

    const float invDenom = 1.0f / (dot00 * dot11 - dot01 * dot01);
    const float u = (dot11 * dot02 - dot01 * dot12) * invDenom;
    const float v = (dot00 * dot12 - dot01 * dot02) * invDenom;

    // A little slack so that points on shared edges find a triangle.
    static const float EPS = 1e-4f;
    if (u >= -EPS && v >= -EPS && (u + v) <= 1 + EPS)
    {
        // With a (0,1,0), b (4,1,0), c (0,5,4) and p at x 1, z 2, u is 0.5 and v 0.25, so h is 1 +
        // 4 * 0.5 + 0 = 3.
        h = a[1] + v0[1] * u + v1[1] * v;
        return true;
    }
    return false;
}

// Clips p0-p1 against each edge of a convex polygon and keeps the fraction range still inside. For
// the square (0,0), (0,4), (4,4), (4,0) and a segment from (-2,1) to (6,1), tmin is 0.25 across
// edge 0 and tmax 0.75 across edge 2. segMin or segMax stays -1 when that end of the segment lies
// within the polygon.
bool dtIntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin, float& tmax,
    int& segMin, int& segMax)
{
    static const float EPS = 0.00000001f;

    tmin = 0;
    tmax = 1;
    segMin = -1;
    segMax = -1;

    float dir[3];
    dtVsub(dir, p1, p0);

    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        float edge[3], diff[3];
        dtVsub(edge, &verts[i * 3], &verts[j * 3]);
        dtVsub(diff, p0, &verts[j * 3]);
        // n tells which side of the edge p0 is on, negative being outside; d tells whether the
        // segment heads inward (negative) or outward.
        const float n = edge[2] * diff[0] - edge[0] * diff[2];
        const float d = dir[2] * edge[0] - dir[0] * edge[2];
        if (std::fabs(d) < EPS)
        {
            // Parallel: outside this edge means no overlap at all.
            if (n < 0)
                return false;
            continue;
        }
        const float t = n / d;
        if (d < 0)
        {
            // Entering across this edge.
            if (t > tmin)
            {
                tmin = t;
                segMin = j;
                if (tmin > tmax)
                    return false;
            }
        }
        else
        {
            // Leaving across this edge.
            if (t < tmax)
            {
                tmax = t;
                segMax = j;
                if (tmax < tmin)
                    return false;
            }
        }
    }
    return true;
}

// Returns the squared x-z distance and leaves in t the position of the nearest point along p-q,
// clamped to 0..1. When p and q coincide, t is 0 and the distance is to p.
float dtDistancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t)
{
    const float pqx = q[0] - p[0];
    const float pqz = q[2] - p[2];
    float dx = pt[0] - p[0];
    float dz = pt[2] - p[2];
    const float d = pqx * pqx + pqz * pqz;
    t = pqx * dx + pqz * dz;
    if (d > 0)
        t /= d;
    else
    {
        t = 0;
        return dx * dx + dz * dz;
    }
    if (t < 0)
        t = 0;
    else if (t > 1)
        t = 1;
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

bool dtPointInPolygon(const float* pt, const float* verts, int nverts)
{
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // A point exactly on an edge gives equality and counts as inside. Only convex polygons
        // work, since one failing edge rejects the point.
        if ((vi[2] - vj[2]) * (pt[0] - vj[0]) < (vi[0] - vj[0]) * (pt[2] - vj[2]))
            return false;
    }
    return true;
}

// Fills ed and et for each edge, so both need nverts entries, and returns whether pt is inside by
// counting edge crossings. Unlike dtPointInPolygon it does not depend on winding.
bool dtDistancePtPolyEdgesSqr(const float* pt, const float* verts, int nverts, float* ed, float* et)
{
    bool c = false;
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // The first test passes only for edges whose ends lie on different sides of pt in z, which
        // also keeps the divisor from being 0.
        if (((vi[2] > pt[2]) != (vj[2] > pt[2])) && (pt[0] < (vj[0] - vi[0]) * (pt[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            c = !c;
        ed[j] = dtDistancePtSegSqr2D(pt, vj, vi, et[j]);
    }
    return c;
}

static void projectPoly(const float* axis, const float* poly, int npoly, float& rmin, float& rmax)
{
    rmin = rmax = dtVdot2D(axis, &poly[0]);
    for (int i = 1; i < npoly; ++i)
    {
        const float d = dtVdot2D(axis, &poly[i * 3]);
        rmin = dtMin(rmin, d);
        rmax = dtMax(rmax, d);
    }
}

// Separating axis test for convex polygons: they are apart if their projections on some edge
// normal do not overlap. Normals of both polygons are tried, because the separating one may belong
// to either.
bool dtOverlapPolyPoly2D(const float* polya, int npolya, const float* polyb, int npolyb)
{
    // Touching polygons are separated: the overlap must exceed the tolerance.
    static const float eps = 1e-4f;
    const float* polys[2] = {polya, polyb};
    const int counts[2] = {npolya, npolyb};
    for (int k = 0; k < 2; ++k)
    {
        const float* poly = polys[k];
        const int n = counts[k];
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            const float* va = &poly[j * 3];
            const float* vb = &poly[i * 3];
            const float n3[3] = {vb[2] - va[2], 0, -(vb[0] - va[0])};
            float amin, amax, bmin, bmax;
            projectPoly(n3, polya, npolya, amin, amax);
            projectPoly(n3, polyb, npolyb, bmin, bmax);
            if (bmax < amin + eps || bmin > amax - eps)
                return false;
        }
    }
    return true;
}

// Numbers the eight regions around the box in x-z the way getNeighbourTilesAt numbers sides: 0 is
// +x, 2 is +z, 4 is -x, 6 is -z and odd values are corners. 0xff means inside. A point exactly on
// bmax is already outside, one on bmin is not.
unsigned char classifyPoint(const float* pt, const float* bmin, const float* bmax)
{
    const bool xp = pt[0] >= bmax[0];
    const bool zp = pt[2] >= bmax[2];
    const bool xm = pt[0] < bmin[0];
    const bool zm = pt[2] < bmin[2];
    const int code = (xp ? 1 : 0) | (zp ? 2 : 0) | (xm ? 4 : 0) | (zm ? 8 : 0);
    switch (code)
    {
    case 1: return 0;
    case 1 | 2: return 1;
    case 2: return 2;
    case 4 | 2: return 3;
    case 4: return 4;
    case 4 | 8: return 5;
    case 8: return 6;
    case 1 | 8: return 7;
    default: return 0xff;
    }
}
