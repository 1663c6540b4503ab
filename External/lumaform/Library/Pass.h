#pragma once
// One rendering pass of a sub-shader: its render state and programs, vertex channels, texture
// stages, tags and light mode.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "External/lumaform/Library/ShaderState.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Lumaform
{
class PropertySheet;

enum ShaderPassType
{
    kPassAlways = 0,
    kPassVertex,
    kPassVertexLM,
    kPassVertexLMRGBM,
    kPassForwardBase,
    kPassForwardAdd,
    kPassPrepassBase,
    kPassPrepassFinal,
    kPassShadowCaster,
    kPassShadowCollector,
    kPassTypeCount,
};

extern const char* const kPassLightModeTypeNames[kPassTypeCount];

class Pass
{
public:
    enum PassType
    {
        kPassNormal = 0,
        kPassReserved = 1,
        kPassGrab = 2,
    };
    enum
    {
        kOptionSoftVegetation = 1 << 0,
        kLightModeShift = 16,
    };

    explicit Pass(PassType type);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void Retain() { ++m_RefCount; }
    // Destroys the pass (memory label Shader) at the last release.
    void Release();

    uint32_t CollectPassChannels(const PropertySheet* props);
    void BuildDefaultChannels(const PropertySheet* props);
    // Classifies the pass by its light-mode tag; returns the light mode.
    int SetupPassOptions();

    ShaderState m_State;
    ChannelAssigns m_Channels;
    uint32_t m_ExtraSourceChannels = 0;
    std::string m_Name;
    PassType m_Type;
    std::vector<TextureBinding> m_TextureBindings;
    int m_RefCount = 1;
    uint32_t m_Options = 0;
    std::map<int, int> m_Tags;
    FastPropertyName m_GrabTextureName;
};

// MurmurHash2A of the properties' float values in order, 0 for none.
int ComputeStateBlockValuesHash(const dynamic_array<int>& propertyNames, const PropertySheet* props);
} // namespace Lumaform
