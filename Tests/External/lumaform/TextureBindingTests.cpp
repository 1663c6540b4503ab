// Texture objects bound through property sheets and drawn through program parameters: the bound
// id and dimension, texel and device sizes, the dimension check, the texture's list of the
// environments that show it, and the default textures drawn where nothing is bound.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Tests/Support/LogCapture.h"

using Lumaform::PropertySheet;
using Lumaform::TexEnv;

namespace
{
class TextureBindingTest : public TextureFixture
{
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        Lumaform::g_GlobalProperties = &m_Globals;
    }
    void TearDown() override
    {
        Lumaform::g_GlobalProperties = nullptr;
        Lumaform::SetDefaultTextureLookup(nullptr);
        builtintex::ResetBuiltinTextures();
        TextureFixture::TearDown();
    }
    Texture2D* Make2D(int width, int height)
    {
        Texture2D* texture = New<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0));
        texture->UpdateImageDataDontTouchMipmap();
        return texture;
    }
    Texture2D* MakeCube()
    {
        Cubemap* cube = New<Cubemap>();
        EXPECT_TRUE(cube->InitTexture(4, 4, kTexFormatAlpha8, 0, 6, 0));
        cube->UpdateImageDataDontTouchMipmap();
        return cube;
    }

    PropertySheet m_Globals;
};

void ExpectComponents(const Vector4f& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

TexEnvData Prepared(const TexEnv& env)
{
    PropertySheet none;
    TexEnvData data;
    env.PrepareData(-1, -1, &none, &data);
    return data;
}
} // namespace

TEST_F(TextureBindingTest, ABoundTextureGivesItsIdDimensionAndDeviceSizes)
{
    struct Case
    {
        const char* what;
        int kind; // 0 none, 1 2D, 2 cube
        int width, height;
        int npotLevel;
        TextureDimension declared;
        Vector4f texelSize;
        TextureDimension bound;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"64x32", 1, 64, 32, 2, kTexDimAny, {1.0F / 64, 1.0F / 32, 64, 32}, kTexDim2D, {}},
        // The device holds 128x64: texel size and size are the device's, not the stored 100x60.
        {"100x60 without non-power-of-two support", 1, 100, 60, 0, kTexDim2D, {1.0F / 128, 1.0F / 64, 128, 64},
         kTexDim2D, {}},
        {"a cubemap into a 2D property", 2, 4, 4, 2, kTexDim2D, {0.25F, 0.25F, 4, 4}, kTexDimCube,
         {"Error assigning cubemap texture to 2D texture property: Dimensions must match",
          "Error assigning cubemap texture to 2D texture property '_Tex': Dimensions must match"}},
        {"no texture", 0, 0, 0, 2, kTexDim2D, {1, 1, 1, 1}, kTexDimNone, {}},
    };
    const Lumaform::FastPropertyName name = InternName("_Tex");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gGraphicsCaps.npotTextureLevel = c.npotLevel;
        Texture2D* texture = c.kind == 1 ? Make2D(c.width, c.height) : c.kind == 2 ? MakeCube() : nullptr;
        PropertySheet sheet;
        sheet.AddTextureProperty(name, new TexEnv(c.declared));
        LogCapture log;
        TexEnv* env = sheet.SetTexture(name, texture);
        EXPECT_EQ(log.Messages(), c.errors);
        ASSERT_EQ(env, sheet.GetTexEnv(name));
        EXPECT_EQ(env->GetTextureID(), texture ? texture->GetTextureID() : TextureID());
        if (texture)
        {
            EXPECT_NE(texture->GetTextureID().m_ID, 0u);
        }
        EXPECT_EQ(env->GetTexDim(), c.bound);
        EXPECT_EQ(env->GetTexture(), texture);
        const Vector4f& texel = sheet.GetVector(InternName("_Tex_TexelSize"));
        ExpectComponents(texel, c.texelSize.x, c.texelSize.y, c.texelSize.z, c.texelSize.w);
        ExpectComponents(sheet.GetVector(InternName("_Tex_ST")), 1, 1, 0, 0);

        // Placement in the same step keeps the binding and sets the user scale and offset.
        sheet.SetTextureWithPlacement(name, texture, Vector2f(2, 3), Vector2f(0.25F, 0.5F));
        EXPECT_EQ(env->GetTexture(), texture);
        ExpectComponents(sheet.GetVector(InternName("_Tex_ST")), 2, 3, 0.25F, 0.5F);
        ExpectComponents(sheet.GetVector(InternName("_Tex_TexelSize")), c.texelSize.x, c.texelSize.y, c.texelSize.z,
                     c.texelSize.w);
    }
}

