// The mesh and sprite areas of the internal-call table (InternalCalls.h lists them): meshes and mesh
// filters; sprites, sprite renderers, the sprite data utility, gradients' native life cycle and the
// gizmo calls, which draw nothing in the player. Rows as in InternalCalls.h.
#pragma once

#include <cstdint>

namespace QuarnEngine
{
// A forward declaration is enough because the rows handle a Mesh by pointer alone, which keeps
// Mesh.h and its includes out of this header. In the Mesh method rows the pointer comes first and
// is the receiver: GetIndices(2) becomes ICalls::Mesh_GetIndices(this, 2), matching
// (QuarnEngine::Mesh*, int32_t), while the signature string lists just System.Int32.
// Internal_Create differs: it is static, so its string names the Mesh as well.
class Mesh;
// Receiver of the last three rows of the mesh table. Both getters return a QuarnEngine::Mesh*,
// which Mesh.cpp casts up to System::Object*; that cast needs the full definition of Mesh, so a
// caller doing the same must include Mesh.h. In set_sharedMesh the filter comes before the mesh,
// and as the two pointer types are unrelated, swapped arguments do not compile.
class MeshFilter;
// Appears in three roles: result of Create, receiver of the property getters, and plain argument
// of the renderer and data utility rows. The role decides what the signature string shows.
// Sprite_get_border and Sprites_DataUtility_GetPadding both take a single Sprite*, yet the first
// string has empty parentheses and the second lists QuarnEngine.Sprite. The C++ parameter list
// therefore cannot be copied from the string without knowing whether the method has a receiver.
class Sprite;
// Receiver of SetSprite_INTERNAL and of the colour pair. INTERNAL_get_color returns void, so the
// colour can come back only through the Color*, and the caller has to supply the storage. The
// getter and setter rows have identical parameter lists, so the compiler will not notice if one is
// called in place of the other.
class SpriteRenderer;
// First argument of Sprite_INTERNAL_CALL_Create and result of Sprite_get_texture. Create has no
// receiver: its string names seven parameters and the C++ list has the same seven in the same
// order, with each & in the string written as a pointer. A change to one list has to be made in
// the other too.
class Texture2D;
// Both gradient rows take the proxy alone and return void. No handle or status comes back, so a
// caller cannot tell from the call's result whether Init succeeded, and Cleanup is given nothing
// but the same proxy to work from.
class Gradient;
// Crosses by pointer in both directions, the string's Bounds& becoming Bounds* in C++. The storage
// belongs to the caller: Mesh.cpp passes the address of a local for reading and of its by-value
// parameter for writing, both of which end with the wrapper call.
struct Bounds;
// Needed for the Color* of the sprite renderer and gizmo colour rows; the gizmo pair has no
// receiver, so the pointer is its whole parameter list. Mesh colours do not depend on this line,
// since an array of any element type crosses as System::Array*. That is also why Color32 and
// BoneWeight, found only inside signature strings, need no declaration here.
struct Color;
// Used by Gizmos_INTERNAL_set_matrix, which takes the sixteen floats by address instead of copying
// them into the call. Bind poses name the type only in their string. The keyword has to stay
// struct, as in Matrix4x4.h: some compilers warn about a mismatch, and MSVC encodes class or
// struct in symbol names, so mixed keywords can end in link errors.
struct Matrix4x4;
// Goes in by pointer for Create but comes back by value from Sprite_get_rect and
// Sprite_get_textureRect. C++ lets a function be declared with an incomplete return type, yet
// calling or defining it requires the full struct. Code that uses those two rows must therefore
// include the definition of Rect, while code that merely expands the table into declarations need
// not.
struct Rect;
// Third argument of Create and second of Internal_GetMinSize. The latter returns void, so the size
// can reach the caller only through this pointer, and the variable behind it must exist before the
// call. The uv and uv2 rows do not use the declaration, because they pass arrays.
struct Vector2;
// The gizmo draw rows take their vectors by address, so a temporary has to be stored in a named
// variable first. DrawLine and DrawWireCube share the list (Vector3*, Vector3*), and DrawSphere
// and DrawWireSphere share (Vector3*, float). The types cannot reveal a mix-up within such a pair;
// just the row name and the string tell them apart.
struct Vector3;
// Passed by pointer as the last argument of Create, but returned by value from Sprite_get_border
// and from the GetInnerUV, GetOuterUV and GetPadding rows. As with Rect, a caller of the by-value
// rows needs the complete struct, and both sides of the call must be built with the same layout.
struct Vector4;
// An enum declared with its underlying type is complete for passing and returning, so SetIndices
// and GetTopology can use it by value. The int32_t must repeat the one in Mesh.h, or a source file
// that sees both declarations fails to compile. The enumerators are unknown here: writing
// MeshTopology::Lines, which travels as 3, takes Mesh.h.
enum class MeshTopology : int32_t;
// Sixth argument of Create, between the uint32_t and the Vector4*. Being a scoped enum it does not
// convert to or from integers implicitly, so swapping it with the uint32_t is a compile error. The
// float and the uint32_t just before it do convert into each other, so a swap of those two can
// compile and needs care at the call.
enum class SpriteMeshType : int32_t;
} // namespace QuarnEngine

