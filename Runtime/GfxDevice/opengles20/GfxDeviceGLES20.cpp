#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include "External/lumaform/Library/Program.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/TextureCombinersGLES.h"
#include "Runtime/GfxDevice/opengles20/ContextHooksGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const unsigned kCmpFuncES2[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL,
                              GL_ALWAYS};
const unsigned kStencilOpES2[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const GLenum kBlendModeES2[] = {GL_ZERO,
                                GL_ONE,
                                GL_DST_COLOR,
                                GL_SRC_COLOR,
                                GL_ONE_MINUS_DST_COLOR,
                                GL_SRC_ALPHA,
                                GL_ONE_MINUS_SRC_COLOR,
                                GL_DST_ALPHA,
                                GL_ONE_MINUS_DST_ALPHA,
                                GL_SRC_ALPHA_SATURATE,
                                GL_ONE_MINUS_SRC_ALPHA};
const GLenum kBlendFuncES2[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT, GL_MAX_EXT};
const GLint kGLES20TextureDimensionTable[] = {0, -1, GL_TEXTURE_2D, -1, GL_TEXTURE_CUBE_MAP, 0};
const GLenum kMinFilterES2[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
const GLenum kWrapModeES2[] = {GL_REPEAT, GL_CLAMP_TO_EDGE};

enum
{
    kBuiltinFFColor = 82,
};

template<class T>
T TableAt(const T* table, size_t count, int index, T fallback)
{
    return index >= 0 && size_t(index) < count ? table[index] : fallback;
}
#define TABLE(t, i, f) TableAt(t, sizeof(t) / sizeof(t[0]), (i), (f))


PresentContextCallbackGLES s_PresentCallback = nullptr;

GfxDeviceGLES20* RealDeviceGLES20()
{
    GfxDevice& device = GetRealGfxDevice();
    return device.GetRenderer() == kGfxRendererOpenGLES20 ? static_cast<GfxDeviceGLES20*>(&device) : nullptr;
}
} // namespace

ImmediateModeGLES20::ImmediateModeGLES20()
{
    quadIndices = new uint16_t[kImmediateQuadCount * 6];
    FillQuadIndexTableGLES20(quadIndices, kImmediateQuadCount);
}

ImmediateModeGLES20::~ImmediateModeGLES20()
{
    delete[] quadIndices;
}

DeviceStateGLES20::DeviceStateGLES20()
{
    g_DeviceStateGLES = this;
}

DeviceStateGLES20::~DeviceStateGLES20()
{
    if (imm.indexBuffer != 0)
        glDeleteBuffers(1, &imm.indexBuffer);
    if (g_DeviceStateGLES == this)
        g_DeviceStateGLES = nullptr;
}

void DeviceStateGLES20::Invalidate()
{
    InvalidateShadow();
    imm.vertices.clear();
    InvalidateVertexInputCacheGLES20();
}

GfxDeviceGLES20::GfxDeviceGLES20()
{
    printf_console("Creating OpenGLES2.0 graphics device\n");
    // The draw preparation looks its built-in names up once.
    InitializeBuiltinShaderParamNames();
    OnCreate();
    InvalidateState();
    m_Renderer = kGfxRendererOpenGLES20;
    m_IsThreadable = true;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_State.applied.blend = nullptr;
    m_AppliedStates = &m_State.applied;
    m_State.currentRasterState = nullptr;
    m_State.currentStencilState = nullptr;
    m_State.sharedFBO = m_State.helperFBO = 0;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    InitBackBufferGLES2(&color, &depth);
    m_BackBufferColor = RenderSurfaceHandle(color);
    m_BackBufferDepth = RenderSurfaceHandle(depth);
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    delete m_State.dynamicVBO;
    m_State.dynamicVBO = nullptr;
    OnDelete();
}


void GfxDeviceGLES20::InvalidateState()
{
    gles::InvalidateFog(m_FogParams);
    m_State.Invalidate();
    gles::ApplyFrontFace(m_State);
    m_State.transform.dirtyFlags = 7;
    if (IsGfxDevice())
        gles2::PrepareDrawIntoActiveFBO();

    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = kFuncDisabled;
    m_State.applied.depth = CreateDepthState(depth);
    GLES_CHK(glDepthFunc(GL_NEVER));
    GLES_CHK(glDisable(GL_DEPTH_TEST));
    GLES_CHK(glDepthMask(GL_FALSE));

    gles::InvalidateBuiltins(m_BuiltinParamValues);
}

void GfxDeviceGLES20::BeforePluginRender()
{
    gles2::PrepareDrawIntoActiveFBO();
}

void GfxDeviceGLES20::Clear(uint32_t clearFlags, const float* color, float depth, int stencil)
{
    EnsureDefaultFBInitedGLES2();
    gles2::PrepareDrawIntoActiveFBO();
    GLbitfield mask = 0;
    if ((clearFlags & 1) && IsActiveRenderTargetWithColorGLES2())
    {
        if (m_State.colorWriteMask != 15)
        {
            GLES_CHK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
            m_State.colorWriteMask = 15;
            m_State.applied.blend = nullptr;
        }
        GLES_CHK(glClearColor(color[0], color[1], color[2], color[3]));
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & 2)
    {
        GfxDepthState state;
        state.depthWrite = true;
        state.depthFunc = kFuncDisabled;
        m_State.applied.depth = CreateDepthState(state);
        GLES_CHK(glDepthFunc(GL_NEVER));
        GLES_CHK(glDisable(GL_DEPTH_TEST));
        GLES_CHK(glDepthMask(GL_TRUE));
        GLES_CHK(glClearDepthf(depth));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & 4)
    {
        m_State.currentStencilState = nullptr;
        m_State.stencilRef = 0;
        GLES_CHK(glDisable(GL_STENCIL_TEST));
        GLES_CHK(glStencilMask(255));
        GLES_CHK(glClearStencil(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    GLES_CHK(glClear(mask));
}

DeviceBlendState* GfxDeviceGLES20::CreateBlendState(const GfxBlendState& state)
{
    return gles::InternBlendState(m_State, state);
}

DeviceDepthState* GfxDeviceGLES20::CreateDepthState(const GfxDepthState& state)
{
    return gles::InternDepthState(m_State, state, kCmpFuncES2);
}

DeviceStencilState* GfxDeviceGLES20::CreateStencilState(const GfxStencilState& state)
{
    return gles::InternStencilState(m_State, state, kCmpFuncES2, kStencilOpES2);
}

DeviceRasterState* GfxDeviceGLES20::CreateRasterState(const GfxRasterState& state)
{
    return gles::InternRasterState(m_State, state);
}

void GfxDeviceGLES20::ApplyBlendState(const DeviceBlendState* state, float alphaRef)
{
    m_State.applied.blend = state;
    if (state == nullptr)
        return;
    const GfxBlendState& desc = state->sourceState;
    GLenum src = TABLE(kBlendModeES2, desc.srcBlend, GLenum(GL_ONE));
    GLenum dst = TABLE(kBlendModeES2, desc.dstBlend, GLenum(GL_ZERO));
    GLenum srcA = TABLE(kBlendModeES2, desc.srcBlendAlpha, GLenum(GL_ONE));
    GLenum dstA = TABLE(kBlendModeES2, desc.dstBlendAlpha, GLenum(GL_ZERO));
    GLenum op = TABLE(kBlendFuncES2, desc.blendOp, GLenum(GL_FUNC_ADD));
    GLenum opA = TABLE(kBlendFuncES2, desc.blendOpAlpha, GLenum(GL_FUNC_ADD));
    int mask = desc.renderTargetWriteMask;
    bool blendOff = desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero && desc.srcBlendAlpha == kBlendOne &&
                    desc.dstBlendAlpha == kBlendZero;

    if (IsActiveRenderTargetWithColorGLES2())
    {
        if (mask == 0 && gGraphicsCaps.gles.emulateZeroWriteMask)
        {
            mask = 15;
            blendOff = false;
            src = srcA = GL_ZERO;
            dst = dstA = GL_ONE;
            op = opA = GL_FUNC_ADD;
        }
        else if (mask != 0 && mask != 15 && gGraphicsCaps.gles.partialColorMaskWorkaround && !blendOff)
        {
            if (IsActiveMSAARenderTargetGLES2())
                mask = 15;
        }
    }
    else
    {
        mask = 0;
    }

    gles::ApplyColorMask(m_State, mask);
    const int factors[4] = {int(src), int(dst), int(srcA), int(dstA)};
    const int equations[2] = {int(op), int(opA)};
    const bool minMax = op == GL_MIN_EXT || op == GL_MAX_EXT || opA == GL_MIN_EXT || opA == GL_MAX_EXT;
    gles::ApplyBlend(m_State, blendOff, factors, equations, !minMax || gGraphicsCaps.hasBlendMinMax);

    int alphaTest = desc.alphaTest;
    if (alphaTest == kFuncGreater && alphaRef <= 0.01f && (gGraphicsCaps.gles.isPVR || gGraphicsCaps.gles.isAdreno))
        alphaTest = kFuncDisabled;
    gles::ApplyAlphaTest(m_State, alphaTest, TABLE(kCmpFuncES2, alphaTest, unsigned(GL_ALWAYS)), alphaRef);
}

void GfxDeviceGLES20::SetRasterState(const DeviceRasterState* state)
{
    gles::ApplyRasterState(m_State, state, true);
}

void GfxDeviceGLES20::ApplyDepthState(const DeviceDepthState* state)
{
    gles::ApplyDepthState(m_State, state);
}

void GfxDeviceGLES20::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    gles::ApplyStencilState(m_State, state, stencilRef);
}

void GfxDeviceGLES20::SetUserBackfaceMode(bool enable)
{
    gles::SetUserBackfaceMode(m_State, enable);
}

void GfxDeviceGLES20::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    gles::SetNormalizationBackface(m_State, mode, backface);
}

void GfxDeviceGLES20::SetWorldMatrix(const float* matrix)
{
    gles::SetWorldMatrix(m_State, matrix);
}

void GfxDeviceGLES20::SetViewMatrix(const float* matrix)
{
    gles::SetViewMatrix(m_State, m_BuiltinParamValues, matrix);
}

void GfxDeviceGLES20::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State.transform.projectionMatrix = matrix;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, matrix);
    m_State.transform.dirtyFlags |= 4;
}

