// A 1024 x 768 screenshot on the OpenGL ES 3.0 device: ReadPixels of the bound render target into an
// RGB24 texture, then EncodeToPNG, against zlib's compress2 at level 1 of the same raw bytes in the
// same run, the encoder's floor. Target: the screenshot at least half the floor's speed.

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

namespace
{
const int kWidth = 1024;
const int kHeight = 768;

// The vertex stage maps clip positions -1..1 to texture coordinates 0..1, so a quad over the whole
// target shows the whole picture once.
const char* const kSampler = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvarying vec2 uv;\n"
                             "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = _glesVertex; }\n#endif\n"
                             "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying vec2 uv;\n"
                             "void main() { gl_FragColor = texture2D(_MainTex, uv); }\n#endif\n";

// A game-like picture: smooth gradients, flat shapes and some grain.
void Paint(uint8_t* rgba)
{
    // The fixed seed makes the picture, and so the compressed sizes, repeatable.
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x, rgba += 4)
        {
            seed = seed * 1664525u + 1013904223u;
            // The top three bits give grain from 0 to 7.
            const int grain = int(seed >> 29);
            // Tiles of 96 x 64 pixels whose column and row add up to a multiple of 5 become flat
            // shapes, forming diagonals: x = 480, y = 0 gives 5 + 0, a shape.
            const bool shape = ((x / 96) + (y / 64)) % 5 == 0;
            // The conditional spans the whole sum, so grain falls only outside the shapes.
            rgba[0] = uint8_t(shape ? 230 : x * 255 / kWidth + grain);
            rgba[1] = uint8_t(shape ? 180 : y * 255 / kHeight + grain);
            rgba[2] = uint8_t(shape ? 40 : 128 + grain);
            rgba[3] = 255;
        }
}

// Draws the painted picture into the render target once and keeps it there for both benchmarks. An
// early return leaves ready false, and the benchmarks must check it before touching the textures.
struct Scenario
{
    Scenario()
    {
        if (!harness.SetUp(QuarnTest::GLESVersion::kGLES3))
        {
            std::fprintf(stderr, "no OpenGL ES 3.0 context: %s\n", harness.GetError().c_str());
            return;
        }
        EngineBootstrapOptions options;
        options.classIDs = {ClassID_Texture, ClassID_Texture2D, ClassID_RenderTexture};
        engine = std::make_unique<ScopedEngine>(options);

        Texture2D* picture = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        picture->InitTexture(kWidth, kHeight, kTexFormatRGBA32, 0, 1, 0);
        Paint(picture->GetRawImageData());
        // Picture and target have the same size, so nearest filtering passes each texel through
        // unblended and keeps the grain for the encoder.
        picture->GetSettings().m_FilterMode = kTexFilterNearest;
        picture->Apply(false, false);

        target = CreateObjectFromCode<RenderTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        target->SetWidth(kWidth);
        target->SetHeight(kHeight);
        // The target must be active before the draw and stays so afterwards, because the
        // ReadPixels calls here and in the timed loop read from it.
        RenderTexture::SetActive(target);
        std::unique_ptr<QuarnTest::GfxDeviceGLESHarness::Program> sampler = harness.MakeProgram(kSampler);
        VBO* quad = harness.MakeQuads({{-1, -1, 1, 1, 0}});
        harness.UseProgram(*sampler, 0, 0, 0, 0);
        harness.Device().SetTexture(kShaderFragment, 0, 0, picture->GetTextureID(), kTexDim2D, 0);
        quad->DrawVBO(*sampler->output.GetChannelAssigns(), 0, 6, kPrimitiveTriangles, 0, 4);
        harness.Device().DeleteVBO(quad);

        screenshot = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        screenshot->InitTexture(kWidth, kHeight, kTexFormatRGB24, 0, 1, 0);
        // This first read gives the zlib benchmark real pixels even when a filter runs it alone.
        screenshot->ReadPixels(0, 0, 0, kWidth, kHeight, 0, 0, false, false);
        ready = true;
    }
    ~Scenario()
    {
        if (ready)
            RenderTexture::SetActive(nullptr);
    }
    QuarnTest::GfxDeviceGLESHarness harness;
    // Declared after the harness, so it is destroyed first, while the harness still exists.
    std::unique_ptr<ScopedEngine> engine;
    RenderTexture* target = nullptr;
    Texture2D* screenshot = nullptr;
    bool ready = false;
};

Scenario& GetScenario()
{
    // Built on the first call and shared from then on; a failed setup is not tried again.
    static Scenario scenario;
    return scenario;
}

// 1024 * 768 * 3 = 2359296 bytes. Both benchmarks report their rate over this raw size, not over
// their compressed output, so the rates compare directly.
const int64_t kRawBytes = int64_t(kWidth) * kHeight * 3;

void BM_ScreenshotReadPixelsEncodePNG(benchmark::State& state)
{
    Scenario& s = GetScenario();
    if (!s.ready)
    {
        state.SkipWithError("no OpenGL ES 3.0 context");
        return;
    }
    size_t size = 0;
    for (auto _ : state)
    {
        s.screenshot->ReadPixels(0, 0, 0, kWidth, kHeight, 0, 0, false, false);
        // A new array each iteration puts the output's allocation inside the measured time.
        dynamic_array<unsigned char> png(kMemDynamicArray);
        s.screenshot->EncodeToPNG(png);
        size = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes_out"] = double(size);
    state.SetBytesProcessed(int64_t(state.iterations()) * kRawBytes);
}
BENCHMARK(BM_ScreenshotReadPixelsEncodePNG)->Unit(benchmark::kMillisecond);

void BM_ZlibCompress2Level1(benchmark::State& state)
{
    Scenario& s = GetScenario();
    if (!s.ready)
    {
        state.SkipWithError("no OpenGL ES 3.0 context");
        return;
    }
    // compressBound gives the worst-case output size, so the buffer suffices even for data that
    // doesn't shrink.
    std::vector<Bytef> out(compressBound(uLong(kRawBytes)));
    uLongf size = 0;
    for (auto _ : state)
    {
        // compress2 reads size as the buffer's capacity and overwrites it with the compressed
        // length, so it must be reset before each call.
        size = uLongf(out.size());
        compress2(out.data(), &size, s.screenshot->GetRawImageData(), uLong(kRawBytes), 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_out"] = double(size);
    state.SetBytesProcessed(int64_t(state.iterations()) * kRawBytes);
}
BENCHMARK(BM_ZlibCompress2Level1)->Unit(benchmark::kMillisecond);
} // namespace
