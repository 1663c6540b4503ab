/*
 * Checks how a program's text is matched to a renderer by its prefix, what is reported for texts
 * that match nothing, and how GpuProgramParameters sizes, sorts and finds its entries. The program
 * tests register a fake maker for GLSL and Metal and install a recording device whose renderer
 * they choose, since both the makers and the current device are global state. The parameter tests
 * need no device: they add parameters, call MakeReady where the name index matters, and then look
 * names up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

namespace
{
// Keeps the text it was made from, so a test can see exactly what the dispatch handed to the
// maker.
struct FakeGlslProgram : GpuProgram
{
    explicit FakeGlslProgram(const std::string& text) : text(text) {}
    void ApplyGpuProgram(const GpuProgramParameters&, const unsigned char*) override {}
    std::string text;
};

// Serves as both the GLSL and the Metal maker. The program it returns is owned by the caller, and
// the test gives it back through DestroyGpuProgram.
GpuProgram* CreateFakeGlslProgram(const std::string& text, CreateGpuProgramOutput&)
{
    return new FakeGlslProgram(text);
}

// Collects the messages and checks on the way that each is an error, not a warning, and carries no
// line number (-1). An output without an error list gives an empty vector, so this doesn't tell a
// missing list from an empty one.
std::vector<std::string> ErrorTexts(const CreateGpuProgramOutput& output)
{
    std::vector<std::string> texts;
    if (output.GetShaderErrors())
    {
        for (const ShaderErrors::ShaderError& error : *output.GetShaderErrors())
        {
            texts.push_back(error.message);
            EXPECT_EQ(error.line, -1);
            EXPECT_FALSE(error.warning);
        }
    }
    return texts;
}

// The order matters: the masks in the test's table are indexed by position here, so inserting or
// moving a renderer means rewriting them.
const GfxDeviceRenderer kRenderers[] = {kGfxRendererNull, kGfxRendererOpenGLES20, kGfxRendererOpenGLES20Mobile,
                                        kGfxRendererOpenGLES30, kGfxRendererMetal};

// Which of kRenderers' ids make a program from the text and which accept it, as bit masks in
// kRenderers' order (bit 0 = renderer 4).
struct ProgramTextCase
{
    std::string text;
    unsigned creates;
    unsigned usable;
};
} // namespace

// Tries every text on every renderer and compares both creation and the usability check with the
// masks. The two differ: the null renderer accepts every text in the table but makes a program
// from none.
TEST(GpuProgram, EveryPrefixOnEveryRenderer)
{
    // Bits 1 and 2 are the two GLES 2.0 renderers, bit 3 is GLES 3.0 and bit 4 is Metal. "!!GLES"
    // is also the start of "!!GLES3", yet the GLES3 text must make nothing on bits 1 and 2, so the
    // longer prefix has to be told apart. "!!error" and "xyz" make nothing but count as usable
    // everywhere, 0x1F being all five bits.
    std::vector<ProgramTextCase> cases = {
        {"!!GLES3\nvoid main(){}", 1u << 3, 1u << 0 | 1u << 3},
        {"!!GLES\nvoid main(){}", 1u << 1 | 1u << 2, 1u << 0 | 1u << 1 | 1u << 2},
        {"metal_vs kernel", 1u << 4, 1u << 0 | 1u << 4},
        {"metal_fs kernel", 1u << 4, 1u << 0 | 1u << 4},
        {"!!ATIfs1.0 x", 0, 1u << 0},
        {"!!error", 0, 0x1F},
        {"xyz", 0, 0x1F},
    };
    // These prefixes are recognized but belong to none of the listed renderers' makers: they make
    // nothing, leave no error in the output and are usable on the null renderer alone.
    for (const char* other : {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0", "!!GLSL", "vs_1_1",
                              "vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0", "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11",
                              "vs_4_0", "vs_5_0", "ps_dx11", "ps_4_0", "ps_5_0", "gs_4_0", "gs_5_0", "hs_5_0", "ds_5_0",
                              "vs_360", "ps_360", "sce_vp_rsx", "sce_fp_rsx", "agal_vs", "agal_ps", "sce_vp_psp2",
                              "sce_fp_psp2", "sce_vs", "sce_ps", "sce_hs", "sce_ds", "sce_gs"})
        cases.push_back({std::string(other) + " body", 0, 1u << 0});

    SetGlslGpuProgramCreator(&CreateFakeGlslProgram);
    SetMetalGpuProgramCreator(&CreateFakeGlslProgram);
    for (size_t r = 0; r < std::size(kRenderers); ++r)
    {
        RecordingGfxDevice device;
        device.SetRenderer(kRenderers[r]);
        SetGfxDevice(&device);
        for (const ProgramTextCase& c : cases)
        {
            SCOPED_TRACE(c.text + " on renderer " + std::to_string(kRenderers[r]));
            LogCapture log;
            CreateGpuProgramOutput output;
            GpuProgram* program = device.CreateGpuProgram(c.text, output);
            EXPECT_EQ(program != nullptr, ((c.creates >> r) & 1) != 0);
            if (program)
            {
                // The GLSL maker gets the text after the prefix, the Metal maker the whole text.
                const bool metal = c.text.compare(0, 5, "metal") == 0;
                EXPECT_EQ(static_cast<FakeGlslProgram*>(program)->text, metal ? c.text : "\nvoid main(){}");
                EXPECT_TRUE(program->IsSupported());
            }
            // For most rows the program is null here, which DestroyGpuProgram accepts.
            device.DestroyGpuProgram(program);
            EXPECT_EQ(CheckGpuProgramUsable(c.text.c_str()), ((c.usable >> r) & 1) != 0);
            // Only a text with an unknown prefix leaves an error. A known prefix on the wrong
            // renderer fails silently, so callers can't rely on the error list to notice that
            // nothing was made.
            if (c.text != "xyz")
            {
                EXPECT_EQ(output.GetShaderErrors(), nullptr);
            }
        }
    }
    SetGfxDevice(nullptr);

    // Without a registered maker a GLSL or Metal text makes nothing.
    SetGlslGpuProgramCreator(nullptr);
    SetMetalGpuProgramCreator(nullptr);
    RecordingGfxDevice device;
    device.SetRenderer(kGfxRendererOpenGLES30);
    SetGfxDevice(&device);
    CreateGpuProgramOutput output;
    EXPECT_EQ(CreateGpuProgram("!!GLES3 x", output), nullptr);
    device.SetRenderer(kGfxRendererMetal);
    EXPECT_EQ(CreateGpuProgram("metal_vs x", output), nullptr);
    SetGfxDevice(nullptr);
}

TEST(GpuProgram, UnknownTextsAndConsoleLines)
{
    RecordingGfxDevice device;
    device.SetRenderer(kGfxRendererOpenGLES20);
    SetGfxDevice(&device);
    struct Case { std::string text; std::vector<std::string> errors; std::string console; };
    // An unknown text is quoted by its first ten characters at most, so the alphabet is cut after
    // "j". "!!error" counts only as the whole text: with more behind it, it is reported as unknown
    // and cut to "!!error an". Messages go either to the output or to the console, and no row adds
    // a log entry.
    const Case cases[] = {
        {"xyz", {"Unrecognized program string: xyz ..."}, ""},
        {"abcdefghijklmnopqrstuvwxyz0123", {"Unrecognized program string: abcdefghij ..."}, ""},
        {"", {"Empty program string"}, ""},
        {"!!error", {}, "Shader had programs with errors, disabling subshader\n"},
        {"!!error and more", {"Unrecognized program string: !!error an ..."}, ""},
        {"!!ATIfs1.0", {}, "@TODO: found ATIfs1.0 shader; those are not supported anymore\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LogCapture log;
        CreateGpuProgramOutput output;
        EXPECT_EQ(CreateGpuProgram(c.text, output), nullptr);
        EXPECT_EQ(ErrorTexts(output), c.errors);
        EXPECT_EQ(log.ConsoleText(), c.console);
        EXPECT_EQ(log.EntryCount(), 0u);
    }

    // The usability check prints the ATIfs line too, but never on the null renderer.
    LogCapture log;
    EXPECT_FALSE(CheckGpuProgramUsable("!!ATIfs1.0"));
    EXPECT_EQ(log.ConsoleText(), "@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
    device.SetRenderer(kGfxRendererNull);
    EXPECT_TRUE(CheckGpuProgramUsable("!!ATIfs1.0"));
    // The count is still 1 from the call on the GLES renderer, so the call on the null renderer
    // printed nothing.
    EXPECT_EQ(log.ConsoleWrites().size(), 1u);
    SetGfxDevice(nullptr);
}

// A second CreateParams returns the object made by the first, so references handed out earlier
// stay valid. The test frees none of the parts it creates.
TEST(GpuProgram, OutputOwnsWhatItMadeAndDestroyingNullDoesNothing)
{
    CreateGpuProgramOutput output;
    EXPECT_EQ(output.GetParams(), nullptr);
    GpuProgramParameters& params = output.CreateParams();
    EXPECT_EQ(&output.CreateParams(), &params);
    output.CreateChannelAssigns();
    output.CreateShaderErrors();
    EXPECT_FALSE(output.GetPerFogModeParamsEnabled());
    RecordingGfxDevice device;
    device.DestroyGpuProgram(nullptr);
}

// Follows the byte size as each kind of parameter is added, both in the program's own total and in
// the name set that several programs can share.
TEST(GpuProgramParameters, ValueSizesPerKindAndNameSet)
{
    GpuProgramParameters params;
    PropertyNamesSet names;
    params.AddVectorParam(0, kShaderParamFloat, 4, "_Color", -1, &names);
    EXPECT_EQ(params.GetValuesSize(), 16);
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusChanged);
    params.AddMatrixParam(1, kShaderParamFloat, "_MyMatrix", 4, 4, -1, &names);
    EXPECT_EQ(params.GetValuesSize(), 16 + 68);
    params.AddTextureParam(2, 0, "_MainTex", kTexDim2D, &names);
    EXPECT_EQ(params.GetValuesSize(), 16 + 68 + 80);
    // Readied first so that a change of status caused by the buffer would be visible in the check
    // below.
    params.MakeReady();
    params.AddBufferParam(3, "_Buffer", &names);
    EXPECT_EQ(params.GetValuesSize(), 16 + 68 + 80 + 4);
    // Buffers leave the status alone.
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusReady);
    EXPECT_EQ(names.names.size(), 4u);
    EXPECT_EQ(names.valueSize, 16 + 68 + 80 + 4);

    // A name a second program also reads counts once; built-in names are not material properties.
    GpuProgramParameters other;
    // _Color is in the set already and _LightColor0 is built in, so the set stays at 4 names and
    // 168 bytes. The second program still needs room for both vectors, hence its own size of 32.
    other.AddVectorParam(0, kShaderParamFloat, 4, "_Color", -1, &names);
    other.AddVectorParam(1, kShaderParamFloat, 4, "_LightColor0", -1, &names);
    EXPECT_EQ(names.names.size(), 4u);
    EXPECT_EQ(names.valueSize, 16 + 68 + 80 + 4);
    EXPECT_EQ(other.GetValuesSize(), 32);

    const ValueParameter& color = other.GetValueParams()[0];
    EXPECT_EQ(color.m_ArraySize, 1);
    EXPECT_EQ(color.m_RowCount, 1);
    EXPECT_EQ(color.m_ColCount, 4);
}

// Per-instance built-ins, such as the combined matrix, take no room in the value buffer: only
// their GPU index, row count and constant buffer id (-1 for none) are noted. Even the status stays
// new, as if nothing had been added.
TEST(GpuProgramParameters, InstanceValuesOnlyFillTheirBuiltinEntries)
{
    GpuProgramParameters params;
    PropertyNamesSet names;
    params.AddMatrixParam(7, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, -1, &names);
    params.AddVectorParam(9, kShaderParamFloat, 4, "quarn_Scale", -1, &names);
    EXPECT_EQ(params.GetValuesSize(), 0);
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusNew);
    EXPECT_TRUE(params.GetValueParams().empty());
    EXPECT_TRUE(names.names.empty());
    const BuiltinShaderParamIndices& builtins = params.GetBuiltinParams();
    EXPECT_EQ(builtins.mat[kShaderInstanceMatMVP].gpuIndex, 7);
    EXPECT_EQ(builtins.mat[kShaderInstanceMatMVP].rows, 4);
    EXPECT_EQ(builtins.mat[kShaderInstanceMatMVP].cbID, -1);
    EXPECT_EQ(builtins.vec[kShaderInstanceVecScale].gpuIndex, 9);
}

// Lookups by name go through an index that exists only after MakeReady; before that, FindParam
// returns null even for a parameter that was added.
TEST(GpuProgramParameters, NameIndexIsBuiltByMakeReady)
{
    GpuProgramParameters params;
    const int cb = params.AddConstantBuffer("PerMaterial", 64);
    params.AddVectorParam(0, kShaderParamFloat, 4, "_Zeta", -1, nullptr);
    params.AddVectorParam(1, kShaderParamFloat, 1, "_Alpha", -1, nullptr);
    params.AddVectorParam(2, kShaderParamFloat, 4, "_InBuffer", cb, nullptr);
    Lumaform::FastPropertyName alpha, zeta, inBuffer, absent;
    alpha.Init("_Alpha");
    zeta.Init("_Zeta");
    inBuffer.Init("_InBuffer");
    absent.Init("_Absent");
    EXPECT_EQ(params.FindParam(zeta), nullptr);

    params.MakeReady();
    // Starts at a value that no lookup here should give, so the check for -1 proves that FindParam
    // wrote the default block's marker.
    int cbIndex = 99;
    const ValueParameter* found = params.FindParam(zeta, &cbIndex);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_Index, 0);
    EXPECT_EQ(cbIndex, -1);
    found = params.FindParam(inBuffer, &cbIndex);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_Index, 2);
    EXPECT_EQ(cbIndex, cb);
    // The name is interned by now, so the lookup fails because no parameter uses it, not because
    // the name is unknown.
    EXPECT_EQ(params.FindParam(absent), nullptr);
    // The default block is sorted by name id and the index by name id across blocks.
    const GpuProgramParameters::ValueParameterArray& values = params.GetValueParams();
    ASSERT_EQ(values.size(), 2u);
    // Compares name ids, not spelling, so it holds whichever of the two names was interned first.
    // The third parameter sits in the constant buffer, so it appears in the index but not in this
    // array.
    EXPECT_LT(values[0].m_Name, values[1].m_Name);
    const dynamic_array<NameToValueIndex>& index = params.GetNameIndex();
    ASSERT_EQ(index.size(), 3u);
    EXPECT_TRUE(index[0].m_Name <= index[1].m_Name && index[1].m_Name <= index[2].m_Name);

    params.AddTextureParam(3, 1, "_MainTex", kTexDimCube, nullptr);
    Lumaform::FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    // A texture must match in both name and dimension. It is found without another MakeReady, so
    // this lookup doesn't depend on the value index.
    EXPECT_EQ(params.FindTextureParam(mainTex, kTexDim2D), nullptr);
    ASSERT_NE(params.FindTextureParam(mainTex, kTexDimCube), nullptr);
    EXPECT_EQ(params.FindTextureParam(mainTex, kTexDimCube)->m_SamplerIndex, 1);

    // A copy keeps everything, the index included.
    GpuProgramParameters copy = params;
    EXPECT_NE(copy.FindParam(inBuffer), nullptr);
    EXPECT_EQ(copy.GetValuesSize(), params.GetValuesSize());
}
