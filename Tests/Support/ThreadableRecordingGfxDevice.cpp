/*
 * Turns device calls into lines of text that tests compare: an override writes its call's name and
 * arguments through Record, in the order the calls arrive. Bulk data such as vertices, textures
 * and constants goes to lastUpload instead, where the next upload replaces it, so a test has to
 * read it in between. The vertex buffers made here write to the same log through a reference to
 * their device. Combiner and compute program handles are counters cast to pointers, while render
 * surfaces are real objects. Tests register the creator first, then fetch the device it made last.
 */
#include "Tests/Support/ThreadableRecordingGfxDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

// Nine significant digits are enough to tell any two floats apart, so equal text means equal
// values. The floats 1 and 0.5 give "1 0.5", 0.1f gives "0.100000001", and a count of 0 gives an
// empty string.
std::string RecordedFloats(const float* values, int count)
{
    std::string text;
    char buffer[32];
    for (int i = 0; i < count; ++i)
    {
        // The separating space goes before every value but the first, so the text has none at
        // either end. The longest value takes 15 characters, well within the buffer.
        std::snprintf(buffer, sizeof(buffer), i ? " %.9g" : "%.9g", double(values[i]));
        text += buffer;
    }
    return text;
}

namespace
{
std::string F(float value)
{
    return RecordedFloats(&value, 1);
}
// The wide parameter lets bools, enums, ids and sizes convert without a cast at the call. A bool
// therefore reads as 1 or 0 and an enum as its number.
std::string I(long long value)
{
    return std::to_string(value);
}
// The device made last by the registered creator. It is not owned here, so it is to be used only
// while that device lives.
ThreadableRecordingGfxDevice* s_Last = nullptr;
// Names a surface by its texture id, as in "rs7" for texture 7, rather than by its address, which
// would change from run to run. The device's own colour and depth surfaces both read "back"; the
// position in the line tells them apart.
std::string S(RenderSurfaceHandle surface)
{
    // Validity comes first because the next checks read through the handle's object.
    if (!surface.IsValid())
        return "none";
    if (surface.object->backBuffer)
        return "back";
    return "rs" + I(surface.object->textureID.m_ID);
}
} // namespace

// A null vertex buffer that also logs to the device. Where the base's stored state is needed
// later, as for mapped streams, the base is called too; the draws and the index upload are only
// logged.
class ThreadableRecordingVBO : public NullVBO
{
public:
    explicit ThreadableRecordingVBO(ThreadableRecordingGfxDevice& device) : m_Device(device) {}
    void UpdateVertexData(const VertexBufferData& buffer) override
    {
        NullVBO::UpdateVertexData(buffer);
        m_Device.Record("VBO.UpdateVertexData " + I(buffer.vertexCount) + " " + I(buffer.bufferSize));
        // A null buffer gives an empty range, so lastUpload ends up empty while the line still
        // shows the size that was asked for.
        m_Device.lastUpload.assign(buffer.buffer, buffer.buffer + (buffer.buffer ? buffer.bufferSize : 0));
    }
    void UpdateIndexData(const IndexBufferData& buffer) override
    {
        m_Device.Record("VBO.UpdateIndexData " + I(buffer.count) + " " + I(buffer.hasTopologies));
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(buffer.indices);
        // Indices are 16 bits wide, so 6 of them copy 12 bytes. A null pointer clears lastUpload,
        // as with vertices.
        m_Device.lastUpload.assign(bytes, bytes + (bytes ? size_t(buffer.count) * 2 : 0));
    }
    // The line holds the target channel map, first index byte, index count, topology, first vertex
    // and vertex count, in that order. The first index is a byte offset: index 6 is logged as 12.
    void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                 uint32_t firstVertex, uint32_t vertexCount) override
    {
        m_Device.Record("VBO.DrawVBO " + I(channels.GetTargetMap()) + " " + I(firstIndexByte) + " " + I(indexCount) + " " +
                        I(topology) + " " + I(firstVertex) + " " + I(vertexCount));
    }
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology,
                           uint32_t begin, uint32_t end, uint32_t drawVertexCount) override
    {
        m_Device.Record("VBO.DrawCustomIndexed " + I(channels.GetTargetMap()) + " " + I(indexCount) + " " + I(topology) +
                        " " + I(begin) + " " + I(end) + " " + I(drawVertexCount));
        const uint8_t* bytes = static_cast<const uint8_t*>(indices);
        // The indices belong to the caller and may change after the draw, so their contents are
        // copied. The pointer has to cover indexCount 16-bit values: 36 indices make 72 bytes.
        m_Device.lastUpload.assign(bytes, bytes + size_t(indexCount) * 2);
    }
    void Recreate() override { m_Device.Record("VBO.Recreate"); }
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override
    {
        // The base does the mapping and fills outData; it runs first so that its answer can be
        // part of the line.
        const bool mapped = NullVBO::MapVertexStream(outData, stream);
        m_Device.Record("VBO.MapVertexStream " + I(stream) + " " + I(mapped));
        return mapped;
    }
    // The caller writes the stream between map and unmap, so this is the first point at which its
    // contents are complete and can be copied.
    void UnmapVertexStream(unsigned stream) override
    {
        NullVBO::UnmapVertexStream(stream);
        m_Device.Record("VBO.UnmapVertexStream " + I(stream));
        const uint8_t* bytes = GetStreamBuffer(stream);
        // The whole stream is copied, whichever part was written: 4 vertices at a stride of 12
        // give 48 bytes.
        m_Device.lastUpload.assign(bytes, bytes + size_t(m_VertexCount) * m_BufferedStreams[stream].stride);
    }
    void SetVertexStreamMode(unsigned stream, StreamMode mode) override
    {
        NullVBO::SetVertexStreamMode(stream, mode);
        m_Device.Record("VBO.SetVertexStreamMode " + I(stream) + " " + I(mode));
    }
    void SetIndicesDynamic(bool dynamic) override { m_Device.Record("VBO.SetIndicesDynamic " + I(dynamic)); }
    void UseAsStreamOutput() override { m_Device.Record("VBO.UseAsStreamOutput"); }

private:
    // Not owned: the device has to outlive the buffers that it creates, since they log through
    // this reference.
    ThreadableRecordingGfxDevice& m_Device;
};

