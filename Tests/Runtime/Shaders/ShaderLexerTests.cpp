/*
 * Scans short texts and compares the tokens, written out as strings, with expected ones. ScanText
 * points the parser globals at local objects, drains yylex and passes each token to Describe,
 * which must read yylval and yylineno before the next call changes them. Many words are keywords
 * only in a certain context, so texts often begin with a word such as Blend or Fog that puts the
 * lexer into the right state.
 */
#include "Runtime/Shaders/ShaderParser/ShaderLexer.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"

namespace
{
// Writes a token as its kind, its value if it has one, and its line, so "-.5" on the first line
// becomes "n:-0.5@1". Kinds in capitals carry no value.
std::string Describe(int token)
{
    std::ostringstream out;
    switch (token)
    {
        case TOK_NUMBER: out << "n:" << yylval.f; break;
        case TOK_IDENTIFIER: out << "id:" << yylval.s; break;
        case TOK_STRING: out << "str:" << yylval.s; break;
        case TOK_BRACKETNAME: out << "br:" << yylval.s; break;
        case TOK_COMPARISON: out << "cmp:" << yylval.i; break;
        case TOK_COLORMASKVALUE: out << "mask:" << yylval.i; break;
        case TOK_CHANNEL: out << "chan:" << yylval.i; break;
        case TOK_TEXGENMODE: out << "texgen:" << yylval.i; break;
        case TOK_COLORMATERIALMODE: out << "cmat:" << yylval.i; break;
        case TOK_FOGMODE: out << "fogmode:" << yylval.i; break;
        case TOK_STENCILOP: out << "stencilop:" << yylval.i; break;
        case TOK_COMBSOURCE: out << "src:" << yylval.i; break;
        case TOK_BLENDFACTOR: out << "factor:" << yylval.i; break;
        case TOK_BLENDOPERATION: out << "op:" << yylval.i; break;
        case TOK_FACE: out << "face:" << yylval.i; break;
        case TOK_TEXDIM: out << "dim:" << yylval.i; break;
        case TOK_SUBSHADER: out << "SUBSHADER"; break;
        case TOK_SHADER: out << "SHADER"; break;
        case TOK_COLORMASK: out << "COLORMASK"; break;
        case TOK_COLOR: out << "COLOR"; break;
        case TOK_RANGE: out << "RANGE"; break;
        case TOK_ZTEST: out << "ZTEST"; break;
        case TOK_BLEND: out << "BLEND"; break;
        case TOK_BIND: out << "BIND"; break;
        case TOK_ON: out << "ON"; break;
        case TOK_OFF: out << "OFF"; break;
        case TOK_FOG: out << "FOG"; break;
        case TOK_MODE: out << "MODE"; break;
        case TOK_STENCIL: out << "STENCIL"; break;
        case TOK_STENCILPASS: out << "SPASS"; break;
        case TOK_PASS: out << "PASS"; break;
        case TOK_SETTEXTURE: out << "SETTEXTURE"; break;
        case TOK_COMBINE: out << "COMBINE"; break;
        case TOK_TEXONE: out << "TEXONE"; break;
        case TOK_TEXGEN: out << "TEXGEN"; break;
        case TOK_COLORMATERIAL: out << "COLORMATERIAL"; break;
        case TOK_FLOAT: out << "FLOAT"; break;
        default:
            // Codes below 256 are the character itself, such as '{'. Other tokens without a case
            // print their number, which is how the table expects TOK_COMP.
            if (token < 256)
                out << "'" << char(token) << "'";
            else
                out << "tok" << token;
    }
    out << "@" << yylineno;
    return out.str();
}

// Holds copies of the token texts, so it stays valid after the lexer's strings and the allocator
// are gone.
struct Scan
{
    std::vector<std::string> tokens;
    ShaderErrors errors;
};

Scan ScanText(const std::string& text)
{
    StackAllocator allocator(1 << 16, "ShaderLexerTests");
    Scan scan;
    g_ParserAllocator = &allocator;
    // Points into the result being built and is therefore reset before the function returns it.
    g_ParserCurrentErrors = &scan.errors;
    // When setup refuses the text, the token list stays empty and the errors tell why.
    if (SetupLexer(text.data(), text.size()))
    {
        for (int token = yylex(); token != 0; token = yylex())
        {
            scan.tokens.push_back(Describe(token));
            // Freed only after Describe has copied the text into its own string.
            if (token == TOK_IDENTIFIER || token == TOK_STRING || token == TOK_BRACKETNAME)
                FreeParserString(yylval.s);
        }
        TearDownLexer();
    }
    g_ParserCurrentErrors = nullptr;
    g_ParserAllocator = nullptr;
    return scan;
}

// Gives line, severity and message, as in "2 W careful here", in the order the set iterates.
std::vector<std::string> Errors(const ShaderErrors& errors)
{
    std::vector<std::string> out;
    for (const ShaderErrors::ShaderError& e : errors)
        out.push_back(std::to_string(e.line) + (e.warning ? " W " : " E ") + e.message);
    return out;
}

using Tokens = std::vector<std::string>;
}

