/*
 * Declares the device class beside the Metal globals it shares with the shell. The globals live
 * outside the class so that the frame functions and the completion thread can work without a
 * device object. The shell's side of a frame runs through metal::StartFrame, PrepareEndFrame and
 * FinishedFrame, the engine's through BeginFrame, EndFrame and PresentFrame; the two meet in the
 * current command buffer and the frame numbers. State setters come before a draw, and the getters
 * hand the recorded values to the draw setup.
 */
#pragma once
// The graphics device over Metal (renderer id 16): the Metal globals, the frame cycle the shell
// drives, render targets and passes, textures, samplers and readback.
//
// The draw path: state objects and pipeline caches (PipelineMetal.cpp), static and dynamic vertex
// buffers (VBOMetal.cpp) and immediate mode (ImmediateMetal.cpp).

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/PipelineMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationsMetal.h"

struct FfpState;
class MTLBuffer;
class MTLBundle;
class MTLClass;
class MTLCommandBuffer;
class MTLCommandQueue;
class MTLDepthStencilState;
class DynamicMetalVBO;
struct ImmediateModeMetal;
class MTLDevice;
class MTLRenderCommandEncoder;
class MTLTexture;

// The shell's side of the device, installed by the shell (or a test) before creation.
struct MetalShellHooks
{
    // Called first during creation; the size it stores goes on to setWindowRect.
    void (*initMainScreenRendering)(int* width, int* height) = nullptr;
    // A null device from here makes CreateMetalGfxDevice return null.
    MTLDevice* (*device)() = nullptr;
    // Source of the descriptor classes that InitMetalSupport looks up by name.
    MTLBundle* (*bundle)() = nullptr;
    // Asked again by each metal::StartFrameRendering, so a changed queue is picked up there.
    MTLCommandQueue* (*commandQueue)() = nullptr;
    // Called from BeginFrame when the frame number has changed since the last call.
    void (*startFrameRendering)() = nullptr;
    void (*setWindowRect)(int x, int y, int width, int height) = nullptr;
    // Hands the frame to the shell's present step.
    void (*present)() = nullptr;
    // The system is 8.1 or newer; true when not set.
    bool (*ios81OrNewer)() = nullptr;
};
// Null restores hooks that answer nothing.
void SetMetalShellHooks(const MetalShellHooks* hooks);
// Refers to the stored copy, which a later SetMetalShellHooks overwrites in place.
const MetalShellHooks& GetMetalShellHooks();

namespace metal
{
// Holds one reference, taken in the device constructor and given back in the destructor.
extern MTLDevice* g_Device;
// Borrowed from the shell's hook: the frame functions neither retain nor release it.
extern MTLCommandQueue* g_CommandQueue;
// Can be null: after PrepareEndFrame until a new buffer is made, or when the shell gives no queue.
extern MTLCommandBuffer* g_CurrentCommandBuffer;
extern MTLRenderCommandEncoder* g_CurrentEncoder;
// The device and its render targets are given the addresses of these two surfaces, so StartFrame
// replaces their contents and not the objects. Each surface holds its own references to its
// textures.
extern RenderSurfaceMetal g_BackBufferColorSurface;
extern RenderSurfaceMetal g_BackBufferDepthSurface;
namespace buffer
{
// The frame being recorded, written at the end of GfxDeviceMetal::StartFrameRendering.
extern int g_CurFrame;
// Written by the completion thread.
extern std::atomic<int> g_SafeFrame;
} // namespace buffer

// Has to run before a descriptor class global is used; the device constructor calls it.
void InitMetalSupport();
// Fetches the queue and makes a command buffer if none is current.
void StartFrameRendering();
// Takes the shell's surfaces for a frame, binds them as render targets and moves the device to
// frameNumber. The surfaces are copied with texture references of their own, so the caller keeps
// its objects.
void StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t frameNumber);
// Gives the current command buffer to the caller, along with its reference; null when none is
// current.
MTLCommandBuffer* PrepareEndFrame();
// Records the frame as finished by the GPU. The rings learn of it at the next StartFrameRendering,
// not at once.
void FinishedFrame(uint32_t frameNumber);
// Either argument may be null, which keeps the surface already stored.
void SetAsDefaultFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Makes a fresh command buffer current after the last one was committed.
void RenewCommandBuffer();
} // namespace metal

