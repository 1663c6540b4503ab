#pragma once

// The deferred light pre-pass path for a camera's opaque objects: a base pass writes normals, depth
// and a per-pixel stencil class; the lighting pass accumulates every light into a light buffer; the
// final pass draws the objects again reading that buffer. Objects without a pre-pass sub-shader go
// back to the caller for the forward path.

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4.h"

struct ActiveLight;
struct ActiveLights;
struct ShadowCameraData;
class Camera;
class Mesh;
class RenderTexture;

// The shader's sub-shader the pre-pass draws with; -1 when it has none (the object goes forward).
int PrePassSubShaderIndex(const Shader* shader);

// Stencil bits the base pass writes and the lighting pass tests.
enum PrePassStencilBits
{
    kStencilPrePassObject = 0x80,
    kStencilRealtimeOnly = 0x40,
    kStencilBeyondShadowRange = 0x20,
    kStencilLightVolume = 0x10,
};

// The layers some light leaves out; the first four (ascending) get stencil bits 3, 2, 1 and 0.
struct LightingLayers
{
    explicit LightingLayers(uint32_t mask);

    uint32_t lightingLayerMask;
    int layerToStencil[32];
    int layerCount;
};

struct PrePassRenderData
{
    int roIndex;
};

struct RenderPrePassObjectSorter
{
    bool operator()(const RenderObjectData& a, const RenderObjectData& b) const;
};

// Replaces the built-in light-volume meshes, which are otherwise looked up once on first use.
void SetPrePassLightVolumeMeshes(Mesh* icosahedron, Mesh* icosphere, Mesh* pyramid);

class PrePassRenderLoop
{
public:
    PrePassRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects);

    RenderTexture* RenderBasePass(RenderTexture* target, const LightingLayers& layers,
                                  RenderObjectDataContainer& outForward, MinMaxAABB& receiverBounds);
    // Answers the light buffer (null when nothing could be made); the main light's screen-space
    // shadow texture goes to outMainShadowMap.
    RenderTexture* RenderLighting(ActiveLights& lights, RenderTexture* target, TextureID depthTextureID,
                                  RenderTexture* normals, const Vector4f& lightFade, const LightingLayers& layers,
                                  const MinMaxAABB& receiverBounds, RenderTexture*& outMainShadowMap);
    void RenderFinalPass(RenderTexture* target, RenderTexture* lightBuffer, bool usingHDR, bool linearColorSpace);

    RenderLoopContext* m_Context;
    RenderObjectDataContainer* m_Objects;
    BatchRenderer m_BatchRenderer;
    dynamic_array<PrePassRenderData> m_RenderData;

private:
    RenderTexture* RenderLight(const ActiveLight& active, bool mainLight, int shadowQuality, int lightmapsMode,
                               RenderTexture*& lightBuffer, RenderTexture* target, ShadowCameraData& shadowData,
                               const MinMaxAABB& receiverBounds, const Vector4f& lightFade,
                               const LightingLayers& layers);
};

// Draws the light's volume (or a screen rectangle) with the pass already set.
void RenderLightGeom(const RenderLoopContext& context, const ActiveLight& light, const Vector3f& lightPos,
                     const Matrix4x4f& lightMatrix, bool drawAsQuad);

void DoPrePassRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects,
                         RenderObjectDataContainer& outForward, RenderTexture*& outDepthRT,
                         RenderTexture*& outDepthNormalsRT, RenderTexture*& outMainShadowMap,
                         ActiveLights& activeLights, bool linearColorSpace, bool* outDepthWasCopied);

// Adds objects drawn outside the pre-pass (forward leftovers, transparent objects) to the pre-pass's
// depth-normals texture, then sets the camera up again (without its final target when
// `restoreWithoutFinal`). The depth texture is not touched: no device hands its pre-pass depth over,
// so the camera renders that one itself.
void UpdateCameraDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                               const RenderObjectDataContainer& objects, bool wholeTexture, bool skipDepth,
                               bool restoreWithoutFinal);
