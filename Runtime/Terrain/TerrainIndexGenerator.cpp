/*
 * Builds the triangle indices of a 17 x 17 vertex terrain patch for each combination of edge
 * detail and caches them as 16-bit strips. An edge whose mask bit is clear is stitched: its
 * triangles skip every other border vertex, to meet a neighbour with half the vertices there.
 * GetIndexBuffer assembles border slivers, corners and full-resolution interior;
 * GetOptimizedIndexStrip converts that list once per mask and keeps the result until
 * DestroyCachedStrip.
 */
#include "Runtime/Terrain/TerrainIndexGenerator.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct CachedStrip
{
    // Null indices mark a mask whose strip has not been built yet.
    unsigned count = 0;
    uint16_t* indices = nullptr;
};

CachedStrip s_Strips[16];

RegisterRuntimeInitializeAndCleanup s_StripCacheLifetime(TerrainIndexGenerator::InitializeCachedStrip,
                                                         TerrainIndexGenerator::DestroyCachedStrip);

// j runs fastest: V(1, 3) is 20. The last vertex, V(16, 16), is 288, so every index fits in 16
// bits.
inline uint32_t V(int i, int j)
{
    return uint32_t(17 * i + j);
}

// Add does no bounds check; the buffer must be large enough beforehand.
struct TriangleList
{
    uint32_t* indices;
    unsigned count;
    void Add(uint32_t a, uint32_t b, uint32_t c)
    {
        indices[count++] = a;
        indices[count++] = b;
        indices[count++] = c;
    }
};

// Each step spans two cells along the edge with three triangles meeting at the inner vertex m. For
// edge 0 and k = 1, border vertices 2 and 4 are joined directly and 3 is left out. The steps cover
// 2 to 14; the corners fill the rest.
void AddSliverTriangles(TriangleList& list, int edge)
{
    for (int k = 1; k <= 6; ++k)
    {
        const int a = 2 * k, m = 2 * k + 1, b = 2 * k + 2;
        switch (edge)
        {
        case 0:
            list.Add(V(1, a), V(0, a), V(1, m));
            list.Add(V(0, a), V(0, b), V(1, m));
            list.Add(V(0, b), V(1, b), V(1, m));
            break;
        case 1:
            list.Add(V(15, a), V(15, m), V(16, a));
            list.Add(V(16, a), V(15, m), V(16, b));
            list.Add(V(16, b), V(15, m), V(15, b));
            break;
        case 2:
            list.Add(V(a, 16), V(m, 15), V(a, 15));
            list.Add(V(m, 15), V(a, 16), V(b, 16));
            list.Add(V(b, 16), V(b, 15), V(m, 15));
            break;
        default:
            list.Add(V(a, 0), V(a, 1), V(m, 1));
            list.Add(V(m, 1), V(b, 0), V(a, 0));
            list.Add(V(b, 0), V(m, 1), V(b, 1));
            break;
        }
    }
}

// iCoarse / jCoarse: the corner's i-edge (bit 0 or 1) / j-edge (bit 2 or 3) is stitched.
void AddSliverCorner(TriangleList& list, int corner, bool iCoarse, bool jCoarse)
{
    static const int kRows[4][2][3] = {
        {{0, 1, 2}, {16, 15, 14}}, {{16, 15, 14}, {16, 15, 14}}, {{0, 1, 2}, {0, 1, 2}}, {{16, 15, 14}, {0, 1, 2}}};
    // E is the border coordinate, C one step in and F two steps in: corner 0 has E = (0, 16), C =
    // (1, 15), F = (2, 14).
    const int Ei = kRows[corner][0][0], Ci = kRows[corner][0][1], Fi = kRows[corner][0][2];
    const int Ej = kRows[corner][1][0], Cj = kRows[corner][1][1], Fj = kRows[corner][1][2];
    // Corners 0 and 3 mirror the others: swapping the first two indices keeps the patch's winding.
    const bool swapped = corner == 0 || corner == 3;
    const uint32_t C = V(Ci, Cj);
    auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
        if (swapped)
            list.Add(b, a, c);
        else
            list.Add(a, b, c);
    };
    // With both edges stitched, four triangles around C cover the three border cells. With one,
    // three triangles cover two cells and the corner still uses the fine edge's middle vertex.
    if (iCoarse && jCoarse)
    {
        add(C, V(Ei, Fj), V(Ci, Fj));
        add(V(Fi, Ej), C, V(Fi, Cj));
        add(C, V(Ei, Ej), V(Ei, Fj));
        add(C, V(Fi, Ej), V(Ei, Ej));
    }
    else if (jCoarse)
    {
        add(C, V(Ei, Ej), V(Ei, Cj));
        add(V(Fi, Ej), C, V(Fi, Cj));
        add(C, V(Fi, Ej), V(Ei, Ej));
    }
    else
    {
        add(V(Ci, Fj), C, V(Ei, Fj));
        add(C, V(Ei, Ej), V(Ei, Fj));
        add(V(Ei, Ej), C, V(Ci, Ej));
    }
}
} // namespace