// Hands out the null device's chunk memory and copies what the caller wrote there when the chunk
// is released. The calls come as GetChunk, ReleaseChunk, then DrawChunk, and one chunk is tracked
// at a time.
class ThreadableRecordingDynamicVBO : public NullDynamicVBO
{
public:
    explicit ThreadableRecordingDynamicVBO(ThreadableRecordingGfxDevice& device) : m_Device(device) {}
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode, void** outVertices,
                  void** outIndices) override
    {
        // The last number tells whether the caller asked for indices at all: 1 with an index
        // pointer, 0 without.
        m_Device.Record("DynamicVBO.GetChunk " + I(channelMask) + " " + I(maxVertices) + " " + I(maxIndices) + " " +
                        I(mode) + " " + I(outIndices != nullptr));
        NullDynamicVBO::GetChunk(channelMask, maxVertices, maxIndices, mode, outVertices, outIndices);
        // Kept because ReleaseChunk is given only counts, yet has to find the memory that was
        // filled.
        m_Vertices = static_cast<uint8_t*>(*outVertices);
        // Set to null for a chunk without indices, so that the pointer of an earlier chunk is not
        // read at release.
        m_Indices = outIndices ? static_cast<uint8_t*>(*outIndices) : nullptr;
        return true;
    }
    void ReleaseChunk(uint32_t vertices, uint32_t indices) override
    {
        NullDynamicVBO::ReleaseChunk(vertices, indices);
        m_Device.Record("DynamicVBO.ReleaseChunk " + I(vertices) + " " + I(indices));
        // Copies the counts really used, not the maximum asked for in GetChunk. The vertices come
        // first and the indices follow directly: 4 vertices at a stride of 24 and 6 indices give
        // 96 + 12 = 108 bytes.
        m_Device.lastUpload.assign(m_Vertices, m_Vertices + size_t(vertices) * m_LastChunkStride);
        // Appends, where the line before replaced, so one chunk's vertices and indices stay
        // together in lastUpload.
        if (m_Indices)
            m_Device.lastUpload.insert(m_Device.lastUpload.end(), m_Indices, m_Indices + size_t(indices) * 2);
    }
    void DrawChunk(const ChannelAssigns& channels) override
    {
        m_Device.Record("DynamicVBO.DrawChunk " + I(channels.GetTargetMap()));
    }

private:
    ThreadableRecordingGfxDevice& m_Device;
    uint8_t* m_Vertices = nullptr;
    uint8_t* m_Indices = nullptr;
};

namespace
{
// A program that has a kind and nothing else, so a test can choose the kind without compiling a
// shader. Applying it does nothing and leaves no line in the log.
class KindProgram : public GpuProgram
{
public:
    explicit KindProgram(int kind) { m_Kind = kind; }
    void ApplyGpuProgram(const GpuProgramParameters&, const unsigned char*) override {}
};
} // namespace

GpuProgram* ThreadableRecordingGfxDevice::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    Record("CreateGpuProgram " + source);
    // The source "kind3" makes a program of kind 3, and "kind" with no number gives 0. The output
    // is left untouched on this path; any other source, including one shorter than four
    // characters, goes to the null device.
    if (source.compare(0, 4, "kind") == 0)
        return new KindProgram(std::atoi(source.c_str() + 4));
    return NullGfxDevice::CreateGpuProgram(source, output);
}
void ThreadableRecordingGfxDevice::CreateShaderParameters(Lumaform::SubProgram*, FogMode fogMode)
{
    // Only the fog mode is logged; the sub-program is neither read nor changed.
    Record("CreateShaderParameters " + I(fogMode));
}
// Writes one word for each of the six program slots: the size of its parameter values, "program"
// when it has a program but no parameters, or "-" when it has neither. If slot 0 has 64 bytes of
// values, slot 1 only a program and the rest nothing, the line is "SetShadersThreadable 64 program
// - - - -".
void ThreadableRecordingGfxDevice::SetShadersThreadable(const ChannelAssigns*, GpuProgram** programs,
                                                        const GpuProgramParameters** params,
                                                        const unsigned char* const* paramBuffers)
{
    std::string text = "SetShadersThreadable";
    // The loop appends, so bytes of an earlier upload have to go first. Afterwards lastUpload
    // holds the values of all slots in slot order, and the sizes in the line show where one slot
    // ends.
    lastUpload.clear();
    for (int i = 0; i < 6; ++i)
    {
        if (!params[i])
        {
            text += programs[i] ? " program" : " -";
            continue;
        }
        const int size = params[i]->GetValuesSize();
        text += " " + I(size);
        // With no values the buffer pointer is not used, so it may be null for such a slot.
        if (size >= 1)
            lastUpload.insert(lastUpload.end(), paramBuffers[i], paramBuffers[i] + size);
    }
    Record(text);
}
void ThreadableRecordingGfxDevice::DestroySubProgram(Lumaform::SubProgram* subProgram)
{
    // The line has no pointer in it, so it reads the same in each run. The null device then gets
    // the sub-program.
    Record("DestroySubProgram");
    NullGfxDevice::DestroySubProgram(subProgram);
}

void ThreadableRecordingGfxDevice::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    // The block also goes to the null device. The line then gives the number of properties
    // followed by all floats of the block's buffer, so both its layout size and its values can be
    // compared.
    NullGfxDevice::SetMaterialProperties(block);
    Record("SetMaterialProperties " + I(block.GetProperties().size()) + " " +
           RecordedFloats(block.GetBuffer().data(), int(block.GetBuffer().size())));
}