// The descriptor classes are filled in by InitMetalSupport: null until then, and null when the
// shell gives no bundle.
extern MTLClass* MTLDepthStencilDescriptorClass;
extern MTLClass* MTLStencilDescriptorClass;
extern MTLClass* MTLRenderPipelineDescriptorClass;
extern MTLClass* MTLRenderPipelineColorAttachmentDescriptorClass;
extern MTLClass* MTLRenderPassDescriptorClass;
extern MTLClass* MTLRenderPassAttachmentDescriptorClass;
extern MTLClass* MTLRenderPassColorAttachmentDescriptorClass;
extern MTLClass* MTLRenderPassDepthAttachmentDescriptorClass;
extern MTLClass* MTLRenderPassStencilAttachmentDescriptorClass;
extern MTLClass* MTLSamplerDescriptorClass;
extern MTLClass* MTLVertexDescriptorClass;
extern MTLClass* MTLVertexAttributeDescriptorClass;
extern MTLClass* MTLVertexBufferLayoutDescriptorClass;
extern MTLClass* MTLTextureDescriptorClass;

// A texture unit's fixed-function state: its matrix, combiners and texgen.
struct TextureUnitFFStateMetal
{
    float matrix[16];
    float constantColor[4];
    uint32_t colorCombiner, alphaCombiner;
    uint8_t dimension, texGen;
    // SetTexGen sets needsPosition and needsNormal together, and TexGenMasks turns them into bits.
    bool identity, projected, needsPosition, needsNormal;

    // Going through Invalidate gives a new unit and a reset one the same values.
    TextureUnitFFStateMetal() { Invalidate(); }
    void Invalidate();
    // Modes 2 and 3 read the position, 1, 4 and 5 the normal.
    void SetTexGen(int mode);
};

// Owns its buffers, caches, immediate mode and dynamic vertex buffer, while the Metal device,
// command buffer and back buffers are process-wide, so two live devices would share those. Many
// setters just record state, and costly products such as the model-view matrix are built when
// asked for.
class GfxDeviceMetal : public NullGfxDevice
{
public:
    // Needs a non-null device, since it allocates buffers from it at once. It takes its own
    // reference and becomes the device that GetGfxDeviceMetal returns.
    explicit GfxDeviceMetal(MTLDevice* device);
    ~GfxDeviceMetal() override;

    // Clears immediate mode, the draw state and the table of bound textures; runs at creation and
    // after each present.
    void InvalidateState() override;

