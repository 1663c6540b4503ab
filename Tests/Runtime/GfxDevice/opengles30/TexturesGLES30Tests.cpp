// Texture upload of the OpenGL ES 3.0 device on a real 3.0 context: converted, native and
// decompressed formats, skipped levels, cube and 3-D textures, read back level by level; and the
// render-target format tables.
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/opengles30/TexturesGLES30.h"
#include "Runtime/GfxDevice/opengles30/UtilsGLES30.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

namespace
{
using QuarnTest::RGBA8;

// Uploads small hand-written pixel arrays through the device and compares what the GL texture then
// holds with values worked out by hand or by the CPU decoder. ReadLevel goes through a framebuffer
// and serves the uncompressed results, while SampleLevel draws with a texel-fetching program and
// serves the compressed ones; both return rows in order, so texel (x, y) is at y * width + x. The
// fixture tests need a live context and finish by checking that no GL error is pending. The table
// tests at the end call plain lookup functions and use no device.
class TexturesGLES30Tests : public QuarnTest::GfxDeviceGLES30Fixture
{
protected:
    // The pixels of one level (or one layer of a 3-D level), read through a framebuffer of its own.
    std::vector<RGBA8> ReadLevel(TextureID texture, GLenum target, int level, int w, int h, int layer = 0)
    {
        // The framebuffer calls below need the GL name, which the device's own texture handle does
        // not carry, so it is looked up in the id map.
        const GLuint name = GLuint(TextureIdMap::QueryNativeTexture(texture));
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        // A slice of a volume can be attached only by layer number. A cube face needs no layer,
        // because its face enum is passed as the target and takes the two-dimensional path.
        if (target == GL_TEXTURE_3D)
            glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, name, level, layer);
        else
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, name, level);
        std::vector<RGBA8> pixels(size_t(w) * size_t(h));
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // The fixture's framebuffer is bound again before the temporary one goes. Deleting a
        // framebuffer that is still bound makes GL fall back to framebuffer 0, and later draws and
        // reads would then miss the fixture's target.
        glBindFramebuffer(GL_FRAMEBUFFER, Context().GetFramebuffer());
        glDeleteFramebuffers(1, &fbo);
        return pixels;
    }
    // The texels of one level as a program samples them (compressed textures cannot be read back
    // through a framebuffer), drawn into the view's lower-left corner.
    std::vector<RGBA8> SampleLevel(TextureID texture, int level, int size)
    {
        // texelFetch takes whole texel coordinates and an explicit level, so neither filtering nor
        // mip selection can alter the value. Fragment centres lie at half pixels, and the ivec2
        // conversion cuts 1.5 to 1, so pixel (1, 0) shows texel (1, 0).
        auto program = MakeProgram("#ifdef VERTEX\n#version 300 es\nin vec4 _glesVertex;\n"
                                   "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                   "#ifdef FRAGMENT\n#version 300 es\nuniform highp sampler2D _MainTex;\n"
                                   "uniform highp vec4 _Color;\nout lowp vec4 color;\n"
                                   "void main() { color = texelFetch(_MainTex, ivec2(gl_FragCoord.xy), int(_Color.x)); }\n"
                                   "#endif\n");
        // The viewport is shrunk to the level's size, so that the full-clip-space quad yields one
        // fragment per texel and no fetch falls outside the level.
        Device().SetViewport(0, 0, size, size);
        // The level number travels in the first component of the colour uniform, which the
        // fragment shader turns back into an integer.
        UseProgram(*program, float(level), 0, 0, 0);
        Device().SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0);
        VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}});
        quad->DrawVBO(*program->output.GetChannelAssigns(), 0, 6, kPrimitiveTriangles, 0, 4);
        Device().DeleteVBO(quad);
        // The fixture's full viewport is put back, so that a later draw in the same test is not
        // confined to the corner.
        Device().SetViewport(0, 0, kSize, kSize);
        std::vector<RGBA8> pixels;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                pixels.push_back(ReadPixel(x, y));
        return pixels;
    }
};

