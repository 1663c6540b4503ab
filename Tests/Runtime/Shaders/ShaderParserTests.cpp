/*
 * Feeds short shader texts to the parser and compares the trees and the error lists with exact
 * expected values. Most tests walk a table of cases: ParseText runs the parser and returns a
 * ParseResult that owns the tree, small accessors pick values out of it, and ErrorLines turns the
 * errors into strings that compare as one list. The parser works through global variables, so the
 * larger tables also check after each parse that these were released. Numbers expected here are
 * the encoded values stored in the tree, so a change of encoding in the parser shows up as a
 * failure.
 */
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"
#include "Tests/Runtime/Shaders/ShaderTextSamples.h"

// Named one by one: the device header declares a FloatVal of its own.
using Lumaform::ParserBasePass;
using Lumaform::ParserBindChannels;
using Lumaform::ParserGrabPass;
using Lumaform::ParserPass;
using Lumaform::ParserProperty;
using Lumaform::ParserSetTexture;
using Lumaform::ParserShader;
using Lumaform::ParserShaderState;
using Lumaform::ParserSubProgram;
using Lumaform::ParserSubShader;
using Lumaform::ParserTagMap;
using Lumaform::ParserTextureProperty;
using Lumaform::ParserUsePass;

namespace
{
// Lets unique_ptr release a tree through the parser's own destroy function instead of delete.
// unique_ptr skips the deleter for null, so a failed parse needs no special handling.
struct TreeDeleter
{
    void operator()(ParserShader* shader) const { DestroyParserShader(shader); }
};
using Tree = std::unique_ptr<ParserShader, TreeDeleter>;

// Keeps a tree together with the errors of the same parse. The unique_ptr makes it move-only, so
// the tree has a single owner and is destroyed when the result leaves scope.
struct ParseResult
{
    Tree tree;
    ShaderErrors errors;
};

// Passes the length explicitly, so a text with an embedded NUL reaches the parser whole. The
// renderer decides which sub-programs are kept; with the GLES 2.0 default, those marked for gles3
// or metal are dropped.
ParseResult ParseText(const std::string& text, int renderer = kParserRendererGLES20)
{
    ParseResult result;
    result.tree.reset(PreParseShader(text.data(), text.size(), renderer, result.errors));
    return result;
}

// Renders each error as line, E or W, and message, for example "3 E Parse error: syntax error".
// Comparing the whole list makes an extra, missing or reordered error fail a test, not just a
// wrong text.
std::vector<std::string> ErrorLines(const ShaderErrors& errors)
{
    std::vector<std::string> out;
    for (const ShaderErrors::ShaderError& e : errors)
        out.push_back(std::to_string(e.line) + (e.warning ? " W " : " E ") + e.message);
    return out;
}

// One pass holding the given commands, inside one subshader.
std::string InPass(const std::string& commands)
{
    return "Shader \"t\" { SubShader { Pass { " + commands + " } } }";
}

// The cast is unchecked, so the first pass of the text must be a plain Pass, not a GrabPass or
// UsePass. A tree without a subshader or pass makes at() throw, which fails the test instead of
// reading out of bounds.
const ParserPass& FirstPass(const ParserShader& shader)
{
    return static_cast<const ParserPass&>(*shader.m_SubShaders.at(0)->m_Passes.at(0));
}

// Reads a value that must be a literal: a valid name means the value refers to a property, and
// then the number alone would mislead. Tests that expect a reference read name directly.
float Value(const Lumaform::FloatVal& v)
{
    EXPECT_FALSE(v.name.IsValid());
    return v.val;
}

// Keys and values are both stored as tag ids, so expected values have to go through GetShaderTagID
// too. Returns -1 for a tag that is absent.
int TagValue(const ParserTagMap& tags, const char* key)
{
    auto it = tags.find(GetShaderTagID(key));
    return it == tags.end() ? -1 : it->second;
}

// Checks the parser globals after PreParseShader has returned, on success as well as on failure.
// Zero capacity is a stronger demand than emptiness: a vector that was merely cleared would keep
// its memory and fail here.
void ExpectContextTornDown()
{
    EXPECT_TRUE(g_StateStack.empty());
    EXPECT_EQ(g_StateStack.capacity(), 0u);
    EXPECT_EQ(g_ParserCurrentShader, nullptr);
    EXPECT_EQ(g_ParserCurrentErrors, nullptr);
    EXPECT_EQ(g_ParserAllocator, nullptr);
}
}

