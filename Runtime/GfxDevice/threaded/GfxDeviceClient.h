/*
 * Keeps the engine's view of the graphics device while the work itself may run elsewhere and
 * later. Setters pair with mirror members such as the matrices, wireframe and sRGB flags, so the
 * inline getters answer at once without asking the render thread. m_Threaded says whether there is
 * a threaded client, m_Serialize whether calls are being turned into commands, and the two can
 * differ while a display list is recorded. Commands go through WriteCommand into a stream, and
 * CallReal is the path to the real device. State descriptions are mapped to client records that
 * stand for the real device's objects.
 */
#pragma once
// The device the engine talks to on the main thread in place of the real one: each operation is
// either called on the real device at once or written as a command into the stream the
// render-thread worker replays.

#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/GfxCommandBlocks.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

// Forward declarations are enough here because the header just holds and passes pointers to these
// types; code that uses their members needs their own headers.
class GfxDeviceWorker;
class ThreadedDynamicVBO;
class ThreadedDisplayList;
class ThreadedStreamBuffer;

// Flags of CreateClientGfxDevice.
enum
{
    // The values are separate bits and are meant to be combined with |: threaded with the
    // reference device is 0x1 | 0x2 = 0x3.
    kGfxCreateThreaded = 0x1,
    kGfxCreateForceRef = 0x2, // passed on to the real device's creation
    kGfxCreateRealDevice = 0x4, // the real device itself, no client
    kGfxCreateWithoutWorker = 0x8, // the queue's other end lies outside the client
    kGfxCreateWorkerWithoutThread = 0x10,
};
// 0x800000 is 8,388,608, which is 8 MiB when counted in bytes.
enum { kGfxDefaultCommandQueueSize = 0x800000 };

// The result is typed as the base class because kGfxCreateRealDevice yields the real device. A
// caller may cast it to GfxDeviceClient just when that flag was not passed.
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags, uint32_t bufferSize = 0,
                                 void* memory = nullptr);

// Derives from GfxDevice, so engine code needs no knowledge of threading. A new state setter here
// usually needs three things kept in step: the mirror that getters read, the direct call, and the
// command the worker replays.
class GfxDeviceClient : public GfxDevice
{
public:
    // The real device is not a parameter; SetRealGfxDevice supplies it afterwards. Anything that
    // has to reach the real device must therefore wait until that call has been made.
    GfxDeviceClient(bool threaded, bool withoutWorker, uint32_t bufferSize, void* memory);
    // The state maps and back-buffer records are members and end with the client, so no command
    // that carries one of their addresses may still be waiting to be replayed by then.
    ~GfxDeviceClient() override;

    void SetRealGfxDevice(GfxThreadableDevice* device);
    void QueryGraphicsCaps();

    // One recording at a time: a second BeginRecording while one is open is refused (false).
    bool BeginRecording();
    // Plays the recorded commands once; stores the list (the caller's reference) or none when the
    // recording cannot be played again, and answers whether it stored one.
    bool EndRecording(ThreadedDisplayList** outList);
    // Takes a list that EndRecording stored. If a list is played while another is being recorded,
    // the outer one depends on the inner one, which is what m_RecordedCalls keeps track of.
    void WriteDisplayListCall(ThreadedDisplayList* list);
    // Appends the bare pointer: there is no duplicate check and no reference is taken here. A list
    // added twice sits in the array twice, so code that later releases or walks the entries must
    // count both.
    void AddRecordedCall(ThreadedDisplayList* list) { m_RecordedCalls.push_back(list); }
    // The Record methods take shader values plus a property sheet where the plain setters take
    // finished numbers. A value that comes from a property may differ the next time the list is
    // played, so its place in the recorded bytes has to be known (see m_PatchInfo).
    void RecordSetBlendState(const DeviceBlendState* state, const Lumaform::FloatVal& alphaRef,
                             const Lumaform::PropertySheet* props) override;
    void RecordSetMaterial(const Lumaform::VectorVal& ambient, const Lumaform::VectorVal& diffuse,
                           const Lumaform::VectorVal& specular, const Lumaform::VectorVal& emissive,
                           const Lumaform::FloatVal& shininess, const Lumaform::PropertySheet* props) override;
    // Counterpart of SetColor, which gets four finished floats; here the colour may still name a
    // property.
    void RecordSetColor(const Lumaform::VectorVal& color, const Lumaform::PropertySheet* props) override;
    void RecordEnableFog(FogMode fogMode, const Lumaform::FloatVal& fogStart, const Lumaform::FloatVal& fogEnd,
                         const Lumaform::FloatVal& fogDensity, const Lumaform::VectorVal& fogColor,
                         const Lumaform::PropertySheet* props) override;
    // The fog mirror only, as a played list left it.
    void UpdateFogEnabled(const GfxFogParams& fog) { m_FogParams = fog; }
    // Changes the mode alone. The other fields of m_FogParams keep what the last enabled fog left
    // there, so a reader must test the mode before using them.
    void UpdateFogDisabled() { m_FogParams.mode = kFogDisabled; }
    // Reads what the worker writes back behind a command whose id the caller has written.
    void ReadbackData(dynamic_array<uint8_t>& data, int chunkSize);

