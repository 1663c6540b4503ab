/*
 * Implements the OpenGL ES 2.0 device on top of the shared GfxDeviceGLES code: creation, state
 * changes, render targets, immediate drawing and recovery after a lost context. State setters work
 * through m_State, which shadows what GL was last told, while render target work is handed to the
 * GLES2 surface functions. Code that changes GL behind the shadow has to invalidate it, or a later
 * call may be skipped as redundant. CreateGLES20GfxDevice fixes the start-up order: context,
 * capabilities, program creator, then the device itself.
 */
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include "External/lumaform/Library/Program.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/BufferOffsetGLES.h"
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESImpl.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/QuadIndicesGLES.h"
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
// Indexed by TextureDimension and read by SetTextureParams; only the 2D and cube slots hold a GL
// target.
const GLint kGLES20TextureDimensionTable[] = {0, -1, GL_TEXTURE_2D, -1, GL_TEXTURE_CUBE_MAP, 0};

enum
{
    kBuiltinFFColor = 82,
};

PresentContextCallbackGLES s_PresentCallback = nullptr;

// Null when another renderer is active. The renderer check is what makes the static_cast valid,
// and it turns the free functions below into no-ops for other devices.
GfxDeviceGLES20* RealDeviceGLES20()
{
    GfxDevice& device = GetRealGfxDevice();
    return device.GetRenderer() == kGfxRendererOpenGLES20 ? static_cast<GfxDeviceGLES20*>(&device) : nullptr;
}
} // namespace

ImmediateModeGLES20::ImmediateModeGLES20()
{
    // Six indices per quad let quads be drawn as two triangles each, since OpenGL ES has no quad
    // primitive.
    quadIndices = new uint16_t[kImmediateQuadCount * 6];
    gles::FillQuadIndices(quadIndices, kImmediateQuadCount);
}

ImmediateModeGLES20::~ImmediateModeGLES20()
{
    delete[] quadIndices;
}

DeviceStateGLES20::DeviceStateGLES20()
{
    // Publishes this state as the current one for code that reaches it through the global pointer.
    g_DeviceStateGLES = this;
}

DeviceStateGLES20::~DeviceStateGLES20()
{
    // Deletes a GL name, so the context must still be current when the state is destroyed.
    if (imm.indexBuffer != 0)
        glDeleteBuffers(1, &imm.indexBuffer);
    // Cleared only if it still points here, so that destroying an old state does not unhook a
    // newer one.
    if (g_DeviceStateGLES == this)
        g_DeviceStateGLES = nullptr;
}

// Besides the shadow, this drops immediate vertices not yet drawn and the cached vertex inputs.
void DeviceStateGLES20::Invalidate()
{
    InvalidateShadow();
    imm.vertices.clear();
    InvalidateVertexInputCacheGLES20();
}

// The base class receives the getter rather than the hooks themselves.
GfxDeviceGLES20::GfxDeviceGLES20() : GfxDeviceGLES(&GetContextHooksGLES20)
{
    printf_console("Creating OpenGLES2.0 graphics device\n");
    InitializeDevice(kGfxRendererOpenGLES20);
    m_State.sharedFBO = m_State.helperFBO = 0;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    InitBackBufferGLES2(&color, &depth);
    m_BackBufferColor = RenderSurfaceHandle(color);
    m_BackBufferDepth = RenderSurfaceHandle(depth);
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    // The state holds dynamicVBO as a raw pointer and does not free it, so the device does so here
    // before OnDelete.
    delete m_State.dynamicVBO;
    m_State.dynamicVBO = nullptr;
    OnDelete();
}


// Makes the device forget what it believes GL holds, so later state calls are issued again. The
// shadow is invalidated first; the front face and depth state are then set anew on top of it.
void GfxDeviceGLES20::InvalidateState()
{
    gles::InvalidateFog(m_FogParams);
    m_State.Invalidate();
    gles::ApplyFrontFace(m_State);
    // Sets all three low bits, among them bit 4, which SetProjectionMatrix uses for a changed
    // projection.
    m_State.transform.dirtyFlags = 7;
    if (IsGfxDevice())
        gles2::PrepareDrawIntoActiveFBO();
    ResetDepthState(false);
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
    // Bit 1 is the colour clear. Without a colour target it is dropped and the rest still runs:
    // flags 7 become 6.
    if ((clearFlags & 1) && !IsActiveRenderTargetWithColorGLES2())
        clearFlags &= ~1u;
    ClearBuffers(clearFlags, color, depth, stencil, 0);
}

