#pragma once
// The render and fixed-function state of one normal pass as descriptions: every number is a
// constant or a property read when the state becomes device objects or is applied. Device state
// objects are cached per key of the state-affecting property values.

#include <cstdint>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Utilities/dynamic_array.h"

class ChannelAssigns;
class Shader;
class GfxDevice;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;
struct GfxBlendState;
struct GfxDepthState;
struct GfxRasterState;
struct GfxStencilState;
struct PropertyNamesSet;

namespace Lumaform
{
class Program;
class PropertySheet;
class SubProgram;

// A vector whose components are each a constant or a property, or (m_Name set) one vector property.
struct VectorVal
{
    FloatVal x, y, z, w;
    FastPropertyName m_Name;

    const FloatVal& operator[](int i) const { return (&x)[i]; }
    FloatVal& operator[](int i) { return (&x)[i]; }
};

inline FloatVal MakeFloatVal(float value)
{
    FloatVal v;
    v.val = value;
    return v;
}

// The property's value from the sheet (then globals, built-ins, else 0).
float ResolveFloatProperty(const FastPropertyName& name, const PropertySheet* props);
void ResolveVectorProperties(const VectorVal& value, const PropertySheet* props, float out[4]);

// The constant, or the property's value. Constants are the common case on the drawing path.
inline float ResolveFloat(const FloatVal& value, const PropertySheet* props)
{
    return value.name.IsValid() ? ResolveFloatProperty(value.name, props) : value.val;
}

inline void ResolveVector(const VectorVal& value, const PropertySheet* props, float out[4])
{
    if (value.m_Name.IsValid() || value.x.name.IsValid() || value.y.name.IsValid() || value.z.name.IsValid() ||
        value.w.name.IsValid())
    {
        ResolveVectorProperties(value, props, out);
        return;
    }
    out[0] = value.x.val;
    out[1] = value.y.val;
    out[2] = value.z.val;
    out[3] = value.w.val;
}

VectorVal ConvertParserVecVal(const ParserVectorValue& value);

struct ShaderBlendStateDesc
{
    FloatVal srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    FloatVal blendOp, blendOpAlpha;
    FloatVal renderTargetWriteMask;
    FloatVal alphaTest;
    FloatVal alphaToMask;

    void ToGfxBlendState(const PropertySheet* props, GfxBlendState& out) const;
};

struct ShaderDepthStateDesc
{
    FloatVal depthWrite, depthFunc;

    void ToGfxDepthState(const PropertySheet* props, GfxDepthState& out) const;
};

struct ShaderRasterStateDesc
{
    FloatVal cullMode, depthBias, slopeScaledDepthBias;

    void ToGfxRasterState(const PropertySheet* props, GfxRasterState& out) const;
};

struct ShaderStencilStateDesc
{
    struct OpDesc
    {
        FloatVal comp = MakeFloatVal(8), pass, fail, zFail;
        bool IsDefault() const;
    };

    FloatVal readMask = MakeFloatVal(255), writeMask = MakeFloatVal(255);
    OpDesc op, opFront, opBack;

    void ToGfxStencilState(const PropertySheet* props, const GfxRasterState& raster, GfxStencilState& out) const;
};

// One fixed-function texture stage of a normal pass.
struct TextureBinding
{
    FastPropertyName m_TextureProperty;
    FastPropertyName m_MatrixProperty;
    uint32_t m_ColorCombine = 0x01010000u;
    uint32_t m_AlphaCombine = 0x01050004u;
    VectorVal m_ConstantColor;
    bool m_HasConstantColor = false;
};

// Records a property a pass reads: its id once in the sub-shader's array, its bytes once in the set.
// Unset and built-in names are skipped.
void AddPropertyToArray(dynamic_array<int>& array, PropertyNamesSet& names, const FastPropertyName& name, int size);
void AddVectorPropertyToArray(dynamic_array<int>& array, PropertyNamesSet& names, const ParserVectorValue& value);
// Adds a device-state value's property to the list; true when the sheet holds no float of that name.
bool AddPropertyToArray(const PropertySheet* props, dynamic_array<int>& array, const FloatVal& value);

extern int g_GlobalFogMode;
extern bool g_GlobalAllowShaderStencil;

class ShaderState
{
public:
    struct DeviceStates
    {
        unsigned key;
        DeviceBlendState* blend;
        DeviceDepthState* depth;
        DeviceRasterState* raster;
        DeviceStencilState* stencil;
    };

    ShaderState();
    ~ShaderState();
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;

    void FromParsedShaderState(const ParserShaderState& parsed, dynamic_array<int>& passProperties,
                               PropertyNamesSet& names);
    bool IsShaderStateSupported() const;
    void MainThreadCleanup();
    // Fog, programs with their values, lighting and the device states prepared for the key; the
    // vertex sub-program's channels, null without a vertex program.
    const ChannelAssigns* ApplyShaderState(unsigned stateKey, const PropertySheet* props, Shader* shader);
    // Creates the device states for the property values the key hashes.
    void BuildDeviceStates(unsigned stateKey, const PropertySheet* props);
    void FindPropsAffectingStateBlocks(const PropertySheet* props, dynamic_array<int>& shaderList);
    // The mesh components the program needs; 0 when it is not stored.
    uint32_t SetProgram(ShaderType type, Program* program, const Shader* shader);
    // False when a variant cannot be matched (the default shader's programs are used then).
    void FindSubProgramsToUse(Shader* shader, SubProgram* out[kShaderTypeCount]);
    bool GetSupportsFullForwardShadows() const;
    const DeviceStates* FindDeviceStates(unsigned key) const;

    dynamic_array<DeviceStates> m_DeviceStates;
    FloatVal m_AlphaTestRef;
    FloatVal m_Shininess;
    VectorVal m_Color;
    VectorVal m_MatDiffuse;
    VectorVal m_MatAmbient;
    VectorVal m_MatSpecular;
    VectorVal m_MatEmission;
    FloatVal m_StencilRef;
    bool m_Lighting = false;
    bool m_SeparateSpecular = false;
    FloatVal m_FogStart;
    FloatVal m_FogEnd;
    FloatVal m_FogDensity;
    VectorVal m_FogColor;
    int m_FogMode = 0;
    int m_ColorMaterial = 0; // 0 none
    Program* m_Programs[kShaderTypeCount] = {};
    bool m_HasUnsupportedProgram = false;
    dynamic_array<int> m_PropsAffectingDeviceStates;
    bool m_DependsOnOutsideProperties = false;
    ShaderBlendStateDesc m_Blend;
    ShaderDepthStateDesc m_Depth;
    ShaderRasterStateDesc m_Raster;
    ShaderStencilStateDesc m_Stencil;

private:
    // The colour, material and reference values when none names a property, resolved once at
    // set-up (the fixed-function values are set only there) so drawing just copies them.
    struct ConstantFixedValues
    {
        float ambient[4], diffuse[4], specular[4], emission[4], color[4];
        float shininess, alphaRef;
        int stencilRef;
    };
    void CacheConstantFixedValues();
    int MatchSubPrograms(Shader* shader, SubProgram* out[kShaderTypeCount], int used[kShaderTypeCount]);
    // Matches the variants, prepares their values and sets them on the device; the vertex
    // variant's channels, null without one.
    const ChannelAssigns* ApplyPrograms(GfxDevice& device, const PropertySheet* props, Shader* shader);
    const ChannelAssigns* ApplyAnyPrograms(GfxDevice& device, const PropertySheet* props, Shader* shader);

    ConstantFixedValues m_ConstantFixed = {};
    bool m_HasConstantFixed = false;
};
} // namespace Lumaform
