// The threaded device's command stream against direct calls on the device without a graphics API:
// the same mixed commands (blend and depth states, matrices, viewports, colours, wireframe
// switches, draws) written by the
// client and replayed by the worker, each side timed on its own, against the loop that makes the
// same calls directly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "External/lumaform/Library/Program.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Runtime/Shaders/VBO.h"

namespace
{
// The null device with its threadable flag set. It serves both as the direct device and as the
// real device behind the client, so the two sides differ by the command stream and not by the work
// underneath.
class ThreadableNullGfxDevice : public NullGfxDevice
{
public:
    ThreadableNullGfxDevice() { m_IsThreadable = true; }
};

// Must stay a multiple of kBatch, since the inner loops run a full batch without checking the end:
// 100,000 commands make exactly 100 batches.
const int kCommands = 100000;
const int kBatch = 1000; // commands written before they are replayed: the ring holds a batch
// The modulus for the switch in Issue. Remainder 4 has no case of its own and falls to the
// default, which draws.
const int kKinds = 7;

// Each device's own state objects: two of each kind, alternated.
struct States
{
    const DeviceBlendState* blend[2];
    const DeviceDepthState* depth[2];
    // State objects belong to the device that made them, which is why the direct device and the
    // client each fill their own States. On the client these four creations also put four commands
    // in the queue, which main has to replay.
    void Create(GfxDevice& device)
    {
        GfxBlendState additive;
        additive.dstBlend = kBlendOne;
        blend[0] = device.CreateBlendState(GfxBlendState());
        blend[1] = device.CreateBlendState(additive);
        GfxDepthState noWrite;
        noWrite.depthWrite = false;
        depth[0] = device.CreateDepthState(GfxDepthState());
        depth[1] = device.CreateDepthState(noWrite);
    }
};
States g_DirectStates, g_ClientStates;

Matrix4x4f g_Matrices[8];
const float g_Color[4] = {0.5f, 0.25f, 1.0f, 1.0f};

// One command of the mix, the same on the direct device and on the client.
inline void Issue(GfxDevice& device, const States& states, int i)
{
    // The low bits of i vary the arguments within a kind. Command 5 takes blend state 0, while
    // command 12 has the same remainder and takes state 1, because 12 >> 3 is odd. Command 11
    // falls to the default and draws 6 vertices.
    switch (i % kKinds)
    {
    case 5: device.SetBlendState(states.blend[(i >> 3) & 1], 0.5f); break;
    case 6: device.SetDepthState(states.depth[(i >> 4) & 1]); break;
    // World matrix commands are 7 apart, so i & 7 walks 0, 7, 6, 5 and so on through the eight
    // matrices and consecutive ones always differ. The mask relies on the array having eight
    // entries.
    case 0: device.SetWorldMatrix(g_Matrices[i & 7].GetPtr()); break;
    case 1: device.SetViewport(0, 0, 64 + (i & 15), 64); break;
    case 2: device.SetColor(g_Color); break;
    case 3: device.SetWireframe((i & 8) != 0); break;
    default: device.DrawNullGeometry(kPrimitiveTriangles, 3 + (i & 3), 1); break;
    }
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

GfxDeviceClient* g_Client = nullptr;
ThreadableNullGfxDevice* g_Direct = nullptr;
std::vector<double> g_WriteRatios, g_ReplayRatios;

// One thread plays both parts here: it writes a batch through the client, then replays it by
// calling the worker itself. That lets writing and replaying be timed separately, with no waiting
// between threads in either figure.
void BM_ThreadedCommands100000(benchmark::State& state)
{
    GfxDeviceWorker& worker = *g_Client->GetGfxDeviceWorker();
    ThreadedStreamBuffer& queue = *g_Client->GetCommandQueue();
    double write = 0, replay = 0, direct = 0;
    for (auto _ : state)
    {
        double w = 0, r = 0;
        const auto d0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kCommands; ++i)
            Issue(*g_Direct, g_DirectStates, i);
        const auto d1 = std::chrono::steady_clock::now();
        for (int start = 0; start < kCommands; start += kBatch)
        {
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = start; i < start + kBatch; ++i)
                Issue(*g_Client, g_ClientStates, i);
            g_Client->InsertCPUFence(); // submits the batch
            const auto t1 = std::chrono::steady_clock::now();
            // The count is inclusive: 1,000 commands and the fence make 1,001 calls. It depends on
            // every Issue writing exactly one command; a shortfall would leave commands in the
            // queue and charge them to the next batch.
            for (int i = 0; i <= kBatch; ++i)
                worker.RunCommand(queue);
            const auto t2 = std::chrono::steady_clock::now();
            w += Seconds(t0, t1);
            r += Seconds(t1, t2);
        }
        const double d = Seconds(d0, d1);
        write += w;
        replay += r;
        direct += d;
        // Both ratios use the direct time of the same iteration, so a slow spell of the machine
        // tends to affect numerator and denominator together.
        g_WriteRatios.push_back(w / d);
        g_ReplayRatios.push_back(r / d);
    }
    // Converts total seconds to nanoseconds per command: 0.001 seconds of direct calls in one
    // iteration is 10 ns each.
    const double n = double(state.iterations()) * kCommands;
    state.counters["direct_ns"] = direct / n * 1e9;
    state.counters["write_ns"] = write / n * 1e9;
    state.counters["replay_ns"] = replay / n * 1e9;
}
BENCHMARK(BM_ThreadedCommands100000)->Unit(benchmark::kMillisecond);

