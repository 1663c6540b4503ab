/*
 * Steps a coroutine wrapper by hand through running, paused, ended and stopped, and checks what
 * each change does to its state and to the manager's list. The task adds to a shared log as it
 * steps, so the log's length tells whether a MoveNext reached the task or was answered by the
 * wrapper alone. One wrapper and one list are carried through the whole case, so every check
 * depends on the calls before it.
 */
#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/Exception.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Coroutines.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/AnalyticsTestSupport.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using namespace QuarnEngine::Cloud::Analytics;
using System::Object;
using System::Collections::IEnumerator;

namespace AnalyticsTests
{
// The list keeping of the base manager alone.
class ListingCoroutineManager final : public CoroutineManager
{
    OXBIND_CLASS(ListingCoroutineManager, CoroutineManager)
public:
    // Waits are not part of this case: Counting yields boxed numbers, so null is enough to make
    // the class concrete.
    Ref<Object> newWaitForSeconds(int64_t) override { return nullptr; }
};
} // namespace AnalyticsTests

OXBIND_DEFINE_CLASS(AnalyticsTests, ListingCoroutineManager)
void AnalyticsTests::ListingCoroutineManager::Bind(ClassBuilder<ListingCoroutineManager>& c)
{
    c.Override("newWaitForSeconds", &ListingCoroutineManager::newWaitForSeconds);
}

namespace
{
using CoroutineTest = AnalyticsTest;

// Counts its steps in the list's length; yields `steps` times, then ends.
Ref<IEnumerator> Counting(Ref<List<Object>> log, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        // Logged before the yield, so the count goes up in the same MoveNext that delivers the
        // value.
        log->Add(nullptr);
        co_yield Box(int32_t{i});
    }
}

TEST_F(CoroutineTest, WrapperStatesAndTheListOfStartedCoroutines)
{
    Ref<ListingCoroutineManager> manager = New<ListingCoroutineManager>();
    Ref<List<Object>> log = New<List<Object>>();
    Ref<ICoroutine> coroutine = manager->StartCoroutine(Counting(log, 2));
    Ref<List<ICoroutine>> listed = manager->get_coroutines();
    EXPECT_EQ(CoroutineState::Running, coroutine->getState());
    ASSERT_EQ(1, listed->get_Count());
    EXPECT_EQ(listed.GetObject(), manager->get_coroutines().GetObject()) << "the list itself, not a copy";

    // Paused: waits in place, the task is not stepped.
    coroutine->Pause();
    EXPECT_EQ(CoroutineState::Paused, coroutine->getState());
    EXPECT_TRUE(coroutine->MoveNext());
    EXPECT_EQ(0, log->get_Count());
    coroutine->Start();
    EXPECT_EQ(CoroutineState::Running, coroutine->getState());
    EXPECT_EQ(1, listed->get_Count()) << "resuming a paused coroutine does not list it again";

    // The first step after the pause yields 0, the task's first value: the MoveNext made while
    // paused lost nothing.
    EXPECT_TRUE(coroutine->MoveNext());
    EXPECT_EQ(1, log->get_Count());
    EXPECT_EQ(0, Unbox<int32_t>(coroutine->get_Current()));
    EXPECT_TRUE(coroutine->MoveNext());
    EXPECT_FALSE(coroutine->MoveNext()) << "the task ended";
    // Reaching the end changes neither state nor list; it takes Stop to do that.
    EXPECT_EQ(CoroutineState::Running, coroutine->getState());
    EXPECT_EQ(1, listed->get_Count()) << "an ended task stays listed";

    Ref<ICoroutine> other = manager->StartCoroutine(Counting(log, 1));
    coroutine->Stop();
    coroutine->Stop();
    ASSERT_EQ(1, listed->get_Count()) << "a second Stop does nothing";
    EXPECT_EQ(other.GetObject(), listed->get_Item(0).GetObject());
    EXPECT_EQ(CoroutineState::Stopped, coroutine->getState());
    EXPECT_FALSE(coroutine->MoveNext()) << "a stopped coroutine does not step";
    coroutine->Pause();
    EXPECT_EQ(CoroutineState::Stopped, coroutine->getState()) << "Pause of a stopped coroutine does nothing";

    // Stopped is also the start: starting again appends it again.
    coroutine->Start();
    EXPECT_EQ(2, listed->get_Count());
    EXPECT_EQ(coroutine.GetObject(), listed->get_Item(1).GetObject());

    // Only the first 28 characters are compared, which is the length of the class name; the
    // message after it is left open.
    EXPECT_EQ("System.NotSupportedException", Failure([&] { coroutine->Reset(); }).substr(0, 28));
}
} // namespace
