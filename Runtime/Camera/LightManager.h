#pragma once

// The forward path's per-object light record and the spherical-harmonics upload. The list of
// enabled lights and the choice of main, additive and vertex lights come with the lights
// (stand-in until issue 61): until then every object gets the record of a camera without lights,
// ambient in coefficient 0.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ActiveLight;
struct ActiveLights;
struct VisibleNode;
class BuiltinShaderParamValues;

struct ForwardLightsBlock
{
    float sh[9][3];
    const ActiveLight* mainLight;
    int32_t addLightCount;
    int32_t vertexLightCount;
    float lastAddLightBlend;
    float lastVertexLightBlend;

    // The additive lights, then the vertex lights, stored right behind the block.
    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
};

class LightManager
{
public:
    // Appends one record (and its light pointers) to `dest`.
    static void FindForwardLightsForObject(dynamic_array<uint8_t>& dest, const uint32_t* lightIndices, int lightCount,
                                           const ActiveLights* activeLights, const VisibleNode& node,
                                           bool lightmappedObject, bool dualLightmapsMode, bool vertexLightsOnly,
                                           int pixelLightCount, bool disableAddLights, const ColorRGBAf& ambient);
    // Spherical harmonics, vertex lights and main light of a forward base pass.
    static void SetupForwardBaseLights(const ForwardLightsBlock& lights);
};

// The nine (red, green, blue) coefficients as the seven built-in vectors "quarn_SHAr" to "quarn_SHC".
void SetSHConstants(const float sh[9][3], BuiltinShaderParamValues& params);