TEST(ShaderParser, ShortTextsGiveTheirTrees)
{
    struct Case
    {
        std::string text;
        std::function<void(const ParserShader&)> check;
        // Left out by cases that must parse without a single error or warning; a case that fills
        // it expects a tree and errors together.
        std::vector<std::string> errors = {};
    };
    const Case cases[] = {
        {InPass("Blend One One"),
         [](const ParserShader& s) {
             // Two factors without a comma set the alpha pair as well, so all four values become
             // 1.
             const ParserShaderState& st = FirstPass(s).m_State;
             EXPECT_EQ(Value(st.m_SrcBlend), 1);
             EXPECT_EQ(Value(st.m_DstBlend), 1);
             EXPECT_EQ(Value(st.m_SrcBlendAlpha), 1);
             EXPECT_EQ(Value(st.m_DstBlendAlpha), 1);
         }},
        {InPass("Blend SrcAlpha One, Zero DstAlpha Blend Off BlendOp Max, RevSub"),
         [](const ParserShader& s) {
             // Commands apply in order and the last one wins: Blend Off replaces the factors set
             // just before with 1 and 0. BlendOp takes the colour operation first and the alpha
             // operation after the comma, here 4 for Max and 2 for RevSub.
             const ParserShaderState& st = FirstPass(s).m_State;
             EXPECT_EQ(Value(st.m_SrcBlend), 1);
             EXPECT_EQ(Value(st.m_DstBlend), 0);
             EXPECT_EQ(Value(st.m_BlendOp), 4);
             EXPECT_EQ(Value(st.m_BlendOpAlpha), 2);
         }},
        {InPass("ZTest Greater ZTest On"), [](const ParserShader& s) { EXPECT_EQ(Value(FirstPass(s).m_State.m_ZTest), 4); }},
        {InPass("SetTexture [_T] { Combine texture * primary Double }"),
         [](const ParserShader& s) {
             // Without a comma the single expression serves both colour and alpha, hence the equal
             // values. The top byte follows the scale word: 02 with Double here, 01 in the cases
             // without one, 04 with Quad further down.
             const ParserSetTexture& stage = FirstPass(s).m_TextureStages.at(0);
             EXPECT_EQ(stage.m_ColorCombine, 0x02010103u);
             EXPECT_EQ(stage.m_AlphaCombine, 0x02010103u);
             EXPECT_EQ(std::string(stage.m_TextureProperty.GetName()), "_T");
         }},
        {InPass("SetTexture [_T] { Combine Previous, Texture }"),
         [](const ParserShader& s) {
             // The part after the comma goes to alpha alone. Its value for Texture, 0x01050004, is
             // also what a stage without a block gets for alpha.
             const ParserSetTexture& stage = FirstPass(s).m_TextureStages.at(0);
             EXPECT_EQ(stage.m_ColorCombine, 0x01000000u);
             EXPECT_EQ(stage.m_AlphaCombine, 0x01050004u);
         }},
        {InPass("SetTexture [_A] SetTexture [_B] { Combine One - Constant Lerp (Texture) Previous Quad Matrix [_M] "
                "ConstantColor (1, 2, 3) } SetTexture [_C] { Combine Texture * Primary +- Previous, Constant * Texture - Primary }"),
         [](const ParserShader& s) {
             const std::vector<ParserSetTexture>& stages = FirstPass(s).m_TextureStages;
             // A failed ASSERT leaves only this lambda, which protects the indexing below; the
             // loop then still compares the errors and goes on to the next case.
             ASSERT_EQ(stages.size(), 3u);
             // This stage has no block, so it shows the starting values of a stage.
             EXPECT_EQ(stages[0].m_ColorCombine, 0x01010000u);
             EXPECT_EQ(stages[0].m_AlphaCombine, 0x01050004u);
             // The flag is what separates a stage that was given a constant colour from one that
             // holds only a starting value.
             EXPECT_FALSE(stages[0].m_HasConstantColor);
             EXPECT_EQ(stages[1].m_ColorCombine, 0x040A8100u);
             EXPECT_EQ(std::string(stages[1].m_MatrixProperty.GetName()), "_M");
             EXPECT_TRUE(stages[1].m_HasConstantColor);
             EXPECT_EQ(stages[1].m_ConstantColor.m_Components[2].val, 3);
             // ConstantColor lists three numbers; the missing fourth component becomes 1.
             EXPECT_EQ(stages[1].m_ConstantColor.m_Components[3].val, 1);
             EXPECT_EQ(stages[2].m_ColorCombine, 0x0101C300u);
             EXPECT_EQ(stages[2].m_AlphaCombine, 0x0106E107u);
         }},
        // The tag of the enclosing category wins over the subshader's; LOD comes from the subshader level.
        {"Shader \"t\" { Category { Tags { \"Queue\"=\"Geometry\" } LOD 300 SubShader { Tags { Queue=Overlay "
         "RenderType=Opaque RenderType=Transparent } Pass { LOD 7 Tags { \"Inner\"=\"x\" } } } } }",
         [](const ParserShader& s) {
             // Duplicates resolve differently by place: within one Tags block the later RenderType
             // wins, while for Queue the outer block beats the inner one.
             const ParserSubShader& sub = *s.m_SubShaders.at(0);
             EXPECT_EQ(TagValue(sub.m_Tags, "Queue"), GetShaderTagID("Geometry"));
             EXPECT_EQ(TagValue(sub.m_Tags, "RenderType"), GetShaderTagID("Transparent"));
             // Tags written in a pass must not reach the subshader's map.
             EXPECT_EQ(TagValue(sub.m_Tags, "Inner"), -1);
             EXPECT_EQ(sub.m_LOD, 300);
             // The pass has a LOD of its own in its state, and setting it to 7 leaves the
             // subshader's 300 untouched.
             EXPECT_EQ(FirstPass(s).m_State.m_LOD, 7);
         }},
        // Block commands write the enclosing state; every value can be a property reference.
        {InPass("ZTest Off AlphaTest On [_Cut] Cull Off ColorMask Off Offset -1, [_U] AlphaToMask [_A2M] Color [_Tint] "
                "Stencil { CompBack Less PassFront IncrWrap ReadMask [_RM] } Fog { Range 1, 2 Color [_FC] } "
                "Material { Emission (0.5, [_E], 1) }"),
         [](const ParserShader& s) {
             const ParserShaderState& st = FirstPass(s).m_State;
             // ZTest Off stores 0, whereas ZTest On in an earlier case gives 4, the same value a
             // fresh state starts with.
             EXPECT_EQ(Value(st.m_ZTest), 0);
             EXPECT_EQ(Value(st.m_AlphaTestFunc), 4);
             EXPECT_EQ(std::string(st.m_AlphaTestRef.name.GetName()), "_Cut");
             EXPECT_EQ(Value(st.m_Culling), 0);
             EXPECT_EQ(Value(st.m_ColorMask), 0);
             EXPECT_EQ(Value(st.m_OffsetFactor), -1);
             EXPECT_EQ(std::string(st.m_OffsetUnits.name.GetName()), "_U");
             EXPECT_EQ(std::string(st.m_AlphaToMask.name.GetName()), "_A2M");
             EXPECT_EQ(std::string(st.m_Color.m_Name.GetName()), "_Tint");
             // CompBack and PassFront each write one field of one face. The general comparison
             // keeps its starting value 8, which shows that face commands don't spill over.
             EXPECT_EQ(Value(st.m_StencilOpBack.m_Comp), 2);
             EXPECT_EQ(Value(st.m_StencilOpFront.m_Pass), 6);
             EXPECT_EQ(Value(st.m_StencilOp.m_Comp), 8);
             EXPECT_EQ(std::string(st.m_StencilReadMask.name.GetName()), "_RM");
             EXPECT_EQ(Value(st.m_FogStart), 1);
             EXPECT_EQ(Value(st.m_FogEnd), 2);
             // Range sets only start and end, so the density still refers to its built-in
             // property.
             EXPECT_EQ(std::string(st.m_FogDensity.name.GetName()), "quarn_FogDensity");
             EXPECT_EQ(std::string(st.m_FogColor.m_Name.GetName()), "_FC");
             EXPECT_EQ(Value(st.m_MatEmission.m_Components[0]), 0.5f);
             EXPECT_EQ(std::string(st.m_MatEmission.m_Components[1].name.GetName()), "_E");
             EXPECT_EQ(Value(st.m_MatEmission.m_Components[3]), 1);
             // A colour is either one property reference as a whole, held in m_Name, or a list of
             // components. Here the second component alone is a reference, so m_Name must stay
             // invalid, and the omitted fourth component becomes 1.
             EXPECT_FALSE(st.m_MatEmission.m_Name.IsValid());
         }},
        {"Shader \"t\" { Properties { _T (\"t\", Cube) = \"grey\" { TexGen CubeReflect Matrix [_Mat] LightmapMode 2D } "
         "_C (\"c\", Color) = (1, 0.5, 0.25) _R (\"r\", Range (-1, 2)) = 0.5 } }",
         [](const ParserShader& s) {
             ASSERT_EQ(s.m_Properties.size(), 3u);
             // The options block after the texture's default matters for the next property:
             // without one, the Color type that follows is a syntax error, as the table of broken
             // texts shows.
             const ParserTextureProperty& texture = s.m_Properties[0].m_DefTexture;
             EXPECT_EQ(s.m_Properties[0].m_Type, ParserProperty::kTexture);
             EXPECT_EQ(texture.m_DefaultName, "grey");
             EXPECT_EQ(texture.m_Dimension, kTexDimCube);
             EXPECT_EQ(texture.m_TexGenMode, 4);
             EXPECT_EQ(texture.m_MatrixName, "_Mat");
             EXPECT_EQ(s.m_Properties[1].m_Type, ParserProperty::kColor);
             EXPECT_EQ(s.m_Properties[1].m_DefValue[2], 0.25f);
             // The colour lists three numbers, so alpha is filled in with 1.
             EXPECT_EQ(s.m_Properties[1].m_DefValue[3], 1);
             EXPECT_EQ(s.m_Properties[2].m_Type, ParserProperty::kRange);
             // A range packs three numbers into m_DefValue: the default first, then the lower and
             // upper limits. Range (-1, 2) = 0.5 gives 0.5, -1, 2.
             EXPECT_EQ(s.m_Properties[2].m_DefValue[0], 0.5f);
             EXPECT_EQ(s.m_Properties[2].m_DefValue[1], -1);
             EXPECT_EQ(s.m_Properties[2].m_DefValue[2], 2);
         }},
        {InPass("Name \"pAss\""), [](const ParserShader& s) { EXPECT_EQ(FirstPass(s).m_State.m_Name, "PASS"); }},
        {"Shader \"t\" { Properties { _V (\"v\", Float) = (1, 2, 3, 4) [HideInInspector] [PerRendererData] [Toggle] "
         "_F (\"f\", Float) = 2.5 } }",
         [](const ParserShader& s) {
             ASSERT_EQ(s.m_Properties.size(), 2u);
             // The declared type is Float, but a default in parentheses makes the property a
             // vector: the form of the value decides.
             EXPECT_EQ(s.m_Properties[0].m_Type, ParserProperty::kVector);
             EXPECT_EQ(s.m_Properties[0].m_DefValue[3], 4);
             EXPECT_EQ(s.m_Properties[1].m_Type, ParserProperty::kFloat);
             // HideInInspector and PerRendererData turn into flag bits, while Toggle is kept as
             // attribute text. That is why three bracketed words leave flags of 3 and one
             // attribute, and they belong to the property after them.
             EXPECT_EQ(s.m_Properties[1].m_Flags, 3u);
             ASSERT_EQ(s.m_Properties[1].m_Attributes.size(), 1u);
             EXPECT_EQ(s.m_Properties[1].m_Attributes[0].m_Text, "Toggle");
             EXPECT_EQ(s.m_Properties[1].m_DefValue[0], 2.5f);
         }},
        {InPass("Program \"vp\" { SubProgram { Vector 0 [_A] ConstBuffer \"X\" 16 Vector 1 [_B] 3 "
                "ConstBuffer \"Y\" 64 Matrix 0 [_M] SetTexture 2 [_T] 2D } }"),
         [](const ParserShader& s) {
             const ParserSubProgram& sp = *FirstPass(s).m_Programs[kShaderVertex]->m_SubPrograms.at(0);
             // A parameter goes to the constant buffer opened last before it. Vector 0 precedes
             // both buffers and stays on the sub-program, Vector 1 lands in X, and the matrix
             // lands in Y.
             ASSERT_EQ(sp.m_VectorParams.size(), 1u);
             EXPECT_EQ(sp.m_VectorParams[0].m_Name, "_A");
             // No size follows Vector 0, so its dimension is 4; Vector 1 gives 3 explicitly.
             EXPECT_EQ(sp.m_VectorParams[0].m_Dim, 4);
             EXPECT_TRUE(sp.m_MatrixParams.empty());
             ASSERT_EQ(sp.m_ConstantBuffers.size(), 2u);
             EXPECT_EQ(sp.m_ConstantBuffers[0].m_VectorParams.at(0).m_Name, "_B");
             EXPECT_EQ(sp.m_ConstantBuffers[0].m_VectorParams.at(0).m_Dim, 3);
             EXPECT_EQ(sp.m_ConstantBuffers[1].m_MatrixParams.at(0).m_Name, "_M");
             // Textures stay on the sub-program even after a ConstBuffer. With only one number
             // given, the sampler index is that number, 2.
             EXPECT_EQ(sp.m_TextureParams.at(0).m_SamplerIndex, 2);
         }},
        {InPass("Program \"vp\" { SubProgram { \"first\" } } Program \"vp\" { SubProgram { \"second\" } }"),
         [](const ParserShader& s) {
             const ParserPass& pass = FirstPass(s);
             ASSERT_NE(pass.m_Programs[kShaderVertex], nullptr);
             // The later program replaces the earlier one in the slot. The error is recorded, yet
             // the tree is still returned.
             EXPECT_EQ(pass.m_Programs[kShaderVertex]->m_SubPrograms.at(0)->m_Source, "second");
         },
         {"1 E Shader program of type 'vp' already exists"}},
        {InPass("Program \"fp\" { } Program \"xp\" { SubProgram { } }"),
         [](const ParserShader& s) {
             const ParserPass& pass = FirstPass(s);
             // An empty fp program still fills its slot, while the unknown type xp fills none and
             // adds only an error.
             for (int slot = 0; slot < kShaderTypeCount; ++slot)
                 EXPECT_EQ(pass.m_Programs[slot] != nullptr, slot == kShaderFragment) << slot;
         },
         {"1 E Shader program had errors"}},
        // A program outside a pass is dropped when the next pass begins.
        {"Shader \"t\" { SubShader { Program \"vp\" { } Pass { } } }",
         [](const ParserShader& s) { EXPECT_EQ(FirstPass(s).m_Programs[kShaderVertex], nullptr); }},
        {InPass("BindChannels { Bind \"vertex\", vertex Bind \"tangent\", normal Bind \"Tangent\", texcoord2 }"),
         [](const ParserShader& s) {
             // Indexed by vertex component and holding the source channel, with -1 for unbound.
             // The rejected tangent-to-normal binding leaves its component at -1 and doesn't stop
             // the next Bind, whose capitalised "Tangent" is matched regardless of case.
             const ParserBindChannels& ch = FirstPass(s).m_State.m_Channels;
             EXPECT_EQ(ch.m_ChannelForComponent[kVertexCompVertex], kShaderChannelVertex);
             EXPECT_EQ(ch.m_ChannelForComponent[kVertexCompNormal], -1);
             EXPECT_EQ(ch.m_ChannelForComponent[kVertexCompTexCoord2], kShaderChannelTangent);
         },
         {"0 E Invalid channel binding (5 to 3)"}},
        {"Shader \"t\" { Fallback \"A\", 2 Fallback \"B\" Fallback Off Dependency \"D\" = \"V\" CustomEditor \"E\" "
         "SubShader { Pass { } GrabPass { Tags { \"A\"=\"B\" \"A\"=\"C\" } Name \"grab\" \"_Grab\" } UsePass \"x/pAss\" } }",
         [](const ParserShader& s) {
             // Fallback Off sets a flag but leaves the name read before it, so code that uses the
             // name has to look at the flag too.
             EXPECT_EQ(s.m_FallbackName, "B");
             EXPECT_TRUE(s.m_FallbackOff);
             ASSERT_EQ(s.m_Dependencies.size(), 1u);
             EXPECT_EQ(s.m_Dependencies[0].second, "V");
             EXPECT_EQ(s.m_CustomEditorName, "E");
             const std::vector<ParserBasePass*>& passes = s.m_SubShaders.at(0)->m_Passes;
             ASSERT_EQ(passes.size(), 3u);
             // Passes keep the order of the text, so index 1 is the GrabPass; the cast depends on
             // that.
             const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(*passes[1]);
             EXPECT_EQ(grab.m_Kind, ParserBasePass::kGrabPass);
             EXPECT_EQ(grab.m_Name, "GRAB");
             EXPECT_EQ(grab.m_TextureName, "_Grab");
             EXPECT_EQ(TagValue(grab.m_Tags, "A"), GetShaderTagID("C"));
             EXPECT_EQ(passes[2]->m_Kind, ParserBasePass::kUsePass);
             // UsePass keeps the letters as written, whereas Name turns its text into capitals
             // ("grab" becomes "GRAB").
             EXPECT_EQ(static_cast<const ParserUsePass&>(*passes[2]).m_Name, "x/pAss");
         }},
        // Integers read from the text are clamped before conversion.
        {"Shader \"t\" { SubShader { LOD 99999999999 Pass { GpuProgramID -99999999999 Program \"vp\" { SubProgram { "
         "Vector 1" + std::string(40, '0') + " [_V] -3000000000 SetTexture [_T] Cube ConstBuffer \"C\" 99999999999 } } } } }",
         [](const ParserShader& s) {
             // 99999999999 lies above 2147483647 and becomes INT_MAX; the same number with a minus
             // sign becomes INT_MIN. Converting an out-of-range value without the clamp would not
             // give a dependable result.
             EXPECT_EQ(s.m_SubShaders.at(0)->m_LOD, INT_MAX);
             const ParserPass& pass = FirstPass(s);
             EXPECT_EQ(pass.m_State.m_GpuProgramID, INT_MIN);
             const ParserSubProgram& sp = *pass.m_Programs[kShaderVertex]->m_SubPrograms.at(0);
             // The index is a 1 followed by forty zeros, too large even for 64 bits, and it ends
             // at the same limit.
             EXPECT_EQ(sp.m_VectorParams.at(0).m_Index, INT_MAX);
             EXPECT_EQ(sp.m_VectorParams.at(0).m_Dim, INT_MIN);
             // SetTexture without a number gives index 0.
             EXPECT_EQ(sp.m_TextureParams.at(0).m_Index, 0);
             EXPECT_EQ(sp.m_TextureParams.at(0).m_Dim, kTexDimCube);
             EXPECT_EQ(sp.m_ConstantBuffers.at(0).m_Size, INT_MAX);
         }},
    };
    for (const Case& c : cases)
    {
        ParseResult parsed = ParseText(c.text);
        // Must be an ASSERT, since the check dereferences the tree. The message prints the errors
        // because they usually explain why a tree is missing.
        ASSERT_NE(parsed.tree, nullptr) << c.text << "\n" << ::testing::PrintToString(ErrorLines(parsed.errors));
        // By now PreParseShader has returned and released its globals, so the check can only
        // succeed if the tree stands on its own.
        c.check(*parsed.tree);
        EXPECT_EQ(ErrorLines(parsed.errors), c.errors) << c.text;
        ExpectContextTornDown();
    }
}

