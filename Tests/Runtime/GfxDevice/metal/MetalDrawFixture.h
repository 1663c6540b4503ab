#pragma once
// Draws through the Metal device with a hand-written program pair: stand-in functions named
// "xlatMtlMain" that declare their constant reads, and parameters placing built-in matrices in the
// constant area. Meshes are a unit cube (positions and normals) and quads.

#include <memory>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/DrawProgramMetal.h"
#include "Runtime/GfxDevice/metal/VBOMetal.h"
#include "Tests/Runtime/GfxDevice/metal/MetalDeviceFixture.h"

class TestProgramMetal : public MetalDrawProgram
{
public:
    // A function per fog mode, each reading `constantBytes` at buffer 0 (and the fog record when fogged).
    TestProgramMetal(bool vertex, uint32_t constantBytes);
    ~TestProgramMetal() override;
    MTLFunction* GetShader(int fogMode) override;
    void ApplyGpuProgram(const GpuProgramParameters&, const unsigned char*) override { ++applied; }
    void ApplyFFPGpuProgram(const GpuProgramParameters&, const BuiltinShaderParamValues&) override { ++appliedFFP; }

    MTLFunction* functions[4] = {};
    int applied = 0, appliedFFP = 0;
};

class MetalDrawTest : public MetalDeviceTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Presents and commits frame 1; the buffer is the test's.
    MTLCommandBuffer* EndFrame()
    {
        m_Device->PresentFrame();
        return EndShellFrame(1);
    }
    // Makes the pair current (position and normal channels bound).
    void UsePrograms();
    // A unit cube: 24 vertices of position and normal in stream 0, 36 indices.
    VBO* NewCube();
    // Quads over 4 * quads vertices of position only, indices 0..4*quads-1 in order.
    VBO* NewQuads(int quads);
    MTLRenderCommandEncoder* Encoder() const { return metal::g_CurrentEncoder; }
    // The calls of the current encoder from index `from` on that start with `prefix`.
    std::vector<std::string> Calls(const std::string& prefix, size_t from = 0) const;
    const float* VertexConstants(int byteOffset) const;

    std::unique_ptr<TestProgramMetal> m_Vertex, m_Fragment;
    GpuProgramParameters m_VertexParams, m_FragmentParams;
    ChannelAssigns m_Channels;
    std::vector<VBO*> m_VBOs;
};
