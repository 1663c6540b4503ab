/*
 * Merges many meshes into one draw call in two ways. Static batching leaves the vertices in their
 * VBO and gathers only indices in a CPU array; dynamic batching transforms the vertices on the CPU
 * and writes them, with rebased indices, into a chunk of the dynamic VBO. Either way runs as
 * Begin, a series of mesh or sprite calls, then End, which draws and adds to the frame statistics.
 * The running batch lives in s_StaticBatch or s_DynamicBatch, one of each for the whole process,
 * so two batches of one kind can neither nest nor run on two threads.
 */
#include "Runtime/GfxDevice/BatchRendering.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Mesh/TransformVertex.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// That is 49152 indices, or 96 KiB at two bytes each. StaticBatchMesh refuses a mesh that would go
// beyond it.
const size_t kStaticBatchIndexCount = 0xC000;

// State of the static batch between Begin and End. The index array outlives the batch: the first
// Begin allocates it, later ones reuse it, and ReleaseStaticBatchIndices frees it.
struct StaticBatch
{
    bool active = false;
    ProfileTimeFormat beginTime = 0;
    ChannelAssigns channels;
    uint16_t* indices = nullptr;
    size_t indexCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t vertexCount = 0;
    int meshCount = 0;
    // The vertex range starts inverted, lowest at the maximum and highest at 0, so the first mesh
    // sets both ends.
    uint32_t lowestVertex = UINT_MAX;
    uint32_t highestVertex = 0;
};

// The write pointers stand just past what has been written to the chunk and must advance in step
// with vertexCount and indexCount: the pointers place the next mesh's data, while the counts
// rebase its indices and check the remaining room.
struct DynamicBatch
{
    // Holds GetChunk's result. While it is false the mesh and sprite calls and EndDynamicBatching
    // return without effect, so nothing is written through the pointers of a failed Begin.
    bool chunkObtained = false;
    ProfileTimeFormat beginTime = 0;
    ChannelAssigns channels;
    uint32_t channelMask = 0;
    size_t maxVertices = 0;
    // For quads this is the expanded count, six for every four indices asked for.
    size_t maxIndices = 0;
    size_t vertexCount = 0;
    size_t indexCount = 0;
    int meshCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    size_t stride = 0;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
};

StaticBatch s_StaticBatch;
DynamicBatch s_DynamicBatch;

// Two 16-bit lanes added without a carry from the low lane into the high one.
inline uint32_t AddPacked16(uint32_t a, uint32_t b)
{
    // The top bit of each lane is left out of the add, so no sum leaves its lane, and is then put
    // back by XOR, which adds without a carry. For 0x0001FFFF and 0x00010001 the masked sum is
    // 0x00028000 and the XOR with 0x00008000 gives 0x00020000: the low lane wraps to 0 and the
    // high lane is 2. A plain add would give 0x00030000.
    return ((a & 0x7FFF7FFFu) + (b & 0x7FFF7FFFu)) ^ ((a ^ b) & 0x80008000u);
}

// Callers keep batches within their budgets; a mesh that would not fit is refused rather than
// written past the end of the buffer.
[[gnu::cold, gnu::noinline]] bool RefuseBatch(const char* what, size_t used, size_t adding, size_t capacity)
{
    const std::string message =
        Format("%s: %zu more would make %zu of %zu; the mesh is skipped", what, adding, used + adding, capacity);
#if QUARN_ENABLE_ASSERTS
    AssertString(message.c_str());
#else
    ErrorString(message.c_str());
#endif
    // The constant result lets FitsBatch pass it straight on as its own answer.
    return false;
}

inline bool FitsBatch(const char* what, size_t used, size_t adding, size_t capacity)
{
    // Comparing against capacity - adding avoids the overflow that used + adding could have, and
    // the first test keeps that subtraction from wrapping. With 10 of 12 used, adding 2 fits (10
    // <= 10) and adding 3 does not (10 <= 9).
    return (adding <= capacity && used <= capacity - adding) || RefuseBatch(what, used, adding, capacity);
}

// The start is given in bytes, not in indices, hence the step through a byte pointer.
const uint16_t* IndicesAt(const IndexBufferData& indices, uint32_t firstByte)
{
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(indices.indices) + firstByte);
}