TextureCombinersHandle ThreadableRecordingGfxDevice::CreateTextureCombiners(int count, const Lumaform::TextureBinding*,
                                                                           const Lumaform::PropertySheet*,
                                                                           bool hasVertexColorOrLighting,
                                                                           bool usesAddSpecular)
{
    Record("CreateTextureCombiners " + I(count) + " " + I(hasVertexColorOrLighting) + " " + I(usesAddSpecular));
    // The stage count is kept under the handle's number, because SetTextureCombinersThreadable is
    // given only the handle and must know whether there are colours to read.
    m_CombinerCounts[m_NextCombiners] = count;
    // The handle is a running number in pointer form. It must not be dereferenced, but it gives
    // stable text in the log.
    return TextureCombinersHandle(reinterpret_cast<void*>(m_NextCombiners++));
}
void ThreadableRecordingGfxDevice::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    // Logged before the reset, which takes the number out of the handle. The caller's own handle
    // is cleared, as it is passed by reference.
    Record("DeleteTextureCombiners " + I(reinterpret_cast<uintptr_t>(combiners.object)));
    combiners.Reset();
}
void ThreadableRecordingGfxDevice::SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TexEnvData*,
                                                                 const Vector4f* textureColors)
{
    // A set without stages has no colours to read.
    const auto found = m_CombinerCounts.find(reinterpret_cast<uintptr_t>(combiners.object));
    // A handle that is not in the map is treated like a set without stages: the line ends in
    // "none" and textureColors is not touched. Otherwise only the first stage's colour is logged,
    // so textureColors needs at least one entry.
    const bool stages = found != m_CombinerCounts.end() && found->second > 0;
    Record("SetTextureCombinersThreadable " + I(reinterpret_cast<uintptr_t>(combiners.object)) + " " +
           (stages ? RecordedFloats(textureColors[0].GetPtr(), 4) : std::string("none")));
}
void ThreadableRecordingGfxDevice::SetTextureCombiners(TextureCombinersHandle combiners, const Lumaform::PropertySheet*)
{
    Record("SetTextureCombiners " + I(reinterpret_cast<uintptr_t>(combiners.object)));
}

ComputeProgramHandle ThreadableRecordingGfxDevice::CreateComputeProgram(const uint8_t* code, size_t size)
{
    Record("CreateComputeProgram " + I(size));
    // The program code is copied, so a test can check that it arrived whole even after the caller
    // has freed it.
    lastUpload.assign(code, code + size);
    // As with combiners, the handle is a counter value and points to nothing.
    return ComputeProgramHandle(reinterpret_cast<void*>(m_NextComputeProgram++));
}
void ThreadableRecordingGfxDevice::DestroyComputeProgram(ComputeProgramHandle& program)
{
    // The number has to be read before Reset clears the caller's handle.
    Record("DestroyComputeProgram " + I(reinterpret_cast<uintptr_t>(program.object)));
    program.Reset();
}
// Ids are given out in sequence from one counter, in the order of the sizes. The line holds the
// sizes only: two buffers of 16 and 64 bytes give "CreateComputeConstantBuffers 16 64", and the
// caller learns the ids from outBuffers.
void ThreadableRecordingGfxDevice::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                                                ComputeBufferID* outBuffers)
{
    std::string text = "CreateComputeConstantBuffers";
    for (unsigned i = 0; i < count; ++i)
    {
        text += " " + I(sizes[i]);
        outBuffers[i] = m_NextConstantBuffer++;
    }
    Record(text);
}
// Logs the ids in the order given and leaves the caller's array as it is. Ids are not used again,
// since the counter only goes up.
void ThreadableRecordingGfxDevice::DestroyComputeConstantBuffers(unsigned count, ComputeBufferID* buffers)
{
    std::string text = "DestroyComputeConstantBuffers";
    for (unsigned i = 0; i < count; ++i)
        text += " " + I(buffers[i]);
    Record(text);
}
// After the dirty mask and the data size, each buffer is written as id:size:offset:bind point, so
// buffer 5 with 64 bytes at offset 0 for bind point 2 reads "5:64:0:2". The count is not written,
// as the number of groups shows it.
void ThreadableRecordingGfxDevice::UpdateComputeConstantBuffers(unsigned count, const ComputeBufferID* cells,
                                                                uint32_t dirtyMask, size_t dataSize, const void* data,
                                                                const uint32_t* sizes, const uint32_t* offsets,
                                                                const int* bindPoints)
{
    std::string text = "UpdateComputeConstantBuffers " + I(dirtyMask) + " " + I(dataSize);
    for (unsigned i = 0; i < count; ++i)
        text += " " + I(cells[i]) + ":" + I(sizes[i]) + ":" + I(offsets[i]) + ":" + I(bindPoints[i]);
    Record(text);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The data of all buffers is kept as one block, in which the logged offsets can be looked up.
    // Null data leaves lastUpload empty, though the line still has dataSize.
    lastUpload.assign(bytes, bytes + (bytes ? dataSize : 0));
}
// Puts four lists into one line and marks the entries with a letter: t for textures, s for
// samplers, i for input buffers and o for outputs. Texture 3 at bind point 1 reads "t3@1". An
// empty list adds nothing, and its arrays are then not read.
void ThreadableRecordingGfxDevice::UpdateComputeResources(unsigned textureCount, const TextureID* textures,
                                                          const int* textureBindPoints, unsigned samplerCount,
                                                          const uint32_t* samplers, unsigned inputBufferCount,
                                                          const ComputeBufferID* inputBuffers,
                                                          const int* inputBufferBindPoints, unsigned outputBufferCount,
                                                          const ComputeBufferID* outputBuffers,
                                                          const TextureID* outputTextures,
                                                          const uint32_t* outputBufferBindPoints)
{
    std::string text = "UpdateComputeResources";
    for (unsigned i = 0; i < textureCount; ++i)
        text += " t" + I(textures[i].m_ID) + "@" + I(textureBindPoints[i]);
    for (unsigned i = 0; i < samplerCount; ++i)
        text += " s" + I(samplers[i]);
    for (unsigned i = 0; i < inputBufferCount; ++i)
        text += " i" + I(inputBuffers[i]) + "@" + I(inputBufferBindPoints[i]);
    // An output has both a buffer id and a texture id, taken from parallel arrays of
    // outputBufferCount entries: buffer 4 with texture 0 at bind point 1 reads "o4/0@1".
    for (unsigned i = 0; i < outputBufferCount; ++i)
        text += " o" + I(outputBuffers[i]) + "/" + I(outputTextures[i].m_ID) + "@" + I(outputBufferBindPoints[i]);
    Record(text);
}
void ThreadableRecordingGfxDevice::DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y,
                                                          unsigned z)
{
    Record("DispatchComputeProgram " + I(reinterpret_cast<uintptr_t>(program.object)) + " " + I(x) + " " + I(y) + " " +
           I(z));
}

