#pragma once
// CPU skinning of one SkinMeshInfo: blend shapes first, then the bones, through a packed kernel
// when the vertices are tightly packed (position, normal, tangent: 12, 24 or 40 bytes) or the
// generic routines, which honour strides and offsets. Both compute the same bits: the blended
// matrix is ((w0·M0 + w1·M1) + w2·M2) + w3·M3 element by element, and points and directions go
// through it in the vertex transform kernels' order.

struct SkinMeshInfo;
class Matrix4x4f;

// The whole deformation, as the device's skinning job runs it.
void DeformSkinnedMesh(SkinMeshInfo& info);
// The job entry: takes the SkinMeshInfo, returns null.
void* DeformSkinnedMeshJob(void* skinMeshInfo);

// True when a packed kernel skinned the vertices. False (nothing written) when tangents come
// without normals or the layout is not the packed one; false after copying the source unskinned
// when the bone count is not 1, 2 or 4.
bool SkinMeshOptimizedMobile(SkinMeshInfo& info);
// The generic routines; a bone count other than 1, 2 or 4 copies the source unskinned.
void SkinMesh(SkinMeshInfo& info);

namespace SkinNEON
{
// Bone matrices, first source vertex, end of the source, influences, destination.
typedef void (*Kernel)(const Matrix4x4f* bones, const void* source, const void* end, const void* influences,
                       void* destination);
// [bones 1, 2, 4][positions; positions and normals; positions, normals and tangents]
extern const Kernel kKernels[3][3];
} // namespace SkinNEON
