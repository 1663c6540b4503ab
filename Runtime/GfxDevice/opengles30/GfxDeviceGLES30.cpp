// The OpenGL ES 3.0 device: what differs from 2.0 (what both do alike is in
// opengles/GfxDeviceGLESImpl.h).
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
#include "Runtime/GfxDevice/opengles/BufferOffsetGLES.h"
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESImpl.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/QuadIndicesGLES.h"
#include "Runtime/GfxDevice/opengles20/ContextHooksGLES20.h"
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
// Indexed by TextureDimension. Entries of 0 and -1 are no GL targets; SetTexture binds only for
// values above 0.
const GLint kGLES30TextureDimensionTable[] = {0, -1, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, 0};

// Null without a device or when another renderer runs, which turns the free functions below into
// no-ops. The renderer check is what makes the static_cast valid.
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

// Gives the buffer back to the pool. Clearing the pointer makes a second call harmless and lets
// ImmediateEnd build the table again when quads are next drawn.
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
    // Another state object may have registered itself since, and its registration must survive
    // this destructor.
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
    // A null activeFBO by itself stands for the default framebuffer. This flag says that the real
    // binding is not known, so BeginFrame binds again instead of relying on the null.
    activeFBOUnknown = true;
    InvalidateVertexInputCacheGLES30();
}

// ---------------------------------------------------------------------------------------------
// Creation

GfxDeviceGLES30::GfxDeviceGLES30() : GfxDeviceGLES(&GetContextHooksGLES30)
{
    printf_console("Creating OpenGL ES 3.0 graphics device\n");
    InitializeDevice(kGfxRendererOpenGLES30);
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
    // Returns the index buffer to the pool, which outlives the device. The destructor of imm runs
    // later and finds a null pointer.
    m_State.imm.ReleaseIndexBuffer();
    delete m_State.fboManager;
    m_State.fboManager = nullptr;
    OnDelete();
}

// Creates the manager on first use. Code that must not create one, such as the destructor and
// ReloadResources, reads m_State.fboManager directly.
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
    // Needs the context made above, and must finish before the constructor runs, since device code
    // reads gGraphicsCaps.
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

void ActivateTextureUnitGLES3(int unit)
{
    if (GfxDeviceGLES30* device = RealDeviceGLES30())
        device->ActivateTextureUnit(unit);
}

void BindTextureForEditingGLES3(TextureID texture, TextureDimension dim)
{
    if (GfxDeviceGLES30* device = RealDeviceGLES30())
        device->BindTextureForEditing(texture, dim);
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
    // Clears the shadow first, because the steps below write into m_State again and their values
    // would otherwise be lost.
    m_State.Invalidate();
    m_State.constantBuffers.ForgetBindings();
    gles::ApplyFrontFace(m_State);
    m_State.transform.dirtyFlags = 7;
    ResetDepthState(false);
    gles::InvalidateBuiltins(m_BuiltinParamValues);
}

bool GfxDeviceGLES30::ActiveFBOHasNoColor() const
{
    // With no framebuffer object recorded the answer is false, so colour writes stay enabled for
    // the default framebuffer.
    return m_State.activeFBO != nullptr && m_State.activeFBO->GetAttachments().colorCount == 0;
}

void GfxDeviceGLES30::Clear(uint32_t clearFlags, const float* color, float depth, int stencil)
{
    // Drops the colour bit and keeps the others: flags 7 become 6.
    if (ActiveFBOHasNoColor())
        clearFlags &= ~1u;
    // Stencil reference -1, as after invalidation: no request matches it, so the next one reaches GL.
    ClearBuffers(clearFlags, color, depth, stencil, -1);
}