void AddBatchStats(GfxDevice& device, ProfileTimeFormat beginTime, int indexCount, GfxPrimitiveType topology,
                   int meshCount, int vertexCount)
{
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.BatchTime() += int64_t(GetProfileTicks() - beginTime);
    GfxDeviceStats::BatchStats& batch = stats.GetBatchStats();
    // Each End that draws counts as one batch however many meshes it merged; those are added to
    // batchedCalls.
    batch.batches += 1;
    batch.batchedCalls += meshCount;
    batch.batchedTris += GetPrimitiveCount(indexCount, topology);
    batch.batchedVerts += vertexCount;
}
} // namespace

int GetPrimitiveCount(int indexCount, GfxPrimitiveType topology)
{
    switch (topology)
    {
    case kPrimitiveTriangles: return indexCount / 3;
    // The zero-area triangles that join merged strips are included in this count.
    case kPrimitiveTriangleStripDeprecated: return indexCount - 2;
    // A quad counts as two triangles, and dividing first drops an incomplete quad: 10 indices give
    // 10 / 4 * 2 = 4.
    case kPrimitiveQuads: return indexCount / 4 * 2;
    case kPrimitiveLines: return indexCount / 2;
    case kPrimitiveLineStrip: return indexCount - 1;
    case kPrimitivePoints: return indexCount;
    default: return 0;
    }
}

int GetDynamicChunkMode(GfxPrimitiveType topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStripDeprecated: return DynamicVBO::kChunkIndexedTriangleStrip;
    case kPrimitiveQuads: return DynamicVBO::kChunkIndexedQuads;
    case kPrimitiveLines: return DynamicVBO::kChunkIndexedLines;
    case kPrimitivePoints: return DynamicVBO::kChunkIndexedPoints;
    default: return DynamicVBO::kChunkIndexedTriangles;
    }
}

// Must agree with what AppendMeshIndices writes, because StaticBatchMesh checks the room with this
// number first. A strip needs two joining indices when something precedes it and one more when its
// length is odd: 5 indices behind an earlier strip take 5 + 2 + 1 = 8.
size_t GetAppendedMeshIndexCount(size_t count, size_t srcCount, bool strip)
{
    if (!strip || srcCount == 0)
        return srcCount;
    return srcCount + (count > 0 ? 2 : 0) + (srcCount & 1);
}

// Strips are joined by repeating the last index written and the first new one, which adds only
// zero-area triangles. An odd strip also repeats its own last index, so the total stays even and
// the next strip starts at an even position, which keeps its winding. Appending 0 1 2 and then 4 5
// 6 7 gives 0 1 2 2, then 2 4, then 4 5 6 7, with the second strip starting at position 6.
void AppendMeshIndices(uint16_t* dst, size_t& count, const uint16_t* src, size_t srcCount, bool strip)
{
    uint16_t* out = dst + count;
    if (strip && count > 0 && srcCount > 0)
    {
        *out++ = dst[count - 1];
        *out++ = src[0];
    }
    // memcpy must not be given a null pointer even for zero bytes, so an empty mesh skips the
    // call.
    if (srcCount > 0)
        std::memcpy(out, src, srcCount * sizeof(uint16_t));
    out += srcCount;
    if (strip && (srcCount & 1))
    {
        *out = out[-1];
        ++out;
    }
    count = size_t(out - dst);
}

// Counterpart of TransformIndices, used by DynamicBatchMesh to check the room before writing.
// Whether a strip needs joining is judged here by the vertices already in the batch, not by an
// index count as in GetAppendedMeshIndexCount.
size_t GetTransformedIndexCount(size_t count, size_t baseVertex, bool strip)
{
    if (!strip || count == 0)
        return count;
    return count + (baseVertex > 0 ? 2 : 0) + (count & 1);
}

