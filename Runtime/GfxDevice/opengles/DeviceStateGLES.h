#pragma once
// The part of the OpenGL ES devices' shadow of the GL state that both versions share, and the
// operations on it: texture-unit reset and tex-gen rule, the bound-program filter, the draw
// topology and the condensing of the fixed-function state into the generator's key.

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct FfpState;
struct GfxFogParams;
class GlslGpuProgramGLES;
class GpuProgramParameters;

enum
{
    kMaxSupportedTextureUnitsGLES = 32,
    kMaxSupportedVertexLightsGLES = 8,
};

// Vertex light types as the shadow keeps them.
enum LightTypeGLES
{
    kLightTypeSpotGLES = 0,
    kLightTypeDirectionalGLES = 1,
    kLightTypePointGLES = 2,
};

struct TextureUnitStateGLES
{
    Matrix4x4f textureMatrix;
    float textureEnvColor[4] = {0, 0, 0, 0};
    float mipBias = 0;
    uint32_t texture = 0;
    uint32_t colorCombiner = 0;
    uint32_t alphaCombiner = 0;
    int textureDimension = 0; // TextureDimension
    int texGen = 0;           // TexGenMode
    bool identityMatrix = true;
    bool projected = false;
    bool needsPosition = false;
    bool needsNormal = false;
};

// The devices' matrices; their meaning and invalid values belong to each device.
struct TransformStateGLES
{
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldViewMatrix;
    uint32_t dirtyFlags = 0;
};

struct DeviceStateGLES
{
    TransformStateGLES transform;
    ConstantBuffersGLES constantBuffers;
    TextureUnitStateGLES textures[kMaxSupportedTextureUnitsGLES];
    int textureCount = 0;

    GlslGpuProgramGLES* activeProgram = nullptr;
    const GpuProgramParameters* activeProgramParams = nullptr;
    dynamic_array<uint8_t> activeProgramParamsBuffer;
    uint32_t activeGLProgram = 0;

    int lightTypes[kMaxSupportedVertexLightsGLES] = {};
    int vertexLightCount = 0;
    int drawTopology = kPrimitiveTriangles; // GfxPrimitiveType
    // Blend and depth state and alpha-test reference last applied; the base device reads it too.
    GfxAppliedStates applied;
    uint8_t colorMaterial = 0; // 0 none, 1 emission, 2 ambient and diffuse follow the vertex colour
    bool lighting = false;
    bool separateSpecular = false;
    bool vertexColorPresent = false;
    uint8_t alphaTest = 0; // CompareFunction; 255 after invalidation
};

// Set by each device when it is constructed.
extern DeviceStateGLES* g_DeviceStateGLES;

namespace gles
{
// Values no caller sends, so the next request of each kind reaches GL.
void Invalidate(TextureUnitStateGLES& unit);
void SetTexGen(TextureUnitStateGLES& unit, TexGenMode mode);
// glUseProgram only when the program differs from the bound one.
void UseGLSLProgram(DeviceStateGLES& state, uint32_t program);
void SetDrawCallTopology(DeviceStateGLES& state, GfxPrimitiveType topology);
void ComputeFFPState(const DeviceStateGLES& state, const GfxFogParams& fog, FfpState* out);
} // namespace gles
