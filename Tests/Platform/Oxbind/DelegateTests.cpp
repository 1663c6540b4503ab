// Delegates: invocation lists combined and removed in order, CreateDelegate refusing what does not
// fit, open instance delegates, equality, results and exceptions.
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/Reflection.h"
#include "Tests/Platform/Oxbind/OxbindTestSupport.h"

namespace OxbindTests
{
namespace
{
using ::testing::ElementsAre;
using DelegateTest = OxbindTest;

// Tests delegates by what they call: the listener methods append a line to this shared log, and a
// test clears it, invokes a delegate and compares the lines, so the order of calls is checked
// along with the calls themselves. Delegates are built by NewDelegate from a C++ function pointer,
// or by CreateDelegate from a method found through reflection, which relies on the names and
// signatures registered in the Bind functions. The log outlives a test, so one that reads it has
// to clear it first.
std::vector<std::string> g_Calls;

class Listener : public System::Object
{
    OXBIND_CLASS(Listener, System::Object)
public:
    explicit Listener(const char* name) : m_Name(String::New(name)) {}
    // Logs tenths cut to an int, so that small fractions stay readable: 0.5f gives "x 5" and 0.2f
    // gives "x 2".
    void OnValue(float v) { g_Calls.push_back(m_Name->ToUTF8() + " " + std::to_string(int(v * 10))); }
    void OnOther(float) { g_Calls.push_back(m_Name->ToUTF8() + " other"); }
    virtual void OnVirtual(float) { g_Calls.push_back(m_Name->ToUTF8() + " base"); }
    // Logs nothing, since it serves only the refusals: its parameter does not fit FloatHandler and
    // its void result does not fit IntFunc.
    void OnInt(int32_t) {}
    void Throw(float) { ThrowNew<InvalidOperationException>(String::New("listener failed")); }
    int32_t Twice(int32_t v) { return 2 * v; }
    int32_t Thrice(int32_t v) { return 3 * v; }
    // Must stay out of Bind, because the equality test needs a function without a registration.
    // The value is logged whole here, not in tenths.
    void Unregistered(float v) { g_Calls.push_back(m_Name->ToUTF8() + " unregistered " + std::to_string(int(v))); }
    static void OnStatic(float) { g_Calls.push_back("static"); }

private:
    Ref<String> m_Name;
};

// The override logs no name, so "loud" in the log proves that it ran and not the base method.
class LoudListener : public Listener
{
    OXBIND_CLASS(LoudListener, Listener)
public:
    void OnVirtual(float) override { g_Calls.push_back("loud"); }
};

// delegate void FloatHandler(float value);
class FloatHandler final : public System::MulticastDelegate
{
    OXBIND_CLASS(FloatHandler, System::MulticastDelegate)
public:
    void Invoke(float value) { InvokeTyped<void>(value); }
};

// delegate void ListenerHandler(Listener listener, float value);
class ListenerHandler final : public System::MulticastDelegate
{
    OXBIND_CLASS(ListenerHandler, System::MulticastDelegate)
public:
    // For a delegate opened over an instance method, the listener argument becomes the receiver
    // and only the value reaches the method.
    void Invoke(Ref<Listener> listener, float value) { InvokeTyped<void>(listener, value); }
};

// delegate int IntFunc(int value);
class IntFunc final : public System::MulticastDelegate
{
    OXBIND_CLASS(IntFunc, System::MulticastDelegate)
public:
    int32_t Invoke(int32_t value) { return InvokeTyped<int32_t>(value); }
};

// Looks a method up by name alone, with no parameter types, so a name used here should not be
// overloaded. Both Instance and Static are asked for because the tests fetch OnStatic as well as
// instance methods.
Ref<System::Reflection::MethodInfo> MethodOf(TypeInfo* klass, const char* name)
{
    using System::Reflection::BindingFlags;
    Ref<System::Type> type = Ref<System::Type>::FromObject(oxbind_type_get_object(oxbind_class_get_type(klass)));
    return type->GetMethod(String::New(name),
                           BindingFlags::Instance | BindingFlags::Static | BindingFlags::Public | BindingFlags::NonPublic,
                           nullptr, nullptr, nullptr);
}

Ref<System::Type> TypeOfClass(TypeInfo* klass)
{
    return Ref<System::Type>::FromObject(oxbind_type_get_object(oxbind_class_get_type(klass)));
}
} // namespace

OXBIND_DEFINE_CLASS(OxbindTests, Listener)
void Listener::Bind(ClassBuilder<Listener>& c)
{
    c.Field("m_Name", &Listener::m_Name, Access::Private);
    c.Method("OnValue", &Listener::OnValue);
    c.Method("OnOther", &Listener::OnOther);
    c.Virtual("OnVirtual", &Listener::OnVirtual);
    c.Method("OnInt", &Listener::OnInt);
    c.Method("Throw", &Listener::Throw);
    c.Method("Twice", &Listener::Twice);
    c.Method("Thrice", &Listener::Thrice);
    c.Method("OnStatic", &Listener::OnStatic);
}

OXBIND_DEFINE_CLASS(OxbindTests, LoudListener)
void LoudListener::Bind(ClassBuilder<LoudListener>& c)
{
    c.Override("OnVirtual", &LoudListener::OnVirtual);
}

OXBIND_DEFINE_CLASS(OxbindTests, FloatHandler)
void FloatHandler::Bind(ClassBuilder<FloatHandler>& c)
{
    c.Sealed();
    // The result type comes first, then the parameter types. They repeat the signature of Invoke
    // and have to change together with it.
    c.DelegateInvoke<void, float>();
}

OXBIND_DEFINE_CLASS(OxbindTests, ListenerHandler)
void ListenerHandler::Bind(ClassBuilder<ListenerHandler>& c)
{
    c.Sealed();
    c.DelegateInvoke<void, Ref<Listener>, float>();
}

OXBIND_DEFINE_CLASS(OxbindTests, IntFunc)
void IntFunc::Bind(ClassBuilder<IntFunc>& c)
{
    c.Sealed();
    c.DelegateInvoke<int32_t, int32_t>();
}

TEST_F(DelegateTest, CombineAndRemoveKeepTheOrderAndTakeTheLastOccurrence)
{
    Ref<Listener> x = New<Listener>("x");
    Ref<FloatHandler> a = NewDelegate<FloatHandler>(x, &Listener::OnValue);
    Ref<FloatHandler> b = NewDelegate<FloatHandler>(x, &Listener::OnOther);
    Ref<FloatHandler> s = NewDelegate<FloatHandler>(&Listener::OnStatic);
    using D = System::Delegate;
    // The same delegate stands at both ends, which lets the removals below show which occurrence
    // goes.
    Ref<FloatHandler> aba = D::Combine<FloatHandler>(D::Combine<FloatHandler>(a, b), a);

    // Removal looks for the second list as an unbroken run. Taking b + a from a + b + a drops the
    // last two entries and leaves "x 5"; a + a never occurs side by side, so all three calls
    // remain.
    struct Case
    {
        const char* what;
        Ref<FloatHandler> handler;
        std::vector<std::string> calls;
    } cases[] = {
        {"a + b + a", aba, {"x 5", "x other", "x 5"}},
        {"null + a", D::Combine<FloatHandler>(nullptr, a), {"x 5"}},
        {"(a + b + a) - a removes the last a", D::Remove<FloatHandler>(aba, a), {"x 5", "x other"}},
        {"(a + b + a) - (b + a)", D::Remove<FloatHandler>(aba, D::Combine<FloatHandler>(b, a)), {"x 5"}},
        {"(a + b + a) - (a + a) is not a run", D::Remove<FloatHandler>(aba, D::Combine<FloatHandler>(a, a)), {"x 5", "x other", "x 5"}},
        {"a + static", D::Combine<FloatHandler>(a, s), {"x 5", "static"}},
    };
    for (const Case& c : cases)
    {
        g_Calls.clear();
        c.handler->Invoke(0.5f);
        EXPECT_EQ(g_Calls, c.calls) << c.what;
    }
    // The delegate over "y" has the same method as a but another target, which is enough for it
    // not to match.
    EXPECT_EQ(D::Remove<FloatHandler>(aba, NewDelegate<FloatHandler>(New<Listener>("y"), &Listener::OnValue)), aba)
        << "removing what does not occur gives the source itself";
    // The first removal leaves a + b, the second leaves b, and the third empties the list, which
    // is given as null and not as a delegate without calls.
    EXPECT_EQ(D::Remove<FloatHandler>(D::Remove<FloatHandler>(D::Remove<FloatHandler>(aba, a), a), b), nullptr);
    EXPECT_EQ(aba->get_Method()->get_Name()->ToUTF8(), "OnValue") << "a list's method is its last delegate's";
    EXPECT_EQ(aba->GetInvocationList()->get_Length(), 3);
    // The operands are cast to the base type to reach the Combine that accepts mixed delegate
    // classes; the mismatch then shows up at run time as an exception.
    EXPECT_EQ(ThrownClass([&] { D::Combine(Ref<System::Delegate>(a), Ref<System::Delegate>(NewDelegate<IntFunc>(x, &Listener::Twice))); }),
              ArgumentException::StaticClass());
}

TEST_F(DelegateTest, CreateDelegateRefusesAMethodThatDoesNotFit)
{
    Ref<Listener> x = New<Listener>("x");
    TypeInfo* listener = Listener::StaticClass();
    struct Case
    {
        const char* what;
        TypeInfo* delegateClass;
        // Typed as the root object class so that a row can also offer a target that is not a
        // Listener.
        Ref<System::Object> target;
        const char* method;
    } refused[] = {
        {"a float handler over an int method", FloatHandler::StaticClass(), x, "OnInt"},
        {"a float handler over a method with a result", FloatHandler::StaticClass(), x, "Twice"},
        {"a result of another type", IntFunc::StaticClass(), x, "OnInt"},
        {"a static method with a target", FloatHandler::StaticClass(), x, "OnStatic"},
        {"an open delegate with a target", ListenerHandler::StaticClass(), x, "OnValue"},
        {"a target of another class", FloatHandler::StaticClass(), New<Tracked>(), "OnValue"},
    };
    // A row that is wrongly accepted records a failure without leaving the loop, so the remaining
    // rows are still tried.
    for (const Case& c : refused)
    {
        try
        {
            System::Delegate::CreateDelegate(TypeOfClass(c.delegateClass), c.target, MethodOf(listener, c.method));
            ADD_FAILURE() << c.what << " was accepted";
        }
        catch (const ScriptException& e)
        {
            // The described text holds the class name and the message, so this one comparison
            // checks both.
            EXPECT_EQ(e.Describe(), "System.ArgumentException: Cannot bind to the target method because its signature or "
                                    "security transparency is not compatible with that of the delegate type.")
                << c.what;
        }
    }
    EXPECT_EQ(ThrownClass([&] { System::Delegate::CreateDelegate(TypeOfClass(Tracked::StaticClass()), x, MethodOf(listener, "OnValue")); }),
              ArgumentException::StaticClass())
        << "not a delegate type";

    g_Calls.clear();
    // The counterpart of the refusals: OnValue with a Listener target is accepted once the
    // delegate type matches. CreateDelegate returns the base type, hence the cast before the typed
    // Invoke.
    Ref<System::Delegate> closed = System::Delegate::CreateDelegate(TypeOfClass(FloatHandler::StaticClass()), x, MethodOf(listener, "OnValue"));
    Cast<FloatHandler>(closed)->Invoke(0.2f);
    EXPECT_EQ(closed->get_Target(), Ref<System::Object>(x));
    EXPECT_THAT(g_Calls, ElementsAre("x 2"));
}

TEST_F(DelegateTest, AnOpenInstanceDelegateTakesItsTargetFromTheFirstArgumentAndDispatchesVirtually)
{
    // A null target with an instance method is what makes the delegate open.
    Ref<System::Delegate> open =
        System::Delegate::CreateDelegate(TypeOfClass(ListenerHandler::StaticClass()), nullptr, MethodOf(Listener::StaticClass(), "OnVirtual"));
    Ref<ListenerHandler> handler = Cast<ListenerHandler>(open);
    g_Calls.clear();
    // The method was looked up on Listener, yet the second call logs "loud": the override is
    // chosen from the receiver at each call.
    handler->Invoke(New<Listener>("p"), 1.0f);
    handler->Invoke(New<LoudListener>("q"), 1.0f);
    EXPECT_THAT(g_Calls, ElementsAre("p base", "loud"));
    // The receivers were passed as arguments, and none of them is kept as the target.
    EXPECT_EQ(handler->get_Target(), nullptr);
    EXPECT_EQ(ThrownClass([&] { handler->Invoke(nullptr, 1.0f); }), NullReferenceException::StaticClass());
}

TEST_F(DelegateTest, EqualityResultsExceptionsAndUnregisteredFunctions)
{
    Ref<Listener> x = New<Listener>("x");
    Ref<FloatHandler> a1 = NewDelegate<FloatHandler>(x, &Listener::OnValue);
    Ref<FloatHandler> a2 = NewDelegate<FloatHandler>(x, &Listener::OnValue);
    EXPECT_TRUE(a1->Equals(Ref<System::Object>(a2)));
    EXPECT_EQ(a1->GetHashCode(), a2->GetHashCode());
    // Targets are compared by identity: a second listener with the same name "x" makes a different
    // delegate.
    EXPECT_FALSE(a1->Equals(Ref<System::Object>(NewDelegate<FloatHandler>(New<Listener>("x"), &Listener::OnValue))));
    EXPECT_EQ(a1->get_Method(), MethodOf(Listener::StaticClass(), "OnValue")) << "one method object per record";

    Ref<IntFunc> twice = NewDelegate<IntFunc>(x, &Listener::Twice);
    EXPECT_EQ(twice->Invoke(4), 8);
    // Both functions get the argument 4 itself, not the previous result: Twice gives 8, then
    // Thrice gives 12, and 12 is returned.
    EXPECT_EQ(System::Delegate::Combine<IntFunc>(twice, NewDelegate<IntFunc>(x, &Listener::Thrice))->Invoke(4), 12)
        << "a list gives its last result";

    g_Calls.clear();
    // The throwing method comes first, so a1 would leave "x 10" in the log if the list went on
    // after the exception.
    Ref<FloatHandler> failing = System::Delegate::Combine<FloatHandler>(NewDelegate<FloatHandler>(x, &Listener::Throw), a1);
    EXPECT_EQ(ThrownClass([&] { failing->Invoke(1.0f); }), InvalidOperationException::StaticClass());
    EXPECT_TRUE(g_Calls.empty()) << "an exception leaves the rest of the list uncalled";

    // A function its class does not register still has one record, so such delegates compare equal.
    Ref<FloatHandler> u1 = NewDelegate<FloatHandler>(x, &Listener::Unregistered);
    Ref<FloatHandler> u2 = NewDelegate<FloatHandler>(x, &Listener::Unregistered);
    EXPECT_TRUE(u1->Equals(Ref<System::Object>(u2)));
    // u2 is another object than the combined u1, but it equals it, so the removal finds it and a1
    // is left.
    EXPECT_EQ(System::Delegate::Remove<FloatHandler>(System::Delegate::Combine<FloatHandler>(a1, u1), u2), a1);
    // The log is still empty here because the failing list never got to a1, so a single entry is
    // expected.
    u1->Invoke(3.0f);
    EXPECT_THAT(g_Calls, ElementsAre("x unregistered 3"));
}

TEST_F(DelegateTest, InvokingWithoutAResultAllocatesNothing)
{
    Ref<Listener> x = New<Listener>("x");
    Ref<FloatHandler> list = System::Delegate::Combine<FloatHandler>(NewDelegate<FloatHandler>(x, &Listener::OnOther),
                                                                     NewDelegate<FloatHandler>(&Listener::OnStatic));
    // One call before the counter is read keeps any first-call setup out of the measurement.
    list->Invoke(1.0f);
    int64_t before = oxbind_gc_get_total_allocated_bytes();
    for (int i = 0; i < 100; ++i)
        list->Invoke(1.0f);
    // The counts must be equal, so one collected allocation in any of the 100 rounds fails the
    // test. The logged lines are std::string values, which live outside the collected heap.
    EXPECT_EQ(oxbind_gc_get_total_allocated_bytes(), before);
}
} // namespace OxbindTests
