#pragma once
// The abstract graphics device every renderer draws through. The base keeps what is the same for
// every back end (built-in shader values, statistics, id allocation, projection inversion); the
// back ends supply everything that talks to a graphics API.

#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class ChannelAssigns;
class GPUSkinningInfo;
class ImageReference;
struct BoneInfluence;
class GpuProgram;
class GpuProgramParameters;
struct TexEnvData;
class CreateGpuProgramOutput;
class VBO;
class DynamicVBO;
struct SkinMeshInfo;
struct VertexBufferData;
struct IndexBufferData;
struct SpriteVertex;
struct DynamicBatchedSprite;
struct ColorRGBA32;
class RenderTexture;
namespace Lumaform { class PropertySheet; class SubProgram; struct TextureBinding; struct FloatVal; struct VectorVal; }

// On int, as ImmediateShapeType: code is given values outside the names (a renderer a caller got
// wrong, an unknown shape) and tests for them.
enum GfxDeviceRenderer : int
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES20Mobile = 10, // accepts "!!GLES" programs too; never created here
    kGfxRendererOpenGLES30 = 11,
    kGfxRendererMetal = 16,
    kGfxRendererCount = 17,
};

enum GfxThreadingMode
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeNonThreaded = 2,
};

typedef uint32_t ComputeBufferID;

enum ImmediateShapeType : int
{
    kShapeCube = 0,
    kShapeDodecahedron = 1,
};

enum { kGfxShaderStageCount = 6 };

class GfxDevice
{
public:
    GfxDevice();
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    virtual void InvalidateState() = 0;
    virtual void BeforePluginRender() { InvalidateState(); }
    virtual void AfterPluginRender() { InvalidateState(); }
    virtual void SetMaxBufferedFrames(int frames) { m_MaxBufferedFrames = frames; }
    virtual void Clear(uint32_t clearFlags, const float* color, float depth, int stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool invert);

    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    // Only a recording client records; every other device logs the error and applies nothing.
    virtual void RecordSetBlendState(const DeviceBlendState* state, const Lumaform::FloatVal& alphaRef,
                                     const Lumaform::PropertySheet* props);
    // A request equal to what the device shows as applied returns here, before any virtual call;
    // a device showing nothing (one that records for replay) sees every request.
    void SetBlendState(const DeviceBlendState* state, float alphaRef)
    {
        if (m_AppliedStates && state == m_AppliedStates->blend && alphaRef == m_AppliedStates->alphaRef)
            return;
        ApplyBlendState(state, alphaRef);
    }
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    void SetDepthState(const DeviceDepthState* state)
    {
        if (m_AppliedStates && state == m_AppliedStates->depth)
            return;
        ApplyDepthState(state);
    }
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;

