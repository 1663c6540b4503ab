#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "Platform/Metal/MetalLibrary.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/FixedFunctionState.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/FixedFunctionMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramsMetal.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Tests/Runtime/GfxDevice/metal/MetalDeviceFixture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using namespace ffp::metal;

// Combiner descriptors in the packed form the decoder reads: two-argument operations and the
// three-argument interpolate (operand of the third argument: alpha).
uint32_t Combine(int operation, int source0, int operand0, int source1 = 0, int operand1 = 0, int scale = 1)
{
    return uint32_t(scale) << 24 | uint32_t(operand0) << 18 | uint32_t(source0) << 16 | uint32_t(operation) << 8 |
           uint32_t(operand1) << 2 | uint32_t(source1);
}
uint32_t Interpolate(int source0, int operand0, int source1, int operand1, int source2)
{
    return 1u << 24 | uint32_t(operand0) << 18 | uint32_t(source0) << 16 | 0x8000u | uint32_t(source2) << 8 |
           uint32_t(operand1) << 2 | uint32_t(source1);
}
enum
{
    kPrev = 0,
    kTex = 1,
    kConst = 2,
    kPrimary = 3,
    kColor = 0,
    kAlpha = 1,
};

FfpState Blank()
{
    FfpState s;
    std::memset(&s, 0, sizeof(s));
    return s;
}

void AddUnit(FfpState& s, uint32_t color, uint32_t alpha, int texGen = 0)
{
    const int unit = s.texUnitCount++;
    s.colorCombiners[unit] = color;
    s.alphaCombiners[unit] = alpha;
    s.texGenModes[unit] = texGen;
    if (texGen != 0)
        s.texMatrices |= 1u << (2 * unit);
}

// The texts as the generator's description gives them, piece by piece.
const char kHeader[] = "#include <metal_stdlib>\nusing namespace metal;\n";
const char kLightStructs[] = "struct LightSourceParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tposition;\n\tfloat4\tatten;\n"
                             "\tfloat3\tspotDirection;\n};\n"
                             "struct MaterialParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tspecular;\n\tfloat\tshininess;\n};\n\n";

std::string VertexUniforms()
{
    std::string s = "struct ffpMtlVProgUniform\n{\n";
    for (const char* m : {"mvp", "mv", "mv_invt", "normalMatrix"})
        s += std::string("\tfloat4x4\t") + m + ";\n";
    for (int i = 0; i < 8; ++i)
        s += "\tfloat4x4\tmatrix_texture" + std::to_string(i) + ";\n";
    for (const char* v : {"fogColor", "fogParams", "lightmodel_ambient", "ff_color", "mat_ambient", "mat_diffuse",
                          "mat_specular", "mat_shininess", "mat_emission"})
        s += std::string("\tfloat4\t") + v + ";\n";
    for (const char* kind : {"Diffuse", "Position", "SpotDirection", "Atten"})
        for (int i = 0; i < 8; ++i)
            s += "\tfloat4\tlight" + std::to_string(i) + kind + ";\n";
    return s + "};\n";
}

std::string FragmentUniforms(bool upperColors = false)
{
    std::string s = "struct ffpMtlFShaderUniform\n{\n";
    for (int i = 0; i < 4; ++i)
        s += "\tfloat4\ttextureEnvColor" + std::to_string(i) + ";\n";
    s += "\tfloat4\talphaTestReference;\n";
    for (int i = 4; upperColors && i < 8; ++i)
        s += "\tfloat4\ttextureEnvColor" + std::to_string(i) + ";\n";
    return s + "};\n";
}

const char kVertexEntry[] = "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant "
                            "ffpMtlVProgUniform& mtl_u [[buffer(0)]])\n{\n\tffpMtlVProgOutput mtl_o;\n"
                            "\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n\tmtl_o.point_sz = 1.0f;\n";
const char kVertexEnd[] = "\treturn mtl_o;\n};\n";
const char kFogMembers[] = "    float4 fogColorPreMul;\n    float4 fogVar;\n";

std::string FragmentEntry(const char* textures)
{
    return std::string("fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n\tffpMtlFShaderInput mtl_i [[stage_in]],\n") +
           textures +
           "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n)\n{\n\tffpMtlFShaderOutput mtl_o;\n"
           "    float4 color = mtl_i.v_color;\n";
}
const char kFragmentOutput[] = "struct ffpMtlFShaderOutput\n{\n\tfloat4 fragData0 [[color(0)]];\n};\n";
const char kFragmentEnd[] = "\tmtl_o.fragData0 = color;\n\treturn mtl_o;\n};\n";

std::string Whole(const std::string& vertex, const std::string& fragment)
{
    return std::string(kHeader) + "\n\n/* Vertex Program */\n\n" + vertex + "\n\n/* Fragment Shader */\n\n" + fragment;
}