void GfxDeviceGLES20::GetMatrix(float* outMatrix) const
{
    gles::GetWorldViewMatrix(m_State, m_BuiltinParamValues, outMatrix);
}

const float* GfxDeviceGLES20::GetWorldMatrix() const { return m_State.transform.worldMatrix.GetPtr(); }
const float* GfxDeviceGLES20::GetViewMatrix() const { return m_BuiltinParamValues.GetMatrixParam(kShaderMatView).GetPtr(); }
const float* GfxDeviceGLES20::GetProjectionMatrix() const { return m_State.transform.projectionMatrix.GetPtr(); }

void GfxDeviceGLES20::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    m_State.lighting = on;
    m_State.separateSpecular = separateSpecular;
    m_State.colorMaterial = uint8_t(colorMaterial);
}

void GfxDeviceGLES20::SetMaterial(const float* ambient, const float* diffuse, const float* specular,
                                  const float* emissive, float shininess)
{
    gles::SetMaterial(m_State, ambient, diffuse, specular, emissive, shininess);
}

void GfxDeviceGLES20::SetColor(const float* color)
{
    std::memcpy(m_State.color, color, 4 * sizeof(float));
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES20::SetViewport(int x, int y, int width, int height)
{
    m_State.viewport[0] = x;
    m_State.viewport[1] = y;
    m_State.viewport[2] = width;
    m_State.viewport[3] = height;
    gles2::SetActiveFBOViewport(x, y, width, height);
}

void GfxDeviceGLES20::GetViewport(int* outPort) const
{
    std::copy(m_State.viewport, m_State.viewport + 4, outPort);
}

void GfxDeviceGLES20::SetScissorRect(int x, int y, int width, int height)
{
    gles::EnableScissor(m_State);
    m_State.scissorRect[0] = x;
    m_State.scissorRect[1] = y;
    m_State.scissorRect[2] = width;
    m_State.scissorRect[3] = height;
    gles2::SetActiveFBOScissor(x, y, width, height);
}

void GfxDeviceGLES20::DisableScissor()
{
    gles::DisableScissor(m_State);
}

void GfxDeviceGLES20::GetScissorRect(int* outScissor) const
{
    std::copy(m_State.scissorRect, m_State.scissorRect + 4, outScissor);
}


void GfxDeviceGLES20::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dim, float)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
        return;
    const GLuint name = GLuint(TextureIdMap::QueryNativeTexture(texture));
    if (unit != m_State.activeTextureUnit)
    {
        GLES_CHK(glActiveTexture(GL_TEXTURE0 + unit));
        m_State.activeTextureUnit = unit;
    }
    TextureUnitStateGLES& record = m_State.textures[unit];
    if (unit < m_State.textureCount && record.texture == name)
        return;
    if (dim == kTexDimCube)
        GLES_CHK(glBindTexture(GL_TEXTURE_CUBE_MAP, name));
    else if (dim == kTexDim2D)
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, name));
    if (m_State.textureCount <= unit)
        m_State.textureCount = unit + 1;
    record.texture = name;
    record.textureDimension = dim;
    if (record.texGen == -1)
        record.texGen = kTexGenDisabled;
    gles::UpdateTexGenMasks(m_State, unit);
}

