#pragma once
// A headless OpenGL ES context for rendering tests: Mesa through EGL on the surfaceless
// platform, drawing into a framebuffer object of its own, with pixel read-back.
//
//     class MyDrawTests : public QuarnTest::GLContextFixture {};
//     TEST_P(MyDrawTests, Clears) { ...draw...; EXPECT_EQ(ReadPixel(0, 0), (QuarnTest::RGBA8{255, 0, 0, 255})); }
//     INSTANTIATE_TEST_SUITE_P(GLES, MyDrawTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
//
// The 2.0 context reports and dispatches OpenGL ES 2.0 only, but Mesa's compiler still accepts
// "#version 300 es" texts there: decide by GetParam(), not by whether a 3.00 shader compiles.
// One context per process at a time. The version is fixed when the EGL display initialises;
// the display stays up for the next context of the same version and is re-initialised for the
// other one, which unloads the driver (the test main keeps what the driver pointed to reachable
// for LeakSanitizer: Tests/Support/UnloadedModuleRoots.cpp).
// The header stays free of GL headers; GL object names are plain unsigned ints.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace QuarnTest
{

enum class GLESVersion
{
    kGLES2 = 2,
    kGLES3 = 3,
};

void PrintTo(GLESVersion version, std::ostream* os);

struct GLContextParams
{
    GLESVersion version = GLESVersion::kGLES2;
    int width = 16;
    int height = 16;
    bool depthBuffer = false;
    // 8 bits, packed with a 24-bit depth buffer (which then replaces the 16-bit one).
    bool stencilBuffer = false;
};

struct RGBA8
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const RGBA8&) const = default;
};
std::ostream& operator<<(std::ostream& os, const RGBA8& c);

// Whether every channel of a is within tolerance of b.
bool NearlyEqual(const RGBA8& a, const RGBA8& b, int tolerance);

class HeadlessGLContext
{
public:
    explicit HeadlessGLContext(const GLContextParams& params = GLContextParams());
    ~HeadlessGLContext();
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    bool IsValid() const { return m_Valid; }
    const std::string& GetError() const { return m_Error; }
    const GLContextParams& GetParams() const { return m_Params; }
    std::string GetVersionString() const;

    // The context's own framebuffer (never 0); binds it and sets the viewport to all of it.
    unsigned GetFramebuffer() const { return m_Framebuffer; }
    void BindFramebuffer() const;
    // Makes the context current on the calling thread, or current on none.
    bool MakeCurrent() const;
    void ReleaseCurrent() const;
    // Whether this context is the calling thread's current one.
    bool IsCurrent() const;

    // Rows bottom first, as glReadPixels gives them (RGBA, 8 bits per channel).
    RGBA8 ReadPixel(int x, int y) const;
    std::vector<RGBA8> ReadPixels() const;

private:
    bool Create();
    bool Fail(const std::string& what);
    void Destroy();

    GLContextParams m_Params;
    bool m_Valid = false;
    bool m_OwnsProcessSlot = false;
    std::string m_Error;
    void* m_Display = nullptr;
    void* m_Context = nullptr;
    unsigned m_Framebuffer = 0;
    unsigned m_ColorTexture = 0;
    unsigned m_DepthBuffer = 0;
};

// Compiles and links a program; 0 and the compiler's or linker's log on failure. Attribute i
// of `attributes` is bound to location i before linking.
unsigned BuildGLProgram(const std::string& vertexSource, const std::string& fragmentSource,
                        std::string& log, const std::vector<std::string>& attributes = {});
// The first GL error since the last call, 0 when none.
unsigned TakeGLError();
// A texture's RGBA, rows bottom first, read through a framebuffer of the current context (zeros
// when the texture cannot be attached).
std::vector<uint8_t> ReadTexture(unsigned texture, int width, int height);
// Draws a quad over the whole target with the bound program; its clip-space corners (x, y) go
// to vertex attribute `attribute`.
void DrawFullScreenQuad(unsigned attribute = 0);

// Parameterised fixture: one context of the version the test instance names.
class GLContextFixture : public ::testing::TestWithParam<GLESVersion>
{
protected:
    void SetUp() override;
    void TearDown() override;
    virtual GLContextParams MakeParams() const;

    HeadlessGLContext& Context() { return *m_Context; }
    RGBA8 ReadPixel(int x, int y) const { return m_Context->ReadPixel(x, y); }

private:
    std::unique_ptr<HeadlessGLContext> m_Context;
};

inline auto AllGLESVersions() { return ::testing::Values(GLESVersion::kGLES2, GLESVersion::kGLES3); }
std::string GLESVersionName(const ::testing::TestParamInfo<GLESVersion>& info);

} // namespace QuarnTest
