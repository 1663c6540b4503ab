// Batch outputs: the sorted runs of a canvas's records baked into meshes of fewer than 65536
// vertices, one sub-mesh per run, with the material and "_MainTex" block each sub-mesh draws with.

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/IntermediateUsers.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/UI/Batching.h"
#include "Runtime/UI/UIVertex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace UI
{
namespace
{
// Indices are 16-bit, so 65535 vertices give a highest index of 65534, which still fits.
const int kMaxBatchVertices = 65535;
const int kBatchedMeshHideFlags = 13;
// All channels sit interleaved in stream 0, which is what lets WriteGeometry fill the vertex data
// as one array of UIVertex.
const VertexStreamsLayout kOneStream = {{kShaderChannelsAll, 0, 0, 0}};

// Quads a record contributes: trailing vertices that make no whole quad are not indexed.
int RecordQuads(const UIInstruction& record)
{
    // A record of 10 vertices gives 2 quads; its last 2 vertices are still baked and take up room,
    // so the next record starts after them.
    return record.vertices != nullptr ? std::max(record.vertexCount, 0) / 4 : 0;
}

// Summed per record because leftovers don't combine: two records of 6 vertices give 1 + 1 = 2
// quads, while 12 / 4 would give 3. WriteGeometry reserves indices by this sum and must write
// exactly as many.
int RunQuads(const BatchInstructions& run)
{
    int quads = 0;
    for (int r = 0; r < run.count; ++r)
        quads += RecordQuads(run.first[r]);
    return quads;
}

// Clamped at 0, 255 above 1, else floor(c * 255 + 0.5): truncation is the floor of a positive value.
uint8_t ToByte(float c)
{
    // The negated test also catches NaN, since every comparison with it is false.
    if (!(c > 0.0F))
        return 0;
    if (c > 1.0F)
        return 255;
    return uint8_t(int(c * 255.0F + 0.5F));
}

// A vertex colour byte as a float (byte / 255), converted to linear space in the linear table: the
// same values as computing them per vertex.
struct ChannelTables
{
    float gamma[256];
    float linear[256];
    ChannelTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            gamma[i] = float(i) / 255.0F;
            linear[i] = ConvertGammaToLinear(gamma[i]);
        }
    }
};

const ChannelTables& Tables()
{
    // Built once, on the first call. With 256 entries, any colour byte is a valid index.
    static const ChannelTables tables;
    return tables;
}

// Bakes one record's vertices; returns the next free vertex.
template<bool Linear>
UIVertex* BakeRecord(const UIInstruction& record, const ColorRGBAf& tint, UIVertex* out, MinMaxAABB& bounds)
{
    ColorRGBAf color(record.color[0], record.color[1], record.color[2], record.color[3]);
    if (Linear)
        color = GammaToLinearSpace(color);
    // Alphas multiply: vertex 255, record 0.5, inherited 0.5 and canvas 1 give 0.25, stored as
    // int(63.75 + 0.5) = 64.
    const ColorRGBAf combined(tint.r * color.r, tint.g * color.g, tint.b * color.b, tint.a * color.a * record.inheritedAlpha);

    const Matrix4x4f& transform = record.transform;
    Matrix3x3f normalMatrix(transform);
    // Dividing by the first column's length removes a uniform scale, so normals and tangents keep
    // their length. If the axes are scaled differently, the others keep their ratio to the first.
    // A nearly zero column is left undivided to avoid dividing by zero.
    const float scale = Magnitude(normalMatrix.GetColumn(0));
    if (scale > 1e-6F)
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                normalMatrix.Get(row, column) /= scale;

    const float* rgb = Linear ? Tables().linear : Tables().gamma;
    // Alpha is not a colour and stays byte / 255 in both colour spaces.
    const float* alpha = Tables().gamma;
    const UIVertex* in = record.vertices;
    for (int v = 0; v < record.vertexCount; ++v, ++out)
    {
        const UIVertex& source = in[v];
        out->position = transform.MultiplyPoint3(source.position);
        bounds.Encapsulate(out->position);
        out->normal = normalMatrix.MultiplyVector3(source.normal);
        const Vector3f tangent = normalMatrix.MultiplyVector3(Vector3f(source.tangent.x, source.tangent.y, source.tangent.z));
        // w is the handedness sign of the tangent frame, not a direction, so it is copied
        // untransformed.
        out->tangent = Vector4f(tangent.x, tangent.y, tangent.z, source.tangent.w);
        out->uv0 = source.uv0;
        out->uv1 = source.uv1;
        out->color = ColorRGBA32(ToByte(rgb[source.color.r] * combined.r), ToByte(rgb[source.color.g] * combined.g),
                                 ToByte(rgb[source.color.b] * combined.b), ToByte(alpha[source.color.a] * combined.a));
    }
    return out;
}

