#pragma once
// The shadow of render state both OpenGL ES devices keep, and the operations on it that are the
// same on both: interning state descriptions, applying raster, depth, stencil, colour-mask and
// blend state through the shadow, matrices, material, lights, texture transforms and programs.
// Each device keeps what differs (its translation tables, framebuffers, immediate mode).

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"

#include <cstring>
#include <map>

class BuiltinShaderParamValues;
class GpuProgram;
struct GfxVertexLight;
namespace Lumaform
{
class SubProgram;
}

struct DeviceDepthStateGLES : DeviceDepthState
{
    int depthFunc = 0; // GL function
};

struct DeviceStencilStateGLES : DeviceStencilState
{
    // Front function, fail, depth-fail, pass; then the same for the back.
    unsigned glValues[8] = {};
};

// Orders state descriptions by their bytes, so equal descriptions intern to one object.
template<class T>
struct MemcmpLess
{
    bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

struct RenderStateShadowGLES : DeviceStateGLES
{
    RenderStateShadowGLES();
    // The shared part of a device's invalidation: values no caller sends.
    void InvalidateShadow();

    int blending = -1;
    int srcBlend = -1, destBlend = -1, srcBlendAlpha = -1, destBlendAlpha = -1;
    int blendOp = -1, blendOpAlpha = -1;
    int culling = -1;
    uint8_t appBackfaceMode = 0;
    uint8_t userBackfaceMode = 0;
    int normalization = -1;
    int scissor = -1;
    float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4];
    float ambient[4];
    float matShininess = -1;
    float offsetFactor = -1000, offsetUnits = -1000;
    int colorWriteMask = -1;
    float color[4];
    int activeTextureUnit = -1;
    uint32_t positionTexGen = 0;
    uint32_t normalTexGen = 0;
    int viewport[4] = {};
    int scissorRect[4] = {};

    std::map<GfxBlendState, DeviceBlendState, MemcmpLess<GfxBlendState>> blendStates;
    std::map<GfxDepthState, DeviceDepthStateGLES, MemcmpLess<GfxDepthState>> depthStates;
    std::map<GfxStencilState, DeviceStencilStateGLES, MemcmpLess<GfxStencilState>> stencilStates;
    std::map<GfxRasterState, DeviceRasterState, MemcmpLess<GfxRasterState>> rasterStates;
    const DeviceStencilStateGLES* currentStencilState = nullptr;
    const DeviceRasterState* currentRasterState = nullptr;
    int stencilRef = 0;
};

namespace gles
{
// Interning: byte-identical descriptions give one object for the device's life. cmpFuncs has the
// nine GL comparison functions of the device, stencilOps the eight stencil operations.
DeviceBlendState* InternBlendState(RenderStateShadowGLES& s, const GfxBlendState& state);
DeviceDepthState* InternDepthState(RenderStateShadowGLES& s, const GfxDepthState& state, const unsigned* cmpFuncs);
DeviceStencilState* InternStencilState(RenderStateShadowGLES& s, const GfxStencilState& state,
                                       const unsigned* cmpFuncs, const unsigned* stencilOps);
DeviceRasterState* InternRasterState(RenderStateShadowGLES& s, const GfxRasterState& state);

// GL calls only for values that differ from the shadow. Cull modes outside 0-2 disable culling
// when disableUnknownCull, else issue nothing.
void ApplyRasterState(RenderStateShadowGLES& s, const DeviceRasterState* state, bool disableUnknownCull);
void ApplyDepthState(RenderStateShadowGLES& s, const DeviceDepthState* state);
void ApplyStencilState(RenderStateShadowGLES& s, const DeviceStencilState* state, int stencilRef);
void ApplyColorMask(RenderStateShadowGLES& s, int mask);
// Blending off, or on with these GL factors and equations (the equations only when allowed).
void ApplyBlend(RenderStateShadowGLES& s, bool off, const int factors[4], const int equations[2], bool allowEquations);
// The Qualcomm alpha test when the driver has it; the function and reference are shadowed in every case.
void ApplyAlphaTest(RenderStateShadowGLES& s, int function, unsigned glFunction, float alphaRef);

// glFrontFace(GL_CW) when the scale and user backface flags agree, else GL_CCW; never shadowed.
void ApplyFrontFace(const RenderStateShadowGLES& s);
void SetUserBackfaceMode(RenderStateShadowGLES& s, bool enable);
void SetNormalizationBackface(RenderStateShadowGLES& s, int mode, bool backface);
void EnableScissor(RenderStateShadowGLES& s);
void DisableScissor(RenderStateShadowGLES& s);
// Fog values no caller sends / fog off.
void InvalidateFog(GfxFogParams& fog);
void DisableFog(GfxFogParams& fog);

void SetWorldMatrix(RenderStateShadowGLES& s, const float* matrix);
void SetViewMatrix(RenderStateShadowGLES& s, BuiltinShaderParamValues& builtins, const float* matrix);
void GetWorldViewMatrix(const RenderStateShadowGLES& s, const BuiltinShaderParamValues& builtins, float* out);
void SetMaterial(RenderStateShadowGLES& s, const float* ambient, const float* diffuse, const float* specular,
                 const float* emissive, float shininess);
void DisableLights(RenderStateShadowGLES& s, BuiltinShaderParamValues& builtins, int startLight);
void SetAmbient(RenderStateShadowGLES& s, BuiltinShaderParamValues& builtins, const float* ambient);
// The material, fog, alpha-test, colour and texture-environment built-ins after invalidation.
void InvalidateBuiltins(BuiltinShaderParamValues& builtins);

void UpdateTexGenMasks(RenderStateShadowGLES& s, int unit);
void SetTextureTransform(RenderStateShadowGLES& s, int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                         const float* matrix);
bool IsTexGenInputRequired(const RenderStateShadowGLES& s, int unit, bool normal);
bool IsTexGenInputRequired(const RenderStateShadowGLES& s, bool normal);

// The vertex stage's GLSL program becomes current with a copy of its prepared values; anything
// else leaves no current program.
void SetShaders(RenderStateShadowGLES& s, GpuProgram* vertex, const GpuProgramParameters* params,
                const unsigned char* values);
void CreateShaderParameters(Lumaform::SubProgram* subProgram, FogMode fogMode);
} // namespace gles
