// 1,000 draws of one mesh with one program and a changing world matrix through the Metal device on
// the stand-in, against the simplest loop doing the same work: the same encoder calls on the
// stand-in plus a copy of each draw's constants. Paired in every iteration; only the draw loops are
// timed (frame start, present and commit are not).

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Benchmarks/GfxDevice/MetalBenchmarkShell.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/DrawProgramMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/VBOMetal.h"

namespace
{
constexpr int kDraws = 1000;
// Three 4x4 float matrices of 64 bytes each. With the 64 fragment bytes a draw carries 256 bytes
// of constants, so 1,000 baseline draws write 256,000 bytes.
constexpr uint32_t kVertexConstants = 192;
constexpr uint32_t kFragmentConstants = 64;
MTLDevice* g_MetalDevice = nullptr;
MTLCommandQueue* g_Queue = nullptr;
GfxDeviceMetal* g_Device = nullptr;
// One device/baseline ratio per paired iteration, appended by the benchmark and reduced to a
// median in main. Nothing clears it, so if the benchmark function is entered more than once in a
// run, the pairs of each entry count.
std::vector<double> g_Ratios;

// A program without shader source: it owns one function object that declares how many constant
// bytes it reads, and both apply overrides do nothing. What remains in the timing is the device's
// own work per draw, not a program's parameter upload.
class BenchProgram : public MetalDrawProgram
{
public:
    explicit BenchProgram(uint32_t constantBytes) : m_Function(new MTLFunction("xlatMtlMain"))
    {
        // The read is declared at buffer index 0, the same index the baseline binds its constants
        // to. The baseline puts the vertex stream at index 1.
        m_Function->bufferReads.push_back({0, constantBytes});
    }
    ~BenchProgram() override { MTLRelease(m_Function); }
    MTLFunction* GetShader(int) override { return m_Function; }
    void ApplyGpuProgram(const GpuProgramParameters&, const unsigned char*) override {}
    void ApplyFFPGpuProgram(const GpuProgramParameters&, const BuiltinShaderParamValues&) override {}

private:
    MTLFunction* m_Function;
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The caller owns the texture and must release it; the surface only carries the pointer. 320 by
// 480 is also the screen size the shell hook reports to the device.
RenderSurfaceMetal MakeSurface(MTLPixelFormat format, bool color)
{
    MTLTextureDescriptor descriptor;
    descriptor.width = 320;
    descriptor.height = 480;
    descriptor.pixelFormat = format;
    RenderSurfaceMetal surface;
    surface.texture = g_MetalDevice->NewTexture(descriptor);
    surface.width = 320;
    surface.height = 480;
    surface.colorSurface = color;
    surface.backBuffer = true;
    return surface;
}

void BM_MetalDraws1000(benchmark::State& state)
{
    RenderSurfaceMetal color = MakeSurface(MTLPixelFormatBGRA8Unorm, true);
    RenderSurfaceMetal depth = MakeSurface(MTLPixelFormatDepth32Float, false);
    BenchProgram vertexProgram(kVertexConstants), fragmentProgram(kFragmentConstants);
    GpuProgramParameters vertexParams, fragmentParams;
    // The returned index ties the three matrices below to this buffer. Their byte offsets 0, 64
    // and 128 fill its 192 bytes exactly, so another matrix would need a larger kVertexConstants.
    // MakeReady comes after the last parameter has been added.
    const int cb = vertexParams.AddConstantBuffer("$Globals", int(kVertexConstants));
    vertexParams.AddMatrixParam(0, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, cb, nullptr);
    vertexParams.AddMatrixParam(64, kShaderParamFloat, "_World2Object", 4, 4, cb, nullptr);
    vertexParams.AddMatrixParam(128, kShaderParamFloat, "_glesNormalMatrix", 4, 4, cb, nullptr);
    vertexParams.MakeReady();
    fragmentParams.AddConstantBuffer("$Globals", int(kFragmentConstants));
    fragmentParams.MakeReady();
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);

