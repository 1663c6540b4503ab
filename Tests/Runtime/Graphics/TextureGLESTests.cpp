// Textures uploaded by the texture classes to the OpenGL ES 2.0 and 3.0 devices on a real context
// (Mesa), drawn over the target and read back.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

namespace
{
using QuarnTest::RGBA8;

// One engine for the process: the GLES layer keeps names it interned while the run time was up. Not
// a static of the fixture template: each instantiation would start an engine over the other's.
void StartProcessEngine()
{
    // This is a plain function, so the static exists once and the 2.0 and 3.0 fixtures share the
    // same engine.
    static ScopedEngine* engine = [] {
        EngineBootstrapOptions options;
        options.classIDs = {ClassID_Texture, ClassID_Texture2D, ClassID_Cubemap, ClassID_Texture3D,
                             ClassID_RenderTexture};
        return new ScopedEngine(options);
    }();
    (void)engine;
}

// The engine, a full-target quad and a sampling program over either device fixture.
template<class Fixture>
class TextureDrawing : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would run with no usable device.
        if (this->HasFatalFailure())
            return;
        StartProcessEngine();
        // The numbers are left, bottom, right, top and depth in clip coordinates, here the whole
        // target.
        m_Quad = this->MakeQuads({{-1, -1, 1, 1, 0}});
    }
    void TearDown() override
    {
        // The quad is still null when SetUp returned early.
        if (m_Quad != nullptr)
            this->Device().DeleteVBO(m_Quad);
        // Program, built-in textures and objects go while the device is still there; the base
        // fixture takes it down last.
        m_Sampler.reset();
        builtintex::ResetBuiltinTextures();
        DeleteAllObjects();
        Fixture::TearDown();
    }
    // Clears to transparent black and draws the quad with `sampler`, `texture` on unit 0 and
    // _Color = (value, 0, 0, 0).
    void Draw(const std::string& sampler, Texture& texture, float value = 0)
    {
        // The program is built at the first draw of a test and reused afterwards, so `sampler`
        // counts only in that first call. A test therefore keeps to one sampler source and varies
        // `value` between draws.
        if (m_Sampler == nullptr)
            m_Sampler = this->MakeProgram(sampler);
        this->ClearTo(0, 0, 0, 0);
        this->UseProgram(*m_Sampler, value, 0, 0, 0);
        // The dimension comes from the texture, so 2D, render and volume textures share this path.
        this->Device().SetTexture(kShaderFragment, 0, 0, texture.GetTextureID(), texture.GetDimension(), 0);
        m_Quad->DrawVBO(*m_Sampler->output.GetChannelAssigns(), 0, 6, kPrimitiveTriangles, 0, 4);
    }

    std::unique_ptr<typename Fixture::Program> m_Sampler;
    VBO* m_Quad = nullptr;
};

// Samples _MainTex over the quad, (0, 0) at the bottom-left corner.
const char* const kSampler2D = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvarying vec2 uv;\n"
                               "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = _glesVertex; }\n#endif\n"
                               "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying vec2 uv;\n"
                               "void main() { gl_FragColor = texture2D(_MainTex, uv); }\n#endif\n";

// Each texel of a w x h grid covers (32 / w) x (32 / h) pixels of the target, the first row at the
// bottom; the first pixel centre that differs from `expected(x, y)` is reported.
template<class Expected>
::testing::AssertionResult TexelsReadBack(const QuarnTest::GfxDeviceGLESHarness& target, int w, int h, Expected expected)
{
    // The divisions below are whole-number ones, so w and h have to divide kSize evenly for the
    // grid to cover the target.
    const int kSize = QuarnTest::GfxDeviceGLESHarness::kSize;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The pixel is taken from the middle of the cell, away from its edges. For a 4 x 4
            // grid on 32 pixels, texel (1, 2) is read at (8 * 1 + 4, 8 * 2 + 4) = (12, 20).
            const RGBA8 pixel = target.ReadPixel(kSize / w * x + kSize / w / 2, kSize / h * y + kSize / h / 2);
            // The first mismatch ends the search, so a wrong texture yields one message with its
            // position and both colours instead of one per texel.
            if (pixel != expected(x, y))
                return ::testing::AssertionFailure()
                       << "texel " << x << ", " << y << " reads " << pixel << ", not " << expected(x, y);
        }
    return ::testing::AssertionSuccess();
}

class TextureGLES : public TextureDrawing<QuarnTest::GfxDeviceGLESFixture>
{
};

