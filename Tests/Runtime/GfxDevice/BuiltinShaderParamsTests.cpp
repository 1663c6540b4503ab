/*
 * Checks the lookup from built-in shader parameter names to indices, the store that holds their
 * values, the record of per-object parameter locations, and the conversion of vertex lights into
 * stored vectors. Name lookups depend on process-wide tables that must be built before use and
 * dropped afterwards; the fixture does this around its tests, while the first test does it by
 * hand. Expected indices are written as plain numbers, so a reordered enum or table fails here.
 * The light test first stores a view matrix, then lets the light setup read it back from the same
 * store.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace
{
// Building in SetUp and cleaning in TearDown keeps tests independent of their order: the plain
// TEST below expects no tables when it starts, even if fixture tests ran earlier in the process.
class BuiltinShaderParams : public ::testing::Test
{
protected:
    void SetUp() override { InitializeBuiltinShaderParamNames(); }
    void TearDown() override { CleanupBuiltinShaderParamNames(); }
};

// The family lookups share this signature, so a table row can name the one it tests. The int
// pointer may be null when just the yes or no answer matters.
typedef bool (*FamilyLookup)(const char*, int*);

// Compares with an absolute tolerance of 1e-4 because the matrix products and cosines round.
// Values that are merely copied are compared with EXPECT_EQ instead.
void ExpectVector(const Vector4f& actual, const Vector4f& expected, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4F) << what << " component " << i;
}
}

// A plain TEST, not TEST_F, since the fixture would already have built the tables. The start value
// 77 shows that a failed lookup does not write the index.
TEST(BuiltinShaderParamNames, LookUpsFindNothingBeforeTheyAreBuilt)
{
    int index = 77;
    EXPECT_FALSE(IsVectorBuiltinParam("_Time", &index));
    EXPECT_EQ(index, 77);
    InitializeBuiltinShaderParamNames();
    EXPECT_TRUE(IsVectorBuiltinParam("_Time", &index));
    EXPECT_EQ(index, 63);
    CleanupBuiltinShaderParamNames();
    EXPECT_FALSE(IsVectorBuiltinParam("_Time", nullptr));
}

TEST_F(BuiltinShaderParams, NamesAndSynonymsFindTheirFamilyIndex)
{
    struct Case
    {
        const char* name;
        FamilyLookup family;
        int index; // -1: not in the family
    };
    // Light vectors lie in blocks of eight, one per attribute: position of light 2 is 8 + 2 = 10,
    // spot direction of light 1 is 16 + 1 = 17, attenuation of light 3 is 24 + 3 = 27. Light 4 has
    // a slot but no name of this form. Several spellings may share one index, as the three that
    // give 5 do, and matching is case-sensitive ("White" fails).
    const Case cases[] = {
        {"glstate_light2_position", IsVectorBuiltinParam, 10},
        {"glstate_light0_diffuse", IsVectorBuiltinParam, 0},
        {"glstate_light3_attenuation", IsVectorBuiltinParam, 27},
        {"glstate_light1_spotDirection", IsVectorBuiltinParam, 17},
        {"glstate_light4_position", IsVectorBuiltinParam, -1},
        {"quarn_SHC", IsVectorBuiltinParam, 62},
        {"quarn_CameraWorldClipPlanes5", IsVectorBuiltinParam, 84},
        {"quarn_RandomRotation16_TexelSize", IsVectorBuiltinParam, 100},
        {"_glesFrontMaterial.shininess", IsVectorBuiltinParam, 114},
        {"_glesFogParams", IsVectorBuiltinParam, 117},
        {"quarn_World2Shadow0", IsMatrixBuiltinParam, 5},
        {"quarn_World2Shadow", IsMatrixBuiltinParam, 5},
        {"_World2Shadow", IsMatrixBuiltinParam, 5},
        {"quarn_World2Shadow3", IsMatrixBuiltinParam, 8},
        {"_LightMatrix0", IsMatrixBuiltinParam, 14},
        {"_Time", IsMatrixBuiltinParam, -1},
        {"white", IsTexEnvBuiltinParam, 0},
        {"quarn_RandomRotation16", IsTexEnvBuiltinParam, 13},
        {"White", IsTexEnvBuiltinParam, -1},
        {"glstate_matrix_mvp", IsShaderInstanceMatrixParam, 0},
        {"_glesNormalMatrix", IsShaderInstanceMatrixParam, 14},
        {"glstate_matrix_mvp", IsMatrixBuiltinParam, -1},
        {"quarn_Scale", IsShaderInstanceVectorParam, 0},
        {"quarn_Scale", IsVectorBuiltinParam, -1},
        {"", IsVectorBuiltinParam, -1},
        {"_MainTex", IsTexEnvBuiltinParam, -1},
    };
    for (const Case& c : cases)
    {
        int index = 12345;
        EXPECT_EQ(c.family(c.name, &index), c.index != -1) << c.name;
        // An unknown name leaves the index untouched.
        EXPECT_EQ(index, c.index != -1 ? c.index : 12345) << c.name;
        // Repeated with a null index: the answer must not depend on whether the caller wants the
        // number.
        EXPECT_EQ(c.family(c.name, nullptr), c.index != -1) << c.name;
    }
}

// Goes from index to name and back. Two indices sharing a primary name would fail, because the
// lookup can return just one of them.
TEST_F(BuiltinShaderParams, EveryPrimaryNameFindsItsOwnIndexInOneFamilyOnly)
{
    struct Family
    {
        const char* (*name)(int);
        FamilyLookup lookup;
        int count;
    };
    const Family families[] = {
        {GetBuiltinVectorParamName, IsVectorBuiltinParam, kShaderVecCount},
        {GetBuiltinMatrixParamName, IsMatrixBuiltinParam, kShaderMatCount},
        {GetBuiltinTexEnvParamName, IsTexEnvBuiltinParam, kShaderTexEnvCount},
        {GetShaderInstanceMatrixParamName, IsShaderInstanceMatrixParam, kShaderInstanceMatCount},
    };
    for (const Family& family : families)
        for (int i = 0; i < family.count; ++i)
        {
            const char* name = family.name(i);
            int index = -1;
            EXPECT_TRUE(family.lookup(name, &index)) << name;
            EXPECT_EQ(index, i) << name;
            // The count includes the name's own family, so 1 means that no other family in the
            // table claims it.
            int found = 0;
            for (const Family& other : families)
                found += other.lookup(name, nullptr) ? 1 : 0;
            EXPECT_EQ(found, 1) << name;
        }
    // The round trip would still pass if names and indices shifted together; these literals pin
    // one position in each family.
    EXPECT_STREQ(GetBuiltinVectorParamName(101), "_glesFFColor");
    EXPECT_STREQ(GetBuiltinMatrixParamName(2), "quarn_MatrixVP");
    EXPECT_STREQ(GetBuiltinTexEnvParamName(12), "_DitherMaskLOD");
    EXPECT_STREQ(GetShaderInstanceMatrixParamName(6), "glstate_matrix_texture0");
}

// A new store is zero except for the eight light positions, which start as (1, 0, 0, 0). The light
// test below relies on these start values for slots it does not fill.
TEST_F(BuiltinShaderParams, ValueStoreStartsZeroWithLightPositionsAlongX)
{
    BuiltinShaderParamValues values;
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        const bool lightPosition = i >= kShaderVecLightPosition0 && i < kShaderVecLightPosition0 + 8;
        EXPECT_EQ(values.GetVectorParam(i), Vector4f(lightPosition ? 1.0F : 0.0F, 0, 0, 0)) << i;
    }
    for (int i = 0; i < kShaderMatCount; ++i)
        for (int e = 0; e < 16; ++e)
            EXPECT_EQ(values.GetMatrixParam(i)[e], 0.0F) << i;
    EXPECT_EQ(values.GetInstanceVectorParam(0), Vector4f());
    // The inverse scale goes into w alone; x, y and z stay zero.
    values.SetInverseScale(0.25F);
    EXPECT_EQ(values.GetInstanceVectorParam(0), Vector4f(0, 0, 0, 0.25F));
}

// The arguments after the name are GPU index, then rows and columns (or the dimension for a
// vector), then the constant buffer id. Refused calls pass 9 as GPU index, so a wrong write would
// show in the checks below.
TEST_F(BuiltinShaderParams, InstanceLocationsRecordOnlyPerObjectParameters)
{
    BuiltinShaderParamIndices indices;
    EXPECT_TRUE(indices.CheckMatrixParam("glstate_matrix_mvp", 3, 4, 4, 2));
    EXPECT_FALSE(indices.CheckMatrixParam("quarn_MatrixV", 9, 4, 4, 1));
    // quarn_Scale is a per-object parameter, but a vector, so the matrix check must refuse it; the
    // vector check refuses the matrix name likewise.
    EXPECT_FALSE(indices.CheckMatrixParam("quarn_Scale", 9, 4, 4, 1));
    EXPECT_TRUE(indices.CheckVectorParam("quarn_Scale", 7, 4, -1));
    EXPECT_FALSE(indices.CheckVectorParam("glstate_matrix_mvp", 9, 4, 1));

    EXPECT_EQ(indices.mat[kShaderInstanceMatMVP].gpuIndex, 3);
    EXPECT_EQ(indices.mat[kShaderInstanceMatMVP].rows, 4);
    EXPECT_EQ(indices.mat[kShaderInstanceMatMVP].cols, 4);
    EXPECT_EQ(indices.mat[kShaderInstanceMatMVP].cbID, 2);
    // An entry not recorded keeps -1 as GPU index and buffer id, with zero rows and columns.
    for (int i = 1; i < kShaderInstanceMatCount; ++i)
    {
        EXPECT_EQ(indices.mat[i].gpuIndex, -1) << i;
        EXPECT_EQ(indices.mat[i].rows + indices.mat[i].cols, 0) << i;
        EXPECT_EQ(indices.mat[i].cbID, -1) << i;
    }
    EXPECT_EQ(indices.vec[kShaderInstanceVecScale].gpuIndex, 7);
    EXPECT_EQ(indices.vec[kShaderInstanceVecScale].dim, 4);
    EXPECT_EQ(indices.vec[kShaderInstanceVecScale].cbID, -1);
}

TEST_F(BuiltinShaderParams, VertexLightsGoToViewSpace)
{
    // View: x' = z + 1, y' = y + 2, z' = -x + 3.
    const float view[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    const float kPI = 3.14159274F;
    // Half of the 90 degree cone is 45 degrees, cosine 0.7071; a quarter is 22.5 degrees, cosine
    // 0.9239. The expected falloff scale is 1 / (0.9239 - 0.7071), about 4.61.
    const float spot90Half = std::cos(90.0F / 360.0F * 2.0F * kPI * 0.5F);
    const float spot90Quarter = std::cos(90.0F / 360.0F * 2.0F * kPI * 0.25F);

    struct Case
    {
        const char* what;
        int type;
        float spotAngle;
        Vector4f position, spotDirection, atten;
    };
    // The point (1, 2, 3) becomes (3 + 1, 2 + 2, -1 + 3) = (4, 4, 2). For a directional light the
    // vector is rotated without translation to (3, 2, -1), then negated, with w = 0. Attenuation
    // holds the two spot terms, quadAtten and the squared range, 4 * 4 = 16; lights without a cone
    // use -1 and 1. At 1e-4 degrees both cosines round to 1, so the scale must be 1 instead of a
    // division by zero.
    const Case cases[] = {
        {"directional", 1, -1.0F, Vector4f(-3, -2, 1, 0), Vector4f(0, 0, 1, 0), Vector4f(-1, 1, 0.5F, 16)},
        {"point", 2, -1.0F, Vector4f(4, 4, 2, 1), Vector4f(0, 0, 1, 0), Vector4f(-1, 1, 0.5F, 16)},
        {"spot of angle 0", 0, 0.0F, Vector4f(4, 4, 2, 1), Vector4f(0, 0, 1, 0), Vector4f(-1, 1, 0.5F, 16)},
        {"spot of 90", 0, 90.0F, Vector4f(4, 4, 2, 1), Vector4f(-1, 0, 0, 0), Vector4f(spot90Half, 1.0F / (spot90Quarter - spot90Half), 0.5F, 16)},
        {"spot with equal cosines", 0, 1e-4F, Vector4f(4, 4, 2, 1), Vector4f(-1, 0, 0, 0), Vector4f(1, 1, 0.5F, 16)},
    };
    for (const Case& c : cases)
    {
        // The first and last slots, where an offset mistake would reach into a neighbouring block.
        for (int slot : {0, 7})
        {
            BuiltinShaderParamValues values;
            // The view matrix has to be stored before the light is set up, as the setup gets no
            // matrix argument and a new store holds zeros.
            values.SetMatrixParam(kShaderMatView, Matrix4x4f(view));
            GfxVertexLight light;
            light.position = Vector4f(1, 2, 3, 0);
            light.spotDirection = Vector4f(0, 0, 1, 0);
            light.color = ColorRGBAf(0.1F, 0.2F, 0.3F, 0.4F);
            light.range = 4.0F;
            light.quadAtten = 0.5F;
            light.spotAngle = c.spotAngle;
            light.type = c.type;
            SetupVertexLightParams(values, slot, light);

            EXPECT_EQ(values.GetVectorParam(kShaderVecLightColor0 + slot), Vector4f(0.1F, 0.2F, 0.3F, 0.4F)) << c.what;
            ExpectVector(values.GetVectorParam(kShaderVecLightPosition0 + slot), c.position, c.what);
            ExpectVector(values.GetVectorParam(kShaderVecSpotDirection0 + slot), c.spotDirection, c.what);
            ExpectVector(values.GetVectorParam(kShaderVecLightAtten0 + slot), c.atten, c.what);
            // The other slots keep their start values.
            const int other = slot == 0 ? 7 : 0;
            EXPECT_EQ(values.GetVectorParam(kShaderVecLightPosition0 + other), Vector4f(1, 0, 0, 0)) << c.what;
            EXPECT_EQ(values.GetVectorParam(kShaderVecLightAtten0 + other), Vector4f()) << c.what;
        }
    }
}
