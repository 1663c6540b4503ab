// The fixed-function side of the Metal device: texture combiners into the texture units, and the
// state key of the generated programs drawn with them.
#include "Runtime/GfxDevice/metal/TextureCombinersMetal.h"

#include <algorithm>
#include <cstring>

#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/ShaderState.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/FixedFunctionState.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/FixedFunctionMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramsMetal.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

// Builds the combiner set and notes the texture dimension of its units. A negative count gives
// null. The bindings pointer is stored without copying the array here, so the array has to live as
// long as the set.
TextureCombinersMetal* TextureCombinersMetal::Create(int count, const Lumaform::TextureBinding* bindings,
                                                     const Lumaform::PropertySheet* props)
{
    if (count < 0)
        return nullptr;
    TextureCombinersMetal* combiners = QUARN_NEW(TextureCombinersMetal, kMemGfxDevice);
    combiners->count = count;
    combiners->bindings = bindings;
    // Only the first kMaxUnits dimensions are recorded, though count keeps the full number; the
    // users of the set limit it themselves.
    for (int unit = 0; unit < std::min(count, kMaxUnits); ++unit)
    {
        // "Any" comes back when the sheet names nothing: the unit's dimension stays unknown.
        TextureDimension dim = kTexDimAny;
        TexGenMode texGen = kTexGenDisabled;
        Lumaform::shaderprops::GetTexEnvInfo(props, bindings[unit].m_TextureProperty, dim, texGen);
        // Dimensions are packed four bits to a unit. For unit 2 with dimension 4, bits 8 to 11 are
        // cleared and 4 << 8 = 0x400 is put there.
        const uint32_t stored = dim == kTexDimAny ? kUnknownDimension : uint32_t(dim) & 0xFu;
        combiners->dimensions &= ~(0xFu << (4 * unit));
        combiners->dimensions |= stored << (4 * unit);
    }
    return combiners;
}

// A negative count ends up as an empty handle, which the set and delete calls accept.
TextureCombinersHandle GfxDeviceMetal::CreateTextureCombiners(int count, const Lumaform::TextureBinding* bindings,
                                                              const Lumaform::PropertySheet* props, bool, bool)
{
    return TextureCombinersHandle(TextureCombinersMetal::Create(count, bindings, props));
}

// The memory label must match the one used in Create. Resetting the handle lets the call be
// repeated without a second delete.
void GfxDeviceMetal::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    TextureCombinersMetal* object = static_cast<TextureCombinersMetal*>(combiners.object);
    if (object)
        QUARN_DELETE(object, kMemGfxDevice);
    combiners.Reset();
}

// Resolves the property sheet into plain arrays and hands them to SetTextureCombinersThreadable,
// which then needs no sheet. An empty handle changes nothing.
void GfxDeviceMetal::SetTextureCombiners(TextureCombinersHandle combiners, const Lumaform::PropertySheet* props)
{
    const TextureCombinersMetal* set = static_cast<const TextureCombinersMetal*>(combiners.object);
    if (!set)
        return;
    const int units = std::min(set->count, int(TextureCombinersMetal::kMaxUnits));
    TexEnvData data[TextureCombinersMetal::kMaxUnits];
    Vector4f colors[TextureCombinersMetal::kMaxUnits];
    for (int unit = 0; unit < units; ++unit)
    {
        const Lumaform::TextureBinding& binding = set->bindings[unit];
        // Defaults come first because a binding may have no texture environment, and the unit is
        // still applied below.
        data[unit] = TexEnvData();
        if (const Lumaform::TexEnv* env = Lumaform::GetTexEnvForBinding(binding, props))
            env->PrepareData(binding.m_TextureProperty.index, binding.m_MatrixProperty.index, props, &data[unit]);
        const uint32_t dim = set->Dimension(unit);
        // A dimension known since creation replaces the one in the flags; the mask leaves the
        // other flag bits as PrepareData set them. An unknown one keeps what the environment gave.
        if (dim != TextureCombinersMetal::kUnknownDimension)
            data[unit].flags = uint16_t((data[unit].flags & ~TexEnvData::kFlagDimMask) | dim);
        Lumaform::ResolveVector(binding.m_ConstantColor, props, colors[unit].GetPtr());
    }
    SetTextureCombinersThreadable(combiners, data, colors);
}

// Copies prepared data into the device's texture units. Both arrays need an entry for each unit
// applied, and the set's bindings must still exist because the combiners are read from them.
void GfxDeviceMetal::SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TexEnvData* texEnvData,
                                                   const Vector4f* textureColors)
{
    const TextureCombinersMetal* set = static_cast<const TextureCombinersMetal*>(combiners.object);
    if (!set)
        return;
    // The smallest of the set's count, the hardware limit and kFFUnits wins: with a count of 10
    // and a maxTexUnits of 8, at most 8 units are used. A negative result becomes 0.
    const int units = std::clamp(std::min(set->count, gGraphicsCaps.maxTexUnits), 0, kFFUnits);
    for (int unit = 0; unit < units; ++unit)
    {
        ApplyTexEnvData(unsigned(unit), unsigned(unit), texEnvData[unit]);
        TextureUnitFFStateMetal& state = m_TextureUnits[unit];
        std::memcpy(state.constantColor, textureColors[unit].GetPtr(), sizeof(state.constantColor));
        state.colorCombiner = set->bindings[unit].m_ColorCombine;
        state.alphaCombiner = set->bindings[unit].m_AlphaCombine;
        // Kept for FillFFPState, which uses it to mark cube map units.
        state.dimension = uint8_t(texEnvData[unit].flags & TexEnvData::kFlagDimMask);
    }
    // Units past the combiners stop asking for texgen inputs.
    for (int unit = units; unit < kFFUnits; ++unit)
        m_TextureUnits[unit].needsPosition = m_TextureUnits[unit].needsNormal = false;
    // Sets how many units count from now on. State left in later units does not enter the program
    // key, as FillFFPState stops at the active count.
    SetActiveTextureUnitCount(units);
}