std::string LightingFunctions()
{
    const std::string attenuated = "    float3 dirToLight = direction(eyePosition, light.position);\n"
                                   "    float distSqr = dot(dirToLight, dirToLight);\n"
                                   "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                   "    dirToLight *= rsqrt(distSqr);\n";
    return "float3 direction(float4 from, float4 to);\n"
           "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters mat);\n"
           "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat);\n"
           "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat);\n"
           "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat);\n"
           "float3 direction(float4 from, float4 to)\n{\n\treturn (to.xyz * from.w - from.xyz * to.w);\n}\n\n"
           "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n\tfloat NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
           "\tfloat3 color = NdotL * mat.diffuse.rgb * light.diffuse.rgb;\n"
           "\tif (NdotL > 0.0)\n\t{\n\t\tfloat3 h = normalize(dirToLight + float3(0.0, 0.0, 1.0));\n"
           "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
           "\t\tcolor += pow(HdotN, mat.shininess) * mat.specular.rgb * light.diffuse.rgb;\n    }\n"
           "\treturn color;\n}\n\n"
           "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n    float3 dirToLight = light.position.xyz;\n"
           "    return clamp(computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n}\n\n"
           "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)\n{\n" +
           attenuated + "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n}\n\n" +
           "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)\n{\n" +
           attenuated +
           "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
           "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
           "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
           "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n}\n";
}

std::string Light(int k, const char* call)
{
    const std::string n = std::to_string(k);
    return "\tLightSourceParameters light" + n + ";\n\tlight" + n + ".diffuse = mtl_u.light" + n + "Diffuse;\n\tlight" + n +
           ".position = mtl_u.light" + n + "Position;\n\tlight" + n + ".spotDirection = mtl_u.light" + n +
           "SpotDirection.xyz;\n\tlight" + n + ".atten = mtl_u.light" + n + "Atten;\n\tcolor += " + call + "(light" + n +
           (std::strcmp(call, "computeDirLight") == 0 ? ", eyeNormal, mat);\n" : ", eyePosition, eyeNormal, mat);\n");
}

struct GeneratedCase
{
    const char* name;
    FfpState state;
    std::string vertex;
    std::string fragment;
};

