// The OpenGL ES 3.0 buffer pool on a real 3.0 context: which free buffer an acquisition takes,
// the two-frame rule, pruning by size and age, and how uploads reach GL.
#include "Runtime/GfxDevice/opengles30/DataBufferGLES30.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/GfxDevice/opengles/FakeGLDriver.h"
#include "Tests/Support/GLContextFixture.h"
#include "Tests/Support/LogCapture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Each test gets a headless context and a pool of its own, so the pool's frame number starts at 0
// and no buffer of an earlier test can turn up in an acquisition.
class DataBufferGLES30Tests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QuarnTest::GLContextParams params;
        params.version = QuarnTest::GLESVersion::kGLES3;
        m_Context = std::make_unique<QuarnTest::HeadlessGLContext>(params);
        ASSERT_TRUE(m_Context->IsValid()) << m_Context->GetError();
        // gGraphicsCaps is shared by the whole process and the upload test changes
        // avoidPartialBufferUpdates in it, so TearDown puts this copy back for the tests that
        // follow.
        m_SavedCaps = gGraphicsCaps;
    }
    void TearDown() override
    {
        // The pool's buffers hold GL names, so they are deleted here while m_Context is still
        // alive.
        m_Pool.DeleteAll();
        gGraphicsCaps = m_SavedCaps;
    }
    // A free buffer of that size, as if drawn from at `frame` and released later.
    DataBufferGLES30* Free(size_t size, int usage = DataBufferGLES30::kBufferDynamicVertex)
    {
        // Nothing here calls RecordRender, so once the pool has advanced two frames the release is
        // not held back and the buffer is free at once.
        DataBufferGLES30* buffer = m_Pool.AcquireBuffer(size, usage);
        m_Pool.ReleaseBuffer(buffer);
        return buffer;
    }
    void Advance(int frames)
    {
        for (int i = 0; i < frames; ++i)
            m_Pool.AdvanceFrame();
    }
    std::vector<uint8_t> ReadBack(DataBufferGLES30* buffer)
    {
        // The vector starts zeroed. If mapping fails it stays so, and the comparison with the
        // non-zero bytes uploaded by the caller then fails instead of reading a null pointer.
        std::vector<uint8_t> bytes(buffer->GetSize());
        glBindBuffer(GL_ARRAY_BUFFER, buffer->GetBuffer());
        const void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes.size()), GL_MAP_READ_BIT);
        if (mapped)
            std::memcpy(bytes.data(), mapped, bytes.size());
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return bytes;
    }

    std::unique_ptr<QuarnTest::HeadlessGLContext> m_Context;
    GraphicsCaps m_SavedCaps;
    // Members are destroyed in reverse order, so with the pool declared last it goes before the
    // context that its buffers belong to.
    BufferManagerGLES30 m_Pool;
};

