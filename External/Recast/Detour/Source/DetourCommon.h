/*
 * Small inline arithmetic on scalars and float triples, the bit helpers used to lay out
 * references, and the declarations of the larger geometry routines. Nothing here allocates or
 * keeps changing state. The 2-D variants leave out y, so two points above each other have distance
 * 0 there.
 */
#pragma once
// Vector helpers and the geometry routines the mesh and the queries share. Points are float
// triples x, y, z with y up; "2-D" means the x-z plane.

#include <cmath>

template<class T> inline T dtMin(T a, T b) { return a < b ? a : b; }
template<class T> inline T dtMax(T a, T b) { return a > b ? a : b; }
template<class T> inline T dtAbs(T a) { return a < 0 ? -a : a; }
template<class T> inline T dtSqr(T a) { return a * a; }
// A NaN passes through unchanged, since both comparisons are false for it.
template<class T> inline T dtClamp(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }
template<class T> inline void dtSwap(T& a, T& b) { T t = a; a = b; b = t; }

inline float dtSqrt(float x) { return std::sqrt(x); }

// In these vector helpers each component is computed on its own, so dest may be the same array as
// an input.
inline void dtVcopy(float* dest, const float* a)
{
    dest[0] = a[0];
    dest[1] = a[1];
    dest[2] = a[2];
}
inline void dtVset(float* dest, float x, float y, float z)
{
    dest[0] = x;
    dest[1] = y;
    dest[2] = z;
}
inline void dtVadd(float* dest, const float* a, const float* b)
{
    dest[0] = a[0] + b[0];
    dest[1] = a[1] + b[1];
    dest[2] = a[2] + b[2];
}
inline void dtVsub(float* dest, const float* a, const float* b)
{
    dest[0] = a[0] - b[0];
    dest[1] = a[1] - b[1];
    dest[2] = a[2] - b[2];
}
inline void dtVscale(float* dest, const float* a, float s)
{
    dest[0] = a[0] * s;
    dest[1] = a[1] * s;
    dest[2] = a[2] * s;
}
// dest = a + b * s
inline void dtVmad(float* dest, const float* a, const float* b, float s)
{
    dest[0] = a[0] + b[0] * s;
    dest[1] = a[1] + b[1] * s;
    dest[2] = a[2] + b[2] * s;
}
// dest = a + (b - a) * t
inline void dtVlerp(float* dest, const float* a, const float* b, float t)
{
    dest[0] = a[0] + (b[0] - a[0]) * t;
    dest[1] = a[1] + (b[1] - a[1]) * t;
    dest[2] = a[2] + (b[2] - a[2]) * t;
}
// Grows the lower corner of a box in place; mn must already hold a point, as dtVmax needs for the
// upper corner.
inline void dtVmin(float* mn, const float* v)
{
    mn[0] = dtMin(mn[0], v[0]);
    mn[1] = dtMin(mn[1], v[1]);
    mn[2] = dtMin(mn[2], v[2]);
}
inline void dtVmax(float* mx, const float* v)
{
    mx[0] = dtMax(mx[0], v[0]);
    mx[1] = dtMax(mx[1], v[1]);
    mx[2] = dtMax(mx[2], v[2]);
}
inline float dtVdot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float dtVdot2D(const float* a, const float* b) { return a[0] * b[0] + a[2] * b[2]; }
inline float dtVlenSqr(const float* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }
inline float dtVlen(const float* v) { return dtSqrt(dtVlenSqr(v)); }
inline float dtVdistSqr(const float* a, const float* b)
{
    const float dx = b[0] - a[0];
    const float dy = b[1] - a[1];
    const float dz = b[2] - a[2];
    return dx * dx + dy * dy + dz * dz;
}
inline float dtVdist(const float* a, const float* b) { return dtSqrt(dtVdistSqr(a, b)); }
inline float dtVdist2DSqr(const float* a, const float* b)
{
    const float dx = b[0] - a[0];
    const float dz = b[2] - a[2];
    return dx * dx + dz * dz;
}
inline float dtVdist2D(const float* a, const float* b) { return dtSqrt(dtVdist2DSqr(a, b)); }
// The length must not be 0, as it is the divisor.
inline void dtVnormalize(float* v)
{
    const float d = 1.0f / dtSqrt(dtVlenSqr(v));
    v[0] *= d;
    v[1] *= d;
    v[2] *= d;
}
// Equal within 1/16384 (squared distance below its square).
inline bool dtVequal(const float* p0, const float* p1)
{
    static const float thr = dtSqr(1.0f / 16384.0f);
    return dtVdistSqr(p0, p1) < thr;
}
// Twice the signed area of triangle abc in 2-D.
inline float dtTriArea2D(const float* a, const float* b, const float* c)
{
    const float abx = b[0] - a[0];
    const float abz = b[2] - a[2];
    const float acx = c[0] - a[0];
    const float acz = c[2] - a[2];
    // Positive for the winding the polygon tests expect: (0,0), (0,4), (4,4) as x, z gives 16,
    // twice the area of 8.
    return acx * abz - abx * acz;
}
// Rounds up to a power of two by filling every bit below the highest one: 5 becomes 8, and 8 stays
// 8 because of the first decrement. 0 wraps around and comes back as 0, which dtNavMesh::init
// handles itself.
inline unsigned int dtNextPow2(unsigned int v)
{
    v--;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    v++;
    return v;
}
// The index of the highest set bit, rounding down: 9 gives 3. Both 0 and 1 give 0.
inline unsigned int dtIlog2(unsigned int v)
{
    unsigned int r = 0;
    while (v >>= 1)
        ++r;
    return r;
}
// Half a turn around the eight sides: 2 becomes 6 and 7 becomes 3.
inline int dtOppositeTile(int side) { return (side + 4) & 0x7; }

void dtClosestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c);
// Returns false, with h untouched, when p lies outside the triangle in x-z.
bool dtClosestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h);
bool dtIntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin, float& tmax,
    int& segMin, int& segMax);
float dtDistancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t);
bool dtPointInPolygon(const float* pt, const float* verts, int nverts);
// ed receives squared distances and et positions along the edges, indexed by each edge's first
// vertex.
bool dtDistancePtPolyEdgesSqr(const float* pt, const float* verts, int nverts, float* ed, float* et);
bool dtOverlapPolyPoly2D(const float* polya, int npolya, const float* polyb, int npolyb);
