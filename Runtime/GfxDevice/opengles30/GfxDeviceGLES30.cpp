// The OpenGL ES 3.0 device.
//
// Sections:
//   state shadow ............ DeviceStateGLES30, invalidation
//   creation ................ constructor, destructor, creator, free functions
//   render state ............ clear, blend, depth, stencil, raster, backface
//   transforms and lights ... matrices, material, viewport, scissor, lights, fog
//   textures ................ binding, parameters, transforms, uploads, deletion
//   programs and buffers .... shaders, vertex buffers
//   frames and context ...... begin/end, present, context loss
//   immediate mode .......... collecting and drawing vertices

#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"

#include "External/lumaform/Library/Program.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/TextureCombinersGLES.h"
#include "Runtime/GfxDevice/opengles20/ContextHooksGLES20.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/opengles30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/opengles30/TransformFeedbackSkinning.h"
#include "Runtime/GfxDevice/opengles30/VBOGLES30.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Comparison 0 means "disabled, acts as always": GL_ALWAYS, so a stencil test with it passes.
const unsigned kCmpFuncES3[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL,
                              GL_ALWAYS};
const unsigned kStencilOpES3[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const GLenum kBlendModeES3[] = {GL_ZERO,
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
const GLenum kBlendFuncES3[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
const GLint kGLES30TextureDimensionTable[] = {0, -1, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, 0};
const GLenum kMinFilterES3[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
const GLenum kWrapModeES3[] = {GL_REPEAT, GL_CLAMP_TO_EDGE};

template<class T>
T TableAtGLES30(const T* table, size_t count, int index, T fallback)
{
    return index >= 0 && size_t(index) < count ? table[index] : fallback;
}
#define TABLE30(t, i, f) TableAtGLES30(t, sizeof(t) / sizeof(t[0]), (i), (f))


GfxDeviceGLES30* RealDeviceGLES30()
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetRealGfxDevice();
    return device.GetRenderer() == kGfxRendererOpenGLES30 ? static_cast<GfxDeviceGLES30*>(&device) : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// State shadow

ImmediateModeGLES30::~ImmediateModeGLES30()
{
    ReleaseIndexBuffer();
}

void ImmediateModeGLES30::ReleaseIndexBuffer()
{
    if (quadIndexBuffer != nullptr)
        quadIndexBuffer->Release();
    quadIndexBuffer = nullptr;
}

DeviceStateGLES30::DeviceStateGLES30()
{
    g_DeviceStateGLES = this;
    stencilRef = -1;
}

DeviceStateGLES30::~DeviceStateGLES30()
{
    if (g_DeviceStateGLES == this)
        g_DeviceStateGLES = nullptr;
}

void DeviceStateGLES30::Invalidate()
{
    InvalidateShadow();
    userBackfaceMode = 0;
    stencilRef = -1;
    imm.vertices.clear();
    imm.current = ImmediateVertexGLES30();
    imm.ReleaseIndexBuffer();
    activeFBO = nullptr;
    activeFBOUnknown = true;
    InvalidateVertexInputCacheGLES30();
}

// ---------------------------------------------------------------------------------------------
// Creation

GfxDeviceGLES30::GfxDeviceGLES30()
{
    printf_console("Creating OpenGL ES 3.0 graphics device\n");
    InitializeBuiltinShaderParamNames();
    OnCreate();
    InvalidateState();
    m_Renderer = kGfxRendererOpenGLES30;
    m_IsThreadable = true;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_State.applied.blend = nullptr;
    m_AppliedStates = &m_State.applied;
    m_State.currentStencilState = nullptr;
    m_State.currentRasterState = nullptr;
    SetBackBufferColorSurface(CreateBackBufferColorSurfaceGLES3());
    SetBackBufferDepthSurface(CreateBackBufferDepthSurfaceGLES3());
}

GfxDeviceGLES30::~GfxDeviceGLES30()
{
    TransformFeedbackSkinningInfo::CleanupTransformFeedbackShaders();
    ClearFixedFunctionProgramsGLES30();
    m_State.constantBuffers.Clear();
    delete m_State.dynamicVBO;
    m_State.dynamicVBO = nullptr;
    m_State.imm.ReleaseIndexBuffer();
    delete m_State.fboManager;
    m_State.fboManager = nullptr;
    OnDelete();
}

FramebufferObjectManagerGLES30& GfxDeviceGLES30::GetFBOManager()
{
    if (m_State.fboManager == nullptr)
        m_State.fboManager = new FramebufferObjectManagerGLES30();
    return *m_State.fboManager;
}

GfxDevice* CreateGLES30GfxDevice()
{
    if (!GetContextHooksGLES30().create(2)) // both devices pass 2; the glue does not read it
        return nullptr;
    gGraphicsCaps.InitGLES30();
    SetGlslGpuProgramCreator(&CreateGlslGpuProgramGLES);
    return new GfxDeviceGLES30();
}

void RegisterGLES30GfxDevice()
{
    RegisterGfxDeviceCreator(kGfxRendererOpenGLES30, &CreateGLES30GfxDevice);
}

void VBOContainsColorGLES30(bool hasColor)
{
    if (GfxDeviceGLES30* device = RealDeviceGLES30())
        device->SetVertexColorPresent(hasColor);
}

void GfxDeviceGLES30::ActivateTextureUnit(int unit)
{
    if (unit != m_State.activeTextureUnit)
    {
        GLES_CHK(glActiveTexture(GL_TEXTURE0 + unit));
        m_State.activeTextureUnit = unit;
    }
}

void ActivateTextureUnitGLES3(int unit)
{
    if (GfxDeviceGLES30* device = RealDeviceGLES30())
        device->ActivateTextureUnit(unit);
}

void GLSLUseProgramGLES30(unsigned program)
{
    if (GfxDeviceGLES30* device = RealDeviceGLES30())
        gles::UseGLSLProgram(device->GetState(), program);
}

void ForgetUniformBufferBindingsGLES30()
{
    if (GfxDeviceGLES30* device = RealDeviceGLES30())
        device->GetState().constantBuffers.ForgetBindings();
}

FramebufferObjectManagerGLES30* GetFBOManagerGLES30()
{
    GfxDeviceGLES30* device = RealDeviceGLES30();
    return device ? &device->GetFBOManager() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Render state


void GfxDeviceGLES30::InvalidateState()
{
    gles::InvalidateFog(m_FogParams);
    m_State.Invalidate();
    m_State.constantBuffers.ForgetBindings();
    gles::ApplyFrontFace(m_State);
    m_State.transform.dirtyFlags = 7;

    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = kFuncDisabled;
    m_State.applied.depth = CreateDepthState(depth);
    GLES_CHK(glDepthFunc(GL_NEVER));
    GLES_CHK(glDisable(GL_DEPTH_TEST));
    GLES_CHK(glDepthMask(GL_FALSE));

    gles::InvalidateBuiltins(m_BuiltinParamValues);
}

bool GfxDeviceGLES30::ActiveFBOHasNoColor() const
{
    return m_State.activeFBO != nullptr && m_State.activeFBO->GetAttachments().colorCount == 0;
}

void GfxDeviceGLES30::Clear(uint32_t clearFlags, const float* color, float depth, int stencil)
{
    if (ActiveFBOHasNoColor())
        clearFlags &= ~1u;
    GLbitfield mask = 0;
    if (clearFlags & 1)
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
        m_State.stencilRef = -1;
        GLES_CHK(glDisable(GL_STENCIL_TEST));
        GLES_CHK(glStencilMask(255));
        GLES_CHK(glClearStencil(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    GLES_CHK(glClear(mask));
}

DeviceBlendState* GfxDeviceGLES30::CreateBlendState(const GfxBlendState& state)
{
    return gles::InternBlendState(m_State, state);
}

DeviceDepthState* GfxDeviceGLES30::CreateDepthState(const GfxDepthState& state)
{
    return gles::InternDepthState(m_State, state, kCmpFuncES3);
}

DeviceStencilState* GfxDeviceGLES30::CreateStencilState(const GfxStencilState& state)
{
    return gles::InternStencilState(m_State, state, kCmpFuncES3, kStencilOpES3);
}

DeviceRasterState* GfxDeviceGLES30::CreateRasterState(const GfxRasterState& state)
{
    return gles::InternRasterState(m_State, state);
}

void GfxDeviceGLES30::ApplyBlendState(const DeviceBlendState* state, float alphaRef)
{
    m_State.applied.blend = state;
    if (state == nullptr)
        return;
    const GfxBlendState& desc = state->sourceState;
    gles::ApplyColorMask(m_State, ActiveFBOHasNoColor() ? 0 : desc.renderTargetWriteMask);
    const bool blendOff = desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero &&
                          desc.srcBlendAlpha == kBlendOne && desc.dstBlendAlpha == kBlendZero;
    const int factors[4] = {int(TABLE30(kBlendModeES3, desc.srcBlend, GLenum(GL_ONE))),
                            int(TABLE30(kBlendModeES3, desc.dstBlend, GLenum(GL_ZERO))),
                            int(TABLE30(kBlendModeES3, desc.srcBlendAlpha, GLenum(GL_ONE))),
                            int(TABLE30(kBlendModeES3, desc.dstBlendAlpha, GLenum(GL_ZERO)))};
    const int equations[2] = {int(TABLE30(kBlendFuncES3, desc.blendOp, GLenum(GL_FUNC_ADD))),
                              int(TABLE30(kBlendFuncES3, desc.blendOpAlpha, GLenum(GL_FUNC_ADD)))};
    gles::ApplyBlend(m_State, blendOff, factors, equations, true);
    gles::ApplyAlphaTest(m_State, desc.alphaTest, TABLE30(kCmpFuncES3, desc.alphaTest, unsigned(GL_ALWAYS)), alphaRef);
}

void GfxDeviceGLES30::SetRasterState(const DeviceRasterState* state)
{
    gles::ApplyRasterState(m_State, state, false);
}

void GfxDeviceGLES30::ApplyDepthState(const DeviceDepthState* state)
{
    gles::ApplyDepthState(m_State, state);
}

void GfxDeviceGLES30::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    gles::ApplyStencilState(m_State, state, stencilRef);
}

void GfxDeviceGLES30::SetUserBackfaceMode(bool enable)
{
    gles::SetUserBackfaceMode(m_State, enable);
}

void GfxDeviceGLES30::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    gles::SetNormalizationBackface(m_State, mode, backface);
}

// ---------------------------------------------------------------------------------------------
// Transforms and lights

void GfxDeviceGLES30::SetWorldMatrix(const float* matrix)
{
    gles::SetWorldMatrix(m_State, matrix);
}

void GfxDeviceGLES30::SetViewMatrix(const float* matrix)
{
    gles::SetViewMatrix(m_State, m_BuiltinParamValues, matrix);
}

void GfxDeviceGLES30::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State.transform.projectionMatrix = matrix;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, matrix);
}

void GfxDeviceGLES30::GetMatrix(float* outMatrix) const
{
    gles::GetWorldViewMatrix(m_State, m_BuiltinParamValues, outMatrix);
}

const float* GfxDeviceGLES30::GetWorldMatrix() const { return m_State.transform.worldMatrix.GetPtr(); }
const float* GfxDeviceGLES30::GetViewMatrix() const { return m_BuiltinParamValues.GetMatrixParam(kShaderMatView).GetPtr(); }
const float* GfxDeviceGLES30::GetProjectionMatrix() const { return m_State.transform.projectionMatrix.GetPtr(); }

void GfxDeviceGLES30::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    m_State.lighting = on;
    m_State.separateSpecular = separateSpecular;
    m_State.colorMaterial = uint8_t(colorMaterial);
}

void GfxDeviceGLES30::SetMaterial(const float* ambient, const float* diffuse, const float* specular,
                                  const float* emissive, float shininess)
{
    gles::SetMaterial(m_State, ambient, diffuse, specular, emissive, shininess);
}

void GfxDeviceGLES30::SetColor(const float* color)
{
    std::memcpy(m_State.color, color, 4 * sizeof(float));
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES30::SetViewport(int x, int y, int width, int height)
{
    m_State.viewport[0] = x;
    m_State.viewport[1] = y;
    m_State.viewport[2] = width;
    m_State.viewport[3] = height;
    GLES_CHK(glViewport(x, y, width, height));
}

void GfxDeviceGLES30::GetViewport(int* outPort) const
{
    std::copy(m_State.viewport, m_State.viewport + 4, outPort);
}

void GfxDeviceGLES30::SetScissorRect(int x, int y, int width, int height)
{
    gles::EnableScissor(m_State);
    m_State.scissorRect[0] = x;
    m_State.scissorRect[1] = y;
    m_State.scissorRect[2] = width;
    m_State.scissorRect[3] = height;
    GLES_CHK(glScissor(x, y, width, height));
}

void GfxDeviceGLES30::DisableScissor()
{
    gles::DisableScissor(m_State);
}

void GfxDeviceGLES30::GetScissorRect(int* outScissor) const
{
    std::copy(m_State.scissorRect, m_State.scissorRect + 4, outScissor);
}

void GfxDeviceGLES30::DisableLights(int startLight)
{
    gles::DisableLights(m_State, m_BuiltinParamValues, startLight);
}

void GfxDeviceGLES30::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light > 3)
        return;
    m_State.lightTypes[light] = data.type;
    SetupVertexLightParams(light, data);
}

void GfxDeviceGLES30::SetAmbient(const float* ambient)
{
    gles::SetAmbient(m_State, m_BuiltinParamValues, ambient);
}

void GfxDeviceGLES30::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
}

