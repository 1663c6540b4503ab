/*
 * Checks, applies and hashes a single render pass, and grabs the screen for grab passes.
 * IsPassSupported creates the texture combiners that ApplyPass later hands to the device when no
 * fragment program is active, and MainThreadCleanup frees them. Grab textures live in one static
 * state shared by all passes, until ClearGrabPassFrameState returns them to the pool or
 * DidClearAllTempRenderTextures forgets them. SetupPassOptions and CollectPassChannels derive the
 * light mode and vertex channels from the pass's tags and state.
 */
#include "External/lumaform/Library/Pass.h"

#include <strings.h>

#include <cstring>

#include "External/lumaform/Library/Program.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MurmurHash.h"

namespace Lumaform
{
// Indexed by ShaderPassType: SetupPassOptions returns the position of the matching name as the
// mode, so the order must follow that enum.
const char* const kPassLightModeTypeNames[kPassTypeCount] = {
    "ALWAYS",      "VERTEX",      "VERTEXLM",     "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD",  "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR",
};

namespace
{
const uint32_t kHashSeed = 0x9747B28C;
const int kMaxStackHashBytes = 1984;
// Caps the stage loops, which keeps kVertexCompTexCoord0 + i from passing kVertexCompTexCoord7.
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

const int kGrabDepthFormat = 2;
const int kGrabColorFormat = 7;
const int kGrabColorFormatHDR = 9;
const int kTexGenScreen = 3;

GrabPassServices gGrabServices;

struct NamedGrab
{
    int name;
    RenderTexture* texture;
};

// The unnamed texture is replaced at each unnamed grab, while a named one is reused by later
// passes with the same name. Both are pool textures, held here until released or forgotten.
struct GrabPassState
{
    RenderTexture* unnamed = nullptr;
    dynamic_array<NamedGrab> named{kMemDynamicArray};
};

GrabPassState& GrabState()
{
    static GrabPassState state;
    return state;
}

FastPropertyName GrabTextureProperty()
{
    static FastPropertyName name = [] {
        FastPropertyName n;
        n.Init("_GrabTexture");
        return n;
    }();
    return name;
}

int TagValue(const std::map<int, int>& tags, int tag)
{
    std::map<int, int>::const_iterator it = tags.find(tag);
    return it != tags.end() ? it->second : -1;
}
} // namespace

Pass::Pass(PassType type) : m_Type(type) {}

Pass::~Pass() = default;

// The count starts at 1 for the creator, so a pass that was never retained is destroyed by one
// Release.
void Pass::Release()
{
    if (--m_RefCount == 0)
    {
        Pass* self = this;
        QUARN_DELETE(self, kMemShader);
    }
}

void SetGrabPassServices(const GrabPassServices& services) { gGrabServices = services; }

TexEnv* GetTexEnvForBinding(const TextureBinding& binding, const PropertySheet* props)
{
    shaderprops::PropertyLocation location = shaderprops::kPropNotFound;
    return shaderprops::GetTexEnv(props, binding.m_TextureProperty, kTexDimAny, location);
}

void Pass::MainThreadCleanup()
{
    m_State.MainThreadCleanup();
    if (m_TextureCombiners.IsValid())
        GetGfxDevice().DeleteTextureCombiners(m_TextureCombiners);
}

const ChannelAssigns* Pass::ApplyPass(unsigned stateKey, const PropertySheet* props, Shader* shader)
{
    if (m_Type == kPassGrab)
    {
        ApplyGrab();
        return nullptr;
    }
    if (m_Type != kPassNormal)
        return nullptr;
    const ChannelAssigns* channels = m_State.ApplyShaderState(stateKey, props, shader);
    GfxDevice& device = GetGfxDevice();
    // The pass's state goes in first, so this asks about the programs of this pass and not those
    // of the previous draw.
    if (!device.IsShaderActive(kShaderFragment))
        device.SetTextureCombiners(m_TextureCombiners, props);
    return channels ? channels : &m_Channels;
}

bool Pass::IsPassSupported(const PropertySheet* props)
{
    if (m_Type == kPassGrab)
    {
        // Render textures are on wherever the device renders to textures: there is no other switch.
        return gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.npotRenderTextureLevel >= 1 &&
               gGraphicsCaps.passSupportFlag;
    }
    if (m_Type != kPassNormal)
        return false;
    if (!m_State.IsShaderStateSupported())
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Pass '%s' shader state not supported\n", g_LastParsedShaderName.c_str(),
                       m_Name.c_str());
        return false;
    }
    // Combiners made by an earlier call are reused, so props matters only on the call that creates
    // them.
    if (m_TextureCombiners.IsValid())
        return true;
    // The combiners are told whether the colour can come from lighting, a vertex program or vertex
    // data. m_ColorMaterial is tested by itself because BuildDefaultChannels, which binds colour
    // for it, may not have run yet.
    const bool colorBound = m_Channels.GetSourceForTarget(kVertexCompColor) != kShaderChannelNone;
    const bool vertexColorOrLighting =
        m_State.m_Lighting || m_State.m_Programs[kShaderVertex] || colorBound || m_State.m_ColorMaterial != 0;
    m_TextureCombiners = GetGfxDevice().CreateTextureCombiners(int(m_TextureBindings.size()), m_TextureBindings.data(),
                                                               props, vertexColorOrLighting, m_State.m_SeparateSpecular);
    if (m_TextureCombiners.IsValid())
        return true;
    printf_console("WARNING: Shader ");
    printf_console("Unsupported: '%s' - Invalid texture combiner\n", g_LastParsedShaderName.c_str());
    return false;
}

