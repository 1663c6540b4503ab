#pragma once

// The geometry asset: one vertex buffer in main memory, 16-bit indices divided into sub-meshes,
// bounds, skin data and blend shapes, a device vertex buffer filled on demand, and the users told
// when it changes or dies.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Camera/IntermediateUsers.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Dynamics/CollisionMeshData.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class MessageIdentifier;
struct CompressedMesh;

// One range of the index buffer.
struct SubMesh
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(SubMesh)
};

struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];

    QUARN_DECLARE_SERIALIZE_NO_PPTR(BoneInfluence)
};

struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};

struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index = 0;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(BlendShapeVertex)
};

struct BlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(MeshBlendShape)
};

struct BlendShapeChannel
{
    ConstantString name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(MeshBlendShapeChannel)
};

struct BlendShapeData
{
    dynamic_array<BlendShapeVertex> vertices{kMemDynamicArray};
    dynamic_array<BlendShape> shapes{kMemDynamicArray};
    std::vector<BlendShapeChannel> channels;
    dynamic_array<float> fullWeights{kMemDynamicArray};

    void Clear();

    QUARN_DECLARE_SERIALIZE_NO_PPTR(BlendShapeData)
};

// Flags of SetIndicesComplex.
enum
{
    kIndices16Bit = 0x1,
    kInvalidateCollision = 0x4,
    kReserveIndicesOnly = 0x8,
    kWholeVertexRange = 0x10,
    kKeepSubMeshBounds = 0x20,
};

class Mesh : public NamedObject
{
    REGISTER_DERIVED_CLASS(Mesh, NamedObject)

