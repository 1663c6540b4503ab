// The muscle clip's stored form: its bytes assembled by hand, its arrays read into the arena through
// OffsetPtrArrayTransfer, fixed arrays stored shorter or longer than their capacity, and storage the
// arena refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/kinetra/animation/ClipMuscleTransfer.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"

using kinetra::animation::Clip;
using kinetra::animation::ClipMuscleConstant;

namespace
{
dynamic_array<uint8_t> WriteMuscleClip(ClipMuscleConstant& record, kinetra::memory::Allocator* allocator)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0, BuildTargetSelection()).InitWrite(sink);
    writer.SetUserData(allocator);
    writer.Transfer(record, "Base");
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// The position the reader reached.
size_t ReadMuscleClip(const dynamic_array<uint8_t>& bytes, ClipMuscleConstant& record, kinetra::memory::Allocator* allocator)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    reader.SetUserData(allocator);
    reader.Transfer(record, "Base");
    return reader.GetCachedReader().End();
}

// Stored counts of the fixed arrays, and the value of each element stored past the capacity.
struct FixedCounts
{
    int goals = 4;
    int handDoFs = 20;
    int bodyDoFs = 52;
    int slots = 134;
};

void Floats(StoredBytes& bytes, std::initializer_list<float> values)
{
    for (float value : values)
        bytes.Float(value);
}

void Identity(StoredBytes& bytes)
{
    Floats(bytes, {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1});
}

void FloatArray(StoredBytes& bytes, int count, float value)
{
    bytes.Int32(count);
    for (int i = 0; i < count; ++i)
        bytes.Float(value);
}

// An arena that refuses one chosen request (counting from 0).
class RefusingArena : public kinetra::memory::Allocator
{
public:
    explicit RefusingArena(size_t refused) : m_Refused(refused) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        return m_Requests++ == m_Refused ? nullptr : m_Arena.Allocate(size, alignment);
    }
    void Deallocate(void*) override {}

private:
    kinetra::memory::ChainedAllocator m_Arena{1024};
    size_t m_Requests = 0;
    size_t m_Refused;
};

// A freshly constructed muscle clip as its fields say it is stored, with an empty Clip.
StoredBytes FreshMuscleClipBytes(const FixedCounts& counts = FixedCounts())
{
    StoredBytes bytes;
    Identity(bytes); // m_DeltaPose.m_RootX
    Floats(bytes, {0, 0, 0, 0, 0, 0, 0, 0}); // look-at position and weight
    bytes.Int32(counts.goals);
    for (int i = 0; i < counts.goals; ++i)
    {
        Identity(bytes);
        Floats(bytes, {0, 0});
    }
    for (int hand = 0; hand < 2; ++hand)
    {
        Identity(bytes);
        FloatArray(bytes, counts.handDoFs, 0);
        Floats(bytes, {0, 0, 0, 0});
    }
    FloatArray(bytes, counts.bodyDoFs, 0);
    for (int i = 0; i < 5; ++i)
        Identity(bytes); // start, feet, motion start and stop
    Floats(bytes, {0, 0, 0, 0}); // m_AverageSpeed
    // The Clip: streamed data and curve count, the dense clip, the constant data, the binding's values.
    bytes.Int32(0).UInt32(0);
    bytes.Int32(0).UInt32(0).Float(0).Float(0).Int32(0);
    bytes.Int32(0);
    bytes.Int32(0);
    Floats(bytes, {0, 1, 0, 0, 0, 0}); // start and stop time, offsets
    bytes.Int32(counts.slots);
    for (int i = 0; i < counts.slots; ++i)
        bytes.Int32(-1);
    bytes.Int32(0); // m_ValueArrayDelta
    for (int i = 0; i < 10; ++i)
        bytes.Byte(i == 7 ? 1 : 0); // only m_KeepOriginalPositionY
    return bytes.Align();
}
} // namespace

