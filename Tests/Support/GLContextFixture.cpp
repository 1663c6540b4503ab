/*
 * Makes an OpenGL ES context without a window, draws into a texture-backed framebuffer and reads
 * pixels back for tests. The constructor takes the one process slot and runs Create; a failure at
 * any step leaves a message and goes through Destroy, which releases whatever was made so far. The
 * EGL display outlives the contexts and is shared through the globals below. The helpers that
 * compile, draw and read need a context that is current on the calling thread.
 */
#include "Tests/Support/GLContextFixture.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdlib>
#include <cstring>

#include "Tests/Support/ScopedEnvironment.h"

namespace QuarnTest
{

namespace
{
// The EGL display of the surfaceless platform is one per process; two live contexts would
// share it and the second could not choose its version.
int gLiveContexts = 0;

// The display stays initialised until a context of the other version is asked for:
// terminating it unloads the driver, and the next display loads it again.
EGLDisplay gDisplay = EGL_NO_DISPLAY;
bool gDisplayInitialized = false;
// Means something only while gDisplayInitialized is true.
GLESVersion gDisplayVersion = GLESVersion::kGLES2;

std::string EGLErrorText(const char* call)
{
    char buffer[64];
    // eglGetError reports on the latest EGL call of this thread, so this has to run before any
    // other EGL call.
    snprintf(buffer, sizeof(buffer), " failed (EGL error 0x%04X)", eglGetError());
    return std::string(call) + buffer;
}

} // namespace

void PrintTo(GLESVersion version, std::ostream* os)
{
    *os << (version == GLESVersion::kGLES3 ? "OpenGL ES 3.0" : "OpenGL ES 2.0");
}

std::ostream& operator<<(std::ostream& os, const RGBA8& c)
{
    return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

bool NearlyEqual(const RGBA8& a, const RGBA8& b, int tolerance)
{
    // The tolerance is inclusive and holds for each channel on its own: with 2, the values 100 and
    // 102 match, 100 and 103 do not.
    return std::abs(int(a.r) - int(b.r)) <= tolerance && std::abs(int(a.g) - int(b.g)) <= tolerance &&
           std::abs(int(a.b) - int(b.b)) <= tolerance && std::abs(int(a.a) - int(b.a)) <= tolerance;
}

HeadlessGLContext::HeadlessGLContext(const GLContextParams& params)
    : m_Params(params)
{
    if (gLiveContexts != 0)
    {
        m_Error = "another HeadlessGLContext is alive in this process";
        return;
    }
    ++gLiveContexts;
    // Records that this object raised the count, so Destroy lowers it once and a refused context
    // leaves it alone.
    m_OwnsProcessSlot = true;
    m_Valid = Create();
    // Frees what Create made before it failed and gives the slot back; m_Error stays for the
    // caller.
    if (!m_Valid)
        Destroy();
}

HeadlessGLContext::~HeadlessGLContext()
{
    Destroy();
}

bool HeadlessGLContext::Fail(const std::string& what)
{
    m_Error = what;
    return false;
}

bool HeadlessGLContext::Create()
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return Fail("eglGetPlatformDisplayEXT is not available");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return Fail(EGLErrorText("eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA)"));

    const bool gles3 = m_Params.version == GLESVersion::kGLES3;
    if (gDisplayInitialized && gDisplayVersion != m_Params.version)
    {
        // No context is alive here, as the constructor has checked. A terminated display handle
        // stays valid, so the same display can be initialised again below with the other version.
        eglTerminate(gDisplay);
        gDisplayInitialized = false;
    }
    if (!gDisplayInitialized)
    {
        // Mesa reads its version override when a display initialises: that is how a real
        // OpenGL ES 2.0 context (GLSL ES 1.00 only) is had from a driver that supports 3.x.
        ScopedEnvironment versionOverride("MESA_GLES_VERSION_OVERRIDE", gles3 ? "3.0" : "2.0");
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor))
            return Fail(EGLErrorText("eglInitialize"));
        gDisplay = display;
        gDisplayVersion = m_Params.version;
        gDisplayInitialized = true;
    }
    m_Display = display;
    // Destroy ends with eglReleaseThread, which resets the thread's EGL state, so the API is bound
    // for each context.
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return Fail(EGLErrorText("eglBindAPI"));

    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, gles3 ? 3 : 2, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return Fail(EGLErrorText("eglCreateContext"));
    // Stored before it is made current, so that Destroy can release it if the next call fails.
    m_Context = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return Fail(EGLErrorText("eglMakeCurrent"));

    const std::string version = GetVersionString();
    const std::string expected = gles3 ? "OpenGL ES 3.0" : "OpenGL ES 2.0";
    // Compares only the start of the string, as the driver adds its own text. A driver answering
    // "OpenGL ES 3.2 ..." to a request for 3.0 is refused, so tests run on exactly the version
    // they name.
    if (version.compare(0, expected.size(), expected) != 0)
        return Fail("asked for " + expected + ", the driver gave \"" + version + "\"");

    // A texture colour target: RGBA8 renderbuffers are an extension on OpenGL ES 2.0.
    glGenTextures(1, &m_ColorTexture);
    glBindTexture(GL_TEXTURE_2D, m_ColorTexture);
    // The null pointer reserves storage without filling it, so the contents are undefined until
    // something is drawn or cleared.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_Params.width, m_Params.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter needs mipmaps, and with this single level the texture would be
    // incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_ColorTexture, 0);
    if (m_Params.depthBuffer || m_Params.stencilBuffer)
    {
        // Drivers attach stencil reliably only packed with depth (DEPTH24_STENCIL8, an extension
        // on OpenGL ES 2.0).
        const GLenum kDepth24Stencil8 = 0x88F0;
        glGenRenderbuffers(1, &m_DepthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_DepthBuffer);
        // One buffer serves both attachments. Asking for stencil alone therefore brings depth too,
        // and asking for depth alone gives 16 bits.
        glRenderbufferStorage(GL_RENDERBUFFER, m_Params.stencilBuffer ? kDepth24Stencil8 : GL_DEPTH_COMPONENT16,
                              m_Params.width, m_Params.height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_DepthBuffer);
        if (m_Params.stencilBuffer)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DepthBuffer);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        char buffer[64];
        snprintf(buffer, sizeof(buffer), "framebuffer incomplete (0x%04X)", status);
        return Fail(buffer);
    }
    glViewport(0, 0, m_Params.width, m_Params.height);
    // GL keeps an error until it is read, so this one check covers the calls since the context
    // became current.
    if (GLenum error = glGetError(); error != GL_NO_ERROR)
    {
        char buffer[64];
        snprintf(buffer, sizeof(buffer), "GL error 0x%04X while creating the framebuffer", error);
        return Fail(buffer);
    }
    return true;
}

