// MonoBehaviour.Invoke and CancelInvoke over the delayed-call manager.

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/DelayedInvoke.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

using ::testing::ElementsAre;
using namespace MonoTests;

namespace DelayedInvokeTests
{
// Schedules methods by name on a script component and checks when they run, what cancels them and
// what is refused. The two methods do nothing but log, so the call log shows which of them ran and
// in what order. Scheduled calls sit in the shared delayed-call manager, and their names are
// counted apart from them. Each test must let its calls run, cancel them or destroy the component,
// because the tear-down expects no name to be left.
class Pinger : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Pinger, QuarnEngine::MonoBehaviour)
public:
    void Ping() { Called(this, "Ping"); }
    void Pong() { Called(this, "Pong"); }
};
} // namespace DelayedInvokeTests

using DelayedInvokeTests::Pinger;
OXBIND_DEFINE_CLASS(DelayedInvokeTests, Pinger)
void Pinger::Bind(Oxbind::ClassBuilder<Pinger>& c)
{
    // Bound as private: a delayed call finds the method by name all the same.
    c.Method("Ping", &Pinger::Ping, Oxbind::Access::Private);
    c.Method("Pong", &Pinger::Pong, Oxbind::Access::Private);
}

namespace
{
class DelayedInvokeTest : public MonoTest
{
protected:
    MonoBehaviour& MakePinger()
    {
        Quarn::GameObject& go = NewGameObject("P");
        return *static_cast<MonoBehaviour*>(AddComponent(go, ClassID_MonoBehaviour, Pinger::StaticClass()));
    }
    void TearDown() override
    {
        // Checked before the base tear-down, so that it measures what the test itself left
        // pending.
        EXPECT_EQ(GetPendingInvokeNameCount(), 0);
        MonoTest::TearDown();
    }
};

TEST_F(DelayedInvokeTest, TimeZeroRunsAtTheNextPassAndARepeatKeepsGoing)
{
    MonoBehaviour& pinger = MakePinger();
    // A repeat rate of zero means the call runs once.
    InvokeDelayed(pinger, "Ping", 0.0f, 0.0f);
    InvokeDelayed(pinger, "Pong", 0.5f, 2.0f);
    EXPECT_TRUE(Calls().empty());
    // A disabled component still gets its calls.
    pinger.SetEnabled(false);
    for (int i = 0; i < 5; ++i)
        RunFrame();
    // One second a frame: Pong at 1.5, 3.5, 5.5 (frames 1, 3, 5).
    EXPECT_THAT(Calls(), ElementsAre("P.Ping", "P.Pong", "P.Pong", "P.Pong"));
    // The repeat would go on without end, so it is cancelled by name.
    CancelInvoke(pinger, "Pong");
    EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 0u);
}

TEST_F(DelayedInvokeTest, CancelMatchesTheWholeNameInItsCase)
{
    MonoBehaviour& pinger = MakePinger();
    InvokeDelayed(pinger, "Ping", 1.0f, 0.0f);
    InvokeDelayed(pinger, "Ping", 2.0f, 0.0f);
    InvokeDelayed(pinger, "Pong", 1.0f, 0.0f);
    CancelInvoke(pinger, "ping");
    CancelInvoke(pinger, "Pin");
    EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 3u);
    // Removes both pending Ping calls, whatever their times, and leaves Pong.
    CancelInvoke(pinger, "Ping");
    EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 1u);
    RunFrame();
    RunFrame();
    EXPECT_THAT(Calls(), ElementsAre("P.Pong"));
}

TEST_F(DelayedInvokeTest, RepeatRatesAtOrBelowTheLimitAreRefused)
{
    MonoBehaviour& pinger = MakePinger();
    struct Case
    {
        float rate;
        bool accepted;
    };
    // The limit itself is refused and twice the limit accepted. Zero passes because it means no
    // repeat; negative and NaN rates do not.
    const Case cases[] = {{0.00001f, false}, {0.00002f, true}, {0.0f, true}, {-1.0f, false}, {std::nanf(""), false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        std::string raised;
        try
        {
            // The long delay keeps accepted calls pending, so they can be counted after the loop.
            InvokeDelayed(pinger, "Ping", 100.0f, c.rate);
        }
        catch (const Oxbind::ScriptException& e)
        {
            raised = e.Describe();
        }
        EXPECT_EQ(raised, c.accepted ? "" : "QuarnEngine.QuarnException: Invoke repeat rate has to be larger than 0.00001F)");
    }
    EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 2u);
    CancelInvoke(pinger, "Ping");
}

TEST_F(DelayedInvokeTest, ADestroyedComponentNeverRunsAndItsNameIsFreed)
{
    MonoBehaviour& pinger = MakePinger();
    InvokeDelayed(pinger, "Ping", 0.0f, 1.0f);
    // An unknown method is accepted when scheduled and takes up a name like any other.
    InvokeDelayed(pinger, "Missing", 0.0f, 0.0f);
    EXPECT_EQ(GetPendingInvokeNameCount(), 2);
    DestroyObjectHighLevel(pinger.GetGameObjectPtr());
    RunFrame();
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 0u);
}
} // namespace
