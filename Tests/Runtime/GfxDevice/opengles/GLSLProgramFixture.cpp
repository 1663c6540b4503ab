/*
 * Gives each test a live OpenGL ES context and points the process-wide state that GLSL programs
 * read at the fixture's own objects. SetUp saves the capability record and search path roots
 * before changing them, and TearDown puts both back and clears the two device pointers before the
 * context goes. InitCaps serves SetUp and RecreateContext alike, so every new context starts from
 * a refilled record.
 */
#include "Tests/Runtime/GfxDevice/opengles/GLSLProgramFixture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles20/ExtensionsGLES20.h"
#include "Tests/Support/LogCapture.h"

#include <GLES2/gl2.h>

namespace QuarnTest
{
void GLSLProgramFixture::SetUp()
{
    GLContextParams params;
    params.version = GetParam();
    m_Context = std::make_unique<HeadlessGLContext>(params);
    ASSERT_TRUE(m_Context->IsValid()) << m_Context->GetError();
    m_SavedCaps = gGraphicsCaps;
    m_SavedRoots = GetSearchPathRoots();
    SearchPathRoots roots = m_SavedRoots;
    roots.caches = m_CacheFolder.Path();
    SetSearchPathRoots(roots);
    InitCaps();
    g_DeviceStateGLES = &m_State;
    m_Device.SetRenderer(IsGLES3() ? kGfxRendererOpenGLES30 : kGfxRendererOpenGLES20);
    SetGfxDevice(&m_Device);
}

void GLSLProgramFixture::TearDown()
{
    SetGfxDevice(nullptr);
    g_DeviceStateGLES = nullptr;
    SetSearchPathRoots(m_SavedRoots);
    gGraphicsCaps = m_SavedCaps;
    m_Context.reset();
}

void GLSLProgramFixture::RecreateContext()
{
    GLContextParams params = m_Context->GetParams();
    // Reset comes before the new context is made, so the two are never alive together.
    m_Context.reset();
    m_Context = std::make_unique<HeadlessGLContext>(params);
    ASSERT_TRUE(m_Context->IsValid()) << m_Context->GetError();
    InitCaps();
}

void GLSLProgramFixture::InitCaps()
{
    gles::ForgetGLExtensions();
    LogCapture quiet;
    if (IsGLES3())
        gGraphicsCaps.InitGLES30();
    else
        InitCommonExtensionsGLES2(&gGraphicsCaps);
    gGraphicsCaps.gles.hasBinaryShaders = false;
    // A new context has no program in use, so a remembered name would be out of date.
    m_State.activeGLProgram = 0;
}

int AttributeLocation(unsigned program, const char* name)
{
    return glGetAttribLocation(program, name);
}

int UniformLocation(unsigned program, const char* name)
{
    return glGetUniformLocation(program, name);
}

void ReadUniform(unsigned program, int location, float* out)
{
    glGetUniformfv(program, location, out);
}
} // namespace QuarnTest
