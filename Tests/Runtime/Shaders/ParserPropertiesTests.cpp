/*
 * Checks that each Add method appends one property with its type, default values, flags and
 * attributes. One list takes all the adds and is then read by index in call order, so an extra or
 * moved add shifts the checks that follow.
 */
#include "Runtime/Shaders/ShaderParser/ParserProperties.h"

#include <gtest/gtest.h>

using Lumaform::ParserProperties;
using Lumaform::ParserProperty;

TEST(ParserProperties, AddersSetTypeDefaultsAndFlags)
{
    ParserProperties list;
    // Both attribute names turn into flag bits, even the one in lower case, so the flags are 1 | 2
    // = 3 and no attribute text remains.
    list.AddRangeProperty("_Gloss", "Gloss", {"HideInInspector", "perrendererdata"}, 0.5f, 0, 1);
    list.AddFloatProperty("_F", "F", {"Toggle", "Enum(Off,0,On,1)"}, 2);
    list.AddColorProperty("_C", "C", {}, 1, 0.5f, 0.25f, 0);
    list.AddVectorProperty("_C", "Again", {}, 1, 2, 3, 4);
    // Only name and dimension are set, so the last checks also cover the defaults of the other
    // fields.
    Lumaform::ParserTextureProperty texture;
    texture.m_DefaultName = "white";
    texture.m_Dimension = kTexDimCube;
    list.AddTextureProperty("_T", "T", {}, texture);

    ASSERT_EQ(list.m_Properties.size(), 5u);
    const ParserProperty& range = list.m_Properties[0];
    EXPECT_EQ(range.m_Type, ParserProperty::kRange);
    EXPECT_EQ(range.m_Flags, 3u);
    EXPECT_TRUE(range.m_Attributes.empty());
    // A range packs its default, minimum and maximum into the first three values, here 0.5, 0 and
    // 1; the fourth stays 0.
    EXPECT_EQ((std::vector<float>(range.m_DefValue, range.m_DefValue + 4)), (std::vector<float>{0.5f, 0, 1, 0}));

    const ParserProperty& f = list.m_Properties[1];
    EXPECT_EQ(f.m_Type, ParserProperty::kFloat);
    EXPECT_EQ(f.m_Flags, 0u);
    ASSERT_EQ(f.m_Attributes.size(), 2u);
    // The commas inside the brackets do not split the attribute.
    EXPECT_EQ(f.m_Attributes[1].m_Text, "Enum(Off,0,On,1)");
    EXPECT_EQ((std::vector<float>(f.m_DefValue, f.m_DefValue + 4)), (std::vector<float>{2, 0, 0, 0}));

    // Same name twice: both kept in order.
    EXPECT_EQ(list.m_Properties[2].m_Type, ParserProperty::kColor);
    EXPECT_EQ(list.m_Properties[3].m_Description, "Again");
    EXPECT_EQ(list.m_Properties[3].m_DefValue[3], 4);
    EXPECT_EQ(list.m_Properties[2].m_DefTexture.m_Dimension, kTexDimAny);

    const ParserProperty& t = list.m_Properties[4];
    EXPECT_EQ(t.m_Type, ParserProperty::kTexture);
    EXPECT_EQ(t.m_DefTexture.m_DefaultName, "white");
    EXPECT_EQ(t.m_DefTexture.m_Dimension, kTexDimCube);
    EXPECT_TRUE(t.m_DefTexture.m_MatrixName.empty());
    EXPECT_EQ(t.m_DefTexture.m_TexGenMode, 0);
}
