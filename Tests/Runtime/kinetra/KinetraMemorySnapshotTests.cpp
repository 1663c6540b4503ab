// Snapshots of an animator's evaluation state: the avatar memory with everything hanging off it as
// one block whose offset pointers all point inside it, usable as live memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/kinetra/animation/MemorySnapshot.h"
#include "Runtime/kinetra/animation/MotionOutput.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/memory/InPlaceAllocator.h"
#include "Runtime/kinetra/statemachine/StateMachine.h"
#include "Tests/Runtime/kinetra/KinetraAnimatorFixture.h"
#include "Tests/Support/LogCapture.h"

namespace kinetra::animation
{
namespace
{
// Compares a copied tree with its original: equal contents, and every link of the copy inside
// [begin, end).
class TreeCheck
{
public:
    // The range is half-open: m_End is one past the last byte, so an object that ends exactly with
    // the block still passes.
    TreeCheck(const void* begin, size_t size) : m_Begin(static_cast<const uint8_t*>(begin)), m_End(m_Begin + size) {}

    // Walks both trees side by side. A failed ASSERT in a helper leaves only that helper, so the
    // walk goes on with the next branch and one run can report several differences.
    void Avatar(const AvatarMemory& original, const AvatarMemory& copy)
    {
        // The fields behind the link, up to the padding at the end.
        const size_t first = offsetof(AvatarMemory, m_AvatarX), last = offsetof(AvatarMemory, m_SkeletonPoseOutputReady) + sizeof(bool);
        // The link itself is left out because an offset pointer's stored value depends on where
        // its target lies. The comparison is by bytes, so padding between these fields must match
        // too, and a field declared after m_SkeletonPoseOutputReady would escape it.
        EXPECT_EQ(0, std::memcmp(reinterpret_cast<const uint8_t*>(&original) + first, reinterpret_cast<const uint8_t*>(&copy) + first, last - first));
        ASSERT_EQ(original.m_ControllerMemory.IsNull(), copy.m_ControllerMemory.IsNull());
        if (original.m_ControllerMemory.IsNull())
            return;
        const ControllerMemory& o = *original.m_ControllerMemory;
        const ControllerMemory& c = *Inside(copy.m_ControllerMemory.Get(), 1);
        ASSERT_EQ(o.m_StateMachineCount, c.m_StateMachineCount);
        // Two levels of links: the table of machine links, then the machine behind entry i. The
        // table is checked again on every pass, so n machines add 2n to the link count here.
        for (uint32_t i = 0; i < o.m_StateMachineCount; ++i)
            Machine(*o.m_StateMachineMemory[i], *Inside(Inside(c.m_StateMachineMemory.Get(), o.m_StateMachineCount)[i].Get(), 1));
        ASSERT_EQ(o.m_LayerCount, c.m_LayerCount);
        Array(o.m_LayerWeights.Get(), c.m_LayerWeights.Get(), o.m_LayerCount);
        // The blending states lie in the array by value, so one range check covers the array and
        // the links inside each state are followed by Blending.
        for (uint32_t i = 0; i < o.m_LayerCount; ++i)
            Blending(o.m_InteruptedTransitionsBlendingStateArray[i], Inside(c.m_InteruptedTransitionsBlendingStateArray.Get(), o.m_LayerCount)[i]);
        Groups(o.m_Values.Get(), c.m_Values.Get());
    }

    // Lets a test prove that the walk reached something; a tree of matching nulls would pass the
    // other checks without a single link followed.
    size_t LinksChecked() const { return m_Links; }

private:
    template<class T>
    const T* Inside(const T* pointer, size_t count)
    {
        // Counted before the check, so a link that fails is included. The check is an EXPECT
        // because gtest's ASSERT forms need a void function; the pointer is returned even after a
        // failure.
        ++m_Links;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pointer);
        EXPECT_TRUE(pointer != nullptr && bytes >= m_Begin && bytes + count * sizeof(T) <= m_End) << "a link leaves the block";
        return pointer;
    }

    // Plain data compared byte by byte.
    template<class T>
    void Array(const T* original, const T* copy, size_t count)
    {
        // Null must match null and then counts as no link. An array of length 0 with a non-null
        // pointer compares no bytes, but its pointer must still lie in the block.
        ASSERT_EQ(original == nullptr, copy == nullptr);
        if (original == nullptr)
            return;
        EXPECT_EQ(0, std::memcmp(original, Inside(copy, count), count * sizeof(T)));
    }

    // Compares the count and the array behind the link by themselves, then the run of fields from
    // m_CurrentStateIndex to m_ActiveGotoState as bytes. The run ends right after that last bool,
    // which keeps the trailing padding out; it relies on the declaration order.
    void Machine(const statemachine::StateMachineMemory& o, const statemachine::StateMachineMemory& c)
    {
        ASSERT_EQ(o.m_MotionSetCount, c.m_MotionSetCount);
        Array(o.m_MotionSetAutoWeightArray.Get(), c.m_MotionSetAutoWeightArray.Get(), o.m_MotionSetCount);
        const size_t first = offsetof(statemachine::StateMachineMemory, m_CurrentStateIndex);
        const size_t last = offsetof(statemachine::StateMachineMemory, m_ActiveGotoState) + sizeof(bool);
        EXPECT_EQ(0, std::memcmp(reinterpret_cast<const uint8_t*>(&o) + first, reinterpret_cast<const uint8_t*>(&c) + first, last - first));
    }

