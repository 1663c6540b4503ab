// The mesh's bone weights with their one- and two-influence caches, and the read-back of
// triangles, indices, primitive counts and plain vertex arrays.
#include "Runtime/Filters/Mesh/LodMesh.h"

#include <cstring>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Utilities/LogAssert.h"

// Replaces all bone weights, or removes them when count is 0. Any other count must equal the
// vertex count: with 100 vertices, 99 or -1 logs an error and leaves m_Skin as it was.
bool Mesh::SetBoneWeights(const BoneInfluence* weights, int count)
{
    WaitOnRenderThreadUse();
    // Everything derived from the old weights goes first. The getters rebuild these lazily, so a
    // call rejected below costs a rebuild and nothing else.
    m_CachedSkin2.clear();
    m_CachedSkin1.clear();
    m_MaxBoneIndex = -1;
    m_MinBoneIndex = 0;
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    // The sign is tested before the cast, because a negative count would turn into a large
    // unsigned number.
    if (count != 0 && (count < 0 || uint32_t(count) != vertexCount))
    {
        ErrorString("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
        return false;
    }
    if (count != 0)
    {
        m_Skin.assign(weights, weights + count);
        NotifyObjectUsers(kDidModifyMesh);
    }
    else
        m_Skin.clear();
    // Adding or removing the weights switches between the default and the skinned streams; the
    // device buffer is refilled from the new layout at its next use.
    ResizeVertices(vertexCount, m_VertexData.GetChannelMask());
    m_VerticesDirty = true;
    SwizzleVertexColorsIfNeeded();
    return true;
}

// Scans all four indices of each influence, whatever their weights, and keeps the result until
// SetBoneWeights resets it. Indices 3, 0, 7 and 1 give 7; a mesh without weights gives 0.
int Mesh::GetMaxBoneIndex()
{
    // -1 means not computed yet. The scan starts from 0, so a computed maximum can never be
    // mistaken for it.
    if (m_MaxBoneIndex != -1)
        return m_MaxBoneIndex;
    int32_t largest = 0;
    // Starting from 0 means the minimum is either 0 or negative: indices 2 and 5 give 0, not 2. A
    // negative value therefore shows that some index is below the valid range.
    int32_t smallest = 0;
    for (const BoneInfluence& influence : m_Skin)
        for (int i = 0; i < 4; ++i)
        {
            largest = influence.boneIndex[i] > largest ? influence.boneIndex[i] : largest;
            smallest = influence.boneIndex[i] < smallest ? influence.boneIndex[i] : smallest;
        }
    m_MaxBoneIndex = largest;
    m_MinBoneIndex = smallest;
    return largest;
}

int Mesh::GetMinBoneIndex()
{
    // Called for its side effect: one scan fills both fields, and later calls return early.
    GetMaxBoneIndex();
    return m_MinBoneIndex;
}

// Returns weights in the record format for 4, 2 or 1 influences, or null without weights or for
// another number. The arrays belong to the mesh, and a later SetBoneWeights invalidates the
// pointer.
const void* Mesh::GetSkinInfluence(int influences)
{
    if (m_Skin.empty())
        return nullptr;
    switch (influences)
    {
        case 4:
            return m_Skin.data();
        case 2:
            // An empty cache stands for one not built yet, which works because m_Skin is known to
            // hold entries here.
            if (m_CachedSkin2.empty())
            {
                m_CachedSkin2.resize_uninitialized(m_Skin.size());
                for (size_t v = 0; v < m_Skin.size(); ++v)
                {
                    const BoneInfluence& in = m_Skin[v];
                    BoneInfluence2& out = m_CachedSkin2[v];
                    // The first two influences are kept as stored, without sorting, and rescaled
                    // to sum to 1. Weights 0.5, 0.3, 0.1 and 0.1 give a sum of 0.8 and become
                    // 0.625 and 0.375; unscaled, the blended matrix would shrink the vertex
                    // towards the origin.
                    const float sum = in.weight[0] + in.weight[1];
                    // Both kept weights zero: the first bone takes the vertex whole.
                    if (sum == 0.0f)
                    {
                        out.weight[0] = 1.0f;
                        out.weight[1] = 0.0f;
                    }
                    else
                    {
                        const float scale = 1.0f / sum;
                        out.weight[0] = in.weight[0] * scale;
                        out.weight[1] = in.weight[1] * scale;
                    }
                    out.boneIndex[0] = in.boneIndex[0];
                    out.boneIndex[1] = in.boneIndex[1];
                }
            }
            return m_CachedSkin2.data();
        case 1:
            if (m_CachedSkin1.empty())
            {
                // One influence needs no weight, so the record is just the first bone's index.
                m_CachedSkin1.resize_uninitialized(m_Skin.size());
                for (size_t v = 0; v < m_Skin.size(); ++v)
                    m_CachedSkin1[v] = m_Skin[v].boneIndex[0];
            }
            return m_CachedSkin1.data();
        default:
            return nullptr;
    }
}

// ---- Read-back ---------------------------------------------------------------------------------

void Mesh::GetTriangles(dynamic_array<uint32_t>& out) const
{
    // AppendTriangles only adds to the array, so it is emptied once here. A sub-mesh of lines or
    // points logs an error and adds nothing, while the others still follow in order.
    out.clear();
    for (int i = 0; i < GetSubMeshCount(); ++i)
        AppendTriangles(out, i);
}

void Mesh::QuadsToTriangles(const uint16_t* indices, int count, dynamic_array<uint32_t>& out)
{
    // Only whole groups of four make triangles.
    for (int i = 0; i + 4 <= count; i += 4)
    {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2], d = indices[i + 3];
        // Both triangles share the diagonal a-c and keep the quad's winding. Ten indices give two
        // quads, so twelve output indices, and the last two are ignored.
        const uint32_t two[6] = {a, b, c, a, c, d};
        for (uint32_t index : two)
            out.push_back(index);
    }
}