TextureCombinersHandle GfxDeviceGLES20::CreateTextureCombiners(int count, const Lumaform::TextureBinding* bindings,
                                                             const Lumaform::PropertySheet*, bool, bool)
{
    return gles::CreateTextureCombiners(count, bindings);
}

void GfxDeviceGLES20::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    gles::DeleteTextureCombiners(combiners);
}

void GfxDeviceGLES20::SetTextureCombiners(TextureCombinersHandle combiners, const Lumaform::PropertySheet* props)
{
    gles::SetTextureCombiners(*this, combiners, props);
}

void GfxDeviceGLES20::SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TexEnvData* texEnvData,
                                                   const Vector4f* colors)
{
    gles::ApplyTextureCombiners(m_State, combiners, texEnvData, colors);
    if (m_State.activeTextureUnit != 0)
    {
        GLES_CHK(glActiveTexture(GL_TEXTURE0));
        m_State.activeTextureUnit = 0;
    }
}

void GfxDeviceGLES20::SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                                          const float* matrix)
{
    gles::SetTextureTransform(m_State, unit, dim, texGen, identity, matrix);
}

void GfxDeviceGLES20::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                       bool hasMipMap, int)
{
    if (TextureIdMap::QueryNativeTexture(texture) == 0)
    {
        GLuint name = 0;
        GLES_CHK(glGenTextures(1, &name));
        TextureIdMap::UpdateTexture(texture, name);
    }
    const float inf = std::numeric_limits<float>::infinity();
    SetTexture(kShaderFragment, 0, 0, texture, dim, inf);
    const GLint target = TABLE(kGLES20TextureDimensionTable, int(dim), GLint(0));
    if (target > 0)
    {
        if (gGraphicsCaps.hasAnisoFilter)
            GLES_CHK(glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(gGraphicsCaps.maxAnisotropy, anisoLevel)));
        const GLenum wrapMode = TABLE(kWrapModeES2, wrap, GLenum(GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode));
        GLES_CHK(glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode));
        if (filter == 2 && !hasMipMap)
            filter = 1;
        const GLenum mag = filter != 0 ? GL_LINEAR : GL_NEAREST;
        GLES_CHK(glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mag));
        GLES_CHK(glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                                 hasMipMap ? TABLE(kMinFilterES2, filter, GLenum(GL_NEAREST_MIPMAP_NEAREST)) : mag));
    }
    GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, TextureID(), kTexDim2D, inf);
}