AABB BoxOrZero(const MinMaxAABB& box)
{
    // A box that never took in a point is still inverted and must not reach the mesh, so it
    // becomes a zero box at the origin.
    return box.IsValid() ? AABB(box) : AABB(Vector3f::zero, Vector3f::zero);
}

// A mesh kept for the next regeneration holds no geometry from the last one.
void EmptyMesh(Mesh& mesh)
{
    mesh.Clear(false);
    mesh.SetBounds(AABB(Vector3f::zero, Vector3f::zero));
}

// DestroyBatchOutput without destroying the meshes: a regeneration refills them in place and so
// reuses their buffers. Renderers queued with a mesh this frame forget it, as they would a
// destroyed one; nothing else holds the meshes.
void ReleaseOutputsKeepingMeshes(BatchOutputs& outputs)
{
    for (auto& entry : outputs)
    {
        BatchOutput& output = entry.second;
        output.ClearSubMeshes();
        // Entries whose key went unused in an earlier generation have no mesh.
        if (output.mesh != nullptr)
        {
            output.mesh->GetIntermediateUsers().Notify(kImNotifyAssetDeleted);
            output.mesh->GetIntermediateUsers().Detach();
        }
    }
}

// Sizes the vertex and index buffers for all runs first, then fills them in one pass with two
// advancing pointers. The colour space is a template parameter, so it is chosen once per mesh
// instead of per vertex. The caller guarantees that total is the sum of the runs' vertex counts
// and at most kMaxBatchVertices.
template<bool Linear>
void WriteGeometry(const BatchInstructions* batches, int count, int total, float canvasAlpha, Mesh& mesh)
{
    mesh.ResizeVertices(uint32_t(total), kShaderChannelsAll, kOneStream, kVertexChannelsDefault);
    mesh.SetSubMeshCount(count, false);
    // Every sub-mesh reserves 6 indices per quad before any is written. The ranges follow each
    // other in run order, so the fill loop needs no start offset per sub-mesh.
    for (int i = 0; i < count; ++i)
        mesh.SetIndicesComplex(nullptr, RunQuads(batches[i]) * 6, i, kPrimitiveTriangles,
                               kIndices16Bit | kReserveIndicesOnly | kKeepSubMeshBounds);

    // As the vertex colours' bytes: a canvas alpha that is not a number gives 0, never a NaN cast.
    const ColorRGBAf tint(1, 1, 1, float(ToByte(canvasAlpha)) / 255.0F);
    // Both pointers are taken only after all resizing, which could move the buffers.
    UIVertex* vertices = reinterpret_cast<UIVertex*>(mesh.GetVertexData().GetDataPtr());
    uint16_t* indices = reinterpret_cast<uint16_t*>(mesh.GetIndexBuffer().data());
    UIVertex* out = vertices;
    MinMaxAABB meshBounds;
    for (int i = 0; i < count; ++i)
    {
        const BatchInstructions& run = batches[i];
        MinMaxAABB runBounds;
        for (int r = 0; r < run.count; ++r)
        {
            const UIInstruction& record = run.first[r];
            if (record.vertexCount <= 0 || record.vertices == nullptr)
                continue;
            // Counted from the start of the mesh, not of the run, as the indices address the whole
            // vertex buffer.
            const int first = int(out - vertices);
            out = BakeRecord<Linear>(record, tint, out, runBounds);
            for (int q = 0, quads = RecordQuads(record); q < quads; ++q)
            {
                // With first = 8 and q = 1, v is 12 and the two triangles are 12, 13, 14 and 14,
                // 15, 12.
                const uint16_t v = uint16_t(first + 4 * q);
                const uint16_t quad[6] = {v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 2), uint16_t(v + 3), v};
                std::copy(quad, quad + 6, indices);
                indices += 6;
            }
        }
        mesh.SetSubMeshBounds(i, BoxOrZero(runBounds));
        // The raw box is merged rather than the zero box given to an empty sub-mesh, which would
        // stretch the mesh's bounds to the origin.
        meshBounds = AddAABB(meshBounds, runBounds);
    }
    // The vertex ranges come from the indices, so this has to follow the fill loop.
    for (int i = 0; i < count; ++i)
        mesh.UpdateSubMeshVertexRange(i);
    mesh.SetBounds(BoxOrZero(meshBounds));
    // The data was written through raw pointers, so the mesh has to be told that it changed.
    mesh.SetChannelsDirty(kShaderChannelsAll, true);
}
} // namespace

