/*
 * Forwards script-side mesh calls to the engine and registers the types with the binding layer. A
 * typical call enters a Mesh or MeshFilter method, has its typed array or mesh reference reduced
 * to a raw pointer, and goes through one ICalls function with this as first argument; results take
 * the reverse path and are wrapped again. No mesh data is kept here, so each getter asks the
 * engine anew. BoneWeight is the exception: its hashing and comparison run here on its own fields.
 * The Bind functions at the end publish the members under their script names.
 */
#include "Scripts/QuarnEngine/Mesh.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Internal/ValueTypeSupport.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::BoneWeight;
using QuarnEngine::Bounds;
using QuarnEngine::Color;
using QuarnEngine::Color32;
using QuarnEngine::Matrix4x4;
using QuarnEngine::Mesh;
using QuarnEngine::MeshFilter;
using QuarnEngine::MeshRenderer;
using QuarnEngine::MeshTopology;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;
namespace ICalls = QuarnEngine::ICalls;
namespace Support = QuarnEngine::Internal;

namespace
{
// T is picked by the caller and has to agree with the element type that the matching setter row
// spells out, for instance Vector4 for tangents but Vector3 for normals. The internal call itself
// returns a bare System::Array*, so the compiler cannot notice a wrong T.
template<class T>
Ref<Array<T>> ArrayOf(System::Array* array)
{
    return Ref<Array<T>>::FromObject(array);
}

// Counterpart of ArrayOf for the way in. The element type is lost at this point, which is why the
// public setters take Ref<Array<T>>: that parameter type is the last place where the compiler
// rejects an array of another element type.
template<class T>
System::Array* Raw(const Ref<Array<T>>& array)
{
    return static_cast<System::Array*>(array.GetObject());
}

// Packing the weights into a Vector4 lets Equals and operator== share one conversion and differ
// just in which Vector4 comparison they use.
Vector4 Weights(const BoneWeight& w)
{
    return Vector4(w.m_Weight0, w.m_Weight1, w.m_Weight2, w.m_Weight3);
}

// Slots are compared position by position. The same bones in another order, say 3,7,0,0 against
// 7,3,0,0, count as different even if the weights are swapped along with them.
bool SameIndices(const BoneWeight& a, const BoneWeight& b)
{
    return a.m_BoneIndex0 == b.m_BoneIndex0 && a.m_BoneIndex1 == b.m_BoneIndex1 && a.m_BoneIndex2 == b.m_BoneIndex2 &&
           a.m_BoneIndex3 == b.m_BoneIndex3;
}
} // namespace

// The right shifts discard low bits, so different records may collide: indices 0 to 3 in
// m_BoneIndex2 all contribute 0, and 4 and 5 in m_BoneIndex3 both contribute 2. The weights enter
// through their own hashes, so the result goes with the exact Equals. Two records that are merely
// == may hash differently.
int32_t BoneWeight::GetHashCode() const
{
    using Support::Left;
    return m_BoneIndex0 ^ Left(m_BoneIndex1, 2) ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^ Left(Support::Hash(m_Weight0), 5) ^
           Left(Support::Hash(m_Weight1), 4) ^ (Support::Hash(m_Weight2) >> 4) ^ (Support::Hash(m_Weight3) >> 3);
}

bool BoneWeight::Equals(Ref<System::Object> other) const
{
    return Support::EqualsBoxed(*this, other);
}

// The integer test runs first and, through &&, spares building the two vectors when the indices
// differ.
bool BoneWeight::Equals(const BoneWeight& other) const
{
    return SameIndices(*this, other) && Weights(*this).Equals(Weights(other));
}

// Tolerance applies to the weights alone; one differing bone index makes the records unequal.
// Since closeness does not carry over from pair to pair, a == b and b == c do not guarantee a ==
// c, so this is no basis for grouping or for hash keys.
bool QuarnEngine::operator==(BoneWeight lhs, BoneWeight rhs)
{
    return SameIndices(lhs, rhs) && Weights(lhs) == Weights(rhs);
}

Mesh::Mesh()
{
    Internal_Create(this);
}

// Static, so the new proxy travels as an explicit argument instead of as the receiver. It is
// called from the constructor, before any other method of the proxy can run.
void Mesh::Internal_Create(Ref<Mesh> mono)
{
    ICalls::Mesh_Internal_Create(static_cast<Mesh*>(mono.GetObject()));
}

