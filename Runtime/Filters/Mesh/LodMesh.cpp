/*
 * Stores and loads meshes and manages what a live mesh holds outside its own arrays: a small id, a
 * device buffer and links to its users. One Transfer template serves reading and writing, and the
 * record types above it each pass their own fields. A read unpacks the packed form if the mesh
 * uses one, then checks ranges and counts, and empties the mesh if either step fails.
 * AwakeFromLoad then uploads the data and assigns the id, and MainThreadCleanup gives both back
 * after waiting for the render thread.
 */
#include "Runtime/Filters/Mesh/LodMesh.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MurmurHash.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS_HAS_INIT(Mesh)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Mesh)

namespace
{
// The small mesh ids; made with the class (or by the first mesh that asks) and gone with it.
UniqueIDGenerator* gMeshIDGenerator = nullptr;

// InitializeClass calls this just to create the generator early; the null test lets a mesh that
// wakes sooner create it instead, and both then share the one object.
UniqueIDGenerator& MeshIDGenerator()
{
    if (gMeshIDGenerator == nullptr)
        gMeshIDGenerator = QUARN_NEW(UniqueIDGenerator, kMemDefault)();
    return *gMeshIDGenerator;
}
} // namespace

// ---- Stored records ----------------------------------------------------------------------------

template<class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // A byte offset into the index buffer, not an index number: with 16-bit indices, a sub-mesh
    // that starts at index 6 has firstByte 12.
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    transfer.Transfer(topology, "topology");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
}

template<class TransferFunction>
void BoneInfluence::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(weight[0], "weight[0]");
    transfer.Transfer(weight[1], "weight[1]");
    transfer.Transfer(weight[2], "weight[2]");
    transfer.Transfer(weight[3], "weight[3]");
    // ValidateReadData refuses a negative index whatever its weight, so an unused influence still
    // needs an index of zero or more.
    transfer.Transfer(boneIndex[0], "boneIndex[0]");
    transfer.Transfer(boneIndex[1], "boneIndex[1]");
    transfer.Transfer(boneIndex[2], "boneIndex[2]");
    transfer.Transfer(boneIndex[3], "boneIndex[3]");
}

template<class TransferFunction>
void BlendShapeVertex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertex, "vertex");
    transfer.Transfer(normal, "normal");
    transfer.Transfer(tangent, "tangent");
    // The mesh vertex this record applies to, which must be below the mesh's vertex count.
    // firstVertex and vertexCount of BlendShape count these records instead, not mesh vertices.
    transfer.Transfer(index, "index");
}

template<class TransferFunction>
void BlendShape::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(hasNormals, "hasNormals");
    transfer.Transfer(hasTangents, "hasTangents");
    // The flags come last in the record, so the padding after them lets the next shape in the
    // array start aligned.
    transfer.Align();
}

template<class TransferFunction>
void BlendShapeChannel::Transfer(TransferFunction& transfer)
{
    // The name travels as a std::string. Writing needs no more than this copy; reading must put
    // the result back, and allocates it under the geometry label.
    std::string text(name.c_str());
    transfer.Transfer(text, "name");
    if constexpr (TransferFunction::kIsReading)
        name.assign(text.c_str(), kMemGeometry);
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(frameIndex, "frameIndex");
    transfer.Transfer(frameCount, "frameCount");
}

template<class TransferFunction>
void BlendShapeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(shapes, "shapes");
    transfer.Transfer(channels, "channels");
    transfer.Transfer(fullWeights, "fullWeights");
}

// The four arrays refer to one another by position, so they are emptied together: weights left
// without shapes would break the rule of one weight per shape.
void BlendShapeData::Clear()
{
    vertices.clear();
    shapes.clear();
    channels.clear();
    fullWeights.clear();
}

