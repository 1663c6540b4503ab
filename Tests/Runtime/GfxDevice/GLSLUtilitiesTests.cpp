/*
 * Checks the text helpers for GLSL source and the fog patch, which edits a vertex and a fragment
 * shader in place. The helpers find the version, step over directives and statements, replace
 * strings and count varyings. The patch adds declarations, computes a fog factor after the
 * position is written, and sends the colour output through a local variable so that it can be
 * blended at the end of main. Some results are compared byte for byte, so a change in inserted
 * whitespace also fails here.
 */
#include "Runtime/GfxDevice/opengles/GLSLUtilities.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <gtest/gtest.h>

namespace
{

// Returns 0 when no version directive comes next after optional whitespace.
TEST(GLSLUtilities, ParseGLSLVersionReadsOnlyALeadingDirective)
{
    struct Case
    {
        const char* source;
        size_t pos;
        int version;
    };
    // Blanks may stand before the '#' and between the words. The number ends at the first
    // non-digit, so "310es" gives 310, and parsing starts at the given position, here after "xyz".
    // A number too large for an int is held at the maximum, 2147483647.
    const Case cases[] = {
        {"#version 300 es\nvoid main(){}", 0, 300},
        {" \t\r\n#  version\t100\n", 0, 100},
        {"#version 310es", 0, 310},
        {"xyz#version 120", 3, 120},
        {"#define A\n#version 300 es\n", 0, 0}, // another directive first: not seen
        {"// comment\n#version 300 es\n", 0, 0},
        {"#versio", 0, 0},
        {"#vers 300", 0, 0},
        {"#version es", 0, 0},
        {"#version", 0, 0},
        {"", 0, 0},
        {"   ", 0, 0},
        {"#version 99999999999", 0, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseGLSLVersion(c.source, c.pos), c.version) << c.source;
}

TEST(GLSLUtilities, SkipGLSLDirectivesStopsAtFirstCodeCharacter)
{
    struct Case
    {
        const char* source;
        size_t pos;
        size_t expected;
    };
    // Kept in a named string because the table stores its c_str() pointer, which has to stay valid
    // through the loop.
    const std::string threeDirectives = "#version 300 es\n#define A 1\n#define B 2\nuniform vec4 x;";
    // Offsets count every character: two for the line break, two blanks, twelve for the directive,
    // two for the next break and one tab make 19. The skip stops at code, so starting at the "x"
    // on offset 10 stays there although another directive follows.
    const Case cases[] = {
        {threeDirectives.c_str(), 0, threeDirectives.find("uniform")},
        {"\r\n  #version 100\r\n\tvoid main", 0, 19},
        {"// comment\n#define A\n", 0, 0}, // comments are not recognised
        {"#define A\n#define B", 0, 19},   // directives to the end
        {"void main(){}", 0, 0},
        {"#define A\nx\n#define B\ny", 10, 10},
        {"", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkipGLSLDirectives(c.source, c.pos), c.expected) << c.source;
}

// The position is both input and output. The result tells whether any text is left after the
// statement; when it is false the position is at the end of the text.
TEST(GLSLUtilities, SkipUntilStatementEndStepsPastSemicolonAndLineBreaks)
{
    struct Case
    {
        const char* source;
        size_t pos;
        size_t expected;
        bool inside;
    };
    // In the first row the ';' is at 5 and three line break characters follow, so the position is
    // 9. The blanks after them are not skipped, and in the second row the position stays at the
    // blank on 6.
    const Case cases[] = {
        {"a = b;\r\n\n  c;", 0, 9, true},
        {"a = b; c;", 0, 6, true},
        {"a = b;\n\n", 0, 8, false}, // nothing but line breaks follow
        {"a = b", 0, 5, false},      // no ';' at all
        {"a; b; c", 2, 5, true},
    };
    for (const Case& c : cases)
    {
        size_t pos = c.pos;
        EXPECT_EQ(SkipUntilStatementEnd(c.source, pos), c.inside) << c.source;
        EXPECT_EQ(pos, c.expected) << c.source;
    }
}

// A parameter counts as an array if its size is above 1 or its name ends in "[0]". The second
// condition matters for arrays of one element, which the size cannot tell from a single value.
TEST(GLSLUtilities, IsShaderParameterArray)
{
    struct Case
    {
        const char* name;
        int arraySize;
        bool result;
        bool endsWithZero;
    };
    const Case cases[] = {
        {"colors[0]", 1, true, true},
        {"color", 4, true, false},
        {"color", 1, false, false},
        {"c[0]", 1, true, true},
        {"[0]", 1, false, false}, // shorter than 4 characters
        {"colors[1]", 1, false, false},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected value, so the call has to write the flag in both
        // the true and the false case.
        bool endsWithZero = !c.endsWithZero;
        EXPECT_EQ(IsShaderParameterArray(c.name, strlen(c.name), c.arraySize, &endsWithZero), c.result) << c.name;
        EXPECT_EQ(endsWithZero, c.endsWithZero) << c.name;
        EXPECT_EQ(IsShaderParameterArray(c.name, strlen(c.name), c.arraySize, nullptr), c.result) << c.name;
    }
}

TEST(GLSLUtilities, ReplaceStringDoesNotRescanReplacements)
{
    struct Case
    {
        const char* text;
        const char* find;
        const char* replacement;
        size_t startPos;
        const char* expected;
    };
    // Searching goes on behind the inserted text. Otherwise replacing "ab" by "xab" would find its
    // own output for ever, and "aaaa" would shrink to "a" instead of "aa". An empty search string
    // changes nothing, nor does a start beyond the end.
    const Case cases[] = {
        {"abab", "ab", "xab", 0, "xabxab"},
        {"abab", "", "x", 0, "abab"},
        {"abab", "ab", "", 0, ""},
        {"abab", "ab", "y", 1, "aby"},
        {"abab", "ab", "y", 10, "abab"},
        {"aaaa", "aa", "a", 0, "aa"},
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        replace_string(text, c.find, c.replacement, c.startPos);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.find;
        // The function edits its argument, so the std::string overload needs a fresh copy.
        std::string text2 = c.text;
        replace_string(text2, std::string(c.find), std::string(c.replacement), c.startPos);
        EXPECT_EQ(text2, c.expected) << c.text << " / " << c.find;
    }
}

// The last declaration has a tab after the keyword and must not be counted: the count looks for
// "varying" followed by a blank.
std::string RepeatVaryings(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "varying lowp vec4 v" + std::to_string(i) + ";\n";
    return text + "varying\tlowp vec4 notCounted;\nvoid main() { gl_Position = vec4(0.0); }\n";
}

// The optimised variant adds two varyings, so with a limit of 8 a shader may have 6 of its own (6
// + 2 = 8) but not 7. With a limit of 0 even a shader without varyings is refused.
TEST(GLSLUtilities, CanUseOptimizedFogCodeCountsVaryingsAgainstCaps)
{
    gGraphicsCaps.gles.maxVaryings = 8;
    EXPECT_TRUE(CanUseOptimizedFogCodeGLES(RepeatVaryings(0)));
    EXPECT_TRUE(CanUseOptimizedFogCodeGLES(RepeatVaryings(6)));
    EXPECT_FALSE(CanUseOptimizedFogCodeGLES(RepeatVaryings(7)));
    gGraphicsCaps.gles.maxVaryings = 0;
    EXPECT_FALSE(CanUseOptimizedFogCodeGLES(RepeatVaryings(0)));
}

// The point size statement after the position shows that the fog code goes directly behind the
// gl_Position statement, not at the end of main.
const char kVertex100[] =
    "attribute vec4 _glesVertex;\n"
    "void main()\n"
    "{\n"
    "  gl_Position = _glesVertex;\n"
    "  gl_PointSize = 1.0;\n"
    "}\n";
const char kFragment100[] =
    "precision mediump float;\n"
    "void main()\n"
    "{\n"
    "  gl_FragColor = vec4(1.0);\n"
    "}\n";

// One complete result per variant, byte for byte.
TEST(PatchShaderFogGLES, PerFragmentLinearPatchesBothTexts)
{
    std::string vertex = kVertex100, fragment = kFragment100;
    ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, kFogLinear, false));
    // The factor is computed per vertex. It has to come after the position is assigned, because it
    // reads gl_Position.z.
    EXPECT_EQ(vertex,
              "uniform highp vec4 _quarn_FogParams;\nvarying lowp float _quarn_FogVar;\n"
              "attribute vec4 _glesVertex;\n"
              "void main()\n"
              "{\n"
              "  gl_Position = _glesVertex;\n"
              "  _quarn_FogVar = clamp (_quarn_FogParams.z * gl_Position.z + _quarn_FogParams.w, 0.0, 1.0);\n"
              "  gl_PointSize = 1.0;\n"
              "}\n");
    // The local replaces the output name throughout the statement and is copied to the real output
    // at the end. mix() returns its second argument at 1, so factor 1 keeps the shader's colour
    // and 0 gives pure fog colour; alpha is not touched.
    EXPECT_EQ(fragment,
              "uniform lowp vec4 _quarn_FogColor;\nvarying lowp float _quarn_FogVar;\n"
              "precision mediump float;\n"
              "void main()\n"
              "{\n"
              "lowp vec4 _patchFragColor;\n"
              "\n"
              "  _patchFragColor = vec4(1.0);\n"
              "  _patchFragColor.rgb = mix (_quarn_FogColor.rgb, _patchFragColor.rgb, _quarn_FogVar); "
              "gl_FragColor = _patchFragColor;\n"
              "\n"
              "}\n");
}

// The vertex shader multiplies the fog colour by one minus the factor beforehand, leaving one
// multiply and one add per fragment. Setting the factor's alpha to 1 preserves the output alpha: a
// * 1 + fogAlpha * (1 - 1) = a. Without it, fog would change transparency.
TEST(PatchShaderFogGLES, OptimizedExp2PatchesBothTexts)
{
    std::string vertex = std::string("#version 300 es\n") + "in vec4 _glesVertex;\nvoid main() {\n  gl_Position = _glesVertex;\n}\n";
    std::string fragment = "#version 300 es\nout mediump vec4 _glesFragData[4];\nvoid main() {\n  _glesFragData[0] = vec4(1.0);\n}";
    ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, kFogExp2, true));
    EXPECT_EQ(vertex,
              "#version 300 es\n"
              "uniform highp vec4 _quarn_FogParams;\nuniform lowp vec4 _quarn_FogColor;\n"
              "out lowp vec4 _quarn_FogColorPreMul;\nout lowp vec4 _quarn_FogVar;\n"
              "in vec4 _glesVertex;\nvoid main() {\n  gl_Position = _glesVertex;\n"
              "  float _patchFog = _quarn_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n"
              "  _quarn_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _quarn_FogVar.a = 1.0;\n"
              "  _quarn_FogColorPreMul = _quarn_FogColor * (vec4(1.0)-_quarn_FogVar);\n"
              "}\n");
    EXPECT_EQ(fragment,
              "#version 300 es\n"
              "in lowp vec4 _quarn_FogColorPreMul;\nin lowp vec4 _quarn_FogVar;\n"
              "out mediump vec4 _glesFragData[4];\nvoid main() {\nlowp vec4 _patchFragColor;\n\n"
              "  _patchFragColor = vec4(1.0);"
              "\n  _glesFragData[0] = _patchFragColor * _quarn_FogVar + _quarn_FogColorPreMul;\n"
              "\n}");
}

