// QuarnEngine.Mesh and MeshFilter: meshes made by scripts, their vertex channels, indices and
// sub-meshes, bounds and skin data as whole arrays in and out, and the mesh a filter holds. A mesh
// whose data scripts may not read refuses the channel and index members with its name in the log.
#include <cstring>

#include "Classes/Native/ValueTypeLayouts.h"
#include "Platform/Oxbind/Array.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Scripts/QuarnEngine/Mesh.h"

// Lets the array helpers below make a script array of BoneWeight when they are asked for
// BoneInfluence.
template<>
struct ScriptValueOf<BoneInfluence>
{
    using Type = QuarnEngine::BoneWeight;
};
// Skin data is copied as whole blocks of bytes in both directions, so a difference in size would
// shift each element after the first.
static_assert(sizeof(BoneInfluence) == sizeof(QuarnEngine::BoneWeight), "BoneWeight and BoneInfluence differ in size");
// Equal size does not prove equal order, so the place of the first bone index is checked too.
static_assert(offsetof(BoneInfluence, boneIndex) == offsetof(QuarnEngine::BoneWeight, m_BoneIndex0),
              "BoneWeight's bone indices are not where the engine keeps them");

namespace
{
using MeshSelf = ReadOnlyScriptingObjectOfType<Mesh>;
using MeshFilterSelf = ReadOnlyScriptingObjectOfType<MeshFilter>;

// An array passed in: its first element and length; a null array counts as empty.
template<class E>
struct ArrayIn
{
    // Copies nothing: the pointer leads straight into the script's array and is good only while
    // that array is. The element type is not checked, so E must have the layout of the array's
    // elements.
    explicit ArrayIn(ScriptingObject* array)
    {
        if (array == nullptr)
            return;
        System::Array* elements = static_cast<System::Array*>(array);
        count = elements->get_Length();
        first = reinterpret_cast<const E*>(elements->ElementsAddress());
    }
    // These defaults are set before the constructor body runs, so its early return for null leaves
    // a null pointer with count 0.
    const E* first = nullptr;
    int count = 0;
};

// A new array of `count` elements of the script structure of E.
template<class E>
Oxbind::Ref<Oxbind::Array<typename ScriptValueOf<E>::Type>> NewArray(int count)
{
    return Oxbind::Array<typename ScriptValueOf<E>::Type>::New(count);
}

// Views the script array's storage as the engine's type. This holds only for types whose layout
// matches that of their script structure.
template<class E>
E* Elements(Oxbind::Ref<Oxbind::Array<typename ScriptValueOf<E>::Type>>& array)
{
    return reinterpret_cast<E*>(array->Data());
}

// What the getters return when there is nothing to give. It is an array of length 0 and not null,
// so scripts can read its length without a test.
template<class E>
ScriptingObject* Empty()
{
    return NewArray<E>(0).GetObject();
}

ScriptingObject* EmptyIndices()
{
    return Oxbind::Array<int32_t>::New(0).GetObject();
}

ScriptingObject* IndicesOf(const dynamic_array<uint32_t>& indices)
{
    // Script indices are signed and the engine's unsigned, but both have 32 bits, so the bytes can
    // be copied as they are.
    Oxbind::Ref<Oxbind::Array<int32_t>> result = Oxbind::Array<int32_t>::New(static_cast<int32_t>(indices.size()));
    // An empty list may have no storage, so its pointer is kept out of the copy.
    if (!indices.empty())
        std::memcpy(result->Data(), indices.data(), indices.size() * sizeof(uint32_t));
    return result.GetObject();
}

// The guard of the channel and index members: false (and the message logged with the mesh's name)
// when scripts may not read the mesh.
bool Accessible(const Mesh& mesh, const char* message)
{
    if (mesh.CanAccessFromScript())
        return true;
    // The message is used as a format and must hold exactly one %s, which takes the mesh's name.
    ErrorString(Format(message, mesh.GetName()));
    return false;
}

// Getter and setter of a property share one message, and colors and colors32 share theirs as well.
const char kVertices[] = "Not allowed to access vertices on mesh '%s'";
const char kNormals[] = "Not allowed to access normals on mesh '%s'";
const char kTangents[] = "Not allowed to access tangents on mesh '%s'";
const char kUv[] = "Not allowed to access uv on mesh '%s'";
const char kUv2[] = "Not allowed to access uv2 on mesh '%s'";
const char kColors[] = "Not allowed to access colors on mesh '%s'";
const char kTriangles[] = "Not allowed to access triangles on mesh '%s'";

// One vertex channel copied out element by element at the stream's stride.
template<class E>
ScriptingObject* ChannelArray(MeshSelf self, int channel, const char* message)
{
    const Mesh& mesh = self.GetReference();
    // A refused read logs the message and gives an empty array; it does not raise.
    if (!Accessible(mesh, message))
        return Empty<E>();
    const VertexData& data = mesh.GetVertexData();
    const ChannelInfo& info = data.GetChannel(channel);
    // A dimension of 0 means the mesh does not have this channel. That is an ordinary case, so
    // nothing is logged.
    if (info.dimension == 0)
        return Empty<E>();
    const uint8_t* start = data.GetDataPtr();
    // Moves to the channel's value in the first vertex: the start of its stream, then its place
    // within a vertex. With a stream at 0, a channel at 12 and a stride of 24, vertex 2 is read at
    // 12 + 48 = 60.
    if (start != nullptr)
        start += data.GetStream(info.stream).offset + info.offset;
    // Without vertex data the count is forced to 0, whatever vertex count is recorded, so the copy
    // below never starts from null.
    const int count = start != nullptr ? int(data.GetVertexCount()) : 0;
    const size_t stride = data.GetStream(info.stream).stride;
    auto result = NewArray<E>(count);
    uint8_t* out = reinterpret_cast<uint8_t*>(Elements<E>(result));
    if (count == 0)
        return result.GetObject();
    // A stride equal to the element size means the values lie back to back and one copy is enough.
    // Otherwise other channels or padding lie between them: for a 12-byte vector at stride 32,
    // element 3 is read at byte 96 and written at byte 36.
    if (stride == sizeof(E))
        std::memcpy(out, start, size_t(count) * sizeof(E));
    else
        for (int i = 0; i < count; ++i)
            std::memcpy(out + size_t(i) * sizeof(E), start + size_t(i) * stride, sizeof(E));
    return result.GetObject();
}

void Mesh_CUSTOM_Internal_Create(ScriptingObjectOfType<Mesh> mono)
{
    // The memory comes from the engine's aligned allocator and the mesh is constructed in place,
    // so it must not be freed with a plain delete.
    void* memory = QUARN_MALLOC_ALIGNED(kMemBaseObject, sizeof(Mesh), 16);
    Mesh* mesh = new (memory) Mesh(kMemBaseObject, kObjectCreateLocked);
    // The order matters: the mesh gets its id and default state first, is then tied to the script
    // object, and awakes last, when both are in place.
    Object::AllocateAndAssignInstanceID(mesh);
    mesh->Reset();
    Scripting::ConnectScriptingWrapperToObject(mono.GetScriptingObject(), mesh);
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void Mesh_CUSTOM_Clear(MeshSelf self, unsigned char keepVertexLayout)
{
    self.GetReference().Clear(keepVertexLayout != 0);
}

ScriptingObject* Mesh_Get_Custom_PropVertices(MeshSelf self)
{
    return ChannelArray<Vector3f>(self, kShaderChannelVertex, kVertices);
}

void Mesh_Set_Custom_PropVertices(MeshSelf self, ScriptingObject* values)
{
    // The setters share this pattern: a dead mesh raises first, then access is tested. A refused
    // write logs and leaves the mesh as it was, while a null array is passed on as null with count
    // 0.
    Mesh& mesh = self.GetReference();
    const ArrayIn<Vector3f> in(values);
    if (Accessible(mesh, kVertices))
        mesh.SetVertices(in.first, in.count);
}

ScriptingObject* Mesh_Get_Custom_PropNormals(MeshSelf self)
{
    return ChannelArray<Vector3f>(self, kShaderChannelNormal, kNormals);
}

void Mesh_Set_Custom_PropNormals(MeshSelf self, ScriptingObject* values)
{
    Mesh& mesh = self.GetReference();
    const ArrayIn<Vector3f> in(values);
    if (Accessible(mesh, kNormals))
        mesh.SetNormals(in.first, in.count);
}

ScriptingObject* Mesh_Get_Custom_PropTangents(MeshSelf self)
{
    return ChannelArray<Vector4f>(self, kShaderChannelTangent, kTangents);
}

void Mesh_Set_Custom_PropTangents(MeshSelf self, ScriptingObject* values)
{
    Mesh& mesh = self.GetReference();
    const ArrayIn<Vector4f> in(values);
    if (Accessible(mesh, kTangents))
        mesh.SetTangents(in.first, in.count);
}

ScriptingObject* Mesh_Get_Custom_PropUv(MeshSelf self)
{
    return ChannelArray<Vector2f>(self, kShaderChannelTexCoord0, kUv);
}

void Mesh_Set_Custom_PropUv(MeshSelf self, ScriptingObject* values)
{
    Mesh& mesh = self.GetReference();
    const ArrayIn<Vector2f> in(values);
    // Set 0 here pairs with the TexCoord0 channel that the getter reads; uv2 uses set 1 and
    // TexCoord1. The two numbers have to stay in step.
    if (Accessible(mesh, kUv))
        mesh.SetUv(0, in.first, in.count);
}

ScriptingObject* Mesh_Get_Custom_PropUv2(MeshSelf self)
{
    return ChannelArray<Vector2f>(self, kShaderChannelTexCoord1, kUv2);
}

void Mesh_Set_Custom_PropUv2(MeshSelf self, ScriptingObject* values)
{
    Mesh& mesh = self.GetReference();
    const ArrayIn<Vector2f> in(values);
    if (Accessible(mesh, kUv2))
        mesh.SetUv(1, in.first, in.count);
}

void Mesh_CUSTOM_INTERNAL_get_bounds(MeshSelf self, AABB& bounds)
{
    // Bounds are not behind the access guard, so they can be read and set on a mesh whose vertex
    // data scripts may not read.
    bounds = self.GetReference().GetBounds();
}

void Mesh_CUSTOM_INTERNAL_set_bounds(MeshSelf self, const AABB& bounds)
{
    self.GetReference().SetBounds(bounds);
}

// The colour getters: the mesh's own extraction into a vertex-count array.
template<class E, void (Mesh::*Extract)(E*) const>
ScriptingObject* ColorArray(MeshSelf self)
{
    const Mesh& mesh = self.GetReference();
    // Access is tested first, so an unreadable mesh is logged. A readable mesh without colours
    // gives an empty array silently.
    if (!Accessible(mesh, kColors) || !mesh.GetVertexData().HasChannel(kShaderChannelColor))
        return Empty<E>();
    // The extraction is handed a pointer without a length, so the array must have room for the
    // full vertex count.
    auto result = NewArray<E>(mesh.GetVertexCount());
    (mesh.*Extract)(Elements<E>(result));
    return result.GetObject();
}

ScriptingObject* Mesh_Get_Custom_PropColors(MeshSelf self)
{
    // Both colour properties work on the same channel. This one uses the mesh's converting calls
    // for float colours, while colors32 uses the direct ones.
    return ColorArray<ColorRGBAf, &Mesh::ExtractColorArrayConverting>(self);
}

void Mesh_Set_Custom_PropColors(MeshSelf self, ScriptingObject* values)
{
    Mesh& mesh = self.GetReference();
    const ArrayIn<ColorRGBAf> in(values);
    if (Accessible(mesh, kColors))
        mesh.SetColorsConverting(in.first, in.count);
}

ScriptingObject* Mesh_Get_Custom_PropColors32(MeshSelf self)
{
    return ColorArray<ColorRGBA32, &Mesh::ExtractColorArray>(self);
}

void Mesh_Set_Custom_PropColors32(MeshSelf self, ScriptingObject* values)
{
    Mesh& mesh = self.GetReference();
    const ArrayIn<ColorRGBA32> in(values);
    if (Accessible(mesh, kColors))
        mesh.SetColors(in.first, in.count);
}

void Mesh_CUSTOM_RecalculateBounds(MeshSelf self)
{
    Mesh& mesh = self.GetReference();
    // Recalculating is refused on an unreadable mesh, although setting the bounds by hand is
    // allowed.
    if (Accessible(mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh.RecalculateBounds();
}

void Mesh_CUSTOM_RecalculateNormals(MeshSelf self)
{
    Mesh& mesh = self.GetReference();
    if (Accessible(mesh, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh.RecalculateNormals();
}

// The mesh is not even resolved: a destroyed one raises nothing here.
void Mesh_CUSTOM_Optimize(MeshSelf)
{
}

ScriptingObject* Mesh_Get_Custom_PropTriangles(MeshSelf self)
{
    const Mesh& mesh = self.GetReference();
    if (!Accessible(mesh, kTriangles))
        return EmptyIndices();
    // A temporary list that is released on return, after IndicesOf has copied it into the script's
    // array.
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh.GetTriangles(triangles);
    return IndicesOf(triangles);
}

// Sub-mesh 0 takes the indices before the others go, so that indices the mesh refuses leave every
// sub-mesh as it was.
void Mesh_Set_Custom_PropTriangles(MeshSelf self, ScriptingObject* values)
{
    Mesh& mesh = self.GetReference();
    const ArrayIn<uint32_t> in(values);
    if (!Accessible(mesh, kTriangles))
        return;
    // A mesh without sub-meshes needs one before sub-mesh 0 can take indices.
    if (mesh.GetSubMeshCount() == 0)
        mesh.SetSubMeshCount(1, true);
    // A mesh with three sub-meshes ends with one when the indices are accepted and still has three
    // when they are refused.
    if (mesh.SetIndices(in.first, in.count, 0, kPrimitiveTriangles))
        mesh.SetSubMeshCount(1, true);
}

ScriptingObject* Mesh_CUSTOM_GetIndices(MeshSelf self, int submesh)
{
    const Mesh& mesh = self.GetReference();
    if (!Accessible(mesh, "Not allowed to call GetIndices() on mesh '%s'"))
        return EmptyIndices();
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    // The sub-mesh number goes to the mesh as given; no range is tested here.
    mesh.GetIndices(indices, submesh);
    return IndicesOf(indices);
}

void Mesh_CUSTOM_SetIndices(MeshSelf self, ScriptingObject* values, int topology, int submesh)
{
    Mesh& mesh = self.GetReference();
    const ArrayIn<uint32_t> in(values);
    // Unlike the triangles setter, this leaves the number of sub-meshes alone and does not look at
    // the result. The topology is a plain number from the script and has to be one of the
    // GfxPrimitiveType values.
    if (Accessible(mesh, "Not allowed to call SetIndices() on mesh '%s'"))
        mesh.SetIndices(in.first, in.count, submesh, static_cast<GfxPrimitiveType>(topology));
}

// The index compared unsigned: -1 is out of bounds too.
int Mesh_CUSTOM_GetTopology(MeshSelf self, int submesh)
{
    const Mesh& mesh = self.GetReference();
    // On a mesh without sub-meshes even index 0 fails. The error is logged and the answer is
    // triangles, so a script cannot tell a bad index from the return value.
    if (static_cast<uint32_t>(submesh) >= static_cast<uint32_t>(mesh.GetSubMeshCount()))
    {
        ErrorString("Failed getting topology. Submesh index is out of bounds.");
        return kPrimitiveTriangles;
    }
    return mesh.GetSubMesh(submesh).topology;
}

int32_t Mesh_Get_Custom_PropVertexCount(MeshSelf self)
{
    // Needs no access guard, since it gives away a count and no vertex data.
    return self.GetReference().GetVertexCount();
}

int32_t Mesh_Get_Custom_PropSubMeshCount(MeshSelf self)
{
    return self.GetReference().GetSubMeshCount();
}

void Mesh_Set_Custom_PropSubMeshCount(MeshSelf self, int count)
{
    Mesh& mesh = self.GetReference();
    // Zero is accepted. A negative count is logged and the mesh keeps the sub-meshes it has.
    if (count < 0)
    {
        ErrorString("subMeshCount can't be set to negative value");
        return;
    }
    mesh.SetSubMeshCount(count, true);
}

ScriptingObject* Mesh_Get_Custom_PropBoneWeights(MeshSelf self)
{
    // Skin weights and bind poses skip the access guard in both directions, unlike the vertex
    // channels.
    const dynamic_array<BoneInfluence>& skin = self.GetReference().GetSkin();
    auto result = NewArray<BoneInfluence>(static_cast<int>(skin.size()));
    // An unskinned mesh returns the empty array made above, with nothing to copy.
    if (!skin.empty())
        std::memcpy(Elements<BoneInfluence>(result), skin.data(), skin.size() * sizeof(BoneInfluence));
    return result.GetObject();
}

void Mesh_Set_Custom_PropBoneWeights(MeshSelf self, ScriptingObject* values)
{
    Mesh& mesh = self.GetReference();
    const ArrayIn<BoneInfluence> in(values);
    // A null array arrives as null with count 0 and is passed on like an empty one.
    mesh.SetBoneWeights(in.first, in.count);
}

ScriptingObject* Mesh_Get_Custom_PropBindposes(MeshSelf self)
{
    const dynamic_array<Matrix4x4f>& poses = self.GetReference().GetBindPose();
    // One matrix for each stored bind pose, copied as a block because the matrix has the same
    // layout on both sides.
    auto result = NewArray<Matrix4x4f>(static_cast<int>(poses.size()));
    if (!poses.empty())
        std::memcpy(Elements<Matrix4x4f>(result), poses.data(), poses.size() * sizeof(Matrix4x4f));
    return result.GetObject();
}

void Mesh_Set_Custom_PropBindposes(MeshSelf self, ScriptingObject* values)
{
    Mesh& mesh = self.GetReference();
    const ArrayIn<Matrix4x4f> in(values);
    mesh.SetBindposes(in.first, in.count);
}

void Mesh_CUSTOM_MarkDynamic(MeshSelf self)
{
    Mesh& mesh = self.GetReference();
    // An unreadable mesh is skipped without a log message, unlike in the members that go through
    // Accessible.
    if (mesh.CanAccessFromScript())
        mesh.MarkDynamic();
}

ScriptingObject* MeshFilter_Get_Custom_PropMesh(MeshFilterSelf self)
{
    // Goes through the instantiating call, so the script gets the filter's own mesh and can change
    // it without touching the shared one.
    return Scripting::ScriptingWrapperFor(self.GetReference().GetInstantiatedMesh());
}

ScriptingObject* MeshFilter_Get_Custom_PropSharedMesh(MeshFilterSelf self)
{
    Mesh* mesh = self.GetReference().GetSharedMesh();
    // A filter without a mesh reads as null; no instance is made here, so changes reach whatever
    // else uses the same mesh.
    return mesh != nullptr ? Scripting::ScriptingWrapperFor(mesh) : nullptr;
}

// The reference from the argument's id, unchecked: null or id-less is the empty reference, a
// destroyed mesh one that no longer resolves.
void MeshFilter_Set_Custom_PropSharedMesh(MeshFilterSelf self, ReadOnlyScriptingObjectOfType<Mesh> mesh)
{
    self.GetReference().SetSharedMesh(mesh);
}
} // namespace

// Must stay in this file, where the bindings of the unnamed namespace can be named.
QUARN_ICALLS_MESH(QUARN_DEFINE_ICALL_REGISTRAR)
