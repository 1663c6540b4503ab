/*
 * Edits and scans GLSL ES source as plain text, with no parser behind it, so a match inside a
 * comment or macro counts like one in code. The fog patcher drives most of the rest: it finds
 * where declarations may go, picks the varying syntax from the version number, adds the fog factor
 * after the first statement naming gl_Position, and routes the fragment colour through a temporary
 * that is blended at the end. Nothing is kept between calls; the varying check alone reads a
 * global, the capability limit.
 */
#include "Runtime/GfxDevice/opengles/GLSLUtilities.h"

#include "Runtime/Shaders/GraphicsCaps.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
// A fixed set rather than isspace, so the answer depends on no locale and a negative char is
// harmless.
bool IsGLSLWhitespace(char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

size_t SkipWhitespace(const std::string& source, size_t pos)
{
    while (pos < source.size() && IsGLSLWhitespace(source[pos]))
        ++pos;
    return pos;
}

// GLSL 1.50 and up (and GLSL ES 3.00) declare varyings with "in" and "out".
const int kFirstInOutVersion = 150;

// The row is the variant and the column the syntax. Names and types of the varyings must match the
// fragment table below, or the patched pair does not link.
const char* const kVertexDeclarations[2][2] = {
    // per fragment: old syntax, new syntax
    {"uniform highp vec4 _quarn_FogParams;\nvarying lowp float _quarn_FogVar;\n",
     "uniform highp vec4 _quarn_FogParams;\nout lowp float _quarn_FogVar;\n"},
    // optimised
    {"uniform highp vec4 _quarn_FogParams;\nuniform lowp vec4 _quarn_FogColor;\nvarying lowp vec4 _quarn_FogColorPreMul;\nvarying lowp vec4 _quarn_FogVar;\n",
     "uniform highp vec4 _quarn_FogParams;\nuniform lowp vec4 _quarn_FogColor;\nout lowp vec4 _quarn_FogColorPreMul;\nout lowp vec4 _quarn_FogVar;\n"},
};

// The optimised variant needs no fog colour uniform here: the vertex shader has already multiplied
// it into _quarn_FogColorPreMul.
const char* const kFragmentDeclarations[2][2] = {
    {"uniform lowp vec4 _quarn_FogColor;\nvarying lowp float _quarn_FogVar;\n",
     "uniform lowp vec4 _quarn_FogColor;\nin lowp float _quarn_FogVar;\n"},
    {"varying lowp vec4 _quarn_FogColorPreMul;\nvarying lowp vec4 _quarn_FogVar;\n",
     "in lowp vec4 _quarn_FogColorPreMul;\nin lowp vec4 _quarn_FogVar;\n"},
};

// Indexed by fog mode; entry 0 (fog off) computes nothing.
const char* const kVertexFogCode[2][kFogModeCount] = {
    // per fragment
    {"",
     "  _quarn_FogVar = clamp (_quarn_FogParams.z * gl_Position.z + _quarn_FogParams.w, 0.0, 1.0);\n",
     "  float _patchFog = _quarn_FogParams.y * gl_Position.z;\n  _quarn_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
     "  float _patchFog = _quarn_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  _quarn_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n"},
    // optimised
    {"",
     "  _quarn_FogVar = vec4(clamp (_quarn_FogParams.z * gl_Position.z + _quarn_FogParams.w, 0.0, 1.0)); _quarn_FogVar.a = 1.0;\n  _quarn_FogColorPreMul = _quarn_FogColor * (vec4(1.0)-_quarn_FogVar);\n",
     "  float _patchFog = _quarn_FogParams.y * gl_Position.z;\n  _quarn_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _quarn_FogVar.a = 1.0;\n  _quarn_FogColorPreMul = _quarn_FogColor * (vec4(1.0)-_quarn_FogVar);\n",
     "  float _patchFog = _quarn_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  _quarn_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _quarn_FogVar.a = 1.0;\n  _quarn_FogColorPreMul = _quarn_FogColor * (vec4(1.0)-_quarn_FogVar);\n"},
};

// Searched in this order: the first that occurs anywhere is the colour output.
const char* const kFragmentOutputs[] = {"gl_FragData[0]", "gl_FragColor", "_glesFragData[0]", "_glesFragColor"};
} // namespace