// Each usage picks its GL target and usage hint, read back from the buffer GL made.
TEST_F(DataBufferGLES30Tests, EachUsageHasItsTargetAndHint)
{
    struct Case
    {
        int usage;
        GLenum target, hint;
    };
    const Case cases[] = {
        {DataBufferGLES30::kBufferStaticVertex, GL_ARRAY_BUFFER, GL_STATIC_DRAW},
        {DataBufferGLES30::kBufferDynamicVertex, GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
        {DataBufferGLES30::kBufferTransformFeedback, GL_TRANSFORM_FEEDBACK_BUFFER, GL_STREAM_COPY},
        {DataBufferGLES30::kBufferStaticIndex, GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
        {DataBufferGLES30::kBufferDynamicIndex, GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
        {DataBufferGLES30::kBufferStaticUniform, GL_UNIFORM_BUFFER, GL_STATIC_DRAW},
        {DataBufferGLES30::kBufferDynamicUniform, GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.usage);
        DataBufferGLES30* buffer = m_Pool.AcquireBuffer(64, c.usage);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetTarget(), unsigned(c.target));
        const uint8_t bytes[64] = {};
        // The usage hint belongs to the data store, so GL can report the chosen one only after the
        // buffer has been specified with data.
        buffer->RecreateWithData(sizeof(bytes), bytes);
        // GL_COPY_READ_BUFFER serves as a neutral binding point: the same query works for vertex,
        // index, uniform and feedback buffers without touching the bindings those use.
        glBindBuffer(GL_COPY_READ_BUFFER, buffer->GetBuffer());
        GLint hint = 0;
        glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_USAGE, &hint);
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        EXPECT_EQ(GLenum(hint), c.hint);
        m_Pool.ReleaseBuffer(buffer);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DataBufferGLES30Tests, AcquiringTakesTheSmallestFreeBufferBelowTwiceTheSize)
{
    // The pool's frame starts past the two-frame window, so releases go straight to the free lists.
    Advance(2);
    DataBufferGLES30* b1500 = Free(1500);
    Free(900);
    // A request of 1000 accepts sizes from 1000 up to but not including 2000, so the 1500-byte
    // buffer fits.
    EXPECT_EQ(m_Pool.AcquireBuffer(1000, DataBufferGLES30::kBufferDynamicVertex), b1500);
    m_Pool.ReleaseBuffer(b1500);

    // Here neither free buffer fits a request of 1000: 2000 is exactly twice the size and the
    // limit is strict, while 900 is too small. The pool must make a new buffer of exactly 1000
    // bytes, which has no storage until something is uploaded.
    BufferManagerGLES30 other;
    other.AdvanceFrame();
    other.AdvanceFrame();
    DataBufferGLES30* b2000 = other.AcquireBuffer(2000, DataBufferGLES30::kBufferDynamicVertex);
    DataBufferGLES30* b900 = other.AcquireBuffer(900, DataBufferGLES30::kBufferDynamicVertex);
    other.ReleaseBuffer(b2000);
    other.ReleaseBuffer(b900);
    DataBufferGLES30* fresh = other.AcquireBuffer(1000, DataBufferGLES30::kBufferDynamicVertex);
    EXPECT_NE(fresh, b2000);
    EXPECT_NE(fresh, b900);
    EXPECT_EQ(fresh->GetSize(), 1000u);
    EXPECT_FALSE(fresh->HasStorage());
    // Free lists are per usage.
    DataBufferGLES30* index = other.AcquireBuffer(2000, DataBufferGLES30::kBufferStaticIndex);
    EXPECT_NE(index, b2000);
    // These two were never released to the pool, so they are deleted by hand; DeleteAll then deals
    // with the ones that were.
    delete index;
    delete fresh;
    other.DeleteAll();
}

TEST_F(DataBufferGLES30Tests, ABufferDrawnThisFrameStaysOutOfReuseForTwoFrames)
{
    // The draw is recorded at frame 5. The buffer is still pending at frame 6 and becomes free at
    // frame 7, two frames after the draw.
    Advance(5);
    DataBufferGLES30* buffer = m_Pool.AcquireBuffer(4096, DataBufferGLES30::kBufferDynamicVertex);
    buffer->RecordRender();
    m_Pool.ReleaseBuffer(buffer);
    EXPECT_EQ(m_Pool.GetPendingCount(), 1u);
    DataBufferGLES30* other = m_Pool.AcquireBuffer(4096, DataBufferGLES30::kBufferDynamicVertex);
    EXPECT_NE(other, buffer);
    delete other;
    Advance(1);
    EXPECT_EQ(m_Pool.GetPendingCount(), 1u);
    Advance(1);
    EXPECT_EQ(m_Pool.GetPendingCount(), 0u);
    EXPECT_EQ(m_Pool.AcquireBuffer(4096, DataBufferGLES30::kBufferDynamicVertex), buffer);
    m_Pool.ReleaseBuffer(buffer);

    // Drawn in the previous frame and released now: the GPU may still read it.
    DataBufferGLES30* late = m_Pool.AcquireBuffer(8192, DataBufferGLES30::kBufferDynamicVertex);
    // The pool is now at frame 7. Released in frame 8, the buffer waits only until frame 9,
    // because the two frames count from the draw and not from the release.
    late->RecordRender();
    Advance(1);
    m_Pool.ReleaseBuffer(late);
    EXPECT_EQ(m_Pool.GetPendingCount(), 1u);
    Advance(1);
    EXPECT_EQ(m_Pool.GetPendingCount(), 0u);
}

TEST_F(DataBufferGLES30Tests, PruningDeletesLargeIdleBuffersSoonerThanSmallOnes)
{
    struct Case
    {
        size_t size;
        uint32_t deletedAtFrame;
    };
    // 57000 bytes weigh 9.5 frames: 50 + 9.5 reaches 59 at the pruning of frame 50.
    for (const Case& c : {Case{6000, 60}, Case{600000, 10}, Case{10, 60}, Case{57000, 50}})
    {
        // A pool per case restarts the frame count at 0, so the frame number at deletion is also
        // the buffer's age. By the same weight, 600000 bytes count as 100 frames and go at frame
        // 10, while 6000 bytes count as 1 and 10 bytes as almost none, so both last until frame
        // 60.
        BufferManagerGLES30 pool;
        DataBufferGLES30* buffer = pool.AcquireBuffer(c.size, DataBufferGLES30::kBufferStaticVertex);
        buffer->RecordRender(); // drawn at frame 0
        pool.ReleaseBuffer(buffer);
        uint32_t deletedAt = 0;
        for (int frame = 1; frame <= 80 && deletedAt == 0; ++frame)
        {
            // The single buffer is either pending or free while it exists, so both counts at zero
            // mean that pruning has deleted it. If that never happens within 80 frames, deletedAt
            // stays 0 and matches no case.
            pool.AdvanceFrame();
            if (pool.GetPendingCount() == 0 && pool.GetFreeCount(DataBufferGLES30::kBufferStaticVertex) == 0)
                deletedAt = pool.GetFrameNumber();
        }
        EXPECT_EQ(deletedAt, c.deletedAtFrame) << c.size;
    }
}

TEST_F(DataBufferGLES30Tests, UploadsSpecifyOnceAndPartialUpdatesKeepTheRest)
{
    const std::vector<uint8_t> ones(64, 1);
    DataBufferGLES30* buffer = m_Pool.AcquireBuffer(64, DataBufferGLES30::kBufferDynamicVertex);
    {
        QuarnTest::GLCallRecorder calls;
        buffer->Upload(0, 64, ones.data());
        EXPECT_EQ(calls.Count("glBufferData"), 1);
        EXPECT_EQ(calls.Count("glBufferSubData"), 0);
        EXPECT_EQ(calls.Count("dest = glMapBufferRange"), 0);
    }
    EXPECT_EQ(ReadBack(buffer), ones);

    // A range update touches the range alone, by sub-update or by a mapped range.
    const std::vector<uint8_t> twos(8, 2);
    for (bool avoidPartial : {false, true})
    {
        gGraphicsCaps.gles.avoidPartialBufferUpdates = avoidPartial;
        // A full upload puts the ones back, so both ways of updating start from the same contents.
        // The recorder is created after it and sees the range update alone.
        buffer->Upload(0, 64, ones.data());
        QuarnTest::GLCallRecorder calls;
        buffer->Upload(16, 8, twos.data());
        // Mesa keeps the rest of a buffer mapped with whole-buffer invalidation, so the request
        // itself is checked: a range update invalidates its range alone.
        for (const std::string& call : calls.Calls())
            EXPECT_EQ(call.find("GL_MAP_INVALIDATE_BUFFER_BIT"), std::string::npos) << call;
        // This is counted before ReadBack, which maps the buffer itself and would add to the
        // record.
        EXPECT_EQ(calls.Count("dest = glMapBufferRange"), avoidPartial ? 1 : 0);
        std::vector<uint8_t> expected = ones;
        std::fill(expected.begin() + 16, expected.begin() + 24, 2);
        EXPECT_EQ(ReadBack(buffer), expected) << avoidPartial;
    }
    m_Pool.ReleaseBuffer(buffer);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(DataBufferGLES30Tests, AnInvalidUsageWarnsAndStillWorks)
{
    LogCapture log;
    // The buffer is built directly, with a usage outside the valid ones. Both lookups, binding and
    // usage, log their own error, and the target falls back to GL_COPY_WRITE_BUFFER, through which
    // an upload still works.
    DataBufferGLES30 buffer(m_Pool, 16, 9);
    EXPECT_NE(log.ConsoleText().find("ERROR: Invalid DataBufferGLES30 binding: 9\n"), std::string::npos)
        << log.ConsoleText();
    EXPECT_NE(log.ConsoleText().find("ERROR: Invalid DataBufferGLES30 usage: 9\n"), std::string::npos);
    EXPECT_EQ(buffer.GetTarget(), unsigned(GL_COPY_WRITE_BUFFER));
    const std::vector<uint8_t> data(16, 7);
    buffer.Upload(0, 16, data.data());
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(DataBufferGLES30Tests, InvalidateAllForgetsPooledNamesWithoutDeletingThem)
{
    Advance(2);
    DataBufferGLES30* buffer = m_Pool.AcquireBuffer(32, DataBufferGLES30::kBufferStaticIndex);
    buffer->RecreateStorage(32);
    // The name is kept because the pool drops its record of the buffer in InvalidateAll. GL still
    // has the object afterwards, so the test deletes it by this name at the end.
    const unsigned name = buffer->GetBuffer();
    m_Pool.ReleaseBuffer(buffer);
    QuarnTest::GLCallRecorder calls;
    m_Pool.InvalidateAll();
    EXPECT_EQ(calls.Count("glDeleteBuffers"), 0);
    EXPECT_TRUE(glIsBuffer(name));
    EXPECT_EQ(m_Pool.GetFreeCount(DataBufferGLES30::kBufferStaticIndex), 0u);
    glDeleteBuffers(1, &name);
}
} // namespace
