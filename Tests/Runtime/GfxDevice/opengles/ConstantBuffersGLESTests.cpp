// Uniform buffers on a real OpenGL ES 3.0 context: one buffer per name and size, uploads only of
// changed data, bindings every update (draws skip the ones GL holds), memory accounting.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles30/ExtensionsGLES30.h"
#include "Tests/Runtime/GfxDevice/opengles/FakeGLDriver.h"
#include "Tests/Support/GLContextFixture.h"
#include "Tests/Support/LogCapture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
class ConstantBuffersGLESTests : public QuarnTest::GLContextFixture
{
protected:
    // The extension set-up comes second so that it runs with the fixture's context in place.
    void SetUp() override
    {
        QuarnTest::GLContextFixture::SetUp();
        ExtFuncGLES3_InitExt();
    }

    // The buffer's bytes as GL holds them.
    static std::vector<uint8_t> ReadBack(unsigned buffer, int size)
    {
        // The 0xEE fill makes a failed mapping visible, as none of the expected contents consist
        // of that byte.
        std::vector<uint8_t> bytes(size_t(size), 0xEE);
        // This binds only the general target. The indexed bindings that the tests look at are left
        // as they were.
        glBindBuffer(GL_UNIFORM_BUFFER, buffer);
        if (const void* mapped = glMapBufferRange(GL_UNIFORM_BUFFER, 0, size, GL_MAP_READ_BIT))
        {
            memcpy(bytes.data(), mapped, size_t(size));
            glUnmapBuffer(GL_UNIFORM_BUFFER);
        }
        return bytes;
    }
};

// Buffer names are small integers, not addresses, so the memory accounting files them under a
// made-up pointer with the top two bits set: name 5 becomes 0xC0000005. The key built here has to
// match the one used when the buffer was registered.
void* AccountingKey(unsigned buffer)
{
    return reinterpret_cast<void*>(uintptr_t(buffer | 0xC0000000u));
}

TEST_P(ConstantBuffersGLESTests, OneBufferPerNameAndSize)
{
    ConstantBuffersGLES buffers;
    buffers.SetCBInfo(5, 64);
    buffers.SetCBInfo(5, 64);
    EXPECT_EQ(buffers.GetBufferCount(), 1u);
    buffers.SetCBInfo(5, 128);
    EXPECT_EQ(buffers.GetBufferCount(), 2u);
    // The result is the buffer's position in order of creation. The size takes part in the match,
    // so the 64-byte buffer of the same name at position 0 is passed over.
    EXPECT_EQ(buffers.FindAndBindCB(5, -1, 128), 1);
    EXPECT_EQ(buffers.FindAndBindCB(6, -1, 64), -1);

    ExternalAllocInfo info;
    // Taken before Clear, because the name is needed afterwards to show that both the accounting
    // entry and the GL object are gone.
    const unsigned first = buffers.GetBufferName(0);
    ASSERT_TRUE(GetExternalGfxAllocation(AccountingKey(first), &info));
    EXPECT_EQ(info.size, 64u);
    buffers.Clear();
    EXPECT_EQ(buffers.GetBufferCount(), 0u);
    EXPECT_FALSE(GetExternalGfxAllocation(AccountingKey(first), &info));
    EXPECT_FALSE(glIsBuffer(first));
}