void GfxDeviceGLES30::DisableFog()
{
    gles::DisableFog(m_FogParams);
}

// ---------------------------------------------------------------------------------------------
// Textures


void GfxDeviceGLES30::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dim, float bias)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
        return;
    const GLuint name = GLuint(TextureIdMap::QueryNativeTexture(texture));
    if (dim == kTexDimNone || name == 0)
        return;
    TextureUnitStateGLES& record = m_State.textures[unit];
    if (unit < m_State.textureCount && record.texture == name)
        return;
    ActivateTextureUnit(unit);
    const GLint target = TABLE30(kGLES30TextureDimensionTable, int(dim), GLint(0));
    if (target > 0)
        GLES_CHK(glBindTexture(GLenum(target), name));
    if (m_State.textureCount <= unit)
        m_State.textureCount = unit + 1;
    record.texture = name;
    record.textureDimension = dim;
    if (record.texGen == -1)
        record.texGen = kTexGenDisabled;
    gles::UpdateTexGenMasks(m_State, unit);
    if (bias != std::numeric_limits<float>::infinity())
        record.mipBias = bias;
}

TextureCombinersHandle GfxDeviceGLES30::CreateTextureCombiners(int count, const Lumaform::TextureBinding* bindings,
                                                             const Lumaform::PropertySheet*, bool, bool)
{
    return gles::CreateTextureCombiners(count, bindings);
}

