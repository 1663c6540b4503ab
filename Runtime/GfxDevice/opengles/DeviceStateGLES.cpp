/*
 * Maintains the CPU-side record of GL state and condenses it into the key that selects a generated
 * fixed-function program. ComputeFFPState reads the fields the setters and the device wrote
 * earlier, so lights, texture units, alpha test and topology must be in place before it runs. The
 * only GL call made here is glUseProgram, sent on a change of program.
 */
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/FixedFunctionState.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

DeviceStateGLES* g_DeviceStateGLES = nullptr;

namespace gles
{
// A texGen of -1 counts as no generation in ComputeFFPState, which tests for values above 0, and
// identityMatrix is true to match the matrix reset here.
void Invalidate(TextureUnitStateGLES& unit)
{
    unit.textureMatrix.SetIdentity();
    std::fill(std::begin(unit.textureEnvColor), std::end(unit.textureEnvColor), -1.0f);
    unit.mipBias = 1000000.0f;
    unit.texture = uint32_t(-1);
    unit.colorCombiner = uint32_t(-1);
    unit.alphaCombiner = uint32_t(-1);
    unit.texGen = -1;
    unit.textureDimension = kTexDimNone;
    unit.identityMatrix = true;
    unit.projected = false;
    unit.needsPosition = false;
    unit.needsNormal = false;
}

// Both flags follow from the mode, so writing texGen directly would leave them stale.
void SetTexGen(TextureUnitStateGLES& unit, TexGenMode mode)
{
    unit.texGen = mode;
    unit.needsPosition = mode == kTexGenObject || mode == kTexGenEyeLinear;
    unit.needsNormal = mode == kTexGenSphereMap || mode == kTexGenCubeReflect || mode == kTexGenCubeNormal;
}

void UseGLSLProgram(DeviceStateGLES& state, uint32_t program)
{
    // Valid only while activeGLProgram matches GL: code that calls glUseProgram itself must update
    // it, or a needed bind is skipped.
    if (state.activeGLProgram == program)
        return;
    GLES_CHK(glUseProgram(program));
    state.activeGLProgram = program;
}

void SetDrawCallTopology(DeviceStateGLES& state, GfxPrimitiveType topology)
{
    state.drawTopology = topology;
}

void ComputeFFPState(const DeviceStateGLES& state, const GfxFogParams& fog, FfpState* out)
{
    // Combiners and light types of unused slots keep this fill, so leftovers in the shadow cannot
    // give equal states different keys.
    memset(out, 0xFF, sizeof(*out));
    std::fill(std::begin(out->texGenModes), std::end(out->texGenModes), 0);
    out->cubeUnits = 0;
    out->texMatrices = 0;

    uint16_t flags = state.lighting ? kFFPLighting : 0;
    out->lightCount = 0;
    if (state.lighting)
    {
        const int lightCount = std::clamp(state.vertexLightCount, 0, int(kMaxSupportedVertexLightsGLES));
        out->lightCount = uint8_t(lightCount);
        bool allDirectional = true;
        for (int i = 0; i < lightCount; ++i)
        {
            const uint32_t type = uint32_t(state.lightTypes[i]) & 0xF;
            // One nibble per light: directional (1) then point (2) gives a low byte of 0x21, and
            // the nibbles of absent lights stay 0xF.
            out->lightTypes = (out->lightTypes & ~(0xFu << (4 * i))) | (type << (4 * i));
            allDirectional = allDirectional && state.lightTypes[i] == kLightTypeDirectionalGLES;
        }
        // Also set when lighting is on with no lights, since the loop never cleared the bool.
        if (allDirectional)
            flags |= kFFPAllLightsDirectional;
        if (state.separateSpecular)
            flags |= kFFPSpecular;
        switch (state.colorMaterial)
        {
        case 0: break;
        case 1: flags |= kFFPColorMaterialEmission; break;
        case 2: flags |= kFFPColorMaterialAmbientDiffuse; break;
        default: ErrorString("Unsupported color material mode"); break;
        }
    }
    if (!state.vertexColorPresent)
        flags |= kFFPVertexColorFromUniform;

    const int unitCount = std::clamp(state.textureCount, 0, int(kMaxFFPTextureUnits));
    out->texUnitCount = uint8_t(unitCount);
    for (int i = 0; i < unitCount; ++i)
    {
        const TextureUnitStateGLES& unit = state.textures[i];
        if (unit.textureDimension == kTexDimCube)
            out->cubeUnits |= uint8_t(1u << i);
        out->colorCombiners[i] = unit.colorCombiner;
        out->alphaCombiners[i] = unit.alphaCombiner;
        out->texGenModes[i] = unit.texGen;
        // Two bits per unit, matrix then projection: unit 2 with both sets bits 4 and 5, 0x30.
        if (!unit.identityMatrix || unit.texGen > 0)
            out->texMatrices |= 1u << (2 * i);
        if (unit.projected)
            out->texMatrices |= 1u << (2 * i + 1);
    }

    out->fogMode = int8_t(fog.mode == -1 ? int(kFogDisabled) : fog.mode);

    const int alphaTest = state.alphaTest;
    // The key holds 0 when no test is needed or the Qualcomm extension is present, so alpha
    // functions then add no program variants.
    const bool noTestNeeded = alphaTest == 255 || alphaTest == kFuncDisabled || alphaTest == kFuncAlways;
    out->alphaTest = int8_t(noTestNeeded || gGraphicsCaps.gles.hasAlphaTestQCOM ? 0 : alphaTest);

    if (state.drawTopology == kPrimitivePoints)
        flags |= kFFPPointSize;
    out->flags = flags;
}
} // namespace gles