    void BeginFrame() override;
    // Commits nothing: it clears the inside-frame flag, and the command buffer stays current.
    void EndFrame() override;
    void PresentFrame() override;
    using GfxDevice::PresentFrame;
    int GetPresentMode() override { return 1; }
    bool IsValidState() override { return true; }
    // Returns at once, without waiting for the GPU.
    void FinishRendering() override {}
    void ReloadResources() override {}
    int ActivateDisplay(uint32_t) override { return 0; }
    int SetDisplayTarget(uint32_t) override { return 0; }
    // Asks the shell's hook and not metal::g_Device, so the result is null when no hook is set.
    void* GetNativeGfxDevice() override;
    // Moves the constant, index and dynamic vertex rings to a new frame. metal::StartFrame calls
    // it after setting the render targets.
    void StartFrameRendering(int frame);
    // Device state touched from the completion thread is process-wide only.
    static void FrameFinishedRendering(int frame);

    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dim, int format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface, int mipLevel,
                          CubemapFace face) override;
    using GfxDevice::SetRenderTargets;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    // Depth resolves and surface flags are accepted and ignored.
    void ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) override {}
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;
    void Clear(uint32_t flags, const float* color, float depth, int stencil) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* outPort) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    // Reports false whatever SetScissorRect was given.
    bool IsScissorEnabled() const override { return false; }
    void GetScissorRect(int* outScissor) const override;

    void SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int width, int height,
                         TextureFormat format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                         int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                int height, TextureFormat format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size, TextureFormat format,
                           int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height, int depth,
                         TextureFormat format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void* GetNativeTexturePointer(TextureID texture) override;
    TextureID CreateExternalTextureFromNative(intptr_t nativeTexture) override;
    void UpdateExternalTextureFromNative(TextureID texture, intptr_t nativeTexture) override;

    // Marks the model-view matrix stale; the product is made later, in GetMatrix.
    void SetWorldMatrix(const float* matrix) override;
    // Resets the world matrix to identity and rebuilds the view-projection matrix, so the order is
    // projection, then view, then world.
    void SetViewMatrix(const float* matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    // The model-view matrix, rebuilt only after the world or view changed.
    void GetMatrix(float* outMatrix) const override;
    const float* GetWorldMatrix() const override { return m_WorldMatrix.m_Data; }
    const float* GetViewMatrix() const override { return m_ViewMatrix.m_Data; }
    const float* GetProjectionMatrix() const override { return m_ProjectionMatrix.m_Data; }
    const float* GetDeviceProjectionMatrix() const override { return m_DeviceProjectionMatrix.m_Data; }
    // Built from the device projection, not the caller's, and as recent as the last SetViewMatrix.
    const Matrix4x4f& GetViewProjectionMatrix() const { return m_ViewProjectionMatrix; }
    // Bit 0 world changed, bit 1 view changed, bit 2 projection changed.
    uint32_t GetMatrixDirtyMask() const { return m_MatrixDirty; }

    // Kept for the next fixed-function state and the draw's built-ins.
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    // Reads four floats from each colour, so no pointer may be null. Shininess comes in as 0 to 1
    // and is kept as 0 to 128: 0.5 becomes 64, while 2 is cut to 128 and -1 to 0.
    void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                     float shininess) override;
    // Goes straight to the built-in shader parameters with no copy in a member; SetAmbient does
    // the same.
    void SetColor(const float* color) override;
    void SetAmbient(const float* ambient) override;
    // Lights below startLight stay as SetLight left them, and startLight, cut to the allowed
    // range, becomes the light count.
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    // Points at sixteen consecutive floats, four per colour: the diffuse starts at index 4, the
    // specular at 8 and the emission at 12.
    const float* GetMaterialColors() const { return m_Material[0]; }
    float GetMaterialShininess() const { return m_Shininess; }
    int GetLightCount() const { return m_LightCount; }
    // The index is not checked and must be 0 to 7.
    int GetLightType(int light) const { return m_LightTypes[light]; }

    // Fog the generated programs read from the built-ins; patched programs read the fog ring at
    // GetFogBufferOffset.
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;

    // ---- Draw-call setup (PipelineMetal.cpp).
    void SetRasterState(const DeviceRasterState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    // A request for sRGB writing is ignored, and the getter answers off.
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void SetShadersThreadable(const ChannelAssigns* channels, GpuProgram** programs, const GpuProgramParameters** params,
                              const unsigned char* const* paramBuffers) override;
    bool IsShaderActive(ShaderType type) const override;
    // Also drops the cached pipelines naming its program.
    void DestroySubProgram(Lumaform::SubProgram* subProgram) override;
    void BeforeDrawCall(bool immediateMode) override;
    void SetupVertexStream(MTLBuffer* buffer, uint32_t offset, int stream);
    void SetupDummyVertexStream();
    // 1 when the draw may proceed; 0 skips it (no declaration, no programs or no pipeline).
    int SetupMetalPipeline(const MetalVertexDecl* decl, const ChannelAssigns& channels);
    MTLRenderPipelineState* GetPipeline(const PipeKeyMetal& key);
    MTLDepthStencilState* GetDepthStencil(const DepthStencilKeyMetal& key);
    const PipelineCacheMetal& GetPipelineCache() const { return m_PipelineCache; }
    DrawStateMetal& GetDrawState() { return m_Draw; }
    bool IsFFLightingOn() const { return m_FFLighting; }
    bool IsSeparateSpecular() const { return m_SeparateSpecular; }
    ColorMaterialMode GetColorMaterial() const { return m_ColorMaterial; }
    bool HasVertexColorChannel() const { return m_VertexColorFromChannel; }
    int GetActiveTextureUnitCount() const { return m_ActiveTextureUnits; }
    // Stored as given; TexGenMasks looks at no more than the first 8 units.
    void SetActiveTextureUnitCount(int count) { m_ActiveTextureUnits = count; }
    // Records the draw in the frame statistics.
    void AddDrawStats(int topology, int count);

    // ---- Vertex buffers (VBOMetal.cpp) and immediate mode (ImmediateMetal.cpp).
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                             const float* matrix) override;
    // ---- Texture combiners and the fixed-function state (TextureCombinersMetal.cpp).
    TextureCombinersHandle CreateTextureCombiners(int count, const Lumaform::TextureBinding* bindings,
                                                  const Lumaform::PropertySheet* props, bool hasVertexColorOrLighting,
                                                  bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle combiners, const Lumaform::PropertySheet* props) override;
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TexEnvData* texEnvData,
                                       const Vector4f* textureColors) override;
    // The key of the generated programs for the next draw.
    void FillFFPState(FfpState& out) const;
    // What the draw's channels feed (the vertex colour from the colour channel, some normal): the
    // draw setup records it before the fixed-function programs are chosen.
    void SetFixedFunctionChannels(const ChannelAssigns& channels);

    // The two queries by unit answer false for a unit outside 0 to 7. All four queries rest on
    // TexGenMasks, so they agree with each other.
    bool IsPositionRequiredForTexGen(int unit) const override;
    bool IsNormalRequiredForTexGen(int unit) const override;
    bool IsPositionRequiredForTexGen() const override { return TexGenMasks().position != 0; }
    bool IsNormalRequiredForTexGen() const override { return TexGenMasks().normal != 0; }
    // Recomputed on each call, so no stored mask has to be kept in step with SetTexGen, the active
    // count or the bound vertex program.
    TexGenMasksMetal TexGenMasks() const;
    // No range check: unit must be 0 to 7. Changes through the reference act on the device's own
    // unit.
    TextureUnitFFStateMetal& GetTextureUnit(int unit) { return m_TextureUnits[unit]; }
    VertexDeclarationsMetal& GetVertexDecls() { return m_VertexDecls; }

    TexturesMetal& GetTextures() { return m_Textures; }
    int GetCurrentFrame() const { return m_CurrentFrame; }
    // Sixteen bytes holding four floats of 1.
    MTLBuffer* GetWhiteBuffer() const { return m_WhiteBuffer; }
    MTLBuffer* GetFogBuffer() const { return m_FogBuffer; }
    // Start of the latest fog record. A changed fog moves it, so an offset read earlier points at
    // the former fog.
    int GetFogBufferOffset() const { return m_FogBufferOffset; }
    ConstantBuffersMetal& GetConstantBuffers() { return m_ConstantBuffers; }

