// The operations that change a mesh after it exists: vertex channels, indices and sub-meshes,
// bounds, clearing, the transformed copy and the per-owner instance.
#include "Runtime/Filters/Mesh/LodMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/Internal/ChannelWrites.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const uint32_t kVertexBit = 1u << kShaderChannelVertex;
const uint32_t kColorBit = 1u << kShaderChannelColor;

// Walks the channel for writing when it holds the format the caller writes; null otherwise.
template<class T>
StrideIterator<T> ChannelOfFormat(const VertexData& data, int channel, int format)
{
    // Only the format is compared, so the caller must name the T that goes with it. Callers test
    // GetPointer() and leave the channel alone when it is null.
    if (data.GetChannel(channel).format != format)
        return StrideIterator<T>();
    return data.MakeStrideIterator<T>(channel);
}

// Copies count values into a channel. The canvas rewrites thousands of vertices a frame: a packed
// channel is one block copy, a strided one sixteen vertices per step where the wide path takes it,
// else four values per step so the loop's own bookkeeping does not outweigh the stores.
template<class T>
void CopyIntoChannel(StrideIterator<T> out, const T* values, size_t count)
{
    const size_t stride = size_t(out.GetStride());
    // memmove: a caller may hand back the channel's own memory.
    if (stride == sizeof(T))
    {
        std::memmove(out.GetPointer(), values, count * sizeof(T));
        return;
    }
    // True means all count values are written; after false the loops below start from vertex 0.
    if (MeshChannelWrites::CopyStridedWide(out.GetPointer(), stride, values, sizeof(T), count))
        return;
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        out[i] = values[i];
        out[i + 1] = values[i + 1];
        out[i + 2] = values[i + 2];
        out[i + 3] = values[i + 3];
    }
    for (; i < count; ++i)
        out[i] = values[i];
}

// Box around a set of points. The limits start at opposite infinities so that the first point
// replaces both.
class MinMax
{
public:
    void Add(const Vector3f& p)
    {
        m_Min = Vector3f(std::min(m_Min.x, p.x), std::min(m_Min.y, p.y), std::min(m_Min.z, p.z));
        m_Max = Vector3f(std::max(m_Max.x, p.x), std::max(m_Max.y, p.y), std::max(m_Max.z, p.z));
        m_Any = true;
    }
    AABB Get() const
    {
        // Without a point the limits are still infinite and their sum would be NaN, so an empty
        // set gives a zero box at the origin.
        if (!m_Any)
            return AABB(Vector3f::zero, Vector3f::zero);
        return AABB((m_Min + m_Max) * 0.5f, (m_Max - m_Min) * 0.5f);
    }

private:
    Vector3f m_Min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    Vector3f m_Max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    bool m_Any = false;
};

// Returns a unit vector, or zero when the result is too short to divide by.
Vector3f TransformNormal(const Matrix3x3f& matrix, const Vector3f& n)
{
    const Vector3f t = matrix.MultiplyVector3(n);
    const float length = Magnitude(t);
    return length > Vector3f::epsilon ? t / length : Vector3f::zero;
}
} // namespace

// ---- Vertex channels ---------------------------------------------------------------------------

uint32_t Mesh::ResizeVertices(uint32_t count, uint32_t channels)
{
    // The layouts follow from the mesh's skin, blend shapes and stream compression, so a change to
    // one of those can rebuild the storage even for the same count and channels.
    return ResizeVertices(count, channels, GetStreamsLayout(), GetChannelsLayout());
}

