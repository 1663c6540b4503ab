/*
 * Tests shader selection and clean-up on sub-shaders and passes built by hand, with no shader text
 * parsed. AddSubShader and SubShaderOf fill in tags, pass lists and valid counts; PostLoad,
 * LinkShader or IsSubShaderSupported then derives or prunes state, and the tests read the fields
 * back. PostLoad works from the limit and tags present at that moment, so they are set before it
 * and it runs again after a change. Tests that need a device install a local RecordingGfxDevice
 * and clear the global pointer at the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

using Lumaform::IntShader;
using Lumaform::SubShader;

namespace
{
struct SubShaderSpec
{
    int lod;
    // Bit n stands for render path n, the same number that GetRenderPathSubShader takes.
    int renderPathBits;
    const char* queue = nullptr;
};

// One pass per render path bit, with the light mode that serves it.
SubShader* AddSubShader(IntShader& shader, const SubShaderSpec& spec)
{
    // Indexed by the render path's bit number, so the order matters: the forward path is bit 2 and
    // gets "ForwardBase".
    static const char* const kLightModes[] = {"Vertex", "VertexLM", "ForwardBase", "PrepassBase"};
    SubShader* subShader = QUARN_NEW(SubShader, kMemShader)();
    subShader->m_LOD = spec.lod;
    for (int bit = 0; bit < 4; ++bit)
    {
        if (!(spec.renderPathBits & (1 << bit)))
            continue;
        Lumaform::Pass* pass = QUARN_NEW(Lumaform::Pass, kMemShader)(Lumaform::Pass::kPassNormal);
        // Tag names and values are both stored as interned IDs, so the light mode goes through
        // GetShaderTagID too.
        pass->m_Tags[GetShaderTagID("LIGHTMODE")] = GetShaderTagID(kLightModes[bit]);
        subShader->m_Passes.push_back(pass);
        // The valid count is a separate field from the list, so it has to be raised with each pass
        // added by hand.
        ++subShader->m_ValidPassCount;
    }
    if (spec.queue)
        subShader->m_Tags[GetShaderTagID("QUEUE")] = GetShaderTagID(spec.queue);
    // The shader's list now holds the sub-shader; the returned pointer is for setting more fields,
    // and the tests do not delete it.
    shader.GetSubShaders().push_back(subShader);
    return subShader;
}

const int kVertex = SubShader::kRenderPathVertexLit;
const int kForward = SubShader::kRenderPathForward;
const int kDeferred = SubShader::kRenderPathDeferred;
} // namespace

TEST(IntShader, LevelOfDetailAndRenderPathSelection)
{
    struct Case
    {
        const char* what;
        std::vector<SubShaderSpec> subShaders;
        int limit;
        int active;
        // For each render path, the index of the sub-shader that serves it, or -1 for none.
        int slots[4];
    };
    // In the first row the limit 250 rules out 300, so index 1 becomes active and fills slot 2.
    // When nothing fits, the active index is still 0 but every slot is -1. Order decides what
    // survives: a vertex-lit sub-shader in front hides a later forward one, while the reverse
    // order keeps both. A limit of -1 defers to the global one, which lets 300 through here.
    const Case cases[] = {
        {"the first within the limit runs", {{300, kForward}, {200, kForward}, {100, kForward}}, 250, 1, {-1, -1, 1, -1}},
        {"all above the limit", {{300, kForward}, {400, kVertex}}, 250, 0, {-1, -1, -1, -1}},
        {"vertex-lit first hides a later forward", {{100, kVertex}, {100, kForward}}, 250, 0, {0, -1, -1, -1}},
        {"forward first keeps both", {{100, kForward}, {100, kVertex}}, 250, 0, {1, -1, 0, -1}},
        {"deferred after forward goes", {{100, kForward}, {100, kDeferred}}, 250, 0, {-1, -1, 0, -1}},
        {"one sub-shader serves two paths", {{100, kForward | kDeferred}}, 250, 0, {-1, -1, 0, 0}},
        {"global limit", {{300, kForward}, {200, kVertex}}, -1, 0, {1, -1, 0, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        IntShader shader;
        for (const SubShaderSpec& spec : c.subShaders)
            AddSubShader(shader, spec);
        // Has to come before PostLoad, which picks the sub-shaders using the limit.
        shader.SetMaximumLOD(c.limit);
        shader.PostLoad();
        EXPECT_EQ(shader.GetActiveSubShaderIndex(), c.active);
        for (int path = 0; path < 4; ++path)
            EXPECT_EQ(shader.GetRenderPathSubShader(path), c.slots[path]) << path;
        // None of these sub-shaders has a queue tag, so the default of 2000 applies in every row,
        // even when nothing is selected.
        EXPECT_EQ(shader.GetRenderQueue(), 2000);
    }
}

TEST(IntShader, QueueTextsAndOffsets)
{
    struct Case
    {
        const char* text;
        bool parses;
        int queue;
    };
    // The result is the named base plus the offset, with names matched in any case: "geometry-10"
    // is 2000 - 10 = 1990. The range check is on the sum, not the offset: 1000 - 2147484648 is
    // exactly INT_MIN and passes, although that offset alone does not fit an int, and one lower
    // fails.
    const Case cases[] = {
        {"Transparent+1", true, 3001},
        {"geometry-10", true, 1990},
        {"AlphaTest+50", true, 2500},
        {"Overlay", true, 4000},
        {"background", true, 1000},
        {"Geometry+", false, 7},
        {"Foo", false, 7},
        {"", false, 7},
        // Offsets the queue cannot hold fail instead of wrapping.
        {"Overlay+2147483647", false, 7},
        {"Background-2147484649", false, 7},
        {"Geometry+99999999999999999999", false, 7},
        {"Background-2147484648", true, INT_MIN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A value no valid row produces, so the failing rows also show that the output is left
        // untouched.
        int queue = 7;
        EXPECT_EQ(Lumaform::ParseQueueAndOffset(c.text, queue), c.parses);
        EXPECT_EQ(queue, c.queue);
    }
}

TEST(IntShader, TheActiveSubShadersQueueTagSetsTheQueue)
{
    struct Case
    {
        const char* tag;
        int queue;
        const char* error; // nullptr: none
    };
    // The last tag has a valid name, but 4000 + 2147483000 = 2147487000 is more than an int holds,
    // so it is reported just like an unknown name.
    const Case cases[] = {
        {"Transparent+1", 3001, nullptr},
        {"Foo", 2000, "Undefined Queue: 'Foo'"},
        {"Overlay+2147483000", 2000, "Undefined Queue: 'Overlay+2147483000'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        // Must exist before PostLoad, which writes the messages it collects.
        LogCapture log;
        IntShader shader;
        AddSubShader(shader, {100, kForward, c.tag});
        // A sub-shader's own queue wins over the shader's.
        AddSubShader(shader, {100, kForward, "Background+500"});
        shader.PostLoad();
        // Without an index the answer comes from the active sub-shader, here the first. A tag that
        // does not parse falls back to 2000, not to the second sub-shader's queue.
        EXPECT_EQ(shader.GetRenderQueue(), c.queue);
        EXPECT_EQ(shader.GetRenderQueue(0), c.queue);
        EXPECT_EQ(shader.GetRenderQueue(1), 1500);
        // A queue that does not parse leaves the sub-shader's queue unset.
        EXPECT_EQ(shader.GetSubShaders()[0]->m_Queue, c.error ? -1 : c.queue);
        const std::vector<CapturedLogEntry> entries = log.Entries();
        if (c.error)
        {
            // Once from the sub-shader's own analysis, once from the shader's queue.
            ASSERT_EQ(entries.size(), 2u);
            EXPECT_EQ(entries[0].message, c.error);
            EXPECT_EQ(entries[1].message, c.error);
        }
        else
            EXPECT_TRUE(entries.empty());
    }
}

TEST(IntShader, TagsDependenciesAndProperties)
{
    IntShader shader;
    const int ignoreProjector = GetShaderTagID("IGNOREPROJECTOR");
    const int renderType = GetShaderTagID("RenderType");
    AddSubShader(shader, {300, kForward});
    // Only this sub-shader gets tags, so the answers below show which of the two was consulted.
    SubShader* second = AddSubShader(shader, {100, kForward});
    second->m_Tags[ignoreProjector] = GetShaderTagID("true");
    second->m_Tags[renderType] = GetShaderTagID("Opaque");
    // Rules out the first sub-shader, whose level is 300, and makes the tagged second one active.
    shader.SetMaximumLOD(200);
    shader.PostLoad();
    EXPECT_TRUE(shader.GetIgnoreProjector());
    EXPECT_EQ(shader.GetTag(renderType, true), GetShaderTagID("Opaque"));
    EXPECT_EQ(shader.GetTag(renderType, false), GetShaderTagID("Opaque"));
    EXPECT_EQ(shader.GetTag(GetShaderTagID("Missing"), false), -1);
    // Now the first sub-shader fits and becomes active. It has no tags, so the second one's render
    // type and projector setting no longer count.
    shader.SetMaximumLOD(400);
    shader.PostLoad();
    EXPECT_EQ(shader.GetTag(renderType, true), -1);
    EXPECT_FALSE(shader.GetIgnoreProjector());

    shader.GetDependencies().push_back({"BaseShader", "Diffuse"});
    // A second entry under the same name: the lookup returns the first one added. Unlike queue
    // names, dependency names must match in case.
    shader.GetDependencies().push_back({"BaseShader", "Other"});
    EXPECT_STREQ(shader.GetDependency("BaseShader"), "Diffuse");
    EXPECT_EQ(shader.GetDependency("baseshader"), nullptr);

    // Passed on to the shader by SetProperties and not released here, unlike the copy from
    // MakeProperties, which the test releases itself.
    Lumaform::PropertySheet* defaults = new Lumaform::PropertySheet();
    defaults->SetFloat(InternName("_Glossiness"), 0.25F);
    shader.SetProperties(defaults);
    Lumaform::PropertySheet* copy = shader.MakeProperties();
    // The copy must be a separate object holding the same values, so changes to it cannot reach
    // the shader's defaults.
    EXPECT_NE(copy, defaults);
    EXPECT_EQ(copy->GetFloat(InternName("_Glossiness")), 0.25F);
    copy->Release(kMemShader);
}

TEST(IntShader, UnsupportedSubShadersAreRemovedInOrder)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    IntShader shader;
    SubShader* kept[2];
    SubShader* a = AddSubShader(shader, {100, kForward});
    kept[0] = AddSubShader(shader, {200, kForward});
    SubShader* c = AddSubShader(shader, {300, kForward});
    kept[1] = AddSubShader(shader, {400, kForward});
    // A pass whose program the device rejected and that is no shadow pass sinks its sub-shader.
    a->m_Passes[0]->m_State.m_HasUnsupportedProgram = true;
    c->m_Passes[0]->m_State.m_HasUnsupportedProgram = true;
    // Ties the cull mode to a named property, which LinkShader has to collect into the shader's
    // state block properties.
    kept[1]->m_Passes[0]->m_State.m_Raster.cullMode.name = InternName("_Cull");
    std::vector<PPtr<Shader> > dependencies;
    ShaderErrors errors;
    shader.LinkShader(dependencies, true, errors);
    // The first and third sub-shaders are gone, so a and c must not be used from here on. The
    // pointer checks show that the remaining two kept their order.
    ASSERT_EQ(shader.GetSubShaders().size(), 2u);
    EXPECT_EQ(shader.GetSubShaders()[0], kept[0]);
    EXPECT_EQ(shader.GetSubShaders()[1], kept[1]);
    EXPECT_EQ(kept[0]->m_ChannelMask, 1u << kShaderChannelVertex);
    ASSERT_EQ(shader.GetStateBlockProperties().size(), 1u);
    EXPECT_EQ(shader.GetStateBlockProperties()[0], InternName("_Cull").index);

    // All may go; the shader then runs sub-shader 0 of nothing and keeps queue 2000.
    for (SubShader* subShader : shader.GetSubShaders())
        subShader->m_Passes[0]->m_State.m_HasUnsupportedProgram = true;
    // Linking again prunes what is left, this time down to an empty list.
    shader.LinkShader(dependencies, true, errors);
    EXPECT_TRUE(shader.GetSubShaders().empty());
    shader.PostLoad();
    // Index 0 does not mean that a sub-shader exists; the list has to be checked before indexing
    // with it.
    EXPECT_EQ(shader.GetActiveSubShaderIndex(), 0);
    EXPECT_EQ(shader.GetRenderQueue(), 2000);
    // The device is a local object, so the global pointer must be cleared before it goes out of
    // scope.
    SetGfxDevice(nullptr);
}

namespace
{
struct PassSpec
{
    const char* name;
    const char* lightMode; // nullptr: no tag
    // Stored inverted in the pass, as m_HasUnsupportedProgram.
    bool supported;
};

// Unlike AddSubShader, this attaches the result to no shader, so the caller has to delete it.
SubShader* SubShaderOf(const std::vector<PassSpec>& specs)
{
    SubShader* subShader = QUARN_NEW(SubShader, kMemShader)();
    for (const PassSpec& spec : specs)
    {
        Lumaform::Pass* pass = QUARN_NEW(Lumaform::Pass, kMemShader)(Lumaform::Pass::kPassNormal);
        pass->m_Name = spec.name;
        if (spec.lightMode)
            pass->m_Tags[GetShaderTagID("LIGHTMODE")] = GetShaderTagID(spec.lightMode);
        pass->m_State.m_HasUnsupportedProgram = !spec.supported;
        subShader->m_Passes.push_back(pass);
        // Unsupported passes are counted too; IsSubShaderSupported is what lowers the number.
        ++subShader->m_ValidPassCount;
    }
    return subShader;
}

// Lists the passes in their stored order, so one string comparison shows both removals and moves.
// No passes give an empty string.
std::string Names(const SubShader& subShader)
{
    std::string names;
    for (const Lumaform::Pass* pass : subShader.m_Passes)
        names += (names.empty() ? "" : ",") + pass->m_Name;
    return names;
}
} // namespace

TEST(SubShader, SupportTestPrunesPassesTheDeviceCannotRun)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    g_LastParsedShaderName = "S";
    // The test switches hasFixedFunction in a global, so the whole struct is saved here and put
    // back at the end for later tests.
    const GraphicsCaps saved = gGraphicsCaps;
    struct Case
    {
        const char* what;
        bool fixedFunction;
        std::vector<PassSpec> passes;
        bool supported;
        const char* names;
        // Passes up to this count are usable; an unsupported shadow pass stays in the list behind
        // it.
        int validPasses;
        bool needsDefaultPass;
        const char* console;
    };
    // An unsupported shadow pass moves behind the valid ones, so C, A, K becomes A, K, C with a
    // count of 2. With fixed function, any other unsupported pass fails the sub-shader, except
    // VertexLMRGBM, which is dropped. Without it, such passes are removed with a message: the
    // sub-shader still fails if an ordinary pass or nothing remains, but survives on shadow passes
    // alone and then needs a default pass.
    const Case cases[] = {
        {"an unsupported shadow caster last stays behind", true,
         {{"A", nullptr, true}, {"C", "ShadowCaster", false}}, true, "A,C", 1, false, ""},
        {"an unsupported shadow caster first moves behind the valid passes", true,
         {{"C", "ShadowCaster", false}, {"A", nullptr, true}, {"K", "ShadowCollector", true}}, true, "A,K,C", 2,
         false, ""},
        {"an unsupported untyped pass sinks the sub-shader silently", true,
         {{"A", nullptr, false}, {"B", nullptr, true}}, false, "A,B", 2, false, ""},
        {"an unsupported VertexLMRGBM pass is dropped silently", true,
         {{"L", "VertexLMRGBM", false}, {"B", nullptr, true}}, true, "B", 1, false, ""},
        {"without fixed function: removed, then unsupported", false,
         {{"A", nullptr, false}, {"B", nullptr, true}}, false, "B", 1, false,
         "Unsupported: 'S' - Pass 'A' removed.\n|Unsupported: 'S' - Has unsupported passes\n"},
        {"without fixed function: only shadow passes left", false,
         {{"A", nullptr, false}, {"C", "ShadowCaster", true}}, true, "C", 1, true,
         "Unsupported: 'S' - Pass 'A' removed.\n"},
        {"without fixed function: nothing left", false, {{"A", "Vertex", false}}, false, "", 0, false,
         "Unsupported: 'S' - Pass 'A' removed.\n|Unsupported: 'S' - All passes removed\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gGraphicsCaps.hasFixedFunction = c.fixedFunction;
        LogCapture log;
        SubShader* subShader = SubShaderOf(c.passes);
        // Removes and reorders passes in place, so the checks below must come after it.
        EXPECT_EQ(subShader->IsSubShaderSupported(nullptr), c.supported);
        EXPECT_EQ(Names(*subShader), c.names);
        EXPECT_EQ(subShader->m_ValidPassCount, c.validPasses);
        EXPECT_EQ(subShader->m_NeedsDefaultPass, c.needsDefaultPass);
        std::string console;
        // Joins the remaining messages with '|', so one comparison covers their text, number and
        // order.
        for (const CapturedConsoleWrite& write : log.ConsoleWrites())
        {
            // The passes' own "shader state not supported" lines aside.
            if (write.type == LogType_Debug && write.text != "WARNING: Shader " &&
                write.text.find("shader state not supported") == std::string::npos)
                console += (console.empty() ? "" : "|") + write.text;
        }
        EXPECT_EQ(console, c.console);
        // Shadow passes behind the valid count are not found.
        if (std::string(c.names) == "A,C")
        {
            // The shadow caster sits at index 1 but only 1 pass is valid, so the search ends
            // before reaching it.
            EXPECT_EQ(Lumaform::FindLightModePass(*subShader, Lumaform::kPassShadowCaster), -1);
        }
        QUARN_DELETE(subShader, kMemShader);
    }
    // The checks above do not return early, so this is reached even when a row fails.
    gGraphicsCaps = saved;
    SetGfxDevice(nullptr);
}

TEST(SubShader, PostLoadDerivesRenderPathsShadowPassesAndShadowCasting)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> lightModes; // "-" for no tag
        const char* forceNoShadows;          // nullptr: no tag
        // Bit n is render path n, so 5 is 1 + 4, vertex-lit and forward.
        int mask;
        bool forwardAdd;
        // The index of the shadow caster in the pass list, or -1 when there is none.
        int caster;
        bool casts;
    };
    // A pass without a tag serves both vertex-lit and forward, but an "Always" pass adds no path
    // of its own. Tag text matches in any case, so "shadowcaster" is found at index 2. Casting is
    // on unless the tag says true; it does not depend on having a caster pass, as the first row
    // shows.
    const Case cases[] = {
        {"untyped passes serve vertex-lit and forward", {"-", "-"}, nullptr, 5, false, -1, true},
        {"a Vertex pass beside an Always pass", {"Vertex", "Always"}, nullptr, 1, false, -1, true},
        {"forward passes and a caster", {"ForwardBase", "ForwardAdd", "shadowcaster"}, "False", 4, true, 2, true},
        {"no shadow casting, in any case", {"PrepassBase"}, "True", 8, false, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<PassSpec> specs;
        // The text is compared through std::string, since comparing the two char pointers would
        // only compare addresses.
        for (const char* mode : c.lightModes)
            specs.push_back({"P", std::string(mode) == "-" ? nullptr : mode, true});
        SubShader* subShader = SubShaderOf(specs);
        if (c.forceNoShadows)
            subShader->m_Tags[GetShaderTagID("ForceNoShadowCasting")] = GetShaderTagID(c.forceNoShadows);
        subShader->PostLoad();
        EXPECT_EQ(subShader->m_RenderPathMask, c.mask);
        EXPECT_EQ(subShader->m_HasForwardAddPass, c.forwardAdd);
        EXPECT_EQ(subShader->m_ShadowCasterPass, c.caster);
        EXPECT_EQ(subShader->m_CastsShadows, c.casts);

        // A copy shares the passes; destroying it leaves the original's alive.
        SubShader* copy = SubShader::CreateFromSubShader(*subShader);
        // Compares the stored pointers, so both lists must hold the very same pass objects, not
        // equal copies.
        EXPECT_EQ(copy->m_Passes, subShader->m_Passes);
        EXPECT_EQ(copy->m_ValidPassCount, int(c.lightModes.size()));
        EXPECT_EQ(copy->m_Queue, -1);
        // One reference for each sub-shader. Deleting the copy must drop it back to 1, so the
        // original's passes can still be read.
        EXPECT_EQ(subShader->m_Passes[0]->m_RefCount, 2);
        QUARN_DELETE(copy, kMemShader);
        EXPECT_EQ(subShader->m_Passes[0]->m_RefCount, 1);
        QUARN_DELETE(subShader, kMemShader);
    }
}
