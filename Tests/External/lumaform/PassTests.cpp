/*
 * Checks how Lumaform passes turn tags, state, property sheets and device capabilities into
 * options, vertex channels, value hashes and grabbed textures, and how they count references. The
 * tests fill a Pass's public members by hand, call a method and compare the result with table rows
 * or literals. The grab tests install services that write their calls into a GrabRecorder, reached
 * through gRecorder, and compare the whole call list, so order matters as much as content. Device,
 * grab services, program creator and capabilities are globals shared by the tests, so a test that
 * sets one resets it before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/Program.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

using Lumaform::Pass;

// The LIGHTMODE tag decides the mode when present; without it, lighting chooses between 1 (on) and
// 0 (off). The tag wins over lighting: "Always" with lighting on gives 0. Three spellings of
// ForwardBase all give 4, so letter case does not count.
TEST(Pass, LightModeAndOptionsFromTags)
{
    struct Case
    {
        const char* lightMode; // nullptr: no tag
        bool lighting;
        const char* requireOptions;
        int mode;
        // The option bits without the mode; the loop adds the mode above them. For ForwardAdd the
        // expected m_Options is 0 | (5 << Pass::kLightModeShift).
        uint32_t optionBits;
        const char* error;
    };
    // An unknown mode such as "Foo" falls back to 0 even with lighting on, and logs one error. An
    // unknown option such as "Other" sets no bit and logs nothing.
    const Case cases[] = {
        {"Always", true, nullptr, 0, 0, nullptr},
        {"Vertex", false, nullptr, 1, 0, nullptr},
        {"VertexLM", false, nullptr, 2, 0, nullptr},
        {"VertexLMRGBM", false, nullptr, 3, 0, nullptr},
        {"ForwardBase", false, nullptr, 4, 0, nullptr},
        {"forwardbase", false, nullptr, 4, 0, nullptr},
        {"FORWARDBASE", false, nullptr, 4, 0, nullptr},
        {"ForwardAdd", false, nullptr, 5, 0, nullptr},
        {"PrepassBase", false, nullptr, 6, 0, nullptr},
        {"PrepassFinal", false, nullptr, 7, 0, nullptr},
        {"ShadowCaster", false, nullptr, 8, 0, nullptr},
        {"ShadowCollector", false, nullptr, 9, 0, nullptr},
        {"Foo", true, nullptr, 0, 0, "Invalid lightMode: Foo"},
        {nullptr, true, nullptr, 1, 0, nullptr},
        {nullptr, false, "softvegetation", 0, Pass::kOptionSoftVegetation, nullptr},
        {nullptr, false, "Other", 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.lightMode ? c.lightMode : "-") + (c.requireOptions ? c.requireOptions : ""));
        // Made anew for each row, so the error of the "Foo" row is not counted in the rows after
        // it.
        LogCapture log;
        Pass pass(Pass::kPassNormal);
        pass.m_State.m_Lighting = c.lighting;
        if (c.lightMode)
            pass.m_Tags[GetShaderTagID("LIGHTMODE")] = GetShaderTagID(c.lightMode);
        if (c.requireOptions)
            pass.m_Tags[GetShaderTagID("REQUIREOPTIONS")] = GetShaderTagID(c.requireOptions);
        EXPECT_EQ(pass.SetupPassOptions(), c.mode);
        EXPECT_EQ(pass.m_Options, c.optionBits | (uint32_t(c.mode) << Pass::kLightModeShift));
        const std::vector<CapturedLogEntry> entries = log.Entries();
        // ASSERT rather than EXPECT, because entries[0] is read next and must exist.
        ASSERT_EQ(entries.size(), c.error ? 1u : 0u);
        if (c.error)
        {
            EXPECT_EQ(entries[0].message, c.error);
        }
    }
}

// With no bindings declared on the pass, the channels follow from lighting, colour material and
// the texture stages. The vertex position is always among the expected targets.
TEST(Pass, DefaultChannels)
{
    Lumaform::PropertySheet sheet;
    // The two generated kinds of coordinates are set up here. "_MainTex" is left out of the sheet
    // on purpose of the table: a stage without a sheet entry still counts as plain and gets its
    // coordinate.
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
    // The stage's index picks the coordinate target. In the last row "_Cube" (0) asks for the
    // normal, "_Object" (1) asks for nothing and "_MainTex" (2) gets TexCoord2, so TexCoord0 and
    // TexCoord1 stay unset.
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
        pass.m_State.m_Lighting = c.lighting;
        pass.m_State.m_ColorMaterial = c.colorMaterial;
        for (const char* stage : c.stages)
            {
            Lumaform::TextureBinding binding;
            binding.m_TextureProperty = InternName(stage);
            pass.m_TextureBindings.push_back(binding);
        }
        // Extra source channels must come back in the returned source mask, yet add no target: the
        // exact comparison of the target map would fail if the tangent showed up there.
        pass.m_ExtraSourceChannels = 1u << kShaderChannelTangent;
        const uint32_t sources = pass.CollectPassChannels(&sheet);
        EXPECT_EQ(pass.m_Channels.GetTargetMap(), c.targets);
        EXPECT_EQ(sources & (1u << kShaderChannelTangent), 1u << kShaderChannelTangent);
        EXPECT_EQ(pass.m_Channels.GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
    }
}

// A generic kVertexCompTexCoord binding is replaced by one binding per stage that reads plain
// coordinates, keeping the declared source, here TexCoord1.
TEST(Pass, DeclaredBindingsSpreadTheGenericTextureCoordinate)
{
    Lumaform::PropertySheet sheet;
    sheet.GetOrCreateTextureProperty(InternName("_MainTex"));
    sheet.GetOrCreateTextureProperty(InternName("_Cube")).texEnv->SetTexGen(kTexGenCubeReflect);
    Pass pass(Pass::kPassNormal);
    for (const char* stage : {"_MainTex", "_Cube", "_NotInSheet"})
        {
            Lumaform::TextureBinding binding;
            binding.m_TextureProperty = InternName(stage);
            pass.m_TextureBindings.push_back(binding);
        }
    pass.m_Channels.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord);
    pass.CollectPassChannels(&sheet);
    // Stage 0 gets TexCoord0. Stage 1 is a reflection and stage 2 has no sheet entry, so neither
    // gets a coordinate. Unlike the default channels above, the reflection adds no normal once
    // bindings are declared, while the position is still added.
    EXPECT_EQ(pass.m_Channels.GetTargetMap(), (1u << kVertexCompVertex) | (1u << kVertexCompTexCoord0));
    EXPECT_EQ(pass.m_Channels.GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelTexCoord1);
}

// The hash depends on the values found under the names, and an empty list gives 0. "_ZWrite" is
// hashed before it has a value, so an unset name must be accepted too.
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
    // Changes the last of the 600 names only, so a hash that stopped short of the end of the list
    // would fail here.
    sheet.SetFloat(InternName("_Many599"), 3);
    EXPECT_NE(Lumaform::ComputeStateBlockValuesHash(many, &sheet), before);
}

TEST(Pass, TheLastReleaseDestroys)
{
    // Allocated on the heap because the last Release frees it. The count starts at 1: Retain makes
    // 2, the first Release 1, the second 0, after which the pointer must not be used.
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
    // Starts at 1 because number 0 would turn into a null texture pointer.
    int nextTexture = 1;
    // Handed out by every publish, so after several grabs it holds what the last one wrote.
    Lumaform::TexEnv published;
};
// The service lambdas capture nothing and find the recorder here, so it must be set before a grab
// and stay valid until the last release.
GrabRecorder* gRecorder = nullptr;

// The number itself is the pointer value. No object stands behind it, so it may be passed around
// and compared but never dereferenced.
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

// Passes that share a name share one grab until the frame state is cleared; an unnamed pass grabs
// on every call.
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
    // Ends the frame: the unnamed texture 3 and then the named texture 1 are released, which is
    // why the next "_Behind" grab has to fetch texture 4.
    Lumaform::ClearGrabPassFrameState();
    second.ApplyGrab();
    // The second "_Behind" pass only publishes texture 1 again. The second unnamed grab gives
    // texture 2 back before it gets 3, so at most one unnamed texture is held at a time.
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
    // Clip y runs from -1 to 1. With 0.5 here and 0.5 in m[13], y = 1 maps to 1; with -0.5 it maps
    // to 0, for devices whose texture rows start at the top.
    EXPECT_EQ(m[5], device.UsesOpenGLTextureCoords() ? 0.5F : -0.5F);
    EXPECT_EQ(m[13], 0.5F);
    EXPECT_EQ(m[15], 1.0F);

    // Must come first: it releases texture 4 through the recording services, which write through
    // gRecorder.
    Lumaform::ClearGrabPassFrameState();
    Lumaform::SetGrabPassServices(Lumaform::GrabPassServices());
    gRecorder = nullptr;
    SetGfxDevice(nullptr);
}

TEST(Pass, SupportFollowsTheKindTheCapabilitiesAndTheCombiners)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    const GraphicsCaps saved = gGraphicsCaps;
    struct GrabCase
    {
        bool renderToTexture;
        int npotLevel;
        bool passSupport;
        bool supported;
    };
    // A grab pass needs all three capabilities. The first row has them, and each later row takes
    // away one: render textures, a non-zero npot level, then the pass support flag.
    const GrabCase grabCases[] = {
        {true, 1, true, true}, {false, 1, true, false}, {true, 0, true, false}, {true, 2, false, false},
    };
    for (const GrabCase& c : grabCases)
    {
        gGraphicsCaps.hasRenderToTexture = c.renderToTexture;
        gGraphicsCaps.npotRenderTextureLevel = c.npotLevel;
        gGraphicsCaps.passSupportFlag = c.passSupport;
        Pass grab(Pass::kPassGrab);
        EXPECT_EQ(grab.IsPassSupported(nullptr), c.supported) << c.renderToTexture << c.npotLevel << c.passSupport;
    }
    gGraphicsCaps = saved;
    // A reserved pass is unsupported and applying it returns null without touching the device. The
    // empty call list also covers the grab checks above.
    Pass reserved(Pass::kPassReserved);
    EXPECT_FALSE(reserved.IsPassSupported(nullptr));
    EXPECT_EQ(reserved.ApplyPass(0, nullptr, nullptr), nullptr);
    EXPECT_TRUE(device.Calls().empty());

    // The combiners are made on the first ask and kept; a refusal is reported and asked again.
    LogCapture log;
    g_LastParsedShaderName = "Checked";
    Pass pass(Pass::kPassNormal);
    pass.m_Name = "Base";
    device.refuseTextureCombiners = true;
    EXPECT_FALSE(pass.IsPassSupported(nullptr));
    // The writes are joined, so the check does not depend on how the message is split.
    std::string console;
    for (const CapturedConsoleWrite& write : log.ConsoleWrites())
        console += write.text;
    EXPECT_EQ(console, "WARNING: Shader Unsupported: 'Checked' - Invalid texture combiner\n");
    device.refuseTextureCombiners = false;
    EXPECT_TRUE(pass.IsPassSupported(nullptr));
    EXPECT_TRUE(pass.IsPassSupported(nullptr));
    // Two creations for three asks: the refused one and the one that succeeded. The third ask
    // reuses the kept combiners.
    EXPECT_EQ(std::count(device.Calls().begin(), device.Calls().end(), "CreateTextureCombiners"), 2);

    // Without a fragment program the combiners are set; the pass's own channels are drawn with.
    EXPECT_EQ(pass.ApplyPass(0, nullptr, nullptr), &pass.m_Channels);
    EXPECT_EQ(device.Calls().back(), "SetTextureCombiners");
    // Deletes the combiners through the device, so it runs while the device is still installed.
    pass.MainThreadCleanup();
    EXPECT_EQ(device.Calls().back(), "DeleteTextureCombiners");
    EXPECT_FALSE(pass.m_TextureCombiners.IsValid());
    SetGfxDevice(nullptr);
}

namespace
{
// A GLSL program with one vector parameter, "_Color".
struct ColorProgram : GpuProgram
{
    void ApplyGpuProgram(const GpuProgramParameters&, const unsigned char*) override {}
};

GpuProgram* CreateColorProgram(const std::string&, CreateGpuProgramOutput& output)
{
    // Reports "_Color" as four floats, which makes the sheet's value for that name part of what
    // the program uploads.
    output.CreateParams().AddVectorParam(0, kShaderParamFloat, 4, "_Color", -1, nullptr);
    return new ColorProgram();
}
} // namespace

TEST(Pass, ValuesHashCoversThePassTheKeywordsAndTheUploadedValues)
{
    RecordingGfxDevice device;
    // Renderer and creator are set before the SubProgram is built, since "!!GLES" text becomes a
    // ColorProgram through them.
    device.SetRenderer(kGfxRendererOpenGLES20);
    SetGfxDevice(&device);
    SetGlslGpuProgramCreator(&CreateColorProgram);
    ShaderErrors errors;
    Lumaform::Program* program = new Lumaform::Program(1, kShaderFragment);
    program->AddSubProgram(new Lumaform::SubProgram("!!GLES", errors), ShaderKeywordSet());

    Pass pass(Pass::kPassNormal), other(Pass::kPassNormal);
    pass.m_State.m_Programs[kShaderFragment] = program;
    Lumaform::PropertySheet sheet;
    const float red[4] = {1, 0, 0, 1};
    sheet.SetVector(InternName("_Color"), red);
    ShaderKeywordSet keywords;
    const int base = pass.ComputePassValuesHash(keywords, &sheet, nullptr);
    EXPECT_EQ(pass.ComputePassValuesHash(keywords, &sheet, nullptr), base);
    EXPECT_NE(other.ComputePassValuesHash(keywords, &sheet, nullptr), base) << "another pass";
    ShaderKeywordSet withKeyword;
    // Keyword 40 is bit 8 of the second 32-bit word, so a hash over the first word alone would
    // miss it.
    withKeyword.Enable(40);
    EXPECT_NE(pass.ComputePassValuesHash(withKeyword, &sheet, nullptr), base) << "the second keyword word";
    const float green[4] = {0, 1, 0, 1};
    sheet.SetVector(InternName("_Color"), green);
    EXPECT_NE(pass.ComputePassValuesHash(keywords, &sheet, nullptr), base) << "a value the program uploads";

    // The pass outlives the program, so its slot is emptied before the release and never holds a
    // dangling pointer.
    pass.m_State.m_Programs[kShaderFragment] = nullptr;
    program->Release();
    SetGlslGpuProgramCreator(nullptr);
    SetGfxDevice(nullptr);
}

TEST(Pass, ClearedTemporaryTexturesAreForgottenNotReleased)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    GrabRecorder recorder;
    gRecorder = &recorder;
    Lumaform::SetGrabPassServices(RecordingGrabServices());
    Pass named(Pass::kPassGrab), unnamed(Pass::kPassGrab);
    named.m_GrabTextureName = InternName("_Behind");
    named.ApplyGrab();
    unnamed.ApplyGrab();
    recorder.calls.clear();

    // After this notice the textures are already gone, so the held pointers 1 and 2 are dropped.
    // The frame clear that follows then finds nothing to release.
    Pass::DidClearAllTempRenderTextures();
    Lumaform::ClearGrabPassFrameState();
    unnamed.ApplyGrab();
    named.ApplyGrab();
    const std::vector<std::string> expected = {
        "get 64x32 2 7", "grab 3", "publish _GrabTexture 3", "get 64x32 2 7", "grab 4", "publish _Behind 4",
    };
    EXPECT_EQ(recorder.calls, expected) << "nothing released, both grabbed again";

    Lumaform::ClearGrabPassFrameState();
    Lumaform::SetGrabPassServices(Lumaform::GrabPassServices());
    gRecorder = nullptr;
    SetGfxDevice(nullptr);
}