TEST_F(TexturesGLES30Tests, Argb32IsConvertedWithAWarningAndReadsAsItsColours)
{
    // Two levels: 2 x 2 in (A, R, G, B) bytes, then 1 x 1.
    const uint8_t argb[5][4] = {{255, 255, 0, 0}, {255, 0, 255, 0}, {255, 0, 0, 255}, {128, 10, 20, 30}, {255, 1, 2, 3}};
    // Memory order is A, R, G, B, so the fourth texel {128, 10, 20, 30} must come back as {10, 20,
    // 30, 128}. Its four channels all differ, which exposes a wrong swizzle that the pure colours
    // might let through.
    TextureID texture = Device().CreateTextureID();
    LogCapture log;
    // The two levels lie back to back in one array: four texels for level 0, then the single texel
    // of level 1 at index 4. The conversion therefore has to step through the source by the size
    // of each level.
    Device().UploadTexture2D(texture, kTexDim2D, &argb[0][0], 2, 2, kTexFormatARGB32, 2, 0, 0, 0);
    // The numbers in the message are format codes: 5 is the ARGB32 source and 4 the RGBA32 it
    // becomes, the same pair that the format table test expects.
    EXPECT_NE(log.ConsoleText().find("WARNING: no native support for texture format 5, converting to 4!\n"),
              std::string::npos)
        << log.ConsoleText();
    EXPECT_EQ(ReadLevel(texture, GL_TEXTURE_2D, 0, 2, 2),
              (std::vector<RGBA8>{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {10, 20, 30, 128}}));
    EXPECT_EQ(ReadLevel(texture, GL_TEXTURE_2D, 1, 1, 1), (std::vector<RGBA8>{{1, 2, 3, 255}}));

    // A sub-rectangle converts the same way.
    const uint8_t one[4] = {255, 9, 8, 7};
    // The rectangle is one texel at (1, 1) of level 0. In a level two texels wide that is index 1
    // * 2 + 1 = 3, the element read back below.
    Device().UploadTextureSubData2D(texture, one, 0, 1, 1, 1, 1, kTexFormatARGB32, 0);
    EXPECT_EQ(ReadLevel(texture, GL_TEXTURE_2D, 0, 2, 2)[3], (RGBA8{9, 8, 7, 255}));
    Device().DeleteTexture(texture);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(TexturesGLES30Tests, CompressedLevelsUploadNativelyOrDecompressedAlike)
{
    // ETC2 RGB, 4 x 4 with its 2 x 2 and 1 x 1 levels: one 8-byte block each.
    const uint8_t blocks[24] = {0x8F, 0x3C, 0x52, 0x00, 0xF0, 0x0F, 0x5A, 0xA5, 0x12, 0x34, 0x56, 0x02,
                                0xC3, 0x3C, 0x99, 0x66, 0xE0, 0x70, 0x10, 0x00, 0xFF, 0x00, 0x0F, 0xF0};
    const TextureFormat etc2 = TextureFormat(45);
    // Without this the first upload could already take the decompressing path, and the comparison
    // of the two paths would prove nothing.
    ASSERT_TRUE(gGraphicsCaps.supportsTextureFormat[etc2]);
    struct Level
    {
        int level, size;
    };
    // The level number also locates the data: with one 8-byte block per level, level 2 starts at
    // byte 16. The 2 x 2 and 1 x 1 levels still occupy a whole block.
    const Level levels[3] = {{0, 4}, {1, 2}, {2, 1}};

    TextureID native = Device().CreateTextureID();
    {
        LogCapture log;
        Device().UploadTexture2D(native, kTexDim2D, blocks, 4, 4, etc2, 3, 0, 0, 0);
        // An empty log shows that the native path was taken, since both conversion and
        // decompression announce themselves with a warning.
        EXPECT_EQ(log.ConsoleText(), "");
    }
    // Clearing the capability flag is what sends the second, otherwise identical upload through
    // the CPU decoder. The order matters: the native upload has to be done before this line.
    gGraphicsCaps.supportsTextureFormat[etc2] = false;
    TextureID decompressed = Device().CreateTextureID();
    LogCapture log;
    Device().UploadTexture2D(decompressed, kTexDim2D, blocks, 4, 4, etc2, 3, 0, 0, 0);
    EXPECT_NE(log.ConsoleText().find("WARNING: ETC2 compressed texture format not supported, decompressing!\n"),
              std::string::npos);
    for (const Level& l : levels)
    {
        // The CPU decoder's own answer for the level, and both uploads read back.
        std::vector<uint32_t> expected(16);
        // The decoder is given a 4 x 4 output, so its rows are four texels apart even for the
        // smaller levels, and the buffer must hold 16 texels. For the 2 x 2 level, texel (1, 1) is
        // expected[5] here but element 3 in the tightly packed readbacks.
        ASSERT_TRUE(DecompressNativeTextureFormat(45, l.size, l.size,
                                                  reinterpret_cast<const uint32_t*>(blocks + 8 * l.level), 4, 4,
                                                  expected.data()));
        const std::vector<RGBA8> gpu = SampleLevel(native, l.level, l.size);
        const std::vector<RGBA8> cpu = ReadLevel(decompressed, GL_TEXTURE_2D, l.level, l.size, l.size);
        for (int y = 0; y < l.size; ++y)
            for (int x = 0; x < l.size; ++x)
            {
                uint8_t bytes[4];
                // Copying the bytes in memory order gives R, G, B, A without depending on how the
                // host orders the bytes of a 32-bit integer.
                std::memcpy(bytes, &expected[size_t(y * 4 + x)], 4);
                const RGBA8 want{bytes[0], bytes[1], bytes[2], bytes[3]};
                EXPECT_EQ(cpu[size_t(y * l.size + x)], want) << l.size << ": " << x << "," << y;
                EXPECT_EQ(gpu[size_t(y * l.size + x)], want) << l.size << ": " << x << "," << y;
            }
    }
    Device().DeleteTexture(native);
    Device().DeleteTexture(decompressed);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(TexturesGLES30Tests, SkippedLevelsNeverReachPastTheChain)
{
    // One 2 x 2 level asked to skip three: the level itself is uploaded.
    const uint8_t rgba[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    TextureID texture = Device().CreateTextureID();
    // The skip count of 3 exceeds the one level supplied, so it has to be limited to leave a level
    // to upload. Otherwise the source pointer would move past the 16 bytes of the array.
    Device().UploadTexture2D(texture, kTexDim2D, &rgba[0][0], 2, 2, kTexFormatRGBA32, 1, 0, 3, 0);
    EXPECT_EQ(ReadLevel(texture, GL_TEXTURE_2D, 0, 2, 2)[3], (RGBA8{13, 14, 15, 16}));
    // Two levels skipping one: the 1 x 1 level becomes level 0.
    const uint8_t chain[5][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {20, 30, 40, 50}};
    // The four texels of the skipped level are zero, so reading {20, 30, 40, 50} proves that the
    // source moved on by 4 texels. The same texture is used again and its level 0 changes from 2 x
    // 2 to 1 x 1.
    Device().UploadTexture2D(texture, kTexDim2D, &chain[0][0], 2, 2, kTexFormatRGBA32, 2, 0, 1, 0);
    EXPECT_EQ(ReadLevel(texture, GL_TEXTURE_2D, 0, 1, 1)[0], (RGBA8{20, 30, 40, 50}));
    Device().DeleteTexture(texture);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(TexturesGLES30Tests, AnUploadReachesItsTextureWhileAnotherUnitIsActive)
{
    // The texture is still bound on unit 0 while a sampler on unit 5 is the active unit: the new
    // pixels, whole or in part, belong to the texture, not to what unit 5 holds.
    const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255}, blue[4] = {0, 0, 255, 255};
    TextureID other = Device().CreateTextureID(), texture = Device().CreateTextureID();
    Device().UploadTexture2D(other, kTexDim2D, green, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    // This upload comes after the one to the other texture, so that this texture is the one left
    // bound on unit 0 when unit 5 becomes active.
    Device().UploadTexture2D(texture, kTexDim2D, red, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    Device().SetTexture(kShaderFragment, 5, 5, other, kTexDim2D, 0);
    // Both textures are read afterwards. Blue pixels sent to whichever unit is active would leave
    // this texture red and turn the other one from green to blue.
    Device().UploadTexture2D(texture, kTexDim2D, blue, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    EXPECT_EQ(ReadLevel(texture, GL_TEXTURE_2D, 0, 1, 1)[0], (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(ReadLevel(other, GL_TEXTURE_2D, 0, 1, 1)[0], (RGBA8{0, 255, 0, 255}));

    // Clearing unit 5 first makes the next call a real change of binding, so that unit 5 is the
    // active unit again. Simply repeating the earlier binding could be skipped as redundant, and
    // the partial upload would then not be tested under the same condition.
    Device().SetTexture(kShaderFragment, 5, 5, TextureID(), kTexDim2D, 0);
    Device().SetTexture(kShaderFragment, 5, 5, other, kTexDim2D, 0);
    Device().UploadTextureSubData2D(texture, red, 0, 0, 0, 1, 1, kTexFormatRGBA32, 0);
    EXPECT_EQ(ReadLevel(texture, GL_TEXTURE_2D, 0, 1, 1)[0], (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(ReadLevel(other, GL_TEXTURE_2D, 0, 1, 1)[0], (RGBA8{0, 255, 0, 255}));
    Device().DeleteTexture(texture);
    Device().DeleteTexture(other);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(TexturesGLES30Tests, CubeFacesAndVolumeSlicesLandWhereTheyBelong)
{
    uint8_t faces[6][4];
    // Red and blue both depend on the face number, so a swapped or repeated face is noticed. The
    // largest red value is 40 * 5 = 200, which still fits in a byte.
    for (int f = 0; f < 6; ++f)
        faces[f][0] = uint8_t(40 * f), faces[f][1] = 7, faces[f][2] = uint8_t(f), faces[f][3] = 255;
    TextureID cube = Device().CreateTextureID();
    // The 4 is the size in bytes of one face's data, by which the upload steps from face to face.
    // GL numbers the six face targets consecutively from positive X, which lets the readback add f
    // to the first one.
    Device().UploadTextureCube(cube, &faces[0][0], 4, 1, kTexFormatRGBA32, 1, 0, 0);
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(ReadLevel(cube, GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, 1, 1)[0],
                  (RGBA8{uint8_t(40 * f), 7, uint8_t(f), 255}))
            << f;

    // A 2 x 1 x 2 volume of ARGB32 texels is converted slice by slice.
    const uint8_t volume[4][4] = {{255, 1, 2, 3}, {255, 4, 5, 6}, {255, 7, 8, 9}, {255, 10, 11, 12}};
    TextureID texture3d = Device().CreateTextureID();
    Device().UploadTexture3D(texture3d, &volume[0][0], 2, 1, 2, kTexFormatARGB32, 1, 0);
    // One slice holds 2 * 1 texels, so layer 1 begins at the third texel of the array, {255, 7, 8,
    // 9}, and reads back as {7, 8, 9, 255}. Reading the second slice shows that the source
    // advances between slices.
    EXPECT_EQ(ReadLevel(texture3d, GL_TEXTURE_3D, 0, 2, 1, 1), (std::vector<RGBA8>{{7, 8, 9, 255}, {10, 11, 12, 255}}));
    LogCapture log;
    // A block-compressed volume is refused with a logged error. The GL error check at the end of
    // the test also covers this call, so the refusal must not leave an error behind in GL.
    Device().UploadTexture3D(texture3d, volume[0], 4, 4, 1, TextureFormat(45), 1, 0);
    EXPECT_TRUE(log.HasEntry("Compressed 3D textures are not supported!", kError));
    Device().DeleteTexture(cube);
    Device().DeleteTexture(texture3d);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST(TextureTablesGLES30, RenderTargetAndTransferFormats)
{
    struct ColorCase
    {
        int format;
        unsigned gl;
    };
    // Zero marks a code with no colour format, as for code 1. Code 25 lies beyond the listed
    // formats and gets GL_RGBA8, so an out-of-range code yields a usable format, not zero.
    for (const ColorCase& c : {ColorCase{0, GL_RGBA8}, ColorCase{1, 0}, ColorCase{2, GL_RGBA16F}, ColorCase{4, GL_RGB565},
                               ColorCase{9, GL_R11F_G11F_B10F}, ColorCase{19, GL_R32I}, ColorCase{25, GL_RGBA8}})
        EXPECT_EQ(GetColorFormatGLES30(c.format), c.gl) << c.format;
    EXPECT_EQ(GetDepthStencilFormatGLES30(0), unsigned(GL_STENCIL_INDEX8));
    EXPECT_EQ(GetDepthStencilFormatGLES30(2), unsigned(GL_DEPTH24_STENCIL8));
    EXPECT_EQ(GetDepthStencilFormatGLES30(3), 0u);
    EXPECT_EQ(GetDepthOnlyFormatGLES30(1), unsigned(GL_DEPTH_COMPONENT16));
    EXPECT_EQ(GetDepthOnlyFormatGLES30(0), 0u);
    struct TransferCase
    {
        unsigned internal, format, type;
    };
    // The lookup goes from a sized internal format to the format and type that describe its pixels
    // in client memory. Integer formats need the _INTEGER variant, as GL_RG8I shows, and the
    // unsized GL_RGBA has no entry and gives zeros.
    for (const TransferCase& c : {TransferCase{GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
                                  TransferCase{GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
                                  TransferCase{GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
                                  TransferCase{GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
                                  TransferCase{GL_RG8I, GL_RG_INTEGER, GL_BYTE}, TransferCase{GL_RGBA, 0, 0}})
    {
        const TransferFormatGLES30 t = GetTransferFormatGLES30(c.internal);
        EXPECT_EQ(t.format, c.format) << c.internal;
        EXPECT_EQ(t.type, c.type) << c.internal;
    }
    EXPECT_STREQ(GetCompressedTextureFormatName(34), "ETC1");
    EXPECT_STREQ(GetCompressedTextureFormatName(48), "UNKNOWN");
    EXPECT_EQ(GetTextureFormatInfoGLES30(5).kind, int(TextureFormatInfoGLES30::kConvert));
    EXPECT_EQ(GetTextureFormatInfoGLES30(60).kind, int(TextureFormatInfoGLES30::kUnsupported));
}

// The uploadable, converted and unsupported rows of the texture table, every one of them, and the
// render-target colour, depth-only and depth-stencil formats of every code.
TEST(TextureTablesGLES30, EveryUncompressedRowAndEveryTargetFormat)
{
    using Info = TextureFormatInfoGLES30;
    // Which fields matter depends on the kind. A direct row uses the GL formats and type, a
    // convert row uses target, the format code to convert to, and an unsupported row has its kind
    // checked and nothing else. A zero sRGB value means that there is no sRGB counterpart.
    struct Row
    {
        int format, kind;
        unsigned linear, sRGB, glFormat, type;
        int target;
    };
    std::vector<Row> rows = {
        {1, Info::kDirect, GL_ALPHA, 0, GL_ALPHA, GL_UNSIGNED_BYTE, 0},
        {2, Info::kDirect, GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0},
        {3, Info::kDirect, GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 0},
        {4, Info::kDirect, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0},
        {5, Info::kConvert, 0, 0, 0, 0, 4},
        {6, Info::kDirect, GL_RGBA16F, 0, GL_RGBA, GL_HALF_FLOAT, 0},
        {7, Info::kDirect, GL_RGB565, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0},
        {8, Info::kConvert, 0, 0, 0, 0, 3},
        {9, Info::kDirect, GL_LUMINANCE_ALPHA, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 0},
        {13, Info::kDirect, GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0},
        {37, Info::kDirect, GL_BGRA_EXT, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0},
    };
    for (int format : {0, 38, 39, 40})
        rows.push_back({format, Info::kUnsupported, 0, 0, 0, 0, 0});
    for (int format = 14; format <= 29; ++format)
        rows.push_back({format, Info::kUnsupported, 0, 0, 0, 0, 0});
    for (const Row& r : rows)
    {
        const Info& info = GetTextureFormatInfoGLES30(r.format);
        EXPECT_EQ(info.kind, r.kind) << r.format;
        // The remaining fields mean nothing for an unsupported format, so the test leaves them
        // free to hold any value.
        if (r.kind == Info::kUnsupported)
            continue;
        EXPECT_EQ(info.linearFormat, r.linear) << r.format;
        EXPECT_EQ(info.sRGBFormat, r.sRGB) << r.format;
        if (r.kind == Info::kConvert)
        {
            EXPECT_EQ(info.target, r.target) << r.format;
            continue;
        }
        EXPECT_EQ(info.format, r.glFormat) << r.format;
        EXPECT_EQ(info.type, r.type) << r.format;
    }

    // The position in the array is the render-texture format code, so the order must not change.
    // Codes 1 and 3 expect zero, and the 20 entries cover codes 0 to 19, with 20 checked
    // separately as the first one past the end.
    const unsigned colours[] = {GL_RGBA8, 0,      GL_RGBA16F, 0,      GL_RGB565,  GL_RGBA4, GL_RGB5_A1,
                                GL_RGBA8, GL_RGB10_A2, GL_R11F_G11F_B10F, GL_RGBA8, GL_RGBA32F, GL_RG32F,
                                GL_RG16F, GL_R32F, GL_R16F,     GL_R8,  GL_RGBA32I, GL_RG32I, GL_R32I};
    for (int format = 0; format < int(std::size(colours)); ++format)
        EXPECT_EQ(GetColorFormatGLES30(format), colours[format]) << "render-texture format " << format;
    EXPECT_EQ(GetColorFormatGLES30(20), unsigned(GL_RGBA8));
    // Both arrays are indexed by the same depth code. Code 0 has no depth but still gives a
    // stencil-only format, and code 1 is 16-bit alone but becomes 24-bit depth once stencil is
    // wanted. Code 3 has neither form.
    const unsigned depthOnly[] = {0, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT24, 0};
    const unsigned depthStencil[] = {GL_STENCIL_INDEX8, GL_DEPTH24_STENCIL8, GL_DEPTH24_STENCIL8, 0};
    for (int depth = 0; depth < 4; ++depth)
    {
        EXPECT_EQ(GetDepthOnlyFormatGLES30(depth), depthOnly[depth]) << "depth format " << depth;
        EXPECT_EQ(GetDepthStencilFormatGLES30(depth), depthStencil[depth]) << "depth format " << depth;
    }
}

// Each compressed format goes to GL as its own block format: a neighbour's block size decodes the
// texture as noise.
TEST(TextureTablesGLES30, CompressedFormatsTakeTheirOwnGLFormats)
{
    struct Case
    {
        int format;
        unsigned linear, sRGB;
    };
    // Some GL formats appear twice on purpose. Code 34 shares the ETC2 RGB format with 45, because
    // ETC2 decoders also read ETC1 blocks, and 54 to 59 repeat the ASTC block sizes of 48 to 53.
    // The three S3TC rows are the ones with an sRGB form.
    const Case cases[] = {
        {10, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT},
        {11, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT},
        {12, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT},
        {30, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0},
        {31, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0},
        {32, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0},
        {33, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0},
        {34, GL_COMPRESSED_RGB8_ETC2, 0},
        {35, GL_ATC_RGB_AMD, 0},
        {36, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0},
        {41, GL_COMPRESSED_R11_EAC, 0},
        {42, GL_COMPRESSED_SIGNED_R11_EAC, 0},
        {43, GL_COMPRESSED_RG11_EAC, 0},
        {44, GL_COMPRESSED_SIGNED_RG11_EAC, 0},
        {45, GL_COMPRESSED_RGB8_ETC2, 0},
        {46, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0},
        {47, GL_COMPRESSED_RGBA8_ETC2_EAC, 0},
        {48, GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 0},
        {49, GL_COMPRESSED_RGBA_ASTC_5x5_KHR, 0},
        {50, GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 0},
        {51, GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 0},
        {52, GL_COMPRESSED_RGBA_ASTC_10x10_KHR, 0},
        {53, GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 0},
        {54, GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 0},
        {55, GL_COMPRESSED_RGBA_ASTC_5x5_KHR, 0},
        {56, GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 0},
        {57, GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 0},
        {58, GL_COMPRESSED_RGBA_ASTC_10x10_KHR, 0},
        {59, GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 0},
    };
    for (const Case& c : cases)
    {
        const TextureFormatInfoGLES30& info = GetTextureFormatInfoGLES30(c.format);
        EXPECT_EQ(info.kind, int(TextureFormatInfoGLES30::kCompressed)) << c.format;
        EXPECT_EQ(info.linearFormat, c.linear) << c.format;
        EXPECT_EQ(info.sRGBFormat, c.sRGB) << c.format;
    }
}
} // namespace
