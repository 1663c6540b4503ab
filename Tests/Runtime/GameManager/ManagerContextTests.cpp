#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Tests/Support/EngineFixture.h"

namespace
{
class ManagerContextTest : public EngineFixture
{
protected:
    Object* Produce(int classID)
    {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked);
        object->Reset();
        return object;
    }
};
}

TEST_F(ManagerContextTest, SlotsTakeTheClassIDsOfTheirClasses)
{
    const int expected[kManagerCount] = {129, 13, 78, 11, 94, 116, 30, 5, 98, 55, 141, 47, 147, -1, -1, 126, 19, 29, 104, 127, 157, 196};
    const ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        EXPECT_EQ(context.m_ManagerClassIDs[slot], expected[slot]) << GetManagerContextSlotClassName(slot);
        EXPECT_EQ(context.m_Managers[slot], nullptr);
        EXPECT_FALSE(IsManagerContextAvailable(slot));
    }
    EXPECT_TRUE(IsWorldPlaying());
}

TEST_F(ManagerContextTest, DestroyingAManagerEmptiesEverySlotThatHoldsIt)
{
    Object* input = Produce(ClassID_InputManager);
    Object* render = Produce(ClassID_RenderSettings);
    SetManagerPtrInContext(kInputManager, input);
    SetManagerPtrInContext(kRenderSettings, render);
    // A slot holding the wrong manager is still emptied when that manager goes.
    SetManagerPtrInContext(kHaloManager, render);
    ASSERT_EQ(GetManagerFromContext(kInputManager), input);

    DestroySingleObject(render);
    EXPECT_EQ(GetManagerFromContext(kRenderSettings), nullptr);
    EXPECT_EQ(GetManagerFromContext(kHaloManager), nullptr);
    EXPECT_EQ(GetManagerFromContext(kInputManager), input);

    delete_object_internal(input);
    EXPECT_EQ(GetManagerFromContext(kInputManager), nullptr);
}

TEST_F(ManagerContextTest, ManagersAreNamedAfterTheirClass)
{
    EXPECT_STREQ(Produce(ClassID_InputManager)->GetName(), "InputManager");
    EXPECT_STREQ(Produce(ClassID_RenderSettings)->GetName(), "RenderSettings");
    EXPECT_STREQ(Produce(ClassID_LightmapSettings)->GetName(), "LightmapSettings");
    EXPECT_TRUE(Produce(ClassID_TagManager)->IsDerivedFrom(ClassID_GlobalGameManager));
    EXPECT_TRUE(Produce(ClassID_LightmapSettings)->IsDerivedFrom(ClassID_LevelGameManager));
}
