// The tessellator's interface: contours in, projection onto the sweep plane, the interior or the
// boundary, and the output arrays.

#include <cmath>
#include <cstdlib>

#include "External/libtess2/libtess2/Internal/tessinternal.h"

// Turns contours into a half-edge mesh, projects it onto a plane, has the interior computed, and
// copies the filled faces into flat arrays. Contours gather in the mesh until a tessellation
// consumes it, whether that succeeds or fails, so they must be added again for the next run.
// Allocation failures along the way set a sticky flag, which tessellation reads to reject the
// whole input and then clears. The output arrays stay with the tessellator until the next
// tessellation or its deletion, and memory taken here comes from the allocator record copied at
// creation.
static void* heapAlloc(void*, unsigned int size) { return std::malloc(size); }
static void* heapRealloc(void*, void* pointer, unsigned int size) { return std::realloc(pointer, size); }
static void heapFree(void*, void* pointer) { std::free(pointer); }

const TESSalloc defaulAlloc = {heapAlloc, heapRealloc, heapFree, nullptr, 0, 0, 0, 0, 0, 0};

// Holds a size within 16 to 4096 by changing it in place: 5 or a negative value becomes 16, 10000
// becomes 4096, and 256 passes unchanged.
static void ClampBucket(int32_t& size)
{
    if (size < 16)
        size = 16;
    if (size > 4096)
        size = 4096;
}

// The block comes raw from the allocator and no constructor runs on it, so a field added to the
// tessellator needs its starting value assigned here as well.
TESStesselator* tessNewTess(const TESSalloc* allocator)
{
    if (allocator == nullptr)
        allocator = &defaulAlloc;
    TESStesselator* tess =
        static_cast<TESStesselator*>(allocator->allocate(allocator->context, sizeof(TESStesselator)));
    if (tess == nullptr)
        return nullptr;
    // The record is copied, so the caller's own may go away afterwards; what its function pointers
    // and context refer to must last as long as the tessellator. The defaults below are filled
    // into the copy, leaving the caller's record unchanged.
    tess->allocator = *allocator;
    TESSalloc& a = tess->allocator;
    if (a.edgeBucketSize == 0)
        a.edgeBucketSize = 512;
    if (a.vertexBucketSize == 0)
        a.vertexBucketSize = 512;
    if (a.faceBucketSize == 0)
        a.faceBucketSize = 256;
    if (a.dictBucketSize == 0)
        a.dictBucketSize = 512;
    if (a.regionBucketSize == 0)
        a.regionBucketSize = 256;
    // Has to follow the defaults: a size of 0 has already become 256 by now, whereas clamping
    // first would turn it into 16.
    ClampBucket(a.regionBucketSize);
    tess->mesh = nullptr;
    // A zero normal is a marker, not a direction: ProjectPolygon works out a normal from the
    // points when all three components are 0.
    for (int i = 0; i < 3; ++i)
        tess->normal[i] = tess->sAxis[i] = tess->tAxis[i] = 0;
    tess->boundsMin[0] = tess->boundsMin[1] = tess->boundsMax[0] = tess->boundsMax[1] = 0;
    tess->fillRule = kTessWindingOdd;
    tess->edgeDict = nullptr;
    tess->eventQueue = nullptr;
    tess->currentEvent = nullptr;
    // Without its pool the tessellator still exists: its next tessellation fails, the one after
    // retries the pool.
    tess->regionPool = createBucketAlloc(&a, "Regions", sizeof(ActiveRegion), unsigned(a.regionBucketSize));
    tess->allocFailed = tess->regionPool == nullptr ? 1 : 0;
    tess->nextInputIndex = 0;
    tess->outVertices = nullptr;
    tess->outVertexIndices = nullptr;
    tess->outVertexCount = 0;
    tess->outElements = nullptr;
    tess->outElementCount = 0;
    return tess;
}

// Frees the three arrays and resets pointers and counts together, so a second call finds nothing
// to free and the getters report an empty result. Both the start of a tessellation and its failure
// path rely on this.
static void ReleaseOutput(TESStesselator* tess)
{
    TESSalloc& a = tess->allocator;
    if (tess->outVertices != nullptr)
        a.release(a.context, tess->outVertices);
    if (tess->outVertexIndices != nullptr)
        a.release(a.context, tess->outVertexIndices);
    if (tess->outElements != nullptr)
        a.release(a.context, tess->outElements);
    tess->outVertices = nullptr;
    tess->outVertexIndices = nullptr;
    tess->outElements = nullptr;
    tess->outVertexCount = 0;
    tess->outElementCount = 0;
}