void HeadlessGLContext::Destroy()
{
    if (m_Context)
    {
        // GL objects go first, while the context still exists. If eglMakeCurrent failed in Create,
        // the names are still 0 and no GL call is made.
        if (m_Framebuffer)
            glDeleteFramebuffers(1, &m_Framebuffer);
        if (m_ColorTexture)
            glDeleteTextures(1, &m_ColorTexture);
        if (m_DepthBuffer)
            glDeleteRenderbuffers(1, &m_DepthBuffer);
        m_Framebuffer = m_ColorTexture = m_DepthBuffer = 0;
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_Display, m_Context);
        m_Context = nullptr;
    }
    if (m_Display)
    {
        // The display is not terminated, so the next context of the same version can use it
        // without loading the driver again.
        eglReleaseThread();
        m_Display = nullptr;
    }
    if (m_OwnsProcessSlot)
        --gLiveContexts;
    // Cleared together with the handles above, which makes a second Destroy, as after a failed
    // constructor, do nothing.
    m_OwnsProcessSlot = false;
    m_Valid = false;
}

std::string HeadlessGLContext::GetVersionString() const
{
    // glGetString gives null when it fails, which becomes an empty string here.
    const GLubyte* text = glGetString(GL_VERSION);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

void HeadlessGLContext::BindFramebuffer() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glViewport(0, 0, m_Params.width, m_Params.height);
}