void ThreadableRecordingGfxDevice::BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    Record("BeginStaticBatching " + I(channels.GetTargetMap()) + " " + I(topology));
}
void ThreadableRecordingGfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount,
                                                   const IndexBufferData& indices, uint32_t firstIndexByte,
                                                   uint32_t indexCount)
{
    // The counts and offsets identify the mesh's part; the index data itself is not copied to
    // lastUpload.
    Record("StaticBatchMesh " + I(firstVertex) + " " + I(vertexCount) + " " + I(indices.count) + " " +
           I(firstIndexByte) + " " + I(indexCount));
}
void ThreadableRecordingGfxDevice::EndStaticBatching(VBO&, const Matrix4x4f& matrix, TransformType type, int unused)
{
    // The matrix is represented by its first element alone, so the identity shows as 1. A test
    // that has to tell matrices apart must make them differ in that element. The vertex buffer is
    // not logged.
    Record("EndStaticBatching " + F(matrix.GetPtr()[0]) + " " + I(type) + " " + I(unused));
}
bool ThreadableRecordingGfxDevice::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask,
                                                        size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology)
{
    Record("BeginDynamicBatching " + I(channels.GetTargetMap()) + " " + I(channelMask) + " " + I(maxVertices) + " " +
           I(maxIndices) + " " + I(topology));
    // Accepts the batch whatever the limits are, so the caller goes on to send its meshes.
    return true;
}
void ThreadableRecordingGfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices,
                                                    uint32_t firstVertex, uint32_t vertexCount,
                                                    const IndexBufferData& indices, uint32_t firstIndexByte,
                                                    uint32_t indexCount)
{
    // Here too the matrix is cut to its first element, and vertices and indices are logged as
    // counts without their contents.
    Record("DynamicBatchMesh " + F(matrix.GetPtr()[0]) + " " + I(vertices.vertexCount) + " " + I(firstVertex) + " " +
           I(vertexCount) + " " + I(indices.count) + " " + I(firstIndexByte) + " " + I(indexCount));
}
void ThreadableRecordingGfxDevice::EndDynamicBatching(TransformType type) { Record("EndDynamicBatching " + I(type)); }
// Splits the array into single sprites, so the log has one DynamicBatchSprite line per sprite and
// none for the array call. An empty array therefore leaves no trace.
void ThreadableRecordingGfxDevice::DynamicBatchSprites(const DynamicBatchedSprite* sprites, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        DynamicBatchSprite(sprites[i].matrix, sprites[i].vertices, sprites[i].vertexCount, sprites[i].indices,
                           sprites[i].indexCount, sprites[i].color);
}
void ThreadableRecordingGfxDevice::DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices,
                                                      uint32_t vertexCount, const uint16_t* indices,
                                                      uint32_t indexCount, ColorRGBA32 color)
{
    // The matrix may be null and then reads "none". For vertices and indices only their presence
    // is logged, as 1 or 0, next to the counts.
    Record("DynamicBatchSprite " + (matrix ? F(matrix->GetPtr()[0]) : std::string("none")) + " " +
           I(vertices != nullptr) + " " + I(vertexCount) + " " + I(indices != nullptr) + " " + I(indexCount) + " " +
           I(color.r) + " " + I(color.g) + " " + I(color.b) + " " + I(color.a));
}

VBO* ThreadableRecordingGfxDevice::CreateVBO()
{
    Record("CreateVBO");
    VBO* vbo = new ThreadableRecordingVBO(*this);
    // This override replaces the null device's creation, so it has to call OnCreateVBO itself
    // before it hands out the buffer.
    OnCreateVBO(vbo);
    return vbo;
}

void ThreadableRecordingGfxDevice::DeleteVBO(VBO* vbo)
{
    Record("DeleteVBO");
    // The buffer came from CreateVBO above; the null device takes it from here.
    NullGfxDevice::DeleteVBO(vbo);
}

// Makes the recording dynamic buffer and the two back buffer surfaces, which the device owns until
// its destructor. With the surfaces set from the start, code that asks for the back buffer gets
// valid handles, which the log shows as "back".
ThreadableRecordingGfxDevice::ThreadableRecordingGfxDevice()
{
    m_RecordingDynamicVBO = new ThreadableRecordingDynamicVBO(*this);
    m_IsThreadable = true;
    for (int i = 0; i < 2; ++i)
    {
        m_BackBuffers[i] = new RenderSurfaceBase();
        m_BackBuffers[i]->backBuffer = true;
        // Index 0 is the colour surface and index 1 the depth surface, matching the two setter
        // calls after the loop.
        m_BackBuffers[i]->colorSurface = i == 0;
    }
    SetBackBufferColorSurface(m_BackBuffers[0]);
    SetBackBufferDepthSurface(m_BackBuffers[1]);
}

ThreadableRecordingGfxDevice::~ThreadableRecordingGfxDevice()
{
    // Frees just what the constructor made. DestroyRenderSurface leaves back buffers alone, so
    // they are deleted only once, here.
    delete m_RecordingDynamicVBO;
    delete m_BackBuffers[0];
    delete m_BackBuffers[1];
}

