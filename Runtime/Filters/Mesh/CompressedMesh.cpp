// Packing a mesh into its compressed stored form and rebuilding it on load. Packed meshes come
// from files: every count, size and unpacked index is checked before the mesh is touched.
#include "Runtime/Filters/Mesh/CompressedMesh.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Bits per stored component for one compression level. Tangents have no entry of their own:
// Compress packs them with the normals' count.
struct LevelBits
{
    int positions;
    int uv;
    int normals;
};

// Higher levels store fewer bits: a position component takes 20 at level 1 and 10 at level 3. A
// level outside 1 to 3 gives zeros rather than an error.
LevelBits BitsForLevel(int level)
{
    switch (level)
    {
        case 1: return {20, 16, 8};
        case 2: return {16, 10, 8};
        case 3: return {10, 8, 6};
        default: return {0, 0, 0};
    }
}

// Stored weights are 31sts of one.
const uint32_t kWeightSteps = 31;
// 16-bit indices reach no further.
const uint64_t kMaxVertexCount = 65536;

// x and y of each direction, and the signs the unpacking needs for z (and w).
template<class T>
void SplitDirections(StrideIterator<T> in, uint32_t count, bool withW, PackedFloatVector& xy, PackedIntVector& signs, int bits)
{
    // Both arrays are filled for every vertex before packing. Signs take one slot per vertex, or
    // two with w, and the readers in Decompress rely on that exact count.
    dynamic_array<float> values(size_t(count) * 2, kMemTempAlloc);
    dynamic_array<uint32_t> signValues(size_t(count) * (withW ? 2 : 1), kMemTempAlloc);
    for (uint32_t v = 0; v < count; ++v)
    {
        // The element is read as raw floats, so T needs at least three of them, four with w.
        // Compress guarantees float channels by converting the vertex data first.
        const float* d = reinterpret_cast<const float*>(&in[v]);
        values[2 * v] = d[0];
        values[2 * v + 1] = d[1];
        // The z and w signs of one vertex sit side by side: vertex 5 uses slots 10 and 11. Zero
        // counts as not positive, so a w of 0 comes back as -1.
        if (withW)
        {
            signValues[2 * v] = d[2] > 0.0f ? 1 : 0;
            signValues[2 * v + 1] = d[3] > 0.0f ? 1 : 0;
        }
        else
            signValues[v] = d[2] > 0.0f ? 1 : 0;
    }
    xy.PackFloats(values.data(), 2, 8, int(count), bits, false);
    signs.PackInts(signValues.data(), int(signValues.size()));
}

// z from x and y of a unit direction; an over-long (x, y) is normalised with z = 0.
void RebuildDirection(float& x, float& y, float& z, bool positive)
{
    // With x = 0.6 and y = 0, zz is 0.64 and z becomes 0.8, or -0.8 when the sign says so. Reduced
    // precision can push (x, y) past unit length, making zz negative, and the square root of that
    // would be NaN.
    const float zz = 1.0f - x * x - y * y;
    if (zz >= 0.0f)
        z = std::sqrt(zz);
    else
    {
        // Reaching here with ordinary numbers means x * x + y * y is above 1, so the division
        // cannot be by zero. For example (0.9, 0.6) has length about 1.08 and becomes roughly
        // (0.83, 0.55, 0).
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
        z = 0.0f;
    }
    if (!positive)
        z = -z;
}

