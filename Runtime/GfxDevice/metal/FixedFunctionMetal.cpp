/*
 * Turns a fixed-function state into Metal source for a vertex and a fragment function, compiles it
 * and caches the resulting programs. GetPrograms looks the state up in two maps, one per stage,
 * and on a miss has the text written by GenerateVProgBody and GenerateFShaderBody. Both generators
 * ask the same predicates about texture use, cube units and fog, so the members one stage writes
 * are the ones the other reads. The uniform tables drive both the struct text and the offsets
 * registered by FillProgramParams. Programs and parameters handed out stay valid until
 * ClearPrograms.
 */
#include "Runtime/GfxDevice/metal/FixedFunctionMetal.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>

#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GpuProgramsMetal.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace ffp
{
namespace metal
{
namespace
{
// One member of a uniform struct. The same row yields the declaration in the shader text and the
// parameter offset, so a row's place in its table decides its place in the buffer.
struct UniformRow
{
    const char* type;
    const char* name;
    // Selects the name lookup that builtin indexes and the size of the row: index 0 means mvp when
    // this is set and light0Diffuse when it is not.
    bool matrix;
    int builtin; // instance matrix or built-in vector index
};

// The 12 matrices take 64 bytes each and the 41 vectors 16 each, so fogColor lands at 768 and the
// block ends at 1424. The full struct is declared for every state, which lets one parameter set
// serve all vertex programs.
const UniformRow kVProgUniforms[] = {
    {"float4x4", "mvp", true, 0},
    {"float4x4", "mv", true, 1},
    {"float4x4", "mv_invt", true, 5},
    {"float4x4", "normalMatrix", true, 14},
    {"float4x4", "matrix_texture0", true, 6},
    {"float4x4", "matrix_texture1", true, 7},
    {"float4x4", "matrix_texture2", true, 8},
    {"float4x4", "matrix_texture3", true, 9},
    {"float4x4", "matrix_texture4", true, 10},
    {"float4x4", "matrix_texture5", true, 11},
    {"float4x4", "matrix_texture6", true, 12},
    {"float4x4", "matrix_texture7", true, 13},
    {"float4", "fogColor", false, 116},
    {"float4", "fogParams", false, 117},
    {"float4", "lightmodel_ambient", false, 32},
    {"float4", "ff_color", false, 101},
    {"float4", "mat_ambient", false, 111},
    {"float4", "mat_diffuse", false, 112},
    {"float4", "mat_specular", false, 113},
    {"float4", "mat_shininess", false, 114},
    {"float4", "mat_emission", false, 110},
    {"float4", "light0Diffuse", false, 0},
    {"float4", "light1Diffuse", false, 1},
    {"float4", "light2Diffuse", false, 2},
    {"float4", "light3Diffuse", false, 3},
    {"float4", "light4Diffuse", false, 4},
    {"float4", "light5Diffuse", false, 5},
    {"float4", "light6Diffuse", false, 6},
    {"float4", "light7Diffuse", false, 7},
    {"float4", "light0Position", false, 8},
    {"float4", "light1Position", false, 9},
    {"float4", "light2Position", false, 10},
    {"float4", "light3Position", false, 11},
    {"float4", "light4Position", false, 12},
    {"float4", "light5Position", false, 13},
    {"float4", "light6Position", false, 14},
    {"float4", "light7Position", false, 15},
    {"float4", "light0SpotDirection", false, 16},
    {"float4", "light1SpotDirection", false, 17},
    {"float4", "light2SpotDirection", false, 18},
    {"float4", "light3SpotDirection", false, 19},
    {"float4", "light4SpotDirection", false, 20},
    {"float4", "light5SpotDirection", false, 21},
    {"float4", "light6SpotDirection", false, 22},
    {"float4", "light7SpotDirection", false, 23},
    {"float4", "light0Atten", false, 24},
    {"float4", "light1Atten", false, 25},
    {"float4", "light2Atten", false, 26},
    {"float4", "light3Atten", false, 27},
    {"float4", "light4Atten", false, 28},
    {"float4", "light5Atten", false, 29},
    {"float4", "light6Atten", false, 30},
    {"float4", "light7Atten", false, 31},
};
// Adding a row means changing this count, and the larger block must still fit in
// kUniformBufferSize.
static_assert(std::size(kVProgUniforms) == 53);

// The last four rows exist only in states whose units 4-7 read their constant colour.
const UniformRow kFShaderUniforms[] = {
    {"float4", "textureEnvColor0", false, 102},
    {"float4", "textureEnvColor1", false, 103},
    {"float4", "textureEnvColor2", false, 104},
    {"float4", "textureEnvColor3", false, 105},
    {"float4", "alphaTestReference", false, 115},
    {"float4", "textureEnvColor4", false, 106},
    {"float4", "textureEnvColor5", false, 107},
    {"float4", "textureEnvColor6", false, 108},
    {"float4", "textureEnvColor7", false, 109},
};
// The rows before the upper constant colours. Since those colours come last, the short struct of
// 80 bytes is a prefix of the full one of 144, and the offsets of the first five rows hold for
// both.
const int kFShaderSpecifiedRows = 5;

// The using directive lets the generated text name float4, normalize, texture2d and the rest
// unqualified.
const char kHeader[] = "#include <metal_stdlib>\nusing namespace metal;\n";

// A texture unit's descriptor unpacked. The operation is the case number in
// AddTextureCombinerBody, and sources[k] is read through operands[k].
struct Combiner
{
    int operation;
    int sources[3];
    int operands[3];
    int scale;
};

Combiner Decode(uint32_t descriptor)
{
    Combiner c;
    ::combiner::DecodeTextureCombinerDescriptor(descriptor, c.operation, c.sources, c.operands, c.scale, true);
    return c;
}

// True unless lighting is on and neither colour-material flag is set, since the material uniforms
// then supply every colour. WriteLighting names vertexColor only under those flags, so this must
// stay true whenever one of them is set, or the shader would use an undeclared variable.
bool NeedsVertexColor(const FfpState& s)
{
    return (s.flags & (kFFPLighting | kFFPColorMaterialAmbientDiffuse | kFFPColorMaterialEmission)) != kFFPLighting;
}

bool IsCube(const FfpState& s, int unit)
{
    return s.IsCubeUnit(unit);
}

// The state's count is capped at the size of the per-unit arrays; every loop over units goes
// through here.
int UnitCount(const FfpState& s)
{
    return std::min(int(s.texUnitCount), int(kMaxFFPTextureUnits));
}

// Writes the interpolated coordinate for both the vertex output and the fragment input. The stages
// are linked by member name, so sharing this keeps the types equal.
void TexCoordMember(std::ostream& out, const FfpState& s, int unit)
{
    // Mode 2 passes all four components on, because the division by w is done per pixel in the
    // fragment function.
    if (s.texGenModes[unit] == 2)
        out << "\tfloat4 texcoord";
    else if (IsCube(s, unit))
        out << "\tfloat3 texcoord";
    else
        out << "\tfloat2 texcoord";
    out << unit << ";\n";
}

void UniformStruct(std::ostream& out, const char* name, const UniformRow* rows, int count)
{
    out << "struct " << name << "\n{\n";
    for (int i = 0; i < count; ++i)
        out << "\t" << rows[i].type << "\t" << rows[i].name << ";\n";
    out << "};\n";
}

// Whether the statement written for the descriptor names the unit's constant colour.
bool ReadsConstant(uint32_t descriptor)
{
    const Combiner c = Decode(descriptor);
    // Sources read by operations 0 to 9, to be kept in step with the cases of
    // AddTextureCombinerBody. Too low a count here would leave textureEnvColor4 to 7 undeclared in
    // a shader that names them.
    static const int kArguments[10] = {1, 2, 2, 2, 2, 3, 2, 2, 3, 3};
    const int arguments = c.operation >= 0 && c.operation < 10 ? kArguments[c.operation] : 0;
    for (int k = 0; k < arguments; ++k)
        if (c.sources[k] == combiner::kSourceConstant)
            return true;
    return false;
}

// Expects the LightSourceParameters and MaterialParameters structs to be written already. Every
// light function clamps its own contribution to 0..1, while the sum over the lights is not clamped
// here.
void WriteLightingFunctions(std::ostream& out, const FfpState& s)
{
    out << "float3 direction(float4 from, float4 to);\n"
           "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters mat);\n"
           "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat);\n"
           "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat);\n"
           "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat);\n";
    // Difference of two homogeneous points without dividing by w: with both w at 1 it is to minus
    // from, and with to.w at 0 and from.w at 1 it is just to.xyz, a pure direction.
    out << "float3 direction(float4 from, float4 to)\n{\n\treturn (to.xyz * from.w - from.xyz * to.w);\n}\n\n";
    out << "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n"
           "\tfloat NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
           "\tfloat3 color = NdotL * mat.diffuse.rgb * light.diffuse.rgb;\n";
    // The half vector uses a fixed viewer direction of (0, 0, 1) instead of the vertex's own, so
    // no eye position is needed. The highlight is tinted with the light's diffuse colour, as the
    // light has no specular one.
    if (s.flags & kFFPSpecular)
        out << "\tif (NdotL > 0.0)\n"
               "\t{\n"
               "\t\tfloat3 h = normalize(dirToLight + float3(0.0, 0.0, 1.0));\n"
               "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
               "\t\tcolor += pow(HdotN, mat.shininess) * mat.specular.rgb * light.diffuse.rgb;\n"
               "    }\n";
    out << "\treturn color;\n}\n\n";
    // The position itself is the direction to the light and is not normalised, so its length
    // scales the result.
    out << "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n"
           "    float3 dirToLight = light.position.xyz;\n"
           "    return clamp(computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n"
           "}\n\n";
    // Shared by point and spot lights. The squared distance is taken before dirToLight is
    // normalised, as the attenuation needs it. With atten.z at 0.25 and a distance of 2, distSqr
    // is 4 and att is 1 / (1 + 1) = 0.5.
    const char* const attenuated = "    float3 dirToLight = direction(eyePosition, light.position);\n"
                                   "    float distSqr = dot(dirToLight, dirToLight);\n"
                                   "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                   "    dirToLight *= rsqrt(distSqr);\n";
    out << "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n"
        << attenuated
        << "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n"
           "}\n\n";
    // spotDirection is compared with the direction to the light, so it has to point from the lit
    // scene back towards the light. The cone fades linearly in the cosine: with atten.x at 0.5 and
    // atten.y at 4, a rho of 0.5 gives 0, 0.625 gives 0.5 and 0.75 or more gives 1.
    out << "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n"
        << attenuated
        << "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
           "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
           "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
           "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n"
           "}\n";
}

// Chooses the coordinate statement, with the cube case first because it needs three components
// whatever the generation mode. The w given to the texture matrix matters: 0 drops the matrix's
// translation, 1 applies it.
void WriteTexCoord(std::ostream& out, const FfpState& s, int n)
{
    const int texGen = s.texGenModes[n];
    if (IsCube(s, n))
    {
        out << "\tmtl_o.texcoord" << n << " = (mtl_u.matrix_texture" << n << " * float4(mtl_i.texcoord" << n
            << ", 0)).xyz;\n";
        // The coordinate just transformed serves as the normal here, so this line must follow the
        // one above.
        if (texGen == 4)
            out << "\tmtl_o.texcoord" << n << " = reflect(eyePosition.xyz * eyePosition.w, mtl_o.texcoord" << n
                << ");\n";
    }
    else if (texGen == 1)
    {
        // Sphere mapping: the incoming coordinate is taken as a normal and the reflected view
        // direction is mapped to 0..1. A reflection of (0, 0, 1) becomes (0, 0, 2), m is 0.25 and
        // the coordinate is the centre (0.5, 0.5). The braces are emitted too, so that several
        // units can declare n, refl and m.
        out << "{\n"
            << "    float3 n = float3(mtl_u.mv_invt * float4(mtl_i.texcoord" << n << ", 0));\n"
            << "    float3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + float3(0,0,1);\n"
            << "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n"
            << "    float2 texCoord = refl.xy * m + float2(0.5, 0.5);\n"
            << "    mtl_o.texcoord" << n << " = (mtl_u.matrix_texture" << n << " * float4(texCoord, 0, 0)).xy;\n"
            << "}\n";
    }
    else if (texGen == 2)
        out << "    mtl_o.texcoord" << n << " = mtl_u.matrix_texture" << n << " * float4(mtl_i.texcoord" << n << ", 1);\n";
    else if (s.HasTexMatrix(n))
    {
        // The temporary keeps w for the projected case and carries the unit number, since several
        // units may declare one in the same scope.
        out << "    float4 tmpTexCoord" << n << " = mtl_u.matrix_texture" << n << " * float4(mtl_i.texcoord" << n
            << ", 1);\n";
        // A projected coordinate is divided here per vertex, unlike mode 2, whose division waits
        // for the fragment function.
        out << "    mtl_o.texcoord" << n << " = tmpTexCoord" << n;
        if (s.IsProjected(n))
            out << ".xy / tmpTexCoord" << n << ".w;\n";
        else
            out << ".xy;\n";
    }
    else
        out << "\tmtl_o.texcoord" << n << " = mtl_i.texcoord" << n << ".xy;\n";
}

// The ambient and emissive part is always written; lights are added only when normals are bound,
// because mtl_i.normal is not declared otherwise. Colour-material flags replace the matching
// material uniforms with vertexColor.
void WriteLighting(std::ostream& out, const FfpState& s)
{
    const char* const emission = (s.flags & kFFPColorMaterialEmission) ? "vertexColor" : "mtl_u.mat_emission";
    const bool ambientDiffuse = (s.flags & kFFPColorMaterialAmbientDiffuse) != 0;
    const char* const ambient = ambientDiffuse ? "vertexColor" : "mtl_u.mat_ambient";
    const char* const diffuse = ambientDiffuse ? "vertexColor" : "mtl_u.mat_diffuse";
    out << "\tfloat3 color = " << emission << ".rgb + " << ambient << ".rgb * mtl_u.lightmodel_ambient.rgb;\n";
    if (s.lightCount > 0 && (s.flags & kFFPNormalsBound))
    {
        out << "\tMaterialParameters mat;\n"
            << "\tmat.diffuse = " << diffuse << ";\n"
            << "\tmat.specular = mtl_u.mat_specular;\n"
            << "\tmat.shininess = mtl_u.mat_shininess.x;\n"
            << "\tfloat3 eyeNormal = normalize(mtl_u.normalMatrix * float4(mtl_i.normal, 0.0f)).xyz;\n";
        for (int k = 0; k < s.lightCount && k < kMaxFFPLights; ++k)
        {
            out << "\tLightSourceParameters light" << k << ";\n"
                << "\tlight" << k << ".diffuse = mtl_u.light" << k << "Diffuse;\n"
                << "\tlight" << k << ".position = mtl_u.light" << k << "Position;\n"
                << "\tlight" << k << ".spotDirection = mtl_u.light" << k << "SpotDirection.xyz;\n"
                << "\tlight" << k << ".atten = mtl_u.light" << k << "Atten;\n";
            // Types other than 0 and 1 are point lights. Spot and point calls name eyePosition,
            // which GenerateVProgBody declares only when kFFPAllLightsDirectional is clear, so
            // that flag must agree with the types.
            switch (s.LightType(k))
            {
            case 0: out << "\tcolor += computeSpotLight(light" << k << ", eyePosition, eyeNormal, mat);\n"; break;
            case 1: out << "\tcolor += computeDirLight(light" << k << ", eyeNormal, mat);\n"; break;
            default: out << "\tcolor += computePointLight(light" << k << ", eyePosition, eyeNormal, mat);\n"; break;
            }
        }
    }
    // Alpha comes from the diffuse colour alone; lights and ambient do not touch it.
    out << "    float alpha = " << diffuse << ".a;\n"
        << "    mtl_o.v_color = float4(color, alpha);\n";
}

// Computes the share of the unfogged colour that remains, from the z already stored in
// mtl_o.screen_pos, so it must be emitted after the position. Modes outside 1 to 3 write nothing,
// in agreement with HasFog.
void WriteFog(std::ostream& out, int fogMode)
{
    switch (fogMode)
    {
    // Squared exponential: a product of 2 is squared to 4 and leaves exp2(-4) = 0.0625 of the
    // colour.
    case 3:
        out << "\tfloat _patchFog = mtl_u.fogParams.x * mtl_o.screen_pos.z;\n"
            << "\t_patchFog = _patchFog * _patchFog;\n"
            << "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
        break;
    // Plain exponential: a product of 1 leaves half of the colour.
    case 2:
        out << "\tfloat _patchFog = mtl_u.fogParams.y * mtl_o.screen_pos.z;\n"
            << "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
        break;
    // Linear: scale and offset are ready in fogParams.z and .w, so the shader divides nothing.
    case 1:
        out << "\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + mtl_u.fogParams.w, 0.0, 1.0));\n";
        break;
    default: return;
    }
    // Prepares a single multiply-add for the fragment function. With fogVar at 0.25, a pixel ends
    // as 0.25 of its colour plus 0.75 of the fog colour. Setting a to 1 makes the premultiplied
    // alpha 0, so fog leaves the pixel's alpha as it was.
    out << "\tmtl_o.fogVar.a = 1.0;\n"
        << "\tmtl_o.fogColorPreMul = mtl_u.fogColor * (float4(1.0)-mtl_o.fogVar);\n";
}

bool HasFog(const FfpState& s)
{
    return s.fogMode >= 1 && s.fogMode <= 3;
}

const char kFogMembers[] = "    float4 fogColorPreMul;\n    float4 fogVar;\n";

// s_cmpOps: the comparison that fails the test, by compare function.
const char* const s_cmpOps[] = {"", "", " >= ", " != ", " > ", " <= ", " == ", " < "};
} // namespace

// Decides whether a unit gets a vertex attribute, an interpolated coordinate and a sample, so both
// stages have to use this same test. It looks at all three sources, even one the operation
// ignores; such a unit merely samples a texture it does not use.
bool IsTextureUsed(const FfpState& state, int unit)
{
    if (unit < 0 || unit >= UnitCount(state))
        return false;
    for (const uint32_t descriptor : {state.colorCombiners[unit], state.alphaCombiners[unit]})
    {
        const Combiner c = Decode(descriptor);
        if (c.operation < 10 && (c.sources[0] == combiner::kSourceTexture || c.sources[1] == combiner::kSourceTexture ||
                                 c.sources[2] == combiner::kSourceTexture))
            return true;
    }
    return false;
}

bool UsesUpperConstantColors(const FfpState& state)
{
    for (int unit = 4; unit < UnitCount(state); ++unit)
    {
        // When both descriptors are equal, a single statement covers colour and alpha, so the
        // second check would repeat the first.
        const uint32_t color = state.colorCombiners[unit], alpha = state.alphaCombiners[unit];
        if (ReadsConstant(color) || (alpha != color && ReadsConstant(alpha)))
            return true;
    }
    return false;
}

// Writes one argument as a parenthesised vector followed by a swizzle. For unit 2, the constant
// source, one minus alpha and RGB channels this gives (float4(1.0) - mtl_u.textureEnvColor2).aaa.
// The parentheses make the swizzle apply to the whole difference.
void AddTexOperandSrc(std::ostream& out, int unit, combiner::Channels channels, int operand, int source)
{
    out << "(";
    if (operand == combiner::kOperandOneMinusColor || operand == combiner::kOperandOneMinusAlpha)
        out << "float4(1.0) - ";
    switch (source)
    {
    case combiner::kSourcePrevious: out << "prev"; break;
    case combiner::kSourceTexture: out << "texture"; break;
    case combiner::kSourceConstant: out << "mtl_u.textureEnvColor" << unit; break;
    case combiner::kSourcePrimaryColor: out << "mtl_i.v_color"; break;
    default:
        // An unknown source is logged and replaced by white, so the generated text remains valid.
        ErrorString(Format("Error: Unsupported combiner source %d\n", source));
        out << "float4(1.0)";
        break;
    }
    out << ")";
    static const char* const kColorSwizzles[] = {".rgba", ".rgb", ".a"};
    static const char* const kAlphaSwizzles[] = {".aaaa", ".aaa", ".a"};
    if (operand == combiner::kOperandAlpha || operand == combiner::kOperandOneMinusAlpha)
        out << kAlphaSwizzles[channels];
    else
        out << kColorSwizzles[channels];
}

// Writes one assignment to color, to all of it or to its rgb or a part. The enum value of channels
// indexes the target and type tables, so their order must follow the enum. Sums and differences
// are parenthesised because a scale factor may be appended.
void AddTextureCombinerBody(std::ostream& out, int unit, uint32_t descriptor, combiner::Channels channels)
{
    const Combiner c = Decode(descriptor);
    static const char* const kTargets[] = {"", ".rgb", ".a"};
    static const char* const kTypes[] = {"float4", "float3", "float"};
    const char* const T = kTypes[channels];
    const auto source = [&](int k, combiner::Channels form) {
        std::ostringstream text;
        AddTexOperandSrc(text, unit, form, c.operands[k], c.sources[k]);
        return text.str();
    };
    out << "        color" << kTargets[channels] << " = ";
    switch (c.operation)
    {
    case 0: out << source(0, channels); break;
    case 1: out << source(0, channels) << " * " << source(1, channels); break;
    case 2: out << "(" << source(0, channels) << " + " << source(1, channels) << ")"; break;
    case 3: out << "(" << source(0, channels) << " + " << source(1, channels) << " - " << T << "(0.5))"; break;
    case 4: out << "(" << source(0, channels) << " - " << source(1, channels) << ")"; break;
    // The alpha of source 2 is the weight of source 0: at 1 the result is source 0, at 0 it is
    // source 1. mix takes them in the opposite order, hence the swap.
    case 5:
        out << "mix(" << source(1, channels) << ", " << source(0, channels) << ", " << source(2, combiner::kChannelsAlpha)
            << ")";
        break;
    // A dot product of two vectors packed into 0..1: both at (1, 0.5, 0.5) give 4 * 0.25 = 1. The
    // combined form keeps the alpha of source 0, which is where this differs from operation 7.
    case 6:
        if (channels == combiner::kChannelsRGBA)
            out << T << "(float3(4.0 * dot(" << source(0, combiner::kChannelsRGB) << " - float3(0.5), "
                << source(1, combiner::kChannelsRGB) << " - float3(0.5))), " << source(0, combiner::kChannelsAlpha)
                << ")";
        else
            out << T << "(4.0* dot(" << source(0, combiner::kChannelsRGB) << " - float3(0.5), "
                << source(1, combiner::kChannelsRGB) << " - float3(0.5)))";
        break;
    case 7:
        out << T << "(4.0 * dot(" << source(0, combiner::kChannelsRGB) << " - float3(0.5), "
            << source(1, combiner::kChannelsRGB) << " - float3(0.5)))";
        break;
    case 8: out << "(" << source(0, channels) << " * " << source(2, channels) << " + " << source(1, channels) << ")"; break;
    case 9: out << "(" << source(0, channels) << " * " << source(2, channels) << " - " << source(1, channels) << ")"; break;
    default:
        ErrorString(Format("Error: Unknown combiner operation %d\n", c.operation));
        out << T << "(1.0)";
        break;
    }
    if (c.scale != 1)
        out << " * float(" << c.scale << ".0)";
    out << ";\n";
}

// Emits the structs, the lighting helpers and the entry function in the order Metal needs, with
// declarations before use. Inside the function, eyePosition and vertexColor come before the
// statements that may read them.
void GenerateVProgBody(std::ostream& out, const FfpState& s)
{
    const int units = UnitCount(s);
    const bool lighting = (s.flags & kFFPLighting) != 0;
    const bool vertexColor = NeedsVertexColor(s);

    out << "struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(0)]];\n";
    // Attribute indices are handed out without gaps, so a vertex descriptor has to count the same
    // way. With normals and one used texture but no colour, the normal is attribute 1 and the
    // texture coordinate 2; a colour stream moves them to 2 and 3.
    int attribute = 1;
    if (vertexColor && !(s.flags & kFFPVertexColorFromUniform))
        out << "\tfloat4 color [[attribute(" << attribute++ << ")]];\n";
    if (s.flags & kFFPNormalsBound)
        out << "\tfloat3 normal [[attribute(" << attribute++ << ")]];\n";
    for (int n = 0; n < units; ++n)
        if (IsTextureUsed(s, n))
            out << "\tfloat3 texcoord" << n << " [[attribute(" << attribute++ << ")]];\n";
    out << "};\n";

    out << "struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n\tfloat4\tv_color;\n";
    for (int n = 0; n < units; ++n)
        if (IsTextureUsed(s, n))
            TexCoordMember(out, s, n);
    if (HasFog(s))
        out << kFogMembers;
    out << "\tfloat\tpoint_sz [[point_size]];\n};\n\n";

    out << "struct LightSourceParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tposition;\n\tfloat4\tatten;\n"
           "\tfloat3\tspotDirection;\n};\n"
           "struct MaterialParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tspecular;\n\tfloat\tshininess;\n};\n\n";
    if (lighting)
        WriteLightingFunctions(out, s);
    UniformStruct(out, "ffpMtlVProgUniform", kVProgUniforms, int(std::size(kVProgUniforms)));

    out << "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant ffpMtlVProgUniform& "
           "mtl_u [[buffer(0)]])\n"
           "{\n"
           "\tffpMtlVProgOutput mtl_o;\n"
           "\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n"
           "\tmtl_o.point_sz = 1.0f;\n";
    // Needed by point and spot lights and by generation modes 1 and 4. The test is broader than
    // the use, as it ignores whether a unit is sampled or normals are bound; at worst the variable
    // goes unread.
    bool eyePosition = lighting && s.lightCount > 0 && !(s.flags & kFFPAllLightsDirectional);
    for (int n = 0; n < units; ++n)
        eyePosition = eyePosition || s.texGenModes[n] == 1 || s.texGenModes[n] == 4;
    if (eyePosition)
        out << "    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n";
    for (int n = 0; n < units; ++n)
        if (IsTextureUsed(s, n))
            WriteTexCoord(out, s, n);
    if (vertexColor)
        out << ((s.flags & kFFPVertexColorFromUniform) ? "\tfloat4 vertexColor = mtl_u.ff_color;\n"
                                                       : "\tfloat4 vertexColor = mtl_i.color;\n");
    if (lighting)
        WriteLighting(out, s);
    else
        out << "    mtl_o.v_color = vertexColor;\n";
    WriteFog(out, s.fogMode);
    out << "\treturn mtl_o;\n};\n";
}

// Runs the combiners in unit order over color, which starts as the interpolated vertex colour,
// then applies fog and last the alpha test. With no units the vertex colour passes straight
// through.
void GenerateFShaderBody(std::ostream& out, const FfpState& s)
{
    const int units = UnitCount(s);
    out << "struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n";
    for (int n = 0; n < units; ++n)
        if (IsTextureUsed(s, n))
            TexCoordMember(out, s, n);
    if (HasFog(s))
        out << kFogMembers;
    out << "};\n";
    out << "struct ffpMtlFShaderOutput\n{\n\tfloat4 fragData0 [[color(0)]];\n};\n";
    UniformStruct(out, "ffpMtlFShaderUniform", kFShaderUniforms,
                  UsesUpperConstantColors(s) ? int(std::size(kFShaderUniforms)) : kFShaderSpecifiedRows);

    out << "fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n\tffpMtlFShaderInput mtl_i [[stage_in]],\n";
    // All units are declared, used or not, so texture and sampler indices equal the unit number.
    // Every entry ends with a comma, which holds even for zero units because the uniform buffer
    // follows as the last parameter.
    for (int n = 0; n < units; ++n)
        out << "\t" << (IsCube(s, n) ? "texturecube<float>" : "texture2d<float>") << " tex" << n << " [[texture(" << n
            << ")]], sampler smp" << n << " [[sampler(" << n << ")]],\n";
    out << "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n)\n{\n\tffpMtlFShaderOutput mtl_o;\n"
           "    float4 color = mtl_i.v_color;\n";

    for (int n = 0; n < units; ++n)
    {
        // The emitted block gives every unit its own scope, so the names texture and prev can be
        // declared again.
        out << "    {\n        /* Combiner " << n << " */\n";
        if (IsTextureUsed(s, n))
        {
            const bool projected = s.texGenModes[n] == 2 && !IsCube(s, n);
            if (projected)
                out << "\tfloat2 texCoord" << n << " = mtl_i.texcoord" << n << ".xy / mtl_i.texcoord" << n << ".w;\n";
            out << "\t\tfloat4 texture = tex" << n << ".sample(smp" << n << ", " << (projected ? "texCoord" : "mtl_i.texcoord")
                << n << "." << (IsCube(s, n) ? "xyz" : "xy") << ");\n";
        }
        // A copy of the previous result. With separate statements the rgb one changes color first,
        // and the alpha one must still read the value from before this unit. The cast to void
        // keeps the compiler quiet when no source reads prev.
        out << "\t\tfloat4 prev = " << (n == 0 ? "mtl_i.v_color" : "color") << ";\n\t\t(void)prev;\n";
        if (s.colorCombiners[n] != s.alphaCombiners[n])
        {
            AddTextureCombinerBody(out, n, s.colorCombiners[n], combiner::kChannelsRGB);
            AddTextureCombinerBody(out, n, s.alphaCombiners[n], combiner::kChannelsAlpha);
        }
        else
            AddTextureCombinerBody(out, n, s.colorCombiners[n], combiner::kChannelsRGBA);
        out << "    }\n";
    }
    if (HasFog(s))
        out << "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n";
    // Values outside 1 to 7 emit no test. The table holds the failing comparison: for 7 and a
    // reference of 0.5, an alpha of 0.4 is discarded and 0.5 is kept.
    const int alphaTest = s.alphaTest;
    if (alphaTest > 0 && alphaTest < 8)
    {
        // Value 1 has no condition, so the discard below stands alone and drops every pixel.
        if (alphaTest != 1)
            out << "    if(color.a" << s_cmpOps[alphaTest] << "mtl_u.alphaTestReference.a)\n";
        out << "        discard_fragment();\n";
    }
    out << "\tmtl_o.fragData0 = color;\n\treturn mtl_o;\n};\n";
}

// Puts both stages in one source, so a state new to both maps costs one compilation. This works
// because the input, output and uniform structs have different names in the two bodies.
std::string BuildShaderSource(const FfpState& state)
{
    std::ostringstream out;
    out << kHeader << "\n\n/* Vertex Program */\n\n";
    GenerateVProgBody(out, state);
    out << "\n\n/* Fragment Shader */\n\n";
    GenerateFShaderBody(out, state);
    return out.str();
}

std::string BuildVProgSource(const FfpState& state)
{
    std::ostringstream out;
    out << kHeader;
    GenerateVProgBody(out, state);
    return out.str();
}

std::string BuildFShaderSource(const FfpState& state)
{
    std::ostringstream out;
    out << kHeader;
    GenerateFShaderBody(out, state);
    return out.str();
}

// Registers parameters at running offsets in table order. The members are only float4x4 and
// float4, which Metal packs without gaps, so the sums match the struct layout: alphaTestReference,
// after four colours, is at 64.
void FillProgramParams(GpuProgramParameters& vertexParams, GpuProgramParameters& fragmentParams)
{
    const auto fill = [](GpuProgramParameters& params, const char* block, const UniformRow* rows, int count) {
        const int cb = params.AddConstantBuffer(block, kUniformBufferSize);
        int offset = 0;
        for (int i = 0; i < count; ++i)
        {
            if (rows[i].matrix)
            {
                params.AddMatrixParam(offset, kShaderParamFloat, GetShaderInstanceMatrixParamName(rows[i].builtin), 4, 4,
                                      cb, nullptr);
                offset += 64;
            }
            else
            {
                params.AddVectorParam(offset, kShaderParamFloat, 4, GetBuiltinVectorParamName(rows[i].builtin), cb,
                                      nullptr);
                offset += 16;
            }
        }
        params.MakeReady();
    };
    fill(vertexParams, "ffpMtlVProgUniform", kVProgUniforms, int(std::size(kVProgUniforms)));
    // The upper constant colours are written for every state; only the states that declare them read them.
    fill(fragmentParams, "ffpMtlFShaderUniform", kFShaderUniforms, int(std::size(kFShaderUniforms)));
}

namespace
{
// The programs in the maps and both parameter sets are owned here and freed by ClearPrograms.
// Nothing locks the cache, so its users must not run at the same time.
struct ProgramCache
{
    GpuProgramParameters* vertexParams = nullptr;
    GpuProgramParameters* fragmentParams = nullptr;
    // Each map orders states by its own stage's comparison, so states it treats as equal share a
    // program. The comparison must tell apart all that the generator reads; for the vertex stage
    // that includes the combiners, since IsTextureUsed decides the attributes and outputs.
    std::map<FfpState, GpuProgramMetal*, VertexStateCompare> vertexPrograms;
    std::map<FfpState, GpuProgramMetal*, FragmentStateCompare> fragmentPrograms;

    void EnsureParams()
    {
        // Both sets are created and deleted together, so checking one is enough.
        if (vertexParams)
            return;
        vertexParams = new GpuProgramParameters();
        fragmentParams = new GpuProgramParameters();
        FillProgramParams(*vertexParams, *fragmentParams);
    }
};

ProgramCache s_Cache;
} // namespace

// Built on first use and the same for all states. The reference dangles after ClearPrograms.
const GpuProgramParameters& GetVertexProgramParams()
{
    s_Cache.EnsureParams();
    return *s_Cache.vertexParams;
}

const GpuProgramParameters& GetFragmentProgramParams()
{
    s_Cache.EnsureParams();
    return *s_Cache.fragmentParams;
}

// Returns the cached pair and builds only what is missing. Either result may be null: a failed
// build is stored like any other, so the state is not compiled again until ClearPrograms. The
// cache keeps ownership of both programs.
void GetPrograms(const FfpState& state, GpuProgramMetal** outVertex, GpuProgramMetal** outFragment)
{
    auto vertex = s_Cache.vertexPrograms.find(state);
    auto fragment = s_Cache.fragmentPrograms.find(state);
    const bool haveVertex = vertex != s_Cache.vertexPrograms.end();
    const bool haveFragment = fragment != s_Cache.fragmentPrograms.end();
    if (!haveVertex && !haveFragment)
    {
        MTLLibrary* library = CreateMTLLibraryFromSource(BuildShaderSource(state));
        GpuProgramMetal* v = library ? CreateMetalShaderFromLibrary(kShaderVertex, library, "ffpMtlVProgMain") : nullptr;
        GpuProgramMetal* f = library ? CreateMetalShaderFromLibrary(kShaderFragment, library, "ffpMtlFShaderMain") : nullptr;
        // Must come after both programs have been created from the library.
        ReleaseMTLLibrary(library);
        vertex = s_Cache.vertexPrograms.emplace(state, v).first;
        fragment = s_Cache.fragmentPrograms.emplace(state, f).first;
    }
    else if (!haveVertex)
        vertex = s_Cache.vertexPrograms
                     .emplace(state, CreateMetalShaderSource(kShaderVertex, BuildVProgSource(state), "ffpMtlVProgMain"))
                     .first;
    else if (!haveFragment)
        fragment = s_Cache.fragmentPrograms
                       .emplace(state, CreateMetalShaderSource(kShaderFragment, BuildFShaderSource(state),
                                                               "ffpMtlFShaderMain"))
                       .first;
    *outVertex = vertex->second;
    *outFragment = fragment->second;
}

// Deletes all programs and parameters, so no pointer or reference obtained earlier may be used
// afterwards.
void ClearPrograms()
{
    for (auto& entry : s_Cache.vertexPrograms)
        delete entry.second;
    for (auto& entry : s_Cache.fragmentPrograms)
        delete entry.second;
    s_Cache.vertexPrograms.clear();
    s_Cache.fragmentPrograms.clear();
    delete s_Cache.vertexParams;
    delete s_Cache.fragmentParams;
    // EnsureParams tests for null, so this reset is what makes the next request build the
    // parameters again instead of returning freed ones.
    s_Cache.vertexParams = s_Cache.fragmentParams = nullptr;
}
} // namespace metal
} // namespace ffp
