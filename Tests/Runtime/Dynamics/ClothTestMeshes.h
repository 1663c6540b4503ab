#pragma once

// Flat square cloth meshes for cloth tests and benchmarks: a grid of quads in the y = 0 plane
// around the origin, rows along +z, optionally with one column of vertices duplicated as a seam.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector2.h"

class Mesh;

struct ClothGridOptions
{
    int quads = 10;
    float size = 1.0F;
    bool normals = true;
    // The column whose vertices the quads on its right use copies of (-1: none).
    int seamColumn = -1;
    // Added to the copies' first texture coordinate.
    float seamUVShift = 0.0F;
    // Copies right after their originals instead of after all originals.
    bool duplicatesInPlace = false;
};

struct ClothGrid
{
    Mesh* mesh = nullptr;
    std::vector<uint32_t> triangles;
    std::vector<Vector2f> meshUV;
    // Per welded vertex (welding keeps the originals in order): its texture coordinates and row.
    std::vector<Vector2f> weldedUV;
    std::vector<int> weldedRow;
    std::vector<uint32_t> weldedIndices;
    std::vector<uint32_t> weldedOfGrid;
    int columns = 0;

    uint32_t WeldedIndex(int column, int row) const { return weldedOfGrid[size_t(row * columns + column)]; }
};

ClothGrid BuildClothGrid(const ClothGridOptions& options);
