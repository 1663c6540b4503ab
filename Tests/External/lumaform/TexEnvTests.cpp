/*
 * Checks texture environment state at three points: Combine text decoded into operation, sources,
 * operands and scale; scale and offset turned into a matrix with an identity flag; and the data
 * prepared for a draw. The combine test sends shader text through the parser first, so grammar and
 * decoder are held to one encoding. The last test installs a device and a default-texture lookup
 * in global state and takes both out again before it ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderLanguage.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

using Lumaform::TexEnv;

namespace
{
// The colour descriptor the grammar makes for one "Combine" form.
uint32_t ColorCombineOf(const std::string& form)
{
    const std::string text = "Shader \"c\" { SubShader { Pass { SetTexture [_T] { Combine " + form + " } } } }";
    ShaderErrors errors;
    Lumaform::ParserShader* tree = PreParseShader(text.data(), text.size(), 4, errors);
    EXPECT_NE(tree, nullptr) << form;
    uint32_t descriptor = 0;
    // EXPECT_NE doesn't leave the function, so a failed parse has to be kept from the dereference
    // here; the caller then gets 0.
    if (tree)
    {
        const auto& pass = static_cast<const Lumaform::ParserPass&>(*tree->m_SubShaders.at(0)->m_Passes.at(0));
        descriptor = pass.m_TextureStages.at(0).m_ColorCombine;
    }
    DestroyParserShader(tree);
    return descriptor;
}

// Distinct ids let a test tell from the id which dimension was asked for: 40 for a cube, 20 for
// anything else.
TextureID Default2D(TextureDimension dim) { return TextureID(dim == kTexDimCube ? 40u : 20u); }
} // namespace

TEST(TexEnv, EveryCombineFormDecodes)
{
    struct Case
    {
        const char* form;
        int operation; // with multiply-add-signed
        // Differs from operation only for the multiply-then-add-signed form: 10 with the feature,
        // and without it 5, the code Lerp decodes to.
        int operationWithout;
        // By the rows below, 0 is Previous, 1 Texture, 2 Constant and 3 Primary. In three-argument
        // forms the multiplier or Lerp factor goes in the last slot, so Texture * Constant +
        // Previous gives 1, 0, 2. Slots a form doesn't use read 0.
        int sources[3];
        // 0 takes colour, 1 alpha, 2 one minus colour and 3 one minus alpha. A factor in the last
        // slot is read as alpha, hence the 1 there.
        int operands[3];
        int scale;
    };
    const Case cases[] = {
        {"Texture", 0, 0, {1, 0, 0}, {0, 0, 0}, 1},
        {"Texture * Primary Double", 1, 1, {1, 3, 0}, {0, 0, 0}, 2},
        {"Previous + Constant", 2, 2, {0, 2, 0}, {0, 0, 0}, 1},
        {"Texture +- Previous", 3, 3, {1, 0, 0}, {0, 0, 0}, 1},
        {"Texture - Primary Quad", 4, 4, {1, 3, 0}, {0, 0, 0}, 4},
        {"Texture Dot3 Primary", 6, 6, {1, 3, 0}, {0, 0, 0}, 1},
        {"Texture Dot3rgba Primary", 7, 7, {1, 3, 0}, {0, 0, 0}, 1},
        {"Texture Lerp (Constant) Previous", 5, 5, {1, 0, 2}, {0, 0, 1}, 1},
        {"Texture * Constant + Previous", 8, 8, {1, 0, 2}, {0, 0, 1}, 1},
        {"Texture * Constant +- Previous Double", 10, 5, {1, 0, 2}, {0, 0, 1}, 2},
        {"Texture * Constant - Previous", 9, 9, {1, 0, 2}, {0, 0, 1}, 1},
        {"Texture Alpha * One - Primary", 1, 1, {1, 3, 0}, {1, 2, 0}, 1},
        {"One - Texture Alpha + Previous", 2, 2, {1, 0, 0}, {3, 0, 0}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.form);
        const uint32_t descriptor = ColorCombineOf(c.form);
        for (bool madSigned : {true, false})
        {
            // No row expects -1, so an output the decoder leaves unwritten shows up as a mismatch.
            int operation = -1, scale = -1;
            int sources[3] = {-1, -1, -1}, operands[3] = {-1, -1, -1};
            combiner::DecodeTextureCombinerDescriptor(descriptor, operation, sources, operands, scale, madSigned);
            EXPECT_EQ(operation, madSigned ? c.operation : c.operationWithout) << madSigned;
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_EQ(sources[i], c.sources[i]) << i;
                EXPECT_EQ(operands[i], c.operands[i]) << i;
            }
            EXPECT_EQ(scale, c.scale);
        }
    }
    // The default alpha descriptor: texture alpha replaced.
    int operation = -1, scale = -1;
    int sources[3], operands[3];
    combiner::DecodeTextureCombinerDescriptor(0x01050004u, operation, sources, operands, scale, true);
    EXPECT_EQ(operation, 0);
    EXPECT_EQ(sources[0], 1);
    EXPECT_EQ(operands[0], 1);
    EXPECT_EQ(sources[1], 0);
    EXPECT_EQ(operands[1], 1);
    EXPECT_EQ(scale, 1);
}

TEST(TexEnv, ScaleAndOffsetKeepTheIdentityFlagWithinTolerance)
{
    struct Case
    {
        const char* what;
        void (*change)(TexEnv& env);
        bool identity;
        // Elements 0 and 5 hold the x and y scale, element 12 the x offset.
        float m0, m5, m12;
    };
    const Case cases[] = {
        {"scale within 1e-6 of 1", [](TexEnv& e) { e.SetTextureScale(1.0000005F, 1); }, true, 1, 1, 0},
        {"a real scale", [](TexEnv& e) { e.SetTextureScale(2, 1); }, false, 2, 1, 0},
        {"offset within 1e-6 of 0", [](TexEnv& e) { e.SetTextureOffset(0.0000004F, 0); }, true, 1, 1, 0},
        {"a real offset", [](TexEnv& e) { e.SetTextureOffset(0.5F, 0); }, false, 1, 1, 0.5F},
        {"by index", [](TexEnv& e) { e.SetTextureScaleAndOffsetIndexed(1, 3); }, false, 1, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TexEnv env(kTexDim2D);
        c.change(env);
        EXPECT_EQ(env.IsIdentityMatrix(), c.identity);
        Matrix4x4f matrix;
        EXPECT_EQ(env.PrepareMatrix(-1, nullptr, matrix), c.identity);
        // The comparison is exact: a scale of 1.0000005 has to come out as 1, not merely close to
        // it.
        EXPECT_EQ(matrix.GetPtr()[0], c.m0);
        EXPECT_EQ(matrix.GetPtr()[5], c.m5);
        EXPECT_EQ(matrix.GetPtr()[12], c.m12);
    }

    // An index outside the four values is refused and changes nothing.
    LogCapture log;
    TexEnv env(kTexDim2D);
    for (int index : {-1, 4})
        env.SetTextureScaleAndOffsetIndexed(index, 9);
    EXPECT_TRUE(env.IsIdentityMatrix());
    EXPECT_EQ(env.GetScaleX(), 1.0F);
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].message, "Texture scale and offset index -1 is out of range 0 to 3");
}

TEST(TexEnv, PreparedDataTakesTheUVScaleTheMatrixPropertyAndTheDefaultTexture)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    Lumaform::InitLumaform();
    Lumaform::SetDefaultTextureLookup(&Default2D);

    // UV scale (0.5, 1) over the identity: the first row halves and the matrix is no identity.
    TexEnv env(kTexDim2D);
    env.SetTextureInfo(TextureID(5), kTexDim2D, nullptr, nullptr);
    env.OverrideTextureInfo(TextureID(6), 0.5F, 1);
    TexEnvData data;
    env.PrepareData(3, -1, nullptr, &data);
    EXPECT_EQ(data.textureID.m_ID, 6u);
    EXPECT_EQ(data.textureName, 3);
    EXPECT_EQ(data.matrix.GetPtr()[0], 0.5F);
    EXPECT_EQ(data.matrix.GetPtr()[5], 1.0F);
    // The flags equal the dimension alone, so the identity bit is not set.
    EXPECT_EQ(data.flags, kTexDim2D);

    // A matrix property of the sheet replaces the environment's matrix.
    Lumaform::PropertySheet* sheet = new Lumaform::PropertySheet();
    // Element 1 is zero in an identity or scale-and-offset matrix, so the 1 read back below has to
    // come from the sheet.
    float rotation[16] = {};
    rotation[1] = 1;
    sheet->SetValueProp(InternName("_Rotation"), 16, rotation);
    TexEnv plain(kTexDimCube);
    plain.PrepareData(0, InternName("_Rotation").index, sheet, &data);
    EXPECT_EQ(data.matrix.GetPtr()[1], 1.0F);
    EXPECT_EQ(data.flags & TexEnvData::kFlagIdentityMatrix, 0);
    // Nothing bound: the default texture of the declared dimension, kept.
    EXPECT_EQ(data.textureID.m_ID, 40u);
    EXPECT_EQ(plain.GetEffectiveTextureID().m_ID, 40u);
    sheet->Release();

    // The capabilities are global, so the whole set is put back for later tests.
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.has3DTexture = false;
    EXPECT_FALSE(Lumaform::IsTexEnvSupported(InternName("_Volume"), kTexDim3D, kTexGenDisabled));
    EXPECT_TRUE(Lumaform::IsTexEnvSupported(InternName("_Volume"), kTexDimCube, kTexGenDisabled));
    gGraphicsCaps = saved;

    // The device is a local of this test: cleanup runs while it is still installed, and the global
    // pointer is cleared before the object goes out of scope.
    Lumaform::SetDefaultTextureLookup(nullptr);
    Lumaform::CleanupLumaform();
    SetGfxDevice(nullptr);
}
