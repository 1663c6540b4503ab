/*
 * Checks how Metal shader texts become programs: the fog patches on the text, the compile with its
 * console reports, the cached fog variants, and the copying of values and textures into a stage's
 * slots. Two small template programs feed most of it; Fill turns them into plain or expected
 * patched text, and Without breaks them in one chosen place. Tests that need a device use the
 * MetalGpuPrograms fixture, whose Keep owns the heap programs. Compiles are counted through the
 * device's library counter, read before and after a step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Metal/MetalLibrary.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/FixedFunctionMetal.h"
#include "Runtime/GfxDevice/metal/FogPatchMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramsMetal.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Tests/Runtime/GfxDevice/metal/MetalDeviceFixture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Translated programs in the translator's conventions; {0}..{3} mark where the fog patches insert.
const char kVertexTemplate[] = "metal_vs\n"
                               "#include <metal_stdlib>\n"
                               "using namespace metal;\n"
                               "struct xlatMtlShaderInput {\n"
                               "  float4 _glesVertex [[attribute(0)]];\n"
                               "};\n"
                               "struct xlatMtlShaderOutput {\n"
                               "  float4 gl_Position [[position]];\n"
                               "{2}};\n"
                               "struct xlatMtlShaderUniform {\n"
                               "  float4x4 glstate_matrix_mvp;\n"
                               "};\n"
                               "{0}vertex xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], "
                               "{1}constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n"
                               "{\n"
                               "  xlatMtlShaderOutput _mtl_o;\n"
                               "  _mtl_o.gl_Position = (_mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex);\n"
                               "  {3}return _mtl_o;\n"
                               "}\n";
// The fog value enters through the input structure here, where the vertex template has its slot in
// the output structure. Slot {3} follows the colour assignment, so an inserted blend works on the
// finished colour; earlier it would be overwritten.
const char kFragmentTemplate[] = "metal_fs\n"
                                 "#include <metal_stdlib>\n"
                                 "using namespace metal;\n"
                                 "struct xlatMtlShaderInput {\n"
                                 "  float2 xlv_TEXCOORD0;\n"
                                 "{2}};\n"
                                 "struct xlatMtlShaderOutput {\n"
                                 "  half4 _glesFragData_0 [[color(0)]];\n"
                                 "};\n"
                                 "struct xlatMtlShaderUniform {\n"
                                 "  float4 _Color;\n"
                                 "};\n"
                                 "{0}fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], "
                                 "{1}constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n"
                                 "{\n"
                                 "  xlatMtlShaderOutput _mtl_o;\n"
                                 "  _mtl_o._glesFragData_0 = half4(_mtl_u._Color);\n"
                                 "  {3}return _mtl_o;\n"
                                 "}\n";

// Replaces each marker once, from {0} to {3}, with the insert of the same index; the default of
// four empty strings gives the unpatched program. Four inserts are required, since the loop
// indexes up to 3, and each marker must occur in the text, or replace throws on npos.
std::string Fill(const char* text, const std::vector<std::string>& inserts = {"", "", "", ""})
{
    std::string s = text;
    for (size_t i = 0; i < 4; ++i)
    {
        const std::string marker = "{" + std::to_string(i) + "}";
        s.replace(s.find(marker), marker.size(), inserts[i]);
    }
    return s;
}

// Cuts the first occurrence of the piece and leaves the rest. The piece must occur in the text:
// erase throws std::out_of_range on npos, so a marker that no longer matches the templates fails
// the test instead of passing silently.
std::string Without(std::string text, const std::string& piece)
{
    text.erase(text.find(piece), piece.size());
    return text;
}

const std::string kVertex = Fill(kVertexTemplate);
const std::string kFragment = Fill(kFragmentTemplate);

class MetalGpuPrograms : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        CreateDevice();
    }
    void TearDown() override
    {
        // Programs go before the base class deletes the device and compares the count of live
        // Metal objects with the one at the start; functions still held by a program would upset
        // that count.
        for (GpuProgramMetal* program : m_Programs)
            delete program;
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        MetalDeviceTest::TearDown();
    }
    // Takes ownership and hands the pointer back, so creation can be wrapped in place. Null is
    // accepted: deleting it in TearDown does nothing, and the caller can test the result
    // afterwards.
    GpuProgramMetal* Keep(GpuProgramMetal* program)
    {
        m_Programs.push_back(program);
        return program;
    }
    // A difference of 0 between two readings shows that a function came from a cache or a fallback
    // and not from a new compile.
    int Builds() const { return m_Shell.device->librariesBuilt; }

    std::vector<GpuProgramMetal*> m_Programs;
};
} // namespace

TEST(MetalFogPatch, VertexPatchesByModeAndOneFragmentPatchForAll)
{
    // One declaration serves both stages: the vertex output and the fragment input must agree on
    // the name and type for the value to pass between them.
    const std::string varying = "  half fogVar;\n";
    const std::string vertexStruct = "struct metalFogStruct { float4 fogParams; };\n";
    const std::string vertexParam = "constant metalFogStruct& _mtl_fog [[buffer(6)]], ";
    // Indexed by fog mode. Mode 1 is a linear ramp from fogParams.z and .w, mode 2 is exp2(-d),
    // and mode 3 squares d first. If d, the product of parameter and depth, is 2, mode 2 gives
    // 0.25 and mode 3 gives 0.0625; saturate keeps the results within 0 to 1.
    const std::string modes[] = {
        "",
        "  _mtl_o.fogVar = saturate (_mtl_fog.fogParams.z * _mtl_o.gl_Position.z + _mtl_fog.fogParams.w);\n",
        "  float _patchFog = _mtl_fog.fogParams.y * _mtl_o.gl_Position.z;\n  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n",
        "  float _patchFog = _mtl_fog.fogParams.x * _mtl_o.gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n"
        "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n",
    };
    for (int mode = 0; mode <= 4; ++mode)
    {
        SCOPED_TRACE(mode);
        std::string text = kVertex;
        ASSERT_TRUE(PatchVertexShaderFogMetal(text, mode));
        // Modes outside 1-3 add the declarations but no computation.
        EXPECT_EQ(text, Fill(kVertexTemplate, {vertexStruct, vertexParam, varying, mode <= 3 ? modes[mode] : ""}));
    }

    // The blend needs no mode because the vertex stage has already reduced each mode to fogVar.
    // mix returns its first argument at 0 and its second at 1, so 0 gives pure fog colour and 1
    // leaves the fragment colour as it was.
    const std::string fragment = Fill(kFragmentTemplate,
                                      {"struct metalFogStruct { half4 fogColor; };\n",
                                       "constant metalFogStruct& _mtl_fog [[buffer(1)]], ", varying,
                                       "  _mtl_o._glesFragData_0.rgb = mix (_mtl_fog.fogColor.rgb, "
                                       "_mtl_o._glesFragData_0.rgb, _mtl_i.fogVar);\n"});
    std::string text = kFragment;
    ASSERT_TRUE(PatchPixelShaderFogMetal(text));
    EXPECT_EQ(text, fragment);
}

// Each pass removes a single marker from an otherwise good program, so a failure can be put down
// to that marker. Mode 1 is used because it has text to insert at all four places.
TEST(MetalFogPatch, AMissingMarkerFailsThePatch)
{
    for (const char* marker : {"vertex xlatMtlShaderOutput", "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]",
                               "struct xlatMtlShaderOutput {", "float4 gl_Position [[position]]", "return _mtl_o;"})
    {
        SCOPED_TRACE(marker);
        std::string text = Without(kVertex, marker);
        EXPECT_FALSE(PatchVertexShaderFogMetal(text, 1));
    }
    for (const char* marker : {"fragment xlatMtlShaderOutput", "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]",
                               "struct xlatMtlShaderInput {", "half4 _glesFragData_0 [[color(0)]]", "return _mtl_o;"})
    {
        SCOPED_TRACE(marker);
        std::string text = Without(kFragment, marker);
        EXPECT_FALSE(PatchPixelShaderFogMetal(text));
    }
    // The structure must be closed after its start.
    std::string open = "struct xlatMtlShaderOutput { float4 x;";
    EXPECT_FALSE(InsertFogVaryingMetal(open, true));
}

TEST_F(MetalGpuPrograms, TheStageFollowsThePrefixAndTheSourceStartsAtCharacterNine)
{
    // The stage depends on an exact match of "metal_vs" and falls to fragment otherwise, even when
    // the source holds a vertex function, as in the fourth case. What stands behind the prefix
    // plays no part in the choice.
    const struct
    {
        std::string text;
        ShaderType stage;
    } cases[] = {
        {kVertex, kShaderVertex},
        {kFragment, kShaderFragment},
        {"metal_vx" + kFragment.substr(8), kShaderFragment},
        {"xxxxxxxx" + kVertex.substr(8), kShaderFragment}, // whatever the first 8 characters, not "metal_vs"
        // The separator is not compiled: a brace there would fail the build.
        {"metal_vs}" + kVertex.substr(9), kShaderVertex},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 9));
        LogCapture log;
        GpuProgramMetal* program = Keep(CreateMetalShaderLumaform(c.text));
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->GetKind(), kGpuProgramKindMetal);
        EXPECT_EQ(program->GetStage(), c.stage);
        EXPECT_TRUE(program->IsSupported());
        EXPECT_EQ(program->GetSource(), c.text);
        ASSERT_NE(program->GetFunction(0), nullptr);
        EXPECT_EQ(program->GetFunction(0)->name, "xlatMtlMain");
        EXPECT_EQ(log.ConsoleText(), "");
    }
    EXPECT_EQ(Builds(), int(std::size(cases)));
}

TEST_F(MetalGpuPrograms, MetalTextsReachTheirMakerThroughCreateGpuProgram)
{
    SetGfxDevice(m_Device);
    SetRealGfxDevice(m_Device);
    CreateGpuProgramOutput output;
    GpuProgram* program = CreateGpuProgram(kFragment, output);
    ASSERT_NE(program, nullptr);
    // The kind is asserted before the cast, because static_cast does no check of its own.
    ASSERT_EQ(program->GetKind(), kGpuProgramKindMetal);
    GpuProgramMetal* metal = Keep(static_cast<GpuProgramMetal*>(program));
    EXPECT_EQ(metal->GetStage(), kShaderFragment);
    EXPECT_EQ(metal->GetSource(), kFragment);
    EXPECT_TRUE(metal->IsSupported());
}

TEST_F(MetalGpuPrograms, BuildReportsGoToTheConsoleWithTheSourceLineByLine)
{
    {
        // A failed build: description, reason, a blank line, then the source's lines (not its prefix).
        LogCapture log;
        const std::string broken = kVertex + "#error\n";
        GpuProgramMetal* program = Keep(CreateMetalShaderLumaform(broken));
        ASSERT_NE(program, nullptr); // kept, marked unsupported
        EXPECT_FALSE(program->IsSupported());
        EXPECT_EQ(program->GetFunction(0), nullptr);
        const std::string lastLine = std::to_string(std::count(kVertex.begin() + 9, kVertex.end(), '\n') + 1);
        std::string expected = "Compilation failed\nprogram_source:" + lastLine + ": error: #error\n\n";
        std::string line;
        // Rebuilds the echoed source line by line. The text ends in a newline, so nothing is left
        // in line after the loop.
        for (char c : broken.substr(9))
        {
            if (c != '\n')
                line += c;
            else
            {
                expected += line + "\n";
                line.clear();
            }
        }
        EXPECT_EQ(log.ConsoleText(), expected);
    }
    {
        // A warning comes with a library: printed, and the program works.
        LogCapture log;
        GpuProgramMetal* program = Keep(CreateMetalShaderLumaform(kVertex + "// #warning\n"));
        EXPECT_TRUE(program->IsSupported());
        const std::string line = std::to_string(std::count(kVertex.begin() + 9, kVertex.end(), '\n') + 1);
        // rfind from position 0 can match only at the start, so 0 means the log begins with this
        // text. The check stops after the first source line; the failed build above covers the
        // full listing.
        EXPECT_EQ(log.ConsoleText().rfind("Compilation succeeded with warnings\nprogram_source:" + line +
                                              ": warning: #warning\n\n#include <metal_stdlib>\n",
                                          0),
                  0u);
    }
    {
        // A missing entry point.
        LogCapture log;
        // Removing the name leaves no xlatMtlMain, yet the text still builds: the log holds just
        // the entry point message and no compile report.
        GpuProgramMetal* program = Keep(CreateMetalShaderLumaform(
            Without(kVertex, "xlatMtlMain (") + "vertex float4 other() { return float4(0); }\n"));
        EXPECT_FALSE(program->IsSupported());
        EXPECT_EQ(log.ConsoleText(), "Metal: Failed to get shader entry point 'xlatMtlMain'\n");
    }
    {
        // Whole-source and library programs are null on failure.
        LogCapture log;
        EXPECT_EQ(CreateMetalShaderSource(kShaderVertex, "}", "main"), nullptr);
        EXPECT_EQ(CreateMetalShaderFromLibrary(kShaderFragment, nullptr, "main"), nullptr);
        EXPECT_EQ(log.ConsoleText(), "Compilation failed\nprogram_source:1: error: extraneous closing brace ('}')\n\n}\n"
                                     "Metal: Failed to get shader entry point 'main'\n");
    }
}

TEST_F(MetalGpuPrograms, FogVariantsAreMadeOnceAndAFailedModeIsNotTriedAgain)
{
    GpuProgramMetal* vertex = Keep(CreateMetalShaderLumaform(kVertex));
    MTLFunction* plain = vertex->GetFunction(0);
    const int built = Builds();
    // No fog, or a mode below it, never patches.
    EXPECT_EQ(vertex->GetShader(0), plain);
    EXPECT_EQ(vertex->GetShader(-1), plain);
    EXPECT_EQ(vertex->GetShader(4), plain);
    EXPECT_EQ(Builds(), built);

    MTLFunction* linear = vertex->GetShader(1);
    EXPECT_NE(linear, plain);
    // The variant reads the fog parameters at buffer 6 besides its constants.
    ASSERT_EQ(linear->bufferReads.size(), 2u);
    EXPECT_EQ(linear->bufferReads[0].index, 6u);
    EXPECT_EQ(linear->bufferReads[0].bytes, 16u);
    EXPECT_EQ(linear->bufferReads[1].index, 0u);
    EXPECT_EQ(linear->bufferReads[1].bytes, 64u);
    EXPECT_EQ(linear, vertex->GetFunction(1));
    EXPECT_EQ(vertex->GetShader(1), linear);
    MTLFunction* squared = vertex->GetShader(3);
    EXPECT_NE(squared, linear);
    // Modes 1 and 3 cost one build each; the repeated request for mode 1 was answered from slot 1.
    EXPECT_EQ(Builds(), built + 2);
    EXPECT_EQ(vertex->GetFailedFogModes(), 0u);

    // Without "return _mtl_o;" the patch fails: slot 0 from then on, and no build.
    GpuProgramMetal* unpatchable = Keep(CreateMetalShaderLumaform(Without(kVertex, "return _mtl_o;")));
    const int before = Builds();
    EXPECT_EQ(unpatchable->GetShader(2), unpatchable->GetFunction(0));
    // One bit per mode: the failure of mode 2 sets 1 << 2 = 4 and no other bit.
    EXPECT_EQ(unpatchable->GetFailedFogModes(), 1u << 2);
    EXPECT_EQ(unpatchable->GetShader(2), unpatchable->GetFunction(0));
    // The fallback is not stored in slot 2; the failed bit alone marks the mode as tried.
    EXPECT_EQ(unpatchable->GetFunction(2), nullptr);
    EXPECT_EQ(Builds(), before);

    // The fragment variant reads the fog colour, four halves, at buffer 1.
    GpuProgramMetal* fogged = Keep(CreateMetalShaderLumaform(kFragment));
    ASSERT_NE(fogged->GetShader(2), fogged->GetFunction(0));
    ASSERT_EQ(fogged->GetShader(2)->bufferReads.size(), 2u);
    EXPECT_EQ(fogged->GetShader(2)->bufferReads[0].index, 1u);
    EXPECT_EQ(fogged->GetShader(2)->bufferReads[0].bytes, 8u);

    // A patched text that does not build fails its mode the same way, after one try.
    LogCapture log;
    GpuProgramMetal* fragment = Keep(CreateMetalShaderLumaform(kFragment));
    // Slot 0 was compiled from the good text and stays in place. The new source keeps "return
    // _mtl_o;", so the patch finds its marker, but it lacks the closing brace, so the compile
    // fails.
    fragment->SetSource(Without(kFragment, "return _mtl_o;\n}\n") + "return _mtl_o;\n");
    const int beforeFragment = Builds();
    EXPECT_EQ(fragment->GetShader(1), fragment->GetFunction(0));
    EXPECT_EQ(fragment->GetShader(1), fragment->GetFunction(0));
    EXPECT_EQ(fragment->GetFailedFogModes(), 1u << 1);
    // The one build is the failed try; the second request for mode 1 returns slot 0 without
    // compiling.
    EXPECT_EQ(Builds(), beforeFragment + 1);
}

TEST_F(MetalGpuPrograms, ValuesLandInTheStageConstantsByType)
{
    // Offsets are bytes in a 160-byte block: two bools take bytes 24 and 25, two shorts 28 to 31,
    // three ints 32 to 43, and the matrix 64 to 127. The last vector would need bytes 150 to 165
    // and does not fit.
    GpuProgramParameters params;
    const int cb = params.AddConstantBuffer("$Globals", 160);
    params.AddVectorParam(0, kShaderParamFloat, 4, "_Color", cb, nullptr);
    params.AddVectorParam(16, kShaderParamHalf, 4, "_HalfColor", cb, nullptr);
    params.AddVectorParam(24, kShaderParamBool, 2, "_Flags", cb, nullptr);
    params.AddVectorParam(28, kShaderParamShort, 2, "_Shorts", cb, nullptr);
    params.AddVectorParam(32, kShaderParamInt, 3, "_Ints", cb, nullptr);
    params.AddMatrixParam(64, kShaderParamFloat, "_Matrix", 4, 4, cb, nullptr);
    params.AddVectorParam(150, kShaderParamFloat, 4, "_PastTheEnd", cb, nullptr); // ignored: outside the block
    params.MakeReady();

    // The value buffer in the parameters' (name) order: one record per value, a texture slot after them.
    std::vector<unsigned char> buffer;
    const auto add = [&](const void* bytes, size_t size) {
        const unsigned char* b = static_cast<const unsigned char*>(bytes);
        buffer.insert(buffer.end(), b, b + size);
    };
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i) + 0.5f;
    // Walking m_ValueParams puts the records in the parameters' final order, whatever order they
    // were added in. The buffer carries no names, so a record out of place would shift those after
    // it.
    for (const ValueParameter& p : params.GetConstantBuffers()[0].m_ValueParams)
    {
        const std::string name = Lumaform::FastPropertyName(p.m_Name).GetName();
        if (name == "_Matrix")
        {
            // A matrix record starts with its element count as an int, then the floats: 4 + 64 =
            // 68 bytes.
            const int count = 16;
            add(&count, sizeof(count));
            add(matrix, sizeof(matrix));
            continue;
        }
        // A vector record is four floats, 16 bytes, whatever the parameter's type or component
        // count; conversion happens on the way into the constants.
        const float v[4] = {name == "_Flags" ? 0.0f : 1.5f, -2.75f, 3.0f, 70000.5f};
        add(v, sizeof(v));
    }

    m_Device->GetConstantBuffers().BeginAllocConstants();
    m_Device->GetConstantBuffers().AllocConstantSpace(kShaderVertex, 64);
    m_Device->GetConstantBuffers().AllocConstantSpace(kShaderFragment, 160);
    m_Device->GetConstantBuffers().EndAllocConstants();
    uint8_t* constants = m_Device->GetConstantBuffers().StageData(kShaderFragment);
    // The fill makes bytes that no parameter wrote recognisable; the checks on ints[3] and byte
    // 150 rely on it.
    std::memset(constants, 0xEE, 160);

    GpuProgramMetal* program = Keep(CreateMetalShaderLumaform(kFragment));
    program->ApplyGpuProgram(params, buffer.data());

    float floats[4];
    std::memcpy(floats, constants, sizeof(floats));
    EXPECT_EQ(floats[0], 1.5f);
    EXPECT_EQ(floats[3], 70000.5f);
    uint16_t halves[4];
    std::memcpy(halves, constants + 16, sizeof(halves));
    unsigned short expected;
    g_FloatToHalf.Convert(-2.75f, expected);
    EXPECT_EQ(halves[1], expected);
    EXPECT_EQ(constants[24], 0); // bools as bytes, 1 for non-zero
    EXPECT_EQ(constants[25], 1);
    int16_t shorts[2];
    std::memcpy(shorts, constants + 28, sizeof(shorts));
    // Values are cut toward zero: 1.5 gives 1, and -2.75 gives -2, not -3.
    EXPECT_EQ(shorts[0], 1);
    EXPECT_EQ(shorts[1], -2);
    int32_t ints[4];
    std::memcpy(ints, constants + 32, sizeof(ints));
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], -2);
    EXPECT_EQ(ints[2], 3);
    EXPECT_EQ(uint32_t(ints[3]), 0xEEEEEEEEu); // a 3-component value writes three
    EXPECT_EQ(std::memcmp(constants + 64, matrix, sizeof(matrix)), 0);
    EXPECT_EQ(constants[150], 0xEE);
    // The vertex stage's room is untouched.
    EXPECT_NE(m_Device->GetConstantBuffers().StageData(kShaderVertex), constants);
}

TEST_F(MetalGpuPrograms, TextureSlotsFollowTheValuesAndBindForTheProgramsStage)
{
    const uint8_t pixel[4] = {};
    const TextureID id = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(id, kTexDim2D, pixel, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    m_Device->SetTextureParams(id, kTexDim2D, 1, 0, 1, false, 0);
    m_Device->SetTextureName(id, "albedo");

    GpuProgramParameters params;
    const int cb = params.AddConstantBuffer("$Globals", 16);
    params.AddVectorParam(0, kShaderParamFloat, 4, "_Color", cb, nullptr);
    params.MakeReady();
    // Texture index 3 and sampler index 2 differ, so the expected calls show which one goes where.
    params.AddTextureParam(3, 2, "_MainTex", kTexDim2D, nullptr);

    // One 16-byte vector record, then the texture slot, which is found by its position after the
    // values.
    std::vector<unsigned char> buffer(16 + sizeof(TexEnvData));
    TexEnvData slot = TexEnvData();
    slot.textureID = id;
    slot.flags = uint16_t(int(kTexDim2D) | int(TexEnvData::kFlagIdentityMatrix));
    std::memcpy(buffer.data() + 16, &slot, sizeof(slot));

    StartShellFrame(1);
    ClearColor(0, 0, 0, 1);
    MTLRenderCommandEncoder* pass = metal::g_CurrentEncoder;
    const size_t before = pass->calls.size();
    Keep(CreateMetalShaderLumaform(kFragment))->ApplyGpuProgram(params, buffer.data());
    Keep(CreateMetalShaderLumaform(kVertex))->ApplyGpuProgram(params, buffer.data());
    // Both programs get the same parameters and buffer, so the stage alone decides between
    // fragment and vertex calls. The calls recorded before the mark are left out of the
    // comparison.
    EXPECT_EQ(std::vector<std::string>(pass->calls.begin() + long(before), pass->calls.end()),
              (std::vector<std::string>{"fragmentTexture 3 albedo", "fragmentSampler 2 Sampler_flt1_wrap0",
                                        "vertexTexture 3 albedo", "vertexSampler 2 Sampler_flt1_wrap0"}));
    m_Device->DeleteTexture(id);
}

TEST_F(MetalGpuPrograms, FixedFunctionProgramsReadEveryValueFromTheBuiltins)
{
    BuiltinShaderParamValues& builtins = m_Device->GetBuiltinParamValues();
    builtins.SetVectorParam(116, Vector4f(0.25f, 0.5f, 0.75f, 1.0f));   // fog colour
    builtins.SetVectorParam(15, Vector4f(7.0f, 8.0f, 9.0f, 0.0f));      // light 7 position
    builtins.SetVectorParam(115, Vector4f(0.5f, 0.5f, 0.5f, 0.5f));     // alpha reference
    builtins.SetVectorParam(109, Vector4f(4.0f, 3.0f, 2.0f, 1.0f));     // texture environment colour 7

    ConstantBuffersMetal& constants = m_Device->GetConstantBuffers();
    constants.BeginAllocConstants();
    constants.AllocConstantSpace(kShaderVertex, ffp::metal::kUniformBufferSize);
    constants.AllocConstantSpace(kShaderFragment, ffp::metal::kUniformBufferSize);
    constants.EndAllocConstants();
    // Made from a stage alone, with no shader text. They live on the stack and are gone before
    // TearDown, so they must not be passed to Keep.
    GpuProgramMetal vertex(kShaderVertex), fragment(kShaderFragment);
    vertex.ApplyFFPGpuProgram(ffp::metal::GetVertexProgramParams(), builtins);
    fragment.ApplyFFPGpuProgram(ffp::metal::GetFragmentProgramParams(), builtins);

    float v[4];
    std::memcpy(v, constants.StageData(kShaderVertex) + 768, sizeof(v));
    EXPECT_EQ(v[2], 0.75f);
    std::memcpy(v, constants.StageData(kShaderVertex) + 1152, sizeof(v)); // light7Position
    EXPECT_EQ(v[0], 7.0f);
    std::memcpy(v, constants.StageData(kShaderFragment) + 64, sizeof(v));
    EXPECT_EQ(v[3], 0.5f);
    std::memcpy(v, constants.StageData(kShaderFragment) + 128, sizeof(v));
    EXPECT_EQ(v[0], 4.0f);
}

TEST(MetalWriteToCB, TypesAndCounts)
{
    // -3.9 is truncated to -3, which is 0xFFFD, stored as FD FF. 65543 does not fit 16 bits and
    // keeps its low half, 7. As bools the first three give 1, 0, 1, since -3.9 is not zero.
    const float values[5] = {1.0f, 0.0f, -3.9f, 65536.0f + 7.0f, 2.5f};
    const struct
    {
        int type;
        int count;
        std::vector<uint8_t> bytes; // little-endian
    } cases[] = {
        {kShaderParamBool, 3, {1, 0, 1}},
        {kShaderParamShort, 4, {1, 0, 0, 0, 0xFD, 0xFF, 7, 0}}, // truncated, then cut to 16 bits
        {kShaderParamInt, 2, {1, 0, 0, 0, 0, 0, 0, 0}},
        {7, 1, {1, 0, 0, 0}}, // any other type: 32-bit integers
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Values go in at byte 2, with two guard bytes on either side; the neighbours checked
        // below must still be 0xAA, so a write of the wrong width is caught.
        std::vector<uint8_t> out(c.bytes.size() + 4, 0xAA);
        WriteToCB(out.data(), c.type, 2, values, c.count);
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 2, out.begin() + 2 + long(c.bytes.size())), c.bytes);
        EXPECT_EQ(out[1], 0xAA);
        EXPECT_EQ(out[2 + c.bytes.size()], 0xAA);
    }
    float floats[5] = {};
    // The offset is in bytes, so 4 skips one float: the three values land in floats[1] to
    // floats[3], and floats[4] keeps its 0.
    WriteToCB(reinterpret_cast<uint8_t*>(floats), kShaderParamFloat, 4, values, 3);
    EXPECT_EQ(floats[1], 1.0f);
    EXPECT_EQ(floats[3], -3.9f);
    EXPECT_EQ(floats[4], 0.0f);
}