void GfxDeviceGLES20::SetShadersThreadable(const ChannelAssigns*, GpuProgram** programs,
                                           const GpuProgramParameters** params,
                                           const unsigned char* const* paramBuffers)
{
    gles::SetShaders(m_State, programs[kShaderVertex], params[kShaderVertex], paramBuffers[kShaderVertex]);
}

void GfxDeviceGLES20::CreateShaderParameters(Lumaform::SubProgram* subProgram, FogMode fogMode)
{
    gles::CreateShaderParameters(subProgram, fogMode);
}

void GfxDeviceGLES20::DestroySubProgram(Lumaform::SubProgram* subProgram)
{
    delete subProgram;
}

void GfxDeviceGLES20::DisableLights(int startLight)
{
    gles::DisableLights(m_State, m_BuiltinParamValues, startLight);
}

void GfxDeviceGLES20::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light > 3)
        return;
    m_State.lightTypes[light] = data.type;
    SetupVertexLightParams(light, data);
}

void GfxDeviceGLES20::SetAmbient(const float* ambient)
{
    gles::SetAmbient(m_State, m_BuiltinParamValues, ambient);
}

void GfxDeviceGLES20::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
}

void GfxDeviceGLES20::DisableFog()
{
    gles::DisableFog(m_FogParams);
}

