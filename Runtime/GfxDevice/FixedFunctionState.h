#pragma once
// The key of a generated fixed-function program: the fixed-function part of a device's state,
// condensed by the device (gles::ComputeFFPState, GfxDeviceMetal::FillFFPState). Programs are
// cached by it, so it is compared and copied as plain bytes of fixed width.

#include <cstdint>

enum
{
    kMaxFFPTextureUnits = 8,
    kMaxFFPLights = 8,
};

// Bits of FfpState::flags.
enum FfpStateFlags
{
    kFFPLighting = 1 << 0,
    kFFPSpecular = 1 << 1,
    kFFPAllLightsDirectional = 1 << 2,
    kFFPPointSize = 1 << 3,
    kFFPVertexColorFromUniform = 1 << 4, // no colour attribute: _glesFFColor
    kFFPColorMaterialAmbientDiffuse = 1 << 5,
    kFFPColorMaterialEmission = 1 << 6,
    kFFPNormalsBound = 1 << 8, // Metal: some vertex component takes the normal channel
};

struct FfpState
{
    uint32_t colorCombiners[kMaxFFPTextureUnits];
    uint32_t alphaCombiners[kMaxFFPTextureUnits];
    int32_t texGenModes[kMaxFFPTextureUnits];
    uint32_t lightTypes;  // 4 bits per light; all ones for absent lights
    uint32_t texMatrices; // unit i: bit 2i transformed by its matrix, bit 2i+1 projected
    uint16_t flags;       // FfpStateFlags
    uint8_t cubeUnits;    // bit i: unit i samples a cube map
    uint8_t texUnitCount;
    uint8_t lightCount;
    int8_t fogMode;
    int8_t alphaTest; // CompareFunction, 0 when no test is generated

    int LightType(int light) const { return int((lightTypes >> (4 * light)) & 0xF); }
    bool IsCubeUnit(int unit) const { return (cubeUnits >> unit) & 1; }
    bool HasTexMatrix(int unit) const { return (texMatrices >> (2 * unit)) & 1; }
    bool IsProjected(int unit) const { return (texMatrices >> (2 * unit + 1)) & 1; }
};

// What the generators make of a decoded combiner word (combiner::DecodeTextureCombinerDescriptor).
namespace combiner
{
enum Channels
{
    kChannelsRGBA = 0,
    kChannelsRGB = 1,
    kChannelsAlpha = 2,
};
// Operands 0 to 3; the three-argument form can give larger ones, which take no swizzle. On int,
// as Source, so that such a value is one the generators can be given.
enum Operand : int
{
    kOperandColor = 0,
    kOperandAlpha = 1,
    kOperandOneMinusColor = 2,
    kOperandOneMinusAlpha = 3,
};
// Sources 0 to 3; a decoded word can name others, which the generators report.
enum Source : int
{
    kSourcePrevious = 0,
    kSourceTexture = 1,
    kSourceConstant = 2,
    kSourcePrimaryColor = 3,
};
} // namespace combiner

namespace ffp
{
// Strict orders for the generated vertex shaders, fragment shaders and linked programs: each
// compares only the fields its stage's text depends on.
struct VertexStateCompare
{
    bool operator()(const FfpState& a, const FfpState& b) const;
};
struct FragmentStateCompare
{
    bool operator()(const FfpState& a, const FfpState& b) const;
};
struct FullStateCompare
{
    bool operator()(const FfpState& a, const FfpState& b) const;
};
} // namespace ffp
