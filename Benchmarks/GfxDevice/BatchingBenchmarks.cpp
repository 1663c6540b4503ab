// Batching against its baselines in the same run, on the OpenGL ES 2.0 device with a 16 x 16
// target: 200 small quads dynamically batched (moved to world space on the CPU, one chunk, one
// draw) against the same quads drawn by 200 DrawVBO calls with their world matrices; and
// TransformVertices of 10,000 vertices (position, normal, uv) against a memcpy of the same bytes.
// Each pair takes turns in short timed batches so passing load hits both alike; the ratios are
// printed at the end.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Support/GLContextFixture.h"

namespace
{
// Builds a small OpenGL ES scene and a block of vertices, then times pairs of workloads on them
// inside one benchmark loop. main creates both scenarios before the run, and the benchmarks reach
// them through global pointers. Paired runs baseline and measured work in turn and stores their
// time ratio in g_Ratio, which main prints once the benchmarks are done. The scenarios are deleted
// after that, because the GL objects need their device and context until then.
const char* const kProgram = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                             "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
const int kQuads = 200;

struct Scenario
{
    Scenario() : context(Params())
    {
        // Without a valid context the constructor stops with device null and ok false; the
        // destructor tests the first and main the second.
        if (!context.IsValid())
            return;
        TextureIdMap::Initialize();
        device = static_cast<GfxThreadableDevice*>(CreateGLES20GfxDevice());
        SetRealGfxDevice(device);
        SetGfxDevice(device);
        viewColor = QuarnCreateUpdateExternalColorSurfaceGLES2(nullptr, 0, 0, 16, 16, true, 1, true);
        viewDepth = QuarnCreateUpdateExternalDepthSurfaceGLES2(nullptr, 0, 0, 16, 16, true, 1, true);
        gles2::RegisterExternalFBO(viewColor, viewDepth, context.GetFramebuffer());
        gles2::SetExternalDefaultFBO(viewColor, viewDepth);
        device->BeginFrame();
        device->SetViewport(0, 0, 16, 16);
        device->SetProjectionMatrix(Matrix4x4f::identity);
        device->SetViewMatrix(Matrix4x4f::identity.GetPtr());

        // One source text holds both shaders, split by the VERTEX and FRAGMENT defines. The
        // parameters and channel assigns are taken from output, so the program has to be
        // constructed before they are used.
        program = std::make_unique<GlslGpuProgramGLES>(kProgram, output);
        output.GetParams()->MakeReady();
        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        const unsigned char* buffers[kShaderTypeCount] = {};
        programs[kShaderVertex] = program.get();
        params[kShaderVertex] = output.GetParams();
        buffers[kShaderVertex] = values;
        device->SetShadersThreadable(output.GetChannelAssigns(), programs, params, buffers);

        // One small quad, placed 200 times over the target.
        vertices.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        vertices.streams[0].channelMask = 1u << kShaderChannelVertex;
        // Three floats of four bytes, tightly packed: 3 * 4 = 12.
        vertices.streams[0].stride = 12;
        vertices.buffer = reinterpret_cast<uint8_t*>(quad);
        vertices.vertexCount = 4;
        indexData.indices = quadIndices;
        indexData.count = 6;
        vbo = device->CreateVBO();
        vbo->UpdateVertexData(vertices);
        vbo->UpdateIndexData(indexData);
        for (int q = 0; q < kQuads; ++q)
        {
            // View and projection are identity, so these are clip-space positions. Quad 0 starts
            // at (-1, -1) and quad 199 at (-1 + 1.99, -1 + 1.8905) = (0.99, 0.8905). At 0.05 wide
            // on a 16-pixel target, a quad spans about 0.4 pixel each way, which keeps the fill
            // cost small.
            places[q].SetIdentity();
            places[q].Get(0, 3) = -1.0f + 0.01f * float(q);
            places[q].Get(1, 3) = -1.0f + 0.0095f * float(q);
        }
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        ok = program->IsSupported();
    }
    ~Scenario()
    {
        // A null device means the constructor stopped early and there is nothing to release.
        // Otherwise the VBO and program go while the device still exists, the device is
        // unregistered before it is deleted, and the surfaces follow it.
        if (!device)
            return;
        device->DeleteVBO(vbo);
        program.reset();
        ClearFixedFunctionPrograms();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        delete device;
        QuarnDestroyExternalColorSurfaceGLES2(viewColor);
        QuarnDestroyExternalDepthSurfaceGLES2(viewDepth);
    }
    static QuarnTest::GLContextParams Params()
    {
        QuarnTest::GLContextParams p;
        p.version = QuarnTest::GLESVersion::kGLES2;
        p.width = p.height = 16;
        p.depthBuffer = true;
        return p;
    }

