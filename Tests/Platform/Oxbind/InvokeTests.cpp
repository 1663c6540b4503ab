// Invocation through method records, exceptions at the invoke boundary, constructors, and the
// internal-call table.
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Tests/Platform/Oxbind/OxbindTestSupport.h"

namespace OxbindTests
{
namespace
{
using InvokeTest = OxbindTest;

// Invokes methods through their records and checks the results, how arguments are passed, and
// where an exception ends up: in the caller's slot, in a C++ catch or in the unhandled exception
// handler. Several tests register CheckInternal as the internal call behind Checker::Check and use
// a negative argument to make it raise. Others cover object creation, lookup of internal calls,
// exception texts, and calls for effect, which are compared with the full invoke on Counter. This
// flag, the reset count and the internal-call table are shared state that outlives a test, so a
// test sets what it depends on.
bool g_GuardRan = false;

// Its destructor leaves a trace that outlives the frame, which shows whether the stack was really
// unwound.
struct Guard
{
    ~Guard() { g_GuardRan = true; }
};

// Returns a non-negative value unchanged and raises ArgumentException for a negative one. The
// guard is alive when the exception is raised, so the flag is set on that path only if destructors
// run on the way out.
int32_t CheckInternal(int32_t value)
{
    Guard guard;
    if (value < 0)
        oxbind_raise_exception(oxbind_exception_from_name_msg(oxbind_get_corlib(), "System", "ArgumentException",
                                                              "value must not be negative"));
    return value;
}

// The exception must not be null, so callers assert that first.
std::string MessageOf(OxbindException* e)
{
    return e->get_Message()->ToUTF8();
}

// Methods called for their effect: virtual, with a result, throwing, static.
class Counter : public System::Object
{
    OXBIND_CLASS(Counter, System::Object)
public:
    // Adds 1 where the override adds 10, so the count after one call tells which of the two ran.
    virtual void Tick() { ticks += 1; }
    int32_t Next() { return ticks += 1; }
    void Fail() { ThrowNew<InvalidOperationException>(String::New("no")); }
    static void Reset() { s_Resets += 1; }
    int32_t ticks = 0;
    // Static, so it carries over from one counter to the next and has to be zeroed before a call
    // is measured.
    static int32_t s_Resets;
};
int32_t Counter::s_Resets = 0;

class FastCounter : public Counter
{
    OXBIND_CLASS(FastCounter, Counter)
public:
    void Tick() override { ticks += 10; }
};
} // namespace

OXBIND_DEFINE_CLASS(OxbindTests, Counter)
void Counter::Bind(ClassBuilder<Counter>& c)
{
    c.Virtual("Tick", &Counter::Tick);
    c.Method("Next", &Counter::Next);
    c.Method("Fail", &Counter::Fail);
    c.Method("Reset", &Counter::Reset);
    c.Field("ticks", &Counter::ticks);
}

OXBIND_DEFINE_CLASS(OxbindTests, FastCounter)
void FastCounter::Bind(ClassBuilder<FastCounter>& c)
{
    c.Override("Tick", &FastCounter::Tick);
}

TEST_F(InvokeTest, ExceptionRaisedByAnInternalCallComesBackThroughTheSlotAfterUnwinding)
{
    // Registered without an argument list, the short form that a lookup falls back to when the
    // full name is not in the table.
    oxbind_add_internal_call("OxbindTests.Checker::CheckInternal", reinterpret_cast<const void*>(&CheckInternal));
    MethodInfo* check = FindMethod(Checker::StaticClass(), "Check", 1);
    ASSERT_NE(nullptr, check);

    int32_t argument = -1;
    // The array holds the address of the argument, so assigning 5 to it later changes what the
    // second call passes without rebuilding the array.
    void* params[] = {&argument};
    OxbindException* exception = nullptr;
    g_GuardRan = false;
    EXPECT_EQ(nullptr, oxbind_runtime_invoke(check, nullptr, params, &exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(System::ArgumentException::StaticClass(), oxbind_object_get_class(exception));
    EXPECT_EQ("value must not be negative", MessageOf(exception));
    // The flag was cleared just before the call, so it shows that the guard was destroyed before
    // the exception reached the slot.
    EXPECT_TRUE(g_GuardRan);

    // The slot is left holding the first exception on purpose, so that the null check below proves
    // the invoke itself clears it.
    argument = 5;
    OxbindObject* result = oxbind_runtime_invoke(check, nullptr, params, &exception);
    EXPECT_EQ(nullptr, exception) << "a successful call clears the slot";
    ASSERT_NE(nullptr, result);
    // CheckInternal hands back 5; the other 1 is added by Check.
    EXPECT_EQ(6, *static_cast<int32_t*>(oxbind_object_unbox(result)));
}

TEST_F(InvokeTest, ScriptCodeCatchesAScriptExceptionByClass)
{
    oxbind_add_internal_call("OxbindTests.Checker::CheckInternal", reinterpret_cast<const void*>(&CheckInternal));
    // Stays empty if nothing is thrown or the exception has another class, and the final
    // comparison then fails.
    std::string caught;
    try
    {
        Checker::Check(-3);
    }
    catch (const ScriptException& e)
    {
        if (Ref<ArgumentException> argument = e.As<ArgumentException>())
            caught = argument->get_Message()->ToUTF8();
    }
    EXPECT_EQ("value must not be negative", caught);
}

TEST_F(InvokeTest, ArgumentsOfEveryKindReachTheMethod)
{
    Ref<Square> square = New<Square>();
    Ref<Square> other = New<Square>();
    other->size = 10.0f;
    MethodInfo* combine = FindMethod(Square::StaticClass(), "Combine", 6);
    ASSERT_NE(nullptr, combine);

    int32_t a = 2;
    float b = 0.5f;
    int32_t negate = 1; // booleans travel in 32-bit slots
    OxbindString* label = oxbind_string_new("abc");
    Point moved{1.0f, 2.0f};
    // Values and structs are passed by address, while the string and the other square are passed
    // as the object pointers themselves.
    void* params[] = {&a, &b, &negate, label, &moved, other.GetObject()};
    OxbindException* exception = nullptr;
    OxbindObject* result = oxbind_runtime_invoke(combine, square.GetObject(), params, &exception);
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(Oxbind::ClassOf<float>::Get(), oxbind_object_get_class(result));
    EXPECT_EQ(-15.5f, *static_cast<float*>(oxbind_object_unbox(result)));
    // The field started at 1, so the 2 was written by the method through the pointer in the array.
    EXPECT_EQ(2.0f, moved.x) << "a by-reference parameter writes the caller's storage";

    square->origin = {3.0f, 4.0f};
    // A struct result comes back boxed, so it has to be unboxed before its fields can be read.
    result = oxbind_runtime_invoke(FindMethod(Square::StaticClass(), "Where", 0), square.GetObject(), nullptr, &exception);
    ASSERT_EQ(Point::StaticClass(), oxbind_object_get_class(result));
    EXPECT_EQ(4.0f, static_cast<Point*>(oxbind_object_unbox(result))->y);
}

TEST_F(InvokeTest, StaticMethodsConvertedArgumentsAndNullReceivers)
{
    MethodInfo* twice = FindMethod(Square::StaticClass(), "Twice", 1);
    OxbindException* exception = nullptr;
    int32_t seven = 7;
    OxbindObject* boxed = oxbind_value_box(Oxbind::ClassOf<int32_t>::Get(), &seven);
    // This variant takes boxed objects and their count instead of raw addresses; the boxed 7 comes
    // back as 14.
    OxbindObject* result = oxbind_runtime_invoke_convert_args(twice, nullptr, &boxed, 1, &exception);
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(14, *static_cast<int32_t*>(oxbind_object_unbox(result)));

    // Passing no argument to a method with one parameter is reported through the slot, with a null
    // result.
    EXPECT_EQ(nullptr, oxbind_runtime_invoke_convert_args(twice, nullptr, nullptr, 0, &exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(System::ArgumentException::StaticClass(), oxbind_object_get_class(exception));

    MethodInfo* area = FindMethod(Shape::StaticClass(), "Area", 0);
    // The slot still holds the ArgumentException from above, so checking for the other class shows
    // that this call replaced it.
    EXPECT_EQ(nullptr, oxbind_runtime_invoke(area, nullptr, nullptr, &exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(System::NullReferenceException::StaticClass(), oxbind_object_get_class(exception));
}

TEST_F(InvokeTest, AValueTypesMethodWorksOnTheBoxedValue)
{
    Point point;
    point.x = 2;
    point.y = 5;
    OxbindObject* boxed = oxbind_value_box(Point::StaticClass(), &point);
    OxbindException* exception = nullptr;
    float half = 0.5f;
    void* params[] = {&half};
    // The box is the receiver, and the method changes the value inside it: (2, 5) scaled by 0.5
    // becomes (1, 2.5), hence the sum 3.5 and the x of 1 read from the same box below.
    oxbind_runtime_invoke(FindMethod(Point::StaticClass(), "Scale", 1), boxed, params, &exception);
    ASSERT_EQ(nullptr, exception);
    OxbindObject* sum = oxbind_runtime_invoke(FindMethod(Point::StaticClass(), "Sum", 0), boxed, nullptr, &exception);
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(3.5f, *static_cast<float*>(oxbind_object_unbox(sum)));
    EXPECT_EQ(1.0f, static_cast<Point*>(oxbind_object_unbox(boxed))->x);
}

TEST_F(InvokeTest, ObjectNewLeavesConstructorBodiesToObjectInit)
{
    OxbindObject* object = oxbind_object_new(Square::StaticClass());
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(Square::StaticClass(), oxbind_object_get_class(object));
    Square* square = static_cast<Square*>(object);
    EXPECT_EQ(101, static_cast<IDrawable*>(square)->Draw(100)) << "the object is usable at once";
    // Set to a value the constructor does not use, so that the 1 seen afterwards can only come
    // from the constructor run by the init call.
    square->size = 3.0f;
    OxbindException* exception = nullptr;
    oxbind_runtime_object_init_exception(object, &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(1.0f, square->size) << "the constructor sets the field's initial value";
    EXPECT_EQ(nullptr, oxbind_object_new(Shape::StaticClass())) << "abstract classes have no instances";

    // For a value type the new object is a box, so it is unboxed here, while the Square above was
    // cast directly.
    OxbindObject* point = oxbind_object_new(Point::StaticClass());
    EXPECT_EQ(0.0f, static_cast<Point*>(oxbind_object_unbox(point))->x) << "a value type gives a boxed zero";
}

TEST_F(InvokeTest, InternalCallsResolveByFullNameThenByNameBeforeTheArguments)
{
    // Only the addresses matter, as two distinct pointers that are never called. They are static
    // because the table keeps them after the test ends.
    static int s_Full, s_Short;
    oxbind_add_internal_call("Test.Calls::F(System.Int32)", &s_Full);
    oxbind_add_internal_call("Test.Calls::F", &s_Short);
    EXPECT_EQ(&s_Full, oxbind_lookup_internal_call("Test.Calls::F(System.Int32)"));
    // No entry has this argument list, so the part before the parenthesis decides. G has neither
    // form in the table and gives null.
    EXPECT_EQ(&s_Short, oxbind_lookup_internal_call("Test.Calls::F(System.Single)"));
    EXPECT_EQ(nullptr, oxbind_lookup_internal_call("Test.Calls::G()"));
}

TEST_F(InvokeTest, MissingInternalCallStopsTheProgramNamingIt)
{
    // In this style the child process runs the test again from the start instead of going on from
    // a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Creating the call object with an unknown name does no harm; the program stops when it is
    // called, so only the call is inside the death check.
    static ICall<int32_t(int32_t)> s_Missing("Test.Missing::Call(System.Int32)");
    // The expected text is a regular expression, so the parentheses of the name are escaped.
    EXPECT_DEATH(s_Missing(1), "the internal call Test.Missing::Call\\(System.Int32\\) is not registered");
}

TEST_F(InvokeTest, ExceptionsWithoutASlotGoToTheUnhandledExceptionHandler)
{
    // Static because the handler is a lambda without captures and could not reach a local string.
    static std::string s_Reported;
    oxbind_set_unhandled_exception_handler(
        [](OxbindException* e, void*) { s_Reported = e->ToString()->ToUTF8(); }, nullptr);
    oxbind_add_internal_call("OxbindTests.Checker::CheckInternal", reinterpret_cast<const void*>(&CheckInternal));
    int32_t argument = -1;
    void* params[] = {&argument};
    // The last argument is null, so there is no slot and the exception goes to the handler, after
    // which the test simply continues.
    oxbind_runtime_invoke(FindMethod(Checker::StaticClass(), "Check", 1), nullptr, params, nullptr);
    EXPECT_EQ("System.ArgumentException: value must not be negative", s_Reported);
    // Takes the handler out again so that exceptions of later tests do not end up in this string.
    oxbind_set_unhandled_exception_handler(nullptr, nullptr);
}

TEST_F(InvokeTest, ExceptionMessagesAndTexts)
{
    struct Case
    {
        Ref<Exception> exception;
        const char* text;
    };
    // Without a message the text names the class. A lone argument to ArgumentNullException is the
    // parameter name, while ArgumentException takes the message first. The check after the loop
    // uses the second row by index, so the order of rows matters.
    const Case cases[] = {
        {New<Exception>(), "System.Exception: Exception of type 'System.Exception' was thrown."},
        {New<ArgumentNullException>("target"), "System.ArgumentNullException: Argument cannot be null.\nParameter name: target"},
        {New<ArgumentException>("bad 7", "x"), "System.ArgumentException: bad 7\nParameter name: x"},
        {New<InvalidOperationException>("stopped"), "System.InvalidOperationException: stopped"},
        {New<Exception>(String::New("outer"), New<NullReferenceException>()),
         "System.Exception: outer ---> System.NullReferenceException: Object reference not set to an instance of an object"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.exception->ToString()->ToUTF8());
    // Wrapping the exception for C++ must not change its text: Describe gives what ToString gave
    // in the loop.
    EXPECT_EQ("System.ArgumentNullException: Argument cannot be null.\nParameter name: target",
              ScriptException(cases[1].exception).Describe());
}

TEST_F(InvokeTest, CallsForEffectMatchTheFullInvoke)
{
    // The base class's record dispatches on the receiver, a result is dropped, an exception goes to
    // the handler, and a static method (no effect invoker of its own) goes through its invoker.
    struct Case
    {
        const char* method;
        bool fast;
        int32_t ticks;
        int32_t resets;
        TypeInfo* thrown;
    };
    const Case cases[] = {
        {"Tick", false, 1, 0, nullptr},
        {"Tick", true, 10, 0, nullptr},
        {"Next", false, 1, 0, nullptr},
        {"Fail", false, 0, 0, InvalidOperationException::StaticClass()},
        {"Reset", false, 0, 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + (c.fast ? " on FastCounter" : ""));
        // Looked up on the base class even when the receiver is a FastCounter, so the expected 10
        // ticks depend on virtual dispatch.
        MethodInfo* method = FindMethod(Counter::StaticClass(), c.method, 0);
        ASSERT_NE(nullptr, method);
        // Both ways of calling are held to the same expected row, which is how they are shown to
        // match.
        for (bool forEffect : {false, true})
        {
            // A new counter for each call starts at zero ticks, so the row states the effect of a
            // single call.
            Ref<Counter> counter = c.fast ? Ref<Counter>(New<FastCounter>()) : New<Counter>();
            Counter::s_Resets = 0;
            OxbindException* exception = nullptr;
            // This form passes an exception to a callback instead of a slot. Storing it in the
            // same variable lets the checks below serve both forms.
            if (forEffect)
                Oxbind::InvokeForEffect(method, counter.GetObject(), [&](System::Exception* e) { exception = e; });
            else
                oxbind_runtime_invoke(method, counter.GetObject(), nullptr, &exception);
            EXPECT_EQ(c.ticks, counter->ticks);
            EXPECT_EQ(c.resets, Counter::s_Resets);
            EXPECT_EQ(c.thrown, exception != nullptr ? oxbind_object_get_class(exception) : nullptr);
        }
    }
}
} // namespace OxbindTests
