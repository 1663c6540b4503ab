#pragma once
// Immediate-mode geometry as the Metal device collects it.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct ImmediateVertexMetal
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertexMetal) == 76, "the immediate vertex declaration reads 76-byte vertices");

struct ImmediateModeMetal
{
    static constexpr int kTexCoordUnits = 4;
    // Past this many vertices a primitive is drawn in chunks.
    static constexpr size_t kFlushAbove = 2043;

    ImmediateVertexMetal current = {};
    std::vector<ImmediateVertexMetal> vertices;
    GfxPrimitiveType type = kPrimitiveTriangles;
    bool colorSet = false;

    void Clear()
    {
        current = ImmediateVertexMetal();
        vertices.clear();
    }
};
