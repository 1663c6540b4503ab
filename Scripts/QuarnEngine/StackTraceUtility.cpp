/*
 * Builds readable stack trace text from live frames and from exceptions, and tidies trace text
 * that already exists. An exception is unrolled from the outermost to the innermost, and the stack
 * at the point of extraction is added below its trace. Live frames go through one formatter, while
 * finished text takes a separate path that filters and rewrites it line by line. Both paths
 * shorten file paths with the shared project folder, so it should be set before traces are made.
 */
#include "Scripts/QuarnEngine/StackTraceUtility.h"

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/Oxbind/StringBuilder.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::StackTraceUtility;
using System::String;
using System::Diagnostics::StackFrame;
using System::Diagnostics::StackTrace;
using System::Text::StringBuilder;
using namespace Oxbind::Literals;

Ref<String> StackTraceUtility::projectFolder;

namespace
{
// Describes this method to the script stack in the same record type that StackFrame's GetMethod
// returns: namespace, type, method and parameter list.
const Oxbind::FrameMethod kExtractStackTrace{"QuarnEngine", "StackTraceUtility", "ExtractStackTrace", ""};
const Oxbind::FrameMethod kExtractStringFromExceptionInternal{"QuarnEngine", "StackTraceUtility",
                                                              "ExtractStringFromExceptionInternal",
                                                              "Object, String&, String&"};

using Text = std::u16string;
using View = std::u16string_view;

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0 || c == 0x2028 || c == 0x2029 || c == 0x3000; }

View Trimmed(View s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Tells engine, editor and runtime lines from user code by their opening characters alone. The
// trailing dot matters: "System.String" matches, "SystemClock" does not.
bool IsSystemLine(View line)
{
    static const View kPrefixes[] = {u"QuarnEditor.", u"QuarnEngine.", u"System.", u"QuarnScript.Lang.", u"Boo.Lang.",
                                     u"QuarnEngine.SetupCoroutine"};
    for (View prefix : kPrefixes)
        if (line.starts_with(prefix))
            return true;
    return false;
}

void RemoveAll(Text& line, View what)
{
    // An empty search text is found at every position and erases nothing, so without this return
    // the loop would never end. It happens whenever no project folder is set.
    if (what.empty())
        return;
    for (size_t at = line.find(what); at != Text::npos; at = line.find(what, at))
        line.erase(at, what.size());
}

// The view borrows the string's characters, so the string must outlive it. Null becomes an empty
// view.
View ViewOf(const Ref<String>& s) { return s == nullptr ? View() : s->View(); }

Ref<String> NewText(View s) { return String::NewUtf16(s.data(), static_cast<int32_t>(s.size())); }
} // namespace

void StackTraceUtility::SetProjectFolder(Ref<String> folder) { projectFolder = folder; }

Ref<String> StackTraceUtility::ExtractStackTrace()
{
    OXBIND_SCRIPT_FRAME(kExtractStackTrace);
    // Leaves out one frame and asks for file names and line numbers.
    return ExtractFormattedStackTrace(Oxbind::New<StackTrace>(1, true));
}

Ref<String> StackTraceUtility::ExtractFormattedStackTrace(Ref<StackTrace> stackTrace)
{
    Ref<StringBuilder> text = Oxbind::New<StringBuilder>(255);
    const View folder = ViewOf(projectFolder);
    for (int32_t i = 0; i < stackTrace->get_FrameCount(); ++i)
    {
        Ref<StackFrame> frame = stackTrace->GetFrame(i);
        const Oxbind::FrameMethod* method = frame->GetMethod();
        // Frames without a known method or type add no line at all.
        if (method == nullptr || method->typeName == nullptr)
            continue;
        // A type outside any namespace is written without a leading dot.
        if (method->nameSpace != nullptr && method->nameSpace[0] != '\0')
            text->Append(method->nameSpace)->Append(u'.');
        text->Append(method->typeName)->Append(u':')->Append(method->name)->Append(u'(');
        text->Append(method->parameters)->Append(u')');
        Ref<String> file = frame->GetFileName();
        // Frames of QuarnEngine.Debug get no file position, so they end after the parameter list.
        const bool isDebug = std::string_view(method->typeName) == "Debug" && method->nameSpace != nullptr &&
                             std::string_view(method->nameSpace) == "QuarnEngine";
        if (file != nullptr && !isDebug)
        {
            text->Append(" (at ");
            if (ViewOf(file).starts_with(folder))
                file = file->Substring(static_cast<int32_t>(folder.size()));
            text->Append(file)->Append(u':')->Append(frame->GetFileLineNumber())->Append(u')');
        }
        text->Append(u'\n');
    }
    return text->ToString();
}

