/*
 * Lets engine code run its whole rendering path without a GPU. Setters whose values can be asked
 * for again store them in members, and the other drawing and upload calls are empty. Creating
 * surfaces or combiners yields empty handles, and reading pixels back reports failure, so callers
 * have to cope with both. State objects and vertex buffers are real objects, since callers hold
 * pointers to them and hand them back.
 */
#pragma once
// A device without a graphics API (renderer id 4): it keeps matrices, viewport, scissor and state
// objects and draws nothing: the base of the tests' recording device and the device of the
// frame-cost benchmark.

#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/VBO.h"

// Keeps vertex data through its base class but has nothing on a GPU: index updates and draws are
// dropped, and there is nothing to recreate or lose.
class NullVBO : public BufferedVBO
{
public:
    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t, uint32_t) override {}
    void Recreate() override {}
    void MarkBuffersLost() override {}
    // Without GPU storage nothing can be lost, so callers are never asked to fill the buffer
    // again.
    bool IsVertexBufferLost() const override { return false; }
};

// Lends chunks from plain memory and draws none.
class NullDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode, void** outVertices,
                  void** outIndices) override;
    // Only notes the counts. The memory stays allocated until the next GetChunk resizes it.
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns&) override {}
    void Recreate() override {}

private:
    // Backing store of the lent chunk. There is one of each, so only one chunk can be out at a
    // time.
    std::vector<uint8_t> m_Vertices;
    // Indices are 16 bits wide, so one chunk can address at most 65536 vertices.
    std::vector<uint16_t> m_Indices;
};

class NullGfxDevice : public GfxThreadableDevice
{
public:
    // During construction virtual calls reach this class's versions, not those of a device derived
    // from it; whatever OnCreate calls must work without the derived part.
    NullGfxDevice() { OnCreate(); }
    // Runs before the members are destroyed, so the state cache and the dynamic buffer are still
    // usable in OnDelete. The part of a derived device is already gone by then.
    ~NullGfxDevice() override { OnDelete(); }

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    // The same object for the device's whole life; callers get a reference and do not own it.
    DynamicVBO& GetDynamicVBO() override { return m_DynamicVBO; }

    void ImmediateVertex(float, float, float) override {}
    void ImmediateNormal(float, float, float) override {}
    void ImmediateColor(float, float, float, float) override {}
    void ImmediateTexCoordAll(float, float, float) override {}
    void ImmediateTexCoord(int, float, float, float) override {}
    void ImmediateBegin(GfxPrimitiveType) override {}
    void ImmediateEnd() override {}