// Notes which inputs the mesh supplies, because the generated programs differ by them. Vertex
// colour counts only if it comes from the mesh's colour channel, not from another channel routed
// to that target.
void GfxDeviceMetal::SetFixedFunctionChannels(const ChannelAssigns& channels)
{
    m_VertexColorFromChannel = channels.GetSourceForTarget(kVertexCompColor) == kShaderChannelColor;
    m_NormalsBound = (channels.GetSourceMap() & (1u << kShaderChannelNormal)) != 0;
}

// Condenses the device's current state into the key that selects a generated program. State that
// does not apply, such as light types with lighting off, stays zero so that it cannot split equal
// cases into separate keys.
void GfxDeviceMetal::FillFFPState(FfpState& out) const
{
    // Clears padding and unused array entries as well as the fields, so leftover memory cannot
    // make two equal states differ.
    std::memset(&out, 0, sizeof(out));
    uint32_t flags = 0;
    if (IsFFLightingOn())
    {
        flags |= kFFPLighting;
        out.lightCount = uint8_t(std::clamp(GetLightCount(), 0, int(kMaxFFPLights)));
        bool allDirectional = true;
        for (int light = 0; light < out.lightCount; ++light)
        {
            const int type = GetLightType(light);
            // Four bits per light: a light of type 1 at index 2 adds 1 << 8 = 0x100.
            out.lightTypes |= (uint32_t(type) & 0xFu) << (4 * light);
            allDirectional = allDirectional && type == 1;
        }
        // With lighting on but no lights the loop never runs, so this flag is set in that case
        // too.
        if (allDirectional)
            flags |= kFFPAllLightsDirectional;
        if (IsSeparateSpecular())
            flags |= kFFPSpecular;
        switch (GetColorMaterial())
        {
        case kColorMatDisabled: break;
        case kColorMatEmission: flags |= kFFPColorMaterialEmission; break;
        case kColorMatAmbientAndDiffuse: flags |= kFFPColorMaterialAmbientDiffuse; break;
        default: ErrorString("Unsupported color material mode"); break;
        }
    }
    // Without colours from the mesh the program takes the colour from a uniform instead.
    if (!HasVertexColorChannel())
        flags |= kFFPVertexColorFromUniform;
    if (m_NormalsBound)
        flags |= kFFPNormalsBound;

    const int units = std::clamp(GetActiveTextureUnitCount(), 0, int(kMaxFFPTextureUnits));
    out.texUnitCount = uint8_t(units);
    for (int unit = 0; unit < units; ++unit)
    {
        const TextureUnitFFStateMetal& state = m_TextureUnits[unit];
        out.colorCombiners[unit] = state.colorCombiner;
        out.alphaCombiners[unit] = state.alphaCombiner;
        out.texGenModes[unit] = state.texGen;
        // Two bits per unit, the lower for a texture matrix and the upper for projection. Unit 3
        // uses bit 6 (0x40) and bit 7 (0x80). Texgen needs the matrix even when it is the
        // identity.
        if (!state.identity || state.texGen != kTexGenDisabled)
            out.texMatrices |= 1u << (2 * unit);
        if (state.projected)
            out.texMatrices |= 1u << (2 * unit + 1);
        if (state.dimension == kTexDimCube)
            out.cubeUnits |= uint8_t(1u << unit);
    }
    out.flags = uint16_t(flags);
    // A negative fog mode is stored as 0.
    out.fogMode = int8_t(std::max(int(m_FogParams.mode), 0));
    const DeviceBlendState* blend = m_AppliedStates ? m_AppliedStates->blend : nullptr;
    // Before a blend state has been applied the function counts as 0.
    out.alphaTest = int8_t(ffp::metal::AlphaTestOfBlend(blend ? blend->sourceState.alphaTest : 0));
}

namespace ffp
{
namespace metal
{
// Disabled, unset (-1) and always-passing tests reject no pixel, so they share the value 0 and
// with it one program. Other functions pass through unchanged.
int AlphaTestOfBlend(int function)
{
    return function == kFuncDisabled || function == -1 || function == kFuncAlways ? 0 : function;
}

// Takes the key from the device's state at the time of the call, so combiners, channels and lights
// must be set beforehand. The parameter pointers refer to objects owned elsewhere, which the
// caller must not free.
void ProgramSource(GfxDeviceMetal& device, MetalFixedFunctionPrograms& out)
{
    FfpState state;
    device.FillFFPState(state);
    GpuProgramMetal* vertex = nullptr;
    GpuProgramMetal* fragment = nullptr;
    GetPrograms(state, &vertex, &fragment);
    out.vertex = vertex;
    out.fragment = fragment;
    out.vertexParams = &GetVertexProgramParams();
    out.fragmentParams = &GetFragmentProgramParams();
}
} // namespace metal
} // namespace ffp