TEST(PatchShaderFogGLES, VersionDirectiveChoosesSyntaxAndPlace)
{
    struct Case
    {
        const char* vertexPrefix;
        const char* fragmentPrefix;
        bool optimized;
        const char* expectedVertexLine; // the first declaration line and what precedes it
        const char* expectedFragmentLine;
    };
    // One text's version chooses the syntax for both shaders, so their varyings match at link
    // time, while each text's own leading directives decide where the declarations go. They must
    // follow the version line, which GLSL requires to come first.
    const Case cases[] = {
        // After the second define line, in the "out" syntax.
        {"#version 300 es\n#define A 1\n#define B 2\n", "#version 300 es\n", true,
         "#define B 2\nuniform highp vec4 _quarn_FogParams;\nuniform lowp vec4 _quarn_FogColor;\nout lowp vec4 _quarn_FogColorPreMul;",
         "#version 300 es\nin lowp vec4 _quarn_FogColorPreMul;"},
        // No directive: "varying" at the very start.
        {"", "", true, "uniform highp vec4 _quarn_FogParams;\nuniform lowp vec4 _quarn_FogColor;\nvarying lowp vec4",
         "varying lowp vec4 _quarn_FogColorPreMul;"},
        // A version after another directive is not seen.
        {"#define A 1\n#version 300 es\n", "", true, "#version 300 es\nuniform highp vec4 _quarn_FogParams;\nuniform lowp vec4 _quarn_FogColor;\nvarying",
         "varying lowp vec4 _quarn_FogColorPreMul;"},
        // 149 is still the old syntax, 150 the new.
        {"#version 149\n", "", true, "varying lowp vec4 _quarn_FogColorPreMul;", "varying lowp vec4 _quarn_FogColorPreMul;"},
        {"#version 150\n", "", true, "out lowp vec4 _quarn_FogColorPreMul;", "in lowp vec4 _quarn_FogColorPreMul;"},
        // The optimised variant reads the vertex text's version, the other the fragment text's.
        {"#version 300 es\n", "", false, "#version 300 es\nuniform highp vec4 _quarn_FogParams;\nvarying lowp float _quarn_FogVar;",
         "uniform lowp vec4 _quarn_FogColor;\nvarying lowp float _quarn_FogVar;"},
        {"", "#version 300 es\n", false, "uniform highp vec4 _quarn_FogParams;\nout lowp float _quarn_FogVar;",
         "#version 300 es\nuniform lowp vec4 _quarn_FogColor;\nin lowp float _quarn_FogVar;"},
    };
    for (const Case& c : cases)
    {
        std::string vertex = std::string(c.vertexPrefix) + "void main() { gl_Position = vec4(0.0); }\n";
        std::string fragment = std::string(c.fragmentPrefix) + "void main() { gl_FragColor = vec4(0.0); }\n";
        ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, kFogExp, c.optimized));
        // Looks for the declarations together with the text around them, which checks the place
        // and the syntax at once.
        EXPECT_NE(vertex.find(c.expectedVertexLine), std::string::npos) << vertex;
        EXPECT_NE(fragment.find(c.expectedFragmentLine), std::string::npos) << fragment;
    }
}

