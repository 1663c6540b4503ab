// QuarnEngine.Mesh, MeshFilter, MeshRenderer, BoneWeight and MeshTopology: proxies of the engine's
// meshes and mesh components. Every array property copies the whole channel in or out through its
// internal call; the engine mesh checks and reports everything.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Array.h"
#include "Scripts/QuarnEngine/Bounds.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Color32.h"
#include "Scripts/QuarnEngine/Component.h"
#include "Scripts/QuarnEngine/Matrix4x4.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Scripts/QuarnEngine/Vector4.h"

namespace QuarnEngine
{
// There is no member 1.
enum class MeshTopology : int32_t
{
    Triangles = 0,
    Quads = 2,
    Lines = 3,
    LineStrip = 4,
    Points = 5
};

// Four weights, then four bone indices: the engine's per-vertex skin record.
struct BoneWeight
{
    float m_Weight0 = 0.0f, m_Weight1 = 0.0f, m_Weight2 = 0.0f, m_Weight3 = 0.0f;
    int32_t m_BoneIndex0 = 0, m_BoneIndex1 = 0, m_BoneIndex2 = 0, m_BoneIndex3 = 0;

    float get_weight0() const { return m_Weight0; }
    void set_weight0(float value) { m_Weight0 = value; }
    float get_weight1() const { return m_Weight1; }
    void set_weight1(float value) { m_Weight1 = value; }
    float get_weight2() const { return m_Weight2; }
    void set_weight2(float value) { m_Weight2 = value; }
    float get_weight3() const { return m_Weight3; }
    void set_weight3(float value) { m_Weight3 = value; }
    int32_t get_boneIndex0() const { return m_BoneIndex0; }
    void set_boneIndex0(int32_t value) { m_BoneIndex0 = value; }
    int32_t get_boneIndex1() const { return m_BoneIndex1; }
    void set_boneIndex1(int32_t value) { m_BoneIndex1 = value; }
    int32_t get_boneIndex2() const { return m_BoneIndex2; }
    void set_boneIndex2(int32_t value) { m_BoneIndex2 = value; }
    int32_t get_boneIndex3() const { return m_BoneIndex3; }
    void set_boneIndex3(int32_t value) { m_BoneIndex3 = value; }

    int32_t GetHashCode() const;
    // Exact: the indices, then the weights as a Vector4's Equals.
    bool Equals(Oxbind::Ref<System::Object> other) const;
    bool Equals(const BoneWeight& other) const;

    OXBIND_STRUCT(BoneWeight)
};

// Approximate: equal indices and weights whose Vector4 is == (tiny differences pass).
bool operator==(BoneWeight lhs, BoneWeight rhs);
inline bool operator!=(BoneWeight lhs, BoneWeight rhs) { return !(lhs == rhs); }

class Mesh : public Object
{
    OXBIND_CLASS(Mesh, Object)
public:
    // An empty engine mesh bound to this proxy.
    Mesh();

    void Clear(bool keepVertexLayout);
    void Clear();
    Ref<Oxbind::Array<Vector3>> get_vertices();
    void set_vertices(Ref<Oxbind::Array<Vector3>> value);
    Ref<Oxbind::Array<Vector3>> get_normals();
    void set_normals(Ref<Oxbind::Array<Vector3>> value);
    Ref<Oxbind::Array<Vector4>> get_tangents();
    void set_tangents(Ref<Oxbind::Array<Vector4>> value);
    Ref<Oxbind::Array<Vector2>> get_uv();
    void set_uv(Ref<Oxbind::Array<Vector2>> value);
    Ref<Oxbind::Array<Vector2>> get_uv2();
    void set_uv2(Ref<Oxbind::Array<Vector2>> value);
    Bounds get_bounds();
    void set_bounds(Bounds value);
    Ref<Oxbind::Array<Color>> get_colors();
    void set_colors(Ref<Oxbind::Array<Color>> value);
    Ref<Oxbind::Array<Color32>> get_colors32();
    void set_colors32(Ref<Oxbind::Array<Color32>> value);
    void RecalculateBounds();
    void RecalculateNormals();
    void Optimize();
    Ref<Oxbind::Array<int32_t>> get_triangles();
    void set_triangles(Ref<Oxbind::Array<int32_t>> value);
    Ref<Oxbind::Array<int32_t>> GetIndices(int32_t submesh);
    void SetIndices(Ref<Oxbind::Array<int32_t>> indices, MeshTopology topology, int32_t submesh);
    MeshTopology GetTopology(int32_t submesh);
    int32_t get_vertexCount();
    int32_t get_subMeshCount();
    void set_subMeshCount(int32_t value);
    Ref<Oxbind::Array<BoneWeight>> get_boneWeights();
    void set_boneWeights(Ref<Oxbind::Array<BoneWeight>> value);
    Ref<Oxbind::Array<Matrix4x4>> get_bindposes();
    void set_bindposes(Ref<Oxbind::Array<Matrix4x4>> value);
    void MarkDynamic();

private:
    static void Internal_Create(Ref<Mesh> mono);
    void INTERNAL_get_bounds(Bounds& value);
    void INTERNAL_set_bounds(Bounds& value);
};

class MeshFilter : public Component
{
    OXBIND_CLASS(MeshFilter, Component)
public:
    // The filter's own copy of its mesh, made on first request.
    Ref<Mesh> get_mesh();
    Ref<Mesh> get_sharedMesh();
    void set_sharedMesh(Ref<Mesh> value);
};

// Found and added by type; everything else comes from Renderer.
class MeshRenderer : public Renderer
{
    OXBIND_CLASS(MeshRenderer, Renderer)
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::MeshTopology)