void tessDeleteTess(TESStesselator* tess)
{
    if (tess == nullptr)
        return;
    // The tessellator lives in memory from this same allocator, so the record is copied out to
    // outlast the block that the last line releases. The sweep state, pool, mesh and output go
    // first because they are reached through that block.
    TESSalloc alloc = tess->allocator;
    tessDiscardSweep(tess);
    deleteBucketAlloc(tess->regionPool);
    if (tess->mesh != nullptr)
        tessMeshDeleteMesh(&tess->allocator, tess->mesh);
    ReleaseOutput(tess);
    alloc.release(alloc.context, tess);
}

// Null or empty input is ignored and uses up no input numbers. If an allocation fails midway, the
// points already added stay in the mesh, and allocFailed makes the next tessellation reject
// everything gathered, not just this contour.
void tessAddContour(TESStesselator* tess, int coordCount, const void* points, int stride, int pointCount)
{
    if (tess == nullptr || pointCount <= 0 || points == nullptr)
        return;
    if (tess->mesh == nullptr)
        tess->mesh = tessMeshNewMesh(&tess->allocator);
    if (tess->mesh == nullptr)
    {
        tess->allocFailed = 1;
        return;
    }
    const unsigned char* src = static_cast<const unsigned char*>(points);
    TESShalfEdge* e = nullptr;
    // The stride counts bytes, so points may sit inside larger records: for x, y and z floats
    // followed by 4 other bytes it is 16. The third float is read only when coordCount is at least
    // 3.
    for (int i = 0; i < pointCount; ++i, src += stride)
    {
        const float* coords = reinterpret_cast<const float*>(src);
        if (e == nullptr)
        {
            // A self-loop: one vertex, one edge.
            e = tessMeshMakeEdge(tess->mesh);
            // Joining both ends of the new edge closes the loop at once, so the contour is closed
            // after every point and needs no final step. Later points only split an edge of that
            // loop.
            if (e == nullptr || !tessMeshSplice(tess->mesh, e, e->sym))
            {
                tess->allocFailed = 1;
                return;
            }
        }
        else
        {
            // A new vertex and edge right after e around the left face.
            if (tessMeshSplitEdge(tess->mesh, e) == nullptr)
            {
                tess->allocFailed = 1;
                return;
            }
            // The split leaves e on its old origin; the new vertex is the origin of the following
            // edge. Without this step the new point would overwrite the previous one.
            e = e->lnext;
        }
        TESSvertex* v = e->org;
        v->position[0] = coords[0];
        v->position[1] = coords[1];
        v->position[2] = coordCount >= 3 ? coords[2] : 0.0F;
        // Numbers run on across contours: after one of 3 points, the next of 4 gets 3 to 6.
        // Tessellation resets the counter, so each batch starts at 0. These numbers are what the
        // vertex index output reports.
        v->inputIndex = tess->nextInputIndex++;
        // Crossing a ccw contour from right to left adds one to the winding number.
        e->winding = 1;
        // The two halves carry opposite signs, since crossing the same edge the other way must
        // undo the change in winding number. Split edges get both values here too, so each edge of
        // the contour is set.
        e->sym->winding = -1;
    }
}

// ---- Projection ----

static int LongAxis(const float v[3])
{
    int i = 0;
    if (std::fabs(v[1]) > std::fabs(v[0]))
        i = 1;
    if (std::fabs(v[2]) > std::fabs(v[i]))
        i = 2;
    return i;
}

