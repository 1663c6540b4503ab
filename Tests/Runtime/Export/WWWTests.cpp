/*
 * Checks downloads without a network, and how far a truncated JPEG decodes. Tests hand bytes to a
 * scripted download, which stores them and feeds the web stream that tells containers from plain
 * data. Calls queued with CallWhenDone wait in the delayed call manager, so the fixture sets up
 * that manager and a test clock, and RunFrame moves both on. The JPEG part uses none of this: it
 * encodes an image in memory, decodes it whole and cut short, and collects libjpeg's warnings.
 */
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/QuarnWebStream.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Export/JPEGMemsrc.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/QuarnVersion.h"
#include "Tests/Support/ContainerScenarios.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/ManualClock.h"

#include <jerror.h>

namespace
{
// The platform download of these tests: bytes arrive when the test delivers them.
class ScriptedWWW : public WWW
{
public:
    ScriptedWWW(const char* url, bool cached, unsigned int crc) : WWW(cached, 0, crc), m_Url(url) {}

    // The bytes and the done flag are stored before the feed, so the base class can read them back
    // through the overrides below.
    void Deliver(const Bytes& bytes, bool done)
    {
        m_Data.insert(m_Data.end(), bytes.begin(), bytes.end());
        m_Done = done;
        FeedQuarnWebStream(done);
    }

    const unsigned char* GetData() override { return m_Data.data(); }
    const unsigned char* GetPartialData() const override { return m_Data.data(); }
    int GetSize() override { return int(m_Data.size()); }
    int GetPartialSize() const override { return int(m_Data.size()); }
    double GetETA() const override { return 0.0; }
    void LockPartialData() override { m_Locks++; }
    void UnlockPartialData() override { m_Locks--; }
    void Cancel() override {}
    float GetProgress() const override { return m_Done ? 1.0F : 0.0F; }
    float GetUploadProgress() const override { return 1.0F; }
    const char* GetUrl() const override { return m_Url.c_str(); }
    bool HasDownloadedOrMayBlock() override { return m_Done; }
    void BlockUntilDone() override {}
    int GetType() const override { return 0; }
    bool IsDownloadingDone() const override { return m_Done; }
    void FeedQuarnWebStream(bool isDone) override { FeedQuarnWebStreamBase(isDone); }
    int GetEstimatedDownloadSize() const override { return GetEstimatedDownloadSizeBase(); }

    bool IsStreamDecided() const { return m_StreamDecided; }
    int ReferenceCount() const { return m_ReferenceCount.load(); }
    int m_Locks = 0;
    bool m_Done = false;

private:
    std::string m_Url;
    Bytes m_Data;
};

WWWHeaders s_LastHeaders;
// Keeps the headers as WWW::Create passes them on, after its own changes, and returns a download
// with one reference that the test must release.
WWW* CaptureHeaders(const char* url, const char*, int, const WWWHeaders& headers, bool cached, int, unsigned int crc)
{
    s_LastHeaders = headers;
    return new ScriptedWWW(url, cached, crc);
}

// Returns at once, so code waiting through the stream's sleep function costs no real time.
void YieldInsteadOfSleeping(double) {}

class WWWTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        EnsureTestTimeManager();
        m_Manager = static_cast<DelayedCallManager*>(Object::Produce(ClassID_DelayedCallManager, 0, kMemBaseObject, kObjectCreateLocked));
        m_Manager->Reset();
        SetManagerPtrInContext(kDelayedCallManager, m_Manager);
        SetTestClock(10.0, 10);
        InitializeQuarnWebStreams();
        CacheDownloadBuffers::StaticInitialize();
        InitializeWWW();
        QuarnWebStream::SetSleepFunction(YieldInsteadOfSleeping);
        WWW::SetPlatformFactory(CaptureHeaders);
    }
    void TearDown() override
    {
        CleanupQuarnWebStreams();
        CacheDownloadBuffers::StaticDestroy();
        // The sleep function and the factory are global, so they are unset before another test can
        // meet them.
        QuarnWebStream::SetSleepFunction(nullptr);
        WWW::SetPlatformFactory(nullptr);
        EngineFixture::TearDown();
    }

    // Sets the time to 10 + frame seconds along with the frame number, then runs the calls that
    // are due. Tests pass rising frames from 11 on, since SetUp starts at frame 10.
    void RunFrame(int frame)
    {
        SetTestClock(10.0 + frame, frame);
        m_Manager->Update(kDelayedCallAfterUpdate);
    }

    DelayedCallManager* m_Manager = nullptr;
};

