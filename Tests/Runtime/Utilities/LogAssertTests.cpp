/*
 * Follows a log message from the logging calls through the optional preprocessor and callback to
 * the log entries and the console text. LogCapture collects entries and console writes, and most
 * tests create a fresh one per case so that counts start at zero. Callback, preprocessor, entry
 * handler and console file are process-wide hooks, so a test that installs one has to remove it
 * again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Installs a log callback for one test and counts what it sees.
struct CallbackRecord
{
    int calls = 0;
    std::string message;
    std::string strippedStacktrace;
    int type = -1;
    bool logFromCallback = false;
};
// The callback has no parameter for user data, so it finds its record through this pointer, which
// is valid while a ScopedLogCallback lives.
CallbackRecord* s_Record = nullptr;

void RecordingCallback(const std::string& message, const std::string& stripped, int type)
{
    ++s_Record->calls;
    s_Record->message = message;
    s_Record->strippedStacktrace = stripped;
    s_Record->type = type;
    // Counting comes before this nested message, so a callback that was entered again would show
    // up as extra calls.
    if (s_Record->logFromCallback)
        DebugStringToFile("logged from the callback", 0, "", 1, kError);
}

// Supports one instance at a time: the destructor clears the shared pointer and the callback
// instead of restoring earlier ones.
class ScopedLogCallback
{
public:
    ScopedLogCallback(CallbackRecord& record, bool threaded)
    {
        // Set before registering, because the callback uses the pointer without a check; the
        // destructor unregisters first for the same reason.
        s_Record = &record;
        RegisterLogCallback(RecordingCallback, threaded);
    }
    ~ScopedLogCallback()
    {
        RegisterLogCallback(nullptr, false);
        s_Record = nullptr;
    }
};

std::string ReadAll(FILE* file)
{
    // A stream that was just written must be flushed or repositioned before it is read; rewind
    // then starts at the first byte.
    fflush(file);
    rewind(file);
    std::string text;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, n);
    return text;
}
}

TEST(LogAssert, ModesMapToLogTypeAndConsole)
{
    struct Case { int mode; LogType type; LogType console; };
    // Entry type and console type follow separate rules: 0x804 is an error entry written to the
    // console as a log line. With no bit known to the rules, the entry is a log and the console
    // type an error. When several bits are set the orders differ as well: 0x82 is an assert entry
    // but a warning on the console.
    const Case cases[] = {
        {0x1, LogType_Error, LogType_Error},
        {0x2, LogType_Assert, LogType_Assert},
        {0x4, LogType_Log, LogType_Log},
        {0x200, LogType_Warning, LogType_Warning},
        {0x804, LogType_Error, LogType_Log},
        {0x1000, LogType_Warning, LogType_Error},
        {0x20104, LogType_Exception, LogType_Log},
        {0x8011, LogType_Error, LogType_Error},
        {0x80, LogType_Warning, LogType_Warning},
        {0x400, LogType_Log, LogType_Log},
        // The rest of the error bits, modes without any bit the rules name, and the rules' order.
        {0x10, LogType_Error, LogType_Error},
        {0x40, LogType_Error, LogType_Error},
        {0x100, LogType_Error, LogType_Error},
        {0x2000, LogType_Error, LogType_Error},
        {0x100000, LogType_Error, LogType_Error},
        {0x0, LogType_Log, LogType_Error},
        {0x8, LogType_Log, LogType_Error},
        {0x20002, LogType_Exception, LogType_Assert},
        {0x82, LogType_Assert, LogType_Warning},
        {0x1201, LogType_Error, LogType_Warning},
        {0x406, LogType_Assert, LogType_Log},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode);
        LogCapture capture;
        DebugStringToFile("message", 0, "", 12, c.mode, 77);

        std::vector<CapturedLogEntry> entries = capture.Entries();
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(c.type, entries[0].type);
        EXPECT_EQ(c.mode, entries[0].mode);
        EXPECT_EQ(77, entries[0].objectInstanceID);
        std::vector<CapturedConsoleWrite> console = capture.ConsoleWrites();
        ASSERT_EQ(1u, console.size());
        EXPECT_EQ(c.console, console[0].type);
        // The file name is empty, which leaves two blanks after "Filename:". The empty stack trace
        // still puts a line break after the message.
        EXPECT_EQ("message\n \n(Filename:  Line: 12)\n\n", console[0].text);
    }
}

TEST(LogAssert, ConsoleFormatDependsOnErrorNumAndLineFeed)
{
    struct Case { const char* message; const char* stacktrace; int errorNum; const char* expected; };
    // A stack trace, even an empty one, or a line feed in the message selects the form over
    // several lines; a null trace with a single-line message stays on one line. Any error number
    // but 0 is printed, negative ones too.
    const Case cases[] = {
        {"msg", "", 0, "msg\n \n(Filename: f.cpp Line: 3)\n\n"},
        {"msg", "", 5, "msg\n \n(Error: 5 Filename: f.cpp Line: 3)\n\n"},
        {"msg", nullptr, 0, "msg (Filename: f.cpp Line: 3)\n"},
        {"msg", nullptr, -7, "msg (Error: -7 Filename: f.cpp Line: 3)\n"},
        {"two\nlines", nullptr, 0, "two\nlines \n(Filename: f.cpp Line: 3)\n\n"},
        {"msg", "at A()\nat B()", 0, "msg\nat A()\nat B() \n(Filename: f.cpp Line: 3)\n\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        LogCapture capture;
        DebugStringToFilePostprocessedStacktrace(c.message, "", c.stacktrace, c.errorNum, "f.cpp", 3, kError);
        ASSERT_EQ(1u, capture.ConsoleWrites().size());
        EXPECT_EQ(c.expected, capture.ConsoleText());
    }
}

TEST(LogAssert, MacrosPassMessageModeAndInstance)
{
    LogCapture capture;
    ErrorString("plain");
    WarningString(std::string("from string"));
    LogString("log");
    AssertString("assert");
    ErrorStringObject("object error", 42);
    WarningStringObject("object warning", 43);

    std::vector<CapturedLogEntry> e = capture.Entries();
    ASSERT_EQ(6u, e.size());
    // Expected modes and ids in the order of the calls above; calls without an object log the id
    // 0.
    const int modes[] = {kError, kWarning, kLog, kAssert, kError, kWarning};
    const int ids[] = {0, 0, 0, 0, 42, 43};
    for (size_t i = 0; i < e.size(); ++i)
    {
        EXPECT_EQ(modes[i], e[i].mode) << i;
        EXPECT_EQ(ids[i], e[i].objectInstanceID) << i;
        EXPECT_EQ("", e[i].file) << i;
    }
    EXPECT_THAT(capture.Messages(), testing::ElementsAre("plain", "from string", "log", "assert", "object error", "object warning"));
}

TEST(LogAssert, FailedAssertionSaysWhatFailed)
{
    LogCapture capture;
    int value = 3;
    // Holds, so it logs nothing: four checks give three messages. A failed one logs and lets the
    // test run on.
    Assert(value == 3);
    Assert(value == 4);
    // Fails when its condition is true, so the logged expression is the negated one.
    AssertIf(value == 3);
    AssertMsg(value > 5, "value %d is not above %d", value, 5);
    EXPECT_THAT(capture.Messages(), testing::ElementsAre("Assertion failed on expression: 'value == 4'",
                                                         "Assertion failed on expression: '!(value == 3)'",
                                                         "value 3 is not above 5"));
    for (const CapturedLogEntry& entry : capture.Entries())
    {
        EXPECT_EQ(kAssert, entry.mode);
        EXPECT_EQ(LogType_Assert, entry.type);
    }
}

TEST(LogAssert, CallbackSeesMessageStackAndType)
{
    CallbackRecord record;
    ScopedLogCallback callback(record, false);
    LogCapture capture;
    // The callback receives the stripped trace, while the console prints the full one.
    DebugStringToFilePostprocessedStacktrace("boom", "stripped", "full", 0, "", 1, kScriptingException);
    EXPECT_EQ(1, record.calls);
    EXPECT_EQ("boom", record.message);
    EXPECT_EQ("stripped", record.strippedStacktrace);
    EXPECT_EQ(LogType_Exception, record.type);
    EXPECT_EQ("boom\nfull \n(Filename:  Line: 1)\n\n", capture.ConsoleText());
}

TEST(LogAssert, CallbackThatLogsMakesNoSecondEntry)
{
    CallbackRecord record;
    record.logFromCallback = true;
    ScopedLogCallback callback(record, false);
    LogCapture capture;
    ErrorString("first");
    ErrorString("second");
    // Two calls for two messages: what the callback logs neither calls it again nor reaches the
    // entries or the console.
    EXPECT_EQ(2, record.calls);
    EXPECT_THAT(capture.Messages(), testing::ElementsAre("first", "second"));
    EXPECT_EQ(2u, capture.ConsoleWrites().size());
}

namespace
{
void* LogFromWorker(void*)
{
    DebugStringToFile("from the worker", 0, "", 21, kError);
    return nullptr;
}
}

TEST(LogAssert, NonThreadedCallbackIsSkippedOnWorkerButConsoleIsWritten)
{
    // The same message is logged with both registrations; the flag decides whether the callback
    // runs off the main thread, while the console text stays the same.
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "main thread only");
        CallbackRecord record;
        ScopedLogCallback callback(record, threaded);
        LogCapture capture;
        Thread worker;
        worker.Run(LogFromWorker, nullptr);
        // Must come before the checks and the end of the scope, as the worker uses the record and
        // the capture until it exits.
        worker.WaitForExit();
        EXPECT_EQ(threaded ? 1 : 0, record.calls);
        EXPECT_EQ("from the worker\n \n(Filename:  Line: 21)\n\n", capture.ConsoleText());
    }
}

namespace
{
bool s_PreprocessorLogs = false;
// Traces, file and line are passed by reference or pointer, so what is written here replaces what
// the caller gave.
void TestPreprocessor(const std::string& message, std::string& stripped, std::string& full, int, std::string& file,
                      int* line, int, int)
{
    stripped = "stripped of " + message;
    full = "full of " + message;
    file = "Script.cs";
    *line = 99;
    // Tries to log from inside the preprocessor; the test expects this message to vanish instead
    // of starting another round.
    if (s_PreprocessorLogs)
        ErrorString("from the preprocessor");
}
}

TEST(LogAssert, PreprocessorAddsStackTracesAndMovesFileAndLine)
{
    CallbackRecord record;
    ScopedLogCallback callback(record, false);
    RegisterLogPreprocessor(TestPreprocessor);
    for (bool logs : {false, true})
    {
        s_PreprocessorLogs = logs;
        LogCapture capture;
        DebugStringToFile("oops", 0, "", 5, kError);
        EXPECT_EQ("oops\nfull of oops \n(Filename: Script.cs Line: 99)\n\n", capture.ConsoleText());
        EXPECT_THAT(capture.Messages(), testing::ElementsAre("oops"));
        EXPECT_EQ("stripped of oops", record.strippedStacktrace);
    }
    // Left installed, it would rewrite the messages of every later test.
    RegisterLogPreprocessor(nullptr);
    s_PreprocessorLogs = false;
}

namespace
{
bool s_HandlerResult = true;
std::string s_HandlerText;
LogType s_HandlerType;
bool RecordingHandler(LogType type, const char* format, va_list args)
{
    char buffer[1024];
    vsnprintf(buffer, sizeof(buffer), format, args);
    // Appended, so the two writes of the test add up to one text; the type keeps just the last
    // write's value.
    s_HandlerText += buffer;
    s_HandlerType = type;
    return s_HandlerResult;
}
}

TEST(LogAssert, EntryHandlerFalseConsumesTheConsoleWrite)
{
    for (bool result : {true, false})
    {
        SCOPED_TRACE(result);
        FILE* file = tmpfile();
        ASSERT_NE(nullptr, file);
        // A temporary file stands in for the console, so the test can read back what got past the
        // handler.
        SetConsoleFile(file);
        s_HandlerResult = result;
        s_HandlerText.clear();
        SetLogEntryHandler(RecordingHandler);

        DebugStringToFile("careful", 0, "", 8, kWarning);
        printf_console("plain %d\n", 7);

        // Handler and file are detached before the checks, since anything logged after fclose
        // would go to a closed file.
        SetLogEntryHandler(nullptr);
        SetConsoleFile(nullptr);
        std::string expected = "careful\n \n(Filename:  Line: 8)\n\nplain 7\n";
        EXPECT_EQ(expected, s_HandlerText);
        EXPECT_EQ(LogType_Debug, s_HandlerType);
        // The handler sees the text either way; returning true lets it reach the file as well,
        // returning false leaves the file empty.
        EXPECT_EQ(result ? expected : "", ReadAll(file));
        fclose(file);
    }
}

TEST(LogAssert, DebugTextLineByLineSplitsAtBreaksAndLength)
{
    struct Case { const char* text; int maxLength; std::vector<std::string> lines; };
    // Carriage returns and line feeds both end a line, empty lines are dropped, and each piece
    // gets one line feed. In the third row the break falls right after a full piece of 3 and adds
    // no empty line.
    const Case cases[] = {
        {"\n\nab\r\ncd", -1, {"ab\n", "cd\n"}},
        {"abcdefg", 3, {"abc\n", "def\n", "g\n"}},
        {"abc\ndef", 3, {"abc\n", "def\n"}},
        {"\r\n", -1, {}},
        {"x\n\n\ny\n", 10, {"x\n", "y\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LogCapture capture;
        DebugTextLineByLine(c.text, c.maxLength);
        std::vector<std::string> lines;
        for (const CapturedConsoleWrite& write : capture.ConsoleWrites())
        {
            EXPECT_EQ(LogType_Debug, write.type);
            lines.push_back(write.text);
        }
        EXPECT_EQ(c.lines, lines);
    }
    LogCapture capture;
    DebugTextLineByLine(std::string(2500, 'z').c_str());
    std::vector<CapturedConsoleWrite> writes = capture.ConsoleWrites();
    ASSERT_EQ(3u, writes.size());
    EXPECT_EQ(1024u, writes[0].text.size());
    // Without a length, pieces hold 1023 characters plus the line feed, 1024 in all. Two of them
    // use 2046 of the 2500, which leaves 454 and a line feed, 455.
    EXPECT_EQ(2500u - 2 * 1023 + 1, writes[2].text.size());
}

TEST(LogCapture, RestoresPreviousHandlersAndNests)
{
    // Installed first so that there is a handler other than null for the captures to put back.
    SetLogEntryHandler(RecordingHandler);
    {
        LogCapture outer;
        {
            LogCapture inner;
            ErrorString("inner");
            // The inner capture takes the message alone; once it is destroyed, the outer one
            // receives again and holds just its own.
            EXPECT_EQ(1u, inner.EntryCount());
        }
        ErrorString("outer");
        EXPECT_THAT(outer.Messages(), testing::ElementsAre("outer"));
    }
    EXPECT_EQ(RecordingHandler, GetLogEntryHandler());
    SetLogEntryHandler(nullptr);
}