// Finds the two extreme points along the axis of widest extent, then takes the cross product with
// the third point that spans the largest triangle. The result is not unit length and its sign is
// arbitrary; ProjectPolygon uses only its dominant axis and that axis's sign, and CheckOrientation
// settles the direction.
static void ComputeNormal(TESStesselator* tess, float norm[3])
{
    TESSvertex* vHead = &tess->mesh->vHead;
    float maxVal[3], minVal[3];
    TESSvertex* minVert[3];
    TESSvertex* maxVert[3];
    for (int i = 0; i < 3; ++i)
    {
        maxVal[i] = -2e37F;
        minVal[i] = 2e37F;
        minVert[i] = maxVert[i] = vHead->next;
    }
    for (TESSvertex* v = vHead->next; v != vHead; v = v->next)
        for (int i = 0; i < 3; ++i)
        {
            const float c = v->position[i];
            if (c < minVal[i])
            {
                minVal[i] = c;
                minVert[i] = v;
            }
            if (c > maxVal[i])
            {
                maxVal[i] = c;
                maxVert[i] = v;
            }
        }
    int i = 0;
    if (maxVal[1] - minVal[1] > maxVal[0] - minVal[0])
        i = 1;
    if (maxVal[2] - minVal[2] > maxVal[i] - minVal[i])
        i = 2;
    if (minVal[i] >= maxVal[i])
    {
        // All points equal: any normal does.
        norm[0] = 0;
        norm[1] = 0;
        norm[2] = 1;
        return;
    }
    // The third point making the largest triangle with the two extremes.
    float maxLen2 = 0;
    const TESSvertex* v1 = minVert[i];
    const TESSvertex* v2 = maxVert[i];
    float d1[3], d2[3];
    for (int k = 0; k < 3; ++k)
        d1[k] = v1->position[k] - v2->position[k];
    for (TESSvertex* v = vHead->next; v != vHead; v = v->next)
    {
        for (int k = 0; k < 3; ++k)
            d2[k] = v->position[k] - v2->position[k];
        const float n0 = d1[1] * d2[2] - d1[2] * d2[1];
        const float n1 = d1[2] * d2[0] - d1[0] * d2[2];
        const float n2 = d1[0] * d2[1] - d1[1] * d2[0];
        // Squared length of the cross product, which grows with the triangle's area, so comparing
        // it picks the largest triangle without a square root.
        const float len2 = n0 * n0 + n1 * n1 + n2 * n2;
        if (len2 > maxLen2)
        {
            maxLen2 = len2;
            norm[0] = n0;
            norm[1] = n1;
            norm[2] = n2;
        }
    }
    if (maxLen2 <= 0)
    {
        // All points on one line.
        norm[0] = norm[1] = norm[2] = 0;
        norm[LongAxis(d1)] = 1;
    }
}

// Makes filled contours wind ccw in the sweep plane when the normal was guessed.
static void CheckOrientation(TESStesselator* tess)
{
    float area = 0;
    TESSface* fHead = &tess->mesh->fHead;
    for (TESSface* f = fHead->next; f != fHead; f = f->next)
    {
        TESShalfEdge* e = f->edge;
        // Before the sweep, a contour bounds a face on each side, and the two loops run in
        // opposite directions. Summing both would cancel to 0, so only the loop on the positive
        // half-edges counts.
        if (e->winding <= 0)
            continue;
        do
        {
            // Adds up twice the signed area. The unit square taken clockwise as (0,0), (0,1),
            // (1,1), (1,0) gets its only nonzero term from the second edge, (0 - 1) * (1 + 1) =
            // -2, so t is flipped; counterclockwise it gives 2 and stays.
            area += (e->org->s - Dst(e)->s) * (e->org->t + Dst(e)->t);
            e = e->lnext;
        } while (e != f->edge);
    }
    if (area < 0)
    {
        TESSvertex* vHead = &tess->mesh->vHead;
        for (TESSvertex* v = vHead->next; v != vHead; v = v->next)
            v->t = -v->t;
        // The axis is negated along with the vertices, so that tAxis still describes how t follows
        // from a position.
        for (float& c : tess->tAxis)
            c = -c;
    }
}