void GfxDeviceGLES20::ClearKeepingDrawStates(uint32_t clearFlags, const float* color, float depth, int stencil)
{
    // Copied before Clear, which changes these shadow fields. A null pointer means no such state
    // was applied, so there is nothing to put back.
    const DeviceBlendState* blend = m_State.applied.blend;
    const float alphaRef = m_State.applied.alphaRef;
    const DeviceDepthState* depthState = m_State.applied.depth;
    const DeviceStencilState* stencilState = m_State.currentStencilState;
    const int stencilRef = m_State.stencilRef;
    Clear(clearFlags, color, depth, stencil);
    if (blend != nullptr)
        ApplyBlendState(blend, alphaRef);
    if (depthState != nullptr)
        SetDepthState(depthState);
    if (stencilState != nullptr)
        SetStencilState(stencilState, stencilRef);
}

void GfxDeviceGLES20::ApplyBlendState(const DeviceBlendState* state, float alphaRef)
{
    // Recorded even when null, so a null state just forgets the applied one and leaves GL as it
    // is.
    m_State.applied.blend = state;
    if (state == nullptr)
        return;
    const GfxBlendState& desc = state->sourceState;
    GLenum src = gles::TableAt(gles::kBlendModes, desc.srcBlend, GLenum(GL_ONE));
    GLenum dst = gles::TableAt(gles::kBlendModes, desc.dstBlend, GLenum(GL_ZERO));
    GLenum srcA = gles::TableAt(gles::kBlendModes, desc.srcBlendAlpha, GLenum(GL_ONE));
    GLenum dstA = gles::TableAt(gles::kBlendModes, desc.dstBlendAlpha, GLenum(GL_ZERO));
    GLenum op = gles::TableAt(gles::kBlendEquations, desc.blendOp, GLenum(GL_FUNC_ADD));
    GLenum opA = gles::TableAt(gles::kBlendEquations, desc.blendOpAlpha, GLenum(GL_FUNC_ADD));
    int mask = desc.renderTargetWriteMask;
    // ONE/ZERO for both colour and alpha writes the source unchanged, so blending can be off.
    bool blendOff = desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero && desc.srcBlendAlpha == kBlendOne &&
                    desc.dstBlendAlpha == kBlendZero;

    if (IsActiveRenderTargetWithColorGLES2())
    {
        // Emulates a zero write mask: all channels are enabled, but the blend becomes source * 0 +
        // destination * 1, which leaves the target as it was. blendOff must be false here, or the
        // source would be written.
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
            // A partial mask combined with blending, for example 7, is widened to all four
            // channels on a multisampled target.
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
    // The last argument of ApplyBlend is false only when an equation is min or max and the device
    // lacks hasBlendMinMax.
    const bool minMax = op == GL_MIN_EXT || op == GL_MAX_EXT || opA == GL_MIN_EXT || opA == GL_MAX_EXT;
    gles::ApplyBlend(m_State, blendOff, factors, equations, !minMax || gGraphicsCaps.hasBlendMinMax);

    int alphaTest = desc.alphaTest;
    // On these GPUs a "greater" test with a reference of at most 0.01 is turned off: 0.005
    // disables it, 0.5 keeps it.
    if (alphaTest == kFuncGreater && alphaRef <= 0.01f && (gGraphicsCaps.gles.isPVR || gGraphicsCaps.gles.isAdreno))
        alphaTest = kFuncDisabled;
    gles::ApplyAlphaTest(m_State, alphaTest, gles::TableAt(gles::kCmpFuncs, alphaTest, unsigned(GL_ALWAYS)), alphaRef);
}

void GfxDeviceGLES20::SetRasterState(const DeviceRasterState* state)
{
    gles::ApplyRasterState(m_State, state, true);
}

void GfxDeviceGLES20::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // The matrix is kept in two places, the transform state and the built-in shader values; both
    // must change together.
    m_State.transform.projectionMatrix = matrix;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, matrix);
    m_State.transform.dirtyFlags |= 4;
}

void GfxDeviceGLES20::SetViewport(int x, int y, int width, int height)
{
    // The rectangle is stored in the device and also passed to the active framebuffer's own
    // record.
    StoreViewport(x, y, width, height);
    gles2::SetActiveFBOViewport(x, y, width, height);
}