// The buffer holds the header, then the values of each chosen program in slot order, then one
// Vector4f per name in m_PropertyNames. The size count and the writes must cover the same items,
// or the writes run past the buffer.
int Pass::ComputePassValuesHash(const ShaderKeywordSet& keywords, const PropertySheet* props, Shader* shader)
{
    // The header: the pass's identity, then the two keyword words.
    const size_t headerSize = sizeof(Pass*) + 2 * sizeof(uint32_t);
    SubProgram* subPrograms[kShaderTypeCount] = {};
    size_t size = headerSize;
    for (int slot = 0; slot < kShaderTypeCount; ++slot)
    {
        Program* program = m_State.m_Programs[slot];
        if (!program)
            continue;
        ShaderSnippetResult result = kShaderSnippetSuccess;
        // The variants the draw would use: chosen with the global keywords.
        subPrograms[slot] = program->GetMatchingSubProgram(shader, g_ShaderKeywords, result);
        if (subPrograms[slot])
            size += size_t(subPrograms[slot]->GetParams(kFogDisabled).GetValuesSize());
    }
    // The values the pass's own state reads (fixed-function colours, blend factors, textures):
    // programs alone would hash two materials differing only there alike.
    const size_t stateValuesSize = props ? m_PropertyNames.names.size() * sizeof(Vector4f) : 0;
    size += stateValuesSize;
    // Rounds up to whole 16-byte blocks: 100 bytes give (100 + 15) / 16 = 7 blocks, or 112 bytes.
    const size_t blocks = (size + 15) / 16;
    alignas(16) unsigned char stackBuffer[kMaxStackHashBytes];
    unsigned char* buffer = stackBuffer;
    unsigned char* heapBuffer = nullptr;
    if (blocks * 16 > sizeof(stackBuffer))
        buffer = heapBuffer = static_cast<unsigned char*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, blocks * 16, 16));
    // The address itself is hashed, so two passes with equal values feed in different bytes, and
    // the result means nothing in another run.
    const Pass* self = this;
    std::memcpy(buffer, &self, sizeof(self));
    const uint32_t words[2] = {keywords.GetWord(0), keywords.GetWord(1)};
    std::memcpy(buffer + sizeof(self), words, sizeof(words));
    unsigned char* out = buffer + headerSize;
    for (SubProgram* sub : subPrograms)
    {
        if (sub)
            out = sub->GetParams(kFogDisabled).PrepareValues(props, out, buffer, nullptr, nullptr);
    }
    // stateValuesSize is 0 without props, so the lookups below never see a null sheet.
    if (stateValuesSize != 0)
        for (int nameID : m_PropertyNames.names)
        {
            FastPropertyName name;
            name.index = nameID;
            // Each name takes a full vector slot whatever its kind: a float 2.5 becomes (2.5, 0,
            // 0, 0), a texture puts its id in x, and a name the sheet lacks stays all zero. Fixed
            // slots keep the values after it at the same offsets.
            Vector4f value(0.0f, 0.0f, 0.0f, 0.0f);
            if (const Vector4f* vector = props->FindVector(name))
                value = *vector;
            else if (const float* number = props->FindFloat(name))
                value.x = *number;
            else if (const TexEnv* texture = props->GetTexEnv(name))
                value.x = float(texture->GetTextureID().m_ID);
            std::memcpy(out, &value, sizeof(value));
            out += sizeof(value);
        }
    // Hashes just the bytes written, up to out; the rounded-up tail was never set and would make
    // the result vary.
    const int hash = int(MurmurHash2A(buffer, int(out - buffer), kHashSeed));
    if (heapBuffer)
        QUARN_FREE(kMemTempAlloc, heapBuffer);
    return hash;
}

void Pass::DidClearAllTempRenderTextures()
{
    GrabPassState& state = GrabState();
    state.unnamed = nullptr;
    state.named.clear();
}

