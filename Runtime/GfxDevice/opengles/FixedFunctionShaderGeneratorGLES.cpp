/*
 * Writes the GLSL ES text of a vertex and a fragment shader for one FfpState; it builds strings
 * and leaves compiling to the caller. BuildVProgSource first works out which matrices and
 * eye-space values the state needs, declares them, then emits main() as position, texture
 * coordinates, fog and colour. BuildFShaderSource starts from the interpolated colour, runs it
 * through one combiner block per texture unit, then adds fog and the alpha test. Both texts
 * declare the same varyings, so a pair meant for one program must come from matching states and
 * the same glslVersion.
 */
#include "Runtime/GfxDevice/opengles/FixedFunctionShaderGeneratorGLES.h"

#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/FixedFunctionState.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <sstream>

namespace
{
// From this version on the texts use in/out, texture() and a declared fragment output; below it
// they use attribute/varying, texture2D/textureCube and gl_FragColor.
const int kFirstInOutVersion = 300;
// Sets both the number of light uniforms declared and the limit on lights evaluated, so main()
// cannot name a light that has no uniforms.
const int kMaxFFPShaderLights = 4;
// The block names go into the GLSL text and into the interned names returned below; sharing the
// constants keeps the two equal.
const char* const kTransformBlock = "_ffTransform";
const char* const kUVTransformBlock = "_ffUVTransform";

// Index: CompareFunction. The comparison that rejects a fragment.
const char* const s_cmpOps[] = {"", "", ">=", "!=", ">", "<=", "==", "<", ""};

// Combiner word fields.
struct CombinerWord
{
    int sourceA, operandA;
    int sourceB, operandB;
    int sourceC, operandC;
    int operation;
    int scale;
};

// Bits 0-7 hold source and operand B, 8-15 the operation or argument C, 16-23 source and operand
// A, 24-31 the scale. For example 0x01010100 gives scale 1, source A 1, operation 1 and source B
// 0, with both operands 0, which is emitted as A * B.
CombinerWord DecodeCombiner(uint32_t word)
{
    CombinerWord c;
    c.sourceB = int(word & 0x3);
    c.operandB = int((word >> 2) & 0x3F);
    c.sourceA = int((word >> 16) & 0x3);
    c.operandA = int((word >> 18) & 0x3F);
    c.scale = int(word >> 24);
    c.sourceC = int((word >> 8) & 0x3);
    c.operandC = 1 + 2 * int((word >> 11) & 1) + 4 * int((word >> 12) & 1);
    // With bit 15 set, the byte describes argument C and a function: 0 becomes operation 5 (mix),
    // 1 becomes 8 (A * C + B) and 3 becomes 9 (A * C - B). With it clear, the whole byte is the
    // operation number, and the C fields decoded above carry no meaning of their own.
    if (word & (1u << 15))
    {
        switch ((word >> 13) & 0x3)
        {
        case 0: c.operation = 5; break;
        case 1: c.operation = 8; break;
        case 3: c.operation = 9; break;
        default:
            ErrorString("Combiner function not supported by OpenGLES, defaulting to LERP!");
            c.operation = 5;
            break;
        }
    }
    else
        c.operation = int((word >> 8) & 0xFF);
    return c;
}

// The type has to match the width of the swizzles AddTexOperandSrc picks for the same channels,
// since the two meet in one expression.
const char* VectorType(combiner::Channels channels)
{
    switch (channels)
    {
    case combiner::kChannelsRGB: return "vec3";
    case combiner::kChannelsAlpha: return "float";
    default: return "vec4";
    }
}

std::string Operand(int unit, combiner::Channels channels, int operand, int source)
{
    std::ostringstream text;
    AddTexOperandSrc(text, unit, channels, combiner::Operand(operand), combiner::Source(source));
    return text.str();
}

// Whether any unit below the count uses the tex-gen mode.
bool AnyTexGen(const FfpState& state, std::initializer_list<int> modes)
{
    for (int i = 0; i < state.texUnitCount; ++i)
    {
        if (std::find(modes.begin(), modes.end(), state.texGenModes[i]) != modes.end())
            return true;
    }
    return false;
}

std::string TextureMatrixName(int unit)
{
    // Texture matrices follow each other from index 6, so unit 2 uses index 8.
    return GetShaderInstanceMatrixParamName(6 + unit);
}

// The emitted functions read _glesFrontMaterial, so its declaration must already be in the stream.
// The diffuse text is pasted into computeLighting and also into main(); "vertexColor" works in
// both because it is a parameter in one and a local in the other.
void WriteLightingFunctions(std::ostream& s, const FfpState& state, const char* diffuse)
{
    s << "struct LightSourceParameters {\n"
         "    vec4 diffuse;\n"
         "    vec4 position;\n"
         "    vec3 spotDirection;\n"
         "    vec4 atten;\n"
         "};\n";
    s << "uniform vec4 " << GetBuiltinVectorParamName(32) << ";\n";
    // All four sets are declared whatever the light count; main() reads those of the lights in
    // use.
    for (int i = 0; i < kMaxFFPShaderLights; ++i)
    {
        for (int base : {kShaderVecLightColor0, kShaderVecLightPosition0, kShaderVecSpotDirection0, kShaderVecLightAtten0})
            s << "uniform vec4 " << GetBuiltinVectorParamName(base + i) << ";\n";
    }
    s << "uniform mat3 _glesNormalMatrix;\n";
    // Difference of two homogeneous points without a division: with both w at 1 it is to - from,
    // and with to.w at 0 it is to.xyz scaled by from.w.
    s << "\nvec3 direction(vec4 from, vec4 to)\n"
         "{\n"
         "    return (to.xyz * from.w - from.xyz * to.w);\n"
         "}\n";
    s << "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n"
         "{\n"
         "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
         "    vec3 color = NdotL * "
      << diffuse << ".rgb * light.diffuse.rgb;\n";
    // The half vector uses a constant (0, 0, 1) as the direction to the viewer, so no eye position
    // is needed for specular. The NdotL test keeps highlights off surfaces facing away from the
    // light.
    if (state.flags & kFFPSpecular)
    {
        s << "    if (NdotL > 0.0)\n"
             "    {\n"
             "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n"
             "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
             "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * light.diffuse.rgb;\n"
             "    }\n";
    }
    s << "    return color;\n"
         "}\n";
    // The position is used directly as the direction to the light, with no normalisation here, so
    // the uniform has to hold a unit vector pointing towards the light.
    s << "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n"
         "{\n"
         "    vec3 dirToLight = light.position.xyz;\n"
         "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
         "}\n";
    // Shared by point and spot lights. The squared distance is taken before dirToLight is
    // normalised, because the attenuation needs it: with atten.z = 1 and a distance of 2, att is 1
    // / (1 + 4) = 0.2.
    const char* const attenuatedDirection = "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                                            "    float distSqr = dot(dirToLight, dirToLight);\n"
                                            "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                            "    dirToLight *= inversesqrt(distSqr);\n";
    s << "\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
         "{\n"
      << attenuatedDirection
      << "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
         "}\n";
    // The cone factor rises linearly from 0 where rho equals atten.x to 1 where it reaches atten.x
    // + 1 / atten.y. With atten.x = 0.5 and atten.y = 4, rho 0.5 gives 0 and rho 0.75 gives 1.
    s << "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
         "{\n"
      << attenuatedDirection
      << "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
         "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
         "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
         "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
         "}\n";
}

// Fills the coordinate varying of each unit, whose type must follow the same cube and tex-gen
// choices as the declarations in both shaders. The sphere-map and object branches name the texture
// matrix without asking HasTexMatrix, so they depend on it being true for those modes; otherwise
// the matrix would be undeclared.
void WriteTexCoords(std::ostream& s, const FfpState& state)
{
    for (int i = 0; i < state.texUnitCount; ++i)
    {
        const std::string T = TextureMatrixName(i);
        const int texGen = state.texGenModes[i];
        if (state.IsCubeUnit(i))
        {
            // Without a matrix (identity, no tex-gen) the matrix is not declared: pass through.
            if (state.HasTexMatrix(i))
                s << "    v_texCoord" << i << " = vec3(" << T << " * _glesMultiTexCoord" << i << ");\n";
            else
                s << "    v_texCoord" << i << " = vec3(_glesMultiTexCoord" << i << ");\n";
            // The value just written is taken as the surface normal and then replaced by the
            // reflected vector, so this block must follow the assignment above.
            if (texGen == kTexGenCubeReflect)
            {
                s << "{\n"
                  << "    vec3 n = v_texCoord" << i << ".xyz;\n"
                  << "    v_texCoord" << i << " = reflect(eyePosition.xyz * eyePosition.w, n);\n"
                  << "}\n";
            }
        }
        else if (texGen == kTexGenSphereMap)
        {
            // The normal arrives in the texture coordinate. A reflection of (0, 0, 1) becomes (0,
            // 0, 2) after the addition, so m is 0.25 and the coordinate is the map's centre (0.5,
            // 0.5). The matrix is then applied with w = 0, which leaves its translation out. The
            // braces let several units declare the same local names.
            s << "{\n"
              << "    vec3 n = vec3(glstate_matrix_invtrans_modelview0 * _glesMultiTexCoord" << i << ");\n"
              << "    vec3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + vec3(0,0,1);\n"
              << "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n"
              << "    vec2 texCoord = refl.xy * m + vec2(0.5, 0.5);\n"
              << "    v_texCoord" << i << " = vec2(" << T << " * vec4(texCoord, 0,0));\n"
              << "}\n";
        }
        else if (texGen == kTexGenObject)
            s << "    v_texGenObjCoord" << i << " = (" << T << " * _glesMultiTexCoord" << i << ").xyzw;\n";
        else if (state.HasTexMatrix(i))
        {
            s << "    vec4 tmpTexCoord" << i << " = (" << T << " * _glesMultiTexCoord" << i << ").xyzw;\n";
            // The division by w happens per vertex here, while object tex-gen passes all four
            // components on and divides per fragment.
            if (state.IsProjected(i))
                s << "    v_texCoord" << i << " = tmpTexCoord" << i << ".xy / tmpTexCoord" << i << ".w;\n";
            else
                s << "    v_texCoord" << i << " = tmpTexCoord" << i << ".xy;\n";
        }
        else
            s << "    v_texCoord" << i << " = _glesMultiTexCoord" << i << ".xy;\n";
    }
}

// Reads gl_Position.z, so it must be emitted after the position is written. _glesFogVar is the
// share of the surface colour that remains: 1 means no fog, 0 means full fog.
void WriteFog(std::ostream& s, int fogMode)
{
    // Setting the factor's alpha to 1 makes the premultiplied fog alpha 0, so the fragment
    // shader's blend leaves the surface alpha unchanged.
    const char* const exponential = "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
    const char* const premultiplied = "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
    switch (fogMode)
    {
    // The product is squared before the exponential: a product of 2 leaves 2^-4 = 1/16 of the
    // colour here, against 2^-2 = 1/4 in the kFogExp case.
    case kFogExp2:
        s << "    float _patchFog = _glesFogParams.x * gl_Position.z;\n"
             "    _patchFog = _patchFog * _patchFog;\n"
          << exponential << premultiplied;
        break;
    case kFogExp:
        s << "    float _patchFog = _glesFogParams.y * gl_Position.z;\n" << exponential << premultiplied;
        break;
    case kFogLinear:
        // A scale and an offset express the linear ramp: with z = -0.1 and w = 1.5, a depth of 10
        // gives a factor of 0.5.
        s << "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
             "_glesFogVar.a = 1.0;\n"
          << premultiplied;
        break;
    default: break;
    }
}
} // namespace