void Mesh::AppendTriangles(dynamic_array<uint32_t>& out, int subMesh) const
{
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& sub = m_SubMeshes[size_t(subMesh)];
    // Relies on the enum placing the line and point topologies after triangles, strips and quads.
    if (sub.topology >= kPrimitiveLines)
    {
        ErrorString("Failed getting triangles. Submesh topology is lines or points.");
        return;
    }
    // Indices take two bytes each. The sum is made in 64 bits so that a large firstByte or
    // indexCount cannot wrap and pass the test; a range beyond the buffer adds nothing and logs
    // nothing.
    if (uint64_t(sub.firstByte) + 2 * uint64_t(sub.indexCount) > m_IndexBuffer.size() || sub.indexCount == 0)
        return;
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + sub.firstByte);
    const int count = int(sub.indexCount);
    switch (sub.topology)
    {
        case kPrimitiveTriangles:
            for (int i = 0; i < count; ++i)
                out.push_back(indices[i]);
            break;
        case kPrimitiveTriangleStripDeprecated:
            Destripify(indices, count, out);
            break;
        case kPrimitiveQuads:
            QuadsToTriangles(indices, count, out);
            break;
    }
}

// Gives the indices in the sub-mesh's own topology, with strips and quads left unconverted. The
// array is cleared before the checks, so it is empty after any failure.
void Mesh::GetIndices(dynamic_array<uint32_t>& out, int subMesh) const
{
    out.clear();
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorString("Failed getting indices. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& sub = m_SubMeshes[size_t(subMesh)];
    if (uint64_t(sub.firstByte) + 2 * uint64_t(sub.indexCount) > m_IndexBuffer.size())
        return;
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + sub.firstByte);
    out.resize_uninitialized(sub.indexCount);
    for (uint32_t i = 0; i < sub.indexCount; ++i)
        out[i] = indices[i];
}

// Counts from index counts alone: a strip of 6 indices counts as 4 triangles, degenerate ones
// included, and 10 quad indices count as 4 triangles.
int Mesh::GetPrimitiveCount() const
{
    int64_t total = 0;
    for (const SubMesh& sub : m_SubMeshes)
    {
        const int64_t count = sub.indexCount;
        switch (sub.topology)
        {
            case kPrimitiveTriangles: total += count / 3; break;
            // Fewer than three (two) indices make no strip primitive rather than a negative count.
            case kPrimitiveTriangleStripDeprecated: total += count > 2 ? count - 2 : 0; break;
            case kPrimitiveQuads: total += (count / 4) * 2; break;
            case kPrimitiveLines: total += count / 2; break;
            case kPrimitiveLineStrip: total += count > 1 ? count - 1 : 0; break;
            case kPrimitivePoints: total += count; break;
            default: break;
        }
    }
    return int(total);
}

// The caller provides room for the mesh's full vertex count. If the stream pointer is null, the
// loop ends before its first write and the array keeps its contents.
void Mesh::ExtractVertexArray(Vector3f* out) const
{
    StrideIterator<Vector3f> in = m_VertexData.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    for (uint32_t v = 0; v < m_VertexData.GetVertexCount() && in.GetPointer(); ++v)
        out[v] = in[v];
}

void Mesh::ExtractColorArray(ColorRGBA32* out) const
{
    // This platform's devices keep colours in the stored order: no conversion either way.
    StrideIterator<ColorRGBA32> in = m_VertexData.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    for (uint32_t v = 0; v < m_VertexData.GetVertexCount() && in.GetPointer(); ++v)
        out[v] = in[v];
}

void Mesh::ExtractColorArrayConverting(ColorRGBAf* out) const
{
    StrideIterator<ColorRGBA32> in = m_VertexData.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    for (uint32_t v = 0; v < m_VertexData.GetVertexCount() && in.GetPointer(); ++v)
    {
        const ColorRGBA32 c = in[v];
        // Maps bytes to the range 0 to 1: 255 becomes 1.0 and 51 becomes 0.2.
        out[v] = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
}

void Mesh::ExtractUvArray(int set, Vector2f* out) const
{
    // The set is added to the first texture channel below, so only 0 and 1 are let through;
    // another value leaves the output untouched.
    if (set != 0 && set != 1)
        return;
    StrideIterator<Vector2f> in = m_VertexData.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0 + set);
    for (uint32_t v = 0; v < m_VertexData.GetVertexCount() && in.GetPointer(); ++v)
        out[v] = in[v];
}