template<class TransferFunction>
void CompressedMesh::Transfer(TransferFunction& transfer)
{
    // These fields are transferred for uncompressed meshes too, with empty vectors, so the record
    // has the same fields in both forms.
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_UV, "m_UV");
    transfer.Transfer(m_BindPoses, "m_BindPoses");
    transfer.Transfer(m_Normals, "m_Normals");
    transfer.Transfer(m_Tangents, "m_Tangents");
    transfer.Transfer(m_Weights, "m_Weights");
    transfer.Transfer(m_NormalSigns, "m_NormalSigns");
    transfer.Transfer(m_TangentSigns, "m_TangentSigns");
    transfer.Transfer(m_BoneIndices, "m_BoneIndices");
    transfer.Transfer(m_Triangles, "m_Triangles");
    transfer.Transfer(m_Colors, "m_Colors");
}

// ---- Life cycle --------------------------------------------------------------------------------

void Mesh::InitializeClass()
{
    MeshIDGenerator();
}

void Mesh::CleanupClass()
{
    if (gMeshIDGenerator != nullptr)
        QUARN_DELETE(gMeshIDGenerator, kMemDefault);
}

Mesh::Mesh(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_BindPose(label), m_BoneNameHashes(label), m_Skin(label), m_CachedSkin2(label), m_CachedSkin1(label)
{
    // A new mesh has one default sub-mesh rather than none, the same state that ResetToEmpty
    // restores.
    m_SubMeshes.push_back(SubMesh());
}

Mesh::~Mesh()
{
    // The buffer and the id are gone already when the object was destroyed; the users still
    // linked are told again, then find themselves unlinked.
    MainThreadCleanup();
    m_IntermediateUsers.Detach();
    m_ObjectUsers.clear();
    // The mesh owns the kept packed copy through a plain pointer, so it has to be freed here by
    // hand.
    ForgetReadPackedForm();
}

void Mesh::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    m_CollisionMesh.AwakeFromLoadThreaded(*this, m_MeshUsageFlags);
}

void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_CollisionMesh.AwakeFromLoad(mode);
    // An unreadable mesh passes true here. This runs after a read has finished, so it sees either
    // checked data or the emptied mesh.
    UploadMeshData(!m_IsReadable);
    // Zero means that no id has been given. A mesh that wakes again after another load keeps the
    // id it has.
    if (m_MeshIDSmall == 0)
        m_MeshIDSmall = MeshIDGenerator().AllocateID();
}

// Can run twice for one mesh, since the destructor calls it again: by then the fence flag, buffer
// pointer and id are cleared, so just the notifications and the collision cleanup repeat. The wait
// comes first because the render thread may still be using the buffer deleted below. Users are
// told while the buffer and id still exist.
void Mesh::MainThreadCleanup()
{
    WaitOnRenderThreadUse();
    NotifyObjectUsers(kDidDeleteMesh);
    m_IntermediateUsers.Notify(kImNotifyAssetDeleted);
    m_CollisionMesh.Cleanup();
    if (m_VBO != nullptr)
    {
        GetGfxDevice().DeleteVBO(m_VBO);
        m_VBO = nullptr;
    }
    if (m_MeshIDSmall != 0)
    {
        if (gMeshIDGenerator != nullptr)
            gMeshIDGenerator->RemoveID(m_MeshIDSmall);
        m_MeshIDSmall = 0;
    }
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    MessageData data;
    data.SetPointer(this, ClassID_Mesh);
    ListNode<Object>* node = m_ObjectUsers.begin();
    while (node != m_ObjectUsers.end())
    {
        // Taken before the message is sent, because the receiver may unlink its own node in
        // response and the walk could not go on from there.
        ListNode<Object>* next = node->GetNext();
        Quarn::SendMessageDirect(*node->GetData(), message, data);
        node = next;
    }
}

void Mesh::WaitOnRenderThreadUse()
{
    if (!m_WaitOnCPUFence)
        return;
    GetGfxDevice().WaitOnCPUFence(m_CurrentCPUFence);
    // Later calls return at once until the flag is set again with a new fence.
    m_WaitOnCPUFence = false;
}