struct Waiter
{
    int runs = 0;
    int cleanups = 0;
    // A non-null marker that is not dereferenced: if it is still here, OnDone did not run; a null
    // means it ran without an object.
    Object* object = reinterpret_cast<Object*>(1);
    std::vector<std::string> order;
};

void OnDone(Object* object, void* userData)
{
    Waiter& waiter = *static_cast<Waiter*>(userData);
    waiter.runs++;
    waiter.object = object;
    waiter.order.push_back("run");
}

void OnCleanup(void* userData)
{
    Waiter& waiter = *static_cast<Waiter*>(userData);
    waiter.cleanups++;
    waiter.order.push_back("cleanup");
}

Bytes ContainerBytes(size_t size)
{
    StreamHeaderFields fields;
    const Bytes data = MakeContainerData({{"a", MakePatternBytes(size, 1)}});
    fields.entries = {{0, uint32_t(data.size())}};
    return MakeStream(fields, LzmaCompress(data));
}
} // namespace

TEST_F(WWWTest, EngineHeaderOnHttpAndHttpsOnly)
{
    struct Case
    {
        const char* url;
        bool added;
    };
    const Case cases[] = {
        {"http://host/a", true}, {"https://host/a", true}, {"file:///tmp/a", false}, {"ftp://host/a", false}, {"HTTP://host/a", false},
    };
    for (const Case& c : cases)
    {
        // The caller's own version value is replaced where the engine adds its header and kept
        // elsewhere; the unrelated header passes through in both cases.
        WWWHeaders headers = {{"X-Quarn-Version", "caller's"}, {"Accept", "*/*"}};
        WWW* download = WWW::Create(c.url, nullptr, 0, headers, true, false, 0, 0);
        ASSERT_NE(nullptr, download);
        EXPECT_EQ(c.added ? kQuarnVersion : "caller's", s_LastHeaders["X-Quarn-Version"]) << c.url;
        EXPECT_EQ("*/*", s_LastHeaders["Accept"]) << c.url;
        download->Release();
    }
}

TEST_F(WWWTest, EtaUsesAtLeastATenthOfASecond)
{
    ManualClock clock(100.0);
    clock.Set(102.0);
    // 500 of 1000 bytes in 2 s is 250 bytes/s, so the other 500 take 2 s.
    EXPECT_DOUBLE_EQ(2.0, CalculateEta(500, 1000, 100.0));
    clock.Set(100.05);
    // Only 0.05 s have passed, but 0.1 is used: 5000 bytes/s and 0.1 s left, not 0.05.
    EXPECT_DOUBLE_EQ(0.1, CalculateEta(500, 1000, 100.0));
    // More bytes than the expected size give zero, not a negative time.
    EXPECT_DOUBLE_EQ(0.0, CalculateEta(1200, 1000, 100.0));
}

TEST_F(WWWTest, CallWhenDoneRunsOnceFromTheNextFrameThenCleansUp)
{
    Object* target = CreateObjectFromCode<Quarn::Material>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    ScriptedWWW* download = new ScriptedWWW("http://host/a", false, 0);
    download->Deliver(Bytes(10, 'x'), true);
    Waiter waiter;
    download->CallWhenDone(OnDone, target, &waiter, OnCleanup);
    // The queued call holds a reference of its own, so the download outlives a release by its
    // creator while the call waits.
    EXPECT_EQ(2, download->ReferenceCount());
    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(0, waiter.runs) << "not in the frame it was added";
    RunFrame(11);
    RunFrame(12);
    EXPECT_EQ((std::vector<std::string>{"run", "cleanup"}), waiter.order);
    EXPECT_EQ(target, waiter.object);
    EXPECT_EQ(1, download->ReferenceCount());
    download->Release();
}

