// Invocations: typed arguments, checks, exceptions kept and logged against a context object;
// exceptions raised into scripts by internal calls.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Tests/Runtime/Scripting/ScriptingTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace ScriptingTests;

namespace
{
// The count of -1 leaves the number of parameters open, so "Truth" with none and "Add3" with three
// are both found by name alone. That is unambiguous here because Callee binds each of its names
// once.
ScriptingMethodOxbind CalleeMethod(const char* name)
{
    return scripting_class_get_method_from_name(Callee::StaticClass(), name, -1);
}

// Reads the int in place inside the box. The caller must pass a boxed int32_t, since neither null
// nor another type is checked here.
int UnboxInt(ScriptingObject* boxed)
{
    return *static_cast<int32_t*>(oxbind_object_unbox(boxed));
}
}

TEST_F(ScriptingTest, ExceptionsAreKeptAndLoggedOnceAgainstTheContextObject)
{
    LogCapture capture;
    ScriptingInvocation truth(CalleeMethod("Truth"));
    EXPECT_TRUE(truth.Invoke<bool>());

    // Fail is declared bool, so the typed Invoke has to produce a value even after a throw, and it
    // gives false. The slot, not the result, tells a throw from a method that returned false.
    ScriptingInvocation fail(CalleeMethod("Fail"));
    fail.logContextInstanceID = 1234;
    ScriptingException* slot = nullptr;
    EXPECT_FALSE(fail.Invoke<bool>(&slot));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(fail.exception, slot);
    ASSERT_EQ(capture.EntryCount(), 1u);
    const CapturedLogEntry entry = capture.Entries()[0];
    EXPECT_EQ(entry.message, "InvalidOperationException: nope");
    EXPECT_EQ(entry.mode, 0x20104);
    EXPECT_EQ(entry.type, LogType_Exception);
    EXPECT_EQ(entry.objectInstanceID, 1234);
    EXPECT_EQ(entry.line, -1);
    EXPECT_EQ(entry.file, "currently not available on oxbind");

    // Not logged when the caller reports it; the slot and the member still get it.
    capture.Clear();
    ScriptingInvocation quiet(CalleeMethod("Fail"));
    quiet.logExceptions = false;
    EXPECT_EQ(quiet.Invoke(&slot), nullptr);
    EXPECT_NE(slot, nullptr);
    EXPECT_EQ(quiet.exception, slot);
    EXPECT_EQ(capture.EntryCount(), 0u);

    // A later successful call clears the slot but leaves the member.
    ScriptingException* first = fail.exception;
    // The slot still holds the exception from quiet, so null afterwards proves that a successful
    // Invoke writes to it. When an invocation is reused, the member can describe an earlier call.
    fail.method = CalleeMethod("Truth");
    EXPECT_TRUE(fail.Invoke<bool>(&slot));
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(fail.exception, first);
    EXPECT_EQ(capture.EntryCount(), 0u);
}

TEST_F(ScriptingTest, ArgumentCountsAreCheckedAndAdjusted)
{
    ScriptingInvocation add(CalleeMethod("Add"));
    add.AddInt(1);
    add.AddInt(2);
    add.AddInt(40);
    EXPECT_FALSE(add.Check());
    EXPECT_EQ(add.InvokeChecked(), nullptr);
    // Surplus arguments go from the end: 1, 2, 40 becomes 1, 2 and the sum is 3. Dropping from the
    // front would give 42.
    add.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(add.arguments.GetCount(), 2);
    EXPECT_TRUE(add.Check());
    EXPECT_EQ(UnboxInt(add.InvokeChecked()), 3);

    // Too few stay too few.
    ScriptingInvocation add3(CalleeMethod("Add3"));
    add3.AddInt(1);
    add3.AddInt(2);
    add3.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(add3.arguments.GetCount(), 2);
    EXPECT_FALSE(add3.Check());

    // A copied argument list passes its own values.
    ScriptingInvocation copy(CalleeMethod("Add"));
    {
        // The source list is gone before the call below. Had the assignment kept pointers into it,
        // Invoke would read dead storage instead of 20 and 22.
        ScriptingArguments arguments;
        arguments.AddInt(20);
        arguments.AddInt(22);
        copy.arguments = arguments;
    }
    EXPECT_EQ(UnboxInt(copy.Invoke()), 42);

    // By names, and a method that is not there.
    ScriptingInvocation byName("ScriptingTests.dll", "ScriptingTests", "Callee", "Truth");
    EXPECT_TRUE(byName.Invoke<bool>());
    ScriptingInvocation missing(Callee::StaticClass(), "Nothing");
    EXPECT_TRUE(missing.method.IsNull());
}