void GfxDeviceGLES30::ApplyBlendState(const DeviceBlendState* state, float alphaRef)
{
    // Recorded even when null; a null state then leaves GL as it is.
    m_State.applied.blend = state;
    if (state == nullptr)
        return;
    const GfxBlendState& desc = state->sourceState;
    // The mask depends on the bound framebuffer as well as on the state: without colour
    // attachments it is 0 whatever the state asks for.
    gles::ApplyColorMask(m_State, ActiveFBOHasNoColor() ? 0 : desc.renderTargetWriteMask);
    // Source times one plus destination times zero is the source itself. Colour and alpha must
    // both match: One/Zero for colour with One/One for alpha keeps blending on.
    const bool blendOff = desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero &&
                          desc.srcBlendAlpha == kBlendOne && desc.dstBlendAlpha == kBlendZero;
    const int factors[4] = {int(gles::TableAt(gles::kBlendModes, desc.srcBlend, GLenum(GL_ONE))),
                            int(gles::TableAt(gles::kBlendModes, desc.dstBlend, GLenum(GL_ZERO))),
                            int(gles::TableAt(gles::kBlendModes, desc.srcBlendAlpha, GLenum(GL_ONE))),
                            int(gles::TableAt(gles::kBlendModes, desc.dstBlendAlpha, GLenum(GL_ZERO)))};
    const int equations[2] = {int(gles::TableAt(gles::kBlendEquations, desc.blendOp, GLenum(GL_FUNC_ADD))),
                              int(gles::TableAt(gles::kBlendEquations, desc.blendOpAlpha, GLenum(GL_FUNC_ADD)))};
    gles::ApplyBlend(m_State, blendOff, factors, equations, true);
    gles::ApplyAlphaTest(m_State, desc.alphaTest, gles::TableAt(gles::kCmpFuncs, desc.alphaTest, unsigned(GL_ALWAYS)),
                         alphaRef);
}

void GfxDeviceGLES30::SetRasterState(const DeviceRasterState* state)
{
    gles::ApplyRasterState(m_State, state, false);
}

// ---------------------------------------------------------------------------------------------
// Transforms and lights

void GfxDeviceGLES30::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State.transform.projectionMatrix = matrix;
    // The matrix is kept twice, and both copies must change together: BeforeDrawCall passes
    // m_State and m_BuiltinParamValues to the same upload.
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, matrix);
}

void GfxDeviceGLES30::SetViewport(int x, int y, int width, int height)
{
    StoreViewport(x, y, width, height);
    GLES_CHK(glViewport(x, y, width, height));
}

void GfxDeviceGLES30::SetScissorRect(int x, int y, int width, int height)
{
    StoreScissorRect(x, y, width, height);
    GLES_CHK(glScissor(x, y, width, height));
}

// ---------------------------------------------------------------------------------------------
// Textures


void GfxDeviceGLES30::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dim, float bias)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
        return;
    const GLuint name = GLuint(TextureIdMap::QueryNativeTexture(texture));
    // An unknown texture or dimension leaves the unit's earlier binding in place; it does not
    // unbind.
    if (dim == kTexDimNone || name == 0)
        return;
    TextureUnitStateGLES& record = m_State.textures[unit];
    // Only records below textureCount are valid. Beyond it a matching name proves nothing, so the
    // bind still goes to GL.
    if (unit < m_State.textureCount && record.texture == name)
        return;
    ActivateTextureUnit(unit);
    const GLint target = gles::TableAt(kGLES30TextureDimensionTable, int(dim), GLint(0));
    if (target > 0)
        GLES_CHK(glBindTexture(GLenum(target), name));
    NoteBoundTexture(unit, name, dim);
    // Infinity is the caller's way to say that the stored bias stays unchanged.
    if (bias != std::numeric_limits<float>::infinity())
        record.mipBias = bias;
}

void GfxDeviceGLES30::SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TexEnvData* texEnvData,
                                                   const Vector4f* colors)
{
    gles::ApplyTextureCombiners(m_State, combiners, texEnvData, colors);
    // Leaves unit 0 active, whichever units the combiners touched.
    ActivateTextureUnitGLES3(0);
}

void GfxDeviceGLES30::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                       bool hasMipMap, int)
{
    ApplyTextureParams(texture, dim, gles::TableAt(kGLES30TextureDimensionTable, int(dim), GLint(0)), filter, wrap,
                       anisoLevel, hasMipMap);
}