TEST_P(TextureGLES, EachTexelOfAPointFilteredTextureReadsBack)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    // The same function fills the texture and gives the expected colours, so the two cannot drift
    // apart. Texel (3, 1) is (130, 60, 100, 255).
    auto texel = [](int x, int y) { return RGBA8{uint8_t(40 * x + 10), uint8_t(40 * y + 20), uint8_t(60 + 10 * (x + y)), 255}; };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const RGBA8 c = texel(x, y);
            uint8_t* bytes = texture->GetRawImageData() + (y * 4 + x) * 4;
            bytes[0] = c.r, bytes[1] = c.g, bytes[2] = c.b, bytes[3] = c.a;
        }
    // With bilinear filtering a pixel off the texel centre would mix neighbours and the exact
    // comparison would fail.
    texture->GetSettings().m_FilterMode = kTexFilterNearest;
    texture->Apply(false, false);
    Draw(kSampler2D, *texture);
    EXPECT_TRUE(TexelsReadBack(*this, 4, 4, texel));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(TextureGLES, TheWhiteBuiltInReadsBackWhite)
{
    builtintex::GenerateBuiltinTextures();
    Draw(kSampler2D, *builtintex::GetWhiteTexture());
    for (int p : {0, 16, 31})
        EXPECT_EQ(ReadPixel(p, p), (RGBA8{255, 255, 255, 255}));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// Every TEST_P of the suite runs once for each device version in the list, named after that
// version.
INSTANTIATE_TEST_SUITE_P(GLES, TextureGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);

// Render textures drawn into, sampled on the back buffer and read back into a Texture2D.
class RenderTextureGLES : public TextureDrawing<QuarnTest::GfxDeviceGLESFixture>
{
protected:
    // Only describes the texture. Its surfaces come into being when it is first made active, so
    // size and sample count have to be set before that.
    RenderTexture* NewTarget(int width, int height, int antiAliasing = 1)
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetAntiAliasing(antiAliasing);
        texture->GetSettings().m_FilterMode = kTexFilterNearest;
        return texture;
    }
    // Clears the texture to blue and paints its left half red.
    void PaintHalves(RenderTexture& target)
    {
        // Activating the texture creates its surfaces, which the next check confirms. A failed
        // assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(RenderTexture::SetActive(&target));
        ASSERT_TRUE(target.IsCreated());
        // The clear covers the whole texture, so the half the quad leaves alone stays blue.
        ClearTo(0, 0, 1, 1);
        std::unique_ptr<Program> color = MakeColorProgram();
        // With identity matrices the quad's coordinates are clip coordinates, so x from -1 to 0 is
        // exactly the left half.
        IdentityMatrices();
        UseProgram(*color, 1, 0, 0, 1);
        VBO* left = MakeQuads({{-1, -1, 0, 1, 0}});
        left->DrawVBO(*color->output.GetChannelAssigns(), 0, 6, kPrimitiveTriangles, 0, 4);
        // The quad serves this one draw; the one Draw uses is m_Quad.
        Device().DeleteVBO(left);
    }
    // Back to the back buffer: this program has no render manager, so the window is the target.
    void ToBackBuffer()
    {
        // The texture must stop being the target before Draw samples it, since OpenGL ES leaves
        // reading a texture that is being drawn into undefined.
        ASSERT_TRUE(RenderTexture::SetActive(nullptr));
        // The render textures here are 16 or 128 pixels wide, while the pixel grid of
        // TexelsReadBack assumes a viewport of the whole window.
        Device().SetViewport(0, 0, kSize, kSize);
    }
    ::testing::AssertionResult HalvesOnBackBuffer()
    {
        // A 2 x 1 grid on 32 pixels reads (8, 16) for the red half and (24, 16) for the blue one.
        return TexelsReadBack(*this, 2, 1, [](int x, int) { return x == 0 ? RGBA8{255, 0, 0, 255} : RGBA8{0, 0, 255, 255}; });
    }
};