// Keeps an existing mesh, so that a regeneration refills it instead of creating another.
void AllocateMesh(BatchOutput& output)
{
    if (output.mesh != nullptr)
        return;
    Mesh* mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    mesh->SetHideFlags(kBatchedMeshHideFlags);
    mesh->SetName("BatchedMesh");
    output.mesh = mesh;
}

// Bakes one output's runs and appends one material, placeholder flag and property block per run,
// so entry i of each list belongs to sub-mesh i. The lists must be empty on entry;
// CreateBatchOutput clears them first.
void GenerateInternalBatch(const BatchInstructions* batches, BatchOutput& output, int count, float canvasAlpha)
{
    // 64 bits, so that adding many int counts can't overflow before the limit is tested.
    int64_t total = 0;
    for (int i = 0; i < count; ++i)
        total += batches[i].vertexCount;
    // CreateBatchOutput cuts between runs, so it gets here only with a single run that is too
    // large by itself.
    if (total > kMaxBatchVertices)
    {
        ErrorString(Format("Canvas element contains more than %d vertices. This is not supported", kMaxBatchVertices));
        if (output.mesh != nullptr)
            EmptyMesh(*output.mesh);
    }
    else if (output.mesh != nullptr)
    {
        if (GetActiveColorSpace() == kLinearColorSpace)
            WriteGeometry<true>(batches, count, int(total), canvasAlpha, *output.mesh);
        else
            WriteGeometry<false>(batches, count, int(total), canvasAlpha, *output.mesh);
    }

    static Lumaform::FastPropertyName mainTex;
    if (mainTex.index == -1)
        mainTex.Init("_MainTex");
    for (int i = 0; i < count; ++i)
    {
        const BatchInstructions& run = batches[i];
        // The first record speaks for the whole run, because PrepareBatches joins only records
        // with equal material and texture.
        output.materials.push_back(run.isGeometry ? run.first->material : 0);
        output.isCanvasPlaceholder.push_back(!run.isGeometry);
        MaterialPropertyBlock* block = nullptr;
        if (run.isGeometry)
            if (Texture* texture = PPtr<Texture>(run.first->texture))
            {
                block = new MaterialPropertyBlock(kMemRenderer);
                block->AddPropertyTexture(mainTex, texture->GetDimension(), texture->GetTextureID());
            }
        // Null is pushed too, for a placeholder or a texture that doesn't resolve, to keep the
        // lists in step.
        output.propertyBlocks.push_back(block);
    }
}

// Sorts the records, groups them into runs and spreads the runs over as many meshes as the vertex
// limit demands, under keys 0, 1, 2 and so on. Runs of 40000, 20000 and 10000 vertices put the
// first two under key 0 (60000), and the third, which would make 70000, under key 1.
void CreateBatchOutput(const UIInstruction* records, int count, float canvasAlpha, BatchOutputs& outputs)
{
    ReleaseOutputsKeepingMeshes(outputs);
    dynamic_array<UIInstruction> sorted(kMemTempAlloc);
    // A negative count would turn into a huge size_t. The runs point into this array, so it must
    // live until the last batch is generated.
    sorted.resize_uninitialized(size_t(std::max(count, 0)));
    const unsigned drawn = SortForBatching(records, count, sorted.data());
    dynamic_array<BatchInstructions> runs(kMemTempAlloc);
    PrepareBatches(sorted.data(), sorted.data() + drawn, runs);

    uint32_t key = 0;
    AllocateMesh(outputs[key]);
    size_t start = 0;
    int64_t total = 0;
    for (size_t r = 0; r < runs.size(); ++r)
    {
        total += runs[r].vertexCount;
        if (total > kMaxBatchVertices)
        {
            // Flushes the runs before r; run r then opens the next output and its count restarts
            // the total.
            GenerateInternalBatch(runs.data() + start, outputs[key], int(r - start), canvasAlpha);
            ++key;
            AllocateMesh(outputs[key]);
            start = r;
            total = runs[r].vertexCount;
        }
    }
    // The loop flushes only when the limit is passed, so the last group is still pending. Without
    // runs, the kept mesh is emptied so it doesn't go on showing old geometry.
    if (!runs.empty())
        GenerateInternalBatch(runs.data() + start, outputs[key], int(runs.size() - start), canvasAlpha);
    else
        EmptyMesh(*outputs[key].mesh);
    // Keys no longer used keep their entries without sub-meshes or meshes.
    for (auto entry = outputs.upper_bound(key); entry != outputs.end(); ++entry)
        if (entry->second.mesh != nullptr)
        {
            // The pointer is cleared so that AllocateMesh creates a new mesh if the key is needed
            // again.
            DestroySingleObject(entry->second.mesh);
            entry->second.mesh = nullptr;
        }
}
} // namespace UI