// Writes a variable number of entries per vertex with no count stored: the reader knows a vertex
// is finished when its weights reach 31 or three have been read. At 0.4, 0.3, 0.2, 0.1 the weights
// stored are 12, 9 and 6, with four bone indices; the fourth weight is implied as 31 - 27 = 4.
// UnpackWeights mirrors these rules, so the two must change together.
void PackWeights(const dynamic_array<BoneInfluence>& skin, PackedIntVector& weightsOut, PackedIntVector& bonesOut)
{
    dynamic_array<uint32_t> weights(kMemTempAlloc);
    dynamic_array<uint32_t> bones(kMemTempAlloc);
    for (const BoneInfluence& influence : skin)
    {
        // The highest slot with a weight, not the number of weights: a zero between two used slots
        // is still written, so later influences keep their slots.
        int last = 0;
        for (int i = 1; i < 4; ++i)
            if (influence.weight[i] != 0.0f)
                last = i;
        uint32_t sum = 0;
        for (int i = 0; i <= (last < 2 ? last : 2); ++i)
        {
            // Truncating keeps the sum from passing 31 when the weights add up to one. Rounding
            // would turn 0.5 and 0.5 into 16 + 16 = 32.
            const uint32_t w = uint32_t(influence.weight[i] * float(kWeightSteps));
            weights.push_back(w);
            bones.push_back(uint32_t(influence.boneIndex[i]));
            sum += w;
            // At 31 the reader stops too, so anything written after this point would be taken for
            // the next vertex's data.
            if (sum > kWeightSteps - 1)
                break;
        }
        // Truncation left the sum short. With a fourth influence only its bone index is stored and
        // the reader gives it the remainder. Otherwise the last stored weight absorbs it: 0.5,
        // 0.3, 0.2 gives 15, 9, 6, and the 6 becomes 7. A vertex whose weights are all zero ends
        // up with full weight on its first bone.
        if (sum <= kWeightSteps - 1)
        {
            if (last == 3)
                bones.push_back(uint32_t(influence.boneIndex[3]));
            else
                weights.back() += kWeightSteps - sum;
        }
    }
    weightsOut.PackInts(weights.data(), int(weights.size()));
    bonesOut.PackInts(bones.data(), int(bones.size()));
}

// Reads the weights back; false when the two arrays run short, hold items left over, or name a
// bone index an int32 cannot hold.
bool UnpackWeights(const PackedIntVector& weightsIn, const PackedIntVector& bonesIn, uint32_t vertexCount,
                   dynamic_array<BoneInfluence>& skin, std::string& problem)
{
    // The item counts size these arrays directly, so CheckCounts must have bounded them by the
    // vertex count first.
    dynamic_array<uint32_t> weights(size_t(weightsIn.m_NumItems), kMemTempAlloc);
    dynamic_array<uint32_t> bones(size_t(bonesIn.m_NumItems), kMemTempAlloc);
    weightsIn.UnpackInts(weights.data());
    bonesIn.UnpackInts(bones.data());
    // Separate cursors, because a vertex with a fourth influence uses one more bone index than
    // weights.
    size_t w = 0, b = 0;
    skin.resize_uninitialized(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        BoneInfluence& influence = skin[v];
        // Slots the vertex does not use must read as weight 0 and bone 0, and the resize left them
        // uninitialised.
        std::memset(&influence, 0, sizeof(influence));
        // 64 bits wide, since stored weights may be up to 32 bits each and three of them could
        // wrap a 32-bit sum back below 31.
        uint64_t sum = 0;
        int slot = 0;
        // Same stopping rule as the writer: 15, 9, 7 ends at 31 after three slots, while a single
        // 31 ends after one.
        for (; slot < 3 && sum < kWeightSteps; ++slot)
        {
            // Tested before each read, since a damaged weight can make a vertex consume more
            // entries than were written for it. On failure the array stays partly filled, which is
            // harmless to the mesh because Decompress passes a local one.
            if (w == weights.size() || b == bones.size())
            {
                problem = Format("its packed bone weights end at vertex %u of %u", v, vertexCount);
                return false;
            }
            influence.weight[slot] = float(double(weights[w]) / double(kWeightSteps));
            influence.boneIndex[slot] = int32_t(bones[b]);
            sum += weights[w++];
            if (bones[b++] > uint32_t(std::numeric_limits<int32_t>::max()))
            {
                problem = Format("vertex %u has the bone index %u", v, bones[b - 1]);
                return false;
            }
        }
        // Three weights were read and fall short of 31, so a fourth bone index follows without a
        // weight. After 12, 9 and 6 it receives 4/31, about 0.13.
        if (sum < kWeightSteps)
        {
            if (b == bones.size())
            {
                problem = Format("its packed bone indices end at vertex %u of %u", v, vertexCount);
                return false;
            }
            if (bones[b] > uint32_t(std::numeric_limits<int32_t>::max()))
            {
                problem = Format("vertex %u has the bone index %u", v, bones[b]);
                return false;
            }
            influence.weight[3] = float(double(kWeightSteps - sum) / double(kWeightSteps));
            influence.boneIndex[3] = int32_t(bones[b++]);
        }
    }
    // Leftover entries mean the vertices were split at the wrong places, so the weights already
    // read cannot be relied on either.
    if (w != weights.size() || b != bones.size())
    {
        problem = Format("its packed bone weights hold %u weights and %u bone indices, more than %u vertices use",
                         weightsIn.m_NumItems, bonesIn.m_NumItems, vertexCount);
        return false;
    }
    return true;
}