bool PatchShaderFogGLES(std::string& vertexSource, std::string& fragmentSource, FogMode fogMode, bool useOptimizedFog)
{
    const size_t vertexDeclPos = SkipGLSLDirectives(vertexSource, 0);
    const size_t fragmentDeclPos = SkipGLSLDirectives(fragmentSource, 0);
    // One version decides the syntax of both texts. Without a directive it is 0, which selects
    // "varying"; 300 selects "out" and "in".
    const int version = ParseGLSLVersion(useOptimizedFog ? vertexSource : fragmentSource, 0);
    const int variant = useOptimizedFog ? 1 : 0;
    const int syntax = version >= kFirstInOutVersion ? 1 : 0;

    // The declarations go behind the leading directives because GLSL wants #version ahead of any
    // other code.
    vertexSource.insert(vertexDeclPos, kVertexDeclarations[variant][syntax]);
    fragmentSource.insert(fragmentDeclPos, kFragmentDeclarations[variant][syntax]);

    // The fog code reads gl_Position.z, so it has to follow a statement that writes it; the first
    // one naming gl_Position is taken.
    size_t fogPos = vertexSource.find("gl_Position");
    if (fogPos == std::string::npos)
        return false;
    if (!SkipUntilStatementEnd(vertexSource, fogPos))
        return false;
    // The range test also keeps fogMode a valid index into the table.
    if (fogMode >= kFogLinear && fogMode < kFogModeCount)
        vertexSource.insert(fogPos, kVertexFogCode[variant][fogMode]);

    const char* output = nullptr;
    for (const char* candidate : kFragmentOutputs)
    {
        if (fragmentSource.find(candidate) != std::string::npos)
        {
            output = candidate;
            break;
        }
    }
    if (!output)
        return false;

    // A text without "main" or without a body has nowhere to put the temporary.
    const size_t mainPos = fragmentSource.find("main");
    if (mainPos == std::string::npos)
        return false;
    const size_t bodyPos = fragmentSource.find('{', mainPos);
    if (bodyPos == std::string::npos)
        return false;
    fragmentSource.insert(bodyPos + 1, "\nlowp vec4 _patchFragColor;\n");
    // The search starts inside the body, so declarations and macros above main keep the real
    // output name. The blend is inserted only afterwards, or its own write to the output would be
    // renamed as well.
    replace_string(fragmentSource, output, "_patchFragColor", bodyPos + 1);

    // Both variants give the same mix. With colour 0.8, fog colour 0.4 and factor 0.25, the
    // optimised one computes 0.8 * 0.25 + 0.4 * 0.75 = 0.5, and mix(0.4, 0.8, 0.25) is 0.5 too.
    // The shader's alpha survives in both: the first has a factor alpha of 1, the second blends
    // rgb alone.
    std::string blend;
    if (useOptimizedFog)
        blend = std::string("\n  ") + output + " = _patchFragColor * _quarn_FogVar + _quarn_FogColorPreMul;\n";
    else
        blend = std::string("\n  _patchFragColor.rgb = mix (_quarn_FogColor.rgb, _patchFragColor.rgb, _quarn_FogVar); ") +
                output + " = _patchFragColor;\n";
    // The blend goes before the line break that precedes the closing brace. A body that closes
    // right after its last statement ("...;}") gets it just before the brace, so that the
    // statement keeps its ';'.
    size_t endPos = fragmentSource.rfind('}');
    // A last brace that lies before the body, such as a struct's, means that main is not closed.
    if (endPos == std::string::npos || endPos < bodyPos)
        return false;
    if (endPos > 0 && IsGLSLWhitespace(fragmentSource[endPos - 1]))
        --endPos;
    fragmentSource.insert(endPos, blend);
    return true;
}