    void SeparateDraws()
    {
        for (const Matrix4x4f& place : places)
        {
            device->SetWorldMatrix(place.GetPtr());
            vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
    }
    void BatchedDraws()
    {
        // Asks for the whole batch up front: 4 * 200 = 800 vertices and 6 * 200 = 1,200 indices.
        // Each mesh then brings its own matrix, where SeparateDraws sets the device's world matrix
        // per quad. EndDynamicBatching is reached only when the batch was begun.
        if (!device->BeginDynamicBatching(channels, 1u << kShaderChannelVertex, 4 * kQuads, 6 * kQuads,
                                          kPrimitiveTriangles))
            return;
        for (const Matrix4x4f& place : places)
            device->DynamicBatchMesh(place, vertices, 0, 4, indexData, 0, 6);
        device->EndDynamicBatching(kNoScaleTransform);
    }

    // Declared first so that it is constructed before the other members and destroyed after them;
    // the program needs a live context.
    QuarnTest::HeadlessGLContext context;
    GfxThreadableDevice* device = nullptr;
    RenderSurfaceBase* viewColor = nullptr;
    RenderSurfaceBase* viewDepth = nullptr;
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program;
    unsigned char values[16] = {};
    float quad[12] = {0, 0, 0, 0.05f, 0, 0, 0.05f, 0.05f, 0, 0, 0.05f, 0};
    uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
    VertexBufferData vertices;
    IndexBufferData indexData;
    VBO* vbo = nullptr;
    Matrix4x4f places[kQuads];
    ChannelAssigns channels;
    bool ok = false;
};

// 10,000 vertices of position, normal and one uv in one stream.
struct VertexScenario
{
    static const int kVertices = 10000;
    // Position, normal and uv take 12 + 12 + 8 = 32 bytes, which fits the offsets 0, 12 and 24 set
    // in the constructor.
    static const int kStride = 32;
    // The sizes count floats: 10,000 * 32 / 4 = 80,000. destination takes its size from source, so
    // source must stay declared before it.
    VertexScenario() : source(size_t(kVertices) * kStride / 4), destination(source.size())
    {
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = float(i % 97) * 0.25f;
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
        data.channels[kShaderChannelTexCoord0] = {0, 24, kChannelFormatFloat, 2};
        data.streams[0].channelMask = mask;
        data.streams[0].stride = kStride;
        data.buffer = reinterpret_cast<uint8_t*>(source.data());
        data.vertexCount = kVertices;
        matrix.SetIdentity();
        matrix.Get(0, 0) = 2.0f;
        matrix.Get(0, 3) = 1.5f;
    }
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    std::vector<float> source;
    std::vector<float> destination;
    VertexBufferData data;
    Matrix4x4f matrix;
};

Scenario* g_Scenario = nullptr;
VertexScenario* g_Vertices = nullptr;
// Slot 0 belongs to the batching pair and slot 1 to the vertex pair; a slot stays zero if its
// benchmark does not run.
double g_Ratio[2] = {};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Baseline and measured batches take turns; the ratio is measured time over baseline time.
template<class Measured, class Baseline>
void Paired(benchmark::State& state, int slot, int batch, const Measured& measured, const Baseline& baseline,
            bool finish)
{
    double base = 0, work = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; ++i)
            baseline();
        // glFinish waits for the GPU, so drawing queued by the baseline is charged to the baseline
        // and does not run on into the measured half. The pair that works on memory alone passes
        // false.
        if (finish)
            glFinish();
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; ++i)
            measured();
        if (finish)
            glFinish();
        const auto t2 = std::chrono::steady_clock::now();
        base += Seconds(t0, t1);
        work += Seconds(t1, t2);
    }
    if (base > 0)
    {
        // The framework may call a benchmark several times while it settles on an iteration count,
        // and each call overwrites the slot, so main prints the ratio of the last one. A ratio of
        // 0.25 means the measured side took a quarter of the baseline's time.
        g_Ratio[slot] = work / base;
        state.counters["measured/baseline"] = work / base;
    }
}

void BM_DynamicBatching200Quads(benchmark::State& state)
{
    // Each iteration runs both sides four times. The framework's own time covers the two sides
    // together, so the comparison is found in the measured/baseline counter.
    Paired(
        state, 0, 4, [] { g_Scenario->BatchedDraws(); }, [] { g_Scenario->SeparateDraws(); }, true);
}
BENCHMARK(BM_DynamicBatching200Quads);

void BM_TransformVertices10000(benchmark::State& state)
{
    VertexScenario& v = *g_Vertices;
    uint8_t* out = reinterpret_cast<uint8_t*>(v.destination.data());
    const size_t bytes = v.source.size() * sizeof(float);
    Paired(
        state, 1, 8,
        [&] {
            // Both sides write to the same destination, so neither gains from a different output
            // buffer.
            TransformVertices(out, v.matrix, v.data, 0, VertexScenario::kVertices, v.mask);
            benchmark::DoNotOptimize(out);
        },
        [&] {
            std::memcpy(out, v.source.data(), bytes);
            benchmark::DoNotOptimize(out);
        },
        false);
}
BENCHMARK(BM_TransformVertices10000);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    g_Scenario = new Scenario();
    if (!g_Scenario->ok)
    {
        std::fprintf(stderr, "no OpenGL ES 2.0 context or program\n");
        return 1;
    }
    g_Vertices = new VertexScenario();
    benchmark::RunSpecifiedBenchmarks();
    // The speed-up is the inverse of the stored ratio: 0.25 prints as 4.00x. The test avoids a
    // division by zero when a filter left the benchmark out.
    std::printf("Dynamic batching of %d quads: %.2fx faster than %d DrawVBO draws\n", kQuads,
                g_Ratio[0] > 0 ? 1.0 / g_Ratio[0] : 0.0, kQuads);
    std::printf("TransformVertices of %d vertices: %.2fx the time of a memcpy of the same bytes\n",
                VertexScenario::kVertices, g_Ratio[1]);
    delete g_Vertices;
    delete g_Scenario;
    benchmark::Shutdown();
    return 0;
}
