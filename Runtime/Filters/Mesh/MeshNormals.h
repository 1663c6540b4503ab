#pragma once
// Smooth vertex normals from positions and a triangle list, each face weighted by its area.

#include <cstdint>

#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Math/Vector3.h"

// Triangles naming a vertex at or past vertexCount are skipped; a vertex no triangle uses keeps a
// zero normal.
void CalculateNormals(StrideIterator<Vector3f> positions, const uint32_t* triangles, int vertexCount, int triangleCount,
                      StrideIterator<Vector3f> normals);
