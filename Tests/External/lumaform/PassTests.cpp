#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

using Lumaform::Pass;

TEST(Pass, LightModeAndOptionsFromTags)
{
    struct Case
    {
        const char* lightMode; // nullptr: no tag
        bool lighting;
        const char* requireOptions;
        int mode;
        uint32_t optionBits;
        const char* error;
    };
    const Case cases[] = {
        {"ForwardBase", false, nullptr, 4, 0, nullptr},
        {"forwardbase", false, nullptr, 4, 0, nullptr},
        {"FORWARDBASE", false, nullptr, 4, 0, nullptr},
        {"ShadowCollector", false, nullptr, 9, 0, nullptr},
        {"Foo", true, nullptr, 0, 0, "Invalid lightMode: Foo"},
        {nullptr, true, nullptr, 1, 0, nullptr},
        {nullptr, false, "softvegetation", 0, Pass::kOptionSoftVegetation, nullptr},
        {nullptr, false, "Other", 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.lightMode ? c.lightMode : "-") + (c.requireOptions ? c.requireOptions : ""));
        LogCapture log;
        Pass pass(Pass::kPassNormal);
        pass.m_State.m_LightingOn = c.lighting;
        if (c.lightMode)
            pass.m_Tags[GetShaderTagID("LIGHTMODE")] = GetShaderTagID(c.lightMode);
        if (c.requireOptions)
            pass.m_Tags[GetShaderTagID("REQUIREOPTIONS")] = GetShaderTagID(c.requireOptions);
        EXPECT_EQ(pass.SetupPassOptions(), c.mode);
        EXPECT_EQ(pass.m_Options, c.optionBits | (uint32_t(c.mode) << Pass::kLightModeShift));
        const std::vector<CapturedLogEntry> entries = log.Entries();
        ASSERT_EQ(entries.size(), c.error ? 1u : 0u);
        if (c.error)
        {
            EXPECT_EQ(entries[0].message, c.error);
        }
    }
}

