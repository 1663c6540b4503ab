// Callback arrays, the global hooks and module registration.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Tests/Support/ModuleRegistrationSeam.h"

using ::testing::ElementsAre;

namespace
{
// Shared by the tests below, so each test that reads it clears it first.
std::vector<int> gCallOrder;
// Each N gives a separate function with its own address, which is what the arrays store and
// compare.
template<int N> void Call() { gCallOrder.push_back(N); }

TEST(CallbackArray, SlotsFillInOrderAndAFullArrayIgnoresMore)
{
    gCallOrder.clear();
    CallbackArray array;
    // Seven registrations for six slots, with Call<1> in slots 0 and 2 to show that duplicates are
    // kept.
    for (CallbackArray::FunctionType f : {&Call<1>, &Call<2>, &Call<1>, &Call<3>, &Call<4>, &Call<5>, &Call<6>})
        array.Register(f);
    array.Invoke();
    EXPECT_THAT(gCallOrder, ElementsAre(1, 2, 1, 3, 4, 5)); // the seventh was ignored

    gCallOrder.clear();
    array.Unregister(&Call<1>); // clears both slots
    EXPECT_EQ(nullptr, array.GetCallback(0));
    EXPECT_EQ(nullptr, array.GetCallback(2));
    // Slots 1, 3, 4 and 5 still hold 2, 3, 4 and 5. Removal leaves gaps and moves nothing, so an
    // empty slot must be skipped and must not end the loop.
    array.Invoke(); // slot 0 empty, later slots still run
    EXPECT_THAT(gCallOrder, ElementsAre(2, 3, 4, 5));

    gCallOrder.clear();
    // Reusing slot 0 makes the newest callback run first; slot 2 stays empty.
    array.Register(&Call<7>); // the first empty slot
    EXPECT_EQ(&Call<7>, array.GetCallback(0));
    array.Unregister(&Call<9>); // not there
    array.Invoke();
    EXPECT_THAT(gCallOrder, ElementsAre(7, 2, 3, 4, 5));
}

TEST(GlobalCallbacks, HooksAreSeparateArrays)
{
    gCallOrder.clear();
    GlobalCallbacks& hooks = GlobalCallbacks::Get();
    hooks.didLoadScene.Register(&Call<1>);
    hooks.didUnloadScene.Register(&Call<2>);
    hooks.initializedEngineGraphics.Register(&Call<3>);
    // Only the callback on didUnloadScene may run: two other hooks have callbacks but are not
    // invoked, and didReloadDomain is invoked without any.
    hooks.didUnloadScene.Invoke();
    hooks.didReloadDomain.Invoke();
    EXPECT_THAT(gCallOrder, ElementsAre(2));
    EXPECT_EQ(&GlobalCallbacks::Get(), &hooks);
}

TEST(ModuleRegistration, ModulesRegisterOnceAndTheirInternalCallsEveryTime)
{
    ModuleRegistrationSeam& seam = GetModuleRegistrationSeam();
    // Both module tests expect a count of 0 here, so each needs registration state that no earlier
    // test has touched.
    EXPECT_EQ(0, GetRegisteredModuleCount());
    RegisterAllInternalCalls();
    // The second call repeats the internal calls of all seven modules but not their entries, hence
    // seven names in one list and fourteen in the other.
    RegisterAllAvailableModuleICalls();

    EXPECT_THAT(seam.moduleEntries,
                ElementsAre("Navigation", "Animation", "Physics", "Terrain", "Physics2D", "Audio", "UI"));
    EXPECT_EQ(7, GetRegisteredModuleCount());
    // The bindings' table ran too.
    EXPECT_NE(nullptr, oxbind_lookup_internal_call("QuarnEngine.Behaviour::get_enabled()"));
    EXPECT_THAT(seam.icallRegistrations,
                ElementsAre("Navigation", "Animation", "Physics", "Terrain", "Physics2D", "Audio", "UI",
                            "Navigation", "Animation", "Physics", "Terrain", "Physics2D", "Audio", "UI"));
}
}

namespace
{
int gClassListCalls = 0;
void CountClassList(ClassRegistrationContext&)
{
    ++gClassListCalls;
}
} // namespace

// A module's entry adds its class list (once however often it is added); running the lists
// registers the modules first when nothing has.
TEST(ModuleRegistration, ClassListsRunAfterTheModulesRegister)
{
    EXPECT_EQ(0, GetRegisteredModuleCount());
    AddModuleClassRegistration(&CountClassList);
    AddModuleClassRegistration(&CountClassList);
    // Nothing has registered yet, so this call takes the module count from 0 to 7 before running
    // the list. The list was added twice but runs once.
    RegisterModuleClasses();
    EXPECT_EQ(7, GetRegisteredModuleCount());
    EXPECT_EQ(1, gClassListCalls);
    // A second run calls the list again, taking its counter to 2, while the modules stay at 7.
    RegisterModuleClasses();
    EXPECT_EQ(7, GetRegisteredModuleCount()) << "registered once";
    EXPECT_EQ(2, gClassListCalls);
}
