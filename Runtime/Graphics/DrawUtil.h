#pragma once
// Draws a mesh, or one sub-mesh of it, through its shared vertex buffer with a given transform
// (GUI, image effects, light geometry and scripts).

class ChannelAssigns;
class Matrix4x4f;
class Mesh;
struct Quaternionf;
class VBO;
struct Vector3f;

namespace DrawUtil
{
// The sub-mesh is clamped to the last one (a negative index too); the last argument is not used.
void DrawVBOMeshRaw(VBO& vbo, Mesh& mesh, const ChannelAssigns& channels, int subMesh, unsigned);
// Nothing when the mesh has no vertex buffer for the channels.
void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMesh);
// With the current camera's view; -1 draws every sub-mesh in order. The device's view and world
// matrices are restored afterwards.
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation,
              int subMesh);
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMesh);
} // namespace DrawUtil