// The caller owns the returned buffer and frees it under kMemVertexData. Mask 15 gives 16 * 16
// cells, 1536 indices; mask 0 gives 216 for slivers, 48 for corners and 1176 for the interior,
// 1440 in all.
uint32_t* TerrainIndexGenerator::GetIndexBuffer(int edgeMask, unsigned& count)
{
    TriangleList list{static_cast<uint32_t*>(QUARN_MALLOC(kMemVertexData, kMaxIndices * sizeof(uint32_t))), 0};
    auto fine = [edgeMask](int bit) { return (edgeMask & (1 << bit)) != 0; };
    for (int edge = 0; edge < 4; ++edge)
        if (!fine(edge))
            AddSliverTriangles(list, edge);
    // Corner c joins i-edge kCornerI[c] and j-edge kCornerJ[c].
    static const int kCornerI[4] = {0, 1, 0, 1};
    static const int kCornerJ[4] = {2, 2, 3, 3};
    for (int corner = 0; corner < 4; ++corner)
    {
        const bool iCoarse = !fine(kCornerI[corner]), jCoarse = !fine(kCornerJ[corner]);
        if (iCoarse || jCoarse)
            AddSliverCorner(list, corner, iCoarse, jCoarse);
    }
    // The interior gives up one row of cells at each stitched edge, exactly the row the slivers
    // and corners fill; otherwise triangles would overlap.
    const int i0 = fine(0) ? 0 : 1, i1 = fine(1) ? 16 : 15;
    const int j0 = fine(3) ? 0 : 1, j1 = fine(2) ? 16 : 15;
    for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i)
        {
            list.Add(V(i, j), V(i, j + 1), V(i + 1, j + 1));
            list.Add(V(i, j), V(i + 1, j + 1), V(i + 1, j));
        }
    count = list.count;
    return list.indices;
}

// Only the low four mask bits count. The cache keeps ownership of the returned indices.
const uint16_t* TerrainIndexGenerator::GetOptimizedIndexStrip(int edgeMask, unsigned& count)
{
    CachedStrip& entry = s_Strips[edgeMask & 15];
    if (entry.indices == nullptr)
    {
        unsigned listCount = 0;
        uint32_t* list = GetIndexBuffer(edgeMask & 15, listCount);
        dynamic_array<uint32_t> strip(kMemTempAlloc);
        if (!Stripify(list, int(listCount), strip))
            ErrorString(Format("Terrain patch triangles of edge mask %d do not form one strip.", edgeMask & 15));
        QUARN_FREE(kMemVertexData, list);
        // The extra element keeps the allocation from being zero-sized, so even an empty strip is
        // not mistaken for an unbuilt one.
        entry.indices = static_cast<uint16_t*>(QUARN_MALLOC(kMemVertexData, (strip.size() + 1) * sizeof(uint16_t)));
        for (size_t i = 0; i < strip.size(); ++i)
            entry.indices[i] = uint16_t(strip[i]);
        entry.count = unsigned(strip.size());
    }
    count = entry.count;
    return entry.indices;
}

void TerrainIndexGenerator::InitializeCachedStrip()
{
    // Overwrites entries without freeing them, so it must not run while strips are cached.
    for (CachedStrip& entry : s_Strips)
        entry = CachedStrip();
}

void TerrainIndexGenerator::DestroyCachedStrip()
{
    for (CachedStrip& entry : s_Strips)
    {
        QUARN_FREE(kMemVertexData, entry.indices);
        // Clearing the entry removes the dangling pointer and lets a later request build the strip
        // anew.
        entry = CachedStrip();
    }
}
