/*
 * Checks how programs gather shader variants, choose one for a keyword set, decide whether they
 * are supported and report shadows and vertex channels. GLSL text goes through CreateFakeProgram,
 * which reads words in the text as orders, so a test picks a variant's behaviour by its string.
 * The ProgramTest fixture installs that creator and a recording device for each test and removes
 * them afterwards. Later tests build the same objects from parser trees instead of by hand, where
 * extra rules on dropping variants apply.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "External/lumaform/Library/Program.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Tests/Support/RecordingGfxDevice.h"

using Lumaform::Program;
using Lumaform::SubProgram;

namespace
{
// A GLSL program whose text says what it is: "unsupported" makes it unusable; "params" reports a
// vector and two textures, "fog" asks for tables per fog mode, "channels" binds the normal.
struct FakeProgram : GpuProgram
{
    // The base class keeps the negated flag, so support is turned round here.
    explicit FakeProgram(bool supported) { m_NotSupported = !supported; }
    void ApplyGpuProgram(const GpuProgramParameters&, const unsigned char*) override {}
};

// The words are searched for independently, so one text can combine them, as "!!GLES params fog"
// does.
GpuProgram* CreateFakeProgram(const std::string& text, CreateGpuProgramOutput& output)
{
    if (text.find("params") != std::string::npos)
    {
        // One vector and three textures on units 0, 1 and 2. The value sizes and the texture
        // coordinate targets expected further down follow from this list.
        GpuProgramParameters& params = output.CreateParams();
        params.AddVectorParam(0, kShaderParamFloat, 4, "_Color", -1, nullptr);
        params.AddTextureParam(1, 0, "_MainTex", kTexDim2D, nullptr);
        params.AddTextureParam(2, 1, "_Reflection", kTexDimCube, nullptr);
        params.AddTextureParam(3, 2, "_Detail", kTexDim2D, nullptr);
    }
    if (text.find("fog") != std::string::npos)
        output.SetPerFogModeParamsEnabled(true);
    if (text.find("channels") != std::string::npos)
        output.CreateChannelAssigns().Bind(kShaderChannelNormal, kVertexCompNormal);
    return new FakeProgram(text.find("unsupported") == std::string::npos);
}

// An OpenGL ES 2.0 device as far as programs go: GLSL texts become fake programs.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Creator and renderer have to be in place before a test builds its first SubProgram,
        // because the text is turned into a GPU program during construction.
        SetGlslGpuProgramCreator(&CreateFakeProgram);
        device.SetRenderer(kGfxRendererOpenGLES20);
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // Programs local to a test body are destroyed before this runs, so they still find the
        // device. The fixture's device dies after it, so no global pointer to it is left.
        SetGfxDevice(nullptr);
        SetGlslGpuProgramCreator(nullptr);
    }

    // Creation errors are thrown away here; tests that look at them construct the SubProgram
    // themselves. The result is normally handed to AddSubProgram, which takes it over.
    SubProgram* MakeSub(const std::string& text = "!!GLES")
    {
        ShaderErrors errors;
        return new SubProgram(text, errors);
    }

    ShaderKeywordSet Set(std::initializer_list<int> keywords)
    {
        ShaderKeywordSet set;
        for (int k : keywords)
            set.Enable(k);
        return set;
    }

    RecordingGfxDevice device;
};

// Keywords 30 and 31 are the last two bits of the first 32-bit word and 40 is bit 8 of the second,
// so matching must look at both words.
const int A = 30, B = 31, C = 40; // across both words of the set
} // namespace

// A wanted keyword that a variant has counts for it, and a keyword it has beyond the wanted ones
// counts more heavily against it. On equal scores the earlier variant wins, so the order of adding
// matters.
TEST_F(ProgramTest, BestVariantScoresMatchesAgainstExtras)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<int>> variants;
        std::vector<int> wanted;
        int expected;
    };
    // In the first row {A} has one match and {A, B, C} two matches but one extra, and {A} wins. In
    // the last row even {} with no match beats two matches and one extra.
    const Case cases[] = {
        {"an extra keyword costs more than matches gain", {{}, {A}, {A, B, C}}, {A, B}, 1},
        {"equal scores keep the first", {{A}, {B}}, {}, 0},
        {"the same set twice keeps the first", {{A}, {A}}, {A}, 0},
        {"more matches win", {{A}, {A, C}, {C}}, {A, C}, 1},
        {"no extras beats a better match with one", {{A, B, C}, {}}, {A, B}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Program* program = new Program(int(c.variants.size()), kShaderVertex);
        std::vector<SubProgram*> subs;
        for (const std::vector<int>& keywords : c.variants)
        {
            ShaderKeywordSet set;
            for (int k : keywords)
                set.Enable(k);
            subs.push_back(MakeSub());
            program->AddSubProgram(subs.back(), set);
        }
        ShaderKeywordSet wanted;
        for (int k : c.wanted)
            wanted.Enable(k);
        // 7 is a marker put in beforehand, so the check for success proves that the call writes
        // the result.
        ShaderSnippetResult result = ShaderSnippetResult(7);
        EXPECT_EQ(program->GetMatchingSubProgram(nullptr, wanted, result), subs[size_t(c.expected)]);
        EXPECT_EQ(result, kShaderSnippetSuccess);
        // The direct search must agree with the lookup above, which goes through the cache.
        EXPECT_EQ(program->FindBestMatchingSubProgram(wanted), subs[size_t(c.expected)]);
        // Frees the variants as well, so the pointers in subs are dead from here on.
        program->Release();
    }
}

TEST_F(ProgramTest, AnswersAreCachedPerSetAndTheAllOnesSetIsAnsweredUncached)
{
    Program program(2, kShaderFragment);
    SubProgram* plain = MakeSub();
    SubProgram* withA = MakeSub();
    program.AddSubProgram(plain, Set({}));
    program.AddSubProgram(withA, Set({A}));
    ShaderSnippetResult result;
    EXPECT_EQ(program.GetMatchingSubProgram(nullptr, Set({A}), result), withA);
    // The repeated question is answered from the cache, so the count stays at 1.
    EXPECT_EQ(program.GetMatchingSubProgram(nullptr, Set({A}), result), withA);
    EXPECT_EQ(program.GetCachedVariantCount(), 1u);
    EXPECT_EQ(program.GetMatchingSubProgram(nullptr, Set({B}), result), plain);
    EXPECT_EQ(program.GetCachedVariantCount(), 2u);

    // Many sets grow the table past its first buckets and every answer stays right.
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(program.GetMatchingSubProgram(nullptr, Set({k, A}), result), withA) << k;
    // Two sets were cached before. The loop asks for 64, but {30, A} is just {A} and already
    // there, so 63 are new: 2 + 63 = 65.
    EXPECT_EQ(program.GetCachedVariantCount(), 65u);

    ShaderKeywordSet all;
    // Fills both words with ones. The variant with A still wins, by one match and no extras, but
    // asking twice must leave the count at 65.
    for (int k = 0; k < 64; ++k)
        all.Enable(k);
    EXPECT_EQ(program.GetMatchingSubProgram(nullptr, all, result), withA);
    EXPECT_EQ(program.GetMatchingSubProgram(nullptr, all, result), withA);
    EXPECT_EQ(program.GetCachedVariantCount(), 65u);
}

TEST_F(ProgramTest, SupportFollowsOfferedVariants)
{
    ShaderSnippetResult result;
    // With neither variants nor a slot the answer is null and nothing is cached, unlike the
    // slot-only program below.
    Program empty(0, kShaderVertex);
    EXPECT_EQ(empty.GetMatchingSubProgram(nullptr, Set({A}), result), nullptr);
    EXPECT_FALSE(empty.IsSupported(nullptr));
    EXPECT_EQ(empty.GetCachedVariantCount(), 0u);
    // Adding a null variant is allowed and does not make the program supported.
    empty.AddSubProgram(nullptr, Set({}));
    EXPECT_FALSE(empty.IsSupported(nullptr));

    // A pass program slot alone makes the stage supported; its empty answer is cached.
    Program slotOnly(0, kShaderVertex);
    slotOnly.SetPassProgramSlot(3);
    EXPECT_TRUE(slotOnly.IsSupported(nullptr));
    EXPECT_EQ(slotOnly.GetMatchingSubProgram(nullptr, Set({A}), result), nullptr);
    EXPECT_EQ(slotOnly.GetCachedVariantCount(), 1u);

    // One dropped variant makes the whole program unsupported; the dropped one is destroyed.
    Program mixed(3, kShaderVertex);
    mixed.AddSubProgram(MakeSub(), Set({}));
    mixed.AddSubProgram(MakeSub("!!GLES unsupported"), Set({A}));
    mixed.AddSubProgram(MakeSub(), Set({B}));
    EXPECT_EQ(mixed.GetSubProgramCount(), 2);
    // The variants that remain close up: {B} was added third and now sits at index 1 with its own
    // keywords.
    EXPECT_EQ(mixed.GetKeywords(1), Set({B}));
    EXPECT_FALSE(mixed.IsSupported(nullptr));

    // A text the renderer cannot run makes no program: dropped too.
    Program wrongAPI(1, kShaderVertex);
    wrongAPI.AddSubProgram(MakeSub("!!GLES3"), Set({}));
    EXPECT_EQ(wrongAPI.GetSubProgramCount(), 0);
    EXPECT_FALSE(wrongAPI.IsSupported(nullptr));

    // The null renderer keeps every variant, programs or not.
    device.SetRenderer(kGfxRendererNull);
    Program onNull(1, kShaderVertex);
    onNull.AddSubProgram(MakeSub("xyz"), Set({}));
    EXPECT_EQ(onNull.GetSubProgramCount(), 1);
    EXPECT_TRUE(onNull.IsSupported(nullptr));
}

TEST_F(ProgramTest, ReleaseHandsEverySubProgramToTheDevice)
{
    Program* program = new Program(2, kShaderVertex);
    program->AddSubProgram(MakeSub(), Set({}));
    program->AddSubProgram(MakeSub(), Set({A}));
    // The count goes from 1 to 2, so the first Release only brings it back to 1 and destroys
    // nothing.
    program->AddRef();
    program->Release();
    EXPECT_EQ(program->GetRefCount(), 1);
    // Empties the list so that the final comparison sees the last Release alone: two destroyed
    // variants and no other device call.
    device.ClearCalls();
    program->Release();
    EXPECT_EQ(device.Calls(), std::vector<std::string>(2, "DestroySubProgram"));
}

TEST_F(ProgramTest, SubProgramTakesWhatCreationReported)
{
    ShaderErrors errors;
    errors.AddShaderError("earlier", 1, false, false);
    SubProgram plain("!!GLES params channels", errors);
    // Still the one earlier error: a successful creation adds none and does not clear the caller's
    // list.
    EXPECT_EQ(errors.size(), 1u);
    ASSERT_NE(plain.GetGpuProgram(), nullptr);
    // One table shared by the four fog modes, holding what reflection found.
    for (FogMode fog : {kFogLinear, kFogExp, kFogExp2})
        EXPECT_EQ(&plain.GetParams(fog), &plain.GetParams(kFogDisabled));
    // Four floats of 4 bytes make 16, and the three textures add 80 each: 16 + 240 = 256.
    EXPECT_EQ(plain.GetParams(kFogDisabled).GetValuesSize(), 16 + 3 * 80);
    EXPECT_EQ(plain.GetChannels().GetSourceForTarget(kVertexCompNormal), kShaderChannelNormal);

    SubProgram perFog("!!GLES params fog", errors);
    for (FogMode fog : {kFogLinear, kFogExp, kFogExp2})
        EXPECT_NE(&perFog.GetParams(fog), &perFog.GetParams(kFogDisabled));
    // The reflected parameters stay in the table for disabled fog, again 256 bytes; the linear
    // table starts empty.
    EXPECT_EQ(perFog.GetParams(kFogDisabled).GetValuesSize(), 16 + 3 * 80);
    EXPECT_EQ(perFog.GetParams(kFogLinear).GetValuesSize(), 0);
    // Switching back frees the four tables and shares one (ASan checks both frees).
    perFog.SetPerFogModeParamsEnabled(false);
    EXPECT_EQ(&perFog.GetParams(kFogExp2), &perFog.GetParams(kFogDisabled));
    // Ends with separate tables again, so the destructor is exercised in that state too.
    perFog.SetPerFogModeParamsEnabled(true);

    // Errors of creation join the caller's.
    ShaderErrors own;
    own.AddShaderError("earlier", 3, false, false);
    SubProgram broken("xyz", own);
    EXPECT_EQ(broken.GetGpuProgram(), nullptr);
    ASSERT_EQ(own.size(), 2u);
    std::vector<std::string> messages;
    for (const ShaderErrors::ShaderError& error : own)
        messages.push_back(error.message);
    // Both messages are searched for by text, so the test does not rely on their order.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "earlier"), messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Unrecognized program string: xyz ..."), messages.end());
}

TEST_F(ProgramTest, ShadowsAndChannels)
{
    Program program(3, kShaderVertex);
    SubProgram* normals = MakeSub("!!GLES channels");
    program.AddSubProgram(normals, Set({}));
    program.AddSubProgram(MakeSub("!!GLES params"), Set({A}));
    // The mask holds the source channels the variants bind. The "params" variant binds none, so
    // the normal is the only bit.
    EXPECT_EQ(program.ComputeMeshComponentsAndShadows(), 1u << kShaderChannelNormal);
    EXPECT_FALSE(program.GetSupportsShadows());
    program.AddSubProgram(MakeSub(), Set({keywords::Create("SHADOWS_SCREEN")}));
    // Adding a variant is followed by an explicit recomputation; the flag was worked out before
    // the shadow variant existed.
    program.ComputeSupportsShadows();
    EXPECT_TRUE(program.GetSupportsShadows());
    // Each of the three shadow keywords alone marks a program; another shadow keyword does not.
    for (const char* keyword : {"SHADOWS_DEPTH", "SHADOWS_CUBE", "SHADOWS_SCREEN", "SHADOWS_SOFT"})
    {
        Program one(1, kShaderVertex);
        one.AddSubProgram(MakeSub(), Set({keywords::Create(keyword)}));
        one.ComputeSupportsShadows();
        EXPECT_EQ(one.GetSupportsShadows(), std::string(keyword) != "SHADOWS_SOFT") << keyword;
    }

    // Textures read their coordinates, or the normal for reflections, or nothing for object space.
    Lumaform::PropertySheet sheet;
    Lumaform::FastPropertyName reflection, detail;
    reflection.Init("_Reflection");
    detail.Init("_Detail");
    sheet.GetOrCreateTextureProperty(reflection).texEnv->SetTexGen(kTexGenCubeReflect);
    sheet.GetOrCreateTextureProperty(detail).texEnv->SetTexGen(kTexGenObject);
    ChannelAssigns channels;
    program.CollectFragmentChannels(channels, &sheet);
    // "_MainTex" has no entry in the sheet and counts as plain, so unit 0 reads TexCoord0. Unit 1
    // reflects and takes the normal instead, and unit 2 is in object space and takes nothing.
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelTexCoord0);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord1), kShaderChannelNone);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord2), kShaderChannelNone);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompNormal), kShaderChannelNormal);
    // No position bit here: this call adds just what the textures read, whereas a pass adds the
    // position as well.
    EXPECT_EQ(channels.GetTargetMap(), (1u << kVertexCompTexCoord0) | (1u << kVertexCompNormal));
}

namespace
{
// A parsed variant: GLSL text (fake program), its keyword names.
Lumaform::ParserSubProgram* ParsedVariant(const std::string& text, const std::vector<std::string>& keywordNames)
{
    Lumaform::ParserSubProgram* sub = new Lumaform::ParserSubProgram();
    sub->m_Source = text;
    sub->SetKeywords(keywordNames);
    return sub;
}

// The one keyword of each variant, by name.
std::vector<std::string> KeywordNamesOf(const Program& program)
{
    // A keyword missing from this list is left out of the names, so a variant with a new keyword
    // shows up as an empty string until it is added here. Several keywords of one variant are
    // joined with spaces in the order of this list.
    static const char* const kNames[] = {"Z_HIGH", "A_LOW", "BOTH_BAD", "OTHER_API", "SHADOWS_NATIVE",
                                         "SHADOWS_SCREEN"};
    std::vector<std::string> out;
    for (int i = 0; i < program.GetSubProgramCount(); ++i)
    {
        std::string names;
        for (const char* name : kNames)
        {
            if (program.GetKeywords(i).IsEnabled(keywords::Create(name)))
                names += std::string(names.empty() ? "" : " ") + name;
        }
        out.push_back(names);
    }
    return out;
}
} // namespace

// Sorting by keyword number would put "A_LOW" first, so the expected order shows that the tree's
// order is kept.
TEST_F(ProgramTest, VariantsFromTheTreeKeepTheOrderOfFirstAppearance)
{
    // "Z_HIGH" lands in the set's second word once 33 names exist; it still comes first.
    keywords::Create("A_LOW");
    for (int i = 0; i < 33; ++i)
        keywords::Create(("PAD" + std::to_string(i)).c_str());
    Lumaform::ParserProgram parsed;
    parsed.m_SubPrograms.push_back(ParsedVariant("!!GLES", {"Z_HIGH"}));
    parsed.m_SubPrograms.push_back(ParsedVariant("!!GLES", {"A_LOW"}));
    parsed.m_SubPrograms.push_back(ParsedVariant("!!GLES unsupported", {"Z_HIGH"}));
    parsed.m_SubPrograms.push_back(ParsedVariant("!!GLES unsupported", {"BOTH_BAD"}));
    parsed.m_SubPrograms.push_back(ParsedVariant("!!GLES unsupported", {"BOTH_BAD"}));
    parsed.m_SubPrograms.push_back(ParsedVariant("!!GLES3", {"OTHER_API"}));
    // The test depends on these numbers: past 31 means the second word. If registration changes,
    // this fails rather than letting the order check lose its meaning.
    ASSERT_GT(keywords::Create("Z_HIGH"), 31);
    ASSERT_LT(keywords::Create("A_LOW"), keywords::Create("Z_HIGH"));
    ShaderErrors errors;
    PropertyNamesSet names;
    Program* program = Program::CreateFromParsedProgram(parsed, kShaderFragment, 12, errors, names);
    // The unsupported variant of a set with a supported one and both of an all-unsupported set go
    // (ASan's leak check sees that they are destroyed); the latter marks the program.
    EXPECT_EQ(KeywordNamesOf(*program), (std::vector<std::string>{"Z_HIGH", "A_LOW"}));
    EXPECT_EQ(program->GetShaderType(), kShaderFragment);
    EXPECT_EQ(program->GetGpuProgramID(), 12);
    // Unsupported because of the "BOTH_BAD" set, which has no usable variant left, although two
    // good variants of other sets remain.
    EXPECT_FALSE(program->IsSupported(nullptr));
    program->Release();

    // The null renderer keeps every variant it can build.
    device.SetRenderer(kGfxRendererNull);
    Program* kept = Program::CreateFromParsedProgram(parsed, kShaderFragment, -1, errors, names);
    // All six come through, duplicates of a set included. The same tree is converted a second
    // time, so the first conversion must leave it usable.
    EXPECT_EQ(kept->GetSubProgramCount(), 6);
    kept->Release();
}

TEST_F(ProgramTest, NativeShadowVariantsNeedShadowComparison)
{
    const GraphicsCaps saved = gGraphicsCaps;
    Lumaform::ParserProgram parsed;
    parsed.m_SubPrograms.push_back(ParsedVariant("!!GLES", {"SHADOWS_NATIVE"}));
    parsed.m_SubPrograms.push_back(ParsedVariant("!!GLES", {"SHADOWS_SCREEN"}));
    struct Case
    {
        GfxDeviceRenderer renderer;
        bool shadowCompare;
        std::vector<std::string> kept;
    };
    // "SHADOWS_NATIVE" is dropped when the device cannot compare shadows, except on the null
    // renderer, which keeps it even without that capability.
    const Case cases[] = {
        {kGfxRendererOpenGLES20, false, {"SHADOWS_SCREEN"}},
        {kGfxRendererOpenGLES20, true, {"SHADOWS_NATIVE", "SHADOWS_SCREEN"}},
        {kGfxRendererNull, false, {"SHADOWS_NATIVE", "SHADOWS_SCREEN"}},
    };
    for (const Case& c : cases)
    {
        device.SetRenderer(c.renderer);
        gGraphicsCaps.hasShadowCompare = c.shadowCompare;
        ShaderErrors errors;
        PropertyNamesSet names;
        Program* program = Program::CreateFromParsedProgram(parsed, kShaderVertex, -1, errors, names);
        EXPECT_EQ(KeywordNamesOf(*program), c.kept);
        EXPECT_TRUE(program->IsSupported(nullptr)) << "a dropped variant does not mark the program";
        program->Release();
    }
    // The capabilities are global and outlive the fixture, so the saved copy is put back by hand.
    gGraphicsCaps = saved;
}

TEST_F(ProgramTest, SubProgramsFromTheTreeDeclareBuffersTexturesAndChannels)
{
    const GraphicsCaps saved = gGraphicsCaps;
    // Fixed here so that the 16 and 17 texture cases below sit exactly on either side of the
    // limit.
    gGraphicsCaps.maxTexImageUnits = 16;
    Lumaform::ParserSubProgram parsed;
    parsed.m_Source = "!!GLES";
    parsed.SetConstBuffer("Odd", 100);
    parsed.AddVectorParam(kShaderParamFloat, 0, 4, "_InOdd");
    parsed.SetConstBuffer("Even", 64);
    parsed.SetConstBuffer("Empty", 0);
    parsed.BindCB("Odd", 1);
    // Binds the same buffer a second time; the later index replaces the first, so 3 is expected
    // and not 1.
    parsed.BindCB("Odd", 3);
    ShaderErrors errors;
    PropertyNamesSet names;
    SubProgram* sub = SubProgram::CreateFromParsedSubProgram(parsed, errors, names);
    const GpuProgramParameters::ConstantBufferList& buffers = sub->GetParams(kFogDisabled).GetConstantBuffers();
    ASSERT_EQ(buffers.size(), 3u);
    struct Expected
    {
        const char* name;
        int size;
        int bind;
    };
    // Sizes are rounded up to a multiple of 16: 100 becomes 7 * 16 = 112, while 64 and 0 stay as
    // they are. A buffer that was never bound has index -1.
    const Expected expected[] = {{"Odd", 112, 3}, {"Even", 64, -1}, {"Empty", 0, -1}};
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.name);
        Lumaform::FastPropertyName name;
        name.Init(e.name);
        const ConstantBuffer* found = nullptr;
        // Looks buffers up by interned name, so their order in the list does not matter.
        for (const ConstantBuffer& buffer : buffers)
            found = buffer.m_Name == name.index ? &buffer : found;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->m_Size, e.size);
        EXPECT_EQ(found->m_BindIndex, e.bind);
    }
    // No "Bind" and no channels from the program: the vertex position alone.
    EXPECT_EQ(sub->GetChannels().GetTargetMap(), 1u << kVertexCompVertex);
    EXPECT_EQ(sub->GetChannels().GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
    EXPECT_TRUE(sub->GetGpuProgram()->IsSupported());
    delete sub;

    // More textures than the device's image units cannot run.
    for (int count : {16, 17})
    {
        SCOPED_TRACE(count);
        Lumaform::ParserSubProgram textured;
        textured.m_Source = "!!GLES";
        for (int i = 0; i < count; ++i)
            textured.AddTextureParam(i, ("_T" + std::to_string(i)).c_str(), kTexDim2D, i);
        SubProgram* withTextures = SubProgram::CreateFromParsedSubProgram(textured, errors, names);
        // The limit is inclusive: 16 textures on 16 units still run, and 17 do not. The GPU
        // program exists in both cases and just reports itself unsupported.
        EXPECT_EQ(withTextures->GetGpuProgram()->IsSupported(), count <= 16);
        delete withTextures;
    }
    gGraphicsCaps = saved;
}