TEST_P(ConstantBuffersGLESTests, UnchangedConstantsCostOnlyTheBinding)
{
    ConstantBuffersGLES buffers;
    buffers.SetCBInfo(1, 32);
    const int position = buffers.FindAndBindCB(1, 2, 32);
    ASSERT_EQ(position, 0);
    const float values[4] = {1, 2, 3, 4};
    buffers.SetCBConstant(position, 16, values, sizeof(values));
    {
        // The recorder lives only inside the block, so each count covers a single update and not
        // the read-back.
        QuarnTest::GLCallRecorder calls;
        buffers.UpdateBuffers();
        EXPECT_EQ(calls.Count("glBufferData"), 1);
        EXPECT_EQ(calls.Count("glBindBufferBase"), 1);
    }
    // Bytes 0 to 15 were never set and must reach GL as zeroes.
    std::vector<uint8_t> expected(32, 0);
    memcpy(expected.data() + 16, values, sizeof(values));
    EXPECT_EQ(ReadBack(buffers.GetBufferName(position), 32), expected);

    // A second array with equal contents shows that values are compared, not pointers. The zero
    // word at offset 0 matches the buffer's initial contents, so it is no change either.
    const float sameValues[4] = {1, 2, 3, 4};
    const int sameWord = 0;
    buffers.SetCBConstant(position, 16, sameValues, sizeof(sameValues));
    buffers.SetCBConstant(position, 0, &sameWord, 4);
    EXPECT_FALSE(buffers.IsDirty(position));
    {
        QuarnTest::GLCallRecorder calls;
        buffers.UpdateBuffers();
        EXPECT_EQ(calls.Count("glBufferData"), 0);
        EXPECT_EQ(calls.Count("glBindBufferBase"), 1);
    }
    const int changedWord = 7;
    buffers.SetCBConstant(position, 4, &changedWord, 4);
    EXPECT_TRUE(buffers.IsDirty(position));
    // Dropping the requested binding separates the two jobs of an update: the changed word is
    // still uploaded, but nothing is bound.
    buffers.ResetBinds();
    {
        QuarnTest::GLCallRecorder calls;
        buffers.UpdateBuffers();
        EXPECT_EQ(calls.Count("glBufferData"), 1);
        EXPECT_EQ(calls.Count("glBindBufferBase"), 0);
    }
    GLint bound = -1;
    // Index 2 still holds the buffer from the earlier updates, since new data for a buffer does
    // not disturb its bindings.
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 2, &bound);
    EXPECT_EQ(unsigned(bound), buffers.GetBufferName(position));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(ConstantBuffersGLESTests, DrawUpdatesBindOnlyWhereTheIndexLacksTheBuffer)
{
    ConstantBuffersGLES buffers;
    buffers.SetCBInfo(1, 32);
    const int position = buffers.FindAndBindCB(1, 2, 32);
    ASSERT_EQ(position, 0);
    struct Step
    {
        const char* what;
        void (*before)(ConstantBuffersGLES& buffers);
        bool forDraw;
        int binds;
        int index;
    };
    // The steps run in order on one object, and each relies on the bindings left by the one
    // before. "Draw after it" needs no bind because the plain update has just made it at index 2,
    // and "forgotten" binds index 3 again although the request is unchanged.
    const Step steps[] = {
        {"first draw", [](ConstantBuffersGLES&) {}, true, 1, 2},
        {"next draw", [](ConstantBuffersGLES&) {}, true, 0, 2},
        {"plain update", [](ConstantBuffersGLES&) {}, false, 1, 2},
        {"draw after it", [](ConstantBuffersGLES&) {}, true, 0, 2},
        {"new index", [](ConstantBuffersGLES& b) { b.FindAndBindCB(1, 3, 32); }, true, 1, 3},
        {"forgotten", [](ConstantBuffersGLES& b) { b.ForgetBindings(); }, true, 1, 3},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.before(buffers);
        // Where a bind is due, the index is emptied first so that the read-back shows it happened.
        if (step.binds > 0)
            glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(step.index), 0);
        // Created after the index was emptied, so the test's own glBindBufferBase is not counted.
        QuarnTest::GLCallRecorder calls;
        if (step.forDraw)
            buffers.UpdateBuffersForDraw();
        else
            buffers.UpdateBuffers();
        EXPECT_EQ(calls.Count("glBindBufferBase"), step.binds);
        GLint bound = -1;
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, GLuint(step.index), &bound);
        EXPECT_EQ(unsigned(bound), buffers.GetBufferName(position));
    }
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(ConstantBuffersGLESTests, WritesOutsideTheBufferAreRefused)
{
    ConstantBuffersGLES buffers;
    buffers.SetCBInfo(1, 16);
    const float values[4] = {1, 2, 3, 4};
    LogCapture log;
    // 16 bytes from offset 4 would end at 20 in a 16-byte buffer. The whole write is dropped, not
    // just the tail, as the zeroes read back below show.
    buffers.SetCBConstant(0, 4, values, sizeof(values));
    // Only position 0 exists.
    buffers.SetCBConstant(1, 0, values, 4);
    // The refused size must leave no entry behind, so the count stays at 1.
    buffers.SetCBInfo(2, 70000);
    EXPECT_EQ(buffers.GetBufferCount(), 1u);
    EXPECT_EQ(log.EntryCount(), 3u);
    buffers.UpdateBuffers();
    EXPECT_EQ(ReadBack(buffers.GetBufferName(0), 16), std::vector<uint8_t>(16, 0));
}

// Uniform buffers came with OpenGL ES 3.0, so there is no 2.0 run.
INSTANTIATE_TEST_SUITE_P(GLES, ConstantBuffersGLESTests, ::testing::Values(QuarnTest::GLESVersion::kGLES3),
                         QuarnTest::GLESVersionName);
} // namespace
