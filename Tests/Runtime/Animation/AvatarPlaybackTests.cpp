// The animator's recorder: snapshots of the avatar memory in a ring or a list, played back by time.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RuntimeFixture.h"

namespace
{
using kinetra::animation::AvatarMemory;

// Fixture with ten ready avatar memories. RuntimeFixture::SetUp runs before they are marked, and
// each test builds its own recorder on the animation label so that its snapshots can be counted
// there.
class AvatarPlaybackTest : public RuntimeFixture
{
protected:
    // Counts the live allocations of the animation allocator. Only differences between two calls
    // are compared, so blocks that existed before the recording do not matter.
    static size_t AnimationBlocks() { return GetMemoryManager().GetAllocator(kMemAnimation)->GetNumberOfAllocations(); }

    void SetUp() override
    {
        RuntimeFixture::SetUp();
        for (int n = 0; n < 10; ++n)
            m_Memories[n].m_PivotWeight = float(n);
    }
    // Frame n is recognised by its pivot weight n.
    AvatarMemory& Frame(int n) { return m_Memories[n]; }
    // A missing snapshot gives -1, which no frame can have, since the weights run from 0 to 9.
    static float Id(const AvatarMemory* snapshot) { return snapshot ? snapshot->m_PivotWeight : -1.0f; }

private:
    AvatarMemory m_Memories[10];
};
} // namespace

TEST_F(AvatarPlaybackTest, RingKeepsTheNewestFrames)
{
    AvatarPlayback recorder(kMemAnimation, 3);
    ASSERT_EQ(3u, recorder.GetFrames().size());
    // Taken after the recorder is built, so the storage of its slots is not counted as a snapshot.
    const size_t blocksBefore = AnimationBlocks();
    for (int n = 1; n <= 5; ++n)
        recorder.RecordFrame(0.5f, Frame(n));
    EXPECT_EQ(3u, AnimationBlocks() - blocksBefore) << "the two overwritten snapshots were destroyed";
    // The fifth frame lands in slot 4 % 3 = 1, so the newest is in slot 1 and the oldest, frame 3,
    // in slot 2.
    EXPECT_EQ(2, recorder.GetStartIndex());
    EXPECT_EQ(1, recorder.GetStopIndex());
    EXPECT_EQ(1, recorder.GetCursorIndex());
    // Slots 0, 1, 2 hold frames 4, 5, 3 at times from 0 by 0.5.
    const std::vector<AvatarFrame>& frames = recorder.GetFrames();
    // The first recorded frame is at time 0 whatever its delta, so frame n is at (n - 1) * 0.5,
    // for instance frame 4 at 1.5.
    const float ids[3] = {4.0f, 5.0f, 3.0f}, times[3] = {1.5f, 2.0f, 1.0f};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ids[i], Id(frames[i].m_AvatarMemory)) << "slot " << i;
        EXPECT_EQ(times[i], frames[i].m_Time) << "slot " << i;
    }
    EXPECT_EQ(2.0f, recorder.CursorTime());
    EXPECT_EQ(2.0f, recorder.StopTime());

    struct Play
    {
        float time;
        float expectedId, expectedTime;
        int expectedCursor;
    };
    // Playing picks the latest frame at or before the asked time, clamped to the stored range: 1.7
    // lies between 1.5 and 2.0 and gives frame 4 in slot 0.
    const Play plays[] = {
        {0.2f, 3.0f, 1.0f, 2}, // before the first: the first
        {1.0f, 3.0f, 1.0f, 2},
        {1.7f, 4.0f, 1.5f, 0},
        {9.0f, 5.0f, 2.0f, 1}, // after the last: the last
    };
    for (const Play& p : plays)
    {
        // A value that no frame has, so a call that failed to write the time would show.
        float frameTime = -5.0f;
        EXPECT_EQ(p.expectedId, Id(recorder.PlayFrame(p.time, frameTime))) << "time " << p.time;
        EXPECT_EQ(p.expectedTime, frameTime) << "time " << p.time;
        EXPECT_EQ(p.expectedCursor, recorder.GetCursorIndex()) << "time " << p.time;
        EXPECT_EQ(p.expectedTime, recorder.CursorTime());
        // Playing moves the cursor but not the end of the recording.
        EXPECT_EQ(2.0f, recorder.StopTime());
    }
    // The snapshot is a copy: the source's later changes do not reach it.
    AvatarMemory& source = Frame(6);
    // The last row of the table left the cursor on the newest frame, so this one is stored at 2.0
    // + 0.25 = 2.25.
    recorder.RecordFrame(0.25f, source);
    source.m_PivotWeight = 7.0f;
    float frameTime = 0.0f;
    EXPECT_EQ(6.0f, Id(recorder.PlayFrame(9.0f, frameTime)));
    EXPECT_EQ(2.25f, frameTime);

    recorder.Clear();
    EXPECT_EQ(0u, AnimationBlocks() - blocksBefore);
}