void Mesh::SendBoundsChanged()
{
    NotifyObjectUsers(kDidModifyBounds);
    m_IntermediateUsers.Notify(kImNotifyBoundsChanged);
}

// The caller must pass an existing sub-mesh number; it is not checked here. The result is null
// when the sub-mesh starts at or past the end of the index buffer, as it does when the buffer is
// empty. The pointer leads into the mesh's own buffer, so it lasts only until that buffer is
// changed or reallocated.
const uint16_t* Mesh::GetSubMeshBuffer16(int subMesh) const
{
    const SubMesh& sub = m_SubMeshes[size_t(subMesh)];
    if (m_IndexBuffer.empty() || sub.firstByte >= m_IndexBuffer.size())
        return nullptr;
    // The offset is added while the pointer still counts bytes; added after the cast, a firstByte
    // of 12 would skip 24 bytes.
    return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + sub.firstByte);
}

void Mesh::SetBindPoses(const Matrix4x4f* poses, int count)
{
    // Replaces the old poses, and a count of 0 clears them. Poses are part of PackedStateHash, so
    // a change here makes the next compressed write pack again.
    m_BindPose.assign(poses, poses + count);
}

void Mesh::SetBoneNameHashes(const uint32_t* hashes, int count, uint32_t rootHash)
{
    // The hashes and the root hash are stored beside the packed form, not in it, so
    // PackedStateHash leaves them out.
    m_BoneNameHashes.assign(hashes, hashes + count);
    m_RootBoneNameHash = rootHash;
}

void Mesh::SetBlendShapeData(const BlendShapeData& shapes)
{
    // The render thread may still be reading the old arrays, so they must not be replaced before
    // its fence is passed. The new arrays must already agree with one another, as the range checks
    // of ValidateReadData run only on a read.
    WaitOnRenderThreadUse();
    m_Shapes.vertices = shapes.vertices;
    m_Shapes.shapes = shapes.shapes;
    m_Shapes.channels = shapes.channels;
    m_Shapes.fullWeights = shapes.fullWeights;
}

// ---- Stored form -------------------------------------------------------------------------------

namespace
{
// Fields 11 to 13: the index buffer, the bone weights and the vertex data, then alignment.
template<class TransferFunction>
void TransferVertexArrays(TransferFunction& transfer, dynamic_array<uint8_t>& indices, dynamic_array<BoneInfluence>& skin,
                          VertexData& vertices)
{
    transfer.Transfer(indices, "m_IndexBuffer", kHideInEditorMask);
    // Indices take two bytes each, so an odd number of them, such as 3 in 6 bytes, would leave the
    // bone weights after them misaligned.
    transfer.Align();
    transfer.Transfer(skin, "m_Skin", kHideInEditorMask);
    transfer.Transfer(vertices, "m_VertexData", kHideInEditorMask);
    transfer.Align();
}
} // namespace

// The null pointer, not the zero state, marks that there is no packed copy: Transfer tests the
// pointer before it compares hashes.
void Mesh::ForgetReadPackedForm()
{
    if (m_ReadPacked != nullptr)
        QUARN_DELETE(m_ReadPacked, kMemVertexData);
    m_ReadPacked = nullptr;
    m_ReadPackedState = 0;
}