TEST(ShaderParser, StatesNestAndPassesKeepTheirOwnCopies)
{
    ParseResult parsed = ParseText(kRealisticShaderText);
    ASSERT_NE(parsed.tree, nullptr) << ::testing::PrintToString(ErrorLines(parsed.errors));
    // A warning is part of the error list but doesn't fail the parse: the tree is there and the
    // list holds just this entry, marked W.
    EXPECT_EQ(ErrorLines(parsed.errors), (std::vector<std::string>{"41 W check this"}));
    const ParserShader& s = *parsed.tree;
    EXPECT_EQ(s.m_Name, "Custom/Water Surface");
    EXPECT_EQ(g_LastParsedShaderName, "Custom/Water Surface");
    EXPECT_EQ(s.m_FallbackName, "VertexLit");
    ASSERT_EQ(s.m_Properties.size(), 4u);
    EXPECT_EQ(s.m_Properties[1].m_Type, ParserProperty::kTexture);
    EXPECT_EQ(s.m_Properties[1].m_DefTexture.m_DefaultName, "white");
    EXPECT_EQ(s.m_Properties[2].m_Type, ParserProperty::kRange);
    EXPECT_EQ(s.m_Properties[2].m_DefValue[2], 1);
    EXPECT_EQ(s.m_Properties[3].m_DefValue[1], -0.5f);

    ASSERT_EQ(s.m_SubShaders.size(), 1u);
    const ParserSubShader& sub = *s.m_SubShaders[0];
    EXPECT_EQ(sub.m_LOD, 200);
    EXPECT_EQ(TagValue(sub.m_Tags, "Queue"), GetShaderTagID("Transparent"));
    ASSERT_EQ(sub.m_Passes.size(), 2u);

    // Each pass holds its state by value. The checks of this pass and of the second one together
    // show that what one pass sets stays out of the other.
    const ParserShaderState& first = static_cast<const ParserPass&>(*sub.m_Passes[0]).m_State;
    EXPECT_EQ(first.m_Name, "BASE");
    EXPECT_EQ(Value(first.m_SrcBlend), 5);
    EXPECT_EQ(Value(first.m_DstBlendAlpha), 10);
    EXPECT_EQ(Value(first.m_ZWrite), 0);
    EXPECT_EQ(Value(first.m_Culling), 2);
    EXPECT_EQ(Value(first.m_ColorMask), 14);
    EXPECT_EQ(first.m_FogMode, 3);
    EXPECT_FLOAT_EQ(Value(first.m_FogDensity), 0.1f);
    // The name is invalid because this pass gives its fog colour as numbers; the second pass,
    // which sets none, still has the built-in name.
    EXPECT_FALSE(first.m_FogColor.m_Name.IsValid());
    EXPECT_EQ(Value(first.m_StencilRef), 2);
    // The comparison is still at its starting value 8 although the pass operation was set, so a
    // Stencil block changes only what it names.
    EXPECT_EQ(Value(first.m_StencilOp.m_Comp), 8);
    EXPECT_EQ(Value(first.m_StencilOp.m_Pass), 2);
    EXPECT_EQ(std::string(first.m_MatDiffuse.m_Name.GetName()), "_Color");
    EXPECT_EQ(std::string(first.m_Shininess.name.GetName()), "_Shininess");
    EXPECT_TRUE(first.m_Lighting);
    EXPECT_TRUE(first.m_SeparateSpecular);
    EXPECT_EQ(first.m_ColorMaterial, 2);
    EXPECT_EQ(first.m_Channels.m_ChannelForComponent[kVertexCompTexCoord0], kShaderChannelTexCoord0);
    ASSERT_EQ(static_cast<const ParserPass&>(*sub.m_Passes[0]).m_TextureStages.size(), 2u);

    // The second pass inherits nothing from the first.
    const ParserPass& second = static_cast<const ParserPass&>(*sub.m_Passes[1]);
    EXPECT_TRUE(second.m_State.m_Name.empty());
    // 1, -1 and the built-in fog colour name are the starting values. Source blend 5 or fog mode 3
    // here would mean that the state of the first pass had leaked.
    EXPECT_EQ(Value(second.m_State.m_SrcBlend), 1);
    EXPECT_EQ(second.m_State.m_FogMode, -1);
    EXPECT_EQ(std::string(second.m_State.m_FogColor.m_Name.GetName()), "quarn_FogColor");
    const ParserSubProgram& sp = *second.m_Programs[kShaderVertex]->m_SubPrograms.at(0);
    EXPECT_EQ(sp.m_Source.substr(0, 6), "!!GLES");
    EXPECT_EQ(sp.m_MatrixParams.at(0).m_Name, "glstate_matrix_mvp");
    EXPECT_EQ(sp.m_Channels.m_ChannelForComponent[kVertexCompVertex], kShaderChannelVertex);
    // Keywords are compared through the keyword set, not as text, so the expected name must be
    // turned into a keyword first.
    EXPECT_TRUE(sp.m_Keywords.IsEnabled(keywords::Create("SHADOWS_OFF")));
}