void Mesh::Clear(bool keepVertexLayout)
{
    ICalls::Mesh_Clear(this, keepVertexLayout);
}

// Stands in for a default argument: the short form keeps the vertex layout.
void Mesh::Clear()
{
    Clear(true);
}

// The array is separate from the mesh, so writing to an element changes nothing until the array
// goes back through set_vertices. Fetch it once before a loop, because every call crosses into the
// engine. The other array properties work alike.
Ref<Array<Vector3>> Mesh::get_vertices()
{
    return ArrayOf<Vector3>(ICalls::Mesh_get_vertices(this));
}

void Mesh::set_vertices(Ref<Array<Vector3>> value)
{
    ICalls::Mesh_set_vertices(this, Raw(value));
}

Ref<Array<Vector3>> Mesh::get_normals()
{
    return ArrayOf<Vector3>(ICalls::Mesh_get_normals(this));
}

void Mesh::set_normals(Ref<Array<Vector3>> value)
{
    ICalls::Mesh_set_normals(this, Raw(value));
}

Ref<Array<Vector4>> Mesh::get_tangents()
{
    return ArrayOf<Vector4>(ICalls::Mesh_get_tangents(this));
}

void Mesh::set_tangents(Ref<Array<Vector4>> value)
{
    ICalls::Mesh_set_tangents(this, Raw(value));
}

Ref<Array<Vector2>> Mesh::get_uv()
{
    return ArrayOf<Vector2>(ICalls::Mesh_get_uv(this));
}

void Mesh::set_uv(Ref<Array<Vector2>> value)
{
    ICalls::Mesh_set_uv(this, Raw(value));
}

Ref<Array<Vector2>> Mesh::get_uv2()
{
    return ArrayOf<Vector2>(ICalls::Mesh_get_uv2(this));
}

void Mesh::set_uv2(Ref<Array<Vector2>> value)
{
    ICalls::Mesh_set_uv2(this, Raw(value));
}

// The engine fills a local through its address, which is then returned by value.
Bounds Mesh::get_bounds()
{
    Bounds value;
    INTERNAL_get_bounds(value);
    return value;
}

// value is already a copy, so the engine gets the address of this parameter and not of the
// caller's Bounds.
void Mesh::set_bounds(Bounds value)
{
    INTERNAL_set_bounds(value);
}

void Mesh::INTERNAL_get_bounds(Bounds& value)
{
    ICalls::Mesh_INTERNAL_get_bounds(this, &value);
}

void Mesh::INTERNAL_set_bounds(Bounds& value)
{
    ICalls::Mesh_INTERNAL_set_bounds(this, &value);
}

Ref<Array<Color>> Mesh::get_colors()
{
    return ArrayOf<Color>(ICalls::Mesh_get_colors(this));
}

void Mesh::set_colors(Ref<Array<Color>> value)
{
    ICalls::Mesh_set_colors(this, Raw(value));
}

Ref<Array<Color32>> Mesh::get_colors32()
{
    return ArrayOf<Color32>(ICalls::Mesh_get_colors32(this));
}

void Mesh::set_colors32(Ref<Array<Color32>> value)
{
    ICalls::Mesh_set_colors32(this, Raw(value));
}

void Mesh::RecalculateBounds()
{
    ICalls::Mesh_RecalculateBounds(this);
}

void Mesh::RecalculateNormals()
{
    ICalls::Mesh_RecalculateNormals(this);
}

void Mesh::Optimize()
{
    ICalls::Mesh_Optimize(this);
}

Ref<Array<int32_t>> Mesh::get_triangles()
{
    return ArrayOf<int32_t>(ICalls::Mesh_get_triangles(this));
}

void Mesh::set_triangles(Ref<Array<int32_t>> value)
{
    ICalls::Mesh_set_triangles(this, Raw(value));
}

Ref<Array<int32_t>> Mesh::GetIndices(int32_t submesh)
{
    return ArrayOf<int32_t>(ICalls::Mesh_GetIndices(this, submesh));
}

void Mesh::SetIndices(Ref<Array<int32_t>> indices, MeshTopology topology, int32_t submesh)
{
    ICalls::Mesh_SetIndices(this, Raw(indices), topology, submesh);
}

MeshTopology Mesh::GetTopology(int32_t submesh)
{
    return ICalls::Mesh_GetTopology(this, submesh);
}