// ---- Meshes and mesh filters ---------------------------------------------------------------------
#define QUARN_ICALLS_MESH(X)                                                                                                 \
    X(Mesh_Internal_Create, "QuarnEngine.Mesh::Internal_Create(QuarnEngine.Mesh)",                                           \
      Mesh_CUSTOM_Internal_Create, void, (QuarnEngine::Mesh*))                                                               \
    X(Mesh_Clear, "QuarnEngine.Mesh::Clear(System.Boolean)",                                                                 \
      Mesh_CUSTOM_Clear, void, (QuarnEngine::Mesh*, bool))                                                                   \
    X(Mesh_get_vertices, "QuarnEngine.Mesh::get_vertices()",                                                                 \
      Mesh_Get_Custom_PropVertices, System::Array*, (QuarnEngine::Mesh*))                                                    \
    X(Mesh_set_vertices, "QuarnEngine.Mesh::set_vertices(QuarnEngine.Vector3[])",                                            \
      Mesh_Set_Custom_PropVertices, void, (QuarnEngine::Mesh*, System::Array*))                                              \
    X(Mesh_get_normals, "QuarnEngine.Mesh::get_normals()",                                                                   \
      Mesh_Get_Custom_PropNormals, System::Array*, (QuarnEngine::Mesh*))                                                     \
    X(Mesh_set_normals, "QuarnEngine.Mesh::set_normals(QuarnEngine.Vector3[])",                                              \
      Mesh_Set_Custom_PropNormals, void, (QuarnEngine::Mesh*, System::Array*))                                               \
    X(Mesh_get_tangents, "QuarnEngine.Mesh::get_tangents()",                                                                 \
      Mesh_Get_Custom_PropTangents, System::Array*, (QuarnEngine::Mesh*))                                                    \
    X(Mesh_set_tangents, "QuarnEngine.Mesh::set_tangents(QuarnEngine.Vector4[])",                                            \
      Mesh_Set_Custom_PropTangents, void, (QuarnEngine::Mesh*, System::Array*))                                              \
    X(Mesh_get_uv, "QuarnEngine.Mesh::get_uv()",                                                                             \
      Mesh_Get_Custom_PropUv, System::Array*, (QuarnEngine::Mesh*))                                                          \
    X(Mesh_set_uv, "QuarnEngine.Mesh::set_uv(QuarnEngine.Vector2[])",                                                        \
      Mesh_Set_Custom_PropUv, void, (QuarnEngine::Mesh*, System::Array*))                                                    \
    X(Mesh_get_uv2, "QuarnEngine.Mesh::get_uv2()",                                                                           \
      Mesh_Get_Custom_PropUv2, System::Array*, (QuarnEngine::Mesh*))                                                         \
    X(Mesh_set_uv2, "QuarnEngine.Mesh::set_uv2(QuarnEngine.Vector2[])",                                                      \
      Mesh_Set_Custom_PropUv2, void, (QuarnEngine::Mesh*, System::Array*))                                                   \
    X(Mesh_INTERNAL_get_bounds, "QuarnEngine.Mesh::INTERNAL_get_bounds(QuarnEngine.Bounds&)",                                \
      Mesh_CUSTOM_INTERNAL_get_bounds, void, (QuarnEngine::Mesh*, QuarnEngine::Bounds*))                                     \
    X(Mesh_INTERNAL_set_bounds, "QuarnEngine.Mesh::INTERNAL_set_bounds(QuarnEngine.Bounds&)",                                \
      Mesh_CUSTOM_INTERNAL_set_bounds, void, (QuarnEngine::Mesh*, QuarnEngine::Bounds*))                                     \
    X(Mesh_get_colors, "QuarnEngine.Mesh::get_colors()",                                                                     \
      Mesh_Get_Custom_PropColors, System::Array*, (QuarnEngine::Mesh*))                                                      \
    X(Mesh_set_colors, "QuarnEngine.Mesh::set_colors(QuarnEngine.Color[])",                                                  \
      Mesh_Set_Custom_PropColors, void, (QuarnEngine::Mesh*, System::Array*))                                                \
    X(Mesh_get_colors32, "QuarnEngine.Mesh::get_colors32()",                                                                 \
      Mesh_Get_Custom_PropColors32, System::Array*, (QuarnEngine::Mesh*))                                                    \
    X(Mesh_set_colors32, "QuarnEngine.Mesh::set_colors32(QuarnEngine.Color32[])",                                            \
      Mesh_Set_Custom_PropColors32, void, (QuarnEngine::Mesh*, System::Array*))                                              \
    X(Mesh_RecalculateBounds, "QuarnEngine.Mesh::RecalculateBounds()",                                                       \
      Mesh_CUSTOM_RecalculateBounds, void, (QuarnEngine::Mesh*))                                                             \
    X(Mesh_RecalculateNormals, "QuarnEngine.Mesh::RecalculateNormals()",                                                     \
      Mesh_CUSTOM_RecalculateNormals, void, (QuarnEngine::Mesh*))                                                            \
    X(Mesh_Optimize, "QuarnEngine.Mesh::Optimize()",                                                                         \
      Mesh_CUSTOM_Optimize, void, (QuarnEngine::Mesh*))                                                                      \
    X(Mesh_get_triangles, "QuarnEngine.Mesh::get_triangles()",                                                               \
      Mesh_Get_Custom_PropTriangles, System::Array*, (QuarnEngine::Mesh*))                                                   \
    X(Mesh_set_triangles, "QuarnEngine.Mesh::set_triangles(System.Int32[])",                                                 \
      Mesh_Set_Custom_PropTriangles, void, (QuarnEngine::Mesh*, System::Array*))                                             \
    X(Mesh_GetIndices, "QuarnEngine.Mesh::GetIndices(System.Int32)",                                                         \
      Mesh_CUSTOM_GetIndices, System::Array*, (QuarnEngine::Mesh*, int32_t))                                                 \
    X(Mesh_SetIndices, "QuarnEngine.Mesh::SetIndices(System.Int32[],QuarnEngine.MeshTopology,System.Int32)",                 \
      Mesh_CUSTOM_SetIndices, void, (QuarnEngine::Mesh*, System::Array*, QuarnEngine::MeshTopology, int32_t))                \
    X(Mesh_GetTopology, "QuarnEngine.Mesh::GetTopology(System.Int32)",                                                       \
      Mesh_CUSTOM_GetTopology, QuarnEngine::MeshTopology, (QuarnEngine::Mesh*, int32_t))                                     \
    X(Mesh_get_vertexCount, "QuarnEngine.Mesh::get_vertexCount()",                                                           \
      Mesh_Get_Custom_PropVertexCount, int32_t, (QuarnEngine::Mesh*))                                                        \
    X(Mesh_get_subMeshCount, "QuarnEngine.Mesh::get_subMeshCount()",                                                         \
      Mesh_Get_Custom_PropSubMeshCount, int32_t, (QuarnEngine::Mesh*))                                                       \
    X(Mesh_set_subMeshCount, "QuarnEngine.Mesh::set_subMeshCount(System.Int32)",                                             \
      Mesh_Set_Custom_PropSubMeshCount, void, (QuarnEngine::Mesh*, int32_t))                                                 \
    X(Mesh_get_boneWeights, "QuarnEngine.Mesh::get_boneWeights()",                                                           \
      Mesh_Get_Custom_PropBoneWeights, System::Array*, (QuarnEngine::Mesh*))                                                 \
    X(Mesh_set_boneWeights, "QuarnEngine.Mesh::set_boneWeights(QuarnEngine.BoneWeight[])",                                   \
      Mesh_Set_Custom_PropBoneWeights, void, (QuarnEngine::Mesh*, System::Array*))                                           \
    X(Mesh_get_bindposes, "QuarnEngine.Mesh::get_bindposes()",                                                               \
      Mesh_Get_Custom_PropBindposes, System::Array*, (QuarnEngine::Mesh*))                                                   \
    X(Mesh_set_bindposes, "QuarnEngine.Mesh::set_bindposes(QuarnEngine.Matrix4x4[])",                                        \
      Mesh_Set_Custom_PropBindposes, void, (QuarnEngine::Mesh*, System::Array*))                                             \
    X(Mesh_MarkDynamic, "QuarnEngine.Mesh::MarkDynamic()",                                                                   \
      Mesh_CUSTOM_MarkDynamic, void, (QuarnEngine::Mesh*))                                                                   \
    X(MeshFilter_get_mesh, "QuarnEngine.MeshFilter::get_mesh()",                                                             \
      MeshFilter_Get_Custom_PropMesh, QuarnEngine::Mesh*, (QuarnEngine::MeshFilter*))                                        \
    X(MeshFilter_get_sharedMesh, "QuarnEngine.MeshFilter::get_sharedMesh()",                                                 \
      MeshFilter_Get_Custom_PropSharedMesh, QuarnEngine::Mesh*, (QuarnEngine::MeshFilter*))                                  \
    X(MeshFilter_set_sharedMesh, "QuarnEngine.MeshFilter::set_sharedMesh(QuarnEngine.Mesh)",                                 \
      MeshFilter_Set_Custom_PropSharedMesh, void, (QuarnEngine::MeshFilter*, QuarnEngine::Mesh*))

