#pragma once
// A threadable device without a graphics API that records every call it is given, with copies of
// its arguments, as one text per call (floats with 9 significant digits, so equal texts mean equal
// values). Calls arrive on whichever thread owns the device; read them only after synchronising
// with that thread.

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/NullGfxDevice.h"

class ThreadableRecordingGfxDevice : public NullGfxDevice
{
public:
    ThreadableRecordingGfxDevice();
    ~ThreadableRecordingGfxDevice() override;

    void InvalidateState() override;
    // What the device answers for its state; a test makes it invalid (a lost context).
    bool IsValidState() override { return validState.load(std::memory_order_acquire); }
    std::atomic<bool> validState{true};
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void ApplyBlendState(const DeviceBlendState* state, float alphaRef) override;
    void ApplyDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetMaxBufferedFrames(int frames) override;
    void Clear(uint32_t clearFlags, const float* color, float depth, int stencil) override;
    void SetUserBackfaceMode(bool enable) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void SetSRGBWrite(bool enable) override;
    void SetWireframe(bool wire) override;
    void SetWorldMatrix(const float* matrix) override;
    void SetViewMatrix(const float* matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void SetInverseScale(float invScale) override;
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                     float shininess) override;
    void SetColor(const float* color) override;
    void SetViewport(int x, int y, int width, int height) override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                             const float* matrix) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    void AddBatchingStats(int tris, int verts, int calls) override;
    void SetConstantBufferInfo(int id, int size) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float* ambient) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int width, int height,
                         TextureFormat format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                         int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width, int height,
                                TextureFormat format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size, TextureFormat format,
                           int mipCount, uint32_t uploadFlags, int colorSpace) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    // Fills the destination with `computeByte`.
    void GetComputeBufferData(ComputeBufferID buffer, void* dest, size_t size) override;
    uint8_t computeByte = 0;
    void DeleteTexture(TextureID texture) override;
    // Answers tiles of 32 x 16.
    SparseTextureInfo CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mipCount,
                                          int colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, int dataSize,
                                 int dataPitch) override;
    // Skinning info objects are recorded by address.
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const BoneInfluence* influences,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void PresentFrame(const ChannelAssigns* channels) override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    void SetActiveContext(void* context) override;
    void ResetFrameStats() override;
    void SaveDrawStats() override;
    void RestoreDrawStats() override;
    void InsertCustomMarker(int marker) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t offset) override;
    void SetStereoTarget(int eye) override;
    int SetDisplayTarget(uint32_t display) override;
    // Surfaces are named by their texture id ("rs<id>"), the back buffers "back", none "none".
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dim, int format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface, int mipLevel,
                          CubemapFace face) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface, int mipLevel,
                          CubemapFace face, uint32_t flags) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height, int depth, TextureFormat format,
                         int mipCount, uint32_t uploadFlags) override;
    // Vertex buffers record their calls here as "VBO.<operation> ..." and "DynamicVBO.<operation> ...".
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override { return *m_RecordingDynamicVBO; }
    // Records the property count and every value.
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    // Combiners are handles 0x300, 0x301, ...; a set records the first stage's colour.
    TextureCombinersHandle CreateTextureCombiners(int count, const Lumaform::TextureBinding* bindings,
                                                  const Lumaform::PropertySheet* props, bool hasVertexColorOrLighting,
                                                  bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TexEnvData* texEnvData,
                                       const Vector4f* textureColors) override;
    // The direct form records the handle only.
    void SetTextureCombiners(TextureCombinersHandle combiners, const Lumaform::PropertySheet* props) override;
    // Compute programs are handles 0x100, 0x101, ...; constant buffers ids 500, 501, ... in creation order.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ComputeBufferID* outBuffers) override;
    void DestroyComputeConstantBuffers(unsigned count, ComputeBufferID* buffers) override;
    // Records the dirty mask, the data size and each buffer as id:size:offset:bind point; the data
    // goes into lastUpload.
    void UpdateComputeConstantBuffers(unsigned count, const ComputeBufferID* cells, uint32_t dirtyMask,
                                      size_t dataSize, const void* data, const uint32_t* sizes,
                                      const uint32_t* offsets, const int* bindPoints) override;
    // Records textures as t<id>@<bind point>, samplers as s<sampler>, inputs as i<id>@<bind point> and
    // outputs as o<id>/<texture>@<bind point>.
    void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const int* textureBindPoints,
                                unsigned samplerCount, const uint32_t* samplers, unsigned inputBufferCount,
                                const ComputeBufferID* inputBuffers, const int* inputBufferBindPoints,
                                unsigned outputBufferCount, const ComputeBufferID* outputBuffers,
                                const TextureID* outputTextures, const uint32_t* outputBufferBindPoints) override;
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z) override;
    // Batching calls record their counts and the first float of a matrix; nothing is batched.
    void BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology) override;
    void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                         uint32_t firstIndexByte, uint32_t indexCount) override;
    void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType type, int unused) override;
    bool BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, size_t maxVertices,
                              size_t maxIndices, GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                          uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                          uint32_t indexCount) override;
    void EndDynamicBatching(TransformType type) override;
    void DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                            const uint16_t* indices, uint32_t indexCount, ColorRGBA32 color) override;
    // A run of sprites records as the sprites one by one.
    void DynamicBatchSprites(const DynamicBatchedSprite* sprites, size_t count) override;
    // Sources "kind<n>" make a program of that kind; others go to the base.
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output) override;
    void CreateShaderParameters(Lumaform::SubProgram* subProgram, FogMode fogMode) override;
    // Records the sizes of the types given parameters; the value bytes, in type order, go to lastUpload.
    void SetShadersThreadable(const ChannelAssigns* channels, GpuProgram** programs, const GpuProgramParameters** params,
                              const unsigned char* const* paramBuffers) override;
    void DestroySubProgram(Lumaform::SubProgram* subProgram) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    const std::vector<std::string>& Calls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }
    // The bytes of the last upload (any kind) or compute buffer write.
    std::vector<uint8_t> lastUpload;
    // What CaptureScreenshot writes into each pixel byte, and answers.
    uint8_t screenshotByte = 0;
    bool screenshotResult = true;
    bool invalidStateAnswer = true;
    // Whether ownership calls are recorded (they are frequent around direct calls).
    bool recordOwnership = false;

private:
    friend class ThreadableRecordingVBO;
    friend class ThreadableRecordingDynamicVBO;
    void Record(const std::string& call) { m_Calls.push_back(call); }
    DynamicVBO* m_RecordingDynamicVBO;
    uintptr_t m_NextComputeProgram = 0x100;
    uintptr_t m_NextCombiners = 0x300;
    std::map<uintptr_t, int> m_CombinerCounts; // stages of each combiner handle
    ComputeBufferID m_NextConstantBuffer = 500;
    RenderSurfaceBase* m_BackBuffers[2];
    std::vector<std::string> m_Calls;
};

// Texts for values as the recorder writes them, for the expected side of a comparison.
std::string RecordedFloats(const float* values, int count);

// Registers a creator for renderer 4 that makes a threadable recording device; the last one made
// is LastThreadableRecordingGfxDevice().
void RegisterThreadableRecordingGfxDevice();
ThreadableRecordingGfxDevice* LastThreadableRecordingGfxDevice();