    Mesh(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    void CheckConsistency() override {}
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    int GetRuntimeMemorySize() const override { return NamedObject::GetRuntimeMemorySize(); }

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // ---- Users and fences
    void AddObjectUser(ListNode<Object>& node) { m_ObjectUsers.push_back(node); }
    IntermediateUsers& GetIntermediateUsers() { return m_IntermediateUsers; }
    // Sends the message to every user, first to last; a user may unlink itself meanwhile.
    void NotifyObjectUsers(const MessageIdentifier& message);
    void WaitOnRenderThreadUse();
    // Called by renderers that queued a draw of this mesh's buffers.
    void SetCurrentCPUFence(uint32_t fence)
    {
        m_CurrentCPUFence = fence;
        m_WaitOnCPUFence = true;
    }

    // ---- Queries
    // The local bounds of all vertices.
    AABB GetBounds() const { return m_LocalAABB; }
    int GetSubMeshCount() const { return int(m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(int index) const { return m_SubMeshes[size_t(index)]; }
    int GetTotalndexCount() const { return int(m_IndexBuffer.size() / 2); }
    // Null when the index buffer is empty or the sub-mesh does not start inside it.
    const uint16_t* GetSubMeshBuffer16(int subMesh) const;
    uint32_t GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    bool CanAccessFromScript() const { return m_IsReadable; }
    int GetVertexCount() const { return int(m_VertexData.GetVertexCount()); }
    const VertexData& GetVertexData() const { return m_VertexData; }
    const dynamic_array<uint8_t>& GetIndexBuffer() const { return m_IndexBuffer; }
    // For callers that reserve indices (kReserveIndicesOnly) and fill them in place.
    dynamic_array<uint8_t>& GetIndexBuffer() { return m_IndexBuffer; }
    const dynamic_array<Matrix4x4f>& GetBindPose() const { return m_BindPose; }
    const dynamic_array<BoneInfluence>& GetSkin() const { return m_Skin; }
    const dynamic_array<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    // The name hash of the skin's root bone; 0 when none.
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    bool IsReadable() const { return m_IsReadable; }
    bool GetVertexColorsSwizzled() const { return m_VertexColorsSwizzled; }
    // For code that writes the colour bytes itself: which order they are in.
    void SetVertexColorsSwizzled(bool swizzled) { m_VertexColorsSwizzled = swizzled; }
    uint32_t GetMeshIDSmall() const { return m_MeshIDSmall; }
    int GetInstantiatedForID() const { return m_InstantiatedForID; }
    int GetMeshCompression() const { return m_MeshCompression; }
    int GetStreamCompression() const { return m_StreamCompression; }
    bool AreVerticesDirty() const { return m_VerticesDirty; }
    bool AreIndicesDirty() const { return m_IndicesDirty; }

    // Stored-form settings (the importer's choices); they take effect at the next upload.
    void SetMeshCompression(int level) { m_MeshCompression = uint8_t(level); }
    void SetStreamCompression(int level) { m_StreamCompression = uint8_t(level); }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    void SetBindPoses(const Matrix4x4f* poses, int count);
    void SetBindposes(const Matrix4x4f* poses, int count) { SetBindPoses(poses, count); }
    void SetBoneNameHashes(const uint32_t* hashes, int count, uint32_t rootHash);
    void SetBlendShapeData(const BlendShapeData& shapes);

    // ---- Skin data and read-back
    // One record per vertex, or none; a wrong count is refused. Adding or removing the weights
    // re-lays the vertex streams out.
    bool SetBoneWeights(const BoneInfluence* weights, int count);
    int GetMaxBoneIndex();
    // The smallest bone index of the weights (0 without weights).
    int GetMinBoneIndex();
    // The records with 1 (int32 bone indices), 2 (BoneInfluence2) or 4 (BoneInfluence) influences
    // per vertex, built on demand and cached; null without weights or for any other count.
    const void* GetSkinInfluence(int influences);
    // The triangles of every sub-mesh: strips and quads converted, lines and points left out.
    void GetTriangles(dynamic_array<uint32_t>& out) const;
    void AppendTriangles(dynamic_array<uint32_t>& out, int subMesh) const;
    static void QuadsToTriangles(const uint16_t* indices, int count, dynamic_array<uint32_t>& out);
    // The sub-mesh's indices as stored.
    void GetIndices(dynamic_array<uint32_t>& out, int subMesh) const;
    int GetPrimitiveCount() const;
    // Plain arrays; the caller provides room for the vertex count and knows the channel exists.
    void ExtractVertexArray(Vector3f* out) const;
    void ExtractColorArray(ColorRGBA32* out) const;
    void ExtractColorArrayConverting(ColorRGBAf* out) const;
    void ExtractUvArray(int set, Vector2f* out) const;

    // ---- Editing
    void SetVertices(const Vector3f* positions, int count);
    void SetNormals(const Vector3f* normals, int count);
    void SetTangents(const Vector4f* tangents, int count);
    void SetUv(int set, const Vector2f* uv, int count);
    void SetColors(const ColorRGBA32* colors, int count);
    void SetColorsConverting(const ColorRGBAf* colors, int count);

    // Returns the channels now present that were not before.
    uint32_t ResizeVertices(uint32_t count, uint32_t channels);
    uint32_t ResizeVertices(uint32_t count, uint32_t channels, const VertexStreamsLayout& streams,
                            const VertexChannelsLayout& channelsLayout);
    void InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channels);
    void SetChannelsDirty(uint32_t channels, bool indicesChanged);

    void SetSubMeshCount(int count, bool recalculateBounds = true);
    bool SetIndices(const uint32_t* indices, int count, int subMesh, GfxPrimitiveType topology);
    bool SetIndicesComplex(const void* indices, int count, int subMesh, GfxPrimitiveType topology, int flags);
    void SetIndexData(int subMesh, int count, const void* indices, GfxPrimitiveType topology, int flags);
    void UpdateSubMeshVertexRange(int subMesh);

    void RecalculateBounds();
    void RecalculateBoundsInternal();
    void RecalculateSubmeshBoundsInternal(int subMesh);
    void SetBounds(const AABB& bounds);
    // For writers that know a sub-mesh's bounds already (indices set with kKeepSubMeshBounds).
    void SetSubMeshBounds(int subMesh, const AABB& bounds) { m_SubMeshes[size_t(subMesh)].localAABB = bounds; }
    void RecalculateNormals();

    void Clear(bool keepVertexLayout);
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    static Mesh* GetInstantiatedMesh(Mesh* mesh, Object& owner);

    // ---- Device buffers
    VertexStreamsLayout GetStreamsLayout() const;
    VertexChannelsLayout GetChannelsLayout() const;
    void UploadMeshData(bool markNoLongerReadable);
    void MarkDynamic() { m_IsDynamic = true; }
    // Null when the mesh has no indices.
    VBO* GetSharedVBO(uint32_t wantedChannels);
    void CreateSharedVBO(uint32_t wantedChannels);
    bool CopyToVBO(uint32_t wantedChannels, VBO& vbo);
    void GetVertexBufferData(VertexBufferData& buffer, uint32_t wantedChannels);
    void GetIndexBufferData(IndexBufferData& buffer) const;
    void InitVertexBufferData(uint32_t wantedChannels);
    void SwizzleVertexColorsIfNeeded();
    uint32_t GetChannelsInVBO() const { return m_ChannelsInVBO; }

    // ---- Physics shapes cooked from this mesh
    void* GetSharedNxMesh() { return m_CollisionMesh.GetSharedNxMesh(*this); }
    void* GetSharedNxConvexMesh() { return m_CollisionMesh.GetSharedNxConvexMesh(*this); }
    CollisionMeshData& GetCollisionMeshData() { return m_CollisionMesh; }
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }

protected:
    ~Mesh() override;

private:
    friend struct CompressedMesh;

    void SendBoundsChanged();
    // The vertex-channel setters: checks, the write, then the change is marked and sent.
    template<class T> void SetChannelValues(int channel, int format, const T* values, int count, const char* name);
    // Checks what was just read; logs and returns false for data that is not a usable mesh.
    bool ValidateReadData();
    void LogCorruptedRead(const std::string& problem);
    void ResetToEmpty();
    // What the stored form packs: the vertices, indices, bone weights, bind poses and level.
    uint64_t PackedStateHash() const;
    void ForgetReadPackedForm();

    VertexData m_VertexData;
    uint8_t m_MeshCompression = 0;
    uint8_t m_StreamCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint32_t m_MeshIDSmall = 0;
    int32_t m_MeshUsageFlags = 0;
    dynamic_array<uint8_t> m_IndexBuffer{kMemVertexData};
    std::vector<SubMesh> m_SubMeshes;
    dynamic_array<Matrix4x4f> m_BindPose;
    BlendShapeData m_Shapes;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    dynamic_array<BoneInfluence> m_Skin;
    dynamic_array<BoneInfluence2> m_CachedSkin2;
    dynamic_array<int32_t> m_CachedSkin1;
    int32_t m_MaxBoneIndex = -1;
    int32_t m_MinBoneIndex = 0;
    AABB m_LocalAABB;
    List<Object> m_ObjectUsers;
    IntermediateUsers m_IntermediateUsers;
    uint32_t m_CurrentCPUFence = 0;
    bool m_WaitOnCPUFence = false;
    int32_t m_InstantiatedForID = 0;
    VBO* m_VBO = nullptr;
    uint32_t m_ChannelsInVBO = 0;
    bool m_VerticesDirty = true;
    bool m_IndicesDirty = true;
    bool m_IsDynamic = false;
    bool m_VertexColorsSwizzled = false;
    CollisionMeshData m_CollisionMesh;
    // The packed form a compressed mesh was read from, written back as read while the mesh still
    // holds what it unpacked to (packing what was unpacked again is not exact: the ranges and the
    // truncating quantisation move). Null when the mesh was not read compressed.
    CompressedMesh* m_ReadPacked = nullptr;
    uint64_t m_ReadPackedState = 0;
};

void RegisterClass_Mesh();