TEST_F(ScriptingTest, LogExceptionPutsTheContextDirectlyBeforeTheCondition)
{
    // Raised with logging off and before the capture exists, so the capture holds just the two
    // direct LogException calls.
    ScriptingInvocation fail(CalleeMethod("Fail"));
    fail.logExceptions = false;
    fail.Invoke();
    LogCapture capture;
    Scripting::LogException(fail.exception, 7, "Player: ");
    Scripting::LogException(fail.exception, 0, "");
    EXPECT_THAT(capture.Messages(),
                testing::ElementsAre("Player: InvalidOperationException: nope", "InvalidOperationException: nope"));

    // The raw trace goes to the console form, the post-processed one to callbacks.
    capture.Clear();
    ScriptingInvocation traced(CalleeMethod("ThrowTraced"));
    traced.logContextInstanceID = 5;
    traced.Invoke();
    ASSERT_EQ(capture.EntryCount(), 1u);
    // The exception's own text, then the caller's frames (none here).
    EXPECT_EQ(capture.Entries()[0].message, "TracedException: traced");
    // The exception's trace text already ends in a newline. The raw form gets one more, the
    // stripped form keeps the single one.
    EXPECT_EQ(capture.Entries()[0].stacktrace, "QuarnEngine.Debug:Log()\nGame.Player:Jump()\n\n");
    EXPECT_EQ(capture.Entries()[0].strippedStacktrace, "QuarnEngine.Debug:Log()\nGame.Player:Jump()\n");
}

TEST_F(ScriptingTest, AnExceptionWhoseMessageCannotBeReadIsReportedByItsSecondException)
{
    LogCapture capture;
    ScriptingInvocation unreadable(CalleeMethod("ThrowUnreadable"));
    unreadable.logContextInstanceID = 9;
    unreadable.Invoke();
    // One failed invocation gives two entries: first an error naming the class of the second
    // exception, then the original one with an empty message. The latter still carries the context
    // object 9.
    ASSERT_EQ(capture.EntryCount(), 2u);
    EXPECT_EQ(capture.Entries()[0].message,
              "Couldn't extract exception string from exception (another exception of class 'InvalidOperationException' was "
              "thrown while processing the stack trace)");
    EXPECT_EQ(capture.Entries()[0].mode, int(kError));
    EXPECT_EQ(capture.Entries()[1].message, "");
    EXPECT_EQ(capture.Entries()[1].mode, 0x20104);
    EXPECT_EQ(capture.Entries()[1].objectInstanceID, 9);
}

TEST_F(ScriptingTest, InternalCallsRaiseIntoTheCallingScript)
{
    const int guardsBefore = RaisingCallGuardsDestroyed();
    struct Case
    {
        int which;
        std::string caught;
    };
    // Each number picks a branch of RaiseInternal. Case 1 formats 6000 characters and gets 5119
    // back, so a long message is cut, not refused.
    const Case cases[] = {
        {0, "System.ArgumentException: bad 7"},
        {1, "System.ArgumentException: " + std::string(5119, 'x')},
        {2, "System.NullReferenceException: (null)"},
        {3, "QuarnEngine.QuarnException: engine said no"},
        {4, "System.Security.SecurityException: denied"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.which);
        ScriptingInvocation invocation(CalleeMethod("CatchRaised"));
        invocation.AddInt(c.which);
        EXPECT_EQ(scripting_cpp_string_for(reinterpret_cast<ScriptingString*>(invocation.Invoke())), c.caught);
    }
    // The raise unwound every internal call's own guard.
    EXPECT_EQ(RaisingCallGuardsDestroyed() - guardsBefore, 5);

    // A non-null pointer comes straight back, so this call needs no script around it to catch
    // anything.
    int value = 3;
    EXPECT_EQ(Scripting::RaiseIfNull(&value), &value);
}

TEST_F(ScriptingTest, AnEleventhArgumentIsDroppedNotWrittenPastTheList)
{
    ScriptingArguments arguments;
    for (int i = 0; i < ScriptingArguments::kMaxArguments; ++i)
        arguments.AddInt(i);
    LogCapture capture;
    arguments.AddInt(99);
    arguments.AddObject(nullptr);
    EXPECT_EQ(arguments.GetCount(), int(ScriptingArguments::kMaxArguments));
    // Index 9 is the last of ten slots, and the loop stored each index as its value. Reading 9
    // shows that neither 99 nor the null object overwrote it.
    EXPECT_EQ(*static_cast<int*>(arguments.GetArgumentPointers()[9]), 9);
#if QUARN_ENABLE_ASSERTS
    EXPECT_EQ(capture.EntryCount(), 2u);
#endif
}

TEST_F(ScriptingTest, AMonoExceptionWithoutAnEngineAssemblyIsAPlainException)
{
    // The names must be emptied before LoadAssemblies for the reload to leave the engine assembly
    // out. Callee is still found, because CalleeMethod starts from its StaticClass and not from an
    // assembly name.
    GetMonoManager().GetAssemblyNames().clear();
    GetMonoManager().LoadAssemblies();
    ScriptingInvocation invocation(CalleeMethod("CatchRaised"));
    invocation.AddInt(3);
    EXPECT_EQ(scripting_cpp_string_for(reinterpret_cast<ScriptingString*>(invocation.Invoke())),
              "System.Exception: exception class QuarnEngine.QuarnException not found: engine said no");
}