// The fragment writes two outputs, with gl_FragColor first in the text, yet gl_FragData[0] is the
// one redirected. The order in the patch's list of names decides, not the order in the source, and
// the other output stays as written.
TEST(PatchShaderFogGLES, RedirectsFirstOutputInListOrder)
{
    std::string vertex = kVertex100;
    std::string fragment =
        "void main() {\n  gl_FragColor = vec4(0.5);\n  gl_FragData[0] = vec4(1.0);\n}\n";
    ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, kFogLinear, true));
    EXPECT_NE(fragment.find("gl_FragColor = vec4(0.5);"), std::string::npos) << fragment;
    EXPECT_NE(fragment.find("_patchFragColor = vec4(1.0);"), std::string::npos) << fragment;
    EXPECT_NE(fragment.find("gl_FragData[0] = _patchFragColor * _quarn_FogVar"), std::string::npos) << fragment;
}

// With fog off the call still succeeds and the fragment still blends, but the vertex shader never
// writes the factor. A caller who wants unfogged colours therefore cannot rely on this mode for
// them.
TEST(PatchShaderFogGLES, FogOffStillDeclaresAndBlends)
{
    for (bool optimized : {false, true})
    {
        std::string vertex = kVertex100, fragment = kFragment100;
        ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, kFogDisabled, optimized));
        EXPECT_NE(vertex.find("uniform highp vec4 _quarn_FogParams;"), std::string::npos);
        // The search includes the '=', so the declaration, which ends in ';', does not match.
        EXPECT_EQ(vertex.find("_quarn_FogVar ="), std::string::npos) << vertex;
        // This is the common beginning of the final assignment in both variants.
        EXPECT_NE(fragment.find("gl_FragColor = _patchFragColor"), std::string::npos) << fragment;
    }
}