// Fingerprint of the mesh data that the packed form stands for, with the compression level, so
// that a change of level also counts as a change. Sub-meshes and blend shapes are left out because
// Transfer stores them separately. Each piece is hashed with the result so far as its seed, which
// makes the order matter.
uint64_t Mesh::PackedStateHash() const
{
    uint64_t hash = 0x6d657368u;
    auto add = [&hash](const void* data, size_t size) {
        // The length goes in before the bytes, so that bytes moving from the end of one array to
        // the start of the next still change the hash, and an empty array leaves its mark.
        const uint64_t length = size;
        hash = MurmurHash64A(&length, sizeof(length), hash);
        for (const uint8_t* p = static_cast<const uint8_t*>(data); size > 0;)
        {
            // The hash takes its length as an int, so large arrays go in parts of at most 1 GiB:
            // 2.5 GiB becomes parts of 1, 1 and 0.5.
            const size_t part = size < (size_t(1) << 30) ? size : (size_t(1) << 30);
            hash = MurmurHash64A(p, int(part), hash);
            p += part;
            size -= part;
        }
    };
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    add(&m_MeshCompression, sizeof(m_MeshCompression));
    add(&vertexCount, sizeof(vertexCount));
    add(m_VertexData.GetChannels(), sizeof(ChannelInfo) * kShaderChannelCount);
    for (int i = 0; i < kMaxVertexStreams; ++i)
        add(&m_VertexData.GetStream(i), sizeof(StreamInfo));
    add(m_VertexData.GetDataPtr(), m_VertexData.GetDataPtr() != nullptr ? m_VertexData.GetDataSize() : 0);
    add(m_IndexBuffer.data(), m_IndexBuffer.size());
    add(m_Skin.data(), m_Skin.size() * sizeof(BoneInfluence));
    add(m_BindPose.data(), m_BindPose.size() * sizeof(Matrix4x4f));
    return hash;
}

// Leaves a mesh that draws nothing but can still be used and saved. Compression is set to 0, so a
// later write takes the uncompressed form. The readable and keep flags retain the values just
// read.
void Mesh::ResetToEmpty()
{
    ForgetReadPackedForm();
    VertexData empty;
    // After the swap the local holds the old vertex data and frees it on return.
    m_VertexData.swap(empty);
    m_IndexBuffer.clear();
    m_SubMeshes.assign(1, SubMesh());
    m_BindPose.clear();
    m_Shapes.Clear();
    m_BoneNameHashes.clear();
    m_RootBoneNameHash = 0;
    m_Skin.clear();
    m_CachedSkin2.clear();
    m_CachedSkin1.clear();
    m_MaxBoneIndex = -1;
    m_LocalAABB = AABB();
    m_MeshCompression = 0;
    m_StreamCompression = 0;
    m_MeshUsageFlags = 0;
}

