// Handles, finalisers, where script references may be kept, and the liveness walk.
#include <thread>
#include <vector>

#include "Platform/Oxbind/GC.h"
#include "Platform/Oxbind/Handle.h"
#include "Tests/Platform/Oxbind/OxbindTestSupport.h"

namespace OxbindTests
{
namespace
{
using CollectorTest = OxbindTest;

// Objects are made and inspected in functions of their own, so that no pointer to them is left
// in the test's frame when the collector scans the stack.
__attribute__((noinline)) uint32_t MakeChain(int32_t value, bool weak)
{
    Ref<Tracked> head = New<Tracked>(value);
    head->next = New<Tracked>(value + 1);
    return weak ? oxbind_gchandle_new_weakref(head.GetObject(), false) : oxbind_gchandle_new(head.GetObject(), true);
}

__attribute__((noinline)) void DropSuppressed()
{
    System::GC::SuppressFinalize(New<Tracked>(3));
}

__attribute__((noinline)) uint32_t WeakHandleToTargetOf(uint32_t handle)
{
    return oxbind_gchandle_new_weakref(oxbind_gchandle_get_target(handle), false);
}

__attribute__((noinline)) bool TargetIsNull(uint32_t handle)
{
    return oxbind_gchandle_get_target(handle) == nullptr;
}

__attribute__((noinline)) bool ChainIsIntact(uint32_t handle, int32_t value)
{
    Tracked* head = static_cast<Tracked*>(oxbind_gchandle_get_target(handle));
    return head != nullptr && head->value == value && head->next && head->next->value == value + 1 && !head->next->next;
}
} // namespace

TEST_F(CollectorTest, HandleKeepsObjectAliveAndFreeingItFinalizesOnceAtTheFinalizerPoint)
{
    uint32_t handle = MakeChain(41, false);
    CollectGarbage();
    EXPECT_TRUE(ChainIsIntact(handle, 41));
    EXPECT_EQ(0, Tracked::s_Finalized);

    oxbind_gchandle_free(handle);
    // A conservative collector promises nothing about one round (a word in a register or a live
    // frame may keep either object for a collection more): collect until both are finalised. In
    // every round the finalisers wait for the finaliser point, which reports each object once.
    int reported = 0;
    for (int attempt = 0; attempt < 20 && reported < 2; ++attempt)
    {
        ClearStack();
        oxbind_gc_collect(0);
        EXPECT_EQ(reported, Tracked::s_Finalized) << "finalisers wait for the finaliser point";
        reported += oxbind_gc_invoke_finalizers();
        EXPECT_EQ(reported, Tracked::s_Finalized);
    }
    EXPECT_EQ(2, reported);
    CollectGarbage();
    EXPECT_EQ(2, Tracked::s_Finalized) << "each finaliser runs exactly once";
    EXPECT_FALSE(Tracked::s_FinalizedOffMainThread);
}

TEST_F(CollectorTest, WeakHandleReadsNullOnceTheObjectIsUnreachable)
{
    uint32_t strong = MakeChain(7, false);
    uint32_t weak = WeakHandleToTargetOf(strong);
    CollectGarbage();
    EXPECT_TRUE(ChainIsIntact(weak, 7));
    oxbind_gchandle_free(strong);
    for (int attempt = 0; attempt < 10 && !TargetIsNull(weak); ++attempt)
        CollectGarbage();
    EXPECT_TRUE(TargetIsNull(weak));
    oxbind_gchandle_free(weak);
}

TEST_F(CollectorTest, CollectionOnAWorkerQueuesFinalizersForTheMainThread)
{
    OXBIND_SKIP_UNDER_THREAD_SANITIZER();
    oxbind_gchandle_free(MakeChain(1, false));
    ClearStack();
    // The collector is conservative: a stale stack slot can keep a chain member for a round. Collect
    // on a worker until both are finalised; each round, nothing runs before the finaliser point.
    for (int round = 0; round < 10 && Tracked::s_Finalized < 2; ++round)
    {
        const int before = Tracked::s_Finalized;
        std::thread worker([] {
            oxbind_thread_attach(oxbind_domain_get());
            // A worker may run on the cached stack of an earlier one, marking words and all.
            ClearStack();
            oxbind_gc_collect(0);
            ClearStack();
            oxbind_gc_collect(0);
        });
        worker.join();
        EXPECT_EQ(before, Tracked::s_Finalized);
        oxbind_gc_invoke_finalizers();
        ClearStack();
    }
    EXPECT_EQ(2, Tracked::s_Finalized);
    EXPECT_FALSE(Tracked::s_FinalizedOffMainThread);
}

TEST_F(CollectorTest, SuppressFinalizeKeepsTheFinalizerFromRunning)
{
    DropSuppressed();
    CollectGarbage();
    EXPECT_EQ(0, Tracked::s_Finalized);
}

namespace
{
struct NativeHolder
{
    Handle<Tracked> strong;
    WeakHandle<Tracked> weak;
};

__attribute__((noinline)) NativeHolder* MakeHolder()
{
    Ref<Tracked> t = New<Tracked>(5);
    return new NativeHolder{t, t};
}

__attribute__((noinline)) bool HolderSeesObject(NativeHolder* h)
{
    return h->strong.Get()->value == 5 && h->strong.Get() == h->weak.Get();
}

__attribute__((noinline)) bool WeakIsNull(NativeHolder* h)
{
    return !h->weak.Get();
}
} // namespace

TEST_F(CollectorTest, ScriptHandleTypesHoldObjectsFromNativeMemory)
{
    NativeHolder* holder = MakeHolder();
    CollectGarbage();
    EXPECT_TRUE(HolderSeesObject(holder));
    holder->strong = Handle<Tracked>();
    // A stale word on a stack may keep the object for a collection more (conservative scan).
    for (int attempt = 0; attempt < 10 && !WeakIsNull(holder); ++attempt)
        CollectGarbage();
    EXPECT_TRUE(WeakIsNull(holder));
    delete holder;
}

#if OXBIND_CHECKED_REFS
TEST_F(CollectorTest, ReferenceInUnscannedNativeMemoryStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::vector<Ref<Tracked>> native;
            native.push_back(New<Tracked>());
        },
        "where the collector does not look");
    EXPECT_DEATH(
        {
            thread_local Ref<Tracked> perThread;
            perThread = New<Tracked>();
        },
        "where the collector does not look");
    // A local of a thread that is not attached: a stack the collector does not scan.
    Ref<Tracked> object = New<Tracked>();
    Tracked* raw = object.Get();
    EXPECT_DEATH(
        {
            std::thread t([raw] { Ref<Tracked> local(raw); });
            t.join();
        },
        "where the collector does not look");
}
#endif