// The count starts at 2 for the varyings the patch would add and grows by one for each "varying "
// in the text. With a limit of 8, six of them still fit (2 + 6 = 8) and seven do not.
bool CanUseOptimizedFogCodeGLES(const std::string& vertexSource)
{
    static const char kVarying[] = "varying ";
    int count = 2;
    for (size_t pos = vertexSource.find(kVarying); pos != std::string::npos;
         pos = vertexSource.find(kVarying, pos + sizeof(kVarying) - 1))
        ++count;
    return count <= gGraphicsCaps.gles.maxVaryings;
}

// Whitespace may stand before and after the '#', so " # version 300 es" gives 300. A text that
// leads with anything else, or a directive without digits, gives 0.
int ParseGLSLVersion(const std::string& source, size_t pos)
{
    pos = SkipWhitespace(source, pos);
    if (pos >= source.size() || source[pos] != '#')
        return 0;
    pos = SkipWhitespace(source, pos + 1);
    static const char kVersion[] = "version";
    const size_t length = sizeof(kVersion) - 1;
    // compare stops at the end of the text, so a text cut short merely differs.
    if (source.compare(pos, length, kVersion) != 0)
        return 0;
    pos = SkipWhitespace(source, pos + length);
    // strtol reads what atoi reads, without atoi's undefined overflow.
    const long value = strtol(source.c_str() + pos, nullptr, 10);
    // A long can be wider than an int; such values stick to the int limits instead of wrapping.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// Each round skips whitespace and then one '#' line up to its line break, which the next round
// takes as whitespace. For "#version 300 es\n\nin vec4 p;" from 0 the result is 17, the "i" of
// "in"; a text of directives alone gives its size.
size_t SkipGLSLDirectives(const std::string& source, size_t pos)
{
    for (;;)
    {
        pos = SkipWhitespace(source, pos);
        if (pos >= source.size() || source[pos] != '#')
            return pos;
        while (pos < source.size() && source[pos] != '\n' && source[pos] != '\r')
            ++pos;
    }
}

// For "a;\n\nb" from 0, pos becomes 4 and the result is true. Without the "b" pos is 4 as well,
// but that is the end, so the result is false.
bool SkipUntilStatementEnd(const std::string& source, size_t& pos)
{
    pos = source.find(';', pos);
    if (pos == std::string::npos)
        pos = source.size();
    else
        ++pos;
    while (pos < source.size() && (source[pos] == '\n' || source[pos] == '\r'))
        ++pos;
    return pos < source.size();
}

// The name needs no terminator, since length bounds the read. At least one character must precede
// "[0]": "_Colors[0]" of size 1 counts as an array, a bare "[0]" of size 1 does not.
// endsWithZeroIndex may be null.
bool IsShaderParameterArray(const char* name, size_t length, int arraySize, bool* endsWithZeroIndex)
{
    const bool zeroIndex = length >= 4 && memcmp(name + length - 3, "[0]", 3) == 0;
    if (endsWithZeroIndex)
        *endsWithZeroIndex = zeroIndex;
    return arraySize > 1 || zeroIndex;
}

namespace
{
void ReplaceAll(std::string& text, const std::string& find, const char* replacement, size_t replacementLength,
                size_t startPos)
{
    // An empty search text matches at every position, so the loop below would not end.
    if (find.empty())
        return;
    // Going on behind the inserted text keeps a replacement that contains the search text from
    // matching itself: "a" to "aa" turns "aba" into "aabaa".
    for (size_t pos = text.find(find, startPos); pos != std::string::npos;
         pos = text.find(find, pos + replacementLength))
        text.replace(pos, find.size(), replacement, replacementLength);
}
} // namespace

void replace_string(std::string& text, const std::string& find, const char* replacement, size_t startPos)
{
    // The replacement must be a terminated string and not null, as strlen measures it.
    ReplaceAll(text, find, replacement, strlen(replacement), startPos);
}

void replace_string(std::string& text, const std::string& find, const std::string& replacement, size_t startPos)
{
    ReplaceAll(text, find, replacement.data(), replacement.size(), startPos);
}
