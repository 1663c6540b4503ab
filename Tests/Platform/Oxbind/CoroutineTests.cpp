// Iterator coroutines driven the way the engine drives them: MoveNext and get_Current found
// through the IEnumerator interface and invoked through their records.
#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/IteratorStep.h"
#include "Tests/Platform/Oxbind/OxbindTestSupport.h"

namespace OxbindTests
{
namespace
{
using CoroutineTest = OxbindTest;

struct Stepper
{
    uint32_t enumerator = 0;
    MethodInfo* moveNext = nullptr;
    MethodInfo* current = nullptr;
};

__attribute__((noinline)) Stepper Start(const char* method, int32_t argument)
{
    Ref<Runner> runner = New<Runner>();
    MethodInfo* m = oxbind_class_get_method_from_name(Runner::StaticClass(), method, 1);
    void* params[] = {&argument};
    OxbindException* exception = nullptr;
    OxbindObject* enumerator = oxbind_runtime_invoke(m, runner.GetObject(), params, &exception);
    Stepper s;
    if (enumerator == nullptr || exception != nullptr)
        return s;
    TypeInfo* iface = System::Collections::IEnumerator::StaticClass();
    s.moveNext = oxbind_object_get_virtual_method(enumerator, oxbind_class_get_method_from_name(iface, "MoveNext", 0));
    s.current = oxbind_object_get_virtual_method(enumerator, oxbind_class_get_method_from_name(iface, "get_Current", 0));
    s.enumerator = oxbind_gchandle_new(enumerator, true);
    return s;
}

// One step: the result of MoveNext, or -1 for an exception.
__attribute__((noinline)) int Step(const Stepper& s, OxbindException** exception = nullptr)
{
    OxbindException* e = nullptr;
    OxbindObject* moved = oxbind_runtime_invoke(s.moveNext, oxbind_gchandle_get_target(s.enumerator), nullptr, &e);
    if (exception != nullptr)
        *exception = e;
    return e != nullptr ? -1 : *static_cast<bool*>(oxbind_object_unbox(moved)) ? 1 : 0;
}

int s_Destroyed = 0;

struct Counted
{
    ~Counted() { ++s_Destroyed; }
};

Ref<IEnumerator> Guarded()
{
    Counted c;
    co_yield nullptr;
    co_yield nullptr;
}

__attribute__((noinline)) OxbindObject* Current(const Stepper& s)
{
    OxbindException* e = nullptr;
    return oxbind_runtime_invoke(s.current, oxbind_gchandle_get_target(s.enumerator), nullptr, &e);
}

// The value of a Tracked that Current holds, or -1.
__attribute__((noinline)) int32_t CurrentTrackedValue(const Stepper& s)
{
    OxbindObject* current = Current(s);
    return current != nullptr && oxbind_object_get_class(current) == Tracked::StaticClass()
               ? static_cast<Tracked*>(current)->value
               : -1;
}

// A weak handle of what Current holds, made in a frame of its own so that no pointer to the
// object stays in the caller's.
__attribute__((noinline)) uint32_t WeakHandleOfCurrent(const Stepper& s)
{
    return oxbind_gchandle_new_weakref(Current(s), false);
}
} // namespace

TEST_F(CoroutineTest, EngineStepsAnIteratorThroughItsInterfaceMethods)
{
    Stepper s = Start("Count", 3);
    ASSERT_NE(0u, s.enumerator);
    EXPECT_STREQ("MoveNext", oxbind_method_get_name(s.moveNext));
    EXPECT_EQ(CoroutineIterator::StaticClass(), oxbind_method_get_class(s.moveNext));
    for (int32_t expected = 0; expected < 3; ++expected)
    {
        ASSERT_EQ(1, Step(s));
        OxbindObject* current = Current(s);
        ASSERT_EQ(ClassOf<int32_t>::Get(), oxbind_object_get_class(current));
        EXPECT_EQ(expected, *static_cast<int32_t*>(oxbind_object_unbox(current)));
    }
    EXPECT_EQ(0, Step(s));
    EXPECT_EQ(0, Step(s)) << "a finished iterator stays finished";
    oxbind_gchandle_free(s.enumerator);
}

TEST_F(CoroutineTest, ObjectReferencedOnlyByTheSuspendedFrameSurvivesCollections)
{
    Stepper s = Start("HoldLocal", 77);
    ASSERT_EQ(1, Step(s)); // suspended at `co_yield nullptr`, the local lives in the frame
    EXPECT_EQ(nullptr, Current(s));
    CollectGarbage();
    EXPECT_EQ(0, Tracked::s_Finalized);
    ASSERT_EQ(1, Step(s));
    EXPECT_EQ(77, CurrentTrackedValue(s));
    const uint32_t local = WeakHandleOfCurrent(s);
    EXPECT_EQ(0, Step(s));
    oxbind_gchandle_free(s.enumerator);
    CollectGarbage();
    // The local itself, not a count of finalisers: objects of earlier tests that a stale word kept
    // until now would be counted too.
    EXPECT_EQ(nullptr, oxbind_gchandle_get_target(local)) << "the frame is collected with its enumerator";
    oxbind_gchandle_free(local);
}

TEST_F(CoroutineTest, ExceptionInTheBodyComesOutOfMoveNext)
{
    Stepper s = Start("Fail", 1);
    ASSERT_EQ(1, Step(s));
    OxbindException* exception = nullptr;
    EXPECT_EQ(-1, Step(s, &exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(System::InvalidOperationException::StaticClass(), oxbind_object_get_class(exception));
    EXPECT_EQ(0, Step(s)) << "the iterator ended";
}

TEST_F(CoroutineTest, IteratorsInScriptCode)
{
    Ref<Runner> runner = New<Runner>();
    Ref<IEnumerator> counting = runner->Count(2);
    EXPECT_EQ(0, runner->steps) << "nothing runs before the first MoveNext";
    int32_t sum = 0;
    while (counting->MoveNext())
        sum += Unbox<int32_t>(counting->get_Current());
    EXPECT_EQ(1, sum);
    EXPECT_EQ(2, runner->steps);
    EXPECT_EQ(System::NotSupportedException::StaticClass(), ThrownClass([&] { counting->Reset(); }));

    s_Destroyed = 0;
    Ref<IEnumerator> g = Guarded();
    ASSERT_TRUE(g->MoveNext());
    As<IDisposable>(g)->Dispose();
    EXPECT_EQ(1, s_Destroyed) << "Dispose ends the iterator and runs its locals' destructors";
    EXPECT_FALSE(g->MoveNext());
}

namespace
{
// Every outcome of a step: yields of null around a yielded value, then a throw or the end.
Ref<IEnumerator> Mixed(bool fail)
{
    co_yield nullptr;
    co_yield 7;
    co_yield nullptr;
    co_yield nullptr;
    if (fail)
        ThrowNew<InvalidOperationException>("stopped");
}

// One step the engine's way (the inline common step, then the rest of MoveNext).
struct EngineStep
{
    explicit EngineStep(OxbindObject* iterator)
    {
        if (oxbind_iterator_move_next_to_null(iterator))
            return;
        OxbindException* exception = nullptr;
        moved = oxbind_iterator_finish_move_next(iterator, &current, &exception);
        if (exception != nullptr)
            thrown = oxbind_object_get_class(exception);
    }
    bool moved = true;
    OxbindObject* current = nullptr;
    TypeInfo* thrown = nullptr;
};
} // namespace

TEST_F(CoroutineTest, TheEngineStepAnswersAsMoveNext)
{
    for (bool fail : {false, true})
    {
        Ref<IEnumerator> reference = Mixed(fail);
        Ref<IEnumerator> stepped = Mixed(fail);
        OxbindObject* iterator = reinterpret_cast<OxbindObject*>(stepped.GetObject());
        ASSERT_TRUE(oxbind_object_is_iterator(iterator));
        // Past the end too: an ended iterator answers false again.
        for (int step = 0; step < 7; ++step)
        {
            SCOPED_TRACE(testing::Message() << "step " << step << (fail ? ", failing" : ""));
            bool moved = false;
            TypeInfo* thrown = ThrownClass([&] { moved = reference->MoveNext(); });
            const EngineStep got(iterator);
            EXPECT_EQ(moved, got.moved);
            EXPECT_EQ(thrown, got.thrown);
            // Current of both (a boxed value is a new object each time: compare the values).
            Ref<System::Object> current = reference->get_Current();
            ASSERT_EQ(current == nullptr, got.current == nullptr);
            EXPECT_EQ(got.current, reinterpret_cast<OxbindObject*>(stepped->get_Current().GetObject()));
            if (got.current != nullptr)
            {
                EXPECT_EQ(Unbox<int32_t>(current), *static_cast<int32_t*>(oxbind_object_unbox(got.current)));
            }
        }
    }
}
} // namespace OxbindTests
