// Reading a 2048 x 2048 RGBA32 texture from a memory stream and uploading it to a device that takes
// its texels as they are, against memcpy of the same bytes in the same run. The stored texels go up
// without a copy, so the read is the one copy: the target is at least half memcpy's speed.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/EngineBootstrap.h"

namespace
{
const int kSize = 2048;
const size_t kBytes = size_t(kSize) * kSize * 4;

// Takes the texels and touches one byte of them, as a driver's copy would start.
class TouchingDevice : public NullGfxDevice
{
public:
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t* data, int, int, TextureFormat, int, uint32_t, int,
                         int) override
    {
        benchmark::DoNotOptimize(data[0]);
    }
};

struct Scenario
{
    Scenario()
    {
        gGraphicsCaps.npotTextureLevel = 2;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        EngineBootstrapOptions options;
        options.classIDs = {ClassID_Texture, ClassID_Texture2D};
        engine = new ScopedEngine(options);
        Texture2D* source = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        source->InitTexture(kSize, kSize, kTexFormatRGBA32, 0, 1, 0);
        for (size_t i = 0; i < kBytes; ++i)
            source->GetRawImageData()[i] = uint8_t(i * 31);
        WriteObjectToVector(*source, &stream);
        target = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        copy.resize(kBytes);
    }
    TouchingDevice device;
    ScopedEngine* engine;
    dynamic_array<uint8_t> stream{kMemSerialization};
    Texture2D* target;
    std::vector<uint8_t> copy;
};

Scenario& GetScenario()
{
    static Scenario scenario;
    return scenario;
}

void BM_Texture2DReadAndUpload(benchmark::State& state)
{
    Scenario& s = GetScenario();
    for (auto _ : state)
    {
        ReadObjectFromVector(s.target, s.stream);
        s.target->AwakeFromLoad(kDidLoadFromDisk);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_Texture2DReadAndUpload)->Unit(benchmark::kMillisecond);

void BM_MemcpyTexels(benchmark::State& state)
{
    Scenario& s = GetScenario();
    for (auto _ : state)
    {
        std::memcpy(s.copy.data(), s.stream.data() + (s.stream.size() - kBytes), kBytes);
        benchmark::DoNotOptimize(s.copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_MemcpyTexels)->Unit(benchmark::kMillisecond);
} // namespace