    // A cube's worth of vertices (position and normal) and indices.
    std::vector<float> vertices(24 * 6);
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = float(i % 7) * 0.25f;
    std::vector<uint16_t> indices(36);
    // Stepping by 5 modulo 24 gives 0, 5, 10, 15, 20, 1 and so on, so an index never reaches the
    // vertex count of 24.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint16_t((i * 5) % 24);
    VertexBufferData data;
    // Position takes bytes 0 to 11 and the normal bytes 12 to 23, which makes the stride 24. The
    // 144 floats are therefore 24 vertices, or 576 bytes.
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 3;
    data.streams[0].stride = 24;
    data.buffer = reinterpret_cast<uint8_t*>(vertices.data());
    data.bufferSize = vertices.size() * sizeof(float);
    data.vertexCount = 24;
    VBO* mesh = g_Device->CreateVBO();
    mesh->UpdateVertexData(data);
    IndexBufferData indexData;
    indexData.indices = indices.data();
    indexData.count = 36;
    mesh->UpdateIndexData(indexData);

    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 320.0f / 480.0f, 0.3f, 100.0f);
    Matrix4x4f view;
    view.SetIdentity();
    // Element 14 is the z translation of a column-major matrix. It places the meshes 10 units in
    // front of the camera, between the near plane at 0.3 and the far plane at 100.
    view.m_Data[14] = -10.0f;
    std::vector<Matrix4x4f> worlds(kDraws);
    for (int i = 0; i < kDraws; ++i)
    {
        worlds[size_t(i)].SetIdentity();
        // x runs from -8 to 8 and y from -6 to 6. Neighbouring draws never share a matrix, and
        // since 17 and 13 have no common factor a position comes back only after 221 draws.
        worlds[size_t(i)].m_Data[12] = float(i % 17) - 8.0f;
        worlds[size_t(i)].m_Data[13] = float(i % 13) - 6.0f;
    }

    // The baseline's own buffers: the mesh's copies and one constant buffer taken in turn.
    MTLBuffer* stream = g_MetalDevice->NewBuffer(vertices.data(), data.bufferSize);
    MTLBuffer* indexBuffer = g_MetalDevice->NewBuffer(indices.data(), indices.size() * 2);
    MTLBuffer* constants = g_MetalDevice->NewBuffer(nullptr, ConstantBuffersMetal::kBufferSize);
    std::vector<uint8_t> drawConstants(kVertexConstants + kFragmentConstants, 1);
    uint32_t frame = 1;

