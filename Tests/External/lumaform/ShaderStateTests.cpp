/*
 * Exercises the path from a pass's text to what the device receives at a draw. StateOf parses the
 * commands into a ShaderState, which builds device objects for key 0 at once; BuildDeviceStates
 * adds entries for other keys from a sheet's values. ApplyShaderState then picks an entry and
 * sends blend, stencil, fog, fixed-function values and programs to the device. StateDevice keeps
 * what arrives so the tests can compare it. Property lists and names collected by StateOf live in
 * the fixture and add up over a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <climits>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "External/lumaform/Library/Program.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderLanguage.h"
#include "External/lumaform/Library/ShaderState.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Tests/Support/RecordingGfxDevice.h"

using Lumaform::ShaderState;

namespace
{
// Remembers the blend object each draw was given.
class StateDevice : public RecordingGfxDevice
{
public:
    void ApplyBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        lastBlend = state;
        lastAlphaRef = alphaRef;
    }
    // Flattens the arguments into 17 floats: ambient at 0, diffuse at 4, specular at 8, emissive
    // at 12 and shininess at 16. Copying them lets a test look after the state that supplied them
    // is gone.
    void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                     float shininess) override
    {
        material.clear();
        for (const float* v : {ambient, diffuse, specular, emissive})
            material.insert(material.end(), v, v + 4);
        material.push_back(shininess);
    }
    void SetColor(const float* value) override { color.assign(value, value + 4); }
    void SetStencilState(const DeviceStencilState*, int ref) override { stencilRef = ref; }
    void SetShadersThreadable(const ChannelAssigns* channels, GpuProgram** programs,
                              const GpuProgramParameters** params, const unsigned char* const* buffers) override
    {
        // The base class still does its own recording; this override only adds copies of the
        // arguments.
        RecordingGfxDevice::SetShadersThreadable(channels, programs, params, buffers);
        shaderChannels = channels;
        for (int kind = 0; kind < kShaderTypeCount; ++kind)
        {
            shaderPrograms[kind] = programs[kind];
            shaderParams[kind] = params[kind];
            // Cleared on each draw, so a kind without a buffer ends up empty instead of showing
            // the bytes of an earlier draw.
            shaderValues[kind].clear();
            // A buffer comes with a parameter table for its kind, which supplies the number of
            // bytes to copy. The bytes are copied because the block may live only for the length
            // of the call.
            if (buffers[kind])
                shaderValues[kind].assign(buffers[kind], buffers[kind] + params[kind]->GetValuesSize());
        }
    }

    const DeviceBlendState* lastBlend = nullptr;
    // Starts at a value no test expects, as does stencilRef, so a call that did not arrive is
    // noticed.
    float lastAlphaRef = -1;
    std::vector<float> material, color;
    int stencilRef = -1;
    const ChannelAssigns* shaderChannels = nullptr;
    GpuProgram* shaderPrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* shaderParams[kShaderTypeCount] = {};
    std::vector<unsigned char> shaderValues[kShaderTypeCount];
};

class ShaderStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device must be in place before the library starts, and it is removed after the
        // library's clean-up.
        SetGfxDevice(&device);
        Lumaform::InitLumaform();
    }
    void TearDown() override
    {
        Lumaform::CleanupLumaform();
        SetGfxDevice(nullptr);
    }

    // The state of a one-pass shader whose pass holds `commands`.
    std::unique_ptr<ShaderState> StateOf(const std::string& commands)
    {
        const std::string text = "Shader \"t\" { SubShader { Pass { " + commands + " } } }";
        ShaderErrors errors;
        Lumaform::ParserShader* tree = PreParseShader(text.data(), text.size(), kGfxRendererNull, errors);
        // A parse failure is reported with the commands at fault, yet an empty state is still
        // returned so that callers can dereference the result.
        EXPECT_NE(tree, nullptr) << commands;
        std::unique_ptr<ShaderState> state = std::make_unique<ShaderState>();
        if (tree)
        {
            // The text above holds exactly one subshader with one plain Pass, which is what the
            // two indices and the cast depend on.
            const auto& pass = static_cast<const Lumaform::ParserPass&>(*tree->m_SubShaders.at(0)->m_Passes.at(0));
            // Fills the state and builds its key 0 entry. It also notes the properties the pass
            // reads in the fixture's list and name set.
            state->FromParsedShaderState(pass.m_State, properties, names);
        }
        // The tree goes before the state is used, so the state must not keep pointers into it.
        DestroyParserShader(tree);
        return state;
    }

    StateDevice device;
    dynamic_array<int> properties;
    PropertyNamesSet names;
};

// Expected stencil settings. A face the commands leave alone keeps 8, 0, 0, 0; "Pass Replace"
// changes the second number of a face to 2.
struct Stencil
{
    bool enabled;
    int front[4]; // comparison, pass, fail, depth-fail
    int back[4];
};

const Stencil kStencilOff = {false, {8, 0, 0, 0}, {8, 0, 0, 0}};
const Stencil kStencilFront = {true, {8, 2, 0, 0}, {8, 0, 0, 0}};
const Stencil kStencilBack = {true, {8, 0, 0, 0}, {8, 2, 0, 0}};
const Stencil kStencilBoth = {true, {8, 2, 0, 0}, {8, 2, 0, 0}};
} // namespace

TEST_F(ShaderStateTest, CommandsGiveTheKeyZeroDeviceStates)
{
    struct Case
    {
        const char* commands;
        // In the order read back below: colour source and destination, alpha source and
        // destination, colour and alpha operation, colour write mask, alpha test, alpha to mask.
        int blend[9];
        int cull;
        int bias;
        float slope;
        Stencil stencil;
        // Read mask, then write mask.
        int masks[2];
    };
    // A single factor pair also serves alpha, so SrcAlpha OneMinusSrcAlpha gives 5, 10 twice, and
    // one BlendOp sets both operations. In "Offset 2, -0.5" the first number is the slope, kept as
    // a float, and the second the bias, truncated to 0. A write mask keeps its low eight bits: 260
    // - 256 = 4.
    const Case cases[] = {
        {"Blend SrcAlpha OneMinusSrcAlpha", {5, 10, 5, 10, 0, 0, 15, 0, 0}, 2, 0, 0, kStencilOff, {255, 255}},
        {"Blend One One, Zero One BlendOp Sub ColorMask RB AlphaTest Greater 0.5 AlphaToMask On",
         {1, 1, 0, 1, 1, 1, 10, 5, 1}, 2, 0, 0, kStencilOff, {255, 255}},
        {"Offset -1, -1", {1, 0, 1, 0, 0, 0, 15, 0, 0}, 2, -1, -1.0F, kStencilOff, {255, 255}},
        {"Offset 2, -0.5", {1, 0, 1, 0, 0, 0, 15, 0, 0}, 2, 0, 2.0F, kStencilOff, {255, 255}},
        // The both-faces set serves the faces that are drawn.
        {"Cull Back Stencil { Comp Always Pass Replace }", {1, 0, 1, 0, 0, 0, 15, 0, 0}, 2, 0, 0, kStencilFront,
         {255, 255}},
        {"Cull Off Stencil { Comp Always Pass Replace }", {1, 0, 1, 0, 0, 0, 15, 0, 0}, 0, 0, 0, kStencilBoth,
         {255, 255}},
        {"Cull Front Stencil { Comp Always Pass Replace }", {1, 0, 1, 0, 0, 0, 15, 0, 0}, 1, 0, 0, kStencilBack,
         {255, 255}},
        {"Stencil { ReadMask 3 WriteMask 260 }", {1, 0, 1, 0, 0, 0, 15, 0, 0}, 2, 0, 0, kStencilOff, {3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.commands);
        const std::unique_ptr<ShaderState> state = StateOf(c.commands);
        // Loading builds key 0 and nothing else. The check also guards the index on the next line.
        ASSERT_EQ(state->m_DeviceStates.size(), 1u);
        const ShaderState::DeviceStates& entry = state->m_DeviceStates[0];
        EXPECT_EQ(entry.key, 0u);
        // The device object carries the description it was made from, so the converted values can
        // be read back without drawing.
        const GfxBlendState& blend = entry.blend->sourceState;
        const int got[9] = {blend.srcBlend,     blend.dstBlend,  blend.srcBlendAlpha, blend.dstBlendAlpha,
                            blend.blendOp,      blend.blendOpAlpha, blend.renderTargetWriteMask, blend.alphaTest,
                            blend.alphaToMask};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(got[i], c.blend[i]) << i;
        EXPECT_EQ(entry.raster->sourceState.cullMode, c.cull);
        EXPECT_EQ(entry.raster->sourceState.depthBias, c.bias);
        EXPECT_EQ(entry.raster->sourceState.slopeScaledDepthBias, c.slope);
        const GfxStencilState& stencil = entry.stencil->sourceState;
        // Masks alone do not enable the stencil: the last row sets both masks but no operation,
        // and expects it to be off with the masks still stored.
        EXPECT_EQ(stencil.stencilEnable, c.stencil.enabled);
        const int front[4] = {stencil.stencilFuncFront, stencil.stencilPassOpFront, stencil.stencilFailOpFront,
                              stencil.stencilZFailOpFront};
        const int back[4] = {stencil.stencilFuncBack, stencil.stencilPassOpBack, stencil.stencilFailOpBack,
                             stencil.stencilZFailOpBack};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(front[i], c.stencil.front[i]) << i;
            EXPECT_EQ(back[i], c.stencil.back[i]) << i;
        }
        EXPECT_EQ(stencil.readMask, c.masks[0]);
        EXPECT_EQ(stencil.writeMask, c.masks[1]);
    }
}

TEST_F(ShaderStateTest, PropertyValuesAreTruncatedAndClampedBeforeConversion)
{
    // Names in brackets are read from a property sheet at conversion time, so the text fixes the
    // commands and the sheet supplies the numbers.
    const std::unique_ptr<ShaderState> state = StateOf("Blend [_Src] [_Dst] Offset [_Factor], [_Units] Cull [_Cull]");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float value;
        int factor;
        int bias;
        int cull;
    };
    // 12.7 is cut to 12: the bias takes it whole, the blend factor stops at 10 and the cull mode
    // at 2. -3 stays a bias of -3 but gives 0 for the other two. Values too large for an int end
    // at INT_MAX or INT_MIN, and a NaN counts as INT_MIN, so it gives factor 0 and cull mode 0.
    const Case cases[] = {
        {12.7F, 10, 12, 2}, {-3, 0, -3, 0}, {4.9F, 4, 4, 2}, {-0.5F, 0, 0, 0},
        {1e20F, 10, INT_MAX, 2}, {-1e20F, 0, INT_MIN, 0}, {nan, 0, INT_MIN, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        Lumaform::PropertySheet* sheet = new Lumaform::PropertySheet();
        // One value goes to all five names, so each row covers the three different ranges at once.
        for (const char* name : {"_Src", "_Dst", "_Factor", "_Units", "_Cull"})
            sheet->SetFloat(InternName(name), c.value);
        GfxBlendState blend;
        // The conversions are called directly with the sheet, so no key or cached entry can hide a
        // wrong number.
        state->m_Blend.ToGfxBlendState(sheet, blend);
        EXPECT_EQ(blend.srcBlend, c.factor);
        EXPECT_EQ(blend.dstBlend, c.factor);
        GfxRasterState raster;
        state->m_Raster.ToGfxRasterState(sheet, raster);
        EXPECT_EQ(raster.depthBias, c.bias);
        EXPECT_EQ(raster.cullMode, c.cull);
        sheet->Release();
    }
}

TEST_F(ShaderStateTest, OneDeviceObjectPerKeyAndUnbuiltKeysUseKeyZero)
{
    const std::unique_ptr<ShaderState> state = StateOf("Blend [_Src] [_Dst] Color [_Tint]");
    // Holds One for both factors, which sets it apart from the Zero Zero that a missing property
    // gives.
    Lumaform::PropertySheet* additive = new Lumaform::PropertySheet();
    additive->SetFloat(InternName("_Src"), 1);
    additive->SetFloat(InternName("_Dst"), 1);
    state->BuildDeviceStates(7, additive);
    // The null sheet makes a rebuild visible: it would read 0 for "_Dst" and the destination
    // factor below would no longer be 1.
    state->BuildDeviceStates(7, nullptr); // already there: not rebuilt
    ASSERT_EQ(state->m_DeviceStates.size(), 2u);
    EXPECT_EQ(state->FindDeviceStates(7)->blend->sourceState.dstBlend, 1);
    // Missing properties read 0: key 0 blends Zero Zero.
    EXPECT_EQ(state->FindDeviceStates(0)->blend->sourceState.srcBlend, 0);

    // Another state with the same values shares the device's object.
    const std::unique_ptr<ShaderState> other = StateOf("Blend One One");
    EXPECT_EQ(other->m_DeviceStates[0].blend, state->FindDeviceStates(7)->blend);

    // Key 7 was built, so the draw uses its own object.
    state->ApplyShaderState(7, additive, nullptr);
    EXPECT_EQ(device.lastBlend, state->FindDeviceStates(7)->blend);
    // Key 9 was not built. The draw falls back to key 0 and adds no entry, even though the sheet
    // holds the values of key 7.
    state->ApplyShaderState(9, additive, nullptr);
    EXPECT_EQ(device.lastBlend, state->FindDeviceStates(0)->blend);
    EXPECT_EQ(state->m_DeviceStates.size(), 2u);
    additive->Release();

    // The fixed-function values a pass reads are noted once each.
    ASSERT_EQ(properties.size(), 1u);
    // "_Tint" is the one name on the list; the blend factors are read when device objects are
    // built and do not belong here. Its four floats make the value size 16 bytes.
    EXPECT_EQ(properties[0], InternName("_Tint").index);
    EXPECT_EQ(names.valueSize, 16);
}

TEST_F(ShaderStateTest, StateAffectingPropertiesAndOutsideDependence)
{
    struct Case
    {
        // The pass reads "_Src" and "_Dst", and "_Src" is declared in both cases. Declaring "_Dst"
        // covers everything the pass reads; declaring "_Other" leaves "_Dst" to come from outside
        // the shader.
        const char* declare; // the shader's own float
        bool outside;
    };
    for (const Case& c : {Case{"_Dst", false}, Case{"_Other", true}})
    {
        SCOPED_TRACE(c.declare);
        const std::unique_ptr<ShaderState> state = StateOf("Blend [_Src] [_Dst]");
        Lumaform::PropertySheet* defaults = new Lumaform::PropertySheet();
        defaults->SetFloat(InternName("_Src"), 5);
        defaults->SetFloat(InternName(c.declare), 10);
        dynamic_array<int> shaderList;
        // The shader-wide list already holds "_Src", so the call must add "_Dst" alone and not a
        // second "_Src".
        shaderList.push_back(InternName("_Src").index);
        state->FindPropsAffectingStateBlocks(defaults, shaderList);
        ASSERT_EQ(state->m_PropsAffectingDeviceStates.size(), 2u);
        EXPECT_EQ(state->m_PropsAffectingDeviceStates[0], InternName("_Src").index);
        EXPECT_EQ(state->m_PropsAffectingDeviceStates[1], InternName("_Dst").index);
        // A property the defaults lack may be set elsewhere, such as in the globals, so entries
        // built ahead from the shader's own values are not enough.
        EXPECT_EQ(state->m_DependsOnOutsideProperties, c.outside);
        ASSERT_EQ(shaderList.size(), 2u);
        EXPECT_EQ(shaderList[1], InternName("_Dst").index);

        // A state that reads outside properties builds the entry its values hash to when drawn.
        state->ApplyShaderState(0, defaults, nullptr);
        // With outside properties the draw adds an entry for the values it finds, next to key 0,
        // although the caller passed key 0. Otherwise the one entry is used as it is.
        EXPECT_EQ(state->m_DeviceStates.size(), c.outside ? 2u : 1u);
        defaults->Release();
    }
}

TEST_F(ShaderStateTest, FogFollowsTheGlobalModeOnlyWhenThePassAsksForIt)
{
    struct Case
    {
        const char* commands;
        int globalMode;
        int deviceMode;
    };
    const Case cases[] = {
        {"", 1, 1},                       // no Fog block: the global mode
        {"Fog { Mode Off }", 1, 0},       // off whatever the global mode
        {"Fog { Mode Exp2 Density 0.5 }", 0, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.commands);
        // Set before the draw, which is when the pass's fog and the global mode are combined.
        Lumaform::g_GlobalFogMode = c.globalMode;
        const std::unique_ptr<ShaderState> state = StateOf(c.commands);
        state->ApplyShaderState(0, nullptr, nullptr);
        EXPECT_EQ(device.GetFogParams().mode, c.deviceMode);
    }
    // The mode is a global that the fixture does not reset, so it is put back here for the tests
    // that follow.
    Lumaform::g_GlobalFogMode = 0;
}

// Constant colour, material and reference values are resolved once at set-up; drawing must hand
// the device exactly what resolving the same values from properties gives.
TEST_F(ShaderStateTest, ConstantFixedValuesMatchTheSameValuesFromProperties)
{
    // Literals only, so the draw has no need of the sheet it is given.
    const char* constant = "Lighting On Color (0.25, 0.5, 0.75, 1) "
                           "Material { Diffuse (1, 0.5, 0, 1) Ambient (0.1, 0.2, 0.3, 0.4) "
                           "Specular (0.9, 0.8, 0.7, 0.6) Emission (0, 0, 0.5, 1) Shininess 0.3 } "
                           "AlphaTest Greater 0.4 Stencil { Ref 3 }";
    // Gives the same values through properties. Ambient mixes three literals with a single
    // property, so one variable component is enough to keep that colour from being resolved at
    // set-up.
    const char* fromProperties = "Lighting On Color [_C] "
                                 "Material { Diffuse [_D] Ambient (0.1, [_G], 0.3, 0.4) "
                                 "Specular [_S] Emission [_E] Shininess [_Sh] } "
                                 "AlphaTest Greater [_A] Stencil { Ref [_R] }";
    Lumaform::PropertySheet* sheet = new Lumaform::PropertySheet();
    sheet->SetVector(InternName("_C"), 0.25F, 0.5F, 0.75F, 1);
    sheet->SetVector(InternName("_D"), 1, 0.5F, 0, 1);
    sheet->SetFloat(InternName("_G"), 0.2F);
    sheet->SetVector(InternName("_S"), 0.9F, 0.8F, 0.7F, 0.6F);
    sheet->SetVector(InternName("_E"), 0, 0, 0.5F, 1);
    sheet->SetFloat(InternName("_Sh"), 0.3F);
    sheet->SetFloat(InternName("_A"), 0.4F);
    sheet->SetFloat(InternName("_R"), 3);

    // The temporary state is destroyed at the end of this statement, so the comparison uses the
    // copies the device took.
    StateOf(constant)->ApplyShaderState(0, sheet, nullptr);
    const std::vector<float> material = device.material, color = device.color;
    const float alphaRef = device.lastAlphaRef;
    const int stencilRef = device.stencilRef;
    // Four colours of four floats plus the shininess. The check comes first because fixed
    // positions are read below.
    ASSERT_EQ(material.size(), 17u);
    EXPECT_EQ(material[4], 1.0F);     // diffuse red
    EXPECT_EQ(material[16], 0.3F);    // shininess
    EXPECT_EQ(color, (std::vector<float>{0.25F, 0.5F, 0.75F, 1}));
    EXPECT_EQ(alphaRef, 0.4F);
    EXPECT_EQ(stencilRef, 3);

    // Emptied so that values left from the first draw cannot satisfy the comparisons if the second
    // draw sends nothing.
    device.material.clear();
    device.color.clear();
    StateOf(fromProperties)->ApplyShaderState(0, sheet, nullptr);
    // Compares exactly, without a tolerance: both routes must deliver the same floats.
    EXPECT_EQ(device.material, material);
    EXPECT_EQ(device.color, color);
    EXPECT_EQ(device.lastAlphaRef, alphaRef);
    EXPECT_EQ(device.stencilRef, stencilRef);
    sheet->Release();
}

// A pass with just a vertex and a fragment program goes to the device a shorter way than other
// program sets; every set must reach it with its variants, their tables and the values those
// tables prepare, at the slots of their kinds.
TEST_F(ShaderStateTest, ProgramsReachTheDeviceWithTheValuesTheirTablesPrepare)
{
    Lumaform::PropertySheet* sheet = new Lumaform::PropertySheet();
    struct Case
    {
        std::vector<int> kinds;
        int extraValues; // past 256 the values outgrow the block kept on the stack
    };
    // The vertex and fragment pair takes the shorter way, and the sets with one or three programs
    // take the general one. The last row repeats the pair with 300 more vectors per kind to reach
    // the larger value block.
    const Case cases[] = {
        {{kShaderVertex, kShaderFragment}, 0},
        {{kShaderFragment}, 0},
        {{kShaderVertex}, 0},
        {{kShaderVertex, kShaderFragment, kShaderGeometry}, 0},
        {{kShaderVertex, kShaderFragment}, 300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.kinds) + " extra " + std::to_string(c.extraValues));
        ShaderState state;
        for (int kind : c.kinds)
        {
            Lumaform::ParserProgram parsed;
            Lumaform::ParserSubProgram* sub = new Lumaform::ParserSubProgram();
            sub->m_Source = "!!GLES";
            // A different number of values per kind, each its own, so a value at the wrong slot
            // or offset shows.
            for (int i = 0; i <= kind + c.extraValues; ++i)
            {
                // The name carries both kind and index, so no two programs read the same property.
                const std::string name = "_Value" + std::to_string(kind) + "_" + std::to_string(i);
                sub->AddVectorParam(kShaderParamFloat, i, 4, name);
                // The first two components repeat the kind and the index, so a misplaced value
                // also tells where it belongs.
                sheet->SetVector(InternName(name.c_str()), float(kind), float(i), 0.5F, 2);
            }
            parsed.m_SubPrograms.push_back(sub);
            ShaderErrors errors;
            Lumaform::Program* program =
                Lumaform::Program::CreateFromParsedProgram(parsed, ShaderType(kind), -1, errors, names);
            state.SetProgram(ShaderType(kind), program, nullptr);
            // Gives back the reference from creation. The state keeps its own, which is why its
            // program can still be used below.
            program->Release();
            ASSERT_NE(state.m_Programs[kind], nullptr);
        }
        const ChannelAssigns* channels = state.ApplyShaderState(0, sheet, nullptr);

        for (int kind = 0; kind < kShaderTypeCount; ++kind)
        {
            SCOPED_TRACE(kind);
            if (!state.m_Programs[kind])
            {
                // Kinds without a program must be passed as null with no values, so nothing from
                // the previous case stays in their slots.
                EXPECT_EQ(device.shaderPrograms[kind], nullptr);
                EXPECT_EQ(device.shaderParams[kind], nullptr);
                EXPECT_TRUE(device.shaderValues[kind].empty());
                continue;
            }
            ShaderSnippetResult result;
            // Selects the variant again with the global keywords, as the draw has to, to get the
            // objects the device should have received.
            Lumaform::SubProgram* sub = state.m_Programs[kind]->GetMatchingSubProgram(nullptr, g_ShaderKeywords, result);
            // The state sets no fog and the global mode is off, so the table for disabled fog
            // applies.
            const GpuProgramParameters& params = sub->GetParams(kFogDisabled);
            EXPECT_EQ(device.shaderPrograms[kind], sub->GetGpuProgram());
            EXPECT_EQ(device.shaderParams[kind], &params);
            std::vector<unsigned char> expected(size_t(params.GetValuesSize()));
            // Prepares the values directly from the table and the same sheet, giving the bytes the
            // draw must have produced.
            params.PrepareValues(sheet, expected.data(), expected.data(), nullptr, nullptr);
            // Each parameter is a vector of 16 bytes and a kind has kind + 1 + extraValues of
            // them; kind 1 with 300 extra gives 302 * 16 = 4832. This also shows that the table is
            // not empty, which would make the next comparison pass trivially.
            EXPECT_EQ(expected.size(), size_t(kind + 1 + c.extraValues) * 16);
            EXPECT_EQ(device.shaderValues[kind], expected);
            if (kind == kShaderVertex)
            {
                // The channels returned by the draw are those of the vertex variant, so without a
                // vertex program the result is null.
                EXPECT_EQ(channels, &sub->GetChannels());
            }
        }
        if (!state.m_Programs[kShaderVertex])
        {
            EXPECT_EQ(channels, nullptr);
        }
    }
    sheet->Release();
}

// The GLES devices (and renderer 0) keep one parameter table per fog mode and get the table of the
// fog just set; every other renderer gets table 0. Both program paths choose the table.
TEST_F(ShaderStateTest, PerFogModeTablesOnlyForTheRenderersThatKeepThem)
{
    struct Case
    {
        int renderer;
        // Whether the renderer gets the table of the current fog mode; if not, it gets table 0.
        bool perFogMode;
    };
    const Case cases[] = {
        {0, true},
        {kGfxRendererNull, false},
        {kGfxRendererOpenGLES20, true},
        {9, false},
        {kGfxRendererOpenGLES20Mobile, true},
        {kGfxRendererOpenGLES30, true},
        {12, false},
        {kGfxRendererMetal, false},
    };
    const int fogMode = 3; // Exp2
    // The pair and the lone vertex program cover the two ways programs take to the device.
    for (const std::vector<int>& kinds : {std::vector<int>{kShaderVertex, kShaderFragment}, std::vector<int>{kShaderVertex}})
    {
        // Programs are made on the null renderer, which keeps every variant.
        device.SetRenderer(kGfxRendererNull);
        // The pass sets its own fog, so the mode is Exp2 whatever the global mode is.
        const std::unique_ptr<ShaderState> state = StateOf("Fog { Mode Exp2 Density 0.5 }");
        for (int kind : kinds)
        {
            Lumaform::ParserProgram parsed;
            Lumaform::ParserSubProgram* sub = new Lumaform::ParserSubProgram();
            sub->m_Source = "!!GLES";
            parsed.m_SubPrograms.push_back(sub);
            ShaderErrors errors;
            Lumaform::Program* program =
                Lumaform::Program::CreateFromParsedProgram(parsed, ShaderType(kind), -1, errors, names);
            // The rest of the test reads variant 0, so there must be exactly one.
            ASSERT_EQ(program->GetSubProgramCount(), 1);
            // Turned on for the variant itself, which leaves the renderer as the one thing that
            // decides between the tables.
            program->GetSubProgram(0)->SetPerFogModeParamsEnabled(true);
            state->SetProgram(ShaderType(kind), program, nullptr);
            program->Release();
            ASSERT_NE(state->m_Programs[kind], nullptr);
        }
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::PrintToString(kinds) + " renderer " + std::to_string(c.renderer));
            // Changed after the programs were made and between draws of one state, so the table
            // has to be chosen at each draw and not remembered from creation.
            device.SetRenderer(GfxDeviceRenderer(c.renderer));
            state->ApplyShaderState(0, nullptr, nullptr);
            // Confirms that the fog was set; without it the table expected below would be the
            // wrong one for every row that keeps one per mode.
            ASSERT_EQ(device.GetFogParams().mode, fogMode);
            for (int kind : kinds)
            {
                const Lumaform::SubProgram* sub = state->m_Programs[kind]->GetSubProgram(0);
                // Compares addresses, since the tables may hold equal contents: table 3 for
                // renderers that keep one per fog mode, table 0 for the rest.
                EXPECT_EQ(device.shaderParams[kind], &sub->GetParams(FogMode(c.perFogMode ? fogMode : 0))) << kind;
            }
        }
    }
    // Puts back the renderer the programs were made on before TearDown runs the library's
    // clean-up.
    device.SetRenderer(kGfxRendererNull);
}
