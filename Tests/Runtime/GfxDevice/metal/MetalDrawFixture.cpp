/*
 * Sets up drawing inside an open frame with hand-made programs in place of compiled ones, and
 * builds small meshes to draw. SetUp creates the device, starts frame 1 and describes the
 * constants; a test then calls UsePrograms, draws a mesh from NewCube or NewQuads, and reads what
 * the encoder recorded through Calls and VertexConstants. TearDown ends the open frame, then
 * deletes the device, then the programs, before the base class does the rest.
 */
#include "Tests/Runtime/GfxDevice/metal/MetalDrawFixture.h"

#include <cstring>

TestProgramMetal::TestProgramMetal(bool vertex, uint32_t constantBytes)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        functions[mode] = new MTLFunction("xlatMtlMain");
        functions[mode]->bufferReads.push_back({0, constantBytes});
        // Fog modes add a second read: 16 bytes at buffer 6 for the vertex stage or 8 bytes at
        // buffer 1 for the fragment stage, the slots the fog patches use.
        if (mode > 0)
            functions[mode]->bufferReads.push_back(vertex ? MTLFunction::BufferRead{6, 16} : MTLFunction::BufferRead{1, 8});
    }
}

TestProgramMetal::~TestProgramMetal()
{
    for (MTLFunction* function : functions)
        MTLRelease(function);
}

MTLFunction* TestProgramMetal::GetShader(int fogMode)
{
    // Modes outside 1 to 3 share slot 0: -1 and 4 both give functions[0], so the index stays in
    // range.
    return functions[fogMode > 0 && fogMode < 4 ? fogMode : 0];
}

void MetalDrawTest::SetUp()
{
    MetalDeviceTest::SetUp();
    CreateDevice();
    StartShellFrame(1);
    // 192 bytes are three 4x4 float matrices of 64 bytes, at offsets 0, 64 and 128 below; the size
    // the function reads matches the size of the block.
    m_Vertex = std::make_unique<TestProgramMetal>(true, 192);
    m_Fragment = std::make_unique<TestProgramMetal>(false, 16);
    const int cb = m_VertexParams.AddConstantBuffer("$Globals", 192);
    m_VertexParams.AddMatrixParam(0, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, cb, nullptr);
    m_VertexParams.AddMatrixParam(64, kShaderParamFloat, "_World2Object", 4, 4, cb, nullptr);
    m_VertexParams.AddMatrixParam(128, kShaderParamFloat, "_glesNormalMatrix", 4, 4, cb, nullptr);
    m_VertexParams.MakeReady();
    const int fcb = m_FragmentParams.AddConstantBuffer("$Globals", 16);
    m_FragmentParams.AddVectorParam(0, kShaderParamFloat, 4, "_Color", fcb, nullptr);
    m_FragmentParams.MakeReady();
    m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
}

void MetalDrawTest::TearDown()
{
    for (VBO* vbo : m_VBOs)
        m_Device->DeleteVBO(vbo);
    // The switch is static and would carry over to the next test; it is turned off ahead of the
    // waits below.
    MTLCommandBuffer::SetHeld(false);
    // A frame the test left open: its pass ends before its buffer goes.
    metal::FinishCurrentRenderTarget();
    MTLRelease(metal::PrepareEndFrame());
    for (RenderSurfaceHandle& target : m_Targets)
        m_Device->DestroyRenderSurface(target);
    // Emptied so that the base class does not destroy the targets again through a device pointer
    // that is null by then.
    m_Targets.clear();
    for (MTLCommandBuffer* buffer : m_Committed)
        buffer->WaitUntilCompleted();
    // The programs outlive the device, whose pipelines hold their functions.
    SetGfxDevice(nullptr);
    delete m_Device;
    m_Device = nullptr;
    m_Vertex.reset();
    m_Fragment.reset();
    MetalDeviceTest::TearDown();
}

void MetalDrawTest::UsePrograms()
{
    GpuProgram* programs[6] = {nullptr, m_Vertex.get(), m_Fragment.get()};
    const GpuProgramParameters* params[6] = {nullptr, &m_VertexParams, &m_FragmentParams};
    m_Device->SetShadersThreadable(&m_Channels, programs, params, nullptr);
}

VBO* MetalDrawTest::NewCube()
{
    static const float kFaces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    for (int f = 0; f < 6; ++f)
    {
        const float* n = kFaces[f];
        // Two axes spanning the face.
        const float u[3] = {n[1] != 0 || n[2] != 0 ? 1.0f : 0.0f, n[0] != 0 ? 1.0f : 0.0f, 0.0f};
        // v is the cross product of n and u, so the corners run counter-clockwise seen from
        // outside on each face. For n = (1, 0, 0), u is (0, 1, 0) and v is (0, 0, 1).
        const float v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
        for (int c = 0; c < 4; ++c)
        {
            const float su = (c == 1 || c == 2) ? 0.5f : -0.5f, sv = c >= 2 ? 0.5f : -0.5f;
            for (int i = 0; i < 3; ++i)
                vertices.push_back(0.5f * n[i] + su * u[i] + sv * v[i]);
            vertices.insert(vertices.end(), n, n + 3);
        }
        const uint16_t b = uint16_t(f * 4);
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(b + i));
    }
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 3;
    data.streams[0].stride = 24;
    data.buffer = reinterpret_cast<uint8_t*>(vertices.data());
    data.bufferSize = vertices.size() * sizeof(float);
    data.vertexCount = 24;
    VBO* vbo = m_Device->CreateVBO();
    vbo->UpdateVertexData(data);
    IndexBufferData index;
    index.indices = indices.data();
    index.count = int(indices.size());
    vbo->UpdateIndexData(index);
    m_VBOs.push_back(vbo);
    return vbo;
}

// All corners lie at the origin, with four indices per quad. Indices are 16 bits wide, so more
// than 16384 quads (65536 vertices) would wrap.
VBO* MetalDrawTest::NewQuads(int quads)
{
    std::vector<float> vertices(size_t(quads) * 4 * 3, 0.0f);
    std::vector<uint16_t> indices(size_t(quads) * 4);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint16_t(i);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 1;
    data.streams[0].stride = 12;
    data.buffer = reinterpret_cast<uint8_t*>(vertices.data());
    data.bufferSize = vertices.size() * sizeof(float);
    data.vertexCount = quads * 4;
    VBO* vbo = m_Device->CreateVBO();
    vbo->UpdateVertexData(data);
    IndexBufferData index;
    index.indices = indices.data();
    index.count = int(indices.size());
    vbo->UpdateIndexData(index);
    m_VBOs.push_back(vbo);
    return vbo;
}

std::vector<std::string> MetalDrawTest::Calls(const std::string& prefix, size_t from) const
{
    std::vector<std::string> out;
    const std::vector<std::string>& calls = Encoder()->calls;
    // An entry shorter than the prefix does not match, and a start past the end gives an empty
    // list.
    for (size_t i = from; i < calls.size(); ++i)
        if (calls[i].compare(0, prefix.size(), prefix) == 0)
            out.push_back(calls[i]);
    return out;
}

const float* MetalDrawTest::VertexConstants(int byteOffset) const
{
    const MTLRenderCommandEncoder* encoder = Encoder();
    // Adds the offset bound with buffer 0, so a byteOffset of 64 reads the second matrix of the
    // current binding. The pointer goes into the buffer's own bytes and is valid only as long as
    // they are.
    return reinterpret_cast<const float*>(encoder->vertexBuffers[0]->bytes.data() + encoder->vertexOffsets[0] + byteOffset);
}