void AddTexOperandSrc(std::ostream& out, int unit, combiner::Channels channels, combiner::Operand operand,
                      combiner::Source source)
{
    // The parentheses make the swizzle apply to the whole inverted value, as in (vec4(1.0) -
    // texture).aaa, rather than to the last term.
    out << "(";
    if (operand == combiner::kOperandOneMinusColor || operand == combiner::kOperandOneMinusAlpha)
        out << "vec4(1.0) - ";
    switch (source)
    {
    case combiner::kSourcePrevious: out << "prev"; break;
    case combiner::kSourceTexture: out << "texture"; break;
    case combiner::kSourceConstant: out << "_glesTextureEnvColor" << unit; break;
    case combiner::kSourcePrimaryColor: out << "v_color"; break;
    default:
        // An unknown source is reported and replaced by white, so the expression stays valid GLSL.
        printf_console("Error: Unsupported combiner source %d\n", int(source));
        out << "vec4(1.0)";
        break;
    }
    out << ")";
    // Both tables are indexed by the channels value, so their order must follow the enum: RGBA,
    // RGB, alpha. An alpha operand is repeated to fill the width that the statement needs.
    static const char* const kColorSwizzles[] = {".rgba", ".rgb", ".a"};
    static const char* const kAlphaSwizzles[] = {".aaaa", ".aaa", ".a"};
    switch (operand)
    {
    case combiner::kOperandColor:
    case combiner::kOperandOneMinusColor: out << kColorSwizzles[channels]; break;
    case combiner::kOperandAlpha:
    case combiner::kOperandOneMinusAlpha: out << kAlphaSwizzles[channels]; break;
    default: break;
    }
}

