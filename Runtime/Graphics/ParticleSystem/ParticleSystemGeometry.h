#pragma once
// Camera-space quads for the four quad render modes, four vertices per particle straight into
// dynamic-buffer memory, and the per-draw constants the generator reads. One generator per mode, so
// the per-particle loop holds no mode switch.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class Camera;

enum ParticleSystemRenderMode
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretched = 1,
    kParticleRenderHorizontalBillboard = 2,
    kParticleRenderVerticalBillboard = 3,
    kParticleRenderMesh = 4,
};

enum ParticleSystemSortMode
{
    kParticleSortNone = 0,
    kParticleSortByDistance = 1,
    kParticleSortOldestOnTop = 2,
    kParticleSortYoungestOnTop = 3,
};

struct ParticleSystemRendererData
{
    int renderMode = kParticleRenderBillboard;
    int sortMode = kParticleSortNone;
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float normalDirection = 1.0f;
};

// The quad vertex: vertex, normal, colour, uv0 and tangent (channel mask 0x2F).
struct ParticleSystemVertex
{
    Vector3f vert;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv;
    Vector4f tangent; // next cell's u, v, the blend fraction, 0
};
static_assert(sizeof(ParticleSystemVertex) == 52, "the quad vertex is 52 bytes");
static_assert(offsetof(ParticleSystemVertex, normal) == 12 && offsetof(ParticleSystemVertex, color) == 24 &&
                  offsetof(ParticleSystemVertex, uv) == 28 && offsetof(ParticleSystemVertex, tangent) == 36,
              "the quad vertex follows the channel order");

inline constexpr uint32_t kParticleQuadChannelMask = 0x2F;

struct ParticleSystemGeomConstInputData
{
    Matrix4x4f viewMatrix;
    Vector3f cameraVelocity;
    const uint16_t* meshIndices[4] = {nullptr, nullptr, nullptr, nullptr};
    uint32_t meshIndexCounts[4] = {0, 0, 0, 0};
    int numTilesX = 1;
    int numTilesY = 1;
    float maxSizePerDepth = 0.0f;
    float maxSizeConstant = 0.0f;
    float numTiles = 1.0f;
    float invTilesX = 1.0f;
    float invTilesY = 1.0f;
    Vector3f xSpan;
    Vector3f ySpan;
    bool usesSheetIndex = false;
    float normalBend = 0.0f;
    Vector3f baseNormal;
};

// What the constants need of the camera, so the generator can be driven without one. Without a
// camera there is no view width to limit the sizes by.
struct ParticleSystemCameraInput
{
    Vector3f velocity;
    float farPlaneWidth = std::numeric_limits<float>::infinity();
    float farClip = 1.0f;
    bool orthographic = true;
};
ParticleSystemCameraInput GetParticleCameraInput(const Camera& camera);

// The per-draw constants from the view matrix, the camera and the renderer's settings; tiles as the
// system answers them (at least 1).
void BuildGeomConstInputData(ParticleSystemGeomConstInputData& out, const Matrix4x4f& viewMatrix,
                             const ParticleSystemCameraInput& camera, const ParticleSystemRendererData& data,
                             int numTilesX, int numTilesY, bool usesSheetIndex);

// Writes 4 * count vertices of particles [first, first + count) at out for the quad modes; any
// other mode writes nothing.
void DrawParticlesInternal(const ParticleSystemGeomConstInputData& constants, const ParticleSystemRendererData& data,
                           const Matrix4x4f& modelView, const Matrix4x4f& cameraToWorld,
                           const ParticleSystemParticles& ps, const ParticleSystemParticlesTempData& temp,
                           ParticleSystemVertex* out, uint32_t first, uint32_t count, int renderMode);

template<ParticleSystemRenderMode mode>
void GenerateParticleGeometry(ParticleSystemVertex* out, const ParticleSystemGeomConstInputData& constants,
                              const ParticleSystemRendererData& data, const ParticleSystemParticles& ps,
                              const ParticleSystemParticlesTempData& temp, uint32_t begin, uint32_t end,
                              const Matrix4x4f& modelView, const Matrix4x4f& cameraToWorld);
