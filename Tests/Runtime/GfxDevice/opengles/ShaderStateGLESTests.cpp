// Shaders built from text and applied through their pass state on real 2.0 and 3.0 contexts: a GLSL
// program from the text, blending, device states chosen per property sheet and fixed-function
// texture stages, read back as pixels.
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderLanguage.h"
#include "External/lumaform/Library/SubShader.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/opengles/TextureCombinersGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace shader_state_gles
{
namespace
{
using QuarnTest::RGBA8;

// A fixed-function pass with one texture stage over _MainTex.
std::string FixedFunctionText(const std::string& passCommands, const std::string& stage)
{
    // Culling, depth test, depth writes and lighting are all off, so the pixels read back depend
    // only on passCommands and the stage. passCommands lands before SetTexture and may be empty;
    // stage goes inside its braces.
    return "Shader \"Test/Ffp\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader { Pass {"
           " Cull Off ZTest Always ZWrite Off Lighting Off " + passCommands + " SetTexture [_MainTex] { " + stage +
           " } } } }";
}

// The tests build the sub-shader from the tree without the shader's link step and apply the pass
// state themselves.
class ShaderStateGLESTests : public QuarnTest::GfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        QuarnTest::GfxDeviceGLESFixture::SetUp();
        Lumaform::InitLumaform();
        // With identity matrices the -1 to 1 coordinates of the quads are clip coordinates, so a
        // test can tell which pixels a quad covers.
        IdentityMatrices();
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: whatever the test made goes first, while
        // the Lumaform library and the device, which DeleteTexture needs, are still up.
        for (Lumaform::PropertySheet* sheet : m_Sheets)
            sheet->Release();
        for (TextureID texture : m_Textures)
            Device().DeleteTexture(texture);
        // Stays null when a test ends before Build, for example when SetUp fails.
        if (m_SubShader)
        {
            m_SubShader->MainThreadCleanup();
            QUARN_DELETE(m_SubShader, kMemShader);
        }
        Lumaform::CleanupLumaform();
        QuarnTest::GfxDeviceGLESFixture::TearDown();
    }

    // The first sub-shader of the text, with the properties its device states read.
    Lumaform::SubShader& Build(const std::string& text)
    {
        // Meant to be called once per test, since m_SubShader holds one sub-shader and TearDown
        // deletes just that one. The parse tree is only a step on the way: the sub-shader is
        // created from it and the tree is destroyed before returning.
        std::vector<PPtr<Shader> > dependencies;
        ShaderErrors errors;
        Lumaform::ParserShader* tree =
            PreParseShader(text.data(), text.size(), int(Device().GetRenderer()), errors);
        EXPECT_NE(tree, nullptr);
        m_SubShader = Lumaform::SubShader::CreateFromParsedSubShader(*tree->m_SubShaders.at(0), dependencies, false,
                                                                     errors, nullptr);
        DestroyParserShader(tree);
        // The same error list went through parsing and sub-shader creation, so a message from
        // either step fails the test.
        for (const ShaderErrors::ShaderError& e : errors)
            ADD_FAILURE() << e.message;
        Lumaform::PropertySheet defaults;
        // Collects the properties that the device states read, such as _Src and _Dst in "Blend
        // [_Src] [_Dst]". The draw helpers hash the sheet's values of these properties into the
        // key of the device states.
        m_SubShader->FindPropsAffectingStateBlocks(&defaults, m_StateProperties);
        return *m_SubShader;
    }
    Lumaform::PropertySheet& NewSheet(float r, float g, float b, float a)
    {
        // The vector holds pointers, so a returned reference stays valid when a later call makes
        // the vector grow; one test keeps two sheets at once.
        m_Sheets.push_back(new Lumaform::PropertySheet());
        m_Sheets.back()->SetVector(Name("_Color"), r, g, b, a);
        return *m_Sheets.back();
    }
    static Lumaform::FastPropertyName Name(const char* text)
    {
        Lumaform::FastPropertyName name;
        name.Init(text);
        return name;
    }
    // Applies the pass state for the sheet's key and draws a quad from x0 to x1 over the full height.
    void DrawWith(Lumaform::PropertySheet& sheet, float x0, float x1)
    {
        // BuildDeviceStates and ApplyShaderState must get the same key: the first makes the entry
        // for this sheet's state values, the second applies it. The key depends on values, so it
        // is computed again for every draw.
        Lumaform::ShaderState& state = m_SubShader->m_Passes.at(0)->m_State;
        const unsigned key = unsigned(Lumaform::ComputeStateBlockValuesHash(m_StateProperties, &sheet));
        state.BuildDeviceStates(key, &sheet);
        const ChannelAssigns* channels = state.ApplyShaderState(key, &sheet, nullptr);
        // A failed ASSERT returns from this helper only; the calling test goes on to its pixel
        // checks.
        ASSERT_NE(channels, nullptr);
        VBO* vbo = MakeQuads({{x0, -1, x1, 1, 0}});
        // Six indices make two triangles over the four vertices of the quad.
        vbo->DrawVBO(*channels, 0, 6, kPrimitiveTriangles, 0, 4);
        Device().DeleteVBO(vbo);
    }

    // A 2 x 2 RGBA32 texture with nearest filtering, its first row at v = 0.
    TextureID MakeTexture(const std::vector<RGBA8>& texels, int wrap)
    {
        const TextureID texture = Device().CreateTextureID();
        // The upload reads the texels as plain bytes from the first red channel on, so the vector
        // must hold four tightly packed RGBA8 values, 16 bytes in all.
        Device().UploadTexture2D(texture, kTexDim2D, &texels.at(0).r, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
        // In these tests wrap 0 repeats the texture and 1 clamps it.
        Device().SetTextureParams(texture, kTexDim2D, 0, wrap, 1, false, 0);
        m_Textures.push_back(texture);
        return texture;
    }
    static void SetTexture(Lumaform::PropertySheet& sheet, const char* name, TextureID texture)
    {
        // The stage finds its texture through the sheet by property name, so the texture is
        // wrapped in a TexEnv and added under the name the shader text uses.
        Lumaform::TexEnv* env = new Lumaform::TexEnv(kTexDim2D);
        env->SetTextureInfo(texture, kTexDim2D, nullptr, nullptr);
        sheet.AddTextureProperty(Name(name), env);
    }
    // Applies the fixed-function pass for the sheet and draws a full-target quad with uv 0 to 1.
    void DrawFixedFunction(Lumaform::PropertySheet& sheet)
    {
        // Goes through the Pass instead of its ShaderState as DrawWith does, so the texture stages
        // are applied along with the device states. The device states are again built first, under
        // the key that ApplyPass then gets.
        Lumaform::Pass& pass = *m_SubShader->m_Passes.at(0);
        ASSERT_TRUE(pass.IsPassSupported(&sheet));
        const unsigned key = unsigned(Lumaform::ComputeStateBlockValuesHash(m_StateProperties, &sheet));
        pass.m_State.BuildDeviceStates(key, &sheet);
        pass.ApplyPass(key, &sheet, nullptr);
        Device().ImmediateBegin(kPrimitiveQuads);
        // Each corner serves as uv directly and as position after scaling: (1, 0) gives uv (1, 0)
        // at clip position (1, -1), so v = 0 lies on the lower edge.
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners)
        {
            // Immediate mode gives a vertex the coordinate that is current when it is emitted, so
            // the coordinate has to be set first.
            Device().ImmediateTexCoordAll(c[0], c[1], 0);
            Device().ImmediateVertex(c[0] * 2 - 1, c[1] * 2 - 1, 0);
        }
        Device().ImmediateEnd();
    }
    // The centres of the four texel-sized quadrants, in texel order.
    std::vector<RGBA8> Quadrants() const
    {
        // With a kSize of 32, lo is 8 and hi is 24. The order is lower left, lower right, upper
        // left, upper right, which matches the texel order of MakeTexture with its first row at v
        // = 0.
        const int lo = kSize / 4, hi = kSize * 3 / 4;
        return {ReadPixel(lo, lo), ReadPixel(hi, lo), ReadPixel(lo, hi), ReadPixel(hi, hi)};
    }

    // Owned by the fixture from Build until TearDown.
    Lumaform::SubShader* m_SubShader = nullptr;
    // Filled by Build and read for every key; before Build it is empty and a key would not depend
    // on the sheet.
    dynamic_array<int> m_StateProperties;
    std::vector<Lumaform::PropertySheet*> m_Sheets;
    std::vector<TextureID> m_Textures;
};

