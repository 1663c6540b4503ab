/*
 * Maps built-in shader parameter names to a family and an index, and indices back to names. The
 * constant tables are the source of both directions: an index is a position in a family's table,
 * and synonyms are further names for an existing position. InitializeBuiltinShaderParamNames
 * copies each table with its synonyms into a sorted array in gLookups, which Find then searches by
 * bisection. The name-to-index queries therefore depend on that set-up having run, while the
 * index-to-name functions read the tables directly and work at any time.
 */
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The position in this list is the parameter's index, so the order has to match the kShaderVec
// constants: quarn_LightPosition0 is entry 8 and _ProjectionParams entry 36. Extra names would not
// compile, but a missing one would leave a null pointer at the end, which the sort would pass to
// strcmp.
const char* const kVectorNames[kShaderVecCount] = {
    "quarn_LightColor0", "quarn_LightColor1", "quarn_LightColor2", "quarn_LightColor3",
    "quarn_LightColor4", "quarn_LightColor5", "quarn_LightColor6", "quarn_LightColor7",
    "quarn_LightPosition0", "quarn_LightPosition1", "quarn_LightPosition2", "quarn_LightPosition3",
    "quarn_LightPosition4", "quarn_LightPosition5", "quarn_LightPosition6", "quarn_LightPosition7",
    "quarn_SpotDirection0", "quarn_SpotDirection1", "quarn_SpotDirection2", "quarn_SpotDirection3",
    "quarn_SpotDirection4", "quarn_SpotDirection5", "quarn_SpotDirection6", "quarn_SpotDirection7",
    "quarn_LightAtten0", "quarn_LightAtten1", "quarn_LightAtten2", "quarn_LightAtten3",
    "quarn_LightAtten4", "quarn_LightAtten5", "quarn_LightAtten6", "quarn_LightAtten7",
    "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos",
    "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "_LightPositionRange",
    "quarn_Ambient", "quarn_LightmapFade",
    "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3",
    "_LightShadowData", "quarn_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar",
    "quarn_ShadowSplitSpheres0", "quarn_ShadowSplitSpheres1", "quarn_ShadowSplitSpheres2", "quarn_ShadowSplitSpheres3",
    "quarn_ShadowSplitSqRadii", "quarn_ShadowFadeCenterAndType",
    "quarn_SHAr", "quarn_SHAg", "quarn_SHAb", "quarn_SHBr", "quarn_SHBg", "quarn_SHBb", "quarn_SHC",
    "_Time", "_SinTime", "_CosTime", "_PiTime", "quarn_DeltaTime",
    "quarn_4LightPosX0", "quarn_4LightPosY0", "quarn_4LightPosZ0", "quarn_4LightAtten0",
    "quarn_LightmapST", "quarn_FogStart", "quarn_FogEnd", "quarn_FogDensity", "quarn_FogColor",
    "quarn_ColorSpaceGrey", "quarn_NPOTScale",
    "quarn_CameraWorldClipPlanes0", "quarn_CameraWorldClipPlanes1", "quarn_CameraWorldClipPlanes2",
    "quarn_CameraWorldClipPlanes3", "quarn_CameraWorldClipPlanes4", "quarn_CameraWorldClipPlanes5",
    "white_TexelSize", "black_TexelSize", "red_TexelSize", "gray_TexelSize", "grey_TexelSize",
    "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize", "lightmap_TexelSize",
    "quarn_Lightmap_TexelSize", "quarn_LightmapInd_TexelSize", "quarn_LightmapThird_TexelSize",
    "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize", "_DitherMaskLOD_TexelSize",
    "quarn_RandomRotation16_TexelSize",
    "_glesFFColor",
    "_glesTextureEnvColor0", "_glesTextureEnvColor1", "_glesTextureEnvColor2", "_glesTextureEnvColor3",
    "_glesTextureEnvColor4", "_glesTextureEnvColor5", "_glesTextureEnvColor6", "_glesTextureEnvColor7",
    "_glesFrontMaterial.emission", "_glesFrontMaterial.ambient", "_glesFrontMaterial.diffuse",
    "_glesFrontMaterial.specular", "_glesFrontMaterial.shininess",
    "_glesAlphaTestReference", "_glesFogColor", "_glesFogParams",
};