    // The world matrix, then the normal handling (type bits 0-1) and the culling flip of an odd
    // negative scale (bit 2).
    virtual void SetWorldMatrixAndType(const float* matrix, TransformType type);
    // What the base SetWorldMatrixAndType passes on after the matrix. Loops that draw object after
    // object make its two calls themselves on devices that keep the base
    // (KeepsBaseWorldMatrixAndType), one call less per draw.
    static NormalizationMode NormalizationOf(int type) { return NormalizationMode(type & 3); }
    static bool BackfaceOf(int type) { return ((type >> 2) & 1) != 0; }
    // Whether the device does not replace SetWorldMatrixAndType.
    bool KeepsBaseWorldMatrixAndType();
    virtual void SetWorldMatrix(const float* matrix) = 0;
    virtual void SetViewMatrix(const float* matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual void GetMatrix(float* outMatrix) const = 0;
    virtual const float* GetWorldMatrix() const = 0;
    virtual const float* GetViewMatrix() const = 0;
    virtual const float* GetProjectionMatrix() const = 0;
    virtual const float* GetDeviceProjectionMatrix() const = 0;
    virtual void SetInverseScale(float invScale);
    virtual void SetNormalizationBackface(NormalizationMode mode, bool backface) = 0;
    virtual void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) = 0;
    virtual void RecordSetMaterial(const Lumaform::VectorVal& ambient, const Lumaform::VectorVal& diffuse,
                                   const Lumaform::VectorVal& specular, const Lumaform::VectorVal& emissive,
                                   const Lumaform::FloatVal& shininess,
                                   const Lumaform::PropertySheet* props);
    virtual void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                             float shininess) = 0;
    virtual void RecordSetColor(const Lumaform::VectorVal& color, const Lumaform::PropertySheet* props);
    virtual void SetColor(const float* color) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void GetViewport(int* outPort) const = 0;
    virtual void SetScissorRect(int x, int y, int width, int height) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(int* outScissor) const = 0;

    // Fixed-function texture stages of a pass; the handle is the caller's until deleted.
    virtual TextureCombinersHandle CreateTextureCombiners(int count, const Lumaform::TextureBinding* bindings,
                                                          const Lumaform::PropertySheet* props,
                                                          bool hasVertexColorOrLighting, bool usesAddSpecular) = 0;
    virtual void DeleteTextureCombiners(TextureCombinersHandle& combiners) = 0;
    virtual void SetTextureCombiners(TextureCombinersHandle combiners, const Lumaform::PropertySheet* props) = 0;
    virtual void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                            float bias) = 0;
    // filter, wrap and colorSpace are the texture settings' TextureFilterMode, TextureWrapMode and
    // TextureColorSpace values.
    virtual void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                  bool hasMipMap, int colorSpace) = 0;
    virtual void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                                     const float* matrix) = 0;
    virtual void SetTextureName(TextureID texture, const char* name) = 0;
    // Keeps a copy of the block's properties and values for the next draw's program.
    virtual void SetMaterialProperties(const MaterialPropertyBlock& block);
    // The program factory for the real device's renderer; the caller owns what the output holds.
    virtual GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output);
    virtual void SetShadersMainThread(Lumaform::SubProgram** programs, const Lumaform::PropertySheet* props) = 0;
    virtual bool IsShaderActive(ShaderType type) const = 0;
    // Destroys and frees a sub-program its program hands back.
    virtual void DestroySubProgram(Lumaform::SubProgram* subProgram) = 0;
    virtual void DestroyGpuProgram(const GpuProgram* program);
    virtual void SetConstantBufferInfo(int, int) {}

    virtual void DisableLights(int startLight) = 0;
    virtual void SetLight(int light, const GfxVertexLight& data) = 0;
    virtual void SetAmbient(const float* ambient) = 0;
    virtual void RecordEnableFog(FogMode fogMode, const Lumaform::FloatVal& fogStart,
                                 const Lumaform::FloatVal& fogEnd, const Lumaform::FloatVal& fogDensity,
                                 const Lumaform::VectorVal& fogColor,
                                 const Lumaform::PropertySheet* props);
    virtual void EnableFog(const GfxFogParams& fog) = 0;
    virtual void DisableFog() = 0;

    virtual VBO* CreateVBO() = 0;
    virtual void DeleteVBO(VBO* vbo) = 0;
    virtual DynamicVBO& GetDynamicVBO() = 0;
    // Counts one batch of `calls` draws; the batching slots themselves come with the batch renderer.
    virtual void AddBatchingStats(int tris, int verts, int calls);

    virtual GPUSkinningInfo* CreateGPUSkinningInfo() = 0;
    virtual void DeleteGPUSkinningInfo(GPUSkinningInfo* info) = 0;
    virtual void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) = 0;
    virtual void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const BoneInfluence* influences,
                                      bool dirty) = 0;
    virtual void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) = 0;

    // Render surfaces: formats are RenderTextureFormat and DepthBufferFormat values.
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                         TextureDimension dim, int format, uint32_t createFlags) = 0;
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                         TextureDimension dim, int depthFormat, uint32_t createFlags) = 0;
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface) = 0;
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                                  int mipLevel, CubemapFace face) = 0;
    // The surface flags are not used by any device here.
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                                  int mipLevel, CubemapFace face, uint32_t flags);
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void DiscardContents(RenderSurfaceHandle& surface) = 0;
    virtual void IgnoreNextUnresolveOnCurrentRenderTarget() {}
    virtual void IgnoreNextUnresolveOnRS(RenderSurfaceHandle) {}
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) {}
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() = 0;
    virtual RenderSurfaceHandle GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual RenderSurfaceHandle GetBackBufferDepthSurface() { return m_BackBufferDepth; }
    virtual void SetBackBufferColorSurface(RenderSurfaceBase* color) { m_BackBufferColor = RenderSurfaceHandle(color); }
    virtual void SetBackBufferDepthSurface(RenderSurfaceBase* depth) { m_BackBufferDepth = RenderSurfaceHandle(depth); }

    // True when both sides fit the largest render texture the capabilities allow.
    virtual bool IsRenderTargetConfigValid(unsigned width, unsigned height, int format, int depthFormat);
    virtual void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags) = 0;

    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID) {}
    // A fresh engine id mapped to the native handle, so native handles never collide with engine ids.
    virtual TextureID CreateExternalTextureFromNative(intptr_t nativeTexture);
    virtual void UpdateExternalTextureFromNative(TextureID texture, intptr_t nativeTexture);
    virtual void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int width, int height,
                                 TextureFormat format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                                 int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                        int height, TextureFormat format, int colorSpace) = 0;
    // Six faces of faceDataSize bytes, +X, -X, +Y, -Y, +Z, -Z, each a mip chain of square levels.
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size,
                                   TextureFormat format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height, int depth,
                                 TextureFormat format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    // No device here pages textures: one texel per tile, and tiles upload nothing.
    virtual SparseTextureInfo CreateSparseTexture(TextureID, int, int, TextureFormat, int, int) { return SparseTextureInfo(); }
    virtual void UploadSparseTextureTile(TextureID, int, int, int, const uint8_t*, int, int) {}

    virtual int GetPresentMode() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual void PresentFrame(const ChannelAssigns*) { PresentFrame(); }
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState() { return true; }
    virtual void ResetDynamicResources() {}
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(uint32_t) {}
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}

    // A cube or a dodecahedron standing in for a sphere, drawn through the immediate operations.
    virtual void ImmediateShape(float x, float y, float z, float size, ImmediateShapeType shape);
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateNormal(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
    virtual void ImmediateBegin(GfxPrimitiveType type) = 0;
    virtual void ImmediateEnd() = 0;

    // Reads a rectangle of the bound frame buffer as RGBA32 rows, bottom row first.
    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                               int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                                       int height) = 0;
    virtual void BeforeDrawCall(bool immediateMode) = 0;
    virtual void AfterDrawCall() {}
    virtual bool IsPositionRequiredForTexGen(int unit) const = 0;
    virtual bool IsNormalRequiredForTexGen(int unit) const = 0;
    virtual bool IsPositionRequiredForTexGen() const = 0;
    virtual bool IsNormalRequiredForTexGen() const = 0;
    virtual void SetActiveContext(void*) {}

    virtual void ResetFrameStats() { m_Stats.ResetFrame(); }
    virtual void BeginFrameStats() { m_Stats.BeginFrameStats(); }
    virtual void EndFrameStats() { m_Stats.EndClientFrameStats(); }
    virtual void SaveDrawStats();
    virtual void RestoreDrawStats();
    virtual void SynchronizeStats() {}

    virtual int GetCurrentTargetWidth() const { return 0; }
    virtual int GetCurrentTargetHeight() const { return 0; }
    virtual void SetCurrentTargetSize(int, int) {}
    virtual void SetCurrentWindowSize(int, int) {}
    // Recreates what a context loss took; back ends pass all three reload flags to CommonReloadResources.
    virtual void ReloadResources() = 0;
    virtual int GetDefaultRTFormat() const { return 0; }
    virtual int GetDefaultHDRRTFormat() const { return 2; }
    virtual void* GetNativeGfxDevice() { return nullptr; }
    virtual void* GetNativeTexturePointer(TextureID) { return nullptr; }
    virtual intptr_t GetNativeTextureID(TextureID texture);
    virtual void InsertCustomMarker(int marker);

    // Compute: no device here runs compute programs.
    virtual ComputeBufferID CreateComputeBufferID();
    virtual void FreeComputeBufferID(ComputeBufferID) {}
    virtual void SetComputeBufferData(ComputeBufferID, const void*, size_t) {}
    virtual void GetComputeBufferData(ComputeBufferID, void*, size_t) {}
    virtual void CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t) {}
    virtual void SetRandomWriteTargetTexture(int, TextureID) {}
    virtual void SetRandomWriteTargetBuffer(int, ComputeBufferID) {}
    virtual void ClearRandomWriteTargets() {}
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t*, size_t) { return ComputeProgramHandle(); }
    virtual void DestroyComputeProgram(ComputeProgramHandle&) {}
    virtual void CreateComputeConstantBuffers(unsigned, const uint32_t*, ComputeBufferID*) {}
    virtual void DestroyComputeConstantBuffers(unsigned, ComputeBufferID*) {}
    virtual void CreateComputeBuffer(ComputeBufferID, size_t, size_t, uint32_t) {}
    virtual void DestroyComputeBuffer(ComputeBufferID) {}
    // Buffer i takes sizes[i] bytes at offsets[i] of the data and is bound at bindPoints[i].
    virtual void UpdateComputeConstantBuffers(unsigned /*count*/, const ComputeBufferID* /*cells*/,
                                              uint32_t /*dirtyMask*/, size_t /*dataSize*/, const void* /*data*/,
                                              const uint32_t* /*sizes*/, const uint32_t* /*offsets*/,
                                              const int* /*bindPoints*/) {}
    // Four groups, each a count and its arrays: textures, samplers, input buffers and output buffers
    // (each with the texture it writes, or none).
    virtual void UpdateComputeResources(unsigned /*textureCount*/, const TextureID* /*textures*/,
                                        const int* /*textureBindPoints*/, unsigned /*samplerCount*/,
                                        const uint32_t* /*samplers*/, unsigned /*inputBufferCount*/,
                                        const ComputeBufferID* /*inputBuffers*/, const int* /*inputBufferBindPoints*/,
                                        unsigned /*outputBufferCount*/, const ComputeBufferID* /*outputBuffers*/,
                                        const TextureID* /*outputTextures*/,
                                        const uint32_t* /*outputBufferBindPoints*/) {}
    virtual void DispatchComputeProgram(ComputeProgramHandle, unsigned, unsigned, unsigned) {}
    virtual void DrawNullGeometry(GfxPrimitiveType, int, int) {}
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType, ComputeBufferID, uint32_t) {}
    virtual void SetStereoTarget(int) {}
    virtual int ActivateDisplay(uint32_t) { return 0; }
    virtual int SetDisplayTarget(uint32_t) { return 0; }

    void OnCreate();
    void OnDelete();
    // In this order: bit 4 reloads all textures, 2 all shaders, 1 releases all render textures.
    void CommonReloadResources(uint32_t flags);
    // The registry of live vertex buffers, for context loss.
    void OnCreateVBO(VBO* vbo);
    void OnDeleteVBO(VBO* vbo);
    void RecreateAllVBOs();
    void MarkAllVBOsLost();
    size_t GetVBOCount() const;
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    // The render texture being drawn into; null for the back buffer.
    RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(RenderTexture* texture) { m_ActiveRenderTexture = texture; }
    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    int GetMaxStaticBatchIndices() const { return 0xC000; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    void SetupVertexLightParams(int light, const GfxVertexLight& source);

    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool IsRecording() const { return m_IsRecording; }
    bool IsThreadable() const { return m_IsThreadable; }
    const GfxFogParams& GetFogParams() const { return m_FogParams; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
    int GetFramebufferDepthFormat() const { return m_FramebufferDepthFormat; }
    // What SetMaterialProperties last kept; back ends apply it in BeforeDrawCall.
    const dynamic_array<MaterialPropertyBlock::Property>& GetMaterialPropertyList() const { return m_MaterialProperties; }
    const dynamic_array<float>& GetMaterialPropertyValues() const { return m_MaterialPropertyValues; }

    // CPU skinning: the jobs of one BeginSkinning..EndSkinning run as one job group, each writing
    // straight into its buffer's mapped stream 0; the buffers are unmapped after the whole group.
    // SkinMesh is false (the record released, no job) when the buffer cannot be mapped or no
    // skinning job is registered (SetSkinMeshJob).
    virtual void BeginSkinning(int maxCount);
    virtual bool SkinMesh(const SkinMeshInfo& info, VBO* vbo);
    virtual void EndSkinning();

    // ---- Static and dynamic batching: one batch of each kind open at a time, process-wide.
    // A mesh that would overflow the batch's buffers is refused with an error and skipped.
    virtual void BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology);
    virtual void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                 uint32_t firstIndexByte, uint32_t indexCount);
    virtual void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType type, int unused);
    // False when the dynamic vertex buffer lends no chunk; nothing is then drawn.
    virtual bool BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, size_t maxVertices,
                                      size_t maxIndices, GfxPrimitiveType topology);
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                                  uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                                  uint32_t indexCount);
    virtual void EndDynamicBatching(TransformType type);
    virtual void DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                                    const uint16_t* indices, uint32_t indexCount, ColorRGBA32 color);
    // A whole batch of sprites in one call: the bytes DynamicBatchSprite writes for each in turn.
    virtual void DynamicBatchSprites(const DynamicBatchedSprite* sprites, size_t count);

    static std::atomic<uint32_t> ms_TextureIDGenerator;
    static std::atomic<uint32_t> ms_ComputeBufferIDGenerator;

