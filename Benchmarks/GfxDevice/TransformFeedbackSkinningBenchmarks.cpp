// Transform-feedback skinning of 10,000 vertices (position, normal, tangent, four bones of 32)
// on the OpenGL ES 3.0 device against skinning the same vertices on the CPU, in the same run. The
// two take turns in short timed batches so passing load hits both alike; the GPU side waits for
// the skin to finish. The ratio is printed at the end.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/TestSkinningJob.h"

namespace
{
const int kVertexCount = 10000;
const int kBoneCount = 32;
// Ten floats a vertex: position at byte 0, normal at 12 and a four-component tangent at 24. The
// GPU channels and the CPU job below both use these offsets.
const int kStride = 40;

// Four weights followed by four bone indices, 32 bytes in all. The array is passed to the device
// through a cast to BoneInfluence pointers, so the order and size of the members must not change.
struct Influence4
{
    float weight[4];
    int32_t boneIndex[4];
};

// Holds one mesh and pose for both skinning paths. The CPU job keeps raw pointers into the
// vectors, so after SetUp they must not be resized and the object must not be copied.
struct Scenario
{
    bool SetUp()
    {
        if (!harness.SetUp(QuarnTest::GLESVersion::kGLES3))
            return false;
        for (int v = 0; v < kVertexCount; ++v)
        {
            const float a = float(v) * 0.01f;
            const float vertex[10] = {std::sin(a), std::cos(a * 0.7f), a * 0.001f, 0, 0, 1, 1, 0, 0, 1};
            vertices.insert(vertices.end(), vertex, vertex + 10);
            // The weights add up to 1 and the four bones are always distinct: vertex 30 uses bones
            // 30, 3, 9 and 15 after wrapping at 32.
            influences.push_back({{0.4f, 0.3f, 0.2f, 0.1f}, {v % kBoneCount, (v + 5) % kBoneCount, (v + 11) % kBoneCount, (v + 17) % kBoneCount}});
        }
        for (int b = 0; b < kBoneCount; ++b)
        {
            Matrix4x4f m;
            m.SetIdentity();
            // Bone b turns by b radians around z and moves by 0.1 * b along x, so bone 0 is the
            // identity.
            m.Get(0, 0) = std::cos(float(b));
            m.Get(0, 1) = -std::sin(float(b));
            m.Get(1, 0) = std::sin(float(b));
            m.Get(1, 1) = std::cos(float(b));
            m.Get(0, 3) = float(b) * 0.1f;
            bones.push_back(m);
        }
        GfxDevice& device = harness.Device();
        destination = device.CreateVBO();
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
        data.channels[kShaderChannelTangent] = {0, 24, kChannelFormatFloat, 4};
        data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
        data.streams[0].stride = kStride;
        data.buffer = reinterpret_cast<uint8_t*>(vertices.data());
        data.vertexCount = kVertexCount;
        destination->UpdateVertexData(data);

        info = device.CreateGPUSkinningInfo();
        if (info == nullptr)
            return false;
        info->SetVertexCount(kVertexCount);
        info->SetChannelMap(kGPUSkinChannelPosition | kGPUSkinChannelNormal | kGPUSkinChannelTangent);
        info->SetStride(kStride);
        info->SetBonesPerVertex(4);
        info->SetDestVBO(destination);
        device.UpdateSkinSourceData(info, vertices.data(), reinterpret_cast<const BoneInfluence*>(influences.data()), true);

        // Sized before its address is taken for the CPU job; resizing it later could leave
        // destinationVertices dangling.
        cpuOut.resize(vertices.size());
        cpu.bonesPerVertex = 4;
        cpu.influences = influences.data();
        cpu.boneCount = kBoneCount;
        cpu.sourceVertices = vertices.data();
        cpu.destinationVertices = cpuOut.data();
        cpu.sourceStride = cpu.destinationStride = kStride;
        cpu.normalOffset = 12;
        cpu.tangentOffset = 24;
        cpu.skinNormals = cpu.skinTangents = true;
        cpu.vertexCount = kVertexCount;
        cpu.boneMatrices = bones.data();
        return true;
    }
    // Both objects are deleted through the harness's device, so they must go before the harness
    // itself. The null checks cover a member that was never created.
    void TearDown()
    {
        if (info != nullptr)
            harness.Device().DeleteGPUSkinningInfo(info);
        if (destination != nullptr)
            harness.Device().DeleteVBO(destination);
        harness.TearDown();
    }

    // Uploading the bone matrices is part of the GPU time. glFinish blocks until the skinning is
    // complete; without it the clock would mostly measure submitting the commands.
    void SkinOnGPU()
    {
        GfxDevice& device = harness.Device();
        device.UpdateSkinBonePoses(info, kBoneCount, bones.data());
        device.SkinOnGPU(info, true);
        glFinish();
    }
    void SkinOnCPU() { QuarnTest::TestSkinningJob(&cpu); }

    QuarnTest::GfxDeviceGLESHarness harness;
    std::vector<float> vertices;
    std::vector<Influence4> influences;
    std::vector<Matrix4x4f> bones;
    VBO* destination = nullptr;
    GPUSkinningInfo* info = nullptr;
    std::vector<float> cpuOut;
    SkinMeshInfo cpu;
};

Scenario* g_Scenario = nullptr;
// Overwritten each time the benchmark function finishes, so main prints the value of the last run.
double g_Ratio = 0;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The CPU and the GPU skin once in every iteration, and t1 both ends the first span and starts the
// second. The ratio comes from the summed times, not from a median of iterations.
void BM_TransformFeedbackSkinning10000(benchmark::State& state)
{
    double cpu = 0, gpu = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        g_Scenario->SkinOnCPU();
        // Keeps the compiler from dropping the CPU result, which nothing else reads.
        benchmark::DoNotOptimize(g_Scenario->cpuOut.data());
        const auto t1 = std::chrono::steady_clock::now();
        g_Scenario->SkinOnGPU();
        const auto t2 = std::chrono::steady_clock::now();
        cpu += Seconds(t0, t1);
        gpu += Seconds(t1, t2);
    }
    if (cpu > 0)
    {
        g_Ratio = gpu / cpu;
        state.counters["gpu/cpu"] = g_Ratio;
    }
}
BENCHMARK(BM_TransformFeedbackSkinning10000);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Scenario scenario;
    if (!scenario.SetUp())
    {
        std::fprintf(stderr, "no OpenGL ES 3.0 device or skinning object: %s\n", scenario.harness.GetError().c_str());
        return 1;
    }
    g_Scenario = &scenario;
    benchmark::RunSpecifiedBenchmarks();
    // A ratio below 1 is inverted for the words in brackets: 0.25 prints as 4.00x faster, while 2
    // prints as 2.00x slower.
    std::printf("\ntransform-feedback skinning of %d vertices / CPU skinning = %.3fx (%.2fx %s)\n", kVertexCount, g_Ratio,
                g_Ratio > 0 && g_Ratio < 1 ? 1.0 / g_Ratio : g_Ratio, g_Ratio > 0 && g_Ratio < 1 ? "faster" : "slower");
    g_Scenario = nullptr;
    scenario.TearDown();
    benchmark::Shutdown();
    return 0;
}