const char* const kMatrixNames[kShaderMatCount] = {
    "quarn_MatrixV", "glstate_matrix_projection", "quarn_MatrixVP", "_WorldToCamera", "_CameraToWorld",
    "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3", "quarn_LightmapMatrix",
    "_Projector", "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0",
};

// The spellings gray and grey are separate entries here, 3 and 4, not synonyms, so each has its
// own texture environment in the value store.
const char* const kTexEnvNames[kShaderTexEnvCount] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "lightmap",
    "quarn_Lightmap", "quarn_LightmapInd", "quarn_LightmapThird", "_DitherMaskLOD", "quarn_RandomRotation16",
};

// Same rule as for the vectors: the order follows the kShaderInstanceMat constants, with the eight
// texture matrices at 6 to 13 and the normal matrix last at 14.
const char* const kInstanceMatrixNames[kShaderInstanceMatCount] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "_World2Object",
    "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0", "glstate_matrix_texture1", "glstate_matrix_texture2", "glstate_matrix_texture3",
    "glstate_matrix_texture4", "glstate_matrix_texture5", "glstate_matrix_texture6", "glstate_matrix_texture7",
    "_glesNormalMatrix",
};

const char* const kInstanceVectorNames[kShaderInstanceVecCount] = {"quarn_Scale"};

// Pairs a name with its index so that the index survives sorting. The name is borrowed: the
// entries point at the string literals of the tables and do not own them.
struct NameIndex
{
    const char* name;
    int index;
};

// The indices are written as plain numbers and must follow the layout of kVectorNames: 0 for
// colours, 8 for positions, 16 for spot directions and 24 for attenuations, plus the light number.
// Just the first four of the eight lights have such synonyms.
const NameIndex kVectorSynonyms[] = {
    {"glstate_light0_diffuse", 0}, {"glstate_light1_diffuse", 1}, {"glstate_light2_diffuse", 2}, {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8}, {"glstate_light1_position", 9}, {"glstate_light2_position", 10}, {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24}, {"glstate_light1_attenuation", 25}, {"glstate_light2_attenuation", 26}, {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19},
};

// Both quarn_World2Shadow and quarn_World2Shadow0 lead to entry 5, whose primary name is
// _World2Shadow.
const NameIndex kMatrixSynonyms[] = {
    {"quarn_World2Shadow", 5}, {"quarn_World2Shadow0", 5}, {"quarn_World2Shadow1", 6}, {"quarn_World2Shadow2", 7}, {"quarn_World2Shadow3", 8},
};

// One family's names and synonyms sorted by byte order. From the fallback heap (label
// StaticString): the interned property names rely on them and outlive the run-time clean-up.
struct Lookup
{
    // Null means not built, which is the state Find and the set-up test for.
    NameIndex* entries = nullptr;
    int count = 0;
};

enum
{
    kLookupInstanceMatrix,
    kLookupInstanceVector,
    kLookupVector,
    kLookupMatrix,
    kLookupTexEnv,
    kLookupCount
};

Lookup gLookups[kLookupCount];

// The sort and the search must share this order, or the bisection would miss names that are
// present. It compares bytes, so upper and lower case differ.
bool NameLess(const NameIndex& a, const NameIndex& b)
{
    return std::strcmp(a.name, b.name) < 0;
}

// Overwrites the entries pointer without freeing an earlier array, so the look-up passed in must
// be empty. The matrix family, for example, gets 15 names followed by 5 synonyms, 20 entries in
// all, before sorting mixes them.
void BuildLookup(Lookup& lookup, const char* const* names, int nameCount, const NameIndex* synonyms, int synonymCount)
{
    lookup.count = nameCount + synonymCount;
    lookup.entries = static_cast<NameIndex*>(QUARN_MALLOC(kMemStaticString, sizeof(NameIndex) * size_t(lookup.count)));
    for (int i = 0; i < nameCount; ++i)
        lookup.entries[i] = NameIndex{names[i], i};
    for (int i = 0; i < synonymCount; ++i)
        lookup.entries[nameCount + i] = synonyms[i];
    std::sort(lookup.entries, lookup.entries + lookup.count, NameLess);
}

