// The UI library's indexed set and object pool.
#include <string>

#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine.UI/UI/Collections/IndexedSet.h"
#include "Scripts/QuarnEngine.UI/UI/ListPool.h"
#include "Scripts/QuarnEngine.UI/UI/ObjectPool.h"
#include "Tests/Scripts/QuarnEngine.UI/UIScriptTestSupport.h"

namespace UIScriptTests
{
namespace
{
using Oxbind::New;
using Oxbind::Ref;
using QuarnEngine::UI::ObjectPool;
using QuarnEngine::UI::Collections::IndexedSet;
using IntList = System::Collections::Generic::List<int32_t>;
using Ints = IndexedSet<int32_t>;

using IndexedSetTest = UIScriptTest;
using ObjectPoolTest = UIScriptTest;

// The items in index order, each checked against its own mapping.
std::string Items(Ref<Ints> set)
{
    std::string text;
    for (int32_t i = 0; i < set->get_Count(); ++i)
    {
        const int32_t item = set->get_Item(i);
        // The reverse lookup has to give back the same position, so an index left stale by a
        // removal, a sort or a replacement fails here even when the order in the text is right.
        EXPECT_EQ(i, set->IndexOf(item)) << "item " << item;
        text += std::to_string(item) + " ";
    }
    return text;
}

// Feeds the items through Add one at a time, so a repeated value in the list meets the set's own
// duplicate handling.
Ref<Ints> SetOf(std::initializer_list<int32_t> items)
{
    Ref<Ints> set = New<Ints>();
    for (int32_t item : items)
        set->Add(item);
    return set;
}

TEST_F(IndexedSetTest, RemovalMovesTheLastItemIntoTheGap)
{
    // The second 20 is dropped and the first keeps index 1, which leaves three items.
    Ref<Ints> set = SetOf({10, 20, 30, 20});
    EXPECT_EQ("10 20 30 ", Items(set));

    // Index 0 falls free and 30, the last item, fills it while 20 stays at index 1. The result is
    // therefore "30 20" and not the shifted "20 30".
    EXPECT_TRUE(set->Remove(10));
    EXPECT_EQ("30 20 ", Items(set));
    EXPECT_FALSE(set->Contains(10));
    EXPECT_EQ(-1, set->IndexOf(10));
    // Removing an absent item reports false and does not throw.
    EXPECT_FALSE(set->Remove(10));

    // Index 1 is now the last slot, so no item has to move.
    set->RemoveAt(1);
    EXPECT_EQ("30 ", Items(set));
    set->Clear();
    EXPECT_EQ(0, set->get_Count());
    EXPECT_FALSE(set->Contains(30));
}

TEST_F(IndexedSetTest, RemoveAllTestsTheItemMovedIntoTheFreedSlot)
{
    Ref<Ints> set = SetOf({1, 2, 3, 4, 6});
    // At index 1 the 2 goes and 6 moves in, giving 1 6 3 4. The same index is tested again: 6 goes
    // and 4 moves in, then 4 goes and 3 moves in, leaving 1 3. Stepping on after each removal
    // would skip the 6.
    set->RemoveAll([](int32_t item) { return item % 2 == 0; });
    EXPECT_EQ("1 3 ", Items(set));
}

TEST_F(IndexedSetTest, SortAndIndexerKeepEveryMapping)
{
    Ref<Ints> set = SetOf({3, 1, 2});
    // The comparison's sign gives the order; the difference cannot overflow with values this
    // small.
    set->Sort([](int32_t a, int32_t b) { return a - b; });
    EXPECT_EQ("1 2 3 ", Items(set));

    // Replacing an item must also drop the old item's mapping, or Contains(1) would still be true.
    set->set_Item(0, 9);
    EXPECT_EQ("9 2 3 ", Items(set));
    EXPECT_FALSE(set->Contains(1));
}

TEST_F(IndexedSetTest, InsertAndEnumerationFail)
{
    Ref<Ints> set = SetOf({1});
    try
    {
        set->Insert(0, 2);
        // Reached only if the call returns, so a silent success fails the test as well.
        FAIL() << "Insert returned";
    }
    catch (const Oxbind::ScriptException& e)
    {
        EXPECT_EQ("System.NotSupportedException: Random Insertion is semantically invalid, since this structure does not guarantee ordering.",
                  e.Describe());
    }
    try
    {
        set->GetEnumerator();
        FAIL() << "GetEnumerator returned";
    }
    catch (const Oxbind::ScriptException& e)
    {
        EXPECT_EQ(System::NotImplementedException::StaticClass(), e.Object()->GetClass());
    }
    // The refused Insert left no trace: 2 was not added and 1 keeps its index.
    EXPECT_EQ("1 ", Items(set));
}

TEST_F(ObjectPoolTest, CountsCreatedItemsAndHandsBackReleasedOnes)
{
    // The pool has to work with both constructor arguments null.
    Ref<ObjectPool<IntList>> pool = New<ObjectPool<IntList>>(nullptr, nullptr);
    Ref<IntList> a = pool->Get();
    Ref<IntList> b = pool->Get();
    EXPECT_NE(a, b);
    EXPECT_EQ(2, pool->get_countAll());
    EXPECT_EQ(2, pool->get_countActive());

    pool->Release(a);
    EXPECT_EQ(1, pool->get_countInactive());
    // The free item is handed out before a new one is made, so the total stays at 2.
    EXPECT_EQ(a, pool->Get());
    EXPECT_EQ(2, pool->get_countAll());
    EXPECT_TRUE(Logged().empty());
}

// Releasing an item that is already free, on top of the stack or below it, logs the error and
// leaves the stack as it was: two later Get calls never share an item.
TEST_F(ObjectPoolTest, ReleasingAFreeItemAgainIsRefused)
{
    for (bool onTop : {true, false})
    {
        SCOPED_TRACE(onTop ? "on top" : "below the top");
        // The log outlives one pass of the loop; without this the second pass would count the
        // first one's error too.
        Logged().clear();
        Ref<ObjectPool<IntList>> pool = New<ObjectPool<IntList>>(nullptr, nullptr);
        Ref<IntList> a = pool->Get();
        Ref<IntList> b = pool->Get();
        pool->Release(a);
        // Releasing b puts it above a on the stack, so a check of the top item alone would miss
        // that a is already free.
        if (!onTop)
            pool->Release(b);
        pool->Release(a);

        ASSERT_EQ(1u, Logged().size());
        EXPECT_EQ(2, Logged()[0].level);
        EXPECT_EQ("Internal error. Trying to destroy object that is already released to pool.", Logged()[0].text);
        EXPECT_EQ(onTop ? 1 : 2, pool->get_countInactive());
        Ref<IntList> first = pool->Get();
        Ref<IntList> second = pool->Get();
        EXPECT_NE(first, second);
        // On top: b is still out and only a is free, so the second Get creates a third item. Below
        // the top: a and b are both free and serve the two calls.
        EXPECT_EQ(onTop ? 3 : 2, pool->get_countAll());
    }
}
// The shared list pools hand a list back cleared, and the same list again.
TEST_F(ObjectPoolTest, SharedListPoolsClearReleasedLists)
{
    using QuarnEngine::UI::CanvasListPool;
    using QuarnEngine::UI::ComponentListPool;
    Ref<CanvasListPool::Items> canvases = CanvasListPool::Get();
    // A null entry is enough to give the list a count that the release must bring back to 0.
    canvases->Add(nullptr);
    CanvasListPool::Release(canvases);
    EXPECT_EQ(0, canvases->get_Count());
    EXPECT_EQ(canvases, CanvasListPool::Get());

    Ref<ComponentListPool::Items> components = ComponentListPool::Get();
    components->Add(nullptr);
    components->Add(nullptr);
    ComponentListPool::Release(components);
    EXPECT_EQ(0, components->get_Count());
    EXPECT_EQ(components, ComponentListPool::Get());
    EXPECT_TRUE(Logged().empty());
}
} // namespace
} // namespace UIScriptTests
