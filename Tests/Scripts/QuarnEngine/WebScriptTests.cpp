// Web requests and forms from scripts in the player: form bodies byte for byte, the header parser,
// and requests over the device's transfer against a server on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/UIKit/MainQueue.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/Export/WWW.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Scripts/QuarnEngine/WWW.h"
#include "Scripts/QuarnEngine/WWWForm.h"
#include "Tests/Support/LoopbackHTTPServer.h"
#include "Tests/Support/ScriptSceneFixture.h"

using Oxbind::Array;
using Oxbind::Dictionary;
using Oxbind::New;
using Oxbind::Ref;
using QuarnTest::ScriptedReply;
using System::String;
using namespace Oxbind::Literals;
namespace QE = QuarnEngine;

namespace
{
// A null array reads as "<null>", which keeps it apart from an empty one. The length is passed on,
// so zero bytes inside a body survive the comparison.
std::string Text(const Ref<Array<uint8_t>>& bytes)
{
    return bytes == nullptr ? "<null>" : std::string(reinterpret_cast<const char*>(bytes->Data()), size_t(bytes->get_Length()));
}

// Empty text gives an array of length 0, not null; the request rows further down depend on that
// difference.
Ref<Array<uint8_t>> Bytes(const std::string& text)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(int32_t(text.size()));
    std::copy(text.begin(), text.end(), bytes->Data());
    return bytes;
}

// The class of the script exception `body` raises and its message ("" when it raises none).
std::pair<Oxbind::TypeInfo*, std::string> Raised(const std::function<void()>& body)
{
    // Only script exceptions are turned into a result; any other C++ exception goes on to the test
    // framework. The null class returned without an exception matches no expected class, so a
    // missing exception fails the check.
    try
    {
        body();
    }
    catch (const Oxbind::ScriptException& e)
    {
        return {e.Object()->GetClass(), e.Object()->get_Message()->ToUTF8()};
    }
    return {nullptr, ""};
}

// The scene creates the probe, so the test has no direct handle on it and the two share these
// function statics. An empty address means that the probe has to wait.
std::string& ProbeURL()
{
    static std::string url;
    return url;
}

// The number of notes also serves as progress: the probe adds one after each of its two yields,
// and the test runs frames until there are two.
std::vector<std::string>& ProbeNotes()
{
    static std::vector<std::string> notes;
    return notes;
}

// True from just before the first yield until the coroutine resumes from it. RunUntil uses it to
// decide whether waiting on the main queue makes sense.
bool& ProbeInFlight()
{
    static bool inFlight = false;
    return inFlight;
}

// What the probe's form gave as body and type when it was posted.
std::string& ProbeForm()
{
    // Body and type are joined as "body|type", so one comparison with the recorded request covers
    // both.
    static std::string form;
    return form;
}
} // namespace

namespace WebTests
{
// Posts a form from a coroutine, then yields a request it has already disposed.
class WebProbe : public QE::MonoBehaviour
{
    OXBIND_CLASS(WebProbe, QE::MonoBehaviour)
public:
    Ref<QE::WWWForm> form;

    // Starts once the test has given the address (the transfer is registered once the player runs).
    void Update()
    {
        if (!m_Started && !ProbeURL().empty())
        {
            // Update runs every frame and the address stays set, so without this flag each frame
            // would start another coroutine.
            m_Started = true;
            StartCoroutine(Fetch());
        }
    }
    Ref<System::Collections::IEnumerator> Fetch()
    {
        form = New<QE::WWWForm>();
        form->AddField("key"_s, "a b/c"_s);
        // The binary field turns the form into multipart; the text field alone would go out
        // URL-encoded.
        form->AddBinaryData("f"_s, Bytes("abc"));
        ProbeForm() = Text(form->get_data()) + "|" + form->get_headers()->get_Item("Content-Type"_s)->ToString()->ToUTF8();
        Ref<QE::WWW> www = New<QE::WWW>(String::New(ProbeURL()), form);
        // Must precede the yield, since nothing after it runs until the request has finished.
        ProbeInFlight() = true;
        co_yield www;
        // Cleared first on resuming. The second yield waits for a disposed request, for which
        // RunUntil must not sit waiting on an empty main queue.
        ProbeInFlight() = false;
        // std::to_string turns the bool into 1 or 0, hence the "done 1" the test expects.
        ProbeNotes().push_back("done " + std::to_string(www->get_isDone()) + " error " +
                               (www->get_error() == nullptr ? "null" : www->get_error()->ToUTF8()) + " text " +
                               www->get_text()->ToUTF8());
        // Comes after the last read, because a disposed request raises an exception when asked for
        // its state.
        www->Dispose();
        Ref<QE::WWW> disposed = New<QE::WWW>(String::New(ProbeURL()));
        disposed->Dispose();
        // The coroutine has to be resumed here although no transfer will ever complete; if it were
        // not, the second note would be missing.
        co_yield disposed;
        ProbeNotes().push_back("resumed after a disposed request");
    }

private:
    bool m_Started = false;
};
} // namespace WebTests