namespace
{
// The count indices at `in` moved by the offset to `out`. Inlined where batches call it per record.
inline __attribute__((always_inline)) void MoveIndices(uint16_t* out, const uint8_t* in, size_t count, uint16_t offset)
{
    // The offset sits in both lanes, so one 32-bit add moves two indices.
    const uint32_t packedOffset = uint32_t(offset) | (uint32_t(offset) << 16);
    size_t i = 0;
#if defined(__SSE2__)
    // Eight at once; the lanes wrap as the 16-bit sums below do.
    const __m128i wideOffset = _mm_set1_epi16(int16_t(offset));
    for (; i + 8 <= count; i += 8)
    {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi16(eight, wideOffset));
    }
    // The rest as the last eight, written again over the ones before, unless the source lies in
    // what is written.
    const uint8_t* written = reinterpret_cast<const uint8_t*>(out);
    // With 13 indices the loop above writes 0 to 7 and this step takes 5 to 12, so 5 to 7 are
    // computed twice from an unchanged source and come out the same. In place, those three would
    // already be moved and would get the offset a second time, hence the overlap test. Overlapping
    // input and counts below eight are finished by the scalar code below.
    if (i < count && count >= 8 && (in + count * 2 <= written || written + count * 2 <= in))
    {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + (count - 8) * 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count - 8), _mm_add_epi16(eight, wideOffset));
        return;
    }
#endif
    for (; i + 2 <= count; i += 2)
    {
        // Going through memcpy allows any alignment and avoids reading 16-bit data through a
        // 32-bit pointer.
        uint32_t pair;
        std::memcpy(&pair, in + i * 2, sizeof(pair));
        pair = AddPacked16(pair, packedOffset);
        std::memcpy(out + i, &pair, sizeof(pair));
    }
    if (i < count)
    {
        uint16_t last;
        std::memcpy(&last, in + i * 2, sizeof(last));
        out[i] = uint16_t(last + offset);
    }
}
} // namespace

// Moves indices from the mesh's vertex numbering to the batch's. The offset may be negative and
// then wraps modulo 65536: with firstVertex 100 and baseVertex 40 it is 65476, and index 103
// becomes 65579 - 65536 = 43. For a strip with baseVertex above 0, dst must directly follow the
// indices written before, because dst[-1] is read.
size_t TransformIndices(uint16_t* dst, const void* src, size_t firstByte, size_t count, size_t firstVertex,
                        size_t baseVertex, bool strip)
{
    const uint8_t* in = static_cast<const uint8_t*>(src) + firstByte;
    const uint16_t offset = uint16_t(baseVertex - firstVertex);
    uint16_t* out = dst;
    if (strip && baseVertex > 0 && count > 0)
    {
        uint16_t first;
        std::memcpy(&first, in, sizeof(first));
        // The preceding index is already in batch numbering and is copied as it is; the new
        // strip's first index still needs the offset.
        out[0] = dst[-1];
        out[1] = uint16_t(first + offset);
        out += 2;
    }
    MoveIndices(out, in, count, offset);
    out += count;
    if (strip && (count & 1))
    {
        *out = out[-1];
        ++out;
    }
    return size_t(out - dst);
}

namespace
{
// A vertex layout resolved for TransformVertices: where each wanted channel starts and its stride,
// and the kernel that serves it. A batch draws run after run of one mesh: the layout is resolved
// once and only compared for the runs after.
struct VertexPlan
{
    // What the plan was resolved from.
    ChannelInfo channels[kShaderChannelCount] = {};
    StreamInfo streams[kMaxVertexStreams] = {};
    // Only the address is compared and kept. The plan holds no vertex contents, so data rewritten
    // in place under the same layout needs no new Resolve.
    uint8_t* buffer = nullptr;
    uint32_t channelMask = 0;
    bool resolved = false;

    // Byte offsets at vertex 0 (of the wanted, present channels) and strides.
    size_t offsets[kShaderChannelCount] = {};
    int strides[kShaderChannelCount] = {};
    // One bit for each channel that was asked for and has a nonzero dimension; At returns null for
    // the others.
    uint32_t present = 0;
    bool multiStream = false;
    TransformNEON::KernelChoice choice;

    // The first vertex and the vertex count are not part of the comparison, since the offsets
    // refer to vertex 0 and At adds the start of the run. This is what lets different runs of one
    // mesh share a plan.
    bool Matches(const VertexBufferData& vertices, uint32_t mask) const
    {
        return resolved && buffer == vertices.buffer && channelMask == mask &&
               std::memcmp(channels, vertices.channels, sizeof(channels)) == 0 &&
               std::memcmp(streams, vertices.streams, sizeof(streams)) == 0;
    }