TEST(MuscleClip, FreshRecordStoresItsDefaultsAndTheEmptyClipItMade)
{
    kinetra::memory::ChainedAllocator arena(4096);
    ClipMuscleConstant fresh;
    ASSERT_TRUE(fresh.m_Clip.IsNull());
    const dynamic_array<uint8_t> bytes = WriteMuscleClip(fresh, &arena);
    const dynamic_array<uint8_t> expected = FreshMuscleClipBytes().Bytes();
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), bytes.size()), 0);
    // The write made the empty Clip and its value layout in the arena, and kept them.
    ASSERT_FALSE(fresh.m_Clip.IsNull());
    EXPECT_FALSE(fresh.m_Clip->m_Binding.IsNull());
    EXPECT_EQ(fresh.m_Clip->m_Binding->m_Count, 0u);

    ClipMuscleConstant read;
    read.m_StopTime = 5;
    read.m_KeepOriginalPositionY = false;
    EXPECT_EQ(ReadMuscleClip(bytes, read, &arena), bytes.size());
    EXPECT_EQ(read.m_StopTime, 1.0f);
    EXPECT_TRUE(read.m_KeepOriginalPositionY);
    EXPECT_EQ(read.m_IndexArray[133], -1);
    EXPECT_TRUE(XformNear(math::xform(), read.m_DeltaPose.m_GoalArray[3].m_X, 0));
    EXPECT_EQ(WriteMuscleClip(read, &arena).size(), bytes.size());
}

TEST(MuscleClip, ArraysReadIntoTheArenaAtTheirStoredCounts)
{
    kinetra::memory::ChainedAllocator arena(256);
    ClipMuscleConstant written;
    Clip* clip = arena.Construct<Clip>();
    written.m_Clip = clip;
    const uint32_t stream[3] = {0x3f800000u, 2u, 77u};
    clip->m_StreamedClip.dataSize = 3;
    clip->m_StreamedClip.data = arena.ConstructArray<uint32_t>(3);
    std::memcpy(clip->m_StreamedClip.data.Get(), stream, sizeof(stream));
    clip->m_StreamedClip.curveCount = 1;
    clip->m_DenseClip.m_FrameCount = 2;
    clip->m_DenseClip.m_CurveCount = 2;
    clip->m_DenseClip.m_SampleRate = 30;
    clip->m_DenseClip.m_BeginTime = 0.25f;
    clip->m_DenseClip.m_SampleArraySize = 4;
    clip->m_DenseClip.m_SampleArray = arena.ConstructArray<float>(4);
    for (int i = 0; i < 4; ++i)
        clip->m_DenseClip.m_SampleArray[i] = 0.5f * float(i);
    clip->m_ConstantClip.curveCount = 1;
    clip->m_ConstantClip.data = arena.ConstructArray<float>(1);
    clip->m_ConstantClip.data[0] = -3;
    kinetra::ValueArrayConstant* binding = arena.Construct<kinetra::ValueArrayConstant>();
    binding->m_Count = 3;
    binding->m_ValueArray = arena.ConstructArray<kinetra::ValueConstant>(3);
    const kinetra::ValueType types[3] = {kinetra::kValueFloat, kinetra::kValueQuaternion, kinetra::kValueNone};
    for (uint32_t i = 0; i < 3; ++i)
        binding->m_ValueArray[i] = kinetra::ValueConstant{1000 + i, 7 * i, types[i], i};
    clip->m_Binding = binding;
    written.m_ValueArrayDeltaCount = 2;
    written.m_ValueArrayDelta = arena.ConstructArray<kinetra::animation::ValueDelta>(2);
    written.m_ValueArrayDelta[1].m_Stop = 9;
    written.m_IndexArray[0] = 2;
    written.m_DeltaPose.m_LeftHandPose.m_DoFArray[19] = 0.75f;
    written.m_LoopTime = true;
    const dynamic_array<uint8_t> bytes = WriteMuscleClip(written, &arena);

    // Read twice over one record: the second read allocates anew and leaves the first's arrays be.
    kinetra::memory::ChainedAllocator target(256);
    ClipMuscleConstant read;
    ASSERT_EQ(ReadMuscleClip(bytes, read, &target), bytes.size());
    const uint32_t* firstStream = read.m_Clip->m_StreamedClip.data.Get();
    ASSERT_EQ(ReadMuscleClip(bytes, read, &target), bytes.size());
    EXPECT_NE(read.m_Clip->m_StreamedClip.data.Get(), firstStream);
    EXPECT_EQ(firstStream[2], 77u);

    const Clip& back = *read.m_Clip;
    ASSERT_EQ(back.m_StreamedClip.dataSize, 3u);
    EXPECT_EQ(std::memcmp(back.m_StreamedClip.data.Get(), stream, sizeof(stream)), 0);
    EXPECT_EQ(back.m_StreamedClip.curveCount, 1u);
    EXPECT_EQ(back.m_DenseClip.m_SampleRate, 30.0f);
    EXPECT_EQ(back.m_DenseClip.m_BeginTime, 0.25f);
    ASSERT_EQ(back.m_DenseClip.m_SampleArraySize, 4u);
    EXPECT_EQ(back.m_DenseClip.m_SampleArray[3], 1.5f);
    ASSERT_EQ(back.m_ConstantClip.curveCount, 1u);
    EXPECT_EQ(back.m_ConstantClip.data[0], -3.0f);
    ASSERT_EQ(back.m_Binding->m_Count, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        const kinetra::ValueConstant& value = back.m_Binding->m_ValueArray[i];
        EXPECT_EQ(value.m_ID, 1000 + i);
        EXPECT_EQ(value.m_TypeID, 7 * i);
        EXPECT_EQ(value.m_Type, types[i]);
        EXPECT_EQ(value.m_Index, i);
    }
    ASSERT_EQ(read.m_ValueArrayDeltaCount, 2u);
    EXPECT_EQ(read.m_ValueArrayDelta[1].m_Stop, 9.0f);
    EXPECT_EQ(read.m_IndexArray[0], 2);
    EXPECT_EQ(read.m_IndexArray[1], -1);
    EXPECT_EQ(read.m_DeltaPose.m_LeftHandPose.m_DoFArray[19], 0.75f);
    EXPECT_TRUE(read.m_LoopTime);
}