void GfxDeviceGLES30::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    gles::DeleteTextureCombiners(combiners);
}

void GfxDeviceGLES30::SetTextureCombiners(TextureCombinersHandle combiners, const Lumaform::PropertySheet* props)
{
    gles::SetTextureCombiners(*this, combiners, props);
}

void GfxDeviceGLES30::SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TexEnvData* texEnvData,
                                                   const Vector4f* colors)
{
    gles::ApplyTextureCombiners(m_State, combiners, texEnvData, colors);
    ActivateTextureUnitGLES3(0);
}

void GfxDeviceGLES30::SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                                          const float* matrix)
{
    gles::SetTextureTransform(m_State, unit, dim, texGen, identity, matrix);
}

void GfxDeviceGLES30::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                       bool hasMipMap, int)
{
    if (TextureIdMap::QueryNativeTexture(texture) == 0)
    {
        GLuint name = 0;
        GLES_CHK(glGenTextures(1, &name));
        TextureIdMap::UpdateTexture(texture, name);
    }
    SetTexture(kShaderFragment, 0, 0, texture, dim, std::numeric_limits<float>::infinity());
    const GLint target = TABLE30(kGLES30TextureDimensionTable, int(dim), GLint(0));
    if (target <= 0)
        return;
    if (gGraphicsCaps.hasAnisoFilter)
        GLES_CHK(glTexParameteri(GLenum(target), GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                 std::min(anisoLevel, gGraphicsCaps.maxAnisotropy)));
    const GLenum wrapMode = TABLE30(kWrapModeES3, wrap, GLenum(GL_CLAMP_TO_EDGE));
    GLES_CHK(glTexParameteri(GLenum(target), GL_TEXTURE_WRAP_S, GLint(wrapMode)));
    GLES_CHK(glTexParameteri(GLenum(target), GL_TEXTURE_WRAP_T, GLint(wrapMode)));
    if (filter == 2 && !hasMipMap)
        filter = 1;
    const GLenum mag = filter != 0 ? GL_LINEAR : GL_NEAREST;
    GLES_CHK(glTexParameteri(GLenum(target), GL_TEXTURE_MAG_FILTER, GLint(mag)));
    GLES_CHK(glTexParameteri(GLenum(target), GL_TEXTURE_MIN_FILTER,
                             GLint(hasMipMap ? TABLE30(kMinFilterES3, filter, GLenum(GL_NEAREST_MIPMAP_NEAREST)) : mag)));
}