TEST(ShaderParser, BrokenTextsGiveNullAndASyntaxErrorAtTheOffendingLine)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> errors;
    };
    const std::string syntax = " E Parse error: syntax error";
    // Errors found while scanning, such as an unclosed comment, come first and are followed by the
    // syntax error they lead to. The case with an embedded NUL needs the explicit length, since a
    // string built from the bare literal would end at that NUL.
    const Case cases[] = {
        {"Shader \"t\" {\n SubShader {\n }\n}", {"3" + syntax}},
        {"Shader \"t\" { SubShader { Pass { } \nZWrite Off } }", {"2" + syntax}},
        {"Shader \"t\" {\n\n ZWrite Off }", {"3" + syntax}},
        {"Shader \"t\" { }\n}", {"2" + syntax}},
        {"Shader \"t\" { SubShader { Pass {\n Blend One } } }", {"2" + syntax}},
        {"Shader \"t\" { SubShader { Pass {\n SetTexture [_T]\n ZWrite On } } }", {"3" + syntax}},
        // A texture property without options leaves the scanner in the texture state, where Color is a name.
        {"Shader \"t\" { Properties { _T (\"t\", 2D) = \"w\"\n _C (\"c\", Color) = (1,1,1,1) } }", {"2" + syntax}},
        {"Shader \"t\" { SubShader { Pass { Program \"vp\" { SubProgram { SetTexture [_T] 2D\n Bind \"v\" Vertex } } } } }",
         {"2" + syntax}},
        {"Shader \"t\"\n{ /* open", {"2 E Parse error: Block comment not closed (EOF in comment)", "2" + syntax}},
        {"Shader \"t\" {\n#warning\n}", {"2 E Parse error: #warning not terminated", "2" + syntax}},
        {"Shader \"t\" {\n#error", {"2 E Parse error: #error not terminated", "2" + syntax}},
        {"", {"1" + syntax}},
        {std::string("Shader \"t\" { \0 }", 17), {"1" + syntax}},
    };
    for (const Case& c : cases)
    {
        ParseResult parsed = ParseText(c.text);
        EXPECT_EQ(parsed.tree, nullptr) << c.text;
        EXPECT_EQ(ErrorLines(parsed.errors), c.errors) << c.text;
        // Checked after each failure, because a syntax error can strike with several states still
        // on the stack.
        ExpectContextTornDown();
    }
    // Nothing of a failed parse reaches the next one.
    ParseResult next = ParseText(InPass("ZWrite Off"));
    ASSERT_NE(next.tree, nullptr);
    EXPECT_EQ(Value(FirstPass(*next.tree).m_State.m_ZWrite), 0);
    // No ZTest was given, so 4 shows that this parse began from a fresh state.
    EXPECT_EQ(Value(FirstPass(*next.tree).m_State.m_ZTest), 4);
    EXPECT_TRUE(next.errors.empty());
}

