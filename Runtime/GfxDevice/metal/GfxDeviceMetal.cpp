/*
 * Keeps the process-wide Metal objects and the device's frame, matrix, lighting, fog and texgen
 * state. The shell installs its hooks first; creation asks them for the Metal device and builds
 * the object that s_RealDevice points to. For a frame, metal::StartFrame copies the shell's
 * surfaces and binds them, PrepareEndFrame gives the command buffer away, and FinishedFrame stores
 * the completed frame number, which the next StartFrameRendering passes to the buffer rings. The
 * state setters record values in members or in the built-in shader parameters, where the draw code
 * picks them up.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/DrawProgramMetal.h"
#include "Runtime/GfxDevice/metal/FixedFunctionMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramsMetal.h"
#include "Runtime/GfxDevice/metal/ImmediateMetal.h"
#include "Runtime/GfxDevice/metal/VBOMetal.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
MetalShellHooks s_Hooks;
GfxDeviceMetal* s_RealDevice = nullptr;

// Makes the target a counted copy of the source. The new textures are retained before the old ones
// are released, so copying a surface onto itself, or onto one sharing a texture, cannot free that
// texture midway.
void CopySurface(RenderSurfaceMetal& to, const RenderSurfaceMetal& from)
{
    MTLRetain(from.texture);
    MTLRetain(from.secondTexture);
    MTLRelease(to.texture);
    MTLRelease(to.secondTexture);
    to = from;
}

// Returns a back buffer to an empty single-sample surface. The releases come first because the
// assignment below wipes the texture pointers.
void InitBackBufferSurface(RenderSurfaceMetal& surface, bool color)
{
    MTLRelease(surface.texture);
    MTLRelease(surface.secondTexture);
    surface = RenderSurfaceMetal();
    surface.samples = 1;
    surface.colorSurface = color;
    surface.backBuffer = true;
}
} // namespace

void SetMetalShellHooks(const MetalShellHooks* hooks)
{
    // The hooks are copied, so the caller's structure need not outlive the call.
    s_Hooks = hooks != nullptr ? *hooks : MetalShellHooks();
}

const MetalShellHooks& GetMetalShellHooks()
{
    return s_Hooks;
}

MTLClass* MTLDepthStencilDescriptorClass = nullptr;
MTLClass* MTLStencilDescriptorClass = nullptr;
MTLClass* MTLRenderPipelineDescriptorClass = nullptr;
MTLClass* MTLRenderPipelineColorAttachmentDescriptorClass = nullptr;
MTLClass* MTLRenderPassDescriptorClass = nullptr;
MTLClass* MTLRenderPassAttachmentDescriptorClass = nullptr;
MTLClass* MTLRenderPassColorAttachmentDescriptorClass = nullptr;
MTLClass* MTLRenderPassDepthAttachmentDescriptorClass = nullptr;
MTLClass* MTLRenderPassStencilAttachmentDescriptorClass = nullptr;
MTLClass* MTLSamplerDescriptorClass = nullptr;
MTLClass* MTLVertexDescriptorClass = nullptr;
MTLClass* MTLVertexAttributeDescriptorClass = nullptr;
MTLClass* MTLVertexBufferLayoutDescriptorClass = nullptr;
MTLClass* MTLTextureDescriptorClass = nullptr;

namespace metal
{
MTLDevice* g_Device = nullptr;
MTLCommandQueue* g_CommandQueue = nullptr;
MTLCommandBuffer* g_CurrentCommandBuffer = nullptr;
MTLRenderCommandEncoder* g_CurrentEncoder = nullptr;
RenderSurfaceMetal g_BackBufferColorSurface;
RenderSurfaceMetal g_BackBufferDepthSurface;
namespace buffer
{
int g_CurFrame = 0;
std::atomic<int> g_SafeFrame{0};
} // namespace buffer

void InitMetalSupport()
{
    struct Entry
    {
        const char* name;
        MTLClass** global;
    };
    static const Entry kClasses[] = {
        {"MTLDepthStencilDescriptor", &MTLDepthStencilDescriptorClass},
        {"MTLStencilDescriptor", &MTLStencilDescriptorClass},
        {"MTLRenderPipelineDescriptor", &MTLRenderPipelineDescriptorClass},
        {"MTLRenderPipelineColorAttachmentDescriptor", &MTLRenderPipelineColorAttachmentDescriptorClass},
        {"MTLRenderPassDescriptor", &MTLRenderPassDescriptorClass},
        {"MTLRenderPassAttachmentDescriptor", &MTLRenderPassAttachmentDescriptorClass},
        {"MTLRenderPassColorAttachmentDescriptor", &MTLRenderPassColorAttachmentDescriptorClass},
        {"MTLRenderPassDepthAttachmentDescriptor", &MTLRenderPassDepthAttachmentDescriptorClass},
        {"MTLRenderPassStencilAttachmentDescriptor", &MTLRenderPassStencilAttachmentDescriptorClass},
        {"MTLSamplerDescriptor", &MTLSamplerDescriptorClass},
        {"MTLVertexDescriptor", &MTLVertexDescriptorClass},
        {"MTLVertexAttributeDescriptor", &MTLVertexAttributeDescriptorClass},
        {"MTLVertexBufferLayoutDescriptor", &MTLVertexBufferLayoutDescriptorClass},
        {"MTLTextureDescriptor", &MTLTextureDescriptorClass},
    };
    // Without a bundle every class global becomes null rather than keeping an earlier value.
    MTLBundle* bundle = s_Hooks.bundle ? s_Hooks.bundle() : nullptr;
    for (const Entry& entry : kClasses)
        *entry.global = bundle != nullptr ? bundle->ClassNamed(entry.name) : nullptr;
}

void StartFrameRendering()
{
    g_CommandQueue = s_Hooks.commandQueue ? s_Hooks.commandQueue() : nullptr;
    // A buffer that is already current is kept, so StartFrame and a later BeginFrame can both come
    // through here within one frame.
    if (g_CurrentCommandBuffer == nullptr && g_CommandQueue != nullptr)
        g_CurrentCommandBuffer = g_CommandQueue->CommandBuffer();
}

void RenewCommandBuffer()
{
    MTLRelease(g_CurrentCommandBuffer);
    g_CurrentCommandBuffer = g_CommandQueue != nullptr ? g_CommandQueue->CommandBuffer() : nullptr;
}

void SetAsDefaultFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (color != nullptr)
        CopySurface(g_BackBufferColorSurface, *static_cast<RenderSurfaceMetal*>(color));
    if (depth != nullptr)
        CopySurface(g_BackBufferDepthSurface, *static_cast<RenderSurfaceMetal*>(depth));
}

void StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t frameNumber)
{
    StartFrameRendering();
    SetAsDefaultFBO(color, depth);
    // Set after SetAsDefaultFBO, whose copy replaces the whole surface, loadState included.
    g_BackBufferColorSurface.loadState = 2;
    g_BackBufferDepthSurface.loadState = 2;
    // With no device the surfaces are still stored but not bound, and the constructor of a later
    // device resets both.
    if (s_RealDevice == nullptr)
        return;
    RenderSurfaceHandle colorHandle(&g_BackBufferColorSurface);
    s_RealDevice->SetRenderTargets(1, &colorHandle, RenderSurfaceHandle(&g_BackBufferDepthSurface), 0, kCubeFacePX);
    s_RealDevice->StartFrameRendering(static_cast<int>(frameNumber));
}

MTLCommandBuffer* PrepareEndFrame()
{
    MTLCommandBuffer* buffer = g_CurrentCommandBuffer;
    // Cleared without a release: the reference goes to the caller, and the next
    // StartFrameRendering sees null and asks the queue for a new buffer.
    g_CurrentCommandBuffer = nullptr;
    return buffer;
}

void FinishedFrame(uint32_t frameNumber)
{
    // On the completion thread, which may still run while the device is being destroyed: it
    // touches only the process-wide safe frame, never the device object.
    GfxDeviceMetal::FrameFinishedRendering(static_cast<int>(frameNumber));
}
} // namespace metal

GfxDeviceMetal* GetGfxDeviceMetal()
{
    return s_RealDevice;
}

void Metal_RegisterDummyTexture2D(TextureID id)
{
    if (s_RealDevice != nullptr)
        s_RealDevice->GetTextures().RegisterDummyTexture2D(id);
}

void RegisterMetalGfxDevice()
{
    RegisterGfxDeviceCreator(kGfxRendererMetal, []() -> GfxDevice* { return CreateMetalGfxDevice(); });
}

GfxDeviceMetal* CreateMetalGfxDevice()
{
    // Both stay 0 when the shell gives no screen hook.
    int width = 0, height = 0;
    if (s_Hooks.initMainScreenRendering)
        s_Hooks.initMainScreenRendering(&width, &height);
    MTLDevice* device = s_Hooks.device ? s_Hooks.device() : nullptr;
    printf_console("Init: screen size %ix%i\n", width, height);
    if (s_Hooks.setWindowRect)
        s_Hooks.setWindowRect(0, 0, width, height);
    if (device == nullptr)
        return nullptr;
    // Filled before the constructor runs, so the device object starts with its capabilities known;
    // DisableLights and SetLight take their light limit from there.
    gGraphicsCaps.InitMetal(device->name);
    return new GfxDeviceMetal(device);
}

GfxDeviceMetal::GfxDeviceMetal(MTLDevice* device)
{
    // Made first because InvalidateState below calls Clear on it.
    m_Immediate = new ImmediateModeMetal;
    metal::InitMetalSupport();
    // Retain before release: a second device on the same MTLDevice must not drop its last
    // reference.
    MTLRetain(device);
    MTLRelease(metal::g_Device);
    metal::g_Device = device;
    TextureIdMap::Initialize();
    // The globals may still hold textures from an earlier StartFrame; these are dropped before the
    // base class is given the surfaces' addresses.
    InitBackBufferSurface(metal::g_BackBufferColorSurface, true);
    InitBackBufferSurface(metal::g_BackBufferDepthSurface, false);
    SetBackBufferColorSurface(&metal::g_BackBufferColorSurface);
    SetBackBufferDepthSurface(&metal::g_BackBufferDepthSurface);
    m_ConstantBuffers.NewFrame(0);
    s_RealDevice = this;
    InvalidateState();
    ResetFrameStats();

    m_Renderer = kGfxRendererMetal;
    m_UsesOpenGLTextureCoords = false;
    m_UsesHalfTexelOffset = false;
    m_IsThreadable = true;
    m_MaxBufferedFrames = -1;
    m_FramebufferDepthFormat = 2;
    // -1 cannot match the parameters of a fog with non-negative density, so the first such
    // EnableFog writes a record.
    for (float& fog : m_FogCache)
        fog = -1.0f;
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_WhiteBuffer = device->NewBuffer(ones, sizeof(ones));
    // Room for 1024 fog records of kFogRingStride (32) bytes.
    m_FogBuffer = device->NewBuffer(nullptr, 32768);
    m_FogBuffer->label = "FogConstantBuffer";
    // m_CurrentFrame starts at 0, so -1 makes the first BeginFrame call the shell's hook.
    m_LastBegunFrame = -1;
    RegisterMetalGpuProgramCreator();
    // The draw path gets its fixed-function programs through this pointer; the destructor takes it
    // back before it deletes them.
    SetMetalFixedFunctionProgramSource(ffp::metal::ProgramSource);
}

// Undoes the constructor and also empties the process-wide state that drawing leaves behind:
// render targets, index ring, command buffer and back-buffer textures. The Metal device's
// reference is dropped after the buffers and caches made with it.
GfxDeviceMetal::~GfxDeviceMetal()
{
    SetMetalFixedFunctionProgramSource(nullptr);
    // The generated programs hold this device's functions.
    ffp::metal::ClearPrograms();
    metal::ResetRenderTargetState();
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
    delete m_Immediate;
    m_Immediate = nullptr;
    m_PipelineCache.Clear();
    m_VertexDecls.Clear();
    m_Textures.ClearTextureResources();
    TexturesMetal::DestroyDummyTexture();
    MTLRelease(m_WhiteBuffer);
    MTLRelease(m_FogBuffer);
    m_ConstantBuffers.Clear();
    metal::g_CustomIndexRing.Release();
    MTLRelease(metal::g_CurrentCommandBuffer);
    metal::g_CurrentCommandBuffer = nullptr;
    InitBackBufferSurface(metal::g_BackBufferColorSurface, true);
    InitBackBufferSurface(metal::g_BackBufferDepthSurface, false);
    MTLRelease(metal::g_Device);
    metal::g_Device = nullptr;
    // A device created later has already put itself here and must stay.
    if (s_RealDevice == this)
        s_RealDevice = nullptr;
}

void GfxDeviceMetal::InvalidateState()
{
    m_Immediate->Clear();
    InvalidateDrawState();
    // Sets all bits in each of the 6 x 32 slots, so the table forgets which textures were bound.
    std::memset(m_BoundTextures, 0xFF, sizeof(m_BoundTextures));
}

void GfxDeviceMetal::BeginFrame()
{
    // Several BeginFrame calls can fall in one frame number; the shell's hook runs for the first
    // of them.
    if (m_LastBegunFrame != m_CurrentFrame)
    {
        if (s_Hooks.startFrameRendering)
            s_Hooks.startFrameRendering();
        m_LastBegunFrame = m_CurrentFrame;
    }
    m_InsideFrame = true;
    metal::StartFrameRendering();
}

void GfxDeviceMetal::EndFrame()
{
    m_InsideFrame = false;
}

void GfxDeviceMetal::PresentFrame()
{
    // The current render target is finished before the shell presents. The state is invalidated
    // afterwards, so bindings remembered from this frame are not relied on in the next.
    metal::FinishCurrentRenderTarget();
    if (s_Hooks.present)
        s_Hooks.present();
    InvalidateState();
}

void* GfxDeviceMetal::GetNativeGfxDevice()
{
    return s_Hooks.device ? s_Hooks.device() : nullptr;
}

void GfxDeviceMetal::StartFrameRendering(int frame)
{
    m_CurrentFrame = frame;
    // The completion thread only stores the process-wide safe frame; the rings read it here.
    const int safeFrame = metal::buffer::g_SafeFrame.load(std::memory_order_relaxed);
    // One read of the safe frame serves all three rings, so they agree on which frames are
    // finished even if the completion thread stores a new value meanwhile.
    m_ConstantBuffers.SetSafeFrame(safeFrame);
    m_ConstantBuffers.NewFrame(frame);
    metal::g_CustomIndexRing.NewFrame(frame, safeFrame);
    if (m_DynamicVBO != nullptr)
        m_DynamicVBO->NewFrame(frame, safeFrame);
    metal::buffer::g_CurFrame = frame;
}

void GfxDeviceMetal::FrameFinishedRendering(int frame)
{
    // Only ever compared by the rings: a stale read makes one allocate, so relaxed is enough.
    metal::buffer::g_SafeFrame.store(frame, std::memory_order_relaxed);
}

namespace
{
const int kShaderVecFogColor = 116;
const int kShaderVecFogParams = 117;
// A record fills 24 of the 32 bytes: four floats of parameters, then four halves of colour.
const int kFogRingStride = 32;
} // namespace

namespace
{
const int kShaderVecAmbient = 32;
const int kShaderVecFFColor = 101;
const int kMaxLights = 8;
} // namespace

void GfxDeviceMetal::SetWorldMatrix(const float* matrix)
{
    std::memcpy(m_WorldMatrix.m_Data, matrix, sizeof(m_WorldMatrix.m_Data));
    m_MatrixDirty |= 1u;
}

void GfxDeviceMetal::SetViewMatrix(const float* matrix)
{
    std::memcpy(m_ViewMatrix.m_Data, matrix, sizeof(m_ViewMatrix.m_Data));
    // Uses the device projection as it stands: SetProjectionMatrix does not rebuild this product,
    // so a new projection enters it here.
    MultiplyMatrices4x4(&m_DeviceProjectionMatrix, &m_ViewMatrix, &m_ViewProjectionMatrix);
    m_WorldMatrix.SetIdentity();
    m_MatrixDirty |= 3u;
}

void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    // The caller's matrix is kept untouched for GetProjectionMatrix; the second copy gets the
    // device's conventions, with the inversion flag read at this moment.
    m_DeviceProjectionMatrix = matrix;
    CalculateDeviceProjectionMatrix(m_DeviceProjectionMatrix, m_UsesOpenGLTextureCoords, GetInvertProjectionMatrix());
    m_MatrixDirty |= 4u;
}

void GfxDeviceMetal::GetMatrix(float* outMatrix) const
{
    // Bits 0 and 1 are cleared after the rebuild while bit 2 stays: a mask of 7 becomes 4. Code
    // that reads GetMatrixDirtyMask after this call no longer sees the world or view change.
    if (m_MatrixDirty & 3u)
    {
        MultiplyMatrices4x4(&m_ViewMatrix, &m_WorldMatrix, &m_ModelViewMatrix);
        m_MatrixDirty &= ~3u;
    }
    std::memcpy(outMatrix, m_ModelViewMatrix.m_Data, sizeof(m_ModelViewMatrix.m_Data));
}

void GfxDeviceMetal::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    m_FFLighting = on;
    m_SeparateSpecular = separateSpecular;
    m_ColorMaterial = colorMaterial;
}

void GfxDeviceMetal::SetMaterial(const float* ambient, const float* diffuse, const float* specular,
                                 const float* emissive, float shininess)
{
    const float* colors[4] = {ambient, diffuse, specular, emissive};
    for (int i = 0; i < 4; ++i)
        std::memcpy(m_Material[i], colors[i], sizeof(m_Material[i]));
    // Only the diffuse alpha is the material's own.
    m_Material[0][3] = m_Material[2][3] = m_Material[3][3] = 1.0f;
    m_Shininess = shininess < 0.0f ? 0.0f : std::min(shininess, 1.0f) * 128.0f;
}

void GfxDeviceMetal::SetColor(const float* color)
{
    GetBuiltinParamValues().SetVectorParam(kShaderVecFFColor, Vector4f(color[0], color[1], color[2], color[3]));
}

void GfxDeviceMetal::SetAmbient(const float* ambient)
{
    GetBuiltinParamValues().SetVectorParam(kShaderVecAmbient, Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]));
}

// Sets the light count and blanks the slots from there to the limit. With a limit of 8, a start of
// 3 keeps lights 0 to 2 and clears 3 to 7; a start of 12 is cut to 8 and clears none, and a
// negative one clears all.
void GfxDeviceMetal::DisableLights(int startLight)
{
    const int maxLights = std::min(gGraphicsCaps.maxVertexLights, kMaxLights);
    m_LightCount = std::max(0, std::min(startLight, maxLights));
    BuiltinShaderParamValues& values = GetBuiltinParamValues();
    for (int light = m_LightCount; light < maxLights; ++light)
    {
        values.SetVectorParam(kShaderVecLightColor0 + light, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        values.SetVectorParam(kShaderVecLightPosition0 + light, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    }
}

void GfxDeviceMetal::SetLight(int light, const GfxVertexLight& data)
{
    // An index outside the limit is ignored. A valid one does not raise m_LightCount, which comes
    // from DisableLights.
    if (light < 0 || light >= std::min(gGraphicsCaps.maxVertexLights, kMaxLights))
        return;
    m_LightTypes[light] = data.type;
    SetupVertexLightParams(light, data);
}

// Writes the fog to the built-ins on every call, but to the fog ring just when the parameters or
// colour differ from the last record.
void GfxDeviceMetal::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    const bool linear = fog.mode == kFogLinear;
    const float range = fog.end - fog.start;
    // Start and end no more than 0.0001 apart give scale 0 instead of a huge or infinite one; z
    // and w are then 0, and the patched shaders show the plain fog colour.
    const float scale = linear && std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
    // x and y are density / sqrt(ln 2) and density / ln 2, which turn the shader's exp2 into
    // powers of e. z and w make z * depth + w equal (end - depth) / (end - start).
    const float params[4] = {fog.density * 1.2011224f, fog.density * 1.442695f, linear ? -scale : 0.0f,
                             linear ? fog.end * scale : 0.0f};
    BuiltinShaderParamValues& values = GetBuiltinParamValues();
    values.SetVectorParam(kShaderVecFogColor, Vector4f(fog.color[0], fog.color[1], fog.color[2], fog.color[3]));
    values.SetVectorParam(kShaderVecFogParams, Vector4f(params[0], params[1], params[2], params[3]));

    bool same = true;
    for (int i = 0; i < 4; ++i)
        same = same && m_FogCache[i] == params[i] && m_FogCache[4 + i] == fog.color[i];
    if (same)
        return;
    std::memcpy(m_FogCache, params, sizeof(params));
    std::memcpy(m_FogCache + 4, fog.color, sizeof(fog.color));
    // A new record per change, so draws already encoded keep reading theirs.
    m_FogBufferOffset += kFogRingStride;
    // The offset climbs by 32 from 0, so the first record lies at 32; after 32736 the ring starts
    // over at 0.
    if (m_FogBufferOffset >= int(m_FogBuffer->Length()))
        m_FogBufferOffset = 0;
    uint8_t* record = metal::BeginWriteBuffer(m_FogBuffer, size_t(m_FogBufferOffset));
    std::memcpy(record, params, sizeof(params));
    // The fragment patch declares fogColor as half4, so the colour is stored as 16-bit halves
    // directly after the 16 parameter bytes.
    uint16_t halves[4];
    g_FloatToHalf.Convert(4, fog.color, halves);
    std::memcpy(record + sizeof(params), halves, sizeof(halves));
}

void GfxDeviceMetal::DisableFog()
{
    // The built-ins, cache and ring stay as they are, so enabling the same fog again needs no new
    // record.
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0f;
}

void TextureUnitFFStateMetal::Invalidate()
{
    // Indices 0, 5, 10 and 15 are the diagonal, which gives the identity matrix that the flag
    // below promises.
    for (int i = 0; i < 16; ++i)
        matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    // -1 lies outside the 0 to 1 range of ordinary colours, so it does not equal one of them.
    for (float& c : constantColor)
        c = -1.0f;
    colorCombiner = alphaCombiner = 0xFFFFFFFFu;
    dimension = 0;
    // 255 is none of the modes SetTexGen tests for.
    texGen = 255;
    identity = true;
    projected = needsPosition = needsNormal = false;
}

void TextureUnitFFStateMetal::SetTexGen(int mode)
{
    // Both flags are recomputed on each call, so going from mode 3 to mode 4 drops the position
    // and asks for the normal.
    needsPosition = mode == 2 || mode == 3;
    needsNormal = mode == 1 || mode == 4 || mode == 5;
    texGen = static_cast<uint8_t>(mode);
}

// A vertex program reads its own inputs, and units past the active count take part in nothing.
bool GfxDeviceMetal::IsPositionRequiredForTexGen(int unit) const
{
    // The range test comes first because shifting by a negative or too large count is undefined.
    return unit >= 0 && unit < kFFUnits && (TexGenMasks().position >> unit & 1u) != 0;
}

bool GfxDeviceMetal::IsNormalRequiredForTexGen(int unit) const
{
    return unit >= 0 && unit < kFFUnits && (TexGenMasks().normal >> unit & 1u) != 0;
}

// Builds the masks from the units' flags, one bit per unit. With two active units, unit 0 in mode
// 4 and unit 1 in mode 2, normal is 1 and position is 2.
TexGenMasksMetal GfxDeviceMetal::TexGenMasks() const
{
    TexGenMasksMetal masks;
    if (m_Draw.shaderPrograms[kShaderVertex] != nullptr)
        return masks;
    for (int unit = 0; unit < std::min(m_ActiveTextureUnits, kFFUnits); ++unit)
    {
        masks.position |= m_TextureUnits[unit].needsPosition ? 1u << unit : 0u;
        masks.normal |= m_TextureUnits[unit].needsNormal ? 1u << unit : 0u;
    }
    return masks;
}