TEST_F(WWWTest, CallWhenDoneWaitsForTheDownloadAndDropsWithItsObject)
{
    Object* owner = CreateObjectFromCode<Quarn::Material>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    ScriptedWWW* download = new ScriptedWWW("http://host/a", false, 0);
    Waiter waiter;
    download->CallWhenDone(OnDone, owner, &waiter, OnCleanup);
    // The manager reaches the call here but the download is not done, so the call stays queued for
    // a later frame.
    RunFrame(11);
    EXPECT_EQ(0, waiter.runs);
    download->Deliver(Bytes(10, 'x'), true);
    RunFrame(12);
    EXPECT_EQ(1, waiter.runs);

    Object* target = CreateObjectFromCode<Quarn::Material>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    Waiter dropped;
    ScriptedWWW* pending = new ScriptedWWW("http://host/b", false, 0);
    pending->CallWhenDone(OnDone, target, &dropped, OnCleanup);
    // The object goes before the call's next pass: the callback is dropped, yet the clean-up still
    // runs, so what userData points to can be given up there.
    DestroySingleObject(target);
    RunFrame(13);
    EXPECT_EQ((std::vector<std::string>{"cleanup"}), dropped.order);
    EXPECT_EQ(1, pending->ReferenceCount());
    pending->Release();
    download->Release();

    // Without an object (instance id 0) the first pass drops the call, done or not: only the
    // clean-up runs, and the download gets its reference back.
    for (bool done : {true, false})
    {
        ScriptedWWW* orphan = new ScriptedWWW("http://host/o", false, 0);
        if (done)
            orphan->Deliver(Bytes(10, 'x'), true);
        Waiter unowned;
        orphan->CallWhenDone(OnDone, nullptr, &unowned, OnCleanup);
        RunFrame(done ? 14 : 16);
        RunFrame(done ? 15 : 17);
        EXPECT_EQ((std::vector<std::string>{"cleanup"}), unowned.order) << (done ? "done" : "pending");
        EXPECT_EQ(1, orphan->ReferenceCount());
        orphan->Release();
    }
}

TEST_F(WWWTest, ContainerDownloadsGoToAWebStream)
{
    // Undecided until the header is complete; plain once a NUL-ended text is not a signature.
    ScriptedWWW* container = new ScriptedWWW("http://host/c.bundle", false, 0);
    const Bytes bytes = ContainerBytes(5000);
    // Five bytes do not complete the header, so the choice stays open.
    container->Deliver(Bytes(bytes.begin(), bytes.begin() + 5), false);
    EXPECT_FALSE(container->IsStreamDecided());
    // The last byte is held back while the download is called done, so the stream ends one byte
    // short of the length its header states.
    container->Deliver(Bytes(bytes.begin() + 5, bytes.end() - 1), true);
    ASSERT_NE(nullptr, container->GetQuarnWebStream());
    EXPECT_EQ(0, container->m_Locks);
    container->GetQuarnWebStream()->WaitForThreadDecompression();
    // The estimate comes from the header, so it is the full size although one byte fewer arrived.
    EXPECT_EQ(int(bytes.size()), container->GetEstimatedDownloadSize());
    EXPECT_TRUE(container->IsDone());
    const std::string expected = "Bad file length. URL: http://host/c.bundle";
    EXPECT_EQ(expected, container->GetError());
    EXPECT_EQ(expected, container->GetError()) << "the URL is appended once";
    container->Release();

    ScriptedWWW* plain = new ScriptedWWW("http://host/p.png", false, 0);
    // The zero at index 4 ends the text, which is enough to rule out a container while the
    // download still runs.
    plain->Deliver(Bytes{0x89, 'P', 'N', 'G', 0, 1, 2}, false);
    EXPECT_TRUE(plain->IsStreamDecided());
    EXPECT_EQ(nullptr, plain->GetQuarnWebStream());
    EXPECT_FALSE(plain->IsDone());
    EXPECT_EQ(nullptr, plain->GetError());
    plain->Release();

    ScriptedWWW* text = new ScriptedWWW("http://host/t.txt", false, 0);
    // No zero in 100 bytes leaves the choice open, yet a finished download without a stream counts
    // as done.
    text->Deliver(Bytes(100, 'a'), true);
    EXPECT_FALSE(text->IsStreamDecided());
    EXPECT_TRUE(text->IsDone());
    text->Release();
}