    void InvalidateState() override {}
    // The four Create calls differ only in the type of the description, which picks the overload
    // in the cache. The cache lives in the device, so the pointers must not be used after it.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override { return m_States.Create(state); }
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override { return m_States.Create(state); }
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override { return m_States.Create(state); }
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override { return m_States.Create(state); }
    void ApplyBlendState(const DeviceBlendState*, float) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void ApplyDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int) override {}
    // Takes ownership: the object is deleted, and the caller's pointer is dead afterwards.
    void DestroySubProgram(Lumaform::SubProgram* subProgram) override;
    void SetShadersMainThread(Lumaform::SubProgram**, const Lumaform::PropertySheet*) override {}

    void Clear(uint32_t, const float*, float, int) override {}
    // Kept only so that GetSRGBWrite can answer; code that saves the setting, changes it and puts
    // it back works as on a drawing device.
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool) override {}
    void SetWireframe(bool wire) override { m_Wireframe = wire; }
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const float* matrix) override;
    void SetViewMatrix(const float* matrix) override;
    // Takes a matrix object, where the world and view setters take 16 floats; all three store a
    // copy.
    void SetProjectionMatrix(const Matrix4x4f& matrix) override { m_Projection = matrix; }
    void GetMatrix(float* outMatrix) const override;
    // Points at the live member, so the contents change with the next SetWorldMatrix. A caller
    // that wants to restore the matrix later has to copy the 16 floats first.
    const float* GetWorldMatrix() const override { return m_World.m_Data; }
    const float* GetViewMatrix() const override { return m_View.m_Data; }
    const float* GetProjectionMatrix() const override { return m_Projection.m_Data; }
    // The same matrix as GetProjectionMatrix: with no graphics API there is no clip-space
    // convention to convert to.
    const float* GetDeviceProjectionMatrix() const override { return m_Projection.m_Data; }
    void SetNormalizationBackface(NormalizationMode, bool) override {}
    void SetFFLighting(bool, bool, ColorMaterialMode) override {}
    void SetMaterial(const float*, const float*, const float*, const float*, float) override {}
    void SetColor(const float*) override {}
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* outPort) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    // The rectangle is kept, so GetScissorRect goes on returning the last one set; ask
    // IsScissorEnabled whether it applies.
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    void GetScissorRect(int* outScissor) const override;
    void SetTexture(ShaderType, int, int, TextureID, TextureDimension, float) override {}
    void SetTextureTransform(int, TextureDimension, TexGenMode, bool, const float*) override {}
    void SetTextureName(TextureID, const char*) override {}
    TextureCombinersHandle CreateTextureCombiners(int, const Lumaform::TextureBinding*, const Lumaform::PropertySheet*,
                                                  bool, bool) override
    {
        return TextureCombinersHandle();
    }
    // The handle is taken by reference and emptied, so the caller is not left holding a deleted
    // one.
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override { combiners.Reset(); }
    void SetTextureCombiners(TextureCombinersHandle, const Lumaform::PropertySheet*) override {}
    void SetTextureCombinersThreadable(TextureCombinersHandle, const TexEnvData*, const Vector4f*) override {}
    void SetTextureParams(TextureID, TextureDimension, int, int, int, bool, int) override {}
    // Null tells the caller that there is no GPU skinning here; the skinning calls that take such
    // a record do nothing.
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*) override {}
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t*, int, int, TextureFormat, int, uint32_t, int,
                         int) override {}
    void UploadTextureSubData2D(TextureID, const uint8_t*, int, int, int, int, int, TextureFormat, int) override {}
    void UploadTextureCube(TextureID, const uint8_t*, int, int, TextureFormat, int, uint32_t, int) override {}
    void UploadTexture3D(TextureID, const uint8_t*, int, int, int, TextureFormat, int, uint32_t) override {}
    // False means that the image was not written, so its contents must not be used.
    bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override { return false; }
    bool IsShaderActive(ShaderType) const override { return false; }
    void DisableLights(int) override {}
    void SetLight(int, const GfxVertexLight&) override {}
    void SetAmbient(const float*) override {}
    // The whole record is copied, its mode included.
    void EnableFog(const GfxFogParams& fog) override { m_FogParams = fog; }
    // Only the mode changes; colour, distances and whatever else the record holds stay as last
    // set.
    void DisableFog() override { m_FogParams.mode = kFogDisabled; }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, int, int, TextureDimension, int, uint32_t) override
    {
        // An empty handle. SetRenderTargets accepts it like any other, since it stores handles
        // without looking into them.
        return RenderSurfaceHandle();
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int, TextureDimension, int, uint32_t) override
    {
        return RenderSurfaceHandle();
    }
    // Empties the caller's handle only. If the surface is also the active target, m_ActiveColor or
    // m_ActiveDepth keeps its own copy.
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override { surface.Reset(); }
    void SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface, int mipLevel,
                          CubemapFace face) override;
    using GfxDevice::SetRenderTargets;
    void ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) override {}
    void DiscardContents(RenderSurfaceHandle&) override {}
    // The index is ignored: SetRenderTargets keeps the first colour surface only, so every index
    // gets that one.
    RenderSurfaceHandle GetActiveRenderColorSurface(int) override { return m_ActiveColor; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_ActiveDepth; }
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}
    void DeleteTexture(TextureID) override {}
    int GetPresentMode() override { return 1; }
    // Begin and end only flip the flag; calls outside a frame are not refused.
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override {}
    using GfxDevice::PresentFrame;
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) override {}
    void BeforeDrawCall(bool) override {}
    bool IsPositionRequiredForTexGen(int) const override { return false; }
    bool IsNormalRequiredForTexGen(int) const override { return false; }
    bool IsPositionRequiredForTexGen() const override { return false; }
    bool IsNormalRequiredForTexGen() const override { return false; }
    void ReloadResources() override { CommonReloadResources(7); }
    // Claims every combine mode, so that no shader is turned down on that account.
    bool IsCombineModeSupported(unsigned) override { return true; }
    void SetShadersThreadable(const ChannelAssigns*, GpuProgram**, const GpuProgramParameters**,
                              const unsigned char* const*) override {}

    // Answers as another renderer would, for code that asks which renderer runs.
    void SetRenderer(GfxDeviceRenderer renderer) { m_Renderer = renderer; }
    // Read-only view of the cache, for callers that want to see which state objects were created.
    const DeviceStateCache& States() const { return m_States; }

private:
    DeviceStateCache m_States;
    // Stored on every draw: on its own cache line, so that what a draw costs does not depend on
    // where the device lies (a copy across a line, or worse a page, cost more than the rest of it).
    alignas(64) Matrix4x4f m_World;
    Matrix4x4f m_View, m_Projection;
    // Both arrays hold x, y, width and height in that order, and are all zero until first set.
    int m_Viewport[4] = {};
    int m_Scissor[4] = {};
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    // Copies of the handles last given to SetRenderTargets; the device does not own the surfaces.
    RenderSurfaceHandle m_ActiveColor, m_ActiveDepth;
    NullDynamicVBO m_DynamicVBO;
};