    // Slot 0 stays empty, slot 1 holds the vertex program and slot 2 the fragment program; the
    // remaining slots are null. The parameter table must use the same slots.
    GpuProgram* programs[6] = {nullptr, &vertexProgram, &fragmentProgram};
    const GpuProgramParameters* params[6] = {nullptr, &vertexParams, &fragmentParams};
    // Runs one whole frame through the device and returns the seconds spent in the draw loop
    // alone. Matrices other than the world matrix, and the shaders, are set before the clock
    // starts because they do not change between draws.
    auto deviceFrame = [&] {
        metal::StartFrame(&color, &depth, frame++);
        g_Device->SetProjectionMatrix(projection);
        g_Device->SetViewMatrix(view.GetPtr());
        g_Device->SetShadersThreadable(&channels, programs, params, nullptr);
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kDraws; ++i)
        {
            g_Device->SetWorldMatrix(worlds[size_t(i)].GetPtr());
            mesh->DrawVBO(channels, 0, 36, kPrimitiveTriangles, 0, 24);
        }
        const auto t1 = std::chrono::steady_clock::now();
        // Read while the frame's encoder is still the current one, before presenting. Without this
        // check a device that skipped draws would simply look fast.
        if (metal::g_CurrentEncoder == nullptr || metal::g_CurrentEncoder->draws != kDraws)
            state.SkipWithError("the device did not draw every mesh");
        g_Device->PresentFrame();
        MTLCommandBuffer* buffer = metal::PrepareEndFrame();
        // StartFrame was given the old value of frame and the counter has already moved on, so the
        // first frame starts as 1 and must also finish as 1 while frame holds 2. The number is
        // captured by value because later frames change the counter.
        buffer->AddCompletedHandler([f = frame - 1](MTLCommandBuffer*) { metal::FinishedFrame(f); });
        buffer->Commit();
        if (!buffer->errors.empty())
            state.SkipWithError(buffer->errors[0].c_str());
        MTLRelease(buffer);
        return Seconds(t0, t1);
    };
    // Makes the same number of indexed draws straight on the encoder. It borrows the first
    // pipeline in the device's cache, so a device frame must have run before it; with an empty
    // cache there would be nothing to dereference.
    auto baselineFrame = [&] {
        MTLRenderPipelineState* pipeline = g_Device->GetPipelineCache().pipelines.begin()->second;
        MTLCommandBuffer* buffer = g_Queue->CommandBuffer();
        MTLRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = color.texture;
        pass.depthAttachment.texture = depth.texture;
        MTLRenderCommandEncoder* encoder = buffer->RenderCommandEncoder(pass);
        encoder->SetRenderPipelineState(pipeline);
        encoder->SetVertexBuffer(stream, 0, 1);
        const auto t0 = std::chrono::steady_clock::now();
        uint32_t offset = 0;
        for (int i = 0; i < kDraws; ++i)
        {
            // Each draw gets its own 256 bytes: draw 2 copies to offset 512, binds vertex
            // constants there and fragment constants at 704. The offset restarts at 0 each frame
            // and never wraps inside one, so the buffer has to hold the constants of the whole
            // frame.
            std::memcpy(constants->bytes.data() + offset, drawConstants.data(), drawConstants.size());
            encoder->SetVertexBuffer(constants, offset, 0);
            encoder->SetFragmentBuffer(constants, offset + kVertexConstants, 0);
            encoder->DrawIndexedPrimitives(MTLPrimitiveTypeTriangle, 36, MTLIndexTypeUInt16, indexBuffer, 0);
            offset += uint32_t(drawConstants.size());
        }
        const auto t1 = std::chrono::steady_clock::now();
        encoder->EndEncoding();
        buffer->Commit();
        MTLRelease(buffer);
        return Seconds(t0, t1);
    };
    deviceFrame(); // builds the pipeline the baseline uses
    BenchmarkReport::PairedSides sides(deviceFrame, baselineFrame);
    double deviceSeconds = 0, baselineSeconds = 0;
    // The sums feed the per-draw counters, while each pair's ratio is kept separately so that the
    // final median is not pulled by a few disturbed iterations.
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& s) {
        deviceSeconds += s.measured;
        baselineSeconds += s.baseline;
        g_Ratios.push_back(s.measured / s.baseline);
    });
    // Zero iterations would mean dividing by zero, hence the checks below. For example, 0.002
    // seconds over 10 iterations is 10,000 draws, or 200 ns a draw.
    const double draws = double(kDraws) * double(state.iterations());
    state.counters["device_ns_per_draw"] = draws > 0 ? deviceSeconds * 1e9 / draws : 0;
    state.counters["baseline_ns_per_draw"] = draws > 0 ? baselineSeconds * 1e9 / draws : 0;
    g_Device->DeleteVBO(mesh);
    MTLRelease(stream);
    MTLRelease(indexBuffer);
    MTLRelease(constants);
    // Comes before the surfaces' textures are released and before the programs and parameters the
    // device was given go out of scope.
    g_Device->InvalidateState();
    MTLRelease(color.texture);
    MTLRelease(depth.texture);
}
BENCHMARK(BM_MetalDraws1000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    g_Device = metalbench::StartShell();
    if (g_Device == nullptr)
        return 1;
    // Borrowed pointers: the shell keeps ownership and StopShell releases both objects, so they
    // must not be used after that call.
    g_MetalDevice = metalbench::g_MetalDevice;
    g_Queue = metalbench::g_Queue;
    BenchmarkReport::Recorder recorder;
    const int result = BenchmarkReport::Run(argc, argv, recorder);
    // The lookups go by name, so these strings have to match the benchmark function's name and the
    // counter keys it sets.
    std::printf("\ndevice %.0f ns per draw, simplest loop %.0f ns per draw\n",
                recorder.Counter("BM_MetalDraws1000", "device_ns_per_draw"),
                recorder.Counter("BM_MetalDraws1000", "baseline_ns_per_draw"));
    BenchmarkReport::PrintGoal("device / simplest loop per draw (median of iterations)", BenchmarkReport::Median(g_Ratios),
                               2.5, true);
    metalbench::StopShell(g_Device);
    return result;
}