// The byte count of each packed vector matches its item count and bit size (at most 32).
bool CheckConsistency(const CompressedMesh& packed, std::string& problem)
{
    struct Named
    {
        const char* name;
        bool consistent;
        uint32_t items;
        size_t bytes;
        int bits;
    };
    // One row per packed vector, the name serving only the message. A vector added to
    // CompressedMesh needs a row here, or Decompress would unpack it without its size having been
    // compared with its data.
    const Named all[] = {
        {"positions", packed.m_Vertices.IsConsistent(), packed.m_Vertices.m_NumItems, packed.m_Vertices.m_Data.size(), packed.m_Vertices.m_BitSize},
        {"texture coordinates", packed.m_UV.IsConsistent(), packed.m_UV.m_NumItems, packed.m_UV.m_Data.size(), packed.m_UV.m_BitSize},
        {"bind poses", packed.m_BindPoses.IsConsistent(), packed.m_BindPoses.m_NumItems, packed.m_BindPoses.m_Data.size(), packed.m_BindPoses.m_BitSize},
        {"normals", packed.m_Normals.IsConsistent(), packed.m_Normals.m_NumItems, packed.m_Normals.m_Data.size(), packed.m_Normals.m_BitSize},
        {"tangents", packed.m_Tangents.IsConsistent(), packed.m_Tangents.m_NumItems, packed.m_Tangents.m_Data.size(), packed.m_Tangents.m_BitSize},
        {"weights", packed.m_Weights.IsConsistent(), packed.m_Weights.m_NumItems, packed.m_Weights.m_Data.size(), packed.m_Weights.m_BitSize},
        {"normal signs", packed.m_NormalSigns.IsConsistent(), packed.m_NormalSigns.m_NumItems, packed.m_NormalSigns.m_Data.size(), packed.m_NormalSigns.m_BitSize},
        {"tangent signs", packed.m_TangentSigns.IsConsistent(), packed.m_TangentSigns.m_NumItems, packed.m_TangentSigns.m_Data.size(), packed.m_TangentSigns.m_BitSize},
        {"bone indices", packed.m_BoneIndices.IsConsistent(), packed.m_BoneIndices.m_NumItems, packed.m_BoneIndices.m_Data.size(), packed.m_BoneIndices.m_BitSize},
        {"indices", packed.m_Triangles.IsConsistent(), packed.m_Triangles.m_NumItems, packed.m_Triangles.m_Data.size(), packed.m_Triangles.m_BitSize},
        {"colors", packed.m_Colors.IsConsistent(), packed.m_Colors.m_NumItems, packed.m_Colors.m_Data.size(), packed.m_Colors.m_BitSize},
    };
    for (const Named& vector : all)
        if (!vector.consistent)
        {
            problem = Format("its packed %s hold %zu bytes for %u items of %d bits", vector.name, vector.bytes, vector.items, vector.bits);
            return false;
        }
    return true;
}

