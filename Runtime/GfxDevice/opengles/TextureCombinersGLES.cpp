/*
 * Turns a pass's fixed-function texture bindings into texture-unit state in two steps.
 * SetTextureCombiners resolves the bindings against a property sheet into one array of stage
 * records and one of colours, and hands both to the device's threadable entry.
 * ApplyTextureCombiners takes arrays of that shape and writes them into the state shadow. Both
 * steps get their stage count from AppliedStageCount, so an index means the same stage in each.
 */
#include "Runtime/GfxDevice/opengles/TextureCombinersGLES.h"

#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/RenderStateShadowGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <vector>

namespace
{
// Stage data stays on the stack below this many bytes per array.
const size_t kStackScratchBytes = 2000;

int AppliedStageCount(int count)
{
    // The smallest of the pass's count, the device's units and the shadow's array size wins: 6
    // stages on a device with 4 units give at most 4. A negative count gives 0.
    return std::clamp(std::min(count, gGraphicsCaps.maxTexUnits), 0, int(kMaxSupportedTextureUnitsGLES));
}
} // namespace

namespace gles
{
TextureCombinersHandle CreateTextureCombiners(int count, const Lumaform::TextureBinding* bindings)
{
    if (count < 0 || count + 3 >= gGraphicsCaps.gles.maxAttributes)
        return TextureCombinersHandle();
    TextureCombinersGLES* combiners = QUARN_NEW_ALIGNED(TextureCombinersGLES, kMemGfxDevice, 16);
    combiners->count = count;
    combiners->bindings = bindings;
    return TextureCombinersHandle(combiners);
}

void DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    TextureCombinersGLES* object = static_cast<TextureCombinersGLES*>(combiners.object);
    if (object)
        QUARN_DELETE(object, kMemGfxDevice);
    // Only this handle is reset; a copy held elsewhere would still point to the deleted object.
    combiners.Reset();
}

void SetTextureCombiners(GfxThreadableDevice& device, TextureCombinersHandle combiners, const Lumaform::PropertySheet* props)
{
    const TextureCombinersGLES* set = static_cast<const TextureCombinersGLES*>(combiners.object);
    if (!set)
        return;
    const int applied = AppliedStageCount(set->count);

    alignas(16) TexEnvData stackRecords[kStackScratchBytes / sizeof(TexEnvData)];
    std::vector<TexEnvData> heapRecords;
    TexEnvData* records = stackRecords;
    // Staying strictly below the limit guarantees that the records fit the stack array, whose
    // length is the same limit divided by the record size and rounded down.
    if (applied * sizeof(TexEnvData) >= kStackScratchBytes)
    {
        heapRecords.resize(size_t(applied));
        records = heapRecords.data();
    }
    for (int i = 0; i < applied; ++i)
    {
        const Lumaform::TextureBinding& binding = set->bindings[i];
        // A binding without a TexEnv still gets a default record, because the stack array starts
        // uninitialised and the apply step reads every record up to the applied count.
        const Lumaform::TexEnv* env = Lumaform::GetTexEnvForBinding(binding, props);
        if (env)
            env->PrepareData(binding.m_TextureProperty.index, binding.m_MatrixProperty.index, props, &records[i]);
        else
            records[i] = TexEnvData();
    }

    // Every stage's colour is resolved, also of stages past the device's units.
    Vector4f stackColors[kStackScratchBytes / sizeof(Vector4f)];
    std::vector<Vector4f> heapColors;
    Vector4f* colors = stackColors;
    if (size_t(set->count) * sizeof(Vector4f) >= kStackScratchBytes)
    {
        heapColors.resize(size_t(set->count));
        colors = heapColors.data();
    }
    for (int i = 0; i < set->count; ++i)
        Lumaform::ResolveVector(set->bindings[i].m_ConstantColor, props, colors[i].GetPtr());

    // Both arrays die when this function returns, so the callee has to finish with them or copy
    // them during the call.
    device.SetTextureCombinersThreadable(combiners, records, colors);
}

void ApplyTextureCombiners(RenderStateShadowGLES& s, TextureCombinersHandle combiners, const TexEnvData* data,
                           const Vector4f* colors)
{
    const TextureCombinersGLES* set = static_cast<const TextureCombinersGLES*>(combiners.object);
    if (!set)
        return;
    const int applied = AppliedStageCount(set->count);
    s.textureCount = applied;
    for (int i = 0; i < applied; ++i)
    {
        ApplyTexEnvData(unsigned(i), unsigned(i), data[i]);
        TextureUnitStateGLES& unit = s.textures[i];
        std::copy(colors[i].GetPtr(), colors[i].GetPtr() + 4, unit.textureEnvColor);
        unit.colorCombiner = set->bindings[i].m_ColorCombine;
        unit.alphaCombiner = set->bindings[i].m_AlphaCombine;
    }
    // Textures bound past the stages stay bound; only their tex-gen inputs stop being asked for.
    const int limit = std::min(gGraphicsCaps.maxTexUnits, int(kMaxSupportedTextureUnitsGLES));
    // With 2 applied stages and a limit of 8, this clears bits 2 to 7 and leaves bits 0 and 1
    // alone.
    for (int i = applied; i < limit; ++i)
    {
        const uint32_t bit = 1u << i;
        s.positionTexGen &= ~bit;
        s.normalTexGen &= ~bit;
    }
    SetShaders(s, nullptr, nullptr, nullptr);
}
} // namespace gles