// Projects by dropping the dominant axis of the normal rather than rotating, so s and t are exact
// input coordinates, at most negated. A normal of (0, 0, 1) gives s = x, t = y; (0, 0, -1) gives s
// = x, t = -y, which keeps contours counterclockwise as seen from the normal's side.
static void ProjectPolygon(TESStesselator* tess)
{
    float norm[3] = {tess->normal[0], tess->normal[1], tess->normal[2]};
    bool computedNormal = false;
    if (norm[0] == 0 && norm[1] == 0 && norm[2] == 0)
    {
        ComputeNormal(tess, norm);
        computedNormal = true;
    }
    const int i = LongAxis(norm);
    const int sAxis = (i + 1) % 3;
    const int tAxis = (i + 2) % 3;
    const float tSign = norm[i] > 0 ? 1.0F : -1.0F;
    for (int k = 0; k < 3; ++k)
        tess->sAxis[k] = tess->tAxis[k] = 0;
    tess->sAxis[sAxis] = 1;
    tess->tAxis[tAxis] = tSign;
    TESSvertex* vHead = &tess->mesh->vHead;
    for (TESSvertex* v = vHead->next; v != vHead; v = v->next)
    {
        v->s = v->position[sAxis];
        v->t = tSign * v->position[tAxis];
    }
    // A normal from the caller fixes the orientation, so only a computed one may be flipped. This
    // must come before the bounds, because a flip changes the sign of every t.
    if (computedNormal)
        CheckOrientation(tess);
    bool first = true;
    for (TESSvertex* v = vHead->next; v != vHead; v = v->next)
    {
        if (first)
        {
            tess->boundsMin[0] = tess->boundsMax[0] = v->s;
            tess->boundsMin[1] = tess->boundsMax[1] = v->t;
            first = false;
            continue;
        }
        tess->boundsMin[0] = v->s < tess->boundsMin[0] ? v->s : tess->boundsMin[0];
        tess->boundsMax[0] = v->s > tess->boundsMax[0] ? v->s : tess->boundsMax[0];
        tess->boundsMin[1] = v->t < tess->boundsMin[1] ? v->t : tess->boundsMin[1];
        tess->boundsMax[1] = v->t > tess->boundsMax[1] ? v->t : tess->boundsMax[1];
    }
}

// ---- Output ----

// Allocates the three output arrays; on failure frees what was taken and marks the failure. The
// counts are set only together with their arrays.
static bool AllocateOutput(TESStesselator* tess, int elementInts, int vertexCount, int coordsPerVertex)
{
    TESSalloc& a = tess->allocator;
    // A size of zero yields null without calling the allocator. The check below therefore accepts
    // null only for an array that was meant to be empty, so a result with no filled faces still
    // succeeds.
    auto take = [&](size_t bytes) { return bytes == 0 ? nullptr : a.allocate(a.context, unsigned(bytes)); };
    int32_t* elements = static_cast<int32_t*>(take(sizeof(int32_t) * size_t(elementInts)));
    float* vertices = static_cast<float*>(take(sizeof(float) * size_t(vertexCount) * size_t(coordsPerVertex)));
    int32_t* indices = static_cast<int32_t*>(take(sizeof(int32_t) * size_t(vertexCount)));
    const bool ok = (elements != nullptr || elementInts == 0) && (vertices != nullptr || vertexCount == 0) &&
                    (indices != nullptr || vertexCount == 0);
    if (!ok)
    {
        if (elements != nullptr)
            a.release(a.context, elements);
        if (vertices != nullptr)
            a.release(a.context, vertices);
        if (indices != nullptr)
            a.release(a.context, indices);
        tess->allocFailed = 1;
        return false;
    }
    tess->outElements = elements;
    tess->outVertices = vertices;
    tess->outVertexIndices = indices;
    tess->outVertexCount = vertexCount;
    return true;
}

static void WriteVertex(TESStesselator* tess, const TESSvertex* v, int slot, int coordsPerVertex)
{
    float* out = tess->outVertices + size_t(slot) * size_t(coordsPerVertex);
    out[0] = v->position[0];
    out[1] = v->position[1];
    if (coordsPerVertex > 2)
        out[2] = v->position[2];
    tess->outVertexIndices[slot] = v->inputIndex;
}

// The neighbour lies on the other side of the edge. Its outIndex is final only once all faces are
// numbered, so this may be called only after the counting pass in OutputPolymesh.
static int NeighbourFace(TESShalfEdge* edge)
{
    TESSface* right = Rface(edge);
    if (right == nullptr || !right->filled)
        return kTessUndef;
    return right->outIndex;
}

