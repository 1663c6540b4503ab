#pragma once
// What the navigation core's own sources share: tile checks, the free-list pools and the small
// routines the mesh and the queries both use.

#include <cstdint>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourNavMesh.h"

// Direction code (0..7) of pt relative to the x-z box [bmin, bmax), 0xFF inside.
unsigned char classifyPoint(const float* pt, const float* bmin, const float* bmax);

// Checks a tile blob completely before the mesh points into it: header, counts against the size
// (64-bit sums), every index and offset the mesh and the queries follow. DT_SUCCESS, or
// DT_FAILURE with DT_WRONG_MAGIC, DT_WRONG_VERSION or DT_INVALID_PARAM.
dtStatus dtValidateTileData(const unsigned char* data, int64_t dataSize);
// The size the header's counts give (no checks).
int64_t dtTileDataSize(const dtMeshHeader& header);

// Clamp that sends NaN to the low end (float-to-int conversions follow it).
inline float dtClampNaNLow(float v, float lo, float hi)
{
    if (!(v >= lo))
        return lo;
    if (!(v <= hi))
        return hi;
    return v;
}

// The corners of detail triangle j of a ground polygon: indices below the polygon's vertex count
// name its own vertices, the others its detail vertices.
inline void dtDetailTriVerts(const dtMeshTile* tile, const dtPoly* poly, const dtDetailMesh* pd, int j, const float* v[3])
{
    const unsigned short* t = &tile->detailTris[(pd->triBase + static_cast<unsigned int>(j)) * 4];
    for (int k = 0; k < 3; ++k)
    {
        if (t[k] < poly->vertCount)
            v[k] = &tile->verts[poly->verts[t[k]] * 3];
        else
            v[k] = &tile->detailVerts[(pd->vertBase + (t[k] - poly->vertCount)) * 3];
    }
}

template<class T>
int dtFreeList<T>::Alloc()
{
    if (firstFree == -1)
        Grow(capacity ? 2 * capacity : 4);
    if (firstFree == -1)
        return -1;
    const int index = firstFree;
    firstFree = static_cast<int>(data[index].next);
    data[index].next = 0;
    return index;
}

template<class T>
void dtFreeList<T>::Grow(unsigned int n)
{
    if (capacity >= n)
        return;
    T* grown = static_cast<T*>(dtRealloc(data, sizeof(T) * n));
    if (!grown)
        return;
    data = grown;
    for (unsigned int i = capacity; i < n; ++i)
        data[i].next = (i + 1 < n) ? static_cast<int>(i + 1) : -1;
    firstFree = static_cast<int>(capacity);
    capacity = n;
}

template<class T>
void dtFreeList<T>::ThreadAllFree()
{
    for (unsigned int i = 0; i < capacity; ++i)
        data[i].next = (i + 1 < capacity) ? static_cast<int>(i + 1) : -1;
    firstFree = capacity ? 0 : -1;
}

template<class T>
void dtFreeList<T>::Destroy()
{
    dtFree(data);
    data = nullptr;
    capacity = 0;
    firstFree = -1;
}