    void Resolve(const VertexBufferData& vertices, uint32_t mask)
    {
        std::memcpy(channels, vertices.channels, sizeof(channels));
        std::memcpy(streams, vertices.streams, sizeof(streams));
        buffer = vertices.buffer;
        channelMask = mask;
        resolved = true;
        // The same plan object is resolved again for other layouts, so the old entries must go: a
        // channel that is now absent has to end up with stride 0.
        std::fill(std::begin(offsets), std::end(offsets), size_t(0));
        std::fill(std::begin(strides), std::end(strides), 0);
        present = 0;
        multiStream = false;
        // Only the wanted channels are visited.
        const uint32_t wanted = vertices.buffer != nullptr ? mask & ((1u << kShaderChannelCount) - 1) : 0;
        // Each step clears the lowest set bit, so a mask of binary 1010 visits channel 1 and then
        // channel 3. Bits above the known channels were masked off and cannot index past the
        // arrays. Without a buffer the mask is 0, and present stays empty.
        for (uint32_t bits = wanted; bits != 0; bits &= bits - 1)
        {
            const int channel = std::countr_zero(bits);
            const ChannelInfo& info = vertices.channels[channel];
            if (info.dimension == 0)
                continue;
            const StreamInfo& stream = vertices.streams[info.stream];
            offsets[channel] = size_t(stream.offset) + info.offset;
            strides[channel] = stream.stride;
            present |= 1u << channel;
            multiStream |= info.stream != 0;
        }
        // 12 bytes is the size of a three-float position, so this holds when the normal starts
        // right behind it.
        const bool normalFollows = (present & (1u << kShaderChannelNormal)) != 0 &&
                                   offsets[kShaderChannelNormal] == offsets[kShaderChannelVertex] + 12;
        // Without a position the general path decides as it always has.
        choice = (present & 1u) != 0 ? TransformNEON::ChooseKernel(present & ~1u, multiStream, normalFollows)
                                     : TransformNEON::KernelChoice();
    }

    // A missing channel must give null rather than the start of the buffer, because its offset of
    // 0 would otherwise look like real data.
    uint8_t* At(int channel, size_t firstVertex) const
    {
        return (present & (1u << channel)) != 0 ? buffer + offsets[channel] + firstVertex * size_t(strides[channel]) : nullptr;
    }
};

// One per thread: TransformVertices stays callable from any thread.
thread_local VertexPlan s_VertexPlan;

// Inlined where batches call it per record.
inline __attribute__((always_inline)) void TransformVerticesPlanned(uint8_t* dst, const Matrix4x4f& matrix,
                                                                     const VertexBufferData& vertices, size_t firstVertex,
                                                                     size_t vertexCount, uint32_t channelMask)
{
    VertexPlan& plan = s_VertexPlan;
    if (!plan.Matches(vertices, channelMask))
        plan.Resolve(vertices, channelMask);
    const TransformNEON::KernelChoice& choice = plan.choice;
    if (vertexCount == 0)
        return;
    // The two kernel types differ in their arguments: the tangent kernel also takes a pointer to
    // the tangents. When the choice holds neither, the general path below does the work.
    if (choice.kernel != nullptr || choice.tangentKernel != nullptr)
    {
        // Every input of a strided kernel is in stream 0, at the position's stride.
        const int stride = plan.strides[kShaderChannelVertex];
        const uint8_t* start = plan.At(kShaderChannelVertex, firstVertex);
        const uint8_t* end = start + vertexCount * size_t(stride);
        const uint8_t* copied = plan.At(choice.copiedChannel, firstVertex);
        if (choice.kernel != nullptr)
            choice.kernel(start, end, copied, matrix.GetPtr(), dst, stride);
        else
            choice.tangentKernel(start, end, copied, matrix.GetPtr(), dst, stride, plan.At(kShaderChannelTangent, firstVertex));
        return;
    }
    // Here each channel has its own pointer and stride, so channels spread over several streams
    // are handled too.
    void* channelData[kShaderChannelCount];
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        channelData[channel] = plan.At(channel, firstVertex);
    void* const* c = channelData;
    const int* s = plan.strides;
    // Absent channels have stride 0 here: their iterators are null and never advanced.
    TransformVerticesStridedARM(StrideIterator<Vector3f>(c[kShaderChannelVertex], s[kShaderChannelVertex]),
                                StrideIterator<Vector3f>(c[kShaderChannelNormal], s[kShaderChannelNormal]),
                                StrideIterator<ColorRGBA32>(c[kShaderChannelColor], s[kShaderChannelColor]),
                                StrideIterator<Vector2f>(c[kShaderChannelTexCoord0], s[kShaderChannelTexCoord0]),
                                StrideIterator<Vector2f>(c[kShaderChannelTexCoord1], s[kShaderChannelTexCoord1]),
                                StrideIterator<Vector4f>(c[kShaderChannelTangent], s[kShaderChannelTangent]),
                                dst, matrix, uint32_t(vertexCount), plan.multiStream);
}
} // namespace