// Most rows pin down when a word is a keyword. A comparison word ends the state ZTest opened, so
// in "ZTest LEqual Less" the second one is a plain name. In the texture state a source and Alpha
// form one token only with a single blank between them: "Texture Alpha" is src:5, but "Previous
// Alpha" with two blanks is src:0 and a name.
TEST(ShaderLexer, TokenTable)
{
    struct Case
    {
        const char* text;
        Tokens tokens;
    };
    // Words match whole and in any case, so SubShaders is a name. A minus belongs to the number
    // only when it touches it: "-.5" is one token, "- 1" is two. There is no exponent form, so
    // "1.5e3" splits into 1.5 and the name e3.
    const Case cases[] = {
        {"SUBSHADER subshader SubShader SubShaders Shaderx", {"SUBSHADER@1", "SUBSHADER@1", "SUBSHADER@1", "id:SubShaders@1", "id:Shaderx@1"}},
        {"-.5 - 1 1.5e3 1. 0.5f", {"n:-0.5@1", "'-'@1", "n:1@1", "n:1.5@1", "id:e3@1", "n:1@1", "n:0.5@1", "id:f@1"}},
        {"ColorMask RGB ColorMask 0 ColorMask rgba", {"COLORMASK@1", "mask:14@1", "COLORMASK@1", "mask:0@1", "COLORMASK@1", "mask:15@1"}},
        {"ColorMask [_Mask] A", {"COLORMASK@1", "br:_Mask@1", "mask:1@1"}},
        {"[1] [_A b(1,2).c] # #linex", {"'['@1", "n:1@1", "']'@1", "br:_A b(1,2).c@1", "id:#@1", "id:#linex@1"}},
        {"SetTexture [_T] { Previous Texture Constant Primary Previous Alpha Texture Alpha Constant Alpha Primary Alpha }",
         {"SETTEXTURE@1", "br:_T@1", "'{'@1", "src:0@1", "src:1@1", "src:2@1", "src:3@1", "src:4@1", "src:5@1", "src:6@1",
          "src:7@1", "'}'@1"}},
        {"SetTexture [_T] { combine Previous  Alpha, Texture Alpha One }",
         {"SETTEXTURE@1", "br:_T@1", "'{'@1", "COMBINE@1", "src:0@1", "id:Alpha@1", "','@1", "src:5@1", "TEXONE@1", "'}'@1"}},
        {"Blend One SrcAlpha ConstantAlpha OneMinusConstantColor Front On False",
         {"BLEND@1", "factor:1@1", "factor:5@1", "factor:1@1", "factor:0@1", "face:1@1", "ON@1", "OFF@1"}},
        {"ZTest LEqual Less", {"ZTEST@1", "cmp:4@1", "id:Less@1"}},
        {"ZTest Never ZTest Less ZTest Equal ZTest LEqual ZTest Greater ZTest NotEqual ZTest GEqual ZTest Always",
         {"ZTEST@1", "cmp:1@1", "ZTEST@1", "cmp:2@1", "ZTEST@1", "cmp:3@1", "ZTEST@1", "cmp:4@1", "ZTEST@1", "cmp:5@1",
          "ZTEST@1", "cmp:6@1", "ZTEST@1", "cmp:7@1", "ZTEST@1", "cmp:8@1"}},
        // The comparison state outlives braces: only a comparison word or a pass keyword ends it.
        {"ZTest [_Z] } Less Blend Less", {"ZTEST@1", "br:_Z@1", "'}'@1", "cmp:2@1", "BLEND@1", "id:Less@1"}},
        {"Bind Color Color", {"BIND@1", "chan:2@1", "COLOR@1"}},
        {"Bind texcoord7 Bind ATTR15 Bind Normal", {"BIND@1", "chan:12@1", "BIND@1", "chan:28@1", "BIND@1", "chan:3@1"}},
        {"Fog { Mode Exp2 Color Off } Off", {"FOG@1", "'{'@1", "MODE@1", "fogmode:3@1", "COLOR@1", "fogmode:0@1", "'}'@1", "OFF@1"}},
        {"Stencil { Pass Replace Comp Always } Pass", {"STENCIL@1", "'{'@1", "SPASS@1", "stencilop:2@1", "tok" + std::to_string(TOK_COMP) + "@1", "cmp:8@1", "'}'@1", "PASS@1"}},
        {"Stencil { Pass Keep Pass Zero Pass Replace Pass IncrSat Pass DecrSat Pass Invert Pass IncrWrap Pass DecrWrap }",
         {"STENCIL@1", "'{'@1", "SPASS@1", "stencilop:0@1", "SPASS@1", "stencilop:1@1", "SPASS@1", "stencilop:2@1", "SPASS@1",
          "stencilop:3@1", "SPASS@1", "stencilop:4@1", "SPASS@1", "stencilop:5@1", "SPASS@1", "stencilop:6@1", "SPASS@1",
          "stencilop:7@1", "'}'@1"}},
        {"ColorMaterial x \n AmbientAndDiffuse On", {"COLORMATERIAL@1", "cmat:2@1", "ON@1"}},
        {"SetTexture [_T] { TexGen CubeNormal } Color", {"SETTEXTURE@1", "br:_T@1", "'{'@1", "TEXGEN@1", "texgen:5@1", "'}'@1", "COLOR@1"}},
        // A texture property without options leaves the texture state: Color and Range are names there.
        {"_T (\"t\", 2D) = \"white\" Color Range", {"id:_T@1", "'('@1", "str:t@1", "','@1", "dim:2@1", "')'@1", "'='@1", "str:white@1", "id:Color@1", "id:Range@1"}},
        // In the texture state Bind keeps the state, so a channel name that follows is a plain name.
        {"SetTexture [_T] Bind Vertex }", {"SETTEXTURE@1", "br:_T@1", "BIND@1", "id:Vertex@1", "'}'@1"}},
        {"Int Float", {"FLOAT@1", "FLOAT@1"}},
        {"a\r\nb\n\rc\rd\ne", {"id:a@1", "id:b@2", "id:c@3", "id:d@4", "id:e@5"}},
        {"a // x\nb /* 1 /* 2 */ still */ c", {"id:a@1", "id:b@2", "id:c@2"}},
        {"/**\n*/ a /*/\r\n*/ b", {"id:a@2", "id:b@3"}},
        {"a\n\n\n\n#line 100\nb", {"id:a@1", "id:b@100"}},
        {"#line 4 0\nb #line\nc", {"id:b@40", "id:c@0"}},
        {"\"one\ntwo\nthree\" x", {"str:one\ntwo\nthree@3", "id:x@3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanText(c.text).tokens, c.tokens) << c.text;
}

// Every word that carries a value gives its code: blend factors and operations, faces, texture
// dimensions, colour masks, channels, tex-gen, fog and colour-material modes.
TEST(ShaderLexer, EveryValueWordGivesItsCode)
{
    struct Row
    {
        std::string text;
        // The words that set the state are tokens too: in "Blend One" the value is at 1, and in
        // "Fog { Mode Exp }" it is at 3.
        size_t position; // of the value token
        std::string token;
    };
    std::vector<Row> rows;
    // The index is the expected code, so DstColor at index 2 must give factor:2. A name put in the
    // middle would shift all the codes after it.
    const char* factors[] = {"Zero", "One", "DstColor", "SrcColor", "OneMinusDstColor", "SrcAlpha", "OneMinusSrcColor",
                             "DstAlpha", "OneMinusDstAlpha", "SrcAlphaSaturate", "OneMinusSrcAlpha"};
    for (int code = 0; code < int(std::size(factors)); ++code)
        rows.push_back({std::string("Blend ") + factors[code], 1, "factor:" + std::to_string(code) + "@1"});
    // The constant factors have no codes of their own: the plain ones come out as One does and the
    // inverted ones as Zero does.
    for (const auto& [word, code] : {std::pair{"ConstantColor", 1}, std::pair{"ConstantAlpha", 1},
                                     std::pair{"OneMinusConstantColor", 0}, std::pair{"OneMinusConstantAlpha", 0}})
        rows.push_back({std::string("Blend ") + word, 1, "factor:" + std::to_string(code) + "@1"});
    const char* operations[] = {"Add", "Sub", "RevSub", "Min", "Max", "LogicalClear", "LogicalSet", "LogicalCopy",
                                "LogicalCopyInverted", "LogicalNoop", "LogicalInvert", "LogicalAnd", "LogicalNand",
                                "LogicalOr", "LogicalNor", "LogicalXor", "LogicalEquiv", "LogicalAndReverse",
                                "LogicalAndInverted", "LogicalOrReverse", "LogicalOrInverted"};
    for (int code = 0; code < int(std::size(operations)); ++code)
        rows.push_back({std::string("BlendOp ") + operations[code], 1, "op:" + std::to_string(code) + "@1"});
    // Faces and texture dimensions are recognised without an opening word, hence position 0.
    rows.push_back({"Front", 0, "face:1@1"});
    rows.push_back({"Back", 0, "face:2@1"});
    for (const auto& [word, code] : {std::pair{"2D", 2}, std::pair{"Rect", 2}, std::pair{"3D", 3}, std::pair{"Cube", 4},
                                     std::pair{"Any", 5}})
        rows.push_back({word, 0, "dim:" + std::to_string(code) + "@1"});
    // R is 8, G is 4, B is 2 and A is 1, added up whatever the order or case of the letters: "rg"
    // gives 12 and "BA" gives 3.
    for (const auto& [mask, code] : {std::pair{"R", 8}, std::pair{"G", 4}, std::pair{"B", 2}, std::pair{"A", 1},
                                     std::pair{"rg", 12}, std::pair{"BA", 3}, std::pair{"0", 0}, std::pair{"ARGB", 15}})
        rows.push_back({std::string("ColorMask ") + mask, 1, "mask:" + std::to_string(code) + "@1"});
    // Color and Color0 are the same channel, but TexCoord is 4 while TexCoord0 is 5. The numbered
    // ones follow without a gap: TexCoord0 to 7 give 5 to 12, and ATTR0 to 15 give 13 to 28.
    std::vector<std::pair<std::string, int>> channels = {{"Vertex", 1}, {"Color", 2}, {"Color0", 2}, {"Normal", 3}, {"TexCoord", 4}};
    for (int k = 0; k < 8; ++k)
        channels.push_back({"TexCoord" + std::to_string(k), 5 + k});
    for (int k = 0; k < 16; ++k)
        channels.push_back({"ATTR" + std::to_string(k), 13 + k});
    for (const auto& [word, code] : channels)
        rows.push_back({"Bind " + word, 1, "chan:" + std::to_string(code) + "@1"});
    const char* texGens[] = {"SphereMap", "ObjectLinear", "EyeLinear", "CubeReflect", "CubeNormal"};
    // Codes begin at 1 here, so the name is looked up at code - 1.
    for (int code = 1; code <= 5; ++code)
        rows.push_back({std::string("SetTexture [_T] { TexGen ") + texGens[code - 1] + " }", 4, "texgen:" + std::to_string(code) + "@1"});
    // Global is the one mode with a negative code.
    for (const auto& [word, code] : {std::pair{"Off", 0}, std::pair{"Linear", 1}, std::pair{"Exp", 2}, std::pair{"Exp2", 3},
                                     std::pair{"Global", -1}})
        rows.push_back({std::string("Fog { Mode ") + word + " }", 3, "fogmode:" + std::to_string(code) + "@1"});
    rows.push_back({"ColorMaterial Emission", 1, "cmat:1@1"});
    rows.push_back({"ColorMaterial AmbientAndDiffuse", 1, "cmat:2@1"});

    for (const Row& r : rows)
    {
        const Tokens tokens = ScanText(r.text).tokens;
        // Stops the test when a scan gives too few tokens, since the next line would read past the
        // end.
        ASSERT_GT(tokens.size(), r.position) << r.text;
        EXPECT_EQ(tokens[r.position], r.token) << r.text;
    }
}

TEST(ShaderLexer, ZeroByteIsTheEndForTheParserButSkippedInColorMaterial)
{
    // The lengths are given because a string made from the bare literal would end at its first
    // zero byte.
    Scan plain = ScanText(std::string("a\0b", 3));
    EXPECT_EQ(plain.tokens, (Tokens{"id:a@1"}));
    // After ColorMaterial the lexer skips whatever is not one of its mode words, the zero byte
    // included, and so reaches Emission.
    Scan material = ScanText(std::string("ColorMaterial \0 Emission x", 26));
    EXPECT_EQ(material.tokens, (Tokens{"COLORMATERIAL@1", "cmat:1@1", "id:x@1"}));
}

TEST(ShaderLexer, DirectivesAndUnclosedCommentsReportAtTheirLine)
{
    struct Case
    {
        std::string text;
        Tokens tokens;
        std::vector<std::string> errors;
    };
    // A #warning or #error needs text and a line end after it. With both, the message loses its
    // leading blanks and the scan goes on; otherwise an error is reported and no more tokens come,
    // so b is missing in the third row. Line numbers too large for an int stay at 2147483647, and
    // the newline does not push them further. The run of 300 digits also yields a number token,
    // whose value overflows to inf.
    const Case cases[] = {
        {"a\n#warning  careful here\nb", {"id:a@1", "id:b@3"}, {"2 W careful here"}},
        {"a\n#error broken\r\nb", {"id:a@1", "id:b@3"}, {"2 E broken"}},
        {"a\n#warning\nb", {"id:a@1"}, {"2 E Parse error: #warning not terminated"}},
        {"a\n#error  \t", {"id:a@1"}, {"2 E Parse error: #error not terminated"}},
        {"a\n#error text at the end", {"id:a@1"}, {"2 E Parse error: #error not terminated"}},
        {"a /* x\n /* y */\n", {"id:a@1"}, {"3 E Parse error: Block comment not closed (EOF in comment)"}},
        {"#line 99999999999999999999\nx", {"id:x@2147483647"}, {}},
        {"#line " + std::string(300, '9') + "\nx", {"n:inf@2147483647", "id:x@2147483647"}, {}},
    };
    for (const Case& c : cases)
    {
        Scan scan = ScanText(c.text);
        EXPECT_EQ(scan.tokens, c.tokens) << c.text;
        EXPECT_EQ(Errors(scan.errors), c.errors) << c.text;
    }
}

TEST(ShaderLexer, OversizedTextIsAParseError)
{
    StackAllocator allocator(4096, "ShaderLexerTests");
    ShaderErrors errors;
    g_ParserAllocator = &allocator;
    g_ParserCurrentErrors = &errors;
    // The size passed is over the limit while the text is one character long, so setup has to
    // refuse by the size alone, before reading that far.
    EXPECT_FALSE(SetupLexer("x", kMaxShaderTextSize + 1));
    // After a failed setup the lexer reports the end at once, so a caller that still asks for
    // tokens stops.
    EXPECT_EQ(yylex(), 0);
    EXPECT_TRUE(errors.HasErrors());
    g_ParserCurrentErrors = nullptr;
    g_ParserAllocator = nullptr;
}