void GfxDeviceGLES30::DeleteTexture(TextureID texture)
{
    GLuint name = GLuint(TextureIdMap::QueryNativeTexture(texture));
    if (name == 0)
        return;
    // The tracker's key is the engine's texture id, not the GL name, so this works independently
    // of the name deleted next.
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
        // GL may hand the deleted name to a new texture. If a record still held it, SetTexture
        // would take the new texture for the one already bound and skip the bind. The loop stays
        // within both the device's unit count and the size of the record array.
        if (m_State.textures[i].texture == name)
            gles::Invalidate(m_State.textures[i]);
    }
    TextureIdMap::RemoveTexture(texture);
}

// ---------------------------------------------------------------------------------------------
// Programs and buffers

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

// ---------------------------------------------------------------------------------------------
// Frames and context

void GfxDeviceGLES30::BeginFrame()
{
    m_InsideFrame = true;
    if (!gGraphicsCaps.clearAfterDiscard)
        return;
    // The clear below is meant for the default framebuffer, so it is bound unless the shadow is
    // sure that it already is.
    if (m_State.activeFBO != nullptr || m_State.activeFBOUnknown)
    {
        BindDefaultFramebufferGLES30();
        m_State.activeFBO = nullptr;
        m_State.activeFBOUnknown = false;
    }
    // glClear obeys the scissor test, which would leave the rest of the surface uncleared. The
    // shadow keeps its value 1, and the test is switched on again afterwards.
    if (m_State.scissor == 1)
        GLES_CHK(glDisable(GL_SCISSOR_TEST));
    GLES_CHK(glViewport(0, 0, 4096, 4096));
    GLES_CHK(glClearColor(0, 0, 0, 1));
    GLES_CHK(glClearStencil(0));
    GLES_CHK(glClearDepthf(1.0f));
    GLES_CHK(glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    // The direct glViewport call above bypassed the shadow, so it still holds the caller's
    // rectangle.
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
        // Depth is not needed after the frame, so GL may drop it rather than store it. The enum
        // depends on the target: framebuffer 0 takes GL_DEPTH, while a default object with its own
        // GL name takes GL_DEPTH_ATTACHMENT; the wrong one is a GL error.
        const GLenum attachment = view != nullptr && view->GetName() != 0 ? GL_DEPTH_ATTACHMENT : GL_DEPTH;
        GLES_CHK(glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &attachment));
    }
    // Comes after the frame's draws have stamped their buffers. Without this call per frame,
    // released buffers would stay pending and idle ones would never be deleted.
    GetBufferManagerGLES30().AdvanceFrame();
    m_InsideFrame = false;
}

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
    // Precedes the rebuilding of the VBOs: until the lists are emptied, AcquireBuffer could hand
    // out a buffer whose name died with the old context.
    GetBufferManagerGLES30().InvalidateAll();
    RecreateAllVBOs();
    CommonReloadResources(7);
    ClearFixedFunctionProgramsGLES30();
    // Tests the pointer instead of calling GetFBOManager, which would create a manager just to
    // invalidate it.
    if (m_State.fboManager != nullptr)
        m_State.fboManager->InvalidateObjects();
    // Comes last, so that whatever the steps above bound or set is forgotten too. The quad index
    // buffer is already null here, so no dead name gets into the pool.
    InvalidateState();
}

// ---------------------------------------------------------------------------------------------
// Immediate mode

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

