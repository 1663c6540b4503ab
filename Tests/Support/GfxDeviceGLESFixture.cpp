/*
 * Brings up a headless GL context with the matching OpenGL ES 2.0 or 3.0 device on it, and
 * supplies the programs, meshes and clears that rendering tests draw with. SetUp goes from context
 * to device to back-buffer surfaces to the first frame, and TearDown drops the context last. In
 * between, a test makes a program and quads, calls UseProgram and draws through the device. The
 * device pointers and gGraphicsCaps are process-wide, so one harness has to be torn down before
 * the next is set up.
 */
#include "Tests/Support/GfxDeviceGLESFixture.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/GfxDevice/opengles30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/opengles30/RenderSurfaceGLES30.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Tests/Support/LogCapture.h"

#include <algorithm>
#include <cstring>

namespace QuarnTest
{
namespace
{
// Both stages share one text, and whichever of VERTEX and FRAGMENT is defined picks the stage. It
// must stay free of double quotes, because ColorShaderText places it inside a quoted string.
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

bool IsES3(GLESVersion v) { return v == GLESVersion::kGLES3; }
} // namespace

bool GfxDeviceGLESHarness::SetUp(GLESVersion version, int width, int height)
{
    m_Version = version;
    m_Width = width;
    m_Height = height;
    GLContextParams params;
    params.version = version;
    params.width = width;
    params.height = height;
    params.depthBuffer = true;
    params.stencilBuffer = true;
    m_Context = std::make_unique<HeadlessGLContext>(params);
    // No device exists yet on this path, so a following TearDown only drops the context.
    if (!m_Context->IsValid())
    {
        m_Error = m_Context->GetError();
        return false;
    }
    // Taken before the device is created, so TearDown can put back the values from before this
    // test.
    m_SavedCaps = gGraphicsCaps;
    gles::ForgetGLExtensions();
    TextureIdMap::Initialize();
    {
        // The capture lasts for this block only: messages logged while the device is created are
        // caught, later ones are not.
        LogCapture quiet;
        m_Device = IsES3(version) ? CreateGLES30GfxDevice() : CreateGLES20GfxDevice();
    }
    if (m_Device == nullptr)
    {
        m_Error = "the device was not made";
        return false;
    }
    // The real and the current device are the same object here, so calls through either reach the
    // GL device directly.
    SetRealGfxDevice(m_Device);
    SetGfxDevice(m_Device);
    if (IsES3(version))
    {
        m_ViewColor = QuarnCreateUpdateExternalColorSurfaceGLES30(nullptr, 0, 0, width, height, true, 1, true);
        m_ViewDepth = QuarnCreateUpdateExternalDepthSurfaceGLES30(nullptr, 0, 0, width, height, true, 1, true);
    }
    else
    {
        m_ViewColor = QuarnCreateUpdateExternalColorSurfaceGLES2(nullptr, 0, 0, width, height, true, 1, true);
        m_ViewDepth = QuarnCreateUpdateExternalDepthSurfaceGLES2(nullptr, 0, 0, width, height, true, 1, true);
    }
    // Needs both surfaces, and comes before BeginFrame so that the frame starts with the back
    // buffer known.
    RegisterView();
    m_Device->BeginFrame();
    m_Device->SetViewport(0, 0, width, height);
    IdentityMatrices();
    return true;
}

// GL objects can only be deleted while their context lives, so all device work comes before the
// context is reset. With both pointers null afterwards, a second call does nothing.
void GfxDeviceGLESHarness::TearDown()
{
    if (m_Device != nullptr)
    {
        if (IsES3(m_Version))
            ClearFixedFunctionProgramsGLES30();
        else
            ClearFixedFunctionPrograms();
        // The order differs by version: the 3.0 surfaces go before the device and its buffer
        // manager is emptied after it, while the 2.0 surfaces go after the device.
        const bool es3 = IsES3(m_Version);
        if (es3)
        {
            QuarnDestroyExternalColorSurfaceGLES30(m_ViewColor);
            QuarnDestroyExternalDepthSurfaceGLES30(m_ViewDepth);
        }
        // Both global pointers are cleared first, so neither is left pointing at a deleted device.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        delete m_Device;
        m_Device = nullptr;
        if (es3)
            GetBufferManagerGLES30().DeleteAll();
        else
        {
            QuarnDestroyExternalColorSurfaceGLES2(m_ViewColor);
            QuarnDestroyExternalDepthSurfaceGLES2(m_ViewDepth);
        }
        gGraphicsCaps = m_SavedCaps;
    }
    m_ViewColor = m_ViewDepth = nullptr;
    m_Context.reset();
}

// Ties the surface pair to the framebuffer's GL name, then makes that pair the default target. The
// name has to be passed on because the context draws into its own framebuffer object, not into
// framebuffer 0.
void GfxDeviceGLESHarness::RegisterView()
{
    if (IsES3(m_Version))
    {
        internal::RegisterExternalFBOGLES30(m_ViewColor, m_ViewDepth, m_Context->GetFramebuffer());
        internal::SetExternalDefaultFBOGLES30(m_ViewColor, m_ViewDepth);
    }
    else
    {
        gles2::RegisterExternalFBO(m_ViewColor, m_ViewDepth, m_Context->GetFramebuffer());
        gles2::SetExternalDefaultFBO(m_ViewColor, m_ViewDepth);
    }
}

void GfxDeviceGLESHarness::ClearTo(float r, float g, float b, float a)
{
    const float color[4] = {r, g, b, a};
    m_Device->Clear(7, color, 1.0f, 0);
}

// On the default 32-pixel target, x = -1, 0 and 1 then fall at window x = 0, 16 and 32.
void GfxDeviceGLESHarness::IdentityMatrices()
{
    Matrix4x4f identity;
    identity.SetIdentity();
    m_Device->SetProjectionMatrix(identity);
    m_Device->SetViewMatrix(identity.GetPtr());
    m_Device->SetWorldMatrix(identity.GetPtr());
}

std::unique_ptr<GfxDeviceGLESHarness::Program> GfxDeviceGLESHarness::MakeColorProgram()
{
    return MakeProgram(kColorProgram);
}

// The same GLSL is embedded under both "gles" and "gles3", so either device finds a subprogram.
// The pass commands come after the fixed Cull, ZTest and ZWrite settings.
std::string GfxDeviceGLESHarness::ColorShaderText(const std::string& properties, const std::string& passCommands)
{
    return "Shader \"Test/Color\" { Properties { _Color (\"Colour\", Color) = (0, 1, 0, 1) " + properties +
           " } SubShader { Pass { Cull Off ZTest Always ZWrite Off " + passCommands +
           " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + kColorProgram + "\" }"
           " SubProgram \"gles3 \" { \"!!GLES3\n" + kColorProgram + "\" } } } } }";
}

std::unique_ptr<GfxDeviceGLESHarness::Program> GfxDeviceGLESHarness::MakeProgram(const std::string& text)
{
    auto p = std::make_unique<Program>();
    p->program = std::make_unique<GlslGpuProgramGLES>(text, p->output);
    // An unsupported program is reported as a test failure, but the object is still returned and
    // the test runs on.
    EXPECT_TRUE(p->program->IsSupported());
    p->output.GetParams()->MakeReady();
    return p;
}

void GfxDeviceGLESHarness::UseProgram(Program& p, float r, float g, float b, float a)
{
    GpuProgramParameters& params = *p.output.GetParams();
    Lumaform::FastPropertyName color;
    color.Init("_Color");
    // The device copies the whole prepared-values size (texture records included).
    m_Values.assign(std::max<size_t>(16, size_t(params.GetValuesSize())), 0);
    // Prepared values hold the default block's vectors in declaration order, 16 bytes each.
    const float value[4] = {r, g, b, a};
    // The colour goes to offset 0, not to a looked-up index, so _Color has to be the program's
    // first vector. The 16-byte minimum above makes room for the four floats, and without a _Color
    // the values stay zero.
    if (params.FindParam(color))
        std::memcpy(m_Values.data(), value, sizeof(value));
    // Only the vertex slot is filled, as one GlslGpuProgramGLES holds both stages; the other slots
    // stay null.
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* paramList[kShaderTypeCount] = {};
    const unsigned char* buffers[kShaderTypeCount] = {};
    programs[kShaderVertex] = p.program.get();
    paramList[kShaderVertex] = &params;
    buffers[kShaderVertex] = m_Values.data();
    static_cast<GfxThreadableDevice*>(m_Device)->SetShadersThreadable(p.output.GetChannelAssigns(), programs,
                                                                      paramList, buffers);
}
VBO* GfxDeviceGLESHarness::MakeQuads(const std::vector<std::array<float, 5>>& rects, bool clockwise, StreamMode mode)
{
    return MakeQuads(*m_Device, rects, clockwise, mode);
}

VBO* GfxDeviceGLESHarness::MakeQuads(GfxDevice& device, const std::vector<std::array<float, 5>>& rects,
                                     bool clockwise, StreamMode mode)
{
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    for (const auto& r : rects)
    {
        // Each quad adds four vertices of three floats, so the second starts at 12 / 3 = 4 and its
        // counter-clockwise indices are 4, 5, 6, 4, 6, 7.
        const uint16_t base = uint16_t(positions.size() / 3);
        // Runs counter-clockwise from (x0, y0) when x0 < x1 and y0 < y1; swapping one pair
        // reverses the winding.
        const float corners[4][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
        for (const auto& c : corners)
            positions.insert(positions.end(), {c[0], c[1], r[4]});
        const uint16_t ccw[6] = {0, 1, 2, 0, 2, 3};
        const uint16_t cw[6] = {0, 2, 1, 0, 3, 2};
        for (uint16_t i : clockwise ? cw : ccw)
            indices.push_back(uint16_t(base + i));
    }
    VBO* vbo = device.CreateVBO();
    vbo->SetVertexStreamMode(0, mode);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    // Three tightly packed 4-byte floats. One quad gives 48 bytes, 4 vertices and 6 indices.
    data.streams[0].stride = 12;
    data.buffer = reinterpret_cast<uint8_t*>(positions.data());
    data.bufferSize = positions.size() * sizeof(float);
    data.vertexCount = int(positions.size() / 3);
    vbo->UpdateVertexData(data);
    IndexBufferData index;
    index.indices = indices.data();
    index.count = int(indices.size());
    vbo->UpdateIndexData(index);
    return vbo;
}

// The cast holds because this fixture's SetUp always asks for kGLES2. The qualified call reaches
// the harness's Device, which this one hides.
GfxDeviceGLES20& GfxDeviceGLES20Fixture::Device()
{
    return static_cast<GfxDeviceGLES20&>(GfxDeviceGLESHarness::Device());
}

GfxDeviceGLES30& GfxDeviceGLES30Fixture::Device30()
{
    return static_cast<GfxDeviceGLES30&>(Device());
}

// Matches the meshes of MakeQuads, which carry positions and no other channel.
ChannelAssigns GfxDeviceGLESHarness::PositionOnly()
{
    ChannelAssigns c;
    c.Bind(kShaderChannelVertex, kVertexCompVertex);
    return c;
}
} // namespace QuarnTest
