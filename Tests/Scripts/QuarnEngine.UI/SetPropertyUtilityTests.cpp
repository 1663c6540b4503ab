// The property setters' store-and-compare: what counts as a change for colours, plain values and
// references.
#include <cmath>
#include <limits>

#include "Scripts/QuarnEngine.UI/UI/SetPropertyUtility.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Tests/Scripts/QuarnEngine.UI/UIScriptTestSupport.h"

namespace UIScriptTests
{
namespace
{
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::UI::SetPropertyUtility;
using SetPropertyUtilityTest = UIScriptTest;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(SetPropertyUtilityTest, ColoursCompareChannelsExactlyAndANaNIsAlwaysAChange)
{
    const struct
    {
        Color stored;
        Color set;
        bool changed;
    } cases[] = {
        {{1, 1, 1, 1}, {1, 1, 1, 1}, false},
        {{1, 1, 1, 1}, {1, 1, 1, 0.99999f}, true}, // the engine's approximate Color == would call this equal
        {{0, 0, 0, 0}, {-0.0f, 0, 0, 0}, false},
        {{kNaN, 0, 0, 1}, {kNaN, 0, 0, 1}, true},
    };
    for (const auto& c : cases)
    {
        Color field = c.stored;
        EXPECT_EQ(c.changed, SetPropertyUtility::SetColor(field, c.set)) << c.set.r << " " << c.set.a;
        // Stored only on a change: the kept +0 shows no store happened.
        const Color expected = c.changed ? c.set : c.stored;
        EXPECT_EQ(std::signbit(field.r), std::signbit(expected.r));
        EXPECT_EQ(field.a, expected.a);
    }
}

TEST_F(SetPropertyUtilityTest, ValuesUseTheirTypesEquality)
{
    float value = 0.0f;
    EXPECT_FALSE(SetPropertyUtility::SetStruct(value, -0.0f));
    EXPECT_FALSE(std::signbit(value)) << "-0 over +0 is no change and keeps +0";
    EXPECT_TRUE(SetPropertyUtility::SetStruct(value, kNaN));
    EXPECT_FALSE(SetPropertyUtility::SetStruct(value, kNaN)) << "NaN over NaN is no change for a float";
    int32_t count = 3;
    EXPECT_FALSE(SetPropertyUtility::SetStruct(count, 3));
    EXPECT_TRUE(SetPropertyUtility::SetStruct(count, 4));
    EXPECT_EQ(count, 4);
    // A structure: any field differing replaces the whole value.
    QuarnEngine::Vector2 point(1, 2);
    EXPECT_FALSE(SetPropertyUtility::SetStruct(point, QuarnEngine::Vector2(1, 2)));
    EXPECT_TRUE(SetPropertyUtility::SetStruct(point, QuarnEngine::Vector2(1, 5)));
    EXPECT_EQ(point.y, 5.0f);
}

TEST_F(SetPropertyUtilityTest, ReferencesUseTheStoredObjectsEquality)
{
    Ref<System::Object> field;
    EXPECT_FALSE(SetPropertyUtility::SetClass(field, Ref<System::Object>())) << "none over none";
    Ref<System::Object> first = Oxbind::New<System::Object>();
    EXPECT_TRUE(SetPropertyUtility::SetClass(field, first));
    EXPECT_EQ(field, first);
    EXPECT_FALSE(SetPropertyUtility::SetClass(field, first));
    EXPECT_TRUE(SetPropertyUtility::SetClass(field, Ref<System::Object>()));
    EXPECT_EQ(field, nullptr);
}
} // namespace
} // namespace UIScriptTests