// The return value is the number of vertices, not bytes; the caller advances dst by the stride
// itself.
size_t TransformVertices(uint8_t* dst, const Matrix4x4f& matrix, const VertexBufferData& vertices, size_t firstVertex,
                         size_t vertexCount, uint32_t channelMask)
{
    TransformVerticesPlanned(dst, matrix, vertices, firstVertex, vertexCount, channelMask);
    return vertexCount;
}

// The matrix is read only when there are vertices. Sprite indices count from the sprite's own
// first vertex, so baseVertex alone is the offset: behind 40 vertices, index 2 becomes 42.
size_t TransformSprite(uint8_t* dst, uint16_t* indexDst, uint32_t channelMask, const Matrix4x4f* matrix,
                       const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                       ColorRGBA32 color, size_t baseVertex)
{
    if (vertexCount > 0)
        TransformSpriteVerticesNEON(dst, *matrix, int(vertexCount * sizeof(SpriteVertex)), vertices, color,
                                    (channelMask & (1u << kShaderChannelNormal)) != 0,
                                    (channelMask & (1u << kShaderChannelTangent)) != 0);
    // A sprite has few indices: moved in place rather than through the general routine.
    const uint16_t offset = uint16_t(baseVertex);
    for (uint32_t i = 0; i < indexCount; ++i)
        indexDst[i] = uint16_t(indices[i] + offset);
    return vertexCount;
}

// Clearing the pointer makes a second call do nothing and lets the next BeginStaticBatching
// allocate again. It must not run between Begin and End, which still use the array.
void ReleaseStaticBatchIndices()
{
    if (s_StaticBatch.indices)
        QUARN_FREE(kMemBatchedGeometry, s_StaticBatch.indices);
    s_StaticBatch.indices = nullptr;
}

void GfxDevice::BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    StaticBatch& batch = s_StaticBatch;
    if (!batch.indices)
        batch.indices = static_cast<uint16_t*>(
            QUARN_MALLOC_ALIGNED(kMemBatchedGeometry, kStaticBatchIndexCount * sizeof(uint16_t), 32));
    batch.beginTime = GetProfileTicks();
    batch.channels = channels;
    batch.indexCount = 0;
    batch.vertexCount = 0;
    batch.meshCount = 0;
    batch.topology = topology;
    batch.lowestVertex = UINT_MAX;
    batch.highestVertex = 0;
    batch.active = true;
}

// The indices are appended without an offset because the vertices stay at their places in the VBO.
void GfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                uint32_t firstIndexByte, uint32_t indexCount)
{
    StaticBatch& batch = s_StaticBatch;
    const bool strip = batch.topology == kPrimitiveTriangleStripDeprecated;
    const size_t adding = GetAppendedMeshIndexCount(batch.indexCount, indexCount, strip);
    // Checked before any total changes, so a refused mesh leaves the batch as it was.
    if (!FitsBatch("Static batch indices", batch.indexCount, adding, kStaticBatchIndexCount))
        return;
    batch.vertexCount += vertexCount;
    batch.lowestVertex = std::min(batch.lowestVertex, firstVertex);
    // This end lies one past the last vertex. Meshes covering vertices 100 to 109 and 40 to 59
    // give lowest 40 and highest 110, while vertexCount is 30, the sum of the meshes and not the
    // width of the range.
    batch.highestVertex = std::max(batch.highestVertex, firstVertex + vertexCount);
    AppendMeshIndices(batch.indices, batch.indexCount, IndicesAt(indices, firstIndexByte), indexCount, strip);
    batch.meshCount += 1;
}