// An #error that is ended by a newline is recorded with its text, and parsing goes on. Contrast
// the broken texts, where the text ends directly after #error and the parse fails.
TEST(ShaderParser, ADirectiveErrorKeepsTheTree)
{
    ParseResult parsed = ParseText("Shader \"t\" {\n#error not finished\n}");
    ASSERT_NE(parsed.tree, nullptr);
    EXPECT_EQ(ErrorLines(parsed.errors), (std::vector<std::string>{"2 E not finished"}));
}

// Covers both sides of the depth limit: 20000 levels must fail in an orderly way, and 1000 must
// still parse.
TEST(ShaderParser, DeepNestingExhaustsTheStacksWithoutLeaking)
{
    std::string nested = "Shader \"t\" {\n";
    for (int i = 0; i < 20000; ++i)
        nested += "Category { ZWrite Off ";
    ParseResult parsed = ParseText(nested);
    EXPECT_EQ(parsed.tree, nullptr);
    EXPECT_EQ(ErrorLines(parsed.errors), (std::vector<std::string>{"2 E Parse error: memory exhausted"}));
    // Each level pushes a state before the parser gives up, so this is where states left on the
    // stack would show.
    ExpectContextTornDown();

    // Depths the stacks can hold still parse (the stacks grow past their first 200 entries).
    std::string deep = "Shader \"t\" {";
    for (int i = 0; i < 1000; ++i)
        deep += "Category { ";
    // The subshader and pass close themselves; the 1000 braces close the categories and the last
    // one closes the shader.
    deep += "SubShader { Pass { } }" + std::string(1000, '}') + "}";
    ParseResult ok = ParseText(deep);
    ASSERT_NE(ok.tree, nullptr) << ::testing::PrintToString(ErrorLines(ok.errors));
    EXPECT_EQ(ok.tree->m_SubShaders.size(), 1u);
}

