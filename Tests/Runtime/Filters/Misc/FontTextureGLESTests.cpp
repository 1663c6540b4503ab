// A dynamic font's glyph texture on the real OpenGL ES 2.0 and 3.0 devices: glyphs of odd widths are
// uploaded into the Alpha8 atlas, which a program draws texel for pixel as grey and reads back.
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

namespace
{
using QuarnTest::RGBA8;

// The atlas's lower-left 32 × 32 texels onto the 32 × 32 target, alpha as grey.
const char kAlphaAsGrey[] =
    "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvarying vec2 uv;\n"
    "void main() { uv = (_glesVertex.xy * 0.5 + 0.5) * (32.0 / 256.0); gl_Position = _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying vec2 uv;\n"
    "void main() { float a = texture2D(_MainTex, uv).a; gl_FragColor = vec4(a, a, a, 1.0); }\n#endif\n";

// Glyph c is (c - '0') pixels wide and 6 high, pixel (i, j) = 40 * j + 9 * i + c.
uint8_t GlyphPixel(unsigned c, unsigned i, unsigned j)
{
    // The sum is cut to eight bits: for '5' (code 53) at i = 4, j = 5 it is 200 + 36 + 53 = 289,
    // stored as 33. The test computes its expected bytes with this same function, so the wrap is
    // the same on both sides.
    return uint8_t(40 * j + 9 * i + c);
}

// Owns the bytes that OddWidths returns a pointer to. The next call overwrites them, so one glyph
// has to be used before another is asked for.
std::vector<uint8_t> gImage;

const uint8_t* OddWidths(Font&, unsigned& width, unsigned& height, unsigned& pitch, Rectf& rect, float& advance, unsigned ch,
                         int, unsigned)
{
    width = ch - '0';
    height = 6;
    // Rows are packed without padding. At widths 1, 3 and 5 they do not all start on four-byte
    // boundaries, OpenGL's default unpack alignment, so an upload that ignored this would skew the
    // glyph.
    pitch = width;
    rect = Rectf(0, 0, float(width), -6.0F);
    advance = float(width);
    gImage.resize(size_t(width) * height);
    for (unsigned j = 0; j < height; ++j)
        for (unsigned i = 0; i < width; ++i)
            gImage[j * width + i] = GlyphPixel(ch, i, j);
    return gImage.data();
}

class FontTextureGLESTests : public QuarnTest::GfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        EngineBootstrapOptions options;
        options.classIDs = {ClassID_Texture, ClassID_Texture2D, ClassID_Font};
        m_Engine = std::make_unique<ScopedEngine>(options);
        GfxDeviceGLESFixture::SetUp();
        Font::SetCharacterBitmapSource(&OddWidths);
    }
    void TearDown() override
    {
        // The source is static and would outlive the test, so it is taken out here. The objects
        // are then deleted while the device still exists, because the texture has an ID on it.
        Font::SetCharacterBitmapSource(nullptr);
        DeleteAllObjects();
        GfxDeviceGLESFixture::TearDown();
        m_Engine.reset();
    }

    std::unique_ptr<ScopedEngine> m_Engine;
};

TEST_P(FontTextureGLESTests, AtlasHoldsTheUploadedGlyphBytes)
{
    Texture2D& texture = *CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    texture.GetSettings().m_FilterMode = kTexFilterNearest;
    Font& font = *static_cast<Font*>(Object::Produce(ClassID_Font, 0, kMemBaseObject, kObjectCreateLocked));
    font.Reset();
    font.SetConvertCase(Font::kDynamicConvertCase);
    font.SetFontSize(16);
    font.GetFontNames().push_back(QuarnStr("Odd"));
    font.SetTexture(&texture);
    font.AwakeFromLoad(kDidLoadFromDisk);
    texture.ApplySettings();
    // Five characters but three distinct ones: the repeated '1' and '5' must each share one rect.
    const UTF16String text("13551");
    ASSERT_TRUE(font.CacheFontForText(text.text, text.length, 0, 0u, nullptr, 0));
    ASSERT_EQ(font.GetCharacterRects().size(), 3u);

    auto program = MakeProgram(kAlphaAsGrey);
    // The quad covers all of clip space, so pixel x samples u = (x + 0.5) / 256, the centre of
    // texel x.
    VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}});
    // Red is not a grey, so a pixel the quad failed to cover cannot match an expected value.
    ClearTo(1, 0, 0, 1);
    UseProgram(*program, 0, 0, 0, 0);
    Device().SetTexture(kShaderFragment, 0, 0, texture.GetTextureID(), kTexDim2D, 0);
    quad->DrawVBO(*program->output.GetChannelAssigns(), 0, 6, kPrimitiveTriangles, 0, 4);
    Device().DeleteVBO(quad);

    // Every texel of the window: a glyph's byte inside its image, 0 elsewhere.
    std::vector<uint8_t> expected(32 * 32, 0);
    for (const Font::CharacterInfo& info : font.GetCharacterRects())
    {
        // Converts uv to whole texels, rounding to the nearest. The uv height is negative and uv.y
        // is the upper edge: uv.y = 6/256 with h = 6 gives y0 = 0.
        const int w = int(info.uv.width * 256.0F + 0.5F), h = int(-info.uv.height * 256.0F + 0.5F);
        const int x0 = int(info.uv.x * 256.0F + 0.5F), y0 = int(info.uv.y * 256.0F + 0.5F) - h;
        ASSERT_EQ(w, int(info.index - '0'));
        // These two bounds keep the glyph inside the drawn window and the index below inside its
        // row of expected.
        ASSERT_LE(x0 + w, 32);
        ASSERT_LE(y0 + h, 32);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                expected[size_t(y0 + j) * 32 + size_t(x0 + i)] = GlyphPixel(info.index, unsigned(i), unsigned(j));
    }
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const uint8_t e = expected[size_t(y) * 32 + size_t(x)];
            ASSERT_EQ(ReadPixel(x, y), (RGBA8{e, e, e, 255})) << x << ", " << y;
        }
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GLES, FontTextureGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