// Item counts that fit a mesh of n vertices, each bounded before anything is sized by it: a vector
// of 0 bits holds no data however many items it claims.
bool CheckCounts(const CompressedMesh& packed, const Mesh& mesh, std::string& problem)
{
    // The vertex count is not stored: it is the position count divided by three, and the other
    // limits follow from it.
    const uint64_t positions = packed.m_Vertices.m_NumItems;
    if (positions % 3 != 0 || positions / 3 > kMaxVertexCount)
    {
        problem = Format("its %llu packed position values are not 3 per vertex for at most %llu vertices",
                         (unsigned long long)positions, (unsigned long long)kMaxVertexCount);
        return false;
    }
    const uint64_t n = positions / 3;
    // Signs are required exactly when their directions are present. Decompress unpacks them into
    // arrays of n and 2 * n entries, so a larger count would write past the end.
    const uint64_t normalSigns = packed.m_Normals.m_NumItems != 0 ? n : 0;
    const uint64_t tangentSigns = packed.m_Tangents.m_NumItems != 0 ? 2 * n : 0;
    struct Expected
    {
        const char* name;
        uint64_t items;
        // The accepted counts; rows with fewer than three choices repeat one.
        uint64_t allowed[3];
    };
    // For 100 vertices, texture coordinates may number 0, 200 (one set) or 400 (two sets), and 300
    // is refused. With no vertices, only 0 passes in each row.
    const Expected all[] = {
        {"normal", packed.m_Normals.m_NumItems, {0, 2 * n, 2 * n}},
        {"normal sign", packed.m_NormalSigns.m_NumItems, {normalSigns, normalSigns, normalSigns}},
        {"tangent", packed.m_Tangents.m_NumItems, {0, 2 * n, 2 * n}},
        {"tangent sign", packed.m_TangentSigns.m_NumItems, {tangentSigns, tangentSigns, tangentSigns}},
        {"texture coordinate", packed.m_UV.m_NumItems, {0, 2 * n, 4 * n}},
        {"color", packed.m_Colors.m_NumItems, {0, n, n}},
    };
    for (const Expected& e : all)
    {
        if (e.items == e.allowed[0] || e.items == e.allowed[1] || e.items == e.allowed[2])
            continue;
        problem = Format("it has %llu packed %s values for %llu vertices", (unsigned long long)e.items, e.name, (unsigned long long)n);
        return false;
    }
    if (packed.m_BindPoses.m_NumItems % 16 != 0)
    {
        problem = Format("its %u packed bind-pose values are not 16 per matrix", packed.m_BindPoses.m_NumItems);
        return false;
    }
    // Packing gives floats at least one bit: bind poses of 0 bits are not a packed form.
    if (packed.m_BindPoses.m_NumItems != 0 && packed.m_BindPoses.m_BitSize == 0)
    {
        problem = Format("its %u packed bind-pose values have 0 bits and no data", packed.m_BindPoses.m_NumItems);
        return false;
    }
    // The per-vertex limit below would refuse this as well; testing it separately gives a clearer
    // message.
    if ((packed.m_Weights.m_NumItems != 0 || packed.m_BoneIndices.m_NumItems != 0) && n == 0)
    {
        problem = "it has packed bone weights but no vertices";
        return false;
    }
    // A vertex stores at most three weights and four bone indices.
    if (packed.m_Weights.m_NumItems > 3 * n || packed.m_BoneIndices.m_NumItems > 4 * n)
    {
        problem = Format("its packed bone weights hold %u weights and %u bone indices, more than %u vertices use", packed.m_Weights.m_NumItems,
                         packed.m_BoneIndices.m_NumItems, uint32_t(n));
        return false;
    }
    // Indices of 0 bits (all 0) are bounded by no data: by the sub-meshes they make up instead.
    if (packed.m_Triangles.m_BitSize == 0 && packed.m_Triangles.m_NumItems != 0)
    {
        // The furthest index that a sub-mesh reaches, which means the mesh must already have its
        // sub-meshes when it is decompressed. Without them this stays 0 and 0-bit indices are
        // refused.
        uint64_t used = 0;
        for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
        {
            const SubMesh& sub = mesh.GetSubMesh(i);
            // firstByte counts bytes and each index takes two: a sub-mesh at byte 600 with 300
            // indices ends at index 600. The 64-bit arithmetic keeps large file values from
            // wrapping.
            const uint64_t end = (uint64_t(sub.firstByte) + 2 * uint64_t(sub.indexCount)) / 2;
            used = end > used ? end : used;
        }
        if (packed.m_Triangles.m_NumItems > used)
        {
            problem = Format("its %u packed indices of 0 bits reach past the %llu its sub-meshes use", packed.m_Triangles.m_NumItems,
                             (unsigned long long)used);
            return false;
        }
    }
    if (uint64_t(packed.m_Triangles.m_NumItems) * 2 > std::numeric_limits<uint32_t>::max())
    {
        problem = Format("its %u packed indices do not fit a 32-bit byte count", packed.m_Triangles.m_NumItems);
        return false;
    }
    return true;
}
} // namespace