// One step of tolerance per channel, because values such as 0.5 * 255 = 127.5 may round either
// way.
bool WithinOne(const RGBA8& a, const RGBA8& b) { return QuarnTest::NearlyEqual(a, b, 1); }

// Both draws cover the whole target through one program, green first and red over it. Red in the
// second read shows that the colour comes from the sheet of each draw and is not kept from the
// first. Channels of 0 and 1 convert exactly, so the comparison needs no tolerance.
TEST_P(ShaderStateGLESTests, AGlslProgramFromTheTextDrawsWithTheSheetsColour)
{
    Lumaform::SubShader& subShader = Build(ColorShaderText("", ""));
    ASSERT_EQ(subShader.m_Passes.size(), 1u);
    ASSERT_NE(subShader.m_Passes[0]->m_State.m_Programs[kShaderVertex], nullptr) << "compiled and linked";
    ClearTo(0, 0, 0, 1);
    DrawWith(NewSheet(0, 1, 0, 1), -1, 1);
    EXPECT_EQ(ReadPixel(3, 3), (RGBA8{0, 255, 0, 255}));
    DrawWith(NewSheet(1, 0, 0, 1), -1, 1);
    EXPECT_EQ(ReadPixel(20, 20), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// The sum per channel is 0.25 + 0.5 = 0.75, 0 + 0.25 = 0.25 and 0.5 + 0 = 0.5, which gives about
// 191, 64 and 128. The source alpha of 0 leaves the cleared alpha at 1.
TEST_P(ShaderStateGLESTests, AdditiveBlendingSumsWithTheClearedTarget)
{
    Build(ColorShaderText("", "Blend One One"));
    ClearTo(0.25f, 0, 0.5f, 1);
    DrawWith(NewSheet(0.5f, 0.25f, 0, 0), -1, 1);
    EXPECT_TRUE(WithinOne(ReadPixel(10, 10), (RGBA8{191, 64, 128, 255}))) << ReadPixel(10, 10);
}

// Both sheets carry the same colour, so only the blend factors can make the halves differ: One
// Zero replaces and gives 0.5, or 128, on the left; One One adds to the cleared 0.25 and gives
// 0.75, or 191, on the right.
TEST_P(ShaderStateGLESTests, TwoSheetsOverOneShaderBlendDifferentlyInOneFrame)
{
    Build(ColorShaderText("_Src (\"Src\", Float) = 1 _Dst (\"Dst\", Float) = 0", "Blend [_Src] [_Dst]"));
    ClearTo(0.25f, 0, 0, 1);
    Lumaform::PropertySheet& replace = NewSheet(0.5f, 0, 0, 1);
    replace.SetFloat(Name("_Src"), 1);
    replace.SetFloat(Name("_Dst"), 0);
    Lumaform::PropertySheet& add = NewSheet(0.5f, 0, 0, 1);
    add.SetFloat(Name("_Src"), 1);
    add.SetFloat(Name("_Dst"), 1);
    DrawWith(replace, -1, 0);
    DrawWith(add, 0, 1);
    EXPECT_TRUE(WithinOne(ReadPixel(5, 10), (RGBA8{128, 0, 0, 255}))) << ReadPixel(5, 10);
    EXPECT_TRUE(WithinOne(ReadPixel(25, 10), (RGBA8{191, 0, 0, 255}))) << ReadPixel(25, 10);
    // Key 0 from the build, then one entry per sheet.
    EXPECT_EQ(m_SubShader->m_Passes[0]->m_State.m_DeviceStates.size(), 3u);
}

// Compares the common part first and the sizes last, so neither vector is read past its end and
// vectors of different length never match.
bool AllWithinOne(const std::vector<RGBA8>& a, const std::vector<RGBA8>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!WithinOne(a[i], b[i]))
            return false;
    return a.size() == b.size();
}

// Used in failure messages only, where the streamed part of an EXPECT is evaluated just when the
// check fails.
std::string Describe(const std::vector<RGBA8>& pixels)
{
    std::ostringstream out;
    for (const RGBA8& p : pixels)
        out << p << ' ';
    return out.str();
}

// Four distinct colours, so a swapped row or column shows up in the comparison. The first two are
// the row at v = 0.
const std::vector<RGBA8> kTexels = {{200, 100, 50, 255}, {0, 255, 0, 255}, {40, 80, 120, 255}, {255, 255, 255, 255}};

// The primary colour is the pass's own Color command, as lighting is off; the sheet's black _Color
// is not named in this text. The first texel (200, 100, 50) times (0.5, 1, 0.5) gives (100, 100,
// 25), and white gives 127.5, expected as 128 within one step.
TEST_P(ShaderStateGLESTests, ATextureStageModulatesTheTexelsByThePrimaryColour)
{
    Build(FixedFunctionText("Color (0.5, 1, 0.5, 1)", "Combine texture * primary"));
    Lumaform::PropertySheet& sheet = NewSheet(0, 0, 0, 1);
    SetTexture(sheet, "_MainTex", MakeTexture(kTexels, 1));
    ClearTo(0, 0, 0, 1);
    DrawFixedFunction(sheet);
    const std::vector<RGBA8> expected = {{100, 100, 25, 255}, {0, 255, 0, 255}, {20, 80, 60, 255}, {128, 255, 128, 255}};
    EXPECT_TRUE(AllWithinOne(Quadrants(), expected)) << Describe(Quadrants());
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// White texels leave the constant itself as the result: (1, 0.5, 0) reads back as (255, 128, 0).
// _Tint is not declared in the Properties block, so its value comes from the sheet alone.
TEST_P(ShaderStateGLESTests, AConstantColourFromAPropertyReachesTheStage)
{
    Build(FixedFunctionText("", "ConstantColor [_Tint] Combine texture * constant"));
    Lumaform::PropertySheet& sheet = NewSheet(0, 0, 0, 1);
    sheet.SetVector(Name("_Tint"), 1, 0.5f, 0, 1);
    SetTexture(sheet, "_MainTex", MakeTexture(std::vector<RGBA8>(4, RGBA8{255, 255, 255, 255}), 1));
    ClearTo(0, 0, 0, 1);
    DrawFixedFunction(sheet);
    EXPECT_TRUE(WithinOne(ReadPixel(10, 10), (RGBA8{255, 128, 0, 255}))) << ReadPixel(10, 10);
    // A new value draws without rebuilding the pass.
    sheet.SetVector(Name("_Tint"), 0, 0, 1, 1);
    // ApplyPass reads the constant from the sheet again, so the same built pass turns blue.
    DrawFixedFunction(sheet);
    EXPECT_TRUE(WithinOne(ReadPixel(10, 10), (RGBA8{0, 0, 255, 255}))) << ReadPixel(10, 10);
}

TEST_P(ShaderStateGLESTests, ATextureMatrixPropertyScrollsTheTexture)
{
    Build(FixedFunctionText("", "Matrix [_Scroll] Combine texture"));
    Lumaform::PropertySheet& sheet = NewSheet(0, 0, 0, 1);
    // Column by column, so element 12 is the translation in u. The left quadrants go from u = 0.25
    // to 0.75, and the right ones from 0.75 to 1.25.
    float scroll[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    sheet.SetValueProp(Name("_Scroll"), 16, scroll);
    // The repeat mode matters here: 1.25 wraps to 0.25 and hits the left column, while clamping
    // would keep the right column's own texels.
    SetTexture(sheet, "_MainTex", MakeTexture(kTexels, 0));
    ClearTo(0, 0, 0, 1);
    DrawFixedFunction(sheet);
    // Half a texture to the side on a repeating texture swaps the columns.
    EXPECT_TRUE(AllWithinOne(Quadrants(), {kTexels[1], kTexels[0], kTexels[3], kTexels[2]})) << Describe(Quadrants());
}

// Coordinates generated from the object-space position of a mesh in buffer objects, whose position
// starts at offset 0 of its buffer: uv = (x, y), so each corner of the quad samples its own texel of
// the clamped 2 x 2 texture.
TEST_P(ShaderStateGLESTests, ObjectLinearCoordinatesFollowThePositionOfABufferedMesh)
{
    // Only the position is bound, so the mesh supplies no texture coordinates and the stage
    // depends on the generated ones.
    Build(FixedFunctionText("BindChannels { Bind \"vertex\", vertex }", "Combine texture"));
    Lumaform::PropertySheet& sheet = NewSheet(0, 0, 0, 1);
    // Built by hand instead of through SetTexture, because the generation mode has to be set on
    // the TexEnv itself.
    Lumaform::TexEnv* env = new Lumaform::TexEnv(kTexDim2D);
    env->SetTextureInfo(MakeTexture(kTexels, 1), kTexDim2D, nullptr, nullptr);
    env->SetTexGen(kTexGenObject);
    sheet.AddTextureProperty(Name("_MainTex"), env);

    Lumaform::Pass& pass = *m_SubShader->m_Passes.at(0);
    ASSERT_TRUE(pass.IsPassSupported(&sheet));
    const unsigned key = unsigned(Lumaform::ComputeStateBlockValuesHash(m_StateProperties, &sheet));
    pass.m_State.BuildDeviceStates(key, &sheet);
    // Same steps as DrawFixedFunction, but the returned channels are kept, since drawing from a
    // buffer object needs them.
    const ChannelAssigns* channels = pass.ApplyPass(key, &sheet, nullptr);
    ASSERT_NE(channels, nullptr);
    // Asked after ApplyPass, which is what switches generation on for unit 0.
    ASSERT_TRUE(Device().IsPositionRequiredForTexGen(0));
    ClearTo(0, 0, 0, 1);
    VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}});
    quad->DrawVBO(*channels, 0, 6, kPrimitiveTriangles, 0, 4);
    Device().DeleteVBO(quad);
    // Here u runs from -1 to 1 across the target. At 7/8 of the width u is about 0.75, well inside
    // the right texel; at 3/4, where Quadrants reads, it would be about 0.5, on the border between
    // two texels. On the left u is negative and clamps to the first texel.
    const int lo = kSize / 8, hi = kSize * 7 / 8;
    const std::vector<RGBA8> corners = {ReadPixel(lo, lo), ReadPixel(hi, lo), ReadPixel(lo, hi), ReadPixel(hi, hi)};
    EXPECT_TRUE(AllWithinOne(corners, kTexels)) << Describe(corners);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GLES, ShaderStateGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);