TEST_P(RenderTextureGLES, WhatIsDrawnIntoATextureIsSampledOnTheBackBuffer)
{
    // Each of the 16 x 16 texels is enlarged to 2 x 2 pixels, with the colour edge on a texel
    // boundary, so both halves stay pure.
    RenderTexture* target = NewTarget(16, 16);
    PaintHalves(*target);
    ToBackBuffer();
    Draw(kSampler2D, *target);
    EXPECT_TRUE(HalvesOnBackBuffer());
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(RenderTextureGLES, ReadPixelsClipsANegativeXAndEncodesToPNGThatDecodesBack)
{
    RenderTexture* target = NewTarget(128, 8);
    ASSERT_TRUE(RenderTexture::SetActive(target));
    // As bytes these are 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153.
    ClearTo(0.2f, 0.4f, 0.6f, 1.0f);
    Texture2D* copy = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    ASSERT_TRUE(copy->InitTexture(128, 8, kTexFormatARGB32, 0, 1, 0));
    // Zeroing the texels first lets the columns that ReadPixels leaves alone be told from those it
    // writes.
    std::memset(copy->GetRawImageData(), 0, 128 * 8 * 4);
    // The source rectangle starts at x = -10 and is 100 wide. Its first 10 columns lie outside the
    // target and are cut off, and the remaining 90 land in columns 0 to 89 of the copy, not
    // shifted by 10.
    copy->ReadPixels(0, -10, 0, 100, 8, 0, 0, false, false);
    const uint8_t* texels = copy->GetRawImageData();
    for (int y : {0, 7})
        for (int x : {0, 45, 89, 90, 127})
        {
            const uint8_t* p = texels + (y * 128 + x) * 4;
            // ARGB32 stores alpha first. Columns 89 and 90 lie on either side of the clipped edge,
            // so an error of one column is caught.
            const std::array<uint8_t, 4> expected = x < 90 ? std::array<uint8_t, 4>{255, 51, 102, 153} : std::array<uint8_t, 4>{0, 0, 0, 0};
            EXPECT_EQ((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}), expected) << x << ", " << y;
        }

    dynamic_array<unsigned char> png(kMemDynamicArray);
    ASSERT_TRUE(copy->EncodeToPNG(png));
    Texture2D* decoded = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    ASSERT_TRUE(LoadPngIntoTexture(*decoded, png.data(), png.size()));
    // The format has to match before the raw bytes can be compared.
    ASSERT_EQ(decoded->GetTextureFormat(), kTexFormatARGB32);
    // PNG is lossless, so all 4096 bytes return, including the transparent columns that were never
    // written.
    EXPECT_EQ(std::memcmp(decoded->GetRawImageData(), texels, 128 * 8 * 4), 0);
    // The window becomes the target again before TearDown deletes the texture that was active.
    ToBackBuffer();
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GLES, RenderTextureGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);

class RenderTextureGLES30 : public TextureDrawing<QuarnTest::GfxDeviceGLES30Fixture>
{
};