protected:
    // Called for requests that differ from m_AppliedStates (every request while it is null).
    virtual void ApplyBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void ApplyDepthState(const DeviceDepthState* state) = 0;

    // Points into the shadow of a device that skips redundant state; kept next to the vtable
    // pointer so the check touches the line the virtual call would.
    const GfxAppliedStates* m_AppliedStates = nullptr;
    BuiltinShaderParamValues m_BuiltinParamValues;
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    bool m_IsRecording = false;
    bool m_IsThreadable = false;
    RenderTexture* m_ActiveRenderTexture = nullptr;
    const BuiltinShaderParamIndices* m_BuiltinParamIndices[kGfxShaderStageCount] = {};
    BuiltinShaderParamIndices m_NullParamIndices;
    dynamic_array<MaterialPropertyBlock::Property> m_MaterialProperties;
    dynamic_array<float> m_MaterialPropertyValues;
    bool m_InvertProjectionMatrix = false;
    // Back ends set their own id; a device that sets none counts as the null renderer.
    GfxDeviceRenderer m_Renderer = kGfxRendererNull;
    bool m_UsesOpenGLTextureCoords = false;
    bool m_UsesHalfTexelOffset = false;
    int m_MaxBufferedFrames = 1;
    int m_FramebufferDepthFormat = 0; // 0 none, 1 16-bit, 2 deeper
    RenderSurfaceHandle m_BackBufferColor;
    RenderSurfaceHandle m_BackBufferDepth;
    List<VBO>* m_VBOList = nullptr;
};

