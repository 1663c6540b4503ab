// Conversions between the engine's UTF-8 texts and the platform's strings, and the URL
// connection's extension that sends a request on an operation queue, against a loopback server.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Platform/CoreMotion/OperationQueue.h"
#include "PlatformDependent/iPhonePlayer/PlatformStrings.h"
#include "PlatformDependent/iPhonePlayer/URLConnectionExtension.h"
#include "Tests/Support/LoopbackHTTPServer.h"

using QuarnTest::LoopbackHTTPServer;
using QuarnTest::ScriptedReply;

// Malformed input gives an empty string and not the valid part before the fault: "ab" followed by
// a cut-off sequence yields nothing, not "ab". The pair row shows the widening: the four bytes of
// U+1F600 become the two units D83D and DE00, as 1F600 - 10000 = F600 splits into 3D and 200.
TEST(PlatformStrings, MakeNSStringTakesValidUTF8Only)
{
    const struct
    {
        const char* name;
        std::string text;
        std::u16string units;
    } cases[] = {
        {"ascii and e-acute", "A\xC3\xA9", u"A\u00E9"},
        {"a pair", "\xF0\x9F\x98\x80z", u"\U0001F600z"},
        {"an inner zero byte", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"empty", "", u""},
        {"overlong", "a\xC0\x80", u""},
        {"an encoded surrogate", "a\xED\xA0\x80", u""},
        {"cut short at the end", "ab\xE2\x82", u""},
        {"a lone lead byte at the end", "ab\xF8", u""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeNSString(c.text).units, c.units);
        // The overload for C strings stops at the first zero byte and would read "a\0b" as "a", so
        // it is compared only for texts without one.
        if (c.text.find('\0') == std::string::npos)
        {
            EXPECT_EQ(MakeNSString(c.text.c_str()).units, c.units);
        }
    }
    // The cast picks the C string overload, for which null counts as an empty text.
    EXPECT_TRUE(MakeNSString(static_cast<const char*>(nullptr)).units.empty());
}

// The opposite direction follows the same rule: a single unpaired surrogate makes the whole result
// empty, even after valid letters.
TEST(PlatformStrings, MakeStringGivesTheUTF8FormOrNothing)
{
    const struct
    {
        const char* name;
        std::u16string units;
        std::string text;
    } cases[] = {
        {"ascii and e-acute", u"A\u00E9", "A\xC3\xA9"},
        {"a pair", u"\U0001F600z", "\xF0\x9F\x98\x80z"},
        {"a lone high surrogate at the end", std::u16string(u"ab") + char16_t(0xD83D), ""},
        {"a high surrogate before a letter", std::u16string(1, char16_t(0xD83D)) + u"a", ""},
        {"a lone low surrogate", std::u16string(u"a") + char16_t(0xDE00), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NSString string;
        string.units = c.units;
        EXPECT_EQ(MakeString(&string), c.text);
    }
    EXPECT_EQ(MakeString(nullptr), "");
    // The literal is split because "e" is a hexadecimal digit; written in one piece, the escape
    // before it would swallow the letter.
    const NSString back = MakeNSString("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
    EXPECT_EQ(MakeString(&back), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
}

TEST(URLConnectionExtension, TheRequestIsSentOnTheQueueAndItsAnswerHandedToTheHandler)
{
    // Declared before the queue, so the server is destroyed after it and is still there while
    // operations may run.
    LoopbackHTTPServer server;
    ScriptedReply close;
    // This path drops the connection without an answer, which is the one case here that counts as
    // a failed request.
    close.kind = ScriptedReply::Kind::Close;
    server.Script("/closed", close);
    // Filled in on the queue's thread and read by the test only after the wait. The defaults match
    // what the failing row expects, a status of 0 and no data.
    struct Answer
    {
        bool called = false, failed = false;
        int status = 0;
        std::string data, error;
        std::thread::id thread;
    };
    const struct
    {
        const char* path;
        const char* method;
        // An HTTP error status is still an answer: the 404 row arrives with its status and body
        // and without an error. Only the closed connection sets this.
        bool failed;
        int status;
        const char* data;
    } cases[] = {
        {"/echo", "POST", false, 200, "2:hi"},
        {"/missing", "GET", false, 404, "no such page"},
        {"/closed", "GET", true, 0, ""},
    };
    NSOperationQueue queue;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        URLRequest request;
        request.url = server.URL(c.path);
        request.method = c.method;
        if (request.method == "POST")
            request.body = {'h', 'i'};
        request.SetHeader("X-Probe", "1");
        // A fresh one for each row, captured by reference below; the handler therefore has to
        // finish before the loop body ends, which the wait ensures.
        Answer answer;
        customSendAsynchronousRequest(request, &queue,
                                      [&answer](const URLResponse* response, const std::vector<char>* data, const std::string* error) {
                                          answer.called = true;
                                          answer.thread = std::this_thread::get_id();
                                          answer.failed = error != nullptr;
                                          // Error and response exclude each other. On failure the
                                          // other two pointers are null, so the handler must
                                          // return before the lines that read through them.
                                          if (error != nullptr)
                                          {
                                              answer.error = *error;
                                              EXPECT_EQ(response, nullptr);
                                              EXPECT_EQ(data, nullptr);
                                              return;
                                          }
                                          answer.status = response->status;
                                          answer.data.assign(data->begin(), data->end());
                                      });
        queue.WaitUntilAllOperationsAreFinished();
        // Had the handler not run, the checks below would only be comparing default values.
        ASSERT_TRUE(answer.called);
        EXPECT_NE(answer.thread, std::this_thread::get_id()) << "the handler runs on the queue";
        EXPECT_EQ(answer.failed, c.failed);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.data, c.data);
        if (c.failed)
        {
            EXPECT_FALSE(answer.error.empty());
        }
    }
    const std::vector<QuarnTest::RecordedRequest> received = server.Requests();
    // The closed connection counts too: its request reached the server before the connection was
    // dropped.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].body, "hi");
    EXPECT_EQ(received[0].Header("X-Probe"), "1");
    EXPECT_EQ(received[1].method, "GET");
}
