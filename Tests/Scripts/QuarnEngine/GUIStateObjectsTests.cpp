// The immediate-mode GUI's per-control state objects: one object per control id while the type
// asked for stays the same, a new one of another type replacing it.

#include <gtest/gtest.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/GUIStateObjects.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"

namespace GUIStateObjectsTests
{
// This type and the next have no members: the test tells their objects apart by type and identity
// alone.
class StateT : public System::Object
{
    OXBIND_CLASS(StateT, System::Object)
};
class StateU : public System::Object
{
    OXBIND_CLASS(StateU, System::Object)
};
} // namespace GUIStateObjectsTests

using GUIStateObjectsTests::StateT;
using GUIStateObjectsTests::StateU;
// Registers the default constructor, since GetStateObject is given only the Type and has to make
// the instance from it.
OXBIND_DEFINE_CLASS(GUIStateObjectsTests, StateT)
void StateT::Bind(Oxbind::ClassBuilder<StateT>& c) { c.Constructor<>(); }
OXBIND_DEFINE_CLASS(GUIStateObjectsTests, StateU)
void StateU::Bind(Oxbind::ClassBuilder<StateU>& c) { c.Constructor<>(); }

namespace
{
using QuarnEngine::GUIStateObjects;

class GUIStateObjectsTest : public MonoTest
{
};

TEST_F(GUIStateObjectsTest, OneObjectPerControlWhileTheTypeStaysTheSame)
{
    const Oxbind::Ref<System::Object> first = GUIStateObjects::GetStateObject(Oxbind::TypeOf<StateT>(), 7);
    ASSERT_TRUE(Oxbind::Is<StateT>(first));
    EXPECT_EQ(GUIStateObjects::GetStateObject(Oxbind::TypeOf<StateT>(), 7), first);
    // The key is the control id, so 8 gets its own object although the type is the same.
    EXPECT_NE(GUIStateObjects::GetStateObject(Oxbind::TypeOf<StateT>(), 8), first) << "another control has its own";

    const Oxbind::Ref<System::Object> other = GUIStateObjects::GetStateObject(Oxbind::TypeOf<StateU>(), 7);
    EXPECT_TRUE(Oxbind::Is<StateU>(other));
    EXPECT_EQ(GUIStateObjects::GetStateObject(Oxbind::TypeOf<StateU>(), 7), other);
    // Control 7 went from T to U and now back to T. As first is still referenced here, a different
    // object means a newly made one and not a reused address.
    const Oxbind::Ref<System::Object> again = GUIStateObjects::GetStateObject(Oxbind::TypeOf<StateT>(), 7);
    EXPECT_TRUE(Oxbind::Is<StateT>(again));
    EXPECT_NE(again, first) << "the U replaced the first T";
}
} // namespace
