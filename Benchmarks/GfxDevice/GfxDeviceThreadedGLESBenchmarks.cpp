// A frame of 10,000 draws' worth of calls (blend state, world matrix, a program with a small
// parameter buffer, a draw) on the OpenGL ES 3.0 device: the main thread's time through a threaded
// client whose render thread owns the context and replays them, against the same calls made
// directly on the device by the main thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "External/lumaform/Library/Program.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles20/ContextHooksGLES20.h"
#include "Runtime/GfxDevice/opengles30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/opengles30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Tests/Support/GLContextFixture.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

namespace
{
const QuarnTest::HeadlessGLContext* s_Context = nullptr;

// The hooks are plain functions without a context argument, so they reach the context through
// s_Context. It must be set before they are installed and stay valid until they are removed.
void Acquire() { s_Context->MakeCurrent(); }
void Release() { s_Context->ReleaseCurrent(); }

const int kDraws = 10000;
// Has to match the calls in both DirectDraw and ClientDraw: blend state, world matrix, shaders and
// draw.
const int kCallsPerDraw = 4;

GfxDeviceClient* g_Client = nullptr;
// The device behind the client. The main thread may call it only between AcquireThreadOwnership
// and ReleaseThreadOwnership, since an OpenGL ES context can be current on just one thread at a
// time.
GfxThreadableDevice* g_Real = nullptr;
Lumaform::SubProgram* g_Program = nullptr;
Lumaform::PropertySheet* g_Sheet = nullptr;
VBO* g_ClientVBO = nullptr;
// Not a second mesh: main reads this pointer out of the client's VBO, so both sides draw the same
// buffers, and deleting the client's VBO is what disposes of it.
VBO* g_RealVBO = nullptr;
const DeviceBlendState* g_ClientBlend[2];
const DeviceBlendState* g_RealBlend[2];
Matrix4x4f g_Matrices[8];
std::vector<double> g_Ratios;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Calls the real device on the calling thread, which must own the context. Preparing the parameter
// values is included, as it would be for a device used without a client.
void DirectDraw(int i)
{
    g_Real->SetBlendState(g_RealBlend[i & 1], 0.5f);
    g_Real->SetWorldMatrix(g_Matrices[i & 7].GetPtr());
    // What the shader state does for a threadable device: values prepared, then set.
    const GpuProgramParameters& params = g_Program->GetParams(FogMode(0));
    // A fixed size that has to cover what the program's parameters need. The values are valid only
    // until this function returns.
    alignas(16) unsigned char values[256];
    params.PrepareValues(g_Sheet, values, values, nullptr, nullptr);
    GpuProgram* programs[6] = {nullptr, g_Program->GetGpuProgram()};
    const GpuProgramParameters* table[6] = {nullptr, &params};
    const unsigned char* buffers[6] = {nullptr, values};
    g_Real->SetShadersThreadable(&g_Program->GetChannels(), programs, table, buffers);
    g_RealVBO->DrawVBO(g_Program->GetChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
}

// Makes the same four calls on the client. It passes the subprogram and the sheet, leaving value
// preparation to the client, and needs no context on this thread.
void ClientDraw(int i)
{
    g_Client->SetBlendState(g_ClientBlend[i & 1], 0.5f);
    g_Client->SetWorldMatrix(g_Matrices[i & 7].GetPtr());
    Lumaform::SubProgram* programs[6] = {nullptr, g_Program};
    g_Client->SetShadersMainThread(programs, g_Sheet);
    g_ClientVBO->DrawVBO(g_Program->GetChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
}

// Each iteration times one direct frame and one client frame. Ownership changes hands outside both
// timed spans, and the wait at the end of an iteration leaves the render thread idle before the
// main thread takes the context again.
void BM_GLES3FrameOf10000Draws(benchmark::State& state)
{
    double client = 0, direct = 0;
    for (auto _ : state)
    {
        // The main thread takes the context for the direct frame; the render thread has finished.
        g_Client->AcquireThreadOwnership();
        const auto d0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kDraws; ++i)
            DirectDraw(i);
        const auto d1 = std::chrono::steady_clock::now();
        // The context has to go back before the client's frame starts, because the render thread
        // needs it to replay the calls.
        g_Client->ReleaseThreadOwnership();

        const auto c0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kDraws; ++i)
            ClientDraw(i);
        g_Client->InsertCPUFence(); // submits the frame
        const auto c1 = std::chrono::steady_clock::now();
        g_Client->FinishRendering(); // the render thread's share is not the main thread's
        const double c = Seconds(c0, c1), d = Seconds(d0, d1);
        client += c;
        direct += d;
        g_Ratios.push_back(c / d);
    }
    // With the 20 iterations fixed below this is 800,000 calls, so a total of 0.08 seconds would
    // be 100 ns a call.
    const double n = double(state.iterations()) * kDraws * kCallsPerDraw;
    state.counters["direct_ns_per_call"] = direct / n * 1e9;
    state.counters["client_ns_per_call"] = client / n * 1e9;
}
// The fixed count replaces the library's search for a suitable number of iterations, so one run of
// the benchmark contributes exactly 20 ratios to the median.
BENCHMARK(BM_GLES3FrameOf10000Draws)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

int main(int argc, char** argv)
{
    QuarnTest::GLContextParams params;
    params.version = QuarnTest::GLESVersion::kGLES3;
    params.width = params.height = 32;
    params.depthBuffer = true;
    QuarnTest::HeadlessGLContext context(params);
    if (!context.IsValid())
    {
        std::fprintf(stderr, "no OpenGL ES 3 context: %s\n", context.GetError().c_str());
        return 1;
    }
    s_Context = &context;
    // Starts from the hooks already in place and replaces only acquire and release; the others
    // keep their behaviour. They are installed before the client exists, as creating it starts a
    // render thread that needs the context.
    ContextHooksGLES20 hooks = GetContextHooksGLES30();
    hooks.acquire = Acquire;
    hooks.release = Release;
    SetContextHooksGLES30(&hooks);
    gles::ForgetGLExtensions();
    TextureIdMap::Initialize();
    RegisterGLES30GfxDevice();
    g_Client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGLES30, kGfxCreateThreaded));
    if (!g_Client)
    {
        std::fprintf(stderr, "no threaded client\n");
        return 1;
    }
    SetGfxDevice(g_Client);
    // Only fetches the pointer. Using it still requires ownership, which the next step takes for
    // the set-up calls.
    g_Real = g_Client->GetRealDevice();

    g_Client->AcquireThreadOwnership();
    RenderSurfaceBase* color = QuarnCreateUpdateExternalColorSurfaceGLES30(nullptr, 0, 0, 32, 32, true, 1, true);
    RenderSurfaceBase* depth = QuarnCreateUpdateExternalDepthSurfaceGLES30(nullptr, 0, 0, 32, 32, true, 1, true);
    // Wraps the fixture's framebuffer as a colour and depth pair and makes it the default target,
    // so both the direct and the client frames render to the same 32 by 32 surface.
    internal::RegisterExternalFBOGLES30(color, depth, context.GetFramebuffer());
    internal::SetExternalDefaultFBOGLES30(color, depth);
    GfxBlendState additive;
    additive.dstBlend = kBlendOne;
    // The real device's states are made while this thread owns the context; the client's own pair
    // follows after the release, when its render thread can run again.
    g_RealBlend[0] = g_Real->CreateBlendState(GfxBlendState());
    g_RealBlend[1] = g_Real->CreateBlendState(additive);
    g_Client->ReleaseThreadOwnership();
    g_ClientBlend[0] = g_Client->CreateBlendState(GfxBlendState());
    g_ClientBlend[1] = g_Client->CreateBlendState(additive);
    g_Client->BeginFrame();
    g_Client->SetViewport(0, 0, 32, 32);
    g_Client->SetProjectionMatrix(Matrix4x4f::identity);
    g_Client->SetViewMatrix(Matrix4x4f::identity.GetPtr());
    for (int i = 0; i < 8; ++i)
    {
        g_Matrices[i].SetIdentity();
        // The eight matrices shift the quad along x by 0.00 to 0.07, so consecutive draws always
        // carry a different matrix.
        g_Matrices[i].SetTranslate(Vector3f(0.01f * float(i), 0, 0));
    }

    ShaderErrors errors;
    // One source holds both stages, selected by the VERTEX and FRAGMENT defines. _BenchOffset is
    // multiplied by 0.0, so it adds a second vector parameter without moving the quad.
    g_Program = new Lumaform::SubProgram(
        "!!GLES3\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
        "uniform vec4 _BenchOffset;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex + _BenchOffset * 0.0; }\n#endif\n"
        "#ifdef FRAGMENT\nuniform lowp vec4 _BenchTint;\nvoid main() { gl_FragColor = _BenchTint; }\n#endif\n",
        errors);
    g_Sheet = new Lumaform::PropertySheet();
    Lumaform::FastPropertyName tint, offset;
    tint.Init("_BenchTint");
    offset.Init("_BenchOffset");
    g_Sheet->SetVector(tint, 1, 0.5f, 0.25f, 1);
    g_Sheet->SetVector(offset, 0, 0, 0, 0);
    // The program's parameters are made once, as a first set makes them.
    Lumaform::SubProgram* programs[6] = {nullptr, g_Program};
    g_Client->SetShadersMainThread(programs, g_Sheet);
    g_ClientVBO = QuarnTest::GfxDeviceGLESHarness::MakeQuads(*g_Client, {{-0.25f, -0.25f, 0.25f, 0.25f, 0.0f}});
    // The program and the quad are made by queued commands. Waiting here lets the render thread
    // finish them before their results are read below.
    g_Client->FinishRendering();
    // The holder is what the render thread fills with the real VBO, so it is read only after the
    // wait; a null here means creation failed and the direct side would have nothing to draw.
    g_RealVBO = static_cast<ThreadedVBO*>(g_ClientVBO)->GetHolder()->load();
    if (!g_Program->GetGpuProgram() || !g_RealVBO)
    {
        std::fprintf(stderr, "the program or the quad was not made\n");
        return 1;
    }

    BenchmarkReport::Recorder recorder;
    const int result = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\nper call of a draw, main thread: direct %.1f ns, client %.1f ns\n",
                recorder.Counter("BM_GLES3FrameOf10000Draws", "direct_ns_per_call"),
                recorder.Counter("BM_GLES3FrameOf10000Draws", "client_ns_per_call"));
    BenchmarkReport::PrintGoal("OpenGL ES 3 frame, client / direct, main thread (median of iterations)",
                               BenchmarkReport::Median(g_Ratios), 3.0, true);

    // Deletions made through the client may still be queued, so they are followed by a wait before
    // this thread takes the context for the remaining clean-up.
    g_Client->DeleteVBO(g_ClientVBO);
    delete g_Program;
    g_Sheet->Release();
    g_Client->FinishRendering();
    g_Client->AcquireThreadOwnership();
    // These calls delete OpenGL ES objects and therefore run while this thread owns the context.
    ClearFixedFunctionProgramsGLES30();
    QuarnDestroyExternalColorSurfaceGLES30(color);
    QuarnDestroyExternalDepthSurfaceGLES30(depth);
    g_Client->ReleaseThreadOwnership();
    delete g_Client;
    GetBufferManagerGLES30().DeleteAll();
    SetGfxDevice(nullptr);
    // Removed last, after the client and the buffers are gone, because the hooks point at the
    // context and both are locals of main.
    SetContextHooksGLES30(nullptr);
    return result;
}