class GfxThreadableDevice : public GfxDevice
{
public:
    // Main-thread shader set-up is not the threadable path: report and apply nothing.
    void SetShadersMainThread(Lumaform::SubProgram** programs, const Lumaform::PropertySheet* props) override;
    virtual void OnDeviceCreated(bool) {}
    virtual bool IsCombineModeSupported(unsigned combiner) = 0;
    virtual void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TexEnvData* texEnvData,
                                               const Vector4f* textureColors) = 0;
    // One entry per shader stage.
    virtual void SetShadersThreadable(const ChannelAssigns* channels, GpuProgram** programs,
                                      const GpuProgramParameters** params, const unsigned char* const* paramBuffers) = 0;
    virtual void CreateShaderParameters(Lumaform::SubProgram*, FogMode) {}
};

// Sets one fragment texture unit from a value-buffer texture slot (units 0-7 also get its
// transform) on the real device.
void ApplyTexEnvData(unsigned unit, unsigned samplerUnit, const TexEnvData& data);

// The services a resource reload calls. Their modules register them: textures (Texture::ReloadAll),
// shaders (their class's initialisation) and render textures (RenderTexture::ReleaseAll); a reload
// skips what is not registered.
struct GfxReloadServices
{
    void (*reloadAllTextures)(bool unload, bool load, bool forceUnloadAll) = nullptr;
    void (*reloadAllShaders)() = nullptr;
    void (*releaseAllRenderTextures)() = nullptr;
};
void SetGfxReloadServices(const GfxReloadServices& services);
const GfxReloadServices& GetGfxReloadServices();

// The native plug-in render marker InsertCustomMarker forwards to (the player sets it at start-up).
typedef void PluginsRenderMarkerFunction(int marker);
void SetPluginsRenderMarker(PluginsRenderMarkerFunction* function);

// The current device and the real one; neither access checks the calling thread.
GfxDevice& GetGfxDevice();
GfxDevice& GetUncheckedGfxDevice();
GfxDevice& GetRealGfxDevice();
GfxDevice& GetUncheckedRealGfxDevice();
bool IsGfxDevice();
void SetGfxDevice(GfxDevice* device);
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwnership();
void DestroyRealGfxDevice();
void SetGfxThreadingMode(GfxThreadingMode mode);
GfxThreadingMode GetGfxThreadingMode();

// Depth maps from -1..1 to 0..1 for APIs that do not use OpenGL texture coordinates.
void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLTextureCoords, bool invertY);