int32_t Mesh::get_vertexCount()
{
    return ICalls::Mesh_get_vertexCount(this);
}

int32_t Mesh::get_subMeshCount()
{
    return ICalls::Mesh_get_subMeshCount(this);
}

void Mesh::set_subMeshCount(int32_t value)
{
    ICalls::Mesh_set_subMeshCount(this, value);
}

Ref<Array<BoneWeight>> Mesh::get_boneWeights()
{
    return ArrayOf<BoneWeight>(ICalls::Mesh_get_boneWeights(this));
}

void Mesh::set_boneWeights(Ref<Array<BoneWeight>> value)
{
    ICalls::Mesh_set_boneWeights(this, Raw(value));
}

Ref<Array<Matrix4x4>> Mesh::get_bindposes()
{
    return ArrayOf<Matrix4x4>(ICalls::Mesh_get_bindposes(this));
}

void Mesh::set_bindposes(Ref<Array<Matrix4x4>> value)
{
    ICalls::Mesh_set_bindposes(this, Raw(value));
}

void Mesh::MarkDynamic()
{
    ICalls::Mesh_MarkDynamic(this);
}

// The engine returns a raw Mesh*, cast up to System::Object* for FromObject. The upcast leaves a
// null pointer null.
Ref<Mesh> MeshFilter::get_mesh()
{
    return Ref<Mesh>::FromObject(static_cast<System::Object*>(ICalls::MeshFilter_get_mesh(this)));
}

Ref<Mesh> MeshFilter::get_sharedMesh()
{
    return Ref<Mesh>::FromObject(static_cast<System::Object*>(ICalls::MeshFilter_get_sharedMesh(this)));
}

void MeshFilter::set_sharedMesh(Ref<Mesh> value)
{
    ICalls::MeshFilter_set_sharedMesh(this, static_cast<Mesh*>(value.GetObject()));
}

OXBIND_DEFINE_ENUM(QuarnEngine, MeshTopology)
{
    c.Value("Triangles", MeshTopology::Triangles);
    c.Value("Quads", MeshTopology::Quads);
    c.Value("Lines", MeshTopology::Lines);
    c.Value("LineStrip", MeshTopology::LineStrip);
    c.Value("Points", MeshTopology::Points);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, BoneWeight)
void BoneWeight::Bind(ClassBuilder<BoneWeight>& c)
{
    c.Field("m_Weight0", &BoneWeight::m_Weight0, Access::Private);
    c.Field("m_Weight1", &BoneWeight::m_Weight1, Access::Private);
    c.Field("m_Weight2", &BoneWeight::m_Weight2, Access::Private);
    c.Field("m_Weight3", &BoneWeight::m_Weight3, Access::Private);
    c.Field("m_BoneIndex0", &BoneWeight::m_BoneIndex0, Access::Private);
    c.Field("m_BoneIndex1", &BoneWeight::m_BoneIndex1, Access::Private);
    c.Field("m_BoneIndex2", &BoneWeight::m_BoneIndex2, Access::Private);
    c.Field("m_BoneIndex3", &BoneWeight::m_BoneIndex3, Access::Private);
    c.Property("weight0", &BoneWeight::get_weight0, &BoneWeight::set_weight0);
    c.Property("weight1", &BoneWeight::get_weight1, &BoneWeight::set_weight1);
    c.Property("weight2", &BoneWeight::get_weight2, &BoneWeight::set_weight2);
    c.Property("weight3", &BoneWeight::get_weight3, &BoneWeight::set_weight3);
    c.Property("boneIndex0", &BoneWeight::get_boneIndex0, &BoneWeight::set_boneIndex0);
    c.Property("boneIndex1", &BoneWeight::get_boneIndex1, &BoneWeight::set_boneIndex1);
    c.Property("boneIndex2", &BoneWeight::get_boneIndex2, &BoneWeight::set_boneIndex2);
    c.Property("boneIndex3", &BoneWeight::get_boneIndex3, &BoneWeight::set_boneIndex3);
    c.Method("GetHashCode", &BoneWeight::GetHashCode);
    // Equals has two overloads, so the signature must be spelled out to select one. The object
    // version is the one published; the typed version stays a C++ convenience.
    c.Method("Equals", Overload<bool(Ref<System::Object>) const, BoneWeight>(&BoneWeight::Equals));
    c.Method("op_Equality", Overload<bool(BoneWeight, BoneWeight)>(&QuarnEngine::operator==));
    c.Method("op_Inequality", Overload<bool(BoneWeight, BoneWeight)>(&QuarnEngine::operator!=));
}