void GfxDeviceGLES30::DeleteTexture(TextureID texture)
{
    GLuint name = GLuint(TextureIdMap::QueryNativeTexture(texture));
    if (name == 0)
        return;
    register_external_gfx_deallocation(reinterpret_cast<void*>(uintptr_t(texture.m_ID)), __FILE__, __LINE__);
    GLES_CHK(glDeleteTextures(1, &name));
    if (gGraphicsCaps.gles.emulatorWorkarounds)
    {
        GLuint scratch = 0;
        GLES_CHK(glGenTextures(1, &scratch));
    }
    const int units = std::min(gGraphicsCaps.maxTexUnits, int(kMaxSupportedTextureUnitsGLES));
    for (int i = 0; i < units; ++i)
    {
        if (m_State.textures[i].texture == name)
            gles::Invalidate(m_State.textures[i]);
    }
    TextureIdMap::RemoveTexture(texture);
}

void* GfxDeviceGLES30::GetNativeTexturePointer(TextureID texture)
{
    return reinterpret_cast<void*>(TextureIdMap::QueryNativeTexture(texture));
}

// ---------------------------------------------------------------------------------------------
// Programs and buffers

void GfxDeviceGLES30::SetShadersThreadable(const ChannelAssigns*, GpuProgram** programs,
                                           const GpuProgramParameters** params,
                                           const unsigned char* const* paramBuffers)
{
    gles::SetShaders(m_State, programs[kShaderVertex], params[kShaderVertex], paramBuffers[kShaderVertex]);
}