bool Find(const Lookup& lookup, const char* name, int* outIndex)
{
    // Returning here also covers a query made before the set-up or after the clean-up.
    if (lookup.entries == nullptr || name == nullptr)
        return false;
    const NameIndex key{name, 0};
    const NameIndex* end = lookup.entries + lookup.count;
    // The search yields the first entry not less than the key, which need not be a match, so the
    // name is compared again. Among the texture names, "bumpy" lands on "gray" and is rejected,
    // while "zebra" sorts after "white" and gives the end, which must not be dereferenced.
    const NameIndex* found = std::lower_bound(static_cast<const NameIndex*>(lookup.entries), end, key, NameLess);
    if (found == end || std::strcmp(found->name, name) != 0)
        return false;
    if (outIndex != nullptr)
        *outIndex = found->index;
    return true;
}

const char* NameAt(const char* const* names, int count, int index)
{
    // The cast below keeps count used even where the assertion compiles to nothing.
    AssertMsg(index >= 0 && index < count, "Built-in shader parameter index %d is outside 0..%d", index, count - 1);
    (void)count;
    return names[index];
}
}

void InitializeBuiltinShaderParamNames()
{
    // One family stands for all five, since they are built together here and released together by
    // the clean-up. Repeated calls return at once, which lets the index getters call this every
    // time.
    if (gLookups[kLookupVector].entries != nullptr)
        return;
    BuildLookup(gLookups[kLookupInstanceMatrix], kInstanceMatrixNames, kShaderInstanceMatCount, nullptr, 0);
    BuildLookup(gLookups[kLookupInstanceVector], kInstanceVectorNames, kShaderInstanceVecCount, nullptr, 0);
    BuildLookup(gLookups[kLookupVector], kVectorNames, kShaderVecCount, kVectorSynonyms, int(std::size(kVectorSynonyms)));
    BuildLookup(gLookups[kLookupMatrix], kMatrixNames, kShaderMatCount, kMatrixSynonyms, int(std::size(kMatrixSynonyms)));
    BuildLookup(gLookups[kLookupTexEnv], kTexEnvNames, kShaderTexEnvCount, nullptr, 0);
}

void CleanupBuiltinShaderParamNames()
{
    for (Lookup& lookup : gLookups)
    {
        if (lookup.entries != nullptr)
            QUARN_FREE(kMemStaticString, lookup.entries);
        // Resetting to the empty state stops a second clean-up from freeing the array again and
        // lets a later set-up rebuild it.
        lookup = Lookup();
    }
}

bool IsVectorBuiltinParam(const char* name, int* outIndex) { return Find(gLookups[kLookupVector], name, outIndex); }
bool IsMatrixBuiltinParam(const char* name, int* outIndex) { return Find(gLookups[kLookupMatrix], name, outIndex); }
bool IsTexEnvBuiltinParam(const char* name, int* outIndex) { return Find(gLookups[kLookupTexEnv], name, outIndex); }
bool IsShaderInstanceMatrixParam(const char* name, int* outIndex) { return Find(gLookups[kLookupInstanceMatrix], name, outIndex); }
bool IsShaderInstanceVectorParam(const char* name, int* outIndex) { return Find(gLookups[kLookupInstanceVector], name, outIndex); }

int GetBuiltinVectorParamIndex(const char* name)
{
    InitializeBuiltinShaderParamNames();
    // Find leaves the index alone on a miss, so this starting value becomes the result for an
    // unknown name. A synonym gives the primary entry's index: "glstate_light1_position" returns
    // 9, and GetBuiltinVectorParamName(9) then gives "quarn_LightPosition1".
    int index = -1;
    IsVectorBuiltinParam(name, &index);
    return index;
}

int GetBuiltinMatrixParamIndex(const char* name)
{
    InitializeBuiltinShaderParamNames();
    int index = -1;
    IsMatrixBuiltinParam(name, &index);
    return index;
}

const char* GetBuiltinVectorParamName(int index) { return NameAt(kVectorNames, kShaderVecCount, index); }
const char* GetBuiltinMatrixParamName(int index) { return NameAt(kMatrixNames, kShaderMatCount, index); }
const char* GetBuiltinTexEnvParamName(int index) { return NameAt(kTexEnvNames, kShaderTexEnvCount, index); }
const char* GetShaderInstanceMatrixParamName(int index) { return NameAt(kInstanceMatrixNames, kShaderInstanceMatCount, index); }
