#pragma once

// The engine's side of mesh cooking: a mesh's positions and triangles (welded, optionally with a
// scale baked in) cooked by the kit into a memory stream, and kit meshes made from it.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Matrix4x4f;
class MemoryStream;
class Mesh;

// Bit of a transform type: an odd number of negative scale axes, which mirrors the triangles.
const int kOddNegativeScaleTransform = 4;

// Positions and triangle-list indices of every sub-mesh, welded; false (with the error for an
// unreadable mesh or a sub-mesh that is not triangles) when the mesh cannot give them.
bool ExtractDataFromMesh(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                         dynamic_array<uint16_t>& remap);
// Cooks into the stream with the 3x3 part of scaleDelta baked in when type is not 0; false when
// extraction or cooking fails.
bool CreateNxStreamFromQuarnMesh(Mesh* mesh, bool convex, const Matrix4x4f& scaleDelta, int type, MemoryStream& stream);
// A new stream (the caller deletes it) with the mesh cooked unscaled, returned even when cooking
// failed (it is empty then).
MemoryStream* CreateNxStreamFromQuarnMesh(Mesh& mesh, bool convex);
// The kit's convex or triangle mesh (PhysicsKit::ConvexMesh* or PhysicsKit::TriangleMesh*), or null
// when cooking or creation fails.
void* CreateNxMeshFromQuarnMesh(Mesh* mesh, bool convex, const Matrix4x4f& scaleDelta, int type);