bool StackTraceUtility::IsSystemStacktraceType(Ref<System::Object> name)
{
    Ref<String> text = Oxbind::Cast<String>(name);
    if (text == nullptr)
        Oxbind::ThrowNew<System::NullReferenceException>();
    return IsSystemLine(text->View());
}

Ref<String> StackTraceUtility::ExtractStringFromException(Ref<System::Object> exception)
{
    Ref<String> message = String::get_Empty();
    Ref<String> stackTrace = String::get_Empty();
    // Null or a non-exception raises ArgumentException in this call, before any text is joined.
    ExtractStringFromExceptionInternal(exception, message, stackTrace);
    return String::Concat(message, "\n"_s, stackTrace);
}

void StackTraceUtility::ExtractStringFromExceptionInternal(Ref<System::Object> exceptiono, Ref<String>& message,
                                                           Ref<String>& stackTrace)
{
    OXBIND_SCRIPT_FRAME(kExtractStringFromExceptionInternal);
    if (exceptiono == nullptr)
        Oxbind::ThrowNew<System::ArgumentException>("ExtractStringFromExceptionInternal called with null exception"_s, Ref<String>());
    Ref<System::Exception> exception = Oxbind::As<System::Exception>(exceptiono);
    if (exception == nullptr)
        Oxbind::ThrowNew<System::ArgumentException>(
            "ExtractStringFromExceptionInternal called with an exceptoin that was not of type System.Exception"_s, Ref<String>());

    Ref<String> own = exception->get_StackTrace();
    // Just a starting capacity: twice the exception's own trace, or 512 when it has none.
    Ref<StringBuilder> text = Oxbind::New<StringBuilder>(own == nullptr ? 512 : own->get_Length() * 2);
    message = String::get_Empty();
    Ref<String> trace = String::get_Empty();
    // Walks inwards, putting each inner trace in front of the text gathered so far, so the
    // innermost cause is read first. With A wrapping B, the text is B's trace, then "Rethrow as A:
    // ...", then A's trace. The message is overwritten on each turn and ends as B's.
    for (Ref<System::Exception> e = exception; e != nullptr; e = e->get_InnerException())
    {
        trace = trace->get_Length() == 0 ? e->get_StackTrace() : String::Concat(e->get_StackTrace(), "\n"_s, trace);
        TypeInfo* klass = oxbind_object_get_class(reinterpret_cast<OxbindObject*>(e.GetObject()));
        Ref<String> line = String::New(oxbind_class_get_name(klass));
        Ref<String> eMessage = e->get_Message();
        // A null or blank message leaves the class name alone, without a dangling colon.
        if (eMessage != nullptr && eMessage->Trim()->get_Length() != 0)
            line = String::Concat(line, ": "_s, eMessage);
        message = line;
        if (e->get_InnerException() != nullptr)
            trace = String::Concat("Rethrow as "_s, line, String::Concat("\n"_s, trace));
        // An exception may have no trace. The next turn reads the length of this text, so null has
        // to become empty first.
        if (trace == nullptr)
            trace = String::get_Empty();
    }
    text->Append(trace)->Append(u'\n')->Append(ExtractFormattedStackTrace(Oxbind::New<StackTrace>(1, true)));
    stackTrace = text->ToString();
}

