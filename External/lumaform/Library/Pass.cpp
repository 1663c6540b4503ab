#include "External/lumaform/Library/Pass.h"

#include <strings.h>

#include "External/lumaform/Library/Program.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MurmurHash.h"

namespace Lumaform
{
const char* const kPassLightModeTypeNames[kPassTypeCount] = {
    "ALWAYS",      "VERTEX",      "VERTEXLM",     "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD",  "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR",
};

namespace
{
const uint32_t kHashSeed = 0x9747B28C;
const int kMaxStackHashBytes = 1984;
const int kFixedFunctionStages = kVertexCompTexCoord7 - kVertexCompTexCoord0 + 1;

struct PassTagIDs
{
    int lightMode = GetShaderTagID("LIGHTMODE");
    int requireOptions = GetShaderTagID("REQUIREOPTIONS");
};

const PassTagIDs& PassTags()
{
    static const PassTagIDs tags;
    return tags;
}

int TagValue(const std::map<int, int>& tags, int tag)
{
    std::map<int, int>::const_iterator it = tags.find(tag);
    return it != tags.end() ? it->second : -1;
}
} // namespace

Pass::Pass(PassType type) : m_Type(type) {}

Pass::~Pass() = default;

void Pass::Release()
{
    if (--m_RefCount == 0)
    {
        Pass* self = this;
        QUARN_DELETE(self, kMemShader);
    }
}

int Pass::SetupPassOptions()
{
    int mode = m_State.m_LightingOn ? kPassVertex : kPassAlways;
    const int lightMode = TagValue(m_Tags, PassTags().lightMode);
    if (lightMode != -1)
    {
        const std::string name = GetShaderTagName(lightMode);
        mode = -1;
        for (int i = 0; i < kPassTypeCount && mode == -1; ++i)
        {
            if (strcasecmp(name.c_str(), kPassLightModeTypeNames[i]) == 0)
                mode = i;
        }
        if (mode == -1)
        {
            ErrorString("Invalid lightMode: " + name);
            mode = kPassAlways;
        }
    }
    uint32_t options = 0;
    const int requireOptions = TagValue(m_Tags, PassTags().requireOptions);
    if (requireOptions != -1)
    {
        std::string text = GetShaderTagName(requireOptions);
        for (char& c : text)
        {
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        }
        if (text.find("SOFTVEGETATION") != std::string::npos)
            options |= kOptionSoftVegetation;
    }
    m_Options = options | (uint32_t(mode) << kLightModeShift);
    return mode;
}

uint32_t Pass::CollectPassChannels(const PropertySheet* props)
{
    if (!m_Channels.IsEmpty())
    {
        if (m_State.m_Programs[kShaderVertex])
            m_Channels.Unbind(kVertexCompTexCoord);
        else
        {
            const ShaderChannel generic = m_Channels.GetSourceForTarget(kVertexCompTexCoord);
            if (generic != kShaderChannelNone)
            {
                for (size_t i = 0; i < m_TextureBindings.size() && int(i) < kFixedFunctionStages; ++i)
                {
                    const TexEnv* env = props ? props->GetTexEnv(m_TextureBindings[i].m_TextureName) : nullptr;
                    if (env && env->GetTexGen() == kTexGenDisabled)
                        m_Channels.Bind(generic, VertexComponent(kVertexCompTexCoord0 + int(i)));
                }
                m_Channels.Unbind(kVertexCompTexCoord);
            }
            m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        }
    }
    else
        BuildDefaultChannels(props);
    return m_Channels.GetSourceMap() | m_ExtraSourceChannels;
}

void Pass::BuildDefaultChannels(const PropertySheet* props)
{
    m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (m_State.m_LightingOn)
        m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    if (m_State.m_ColorMaterial != 0)
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
    for (size_t i = 0; i < m_TextureBindings.size() && int(i) < kFixedFunctionStages; ++i)
    {
        TextureDimension dim = kTexDimAny;
        TexGenMode texGen = kTexGenDisabled;
        shaderprops::GetTexEnvInfo(props, m_TextureBindings[i].m_TextureName, dim, texGen);
        switch (texGen)
        {
        case kTexGenSphereMap:
        case kTexGenCubeReflect:
        case kTexGenCubeNormal:
            m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
            break;
        case kTexGenObject:
            break;
        default:
            m_Channels.Bind(kShaderChannelTexCoord0, VertexComponent(kVertexCompTexCoord0 + int(i)));
            break;
        }
    }
    const Program* fragment = m_State.m_Programs[kShaderFragment];
    if (fragment && !m_State.m_Programs[kShaderVertex])
        fragment->CollectFragmentChannels(m_Channels, props);
}

int ComputeStateBlockValuesHash(const dynamic_array<int>& propertyNames, const PropertySheet* props)
{
    if (propertyNames.empty())
        return 0;
    const int bytes = int(propertyNames.size() * sizeof(float));
    float stackValues[kMaxStackHashBytes / sizeof(float)];
    dynamic_array<float> heapValues(kMemTempAlloc);
    float* values = stackValues;
    if (bytes > kMaxStackHashBytes)
    {
        heapValues.resize_uninitialized(propertyNames.size());
        values = heapValues.data();
    }
    for (size_t i = 0; i < propertyNames.size(); ++i)
    {
        shaderprops::PropertyLocation location;
        values[i] = shaderprops::GetFloat(props, FastPropertyName(propertyNames[i]), location);
    }
    return int(MurmurHash2A(values, bytes, kHashSeed));
}
} // namespace Lumaform