OXBIND_DEFINE_CLASS(WebTests, WebProbe)
void WebTests::WebProbe::Bind(Oxbind::ClassBuilder<WebProbe>& c)
{
    c.Field("form", &WebProbe::form);
    c.Field("m_Started", &WebProbe::m_Started, Oxbind::Access::Private);
    c.Method("Update", &WebProbe::Update, Oxbind::Access::Private);
    c.Method("Fetch", &WebProbe::Fetch, Oxbind::Access::Private);
}

namespace
{
void RegisterWebTestAssembly(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<WebTests::WebProbe>();
}

class WebScripts : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterPlayerInternalCalls();
        ScriptSceneFixture::SetUp();
        // The shared statics outlive a test. Notes left from an earlier one would end RunUntil at
        // once, and an old address would start the probe too early.
        ProbeNotes().clear();
        ProbeInFlight() = false;
        ProbeURL().clear();
    }
    void TearDown() override
    {
        // Runs the blocks still queued while the scene exists, then drops the platform's transfer,
        // so that neither reaches into the next test.
        RunMainQueueOnce();
        WWW::SetPlatformFactory(nullptr);
        ScriptSceneFixture::TearDown();
    }
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
    std::vector<TestAssembly> TestAssemblies() const override { return {{"QuarnEngine.Web.Tests.dll", &RegisterWebTestAssembly}}; }

    // Frames until `done` holds or a frame bound; while a transfer is under way (`inFlight`) an
    // empty main queue is waited for.
    void RunUntil(const std::function<bool()>& done, const std::function<bool()>& inFlight)
    {
        // Reaching 600 frames ends the loop without a failure, so a caller that depends on the
        // condition has to check it afterwards.
        for (int frame = 0; frame < 600 && !done(); ++frame)
        {
            // Waiting is limited to a transfer under way with nothing queued; otherwise there may
            // be no block coming to end the wait.
            if (inFlight() && PendingMainQueueBlocks() == 0)
                WaitForMainQueueBlocks();
            // The queue runs before the frame, so scripts see in that frame what the transfer has
            // just delivered.
            RunMainQueueOnce();
            RunFrames(1);
        }
    }
    // Takes the text between the quotes. With a boundary of 40 the type has 31 + 40 + 1 = 72
    // characters, and 72 - 31 - 1 gives 40 back. The form must already hold a binary field, or its
    // type has no boundary.
    std::string Boundary(const Ref<QE::WWWForm>& form)
    {
        const std::string type = form->get_headers()->get_Item("Content-Type"_s)->ToString()->ToUTF8();
        const std::string prefix = "multipart/form-data; boundary=\"";
        EXPECT_EQ(prefix, type.substr(0, prefix.size()));
        return type.substr(prefix.size(), type.size() - prefix.size() - 1);
    }

    // The framework builds a new fixture for each test, so the recorded requests start empty every
    // time.
    QuarnTest::LoopbackHTTPServer m_Server;
};

class WebProbeScene : public WebScripts
{
    // The name in brackets must match the one in TestAssemblies, which this fixture inherits, for
    // the scene to find the probe's class.
    std::vector<SceneObject> SceneObjects() const override { return {{"Probe", "", true, {"[QuarnEngine.Web.Tests.dll]WebTests.WebProbe"}}}; }
};