VBO* GfxDeviceGLES20::CreateVBO()
{
    VBO* vbo = new GLES2VBO();
    OnCreateVBO(vbo);
    return vbo;
}

void GfxDeviceGLES20::DeleteVBO(VBO* vbo)
{
    OnDeleteVBO(vbo);
    delete vbo;
}

DynamicVBO& GfxDeviceGLES20::GetDynamicVBO()
{
    if (m_State.dynamicVBO == nullptr)
        m_State.dynamicVBO = new DynamicGLES2VBO();
    return *m_State.dynamicVBO;
}

void GfxDeviceGLES20::EnsureSharedFBOs()
{
    if (m_State.sharedFBO == 0 && gGraphicsCaps.hasRenderToTexture)
    {
        GLES_CHK(glGenFramebuffers(1, &m_State.sharedFBO));
        GLES_CHK(glGenFramebuffers(1, &m_State.helperFBO));
    }
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                              int, TextureDimension dim, int format,
                                                              uint32_t createFlags)
{
    return RenderSurfaceHandle(
        CreateRenderColorSurfaceGLES2(texture, 0, width, height, dim, createFlags, format, samples));
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                              TextureDimension, int depthFormat, uint32_t createFlags)
{
    return RenderSurfaceHandle(
        CreateRenderDepthSurfaceGLES2(texture, 0, width, height, createFlags, depthFormat, samples));
}

void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    const bool valid = surface.IsValid();
    DestroyRenderSurfaceGLES2(surface);
    if (valid)
        InvalidateState();
}

void GfxDeviceGLES20::SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                                       int mipLevel, CubemapFace face)
{
    EnsureSharedFBOs();
    if (SetRenderTargetGLES2(count, colorSurfaces, depthSurface, mipLevel, face))
        m_State.applied.blend = nullptr;
}

void GfxDeviceGLES20::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    EnsureSharedFBOs();
    ResolveColorSurfaceGLES2(source, destination);
}

void GfxDeviceGLES20::DiscardContents(RenderSurfaceHandle& surface) { DiscardContentsGLES2(surface); }
RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface(int) { return GetActiveRenderColorSurfaceGLES2(); }
RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderDepthSurface() { return GetActiveRenderDepthSurfaceGLES2(); }

void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                            int width, int height)
{
    EnsureSharedFBOs();
    GrabIntoRenderTextureGLES2(color, depth, x, y, width, height);
}

void GfxDeviceGLES20::BeginFrame()
{
    m_InsideFrame = true;
    SetBackBufferGLES2(true);
}

void GfxDeviceGLES20::EndFrame()
{
    DiscardDefaultFBODepthIfCurrent();
    ClearUploadFlushGLES20();
    m_InsideFrame = false;
}

void GfxDeviceGLES20::PresentFrame() { PresentContextGLES(); }
bool GfxDeviceGLES20::IsValidState() { return GetContextHooksGLES20().isValid(); }

bool GfxDeviceGLES20::HandleInvalidState()
{
    bool reload = false;
    if (!GetContextHooksGLES20().handleInvalidState(&reload))
        return false;
    if (reload)
    {
        ReloadResources();
        GetContextHooksGLES20().reloaded();
    }
    InvalidateState();
    return true;
}

void GfxDeviceGLES20::FinishRendering() { GLES_CHK(glFinish()); }
void GfxDeviceGLES20::AcquireThreadOwnership() { GetContextHooksGLES20().acquire(); }
void GfxDeviceGLES20::ReleaseThreadOwnership() { GetContextHooksGLES20().release(); }