// Capacity 0: a list; recording after playing back goes on from the played frame.
TEST_F(AvatarPlaybackTest, ListGrowsAndRecordsOnFromThePlayedFrame)
{
    AvatarPlayback recorder(kMemAnimation, 0);
    float frameTime = 0.0f;
    // With nothing recorded there is no snapshot to return, and both times read -1, which tells an
    // empty recorder from one at time 0.
    EXPECT_EQ(nullptr, recorder.PlayFrame(1.0f, frameTime));
    EXPECT_EQ(-1.0f, recorder.CursorTime());
    EXPECT_EQ(-1.0f, recorder.StopTime());
    // The first delta, 0.1, is not counted: the four frames lie at 0, 0.2, 0.5 and 0.9.
    for (int n = 1; n <= 4; ++n)
        recorder.RecordFrame(0.1f * float(n), Frame(n));
    ASSERT_EQ(4u, recorder.GetFrames().size());
    EXPECT_EQ(0, recorder.GetStartIndex());
    EXPECT_EQ(3, recorder.GetStopIndex());
    EXPECT_FLOAT_EQ(0.9f, recorder.StopTime()); // 0 + 0.2 + 0.3 + 0.4

    // 0.3 falls between 0.2 and 0.5, so frame 2 at index 1 is played and the cursor stays there.
    EXPECT_EQ(2.0f, Id(recorder.PlayFrame(0.3f, frameTime)));
    // Recording continues behind the cursor: the new frame takes index 2 at 0.2 + 0.05 = 0.25 and
    // becomes the end, so the old frames at 0.5 and 0.9 can no longer be played.
    recorder.RecordFrame(0.05f, Frame(9));
    EXPECT_EQ(2, recorder.GetStopIndex());
    EXPECT_EQ(9.0f, Id(recorder.PlayFrame(5.0f, frameTime)));
    EXPECT_FLOAT_EQ(0.25f, frameTime);
    EXPECT_FLOAT_EQ(0.25f, recorder.StopTime());

    recorder.Clear();
    EXPECT_TRUE(recorder.GetFrames().empty());
    EXPECT_EQ(nullptr, recorder.PlayFrame(1.0f, frameTime));
    EXPECT_EQ(-1.0f, recorder.StopTime());
    recorder.RecordFrame(0.5f, Frame(1));
    EXPECT_EQ(0.0f, recorder.CursorTime()) << "recording starts over";
}

TEST_F(AvatarPlaybackTest, WithoutFrameStorageRecordingIsRefused)
{
    // No frame count is given here, which leaves the recorder without slots, unlike a count of 0,
    // which makes a growing list.
    AvatarPlayback recorder(kMemAnimation);
    LogCapture log;
    recorder.RecordFrame(0.1f, Frame(1));
    EXPECT_TRUE(log.HasEntry("Could not record Animator. Frame allocation has failed.", kWarning));
    EXPECT_EQ(1u, log.EntryCount());
    EXPECT_TRUE(recorder.GetFrames().empty());
    EXPECT_EQ(-1, recorder.GetStartIndex());
    EXPECT_EQ(-1.0f, recorder.CursorTime());

    // A ring that is cleared keeps its slots and records again from the start.
    AvatarPlayback ring(kMemAnimation, 2);
    ring.RecordFrame(0.1f, Frame(1));
    ring.Clear();
    ASSERT_EQ(2u, ring.GetFrames().size());
    // The slots remain, but their snapshots are gone, so the pointers must be null.
    EXPECT_EQ(nullptr, ring.GetFrames()[0].m_AvatarMemory);
    ring.RecordFrame(0.1f, Frame(2));
    ring.RecordFrame(0.1f, Frame(3));
    float frameTime = 0.0f;
    EXPECT_EQ(3.0f, Id(ring.PlayFrame(1.0f, frameTime)));
    // Time starts at 0 again with frame 2, which puts frame 3 at 0.1.
    EXPECT_FLOAT_EQ(0.1f, frameTime);
}