// Packs only the channels the mesh has. A vector whose channel is absent is not cleared, so this
// expects a freshly built CompressedMesh.
void CompressedMesh::Compress(const Mesh& mesh, int level)
{
    const LevelBits bits = BitsForLevel(level);
    const VertexData* source = &mesh.GetVertexData();
    const uint32_t n = source->GetVertexCount();
    // Halves and bytes are read as floats.
    VertexData converted;
    // Conversion works on a local copy, leaving the mesh unchanged. The copy is declared outside
    // this block because source points to it for the rest of the function.
    if (!source->ConformsToChannelsLayout(kVertexChannelsDefault))
    {
        converted = *source;
        converted.Resize(n, source->GetChannelMask(), kVertexStreamsDefault, kVertexChannelsDefault);
        source = &converted;
    }

    if (StrideIterator<Vector3f> positions = source->MakeStrideIterator<Vector3f>(kShaderChannelVertex); positions.GetPointer())
        m_Vertices.PackFloats(&positions->x, 3, positions.GetStride(), int(n), bits.positions, false);

    // The buffer is held as bytes, two per index, hence the halved count.
    const dynamic_array<uint8_t>& indices = mesh.GetIndexBuffer();
    m_Triangles.PackInts(reinterpret_cast<const uint16_t*>(indices.data()), int(indices.size() / 2));

    StrideIterator<Vector2f> uv0 = source->MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
    StrideIterator<Vector2f> uv1 = source->MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1);
    if (uv0.GetPointer() && uv1.GetPointer())
    {
        // The two sets are stored one after the other, not interleaved, so Decompress can unpack
        // each as one range. For 100 vertices, UV1 starts at float 200 of 400.
        dynamic_array<Vector2f> both(size_t(n) * 2, kMemTempAlloc);
        for (uint32_t v = 0; v < n; ++v)
        {
            both[v] = uv0[v];
            both[n + v] = uv1[v];
        }
        m_UV.PackFloats(&both[0].x, 2, 8, int(n) * 2, bits.uv, true);
    }
    else if (uv0.GetPointer())
        m_UV.PackFloats(&uv0->x, 2, uv0.GetStride(), int(n), bits.uv, true);
    else if (uv1.GetPointer())
        ErrorStringObject("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped.",
                          mesh.GetInstanceID());

    if (StrideIterator<Vector3f> normals = source->MakeStrideIterator<Vector3f>(kShaderChannelNormal); normals.GetPointer())
        SplitDirections(normals, n, false, m_Normals, m_NormalSigns, bits.normals);
    if (StrideIterator<Vector4f> tangents = source->MakeStrideIterator<Vector4f>(kShaderChannelTangent); tangents.GetPointer())
        SplitDirections(tangents, n, true, m_Tangents, m_TangentSigns, bits.normals);

    if (StrideIterator<uint32_t> colors = source->MakeStrideIterator<uint32_t>(kShaderChannelColor); colors.GetPointer())
    {
        // Gathers the colors from the interleaved vertices into the contiguous array that PackInts
        // is given; each color is packed as one 32-bit integer.
        dynamic_array<uint32_t> values(size_t(n), kMemTempAlloc);
        for (uint32_t v = 0; v < n; ++v)
            values[v] = colors[v];
        m_Colors.PackInts(values.data(), int(n));
    }

    if (!mesh.GetSkin().empty())
        PackWeights(mesh.GetSkin(), m_Weights, m_BoneIndices);
}