// Changes the vertex storage only when the count, channels or layout differ, and returns the mask
// of channels the mesh did not have before. Going from positions only to positions and normals
// returns the normal bit; a change of count alone returns 0. Iterators and pointers into the
// vertex data taken before the call must be fetched again after it.
uint32_t Mesh::ResizeVertices(uint32_t count, uint32_t channels, const VertexStreamsLayout& streams,
                              const VertexChannelsLayout& channelsLayout)
{
    const uint32_t before = m_VertexData.GetChannelMask();
    if (count == m_VertexData.GetVertexCount() && channels == before && m_VertexData.ConformsToStreamsLayout(streams) &&
        m_VertexData.ConformsToChannelsLayout(channelsLayout))
        return 0;
    // The wait sits after the early return, so code that goes on to write into existing channels
    // has to wait by itself.
    WaitOnRenderThreadUse();
    m_VertexData.Resize(count, channels, streams, channelsLayout);
    if (!m_Skin.empty())
    {
        // A skinned mesh keeps one influence per vertex. Growing from 4 to 6 vertices zeroes
        // entries 4 and 5, which resize_uninitialized leaves undefined; an unskinned mesh keeps
        // its empty array.
        const size_t old = m_Skin.size();
        m_Skin.resize_uninitialized(count);
        if (count > old)
            std::memset(m_Skin.data() + old, 0, (count - old) * sizeof(BoneInfluence));
    }
    return m_VertexData.GetChannelMask() & ~before;
}

// Fills the vertices from first up to first + count, cut at the vertex count, for the channels in
// the mask: white for colours and zero for the rest, except that the second texture set takes the
// first set's values. Channels stored in another format are left alone.
void Mesh::InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channels)
{
    const VertexData& data = m_VertexData;
    const uint32_t end = std::min(first + count, data.GetVertexCount());
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channels & (1u << c)) == 0)
            continue;
        for (uint32_t v = first; v < end; ++v)
        {
            switch (c)
            {
                case kShaderChannelVertex:
                case kShaderChannelNormal:
                    if (StrideIterator<Vector3f> it = ChannelOfFormat<Vector3f>(data, c, kChannelFormatFloat); it.GetPointer())
                        it[v] = Vector3f::zero;
                    break;
                case kShaderChannelColor:
                    if (StrideIterator<ColorRGBA32> it = ChannelOfFormat<ColorRGBA32>(data, c, kChannelFormatColor); it.GetPointer())
                        it[v] = ColorRGBA32(0xFFFFFFFFu);
                    break;
                case kShaderChannelTexCoord0:
                case kShaderChannelTexCoord1:
                {
                    StrideIterator<Vector2f> it = ChannelOfFormat<Vector2f>(data, c, kChannelFormatFloat);
                    if (it.GetPointer() == nullptr)
                        break;
                    // Channels are visited in rising order, so when both sets are being filled the
                    // first already holds its defaults by the time the second copies it.
                    StrideIterator<Vector2f> uv0 = ChannelOfFormat<Vector2f>(data, kShaderChannelTexCoord0, kChannelFormatFloat);
                    it[v] = (c == kShaderChannelTexCoord1 && uv0.GetPointer()) ? uv0[v] : Vector2f(0, 0);
                    break;
                }
                case kShaderChannelTangent:
                    if (StrideIterator<Vector4f> it = ChannelOfFormat<Vector4f>(data, c, kChannelFormatFloat); it.GetPointer())
                        it[v] = Vector4f(0, 0, 0, 0);
                    break;
            }
        }
    }
}

// Records what the device buffer must take again; the flags add up over several edits until
// CreateSharedVBO clears them. The collision mesh is told of changed positions or indices only, so
// new normals or colours do not disturb it.
void Mesh::SetChannelsDirty(uint32_t channels, bool indicesChanged)
{
    m_VerticesDirty |= channels != 0;
    m_IndicesDirty |= indicesChanged;
    if ((channels & (1u << kShaderChannelVertex)) != 0 || indicesChanged)
        m_CollisionMesh.VertexDataHasChanged();
    NotifyObjectUsers(kDidModifyMesh);
}