void AddTextureCombinerBody(std::ostream& out, int unit, uint32_t combinerWord, combiner::Channels channels)
{
    const CombinerWord c = DecodeCombiner(combinerWord);
    const bool dotProduct = c.operation == 6 || c.operation == 7;
    if (dotProduct)
    {
        // A dot product writes all four components; its alpha statement has nothing to add.
        if (channels == combiner::kChannelsAlpha)
            return;
        channels = combiner::kChannelsRGBA;
    }
    // These are built after the channels may have been widened to RGBA, so their swizzles match
    // the left-hand side.
    const std::string A = Operand(unit, channels, c.operandA, c.sourceA);
    const std::string B = Operand(unit, channels, c.operandB, c.sourceB);
    const char* V = VectorType(channels);
    static const char* const kSuffixes[] = {"", ".rgb", ".a"};
    out << "        color" << kSuffixes[channels] << " = ";
    switch (c.operation)
    {
    case 0: out << A; break;
    case 1: out << A << " * " << B; break;
    case 2: out << "(" << A << " + " << B << ")"; break;
    case 3: out << "(" << A << " + " << B << " - " << V << "(0.5))"; break;
    case 4: out << "(" << A << " - " << B << ")"; break;
    case 5:
        // The blend factor is always requested as a single alpha value, so one weight applies to
        // every channel: 1 yields A and 0 yields B.
        out << "mix(" << B << ", " << A << ", " << Operand(unit, combiner::kChannelsAlpha, c.operandC, c.sourceC) << ")";
        break;
    case 6:
        // Each colour is moved from 0..1 to be centred on zero and the factor 4 restores the
        // range: two inputs of (0.5, 0.5, 1.0) give 4 * 0.25 = 1. Operation 6 takes its alpha from
        // argument A, while 7 puts the dot product in all four components.
        out << "vec4(vec3(4.0 * dot(" << Operand(unit, combiner::kChannelsRGB, c.operandA, c.sourceA) << " - vec3(0.5), "
            << Operand(unit, combiner::kChannelsRGB, c.operandB, c.sourceB) << " - vec3(0.5))), "
            << Operand(unit, combiner::kChannelsAlpha, c.operandA, c.sourceA) << ")";
        break;
    case 7:
        out << V << "(4.0 * dot(" << Operand(unit, combiner::kChannelsRGB, c.operandA, c.sourceA) << " - vec3(0.5), "
            << Operand(unit, combiner::kChannelsRGB, c.operandB, c.sourceB) << " - vec3(0.5)))";
        break;
    case 8:
        out << "(" << A << " * " << Operand(unit, channels, c.operandC, c.sourceC) << " + " << B << ")";
        break;
    case 9:
        out << "(" << A << " * " << Operand(unit, channels, c.operandC, c.sourceC) << " - " << B << ")";
        break;
    default:
        ErrorString(Format("Error: Unsupported combiner operation %d\n", c.operation));
        out << V << "(1.0)";
        break;
    }
    // The scale is appended as a trailing factor, which is why the sums and differences above are
    // wrapped in parentheses. Scale 2 adds " * float(2.0)"; scale 1 adds nothing.
    if (c.scale != 1)
        out << " * float(" << c.scale << ".0)";
    out << ";\n";
}

