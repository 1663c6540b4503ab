/*
 * Checks the tree that holds a parsed shader: the root owns subshaders, which own passes with
 * their programs and sub-programs. Parameters added to a sub-program depend on call order, since
 * SetConstBuffer changes where later ones go. Keyword names become bits through the registry
 * behind keywords::Create, and only indices 0 to 63 fit in a set. Deleting the root frees the
 * whole tree, so a node placed in it must not be deleted separately.
 */
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

#include <gtest/gtest.h>

#include <string>

using namespace Lumaform;

namespace
{
int EnabledCount(const ShaderKeywordSet& set)
{
    int n = 0;
    for (int i = 0; i < 64; ++i)
        n += set.IsEnabled(i);
    return n;
}
}

TEST(ParserSubProgram, ParametersGoToTheMostRecentConstantBuffer)
{
    ParserSubProgram p;
    // No constant buffer is open yet, so _A lands in the sub-program's own list.
    p.AddVectorParam(kShaderParamFloat, 0, 4, "_A");
    p.SetConstBuffer("X", 16);
    p.AddVectorParam(kShaderParamHalf, 0, 1, "_B");
    p.SetConstBuffer("Y", 64);
    p.AddMatrixParam(kShaderParamFloat, 0, "_M", 4);
    // Textures and buffers go to the sub-program's lists even while Y is the current constant
    // buffer.
    p.AddTextureParam(0, "_T", kTexDim2D, 1);
    p.AddBufferParam(2, "_Buf");
    p.BindCB("Y", 3);

    ASSERT_EQ(p.m_VectorParams.size(), 1u);
    EXPECT_EQ(p.m_VectorParams[0].m_Name, "_A");
    EXPECT_TRUE(p.m_MatrixParams.empty());
    ASSERT_EQ(p.m_ConstantBuffers.size(), 2u);
    ASSERT_EQ(p.m_ConstantBuffers[0].m_VectorParams.size(), 1u);
    EXPECT_EQ(p.m_ConstantBuffers[0].m_VectorParams[0].m_Name, "_B");
    EXPECT_EQ(p.m_ConstantBuffers[0].m_Size, 16);
    ASSERT_EQ(p.m_ConstantBuffers[1].m_MatrixParams.size(), 1u);
    EXPECT_EQ(p.m_ConstantBuffers[1].m_MatrixParams[0].m_Name, "_M");
    ASSERT_EQ(p.m_TextureParams.size(), 1u);
    EXPECT_EQ(p.m_TextureParams[0].m_SamplerIndex, 1);
    ASSERT_EQ(p.m_BufferParams.size(), 1u);
    ASSERT_EQ(p.m_ConstantBufferBindings.size(), 1u);
    EXPECT_EQ(p.m_ConstantBufferBindings[0].m_Index, 3);
}

TEST(ParserSubProgram, SetKeywordsReplacesTheSetAndDropsIndicesPastSixtyThree)
{
    ParserSubProgram p;
    p.SetKeywords({"PARSER_KW_A", "PARSER_KW_A", "PARSER_KW_B"});
    EXPECT_EQ(EnabledCount(p.m_Keywords), 2);
    EXPECT_TRUE(p.m_Keywords.IsEnabled(keywords::Create("PARSER_KW_B")));
    p.SetKeywords({});
    EXPECT_EQ(EnabledCount(p.m_Keywords), 0);

    // Fill the registry: the 64th keyword gets bit 63, later names get no bit.
    std::vector<std::string> names;
    // The condition itself registers each name, so the loop ends with the name that received 63
    // already created but not in the list; names.size() is therefore its number. This works from
    // however many indices were taken before.
    for (int i = 0; keywords::Create(("PARSER_FILL_" + std::to_string(i)).c_str()) < 63; ++i)
        names.push_back("PARSER_FILL_" + std::to_string(i));
    const std::string last = "PARSER_FILL_" + std::to_string(names.size());
    ASSERT_EQ(keywords::Create(last.c_str()), 63);
    p.SetKeywords({last, "PARSER_OVERFLOW"});
    // Only the bit of the last name is set; the overflowing name is dropped without disturbing it.
    EXPECT_EQ(EnabledCount(p.m_Keywords), 1);
    EXPECT_TRUE(p.m_Keywords.IsEnabled(63));
}

TEST(ParserShader, PassOwnsACopyOfItsStateAndTreesDeleteThroughTheRoot)
{
    ParserShaderState state;
    state.m_Name = "BASE";
    state.m_Tags[1] = 2;
    state.m_LOD = 200;
    auto* pass = new ParserPass(state);
    state.m_Name = "CHANGED";
    state.m_Tags[1] = 5;
    EXPECT_EQ(pass->m_State.m_Name, "BASE");
    EXPECT_EQ(pass->m_State.m_Tags.at(1), 2);
    EXPECT_EQ(pass->m_State.m_LOD, 200);
    EXPECT_EQ(pass->m_Kind, ParserBasePass::kPass);
    for (ParserProgram* slot : pass->m_Programs)
        EXPECT_EQ(slot, nullptr);
    pass->m_Programs[kShaderFragment] = new ParserProgram;
    pass->m_Programs[kShaderFragment]->m_SubPrograms.push_back(new ParserSubProgram);

    ParserSetTexture stage;
    EXPECT_EQ(stage.m_ColorCombine, 0x01010000u);
    EXPECT_EQ(stage.m_AlphaCombine, 0x01050004u);
    EXPECT_FALSE(stage.m_MatrixProperty.IsValid());
    EXPECT_FALSE(stage.m_HasConstantColor);
    pass->m_TextureStages.push_back(stage);

    // Deleting the root frees every pass kind and skips null entries (checked by the leak sanitizer).
    auto* root = new ParserShader;
    auto* sub = new ParserSubShader;
    // From here the subshader owns the pass, including its program and sub-program.
    sub->m_Passes = {pass, new ParserUsePass, new ParserGrabPass, nullptr};
    EXPECT_EQ(sub->m_Passes[1]->m_Kind, ParserBasePass::kUsePass);
    EXPECT_EQ(sub->m_Passes[2]->m_Kind, ParserBasePass::kGrabPass);
    root->m_SubShaders = {nullptr, sub};
    delete root;
}
