#pragma once
// One rendering pass of a sub-shader: its render state and programs, vertex channels, texture
// stages, tags and light mode.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "External/lumaform/Library/ShaderState.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Utilities/dynamic_array.h"

class RenderTexture;
class Matrix4x4f;
class Shader;
class ShaderErrors;
class ShaderKeywordSet;

namespace Lumaform
{
class PropertySheet;
class TexEnv;

// What a grab pass needs of cameras and the temporary render-texture pool. Stand-in until the
// cameras' rendering lands (issue 47), which registers them all over the pool; without them a grab does
// nothing, as without a current camera.
struct GrabPassServices
{
    // False without a current camera; else the grab size and whether the camera renders in HDR.
    bool (*getGrabTarget)(int& width, int& height, bool& hdr) = nullptr;
    RenderTexture* (*getTempBuffer)(int width, int height, int depthFormat, int colorFormat) = nullptr;
    void (*releaseTempBuffer)(RenderTexture* texture) = nullptr;
    // Copies the camera's rectangle into the texture and corrects its vertical texel size.
    void (*grabPixels)(RenderTexture* texture) = nullptr;
    // Sets bilinear filtering and publishes the texture as a global property; its environment.
    TexEnv* (*publishGlobal)(const FastPropertyName& name, RenderTexture* texture) = nullptr;
    // The current camera's projection.
    void (*getProjection)(Matrix4x4f& projection) = nullptr;
};
void SetGrabPassServices(const GrabPassServices& services);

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
    // Forgets the grab textures without releasing them: the pool has already freed all of them
    // (level clean-up).
    static void DidClearAllTempRenderTextures();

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
    // A normal pass from the tree: state, channels, tags, name, programs and texture stages; the
    // properties it reads go into the sub-shader's array.
    static Pass* CreateFromParsedPass(const ParserPass& parsed, ShaderErrors& errors, dynamic_array<int>& passProperties,
                                      Shader* shader);
    static Pass* CreateFromParsedPass(const ParserGrabPass& parsed);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void Retain() { ++m_RefCount; }
    // Destroys the pass (memory label Shader) at the last release.
    void Release();

    // Frees the device objects (main thread, before the last release).
    void MainThreadCleanup();
    // Applies the pass before a draw; the vertex channels to draw with (null for a grab pass).
    const ChannelAssigns* ApplyPass(unsigned stateKey, const PropertySheet* props, Shader* shader);
    // Grabs the screen for a grab pass.
    void ApplyGrab();
    // Whether the device can run the pass; creates the texture combiners on the first ask.
    bool IsPassSupported(const PropertySheet* props);
    // A hash of the pass and everything its programs would upload for the global keyword set.
    int ComputePassValuesHash(const ShaderKeywordSet& keywords, const PropertySheet* props, Shader* shader);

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
    TextureCombinersHandle m_TextureCombiners;
    int m_RefCount = 1;
    uint32_t m_Options = 0;
    std::map<int, int> m_Tags;
    FastPropertyName m_GrabTextureName;
    PropertyNamesSet m_PropertyNames;
};

// Releases the unnamed and every named grab texture of the frame to the pool.
void ClearGrabPassFrameState();
// The texture environment of a fixed-function stage's property, of any dimension.
TexEnv* GetTexEnvForBinding(const TextureBinding& binding, const PropertySheet* props);

// MurmurHash2A of the properties' float values in order, 0 for none.
int ComputeStateBlockValuesHash(const dynamic_array<int>& propertyNames, const PropertySheet* props);
} // namespace Lumaform