std::vector<GeneratedCase> FourStates()
{
    std::vector<GeneratedCase> cases;
    {
        // Unlit, one texture modulated by the vertex colour.
        FfpState s = Blank();
        AddUnit(s, Combine(1, kTex, kColor, kPrimary, kColor), Combine(1, kTex, kAlpha, kPrimary, kAlpha));
        cases.push_back(
            {"unlit one texture", s,
             "struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(0)]];\n\tfloat4 color [[attribute(1)]];\n"
             "\tfloat3 texcoord0 [[attribute(2)]];\n};\n"
             "struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n\tfloat4\tv_color;\n\tfloat2 texcoord0;\n"
             "\tfloat\tpoint_sz [[point_size]];\n};\n\n" +
                 std::string(kLightStructs) + VertexUniforms() + kVertexEntry +
                 "\tmtl_o.texcoord0 = mtl_i.texcoord0.xy;\n\tfloat4 vertexColor = mtl_i.color;\n"
                 "    mtl_o.v_color = vertexColor;\n" +
                 kVertexEnd,
             "struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n\tfloat2 texcoord0;\n};\n" + std::string(kFragmentOutput) +
                 FragmentUniforms() +
                 FragmentEntry("\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n") +
                 "    {\n        /* Combiner 0 */\n\t\tfloat4 texture = tex0.sample(smp0, mtl_i.texcoord0.xy);\n"
                 "\t\tfloat4 prev = mtl_i.v_color;\n\t\t(void)prev;\n"
                 "        color.rgb = (texture).rgb * (mtl_i.v_color).rgb;\n"
                 "        color.a = (texture).a * (mtl_i.v_color).a;\n    }\n" +
                 kFragmentEnd});
    }
    {
        // Two point lights and a spot light with specular, normals bound, no textures.
        FfpState s = Blank();
        s.flags = kFFPLighting | kFFPSpecular | kFFPNormalsBound;
        s.lightCount = 3;
        s.lightTypes = 2u | 2u << 4 | 0u << 8;
        cases.push_back({"two point lights, a spot light and specular", s,
                         "struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(0)]];\n\tfloat3 normal [[attribute(1)]];\n};\n"
                         "struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n\tfloat4\tv_color;\n"
                         "\tfloat\tpoint_sz [[point_size]];\n};\n\n" +
                             std::string(kLightStructs) + LightingFunctions() + VertexUniforms() + kVertexEntry +
                             "    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n"
                             "\tfloat3 color = mtl_u.mat_emission.rgb + mtl_u.mat_ambient.rgb * mtl_u.lightmodel_ambient.rgb;\n"
                             "\tMaterialParameters mat;\n\tmat.diffuse = mtl_u.mat_diffuse;\n"
                             "\tmat.specular = mtl_u.mat_specular;\n\tmat.shininess = mtl_u.mat_shininess.x;\n"
                             "\tfloat3 eyeNormal = normalize(mtl_u.normalMatrix * float4(mtl_i.normal, 0.0f)).xyz;\n" +
                             Light(0, "computePointLight") + Light(1, "computePointLight") +
                             Light(2, "computeSpotLight") +
                             "    float alpha = mtl_u.mat_diffuse.a;\n    mtl_o.v_color = float4(color, alpha);\n" +
                             kVertexEnd,
                         "struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n};\n" + std::string(kFragmentOutput) +
                             FragmentUniforms() + FragmentEntry("") + kFragmentEnd});
    }
    {
        // Sphere-map texgen, the colour from the uniform, exponential-squared fog.
        FfpState s = Blank();
        s.flags = kFFPVertexColorFromUniform;
        s.fogMode = 3;
        AddUnit(s, Combine(0, kTex, kColor), Combine(0, kTex, kColor), 1);
        cases.push_back(
            {"sphere-map texgen with fog mode 3", s,
             "struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(0)]];\n\tfloat3 texcoord0 [[attribute(1)]];\n};\n"
             "struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n\tfloat4\tv_color;\n\tfloat2 texcoord0;\n" +
                 std::string(kFogMembers) + "\tfloat\tpoint_sz [[point_size]];\n};\n\n" + kLightStructs + VertexUniforms() +
                 kVertexEntry + "    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n" +
                 "{\n    float3 n = float3(mtl_u.mv_invt * float4(mtl_i.texcoord0, 0));\n"
                 "    float3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + float3(0,0,1);\n"
                 "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n"
                 "    float2 texCoord = refl.xy * m + float2(0.5, 0.5);\n"
                 "    mtl_o.texcoord0 = (mtl_u.matrix_texture0 * float4(texCoord, 0, 0)).xy;\n}\n"
                 "\tfloat4 vertexColor = mtl_u.ff_color;\n    mtl_o.v_color = vertexColor;\n"
                 "\tfloat _patchFog = mtl_u.fogParams.x * mtl_o.screen_pos.z;\n\t_patchFog = _patchFog * _patchFog;\n"
                 "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n\tmtl_o.fogVar.a = 1.0;\n"
                 "\tmtl_o.fogColorPreMul = mtl_u.fogColor * (float4(1.0)-mtl_o.fogVar);\n" +
                 kVertexEnd,
             "struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n\tfloat2 texcoord0;\n" + std::string(kFogMembers) +
                 "};\n" + kFragmentOutput + FragmentUniforms() +
                 FragmentEntry("\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n") +
                 "    {\n        /* Combiner 0 */\n\t\tfloat4 texture = tex0.sample(smp0, mtl_i.texcoord0.xy);\n"
                 "\t\tfloat4 prev = mtl_i.v_color;\n\t\t(void)prev;\n        color = (texture).rgba;\n    }\n"
                 "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n" +
                 kFragmentEnd});
    }
    {
        // Alpha test "greater" after a texture and an interpolation of the second texture into it.
        FfpState s = Blank();
        s.alphaTest = 5;
        AddUnit(s, 0x01010000u, 0x01050004u); // the default stage: the texture
        AddUnit(s, Interpolate(kTex, kColor, kPrev, kColor, kTex), Combine(0, kPrev, kAlpha));
        cases.push_back(
            {"alpha test greater with a two-unit interpolate", s,
             "struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(0)]];\n\tfloat4 color [[attribute(1)]];\n"
             "\tfloat3 texcoord0 [[attribute(2)]];\n\tfloat3 texcoord1 [[attribute(3)]];\n};\n"
             "struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n\tfloat4\tv_color;\n\tfloat2 texcoord0;\n"
             "\tfloat2 texcoord1;\n\tfloat\tpoint_sz [[point_size]];\n};\n\n" +
                 std::string(kLightStructs) + VertexUniforms() + kVertexEntry +
                 "\tmtl_o.texcoord0 = mtl_i.texcoord0.xy;\n\tmtl_o.texcoord1 = mtl_i.texcoord1.xy;\n"
                 "\tfloat4 vertexColor = mtl_i.color;\n    mtl_o.v_color = vertexColor;\n" +
                 kVertexEnd,
             "struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n\tfloat2 texcoord0;\n\tfloat2 texcoord1;\n};\n" +
                 std::string(kFragmentOutput) + FragmentUniforms() +
                 FragmentEntry("\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n"
                               "\ttexture2d<float> tex1 [[texture(1)]], sampler smp1 [[sampler(1)]],\n") +
                 "    {\n        /* Combiner 0 */\n\t\tfloat4 texture = tex0.sample(smp0, mtl_i.texcoord0.xy);\n"
                 "\t\tfloat4 prev = mtl_i.v_color;\n\t\t(void)prev;\n        color.rgb = (texture).rgb;\n"
                 "        color.a = (texture).a;\n    }\n"
                 "    {\n        /* Combiner 1 */\n\t\tfloat4 texture = tex1.sample(smp1, mtl_i.texcoord1.xy);\n"
                 "\t\tfloat4 prev = color;\n\t\t(void)prev;\n"
                 "        color.rgb = mix((prev).rgb, (texture).rgb, (texture).a);\n        color.a = (prev).a;\n    }\n"
                 "    if(color.a <= mtl_u.alphaTestReference.a)\n        discard_fragment();\n" +
                 kFragmentEnd});
    }
    return cases;
}