// The combiner sets of the devices below the pass: stage limits and the unit records.
class TextureCombinersGLESTests : public QuarnTest::GfxDeviceGLESFixture
{
protected:
    // The cast must match the device that the fixture made for this version. The result is a
    // reference, so later calls show the state as it is at that moment.
    RenderStateShadowGLES& Shadow()
    {
        if (GetVersion() == QuarnTest::GLESVersion::kGLES2)
            return static_cast<GfxDeviceGLES20&>(Device()).GetState();
        return static_cast<GfxDeviceGLES30&>(Device()).GetState();
    }
    GfxThreadableDevice& Threadable() { return static_cast<GfxThreadableDevice&>(Device()); }
};

TEST_P(TextureCombinersGLESTests, TheStageCountIsLimitedByTheVertexAttributes)
{
    // Position, colour and normal take three attributes; each stage one more.
    const bool es2 = GetVersion() == QuarnTest::GLESVersion::kGLES2;
    // With 8 attributes 4 stages are accepted and 5 refused; with 11 attributes it is 7 and 8. The
    // accepted counts plus the three fixed attributes come to 7 of 8 and 10 of 11.
    gGraphicsCaps.gles.maxAttributes = es2 ? 8 : 11;
    const int accepted = es2 ? 4 : 7;
    // One binding more than the accepted count, so that the refused call also points at an element
    // for every stage it asks for.
    std::vector<Lumaform::TextureBinding> bindings(size_t(accepted + 1));
    TextureCombinersHandle refused = Device().CreateTextureCombiners(accepted + 1, bindings.data(), nullptr, false, false);
    EXPECT_FALSE(refused.IsValid());
    TextureCombinersHandle combiners = Device().CreateTextureCombiners(accepted, bindings.data(), nullptr, false, false);
    ASSERT_TRUE(combiners.IsValid());
    EXPECT_TRUE(Threadable().IsCombineModeSupported(0x12345678u));
    Device().DeleteTextureCombiners(combiners);
    // Deleting also resets the handle that was passed in.
    EXPECT_FALSE(combiners.IsValid());
}