// Replaces the positions, and with them the vertex count that the other channel setters check
// against. The count is checked before anything is touched, so a refused call leaves the mesh as
// it was.
void Mesh::SetVertices(const Vector3f* positions, int count)
{
    if (m_StreamCompression != 0)
        return;
    // Indices are stored in 16 bits; 65535 vertices is the largest count accepted.
    if (count >= 65536)
    {
        ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    count = std::max(count, 0);
    const uint32_t oldCount = m_VertexData.GetVertexCount();
    if (uint32_t(count) < oldCount)
    {
        // Shrinking from 10 vertices to 8 is refused while an index still names vertex 8 or 9. A
        // caller that wants fewer vertices has to replace the indices, or clear the mesh, first.
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data());
        for (size_t i = 0; i < m_IndexBuffer.size() / 2; ++i)
            if (indices[i] >= count)
            {
                ErrorString("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.");
                return;
            }
    }
    // Needed even when the count stays the same, because ResizeVertices may return early without
    // waiting and the copy below then writes into the existing storage.
    WaitOnRenderThreadUse();
    const bool countChanged = uint32_t(count) != oldCount;
    if (countChanged)
    {
        const uint32_t channels = m_VertexData.GetChannelMask();
        ResizeVertices(uint32_t(count), channels | kVertexBit);
        // Positions are left out because the copy below overwrites them.
        const uint32_t others = channels & ~kVertexBit;
        if (oldCount != 0 && uint32_t(count) > oldCount && others != 0)
            InitChannelsToDefault(oldCount, uint32_t(count) - oldCount, others);
    }
    else
        ResizeVertices(uint32_t(count), m_VertexData.GetChannelMask() | kVertexBit);
    StrideIterator<Vector3f> out = m_VertexData.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    if (out.GetPointer() != nullptr && positions != nullptr)
        CopyIntoChannel(out, positions, size_t(count));
    SetChannelsDirty(kVertexBit, false);
    if (countChanged)
    {
        // Writing the same number of positions leaves the bounds as they are; a caller that moves
        // vertices that way calls RecalculateBounds itself.
        RecalculateBoundsInternal();
        SendBoundsChanged();
    }
}

namespace
{
// Writes one value per vertex, or removes the channel for an empty array. Returns false when the
// count does not match and the mesh was left as it was.
template<class T>
bool WriteChannel(Mesh& mesh, VertexData& data, int channel, int format, const T* values, int count, const char* name)
{
    const uint32_t bit = 1u << channel;
    const uint32_t vertexCount = data.GetVertexCount();
    const uint32_t channels = data.GetChannelMask();
    if (count == 0 || values == nullptr)
    {
        mesh.ResizeVertices(vertexCount, channels & ~bit);
        return true;
    }
    // The positions set the count, so SetVertices has to come before the other channels. A null
    // array was already taken as a removal above.
    if (count < 0 || uint32_t(count) != vertexCount)
    {
        ErrorString(Format("Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", name));
        return false;
    }
    mesh.ResizeVertices(vertexCount, channels | bit);
    StrideIterator<T> out = ChannelOfFormat<T>(data, channel, format);
    if (out.GetPointer() != nullptr)
        CopyIntoChannel(out, values, size_t(count));
    return true;
}
} // namespace

// Common path of the setters below: an edit of a stream-compressed mesh is ignored, and users are
// told of a change only when WriteChannel accepted the array.
template<class T>
void Mesh::SetChannelValues(int channel, int format, const T* values, int count, const char* name)
{
    if (m_StreamCompression != 0)
        return;
    WaitOnRenderThreadUse();
    // This platform's devices keep colours in the stored byte order.
    if (channel == kShaderChannelColor)
        m_VertexColorsSwizzled = gGraphicsCaps.needsBGRAVertexColors;
    if (WriteChannel(*this, m_VertexData, channel, format, values, count, name))
        SetChannelsDirty(1u << channel, false);
}

void Mesh::SetNormals(const Vector3f* normals, int count)
{
    SetChannelValues(kShaderChannelNormal, kChannelFormatFloat, normals, count, "normals");
}