void GfxDeviceGLES20::SetScissorRect(int x, int y, int width, int height)
{
    StoreScissorRect(x, y, width, height);
    gles2::SetActiveFBOScissor(x, y, width, height);
}


void GfxDeviceGLES20::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dim, float)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
        return;
    const GLuint name = GLuint(TextureIdMap::QueryNativeTexture(texture));
    // Comes before the early return, so the unit becomes active even when the texture is already
    // bound to it.
    ActivateTextureUnit(unit);
    TextureUnitStateGLES& record = m_State.textures[unit];
    // Records at or above textureCount do not count as known, so there the bind is made even if
    // the names match.
    if (unit < m_State.textureCount && record.texture == name)
        return;
    if (dim == kTexDimCube)
        GLES_CHK(glBindTexture(GL_TEXTURE_CUBE_MAP, name));
    else if (dim == kTexDim2D)
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, name));
    NoteBoundTexture(unit, name, dim);
}

void GfxDeviceGLES20::SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TexEnvData* texEnvData,
                                                   const Vector4f* colors)
{
    gles::ApplyTextureCombiners(m_State, combiners, texEnvData, colors);
    // Leaves unit 0 active, in GL and in the shadow alike.
    if (m_State.activeTextureUnit != 0)
    {
        GLES_CHK(glActiveTexture(GL_TEXTURE0));
        m_State.activeTextureUnit = 0;
    }
}

void GfxDeviceGLES20::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                       bool hasMipMap, int)
{
    ApplyTextureParams(texture, dim, gles::TableAt(kGLES20TextureDimensionTable, int(dim), GLint(0)), filter, wrap,
                       anisoLevel, hasMipMap);
    // Unit 0 is set to an empty texture through the regular SetTexture, so the shadow record
    // follows the binding.
    GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, TextureID(), kTexDim2D, std::numeric_limits<float>::infinity());
}

VBO* GfxDeviceGLES20::CreateVBO()
{
    VBO* vbo = new GLES2VBO();
    OnCreateVBO(vbo);
    return vbo;
}

void GfxDeviceGLES20::EnsureSharedFBOs()
{
    // Both names are created together, so testing sharedFBO is enough. ReloadResources zeroes
    // them, and the next call here makes new ones.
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
    // Read before the call, because the handle is passed by reference and may be changed by it.
    const bool valid = surface.IsValid();
    DestroyRenderSurfaceGLES2(surface);
    if (valid)
        InvalidateState();
}

void GfxDeviceGLES20::SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                                       int mipLevel, CubemapFace face)
{
    EnsureSharedFBOs();
    // ApplyBlendState derives the colour mask and workarounds from the bound target, so a blend
    // state applied for the old target cannot count as applied for the new one.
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

bool GfxDeviceGLES20::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    gles2::PrepareDrawIntoActiveFBO();
    // A multisampled framebuffer cannot be read: read its resolved copy.
    GLint previous = 0;
    // Asked after the active framebuffer is prepared, so the teardown is given the binding that
    // was in force before the resolve set-up.
    GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous));
    RenderSurfaceBase* resolved = ResolveMSAAForReadback_Setup();
    // Four bytes are written per pixel, so rgba32 needs at least width * height * 4 bytes: 64 by
    // 64 takes 16384.
    GLES_CHK(glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32));
    ResolveMSAAForReadback_Teardown(previous, resolved);
    return true;
}

// Rebuilds what lived in a lost context. InvalidateState comes last, so the shadow is reset after
// the reload work that touches GL.
void GfxDeviceGLES20::ReloadResources()
{
    MarkAllVBOsLost();
    if (m_State.dynamicVBO)
        m_State.dynamicVBO->Recreate();
    CommonReloadResources(7);
    ClearFixedFunctionPrograms();
    gles2::ClearFBMapping();
    // The old names went with the old context, so they are zeroed and not deleted; in the new
    // context the same numbers could belong to other objects.
    m_State.sharedFBO = m_State.helperFBO = 0;
    if (m_State.imm.indexBuffer != 0)
        m_State.imm.indexBuffer = 0;
    InvalidateState();
}

