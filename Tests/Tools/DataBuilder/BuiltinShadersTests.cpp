/*
 * Parses the text of built-in shaders without a graphics device and checks the render state the
 * parser read from it. Each test takes a shader from Parse, asserts that it is not null, reads its
 * passes through PassState and gives it back with DestroyParserShader. Counts of sub shaders and
 * passes are asserted before they are indexed. The checks concern what the text says; whether a
 * program compiles is not decided here.
 */
#include "Tools/DataBuilder/BuiltinShaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"

namespace
{
const int kRendererGLES20 = 8;

// A missing text is recorded as a non-fatal failure and answered with null, so the caller's own
// ASSERT_NE ends the test. The caller owns the result and has to pass it to DestroyParserShader.
Lumaform::ParserShader* Parse(const char* resourceName, ShaderErrors& errors)
{
    const char* text = GetBuiltinShaderText(resourceName);
    EXPECT_NE(text, nullptr) << resourceName;
    return text ? PreParseShader(text, std::strlen(text), kRendererGLES20, errors) : nullptr;
}

// Looks only at the first sub shader. Both lookups use at(), which throws when the index is out of
// range. The reference points into the shader, so it must not be used after DestroyParserShader.
const Lumaform::ParserShaderState& PassState(const Lumaform::ParserShader& shader, size_t pass)
{
    return static_cast<const Lumaform::ParserPass&>(*shader.m_SubShaders.at(0)->m_Passes.at(pass)).m_State;
}
} // namespace

