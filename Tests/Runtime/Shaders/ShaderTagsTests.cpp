/*
 * Checks that the tag registry gives out consecutive ids, finds a tag whatever its case, and
 * answers with a placeholder name for ids it never gave out.
 */
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"

#include <gtest/gtest.h>

TEST(ShaderTags, IdsIgnoreCaseKeepTheFirstSpellingAndCountUp)
{
    const int renderType = GetShaderTagID("RenderType");
    EXPECT_EQ(GetShaderTagID("rendertype"), renderType);
    const int queue = GetShaderTagID("Queue");
    EXPECT_EQ(queue, renderType + 1);
    EXPECT_EQ(GetShaderTagName(renderType), "RenderType");
    EXPECT_EQ(GetShaderTagName(queue), "Queue");
    EXPECT_EQ(GetShaderTagName(-1), "<unknown tag>");
    EXPECT_EQ(GetShaderTagName(queue + 1), "<unknown tag>");
}
