/*
 * Composes the text of the three shaders behind pre-pass lighting: one lights the buffer, one
 * collects directional shadows per pixel and one packs depth and normals. Each GLSL body is
 * written once in neutral words such as TEXTURE_2D, and AppendSubPrograms emits it for both
 * language versions, putting the version's words and the variant's defines in front. The collected
 * shadows are what the lighting shader's screen-shadow variants read, so the two must agree on the
 * shadow floor and the channel. GetPrePassShaderText is the way in; it builds a text on first
 * request and keeps it.
 */
#include "Tools/DataBuilder/PrePassShaders.h"

#include <cstring>
#include <string>

// Undoes what the lighting shader writes. In LDR a light is stored as exp2(-light) and multiplied
// in, so the products add up as exponents: lights of 1 and 2 leave 0.5 * 0.25 = 0.125, which
// decodes to 3. A pixel without light must therefore hold 1, not 0. The floor of 1/1024 keeps log2
// away from 0 and caps the sum at 10. In HDR the lights are added and read as they are.
const char kPrePassLightBufferDecodeGLSL[] = "#ifdef HDR_LIGHT_PREPASS_ON\n"
                                             "vec3 DecodeLightBuffer(vec4 c) { return c.rgb; }\n"
                                             "#else\n"
                                             "vec3 DecodeLightBuffer(vec4 c) { return -log2(max(c.rgb, vec3(1.0 / 1024.0))); }\n"
                                             "#endif\n";

