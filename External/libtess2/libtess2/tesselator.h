#pragma once
// Polygon tessellator: closed contours (overlapping, self-intersecting, nested) in, triangles,
// convex polygons or boundary contours of the area a winding rule fills out. Plain arrays out,
// allocation through a replaceable allocator record.

#include <cstdint>

enum TessWindingRule
{
    kTessWindingOdd = 0,
    kTessWindingNonZero = 1,
    kTessWindingPositive = 2,
    kTessWindingNegative = 3,
    kTessWindingAbsGeqTwo = 4,
};

enum TessElementType
{
    kTessPolygons = 0,
    kTessConnectedPolygons = 1,
    kTessBoundaryContours = 2,
};

// Output slot of a polygon beyond its vertices, a neighbour that is not filled, or the input
// number of a vertex made at a crossing.
constexpr int32_t kTessUndef = -1;

struct TESSalloc
{
    void* (*allocate)(void* context, unsigned int size) = nullptr;
    // Grows the event heap; without it the heap cannot grow.
    void* (*reallocate)(void* context, void* pointer, unsigned int size) = nullptr;
    void (*release)(void* context, void* pointer) = nullptr;
    void* context = nullptr;
    int32_t edgeBucketSize = 0;   // half-edge pairs per pool bucket (0: 512)
    int32_t vertexBucketSize = 0; // 0: 512
    int32_t faceBucketSize = 0;   // 0: 256
    int32_t dictBucketSize = 0;   // 0: 512
    int32_t regionBucketSize = 0; // 0: 256
    int32_t extraVertexCount = 0; // room in the event queue for crossing vertices
};

struct TESStesselator;

// The system heap.
extern const TESSalloc defaulAlloc;

// Null allocator: defaulAlloc. Null when the tessellator itself cannot be allocated.
TESStesselator* tessNewTess(const TESSalloc* allocator);
void tessDeleteTess(TESStesselator* tess);

// One closed contour of `pointCount` points `stride` bytes apart, each x, y and (coordCount >= 3) z.
void tessAddContour(TESStesselator* tess, int coordCount, const void* points, int stride, int pointCount);

// 1 on success, 0 on failure (no contours, memory, bad coordinates); a failure reports no
// elements and no vertices. `normal` (3 floats) may be null.
int tessTesselate(TESStesselator* tess, int fillRule, int elementKind, int polygonSize, int coordsPerVertex,
                  const float* normal);

// Results of the last tessellation, owned by the tessellator until the next one.
int tessGetVertexCount(const TESStesselator* tess);
const float* tessGetVertices(const TESStesselator* tess);
const int32_t* tessGetVertexIndices(const TESStesselator* tess);
int tessGetElementCount(const TESStesselator* tess);
const int32_t* tessGetElements(const TESStesselator* tess);