    GfxDeviceWorker* GetGfxDeviceWorker() const { return m_Worker; }
    // A call made through this pointer runs immediately on the calling thread. It does not queue
    // behind commands already written, so with a render thread the caller must first make sure the
    // worker is not using the device.
    GfxThreadableDevice* GetRealDevice() const { return m_RealDevice; }
    // The main command queue (the stream of context 0); none when not threaded.
    ThreadedStreamBuffer* GetCommandQueue() const { return m_CommandQueue; }
    bool IsThreaded() const { return m_Threaded; }
    // Not the same question as IsThreaded: a client without a render thread answers false there
    // and can still answer true here while it records a display list.
    bool IsSerializing() const { return m_Serialize; }
    int GetPresentCount() const { return m_PresentCount; }

    void InvalidateState() override;
    // Empty on purpose of the interface: neither this nor AfterPluginRender calls the real device,
    // writes a command or touches a mirror.
    void BeforePluginRender() override {}
    void AfterPluginRender() override {}
    void SetMaxBufferedFrames(int frames) override;
    void Clear(uint32_t clearFlags, const float* color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool invert) override;

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    // Answers from the mirror, so it reports what was last set on this side even if the worker has
    // not replayed that command yet.
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }

    void SetWorldMatrix(const float* matrix) override;
    void SetViewMatrix(const float* matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetMatrix(float* outMatrix) const override;
    // The pointer leads into the member, not to a copy. Code that saves the matrix to restore it
    // later must copy the 16 floats first, or the next SetWorldMatrix changes the saved value too.
    // The three getters below behave the same way.
    const float* GetWorldMatrix() const override { return m_WorldMatrix.GetPtr(); }
    const float* GetViewMatrix() const override { return m_ViewMatrix.GetPtr(); }
    const float* GetProjectionMatrix() const override { return m_ProjectionMatrix.GetPtr(); }
    const float* GetDeviceProjectionMatrix() const override { return m_DeviceProjectionMatrix.GetPtr(); }
    void SetInverseScale(float invScale) override;
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                     float shininess) override;
    void SetColor(const float* color) override;
    void SetViewport(int x, int y, int width, int height) override;
    // The caller provides room for four ints, matching m_Viewport; GetScissorRect needs the same.
    void GetViewport(int* outPort) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    // The field is an int and just the value 1 counts as enabled: 0, 2 or -1 would all answer
    // false. Code that turns the scissor on must store exactly 1.
    bool IsScissorEnabled() const override { return m_ScissorEnabled == 1; }
    void GetScissorRect(int* outScissor) const override;

    TextureCombinersHandle CreateTextureCombiners(int count, const Lumaform::TextureBinding* bindings,
                                                  const Lumaform::PropertySheet* props, bool hasVertexColorOrLighting,
                                                  bool usesAddSpecular) override;
    // The handle comes in by reference, so the call can clear the caller's own variable. Other
    // copies of the handle are not reached and must not be used afterwards.
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle combiners, const Lumaform::PropertySheet* props) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                          bool hasMipMap, int colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                             const float* matrix) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output) override;
    void SetShadersMainThread(Lumaform::SubProgram** programs, const Lumaform::PropertySheet* props) override;
    bool IsShaderActive(ShaderType type) const override;
    void DestroySubProgram(Lumaform::SubProgram* subProgram) override;
    void DestroyGpuProgram(const GpuProgram* program) override;
    void SetConstantBufferInfo(int id, int size) override;
    // Makes a sub-program's parameters for a fog mode on the real device, waiting for the worker.
    void CreateShaderParameters(Lumaform::SubProgram* subProgram, FogMode fogMode);
    // The 6 in the parameter is not checked by the compiler, since an array parameter is a plain
    // pointer. Callers must pass a full set of six flags, one for each entry of m_ShadersActive.
    void UpdateShadersActive(const bool active[6]);
    // Notes which vertex inputs a texture unit's coordinate generation needs (units 0-31).
    void SetTexGen(int unit, TexGenMode mode);

    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float* ambient) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;
    void AddBatchingStats(int tris, int verts, int calls) override;

    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    // No vertex count is passed, so the amount to read from vertices and influences has to be
    // known from info; set that up before calling.
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const BoneInfluence* influences,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dim, int format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    // The same change as the overload below but without flags; both map onto SetRenderTargetsImpl,
    // where a missing set of flags differs from flags of 0.
    void SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                          int mipLevel, CubemapFace face) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                          int mipLevel, CubemapFace face, uint32_t flags) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void IgnoreNextUnresolveOnCurrentRenderTarget() override;
    void IgnoreNextUnresolveOnRS(RenderSurfaceHandle surface) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    // Valid indices are 0 to 3, the size of m_ActiveRenderColorSurfaces.
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    bool IsRenderTargetConfigValid(unsigned width, unsigned height, int format, int depthFormat) override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags) override;

    TextureID CreateExternalTextureFromNative(intptr_t nativeTexture) override;
    void UpdateExternalTextureFromNative(TextureID texture, intptr_t nativeTexture) override;
    // The byte size of data is not passed. It follows from width, height, format and mipCount, so
    // these must describe the buffer exactly or reading would run past its end.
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
    SparseTextureInfo CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mipCount,
                                          int colorSpace) override;
    // Unlike the whole-texture uploads, this passes the byte size and the row pitch along with the
    // data, as one tile is a block of its own.
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, int dataSize,
                                 int dataPitch) override;

    int GetPresentMode() override;
    void BeginFrame() override;
    void EndFrame() override;
    // Forwards to the overload with null channels. The call is virtual, so a subclass that
    // overrides the other version changes this one as well.
    void PresentFrame() override { PresentFrame(nullptr); }
    void PresentFrame(const ChannelAssigns* channels) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ResetDynamicResources() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    // Takes a number handed out by InsertCPUFence or GetNextCPUFence. Because the counter wraps, 0
    // comes right after 0xFFFFFFFF, and a plain < would take the newer fence for the older one.
    void WaitOnCPUFence(uint32_t fence) override;
    // Ownership is counted in m_ThreadOwnershipCount, so acquisitions nest: after two calls, one
    // ReleaseThreadOwnership still leaves this thread the owner. Pair the calls on every path,
    // including early returns.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    // Opens a primitive that ImmediateEnd closes; the vertices and their attributes belong between
    // the two.
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;

    // The pixels must be in rgba32 when the call returns, so a queued command alone is not enough.
    // At four bytes a pixel, 640 x 480 needs 1,228,800 bytes.
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall(bool immediateMode) override;
    bool IsPositionRequiredForTexGen(int unit) const override;
    bool IsNormalRequiredForTexGen(int unit) const override;
    bool IsPositionRequiredForTexGen() const override;
    bool IsNormalRequiredForTexGen() const override;
    void SetActiveContext(void* context) override;

    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveDrawStats() override;
    void RestoreDrawStats() override;
    void SynchronizeStats() override;

    // Does nothing here, so a caller cannot rely on it to refresh anything on the real device.
    void ReloadResources() override {}
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    intptr_t GetNativeTextureID(TextureID texture) override;
    void InsertCustomMarker(int marker) override;

    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* dest, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    // outBuffers needs room for count ids. These are the client's own names for its cells, so they
    // must be translated before they mean anything to the real device.
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ComputeBufferID* outBuffers) override;
    void DestroyComputeConstantBuffers(unsigned count, ComputeBufferID* buffers) override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    // Counts above 16 (per group for the resources) are cut to 16.
    void UpdateComputeConstantBuffers(unsigned count, const ComputeBufferID* cells, uint32_t dirtyMask,
                                      size_t dataSize, const void* data, const uint32_t* sizes,
                                      const uint32_t* offsets, const int* bindPoints) override;
    // The groups are cut separately: 20 textures with 3 samplers become 16 textures and 3
    // samplers, and the last four textures are dropped. outputBufferCount covers three arrays at
    // once, so outputBuffers, outputTextures and outputBufferBindPoints must be equally long.
    void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const int* textureBindPoints,
                                unsigned samplerCount, const uint32_t* samplers, unsigned inputBufferCount,
                                const ComputeBufferID* inputBuffers, const int* inputBufferBindPoints,
                                unsigned outputBufferCount, const ComputeBufferID* outputBuffers,
                                const TextureID* outputTextures, const uint32_t* outputBufferBindPoints) override;
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t offset) override;
    void SetStereoTarget(int eye) override;
    int SetDisplayTarget(uint32_t display) override;

    // Opens a bracket that EndSkinning closes, with the SkinMesh calls in between. BatchesAtOnce
    // decides between the direct route and commands, and its answer must not change inside the
    // bracket, or half of the batch would go each way.
    void BeginSkinning(int maxCount) override;
    bool SkinMesh(const SkinMeshInfo& info, VBO* vbo) override;
    void EndSkinning() override;
    void BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology) override;
    // firstIndexByte is an offset in bytes while indexCount counts indices. With two-byte indices,
    // a mesh that starts at index 30 passes 60, not 30.
    void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                         uint32_t firstIndexByte, uint32_t indexCount) override;
    // The matrix arrives just once, at the end, so it holds for the whole static batch. In dynamic
    // batching each mesh brings its own matrix.
    void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType type, int unused) override;
    // Unlike static batching this can answer false, so check the result before adding meshes.
    bool BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, size_t maxVertices,
                              size_t maxIndices, GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                          uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                          uint32_t indexCount) override;
    void EndDynamicBatching(TransformType type) override;
    void DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                            const uint16_t* indices, uint32_t indexCount, ColorRGBA32 color) override;
    void DynamicBatchSprites(const DynamicBatchedSprite* sprites, size_t count) override;