void Mesh::SetTangents(const Vector4f* tangents, int count)
{
    SetChannelValues(kShaderChannelTangent, kChannelFormatFloat, tangents, count, "tangents");
}

void Mesh::SetUv(int set, const Vector2f* uv, int count)
{
    if (set == 0 || set == 1)
        SetChannelValues(kShaderChannelTexCoord0 + set, kChannelFormatFloat, uv, count, set == 0 ? "uv" : "uv2");
}

void Mesh::SetColors(const ColorRGBA32* colors, int count)
{
    SetChannelValues(kShaderChannelColor, kChannelFormatColor, colors, count, "colors");
}

void Mesh::SetColorsConverting(const ColorRGBAf* colors, int count)
{
    if (m_StreamCompression != 0)
        return;
    dynamic_array<ColorRGBA32> converted(kMemTempAlloc);
    if (colors != nullptr && count > 0)
    {
        converted.resize_uninitialized(size_t(count));
        for (int i = 0; i < count; ++i)
            converted[size_t(i)].Set(colors[i]);
    }
    SetColors(colors != nullptr ? converted.data() : nullptr, count);
}

// ---- Indices and sub-meshes --------------------------------------------------------------------

void Mesh::SetSubMeshCount(int count, bool recalculateBounds)
{
    WaitOnRenderThreadUse();
    if (count < 0)
        return;
    const size_t current = m_SubMeshes.size();
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
    }
    else if (size_t(count) < current)
    {
        // Sub-meshes lie back to back in the index buffer, so cutting it where the first dropped
        // one begins removes the indices of all dropped ones. With starts at bytes 0, 12 and 36, a
        // count of 1 keeps 12 bytes.
        m_IndexBuffer.resize_uninitialized(m_SubMeshes[size_t(count)].firstByte);
        m_SubMeshes.resize(size_t(count));
    }
    else if (size_t(count) > current)
    {
        SubMesh appended;
        appended.firstByte = uint32_t(m_IndexBuffer.size());
        m_SubMeshes.resize(size_t(count), appended);
        if (recalculateBounds)
        {
            RecalculateBoundsInternal();
            SendBoundsChanged();
        }
    }
}

bool Mesh::SetIndices(const uint32_t* indices, int count, int subMesh, GfxPrimitiveType topology)
{
    return SetIndicesComplex(indices, count, subMesh, topology, kInvalidateCollision);
}

