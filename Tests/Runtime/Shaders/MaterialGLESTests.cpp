// Materials drawing through their shaders (parsed from text) on real OpenGL ES 2.0 and 3.0 contexts:
// the colour a pass outputs in gamma and linear space, blend factors from properties, the error
// shader for a shader that cannot run, and a property block over one draw.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Tests/Runtime/Shaders/MaterialGLESFixture.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

namespace
{
using Quarn::Material;
using QuarnTest::RGBA8;

class MaterialGLESTests : public MaterialGLESFixture
{
protected:
    void SetUp() override
    {
        MaterialGLESFixture::SetUp();
        if (HasFatalFailure())
            return;
        IdentityMatrices();
    }
    void TearDown() override
    {
        SetValidatedColorSpaceSource(nullptr);
        MaterialGLESFixture::TearDown();
    }

    // A pass of the material over the quad from x0 to x1 (clip space) over the full height.
    void Draw(Material& material, float x0, float x1)
    {
        const ChannelAssigns* channels = material.SetPass(0, 0);
        ASSERT_NE(channels, nullptr);
        VBO* vbo = MakeQuads({{x0, -1, x1, 1, 0}});
        vbo->DrawVBO(*channels, 0, 6, kPrimitiveTriangles, 0, 4);
        Device().DeleteVBO(vbo);
    }
};

bool Near(const RGBA8& a, const RGBA8& b) { return QuarnTest::NearlyEqual(a, b, 1); }

TEST_P(MaterialGLESTests, TheAuthoredColourReachesPixelsInGammaAndLinearSpace)
{
    Material& material = m_Scene.NewMaterial(MaterialGLESScene::ColorShaderText(""));
    material.SetColor(InternName("_Color"), ColorRGBAf(0.5F, 0.25F, 1, 1));
    ClearTo(0, 0, 0, 1);
    Draw(material, -1, 1);
    EXPECT_PRED2(Near, ReadPixel(16, 16), (RGBA8{128, 64, 255, 255}));

    // Linear space: the sheet holds the converted colour; the saved one and the getter stay authored.
    SetValidatedColorSpaceSource([] { return int(kLinearColorSpace); });
    Material& linear = m_Scene.NewMaterial(MaterialGLESScene::ColorShaderText(""));
    linear.SetColor(InternName("_Color"), ColorRGBAf(0.5F, 0.25F, 1, 1));
    ClearTo(0, 0, 0, 1);
    Draw(linear, -1, 1);
    EXPECT_PRED2(Near, ReadPixel(16, 16), (RGBA8{55, 13, 255, 255}));
    EXPECT_EQ(linear.GetSavedProperties().m_Colors.at(InternName("_Color")), ColorRGBAf(0.5F, 0.25F, 1, 1));
    EXPECT_NEAR(linear.GetColor(InternName("_Color")).r, 0.5F, 0.0005F);
}

// Fixed-function passes take the sheet's colour as it is: in linear space it was converted once,
// when the material set it.
TEST_P(MaterialGLESTests, AFixedFunctionPassDrawsTheLinearColourConvertedOnce)
{
    SetValidatedColorSpaceSource([] { return int(kLinearColorSpace); });
    const char* passes[] = {
        "Color [_Color]",
        "Lighting On Material { Emission [_Color] }",
        "SetTexture [_MainTex] { ConstantColor [_Color] Combine constant }",
    };
    for (const char* pass : passes)
    {
        SCOPED_TRACE(pass);
        Material& material = m_Scene.NewMaterial(
            "Shader \"Test/FixedColor\" { Properties { _Color (\"Colour\", Color) = (0, 1, 0, 1)"
            " _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader { Pass { Cull Off ZTest Always ZWrite Off " +
            std::string(pass) + " } } }");
        material.SetColor(InternName("_Color"), ColorRGBAf(0.5F, 0.25F, 1, 1));
        ClearTo(0, 0, 0, 1);
        Draw(material, -1, 1);
        EXPECT_PRED2(Near, ReadPixel(16, 16), (RGBA8{55, 13, 255, 255}));
    }
}

TEST_P(MaterialGLESTests, TwoMaterialsOfOneShaderBlendByTheirOwnFactorsInOneFrame)
{
    const std::string text = MaterialGLESScene::ColorShaderText("Blend [_Src] [_Dst]");
    Material& opaque = m_Scene.NewMaterial(text);
    Material& invisible = m_Scene.NewMaterial(text);
    opaque.SetColor(InternName("_Color"), ColorRGBAf(1, 0, 0, 1));
    invisible.SetColor(InternName("_Color"), ColorRGBAf(1, 0, 0, 1));
    // One, Zero: replace. Zero, One: keep the target.
    opaque.SetFloat(InternName("_Src"), float(kBlendOne));
    opaque.SetFloat(InternName("_Dst"), float(kBlendZero));
    invisible.SetFloat(InternName("_Src"), float(kBlendZero));
    invisible.SetFloat(InternName("_Dst"), float(kBlendOne));
    EXPECT_NE(opaque.GetStateKey(), invisible.GetStateKey());

    ClearTo(0, 0, 1, 1);
    Draw(opaque, -1, 0);
    Draw(invisible, 0, 1);
    EXPECT_EQ(ReadPixel(8, 16), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(24, 16), (RGBA8{0, 0, 255, 255}));
}

TEST_P(MaterialGLESTests, AShaderWithoutASupportedSubShaderDrawsInTheErrorShadersColour)
{
    Material& material = m_Scene.NewMaterial(
        "Shader \"Test/Elsewhere\" { SubShader { Pass { Program \"vp\" { SubProgram \"d3d9 \" { \"vs_2_0\" } } } } }");
    ASSERT_FALSE(material.GetShader()->IsSupported());
    ClearTo(0, 0, 0, 1);
    Draw(material, -1, 1);
    EXPECT_EQ(ReadPixel(16, 16), (RGBA8{255, 0, 255, 255}));
}

TEST_P(MaterialGLESTests, APropertyBlockOverridesTheColourOfItsDrawOnly)
{
    Material& material = m_Scene.NewMaterial(MaterialGLESScene::ColorShaderText(""));
    material.SetColor(InternName("_Color"), ColorRGBAf(0, 1, 0, 1));
    MaterialPropertyBlock block;
    block.AddPropertyColor(InternName("_Color"), ColorRGBAf(1, 0, 0, 1));

    ClearTo(0, 0, 0, 1);
    Device().SetMaterialProperties(block);
    Draw(material, -1, 0);
    Device().SetMaterialProperties(MaterialPropertyBlock());
    Draw(material, 0, 1);
    EXPECT_EQ(ReadPixel(8, 16), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(24, 16), (RGBA8{0, 255, 0, 255}));
}

INSTANTIATE_TEST_SUITE_P(GLES, MaterialGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
