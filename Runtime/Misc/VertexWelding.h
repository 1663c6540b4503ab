#pragma once
// Merges vertices at equal positions (with equal bone influences, when given) and remaps the index
// list onto the vertices kept.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

struct BoneInfluence;
// The influences' array named without the mesh header (four floats and four ints: 4-byte aligned).
typedef dynamic_array<BoneInfluence, 4> BoneInfluenceArray;

// True when at least one vertex was merged: the vertices (and influences) shrink to those kept, in
// first-seen order, remap[i] names the kept vertex of vertex i, and every index is remapped. False
// leaves the vertices, influences and indices as they were.
bool WeldVertexArray(dynamic_array<Vector3f>& vertices, BoneInfluenceArray& influences,
                     dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                     dynamic_array<uint16_t>& remap);