// No whitespace separates the last ';' from the closing brace. The blend has to go between the
// two; placed one character earlier it would split the statement.
TEST(PatchShaderFogGLES, BodyClosedRightAfterLastStatementKeepsItsSemicolon)
{
    std::string vertex = kVertex100;
    std::string fragment = "void main(){gl_FragColor=vec4(1.0);}";
    ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, kFogLinear, false));
    EXPECT_EQ(fragment,
              "uniform lowp vec4 _quarn_FogColor;\nvarying lowp float _quarn_FogVar;\n"
              "void main(){\nlowp vec4 _patchFragColor;\n_patchFragColor=vec4(1.0);"
              "\n  _patchFragColor.rgb = mix (_quarn_FogColor.rgb, _patchFragColor.rgb, _quarn_FogVar); "
              "gl_FragColor = _patchFragColor;\n}");
}

TEST(PatchShaderFogGLES, RefusesTextsWithoutAnchors)
{
    struct Case
    {
        const char* name;
        const char* vertex;
        const char* fragment;
    };
    // The vertex text needs gl_Position, a ';' after it and something other than line breaks
    // behind that, the condition SkipUntilStatementEnd reports. The fragment text needs a known
    // colour output, main, and both braces of its body. Each row lacks one of these.
    const Case cases[] = {
        {"no gl_Position", "void main() { gl_PointSize = 1.0; }\n", kFragment100},
        {"only line breaks after the statement", "void main() {\n  gl_Position = vec4(0.0);\r\n\n", kFragment100},
        {"gl_Position without ';'", "void main() { gl_Position = vec4(0.0) }", kFragment100},
        {"no colour output", kVertex100, "void main() { discard; }\n"},
        {"no main", kVertex100, "gl_FragColor;\n"},
        {"no body", kVertex100, "void main() gl_FragColor;\n"},
        {"no closing brace", kVertex100, "void main() { gl_FragColor = vec4(1.0);\n"},
    };
    for (const Case& c : cases)
    {
        for (bool optimized : {false, true})
        {
            std::string vertex = c.vertex, fragment = c.fragment;
            // Only the result is checked, so callers should not count on the two strings being
            // unchanged after a refusal.
            EXPECT_FALSE(PatchShaderFogGLES(vertex, fragment, kFogExp, optimized)) << c.name;
        }
    }
}

} // namespace