    // Each of the four links may be null as long as both sides agree.
    void Blending(const BlendingState<false>& o, const BlendingState<false>& c)
    {
        Groups(o.m_DynamicValuesBlending.Get(), c.m_DynamicValuesBlending.Get());
        Groups(o.m_DynamicValuesBlendingMask.Get(), c.m_DynamicValuesBlendingMask.Get());
        Array(o.m_MotionBlending.Get(), c.m_MotionBlending.Get(), 1);
        Array(o.m_HumanPoseBlending.Get(), c.m_HumanPoseBlending.Get(), 1);
        EXPECT_EQ(o.m_BlendFactor, c.m_BlendFactor);
    }

    // A template so that value sets and their masks share one walk; G has to name its six counts
    // and arrays alike. The arrays are measured with the original's counts, so a wrong count in
    // the copy is reported without changing how much is compared.
    template<class G>
    void Groups(const G* o, const G* c)
    {
        ASSERT_EQ(o == nullptr, c == nullptr);
        if (o == nullptr)
            return;
        Inside(c, 1);
        EXPECT_EQ(o->m_BoolCount, c->m_BoolCount);
        Array(o->m_BoolValues.Get(), c->m_BoolValues.Get(), o->m_BoolCount);
        EXPECT_EQ(o->m_IntCount, c->m_IntCount);
        Array(o->m_IntValues.Get(), c->m_IntValues.Get(), o->m_IntCount);
        EXPECT_EQ(o->m_FloatCount, c->m_FloatCount);
        Array(o->m_FloatValues.Get(), c->m_FloatValues.Get(), o->m_FloatCount);
        EXPECT_EQ(o->m_PositionCount, c->m_PositionCount);
        Array(o->m_PositionValues.Get(), c->m_PositionValues.Get(), o->m_PositionCount);
        EXPECT_EQ(o->m_QuaternionCount, c->m_QuaternionCount);
        Array(o->m_QuaternionValues.Get(), c->m_QuaternionValues.Get(), o->m_QuaternionCount);
        EXPECT_EQ(o->m_ScaleCount, c->m_ScaleCount);
        Array(o->m_ScaleValues.Get(), c->m_ScaleValues.Get(), o->m_ScaleCount);
    }

    const uint8_t* m_Begin;
    const uint8_t* m_End;
    size_t m_Links = 0;
};

// Reaches the animator's own controller memory through a.memory, not whatever a.live points to.
bool& Trigger(GenericAnimator& a, const char* name)
{
    return a.memory->m_Values->m_BoolValues[a.parameters.Slot(name)];
}

// A two-layer humanoid animator some way into a transition, so that the memory holds more than its
// defaults.
void Advance(GenericAnimator& a)
{
    a.Step(0.1f);
    // Raised between two steps, so the machine has already run once without it. The last two steps
    // take it into the transition, which the first test asserts is still running.
    Trigger(a, "Go") = true;
    a.Step(0.1f);
    a.Step(0.1f);
}
} // namespace

TEST(MemorySnapshot, CopyIsOneBlockThatHoldsTheWholeTree)
{
    GenericAnimator a(1.0f, true, 1.0f, 0, 2);
    Advance(a);
    ASSERT_TRUE(a.memory->m_StateMachineMemory[0]->m_InTransition);
    // Set by hand on the last layer, so a copy that dropped or shortened the blending array would
    // show a different factor.
    a.memory->m_InteruptedTransitionsBlendingStateArray[1].m_BlendFactor = 0.375f;

    CountingAllocator snapshots;
    size_t size = 0;
    LogCapture log;
    AvatarMemory* copy = CopyBlob(a.avatarMemory, snapshots, size);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0u, log.EntryCount()) << "the measured size is the written one";
    EXPECT_EQ(1u, snapshots.RequestCount()) << "one allocation for the whole tree";
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(copy) % 16);
    TreeCheck check(copy, size);
    check.Avatar(a.avatarMemory, *copy);
    EXPECT_GT(check.LinksChecked(), 20u);

    // The copy no longer depends on the original.
    a.memory->m_LayerWeights[1] = 0.125f;
    // A link still leading to the original would read 0.125 here.
    EXPECT_EQ(0.5f, copy->m_ControllerMemory->m_LayerWeights[1]);

    // A copy of the copy is the same block, byte for byte.
    size_t again = 0;
    // Source and target addresses differ, yet even the links must match: they hold distances, and
    // the same layout gives the same distances.
    AvatarMemory* second = CopyBlob(*copy, snapshots, again);
    ASSERT_NE(nullptr, second);
    ASSERT_EQ(size, again);
    EXPECT_EQ(0, std::memcmp(copy, second, size));
    // One call releases a whole tree, since everything behind the links lies in the same
    // allocation.
    snapshots.Deallocate(second);
    snapshots.Deallocate(copy);
}

