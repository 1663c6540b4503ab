/*
 * Gives a test a headless OpenGL ES 2.0 context with the device running on it, so that drawn
 * pixels can be read back. SetUp makes the context first, then the device, then two external
 * surfaces that stand for the view, and opens a frame. TearDown goes the other way, with the
 * context last. MakeProgram compiles GLSL text into a Program, and UseProgram hands that program
 * to the device with a colour kept in a member buffer.
 */
#include "Tests/Runtime/GfxDevice/opengles20/GfxDeviceGLES20Fixture.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Tests/Support/LogCapture.h"

#include <cstring>

namespace QuarnTest
{
namespace
{
const char* const kColorProgram =
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform lowp vec4 _Color;\n"
    "void main() { gl_FragColor = _Color; }\n"
    "#endif\n";
} // namespace

void GfxDeviceGLES20Fixture::SetUp()
{
    GLContextParams params;
    params.version = GLESVersion::kGLES2;
    params.width = params.height = kSize;
    params.depthBuffer = true;
    m_Context = std::make_unique<HeadlessGLContext>(params);
    ASSERT_TRUE(m_Context->IsValid()) << m_Context->GetError();
    // Tests overwrite the global caps freely; this copy is what TearDown puts back.
    m_SavedCaps = gGraphicsCaps;
    gles::ForgetGLExtensions();
    TextureIdMap::Initialize();
    LogCapture quiet;
    m_Device = static_cast<GfxDeviceGLES20*>(CreateGLES20GfxDevice());
    ASSERT_NE(m_Device, nullptr);
    SetRealGfxDevice(m_Device);
    SetGfxDevice(m_Device);
    m_ViewColor = QuarnCreateUpdateExternalColorSurfaceGLES2(nullptr, 0, 0, kSize, kSize, true, 1, true);
    m_ViewDepth = QuarnCreateUpdateExternalDepthSurfaceGLES2(nullptr, 0, 0, kSize, kSize, true, 1, true);
    RegisterView();
    m_Device->BeginFrame();
    m_Device->SetViewport(0, 0, kSize, kSize);
    IdentityMatrices();
}

void GfxDeviceGLES20Fixture::TearDown()
{
    ClearFixedFunctionPrograms();
    // Both globals are cleared before the delete, so neither is left pointing at a destroyed
    // device.
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    delete m_Device;
    m_Device = nullptr;
    QuarnDestroyExternalColorSurfaceGLES2(m_ViewColor);
    QuarnDestroyExternalDepthSurfaceGLES2(m_ViewDepth);
    gGraphicsCaps = m_SavedCaps;
    // GL objects can only be deleted while a context exists, so it outlives the device and the
    // surfaces.
    m_Context.reset();
}

void GfxDeviceGLES20Fixture::RegisterView()
{
    gles2::RegisterExternalFBO(m_ViewColor, m_ViewDepth, m_Context->GetFramebuffer());
    gles2::SetExternalDefaultFBO(m_ViewColor, m_ViewDepth);
}

void GfxDeviceGLES20Fixture::ClearTo(float r, float g, float b, float a)
{
    const float color[4] = {r, g, b, a};
    m_Device->Clear(7, color, 1.0f, 0);
}

void GfxDeviceGLES20Fixture::IdentityMatrices()
{
    Matrix4x4f identity;
    identity.SetIdentity();
    m_Device->SetProjectionMatrix(identity);
    m_Device->SetViewMatrix(identity.GetPtr());
    m_Device->SetWorldMatrix(identity.GetPtr());
}

std::unique_ptr<GfxDeviceGLES20Fixture::Program> GfxDeviceGLES20Fixture::MakeColorProgram()
{
    return MakeProgram(kColorProgram);
}

std::unique_ptr<GfxDeviceGLES20Fixture::Program> GfxDeviceGLES20Fixture::MakeProgram(const std::string& text)
{
    auto p = std::make_unique<Program>();
    // The constructor fills p->output, where UseProgram later finds the parameters and channels. A
    // failed compile is reported but the Program is still returned, since a fatal assertion cannot
    // be used in a function that returns a value.
    p->program = std::make_unique<GlslGpuProgramGLES>(text, p->output);
    EXPECT_TRUE(p->program->IsSupported());
    p->output.GetParams()->MakeReady();
    return p;
}

void GfxDeviceGLES20Fixture::UseProgram(Program& p, float r, float g, float b, float a)
{
    GpuProgramParameters& params = *p.output.GetParams();
    Lumaform::FastPropertyName color;
    color.Init("_Color");
    // A program without _Color gets zeros here, not the colour of the program used before it.
    std::memset(m_Values, 0, sizeof(m_Values));
    // Prepared values hold the default block's vectors in declaration order, 16 bytes each.
    const float value[4] = {r, g, b, a};
    // The colour goes to offset 0 whatever FindParam reports, so _Color has to be the first vector
    // of the block.
    if (params.FindParam(color))
        std::memcpy(m_Values, value, sizeof(value));
    // One program object carries both the vertex and the fragment text, so only the vertex slot is
    // filled.
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* paramList[kShaderTypeCount] = {};
    const unsigned char* buffers[kShaderTypeCount] = {};
    programs[kShaderVertex] = p.program.get();
    paramList[kShaderVertex] = &params;
    buffers[kShaderVertex] = m_Values;
    m_Device->SetShadersThreadable(p.output.GetChannelAssigns(), programs, paramList, buffers);
}
} // namespace QuarnTest