void GfxDeviceGLES30::CreateShaderParameters(Lumaform::SubProgram* subProgram, FogMode fogMode)
{
    gles::CreateShaderParameters(subProgram, fogMode);
}

void GfxDeviceGLES30::DestroySubProgram(Lumaform::SubProgram* subProgram)
{
    delete subProgram;
}

void GfxDeviceGLES30::SetConstantBufferInfo(int id, int size)
{
    m_State.constantBuffers.SetCBInfo(id, size);
}

VBO* GfxDeviceGLES30::CreateVBO()
{
    VBO* vbo = new GLES3VBO();
    OnCreateVBO(vbo);
    return vbo;
}

void GfxDeviceGLES30::DeleteVBO(VBO* vbo)
{
    OnDeleteVBO(vbo);
    delete vbo;
}

DynamicVBO& GfxDeviceGLES30::GetDynamicVBO()
{
    if (m_State.dynamicVBO == nullptr)
        m_State.dynamicVBO = new DynamicGLES3VBO();
    return *m_State.dynamicVBO;
}

bool GfxDeviceGLES30::IsPositionRequiredForTexGen(int unit) const
{
    return gles::IsTexGenInputRequired(m_State, unit, false);
}

bool GfxDeviceGLES30::IsNormalRequiredForTexGen(int unit) const
{
    return gles::IsTexGenInputRequired(m_State, unit, true);
}

bool GfxDeviceGLES30::IsPositionRequiredForTexGen() const
{
    return gles::IsTexGenInputRequired(m_State, false);
}

bool GfxDeviceGLES30::IsNormalRequiredForTexGen() const
{
    return gles::IsTexGenInputRequired(m_State, true);
}

// ---------------------------------------------------------------------------------------------
// Frames and context