std::string Statement(uint32_t descriptor, combiner::Channels channels, int unit = 0)
{
    std::ostringstream out;
    AddTextureCombinerBody(out, unit, descriptor, channels);
    return out.str();
}
} // namespace

TEST(FixedFunctionMetal, FourStatesGiveTheAssembledTexts)
{
    for (const GeneratedCase& c : FourStates())
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildVProgSource(c.state), kHeader + c.vertex);
        EXPECT_EQ(BuildFShaderSource(c.state), kHeader + c.fragment);
        EXPECT_EQ(BuildShaderSource(c.state), Whole(c.vertex, c.fragment));
        // The stand-in's build finds both entry points in the combined text.
        MTLLibrary* library = MTLBuildLibrary(BuildShaderSource(c.state), nullptr);
        ASSERT_NE(library, nullptr);
        for (const char* entry : {"ffpMtlVProgMain", "ffpMtlFShaderMain"})
        {
            MTLFunction* function = library->NewFunctionWithName(entry);
            EXPECT_NE(function, nullptr) << entry;
            MTLRelease(function);
        }
        MTLRelease(library);
    }
}

TEST(FixedFunctionMetal, CombinerStatementsByOperationChannelsAndScale)
{
    const struct
    {
        uint32_t descriptor;
        combiner::Channels channels;
        const char* text;
    } cases[] = {
        {Combine(0, kConst, kColor), combiner::kChannelsRGBA, "        color = (mtl_u.textureEnvColor3).rgba;\n"},
        {Combine(2, kTex, kAlpha, kPrev, 2), combiner::kChannelsRGB,
         "        color.rgb = ((texture).aaa + (float4(1.0) - prev).rgb);\n"},
        {Combine(3, kTex, kColor, kPrimary, 3), combiner::kChannelsAlpha,
         "        color.a = ((texture).a + (float4(1.0) - mtl_i.v_color).a - float(0.5));\n"},
        {Combine(4, kTex, kColor, kPrev, kColor), combiner::kChannelsRGBA, "        color = ((texture).rgba - (prev).rgba);\n"},
        {Combine(6, kTex, kColor, kPrimary, kColor), combiner::kChannelsRGBA,
         "        color = float4(float3(4.0 * dot((texture).rgb - float3(0.5), (mtl_i.v_color).rgb - float3(0.5))), "
         "(texture).a);\n"},
        {Combine(6, kTex, kColor, kPrimary, kColor), combiner::kChannelsRGB,
         "        color.rgb = float3(4.0* dot((texture).rgb - float3(0.5), (mtl_i.v_color).rgb - float3(0.5)));\n"},
        {Combine(7, kTex, kColor, kPrimary, kColor), combiner::kChannelsAlpha,
         "        color.a = float(4.0 * dot((texture).rgb - float3(0.5), (mtl_i.v_color).rgb - float3(0.5)));\n"},
        // A scale of 2 ends the statement.
        {Combine(1, kTex, kColor, kPrev, kColor, 2), combiner::kChannelsRGB,
         "        color.rgb = (texture).rgb * (prev).rgb * float(2.0);\n"},
        {Combine(1, kTex, kColor, kPrev, kColor, 4), combiner::kChannelsRGBA,
         "        color = (texture).rgba * (prev).rgba * float(4.0);\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Statement(c.descriptor, c.channels, 3), c.text);

    // Multiply-add and multiply-subtract take the third argument (index 1 and 3 of the blend table).
    const uint32_t madd = Interpolate(kTex, kColor, kPrev, kColor, kPrimary) | 1u << 13;
    EXPECT_EQ(Statement(madd, combiner::kChannelsRGB), "        color.rgb = ((texture).rgb * (mtl_i.v_color).aaa + (prev).rgb);\n");
    const uint32_t msub = Interpolate(kTex, kColor, kPrev, kColor, kPrimary) | 3u << 13;
    EXPECT_EQ(Statement(msub, combiner::kChannelsRGB), "        color.rgb = ((texture).rgb * (mtl_i.v_color).aaa - (prev).rgb);\n");
}

TEST(FixedFunctionMetal, AnUnknownOperationIsLoggedAndReplacedByOne)
{
    LogCapture log;
    EXPECT_EQ(Statement(Combine(10, kTex, kColor), combiner::kChannelsRGB), "        color.rgb = float3(1.0);\n");
    // The signed multiply-add of the blend table is unknown here too.
    EXPECT_EQ(Statement(Interpolate(kTex, kColor, kPrev, kColor, kTex) | 2u << 13, combiner::kChannelsAlpha),
              "        color.a = float(1.0);\n");
    EXPECT_THAT(log.Messages(), ::testing::ElementsAre("Error: Unknown combiner operation 10\n",
                                                       "Error: Unknown combiner operation 10\n"));
    // A unit whose combiners do not decode to a known operation does not use its texture.
    FfpState s = Blank();
    AddUnit(s, Combine(10, kTex, kColor), Combine(10, kTex, kColor));
    EXPECT_FALSE(IsTextureUsed(s, 0));
}

TEST(FixedFunctionMetal, EdgeStates)
{
    {
        // Lighting without colour material or lights: no colour attribute, emission and ambient only.
        FfpState s = Blank();
        s.flags = kFFPLighting | kFFPAllLightsDirectional;
        const std::string text = BuildVProgSource(s);
        EXPECT_EQ(text.find("[[attribute(1)]]"), std::string::npos);
        EXPECT_EQ(text.find("vertexColor"), std::string::npos);
        EXPECT_EQ(text.find("eyePosition  ="), std::string::npos);
        EXPECT_NE(text.find("\tfloat3 color = mtl_u.mat_emission.rgb + mtl_u.mat_ambient.rgb * "
                            "mtl_u.lightmodel_ambient.rgb;\n    float alpha = mtl_u.mat_diffuse.a;\n"),
                  std::string::npos);
        // Colour material: the vertex colour stands in for emission, or for ambient and diffuse.
        s.flags = kFFPLighting | kFFPColorMaterialAmbientDiffuse;
        EXPECT_NE(BuildVProgSource(s).find("\tfloat3 color = mtl_u.mat_emission.rgb + vertexColor.rgb * "),
                  std::string::npos);
        EXPECT_NE(BuildVProgSource(s).find("    float alpha = vertexColor.a;\n"), std::string::npos);
    }
    {
        // Unit 1 does not read its texture: both are arguments, only unit 0 samples, unit 1 still runs.
        FfpState s = Blank();
        AddUnit(s, Combine(0, kTex, kColor), Combine(0, kTex, kColor));
        AddUnit(s, Combine(1, kPrev, kColor, kPrimary, kColor), Combine(1, kPrev, kColor, kPrimary, kColor));
        const std::string text = BuildFShaderSource(s);
        EXPECT_NE(text.find("\ttexture2d<float> tex1 [[texture(1)]], sampler smp1 [[sampler(1)]],\n"), std::string::npos);
        EXPECT_EQ(text.find("tex1.sample"), std::string::npos);
        EXPECT_EQ(text.find("texcoord1"), std::string::npos);
        EXPECT_NE(text.find("    {\n        /* Combiner 1 */\n\t\tfloat4 prev = color;\n\t\t(void)prev;\n"
                            "        color = (prev).rgba * (mtl_i.v_color).rgba;\n    }\n"),
                  std::string::npos);
        EXPECT_EQ(BuildVProgSource(s).find("texcoord1"), std::string::npos);
    }
    {
        // Cube units sample three coordinates; object-linear texgen divides by w; a projected matrix too.
        FfpState s = Blank();
        AddUnit(s, Combine(0, kTex, kColor), Combine(0, kTex, kColor), 4);
        AddUnit(s, Combine(0, kTex, kColor), Combine(0, kTex, kColor), 2);
        AddUnit(s, Combine(0, kTex, kColor), Combine(0, kTex, kColor));
        s.cubeUnits = 1;
        s.texMatrices |= 3u << 4;
        const std::string vertex = BuildVProgSource(s);
        EXPECT_NE(vertex.find("\tmtl_o.texcoord0 = (mtl_u.matrix_texture0 * float4(mtl_i.texcoord0, 0)).xyz;\n"
                              "\tmtl_o.texcoord0 = reflect(eyePosition.xyz * eyePosition.w, mtl_o.texcoord0);\n"),
                  std::string::npos);
        EXPECT_NE(vertex.find("    mtl_o.texcoord1 = mtl_u.matrix_texture1 * float4(mtl_i.texcoord1, 1);\n"),
                  std::string::npos);
        EXPECT_NE(vertex.find("    float4 tmpTexCoord2 = mtl_u.matrix_texture2 * float4(mtl_i.texcoord2, 1);\n"
                              "    mtl_o.texcoord2 = tmpTexCoord2.xy / tmpTexCoord2.w;\n"),
                  std::string::npos);
        const std::string fragment = BuildFShaderSource(s);
        EXPECT_NE(fragment.find("\tfloat3 texcoord0;\n\tfloat4 texcoord1;\n\tfloat2 texcoord2;\n"), std::string::npos);
        EXPECT_NE(fragment.find("\ttexturecube<float> tex0"), std::string::npos);
        EXPECT_NE(fragment.find("\t\tfloat4 texture = tex0.sample(smp0, mtl_i.texcoord0.xyz);\n"), std::string::npos);
        EXPECT_NE(fragment.find("\tfloat2 texCoord1 = mtl_i.texcoord1.xy / mtl_i.texcoord1.w;\n"
                                "\t\tfloat4 texture = tex1.sample(smp1, texCoord1.xy);\n"),
                  std::string::npos);
    }
}

TEST(FixedFunctionMetal, AlphaTestDiscardsWhereTheTestFails)
{
    const char* const failing[] = {nullptr, nullptr, " >= ", " != ", " > ", " <= ", " == ", " < "};
    for (int function = 0; function <= 8; ++function)
    {
        SCOPED_TRACE(function);
        FfpState s = Blank();
        s.alphaTest = int8_t(function);
        const std::string text = BuildFShaderSource(s);
        const bool discards = function >= 1 && function <= 7;
        EXPECT_EQ(text.find("discard_fragment();") != std::string::npos, discards);
        if (function >= 2 && function <= 7)
        {
            EXPECT_NE(text.find(std::string("    if(color.a") + failing[function] +
                                "mtl_u.alphaTestReference.a)\n        discard_fragment();\n"),
                      std::string::npos);
        }
        if (function == 1) // never passes: every fragment goes
        {
            EXPECT_NE(text.find("float4 color = mtl_i.v_color;\n        discard_fragment();\n"), std::string::npos);
        }
    }
    // The blend state's "disabled", unknown and "always" generate no test.
    for (const int none : {0, -1, 8})
        EXPECT_EQ(AlphaTestOfBlend(none), 0);
    EXPECT_EQ(AlphaTestOfBlend(5), 5);
}

TEST(FixedFunctionMetal, UpperUnitsReadingTheConstantColourGetTheirRows)
{
    FfpState s = Blank();
    for (int unit = 0; unit < 5; ++unit)
        AddUnit(s, Combine(1, kTex, kColor, kPrev, kColor), Combine(0, kPrev, kAlpha));
    // Up to unit 3 the table stays as specified, also when a lower unit reads its constant.
    s.colorCombiners[2] = Combine(1, kTex, kColor, kConst, kColor);
    EXPECT_FALSE(UsesUpperConstantColors(s));
    // An upper unit's constant that its operation does not read adds nothing either.
    s.colorCombiners[4] = Combine(0, kTex, kColor, kConst, kColor);
    EXPECT_FALSE(UsesUpperConstantColors(s));
    EXPECT_NE(BuildFShaderSource(s).find(FragmentUniforms(false) + "fragment "), std::string::npos);

    s.alphaCombiners[4] = Combine(1, kTex, kAlpha, kConst, kAlpha);
    EXPECT_TRUE(UsesUpperConstantColors(s));
    const std::string text = BuildFShaderSource(s);
    EXPECT_NE(text.find(FragmentUniforms(true) + "fragment "), std::string::npos);
    EXPECT_NE(text.find("        color.a = (texture).a * (mtl_u.textureEnvColor4).a;\n"), std::string::npos);

    // The shared fragment parameters hold the rows for every state, after the specified ones.
    GpuProgramParameters vertex, fragment;
    FillProgramParams(vertex, fragment);
    ASSERT_EQ(fragment.GetConstantBuffers().size(), 1u);
    std::map<std::string, int> offsets;
    for (const ValueParameter& p : fragment.GetConstantBuffers()[0].m_ValueParams)
        offsets[Lumaform::FastPropertyName(p.m_Name).GetName()] = p.m_Index;
    EXPECT_EQ(offsets["_glesAlphaTestReference"], 64);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(offsets["_glesTextureEnvColor" + std::to_string(i)], i < 4 ? 16 * i : 80 + 16 * (i - 4));
}

TEST(FixedFunctionMetal, ProgramParamsLayTheRowsOutConsecutively)
{
    GpuProgramParameters vertex, fragment;
    FillProgramParams(vertex, fragment);
    ASSERT_EQ(vertex.GetConstantBuffers().size(), 1u);
    const ConstantBuffer& block = vertex.GetConstantBuffers()[0];
    EXPECT_STREQ(Lumaform::FastPropertyName(block.m_Name).GetName(), "ffpMtlVProgUniform");
    EXPECT_EQ(block.m_Size, 1424);
    EXPECT_STREQ(Lumaform::FastPropertyName(fragment.GetConstantBuffers()[0].m_Name).GetName(), "ffpMtlFShaderUniform");
    EXPECT_EQ(fragment.GetConstantBuffers()[0].m_Size, 1424);

    // The matrices are the per-draw built-ins the draw writes: mvp, mv, mv_invt, the normal matrix, the units.
    const BuiltinShaderParamIndices& builtins = vertex.GetBuiltinParams();
    const int matrixOffsets[][2] = {{0, 0}, {1, 64}, {5, 128}, {14, 192}, {6, 256}, {13, 704}};
    for (const auto& m : matrixOffsets)
        EXPECT_EQ(builtins.mat[m[0]].gpuIndex, m[1]) << "instance matrix " << m[0];
    // The 41 vectors follow the matrices, 16 bytes each, ending at the block's size.
    std::map<std::string, int> offsets;
    for (const ValueParameter& p : block.m_ValueParams)
        offsets[Lumaform::FastPropertyName(p.m_Name).GetName()] = p.m_Index;
    EXPECT_EQ(offsets.size(), 41u);
    EXPECT_EQ(offsets["_glesFogColor"], 768);
    EXPECT_EQ(offsets["_glesFogParams"], 784);
    EXPECT_EQ(offsets["glstate_lightmodel_ambient"], 800);
    EXPECT_EQ(offsets["_glesFFColor"], 816);
    EXPECT_EQ(offsets["_glesFrontMaterial.emission"], 896);
    EXPECT_EQ(offsets["quarn_LightColor0"], 912);
    EXPECT_EQ(offsets["quarn_LightAtten7"], 1424 - 16);
}

class FixedFunctionMetalDevice : public MetalDeviceTest
{
};

TEST_F(FixedFunctionMetalDevice, ProgramsAreCachedPerStageAndAFragmentChangeBuildsOnlyAFragmentLibrary)
{
    CreateDevice();
    MTLDevice& device = *m_Shell.device;
    FfpState s = FourStates()[0].state;
    GpuProgramMetal* vertex = nullptr;
    GpuProgramMetal* fragment = nullptr;
    GetPrograms(s, &vertex, &fragment);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(device.librariesBuilt, 1); // one library for both
    EXPECT_NE(vertex->GetFunction(0), nullptr);
    EXPECT_EQ(vertex->GetStage(), kShaderVertex);
    EXPECT_EQ(fragment->GetStage(), kShaderFragment);
    EXPECT_EQ(vertex->GetFunction(0)->name, "ffpMtlVProgMain");
    EXPECT_EQ(fragment->GetFunction(0)->name, "ffpMtlFShaderMain");
    // What the stand-in's hazard check compares: the uniform structures, 53 and 5 rows.
    ASSERT_EQ(vertex->GetFunction(0)->bufferReads.size(), 1u);
    EXPECT_EQ(vertex->GetFunction(0)->bufferReads[0].bytes, 1424u);
    ASSERT_EQ(fragment->GetFunction(0)->bufferReads.size(), 1u);
    EXPECT_EQ(fragment->GetFunction(0)->bufferReads[0].bytes, 80u);

    GpuProgramMetal* again[2] = {};
    GetPrograms(s, &again[0], &again[1]);
    EXPECT_EQ(again[0], vertex);
    EXPECT_EQ(again[1], fragment);
    EXPECT_EQ(device.librariesBuilt, 1);

    // Alpha test is fragment-only: the vertex program stays, one fragment library is built.
    FfpState tested = s;
    tested.alphaTest = 5;
    GetPrograms(tested, &again[0], &again[1]);
    EXPECT_EQ(again[0], vertex);
    EXPECT_NE(again[1], fragment);
    EXPECT_EQ(device.librariesBuilt, 2);
    EXPECT_EQ(again[1]->GetSource(), BuildFShaderSource(tested));

    // Lighting is vertex-only.
    FfpState lit = s;
    lit.flags |= kFFPLighting;
    GetPrograms(lit, &again[0], &again[1]);
    EXPECT_NE(again[0], vertex);
    EXPECT_EQ(again[1], fragment);
    EXPECT_EQ(device.librariesBuilt, 3);

    // The shared parameters are one pair.
    EXPECT_EQ(&GetVertexProgramParams(), &GetVertexProgramParams());
    EXPECT_EQ(GetVertexProgramParams().GetConstantBuffers()[0].m_Size, 1424);
}

TEST_F(FixedFunctionMetalDevice, AFailedBuildIsCachedAsNull)
{
    CreateDevice();
    LogCapture log;
    // Without a device nothing builds: the null programs are cached and the state is not tried again.
    FfpState s = Blank();
    s.fogMode = 1;
    GpuProgramMetal* vertex = nullptr;
    GpuProgramMetal* fragment = nullptr;
    MTLDevice& device = *m_Shell.device;
    MTLDevice* real = metal::g_Device;
    metal::g_Device = nullptr; // no device: nothing builds
    GetPrograms(s, &vertex, &fragment);
    metal::g_Device = real;
    EXPECT_EQ(vertex, nullptr);
    EXPECT_EQ(fragment, nullptr);
    GetPrograms(s, &vertex, &fragment);
    EXPECT_EQ(vertex, nullptr);
    EXPECT_EQ(device.librariesBuilt, 0);
}

TEST_F(FixedFunctionMetalDevice, FillFFPStateFromTheDevice)
{
    CreateDevice();
    FfpState s;
    ChannelAssigns positionOnly;
    positionOnly.Bind(kShaderChannelVertex, kVertexCompVertex);
    m_Device->SetFixedFunctionChannels(positionOnly);
    m_Device->FillFFPState(s);
    FfpState expected = Blank();
    expected.flags = kFFPVertexColorFromUniform;
    EXPECT_EQ(std::memcmp(&s, &expected, sizeof(s)), 0) << "unlit, no units, no colour channel";

    ChannelAssigns full;
    full.Bind(kShaderChannelVertex, kVertexCompVertex);
    full.Bind(kShaderChannelColor, kVertexCompColor);
    full.Bind(kShaderChannelNormal, kVertexCompNormal);
    m_Device->SetFixedFunctionChannels(full);
    m_Device->SetFFLighting(true, true, kColorMatEmission);
    GfxVertexLight spot, directional;
    spot.type = 0;
    directional.type = 1;
    m_Device->SetLight(0, directional);
    m_Device->SetLight(1, spot);
    m_Device->DisableLights(2);
    GfxFogParams fog;
    fog.mode = -1;
    m_Device->EnableFog(fog);
    TextureUnitFFStateMetal& unit0 = m_Device->GetTextureUnit(0);
    unit0.colorCombiner = 0x11;
    unit0.alphaCombiner = 0x22;
    unit0.SetTexGen(3);
    unit0.dimension = kTexDimCube;
    TextureUnitFFStateMetal& unit1 = m_Device->GetTextureUnit(1);
    unit1.SetTexGen(0);
    unit1.identity = false;
    unit1.projected = true;
    m_Device->GetTextureUnit(2).SetTexGen(1); // beyond the count
    m_Device->SetActiveTextureUnitCount(2);
    m_Device->FillFFPState(s);
    EXPECT_EQ(s.flags, kFFPLighting | kFFPSpecular | kFFPColorMaterialEmission | kFFPNormalsBound);
    EXPECT_EQ(s.lightCount, 2);
    EXPECT_EQ(s.lightTypes, 1u | 0u << 4);
    EXPECT_EQ(s.texUnitCount, 2);
    EXPECT_EQ(s.colorCombiners[0], 0x11u);
    EXPECT_EQ(s.alphaCombiners[0], 0x22u);
    EXPECT_EQ(s.texGenModes[0], 3);
    EXPECT_EQ(s.texGenModes[2], 0);
    EXPECT_EQ(s.texMatrices, 1u | 1u << 2 | 1u << 3); // texgen on unit 0; a projected matrix on unit 1
    EXPECT_EQ(s.cubeUnits, 1);
    EXPECT_EQ(s.fogMode, 0); // -1 is no fog
    EXPECT_EQ(s.alphaTest, 0);

    // No lights count as all directional; ambient-and-diffuse colour material; an unknown mode is logged.
    m_Device->DisableLights(0);
    m_Device->SetFFLighting(true, false, kColorMatAmbientAndDiffuse);
    fog.mode = kFogExp2;
    m_Device->EnableFog(fog);
    m_Device->FillFFPState(s);
    EXPECT_EQ(s.flags, kFFPLighting | kFFPAllLightsDirectional | kFFPColorMaterialAmbientDiffuse | kFFPNormalsBound);
    EXPECT_EQ(s.fogMode, kFogExp2);
    LogCapture log;
    m_Device->SetFFLighting(true, false, ColorMaterialMode(3));
    m_Device->FillFFPState(s);
    EXPECT_THAT(log.Messages(), ::testing::ElementsAre("Unsupported color material mode"));
}

TEST_F(FixedFunctionMetalDevice, TheProgramSourceGivesTheDevicesStatePrograms)
{
    CreateDevice();
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    m_Device->SetFixedFunctionChannels(channels);
    MetalFixedFunctionPrograms out;
    ProgramSource(*m_Device, out);
    ASSERT_NE(out.vertex, nullptr);
    ASSERT_NE(out.fragment, nullptr);
    EXPECT_EQ(out.vertexParams, &GetVertexProgramParams());
    EXPECT_EQ(out.fragmentParams, &GetFragmentProgramParams());
    FfpState state;
    m_Device->FillFFPState(state);
    EXPECT_EQ(static_cast<GpuProgramMetal*>(out.vertex)->GetSource(), BuildShaderSource(state));
    EXPECT_NE(static_cast<GpuProgramMetal*>(out.vertex)->GetSource().find("\tfloat4 color [[attribute(1)]];\n"),
              std::string::npos);
    // Asked again for the same state, the same programs without a build.
    const int builds = m_Shell.device->librariesBuilt;
    MetalFixedFunctionPrograms again;
    ProgramSource(*m_Device, again);
    EXPECT_EQ(again.vertex, out.vertex);
    EXPECT_EQ(again.fragment, out.fragment);
    EXPECT_EQ(m_Shell.device->librariesBuilt, builds);
}