// A shorter stored fixed array leaves the entries past it as they were; a longer one (damaged data)
// stores nothing past the capacity and is read past, so the fields behind it still read right.
TEST(MuscleClip, FixedArraysTakeWhatFitsAndSkipTheRest)
{
    struct Case
    {
        const char* name;
        FixedCounts counts;
    };
    const Case cases[] = {
        {"body 50", {4, 20, 50, 134}},
        {"body 54", {4, 20, 54, 134}},
        {"goals 3", {3, 20, 52, 134}},
        {"goals 6", {6, 20, 52, 134}},
        {"hand 23", {4, 23, 52, 134}},
        {"slots 130", {4, 20, 52, 130}},
        {"slots 140", {4, 20, 52, 140}},
    };
    for (const Case& c : cases)
    {
        const dynamic_array<uint8_t> bytes = FreshMuscleClipBytes(c.counts).Bytes();
        kinetra::memory::ChainedAllocator arena(1024);
        ClipMuscleConstant read;
        read.m_DeltaPose.m_DoFArray[49] = 5;
        read.m_DeltaPose.m_DoFArray[50] = 7;
        read.m_DeltaPose.m_DoFArray[51] = 8;
        read.m_DeltaPose.m_GoalArray[3].m_WeightT = 2;
        read.m_IndexArray[131] = 4;
        read.m_KeepOriginalPositionY = false;
        LogCapture log;
        EXPECT_EQ(ReadMuscleClip(bytes, read, &arena), bytes.size()) << c.name;
        EXPECT_EQ(read.m_DeltaPose.m_DoFArray[49], 0.0f) << c.name;
        EXPECT_EQ(read.m_DeltaPose.m_DoFArray[50], c.counts.bodyDoFs > 50 ? 0.0f : 7.0f) << c.name;
        EXPECT_EQ(read.m_DeltaPose.m_DoFArray[51], c.counts.bodyDoFs > 51 ? 0.0f : 8.0f) << c.name;
        EXPECT_EQ(read.m_DeltaPose.m_GoalArray[3].m_WeightT, c.counts.goals > 3 ? 0.0f : 2.0f) << c.name;
        EXPECT_EQ(read.m_IndexArray[131], c.counts.slots > 131 ? -1 : 4) << c.name;
        EXPECT_EQ(read.m_StopTime, 1.0f) << c.name;
        EXPECT_TRUE(read.m_KeepOriginalPositionY) << c.name;
        EXPECT_EQ(log.EntryCount(), 0u) << c.name;
    }
}

