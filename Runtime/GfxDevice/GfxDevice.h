#pragma once
// The abstract graphics device every renderer draws through. The base keeps what is the same for
// every back end (built-in shader values, statistics, id allocation, projection inversion); the
// back ends supply everything that talks to a graphics API.

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class SubProgram;
class VBO;
class DynamicVBO;
struct FloatVal;
struct VectorVal;
class RenderTexture;
namespace Lumaform { class PropertySheet; }

enum GfxDeviceRenderer
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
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

enum ImmediateShapeType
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
    // Waits until the device has finished what was submitted (engine clean-up).
    virtual void FinishRendering() {}
    virtual void BeforePluginRender() { InvalidateState(); }
    virtual void AfterPluginRender() { InvalidateState(); }
    virtual void SetMaxBufferedFrames(int frames) { m_MaxBufferedFrames = frames; }
    virtual void SetInvertProjectionMatrix(bool invert);

    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    // Only a recording client records; every other device logs the error and applies nothing.
    virtual void RecordSetBlendState(const DeviceBlendState* state, const FloatVal& alphaRef,
                                     const Lumaform::PropertySheet* props);
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;

    virtual void SetInverseScale(float invScale);
    virtual void RecordSetMaterial(const VectorVal& ambient, const VectorVal& diffuse, const VectorVal& specular,
                                   const VectorVal& emissive, const FloatVal& shininess,
                                   const Lumaform::PropertySheet* props);
    virtual void RecordSetColor(const VectorVal& color, const Lumaform::PropertySheet* props);
    virtual void SetShadersMainThread(SubProgram** programs, const Lumaform::PropertySheet* props) = 0;
    virtual void RecordEnableFog(FogMode fogMode, const FloatVal& fogStart, const FloatVal& fogEnd,
                                 const FloatVal& fogDensity, const VectorVal& fogColor,
                                 const Lumaform::PropertySheet* props);

    // A cube or a dodecahedron standing in for a sphere, drawn through the immediate operations.
    virtual void ImmediateShape(float x, float y, float z, float size, ImmediateShapeType shape);
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateNormal(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
    virtual void ImmediateBegin(GfxPrimitiveType type) = 0;
    virtual void ImmediateEnd() = 0;

    virtual VBO* CreateVBO() = 0;
    virtual void DeleteVBO(VBO* vbo) = 0;
    virtual DynamicVBO& GetDynamicVBO() = 0;

    // True when both sides fit the largest render texture the capabilities allow.
    virtual bool IsRenderTargetConfigValid(unsigned width, unsigned height, int format, int depthFormat);

    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID) {}
    // A fresh engine id mapped to the native handle, so native handles never collide with engine ids.
    virtual TextureID CreateExternalTextureFromNative(intptr_t nativeTexture);
    virtual void UpdateExternalTextureFromNative(TextureID texture, intptr_t nativeTexture);
    virtual intptr_t GetNativeTextureID(TextureID texture);
    virtual ComputeBufferID CreateComputeBufferID();
    virtual void FreeComputeBufferID(ComputeBufferID) {}

    virtual void ResetFrameStats() { m_Stats.ResetFrame(); }
    virtual void BeginFrameStats() { m_Stats.BeginFrameStats(); }
    virtual void EndFrameStats() { m_Stats.EndClientFrameStats(); }
    virtual void SaveDrawStats();
    virtual void RestoreDrawStats();
    virtual void SynchronizeStats() {}

    void OnCreate();
    void OnDelete();
    // The registry of live vertex buffers, for context loss.
    void OnCreateVBO(VBO* vbo);
    void OnDeleteVBO(VBO* vbo);
    void RecreateAllVBOs();
    void MarkAllVBOsLost();
    size_t GetVBOCount() const;
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    int GetMaxStaticBatchIndices() const { return 0xC000; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    void SetupVertexLightParams(int light, const GfxVertexLight& source);

    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool IsRecording() const { return m_IsRecording; }
    bool IsThreadable() const { return m_IsThreadable; }

    static std::atomic<uint32_t> ms_TextureIDGenerator;
    static std::atomic<uint32_t> ms_ComputeBufferIDGenerator;

protected:
    BuiltinShaderParamValues m_BuiltinParamValues;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    bool m_IsRecording = false;
    bool m_IsThreadable = false;
    RenderTexture* m_ActiveRenderTexture = nullptr;
    const BuiltinShaderParamIndices* m_BuiltinParamIndices[kGfxShaderStageCount] = {};
    BuiltinShaderParamIndices m_NullParamIndices;
    bool m_InvertProjectionMatrix = false;
    int m_FramebufferDepthFormat = 0;
    int m_MaxBufferedFrames = 1;
    List<VBO>* m_VBOList = nullptr;
};

class GfxThreadableDevice : public GfxDevice
{
public:
    // Main-thread shader set-up is not the threadable path: report and apply nothing.
    void SetShadersMainThread(SubProgram** programs, const Lumaform::PropertySheet* props) override;
    virtual void OnDeviceCreated(bool) {}
};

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