// A draw's worth of calls: blend state, world matrix, shaders with a small parameter buffer, a draw.
const int kDraws = 10000;
// 250 draws of four calls are 1,000 commands, as many as a kBatch. 10,000 draws divide into 40
// full batches, which the unclamped inner loop needs.
const int kDrawBatch = 250;
Lumaform::SubProgram* g_Vertex = nullptr;
Lumaform::PropertySheet* g_Sheet = nullptr;
VBO* g_DirectVBO = nullptr;
VBO* g_ClientVBO = nullptr;
ChannelAssigns g_Channels;
std::vector<double> g_DrawRatios;

// The direct side of a draw. It prepares the parameter values itself on the calling thread, so
// that cost is part of the direct time.
void DirectDraw(int i)
{
    g_Direct->SetBlendState(g_DirectStates.blend[i & 1], 0.5f);
    g_Direct->SetWorldMatrix(g_Matrices[i & 7].GetPtr());
    // What the shader state does for a threadable device: values prepared, then set.
    const GpuProgramParameters& params = g_Vertex->GetParams(FogMode(0));
    // The two vectors declared in main sit at offsets 0 and 16 and need 32 of these 64 bytes. The
    // buffer lives on the stack, so it is only valid until this function returns.
    alignas(16) unsigned char values[64];
    params.PrepareValues(g_Sheet, values, values, nullptr, nullptr);
    GpuProgram* programs[6] = {};
    const GpuProgramParameters* table[6] = {nullptr, &params};
    const unsigned char* buffers[6] = {nullptr, values};
    g_Direct->SetShadersThreadable(&g_Channels, programs, table, buffers);
    g_DirectVBO->DrawVBO(g_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
}

// The client side of the same draw, handing over the subprogram and the property sheet instead of
// prepared values. It must stay at four calls, because the replay loop and the per-call figures
// count on four commands a draw.
void ClientDraw(int i)
{
    g_Client->SetBlendState(g_ClientStates.blend[i & 1], 0.5f);
    g_Client->SetWorldMatrix(g_Matrices[i & 7].GetPtr());
    Lumaform::SubProgram* programs[6] = {nullptr, g_Vertex};
    g_Client->SetShadersMainThread(programs, g_Sheet);
    g_ClientVBO->DrawVBO(g_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
}

void BM_ThreadedDraws10000(benchmark::State& state)
{
    GfxDeviceWorker& worker = *g_Client->GetGfxDeviceWorker();
    ThreadedStreamBuffer& queue = *g_Client->GetCommandQueue();
    double client = 0, direct = 0;
    for (auto _ : state)
    {
        const auto d0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kDraws; ++i)
            DirectDraw(i);
        const auto d1 = std::chrono::steady_clock::now();
        double c = 0;
        for (int start = 0; start < kDraws; start += kDrawBatch)
        {
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = start; i < start + kDrawBatch; ++i)
                ClientDraw(i);
            g_Client->InsertCPUFence();
            const auto t1 = std::chrono::steady_clock::now();
            // The clock has stopped before the replay below, so the client's time covers writing
            // the calls and submitting them with the fence, but not running them.
            c += Seconds(t0, t1);
            // Replayed untimed: four commands a draw and the fence.
            for (int i = 0; i <= kDrawBatch * 4; ++i)
                worker.RunCommand(queue);
        }
        const double d = Seconds(d0, d1);
        client += c;
        direct += d;
        g_DrawRatios.push_back(c / d);
    }
    // Four calls a draw, so one iteration counts as 40,000 calls on either side.
    const double n = double(state.iterations()) * kDraws * 4;
    state.counters["direct_ns_per_call"] = direct / n * 1e9;
    state.counters["client_ns_per_call"] = client / n * 1e9;
}
BENCHMARK(BM_ThreadedDraws10000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Plain distinct numbers, not usable transforms: matrix 2 holds 2, 3, 4 up to 17. Nothing is
    // rasterised by the null device, so only the differences between matrices matter.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 16; ++j)
            g_Matrices[i].GetPtr()[j] = float(i + j);
    // Has to be registered before the client is created, so that the client's real device is the
    // threadable variant and matches the direct one.
    RegisterGfxDeviceCreator(kGfxRendererNull, []() -> GfxDevice* { return new ThreadableNullGfxDevice(); });
    ThreadableNullGfxDevice direct;
    g_Direct = &direct;
    // The worker is created without a thread, so commands stay in the queue until RunCommand is
    // called here. This is why each client call made during set-up has to be matched by a replay.
    g_Client = static_cast<GfxDeviceClient*>(
        CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded | kGfxCreateWorkerWithoutThread, 1 << 20));
    if (!g_Client)
    {
        std::fprintf(stderr, "no threaded client\n");
        return 1;
    }
    g_DirectStates.Create(direct);
    g_ClientStates.Create(*g_Client);
    // The state creations are commands too: replay them before timing.
    for (int i = 0; i < 4; ++i)
        g_Client->GetGfxDeviceWorker()->RunCommand(*g_Client->GetCommandQueue());
    ShaderErrors errors;
    g_Vertex = new Lumaform::SubProgram("", errors);
    // Fog mode 0 is also the one DirectDraw asks for. Each vector is four floats, so the second
    // starts at byte 16, and MakeReady follows once both are added.
    GpuProgramParameters& params = g_Vertex->GetParams(FogMode(0));
    params.AddVectorParam(0, kShaderParamFloat, 4, "_BenchTint", -1, nullptr);
    params.AddVectorParam(16, kShaderParamFloat, 4, "_BenchOffset", -1, nullptr);
    params.MakeReady();
    g_Sheet = new Lumaform::PropertySheet();
    Lumaform::FastPropertyName tint;
    tint.Init("_BenchTint");
    g_Sheet->SetVector(tint, 1, 0.5f, 0.25f, 1);
    g_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    g_DirectVBO = direct.CreateVBO();
    g_ClientVBO = g_Client->CreateVBO();
    // Replays the one command that creating the client's VBO queued. Left in place, it would put
    // every later batch one command behind.
    g_Client->GetGfxDeviceWorker()->RunCommand(*g_Client->GetCommandQueue());
    BenchmarkReport::Recorder recorder;
    const int result = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\nper command: direct %.1f ns, write %.1f ns, replay %.1f ns\n",
                recorder.Counter("BM_ThreadedCommands100000", "direct_ns"),
                recorder.Counter("BM_ThreadedCommands100000", "write_ns"),
                recorder.Counter("BM_ThreadedCommands100000", "replay_ns"));
    BenchmarkReport::PrintGoal("writing / direct calls (median of iterations)", BenchmarkReport::Median(g_WriteRatios), 2.0, true);
    BenchmarkReport::PrintGoal("replay / direct calls (median of iterations)", BenchmarkReport::Median(g_ReplayRatios), 2.0, true);
    std::printf("\nper call of a draw: direct %.1f ns, client %.1f ns\n",
                recorder.Counter("BM_ThreadedDraws10000", "direct_ns_per_call"),
                recorder.Counter("BM_ThreadedDraws10000", "client_ns_per_call"));
    BenchmarkReport::PrintGoal("client draws / direct draws, main thread (median of iterations)",
                               BenchmarkReport::Median(g_DrawRatios), 3.0, true);
    // The client goes first, then the global pointer to the real device is cleared. The direct
    // device is a local of main and lives until the return.
    delete g_Client;
    SetRealGfxDevice(nullptr);
    return result;
}