// Draws the collected vertices and empties the list. Small batches are read straight from
// imm.vertices; from kImmediateClientMemoryLimitGLES30 bytes up they are copied into a pooled
// buffer that is handed back after the draw. An empty list returns before any GL call.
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
        // With a buffer bound, attribute pointers are offsets into it; a null base makes
        // AtOffsetGLES yield just those.
        base = nullptr;
    }
    // Built once and kept for later calls. The byte constant must match the table's size, as that
    // many bytes are read from it. RecreateWithData also resets the size of a recycled buffer that
    // was larger than asked for.
    if (imm.mode == kPrimitiveQuads && imm.quadIndexBuffer == nullptr)
    {
        std::vector<uint16_t> table(size_t(kImmediateQuadCountGLES30) * 6);
        gles::FillQuadIndices(table.data(), kImmediateQuadCountGLES30);
        imm.quadIndexBuffer =
            GetBufferManagerGLES30().AcquireBuffer(kImmediateQuadIndexBytesGLES30, DataBufferGLES30::kBufferStaticIndex);
        imm.quadIndexBuffer->RecreateWithData(kImmediateQuadIndexBytesGLES30, table.data());
    }

    VertexArrayInfoGLES30 input;
    const unsigned name = vertexBuffer ? vertexBuffer->GetBuffer() : 0;
    const uint16_t stride = uint16_t(sizeof(ImmediateVertexGLES30));
    // All attributes come from one interleaved struct and share its stride; only slot, offset and
    // format differ. Name 0 marks client memory.
    auto setAttribute = [&](int attribute, size_t offset, uint8_t format, uint8_t components) {
        input.enabledArrays |= 1u << attribute;
        input.buffers[attribute] = name;
        input.pointers[attribute] = AtOffsetGLES(base, offset);
        input.formats[attribute] = format;
        input.components[attribute] = components;
        input.strides[attribute] = stride;
    };
    setAttribute(0, offsetof(ImmediateVertexGLES30, position), kChannelFormatFloat, 3);
    setAttribute(1, offsetof(ImmediateVertexGLES30, color), kChannelFormatColor, 4);
    setAttribute(2, offsetof(ImmediateVertexGLES30, normal), kChannelFormatFloat, 3);
    // Each coordinate set is three floats, 12 bytes, so set 2 starts 24 bytes into texCoords. A
    // limit of 11 attributes allows all eight sets in slots 3 to 10; a limit of 8 stops after slot
    // 7.
    for (int k = 0; k < 8 && 3 + k < gGraphicsCaps.gles.maxAttributes; ++k)
        setAttribute(3 + k, offsetof(ImmediateVertexGLES30, texCoords) + 12 * size_t(k), kChannelFormatFloat, 3);

    // Vertex colour and topology must be in m_State before BeforeDrawCall, which prepares the
    // program from that state.
    m_State.vertexColorPresent = true;
    gles::SetDrawCallTopology(m_State, imm.mode);
    BeforeDrawCall(true);
    SetupDefaultVertexArrayStateGLES30(input);
    switch (imm.mode)
    {
    case kPrimitiveTriangles:
        GLES_CHK(glDrawArrays(GL_TRIANGLES, 0, n));
        // Integer division matches GL, which ignores an incomplete last primitive: 10 vertices
        // count as 3 triangles.
        m_Stats.AddDrawCall(n / 3, n);
        break;
    case kPrimitiveTriangleStripDeprecated:
        GLES_CHK(glDrawArrays(GL_TRIANGLE_STRIP, 0, n));
        m_Stats.AddDrawCall(n - 2, n);
        break;
    case kPrimitiveQuads:
        // Bound only now, after the vertex array set-up and any upload, since both can change the
        // element binding. Ten vertices give 2 quads, 12 indices and 4 triangles; the two left
        // over are not drawn.
        GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, imm.quadIndexBuffer->GetBuffer()));
        GLES_CHK(glDrawElements(GL_TRIANGLES, 6 * (n / 4), GL_UNSIGNED_SHORT, nullptr));
        // While an element buffer stays bound, GL takes index pointers as offsets, which would
        // break later draws with indices in client memory.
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
        // The stamp must precede Release: it sends the buffer to the pending list. Otherwise the
        // next AcquireBuffer could return it and overwrite vertices the GPU has yet to read.
        vertexBuffer->RecordRender();
        vertexBuffer->Release();
    }
    // Only after the draw, because small batches are read directly from this memory.
    imm.vertices.clear();
}

// Emits the shared base class's member functions for this state type here, where the template
// bodies from GfxDeviceGLESImpl.h are visible; other translation units can then link to them.
template class GfxDeviceGLES<DeviceStateGLES30>;