void GfxDevice::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType type, int)
{
    StaticBatch& batch = s_StaticBatch;
    // One matrix serves the whole batch, so only meshes that share a transform may be gathered in
    // it.
    SetWorldMatrixAndType(matrix.GetPtr(), type);
    vbo.DrawCustomIndexed(batch.channels, batch.indices, uint32_t(batch.indexCount), batch.topology, batch.lowestVertex,
                          batch.highestVertex, batch.vertexCount);
    AddBatchStats(*this, batch.beginTime, int(batch.indexCount), batch.topology, batch.meshCount,
                  int(batch.vertexCount));
    batch.active = false;
}

bool GfxDevice::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, size_t maxVertices,
                                     size_t maxIndices, GfxPrimitiveType topology)
{
    DynamicBatch& batch = s_DynamicBatch;
    batch.beginTime = GetProfileTicks();
    batch.channels = channels;
    batch.channelMask = channelMask;
    batch.maxVertices = maxVertices;
    // Four quad indices become six triangle indices, so a request for 400 reserves 600. Both the
    // chunk and the later room checks use the expanded number.
    batch.maxIndices = topology == kPrimitiveQuads ? maxIndices / 4 * 6 : maxIndices;
    batch.vertexCount = 0;
    batch.indexCount = 0;
    batch.meshCount = 0;
    batch.topology = topology;
    // The write pointer advances by this many bytes per vertex, so it must equal the size of the
    // vertex the transform writes for the same mask.
    batch.stride = size_t(VBO::GetDefaultVertexStride(channelMask));
    void* vertices = nullptr;
    void* indices = nullptr;
    batch.chunkObtained = GetDynamicVBO().GetChunk(channelMask, uint32_t(maxVertices), uint32_t(batch.maxIndices),
                                                   DynamicVBO::RenderMode(GetDynamicChunkMode(topology)), &vertices,
                                                   &indices);
    batch.vertexWrite = static_cast<uint8_t*>(vertices);
    batch.indexWrite = static_cast<uint16_t*>(indices);
    return batch.chunkObtained;
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                                 uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                                 uint32_t indexCount)
{
    DynamicBatch& batch = s_DynamicBatch;
    const bool quads = batch.topology == kPrimitiveQuads;
    const bool strip = batch.topology == kPrimitiveTriangleStripDeprecated;
    // The number of indices that will really be written, including those added for quads or strip
    // joins, so that the check below covers them.
    const size_t produced = quads ? indexCount / 4 * 6 : GetTransformedIndexCount(indexCount, batch.vertexCount, strip);
    if (!batch.chunkObtained ||
        !FitsBatch("Dynamic batch vertices", batch.vertexCount, vertexCount, batch.maxVertices) ||
        !FitsBatch("Dynamic batch indices", batch.indexCount, produced, batch.maxIndices))
        return;
    size_t written;
    if (quads)
    {
        // The quads are expanded into temporary memory and rebased from there, so the chunk
        // receives only finished indices.
        dynamic_array<uint16_t> expanded(kMemTempAlloc);
        expanded.resize_uninitialized(produced);
        FillIndexBufferForQuads(expanded.data(), produced * sizeof(uint16_t), IndicesAt(indices, firstIndexByte),
                                indexCount / 4);
        written =
            TransformIndices(batch.indexWrite, expanded.data(), 0, produced, firstVertex, batch.vertexCount, false);
    }
    else if (!strip)
    {
        // Without strips no joining indices are needed, and the count written equals the count
        // read. The offset is the one TransformIndices would use.
        MoveIndices(batch.indexWrite, reinterpret_cast<const uint8_t*>(IndicesAt(indices, firstIndexByte)), indexCount,
                    uint16_t(batch.vertexCount - firstVertex));
        written = indexCount;
    }
    else
    {
        written = TransformIndices(batch.indexWrite, indices.indices, firstIndexByte, indexCount, firstVertex,
                                   batch.vertexCount, strip);
    }
    TransformVerticesPlanned(batch.vertexWrite, matrix, vertices, firstVertex, vertexCount, batch.channelMask);
    // The totals move only now, because rebasing the indices needs the vertex count from before
    // this mesh.
    batch.vertexWrite += size_t(vertexCount) * batch.stride;
    batch.indexWrite += written;
    batch.indexCount += written;
    batch.vertexCount += vertexCount;
    batch.meshCount += 1;
}