bool GfxDeviceGLES20::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    gles2::PrepareDrawIntoActiveFBO();
    // A multisampled framebuffer cannot be read: read its resolved copy.
    GLint previous = 0;
    GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous));
    RenderSurfaceBase* resolved = ResolveMSAAForReadback_Setup();
    GLES_CHK(glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32));
    ResolveMSAAForReadback_Teardown(previous, resolved);
    return true;
}

bool GfxDeviceGLES20::IsPositionRequiredForTexGen(int unit) const
{
    return gles::IsTexGenInputRequired(m_State, unit, false);
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGen(int unit) const
{
    return gles::IsTexGenInputRequired(m_State, unit, true);
}

bool GfxDeviceGLES20::IsPositionRequiredForTexGen() const
{
    return gles::IsTexGenInputRequired(m_State, false);
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGen() const
{
    return gles::IsTexGenInputRequired(m_State, true);
}

void GfxDeviceGLES20::ReloadResources()
{
    MarkAllVBOsLost();
    if (m_State.dynamicVBO)
        m_State.dynamicVBO->Recreate();
    CommonReloadResources(7);
    ClearFixedFunctionPrograms();
    gles2::ClearFBMapping();
    m_State.sharedFBO = m_State.helperFBO = 0;
    if (m_State.imm.indexBuffer != 0)
        m_State.imm.indexBuffer = 0;
    InvalidateState();
}

int GfxDeviceGLES20::GetDefaultRTFormat() const
{
    const int format = GetCurrentFBColorFormatGLES20();
    return format >= 0 && format < kGraphicsCapsRenderTextureFormatCount &&
                   gGraphicsCaps.supportsRenderTextureFormat[format]
               ? format
               : 0;
}

int GfxDeviceGLES20::GetDefaultHDRRTFormat() const
{
    return gGraphicsCaps.supportsRenderTextureFormat[2] ? 2 : GetDefaultRTFormat();
}

void* GfxDeviceGLES20::GetNativeTexturePointer(TextureID texture)
{
    return reinterpret_cast<void*>(TextureIdMap::QueryNativeTexture(texture));
}

void GfxDeviceGLES20::InitFramebufferDepthFormat()
{
    GLint bits = 0;
    GLES_CHK(glGetIntegerv(GL_DEPTH_BITS, &bits));
    m_FramebufferDepthFormat = bits == 0 ? 0 : (bits == 16 ? 1 : 2);
}

// Immediate mode.

void GfxDeviceGLES20::ImmediateBegin(GfxPrimitiveType type)
{
    m_State.imm.mode = type;
    m_State.imm.vertices.clear();
}

void GfxDeviceGLES20::ImmediateVertex(float x, float y, float z)
{
    ImmediateModeGLES20& imm = m_State.imm;
    const size_t count = imm.vertices.size();
    if (count > 2043 && count % (imm.mode == kPrimitiveTriangles ? 3 : 4) == 0)
    {
        const GfxPrimitiveType mode = imm.mode;
        ImmediateEnd();
        ImmediateBegin(mode);
    }
    ImmediateVertexGLES20 v = imm.current;
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    imm.vertices.push_back(v);
}

void GfxDeviceGLES20::ImmediateNormal(float x, float y, float z)
{
    float* n = m_State.imm.current.normal;
    n[0] = x;
    n[1] = y;
    n[2] = z;
}

void GfxDeviceGLES20::ImmediateColor(float r, float g, float b, float a)
{
    const float c[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        m_State.imm.current.color[i] = uint8_t(std::clamp(c[i], 0.0f, 1.0f) * 255.0f);
}

void GfxDeviceGLES20::ImmediateTexCoordAll(float x, float y, float z)
{
    for (int i = 0; i < 8; ++i)
        ImmediateTexCoord(i, x, y, z);
}

void GfxDeviceGLES20::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit >= 8)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    float* t = m_State.imm.current.texCoords[unit];
    t[0] = x;
    t[1] = y;
    t[2] = z;
}

void GfxDeviceGLES20::ImmediateEnd()
{
    ImmediateModeGLES20& imm = m_State.imm;
    const int n = int(imm.vertices.size());
    if (n == 0)
        return;
    InvalidateVertexInputCacheGLES20();
    const size_t bytes = size_t(n) * sizeof(ImmediateVertexGLES20);
    void* dest = LockSharedBufferGLES20(GL_ARRAY_BUFFER, bytes, false);
    if (dest == nullptr)
    {
        imm.vertices.clear();
        return;
    }
    std::memcpy(dest, imm.vertices.data(), bytes);
    const GLuint buffer = UnlockSharedBufferGLES20(0, false);
    if (imm.mode == kPrimitiveQuads && imm.indexBuffer == 0)
    {
        GLES_CHK(glGenBuffers(1, &imm.indexBuffer));
        GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, imm.indexBuffer));
        GLES_CHK(glBufferData(GL_ELEMENT_ARRAY_BUFFER, kImmediateQuadIndexBufferBytes, imm.quadIndices, GL_STATIC_DRAW));
    }
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, buffer));
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, imm.mode == kPrimitiveQuads ? imm.indexBuffer : 0));
    const uint8_t* base = buffer == 0 ? static_cast<const uint8_t*>(dest) : nullptr;
    const GLsizei stride = sizeof(ImmediateVertexGLES20);
    GLES_CHK(glEnableVertexAttribArray(0));
    GLES_CHK(glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, base));
    GLES_CHK(glEnableVertexAttribArray(2));
    GLES_CHK(glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, base + 12));
    GLES_CHK(glEnableVertexAttribArray(1));
    GLES_CHK(glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 24));
    const int units = std::min(gGraphicsCaps.maxTexUnits, 8);
    for (int i = 0; i < units; ++i)
    {
        if (3 + i < gGraphicsCaps.gles.maxAttributes)
        {
            GLES_CHK(glEnableVertexAttribArray(3 + i));
            GLES_CHK(glVertexAttribPointer(3 + i, 3, GL_FLOAT, GL_FALSE, stride, base + 28 + 12 * i));
        }
    }
    m_State.vertexColorPresent = true;
    gles::SetDrawCallTopology(m_State, imm.mode);
    BeforeDrawCall(true);
    int primitives = 0;
    switch (imm.mode)
    {
    case kPrimitiveTriangles:
        GLES_CHK(glDrawArrays(GL_TRIANGLES, 0, n));
        primitives = n / 3;
        break;
    case kPrimitiveTriangleStripDeprecated:
        GLES_CHK(glDrawArrays(GL_TRIANGLE_STRIP, 0, n));
        primitives = n - 2;
        break;
    case kPrimitiveQuads:
        GLES_CHK(glDrawElements(GL_TRIANGLES, 6 * (n / 4), GL_UNSIGNED_SHORT, nullptr));
        primitives = 2 * (n / 4);
        break;
    case kPrimitiveLines:
        GLES_CHK(glDrawArrays(GL_LINES, 0, n));
        primitives = n / 2;
        break;
    default:
        break;
    }
    m_Stats.AddDrawCall(primitives, n);
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    InvalidateVertexInputCacheGLES20();
    imm.vertices.clear();
}

// Creation.

GfxDevice* CreateGLES20GfxDevice()
{
    if (!GetContextHooksGLES20().create(2))
        return nullptr;
    gGraphicsCaps.InitGLES20();
    SetGlslGpuProgramCreator(&CreateGlslGpuProgramGLES);
    return new GfxDeviceGLES20();
}

void RegisterGLES20GfxDevice()
{
    RegisterGfxDeviceCreator(kGfxRendererOpenGLES20, &CreateGLES20GfxDevice);
}

void VBOContainsColorGLES20(bool hasColor)
{
    if (GfxDeviceGLES20* device = RealDeviceGLES20())
        device->SetVertexColorPresent(hasColor);
}

void GfxDeviceGLES20_InitFramebufferDepthFormat()
{
    if (GfxDeviceGLES20* device = RealDeviceGLES20())
        device->InitFramebufferDepthFormat();
}

void SetPresentContextCallbackGLES(PresentContextCallbackGLES callback) { s_PresentCallback = callback; }

void PresentContextGLES()
{
    if (s_PresentCallback)
        s_PresentCallback();
}