OXBIND_DEFINE_CLASS(QuarnEngine, Mesh)
void Mesh::Bind(ClassBuilder<Mesh>& c)
{
    c.Constructor<>();
    c.Method("Internal_Create", &Mesh::Internal_Create, Access::Private).Attribute<WrapperlessIcall>().ParameterAttribute<WritableAttribute>(0);
    c.Method("Clear", Overload<void(bool), Mesh>(&Mesh::Clear)).Attribute<WrapperlessIcall>();
    // Carries no WrapperlessIcall, unlike the bool overload, because it only forwards to that
    // overload.
    c.Method("Clear", Overload<void(), Mesh>(&Mesh::Clear));
    c.Property("vertices", &Mesh::get_vertices, &Mesh::set_vertices).AccessorAttribute<WrapperlessIcall>();
    c.Property("normals", &Mesh::get_normals, &Mesh::set_normals).AccessorAttribute<WrapperlessIcall>();
    c.Property("tangents", &Mesh::get_tangents, &Mesh::set_tangents).AccessorAttribute<WrapperlessIcall>();
    c.Property("uv", &Mesh::get_uv, &Mesh::set_uv).AccessorAttribute<WrapperlessIcall>();
    c.Property("uv2", &Mesh::get_uv2, &Mesh::set_uv2).AccessorAttribute<WrapperlessIcall>();
    // The attribute sits on the two INTERNAL_ methods below, since the property's accessors are
    // plain wrappers around them.
    c.Property("bounds", &Mesh::get_bounds, &Mesh::set_bounds);
    c.Method("INTERNAL_get_bounds", &Mesh::INTERNAL_get_bounds, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_bounds", &Mesh::INTERNAL_set_bounds, Access::Private).Attribute<WrapperlessIcall>();
    c.Property("colors", &Mesh::get_colors, &Mesh::set_colors).AccessorAttribute<WrapperlessIcall>();
    c.Property("colors32", &Mesh::get_colors32, &Mesh::set_colors32).AccessorAttribute<WrapperlessIcall>();
    c.Method("RecalculateBounds", &Mesh::RecalculateBounds).Attribute<WrapperlessIcall>();
    c.Method("RecalculateNormals", &Mesh::RecalculateNormals).Attribute<WrapperlessIcall>();
    c.Method("Optimize", &Mesh::Optimize).Attribute<WrapperlessIcall>();
    c.Property("triangles", &Mesh::get_triangles, &Mesh::set_triangles).AccessorAttribute<WrapperlessIcall>();
    c.Method("GetIndices", &Mesh::GetIndices).Attribute<WrapperlessIcall>();
    c.Method("SetIndices", &Mesh::SetIndices).Attribute<WrapperlessIcall>();
    c.Method("GetTopology", &Mesh::GetTopology).Attribute<WrapperlessIcall>();
    c.Property("vertexCount", &Mesh::get_vertexCount).AccessorAttribute<WrapperlessIcall>();
    c.Property("subMeshCount", &Mesh::get_subMeshCount, &Mesh::set_subMeshCount).AccessorAttribute<WrapperlessIcall>();
    c.Property("boneWeights", &Mesh::get_boneWeights, &Mesh::set_boneWeights).AccessorAttribute<WrapperlessIcall>();
    c.Property("bindposes", &Mesh::get_bindposes, &Mesh::set_bindposes).AccessorAttribute<WrapperlessIcall>();
    c.Method("MarkDynamic", &Mesh::MarkDynamic).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, MeshFilter)
void MeshFilter::Bind(ClassBuilder<MeshFilter>& c)
{
    c.Property("mesh", &MeshFilter::get_mesh).AccessorAttribute<WrapperlessIcall>();
    c.Property("sharedMesh", &MeshFilter::get_sharedMesh, &MeshFilter::set_sharedMesh).AccessorAttribute<WrapperlessIcall>();
}

// The body is empty because MeshRenderer declares no members of its own; the definition still
// registers the type.
OXBIND_DEFINE_CLASS(QuarnEngine, MeshRenderer)
void MeshRenderer::Bind(ClassBuilder<MeshRenderer>&) {}
