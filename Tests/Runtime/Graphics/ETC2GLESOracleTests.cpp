// Our ETC2 decoding against a real OpenGL ES 3.0 implementation (ETC2 and EAC are core there):
// random blocks are uploaded, drawn with point sampling and read back, and must equal our
// decoding exactly.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <random>
#include <sstream>
#include <vector>

#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/Support/GLContextFixture.h"

namespace
{
using QuarnTest::GLESVersion;
using QuarnTest::RGBA8;

// Side of both the texture and the render target, so texels and pixels pair up one to one. It is a
// multiple of 4, which gives 16 x 16 = 256 whole blocks and no partly used ones at the edges.
const int kSize = 64;

class ETC2GLESOracle : public QuarnTest::GLContextFixture
{
protected:
    QuarnTest::GLContextParams MakeParams() const override
    {
        QuarnTest::GLContextParams params = GLContextFixture::MakeParams();
        params.width = kSize;
        params.height = kSize;
        return params;
    }

    // Draws the compressed level texel for pixel and reads it back, rows bottom first (= data rows).
    std::vector<RGBA8> DrawCompressed(GLenum internalFormat, const std::vector<uint8_t>& data)
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Only level 0 is uploaded. The default minification filter expects mipmaps and would
        // leave the texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, kSize, kSize, 0, GLsizei(data.size()), data.data());
        // EXPECT is used because the ASSERT macros return without a value, which does not compile
        // in a function returning a vector.
        EXPECT_EQ(QuarnTest::TakeGLError(), 0u);

        std::string log;
        // The fragment at pixel (10, 3) has gl_FragCoord (10.5, 3.5), which truncates to texel
        // (10, 3). texelFetch then returns that texel unfiltered, so the pixel holds exactly what
        // the driver decoded.
        GLuint program = QuarnTest::BuildGLProgram(
            "#version 300 es\n"
            "in highp vec4 a_Position;\n"
            "void main() { gl_Position = a_Position; }\n",
            "#version 300 es\n"
            "uniform highp sampler2D u_Texture;\n"
            "out highp vec4 o_Color;\n"
            "void main() { o_Color = texelFetch(u_Texture, ivec2(gl_FragCoord.xy), 0); }\n",
            log, {"a_Position"});
        EXPECT_NE(program, 0u) << log;
        Context().BindFramebuffer();
        // Two of the formats carry alpha, and blending would mix such texels with what the target
        // already holds.
        glDisable(GL_BLEND);
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "u_Texture"), 0);
        QuarnTest::DrawFullScreenQuad(0);
        glUseProgram(0);
        glDeleteProgram(program);
        glDeleteTextures(1, &texture);
        EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
        return Context().ReadPixels();
    }
};

// Which colour mode a block uses (0 individual, 1 differential, 2 T, 3 H, 4 planar), to make sure
// the random blocks cover all of them.
int ColourMode(uint64_t block, bool punchThrough)
{
    // Bit 33 is the differential flag. The punch-through format uses that bit for opacity instead
    // and has no individual mode, so there it must not be read as a mode choice.
    if (!punchThrough && ((block >> 33) & 1) == 0)
        return 0;
    // Adds a signed 3-bit delta to a 5-bit base. Delta bits 6 mean -2, so base 1 gives -1, which
    // is outside 0..31 and marks one of the extra modes.
    auto add = [&](int base, int delta) {
        int d = int((block >> delta) & 7);
        return int((block >> base) & 31) + (d >= 4 ? d - 8 : d);
    };
    // The order of the checks matters: red out of range means T whatever green and blue hold,
    // green counts only when red fits, and blue only when both do.
    int r = add(59, 56), g = add(51, 48), b = add(43, 40);
    if (r < 0 || r > 31)
        return 2;
    if (g < 0 || g > 31)
        return 3;
    if (b < 0 || b > 31)
        return 4;
    return 1;
}

struct Format
{
    const char* name;
    unsigned format;
    GLenum glFormat;
    // Size of a whole block. In the 16-byte format the 8 alpha bytes come first and the 8 colour
    // bytes last.
    int blockBytes;
    bool punchThrough;
};

const Format kFormats[] = {
    {"ETC2_RGB", kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2, 8, false},
    {"ETC2_RGBA1", kTexFormatETC2_RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 8, true},
    {"ETC2_RGBA8", kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC, 16, false},
};

TEST_P(ETC2GLESOracle, RandomBlocksDecodeAsTheDriverDoes)
{
    for (const Format& f : kFormats)
    {
        SCOPED_TRACE(f.name);
        const int blocks = (kSize / 4) * (kSize / 4);
        std::vector<uint8_t> data(size_t(blocks * f.blockBytes));
        // With 256 blocks this is 2048 bytes for the 8-byte formats and 4096 for the 16-byte one.
        ASSERT_EQ(int64_t(data.size()), CalculateImageSize(kSize, kSize, f.format));
        // A fixed seed makes a failure repeatable, and adding the format gives each format its own
        // bytes.
        std::mt19937 random(2024 + f.format);
        for (uint8_t& byte : data)
            byte = uint8_t(random());

        int modes[5] = {};
        for (int k = 0; k < blocks; ++k)
        {
            uint64_t block = 0;
            // Start of the block's last 8 bytes: for k = 1 that is offset 8 with 8-byte blocks and
            // 24 with 16-byte ones.
            const uint8_t* colour = &data[size_t(k * f.blockBytes + f.blockBytes - 8)];
            // The first byte ends up in bits 63 to 56 on any host, which is the bit numbering
            // ColourMode relies on.
            for (int i = 0; i < 8; ++i)
                block = (block << 8) | colour[i];
            ++modes[ColourMode(block, f.punchThrough)];
        }
        for (int m = f.punchThrough ? 1 : 0; m < 5; ++m)
            EXPECT_GT(modes[m], 0) << "no block of mode " << m;

        std::vector<uint32_t> ours(size_t(kSize * kSize));
        ASSERT_TRUE(DecompressNativeTextureFormat(f.format, kSize, kSize, reinterpret_cast<const uint32_t*>(data.data()), kSize,
                                                  kSize, ours.data()));
        const std::vector<RGBA8> driver = DrawCompressed(f.glFormat, data);
        // Must stop the test on a short read-back, since the loops below index both vectors by the
        // same position.
        ASSERT_EQ(driver.size(), ours.size());
        int mismatches = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                // Reading the pixel as bytes takes red, green, blue and alpha in memory order,
                // independent of the host's byte order.
                const uint8_t* p = reinterpret_cast<const uint8_t*>(&ours[size_t(y * kSize + x)]);
                const RGBA8 mine{p[0], p[1], p[2], p[3]};
                const RGBA8& theirs = driver[size_t(y * kSize + x)];
                // The counter goes up for each differing pixel, but only the first 8 are printed,
                // so a broken decoder does not flood the log.
                if (mine != theirs && ++mismatches <= 8)
                {
                    // Pixel (5, 9) lies in block 2 * 16 + 1 = 33.
                    int k = (y / 4) * (kSize / 4) + x / 4;
                    ADD_FAILURE() << "pixel " << x << "," << y << " (block " << k << ") ours " << mine << " driver " << theirs;
                }
            }
        EXPECT_EQ(mismatches, 0);
    }
}

// The shaders are written in GLSL ES 3.00 and use texelFetch, so an ES 2.0 context could not run
// this suite.
INSTANTIATE_TEST_SUITE_P(GLES, ETC2GLESOracle, ::testing::Values(GLESVersion::kGLES3), QuarnTest::GLESVersionName);

} // namespace