namespace
{
// The words the two language versions spell differently; each fragment program opens with
// FRAGMENT_HEADER (in 1.00 native shadow lookups need the extension).
const char kGLSL100Words[] = "#define ATTRIBUTE attribute\n#define VARYING_OUT varying\n#define VARYING_IN varying\n"
                             "#define TEXTURE_2D texture2D\n#define SHADOW_2D shadow2DEXT\n"
                             "#define TEXTURE_CUBE textureCube\n#define FRAG_COLOR gl_FragColor\n";
// GLSL ES 3.00 wants its version line before everything else, so this text must start with it. All
// three lookups become texture, which picks its form by the sampler's type, and fragColor is
// declared by the fragment header since gl_FragColor no longer exists.
const char kGLSL300Words[] = "#version 300 es\n#define ATTRIBUTE in\n#define VARYING_OUT out\n#define VARYING_IN in\n"
                             "#define TEXTURE_2D texture\n#define SHADOW_2D texture\n#define TEXTURE_CUBE texture\n"
                             "#define FRAG_COLOR fragColor\n";
// Has to open the fragment program: an extension directive must precede other code, and GLSL ES
// fragment programs have no default float precision, so the last line must come before the first
// plain float.
const char kFragmentHeader[] = "#if __VERSION__ < 300\n"
                               "#ifdef NATIVE_SHADOWS\n"
                               "#extension GL_EXT_shadow_samplers : require\n"
                               "#endif\n"
                               "#else\n"
                               "out highp vec4 fragColor;\n"
                               "#endif\n"
                               "precision highp float;\n";

// One light's diffuse term at the pixel under the normals buffer, rebuilt from the depth texture.
// Screen rectangles carry the camera-space ray to the near plane in their normals (distance as +z);
// volumes take the ray from their own vertices.
const char kLightingGLSL[] =
    "#ifdef VERTEX\n"
    "ATTRIBUTE vec4 _glesVertex;\n"
    "ATTRIBUTE vec3 _glesNormal;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "uniform mat4 glstate_matrix_modelview0;\n"
    "uniform vec4 _ProjectionParams;\n"
    "uniform float _LightAsQuad;\n"
    "VARYING_OUT highp vec3 ray;\n"
    "void main() {\n"
    "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "  vec3 r = mix((glstate_matrix_modelview0 * _glesVertex).xyz, _glesNormal * vec3(1.0, 1.0, -1.0), _LightAsQuad);\n"
    "  ray = r * (_ProjectionParams.z / -r.z);\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "FRAGMENT_HEADER\n"
    "uniform highp sampler2D _CameraDepthTexture;\n"
    "uniform sampler2D _CameraNormalsTexture;\n"
    "uniform sampler2D _LightTexture0;\n"
    "#if defined(SCREEN_SHADOWS) || defined(DEPTH_SHADOWS) || defined(CUBE_SHADOWS)\n"
    "#define ANY_SHADOWS 1\n"
    "uniform vec4 _LightShadowData;\n"
    "uniform vec4 quarn_ShadowFadeCenterAndType;\n"
    "#endif\n"
    "#if defined(SCREEN_SHADOWS)\n"
    "uniform sampler2D _ShadowMapTexture;\n"
    "#elif defined(CUBE_SHADOWS)\n"
    "uniform vec4 _LightPositionRange;\n"
    "uniform highp samplerCube _ShadowMapTexture;\n"
    "#elif defined(DEPTH_SHADOWS)\n"
    "uniform mat4 _World2Shadow;\n"
    "#ifdef NATIVE_SHADOWS\n"
    "uniform highp sampler2DShadow _ShadowMapTexture;\n"
    "#else\n"
    "uniform highp sampler2D _ShadowMapTexture;\n"
    "#endif\n"
    "#endif\n"
    "uniform vec4 _ScreenParams;\n"
    "uniform vec4 _ZBufferParams;\n"
    "uniform mat4 _CameraToWorld;\n"
    "uniform mat4 _LightMatrix0;\n"
    "uniform vec4 _LightPos;\n"
    "uniform vec4 _LightDir;\n"
    "uniform vec4 _LightColor;\n"
    "VARYING_IN highp vec3 ray;\n"
    "float Attenuate(float x) {\n"
    "  float a = 1.0 / (x * 25.0 + 1.0);\n"
    "  return x < 0.64 ? a : (x > 1.0 ? 0.0 : a * ((x - 0.64) / -0.36 + 1.0));\n"
    "}\n"
    "void main() {\n"
    "  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;\n"
    "  float depth = TEXTURE_2D(_CameraDepthTexture, uv).r;\n"
    "  vec3 viewPos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));\n"
    "  vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;\n"
    "  vec3 n = normalize(TEXTURE_2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);\n"
    "#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)\n"
    "  vec3 toLight = -_LightDir.xyz;\n"
    "  float atten = 1.0;\n"
    "#ifdef DIRECTIONAL_COOKIE\n"
    "  atten *= TEXTURE_2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).a;\n"
    "#endif\n"
    "#else\n"
    "  vec3 offset = _LightPos.xyz - worldPos;\n"
    "  vec3 toLight = normalize(offset);\n"
    "  float atten = Attenuate(dot(offset, offset) * _LightPos.w);\n"
    "#ifdef SPOT\n"
    "  vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);\n"
    "  atten *= cookie.w < 0.0 ? TEXTURE_2D(_LightTexture0, cookie.xy / cookie.w).a : 0.0;\n"
    "#endif\n"
    "#endif\n"
    "#ifdef ANY_SHADOWS\n"
    "#if defined(SCREEN_SHADOWS)\n"
    "  float shadow = TEXTURE_2D(_ShadowMapTexture, uv).r;\n"
    "#elif defined(CUBE_SHADOWS)\n"
    "  vec3 fromLight = worldPos - _LightPositionRange.xyz;\n"
    "  float shadow = length(fromLight) * _LightPositionRange.w - 0.03 > TEXTURE_CUBE(_ShadowMapTexture, fromLight).r\n"
    "                     ? _LightShadowData.x : 1.0;\n"
    "#else\n"
    "  vec4 sc = _World2Shadow * vec4(worldPos, 1.0);\n"
    "  vec3 sp = sc.xyz / sc.w;\n"
    "#ifdef NATIVE_SHADOWS\n"
    "  float shadow = max(SHADOW_2D(_ShadowMapTexture, vec3(sp.xy, sp.z - 0.01)), _LightShadowData.x);\n"
    "#else\n"
    "  float shadow = sp.z - 0.01 > TEXTURE_2D(_ShadowMapTexture, sp.xy).r ? _LightShadowData.x : 1.0;\n"
    "#endif\n"
    "#endif\n"
    // Towards the shadow distance shadows fade out: by view depth, or by the distance from the
    // fade centre when the range is a sphere (w = 1). zw are 0 where the pass must not fade.
    "  float fadeDistance = mix(-viewPos.z, length(worldPos - quarn_ShadowFadeCenterAndType.xyz),\n"
    "                           quarn_ShadowFadeCenterAndType.w);\n"
    "  atten *= clamp(shadow + clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);\n"
    "#endif\n"
    "  vec3 light = _LightColor.rgb * max(0.0, dot(n, toLight)) * atten;\n"
    "#ifdef HDR_LIGHT_BUFFER\n"
    "  FRAG_COLOR = vec4(light, 0.0);\n"
    "#else\n"
    "  FRAG_COLOR = vec4(exp2(-light), 1.0);\n"
    "#endif\n"
    "}\n"
    "#endif\n";

// The directional light's map collected per screen pixel: world positions rebuilt from the depth
// texture along the camera-space far-plane rays the quad carries in its normals, looked up in the
// cascade that holds them (by view depth, or by split sphere); 1 is lit, shadowed pixels keep
// _LightShadowData.x. Beyond the last cascade nothing is shadowed.
const char kCollectShadowsGLSL[] =
    "#ifdef VERTEX\n"
    "ATTRIBUTE vec4 _glesVertex;\n"
    "ATTRIBUTE vec4 _glesMultiTexCoord0;\n"
    "ATTRIBUTE vec3 _glesNormal;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "VARYING_OUT highp vec2 uv;\n"
    "VARYING_OUT highp vec3 ray;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; ray = _glesNormal; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "FRAGMENT_HEADER\n"
    "uniform highp sampler2D _CameraDepthTexture;\n"
    "uniform vec4 _ZBufferParams;\n"
    "uniform mat4 _CameraToWorld;\n"
    "uniform mat4 _World2Shadow;\n"
    "uniform mat4 _World2Shadow1;\n"
    "uniform mat4 _World2Shadow2;\n"
    "uniform mat4 _World2Shadow3;\n"
    "uniform vec4 _LightShadowData;\n"
    "#ifdef SPLIT_SPHERES\n"
    "uniform vec4 quarn_ShadowSplitSpheres0;\n"
    "uniform vec4 quarn_ShadowSplitSpheres1;\n"
    "uniform vec4 quarn_ShadowSplitSpheres2;\n"
    "uniform vec4 quarn_ShadowSplitSpheres3;\n"
    "uniform vec4 quarn_ShadowSplitSqRadii;\n"
    "#else\n"
    "uniform vec4 _LightSplitsNear;\n"
    "uniform vec4 _LightSplitsFar;\n"
    "#endif\n"
    "#ifdef NATIVE_SHADOWS\n"
    "uniform highp sampler2DShadow _ShadowMapTexture;\n"
    "#else\n"
    "uniform highp sampler2D _ShadowMapTexture;\n"
    "#endif\n"
    "VARYING_IN highp vec2 uv;\n"
    "VARYING_IN highp vec3 ray;\n"
    "vec4 CascadeWeights(vec3 world, float z) {\n"
    "#ifdef SPLIT_SPHERES\n"
    "  vec3 d0 = world - quarn_ShadowSplitSpheres0.xyz;\n"
    "  vec3 d1 = world - quarn_ShadowSplitSpheres1.xyz;\n"
    "  vec3 d2 = world - quarn_ShadowSplitSpheres2.xyz;\n"
    "  vec3 d3 = world - quarn_ShadowSplitSpheres3.xyz;\n"
    "  vec4 w = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), quarn_ShadowSplitSqRadii));\n"
    "  w.yzw = clamp(w.yzw - w.xyz, 0.0, 1.0);\n"
    "  return w;\n"
    "#else\n"
    "  return vec4(greaterThanEqual(vec4(z), _LightSplitsNear)) * vec4(lessThan(vec4(z), _LightSplitsFar));\n"
    "#endif\n"
    "}\n"
    "void main() {\n"
    "  float depth = TEXTURE_2D(_CameraDepthTexture, uv).r;\n"
    "  vec3 viewPos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));\n"
    "  vec4 world = _CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0);\n"
    "  vec4 w = CascadeWeights(world.xyz, -viewPos.z);\n"
    "  if (dot(w, vec4(1.0)) == 0.0) { FRAG_COLOR = vec4(1.0); return; }\n"
    "  vec4 c = w.x * (_World2Shadow * world) + w.y * (_World2Shadow1 * world) + w.z * (_World2Shadow2 * world) +\n"
    "           w.w * (_World2Shadow3 * world);\n"
    "  vec3 p = c.xyz / c.w;\n"
    "#ifdef NATIVE_SHADOWS\n"
    "  float lit = SHADOW_2D(_ShadowMapTexture, vec3(p.xy, p.z - 0.01));\n"
    "#else\n"
    "  float lit = p.z - 0.01 > TEXTURE_2D(_ShadowMapTexture, p.xy).r ? 0.0 : 1.0;\n"
    "#endif\n"
    "  FRAG_COLOR = vec4(max(lit, _LightShadowData.x));\n"
    "}\n"
    "#endif\n";

// The normals buffer and the depth texture into the camera's depth-normals encoding (view normal
// stereographic in rg, 0-1 linear depth in ba); pixels at the far plane keep the cleared value.
const char kCombineGLSL[] =
    "#ifdef VERTEX\n"
    "ATTRIBUTE vec4 _glesVertex;\n"
    "ATTRIBUTE vec4 _glesMultiTexCoord0;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "VARYING_OUT vec2 uv;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "FRAGMENT_HEADER\n"
    "uniform highp sampler2D _CameraDepthTexture;\n"
    "uniform sampler2D _CameraNormalsTexture;\n"
    "uniform vec4 _ZBufferParams;\n"
    "uniform mat4 _WorldToCamera;\n"
    "VARYING_IN vec2 uv;\n"
    "void main() {\n"
    "  float depth = TEXTURE_2D(_CameraDepthTexture, uv).r;\n"
    "  if (depth >= 1.0) discard;\n"
    "  float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);\n"
    "  vec3 n = normalize(mat3(_WorldToCamera) * (TEXTURE_2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0));\n"
    "  n.z = -n.z;\n"
    "  vec2 enc = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;\n"
    "  vec2 d = fract(vec2(1.0, 255.0) * linear01);\n"
    "  d.x -= d.y / 255.0;\n"
    "  FRAG_COLOR = vec4(enc, d);\n"
    "}\n"
    "#endif\n";

// Replaces the placeholder word as text, because a GLSL macro cannot expand into directives such
// as #extension. The first occurrence alone is replaced, so a body may hold one fragment block; a
// body without the word comes back unchanged.
std::string WithFragmentHeader(const char* glsl)
{
    std::string text = glsl;
    const size_t at = text.find("FRAGMENT_HEADER");
    if (at != std::string::npos)
        text.replace(at, std::strlen("FRAGMENT_HEADER"), kFragmentHeader);
    return text;
}

// `keywords`: each quoted, or empty for none.
void AppendSubPrograms(std::string& text, const std::string& keywords, const std::string& defines, const char* glsl)
{
    // Every keyword set yields two subprograms with the same body, one per language version. A
    // single program text serves both stages, which the body separates by VERTEX and FRAGMENT.
    for (const char* api : {"gles", "gles3"})
    {
        text += std::string("SubProgram \"") + api + " \" {\n";
        if (!keywords.empty())
            text += "Keywords { " + keywords + " }\n";
        const bool gles3 = std::strcmp(api, "gles3") == 0;
        // The version line leads in 3.00; in 1.00 the defines lead so the words can test them.
        if (gles3)
            text.append("\"!!GLES3\n").append(kGLSL300Words).append(defines);
        else
            text.append("\"!!GLES\n").append(defines).append(kGLSL100Words);
        // Closes the quote opened before the language tag. Nothing is escaped on the way, so a
        // GLSL body must not contain a double quote.
        text.append(WithFragmentHeader(glsl)).append("\"\n}\n");
    }
}

std::string LightingShaderText()
{
    std::string text = "Shader \"Hidden/Internal-PrePassLighting\" {\n"
                       "Properties {\n"
                       "_LightTexture0 (\"\", any) = \"\" {}\n"
                       "_LightTextureB0 (\"\", 2D) = \"\" {}\n"
                       "_ShadowMapTexture (\"\", any) = \"\" {}\n"
                       "}\n"
                       "SubShader {\n";
    // Pass 0 multiplies the LDR buffer, pass 1 adds to the HDR one.
    for (const char* pass : {"Blend DstColor Zero", "Blend One One"})
    {
        // Derived from the blend text, so this literal and the one in the loop must stay the same;
        // otherwise the additive pass would be given the exp2 output meant for multiplying.
        const bool hdr = std::strcmp(pass, "Blend One One") == 0;
        text += std::string("Pass {\nZWrite Off Fog { Mode Off }\n") + pass + "\nProgram \"vp\" {\n";
        // For point and spot lights, x is the squared distance times _LightPos.w, and light ends
        // at x = 1. Up to 0.64 the falloff is 1 / (25x + 1); from there it is also faded linearly:
        // at x = 0.82 it is 1 / 21.5 times 0.5, about 0.023.
        for (const char* keyword : {"POINT", "SPOT", "DIRECTIONAL", "POINT_COOKIE", "DIRECTIONAL_COOKIE"})
        {
            const std::string defines =
                std::string("#define ") + keyword + "\n" + (hdr ? "#define HDR_LIGHT_BUFFER\n" : "");
            const std::string quoted = std::string("\"") + keyword + "\"";
            // The variant without shadows. The 11-letter comparison below matches
            // DIRECTIONAL_COOKIE as well as DIRECTIONAL, and the last branch is left for POINT and
            // POINT_COOKIE. Screen shadows already contain the floor _LightShadowData.x, so the
            // body uses them without applying it again.
            AppendSubPrograms(text, quoted, defines, kLightingGLSL);
            // Directional lights read the collected screen-space texture, spot lights their map,
            // point lights their cube of distances.
            if (std::strncmp(keyword, "DIRECTIONAL", 11) == 0)
                AppendSubPrograms(text, quoted + " \"SHADOWS_SCREEN\"", defines + "#define SCREEN_SHADOWS\n",
                                  kLightingGLSL);
            else if (std::strcmp(keyword, "SPOT") == 0)
            {
                // The quoted keyword selects the variant and the define switches the GLSL; their
                // names differ, so they must be changed as a pair. A shadowed pixel keeps
                // _LightShadowData.x and the distance fade is added to it: with a floor of 0.2 and
                // a fade of 0.5 the light is scaled by 0.7.
                AppendSubPrograms(text, quoted + " \"SHADOWS_DEPTH\"", defines + "#define DEPTH_SHADOWS\n",
                                  kLightingGLSL);
                // DEPTH_SHADOWS is needed here too: it declares the matrix and turns on the shadow
                // code, inside which NATIVE_SHADOWS merely picks the sampler and the lookup.
                AppendSubPrograms(text, quoted + " \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\"",
                                  defines + "#define DEPTH_SHADOWS\n#define NATIVE_SHADOWS\n", kLightingGLSL);
            }
            else
                AppendSubPrograms(text, quoted + " \"SHADOWS_CUBE\"", defines + "#define CUBE_SHADOWS\n", kLightingGLSL);
        }
        text += "}\n}\n";
    }
    text += "}\nFallback Off\n}\n";
    return text;
}

// The body picks one cascade by weights of 0 and 1 and sums the weighted coordinates, so two
// weights of 1 would mix unrelated maps. The depth ranges are half open: with splits 0-10 and
// 10-30, a depth of 10 falls in the second alone. Where all weights are 0 it returns lit before
// dividing by c.w. The quad's normals must reach the far plane with negative z, as they are used
// unscaled, unlike the lighting quad's.
std::string CollectShadowsShaderText()
{
    std::string text = "Shader \"Hidden/Internal-PrePassCollectShadows\" {\n"
                       "Properties {\n_ShadowMapTexture (\"\", any) = \"\" {}\n}\n"
                       "SubShader {\n"
                       "Pass {\nZWrite Off ZTest Always Cull Off Fog { Mode Off }\nProgram \"vp\" {\n";
    // Four variants, each in both languages. With spheres, the first one holding the pixel wins by
    // subtracting each flag from the next: (0, 1, 1, 1) becomes (0, 1, 0, 0). This needs a pixel
    // inside one sphere to be inside all later ones too; flags (1, 0, 1, 1) would leave two
    // weights.
    for (const bool spheres : {false, true})
        for (const bool native : {false, true})
            AppendSubPrograms(text,
                              std::string("\"SHADOWS_DEPTH\"") + (spheres ? " \"SHADOWS_SPLIT_SPHERES\"" : "") +
                                  (native ? " \"SHADOWS_NATIVE\"" : ""),
                              std::string(spheres ? "#define SPLIT_SPHERES 1\n" : "") +
                                  (native ? "#define NATIVE_SHADOWS 1\n" : ""),
                              kCollectShadowsGLSL);
    text += "}\n}\n}\nFallback Off\n}\n";
    return text;
}

// Depth is split over two channels so that ba decodes as b + a / 255: 0.5 gives fractions 0.5 and
// 0.5, and taking 0.5 / 255 from the first leaves 127 / 255, which an 8-bit channel holds exactly.
// The normal's z is flipped before the projection, so a view normal of (0, 0, -1) lands in the
// middle, at rg = 0.5.
std::string CombineShaderText()
{
    std::string text = "Shader \"Hidden/Internal-CombineDepthNormals\" {\n"
                       "SubShader {\n"
                       "Pass {\nZWrite Off ZTest Always Cull Off Fog { Mode Off }\nProgram \"vp\" {\n";
    // One variant per language, with no Keywords line, as the body tests no feature defines.
    AppendSubPrograms(text, "", "", kCombineGLSL);
    text += "}\n}\n}\nFallback Off\n}\n";
    return text;
}
} // namespace

// Names are compared whole, with the .shader ending, and differ from the Hidden/ names inside the
// texts; the argument must not be null. The returned pointer belongs to a function-local static
// string: it stays valid until the program ends, and the caller must not free it.
const char* GetPrePassShaderText(const char* resourceName)
{
    if (std::strcmp(resourceName, "Internal-PrePassLighting.shader") == 0)
    {
        static const std::string text = LightingShaderText();
        return text.c_str();
    }
    if (std::strcmp(resourceName, "Internal-PrePassCollectShadows.shader") == 0)
    {
        static const std::string text = CollectShadowsShaderText();
        return text.c_str();
    }
    if (std::strcmp(resourceName, "Internal-CombineDepthNormals.shader") == 0)
    {
        static const std::string text = CombineShaderText();
        return text.c_str();
    }
    // Any other name gives null, so callers can tell that the text is not one of these three.
    return nullptr;
}