TEST_F(CollectorTest, ScriptObjectOutsideTheCollectedHeapStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH({ Tracked onTheStack; }, "constructed at 0x[0-9a-f]+ outside the collected heap");
}

TEST_F(CollectorTest, AllocationOnAThreadThatIsNotAttachedStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::thread t([] { New<Tracked>(); });
            t.join();
        },
        "attached with oxbind_thread_attach");
}

TEST_F(CollectorTest, FinalizerPointOffTheMainThreadStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::thread t([] {
                oxbind_thread_attach(oxbind_domain_get());
                oxbind_gc_invoke_finalizers();
            });
            t.join();
        },
        "other than the main thread");
}

namespace
{
struct Found
{
    std::vector<OxbindObject*> objects;
    int batches = 0;
};

void Collect(OxbindObject** objects, int count, void* userData)
{
    Found* found = static_cast<Found*>(userData);
    found->objects.insert(found->objects.end(), objects, objects + count);
    ++found->batches;
}
} // namespace

TEST_F(CollectorTest, LivenessWalkReportsReachableObjectsOfTheFilterClass)
{
    Ref<Tracked> root = New<Tracked>(1);
    Ref<Square> square = New<Square>();
    square->children = Oxbind::Array<Square>::New(1);
    root->next = New<Tracked>(2);
    root->next->next = New<Tracked>(3);
    Ref<Tracked> unreachable = New<Tracked>(4);

    Found found;
    OxbindLivenessState* state =
        oxbind_quarn_liveness_calculation_begin(Tracked::StaticClass(), 2, &Collect, &found);
    oxbind_quarn_liveness_calculation_from_root(root.GetObject(), state);
    // A walk has reported everything it found when it returns, also a batch that is not full.
    EXPECT_EQ(3u, found.objects.size());
    oxbind_quarn_liveness_calculation_from_root(square.GetObject(), state);
    oxbind_quarn_liveness_calculation_end(state);
    ASSERT_EQ(3u, found.objects.size());
    EXPECT_EQ(2, found.batches);
    for (OxbindObject* o : found.objects)
        EXPECT_NE(unreachable.GetObject(), o);

    Square::s_Last = square;
    Found fromStatics;
    state = oxbind_quarn_liveness_calculation_begin(Shape::StaticClass(), 100, &Collect, &fromStatics);
    oxbind_quarn_liveness_calculation_from_statics(state);
    oxbind_quarn_liveness_calculation_end(state);
    ASSERT_EQ(1u, fromStatics.objects.size());
    EXPECT_EQ(square.GetObject(), fromStatics.objects[0]);
    Square::s_Last = nullptr;
}
} // namespace OxbindTests