// Sub-programs for other platforms are dropped during parsing, so the same text gives different
// trees. "d" names no platform and is kept for each renderer tried here, and the order of the text
// is preserved.
TEST(ShaderParser, RendererChoosesTheSubProgramsKept)
{
    const std::string text = InPass(
        "Program \"vp\" { SubProgram \"gles \" { \"a\" } SubProgram \"gles3 \" { \"b\" } SubProgram \"metal \" { \"c\" } "
        "SubProgram { \"d\" } }");
    struct Case
    {
        int renderer;
        std::vector<std::string> sources;
    };
    const Case cases[] = {
        {kParserRendererGLES20, {"a", "d"}},
        {kParserRendererGLES30, {"a", "b", "c", "d"}},
        {kParserRendererMetal, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases)
    {
        ParseResult parsed = ParseText(text, c.renderer);
        ASSERT_NE(parsed.tree, nullptr);
        std::vector<std::string> sources;
        for (const ParserSubProgram* sp : FirstPass(*parsed.tree).m_Programs[kShaderVertex]->m_SubPrograms)
            sources.push_back(sp->m_Source);
        EXPECT_EQ(sources, c.sources) << c.renderer;
        EXPECT_TRUE(parsed.errors.empty());
        // The renderer type keeps its value after the parse, unlike the pointers that are reset to
        // null.
        EXPECT_EQ(g_ParserCurrentRendererType, c.renderer);
    }
}

// A sub-program is ignored when its platform text doesn't contain the renderer's substring. For
// renderer 8, "d3d9 gles " is kept because it contains "gles " with the space, while "gles3 " is
// dropped because a 3 follows the s. Case counts, so "OPENGL" is dropped for renderer 0. A null
// platform is kept, and so is the text given for number 99.
TEST(ShaderParser, IgnoreTableMatchesPlatformSubstrings)
{
    struct Case
    {
        int renderer;
        const char* platform;
        bool ignore;
    };
    const Case cases[] = {
        {8, "gles ", false}, {8, "gles3 ", true}, {8, "glesdesktop ", true}, {8, "d3d9 gles ", false},
        {10, "glesdesktop ", false}, {10, "gles ", true}, {0, "opengl", false}, {0, "OPENGL", true},
        {11, "anything", false}, {16, "gles ", false}, {4, "x", false}, {99, "x", false},
        {8, nullptr, false}, {0, nullptr, false},
        // Each renderer's own substring keeps its sub-program; another renderer's drops it.
        {1, "d3d9", false}, {1, "d3d11", true}, {2, "d3d11", false}, {2, "d3d9", true}, {3, "ps3", false},
        {3, "ps4", true}, {6, "xbox360", false}, {6, "xboxone", true}, {9, "flash", false}, {9, "gles ", true},
        {12, "psp2", false}, {12, "ps4", true}, {13, "ps4", false}, {13, "ps3", true}, {14, "xboxone", false},
        {14, "xbox360", true}, {5, "d3d9", false}, {7, "opengl", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeIgnoreCurrentSubProgram(c.renderer, c.platform), c.ignore)
            << c.renderer << " " << (c.platform ? c.platform : "(null)");
}

// The three bytes EF BB BF are skipped only together. A mark with nothing after it leaves an empty
// text, which is a syntax error, and two of the bytes count as ordinary text that the grammar
// rejects.
TEST(ShaderParser, ByteOrderMarkIsSkippedOnlyWhenWhole)
{
    const std::string text = InPass("Cull Front");
    ParseResult marked = ParseText("\xEF\xBB\xBF" + text);
    ASSERT_NE(marked.tree, nullptr);
    EXPECT_EQ(Value(FirstPass(*marked.tree).m_State.m_Culling), 1);
    EXPECT_TRUE(marked.errors.empty());

    EXPECT_EQ(ParseText("\xEF\xBB\xBF").tree, nullptr);
    EXPECT_EQ(ParseText("\xEF\xBB" + text).tree, nullptr);
}

TEST(ShaderParser, LastParsedShaderNameIsSetOnceTheNameIsRead)
{
    ParseResult ok = ParseText("Shader \"First\" { }");
    ASSERT_NE(ok.tree, nullptr);
    EXPECT_EQ(g_LastParsedShaderName, "First");
    EXPECT_TRUE(ok.tree->m_Properties.empty());
    EXPECT_TRUE(ok.tree->m_SubShaders.empty());

    // The name is stored before the body is read, so a text that fails later still leaves its name
    // for messages.
    EXPECT_EQ(ParseText("Shader \"Second\" { oops }").tree, nullptr);
    EXPECT_EQ(g_LastParsedShaderName, "Second");
    EXPECT_EQ(ParseText("Shader { }").tree, nullptr);
    // With no name in the text the variable is empty rather than still "Second", so an older name
    // is not mistaken for the current one.
    EXPECT_EQ(g_LastParsedShaderName, "");
}

// Fills a state directly, with no parse running. These values are what a pass ends up with for
// commands it leaves out, so changing one affects shaders that don't mention the setting.
TEST(ShaderParser, DefaultStateHoldsTheStartingValues)
{
    ParserShaderState state;
    CreateDefaultShaderState(state);
    EXPECT_EQ(Value(state.m_ZTest), 4);
    EXPECT_EQ(Value(state.m_ZWrite), 1);
    EXPECT_EQ(Value(state.m_Culling), 2);
    EXPECT_EQ(Value(state.m_ColorMask), 15);
    EXPECT_EQ(Value(state.m_StencilReadMask), 255);
    EXPECT_EQ(Value(state.m_StencilOpBack.m_Comp), 8);
    EXPECT_EQ(Value(state.m_MatEmission.m_Components[3]), 1);
    EXPECT_EQ(state.m_FogMode, -1);
    EXPECT_EQ(state.m_GpuProgramID, -1);
    EXPECT_EQ(std::string(state.m_FogStart.name.GetName()), "quarn_FogStart");
    EXPECT_EQ(std::string(state.m_FogEnd.name.GetName()), "quarn_FogEnd");
    EXPECT_EQ(std::string(state.m_FogDensity.name.GetName()), "quarn_FogDensity");
    // Read directly because Value() would fail here: the density refers to a property, and the
    // number beside the name is 0.
    EXPECT_EQ(state.m_FogDensity.val, 0);
    EXPECT_EQ(std::string(state.m_FogColor.m_Name.GetName()), "quarn_FogColor");
}