// The batch's topology is not consulted, so the sprite's indices must already suit the one given
// to BeginDynamicBatching.
void GfxDevice::DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                                   const uint16_t* indices, uint32_t indexCount, ColorRGBA32 color)
{
    DynamicBatch& batch = s_DynamicBatch;
    if (!batch.chunkObtained ||
        !FitsBatch("Dynamic batch vertices", batch.vertexCount, vertexCount, batch.maxVertices) ||
        !FitsBatch("Dynamic batch indices", batch.indexCount, indexCount, batch.maxIndices))
        return;
    TransformSprite(batch.vertexWrite, batch.indexWrite, batch.channelMask, matrix, vertices, vertexCount, indices,
                    indexCount, color, batch.vertexCount);
    batch.vertexWrite += size_t(vertexCount) * batch.stride;
    batch.indexWrite += indexCount;
    batch.indexCount += indexCount;
    batch.vertexCount += vertexCount;
    batch.meshCount += 1;
}

void GfxDevice::DynamicBatchSprites(const DynamicBatchedSprite* sprites, size_t count)
{
    DynamicBatch& batch = s_DynamicBatch;
    if (!batch.chunkObtained)
        return;
    // TransformSpriteRun advances this copy of the write state, which is stored back after the
    // loop. Until then the counts in the batch are out of date, so the checks in the loop read the
    // target.
    SpriteRunTarget target = {batch.vertexWrite, batch.indexWrite, batch.vertexCount, batch.indexCount, batch.maxVertices,
                              batch.maxIndices, batch.stride, (batch.channelMask & (1u << kShaderChannelNormal)) != 0,
                              (batch.channelMask & (1u << kShaderChannelTangent)) != 0};
    size_t i = 0;
    while (i < count)
    {
        // Gives the number of sprites written, which is lower than asked when one does not fit. If
        // the fourth of 10 is too large, 3 are written, index 3 is refused and skipped, and the
        // next run starts at index 4 with 6 left. The skip also keeps the loop moving when nothing
        // was written.
        const size_t written = TransformSpriteRun(target, sprites + i, count - i);
        batch.meshCount += int(written);
        i += written;
        // A sprite that does not fit is refused with its message and skipped, as DynamicBatchSprite does.
        if (i < count)
        {
            // Called for the message alone. The indices are checked only if the vertices fit, so a
            // sprite gets at most one message.
            if (FitsBatch("Dynamic batch vertices", target.vertexCount, sprites[i].vertexCount, target.maxVertices))
                FitsBatch("Dynamic batch indices", target.indexCount, sprites[i].indexCount, target.maxIndices);
            ++i;
        }
    }
    batch.vertexWrite = target.vertexWrite;
    batch.indexWrite = target.indexWrite;
    batch.vertexCount = target.vertexCount;
    batch.indexCount = target.indexCount;
}

void GfxDevice::EndDynamicBatching(TransformType type)
{
    DynamicBatch& batch = s_DynamicBatch;
    if (!batch.chunkObtained)
        return;
    DynamicVBO& vbo = GetDynamicVBO();
    // The counts passed are those really used, which may be lower than what BeginDynamicBatching
    // reserved.
    vbo.ReleaseChunk(uint32_t(batch.vertexCount), uint32_t(batch.indexCount));
    // Each mesh was already transformed by its own matrix on the CPU, so a matrix other than
    // identity would move the vertices twice.
    SetWorldMatrixAndType(Matrix4x4f::identity.GetPtr(), type);
    vbo.DrawChunk(batch.channels);
    // Quads were written as triangles.
    const GfxPrimitiveType drawn = batch.topology == kPrimitiveQuads ? kPrimitiveTriangles : batch.topology;
    AddBatchStats(*this, batch.beginTime, int(batch.indexCount), drawn, batch.meshCount, int(batch.vertexCount));
    // Mesh and sprite calls are ignored from here until another Begin obtains a chunk.
    batch.chunkObtained = false;
}
