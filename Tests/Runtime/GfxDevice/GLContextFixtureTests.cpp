// The shared headless context really is the version it claims, and reads back what was drawn.
#include "Tests/Support/GLContextFixture.h"

#include <GLES2/gl2.h>

namespace
{
using QuarnTest::GLESVersion;
using QuarnTest::RGBA8;

class GLContextFixtureTests : public QuarnTest::GLContextFixture
{
};

// glClear obeys the scissor box, so the second clear changes just the pixel at the lower left.
// That leaves two colours to tell positions apart. The green value 0.5 * 255 = 127.5 is expected
// as 128.
TEST_P(GLContextFixtureTests, ClearsOwnFramebufferAndReadsBack)
{
    EXPECT_NE(Context().GetFramebuffer(), 0u);
    Context().BindFramebuffer();
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Scissoring is context state and would go on clipping later clears and draws.
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(ReadPixel(0, 0), (RGBA8{0, 0, 255, 0}));
    EXPECT_EQ(ReadPixel(15, 15), (RGBA8{255, 128, 0, 255}));
    const std::vector<RGBA8> pixels = Context().ReadPixels();
    ASSERT_EQ(pixels.size(), 256u);
    // The list starts at the same corner as ReadPixel(0, 0); its neighbour lies outside the
    // scissor box.
    EXPECT_EQ(pixels[0], (RGBA8{0, 0, 255, 0}));
    EXPECT_EQ(pixels[1], (RGBA8{255, 128, 0, 255}));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(GLContextFixtureTests, IsTheVersionItClaims)
{
    const bool gles3 = GetParam() == GLESVersion::kGLES3;
    // rfind with position 0 can match only at the start, so this tests a prefix and accepts any
    // driver text after it.
    EXPECT_EQ(Context().GetVersionString().rfind(gles3 ? "OpenGL ES 3.0" : "OpenGL ES 2.0", 0), 0u)
        << Context().GetVersionString();
    const std::string language = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    EXPECT_EQ(language.rfind(gles3 ? "OpenGL ES GLSL ES 3.00" : "OpenGL ES GLSL ES 1.0", 0), 0u) << language;
    // GL_MAJOR_VERSION (0x821B) is an OpenGL ES 3.0 query.
    GLint major = 0;
    // An ES 2.0 context rejects the query and leaves the variable alone, hence the initial 0.
    glGetIntegerv(0x821B, &major);
    EXPECT_EQ(QuarnTest::TakeGLError(), gles3 ? 0u : unsigned(GL_INVALID_ENUM));
    EXPECT_EQ(major, gles3 ? 3 : 0);
}

// The first context must still be alive when the second is built. The refusal is reported through
// IsValid and GetError.
TEST(HeadlessGLContext, OneContextPerProcess)
{
    QuarnTest::HeadlessGLContext first;
    ASSERT_TRUE(first.IsValid()) << first.GetError();
    QuarnTest::HeadlessGLContext second;
    EXPECT_FALSE(second.IsValid());
    EXPECT_EQ(second.GetError(), "another HeadlessGLContext is alive in this process");
}

INSTANTIATE_TEST_SUITE_P(GLES, GLContextFixtureTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);

} // namespace
