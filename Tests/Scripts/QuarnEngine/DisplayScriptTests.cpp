// The scripts' display list as the engine rebuilds it by name, and the notice of a change with its
// handlers in subscription order.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Scripts/QuarnEngine/Display.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"

using ::testing::ElementsAre;
using Oxbind::Ref;
using QuarnEngine::Display;

namespace
{
// Built on first use and shared by the tests of a process, which is why SetUp empties it.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}
struct Handlers
{
    static void A() { Heard().push_back("A"); }
    static void B() { Heard().push_back("B"); }
};

// Recreate and Fire enter through the engine's method handles, while Handles reads the outcome
// back through the script class, so each test covers both sides.
class DisplayScripts : public MonoTest
{
protected:
    void SetUp() override
    {
        MonoTest::SetUp();
        Heard().clear();
    }
    static const CommonScriptingClasses& Common() { return GetScriptingManager().GetCommonClasses(); }
    // What the engine does at graphics start-up: the handles by name, in order.
    static ScriptingException* Recreate(const std::vector<void*>& handles, bool nullArray = false)
    {
        // Stays null when nullArray is set, whatever handles holds. That keeps a null array
        // distinct from an empty one, which is allocated with length 0.
        ScriptingArray* array = nullptr;
        if (!nullArray)
        {
            // The elements are IntPtr, as wide as a pointer, so the loop can write each handle
            // straight into its slot.
            array = scripting_array_new(Common().system_IntPtr, sizeof(void*), handles.size());
            for (size_t i = 0; i < handles.size(); ++i)
                *static_cast<void**>(scripting_array_element_ptr(array, int(i), sizeof(void*))) = handles[i];
        }
        ScriptingInvocation invocation(Common().display_RecreateDisplayList);
        invocation.AddArray(array);
        ScriptingException* exception = nullptr;
        invocation.Invoke(&exception);
        // Null means the call went through; otherwise this is what the script raised.
        return exception;
    }
    static void Fire() { ScriptingInvocation(Common().display_FireDisplaysUpdated).Invoke(); }
    static std::vector<void*> Handles()
    {
        std::vector<void*> handles;
        Ref<Oxbind::Array<Display>> list = Display::Displays();
        for (int32_t i = 0; i < list->get_Length(); ++i)
            handles.push_back((*list)[i]->nativeDisplay);
        return handles;
    }
    // Each call wraps the function in a new delegate, so a handler can be removed without keeping
    // the object that was added.
    static Ref<Display::DisplaysUpdatedDelegate> Handler(void (*fn)())
    {
        return Oxbind::NewDelegate<Display::DisplaysUpdatedDelegate>(fn);
    }
};

TEST_F(DisplayScripts, ThePlaceholderIsReplacedByTheEnginesListInOrder)
{
    ASSERT_FALSE(Common().display_RecreateDisplayList.IsNull());
    // One display with a null handle. This holds only before the first rebuild.
    EXPECT_THAT(Handles(), ElementsAre(nullptr));
    EXPECT_EQ(Display::get_main(), (*Display::Displays())[0]);

    const Ref<Display> placeholder = Display::get_main();
    // Only the addresses matter, as two distinct handles; the values are never read.
    int a = 0, b = 0;
    EXPECT_EQ(Recreate({&a, &b}), nullptr);
    EXPECT_THAT(Handles(), ElementsAre(&a, &b));
    EXPECT_EQ(Display::get_main(), (*Display::Displays())[0]);
    EXPECT_NE(placeholder, (*Display::Displays())[0]);
    EXPECT_NE(placeholder, (*Display::Displays())[1]);
    EXPECT_EQ(placeholder->nativeDisplay, nullptr) << "a display a script kept keeps its handle";

    // An empty list would leave no main display; a null one raises; neither changes the list.
    EXPECT_EQ(Recreate({}), nullptr);
    EXPECT_THAT(Handles(), ElementsAre(&a, &b));
    // The sense is reversed here: a non-null result is the expected exception.
    EXPECT_NE(Recreate({}, true), nullptr);
    EXPECT_THAT(Handles(), ElementsAre(&a, &b));
    EXPECT_EQ(Display::get_main()->nativeDisplay, &a);
}

TEST_F(DisplayScripts, EachNoticeRunsTheHandlersOnceEachInSubscriptionOrder)
{
    Fire(); // no handler: nothing
    EXPECT_TRUE(Heard().empty());

    Display::add_onDisplaysUpdated(Handler(&Handlers::A));
    Display::add_onDisplaysUpdated(Handler(&Handlers::B));
    Fire();
    EXPECT_THAT(Heard(), ElementsAre("A", "B"));

    // Emptied before each notice, so the expected list covers that notice alone.
    Heard().clear();
    Display::add_onDisplaysUpdated(Handler(&Handlers::A));
    Fire();
    EXPECT_THAT(Heard(), ElementsAre("A", "B", "A"));

    Heard().clear();
    // A is subscribed twice at this point, and removal takes the last match: A, B, A becomes A, B.
    // Taking the first would leave B, A.
    Display::remove_onDisplaysUpdated(Handler(&Handlers::A));
    Fire();
    EXPECT_THAT(Heard(), ElementsAre("A", "B"));

    Heard().clear();
    int a = 0;
    Recreate({&a});
    Fire();
    EXPECT_THAT(Heard(), ElementsAre("A", "B")) << "a rebuild keeps the handlers";
}
} // namespace