// Works in two passes: the first numbers filled faces and the vertices they use, which gives the
// array sizes; the second writes in the same face order, so a face's outIndex matches its position
// in the elements.
static void OutputPolymesh(TESStesselator* tess, int elementKind, int polygonSize, int coordsPerVertex)
{
    TESSmesh* mesh = tess->mesh;
    if (polygonSize > 3 && !tessMeshMergeConvexFaces(mesh, polygonSize))
    {
        tess->allocFailed = 1;
        return;
    }
    for (TESSvertex* v = mesh->vHead.next; v != &mesh->vHead; v = v->next)
        v->outIndex = kTessUndef;
    int vertexCount = 0;
    int faceCount = 0;
    for (TESSface* f = mesh->fHead.next; f != &mesh->fHead; f = f->next)
    {
        f->outIndex = kTessUndef;
        if (!f->filled)
            continue;
        TESShalfEdge* edge = f->edge;
        do
        {
            // A vertex is numbered at its first use by a filled face and shared afterwards: two
            // triangles with a common edge yield 4 vertices, not 6. Vertices touched only by
            // unfilled faces keep kTessUndef and are left out.
            if (edge->org->outIndex == kTessUndef)
                edge->org->outIndex = vertexCount++;
            edge = edge->lnext;
        } while (edge != f->edge);
        f->outIndex = faceCount++;
    }
    // Connected polygons store their corners, then their neighbours, each padded to polygonSize.
    // With a size of 4, a triangle takes 8 slots: 3 corners, -1, 3 neighbours, -1. Neighbour k
    // lies across the edge from corner k to the next. This layout relies on no filled face having
    // more than polygonSize corners.
    const int perPolygon = elementKind == kTessConnectedPolygons ? 2 * polygonSize : polygonSize;
    if (!AllocateOutput(tess, faceCount * perPolygon, vertexCount, coordsPerVertex))
        return;
    tess->outElementCount = faceCount;
    for (TESSvertex* v = mesh->vHead.next; v != &mesh->vHead; v = v->next)
        if (v->outIndex != kTessUndef)
            WriteVertex(tess, v, v->outIndex, coordsPerVertex);
    int32_t* elements = tess->outElements;
    for (TESSface* f = mesh->fHead.next; f != &mesh->fHead; f = f->next)
    {
        if (!f->filled)
            continue;
        TESShalfEdge* edge = f->edge;
        int faceVerts = 0;
        do
        {
            *elements++ = edge->org->outIndex;
            faceVerts++;
            edge = edge->lnext;
        } while (edge != f->edge);
        for (int i = faceVerts; i < polygonSize; ++i)
            *elements++ = kTessUndef;
        if (elementKind == kTessConnectedPolygons)
        {
            edge = f->edge;
            do
            {
                *elements++ = NeighbourFace(edge);
                edge = edge->lnext;
            } while (edge != f->edge);
            for (int i = faceVerts; i < polygonSize; ++i)
                *elements++ = kTessUndef;
        }
    }
}

// Each filled face's loop becomes a contour, stored as a start slot and a vertex count: loops of 4
// and 3 corners give 0, 4, 4, 3. Vertices are written per loop without sharing, so that each
// contour is one consecutive run and a vertex on two loops appears twice.
static void OutputContours(TESStesselator* tess, int coordsPerVertex)
{
    TESSmesh* mesh = tess->mesh;
    int vertexCount = 0;
    int contourCount = 0;
    for (TESSface* f = mesh->fHead.next; f != &mesh->fHead; f = f->next)
    {
        if (!f->filled)
            continue;
        TESShalfEdge* edge = f->edge;
        do
        {
            ++vertexCount;
            edge = edge->lnext;
        } while (edge != f->edge);
        ++contourCount;
    }
    if (!AllocateOutput(tess, contourCount * 2, vertexCount, coordsPerVertex))
        return;
    tess->outElementCount = contourCount;
    int32_t* elements = tess->outElements;
    int slot = 0;
    for (TESSface* f = mesh->fHead.next; f != &mesh->fHead; f = f->next)
    {
        if (!f->filled)
            continue;
        const int start = slot;
        TESShalfEdge* edge = f->edge;
        do
        {
            WriteVertex(tess, edge->org, slot++, coordsPerVertex);
            edge = edge->lnext;
        } while (edge != f->edge);
        *elements++ = start;
        *elements++ = slot - start;
    }
}

static bool HasFiniteCoordinates(const TESSmesh* mesh)
{
    for (const TESSvertex* v = mesh->vHead.next; v != &mesh->vHead; v = v->next)
        if (!std::isfinite(v->position[0]) || !std::isfinite(v->position[1]) || !std::isfinite(v->position[2]))
            return false;
    return true;
}