TEST(MemorySnapshot, WithoutControllerMemoryTheLinkStaysNull)
{
    AvatarMemory memory;
    memory.m_AvatarX.t = math::float4(1.0f, 2.0f, 3.0f, 0.0f);
    memory.m_PivotWeight = 0.25f;
    memory.m_FirstEval = false;
    CountingAllocator snapshots;
    size_t size = 0;
    AvatarMemory* copy = CopyBlob(memory, snapshots, size);
    ASSERT_NE(nullptr, copy);
    // With nothing behind the link the block is exactly the struct, with no header or tail.
    EXPECT_EQ(sizeof(AvatarMemory), size);
    EXPECT_TRUE(copy->m_ControllerMemory.IsNull());
    TreeCheck(copy, size).Avatar(memory, *copy);
    snapshots.Deallocate(copy);
}

// Playback writes a frame back into the block it already has, growing it when the frame needs more.
TEST(MemorySnapshot, InPlaceCopyReportsTheSizeItNeeds)
{
    GenericAnimator a(1.0f, true, 1.0f, 0, 2);
    Advance(a);
    CountingAllocator heap;
    size_t needed = 0;
    // This copy serves to measure the size and is released at once.
    AvatarMemory* copy = CopyBlob(a.avatarMemory, heap, needed);
    ASSERT_NE(nullptr, copy);
    heap.Deallocate(copy);

    // Static keeps 64 KiB off the stack. The alignment lets the copy start at the first byte; a
    // shifted start would not fit in exactly the needed size.
    alignas(16) static uint8_t buffer[1 << 16];
    ASSERT_LE(needed, sizeof(buffer));
    std::memset(buffer, 0xAB, sizeof(buffer));
    size_t size = 0;
    // One byte short is the tightest failing case: the result is null, but size still reports the
    // need, so a caller can grow the block and try again.
    memory::InPlaceAllocator tooSmall(buffer, needed - 1);
    EXPECT_EQ(nullptr, CopyBlob(a.avatarMemory, tooSmall, size));
    EXPECT_EQ(needed, size);
    EXPECT_EQ(0xAB, buffer[0]) << "nothing written";

    // Cleared so that the check below sees what the second call reports, not what the failed one
    // left.
    size = 0;
    memory::InPlaceAllocator enough(buffer, needed);
    AvatarMemory* inPlace = CopyBlob(a.avatarMemory, enough, size);
    EXPECT_EQ(reinterpret_cast<AvatarMemory*>(buffer), inPlace);
    EXPECT_EQ(needed, size);
    TreeCheck(buffer, size).Avatar(a.avatarMemory, *inPlace);
}

// Two animators stepped alike; one switches to a copy of its memory and both go on alike.
TEST(MemorySnapshot, CopyUsedAsLiveMemoryEvaluatesLikeTheOriginal)
{
    GenericAnimator a(1.0f, true, 1.0f, 0, 2), b(1.0f, true, 1.0f, 0, 2);
    Advance(a);
    Advance(b);
    CountingAllocator snapshots;
    size_t size = 0;
    // From here b steps on the copy, while b.avatarMemory and b.memory remain the original.
    b.live = CopyBlob(b.avatarMemory, snapshots, size);
    ASSERT_NE(nullptr, b.live);
    // The original is cleared so that a step still reading it would show.
    b.memory->m_LayerWeights[0] = 0.0f;
    b.memory->m_StateMachineMemory[0]->m_CurrentStateIndex = 1;
    b.memory->m_StateMachineMemory[0]->m_InTransition = false;

    for (int frame = 0; frame < 8; ++frame)
    {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        // A second trigger in mid-run makes the copy start a transition of its own, beyond the one
        // it was taken in. For b it is written through b.live, since Trigger would set it in the
        // original.
        if (frame == 5)
        {
            Trigger(a, "Go") = true;
            b.live->m_ControllerMemory->m_Values->m_BoolValues[b.parameters.Slot("Go")] = true;
        }
        a.Step(0.1f);
        b.Step(0.1f);
        // Exact equality, with no tolerance: the same arithmetic on the same bits must give the
        // same result.
        EXPECT_EQ(a.F(), b.F());
        EXPECT_EQ(a.G(), b.G());
        EXPECT_TRUE(Float4Same(a.P(), b.P()));
        EXPECT_EQ(0, std::memcmp(a.output->m_FullHumanPose, b.output->m_FullHumanPose, sizeof(human::HumanPose)));
        EXPECT_EQ(0, std::memcmp(a.output->m_OutputMotion, b.output->m_OutputMotion, sizeof(MotionOutput)));
        EXPECT_EQ(a.avatarMemory.m_PivotWeight, b.live->m_PivotWeight);
        // Repeated after every step to show that evaluation writes into the block and never links
        // the copy to memory outside it.
        TreeCheck(b.live, size).Avatar(a.avatarMemory, *b.live);
    }
    snapshots.Deallocate(b.live);
    // Points b back at its own memory, so that it is not left holding the released block.
    b.live = &b.avatarMemory;
}
} // namespace kinetra::animation