protected:
    // Receives alphaRef as a finished number; a reference value that may come from a property goes
    // through RecordSetBlendState instead.
    void ApplyBlendState(const DeviceBlendState* state, float alphaRef) override;
    void ApplyDepthState(const DeviceDepthState* state) override;

private:
    // These buffers write their own commands into the client's stream, so they need its private
    // helpers and members. A change to those has to be checked in both classes too.
    friend class ThreadedVBO;
    friend class ThreadedDynamicVBO;

    // Descriptions are the same state only when all their bytes are.
    struct MemcmpLess
    {
        // Byte order is not numeric order: on a little-endian machine 256 (00 01 00 00) sorts
        // before 1 (01 00 00 00). A map needs just a consistent order, so that is fine. Padding
        // bytes count as well, so descriptions should start out zeroed; otherwise two with equal
        // fields can end up as two records.
        template<class T> bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
    };
    // Shared by the four state kinds, which differ in map, command id and the create callable that
    // makes the real object.
    template<class Record, class Map, class Desc, class Create>
    Record* CreateState(Map& map, const Desc& description, int command, Create create);

    // The return type is deduced, so the definition must come before the first use in a source
    // file. It is const so that const getters can reach the real device.
    template<class F> auto CallReal(F call) const;
    // The value is read back when the command is replayed, possibly much later and on another
    // thread. A pointer inside it must stay valid until then, so never point it at a local
    // variable.
    template<class T> void WriteCommand(int id, const T& value);
    void WriteCommand(int id);
    void WriteBufferData(const void* data, int size);
    // Whether program creation goes through the worker (it does not while this thread owns the device).
    bool WritesMainQueue() const;
    template<class Write> void OnMainQueue(Write write);
    // Must run before the active surface members are overwritten: they still hold the old targets
    // while the arguments name the new ones. AfterRenderTargetChange takes no arguments because by
    // then the members hold the new targets.
    void BeforeRenderTargetChange(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface);
    void AfterRenderTargetChange();
    // flags is a pointer so that null can mean that none were given, which a value of 0 could not
    // express.
    void SetRenderTargetsImpl(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                              int mipLevel, CubemapFace face, const uint32_t* flags);
    // The real device's surface a record stands for: the real back buffers for back-buffer records.
    RenderSurfaceHandle RealSurface(RenderSurfaceHandle surface, bool color) const;
    // Depends on an open statistics frame, not on threading, so surface use outside such a frame
    // is not tracked.
    bool IsTrackingSurfaces() const { return m_Stats.IsInsideFrame(); }
    // Batching and skinning belong to the frame being drawn: a client without render thread does
    // them on the real device at once, even while it records a display list.
    bool BatchesAtOnce() const { return !m_Serialize || !m_Threaded; }
    void Submit();

    GfxDeviceWorker* m_Worker;
    GfxThreadableDevice* m_RealDevice;
    bool m_Threaded;
    // Not fixed for the client's life: a recording can turn it on, and m_SerializeBeforeRecording
    // holds the value to go back to.
    bool m_Serialize;
    ThreadedStreamBuffer* m_CommandQueue;
    // Kept apart from m_CommandQueue so that commands can go into a recording's stream while
    // GetCommandQueue still answers the main queue.
    ThreadedStreamBuffer* m_CurrentStream;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ViewMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_DeviceProjectionMatrix;
    int m_Viewport[4];
    int m_ScissorRect[4];
    int m_ScissorEnabled;
    int m_ThreadOwnershipCount;
    // Wraps at 2^32 (CPUFenceReached orders across the wrap).
    uint32_t m_CurrentCPUFence;
    int m_PresentCount;
    bool m_PresentPending;
    bool m_Wireframe;
    bool m_SRGBWrite;
    dynamic_array<uint8_t> m_ReadbackData;
    // The back-buffer records are members, not allocations, so they must never be deleted like
    // created surfaces. Code that passes a surface on has to map them to the real back buffers
    // with RealSurface.
    ClientDeviceRenderSurface m_BackBufferColorRecord;
    ClientDeviceRenderSurface m_BackBufferDepthRecord;
    // Pointers to records owned elsewhere; a destroyed surface must not stay in here.
    ClientDeviceRenderSurface* m_ActiveRenderColorSurfaces[4];
    ClientDeviceRenderSurface* m_ActiveRenderDepthSurface;
    // Records live in the nodes until the client goes: commands carry their addresses.
    ThreadedDynamicVBO* m_DynamicVBO;
    ThreadedStreamBuffer* m_RecordingStream;
    // Once set, the list cannot be kept: EndRecording still plays the commands once but stores
    // none.
    bool m_RecordingFailed;
    // The recording set shaders: its list leaves its own activity when played.
    bool m_RecordingShadersSet;
    // Where the recording's values from global and built-in properties lie in its bytes.
    GfxPatchInfo m_PatchInfo;
    int m_FogMarker;
    // The main context's shader activity, kept while a recording has its own.
    bool m_ShadersActiveOutsideRecording[6];
    dynamic_array<ThreadedDisplayList*> m_RecordedCalls;
    // A threaded client has true here and stays true, while one without a render thread has false
    // and must return to direct calls after the recording.
    bool m_SerializeBeforeRecording;
    // The engine names constant buffers by 32-bit ids: the client's own, each standing for a cell.
    std::map<ComputeBufferID, ClientComputeConstantBuffer*> m_ConstantBufferCells;
    // Const, so asking for an unknown id cannot add an entry to the map as operator[] would.
    ClientComputeConstantBuffer* FindConstantBufferCell(ComputeBufferID id) const;
    // Covers the current context: a recording has its own activity, so the main context's flags
    // are put aside in m_ShadersActiveOutsideRecording and must be put back at the end.
    bool m_ShadersActive[6];
    // One bit per texture unit, hence the limit of units 0-31: units 0 and 3 give 0x1 | 0x8 = 0x9.
    // A mask of 0 means no unit needs the input.
    uint32_t m_TexGenPositionMask;
    uint32_t m_TexGenNormalMask;
    // Mutable so that a const getter can refresh the cached product. A change to the world or view
    // matrix has to set m_WorldViewDirty, or the old product would still be used.
    mutable Matrix4x4f m_WorldViewMatrix;
    mutable bool m_WorldViewDirty;
    // A std::map leaves its nodes in place when others are inserted, so a pointer to a record
    // stays valid as the map grows. A container that moves its elements could not replace it, and
    // entries must not be erased while a command may still name them.
    std::map<GfxBlendState, ClientDeviceBlendState, MemcmpLess> m_BlendStates;
    std::map<GfxDepthState, ClientDeviceDepthState, MemcmpLess> m_DepthStates;
    std::map<GfxStencilState, ClientDeviceStencilState, MemcmpLess> m_StencilStates;
    std::map<GfxRasterState, ClientDeviceRasterState, MemcmpLess> m_RasterStates;
};