TEST_F(RenderTextureGLES30, AFourSampleTextureIsResolvedWhenTheTargetChanges)
{
    ASSERT_TRUE(gGraphicsCaps.hasMultiSample);
    RenderTexture* target = CreateObjectFromCode<RenderTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    target->SetWidth(16);
    target->SetHeight(16);
    // Four samples per pixel cannot be sampled by an ordinary sampler2D, so a single-sample result
    // has to exist by the time Draw runs.
    target->SetAntiAliasing(4);
    target->GetSettings().m_FilterMode = kTexFilterNearest;
    ASSERT_TRUE(RenderTexture::SetActive(target));
    // A separate resolve surface exists exactly when the device cannot render multisampled
    // straight into a texture; where it can, the texture needs no second surface.
    EXPECT_EQ(target->GetResolveSurfaceHandle().IsValid(), !gGraphicsCaps.hasMultiSampleRenderToTexture);
    ClearTo(0, 0, 1, 1);
    std::unique_ptr<Program> color = MakeColorProgram();
    IdentityMatrices();
    UseProgram(*color, 1, 0, 0, 1);
    // The edge at x = 0 falls between columns 7 and 8 of the 16, so no pixel has mixed samples and
    // the resolved colours are exact.
    VBO* left = MakeQuads({{-1, -1, 0, 1, 0}});
    left->DrawVBO(*color->output.GetChannelAssigns(), 0, 6, kPrimitiveTriangles, 0, 4);
    Device().DeleteVBO(left);

    // Leaving the texture is what triggers the resolve. The draw below samples its result, so it
    // has to come after this.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    Device().SetViewport(0, 0, kSize, kSize);
    Draw(kSampler2D, *target);
    EXPECT_TRUE(TexelsReadBack(*this, 2, 1, [](int x, int) { return x == 0 ? RGBA8{255, 0, 0, 255} : RGBA8{0, 0, 255, 255}; }));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// Volume textures need the 3.0 device.
class VolumeTextureGLES30 : public TextureDrawing<QuarnTest::GfxDeviceGLES30Fixture>
{
};

// Samples slice _Color.x of a `depth`-slice volume over the quad.
std::string Sampler3D(int depth)
{
    // Volume samplers need GLSL ES 3.00, hence in, out and a declared colour output. Adding 0.5
    // aims at the middle of a slice: slice 2 of 4 is sampled at 2.5 / 4 = 0.625. The ".0" turns
    // the depth into a float, as the language does not convert integers implicitly.
    return "#ifdef VERTEX\n#version 300 es\nin vec4 _glesVertex;\nout vec2 uv;\n"
           "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = _glesVertex; }\n#endif\n"
           "#ifdef FRAGMENT\n#version 300 es\nuniform highp sampler3D _MainTex;\nuniform highp vec4 _Color;\n"
           "in highp vec2 uv;\nout lowp vec4 color;\n"
           "void main() { color = texture(_MainTex, vec3(uv, (_Color.x + 0.5) / " +
           std::to_string(depth) + ".0)); }\n#endif\n";
}

TEST_F(VolumeTextureGLES30, EachTexelOfEachSliceOfAPointFilteredVolumeReadsBack)
{
    ASSERT_TRUE(gGraphicsCaps.has3DTexture);
    Texture3D* texture = CreateObjectFromCode<Texture3D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    ASSERT_TRUE(texture->InitTexture(4, 2, 4, kTexFormatRGBA32, false));
    // Alpha falls with x and z together and blue rises with z, so a wrong slice differs in both.
    // The lowest alpha is 255 - 30 * 6 = 75, so nothing wraps.
    auto texel = [](int x, int y, int z) {
        return RGBA8{uint8_t(50 * x + 5), uint8_t(100 * y + 15), uint8_t(60 * z + 25), uint8_t(255 - 30 * (x + z))};
    };
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const RGBA8 c = texel(x, y, z);
                // Slices follow one another, each holding its rows in order: texel (1, 1, 2)
                // starts at byte ((2 * 2 + 1) * 4 + 1) * 4 = 84.
                uint8_t* bytes = texture->GetImageDataPointer() + ((z * 2 + y) * 4 + x) * 4;
                bytes[0] = c.r, bytes[1] = c.g, bytes[2] = c.b, bytes[3] = c.a;
            }
    texture->GetSettings().m_FilterMode = kTexFilterNearest;
    texture->ApplySettings();
    texture->UpdateImageData(false);
    // Checked before drawing, so a failed upload is not mistaken for wrong texels.
    ASSERT_TRUE(texture->IsTextureUploaded());
    for (int z = 0; z < 4; ++z)
    {
        // One slice is drawn and checked at a time. The sampler source is the same for each, so
        // the program from the first draw serves them all.
        Draw(Sampler3D(4), *texture, float(z));
        EXPECT_TRUE(TexelsReadBack(*this, 4, 2, [&](int x, int y) { return texel(x, y, z); })) << "slice " << z;
    }
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(VolumeTextureGLES30, TheDitherMaskBuiltInReadsBackItsAlphaSlices)
{
    ASSERT_TRUE(gGraphicsCaps.has3DTexture);
    builtintex::GenerateBuiltinTextures();
    // The mask is bound to built-in slot 12.
    Texture* mask = Device().GetBuiltinParamValues().GetTexEnvParam(12).GetTexture();
    // The slot is filled by GenerateBuiltinTextures above; Draw dereferences the pointer.
    ASSERT_NE(mask, nullptr);
    // A 4 x 4 ordered dither in alpha: slice z < 8 is opaque where a texel's rank is below z, slice
    // 15 - i where the rank is at least i.
    static const int kRank[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    // These slices cover both formulas and their ends. Slice 0 is wholly transparent, slice 3 has
    // the three texels of rank 0 to 2, slice 8 those of rank 7 and 9, and slice 15 is wholly
    // opaque.
    for (int z : {0, 3, 8, 15})
    {
        Draw(Sampler3D(16), *mask, float(z));
        EXPECT_TRUE(TexelsReadBack(*this, 4, 4, [&](int x, int y) {
            // Texel (2, 0) has rank 3: it is off in slice 3, as 3 < 3 fails, and still off in
            // slice 8, where a rank of at least 15 - 8 = 7 is needed.
            const bool on = z < 8 ? kRank[y * 4 + x] < z : kRank[y * 4 + x] >= 15 - z;
            return RGBA8{0, 0, 0, uint8_t(on ? 255 : 0)};
        })) << "slice " << z;
    }
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}
} // namespace