TEST(BuiltinShaders, TheErrorShaderIsOneMagentaPass)
{
    ShaderErrors errors;
    Lumaform::ParserShader* shader = Parse("Internal-ErrorShader.shader", errors);
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(shader->m_Name, "Hidden/Internal-ErrorShader");
    ASSERT_EQ(shader->m_SubShaders.size(), 1u);
    ASSERT_EQ(shader->m_SubShaders[0]->m_Passes.size(), 1u);
    const Lumaform::ParserShaderState& state = PassState(*shader, 0);
    // Red and blue full, green none, alpha full, compared component by component so that a failure
    // names the index.
    const float magenta[4] = {1, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(state.m_Color.m_Components[i].val, magenta[i]) << i;
    EXPECT_FALSE(state.m_Lighting);
    DestroyParserShader(shader);
    // A name that is not a built-in shader gives null, the case Parse has to handle.
    EXPECT_EQ(GetBuiltinShaderText("Internal-Other.shader"), nullptr);
}

TEST(BuiltinShaders, TheClearShaderHasAPassPerColourDepthStencilChoice)
{
    ShaderErrors errors;
    Lumaform::ParserShader* shader = Parse("Internal-Clear.shader", errors);
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(shader->m_SubShaders.size(), 1u);
    ASSERT_EQ(shader->m_SubShaders[0]->m_Passes.size(), 8u);
    for (size_t pass = 0; pass < 8; ++pass)
    {
        SCOPED_TRACE(pass);
        const Lumaform::ParserShaderState& state = PassState(*shader, pass);
        // The pass index is a three-bit mask. Pass 5 is binary 101, so it clears colour and
        // stencil but not depth: its colour mask is not 0, its depth write is 0 and its stencil
        // operation is 2. Reordering the passes in the shader text breaks this mapping.
        const bool colour = (pass & 1) != 0, depth = (pass & 2) != 0, stencil = (pass & 4) != 0;
        // Comparing two truth values checks both directions: a pass without colour must mask out
        // every channel, and a pass with colour must not.
        EXPECT_EQ(state.m_ColorMask.val == 0, !colour);
        EXPECT_EQ(state.m_ZWrite.val, depth ? 1 : 0);
        // Stencil pass operation 2 is Replace; untouched it keeps the default.
        EXPECT_EQ(state.m_StencilOp.m_Pass.val == 2, stencil);
        // The vertex colour is the clear colour's way into the pass, so its channel bit is
        // expected only where colour is written.
        EXPECT_EQ((state.m_Channels.m_TargetMask & (1u << kVertexCompColor)) != 0, colour);
    }
    DestroyParserShader(shader);
}

TEST(BuiltinShaders, TheDepthTextureShadersHaveAnOpaqueSubShaderWithFogOff)
{
    const struct
    {
        const char* resource;
        const char* name;
    } shaders[] = {{"Camera-DepthTexture.shader", "Hidden/Camera-DepthTexture"},
                   {"Camera-DepthNormalTexture.shader", "Hidden/Camera-DepthNormalTexture"}};
    for (const auto& entry : shaders)
    {
        SCOPED_TRACE(entry.resource);
        ShaderErrors errors;
        Lumaform::ParserShader* shader = Parse(entry.resource, errors);
        ASSERT_NE(shader, nullptr);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(shader->m_Name, entry.name);
        ASSERT_EQ(shader->m_SubShaders.size(), 1u);
        const Lumaform::ParserTagMap& tags = shader->m_SubShaders[0]->m_Tags;
        // Tags are kept as ids on both sides, so the name is turned into an id for the lookup and
        // the value found is turned back into text.
        const auto renderType = tags.find(GetShaderTagID("RenderType"));
        ASSERT_NE(renderType, tags.end());
        EXPECT_EQ(GetShaderTagName(renderType->second), "Opaque");
        ASSERT_EQ(shader->m_SubShaders[0]->m_Passes.size(), 1u);
        EXPECT_EQ(PassState(*shader, 0).m_FogMode, 0) << "fog off";
        DestroyParserShader(shader);
    }
}

// Also the screen GUI's texture and text shaders, which draw over the camera's image.
TEST(BuiltinShaders, TheBlitAndShadowBlurShadersDrawOverEverythingWithFogOff)
{
    const struct
    {
        const char* resource;
        const char* name;
    } shaders[] = {{"BlitCopy.shader", "Hidden/BlitCopy"},
                   {"Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur"},
                   {"Shadow-ScreenBlurRotated.shader", "Hidden/Shadow-ScreenBlurRotated"},
                   {"Internal-GUITexture.shader", "Hidden/Internal-GUITexture"},
                   {"Font.shader", "GUI/Text Shader"}};
    for (const auto& entry : shaders)
    {
        SCOPED_TRACE(entry.resource);
        ShaderErrors errors;
        Lumaform::ParserShader* shader = Parse(entry.resource, errors);
        ASSERT_NE(shader, nullptr);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(shader->m_Name, entry.name);
        ASSERT_EQ(shader->m_SubShaders.size(), 1u);
        ASSERT_EQ(shader->m_SubShaders[0]->m_Passes.size(), 1u);
        const Lumaform::ParserShaderState& state = PassState(*shader, 0);
        // The parser keeps these states as floats, hence the casts. With the depth test at always,
        // nothing already drawn can hide the image.
        EXPECT_EQ(state.m_ZTest.val, float(kFuncAlways));
        // Without a depth write the draw leaves the depth buffer as it was for whatever is drawn
        // next.
        EXPECT_EQ(state.m_ZWrite.val, 0.0f);
        EXPECT_EQ(state.m_Culling.val, float(kCullOff));
        EXPECT_EQ(state.m_FogMode, 0) << "fog off";
        DestroyParserShader(shader);
    }
}

TEST(BuiltinShaders, TheHaloAndFlareShadersAddToTheSceneWithFogOff)
{
    for (const char* resource : {"Internal-Halo.shader", "Internal-Flare.shader"})
    {
        SCOPED_TRACE(resource);
        ShaderErrors errors;
        Lumaform::ParserShader* shader = Parse(resource, errors);
        ASSERT_NE(shader, nullptr);
        EXPECT_TRUE(errors.empty());
        ASSERT_EQ(shader->m_SubShaders.size(), 1u);
        ASSERT_EQ(shader->m_SubShaders[0]->m_Passes.size(), 1u);
        const Lumaform::ParserShaderState& state = PassState(*shader, 0);
        EXPECT_EQ(state.m_FogMode, 0) << "fog off";
        // Destination factor One: what is drawn adds to the scene.
        EXPECT_EQ(state.m_DstBlend.val, 1.0f);
        // The added light leaves no depth behind, so it cannot hide things drawn after it.
        EXPECT_EQ(state.m_ZWrite.val, 0);
        DestroyParserShader(shader);
    }
}

TEST(BuiltinShaders, ThePrePassShadersParseWithFogOffAndTheLightingPassesBlendByBuffer)
{
    for (const char* resource :
         {"Internal-PrePassLighting.shader", "Internal-PrePassCollectShadows.shader", "Internal-CombineDepthNormals.shader"})
    {
        SCOPED_TRACE(resource);
        ShaderErrors errors;
        Lumaform::ParserShader* shader = Parse(resource, errors);
        ASSERT_NE(shader, nullptr);
        EXPECT_TRUE(errors.empty());
        ASSERT_EQ(shader->m_SubShaders.size(), 1u);
        const size_t passes = shader->m_SubShaders[0]->m_Passes.size();
        // The pass count is taken from the parsed shader, because only the lighting shader has its
        // count fixed, further down.
        for (size_t pass = 0; pass < passes; ++pass)
            EXPECT_EQ(PassState(*shader, pass).m_FogMode, 0) << "fog off, pass " << pass;
        if (std::strcmp(resource, "Internal-PrePassLighting.shader") == 0)
        {
            EXPECT_EQ(shader->m_Name, "Hidden/Internal-PrePassLighting");
            ASSERT_EQ(passes, 2u);
            // Pass 0 multiplies the LDR buffer (cleared to white), pass 1 adds to the HDR one.
            EXPECT_EQ(PassState(*shader, 0).m_SrcBlend.val, float(kBlendDstColor));
            // Source factor DstColor with destination factor Zero yields source times destination:
            // from white, 1.0, two lights of 0.5 each leave 0.5 and then 0.25.
            EXPECT_EQ(PassState(*shader, 0).m_DstBlend.val, float(kBlendZero));
            // One and One yield a plain sum: 0.25 in the buffer and a light of 0.5 make 0.75.
            EXPECT_EQ(PassState(*shader, 1).m_SrcBlend.val, float(kBlendOne));
            EXPECT_EQ(PassState(*shader, 1).m_DstBlend.val, float(kBlendOne));
        }
        DestroyParserShader(shader);
    }
}

// The canvas shaders: one pass drawn by canvases (no light mode), its depth test, stencil and colour
// mask read from the properties the canvas passes and masks write.
TEST(BuiltinShaders, TheCanvasShadersTakeDepthStencilAndColourMaskFromProperties)
{
    const struct
    {
        const char* resource;
        const char* name;
    } shaders[] = {{"UI-Default.shader", "UI/Default"}, {"UI-DefaultFont.shader", "UI/Default Font"}};
    for (const auto& entry : shaders)
    {
        SCOPED_TRACE(entry.name);
        ShaderErrors errors;
        Lumaform::ParserShader* shader = Parse(entry.resource, errors);
        ASSERT_NE(shader, nullptr);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(shader->m_Name, entry.name);
        ASSERT_EQ(shader->m_SubShaders.size(), 1u);
        ASSERT_EQ(shader->m_SubShaders[0]->m_Passes.size(), 1u);
        const Lumaform::ParserShaderState& state = PassState(*shader, 0);
        // The table holds references into the parsed shader, so it has to be read before
        // DestroyParserShader below.
        const struct
        {
            const Lumaform::FloatVal& value;
            const char* property;
        } reads[] = {{state.m_ZTest, "quarn_GUIZTestMode"},          {state.m_StencilRef, "_Stencil"},
                     {state.m_StencilOp.m_Comp, "_StencilComp"},     {state.m_StencilOp.m_Pass, "_StencilOp"},
                     {state.m_StencilReadMask, "_StencilReadMask"}, {state.m_StencilWriteMask, "_StencilWriteMask"},
                     {state.m_ColorMask, "_ColorMask"}};
        for (const auto& read : reads)
        {
            // A state taken from a property carries that property's name as an index. Initialising
            // a name from the same string gives the same index, so comparing the two shows which
            // property the state reads.
            Lumaform::FastPropertyName expected;
            expected.Init(read.property);
            EXPECT_EQ(read.value.name.index, expected.index) << read.property;
        }
        DestroyParserShader(shader);
    }
}