// Checks what was read before other code uses it as offsets and indices. The first problem found
// is the one reported: each later step runs only while the text is empty. Counts are widened to 64
// bits so that sums of stored 32-bit values cannot wrap round and pass.
bool Mesh::ValidateReadData()
{
    std::string problem;
    const uint64_t vertexCount = m_VertexData.GetVertexCount();
    const uint64_t indexBytes = m_IndexBuffer.size();
    if (m_VertexData.GetReadResult() == VertexData::kReadUnusableLayout)
        problem = "its vertex layout names a channel of unknown format or dimension, or a stride over 255 bytes";
    else if (m_VertexData.GetReadResult() == VertexData::kReadShortData)
        problem = Format("its vertex data holds %llu bytes, fewer than the layout of %llu vertices needs",
                         (unsigned long long)m_VertexData.GetDataSize(), (unsigned long long)vertexCount);
    else if (vertexCount != 0 && m_VertexData.GetChannelMask() == 0)
        problem = Format("it has %llu vertices but no vertex channel", (unsigned long long)vertexCount);
    else if (indexBytes % 2 != 0)
        problem = Format("its index buffer has an odd byte count %llu", (unsigned long long)indexBytes);
    // Runs only once the byte count is known to be even, so the buffer divides into whole 16-bit
    // indices. With no vertices, the first index already fails.
    if (problem.empty())
    {
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data());
        for (size_t i = 0; i < indexBytes / 2 && problem.empty(); ++i)
            if (indices[i] >= vertexCount)
                problem = Format("index %u at position %zu is not below the vertex count %llu", unsigned(indices[i]), i,
                                 (unsigned long long)vertexCount);
    }
    for (size_t i = 0; i < m_SubMeshes.size() && problem.empty(); ++i)
    {
        const SubMesh& sub = m_SubMeshes[i];
        // For firstByte 12 and 6 indices, end is 24, and the next sub-mesh must start at exactly
        // 24. In 32 bits, an indexCount of 0x80000000 would double to 0 and seem to fit.
        const uint64_t end = uint64_t(sub.firstByte) + 2 * uint64_t(sub.indexCount);
        if (sub.firstByte % 2 != 0 || end > indexBytes)
            problem = Format("sub-mesh %zu (first byte %u, %u indices) lies outside the index buffer of %llu bytes", i,
                             sub.firstByte, sub.indexCount, (unsigned long long)indexBytes);
        else if (i + 1 < m_SubMeshes.size() && m_SubMeshes[i + 1].firstByte != end)
            problem = Format("sub-mesh %zu does not start where sub-mesh %zu ends", i + 1, i);
        else if (sub.topology < kPrimitiveTriangles || sub.topology > kPrimitivePoints)
            problem = Format("sub-mesh %zu has the unknown topology %d", i, sub.topology);
        else if (uint64_t(sub.firstVertex) + sub.vertexCount > vertexCount)
            problem = Format("sub-mesh %zu uses vertices %u to %llu of %llu", i, sub.firstVertex,
                             (unsigned long long)(uint64_t(sub.firstVertex) + sub.vertexCount), (unsigned long long)vertexCount);
    }
    // The checks follow the references down: records to mesh vertices, shapes to records, channels
    // to shapes.
    for (size_t i = 0; i < m_Shapes.vertices.size() && problem.empty(); ++i)
        if (m_Shapes.vertices[i].index >= vertexCount)
            problem = Format("blend-shape vertex %zu refers to vertex %u of %llu", i, m_Shapes.vertices[i].index,
                             (unsigned long long)vertexCount);
    for (size_t i = 0; i < m_Shapes.shapes.size() && problem.empty(); ++i)
    {
        const BlendShape& shape = m_Shapes.shapes[i];
        if (uint64_t(shape.firstVertex) + shape.vertexCount > m_Shapes.vertices.size())
            problem = Format("blend shape %zu lies outside the %zu blend-shape vertices", i, m_Shapes.vertices.size());
    }
    for (size_t i = 0; i < m_Shapes.channels.size() && problem.empty(); ++i)
    {
        const BlendShapeChannel& channel = m_Shapes.channels[i];
        // Both fields are signed, so negatives are refused first; otherwise a frameIndex of -2
        // with 3 frames would sum to 1 and pass.
        if (channel.frameIndex < 0 || channel.frameCount < 0 ||
            int64_t(channel.frameIndex) + channel.frameCount > int64_t(m_Shapes.shapes.size()))
            problem = Format("blend-shape channel %zu lies outside the %zu blend shapes", i, m_Shapes.shapes.size());
    }
    if (problem.empty() && m_Shapes.fullWeights.size() != m_Shapes.shapes.size())
        problem = Format("it has %zu blend-shape weights for %zu blend shapes", m_Shapes.fullWeights.size(), m_Shapes.shapes.size());
    // Bone weights are either absent or exactly one record per vertex.
    if (problem.empty() && !m_Skin.empty() && m_Skin.size() != vertexCount)
        problem = Format("it has %zu bone weights for %llu vertices", m_Skin.size(), (unsigned long long)vertexCount);
    for (size_t i = 0; i < m_Skin.size() && problem.empty(); ++i)
        for (int k = 0; k < 4; ++k)
            if (m_Skin[i].boneIndex[k] < 0)
            {
                problem = Format("vertex %zu has the negative bone index %d", i, m_Skin[i].boneIndex[k]);
                // Leaves the inner loop with the first bad index; the outer loop then stops
                // because the text is no longer empty.
                break;
            }
    if (problem.empty())
        return true;
    LogCorruptedRead(problem);
    return false;
}

