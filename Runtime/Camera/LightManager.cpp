#include "Runtime/Camera/LightManager.h"

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Vector4.h"

namespace
{
const float kSqrtPi = std::sqrt(3.14159265358979323846f);

int VectorIndex(const char* name)
{
    InitializeBuiltinShaderParamNames();
    int index = -1;
    IsVectorBuiltinParam(name, &index);
    return index;
}
} // namespace

void LightManager::FindForwardLightsForObject(dynamic_array<uint8_t>& dest, const uint32_t*, int,
                                              const ActiveLights*, const VisibleNode&, bool, bool, bool, int, bool,
                                              const ColorRGBAf& ambient)
{
    const size_t offset = dest.size();
    dest.resize_uninitialized(offset + sizeof(ForwardLightsBlock));
    ForwardLightsBlock block;
    std::memset(block.sh, 0, sizeof(block.sh));
    block.mainLight = nullptr;
    block.addLightCount = 0;
    block.vertexLightCount = 0;
    block.lastAddLightBlend = 1.0f;
    block.lastVertexLightBlend = 1.0f;
    // Ambient in coefficient 0, scaled by 2 sqrt(pi).
    const float scale = 2.0f * kSqrtPi;
    block.sh[0][0] = ambient.r * scale;
    block.sh[0][1] = ambient.g * scale;
    block.sh[0][2] = ambient.b * scale;
    std::memcpy(dest.data() + offset, &block, sizeof(block));
}

void LightManager::SetupForwardBaseLights(const ForwardLightsBlock& lights)
{
    GfxDevice& device = GetGfxDevice();
    SetSHConstants(lights.sh, device.GetBuiltinParamValues());
    if (lights.mainLight == nullptr)
    {
        static const int lightColor0 = VectorIndex("_LightColor0");
        if (lightColor0 >= 0)
            device.GetBuiltinParamValues().SetVectorParam(lightColor0, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
}

void SetSHConstants(const float sh[9][3], BuiltinShaderParamValues& params)
{
    static const int first = VectorIndex("quarn_SHAr");
    if (first < 0)
        return;
    const float c0 = 1.0f / (2.0f * kSqrtPi);
    const float c1 = std::sqrt(3.0f) / (3.0f * kSqrtPi);
    const float c2 = std::sqrt(5.0f) / (16.0f * kSqrtPi);
    const float c3 = std::sqrt(15.0f) / (8.0f * kSqrtPi);
    for (int ch = 0; ch < 3; ++ch)
    {
        params.SetVectorParam(first + ch, Vector4f(-c1 * sh[3][ch], -c1 * sh[1][ch], c1 * sh[2][ch],
                                                   c0 * sh[0][ch] - c2 * sh[6][ch]));
        params.SetVectorParam(first + 3 + ch, Vector4f(c3 * sh[4][ch], -c3 * sh[5][ch], 3.0f * c2 * sh[6][ch],
                                                       -c3 * sh[7][ch]));
    }
    params.SetVectorParam(first + 6, Vector4f(0.5f * c3 * sh[8][0], 0.5f * c3 * sh[8][1], 0.5f * c3 * sh[8][2], 1.0f));
}
