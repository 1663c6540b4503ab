// Numbers that stored controllers carry (condition modes, blend types, value types, layer blending),
// the defaults of freshly made controller records, and the human goal table.
#include <gtest/gtest.h>

#include "Runtime/kinetra/animation/BlendTree.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/statemachine/StateMachine.h"

namespace
{
// One table line. Enumerators of several unrelated enumerations convert to uint32_t here, so a
// single loop can compare them; the name serves just the failure message.
struct NumberRow
{
    const char* name;
    uint32_t value;
    uint32_t stored;
};
} // namespace

TEST(StoredNumbers, EnumerationsKeepTheirStoredValues)
{
    using namespace kinetra;
    using namespace kinetra::statemachine;
    using namespace kinetra::animation;
    // The right-hand numbers are written out as literals, not derived from the enumerations, so
    // moving or inserting an enumerator fails the rows it shifts. The value types are not
    // contiguous: 2 and 5 do not occur in this table.
    const NumberRow rows[] = {
        {"condition if", kConditionModeIf, 1},
        {"condition if not", kConditionModeIfNot, 2},
        {"condition greater", kConditionModeGreater, 3},
        {"condition less", kConditionModeLess, 4},
        {"condition exit time", kConditionModeExitTime, 5},
        {"condition equals", kConditionModeEquals, 6},
        {"condition not equal", kConditionModeNotEqual, 7},
        {"blend 1D", kBlend1D, 0},
        {"blend simple directional", kBlendSimpleDirectional2D, 1},
        {"blend freeform directional", kBlendFreeformDirectional2D, 2},
        {"blend freeform cartesian", kBlendFreeformCartesian2D, 3},
        {"value float", kValueFloat, 1},
        {"value int", kValueInt, 3},
        {"value bool", kValueBool, 4},
        {"value position", kValuePosition, 6},
        {"value quaternion", kValueQuaternion, 7},
        {"value scale", kValueScale, 8},
        {"value trigger", kValueTrigger, 9},
    };
    for (const NumberRow& row : rows)
        EXPECT_EQ(row.stored, row.value) << row.name;
}

TEST(StoredNumbers, FreshControllerRecords)
{
    using namespace kinetra;
    // Const with no initialiser compiles only when the type initialises itself, so what is read
    // below is what the record's own defaults give.
    const animation::LayerConstant layer;
    EXPECT_EQ(0u, layer.m_BodyMask.word0);
    EXPECT_EQ(0u, layer.m_BodyMask.word1);
    EXPECT_TRUE(layer.m_SkeletonMask.IsNull());
    EXPECT_EQ(0, layer.m_LayerBlendingMode);
    EXPECT_TRUE(layer.m_IKPass);
    EXPECT_FALSE(layer.m_SyncedLayerAffectsTiming);

    const statemachine::StateConstant state;
    // Speed starts at 1 while the cycle offset starts at 0, so zero-filled memory is not the same
    // as a fresh state.
    EXPECT_EQ(1.0f, state.m_Speed);
    EXPECT_TRUE(state.m_IKOnFeet);
    EXPECT_EQ(0.0f, state.m_CycleOffset);
    EXPECT_FALSE(state.m_Loop);
    EXPECT_FALSE(state.m_Mirror);
    EXPECT_EQ(0u, state.m_TransitionConstantCount);
    EXPECT_EQ(0u, state.m_NameID);

    const statemachine::TransitionConstant transition;
    EXPECT_TRUE(transition.m_Atomic);
    EXPECT_FALSE(transition.m_CanTransitionToSelf);
    EXPECT_EQ(0u, transition.m_ConditionConstantCount);
    EXPECT_TRUE(transition.m_ConditionConstantArray.IsNull());
    EXPECT_EQ(0u, transition.m_DestinationState);
    EXPECT_EQ(0u, transition.m_ID);
    EXPECT_EQ(0u, transition.m_UserID);
    EXPECT_EQ(0.0f, transition.m_TransitionDuration);
    EXPECT_EQ(0.0f, transition.m_TransitionOffset);

    const statemachine::ConditionConstant condition;
    // Mode 1 is kConditionModeIf; the condition modes listed above start at 1, so 0 would match
    // none of them.
    EXPECT_EQ(1u, condition.m_ConditionMode);
    EXPECT_EQ(0u, condition.m_EventID);
    EXPECT_EQ(0.0f, condition.m_EventThreshold);
    EXPECT_EQ(0.0f, condition.m_ExitTime);

    const animation::BlendTreeNodeConstant node;
    EXPECT_EQ(0u, node.m_BlendType);
    // All bits set, uint32_t's form of -1, is the start value of both event ids, the clip id and
    // the clip index, while the blend type and child count start at 0. Clearing a node to zero is
    // therefore no substitute for constructing it.
    EXPECT_EQ(0xFFFFFFFFu, node.m_BlendEventID);
    EXPECT_EQ(0xFFFFFFFFu, node.m_BlendEventYID);
    EXPECT_EQ(0u, node.m_ChildCount);
    EXPECT_TRUE(node.m_Blend1dData.IsNull());
    EXPECT_TRUE(node.m_Blend2dData.IsNull());
    EXPECT_EQ(0xFFFFFFFFu, node.m_ClipID);
    EXPECT_EQ(0xFFFFFFFFu, node.m_ClipIndex);
    EXPECT_EQ(0.0f, node.m_Duration);
    EXPECT_FALSE(node.m_Mirror);

    const ValueConstant value;
    EXPECT_EQ(0u, value.m_ID);
    EXPECT_EQ(0u, value.m_TypeID);
    // One past kValueTrigger (9), so an entry whose type was never set equals none of the value
    // types in the table above.
    EXPECT_EQ(10u, uint32_t(value.m_Type));
    EXPECT_EQ(0u, value.m_Index);
}

TEST(StoredNumbers, HumanGoalBonesAndLimbs)
{
    using namespace kinetra::human;
    // Goal order: left foot, right foot, left hand, right hand; each its bone, then its limb's
    // top, middle and end bones.
    const uint32_t goals[kGoalCount][4] = {{5, 1, 3, 5}, {6, 2, 4, 6}, {17, 13, 15, 17}, {18, 14, 16, 18}};
    for (uint32_t g = 0; g < kGoalCount; ++g)
    {
        // The table is indexed by goal number, so its rows must stay in the goal order given
        // above. In each expected row the goal's bone is also the limb's end bone, for example 5
        // in {5, 1, 3, 5}.
        const HumanGoalInfo& info = s_HumanGoalInfo[g];
        EXPECT_EQ(goals[g][0], info.m_Index) << "goal " << g;
        EXPECT_EQ(goals[g][1], info.m_TopIndex) << "goal " << g;
        EXPECT_EQ(goals[g][2], info.m_MidIndex) << "goal " << g;
        EXPECT_EQ(goals[g][3], info.m_EndIndex) << "goal " << g;
    }
}