// ---- Sprites, sprite renderers, the sprite data utility, gradients and gizmos -------------------
#define QUARN_ICALLS_SPRITE(X)                                                                                               \
    X(Sprite_INTERNAL_CALL_Create, "QuarnEngine.Sprite::INTERNAL_CALL_Create(QuarnEngine.Texture2D,QuarnEngine.Rect&,QuarnEngine.Vector2&,System.Single,System.UInt32,QuarnEngine.SpriteMeshType,QuarnEngine.Vector4&)", \
      Sprite_CUSTOM_INTERNAL_CALL_Create, QuarnEngine::Sprite*, (QuarnEngine::Texture2D*, QuarnEngine::Rect*, QuarnEngine::Vector2*, float, uint32_t, QuarnEngine::SpriteMeshType, QuarnEngine::Vector4*)) \
    X(Sprite_get_rect, "QuarnEngine.Sprite::get_rect()",                                                                     \
      Sprite_Get_Custom_PropRect, QuarnEngine::Rect, (QuarnEngine::Sprite*))                                                 \
    X(Sprite_get_pixelsPerUnit, "QuarnEngine.Sprite::get_pixelsPerUnit()",                                                   \
      Sprite_Get_Custom_PropPixelsPerUnit, float, (QuarnEngine::Sprite*))                                                    \
    X(Sprite_get_texture, "QuarnEngine.Sprite::get_texture()",                                                               \
      Sprite_Get_Custom_PropTexture, QuarnEngine::Texture2D*, (QuarnEngine::Sprite*))                                        \
    X(Sprite_get_textureRect, "QuarnEngine.Sprite::get_textureRect()",                                                       \
      Sprite_Get_Custom_PropTextureRect, QuarnEngine::Rect, (QuarnEngine::Sprite*))                                          \
    X(Sprite_get_border, "QuarnEngine.Sprite::get_border()",                                                                 \
      Sprite_Get_Custom_PropBorder, QuarnEngine::Vector4, (QuarnEngine::Sprite*))                                            \
    X(SpriteRenderer_SetSprite_INTERNAL, "QuarnEngine.SpriteRenderer::SetSprite_INTERNAL(QuarnEngine.Sprite)",               \
      SpriteRenderer_CUSTOM_SetSprite_INTERNAL, void, (QuarnEngine::SpriteRenderer*, QuarnEngine::Sprite*))                  \
    X(SpriteRenderer_INTERNAL_get_color, "QuarnEngine.SpriteRenderer::INTERNAL_get_color(QuarnEngine.Color&)",               \
      SpriteRenderer_CUSTOM_INTERNAL_get_color, void, (QuarnEngine::SpriteRenderer*, QuarnEngine::Color*))                   \
    X(SpriteRenderer_INTERNAL_set_color, "QuarnEngine.SpriteRenderer::INTERNAL_set_color(QuarnEngine.Color&)",               \
      SpriteRenderer_CUSTOM_INTERNAL_set_color, void, (QuarnEngine::SpriteRenderer*, QuarnEngine::Color*))                   \
    X(Sprites_DataUtility_GetInnerUV, "QuarnEngine.Sprites.DataUtility::GetInnerUV(QuarnEngine.Sprite)",                     \
      DataUtility_CUSTOM_GetInnerUV, QuarnEngine::Vector4, (QuarnEngine::Sprite*))                                           \
    X(Sprites_DataUtility_GetOuterUV, "QuarnEngine.Sprites.DataUtility::GetOuterUV(QuarnEngine.Sprite)",                     \
      DataUtility_CUSTOM_GetOuterUV, QuarnEngine::Vector4, (QuarnEngine::Sprite*))                                           \
    X(Sprites_DataUtility_GetPadding, "QuarnEngine.Sprites.DataUtility::GetPadding(QuarnEngine.Sprite)",                     \
      DataUtility_CUSTOM_GetPadding, QuarnEngine::Vector4, (QuarnEngine::Sprite*))                                           \
    X(Sprites_DataUtility_Internal_GetMinSize, "QuarnEngine.Sprites.DataUtility::Internal_GetMinSize(QuarnEngine.Sprite,QuarnEngine.Vector2&)", \
      DataUtility_CUSTOM_Internal_GetMinSize, void, (QuarnEngine::Sprite*, QuarnEngine::Vector2*))                           \
    X(Gradient_Init, "QuarnEngine.Gradient::Init()",                                                                         \
      Gradient_CUSTOM_Init, void, (QuarnEngine::Gradient*))                                                                  \
    X(Gradient_Cleanup, "QuarnEngine.Gradient::Cleanup()",                                                                   \
      Gradient_CUSTOM_Cleanup, void, (QuarnEngine::Gradient*))                                                               \
    X(Gizmos_INTERNAL_CALL_DrawLine, "QuarnEngine.Gizmos::INTERNAL_CALL_DrawLine(QuarnEngine.Vector3&,QuarnEngine.Vector3&)", \
      Gizmos_CUSTOM_INTERNAL_CALL_DrawLine, void, (QuarnEngine::Vector3*, QuarnEngine::Vector3*))                            \
    X(Gizmos_INTERNAL_CALL_DrawWireSphere, "QuarnEngine.Gizmos::INTERNAL_CALL_DrawWireSphere(QuarnEngine.Vector3&,System.Single)", \
      Gizmos_CUSTOM_INTERNAL_CALL_DrawWireSphere, void, (QuarnEngine::Vector3*, float))                                      \
    X(Gizmos_INTERNAL_CALL_DrawSphere, "QuarnEngine.Gizmos::INTERNAL_CALL_DrawSphere(QuarnEngine.Vector3&,System.Single)",   \
      Gizmos_CUSTOM_INTERNAL_CALL_DrawSphere, void, (QuarnEngine::Vector3*, float))                                          \
    X(Gizmos_INTERNAL_CALL_DrawWireCube, "QuarnEngine.Gizmos::INTERNAL_CALL_DrawWireCube(QuarnEngine.Vector3&,QuarnEngine.Vector3&)", \
      Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube, void, (QuarnEngine::Vector3*, QuarnEngine::Vector3*))                        \
    X(Gizmos_INTERNAL_CALL_DrawFrustum, "QuarnEngine.Gizmos::INTERNAL_CALL_DrawFrustum(QuarnEngine.Vector3&,System.Single,System.Single,System.Single,System.Single)", \
      Gizmos_CUSTOM_INTERNAL_CALL_DrawFrustum, void, (QuarnEngine::Vector3*, float, float, float, float))                    \
    X(Gizmos_INTERNAL_get_color, "QuarnEngine.Gizmos::INTERNAL_get_color(QuarnEngine.Color&)",                               \
      Gizmos_CUSTOM_INTERNAL_get_color, void, (QuarnEngine::Color*))                                                         \
    X(Gizmos_INTERNAL_set_color, "QuarnEngine.Gizmos::INTERNAL_set_color(QuarnEngine.Color&)",                               \
      Gizmos_CUSTOM_INTERNAL_set_color, void, (QuarnEngine::Color*))                                                         \
    X(Gizmos_INTERNAL_set_matrix, "QuarnEngine.Gizmos::INTERNAL_set_matrix(QuarnEngine.Matrix4x4&)",                         \
      Gizmos_CUSTOM_INTERNAL_set_matrix, void, (QuarnEngine::Matrix4x4*))
