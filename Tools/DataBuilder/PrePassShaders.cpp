#include "Tools/DataBuilder/PrePassShaders.h"

#include <cstring>
#include <string>

const char kPrePassLightBufferDecodeGLSL[] = "#ifdef HDR_LIGHT_PREPASS_ON\n"
                                             "vec3 DecodeLightBuffer(vec4 c) { return c.rgb; }\n"
                                             "#else\n"
                                             "vec3 DecodeLightBuffer(vec4 c) { return -log2(max(c.rgb, vec3(1.0 / 1024.0))); }\n"
                                             "#endif\n";

namespace
{
// One light's diffuse term at the pixel under the normals buffer, rebuilt from the depth texture.
// Screen rectangles carry the camera-space ray to the near plane in their normals (distance as +z);
// volumes take the ray from their own vertices.
const char kLightingGLSL[] =
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "attribute vec3 _glesNormal;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "uniform mat4 glstate_matrix_modelview0;\n"
    "uniform vec4 _ProjectionParams;\n"
    "uniform float _LightAsQuad;\n"
    "varying highp vec3 ray;\n"
    "void main() {\n"
    "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "  vec3 r = mix((glstate_matrix_modelview0 * _glesVertex).xyz, _glesNormal * vec3(1.0, 1.0, -1.0), _LightAsQuad);\n"
    "  ray = r * (_ProjectionParams.z / -r.z);\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "precision highp float;\n"
    "uniform highp sampler2D _CameraDepthTexture;\n"
    "uniform sampler2D _CameraNormalsTexture;\n"
    "uniform sampler2D _LightTexture0;\n"
    "uniform vec4 _ScreenParams;\n"
    "uniform vec4 _ZBufferParams;\n"
    "uniform mat4 _CameraToWorld;\n"
    "uniform mat4 _LightMatrix0;\n"
    "uniform vec4 _LightPos;\n"
    "uniform vec4 _LightDir;\n"
    "uniform vec4 _LightColor;\n"
    "varying highp vec3 ray;\n"
    "float Attenuate(float x) {\n"
    "  float a = 1.0 / (x * 25.0 + 1.0);\n"
    "  return x < 0.64 ? a : (x > 1.0 ? 0.0 : a * ((x - 0.64) / -0.36 + 1.0));\n"
    "}\n"
    "void main() {\n"
    "  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;\n"
    "  float depth = texture2D(_CameraDepthTexture, uv).r;\n"
    "  vec3 viewPos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));\n"
    "  vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;\n"
    "  vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);\n"
    "#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)\n"
    "  vec3 toLight = -_LightDir.xyz;\n"
    "  float atten = 1.0;\n"
    "#ifdef DIRECTIONAL_COOKIE\n"
    "  atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).a;\n"
    "#endif\n"
    "#else\n"
    "  vec3 offset = _LightPos.xyz - worldPos;\n"
    "  vec3 toLight = normalize(offset);\n"
    "  float atten = Attenuate(dot(offset, offset) * _LightPos.w);\n"
    "#ifdef SPOT\n"
    "  vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);\n"
    "  atten *= cookie.w < 0.0 ? texture2D(_LightTexture0, cookie.xy / cookie.w).a : 0.0;\n"
    "#endif\n"
    "#endif\n"
    "  vec3 light = _LightColor.rgb * max(0.0, dot(n, toLight)) * atten;\n"
    "#ifdef HDR_LIGHT_BUFFER\n"
    "  gl_FragColor = vec4(light, 0.0);\n"
    "#else\n"
    "  gl_FragColor = vec4(exp2(-light), 1.0);\n"
    "#endif\n"
    "}\n"
    "#endif\n";

// Stand-in until issue 62: the screen-space collection reads the shadow map's layout, which comes
// with the shadow maps; until then it collects "unshadowed" everywhere.
const char kCollectShadowsShader[] = R"shader(Shader "Hidden/Internal-PrePassCollectShadows" {
    Properties {
        _ShadowMapTexture ("", any) = "" {}
    }
    SubShader {
        Pass {
            ZWrite Off ZTest Always Cull Off Fog { Mode Off }
            Color (1, 1, 1, 1)
        }
    }
    Fallback Off
}
)shader";

// The normals buffer and the depth texture into the camera's depth-normals encoding (view normal
// stereographic in rg, 0-1 linear depth in ba); pixels at the far plane keep the cleared value.
const char kCombineGLSL[] =
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "attribute vec4 _glesMultiTexCoord0;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "varying vec2 uv;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "precision highp float;\n"
    "uniform highp sampler2D _CameraDepthTexture;\n"
    "uniform sampler2D _CameraNormalsTexture;\n"
    "uniform vec4 _ZBufferParams;\n"
    "uniform mat4 _WorldToCamera;\n"
    "varying vec2 uv;\n"
    "void main() {\n"
    "  float depth = texture2D(_CameraDepthTexture, uv).r;\n"
    "  if (depth >= 1.0) discard;\n"
    "  float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);\n"
    "  vec3 n = normalize(mat3(_WorldToCamera) * (texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0));\n"
    "  vec2 enc = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;\n"
    "  vec2 d = fract(vec2(1.0, 255.0) * linear01);\n"
    "  d.x -= d.y / 255.0;\n"
    "  gl_FragColor = vec4(enc, d);\n"
    "}\n"
    "#endif\n";

void AppendSubPrograms(std::string& text, const char* keyword, const std::string& defines, const char* glsl)
{
    for (const char* api : {"gles", "gles3"})
    {
        text += std::string("SubProgram \"") + api + " \" {\n";
        if (keyword != nullptr)
            text += std::string("Keywords { \"") + keyword + "\" }\n";
        text += std::string("\"!!") + (std::strcmp(api, "gles") == 0 ? "GLES" : "GLES3") + "\n" + defines + glsl + "\"\n}\n";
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
        const bool hdr = std::strcmp(pass, "Blend One One") == 0;
        text += std::string("Pass {\nZWrite Off Fog { Mode Off }\n") + pass + "\nProgram \"vp\" {\n";
        for (const char* keyword : {"POINT", "SPOT", "DIRECTIONAL", "POINT_COOKIE", "DIRECTIONAL_COOKIE"})
            AppendSubPrograms(text, keyword,
                              std::string("#define ") + keyword + "\n" + (hdr ? "#define HDR_LIGHT_BUFFER\n" : ""),
                              kLightingGLSL);
        text += "}\n}\n";
    }
    text += "}\nFallback Off\n}\n";
    return text;
}

std::string CombineShaderText()
{
    std::string text = "Shader \"Hidden/Internal-CombineDepthNormals\" {\n"
                       "SubShader {\n"
                       "Pass {\nZWrite Off ZTest Always Cull Off Fog { Mode Off }\nProgram \"vp\" {\n";
    AppendSubPrograms(text, nullptr, "", kCombineGLSL);
    text += "}\n}\n}\nFallback Off\n}\n";
    return text;
}
} // namespace

const char* GetPrePassShaderText(const char* resourceName)
{
    if (std::strcmp(resourceName, "Internal-PrePassLighting.shader") == 0)
    {
        static const std::string text = LightingShaderText();
        return text.c_str();
    }
    if (std::strcmp(resourceName, "Internal-PrePassCollectShadows.shader") == 0)
        return kCollectShadowsShader;
    if (std::strcmp(resourceName, "Internal-CombineDepthNormals.shader") == 0)
    {
        static const std::string text = CombineShaderText();
        return text.c_str();
    }
    return nullptr;
}