RGBA8 HeadlessGLContext::ReadPixel(int x, int y) const
{
    RGBA8 pixel;
    // The framebuffer stays bound after the read. Row 0 is the bottom row, as in GL.
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

std::vector<RGBA8> HeadlessGLContext::ReadPixels() const
{
    // Rows run from the bottom up, so pixel (x, y) is at y * width + x: with width 4, pixel (1, 2)
    // is element 9.
    std::vector<RGBA8> pixels(size_t(m_Params.width) * size_t(m_Params.height));
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_Params.width, m_Params.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

namespace
{
// Returns the shader, or 0 after adding the stage's name and the driver's message to the log.
GLuint CompileStage(GLenum stage, const std::string& source, std::string& log)
{
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    const GLint length = GLint(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    std::string text2(size_t(logLength > 0 ? logLength : 0), '\0');
    if (logLength > 0)
        glGetShaderInfoLog(shader, logLength, nullptr, text2.data());
    // The reported length includes the terminating zero; going through c_str drops it from the
    // text.
    log += (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + std::string(text2.c_str()) + "\n";
    glDeleteShader(shader);
    return 0;
}
} // namespace

unsigned BuildGLProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& log,
                        const std::vector<std::string>& attributes)
{
    log.clear();
    GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexSource, log);
    // Compiled even if the vertex stage failed, so the log holds the errors of both.
    GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!vertex || !fragment)
    {
        // One of the two may be 0, which glDeleteShader ignores.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // An attribute's position in the list becomes its location. This has to come before linking,
    // since bindings take effect only at the link.
    for (size_t i = 0; i < attributes.size(); ++i)
        glBindAttribLocation(program, GLuint(i), attributes[i].c_str());
    glLinkProgram(program);
    // Attached shaders are only marked here and go away with the program, so the caller has just
    // the program to delete.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok)
        return program;
    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    std::string text(size_t(logLength > 0 ? logLength : 0), '\0');
    if (logLength > 0)
        glGetProgramInfoLog(program, logLength, nullptr, text.data());
    log += "link: " + std::string(text.c_str()) + "\n";
    glDeleteProgram(program);
    return 0;
}

void DrawFullScreenQuad(unsigned attribute)
{
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glEnableVertexAttribArray(attribute);
    // The pointer refers to the local array, not to a buffer object, so no buffer may be bound to
    // GL_ARRAY_BUFFER. The array only has to last until the draw call.
    glVertexAttribPointer(attribute, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(attribute);
}

unsigned TakeGLError()
{
    GLenum first = glGetError();
    // Drops further errors so that the next check starts afresh; the bound keeps the loop from
    // running forever if errors keep coming.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
    return first;
}

GLContextParams GLContextFixture::MakeParams() const
{
    GLContextParams params;
    params.version = GetParam();
    return params;
}

void GLContextFixture::SetUp()
{
    m_Context = std::make_unique<HeadlessGLContext>(MakeParams());
    // A fatal failure in SetUp skips the test body, so tests never run on an invalid context;
    // TearDown still runs.
    ASSERT_TRUE(m_Context->IsValid()) << m_Context->GetError();
}

void GLContextFixture::TearDown()
{
    m_Context.reset();
}

std::string GLESVersionName(const ::testing::TestParamInfo<GLESVersion>& info)
{
    // GoogleTest allows only letters, digits and underscores in these names, so the text from
    // PrintTo would not do.
    return info.param == GLESVersion::kGLES3 ? "GLES3" : "GLES2";
}

} // namespace QuarnTest

namespace QuarnTest
{
std::vector<uint8_t> ReadTexture(unsigned texture, int width, int height)
{
    // The caller's framebuffer binding is saved and put back, so a read in the middle of a test
    // does not redirect later drawing.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    // If the texture cannot be a colour target, the read is skipped and the result is all zeros,
    // at the full size.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}
} // namespace QuarnTest

bool QuarnTest::HeadlessGLContext::MakeCurrent() const
{
    // A context can be current on only one thread at a time, so another thread must call
    // ReleaseCurrent before this one can succeed.
    return eglMakeCurrent(static_cast<EGLDisplay>(m_Display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(m_Context)) == EGL_TRUE;
}

void QuarnTest::HeadlessGLContext::ReleaseCurrent() const
{
    eglMakeCurrent(static_cast<EGLDisplay>(m_Display), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool QuarnTest::HeadlessGLContext::IsCurrent() const
{
    // Answers for the calling thread only.
    return eglGetCurrentContext() == static_cast<EGLContext>(m_Context);
}