void GfxDeviceGLES30::BeginFrame()
{
    m_InsideFrame = true;
    if (!gGraphicsCaps.clearAfterDiscard)
        return;
    if (m_State.activeFBO != nullptr || m_State.activeFBOUnknown)
    {
        BindDefaultFramebufferGLES30();
        m_State.activeFBO = nullptr;
        m_State.activeFBOUnknown = false;
    }
    if (m_State.scissor == 1)
        GLES_CHK(glDisable(GL_SCISSOR_TEST));
    GLES_CHK(glViewport(0, 0, 4096, 4096));
    GLES_CHK(glClearColor(0, 0, 0, 1));
    GLES_CHK(glClearStencil(0));
    GLES_CHK(glClearDepthf(1.0f));
    GLES_CHK(glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    const int* v = m_State.viewport;
    GLES_CHK(glViewport(v[0], v[1], v[2], v[3]));
    if (m_State.scissor == 1)
        GLES_CHK(glEnable(GL_SCISSOR_TEST));
}

void GfxDeviceGLES30::EndFrame()
{
    if (m_State.activeFBO == nullptr)
    {
        FramebufferObjectGLES30* view = GetFBOManager().GetDefaultObject();
        const GLenum attachment = view != nullptr && view->GetName() != 0 ? GL_DEPTH_ATTACHMENT : GL_DEPTH;
        GLES_CHK(glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &attachment));
    }
    GetBufferManagerGLES30().AdvanceFrame();
    m_InsideFrame = false;
}

void GfxDeviceGLES30::PresentFrame() { PresentContextGLES(); }
bool GfxDeviceGLES30::IsValidState() { return GetContextHooksGLES30().isValid(); }

bool GfxDeviceGLES30::HandleInvalidState()
{
    bool reload = false;
    if (!GetContextHooksGLES30().handleInvalidState(&reload))
        return false;
    if (reload)
    {
        ReloadResources();
        GetContextHooksGLES30().reloaded();
    }
    InvalidateState();
    return true;
}

void GfxDeviceGLES30::FinishRendering() { GLES_CHK(glFinish()); }
void GfxDeviceGLES30::AcquireThreadOwnership() { GetContextHooksGLES30().acquire(); }
void GfxDeviceGLES30::ReleaseThreadOwnership() { GetContextHooksGLES30().release(); }

void GfxDeviceGLES30::ReloadResources()
{
    // The quad index buffer is held, not pooled: forget its name before the pool ends the rest.
    if (m_State.imm.quadIndexBuffer != nullptr)
    {
        m_State.imm.quadIndexBuffer->Disown();
        delete m_State.imm.quadIndexBuffer;
        m_State.imm.quadIndexBuffer = nullptr;
    }
    // The dynamic buffer hands its buffers back first, so the pool forgets their names with the rest.
    if (m_State.dynamicVBO)
        m_State.dynamicVBO->Recreate();
    GetBufferManagerGLES30().InvalidateAll();
    RecreateAllVBOs();
    CommonReloadResources(7);
    ClearFixedFunctionProgramsGLES30();
    if (m_State.fboManager != nullptr)
        m_State.fboManager->InvalidateObjects();
    InvalidateState();
}

// ---------------------------------------------------------------------------------------------
// Immediate mode

void GfxDeviceGLES30::ImmediateBegin(GfxPrimitiveType type)
{
    m_State.imm.mode = type;
    m_State.imm.vertices.clear();
}

void GfxDeviceGLES30::ImmediateVertex(float x, float y, float z)
{
    ImmediateModeGLES30& imm = m_State.imm;
    const size_t count = imm.vertices.size();
    if (count >= 2044 && count % (imm.mode == kPrimitiveTriangles ? 3 : 4) == 0)
    {
        const GfxPrimitiveType mode = imm.mode;
        ImmediateEnd();
        ImmediateBegin(mode);
    }
    imm.current.position[0] = x;
    imm.current.position[1] = y;
    imm.current.position[2] = z;
    imm.vertices.push_back(imm.current);
}

void GfxDeviceGLES30::ImmediateNormal(float x, float y, float z)
{
    float* n = m_State.imm.current.normal;
    n[0] = x;
    n[1] = y;
    n[2] = z;
}