protected:
    void ApplyBlendState(const DeviceBlendState* state, float alphaRef) override;
    void ApplyDepthState(const DeviceDepthState* state) override;

private:
    MTLRenderCommandEncoder* DrawEncoder();
    void InvalidateDrawState();
    bool SetupFixedFunctionPrograms();
    void ApplyMaterialProperties();
    void ImmediateFlush();

    static constexpr int kStages = 6;
    // Texture slots per shader stage; the fixed-function state covers the smaller kFFUnits.
    static constexpr int kUnits = 32;
    static constexpr int kFFUnits = 8;
    // Has no initialiser: the constructor fills it through InvalidateState.
    TextureID m_BoundTextures[kStages][kUnits];
    VertexDeclarationsMetal m_VertexDecls;
    int m_Viewport[4] = {};
    int m_ScissorRect[4] = {};
    TexturesMetal m_Textures;
    ConstantBuffersMetal m_ConstantBuffers;
    // This and the fog buffer are owned: made in the constructor and released in the destructor.
    MTLBuffer* m_WhiteBuffer = nullptr;
    MTLBuffer* m_FogBuffer = nullptr;
    int m_FogBufferOffset = 0;
    // The last fog written to the ring: parameters in 0 to 3, colour in 4 to 7. EnableFog compares
    // in this order, and a false match would leave draws on the old record.
    float m_FogCache[8];
    int m_CurrentFrame = 0;
    int m_LastBegunFrame = 0;
    int m_NormalizationMode = -1;
    bool m_BackfaceFlip = false;
    bool m_UserBackface = false;
    bool m_Wireframe = false;
    TextureUnitFFStateMetal m_TextureUnits[kFFUnits];
    Matrix4x4f m_ViewMatrix, m_WorldMatrix, m_ProjectionMatrix, m_DeviceProjectionMatrix, m_ViewProjectionMatrix;
    // Filled by the const GetMatrix, hence mutable, as is the dirty mask; rebuilt when bit 0 or 1
    // of that mask is set.
    mutable Matrix4x4f m_ModelViewMatrix;
    mutable uint32_t m_MatrixDirty = 0;
    bool m_FFLighting = false;
    bool m_SeparateSpecular = false;
    ColorMaterialMode m_ColorMaterial = ColorMaterialMode(0);
    // Ambient, diffuse, specular, emission.
    float m_Material[4][4] = {};
    // Already scaled to the range 0 to 128.
    float m_Shininess = 0.0f;
    // Sized by the texture-unit constant, which equals the limit of 8 that SetLight checks
    // against; with a smaller kFFUnits, SetLight could write past the end.
    int m_LightTypes[kFFUnits] = {};
    int m_LightCount = 0;
    int m_ActiveTextureUnits = 0;
    bool m_VertexColorFromChannel = false;
    DrawStateMetal m_Draw;
    PipelineCacheMetal m_PipelineCache;
    GfxAppliedStates m_Applied;
    // The constructor does not make it, so StartFrameRendering tests for null before using it.
    DynamicMetalVBO* m_DynamicVBO = nullptr;
    // Owned, and present from the first statement of the constructor until the destructor.
    ImmediateModeMetal* m_Immediate = nullptr;
    bool m_NormalsBound = false;
};

// The device made last (null when none lives).
GfxDeviceMetal* GetGfxDeviceMetal();
// Null without a Metal device from the shell.
GfxDeviceMetal* CreateMetalGfxDevice();
// The video textures' placeholder: one shared 4 x 4 texture registered under the id.
void Metal_RegisterDummyTexture2D(TextureID id);
// Enters CreateMetalGfxDevice as the creator of renderer 16.
void RegisterMetalGfxDevice();