int tessTesselate(TESStesselator* tess, int fillRule, int elementKind, int polygonSize, int coordsPerVertex,
                  const float* normal)
{
    if (tess == nullptr)
        return 0;
    // The previous result goes before anything can fail, so pointers obtained from the getters are
    // invalid after this call even when it returns 0.
    ReleaseOutput(tess);
    tess->nextInputIndex = 0;
    // A null normal leaves the stored one in place, so a direction given earlier stays in force;
    // passing three zeros returns to computing it from the points.
    if (normal != nullptr)
        for (int i = 0; i < 3; ++i)
            tess->normal[i] = normal[i];
    tess->fillRule = fillRule;
    coordsPerVertex = coordsPerVertex < 2 ? 2 : (coordsPerVertex > 3 ? 3 : coordsPerVertex);
    // Fewer slots than a triangle's corners could not hold the output.
    polygonSize = polygonSize < 3 ? 3 : polygonSize;

    // Runs before the check for a missing mesh, so even a call without contours restores a pool
    // that could not be created earlier.
    if (tess->regionPool == nullptr)
        tess->regionPool = createBucketAlloc(&tess->allocator, "Regions", sizeof(ActiveRegion),
                                             unsigned(tess->allocator.regionBucketSize));
    if (tess->mesh == nullptr)
    {
        tess->allocFailed = 0;
        return 0;
    }
    // A contour cut short by a failed allocation, or coordinates the sweep cannot order, make no
    // result; the contours are consumed either way.
    bool ok = tess->allocFailed == 0 && tess->regionPool != nullptr && HasFiniteCoordinates(tess->mesh);
    if (ok)
    {
        try
        {
            // The projection fills in s, t and the bounds, so it has to precede the interior
            // computation. The output steps then select faces by their filled flag.
            ProjectPolygon(tess);
            tessComputeInterior(tess);
            if (elementKind == kTessBoundaryContours)
                ok = tessMeshSetWindingNumber(tess->mesh, 1, true) != 0;
            else
                ok = tessMeshTessellateInterior(tess->mesh) != 0;
            if (ok)
            {
                if (elementKind == kTessBoundaryContours)
                    OutputContours(tess, coordsPerVertex);
                else
                    OutputPolymesh(tess, elementKind, polygonSize, coordsPerVertex);
                // The output functions return nothing; a failed allocation or merge inside them
                // shows only in allocFailed.
                ok = tess->allocFailed == 0;
            }
        }
        catch (const TessFailure&)
        {
            // The sweep is discarded while its pool and mesh still exist, the same order as in
            // tessDeleteTess.
            tessDiscardSweep(tess);
            // Regions of the interrupted sweep are still taken from the pool: start a fresh one.
            deleteBucketAlloc(tess->regionPool);
            tess->regionPool = createBucketAlloc(&tess->allocator, "Regions", sizeof(ActiveRegion),
                                                 unsigned(tess->allocator.regionBucketSize));
            ok = false;
        }
    }
    tessMeshDeleteMesh(&tess->allocator, tess->mesh);
    tess->mesh = nullptr;
    // Cleared even after a failure, so one failed batch does not spoil the next. If the pool could
    // not be recreated above, its null pointer remains and the next call tries again.
    tess->allocFailed = 0;
    if (!ok)
    {
        ReleaseOutput(tess);
        return 0;
    }
    return 1;
}

int tessGetVertexCount(const TESStesselator* tess) { return tess != nullptr ? tess->outVertexCount : 0; }
const float* tessGetVertices(const TESStesselator* tess) { return tess != nullptr ? tess->outVertices : nullptr; }
const int32_t* tessGetVertexIndices(const TESStesselator* tess)
{
    return tess != nullptr ? tess->outVertexIndices : nullptr;
}
// Counts polygons or contours, not integers in the element array. Two triangles with polygonSize 3
// take 6 integers, or 12 as connected polygons; two contours take 4.
int tessGetElementCount(const TESStesselator* tess) { return tess != nullptr ? tess->outElementCount : 0; }
const int32_t* tessGetElements(const TESStesselator* tess) { return tess != nullptr ? tess->outElements : nullptr; }
