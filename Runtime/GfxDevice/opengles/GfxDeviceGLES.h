#pragma once
// What the OpenGL ES 2.0 and 3.0 devices do alike, over the device's own state shadow: interning
// and applying state through the shadow, matrices, material, lights, fog, texture combiners and
// transforms, programs, the attributes of immediate-mode vertices, clears and the context glue.
// Each device derives from its instance and keeps what differs (framebuffers, blending, texture
// binding, vertex buffers, immediate-mode drawing, frames). The members are defined in
// GfxDeviceGLESImpl.h; each device's source file includes it and instantiates its own.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/DrawPrepGLES.h"
#include "Runtime/GfxDevice/opengles/MaterialPropertiesGLES.h"
#include "Runtime/GfxDevice/opengles/RenderStateShadowGLES.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"

struct ContextHooksGLES20;

template<class DeviceState>
class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    void AfterPluginRender() override { InvalidateState(); }
    void SetInvertProjectionMatrix(bool) override {}

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }

    void SetWorldMatrix(const float* matrix) override;
    void SetViewMatrix(const float* matrix) override;
    void GetMatrix(float* outMatrix) const override;
    const float* GetWorldMatrix() const override;
    const float* GetViewMatrix() const override;
    const float* GetProjectionMatrix() const override;
    const float* GetDeviceProjectionMatrix() const override { return GetProjectionMatrix(); }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                     float shininess) override;
    void SetColor(const float* color) override;
    void GetViewport(int* outPort) const override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_State.scissor == 1; }
    void GetScissorRect(int* outScissor) const override;

    TextureCombinersHandle CreateTextureCombiners(int count, const Lumaform::TextureBinding* bindings,
                                                  const Lumaform::PropertySheet*, bool, bool) override;
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle combiners, const Lumaform::PropertySheet* props) override;
    bool IsCombineModeSupported(unsigned) override { return true; }
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                             const float* matrix) override;
    void SetTextureName(TextureID, const char*) override {}
    void SetShadersThreadable(const ChannelAssigns* channels, GpuProgram** programs,
                              const GpuProgramParameters** params, const unsigned char* const* paramBuffers) override;
    void SetShadersMainThread(Lumaform::SubProgram** programs, const Lumaform::PropertySheet* props) override
    {
        GfxThreadableDevice::SetShadersMainThread(programs, props);
    }
    void CreateShaderParameters(Lumaform::SubProgram* subProgram, FogMode fogMode) override;
    bool IsShaderActive(ShaderType) const override { return m_State.activeProgram != nullptr; }
    void DestroySubProgram(Lumaform::SubProgram* subProgram) override;

    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float* ambient) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}
    void* GetNativeTexturePointer(TextureID texture) override;

    int GetPresentMode() override { return 1; }
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;

    bool IsPositionRequiredForTexGen(int unit) const override;
    bool IsNormalRequiredForTexGen(int unit) const override;
    bool IsPositionRequiredForTexGen() const override;
    bool IsNormalRequiredForTexGen() const override;

    virtual bool GetInvertProjectionMatrix() const { return false; }

    DeviceState& GetState() { return m_State; }
    void SetVertexColorPresent(bool present) { m_State.vertexColorPresent = present; }
    // glActiveTexture only when the unit is not the active one.
    void ActivateTextureUnit(int unit);
    // Binds the texture on unit 0 and leaves unit 0 active, for GL calls that edit the bound texture:
    // the bind does not make a unit active that already holds the texture, and another may be.
    void BindTextureForEditing(TextureID texture, TextureDimension dim);

protected:
    typedef const ContextHooksGLES20& (*ContextHooksGetterGLES)();
    explicit GfxDeviceGLES(ContextHooksGetterGLES contextHooks) : m_ContextHooks(contextHooks) {}

    // The creation steps after the device's greeting: the built-in names (the draw preparation looks
    // them up once), the base's creation, invalidation and the device's flags.
    void InitializeDevice(GfxDeviceRenderer renderer);
    // The shadow's viewport and scissor rectangle (scissoring on); each device sends them its own way.
    void StoreViewport(int x, int y, int width, int height)
    {
        m_State.viewport[0] = x;
        m_State.viewport[1] = y;
        m_State.viewport[2] = width;
        m_State.viewport[3] = height;
    }
    void StoreScissorRect(int x, int y, int width, int height)
    {
        gles::EnableScissor(m_State);
        m_State.scissorRect[0] = x;
        m_State.scissorRect[1] = y;
        m_State.scissorRect[2] = width;
        m_State.scissorRect[3] = height;
    }
    // The shadow's record of a texture the device bound on a unit.
    void NoteBoundTexture(int unit, unsigned name, TextureDimension dim);
    // Gives the texture a GL name when it has none, binds it to unit 0 and sets its sampling on
    // glTarget, the device's target for the dimension (none above 0: nothing is set).
    void ApplyTextureParams(TextureID texture, TextureDimension dim, int glTarget, int filter, int wrap,
                            int anisoLevel, bool hasMipMap);
    // Depth test off with writes as given, in the shadow and in GL.
    void ResetDepthState(bool depthWrite);
    // Clears colour (flag 1), depth (2) and stencil (4) with the masks and tests a clear needs; the
    // shadow's stencil reference becomes stencilRefAfter.
    void ClearBuffers(uint32_t clearFlags, const float* color, float depth, int stencil, int stencilRefAfter);
    // The built-ins of a draw and its program: the current GLSL program or the generated one. This
    // and the next are defined here so that each device's per-draw preparation inlines them.
    gles::ProgramChoiceGLES PrepareDrawProgram(gles::FixedFunctionProgramCacheGLES& programs)
    {
        const gles::DrawMaterialGLES material = {m_State.matEmissive, m_State.matAmbient, m_State.matDiffuse,
                                                 m_State.matSpecular, m_State.matShininess};
        gles::PrepareDrawBuiltins(m_State, material, m_FogParams, m_BuiltinParamValues);
        const gles::ProgramChoiceGLES choice =
            gles::ApplyDrawProgram(m_State, m_State.color, m_FogParams, m_BuiltinParamValues, programs);
        m_BuiltinParamIndices[kShaderVertex] = choice.indices;
        return choice;
    }
    // The renderer's property block into the draw's program.
    void ApplyMaterialPropertyBlock(UniformCacheGLES* cache)
    {
        SetValuesFunctorGLES functor;
        functor.device = this;
        functor.cache = cache;
        ApplyMaterialPropertyBlockValuesES(m_MaterialProperties, m_MaterialPropertyValues, m_State.activeProgram,
                                           m_State.activeProgramParams, functor);
    }

    DeviceState m_State;

private:
    void ApplyDepthState(const DeviceDepthState* state) override;

    ContextHooksGetterGLES m_ContextHooks;
};

// The shell's present; tests set the callback. Null presents nothing.
typedef void (*PresentContextCallbackGLES)();
void SetPresentContextCallbackGLES(PresentContextCallbackGLES callback);
void PresentContextGLES();