RenderSurfaceHandle ThreadableRecordingGfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height,
                                                                           int samples, int depth, TextureDimension dim,
                                                                           int format, uint32_t createFlags)
{
    Record("CreateRenderColorSurface " + I(texture.m_ID) + " " + I(width) + " " + I(height) + " " + I(samples) + " " +
           I(depth) + " " + I(dim) + " " + I(format) + " " + I(createFlags));
    // A real object is needed, as later calls read its texture id through the handle. Only the
    // texture, the size and the colour flag are stored; samples, depth, format and the other
    // arguments are in the log line alone. The surface lives until DestroyRenderSurface.
    RenderSurfaceBase* surface = new RenderSurfaceBase();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->colorSurface = true;
    return RenderSurfaceHandle(surface);
}
RenderSurfaceHandle ThreadableRecordingGfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                                           int samples, TextureDimension dim,
                                                                           int depthFormat, uint32_t createFlags)
{
    Record("CreateRenderDepthSurface " + I(texture.m_ID) + " " + I(width) + " " + I(height) + " " + I(samples) + " " +
           I(dim) + " " + I(depthFormat) + " " + I(createFlags));
    // Built like a colour surface, but colorSurface keeps its default.
    RenderSurfaceBase* surface = new RenderSurfaceBase();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    return RenderSurfaceHandle(surface);
}
void ThreadableRecordingGfxDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    // The name is read from the surface object, so the line has to be written before the delete.
    Record("DestroyRenderSurface " + S(surface));
    // Back buffers belong to the device and stay alive; an invalid handle has nothing to free. In
    // both cases the call is still logged and the caller's handle reset.
    if (surface.IsValid() && !surface.object->backBuffer)
        delete surface.object;
    surface.Reset();
}
// The colour surfaces come after their count, then depth, mip level and face. One colour surface
// with texture 7 and no depth at mip 0 and face 0 gives "SetRenderTargets 1 rs7 none 0 0". A count
// of 0 does not read the array.
void ThreadableRecordingGfxDevice::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                                    int mipLevel, CubemapFace face)
{
    std::string text = "SetRenderTargets " + I(count);
    for (int i = 0; i < count; ++i)
        text += " " + S(colors[i]);
    Record(text + " " + S(depth) + " " + I(mipLevel) + " " + I(face));
}
void ThreadableRecordingGfxDevice::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                                    int mipLevel, CubemapFace face, uint32_t flags)
{
    SetRenderTargets(count, colors, depth, mipLevel, face);
    // Adds to the line that the call above has just written, so the overload leaves one line and
    // not two. The suffix is there even for flags 0, which shows which overload was called.
    m_Calls.back() += " flags " + I(flags);
}
void ThreadableRecordingGfxDevice::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    Record("ResolveColorSurface " + S(source) + " " + S(destination));
}
void ThreadableRecordingGfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    Record("ResolveDepthIntoTexture " + S(color) + " " + S(depth));
}
// Takes the handle by reference but does not reset it, so it can still be used afterwards.
void ThreadableRecordingGfxDevice::DiscardContents(RenderSurfaceHandle& surface) { Record("DiscardContents " + S(surface)); }
void ThreadableRecordingGfxDevice::SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags)
{
    Record("SetSurfaceFlags " + S(surface) + " " + I(flags) + " " + I(keepFlags));
}
void ThreadableRecordingGfxDevice::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x,
                                                         int y, int width, int height)
{
    Record("GrabIntoRenderTexture " + S(color) + " " + S(depth) + " " + I(x) + " " + I(y) + " " + I(width) + " " +
           I(height));
}
void ThreadableRecordingGfxDevice::UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height,
                                                   int depth, TextureFormat format, int mipCount, uint32_t uploadFlags)
{
    Record("UploadTexture3D " + I(texture.m_ID) + " " + I(width) + " " + I(height) + " " + I(depth) + " " + I(format) +
           " " + I(mipCount) + " " + I(uploadFlags));
    size_t size = 0;
    // Adds up the mip chain, halving all three sides per level but keeping them at 1 or more. A 4
    // x 4 x 2 texture with 3 mips has 32 + 4 + 1 = 37 texels, which at 4 bytes each copies 148
    // bytes. The source has to hold them all without gaps.
    for (int i = 0; i < mipCount; ++i)
        size += size_t(std::max(width >> i, 1)) * size_t(std::max(height >> i, 1)) * size_t(std::max(depth >> i, 1)) *
                size_t(GetBytesFromTextureFormat(format));
    lastUpload.assign(data, data + size);
}

