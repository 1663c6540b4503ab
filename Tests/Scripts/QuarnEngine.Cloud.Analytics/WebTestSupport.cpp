/*
 * Turns web traffic into lines of text that a test can compare. The factory writes down each
 * request it is asked for and returns a DisposeCountingWWW, which it also keeps; the recorder does
 * the same for the responses that reach a result callback. Both only append to their lists, so an
 * index matches the order of the calls. The Bind functions make the classes and their methods
 * known to the Oxbind runtime.
 */
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/WebTestSupport.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/StorageTestSupport.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

OXBIND_DEFINE_CLASS(AnalyticsTests, DisposeCountingWWW)
void AnalyticsTests::DisposeCountingWWW::Bind(ClassBuilder<DisposeCountingWWW>& c)
{
    c.Sealed();
    // Replaces the inherited Dispose with one that only counts, so a disposed request can still be
    // inspected by the test.
    c.Override("Dispose", &DisposeCountingWWW::Dispose);
}

OXBIND_DEFINE_CLASS(AnalyticsTests, RecordingWWWFactory)
void AnalyticsTests::RecordingWWWFactory::Bind(ClassBuilder<RecordingWWWFactory>& c)
{
    c.Implements<IWWWFactory>();
    c.Method("newWWW", &RecordingWWWFactory::newWWW);
}

OXBIND_DEFINE_CLASS(AnalyticsTests, ResponseRecorder)
void AnalyticsTests::ResponseRecorder::Bind(ClassBuilder<ResponseRecorder>& c)
{
    c.Method("Record", &ResponseRecorder::Record);
}


OXBIND_DEFINE_CLASS(AnalyticsTests, CountingConfigListener)
void AnalyticsTests::CountingConfigListener::Bind(ClassBuilder<CountingConfigListener>& c)
{
    c.Implements<ISessionConfigListener>();
    c.Method("OnDownloadConfig", &CountingConfigListener::OnDownloadConfig);
}


namespace AnalyticsTests
{
Ref<IWWW> RecordingWWWFactory::newWWW(Ref<String> url, Ref<Array<uint8_t>> body, Ref<HeaderDictionary> headers)
{
    // For url "u", body bytes "hi" and one header A with value 1 the line becomes "u|hi|A: 1".
    // Headers follow in the dictionary's own enumeration order, and the dictionary must not be
    // null, though it may be empty.
    std::string call = Utf8(url) + "|" + BytesText(body);
    for (KeyValuePair<String, String> header : *headers)
        call += "|" + header.Key->ToUTF8() + ": " + header.Value->ToUTF8();
    calls->Add(String::New(call));
    Ref<DisposeCountingWWW> www = New<DisposeCountingWWW>();
    // The list and the caller share one object, so the test sees disposals the caller makes later.
    made->Add(www);
    return www;
}

void ResponseRecorder::Record(Ref<IWWW> response)
{
    // Status 404 with error "x" and body "b" gives "404|x|b".
    std::string record =
        std::to_string(response->get_statusCode()) + "|" + Utf8(response->get_error()) + "|" + BytesText(response->get_bytes());
    if (alsoHeader != nullptr)
        record += "|" + Utf8(response->GetHeader(alsoHeader));
    received->Add(String::New(record));
    // Thrown only after the record is stored, so a test can check both the delivery and how the
    // caller copes with a failing callback.
    if (failAfterRecording)
        ThrowNew<System::InvalidOperationException>("callback failed");
}

Ref<RestParams::ResultCallback> ResponseRecorder::Callback()
{
    return NewDelegate<RestParams::ResultCallback>(this, &ResponseRecorder::Record);
}

Ref<HeaderDictionary> Headers(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    Ref<HeaderDictionary> headers = New<HeaderDictionary>();
    for (const auto& [name, value] : entries)
        headers->Add(String::New(name), String::New(value));
    return headers;
}
} // namespace AnalyticsTests