// Used for both unpacking and validation failures. The problem text completes a sentence, so it
// starts in lower case and carries no full stop.
void Mesh::LogCorruptedRead(const std::string& problem)
{
    ErrorStringObject(Format("Mesh '%s' is corrupted and was not loaded: %s.", GetName(), problem.c_str()), GetInstanceID());
}

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    // Colours held in the device's order would be put back into the stored order around each
    // pass; the conversion of this platform leaves the bytes as they are.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return; // vertex data holds no references
    else
    {
        const TransferMetaFlags hidden = kHideInEditorMask;
        transfer.Transfer(m_SubMeshes, "m_SubMeshes", hidden);
        transfer.Transfer(m_Shapes, "m_Shapes", hidden);

        transfer.Transfer(m_BindPose, "m_BindPose", hidden);

        transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", hidden);
        transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", hidden);
        // Must be transferred before the choice of form below: on a read, that choice depends on
        // the value just loaded here.
        transfer.Transfer(m_MeshCompression, "m_MeshCompression", hidden);
        transfer.Transfer(m_StreamCompression, "m_StreamCompression", hidden);
        transfer.Transfer(m_IsReadable, "m_IsReadable", hidden);
        transfer.Transfer(m_KeepVertices, "m_KeepVertices", hidden);
        transfer.Transfer(m_KeepIndices, "m_KeepIndices", hidden);
        transfer.Align();

        // Object copies always take the uncompressed form.
        const bool uncompressed = m_MeshCompression == 0 || (transfer.GetFlags() & kIsCloningObject) != 0;
        CompressedMesh compressed;
        if (uncompressed || TransferFunction::kIsProxyTransfer)
            TransferVertexArrays(transfer, m_IndexBuffer, m_Skin, m_VertexData);
        else
        {
            dynamic_array<uint8_t> indices(kMemTempAlloc);
            dynamic_array<BoneInfluence> skin(kMemTempAlloc);
            VertexData vertices;
            if constexpr (!TransferFunction::kIsReading)
            {
                // A mesh unchanged since it was read writes back the very vectors it came from,
                // without packing again. An edit to the hashed data shows up as a different hash
                // and leads to a fresh Compress.
                if (m_ReadPacked != nullptr && m_ReadPackedState == PackedStateHash())
                    compressed = *m_ReadPacked;
                else
                    compressed.Compress(*this, m_MeshCompression);
            }
            TransferVertexArrays(transfer, indices, skin, vertices);
        }
        transfer.Transfer(compressed, "m_CompressedMesh", hidden);
        transfer.Transfer(m_LocalAABB, "m_LocalAABB", hidden);
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", hidden);

        if constexpr (TransferFunction::kIsReading)
        {
            // The cached skins and highest bone index belong to the previous weights. They are
            // dropped, and both buffers marked dirty, before the checks, so this also holds for a
            // mesh that ends up empty.
            m_CachedSkin2.clear();
            m_CachedSkin1.clear();
            m_MaxBoneIndex = -1;
            m_VerticesDirty = m_IndicesDirty = true;
            std::string problem;
            // A copy from an earlier read must go even if this read is uncompressed, since nothing
            // would replace it then.
            ForgetReadPackedForm();
            // A failed Decompress leaves the arrays as they were, next to sub-meshes and shapes
            // already read anew, so the mesh has to be emptied. Unpacked data that succeeds here
            // still goes through ValidateReadData like the uncompressed form.
            if (!uncompressed && !compressed.Decompress(*this, problem))
            {
                LogCorruptedRead(problem);
                ResetToEmpty();
            }
            else if (!ValidateReadData())
                ResetToEmpty();
            else if (!uncompressed)
            {
                m_ReadPacked = QUARN_NEW(CompressedMesh, kMemVertexData)(compressed);
                // Hashed after unpacking, because the hash covers the unpacked arrays that a later
                // write will compare. A cloned mesh never gets here: it keeps its compression
                // level but has no packed copy, so its first compressed write packs anew.
                m_ReadPackedState = PackedStateHash();
            }
        }
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Mesh)