Ref<String> StackTraceUtility::PostprocessStacktrace(Ref<String> oldString, bool strip)
{
    if (oldString == nullptr)
        return String::get_Empty();
    const View input = oldString->View();
    std::vector<View> lines;
    // Splits at line feeds and trims each piece, which also drops the carriage return of a CRLF
    // ending. The pieces are views into oldString, so no text is copied yet.
    for (size_t start = 0;;)
    {
        const size_t end = input.find(u'\n', start);
        lines.push_back(Trimmed(input.substr(start, end == View::npos ? View::npos : end - start)));
        if (end == View::npos)
            break;
        start = end + 1;
    }
    const View folder = ViewOf(projectFolder);
    Ref<StringBuilder> result = Oxbind::New<StringBuilder>(oldString->get_Length());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        View view = lines[i];
        if (view.empty() || view.starts_with(u"in (unmanaged)"))
            continue;
        // Ends the whole output here: neither this line nor what lies below it is kept when
        // stripping.
        if (strip && view.starts_with(u"QuarnEditor.EditorGUIUtility:RenderGameViewCameras"))
            break;
        // In a run of system lines, those followed by another system line are dropped. The last of
        // the run is kept, without its file position. A system line with nothing after it in the
        // text skips this block.
        if (strip && i + 1 < lines.size() && IsSystemLine(view))
        {
            if (IsSystemLine(lines[i + 1]))
                continue;
            const size_t at = view.find(u" (at");
            if (at != View::npos)
                view = view.substr(0, at);
        }
        if (view.find(u"(wrapper managed-to-native)") != View::npos || view.find(u"(wrapper delegate-invoke)") != View::npos ||
            view.find(u"at <0x00000> <unknown method>") != View::npos)
            continue;
        if (strip && view.starts_with(u"[") && view.ends_with(u"]"))
            continue;
        // Removes the three characters of "at ", which exception traces put before the method.
        if (view.starts_with(u"at "))
            view.remove_prefix(3);
        Text line(view);
        // Cuts the bracketed offset and leaves the spaces on both sides: "Run () [0x00012] in
        // A.cs:7" becomes "Run ()  in A.cs:7". The two searches below rely on that double space,
        // so this step has to come first.
        const size_t offset = line.find(u"[0x");
        if (offset != Text::npos)
        {
            const size_t close = line.find(u']', offset);
            if (close != Text::npos)
                line.erase(offset, close - offset + 1);
        }
        RemoveAll(line, u"  in <filename unknown>:0");
        // Comes before backslashes are turned round, so the folder is compared with the path as it
        // was written in the trace.
        RemoveAll(line, folder);
        for (char16_t& c : line)
            if (c == u'\\')
                c = u'/';
        // The last match is taken, and its five characters give way to " (at ": "Run ()  in
        // A.cs:7" becomes "Run () (at A.cs:7)", the form ExtractFormattedStackTrace writes.
        const size_t in = line.rfind(u"  in ");
        if (in != Text::npos)
        {
            line.replace(in, 5, u" (at ");
            line += u')';
        }
        result->Append(NewText(line))->Append(u'\n');
    }
    return result->ToString();
}

OXBIND_DEFINE_CLASS(QuarnEngine, StackTraceUtility)
void StackTraceUtility::Bind(ClassBuilder<StackTraceUtility>& c)
{
    c.Constructor<>();
    // The folder field and the system line test are private and the two extractors that return
    // text are public; formatting, post-processing and the folder setter are internal.
    c.StaticField("projectFolder", &StackTraceUtility::projectFolder, Access::Private);
    c.Method("SetProjectFolder", &StackTraceUtility::SetProjectFolder, Access::Internal);
    c.Method("ExtractStackTrace", &StackTraceUtility::ExtractStackTrace);
    c.Method("ExtractFormattedStackTrace", &StackTraceUtility::ExtractFormattedStackTrace, Access::Internal);
    c.Method("IsSystemStacktraceType", &StackTraceUtility::IsSystemStacktraceType, Access::Private);
    c.Method("ExtractStringFromException", &StackTraceUtility::ExtractStringFromException);
    c.Method("ExtractStringFromExceptionInternal", &StackTraceUtility::ExtractStringFromExceptionInternal, Access::Internal);
    c.Method("PostprocessStacktrace", &StackTraceUtility::PostprocessStacktrace, Access::Internal);
}