// Environments register with the texture they show, so its mip-bias changes reach them; a copied
// sheet's environments register too, and an environment that goes away or moves on unregisters
// (ASan reports the texture writing into a freed environment otherwise).
TEST_F(TextureBindingTest, TheTextureKnowsEveryEnvironmentThatShowsIt)
{
    const Lumaform::FastPropertyName name = InternName("_MainTex");
    Texture2D* texture = Make2D(8, 8);
    Texture2D* other = Make2D(4, 4);
    texture->SetMipMapBias(-0.5F);

    PropertySheet* sheet = new PropertySheet();
    TexEnv* env = sheet->SetTexture(name, texture);
    EXPECT_EQ(env->GetMipBias(), -0.5F) << "taken at binding";
    PropertySheet* copy = new PropertySheet(*sheet);
    TexEnv* copied = copy->GetTexEnv(name);
    EXPECT_EQ(copied->GetTexture(), texture);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 2);

    texture->SetMipMapBias(1.5F);
    EXPECT_EQ(Prepared(*env).mipBias, 1.5F);
    EXPECT_EQ(Prepared(*copied).mipBias, 1.5F);

    // Binding nothing keeps the registration; binding another texture moves it.
    copy->SetTexture(name, nullptr);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 2);
    copy->SetTexture(name, other);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 1);
    EXPECT_EQ(other->GetTexEnvUserCount(), 1);
    EXPECT_EQ(copied->GetMipBias(), 0.0F) << "the new texture's";

    copy->Release();
    EXPECT_EQ(other->GetTexEnvUserCount(), 0);
    other->SetMipMapBias(2.0F);
    sheet->Release();
    EXPECT_EQ(texture->GetTexEnvUserCount(), 0);
    texture->SetMipMapBias(2.0F);

    // A texture destroyed first detaches the environments still showing it.
    PropertySheet* last = new PropertySheet();
    last->SetTexture(name, other);
    DestroySingleObject(other);
    EXPECT_EQ(last->GetTexEnv(name)->GetTexture(), nullptr);
    last->Release();
}

// A material whose sheet shows a texture learns of the texture's mip-bias and UV-scale changes: its
// recorded passes are stale.
TEST_F(TextureBindingTest, TextureChangesMarkTheShowingMaterialChanged)
{
    const Lumaform::FastPropertyName name = InternName("_MainTex");
    Texture2D* texture = Make2D(8, 8);
    Quarn::Material* material = New<Quarn::Material>();
    PropertySheet* sheet = new PropertySheet();
    sheet->SetOwnerMaterial(material);
    TexEnv* env = sheet->SetTexture(name, texture);
    PropertySheet* loose = new PropertySheet();
    loose->SetTexture(name, texture);

    material->InvalidateDisplayLists();
    ASSERT_FALSE(material->IsDisplayListDirty());
    texture->SetMipMapBias(0.75F);
    EXPECT_TRUE(material->IsDisplayListDirty()) << "mip bias";

    material->InvalidateDisplayLists();
    env->TextureUVScaleChanged(0.5F, 0.25F);
    EXPECT_TRUE(material->IsDisplayListDirty()) << "UV scale";

    loose->Release();
    sheet->Release();
    DestroySingleObject(material);
}

// A program's texture parameters, drawn: a bound texture, a property whose declared default names a
// built-in texture or a global texture, and properties found nowhere, which draw the texture
// module's default texture of their dimension.
TEST_F(TextureBindingTest, DefaultTexturesStandInWhereNothingIsBound)
{
    builtintex::GenerateBuiltinTextures();
    const TextureID default2D = builtintex::GetDefaultTexture(kTexDim2D);
    const TextureID defaultCube = builtintex::GetDefaultTexture(kTexDimCube);
    const TextureID white = builtintex::GetWhiteTexture()->GetTextureID();
    ASSERT_NE(default2D.m_ID, 0u);
    ASSERT_NE(defaultCube.m_ID, 0u);

    Texture2D* bound = Make2D(4, 4);
    Texture2D* fallback = Make2D(2, 2);
    m_Globals.SetTexture(InternName("_Fallback"), fallback);
    PropertySheet sheet;
    sheet.SetTexture(InternName("_Bound"), bound);
    sheet.AddTextureProperty(InternName("_White"), new TexEnv(kTexDim2D, InternName("white").index));
    sheet.SetTexture(InternName("_White"), nullptr);
    sheet.AddTextureProperty(InternName("_ByGlobal"), new TexEnv(kTexDim2D, InternName("_Fallback").index));
    sheet.SetTexture(InternName("_ByGlobal"), nullptr);

    struct Case
    {
        const char* name;
        TextureDimension dim;
        TextureID expected;
    };
    const Case cases[] = {
        {"_Bound", kTexDim2D, bound->GetTextureID()},
        {"_White", kTexDim2D, white},
        {"_ByGlobal", kTexDim2D, fallback->GetTextureID()},
        {"_Nowhere", kTexDim2D, default2D},
        {"_NowhereCube", kTexDimCube, defaultCube},
    };
    GpuProgramParameters params;
    for (int i = 0; i < int(sizeof(cases) / sizeof(cases[0])); ++i)
        params.AddTextureParam(i, 0, cases[i].name, cases[i].dim, nullptr);
    std::vector<unsigned char> buffer(size_t(params.GetValuesSize()));
    params.PrepareValues(&sheet, buffer.data(), buffer.data(), nullptr, nullptr);
    for (int i = 0; i < int(sizeof(cases) / sizeof(cases[0])); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        TexEnvData record;
        std::memcpy(&record, buffer.data() + sizeof(TexEnvData) * size_t(i), sizeof(record));
        EXPECT_EQ(record.textureID, cases[i].expected);
        EXPECT_EQ(record.flags & 0xF, cases[i].dim);
    }
}
