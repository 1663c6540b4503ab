/*
 * Exercises the lookups that find a shader's value by name and report where it came from. Built-in
 * names are answered by the device; other names go to the given sheet, then to the global sheet,
 * and finally to a default. Float arrays must also be long enough, and textures must have the
 * wanted dimension, before a place is accepted. The fixture installs a recording device, starts
 * the library to get the global sheet, and undoes both after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderLanguage.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderParser/ParserProperties.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Tests/Support/RecordingGfxDevice.h"

using Lumaform::FastPropertyName;
using Lumaform::PropertySheet;
using Lumaform::TexEnv;
namespace props = Lumaform::shaderprops;

namespace
{
class ShaderPropsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device goes in before the library starts and comes out after its clean-up, so both
        // run with a device in place.
        SetGfxDevice(&device);
        Lumaform::InitLumaform();
        // This pointer belongs to the start just made. A test that cleans up the library itself
        // must read g_GlobalProperties again instead.
        global = Lumaform::g_GlobalProperties;
    }
    void TearDown() override
    {
        // Drops the one reference taken when the fixture was constructed, while the library and
        // the device still exist for whatever the sheet holds.
        sheet.Release();
        Lumaform::CleanupLumaform();
        SetGfxDevice(nullptr);
    }

    RecordingGfxDevice device;
    // Allocated with new because the sheet is reference counted. The framework constructs a fresh
    // fixture for each test, so no values carry over.
    PropertySheet& sheet = *new PropertySheet();
    PropertySheet* global = nullptr;
};

// Binds an id and a dimension directly on the texture's environment, creating the property if
// needed. An id of 0 makes an entry that exists but has no texture.
void Bind(PropertySheet& sheet, const char* name, uint32_t id, TextureDimension dim)
{
    sheet.GetOrCreateTextureProperty(InternName(name)).texEnv->SetTextureInfo(TextureID(id), dim, nullptr, nullptr);
}
} // namespace

TEST_F(ShaderPropsTest, FloatsAndVectorsComeFromTheSheetTheGlobalsTheDeviceOrTheDefault)
{
    FastPropertyName time;
    time.Init("_Time");
    ASSERT_TRUE(time.IsBuiltinVector());
    device.GetBuiltinParamValues().SetVectorParam(time.BuiltinIndex(), Vector4f(7, 8, 9, 10));
    global->SetFloat(InternName("_Both"), 1);
    sheet.SetFloat(InternName("_Both"), 2);
    global->SetFloat(InternName("_GlobalOnly"), 3);
    global->SetVector(InternName("_V"), 4, 5, 6, 7);
    // One lookup by name with the value and the place it must report. A float read of a built-in
    // vector gives its x, hence 7 for (7, 8, 9, 10).
    struct Case
    {
        const char* what;
        FastPropertyName name;
        float value;
        Vector4f vector;
        props::PropertyLocation location;
    };
    const Case cases[] = {
        {"unset", FastPropertyName(), 0, Vector4f(0, 0, 0, 0), props::kPropNoName},
        {"built-in", time, 7, Vector4f(7, 8, 9, 10), props::kPropBuiltin},
        {"sheet before globals", InternName("_Both"), 2, Vector4f(0, 0, 0, 0), props::kPropLocal},
        {"globals", InternName("_GlobalOnly"), 3, Vector4f(0, 0, 0, 0), props::kPropGlobal},
        {"nowhere", InternName("_Nowhere"), 0, Vector4f(0, 0, 0, 0), props::kPropNotFound},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        props::PropertyLocation location;
        EXPECT_EQ(props::GetFloat(&sheet, c.name, location), c.value);
        EXPECT_EQ(location, c.location);
        // The two skipped names hold floats but no vectors, so a vector lookup would not find them
        // where the float was found.
        if (c.location != props::kPropLocal && c.location != props::kPropGlobal)
        {
            EXPECT_EQ(props::GetVector(&sheet, c.name, location), c.vector);
            EXPECT_EQ(location, c.location);
        }
    }
    props::PropertyLocation location;
    EXPECT_EQ(props::GetVector(&sheet, InternName("_V"), location), Vector4f(4, 5, 6, 7));
    EXPECT_EQ(location, props::kPropGlobal);
}

TEST_F(ShaderPropsTest, ValuePropertiesNeedEnoughFloatsUnlessMoreThanAMatrixIsAsked)
{
    const float four[4] = {1, 2, 3, 4};
    float sixteen[16];
    for (int i = 0; i < 16; ++i)
        sixteen[i] = float(100 + i);
    // "_Both" is short in the sheet and long in the globals, so the wanted length decides which
    // one answers.
    sheet.SetValueProp(InternName("_Short"), 4, four);
    sheet.SetValueProp(InternName("_Both"), 4, four);
    global->SetValueProp(InternName("_Both"), 16, sixteen);
    const Matrix4x4f identity;
    struct Case
    {
        const char* what;
        const char* name;
        int wanted;
        const float* values;
        int available;
        props::PropertyLocation location;
    };
    // Traced for the four floats of "_Short": 16 wanted is more than 4, so the value is refused
    // and the identity returned; 20 is past a matrix's 16, so the 4 are accepted as they are; 2
    // wanted reports 2, not 4. A name found nowhere gives the leading floats of the identity, 9
    // when 9 are wanted.
    const Case cases[] = {
        {"too short for a matrix: the identity", "_Short", 16, identity.GetPtr(), 16, props::kPropNotFound},
        {"more than a matrix takes what there is", "_Short", 20, four, 4, props::kPropLocal},
        {"fewer wanted than stored", "_Short", 2, four, 2, props::kPropLocal},
        {"the globals' longer value", "_Both", 16, sixteen, 16, props::kPropGlobal},
        {"nowhere, fewer than 16 wanted", "_Nowhere", 9, identity.GetPtr(), 9, props::kPropNotFound},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        props::PropertyLocation location;
        // No lookup may report -1, so a path that forgets to write the count is caught.
        int available = -1;
        const float* values = props::GetValueProp(&sheet, InternName(c.name), c.wanted, &available, location);
        EXPECT_EQ(location, c.location);
        // Stops the case on a mismatch, because the loop below uses this count to index both
        // arrays.
        ASSERT_EQ(available, c.available);
        for (int i = 0; i < available; ++i)
            EXPECT_EQ(values[i], c.values[i]) << i;
    }
    FastPropertyName mvp;
    mvp.Init("glstate_matrix_projection");
    ASSERT_TRUE(mvp.IsBuiltinMatrix());
    Matrix4x4f scaled;
    // Makes the built-in matrix differ from the identity, so a fallback to the default cannot pass
    // for it.
    scaled.GetPtr()[0] = 5;
    device.GetBuiltinParamValues().SetMatrixParam(mvp.BuiltinIndex(), scaled);
    props::PropertyLocation location;
    int available = 0;
    // Asking for 20 floats of a built-in matrix still reports the 16 it has.
    EXPECT_EQ(props::GetValueProp(&sheet, mvp, 20, &available, location)[0], 5.0F);
    EXPECT_EQ(available, 16);
    EXPECT_EQ(location, props::kPropBuiltin);
}

TEST_F(ShaderPropsTest, TextureEnvironmentsMustHaveATextureOfTheWantedDimension)
{
    Bind(sheet, "_Tex", 5, kTexDim2D);
    Bind(*global, "_GlobalCube", 6, kTexDimCube);
    // Declared with a global cube texture as its default.
    Lumaform::ParserTextureProperty declared;
    declared.m_Dimension = kTexDim2D;
    declared.m_DefaultName = "_GlobalCube";
    // Added before the Bind below, which then finds this entry and gives it a 2D texture while its
    // declared default remains. A request for a cube fails on the bound texture 7, follows the
    // default name and reaches texture 6 in the globals.
    sheet.AddTextureProperty(InternName("_WithDefault"), new TexEnv(declared));
    Bind(sheet, "_WithDefault", 7, kTexDim2D);
    // The sheet's entry exists but has id 0, which counts as unbound, so the search has to go on
    // to the globals.
    Bind(sheet, "_Empty", 0, kTexDim2D);
    Bind(*global, "_Empty", 8, kTexDim2D);

    struct Case
    {
        const char* what;
        const char* name;
        TextureDimension wanted;
        uint32_t texture;
        TextureDimension dim;
        props::PropertyLocation location;
    };
    const Case cases[] = {
        {"bound 2D", "_Tex", kTexDim2D, 5, kTexDim2D, props::kPropLocal},
        {"any dimension", "_Tex", kTexDimAny, 5, kTexDim2D, props::kPropLocal},
        {"a cube asked of a 2D binding", "_Tex", kTexDimCube, 0, kTexDimCube, props::kPropNotFound},
        {"the declared default supplies the cube", "_WithDefault", kTexDimCube, 6, kTexDimCube, props::kPropGlobal},
        {"no texture in the sheet: the globals'", "_Empty", kTexDim2D, 8, kTexDim2D, props::kPropGlobal},
        {"nowhere", "_Nowhere", kTexDim3D, 0, kTexDim3D, props::kPropNotFound},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        props::PropertyLocation location;
        const TexEnv* env = props::GetTexEnv(&sheet, InternName(c.name), c.wanted, location);
        // A miss still yields an environment, with id 0 and the wanted dimension, so callers get
        // something to bind in every case of the table.
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(location, c.location);
        EXPECT_EQ(env->GetEffectiveTextureID().m_ID, c.texture);
        EXPECT_EQ(env->GetTexDim(), c.dim);
    }
    // Not found twice: the same default environment.
    props::PropertyLocation location;
    // The default is shared per dimension whatever the name, and a null sheet is accepted.
    EXPECT_EQ(props::GetTexEnv(&sheet, InternName("_Tex"), kTexDimCube, location),
              props::GetTexEnv(nullptr, InternName("_Other"), kTexDimCube, location));

    // After a miss both outputs still hold these starting values, so the caller's own initial
    // values act as the fallback.
    TextureDimension dim = kTexDimAny;
    TexGenMode texGen = kTexGenDisabled;
    props::GetTexEnvInfo(&sheet, InternName("_Nowhere"), dim, texGen);
    EXPECT_EQ(dim, kTexDimAny);
    EXPECT_EQ(texGen, kTexGenDisabled);
    sheet.GetTexEnv(InternName("_Tex"))->SetTexGen(kTexGenCubeReflect);
    props::GetTexEnvInfo(&sheet, InternName("_Tex"), dim, texGen);
    EXPECT_EQ(dim, kTexDim2D);
    EXPECT_EQ(texGen, kTexGenCubeReflect);
}

TEST_F(ShaderPropsTest, AStartAfterACleanUpMakesTheGlobalPropertiesAgain)
{
    ASSERT_NE(global, nullptr);
    // This clean-up destroys the sheet the fixture's pointer refers to, so the test goes through
    // g_GlobalProperties from here on. TearDown then cleans up the second start.
    Lumaform::CleanupLumaform();
    ASSERT_EQ(Lumaform::g_GlobalProperties, nullptr);
    Lumaform::InitLumaform();
    ASSERT_NE(Lumaform::g_GlobalProperties, nullptr);
    Lumaform::g_GlobalProperties->SetFloat(InternName("_Global"), 2);
    EXPECT_EQ(Lumaform::g_GlobalProperties->GetFloat(InternName("_Global")), 2);
}