TEST(Pass, DefaultChannels)
{
    Lumaform::PropertySheet sheet;
    sheet.GetOrCreateTextureProperty(InternName("_Cube")).texEnv->SetTexGen(kTexGenCubeReflect);
    sheet.GetOrCreateTextureProperty(InternName("_Object")).texEnv->SetTexGen(kTexGenObject);

    struct Case
    {
        const char* what;
        bool lighting;
        int colorMaterial;
        std::vector<const char*> stages;
        uint32_t targets;
    };
    const uint32_t position = 1u << kVertexCompVertex;
    const Case cases[] = {
        {"one plain stage", false, 0, {"_MainTex"}, position | 1u << kVertexCompTexCoord0},
        {"lighting and colour", true, 1, {}, position | 1u << kVertexCompNormal | 1u << kVertexCompColor},
        {"reflection, object space, plain",
         false,
         0,
         {"_Cube", "_Object", "_MainTex"},
         position | 1u << kVertexCompNormal | 1u << kVertexCompTexCoord2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Pass pass(Pass::kPassNormal);
        pass.m_State.m_LightingOn = c.lighting;
        pass.m_State.m_ColorMaterial = c.colorMaterial;
        for (const char* stage : c.stages)
            pass.m_TextureBindings.push_back({InternName(stage), Lumaform::FastPropertyName()});
        pass.m_ExtraSourceChannels = 1u << kShaderChannelTangent;
        const uint32_t sources = pass.CollectPassChannels(&sheet);
        EXPECT_EQ(pass.m_Channels.GetTargetMap(), c.targets);
        EXPECT_EQ(sources & (1u << kShaderChannelTangent), 1u << kShaderChannelTangent);
        EXPECT_EQ(pass.m_Channels.GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
    }
}

TEST(Pass, DeclaredBindingsSpreadTheGenericTextureCoordinate)
{
    Lumaform::PropertySheet sheet;
    sheet.GetOrCreateTextureProperty(InternName("_MainTex"));
    sheet.GetOrCreateTextureProperty(InternName("_Cube")).texEnv->SetTexGen(kTexGenCubeReflect);
    Pass pass(Pass::kPassNormal);
    for (const char* stage : {"_MainTex", "_Cube", "_NotInSheet"})
        pass.m_TextureBindings.push_back({InternName(stage), Lumaform::FastPropertyName()});
    pass.m_Channels.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord);
    pass.CollectPassChannels(&sheet);
    EXPECT_EQ(pass.m_Channels.GetTargetMap(), (1u << kVertexCompVertex) | (1u << kVertexCompTexCoord0));
    EXPECT_EQ(pass.m_Channels.GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelTexCoord1);
}

TEST(Pass, StateBlockValuesHash)
{
    Lumaform::PropertySheet sheet;
    dynamic_array<int> names;
    EXPECT_EQ(Lumaform::ComputeStateBlockValuesHash(names, &sheet), 0);
    names.push_back(InternName("_Cull").index);
    names.push_back(InternName("_ZWrite").index);
    sheet.SetFloat(InternName("_Cull"), 2);
    const int first = Lumaform::ComputeStateBlockValuesHash(names, &sheet);
    EXPECT_EQ(Lumaform::ComputeStateBlockValuesHash(names, &sheet), first);
    sheet.SetFloat(InternName("_ZWrite"), 1);
    EXPECT_NE(Lumaform::ComputeStateBlockValuesHash(names, &sheet), first);

    // Past the stack buffer the values go to the heap and hash the same way.
    dynamic_array<int> many;
    for (int i = 0; i < 600; ++i)
        many.push_back(InternName(("_Many" + std::to_string(i)).c_str()).index);
    const int before = Lumaform::ComputeStateBlockValuesHash(many, &sheet);
    sheet.SetFloat(InternName("_Many599"), 3);
    EXPECT_NE(Lumaform::ComputeStateBlockValuesHash(many, &sheet), before);
}

TEST(Pass, TheLastReleaseDestroys)
{
    Pass* pass = QUARN_NEW(Pass, kMemShader)(Pass::kPassGrab);
    pass->Retain();
    pass->Release();
    EXPECT_EQ(pass->m_RefCount, 1);
    pass->Release(); // ASan reports a leak or a double free here
}

namespace
{
// A camera of 64x32 pixels and a pool that hands out numbered textures, recording every call.
struct GrabRecorder
{
    std::vector<std::string> calls;
    int nextTexture = 1;
    Lumaform::TexEnv published;
};
GrabRecorder* gRecorder = nullptr;

RenderTexture* AsTexture(int number) { return reinterpret_cast<RenderTexture*>(uintptr_t(number)); }
int AsNumber(RenderTexture* texture) { return int(reinterpret_cast<uintptr_t>(texture)); }

Lumaform::GrabPassServices RecordingGrabServices()
{
    Lumaform::GrabPassServices services;
    services.getGrabTarget = [](int& width, int& height, bool& hdr) {
        width = 64;
        height = 32;
        hdr = false;
        return true;
    };
    services.getTempBuffer = [](int width, int height, int depth, int color) {
        gRecorder->calls.push_back("get " + std::to_string(width) + "x" + std::to_string(height) + " " +
                                   std::to_string(depth) + " " + std::to_string(color));
        return AsTexture(gRecorder->nextTexture++);
    };
    services.releaseTempBuffer = [](RenderTexture* texture) {
        gRecorder->calls.push_back("release " + std::to_string(AsNumber(texture)));
    };
    services.grabPixels = [](RenderTexture* texture) {
        gRecorder->calls.push_back("grab " + std::to_string(AsNumber(texture)));
    };
    services.publishGlobal = [](const Lumaform::FastPropertyName& name, RenderTexture* texture) {
        gRecorder->calls.push_back(std::string("publish ") + name.GetName() + " " + std::to_string(AsNumber(texture)));
        return &gRecorder->published;
    };
    return services;
}
} // namespace

TEST(Pass, NamedGrabsHappenOncePerFrame)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    GrabRecorder recorder;
    gRecorder = &recorder;
    Lumaform::SetGrabPassServices(RecordingGrabServices());

    Pass first(Pass::kPassGrab), second(Pass::kPassGrab), unnamed(Pass::kPassGrab);
    first.m_GrabTextureName = InternName("_Behind");
    second.m_GrabTextureName = InternName("_Behind");
    first.ApplyGrab();
    second.ApplyGrab();
    unnamed.ApplyGrab();
    unnamed.ApplyGrab();
    Lumaform::ClearGrabPassFrameState();
    second.ApplyGrab();
    const std::vector<std::string> expected = {
        "get 64x32 2 7", "grab 1", "publish _Behind 1",
        "publish _Behind 1",
        "get 64x32 2 7", "grab 2", "publish _GrabTexture 2",
        "release 2", "get 64x32 2 7", "grab 3", "publish _GrabTexture 3",
        "release 3", "release 1",
        "get 64x32 2 7", "grab 4", "publish _Behind 4",
    };
    EXPECT_EQ(recorder.calls, expected);
    // Screen-space coordinates: clip space mapped to texture space.
    EXPECT_EQ(recorder.published.GetTexGen(), 3);
    Lumaform::PropertySheet sheet;
    TexEnvData data;
    recorder.published.PrepareData(-1, -1, &sheet, &data);
    const float* m = data.matrix.GetPtr();
    EXPECT_EQ(m[0], 0.5F);
    EXPECT_EQ(m[5], device.UsesOpenGLTextureCoords() ? 0.5F : -0.5F);
    EXPECT_EQ(m[13], 0.5F);
    EXPECT_EQ(m[15], 1.0F);

    Lumaform::ClearGrabPassFrameState();
    Lumaform::SetGrabPassServices(Lumaform::GrabPassServices());
    gRecorder = nullptr;
    SetGfxDevice(nullptr);
}