TEST_F(WebScripts, FormsWriteTheirBodiesAndContentTypesByteForByte)
{
    RunFrames(1);
    // The eight-byte PNG signature. The cases below fix that a form needs at least one byte more:
    // nine bytes go out as image/png with the name i.png, the eight alone as
    // application/octet-stream with i.dat.
    const std::string png = "\x89PNG\r\n\x1a\n";
    const struct
    {
        const char* name;
        std::function<void(QE::WWWForm&)> fill;
        std::string type; // "multipart": the boundary's type
        std::string body; // "{B}" stands for the boundary
    } cases[] = {
        {"url-encoded",
         [](QE::WWWForm& f) {
             // A space becomes a plus sign and the slash %2f, with hexadecimal digits in lower
             // case.
             f.AddField("key"_s, "a b/c"_s);
             f.AddField("n"_s, "1"_s);
         },
         "application/x-www-form-urlencoded", "key=a+b%2fc&n=1"},
        {"empty", [](QE::WWWForm&) {}, "application/x-www-form-urlencoded", ""},
        {"one binary field", [](QE::WWWForm& f) { f.AddBinaryData("f"_s, Bytes("abc")); }, "multipart",
         "\r\n--{B}\r\nContent-Type: application/octet-stream\r\nContent-disposition: form-data; name=\"f\"; filename=\"f.dat\"\r\n\r\n"
         "abc\r\n--{B}--\r\n"},
        {"nine bytes of PNG", [&](QE::WWWForm& f) { f.AddBinaryData("i"_s, Bytes(png + "x")); }, "multipart",
         "\r\n--{B}\r\nContent-Type: image/png\r\nContent-disposition: form-data; name=\"i\"; filename=\"i.png\"\r\n\r\n" + png +
             "x\r\n--{B}--\r\n"},
        {"the PNG signature alone", [&](QE::WWWForm& f) { f.AddBinaryData("i"_s, Bytes(png)); }, "multipart",
         "\r\n--{B}\r\nContent-Type: application/octet-stream\r\nContent-disposition: form-data; name=\"i\"; filename=\"i.dat\"\r\n\r\n" +
             png + "\r\n--{B}--\r\n"},
        {"a text field and an 8-bit name, multipart",
         [](QE::WWWForm& f) {
             // In multipart, a name with 8-bit characters or "=?" is written as an encoded word:
             // the two UTF-8 bytes of the accented letter become =C3=A9, and "=?" becomes =3D=3F.
             // The file name with a blank stays as it is.
             f.AddField("caf\xc3\xa9"_s, "v"_s);
             f.AddBinaryData("a=?b"_s, Bytes(""), "x y.txt"_s, "text/x"_s);
         },
         "multipart",
         "\r\n--{B}\r\nContent-Type: text/plain; charset=\"utf-8\"\r\nContent-disposition: form-data; name=\"=?utf-8?Q?caf=C3=A9?=\"\r\n\r\nv"
         "\r\n--{B}\r\nContent-Type: text/x\r\nContent-disposition: form-data; name=\"=?utf-8?Q?a=3D=3Fb?=\"; filename=\"x y.txt\"\r\n\r\n"
         "\r\n--{B}--\r\n"},
    };
    for (const auto& c : cases)
    {
        Ref<QE::WWWForm> form = New<QE::WWWForm>();
        c.fill(*form);
        std::string expected = c.body;
        if (c.type == "multipart")
        {
            // The boundary is random, so the expected body can only be completed after asking the
            // form. This also requires the headers and the later data to use the same one.
            const std::string boundary = Boundary(form);
            // The loop ends because a boundary of letters and digits cannot bring in another
            // "{B}".
            for (size_t at = expected.find("{B}"); at != std::string::npos; at = expected.find("{B}"))
                expected.replace(at, 3, boundary);
        }
        else
            EXPECT_EQ(c.type, form->get_headers()->get_Item("Content-Type"_s)->ToString()->ToUTF8()) << c.name;
        EXPECT_EQ(expected, Text(form->get_data())) << c.name;
        EXPECT_EQ(Text(form->get_data()), Text(form->get_data())) << c.name << ": reading changes nothing";
    }

    // The boundary: 40 of [0-9A-Za-z], a new one per form, and never inside a part.
    std::string seen;
    for (int i = 0; i < 20; ++i)
    {
        Ref<QE::WWWForm> form = New<QE::WWWForm>();
        form->AddBinaryData("f"_s, Bytes("x"));
        const std::string boundary = Boundary(form);
        ASSERT_EQ(40u, boundary.size());
        EXPECT_EQ(std::string::npos, boundary.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // The character classes are checked over all 800 characters. If each were drawn evenly, a
        // single boundary would lack a digit about once in 1,100, since (52/62)^40 is about
        // 0.0009; over 800 the chance is negligible.
        seen += boundary;
        Ref<QE::WWWForm> clash = New<QE::WWWForm>();
        clash->AddField("a"_s, "b"_s);
        clash->AddBinaryData("f"_s, Bytes("x"));
        const std::string before = Boundary(clash);
        // The new part contains the boundary the form has already given out, so keeping it would
        // end the part early; the form has to draw another.
        clash->AddBinaryData("g"_s, Bytes("<" + before + ">"));
        const std::string after = Boundary(clash);
        EXPECT_NE(before, after) << "drawn again";
        // The "<" limits the search to the content of part g. The delimiter lines also contain the
        // new boundary, but behind two dashes.
        EXPECT_EQ(std::string::npos, Text(clash->get_data()).find("<" + after));
    }
    EXPECT_NE(std::string::npos, seen.find_first_of("0123456789"));
    EXPECT_NE(std::string::npos, seen.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    EXPECT_NE(std::string::npos, seen.find_first_of("abcdefghijklmnopqrstuvwxyz"));

    // Names and types that would break the part's header lines are refused.
    const std::function<void(QE::WWWForm&)> unsafe[] = {
        [](QE::WWWForm& f) { f.AddField("a\"; x=\"y"_s, "v"_s); },
        [](QE::WWWForm& f) { f.AddField("a\r\nX: y"_s, "v"_s); },
        [](QE::WWWForm& f) { f.AddBinaryData("f"_s, Bytes("x"), "a\"b"_s, nullptr); },
        [](QE::WWWForm& f) { f.AddBinaryData("f"_s, Bytes("x"), nullptr, "text/plain\r\nX: y"_s); },
    };
    for (const auto& fill : unsafe)
    {
        Ref<QE::WWWForm> form = New<QE::WWWForm>();
        // Makes the form multipart from the start. The two cases that add only a text field would
        // otherwise be URL-encoded and have no part headers to break.
        form->AddBinaryData("ok"_s, Bytes("x"));
        fill(*form);
        // The refusal comes when the body is built, not when the field is added: fill runs outside
        // Raised, so an exception there would fail the test.
        EXPECT_EQ(System::ArgumentException::StaticClass(), Raised([&] { form->get_data(); }).first);
    }

    EXPECT_EQ("", QE::WWW::EscapeURL(""_s)->ToUTF8());
    EXPECT_EQ(nullptr, QE::WWW::EscapeURL(nullptr));
    // Beside letters, the characters ~*.-()_ pass unchanged; the accented letter is escaped as its
    // two UTF-8 bytes.
    EXPECT_EQ("key%3dval%26x+%c3%a9~*.-()_", QE::WWW::EscapeURL("key=val&x \xc3\xa9~*.-()_"_s)->ToUTF8());
}

TEST_F(WebScripts, ResponseHeadersParseLineByLine)
{
    RunFrames(1);
    // The input mixes all three line endings. Names are upper-cased, so "x: later" replaces the
    // value of X, and the line without a colon is dropped. HTTP-Y comes after the first line and
    // counts as an ordinary header.
    Ref<Dictionary<String, String>> headers = QE::WWW::ParseHTTPHeaderString(
        "HTTP/1.1 200 OK\r\ncontent-type: text/html; charset=ISO-8859-1\nX: a: b \rno colon here\r\nx: later\nHTTP-Y: z"_s);
    std::string all;
    for (Oxbind::KeyValuePair<String, String> h : *headers)
        all += h.Key->ToUTF8() + "=" + h.Value->ToUTF8() + "|";
    EXPECT_EQ("STATUS=HTTP/1.1 200 OK|CONTENT-TYPE=text/html; charset=ISO-8859-1|X=later|HTTP-Y=z|", all);
    // Parsed separately because the longer input overwrites this value. Only the first colon
    // splits, so the second one stays in the value.
    EXPECT_EQ("a: b ", QE::WWW::ParseHTTPHeaderString("X: a: b "_s)->get_Item("X"_s)->ToUTF8()) << "blanks kept";
    EXPECT_FALSE(QE::WWW::ParseHTTPHeaderString("Date: x\nHTTP/1.1 200 OK"_s)->ContainsKey("STATUS"_s)) << "only the first line";
    const auto refused = Raised([] { QE::WWW::ParseHTTPHeaderString(nullptr); });
    EXPECT_EQ(System::ArgumentException::StaticClass(), refused.first);
    // A search from position 0 can match only at the start, so this tests a prefix and allows
    // further text after the message.
    EXPECT_EQ(0u, refused.second.rfind("input was null to ParseHTTPHeaderString", 0)) << refused.second;
}

TEST_F(WebProbeScene, AFormPostedFromACoroutineReachesTheServerAndADisposedRequestResumesItsWaiter)
{
    // The reply holds the single byte E9, which is not valid UTF-8 by itself; the text comes out
    // right only if the charset is read despite its single quotes.
    m_Server.Script("/form", {ScriptedReply::Kind::Answer, "200 OK", "Content-Type: text/plain; charset='ISO-8859-1'\r\n", "caf\xe9"});
    RunFrames(1);
    RegisterIPhoneWWW();
    // Set last, since the probe posts in the first Update that sees an address, and the transfer
    // must be registered by then.
    ProbeURL() = m_Server.URL("/form");
    RunUntil([] { return ProbeNotes().size() >= 2; }, [] { return ProbeInFlight(); });
    ASSERT_EQ(2u, ProbeNotes().size());
    EXPECT_EQ("done 1 error null text caf\xc3\xa9", ProbeNotes()[0]) << "read as ISO-8859-1";
    EXPECT_EQ("resumed after a disposed request", ProbeNotes()[1]);

    std::vector<QuarnTest::RecordedRequest> requests = m_Server.Requests();
    // Only a minimum is required, because the request disposed at once may or may not have reached
    // the server. The post was made first, so it is entry 0.
    ASSERT_GE(requests.size(), 1u);
    const QuarnTest::RecordedRequest& post = requests[0];
    EXPECT_EQ("POST", post.method);
    EXPECT_EQ(QE::Application::get_quarnVersion()->ToUTF8(), post.Header("X-Quarn-Version"));
    EXPECT_EQ(ProbeForm(), post.body + "|" + post.Header("Content-Type")) << "the form's body and type went out";
}

TEST_F(WebScripts, RequestsSendTheirHeadersAndReadBackStatusHeadersAndText)
{
    RunFrames(1);
    RegisterIPhoneWWW();
    // The replies cover a quoted charset, a bare one followed by another parameter, none at all,
    // and an unknown one. The first two send the byte E9 and must be converted; the last two send
    // UTF-8 and must come through unchanged.
    m_Server.Script("/quoted", {ScriptedReply::Kind::Answer, "200 OK", "Content-Type: text/html; charset=\"ISO-8859-1\"\r\nX: a: b\r\n", "\xe9t\xe9"});
    m_Server.Script("/bare", {ScriptedReply::Kind::Answer, "200 OK", "Content-Type: text/html; charset=iso-8859-1; x=y\r\n", "\xe9t\xe9"});
    m_Server.Script("/plain", {ScriptedReply::Kind::Answer, "200 OK", "", "\xc3\xa9t\xc3\xa9"});
    m_Server.Script("/odd", {ScriptedReply::Kind::Answer, "200 OK", "Content-Type: text/html; charset=klingon\r\n", "\xc3\xa9"});
    const struct
    {
        const char* path;
        std::string text;
    } cases[] = {{"/quoted", "\xc3\xa9t\xc3\xa9"}, {"/bare", "\xc3\xa9t\xc3\xa9"}, {"/plain", "\xc3\xa9t\xc3\xa9"}, {"/odd", "\xc3\xa9"}};
    for (const auto& c : cases)
    {
        Ref<QE::WWW> www = New<QE::WWW>(String::New(m_Server.URL(c.path)));
        // Before the transfer ran: no bytes, an 8 x 8 texture, and neither headers nor text.
        EXPECT_EQ(0, www->get_bytes()->get_Length()) << c.path;
        Ref<QE::Texture2D> texture = www->get_texture();
        EXPECT_EQ(8, texture->get_width());
        EXPECT_EQ(8, texture->get_height());
        // The two getters word their messages differently, "finished" here and "ready" for the
        // text, and both are compared exactly.
        EXPECT_EQ("WWW is not finished downloading yet", Raised([&] { www->get_responseHeaders(); }).second);
        EXPECT_EQ("WWW is not ready downloading yet", Raised([&] { www->get_text(); }).second);
        RunUntil([&] { return www->get_isDone(); }, [&] { return !www->get_isDone(); });
        ASSERT_TRUE(www->get_isDone()) << c.path;
        EXPECT_EQ(nullptr, www->get_error()) << c.path;
        EXPECT_EQ(c.text, www->get_text()->ToUTF8()) << c.path;
        Ref<Dictionary<String, String>> headers = www->get_responseHeaders();
        EXPECT_EQ("HTTP/1.1 200 OK", headers->get_Item("STATUS"_s)->ToUTF8()) << c.path;
        if (std::string(c.path) == "/quoted")
        {
            EXPECT_EQ("a: b", headers->get_Item("X"_s)->ToUTF8());
        }
        www->Dispose();
        // After disposal even the state getter raises, so every other check has to come before it.
        const auto disposed = Raised([&] { www->get_isDone(); });
        EXPECT_EQ(System::NullReferenceException::StaticClass(), disposed.first);
        EXPECT_EQ("WWW class has already been disposed.", disposed.second);
    }
    const std::vector<std::string> log = LogMessages();
    // The unknown charset of /odd does not fail the request; it is read as UTF-8 and leaves this
    // message in the log.
    EXPECT_NE(std::find(log.begin(), log.end(), "Unsupported encoding: 'klingon'"), log.end());

    // The engine's request from flat (name, value) arrays: a later equal name wins, an unpaired
    // last name is left out; no body or an empty one makes a GET.
    const struct
    {
        std::vector<const char*> headers;
        const char* body; // nullptr: none
        const char* method;
        const char* a;
        int count; // fields named "A" sent
    } rows[] = {
        {{"A", "1", "A", "2"}, nullptr, "GET", "2", 1},
        {{"A", "1", "B"}, "", "GET", "1", 1},
        {{}, "x", "POST", "", 0},
    };
    for (const auto& row : rows)
    {
        // Created without an address, so the call below is what starts the transfer and the test
        // controls the raw arrays.
        Ref<QE::WWW> raw = New<QE::WWW>();
        Ref<Array<String>> pairs = Array<String>::New(int32_t(row.headers.size()));
        for (size_t i = 0; i < row.headers.size(); ++i)
            pairs->Data()[i] = String::New(row.headers[i]);
        // Keeps a null body apart from one of length 0; the first two rows expect a GET for both.
        Ref<Array<uint8_t>> body = row.body != nullptr ? Bytes(row.body) : nullptr;
        QE::ICalls::WWW_InitWWW(static_cast<System::Object*>(raw.Get()), String::New(m_Server.URL("/echo")).Get(),
                                static_cast<System::Array*>(body.GetObject()), static_cast<System::Array*>(pairs.GetObject()));
        RunUntil([&] { return raw->get_isDone(); }, [&] { return !raw->get_isDone(); });
        // Copied after the transfer is done, when the last entry is the request of this row.
        const QuarnTest::RecordedRequest sent = m_Server.Requests().back();
        EXPECT_EQ(row.method, sent.method);
        int count = 0;
        // Counted over the raw list, because looking up the value of A alone would not reveal that
        // it was sent twice.
        for (const auto& h : sent.headers)
            count += h.first == "A";
        EXPECT_EQ(row.count, count) << row.method;
        EXPECT_EQ(row.a, sent.Header("A"));
        EXPECT_EQ("", sent.Header("B"));
        raw->Dispose();
        raw->Dispose(); // a second disposal finds nothing to release
        EXPECT_EQ(nullptr, raw->m_Ptr);
    }

    // A line break in a header is refused before anything starts.
    const size_t before = m_Server.Requests().size();
    Ref<Dictionary<String, String>> bad = New<Dictionary<String, String>>();
    bad->Add("X-Test"_s, "1\r\nX-Injected: 2"_s);
    EXPECT_EQ(System::ArgumentException::StaticClass(), Raised([&] { New<QE::WWW>(String::New(m_Server.URL("/hello")), nullptr, bad); }).first);
    // Gives a request that had been started in spite of the exception time to reach the server
    // before the counts are compared.
    RunFrames(2);
    EXPECT_EQ(before, m_Server.Requests().size());
}
} // namespace