// All validation comes first, so a false return leaves the mesh as it was, with the reason in
// problem. New checks belong before the first write to the mesh.
bool CompressedMesh::Decompress(Mesh& mesh, std::string& problem) const
{
    if (!CheckConsistency(*this, problem) || !CheckCounts(*this, mesh, problem))
        return false;
    const uint32_t n = m_Vertices.m_NumItems / 3;

    dynamic_array<uint16_t> indices(size_t(m_Triangles.m_NumItems), kMemTempAlloc);
    {
        // Unpacked at 32 bits so the range test sees the full value: narrowed first, 65537 would
        // pass as index 1. Since n is at most 65536, each index below it fits 16 bits.
        dynamic_array<uint32_t> wide(size_t(m_Triangles.m_NumItems), kMemTempAlloc);
        m_Triangles.UnpackInts(wide.data());
        for (size_t i = 0; i < wide.size(); ++i)
        {
            if (wide[i] >= n)
            {
                problem = Format("its unpacked index %u at position %zu is not below the vertex count %u", wide[i], i, n);
                return false;
            }
            indices[i] = uint16_t(wide[i]);
        }
    }
    // Created with the mesh's own memory label because it is swapped into the mesh below. If
    // nothing was packed it stays empty, and the swap then clears the mesh's skin.
    dynamic_array<BoneInfluence> skin(mesh.m_Skin.get_memory_label());
    if (m_Weights.m_NumItems != 0 || m_BoneIndices.m_NumItems != 0)
        if (!UnpackWeights(m_Weights, m_BoneIndices, n, skin, problem))
            return false;

    // Everything is checked: the mesh changes from here on.
    mesh.m_IndexBuffer.resize_uninitialized(indices.size() * 2);
    if (!indices.empty())
        std::memcpy(mesh.m_IndexBuffer.data(), indices.data(), indices.size() * 2);
    mesh.m_Skin.swap(skin);
    // Without packed bind poses the mesh keeps those it has; Compress packs none.
    if (m_BindPoses.m_NumItems != 0)
    {
        mesh.m_BindPose.resize_uninitialized(m_BindPoses.m_NumItems / 16);
        m_BindPoses.UnpackFloats(mesh.m_BindPose[0].GetPtr(), 16, 64);
    }

    uint32_t channels = 0;
    channels |= m_Vertices.m_NumItems ? 1u << kShaderChannelVertex : 0;
    channels |= m_Normals.m_NumItems ? 1u << kShaderChannelNormal : 0;
    channels |= m_UV.m_NumItems ? 1u << kShaderChannelTexCoord0 : 0;
    // A count of 4 * n means two sets. The test for n is needed because with no vertices 0 equals
    // 4 * n, which would add the channel to an empty mesh.
    channels |= m_UV.m_NumItems == 4 * n && n != 0 ? 1u << kShaderChannelTexCoord1 : 0;
    channels |= m_Tangents.m_NumItems ? 1u << kShaderChannelTangent : 0;
    channels |= m_Colors.m_NumItems ? 1u << kShaderChannelColor : 0;
    {
        // Drops the old vertices before resizing, so that none of their contents or layout carries
        // over; they are freed at the end of this block.
        VertexData empty;
        mesh.m_VertexData.swap(empty);
    }
    // Float channels, whatever the stream compression: the unpacked values are floats.
    mesh.ResizeVertices(n, channels, mesh.GetStreamsLayout(), kVertexChannelsDefault);
    // Channel pointers are taken only after the resize, which sets up the storage they point into.
    // The reference is const, yet the iterators made from it write to the mesh.
    const VertexData& data = mesh.m_VertexData;

    if (StrideIterator<Vector3f> positions = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex); positions.GetPointer())
        m_Vertices.UnpackFloats(&positions->x, 3, positions.GetStride());
    if (StrideIterator<Vector2f> uv0 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0); uv0.GetPointer())
        m_UV.UnpackFloats(&uv0->x, 2, uv0.GetStride(), 0, int(n));
    if (StrideIterator<Vector2f> uv1 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1); uv1.GetPointer())
        m_UV.UnpackFloats(&uv1->x, 2, uv1.GetStride(), int(2 * n), int(n));

    if (StrideIterator<Vector3f> normals = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal); normals.GetPointer())
    {
        // The signs are unpacked separately, then x and y go straight into the vertices, two
        // floats per stride. Until RebuildDirection runs, z holds no meaningful value.
        dynamic_array<uint32_t> signs(size_t(n), kMemTempAlloc);
        m_NormalSigns.UnpackInts(signs.data());
        m_Normals.UnpackFloats(&normals->x, 2, normals.GetStride());
        for (uint32_t v = 0; v < n; ++v)
            RebuildDirection(normals[v].x, normals[v].y, normals[v].z, signs[v] != 0);
    }
    if (StrideIterator<Vector4f> tangents = data.MakeStrideIterator<Vector4f>(kShaderChannelTangent); tangents.GetPointer())
    {
        dynamic_array<uint32_t> signs(size_t(n) * 2, kMemTempAlloc);
        m_TangentSigns.UnpackInts(signs.data());
        m_Tangents.UnpackFloats(&tangents->x, 2, tangents.GetStride());
        for (uint32_t v = 0; v < n; ++v)
        {
            // Slot 2 * v holds the sign of z and 2 * v + 1 that of w, as SplitDirections wrote
            // them. Only the sign of w was stored, so it returns as exactly 1 or -1.
            Vector4f& t = tangents[v];
            RebuildDirection(t.x, t.y, t.z, signs[2 * v] != 0);
            t.w = signs[2 * v + 1] != 0 ? 1.0f : -1.0f;
        }
    }
    if (StrideIterator<uint32_t> colors = data.MakeStrideIterator<uint32_t>(kShaderChannelColor); colors.GetPointer())
    {
        dynamic_array<uint32_t> values(size_t(n), kMemTempAlloc);
        m_Colors.UnpackInts(values.data());
        for (uint32_t v = 0; v < n; ++v)
            colors[v] = values[v];
    }
    return true;
}