void ThreadableRecordingGfxDevice::InvalidateState() { Record("InvalidateState"); }
// States are named by the description's first field and one more, enough to tell them apart.
DeviceBlendState* ThreadableRecordingGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    Record("CreateBlendState " + I(state.srcBlend) + " " + I(state.dstBlend));
    // The null device makes the state object. ApplyBlendState reads the same two fields back from
    // its sourceState, so a creation and its later use can be matched in the log.
    return NullGfxDevice::CreateBlendState(state);
}
DeviceDepthState* ThreadableRecordingGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    Record("CreateDepthState " + I(state.depthWrite) + " " + I(state.depthFunc));
    return NullGfxDevice::CreateDepthState(state);
}
DeviceStencilState* ThreadableRecordingGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    // The second field is the read mask, so two enabled states with different masks can be told
    // apart.
    Record("CreateStencilState " + I(state.stencilEnable) + " " + I(state.readMask));
    return NullGfxDevice::CreateStencilState(state);
}
DeviceRasterState* ThreadableRecordingGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    Record("CreateRasterState " + I(state.cullMode) + " " + I(state.depthBias));
    return NullGfxDevice::CreateRasterState(state);
}
void ThreadableRecordingGfxDevice::ApplyBlendState(const DeviceBlendState* state, float alphaRef)
{
    // The line says SetBlendState, not the method's own name, which matters when searching the
    // log. A null state reads "none", and the alpha reference follows in either case.
    Record("SetBlendState " + (state ? I(state->sourceState.srcBlend) + " " + I(state->sourceState.dstBlend) : "none") +
           " " + F(alphaRef));
}
void ThreadableRecordingGfxDevice::ApplyDepthState(const DeviceDepthState* state)
{
    // Logged as SetDepthState, in the same way as the blend state.
    Record("SetDepthState " + (state ? I(state->sourceState.depthWrite) + " " + I(state->sourceState.depthFunc) : "none"));
}
void ThreadableRecordingGfxDevice::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The reference value is not part of the state object, so it is logged on its own, also when
    // the state is null.
    Record("SetStencilState " + (state ? I(state->sourceState.stencilEnable) + " " + I(state->sourceState.readMask) : "none") +
           " " + I(stencilRef));
}
void ThreadableRecordingGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    Record("SetRasterState " + (state ? I(state->sourceState.cullMode) + " " + I(state->sourceState.depthBias) : "none"));
}
void ThreadableRecordingGfxDevice::SetMaxBufferedFrames(int frames)
{
    NullGfxDevice::SetMaxBufferedFrames(frames);
    Record("SetMaxBufferedFrames " + I(frames));
}
void ThreadableRecordingGfxDevice::Clear(uint32_t flags, const float* color, float depth, int stencil)
{
    // The colour has to point to four floats whichever flags are set, since it is read without
    // looking at them.
    Record("Clear " + I(flags) + " " + RecordedFloats(color, 4) + " " + F(depth) + " " + I(stencil));
}
void ThreadableRecordingGfxDevice::SetUserBackfaceMode(bool enable) { Record("SetUserBackfaceMode " + I(enable)); }
void ThreadableRecordingGfxDevice::SetInvertProjectionMatrix(bool invert) { Record("SetInvertProjectionMatrix " + I(invert)); }
void ThreadableRecordingGfxDevice::SetSRGBWrite(bool enable) { Record("SetSRGBWrite " + I(enable)); }
void ThreadableRecordingGfxDevice::SetWireframe(bool wire) { Record("SetWireframe " + I(wire)); }
// Takes 16 floats and writes them all in memory order, unlike the batching calls, which log one
// element. The view and projection matrices are logged the same way.
void ThreadableRecordingGfxDevice::SetWorldMatrix(const float* m) { Record("SetWorldMatrix " + RecordedFloats(m, 16)); }
void ThreadableRecordingGfxDevice::SetViewMatrix(const float* m) { Record("SetViewMatrix " + RecordedFloats(m, 16)); }
void ThreadableRecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& m)
{
    Record("SetProjectionMatrix " + RecordedFloats(m.GetPtr(), 16));
}
void ThreadableRecordingGfxDevice::SetInverseScale(float invScale) { Record("SetInverseScale " + F(invScale)); }
void ThreadableRecordingGfxDevice::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    Record("SetNormalizationBackface " + I(mode) + " " + I(backface));
}
void ThreadableRecordingGfxDevice::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    Record("SetFFLighting " + I(on) + " " + I(separateSpecular) + " " + I(colorMaterial));
}
void ThreadableRecordingGfxDevice::SetMaterial(const float* ambient, const float* diffuse, const float* specular,
                                               const float* emissive, float shininess)
{
    // Each of the four colours has to have four floats; with the shininess the line has 17
    // numbers.
    Record("SetMaterial " + RecordedFloats(ambient, 4) + " " + RecordedFloats(diffuse, 4) + " " +
           RecordedFloats(specular, 4) + " " + RecordedFloats(emissive, 4) + " " + F(shininess));
}
void ThreadableRecordingGfxDevice::SetColor(const float* color) { Record("SetColor " + RecordedFloats(color, 4)); }
void ThreadableRecordingGfxDevice::SetViewport(int x, int y, int w, int h)
{
    // The viewport is also passed to the null device, whereas the scissor rectangle below is only
    // logged.
    NullGfxDevice::SetViewport(x, y, w, h);
    Record("SetViewport " + I(x) + " " + I(y) + " " + I(w) + " " + I(h));
}
void ThreadableRecordingGfxDevice::SetScissorRect(int x, int y, int w, int h)
{
    Record("SetScissorRect " + I(x) + " " + I(y) + " " + I(w) + " " + I(h));
}
void ThreadableRecordingGfxDevice::DisableScissor() { Record("DisableScissor"); }
void ThreadableRecordingGfxDevice::SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture,
                                              TextureDimension dim, float bias)
{
    Record("SetTexture " + I(shaderType) + " " + I(unit) + " " + I(samplerUnit) + " " + I(texture.m_ID) + " " + I(dim) +
           " " + F(bias));
}
void ThreadableRecordingGfxDevice::SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                                                       const float* matrix)
{
    // The matrix is read even when identity is true, so it always has to point to 16 floats.
    Record("SetTextureTransform " + I(unit) + " " + I(dim) + " " + I(texGen) + " " + I(identity) + " " +
           RecordedFloats(matrix, 16));
}
void ThreadableRecordingGfxDevice::SetTextureName(TextureID texture, const char* name)
{
    // The name is appended as a C string and must not be null.
    Record("SetTextureName " + I(texture.m_ID) + " " + name);
}
void ThreadableRecordingGfxDevice::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap,
                                                    int anisoLevel, bool hasMipMap, int colorSpace)
{
    Record("SetTextureParams " + I(texture.m_ID) + " " + I(dim) + " " + I(filter) + " " + I(wrap) + " " + I(anisoLevel) +
           " " + I(hasMipMap) + " " + I(colorSpace));
}
void ThreadableRecordingGfxDevice::AddBatchingStats(int tris, int verts, int calls)
{
    Record("AddBatchingStats " + I(tris) + " " + I(verts) + " " + I(calls));
}
void ThreadableRecordingGfxDevice::SetConstantBufferInfo(int id, int size)
{
    Record("SetConstantBufferInfo " + I(id) + " " + I(size));
}
void ThreadableRecordingGfxDevice::DisableLights(int startLight) { Record("DisableLights " + I(startLight)); }
void ThreadableRecordingGfxDevice::SetLight(int light, const GfxVertexLight& data)
{
    // Position, spot direction and colour are read as four floats in a row from their first
    // member. After the light index the line has these 12 values, then range, quadratic
    // attenuation, spot angle and type.
    Record("SetLight " + I(light) + " " + RecordedFloats(&data.position.x, 4) + " " +
           RecordedFloats(&data.spotDirection.x, 4) + " " + RecordedFloats(&data.color.r, 4) + " " + F(data.range) + " " +
           F(data.quadAtten) + " " + F(data.spotAngle) + " " + I(data.type));
}
void ThreadableRecordingGfxDevice::SetAmbient(const float* ambient) { Record("SetAmbient " + RecordedFloats(ambient, 4)); }
void ThreadableRecordingGfxDevice::EnableFog(const GfxFogParams& fog)
{
    // Turning fog on also goes to the null device; DisableFog only writes its line.
    NullGfxDevice::EnableFog(fog);
    Record("EnableFog " + I(fog.mode) + " " + RecordedFloats(fog.color, 4) + " " + F(fog.start) + " " + F(fog.end) +
           " " + F(fog.density));
}
void ThreadableRecordingGfxDevice::DisableFog() { Record("DisableFog"); }
void ThreadableRecordingGfxDevice::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data,
                                                   int width, int height, TextureFormat format, int mipCount,
                                                   uint32_t uploadFlags, int skipMipLevels, int colorSpace)
{
    // The offset just past the last mip level is the size of the whole chain, so all levels are
    // copied. skipMipLevels is logged but does not shorten the copy.
    const size_t size = size_t(CalculateMipMapOffset(width, height, format, mipCount));
    lastUpload.assign(data, data + size);
    Record("UploadTexture2D " + I(texture.m_ID) + " " + I(dim) + " " + I(width) + " " + I(height) + " " + I(format) +
           " " + I(mipCount) + " " + I(uploadFlags) + " " + I(skipMipLevels) + " " + I(colorSpace));
}
void ThreadableRecordingGfxDevice::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x,
                                                          int y, int width, int height, TextureFormat format,
                                                          int colorSpace)
{
    // With a mip count of 1 the size is that of the region alone. The data is taken as tightly
    // packed rows of the region, so x and y play no part in the copy.
    lastUpload.assign(data, data + size_t(CalculateMipMapOffset(width, height, format, 1)));
    Record("UploadTextureSubData2D " + I(texture.m_ID) + " " + I(mipLevel) + " " + I(x) + " " + I(y) + " " + I(width) +
           " " + I(height) + " " + I(format) + " " + I(colorSpace));
}
void ThreadableRecordingGfxDevice::UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size,
                                                     TextureFormat format, int mipCount, uint32_t uploadFlags,
                                                     int colorSpace)
{
    // The face size is taken as the caller gives it, not worked out from size, format or mip
    // count: 1024 bytes a face copies 6144. The six faces have to follow one another in memory.
    lastUpload.assign(data, data + size_t(faceDataSize) * 6);
    Record("UploadTextureCube " + I(texture.m_ID) + " " + I(faceDataSize) + " " + I(size) + " " + I(format) + " " +
           I(mipCount) + " " + I(uploadFlags) + " " + I(colorSpace));
}
// Leaves the image untouched and returns screenshotResult, which a test sets to act out success or
// failure. CaptureScreenshot returns the same field.
bool ThreadableRecordingGfxDevice::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height,
                                                 int destX, int destY)
{
    static_cast<void>(image);
    Record("ReadbackImage " + I(left) + " " + I(bottom) + " " + I(width) + " " + I(height) + " " + I(destX) + " " +
           I(destY));
    return screenshotResult;
}
void ThreadableRecordingGfxDevice::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The bytes are copied at the time of the call, so the caller may reuse its memory straight
    // away.
    lastUpload.assign(bytes, bytes + size);
    Record("SetComputeBufferData " + I(buffer) + " " + I(size));
}
void ThreadableRecordingGfxDevice::GetComputeBufferData(ComputeBufferID buffer, void* dest, size_t size)
{
    // Fills the caller's buffer with computeByte, so a test can see that the answer came from this
    // device and reached its destination. Data sent earlier with SetComputeBufferData is not given
    // back.
    std::memset(dest, computeByte, size);
    Record("GetComputeBufferData " + I(buffer) + " " + I(size));
}
namespace
{
// An object with empty methods that serves as an identity and holds the destination buffer kept by
// the base class. The skinning calls are logged by the device methods below, not here.
class RecordingSkinningInfo : public GPUSkinningInfo
{
public:
    void UpdateSourceData(const void*, const BoneInfluence*, bool) override {}
    void UpdateSourceBones(int, const Matrix4x4f*) override {}
    void SkinMesh(bool) override {}
};
} // namespace