TEST_P(TextureCombinersGLESTests, FewerStagesClearTheTexGenInputsOfTheUnitsPastThem)
{
    // Both sets are made from this one array, so the set of one stage has the same first binding
    // as the set of three, and the combiner values checked at the end belong to binding 0.
    std::vector<Lumaform::TextureBinding> bindings(3);
    bindings[0].m_ColorCombine = 0x01020304u;
    bindings[0].m_AlphaCombine = 0x01050607u;
    TextureCombinersHandle three = Device().CreateTextureCombiners(3, bindings.data(), nullptr, false, false);
    TextureCombinersHandle one = Device().CreateTextureCombiners(1, bindings.data(), nullptr, false, false);
    ASSERT_TRUE(three.IsValid() && one.IsValid());
    const TextureID texture = Device().CreateTextureID();
    Device().SetTextureParams(texture, kTexDim2D, 0, 1, 1, false, 0);
    std::vector<TexEnvData> records(3);
    for (TexEnvData& record : records)
    {
        record.textureID = texture;
        // The flags word carries the texture dimension together with the flag bits.
        record.flags = uint16_t(int(kTexDim2D) | int(TexEnvData::kFlagIdentityMatrix));
    }
    const Vector4f colors[3] = {{0.25f, 0.5f, 0.75f, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    Threadable().SetTextureCombinersThreadable(three, records.data(), colors);
    EXPECT_EQ(Shadow().textureCount, 3);
    // Units 1 and 2 generate coordinates from the position and the normal.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Device().SetTextureTransform(1, kTexDim2D, kTexGenObject, true, identity);
    Device().SetTextureTransform(2, kTexDim2D, kTexGenSphereMap, true, identity);
    // Guards the checks below: if no generation bit were set at this point, finding the bits clear
    // later would prove nothing.
    ASSERT_NE(Shadow().positionTexGen | Shadow().normalTexGen, 0u);
    // Unit 3 lies past the stages of both sets and must come through the switch to fewer stages
    // untouched.
    Device().SetTexture(kShaderFragment, 3, 3, texture, kTexDim2D, 0);

    Threadable().SetTextureCombinersThreadable(one, records.data(), colors);
    EXPECT_EQ(Shadow().textureCount, 1);
    // The mask 6 is binary 110, the bits of units 1 and 2, which the set of one stage no longer
    // uses.
    EXPECT_EQ(Shadow().positionTexGen & 6u, 0u);
    EXPECT_EQ(Shadow().normalTexGen & 6u, 0u);
    EXPECT_EQ(Shadow().activeTextureUnit, 0);
    // Applying texture stages leaves no GLSL program recorded as active.
    EXPECT_EQ(Shadow().activeProgram, nullptr);
    const TextureUnitStateGLES& unit = Shadow().textures[0];
    EXPECT_EQ(unit.colorCombiner, 0x01020304u);
    EXPECT_EQ(unit.alphaCombiner, 0x01050607u);
    EXPECT_EQ(std::vector<float>(unit.textureEnvColor, unit.textureEnvColor + 4),
              (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_NE(Shadow().textures[3].texture, 0u) << "textures past the stages stay bound";

    Device().DeleteTextureCombiners(three);
    Device().DeleteTextureCombiners(one);
    Device().DeleteTexture(texture);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GLES, TextureCombinersGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);

// Hands the prepared stages to the test instead of a context.
class PreparedStagesDevice : public NullGfxDevice
{
public:
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TexEnvData* records,
                                       const Vector4f* colors) override
    {
        // The handle's object is read for the stage count, because the call itself passes none.
        // Records exist only for the stages that have a unit, while there is a colour for every
        // stage, hence the two different lengths. Both arrays are copied so that they can be
        // checked after the call.
        const int count = static_cast<const TextureCombinersGLES*>(combiners.object)->count;
        m_Records.assign(records, records + std::min(count, gGraphicsCaps.maxTexUnits));
        m_Colors.assign(colors, colors + count);
    }
    std::vector<TexEnvData> m_Records;
    std::vector<Vector4f> m_Colors;
};

TEST(TextureCombinersGLES, MoreStagesThanUnitsStillResolveEveryConstantColour)
{
    // The caps are global, so the whole struct is saved here and put back at the end for the tests
    // that follow. No context is needed: the gles functions are called directly with a recording
    // device.
    const GraphicsCaps saved = gGraphicsCaps;
    // Two units against three stages: the test expects two records but all three colours.
    gGraphicsCaps.maxTexUnits = 2;
    gGraphicsCaps.gles.maxAttributes = 16;
    Lumaform::FastPropertyName tint, red;
    tint.Init("_Tint");
    red.Init("_Red");
    Lumaform::PropertySheet sheet;
    sheet.SetVector(tint, 0.1f, 0.2f, 0.3f, 0.4f);
    sheet.SetFloat(red, 0.9f);

    // A vector property, a float property with literals, and literals alone.
    std::vector<Lumaform::TextureBinding> bindings(3);
    bindings[0].m_ConstantColor.m_Name = tint;
    bindings[1].m_ConstantColor.x.name = red;
    bindings[1].m_ConstantColor.y.val = 0.5f;
    bindings[2].m_ConstantColor.w.val = 1;
    TextureCombinersHandle combiners = gles::CreateTextureCombiners(3, bindings.data());
    ASSERT_TRUE(combiners.IsValid());
    {
        PreparedStagesDevice device;
        gles::SetTextureCombiners(device, combiners, &sheet);
        EXPECT_EQ(device.m_Records.size(), 2u);
        ASSERT_EQ(device.m_Colors.size(), 3u);
        EXPECT_EQ(device.m_Colors[0], Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
        // The x component comes from _Red, y from its literal, and the components that were not
        // set read as 0.
        EXPECT_EQ(device.m_Colors[1], Vector4f(0.9f, 0.5f, 0, 0));
        EXPECT_EQ(device.m_Colors[2], Vector4f(0, 0, 0, 1));
    }
    gles::DeleteTextureCombiners(combiners);
    gGraphicsCaps = saved;
}
} // namespace
} // namespace shader_state_gles