// Checks the arguments and indices before SetIndexData changes the buffer, so false means the mesh
// is unchanged. The flags choose the index width, reserve space without contents, or leave out the
// range and bounds work.
bool Mesh::SetIndicesComplex(const void* indices, int count, int subMesh, GfxPrimitiveType topology, int flags)
{
    WaitOnRenderThreadUse();
    if (indices == nullptr && count != 0 && (flags & kReserveIndicesOnly) == 0)
    {
        ErrorString("failed setting triangles. triangles is NULL");
        return false;
    }
    if (subMesh < 0 || size_t(subMesh) >= m_SubMeshes.size())
    {
        ErrorString("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    if (count < 0)
    {
        ErrorString("Failed setting triangles. The number of supplied indices is negative.");
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorString("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    // Reserved space has no contents to test; whoever fills it must keep the indices in range.
    if ((flags & kReserveIndicesOnly) == 0)
    {
        const uint32_t vertexCount = m_VertexData.GetVertexCount();
        for (int i = 0; i < count; ++i)
        {
            const uint32_t index = (flags & kIndices16Bit) ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
            if (index >= vertexCount)
            {
                ErrorString("Failed setting triangles. Some indices are referencing out of bounds vertices.");
                return false;
            }
        }
    }
    SetIndexData(subMesh, count, indices, topology, flags);
    SubMesh& sub = m_SubMeshes[size_t(subMesh)];
    if (flags & kWholeVertexRange)
    {
        // Saves the scan of the indices by claiming all vertices and the bounds of the whole mesh;
        // those bounds must already be current.
        sub.firstVertex = 0;
        sub.vertexCount = m_VertexData.GetVertexCount();
        sub.localAABB = m_LocalAABB;
    }
    else
    {
        UpdateSubMeshVertexRange(subMesh);
        if ((flags & kKeepSubMeshBounds) == 0)
        {
            RecalculateSubmeshBoundsInternal(subMesh);
            SendBoundsChanged();
        }
    }
    if ((flags & kInvalidateCollision) != 0)
        m_CollisionMesh.VertexDataHasChanged();
    SetChannelsDirty(0, true);
    return true;
}

// Resizes one sub-mesh's part of the shared index buffer, shifts the parts after it, and writes
// the new indices. It keeps the rule that each sub-mesh starts where the one before it ends. The
// caller must have checked the arguments.
void Mesh::SetIndexData(int subMesh, int count, const void* indices, GfxPrimitiveType topology, int flags)
{
    SubMesh& sub = m_SubMeshes[size_t(subMesh)];
    const size_t oldSize = m_IndexBuffer.size();
    // Bytes to add or remove, signed because an unsigned difference would wrap: 9 indices down to
    // 6 gives -6.
    const int64_t delta = 2 * (int64_t(count) - int64_t(sub.indexCount));
    if (delta > 0)
    {
        // End of the sub-mesh's old indices. With a start at byte 12 and 6 indices growing to 9,
        // this is 24: later data moves from 24 to 30 and bytes 24 to 29 are zeroed.
        const size_t at = size_t(sub.firstByte) + 2 * size_t(sub.indexCount);
        m_IndexBuffer.resize_uninitialized(oldSize + size_t(delta));
        uint8_t* bytes = m_IndexBuffer.data();
        std::memmove(bytes + at + size_t(delta), bytes + at, oldSize - at);
        std::memset(bytes + at, 0, size_t(delta));
    }
    else if (delta < 0)
    {
        const size_t removed = size_t(-delta);
        uint8_t* bytes = m_IndexBuffer.data();
        // Closes the gap before the buffer is cut, since cutting first would lose the end of the
        // data. With a start at byte 12 and 9 indices shrinking to 6, the data that follows moves
        // from 30 down to 24.
        std::memmove(bytes + sub.firstByte, bytes + sub.firstByte + removed, oldSize - sub.firstByte - removed);
        m_IndexBuffer.resize_uninitialized(oldSize - removed);
    }
    sub.indexCount = uint32_t(count);
    sub.topology = topology;
    // Each start depends on the start and count before it, so this runs upwards and after
    // indexCount is set.
    for (size_t j = size_t(subMesh) + 1; j < m_SubMeshes.size(); ++j)
        m_SubMeshes[j].firstByte = m_SubMeshes[j - 1].firstByte + 2 * m_SubMeshes[j - 1].indexCount;
    if ((flags & kReserveIndicesOnly) != 0 || count == 0)
        return;
    uint16_t* out = reinterpret_cast<uint16_t*>(m_IndexBuffer.data() + sub.firstByte);
    if (flags & kIndices16Bit)
        std::memcpy(out, indices, size_t(count) * 2);
    else
        for (int i = 0; i < count; ++i)
            out[i] = uint16_t(static_cast<const uint32_t*>(indices)[i]);
}

// Finds the span of vertices the sub-mesh uses: indices 4, 7, 5 give firstVertex 4 and vertexCount
// 4, so an unused vertex inside the span is counted too. The batching code passes this span to the
// device.
void Mesh::UpdateSubMeshVertexRange(int subMesh)
{
    SubMesh& sub = m_SubMeshes[size_t(subMesh)];
    const uint16_t* indices = GetSubMeshBuffer16(subMesh);
    if (sub.indexCount == 0 || indices == nullptr)
    {
        sub.firstVertex = sub.vertexCount = 0;
        return;
    }
    uint32_t lowest = 0xFFFF, highest = 0;
    MeshChannelWrites::IndexRange(indices, sub.indexCount, lowest, highest);
    sub.firstVertex = lowest;
    sub.vertexCount = highest - lowest + 1;
}

// ---- Bounds ------------------------------------------------------------------------------------

void Mesh::RecalculateBoundsInternal()
{
    // Recomputes the box of the mesh and those of its sub-meshes without telling the users;
    // callers send the change themselves. Positions not stored as floats are not read here and
    // give zero boxes.
    MinMax box;
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    StrideIterator<Vector3f> positions = ChannelOfFormat<Vector3f>(m_VertexData, kShaderChannelVertex, kChannelFormatFloat);
    if (positions.GetPointer() != nullptr)
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
            box.Add(positions[v]);
        // Blend shapes fully applied may reach past the base positions.
        for (const BlendShapeVertex& shape : m_Shapes.vertices)
            if (shape.index < vertexCount)
                box.Add(positions[shape.index] + shape.vertex);
    }
    m_LocalAABB = box.Get();
    for (size_t i = 0; i < m_SubMeshes.size(); ++i)
        RecalculateSubmeshBoundsInternal(int(i));
}

// Only vertices named by the indices count, and an index past the last vertex is skipped. A
// sub-mesh with no usable index gets a zero box.
void Mesh::RecalculateSubmeshBoundsInternal(int subMesh)
{
    SubMesh& sub = m_SubMeshes[size_t(subMesh)];
    MinMax box;
    const uint16_t* indices = GetSubMeshBuffer16(subMesh);
    StrideIterator<Vector3f> positions = ChannelOfFormat<Vector3f>(m_VertexData, kShaderChannelVertex, kChannelFormatFloat);
    if (indices != nullptr && positions.GetPointer() != nullptr)
        for (uint32_t i = 0; i < sub.indexCount; ++i)
            if (indices[i] < m_VertexData.GetVertexCount())
                box.Add(positions[indices[i]]);
    sub.localAABB = box.Get();
}

void Mesh::RecalculateBounds()
{
    RecalculateBoundsInternal();
    SendBoundsChanged();
}

// Sets the box of the whole mesh only. The sub-mesh boxes stay, and the next recalculation
// replaces the given box.
void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    SendBoundsChanged();
}

// ---- Clearing and copies -----------------------------------------------------------------------

void Mesh::Clear(bool keepVertexLayout)
{
    WaitOnRenderThreadUse();
    m_SubMeshes.assign(1, SubMesh());
    m_Shapes.Clear();
    m_IndexBuffer.clear();
    // Read before the layout may go, so that the removed channels can be reported as changed at
    // the end.
    const uint32_t channelsBefore = m_VertexData.GetChannelMask();
    if (m_VertexData.GetVertexCount() != 0)
    {
        if (keepVertexLayout)
            ResizeVertices(0, channelsBefore);
        else
        {
            VertexData empty;
            m_VertexData.swap(empty);
        }
    }
    m_Skin.clear();
    m_VertexColorsSwizzled = false;
    m_CachedSkin2.clear();
    m_CachedSkin1.clear();
    m_MaxBoneIndex = -1;
    SetChannelsDirty(channelsBefore, true);
}

// Makes this mesh a copy of the source with the matrix applied to its vertices. The two may differ
// in stream layout and stride, so each side is walked by its own description. MeshRenderer uses it
// for its non-uniformly scaled copies.
void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    const VertexData& from = source.m_VertexData;
    const uint32_t vertexCount = from.GetVertexCount();
    const uint32_t channels = from.GetChannelMask();
    ResizeVertices(vertexCount, channels);

    StrideIterator<Vector3f> inPositions = ChannelOfFormat<Vector3f>(from, kShaderChannelVertex, kChannelFormatFloat);
    StrideIterator<Vector3f> outPositions = ChannelOfFormat<Vector3f>(m_VertexData, kShaderChannelVertex, kChannelFormatFloat);
    if (inPositions.GetPointer() && outPositions.GetPointer())
        TransformPoints3x4(matrix, inPositions.GetPointer(), size_t(inPositions.GetStride()), outPositions.GetPointer(),
                           size_t(outPositions.GetStride()), int(vertexCount));

    // Under non-uniform scale a normal multiplied by the matrix itself would no longer stand at
    // right angles to the surface. With scale (2, 1, 1), a normal along (1, 1, 0) becomes (0.5, 1,
    // 0) before it is brought to unit length.
    Matrix3x3f normalMatrix(matrix);
    normalMatrix.InvertTranspose();
    StrideIterator<Vector3f> inNormals = ChannelOfFormat<Vector3f>(from, kShaderChannelNormal, kChannelFormatFloat);
    StrideIterator<Vector3f> outNormals = ChannelOfFormat<Vector3f>(m_VertexData, kShaderChannelNormal, kChannelFormatFloat);
    if (inNormals.GetPointer() && outNormals.GetPointer())
        for (uint32_t v = 0; v < vertexCount; ++v)
            outNormals[v] = TransformNormal(normalMatrix, inNormals[v]);
    StrideIterator<Vector4f> inTangents = ChannelOfFormat<Vector4f>(from, kShaderChannelTangent, kChannelFormatFloat);
    StrideIterator<Vector4f> outTangents = ChannelOfFormat<Vector4f>(m_VertexData, kShaderChannelTangent, kChannelFormatFloat);
    if (inTangents.GetPointer() && outTangents.GetPointer())
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            const Vector4f t = inTangents[v];
            const Vector3f xyz = TransformNormal(normalMatrix, Vector3f(t.x, t.y, t.z));
            outTangents[v] = Vector4f(xyz.x, xyz.y, xyz.z, t.w);
        }

    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_Skin = source.m_Skin;
    // Positions, normals and tangents are left out, or the copy would overwrite the transformed
    // values.
    const uint32_t copied = channels & ((1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1) | kColorBit);
    if (from.GetDataPtr() && m_VertexData.GetDataPtr())
        CopyChannels(vertexCount, copied, from.GetStreams(), from.GetChannels(), from.GetDataPtr(), m_VertexData.GetStreams(),
                     m_VertexData.GetChannels(), m_VertexData.GetDataPtr());
    m_VertexColorsSwizzled = source.m_VertexColorsSwizzled;
    m_LocalAABB = source.m_LocalAABB;
    SetChannelsDirty(channels, true);
    m_CachedSkin2.clear();
    m_CachedSkin1.clear();
    m_MaxBoneIndex = -1;
}