int GfxDeviceGLES20::GetDefaultRTFormat() const
{
    // The range check must come before the lookup, as the format indexes the capability array. An
    // unknown or unsupported format gives 0.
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

void GfxDeviceGLES20::InitFramebufferDepthFormat()
{
    GLint bits = 0;
    GLES_CHK(glGetIntegerv(GL_DEPTH_BITS, &bits));
    // No depth buffer gives 0, 16 bits give 1 and any other depth, such as 24, gives 2.
    m_FramebufferDepthFormat = bits == 0 ? 0 : (bits == 16 ? 1 : 2);
}

// Immediate mode.

void GfxDeviceGLES20::ImmediateTexCoordAll(float x, float y, float z)
{
    for (int i = 0; i < 8; ++i)
        ImmediateTexCoord(i, x, y, z);
}

// Draws the collected vertices as one batch and empties the list. They are copied to a shared
// buffer, the attributes are pointed at it, and BeforeDrawCall picks the program and uploads its
// values before the draw.
void GfxDeviceGLES20::ImmediateEnd()
{
    ImmediateModeGLES20& imm = m_State.imm;
    const int n = int(imm.vertices.size());
    if (n == 0)
        return;
    // The attribute pointers below are set directly, not through the cache, so it is invalidated
    // here and again after the draw.
    InvalidateVertexInputCacheGLES20();
    const size_t bytes = size_t(n) * sizeof(ImmediateVertexGLES20);
    void* dest = LockSharedBufferGLES20(GL_ARRAY_BUFFER, bytes, false);
    if (dest == nullptr)
    {
        // The batch is dropped when no memory is available, so its vertices do not join the next
        // one.
        imm.vertices.clear();
        return;
    }
    std::memcpy(dest, imm.vertices.data(), bytes);
    const GLuint buffer = UnlockSharedBufferGLES20(0, false);
    // The index buffer is made at the first quad batch and reused; a reload zeroes its name, which
    // brings the upload back here.
    if (imm.mode == kPrimitiveQuads && imm.indexBuffer == 0)
    {
        GLES_CHK(glGenBuffers(1, &imm.indexBuffer));
        GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, imm.indexBuffer));
        GLES_CHK(glBufferData(GL_ELEMENT_ARRAY_BUFFER, kImmediateQuadIndexBufferBytes, imm.quadIndices, GL_STATIC_DRAW));
    }
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, buffer));
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, imm.mode == kPrimitiveQuads ? imm.indexBuffer : 0));
    // With buffer 0 the attributes read straight from client memory at dest. Otherwise the base is
    // null and the pointers act as offsets into the bound buffer.
    const uint8_t* base = buffer == 0 ? static_cast<const uint8_t*>(dest) : nullptr;
    const GLsizei stride = sizeof(ImmediateVertexGLES20);
    GLES_CHK(glEnableVertexAttribArray(0));
    GLES_CHK(glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, base));
    GLES_CHK(glEnableVertexAttribArray(2));
    // Offsets follow ImmediateVertexGLES20: position at 0, normal at 12, colour at 24, texture
    // coordinates from 28 in steps of 12. Changing the struct means changing these numbers.
    GLES_CHK(glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, AtOffsetGLES(base, 12)));
    GLES_CHK(glEnableVertexAttribArray(1));
    GLES_CHK(glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, AtOffsetGLES(base, 24)));
    const int units = std::min(gGraphicsCaps.maxTexUnits, 8);
    for (int i = 0; i < units; ++i)
    {
        // Texture coordinates start at attribute 3. With 8 attributes and 8 texture units, sets 0
        // to 4 fit and the rest are left out.
        if (3 + i < gGraphicsCaps.gles.maxAttributes)
        {
            GLES_CHK(glEnableVertexAttribArray(3 + i));
            GLES_CHK(glVertexAttribPointer(3 + i, 3, GL_FLOAT, GL_FALSE, stride, AtOffsetGLES(base, 28 + 12 * i)));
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
        // Whole quads only: 10 vertices give 2 quads, 12 indices and 4 triangles.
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
    // Unbound so that a later client memory pointer is not taken as an offset into these buffers.
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    InvalidateVertexInputCacheGLES20();
    imm.vertices.clear();
}

// Creation.

GfxDevice* CreateGLES20GfxDevice()
{
    // The context comes first because the capability set-up queries GL. If it cannot be created,
    // null is returned and nothing else has been touched.
    if (!GetContextHooksGLES20().create(2))
        return nullptr;
    // Must precede the constructor, since the device code reads gGraphicsCaps.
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
    // Without a registered callback, presenting does nothing.
    if (s_PresentCallback)
        s_PresentCallback();
}

// Emits the shared device code for this state type once; the header's extern template keeps other
// sources from generating it again.
template class GfxDeviceGLES<DeviceStateGLES20>;
