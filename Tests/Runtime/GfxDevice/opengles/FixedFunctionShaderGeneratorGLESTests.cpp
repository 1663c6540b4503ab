// The generated fixed-function texts: exact lines where they are fixed, and a table of states
// whose texts must compile and link on real OpenGL ES 2.0 (version 200) and 3.0 (version 300).
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/FixedFunctionShaderGeneratorGLES.h"
#include "Runtime/GfxDevice/FixedFunctionState.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/GfxDevice/opengles/FfpTestStates.h"
#include "Tests/Support/GLContextFixture.h"
#include "Tests/Support/LogCapture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace
{
using QuarnTest::GLESVersion;

// Packs a two-argument combiner word.
uint32_t Combine(int operation, int sourceA, int operandA, int sourceB = 0, int operandB = 0, int scale = 1)
{
    // The second source takes bits 0 and 1, its operand starts at 2, the operation at 8, the first
    // source at 16, its operand at 18 and the scale at 24. The expected texts below show the
    // codes: sources 0 to 3 are previous, texture, constant and vertex colour; operands 0 to 3 are
    // colour, alpha, one minus colour and one minus alpha. Combine(2, 2, 3, 3, 1, 4) gives
    // 0x040E0207.
    return uint32_t(sourceB) | uint32_t(operandB) << 2 | uint32_t(operation) << 8 | uint32_t(sourceA) << 16 |
           uint32_t(operandA) << 18 | uint32_t(scale) << 24;
}

// Packs a three-argument combiner word; function 0 lerp, 1 multiply-add, 2 unsupported, 3 multiply-subtract.
uint32_t Combine3(int function, int sourceA, int operandA, int sourceB, int operandB, int sourceC, bool oneMinusC)
{
    // Bit 15 marks the word as a three-argument one, so the bits below it hold the third source,
    // its one-minus flag and the function instead of an operation. The third source has no
    // operand, as the texts read its alpha. Combine3(0, 1, 0, 0, 0, 2, false) gives 0x01018200.
    return uint32_t(sourceB) | uint32_t(operandB) << 2 | uint32_t(sourceC) << 8 | uint32_t(oneMinusC) << 11 |
           uint32_t(function) << 13 | 1u << 15 | uint32_t(sourceA) << 16 | uint32_t(operandA) << 18 | 1u << 24;
}

// Texture times the previous result at scale 1, which packs to 0x01010100.
const uint32_t kModulateTexture = Combine(1, 1, 0, 0, 0);

FfpState PlainState()
{
    return QuarnTest::PlainFfpState();
}

void AddUnit(FfpState& state, uint32_t color, uint32_t alpha, int texGen = 0, bool cube = false, bool matrix = false,
             bool projected = false)
{
    // The old count is the index of the new unit, so units are numbered in the order of the calls.
    // A state takes at most kMaxFFPTextureUnits of them.
    const int i = state.texUnitCount++;
    state.colorCombiners[i] = color;
    state.alphaCombiners[i] = alpha;
    state.texGenModes[i] = texGen;
    if (cube)
        state.cubeUnits |= uint8_t(1u << i);
    // Two bits per unit: the lower says that the unit has a matrix, the upper that it is
    // projected. Unit 1 with both sets bits 2 and 3, which is 0xC. Generated coordinates switch
    // the matrix on by themselves.
    if (matrix || texGen > 0)
        state.texMatrices |= 1u << (2 * i);
    if (projected)
        state.texMatrices |= 1u << (2 * i + 1);
}

// Replaces the light list but only ever adds flags, so call it once per state. Type 0 is a spot
// light, 1 directional and 2 a point light, as the calls expected in the light test show.
void SetLights(FfpState& state, std::initializer_list<int> types)
{
    state.flags |= kFFPLighting;
    state.lightCount = 0;
    // An empty list leaves this true, so a lit state without lights also gets
    // kFFPAllLightsDirectional.
    bool allDirectional = true;
    for (int type : types)
    {
        const int i = state.lightCount++;
        // Each light has four bits. They are cleared first because the plain state leaves them all
        // ones, and OR alone would change nothing. The list {2, 1} makes the low byte 0x12.
        state.lightTypes = (state.lightTypes & ~(0xFu << (4 * i))) | uint32_t(type) << (4 * i);
        allDirectional = allDirectional && type == kLightTypeDirectionalGLES;
    }
    if (allDirectional)
        state.flags |= kFFPAllLightsDirectional;
}

std::string CombinerStatement(uint32_t word, combiner::Channels channels, int unit = 0)
{
    std::ostringstream text;
    AddTextureCombinerBody(text, unit, word, channels);
    return text.str();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The generator reads this global capability, so it is reset on both sides of a test; otherwise a
// test that sets it would change the texts expected by the others.
class FixedFunctionTexts : public ::testing::Test
{
protected:
    void SetUp() override { gGraphicsCaps.gles.useUniformBuffersForBuiltins = false; }
    void TearDown() override { gGraphicsCaps.gles.useUniformBuffersForBuiltins = false; }
};

// Compares whole texts, so any added, missing or reordered line fails. There is no #version line,
// which GLSL ES reads as version 1.00, and the normal is declared although nothing uses it.
TEST_F(FixedFunctionTexts, PlainStateAtVersion200)
{
    const FfpState state = PlainState();
    EXPECT_EQ(ffp::gles::BuildVProgSource(state, 200),
              "    uniform highp mat4 glstate_matrix_mvp;\n"
              "attribute highp vec4 _glesVertex;\n"
              "attribute mediump vec3 _glesNormal;\n"
              "attribute lowp vec4 _glesColor;\n"
              "varying lowp vec4 v_color;\n"
              "\nvoid main()\n"
              "{\n"
              "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
              "    vec4 vertexColor = _glesColor;\n"
              "    v_color = vertexColor;\n"
              "}\n");
    // Without texture units the vertex colour goes straight to the output.
    EXPECT_EQ(ffp::gles::BuildFShaderSource(state, 200),
              "varying lowp vec4 v_color;\n"
              "\nvoid main()\n"
              "{\n"
              "    lowp vec4 color = v_color;\n"
              "    gl_FragColor = color;\n"
              "}\n");
}

TEST_F(FixedFunctionTexts, Version300UsesInOutAndItsOwnOutput)
{
    FfpState state = PlainState();
    AddUnit(state, kModulateTexture, kModulateTexture);
    const std::string vertex = ffp::gles::BuildVProgSource(state, 300);
    const std::string fragment = ffp::gles::BuildFShaderSource(state, 300);
    // Nothing may come before the #version directive, so the check is for a prefix and not just
    // for the line being somewhere in the text.
    EXPECT_EQ(vertex.rfind("#version 300 es\n", 0), 0u);
    EXPECT_TRUE(Contains(vertex, "\nin highp vec4 _glesVertex;\n"));
    EXPECT_TRUE(Contains(vertex, "\nout lowp vec4 v_color;\n"));
    EXPECT_FALSE(Contains(vertex, "attribute"));
    EXPECT_EQ(fragment.rfind("#version 300 es\nin lowp vec4 v_color;\n", 0), 0u);
    EXPECT_TRUE(Contains(fragment, "out lowp vec4 _glesFragColor;\n"));
    // The local variable has the name of the built-in function. This is valid because its scope
    // begins after its initializer, where the call still means the function.
    EXPECT_TRUE(Contains(fragment, "        lowp vec4 texture = texture(u_sampler0, v_texCoord0);\n"));
    EXPECT_TRUE(Contains(fragment, "    _glesFragColor = color;\n"));
    EXPECT_FALSE(Contains(fragment, "gl_FragColor"));
}

TEST_F(FixedFunctionTexts, UniformBuffersHoldTheBuiltInMatrices)
{
    // Must be set before the text is generated; the fixture clears it again.
    gGraphicsCaps.gles.useUniformBuffersForBuiltins = true;
    FfpState state = PlainState();
    // The sphere map needs the eye position and the normal, which brings both model-view matrices
    // into the transform block. Generated coordinates also turn on the unit's matrix, which fills
    // the second block.
    AddUnit(state, kModulateTexture, kModulateTexture, kTexGenSphereMap);
    const std::string vertex = ffp::gles::BuildVProgSource(state, 300);
    EXPECT_TRUE(Contains(vertex, "uniform _ffTransform {\n"
                                 "     highp mat4 glstate_matrix_mvp;\n"
                                 "     highp mat4 glstate_matrix_modelview0;\n"
                                 "     highp mat4 glstate_matrix_invtrans_modelview0;\n"
                                 "};\n"))
        << vertex;
    EXPECT_TRUE(Contains(vertex, "uniform _ffUVTransform {\n highp mat4 glstate_matrix_texture0;\n};\n")) << vertex;
    // These names have to equal the block names in the text above, so a renaming has to change
    // both.
    EXPECT_STREQ(GetFFPTransformBlockName().GetName(), "_ffTransform");
    EXPECT_STREQ(GetFFPUVTransformBlockName().GetName(), "_ffUVTransform");
}

// Generates one statement per word and compares it exactly, including the brackets and the
// spelling of the scale factor.
TEST_F(FixedFunctionTexts, CombinerStatements)
{
    struct Case
    {
        const char* what;
        uint32_t word;
        // Chooses both the target and the swizzle: color with rgba, color.rgb with rgb, or color.a
        // with a. An alpha operand is repeated to the same width, as in .aaaa or .aaa.
        combiner::Channels channels;
        const char* expected;
    };
    // Scale 1 writes no factor, while 2 and 4 append one. The dot products need all three colour
    // channels, so they write the whole colour in the rgb pass and give an empty text for the
    // alpha pass. The lerp takes the second source first: the third source's alpha moves the
    // result from the second source to the first.
    const Case cases[] = {
        {"replace", Combine(0, 1, 0), combiner::kChannelsRGBA, "        color = (texture).rgba;\n"},
        {"modulate, scale 2", Combine(1, 1, 0, 0, 0, 2), combiner::kChannelsRGB,
         "        color.rgb = (texture).rgb * (prev).rgb * float(2.0);\n"},
        {"add, one minus alpha", Combine(2, 2, 3, 3, 1, 4), combiner::kChannelsRGBA,
         "        color = ((vec4(1.0) - _glesTextureEnvColor0).aaaa + (v_color).aaaa) * float(4.0);\n"},
        {"add signed", Combine(3, 1, 1, 3, 1), combiner::kChannelsAlpha,
         "        color.a = ((texture).a + (v_color).a - float(0.5));\n"},
        {"subtract, one minus colour", Combine(4, 1, 2, 0, 0), combiner::kChannelsRGB,
         "        color.rgb = ((vec4(1.0) - texture).rgb - (prev).rgb);\n"},
        {"dot product (colour) on rgb writes all four", Combine(6, 1, 0, 0, 0), combiner::kChannelsRGB,
         "        color = vec4(vec3(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5))), (texture).a);\n"},
        {"dot product (colour) alpha word", Combine(6, 1, 0, 0, 0), combiner::kChannelsAlpha, ""},
        {"dot product (all)", Combine(7, 1, 0, 0, 0), combiner::kChannelsRGBA,
         "        color = vec4(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5)));\n"},
        {"dot product (all) alpha word", Combine(7, 1, 0, 0, 0), combiner::kChannelsAlpha, ""},
        {"lerp by the constant's alpha", Combine3(0, 1, 0, 0, 0, 2, false), combiner::kChannelsRGBA,
         "        color = mix((prev).rgba, (texture).rgba, (_glesTextureEnvColor0).a);\n"},
        {"lerp by one minus alpha", Combine3(0, 1, 0, 0, 0, 3, true), combiner::kChannelsRGB,
         "        color.rgb = mix((prev).rgb, (texture).rgb, (vec4(1.0) - v_color).a);\n"},
        {"multiply-add", Combine3(1, 1, 0, 0, 0, 3, false), combiner::kChannelsRGB,
         "        color.rgb = ((texture).rgb * (v_color).aaa + (prev).rgb);\n"},
        {"multiply-subtract", Combine3(3, 1, 0, 0, 0, 3, false), combiner::kChannelsAlpha,
         "        color.a = ((texture).a * (v_color).a - (prev).a);\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CombinerStatement(c.word, c.channels), c.expected) << c.what;
}

// Parts that cannot be expressed still have to give a valid expression, along with one message.
// Each block has its own LogCapture, so the messages of one part do not mix with those of the
// next.
TEST_F(FixedFunctionTexts, UnsupportedCombinerPartsAreReported)
{
    {
        LogCapture log;
        // Function 2 gives the same text as function 0, the lerp.
        EXPECT_EQ(CombinerStatement(Combine3(2, 1, 0, 0, 0, 2, false), combiner::kChannelsRGBA),
                  "        color = mix((prev).rgba, (texture).rgba, (_glesTextureEnvColor0).a);\n");
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Combiner function not supported by OpenGLES, defaulting to LERP!"});
    }
    {
        LogCapture log;
        // Operation 10 sets bits 9 and 11 and leaves bit 15 clear, so the word is still read as a
        // two-argument one and reaches the operation check. The result is constant white.
        EXPECT_EQ(CombinerStatement(Combine(10, 1, 0), combiner::kChannelsRGB), "        color.rgb = vec3(1.0);\n");
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Error: Unsupported combiner operation 10\n"});
    }
    {
        LogCapture log;
        std::ostringstream text;
        // Source 5 does not fit the two bits that Combine leaves for a source and would spill into
        // the operand. The function is therefore called directly, with a cast value.
        AddTexOperandSrc(text, 0, combiner::kChannelsRGB, combiner::kOperandColor, combiner::Source(5));
        EXPECT_EQ(text.str(), "(vec4(1.0)).rgb");
        EXPECT_EQ(log.ConsoleText(), "Error: Unsupported combiner source 5\n");
    }
}

TEST_F(FixedFunctionTexts, EqualWordsMakeOneStatementOthersTwo)
{
    // Unit 0 has equal colour and alpha words, unit 1 has different ones, and unit 2 pairs a dot
    // product with a separate alpha word.
    FfpState state = PlainState();
    AddUnit(state, kModulateTexture, kModulateTexture);
    AddUnit(state, Combine(0, 1, 0), Combine(0, 0, 1));
    AddUnit(state, Combine(6, 1, 0, 0, 0), Combine(0, 1, 1));
    const std::string fragment = ffp::gles::BuildFShaderSource(state, 200);
    // The first unit has nothing before it, so its previous result is the vertex colour; later
    // units read color, as the next check shows.
    EXPECT_TRUE(Contains(fragment, "    {\n        /* Combiner 0 */\n"
                                   "        lowp vec4 texture = texture2D(u_sampler0, v_texCoord0);\n"
                                   "        lowp vec4 prev = v_color;\n"
                                   "        color = (texture).rgba * (prev).rgba;\n"
                                   "    }\n"))
        << fragment;
    EXPECT_TRUE(Contains(fragment, "        lowp vec4 prev = color;\n"
                                   "        color.rgb = (texture).rgb;\n"
                                   "        color.a = (prev).a;\n"))
        << fragment;
    // Unit 2: the dot product writes all four; its separate alpha word still follows.
    EXPECT_TRUE(Contains(fragment, "        color = vec4(vec3(4.0 * dot(")) << fragment;
    EXPECT_TRUE(Contains(fragment, "(texture).a);\n        color.a = (texture).a;\n    }\n")) << fragment;
}

// The shader states when to throw the fragment away, so the comparison is the reverse of the
// function that lets it pass: "less" discards on >=.
TEST_F(FixedFunctionTexts, AlphaTestRejectsWithTheOppositeComparison)
{
    struct Case
    {
        int function;
        const char* expected; // the test's lines; null: none
    };
    // Never discards without a comparison. Disabled and always produce no test at all, so the
    // closing brace follows the colour output directly.
    const Case cases[] = {
        {kFuncDisabled, nullptr},
        {kFuncNever, "        discard;\n}\n"},
        {kFuncLess, "    if (color.a >=_glesAlphaTestReference)\n        discard;\n}\n"},
        {kFuncEqual, "    if (color.a !=_glesAlphaTestReference)\n        discard;\n}\n"},
        {kFuncLEqual, "    if (color.a >_glesAlphaTestReference)\n        discard;\n}\n"},
        {kFuncGreater, "    if (color.a <=_glesAlphaTestReference)\n        discard;\n}\n"},
        {kFuncNotEqual, "    if (color.a ==_glesAlphaTestReference)\n        discard;\n}\n"},
        {kFuncGEqual, "    if (color.a <_glesAlphaTestReference)\n        discard;\n}\n"},
        {kFuncAlways, nullptr},
    };
    for (const Case& c : cases)
    {
        FfpState state = PlainState();
        state.alphaTest = int8_t(c.function);
        const std::string fragment = ffp::gles::BuildFShaderSource(state, 200);
        const std::string tail = std::string("    gl_FragColor = color;\n") + (c.expected ? c.expected : "}\n");
        // If the text were shorter than the tail, the subtraction would wrap around and substr
        // would throw. With std::min the whole text is compared and the mismatch is printed.
        EXPECT_EQ(fragment.substr(fragment.size() - std::min(fragment.size(), tail.size())), tail) << c.function;
        // The reference value is declared whenever there is a test, which includes never, although
        // that case does not read it.
        EXPECT_EQ(Contains(fragment, "uniform lowp float _glesAlphaTestReference;\n"), c.expected != nullptr)
            << c.function;
        if (c.function == kFuncNever)
        {
            EXPECT_FALSE(Contains(fragment, "if (color.a"));
        }
    }
}

TEST_F(FixedFunctionTexts, AtMostFourLightsAllFourDeclared)
{
    FfpState state = PlainState();
    // Six lights go in and the first four are used, so light3 is a spot light again and the last
    // two leave no trace.
    SetLights(state, {0, 1, 2, 0, 1, 2});
    const std::string six = ffp::gles::BuildVProgSource(state, 200);
    EXPECT_TRUE(Contains(six, "    color += computeSpotLight(light0, eyePosition, eyeNormal, vertexColor);\n"));
    EXPECT_TRUE(Contains(six, "    color += computeDirLight(light1, eyeNormal, vertexColor);\n"));
    EXPECT_TRUE(Contains(six, "    color += computePointLight(light2, eyePosition, eyeNormal, vertexColor);\n"));
    EXPECT_TRUE(Contains(six, "    color += computeSpotLight(light3, eyePosition, eyeNormal, vertexColor);\n"));
    EXPECT_FALSE(Contains(six, "light4"));

    // A single light still declares the uniforms of all four, so the set of names does not depend
    // on the light count.
    FfpState one = PlainState();
    SetLights(one, {kLightTypeDirectionalGLES});
    const std::string text = ffp::gles::BuildVProgSource(one, 200);
    for (const char* name : {"uniform vec4 quarn_LightColor3;\n", "uniform vec4 quarn_LightPosition3;\n",
                             "uniform vec4 quarn_SpotDirection3;\n", "uniform vec4 quarn_LightAtten3;\n",
                             "uniform vec4 glstate_lightmodel_ambient;\n"})
        EXPECT_TRUE(Contains(text, name)) << name;
    // Finds the variables of a second light. The search is case-sensitive, so a uniform such as
    // quarn_LightColor1 does not match.
    EXPECT_FALSE(Contains(text, "light1"));
    // All lights directional: no eye position.
    EXPECT_FALSE(Contains(text, "eyePosition  ="));
}

// The sphere map: the reflected eye vector, tilted by (0, 0, 1), scaled by half its inverse length
// into the unit disc around (0.5, 0.5); without the half the reflections are stretched twofold.
TEST_F(FixedFunctionTexts, SphereMapCoordinatesComeFromTheHalvedReflection)
{
    // The sphere map sits on unit 1, behind a plain unit, so that the unit number in the
    // attribute, matrix and output names is checked as well.
    FfpState state = PlainState();
    AddUnit(state, kModulateTexture, kModulateTexture);
    AddUnit(state, kModulateTexture, kModulateTexture, kTexGenSphereMap);
    const std::string vertex = ffp::gles::BuildVProgSource(state, 200);
    EXPECT_TRUE(Contains(vertex, "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n")) << vertex;
    EXPECT_TRUE(Contains(vertex, "uniform highp mat4 glstate_matrix_invtrans_modelview0;\n")) << vertex;
    // A reflection of (0, 0, 1) becomes (0, 0, 2), m is 1 / (2 * 2) = 0.25 and the result is the
    // centre (0.5, 0.5). A reflection of (1, 0, 0) becomes (1, 0, 1), m is about 0.354 and x is
    // about 0.854.
    EXPECT_TRUE(Contains(vertex, "{\n"
                                 "    vec3 n = vec3(glstate_matrix_invtrans_modelview0 * _glesMultiTexCoord1);\n"
                                 "    vec3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + vec3(0,0,1);\n"
                                 "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n"
                                 "    vec2 texCoord = refl.xy * m + vec2(0.5, 0.5);\n"
                                 "    v_texCoord1 = vec2(glstate_matrix_texture1 * vec4(texCoord, 0,0));\n"
                                 "}\n"))
        << vertex;
}

TEST_F(FixedFunctionTexts, CubeUnitWithoutMatrixPassesItsCoordinatesThrough)
{
    // A cube unit looks up by direction, so three components are passed on. Without a matrix bit
    // the matrix must not even be declared; with it, the same three components come from the
    // product.
    FfpState state = PlainState();
    AddUnit(state, kModulateTexture, kModulateTexture, kTexGenDisabled, /*cube*/ true);
    const std::string vertex = ffp::gles::BuildVProgSource(state, 200);
    EXPECT_TRUE(Contains(vertex, "    v_texCoord0 = vec3(_glesMultiTexCoord0);\n")) << vertex;
    EXPECT_FALSE(Contains(vertex, "glstate_matrix_texture0"));

    FfpState transformed = PlainState();
    AddUnit(transformed, kModulateTexture, kModulateTexture, kTexGenDisabled, true, /*matrix*/ true);
    EXPECT_TRUE(Contains(ffp::gles::BuildVProgSource(transformed, 200),
                         "    v_texCoord0 = vec3(glstate_matrix_texture0 * _glesMultiTexCoord0);\n"));
}

// Every light type and count, tex-gen mode, cube unit, combiner operation, operand and source,
// fog mode and alpha function, in a handful of states each.
std::vector<std::pair<std::string, FfpState>> CompileCases()
{
    // The name stored with each state is printed when its program fails to link, so it should
    // identify the state by itself.
    std::vector<std::pair<std::string, FfpState>> cases;
    cases.emplace_back("plain", PlainState());
    {
        FfpState s = PlainState();
        s.flags |= kFFPVertexColorFromUniform | kFFPPointSize;
        cases.emplace_back("uniform colour, points", s);
    }
    for (int count = 0; count <= 6; ++count)
    {
        FfpState s = PlainState();
        // The entry at index n lists n lights, so the array must cover 0 to 6. Five and six lights
        // go beyond the four that the text uses.
        const std::initializer_list<int> all[] = {{}, {1}, {2, 1}, {0, 1, 2}, {1, 1, 1, 1}, {2, 0, 1, 2, 0}, {0, 1, 2, 0, 1, 2}};
        SetLights(s, all[count]);
        // Odd counts take specular and emission, even ones ambient-diffuse and the uniform colour,
        // so both sets of flags meet several light lists.
        if (count % 2)
            s.flags |= kFFPSpecular | kFFPColorMaterialEmission;
        else
            s.flags |= kFFPColorMaterialAmbientDiffuse | kFFPVertexColorFromUniform;
        cases.emplace_back("lights " + std::to_string(count), s);
    }
    for (int texGen = 0; texGen <= 5; ++texGen)
    {
        FfpState s = PlainState();
        AddUnit(s, kModulateTexture, kModulateTexture, texGen);
        // The cube unit replaces with the previous result and so leaves the colour alone; it is
        // there for its coordinates. The third unit has a matrix without generated coordinates and
        // is projected for odd modes.
        AddUnit(s, Combine(0, 0, 0), Combine(0, 0, 1), texGen, /*cube*/ true);
        AddUnit(s, kModulateTexture, Combine(1, 1, 1, 0, 1), 0, false, /*matrix*/ true, /*projected*/ texGen % 2);
        cases.emplace_back("tex-gen " + std::to_string(texGen), s);
    }
    {
        // Two-argument operations with every operand and source.
        FfpState s = PlainState();
        const int operations[] = {0, 1, 2, 3, 4, 6, 7};
        for (int unit = 0; unit < 7; ++unit)
        {
            // The remainders move the sources and operands on from unit to unit. Unit 5 has
            // operation 6, sources 1 and 2, operands 1 and 3, and scale 4. The OR with 1 in the
            // alpha word restricts its first operand to 1 or 3, the two that read alpha.
            const int op = operations[unit];
            AddUnit(s, Combine(op, unit % 4, unit % 4, (unit + 1) % 4, (unit + 2) % 4, 1 << (unit % 3)),
                    Combine(op, (unit + 3) % 4, unit % 4 | 1, unit % 4, 3));
        }
        cases.emplace_back("two-argument combiners", s);
    }
    {
        FfpState s = PlainState();
        // Function 2 is left out because it logs a message, and the test using these states
        // expects an empty log.
        for (int function : {0, 1, 3})
            AddUnit(s, Combine3(function, 1, 0, 0, 2, 2, function == 1), Combine3(function, 3, 1, 1, 3, 0, false));
        // Equal words for colour and alpha, so the three-argument form is also compiled as a
        // single four-channel statement.
        AddUnit(s, Combine3(0, 2, 2, 3, 0, 1, true), Combine3(0, 2, 2, 3, 0, 1, true));
        cases.emplace_back("three-argument combiners", s);
    }
    for (int fog = 0; fog <= 3; ++fog)
    {
        FfpState s = PlainState();
        s.fogMode = int8_t(fog);
        AddUnit(s, kModulateTexture, kModulateTexture);
        // A light and a texture unit are added so that fog is compiled together with both.
        SetLights(s, {2});
        cases.emplace_back("fog " + std::to_string(fog), s);
    }
    // Counts through the comparison functions, which relies on their values being consecutive.
    for (int function = kFuncNever; function <= kFuncAlways; ++function)
    {
        FfpState s = PlainState();
        s.alphaTest = int8_t(function);
        cases.emplace_back("alpha function " + std::to_string(function), s);
    }
    return cases;
}

class FixedFunctionProgramsCompile : public QuarnTest::GLContextFixture
{
protected:
    void SetUp() override
    {
        QuarnTest::GLContextFixture::SetUp();
        // Uniform blocks need GLSL ES 3.00, so the built-in matrices go into blocks on that
        // context alone.
        gGraphicsCaps.gles.useUniformBuffersForBuiltins = GetParam() == GLESVersion::kGLES3;
    }
    void TearDown() override
    {
        gGraphicsCaps.gles.useUniformBuffersForBuiltins = false;
        QuarnTest::GLContextFixture::TearDown();
    }
};

// Checks with the real GLSL compiler what the text comparisons cannot: that the two stages are
// valid and agree with each other.
TEST_P(FixedFunctionProgramsCompile, EveryStateOfTheTableLinks)
{
    const int version = GetParam() == GLESVersion::kGLES3 ? 300 : 200;
    // Created before any text is generated, so that a message from the generator for any state is
    // caught by the check after the loop.
    LogCapture log;
    for (const auto& [what, state] : CompileCases())
    {
        const std::string vertex = ffp::gles::BuildVProgSource(state, version);
        const std::string fragment = ffp::gles::BuildFShaderSource(state, version);
        std::string errors;
        const unsigned program = QuarnTest::BuildGLProgram(vertex, fragment, errors);
        EXPECT_NE(program, 0u) << what << "\n" << errors << "\n" << vertex << "\n" << fragment;
        // A program of 0 is ignored here, so one failing state does not stop the ones after it.
        glDeleteProgram(program);
    }
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GLES, FixedFunctionProgramsCompile, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