// Storage refused anywhere in the record tree (or no allocator at all) leaves that record or array
// empty with an error; nothing is read into missing storage and the stream stays in step.
TEST(OffsetPtrArrayTransfer, RefusedStorageIsReportedAndReadPast)
{
    kinetra::memory::ChainedAllocator source(1024);
    ClipMuscleConstant written;
    Clip* clip = source.Construct<Clip>();
    written.m_Clip = clip;
    clip->m_StreamedClip.dataSize = 5;
    clip->m_StreamedClip.data = source.ConstructArray<uint32_t>(5);
    clip->m_DenseClip.m_SampleArraySize = 6;
    clip->m_DenseClip.m_SampleArray = source.ConstructArray<float>(6);
    clip->m_ConstantClip.curveCount = 2;
    clip->m_ConstantClip.data = source.ConstructArray<float>(2);
    clip->m_ConstantClip.data[1] = 4;
    clip->m_Binding = kinetra::CreateValueArrayConstant(kinetra::kValueFloat, 2, source);
    written.m_ValueArrayDeltaCount = 1;
    written.m_ValueArrayDelta = source.ConstructArray<kinetra::animation::ValueDelta>(1);
    written.m_StopTime = 2.5f;
    written.m_HeightFromFeet = true;
    const dynamic_array<uint8_t> bytes = WriteMuscleClip(written, &source);

    // Requests in read order: the Clip, streamed data, dense samples, constant data, the binding, its
    // values, the deltas.
    for (size_t refused = 0; refused < 7; ++refused)
    {
        RefusingArena allocator(refused);
        ClipMuscleConstant read;
        LogCapture log;
        EXPECT_EQ(ReadMuscleClip(bytes, read, &allocator), bytes.size()) << refused;
        EXPECT_EQ(log.EntryCount(), 1u) << refused;
        EXPECT_EQ(read.m_StopTime, 2.5f) << refused;
        EXPECT_TRUE(read.m_HeightFromFeet) << refused;
        EXPECT_EQ(read.m_Clip.IsNull(), refused == 0) << refused;
        if (refused == 3)
        {
            EXPECT_EQ(read.m_Clip->m_ConstantClip.curveCount, 0u);
            EXPECT_TRUE(read.m_Clip->m_ConstantClip.data.IsNull());
            EXPECT_EQ(read.m_Clip->m_Binding->m_Count, 2u);
        }
        EXPECT_EQ(read.m_ValueArrayDelta.IsNull(), refused == 6) << refused;
    }

    ClipMuscleConstant read;
    LogCapture log;
    EXPECT_EQ(ReadMuscleClip(bytes, read, nullptr), bytes.size());
    EXPECT_TRUE(read.m_Clip.IsNull());
    EXPECT_TRUE(read.m_ValueArrayDelta.IsNull());
    EXPECT_EQ(read.m_StopTime, 2.5f);
    ASSERT_EQ(log.EntryCount(), 7u);
    EXPECT_EQ(log.Messages()[1], "Animation data of 5 elements of 4 bytes could not be allocated: the stored elements are skipped.");
}