void GfxDeviceGLES30::ImmediateColor(float r, float g, float b, float a)
{
    const float c[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        m_State.imm.current.color[i] = c[i] < 0 ? 0 : (c[i] > 1 ? 255 : uint8_t(c[i] * 255.0f));
}

void GfxDeviceGLES30::ImmediateTexCoordAll(float x, float y, float z)
{
    const int count = std::clamp(gGraphicsCaps.maxTexCoords, 0, 32);
    for (int i = 0; i < count; ++i)
    {
        float* t = m_State.imm.current.texCoords[i];
        t[0] = x;
        t[1] = y;
        t[2] = z;
    }
}

void GfxDeviceGLES30::ImmediateTexCoord(int unit, float x, float y, float z)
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

void GfxDeviceGLES30::ImmediateEnd()
{
    ImmediateModeGLES30& imm = m_State.imm;
    const int n = int(imm.vertices.size());
    if (n == 0)
        return;
    const size_t bytes = size_t(n) * sizeof(ImmediateVertexGLES30);
    DataBufferGLES30* vertexBuffer = nullptr;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(imm.vertices.data());
    if (bytes >= kImmediateClientMemoryLimitGLES30)
    {
        vertexBuffer = GetBufferManagerGLES30().AcquireBuffer(bytes, DataBufferGLES30::kBufferDynamicVertex);
        vertexBuffer->Upload(0, bytes, imm.vertices.data());
        base = nullptr;
    }
    if (imm.mode == kPrimitiveQuads && imm.quadIndexBuffer == nullptr)
    {
        std::vector<uint16_t> table(size_t(kImmediateQuadCountGLES30) * 6);
        FillQuadIndicesGLES30(table.data(), kImmediateQuadCountGLES30);
        imm.quadIndexBuffer =
            GetBufferManagerGLES30().AcquireBuffer(kImmediateQuadIndexBytesGLES30, DataBufferGLES30::kBufferStaticIndex);
        imm.quadIndexBuffer->RecreateWithData(kImmediateQuadIndexBytesGLES30, table.data());
    }

    VertexArrayInfoGLES30 input;
    const unsigned name = vertexBuffer ? vertexBuffer->GetBuffer() : 0;
    const uint16_t stride = uint16_t(sizeof(ImmediateVertexGLES30));
    auto setAttribute = [&](int attribute, size_t offset, uint8_t format, uint8_t components) {
        input.enabledArrays |= 1u << attribute;
        input.buffers[attribute] = name;
        input.pointers[attribute] = base + offset;
        input.formats[attribute] = format;
        input.components[attribute] = components;
        input.strides[attribute] = stride;
    };
    setAttribute(0, offsetof(ImmediateVertexGLES30, position), kChannelFormatFloat, 3);
    setAttribute(1, offsetof(ImmediateVertexGLES30, color), kChannelFormatColor, 4);
    setAttribute(2, offsetof(ImmediateVertexGLES30, normal), kChannelFormatFloat, 3);
    for (int k = 0; k < 8 && 3 + k < gGraphicsCaps.gles.maxAttributes; ++k)
        setAttribute(3 + k, offsetof(ImmediateVertexGLES30, texCoords) + 12 * size_t(k), kChannelFormatFloat, 3);

    m_State.vertexColorPresent = true;
    gles::SetDrawCallTopology(m_State, imm.mode);
    BeforeDrawCall(true);
    SetupDefaultVertexArrayStateGLES30(input);
    switch (imm.mode)
    {
    case kPrimitiveTriangles:
        GLES_CHK(glDrawArrays(GL_TRIANGLES, 0, n));
        m_Stats.AddDrawCall(n / 3, n);
        break;
    case kPrimitiveTriangleStripDeprecated:
        GLES_CHK(glDrawArrays(GL_TRIANGLE_STRIP, 0, n));
        m_Stats.AddDrawCall(n - 2, n);
        break;
    case kPrimitiveQuads:
        GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, imm.quadIndexBuffer->GetBuffer()));
        GLES_CHK(glDrawElements(GL_TRIANGLES, 6 * (n / 4), GL_UNSIGNED_SHORT, nullptr));
        GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
        m_Stats.AddDrawCall(2 * (n / 4), n);
        imm.quadIndexBuffer->RecordRender();
        break;
    case kPrimitiveLines:
        GLES_CHK(glDrawArrays(GL_LINES, 0, n));
        m_Stats.AddDrawCall(n / 2, n);
        break;
    default:
        break;
    }
    if (vertexBuffer != nullptr)
    {
        vertexBuffer->RecordRender();
        vertexBuffer->Release();
    }
    imm.vertices.clear();
}