namespace
{
Lumaform::FastPropertyName InternedName(const char* text)
{
    Lumaform::FastPropertyName name;
    name.Init(text);
    return name;
}
} // namespace

// The name is interned on the first call and the same object is returned afterwards, so callers
// may keep the reference.
const Lumaform::FastPropertyName& GetFFPTransformBlockName()
{
    static const Lumaform::FastPropertyName name = InternedName(kTransformBlock);
    return name;
}

const Lumaform::FastPropertyName& GetFFPUVTransformBlockName()
{
    static const Lumaform::FastPropertyName name = InternedName(kUVTransformBlock);
    return name;
}

namespace ffp
{
namespace gles
{
std::string BuildVProgSource(const FfpState& state, int glslVersion)
{
    const bool lighting = state.flags & kFFPLighting;
    // Point and spot lights and the two reflection modes need the eye-space position. Directional
    // lights do not, so kFFPAllLightsDirectional must agree with LightType: a point light under
    // that flag would name an undeclared eyePosition.
    const bool eyePositionNeeded =
        (lighting && state.lightCount > 0 && !(state.flags & kFFPAllLightsDirectional)) ||
        AnyTexGen(state, {kTexGenSphereMap, kTexGenCubeReflect});
    const bool sphereMap = AnyTexGen(state, {kTexGenSphereMap});
    const bool uniformBuffers = gGraphicsCaps.gles.useUniformBuffersForBuiltins;
    // Members of a uniform block carry no "uniform" keyword of their own, so the prefix shrinks to
    // a space when the block supplies it.
    const char* const prefix = uniformBuffers ? " " : "uniform ";
    const bool inOut = glslVersion >= kFirstInOutVersion;
    const char* const attribute = inOut ? "in " : "attribute ";
    const char* const varying = inOut ? "out " : "varying ";
    const char* const diffuse = (state.flags & kFFPColorMaterialAmbientDiffuse) ? "vertexColor" : "_glesFrontMaterial.diffuse";

    std::ostringstream s;
    // The #version directive has to come before any other code. Without it the text is read as
    // GLSL ES 1.00, which suits the older keywords.
    if (inOut)
        s << "#version " << glslVersion << " es\n";

    if (uniformBuffers)
        s << "uniform " << kTransformBlock << " {\n";
    // The body of main() spells the glstate_matrix names out as literals, so the names returned
    // for these indices must be the same strings. A matrix is declared under the same condition as
    // the code that reads it.
    s << "    " << prefix << "highp mat4 " << GetShaderInstanceMatrixParamName(kShaderInstanceMatMVP) << ";\n";
    if (eyePositionNeeded)
        s << "    " << prefix << "highp mat4 " << GetShaderInstanceMatrixParamName(1) << ";\n";
    if (sphereMap)
        s << "    " << prefix << "highp mat4 " << GetShaderInstanceMatrixParamName(5) << ";\n";
    if (uniformBuffers)
        s << "};\n";

    s << attribute << "highp vec4 _glesVertex;\n";
    s << attribute << "mediump vec3 _glesNormal;\n";
    // The colour is either one uniform for the whole draw or a vertex attribute; main() copies
    // whichever exists into vertexColor, so later code need not know which.
    if (state.flags & kFFPVertexColorFromUniform)
        s << "uniform lowp vec4 _glesFFColor;\n";
    else
        s << attribute << "lowp vec4 _glesColor;\n";
    s << varying << "lowp vec4 v_color;\n";

    if (state.fogMode > 0)
    {
        s << "uniform highp vec4 _glesFogParams;\n";
        s << "uniform lowp vec4 _glesFogColor;\n";
        s << varying << "lowp vec4 _glesFogColorPreMul;\n";
        s << varying << "lowp vec4 _glesFogVar;\n";
    }

    bool anyTexMatrix = false;
    for (int i = 0; i < state.texUnitCount; ++i)
    {
        anyTexMatrix = anyTexMatrix || state.HasTexMatrix(i);
        s << attribute << (state.HasTexMatrix(i) ? "highp" : "mediump") << " vec4 _glesMultiTexCoord" << i << ";\n";
        if (state.IsCubeUnit(i))
            s << varying << "highp vec3 v_texCoord" << i << ";\n";
        else if (state.texGenModes[i] == kTexGenObject)
            s << varying << "highp vec4 v_texGenObjCoord" << i << ";\n";
        else
            s << varying << "mediump vec2 v_texCoord" << i << ";\n";
    }
    // The block is opened only if some unit has a matrix, because GLSL does not allow an empty
    // uniform block.
    if (anyTexMatrix)
    {
        if (uniformBuffers)
            s << "uniform " << kUVTransformBlock << " {\n";
        for (int i = 0; i < state.texUnitCount; ++i)
        {
            if (state.HasTexMatrix(i))
                s << prefix << "highp mat4 " << TextureMatrixName(i) << ";\n";
        }
        if (uniformBuffers)
            s << "};\n";
    }

    if (lighting)
    {
        s << "struct LightModelParameters {\n"
             "    vec4 ambient;\n"
             "};\n"
             "struct MaterialParameters {\n"
             "    vec4 emission;\n"
             "    vec4 ambient;\n"
             "    vec4 diffuse;\n"
             "    vec4 specular;\n"
             "    float shininess;\n"
             "};\n"
             "uniform LightModelParameters _glesLightModel;\n"
             "uniform MaterialParameters _glesFrontMaterial;\n";
        // With no lights, only emission and ambient contribute, so the light functions, their
        // uniforms and the normal matrix are left out.
        if (state.lightCount > 0)
            WriteLightingFunctions(s, state, diffuse);
    }

    s << "\nvoid main()\n"
         "{\n"
         "    gl_Position = glstate_matrix_mvp * _glesVertex;\n";
    if (state.flags & kFFPPointSize)
        s << "    gl_PointSize = 1.0;\n";
    if (state.flags & kFFPVertexColorFromUniform)
        s << "    vec4 vertexColor = _glesFFColor;\n";
    else
        s << "    vec4 vertexColor = _glesColor;\n";
    // Emitted ahead of the texture coordinates and the lights, since both may read it.
    if (eyePositionNeeded)
        s << "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n";

    WriteTexCoords(s, state);
    WriteFog(s, state.fogMode);

    if (!lighting)
        s << "    v_color = vertexColor;\n";
    else
    {
        // The base colour is emission plus ambient times the light model's ambient; colour
        // material replaces either material term by the vertex colour. Each light then adds its
        // own clamped result to it.
        s << "    vec3 color        = "
          << ((state.flags & kFFPColorMaterialEmission) ? "vertexColor" : "_glesFrontMaterial.emission") << ".rgb + "
          << ((state.flags & kFFPColorMaterialAmbientDiffuse) ? "vertexColor" : "_glesFrontMaterial.ambient")
          << ".rgb * _glesLightModel.ambient.rgb;\n";
        if (state.lightCount > 0)
        {
            s << "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
            // Lights beyond the fourth are ignored: a lightCount of 6 produces four calls.
            const int lights = std::min(int(state.lightCount), kMaxFFPShaderLights);
            for (int i = 0; i < lights; ++i)
            {
                s << "    LightSourceParameters light" << i << ";\n";
                s << "    light" << i << ".diffuse = " << GetBuiltinVectorParamName(kShaderVecLightColor0 + i) << ";\n";
                s << "    light" << i << ".position = " << GetBuiltinVectorParamName(kShaderVecLightPosition0 + i) << ";\n";
                s << "    light" << i << ".spotDirection = " << GetBuiltinVectorParamName(kShaderVecSpotDirection0 + i)
                  << ".xyz;\n";
                s << "    light" << i << ".atten = " << GetBuiltinVectorParamName(kShaderVecLightAtten0 + i) << ";\n";
                switch (state.LightType(i))
                {
                case kLightTypeSpotGLES:
                    s << "    color += computeSpotLight(light" << i << ", eyePosition, eyeNormal, vertexColor);\n";
                    break;
                case kLightTypeDirectionalGLES:
                    s << "    color += computeDirLight(light" << i << ", eyeNormal, vertexColor);\n";
                    break;
                default:
                    s << "    color += computePointLight(light" << i << ", eyePosition, eyeNormal, vertexColor);\n";
                    break;
                }
            }
        }
        // Alpha comes from the diffuse source alone, so lighting does not change transparency.
        s << "    float alpha = " << diffuse << ".a;\n";
        s << "    v_color = vec4(color, alpha);\n";
    }
    s << "}\n";
    return s.str();
}

std::string BuildFShaderSource(const FfpState& state, int glslVersion)
{
    const bool inOut = glslVersion >= kFirstInOutVersion;
    const char* const varying = inOut ? "in " : "varying ";
    // A disabled test and one that always passes emit the same text, with no reference uniform and
    // no discard.
    const bool alphaTest = state.alphaTest != kFuncDisabled && state.alphaTest != kFuncAlways;

    std::ostringstream s;
    if (inOut)
        s << "#version " << glslVersion << " es\n";
    s << varying << "lowp vec4 v_color;\n";
    if (alphaTest)
        s << "uniform lowp float _glesAlphaTestReference;\n";
    if (state.fogMode > 0)
    {
        s << varying << "lowp vec4 _glesFogColorPreMul;\n";
        s << varying << "lowp vec4 _glesFogVar;\n";
    }
    // Names and types of these varyings have to repeat those in BuildVProgSource for the same
    // unit, or the program does not link.
    for (int i = 0; i < state.texUnitCount; ++i)
    {
        if (state.IsCubeUnit(i))
        {
            s << varying << "highp vec3 v_texCoord" << i << ";\n";
            s << "uniform samplerCube u_sampler" << i << ";\n";
        }
        else
        {
            if (state.texGenModes[i] == kTexGenObject)
                s << varying << "highp vec4 v_texGenObjCoord" << i << ";\n";
            else
                s << varying << "mediump vec2 v_texCoord" << i << ";\n";
            s << "uniform sampler2D u_sampler" << i << ";\n";
        }
        s << "uniform lowp vec4 _glesTextureEnvColor" << i << ";\n";
    }
    if (inOut)
        s << "out lowp vec4 _glesFragColor;\n";

    s << "\nvoid main()\n"
         "{\n"
         "    lowp vec4 color = v_color;\n";
    for (int i = 0; i < state.texUnitCount; ++i)
    {
        // The projected coordinate gets the local name v_texCoord, so the sampling line below is
        // the same for every unit.
        if (!state.IsCubeUnit(i) && state.texGenModes[i] == kTexGenObject)
            s << "\thighp vec2 v_texCoord" << i << " = v_texGenObjCoord" << i << ".xy / v_texGenObjCoord" << i << ".w;\n";
    }
    for (int i = 0; i < state.texUnitCount; ++i)
    {
        const char* const sample = inOut ? "texture" : state.IsCubeUnit(i) ? "textureCube" : "texture2D";
        // Each unit has its own block so that "texture" and "prev" can be declared again. In GLSL
        // a variable's scope starts after its initialiser, so the call to texture() still finds
        // the function before the local hides it.
        s << "    {\n        /* Combiner " << i << " */\n";
        s << "        lowp vec4 texture = " << sample << "(u_sampler" << i << ", v_texCoord" << i << ");\n";
        // A copy of the previous result lets the separate RGB and alpha statements both read the
        // colour as it was before this unit.
        s << "        lowp vec4 prev = " << (i > 0 ? "color" : "v_color") << ";\n";
        if (state.colorCombiners[i] == state.alphaCombiners[i])
            AddTextureCombinerBody(s, i, state.colorCombiners[i], combiner::kChannelsRGBA);
        else
        {
            // RGB comes first because a dot-product colour combiner writes all four components;
            // the alpha statement can then replace color.a.
            AddTextureCombinerBody(s, i, state.colorCombiners[i], combiner::kChannelsRGB);
            AddTextureCombinerBody(s, i, state.alphaCombiners[i], combiner::kChannelsAlpha);
        }
        s << "    }\n";
    }

    const char* const output = inOut ? "_glesFragColor" : "gl_FragColor";
    // Blends towards the fog colour using the premultiplied varying: a factor of 0.25 keeps a
    // quarter of the surface colour and adds three quarters of the fog colour.
    if (state.fogMode <= 0)
        s << "    " << output << " = color;\n";
    else
        s << "    " << output << " = color * _glesFogVar + _glesFogColorPreMul;\n";

    // Compares color.a after the last combiner. It may follow the output write because discard
    // drops the fragment together with anything already written.
    if (alphaTest)
    {
        if (state.alphaTest == kFuncNever)
            s << "        discard;\n";
        else
        {
            // The table holds the opposite comparison: entry 2 emits a discard when color.a >= the
            // reference, so smaller alphas survive. The clamp keeps the index inside the table.
            const int function = std::clamp(int(state.alphaTest), 0, int(std::size(s_cmpOps)) - 1);
            s << "    if (color.a " << s_cmpOps[function] << "_glesAlphaTestReference)\n";
            s << "        discard;\n";
        }
    }
    s << "}\n";
    return s.str();
}
} // namespace gles
} // namespace ffp