// Gives the owner a mesh of its own. A second call with the mesh returned by the first finds the
// owner's id on it and returns it again, so repeated use does not pile up copies.
Mesh* Mesh::GetInstantiatedMesh(Mesh* mesh, Object& owner)
{
    if (mesh != nullptr && mesh->m_InstantiatedForID == owner.GetInstanceID())
        return mesh;
    if (!IsWorldPlaying())
        ErrorStringObject("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. Please use MeshFilter.sharedMesh instead.",
                          owner.GetInstanceID());
    // Produce gives the mesh its one fresh instance id.
    auto makeMesh = []() { return static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked)); };
    if (mesh != nullptr && mesh->m_VertexData.GetDataPtr() != nullptr)
    {
        Mesh* copy = makeMesh();
        CopySerialized(*mesh, *copy);
        // Name and owner are set after CopySerialized so that the copied state cannot replace
        // them.
        copy->SetName(Append(mesh->GetName(), " Instance").c_str());
        copy->m_InstantiatedForID = owner.GetInstanceID();
        return copy;
    }
    // Without vertices in main memory no copy is made: a mesh passed in is itself taken over and
    // renamed for the owner, and null gives a new mesh.
    Mesh* target = mesh != nullptr ? mesh : makeMesh();
    target->SetName(owner.GetName());
    target->m_InstantiatedForID = owner.GetInstanceID();
    target->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return target;
}