void Pass::ApplyGrab()
{
    const GrabPassServices& services = gGrabServices;
    int width = 0, height = 0;
    bool hdr = false;
    if (!services.getGrabTarget || !services.getGrabTarget(width, height, hdr))
        return;
    GrabPassState& state = GrabState();
    const int colorFormat = hdr ? kGrabColorFormatHDR : kGrabColorFormat;
    RenderTexture* texture = nullptr;
    if (!m_GrabTextureName.IsValid())
    {
        // The previous unnamed texture goes back before a new one is requested, so at most one is
        // held at a time.
        if (state.unnamed)
            services.releaseTempBuffer(state.unnamed);
        state.unnamed = texture = services.getTempBuffer(width, height, kGrabDepthFormat, colorFormat);
        if (texture)
            services.grabPixels(texture);
    }
    else
    {
        for (const NamedGrab& entry : state.named)
        {
            if (entry.name == m_GrabTextureName.index && entry.texture)
                texture = entry.texture;
        }
        // Each name is grabbed once per frame.
        if (!texture)
        {
            texture = services.getTempBuffer(width, height, kGrabDepthFormat, colorFormat);
            // A failed request is not recorded, so the next pass with this name tries again.
            if (texture)
            {
                state.named.push_back(NamedGrab{m_GrabTextureName.index, texture});
                services.grabPixels(texture);
            }
        }
    }
    if (!texture)
        return;
    TexEnv* env = services.publishGlobal(m_GrabTextureName.IsValid() ? m_GrabTextureName : GrabTextureProperty(), texture);
    if (!env)
        return;
    const GfxDevice& device = GetGfxDevice();
    // Either condition gives 0.5, as || binds tighter than ?:. Clip y then maps as y * 0.5 + 0.5,
    // taking -1 to 0 and 1 to 1; with -0.5 the image flips, taking -1 to 1 and 1 to 0.
    const float s = device.GetInvertProjectionMatrix() || device.UsesOpenGLTextureCoords() ? 0.5F : -0.5F;
    Matrix4x4f clipToTexture;
    float* m = clipToTexture.GetPtr(); // column-major
    m[0] = 0.5F;
    m[5] = s;
    m[10] = 0.5F;
    m[12] = m[13] = m[14] = 0.5F;
    Matrix4x4f projection;
    if (services.getProjection)
        services.getProjection(projection);
    Matrix4x4f product;
    // The left factor acts last: a position is projected first, then scaled and shifted into
    // texture range.
    MultiplyMatrices4x4(&clipToTexture, &projection, &product);
    env->SetTextureMatrix(product);
    env->SetTexGen(kTexGenScreen);
}

// The pointers are dropped along with the textures, so the next grab of a name finds no entry and
// copies the screen anew.
void ClearGrabPassFrameState()
{
    GrabPassState& state = GrabState();
    if (gGrabServices.releaseTempBuffer)
    {
        if (state.unnamed)
            gGrabServices.releaseTempBuffer(state.unnamed);
        for (const NamedGrab& entry : state.named)
        {
            if (entry.texture)
                gGrabServices.releaseTempBuffer(entry.texture);
        }
    }
    state.unnamed = nullptr;
    state.named.clear();
}

int Pass::SetupPassOptions()
{
    // Without a light-mode tag, a lit pass counts as vertex and an unlit one as always.
    int mode = m_State.m_Lighting ? kPassVertex : kPassAlways;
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
        // An unknown name is reported and treated as always, so -1 never reaches the shift below.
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
    // The light mode sits above the option bits: kPassForwardBase (4) with soft vegetation gives 4
    // << 16 | 1 = 0x40001.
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
                // Spreads the generic coordinate over the stages that do not generate their own.
                // With three stages and generation on the second, the first and third receive it.
                // A stage whose property has no texture environment gets nothing.
                for (size_t i = 0; i < m_TextureBindings.size() && int(i) < kFixedFunctionStages; ++i)
                {
                    const TexEnv* env = props ? props->GetTexEnv(m_TextureBindings[i].m_TextureProperty) : nullptr;
                    if (env && env->GetTexGen() == kTexGenDisabled)
                        m_Channels.Bind(generic, VertexComponent(kVertexCompTexCoord0 + int(i)));
                }
                // The generic target goes last, once its source has been copied. A second call
                // then finds none and leaves the stage bindings as they are.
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
    if (m_State.m_Lighting)
        m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    if (m_State.m_ColorMaterial != 0)
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
    for (size_t i = 0; i < m_TextureBindings.size() && int(i) < kFixedFunctionStages; ++i)
    {
        TextureDimension dim = kTexDimAny;
        TexGenMode texGen = kTexGenDisabled;
        shaderprops::GetTexEnvInfo(props, m_TextureBindings[i].m_TextureProperty, dim, texGen);
        switch (texGen)
        {
        // These modes compute coordinates from the normal, so the normal is bound in place of a
        // texture coordinate.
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
    // With no vertex program to define its inputs, the fragment program adds the channels it needs
    // itself.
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
    // The stack array holds 1984 / 4 = 496 values; a 497th moves them all to the heap. heapValues
    // is declared outside this block because values still points into it when the hash is taken.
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