namespace
{
struct WarningManager
{
    // This must stay the first member: libjpeg holds a pointer to it in cinfo->err, and both
    // callbacks cast that pointer back to the whole struct.
    jpeg_error_mgr base;
    std::vector<int> warnings;
    jmp_buf fail;
};

void RecordWarning(j_common_ptr cinfo, int level)
{
    WarningManager* manager = reinterpret_cast<WarningManager*>(cinfo->err);
    // libjpeg passes a negative level for corrupt-data warnings and zero or more for trace
    // messages.
    if (level < 0)
        manager->warnings.push_back(cinfo->err->msg_code);
}

void FailDecode(j_common_ptr cinfo)
{
    // error_exit must not return to libjpeg, so control jumps to the setjmp in the test.
    longjmp(reinterpret_cast<WarningManager*>(cinfo->err)->fail, 1);
}

std::vector<unsigned char> EncodeJpeg(int width, int height)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        for (int x = 0; x < width; x++)
        {
            row[size_t(x) * 3] = uint8_t(x * 4);
            row[size_t(x) * 3 + 1] = uint8_t(cinfo.next_scanline * 4);
            row[size_t(x) * 3 + 2] = uint8_t((x * 7919 + cinfo.next_scanline * 104729) % 251);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest allocated out with malloc and the length is final after jpeg_finish_compress,
    // so the bytes are copied here and the buffer is then freed.
    std::vector<unsigned char> bytes(out, out + size);
    free(out);
    return bytes;
}
} // namespace

TEST(JPEGMemsrc, TruncatedImageDecodesAsFarAsItsDataGoes)
{
    const std::vector<unsigned char> whole = EncodeJpeg(64, 64);
    // Cut inside the scan data, after the tables.
    for (size_t length : {whole.size(), whole.size() * 3 / 4})
    {
        jpeg_decompress_struct cinfo;
        WarningManager error;
        cinfo.err = jpeg_std_error(&error.base);
        // Set after jpeg_std_error, which fills in the whole table and would overwrite them.
        error.base.emit_message = RecordWarning;
        error.base.error_exit = FailDecode;
        jpeg_create_decompress(&cinfo);
        if (setjmp(error.fail) != 0)
        {
            char text[JMSG_LENGTH_MAX];
            (*error.base.format_message)(reinterpret_cast<j_common_ptr>(&cinfo), text);
            jpeg_destroy_decompress(&cinfo);
            FAIL() << "decoding failed at length " << length << ": " << text;
        }
        jpeg_memory_src(&cinfo, whole.data(), length);
        ASSERT_EQ(JPEG_HEADER_OK, jpeg_read_header(&cinfo, TRUE));
        jpeg_start_decompress(&cinfo);
        std::vector<unsigned char> row(cinfo.output_width * cinfo.output_components);
        int rows = 0;
        // The loop asks for rows until the image height, not until the data ends; past the cut the
        // decoder still delivers rows, so both lengths give 64.
        while (cinfo.output_scanline < cinfo.output_height)
        {
            JSAMPROW out[1] = {row.data()};
            rows += int(jpeg_read_scanlines(&cinfo, out, 1));
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        EXPECT_EQ(64, rows);
        const bool eofWarned = std::find(error.warnings.begin(), error.warnings.end(), int(JWRN_JPEG_EOF)) != error.warnings.end();
        EXPECT_EQ(length < whole.size(), eofWarned) << length;
    }
}