GPUSkinningInfo* ThreadableRecordingGfxDevice::CreateGPUSkinningInfo()
{
    // Creation writes no line; the object first shows up in the log when it is used or deleted.
    // The caller gives it back through DeleteGPUSkinningInfo.
    return new RecordingSkinningInfo();
}
void ThreadableRecordingGfxDevice::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    // The address is logged as a number, so a test builds the expected text from the pointer it
    // holds. The same goes for the other skinning calls.
    Record("DeleteGPUSkinningInfo " + I(reinterpret_cast<intptr_t>(info)));
    delete info;
}
void ThreadableRecordingGfxDevice::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    // The object is read here for its destination buffer, so it must not be null. The middle
    // number is 1 once such a buffer is set.
    Record("SkinOnGPU " + I(reinterpret_cast<intptr_t>(info)) + " " + I(info->GetDestVBO() != nullptr) + " " +
           I(lastThisFrame));
}
void ThreadableRecordingGfxDevice::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices,
                                                        const BoneInfluence* influences, bool dirty)
{
    // Vertices and influences are logged by address and their contents are not read. The line
    // shows that the same pointers arrived, not what they point to.
    Record("UpdateSkinSourceData " + I(reinterpret_cast<intptr_t>(info)) + " " + I(reinterpret_cast<intptr_t>(vertices)) +
           " " + I(reinterpret_cast<intptr_t>(influences)) + " " + I(dirty));
}
void ThreadableRecordingGfxDevice::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    std::string text = "UpdateSkinBonePoses " + I(reinterpret_cast<intptr_t>(info)) + " " + I(boneCount);
    // The poses are written out in full, 16 floats a bone, so the line keeps the values as they
    // were at the call even if the caller changes them later.
    for (int i = 0; i < boneCount; ++i)
        text += " " + RecordedFloats(poses[i].GetPtr(), 16);
    Record(text);
}
SparseTextureInfo ThreadableRecordingGfxDevice::CreateSparseTexture(TextureID texture, int width, int height,
                                                                   TextureFormat format, int mipCount, int colorSpace)
{
    Record("CreateSparseTexture " + I(texture.m_ID) + " " + I(width) + " " + I(height) + " " + I(format) + " " +
           I(mipCount) + " " + I(colorSpace));
    SparseTextureInfo info;
    // A fixed tile size whatever the format. The sides differ, so a mix-up of width and height
    // shows in a test's tile numbers.
    info.tileWidth = 32;
    info.tileHeight = 16;
    return info;
}
void ThreadableRecordingGfxDevice::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip,
                                                           const uint8_t* data, int dataSize, int dataPitch)
{
    // Null data is allowed and shows as 0 in the line. lastUpload then keeps the bytes of the
    // upload before it.
    if (data)
        lastUpload.assign(data, data + dataSize);
    Record("UploadSparseTextureTile " + I(texture.m_ID) + " " + I(tileX) + " " + I(tileY) + " " + I(mip) + " " +
           I(data != nullptr) + " " + I(dataSize) + " " + I(dataPitch));
}
void ThreadableRecordingGfxDevice::DeleteTexture(TextureID texture) { Record("DeleteTexture " + I(texture.m_ID)); }
void ThreadableRecordingGfxDevice::BeginFrame() { Record("BeginFrame"); }
void ThreadableRecordingGfxDevice::EndFrame() { Record("EndFrame"); }
void ThreadableRecordingGfxDevice::PresentFrame() { Record("PresentFrame"); }
void ThreadableRecordingGfxDevice::PresentFrame(const ChannelAssigns* channels)
{
    // Without channels the call is passed to the plain overload, so both forms leave the same
    // "PresentFrame" line and only one of them.
    if (!channels)
    {
        PresentFrame();
        return;
    }
    Record("PresentFrame channels " + I(channels->GetTargetMap()) + " " + I(channels->GetSourceMap()));
}
bool ThreadableRecordingGfxDevice::HandleInvalidState()
{
    Record("HandleInvalidState");
    // The answer is set by the test, which can so make the caller believe that the device state
    // was lost.
    return invalidStateAnswer;
}
void ThreadableRecordingGfxDevice::FinishRendering() { Record("FinishRendering"); }
void ThreadableRecordingGfxDevice::ImmediateVertex(float x, float y, float z)
{
    Record("ImmediateVertex " + F(x) + " " + F(y) + " " + F(z));
}
void ThreadableRecordingGfxDevice::ImmediateNormal(float x, float y, float z)
{
    Record("ImmediateNormal " + F(x) + " " + F(y) + " " + F(z));
}
void ThreadableRecordingGfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    Record("ImmediateColor " + F(r) + " " + F(g) + " " + F(b) + " " + F(a));
}
void ThreadableRecordingGfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    Record("ImmediateTexCoordAll " + F(x) + " " + F(y) + " " + F(z));
}
void ThreadableRecordingGfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    Record("ImmediateTexCoord " + I(unit) + " " + F(x) + " " + F(y) + " " + F(z));
}
void ThreadableRecordingGfxDevice::ImmediateBegin(GfxPrimitiveType type) { Record("ImmediateBegin " + I(type)); }
void ThreadableRecordingGfxDevice::ImmediateEnd() { Record("ImmediateEnd"); }
bool ThreadableRecordingGfxDevice::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    Record("CaptureScreenshot " + I(left) + " " + I(bottom) + " " + I(width) + " " + I(height));
    // Fills the whole picture at 4 bytes a pixel, so 2 x 2 pixels take 16 bytes, even when
    // screenshotResult is false. The fixed byte lets a test see that the buffer was reached.
    std::memset(rgba32, screenshotByte, size_t(width) * size_t(height) * 4);
    return screenshotResult;
}
void ThreadableRecordingGfxDevice::SetActiveContext(void* context)
{
    // The context is logged as a number and not used, so a test may pass any pointer value.
    Record("SetActiveContext " + I(reinterpret_cast<intptr_t>(context)));
}
void ThreadableRecordingGfxDevice::ResetFrameStats() { Record("ResetFrameStats"); }
void ThreadableRecordingGfxDevice::SaveDrawStats() { Record("SaveDrawStats"); }
void ThreadableRecordingGfxDevice::RestoreDrawStats() { Record("RestoreDrawStats"); }
void ThreadableRecordingGfxDevice::InsertCustomMarker(int marker) { Record("InsertCustomMarker " + I(marker)); }
void ThreadableRecordingGfxDevice::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                                          uint32_t offset)
{
    Record("CopyComputeBufferCount " + I(source) + " " + I(destination) + " " + I(offset));
}
void ThreadableRecordingGfxDevice::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    Record("SetRandomWriteTargetTexture " + I(index) + " " + I(texture.m_ID));
}
void ThreadableRecordingGfxDevice::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    Record("SetRandomWriteTargetBuffer " + I(index) + " " + I(buffer));
}
void ThreadableRecordingGfxDevice::ClearRandomWriteTargets() { Record("ClearRandomWriteTargets"); }
void ThreadableRecordingGfxDevice::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride,
                                                       uint32_t flags)
{
    // The id is chosen by the caller, unlike those of constant buffers, which this device gives
    // out. No memory is set aside for the count and stride.
    Record("CreateComputeBuffer " + I(buffer) + " " + I(count) + " " + I(stride) + " " + I(flags));
}
void ThreadableRecordingGfxDevice::DestroyComputeBuffer(ComputeBufferID buffer) { Record("DestroyComputeBuffer " + I(buffer)); }
void ThreadableRecordingGfxDevice::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    Record("DrawNullGeometry " + I(topology) + " " + I(vertexCount) + " " + I(instanceCount));
}
void ThreadableRecordingGfxDevice::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer,
                                                            uint32_t offset)
{
    Record("DrawNullGeometryIndirect " + I(topology) + " " + I(buffer) + " " + I(offset));
}
void ThreadableRecordingGfxDevice::SetStereoTarget(int eye) { Record("SetStereoTarget " + I(eye)); }
int ThreadableRecordingGfxDevice::SetDisplayTarget(uint32_t display)
{
    Record("SetDisplayTarget " + I(display));
    // Returns 0 whatever display is asked for.
    return 0;
}
void ThreadableRecordingGfxDevice::AcquireThreadOwnership()
{
    // Ownership changes are logged only on request; otherwise they would stand between the lines a
    // test compares. With the flag off the call has no effect at all.
    if (recordOwnership)
        Record("AcquireThreadOwnership");
}
void ThreadableRecordingGfxDevice::ReleaseThreadOwnership()
{
    if (recordOwnership)
        Record("ReleaseThreadOwnership");
}

void RegisterThreadableRecordingGfxDevice()
{
    // Devices created for the null renderer after this call are recording ones. The lambda needs
    // no capture, as the pointer is a static of this file; a second creation replaces it, so only
    // the newest device can be fetched. Ownership goes to whoever asked for the device.
    RegisterGfxDeviceCreator(kGfxRendererNull, []() -> GfxDevice* {
        s_Last = new ThreadableRecordingGfxDevice();
        return s_Last;
    });
}

// Null until the registered creator has run once; a device constructed directly is not noted here.
ThreadableRecordingGfxDevice* LastThreadableRecordingGfxDevice()
{
    return s_Last;
}
