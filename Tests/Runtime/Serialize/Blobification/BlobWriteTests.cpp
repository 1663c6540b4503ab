#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/Blobification/BlobSize.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"

namespace
{
// Offset pointers: the distance from m_Offset to the target, 0 for null. TestOffsetPtr is the
// running player's form (pointer-wide distance and a debug copy of the address); CompactPtr is the
// form records of a 32-bit target without debug pointers have, used for byte images that do not
// depend on the host.
template<class T, class Offset>
T* Resolve(const Offset& offset)
{
    return offset == 0 ? nullptr : reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(&offset)) + offset);
}

template<class Offset, class T>
Offset DistanceTo(Offset& offset, T* target)
{
    return target ? Offset(reinterpret_cast<char*>(target) - reinterpret_cast<char*>(&offset)) : 0;
}

template<class T>
struct TestOffsetPtr
{
    intptr_t m_Offset = 0;
    T* m_DebugPtr = nullptr;
    T* Get() const { return Resolve<T>(m_Offset); }
    void Set(T* target)
    {
        m_Offset = DistanceTo(m_Offset, target);
        m_DebugPtr = target;
    }
};
static_assert(sizeof(TestOffsetPtr<int>) == kOffsetPtrSize);
static_assert(alignof(TestOffsetPtr<int>) == kOffsetPtrAlignment);
static_assert(offsetof(TestOffsetPtr<int>, m_DebugPtr) == kOffsetPtrDebugPtrPosition);

template<class T>
struct CompactPtr
{
    int32_t m_Offset = 0;
    T* Get() const { return Resolve<T>(m_Offset); }
    void Set(T* target) { m_Offset = DistanceTo(m_Offset, target); }
};

// An array held by a record: a count, then a pointer to the first element.
template<class T>
struct TestArray
{
    uint32_t m_Count = 0;
    TestOffsetPtr<T> m_Data;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.TransferOffsetPtrTo(m_Data.Get(), m_Count, "m_Data");
    }
    static const char* GetTypeString() { return "TestArray"; }
    static constexpr bool kMightContainPPtr = false;
};

template<class Pointer>
struct OffsetPtrTraits
{
    static const char* GetTypeString() { return "OffsetPtr"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStoredSize = 1;
    static constexpr bool kIsBlockCopyable = false;
    template<class TransferFunction>
    static void Transfer(Pointer& data, TransferFunction& transfer) { transfer.TransferOffsetPtrTo(data.Get(), 1, "data"); }
};
} // namespace

template<class T>
struct SerializeTraits<TestOffsetPtr<T> > : OffsetPtrTraits<TestOffsetPtr<T> > {};
template<class T>
struct SerializeTraits<CompactPtr<T> > : OffsetPtrTraits<CompactPtr<T> > {};

namespace
{
#define TEST_BLOB_RECORD(Name) \
    static const char* GetTypeString() { return #Name; } \
    static constexpr bool kMightContainPPtr = false;

struct Leaf
{
    TEST_BLOB_RECORD(Leaf)
    int32_t x = 0;
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(x, "x"); }
};

template<template<class> class Ptr>
struct Holder
{
    TEST_BLOB_RECORD(Holder)
    Ptr<Leaf> inner;
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(inner, "inner"); }
};

template<template<class> class Ptr>
struct TwoPointers
{
    TEST_BLOB_RECORD(TwoPointers)
    Ptr<Leaf> first;
    Ptr<Holder<Ptr> > second;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// root.first -> Leaf; root.second -> Holder{inner -> Leaf}: all in one object, so that 32-bit
// distances reach.
template<template<class> class Ptr>
struct DuplicateScene
{
    TwoPointers<Ptr> root;
    Leaf leafA, leafB;
    Holder<Ptr> holder;
    DuplicateScene(int32_t a, int32_t b)
    {
        leafA.x = a;
        leafB.x = b;
        holder.inner.Set(&leafB);
        root.first.Set(&leafA);
        root.second.Set(&holder);
    }
};

struct Mixed
{
    TEST_BLOB_RECORD(Mixed)
    int32_t a = 0x01020304;
    CompactPtr<Leaf> p;
    uint8_t b = 0x7f;
    Leaf leaf;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(p, "p");
        transfer.Transfer(b, "b");
    }
};

struct Values
{
    TEST_BLOB_RECORD(Values)
    float f = 1.0f;
    uint16_t h = 0x0102;
    bool flag = true;
    double d = -2.0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(f, "f");
        transfer.Transfer(h, "h");
        transfer.Transfer(flag, "flag");
        transfer.Transfer(d, "d");
    }
};

// Records as the animation memory has them: a 16-aligned part, flags between wider fields, arrays
// of floats and of structures, nested pointers, a null pointer.
struct alignas(16) Float4
{
    TEST_BLOB_RECORD(Float4)
    float v[4] = {0, 0, 0, 0};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        for (float& f : v)
            transfer.Transfer(f, "v");
    }
};

struct State
{
    TEST_BLOB_RECORD(State)
    bool active = false;
    int32_t index = 0;
    bool inTransition = false;
    TestArray<float> weights;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(active, "active");
        transfer.Transfer(index, "index");
        transfer.Transfer(inTransition, "inTransition");
        transfer.Transfer(weights, "weights");
    }
};

struct Memory
{
    TEST_BLOB_RECORD(Memory)
    TestOffsetPtr<State> current;
    Float4 pivot;
    float weight = 0;
    bool firstEvaluation = false;
    TestArray<State> states;
    TestOffsetPtr<Float4> missing;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(current, "current");
        transfer.Transfer(pivot, "pivot");
        transfer.Transfer(weight, "weight");
        transfer.Transfer(firstEvaluation, "firstEvaluation");
        transfer.Transfer(states, "states");
        transfer.Transfer(missing, "missing");
    }
};

std::string Hex(const uint8_t* bytes, size_t size)
{
    std::string text;
    char buffer[4];
    for (size_t i = 0; i < size; ++i)
    {
        std::snprintf(buffer, sizeof(buffer), i ? " %02x" : "%02x", bytes[i]);
        text += buffer;
    }
    return text;
}

std::string Hex(const BlobWrite::container& blob) { return Hex(blob.data(), blob.size()); }

template<class Root>
void WriteRoot(BlobWrite& writer, Root& root, size_t size, size_t alignment)
{
    writer.Push(size, &root, alignment);
    root.Transfer(writer);
    writer.Pop();
}
} // namespace

TEST(BlobWrite, PushAlignsTheBlockAndZeroFillsTheGap)
{
    BlobWrite::container blob;
    blob.resize_initialized(20, 0xAA);
    BlobWrite writer(blob, 0, kBuildNoTargetPlatform);
    writer.Push(12, nullptr, 16);
    ASSERT_EQ(44u, blob.size());
    EXPECT_EQ(1u, writer.GetContextDepth());
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(0xAA, blob[i]) << i;
    for (size_t i = 20; i < 44; ++i)
        EXPECT_EQ(0, blob[i]) << i;
    // The next block starts behind this one.
    writer.Push(4, nullptr, 4);
    EXPECT_EQ(48u, blob.size());
}

TEST(BlobWrite, SixtyFourBitBlobTargets)
{
    const struct
    {
        BuildTargetPlatform platform;
        bool is64Bit;
    } cases[] = {{-2, false}, {9, false}, {26, false}, {0, false}, {19, true}, {22, true}, {24, true}, {25, true}};
    for (const auto& c : cases)
        EXPECT_EQ(c.is64Bit, IsBuildTarget64BitBlob(c.platform)) << c.platform;
}

TEST(BlobWrite, OffsetPointerSizesPerTarget)
{
    // Two pointers in one block: the second starts where the first one's field ends, and points
    // behind the block.
    const struct
    {
        BuildTargetPlatform platform;
        size_t pointerSize;
        bool debugPointer;
    } cases[] = {
        {kBuildNoTargetPlatform, kOffsetPtrSize, true},
        {19, 8, false},
        {25, 8, false},
        {9, 4, false},
    };
    for (const auto& c : cases)
    {
        BlobWrite::container blob;
        BlobWrite writer(blob, 0, c.platform);
        EXPECT_EQ(c.debugPointer, writer.HasOffsetPtrWithDebugPtr());
        EXPECT_EQ(c.pointerSize, writer.GetOffsetPtrSize()) << c.platform;
        writer.Push(2 * kOffsetPtrSize, nullptr, 16);
        ReduceCopyData first, second;
        writer.TransferPtrImpl(false, &first, 4);
        writer.TransferPtrImpl(true, &second, 4);
        EXPECT_EQ(kReduceCopyNone, first.ptrLocation);
        EXPECT_EQ(c.pointerSize, second.ptrLocation) << c.platform;
        EXPECT_EQ(2 * kOffsetPtrSize, second.targetOffset);
        EXPECT_EQ(2 * kOffsetPtrSize, second.outputSizeBefore);
        EXPECT_EQ(2 * kOffsetPtrSize - c.pointerSize, size_t(blob[c.pointerSize])) << c.platform;
    }
}

TEST(BlobWrite, NullPointerWritesZeroAndRecordsNoReduceData)
{
    for (BuildTargetPlatform platform : {BuildTargetPlatform(kBuildNoTargetPlatform), BuildTargetPlatform(9), BuildTargetPlatform(19)})
    {
        BlobWrite::container blob;
        BlobWrite writer(blob, 0, platform);
        writer.Push(kOffsetPtrSize, nullptr, 4);
        std::memset(blob.data(), 0xEE, blob.size());
        ReduceCopyData reduce{1, 2, 3};
        writer.TransferPtrImpl(false, &reduce, 4);
        EXPECT_EQ(kReduceCopyNone, reduce.ptrLocation);
        EXPECT_EQ(kReduceCopyNone, reduce.targetOffset);
        EXPECT_EQ(kReduceCopyNone, reduce.outputSizeBefore);
        const size_t width = platform == 9 ? 4 : 8;
        for (size_t i = 0; i < width; ++i)
            EXPECT_EQ(0, blob[i]) << platform;
        EXPECT_EQ(kOffsetPtrSize, blob.size());
    }
}

TEST(BlobWrite, PointerValueBytesPerWidthAndOrder)
{
    const struct
    {
        BuildTargetPlatform platform;
        int flags;
        int64_t value;
        const char* bytes;
    } cases[] = {
        {19, kSwapEndianness, 16, "00 00 00 00 00 00 00 10"},
        {19, 0, 16, "10 00 00 00 00 00 00 00"},
        {19, 0, -8, "f8 ff ff ff ff ff ff ff"},
        {19, kSwapEndianness, -8, "ff ff ff ff ff ff ff f8"},
        {19, 0, 0x123456789, "89 67 45 23 01 00 00 00"},
        {9, 0, 16, "10 00 00 00 ee ee ee ee"},
        {9, kSwapEndianness, 16, "00 00 00 10 ee ee ee ee"},
        {9, 0, -4, "fc ff ff ff ee ee ee ee"},
    };
    for (const auto& c : cases)
    {
        BlobWrite::container blob;
        blob.resize_initialized(8, 0xEE);
        BlobWrite writer(blob, c.flags, c.platform);
        writer.WritePtrValueAtLocation(0, c.value);
        EXPECT_EQ(c.bytes, Hex(blob)) << c.platform << " " << c.value;
    }
}

TEST(BlobWrite, ByteImagesOfARecordWithAPointer)
{
    // a = 0x01020304, p -> Leaf{0x0a0b0c0d}, b = 0x7f. The root is pushed at the size the target
    // needs; 8-byte offsets start at 8-byte positions.
    const struct
    {
        BuildTargetPlatform platform;
        int flags;
        size_t rootSize;
        const char* bytes;
    } cases[] = {
        {9, 0, 12, "04 03 02 01 08 00 00 00 7f 00 00 00 0d 0c 0b 0a"},
        {9, kSwapEndianness, 12, "01 02 03 04 00 00 00 08 7f 00 00 00 0a 0b 0c 0d"},
        {19, 0, 24, "04 03 02 01 00 00 00 00 10 00 00 00 00 00 00 00 7f 00 00 00 00 00 00 00 0d 0c 0b 0a"},
        {19, kSwapEndianness, 24, "01 02 03 04 00 00 00 00 00 00 00 00 00 00 00 10 7f 00 00 00 00 00 00 00 0a 0b 0c 0d"},
    };
    for (const auto& c : cases)
    {
        Mixed root;
        root.leaf.x = 0x0a0b0c0d;
        root.p.Set(&root.leaf);
        BlobWrite::container blob;
        BlobWrite writer(blob, c.flags, c.platform);
        WriteRoot(writer, root, c.rootSize, 4);
        EXPECT_EQ(c.bytes, Hex(blob)) << c.platform << " flags " << c.flags;
        EXPECT_EQ(0u, writer.GetContextDepth());
    }
}

TEST(BlobWrite, PlainValuesInBothByteOrders)
{
    Values values;
    BlobWrite::container plain, swapped;
    BlobWrite plainWriter(plain, 0, 9), swappedWriter(swapped, kSwapEndianness, 9);
    WriteRoot(plainWriter, values, sizeof(values), 8);
    WriteRoot(swappedWriter, values, sizeof(values), 8);
    EXPECT_EQ("00 00 80 3f 02 01 01 00 00 00 00 00 00 00 00 c0", Hex(plain));
    EXPECT_EQ("3f 80 00 00 01 02 01 00 c0 00 00 00 00 00 00 00", Hex(swapped));
}

TEST(BlobWrite, ReduceCopyMergesDuplicateBlocksBackwards)
{
    // The second leaf equals the first, so inner points back at it (a negative distance) and the
    // duplicate block is dropped; different leaves stay apart.
    const struct
    {
        int flags;
        int32_t secondLeaf;
        bool reduce;
        const char* bytes;
    } cases[] = {
        {0, 5, false, "08 00 00 00 08 00 00 00 05 00 00 00 04 00 00 00 05 00 00 00"},
        {0, 5, true, "08 00 00 00 08 00 00 00 05 00 00 00 fc ff ff ff"},
        {kSwapEndianness, 5, true, "00 00 00 08 00 00 00 08 00 00 00 05 ff ff ff fc"},
        {0, 6, true, "08 00 00 00 08 00 00 00 05 00 00 00 04 00 00 00 06 00 00 00"},
    };
    for (const auto& c : cases)
    {
        DuplicateScene<CompactPtr> scene(5, c.secondLeaf);
        BlobWrite::container blob;
        BlobWrite writer(blob, c.flags, 9);
        writer.SetReduceCopy(c.reduce);
        WriteRoot(writer, scene.root, sizeof(scene.root), 4);
        EXPECT_EQ(c.bytes, Hex(blob)) << c.secondLeaf << " reduce " << c.reduce;
    }
}

namespace
{
int64_t ReadInt64(const BlobWrite::container& blob, size_t offset)
{
    int64_t value;
    std::memcpy(&value, blob.data() + offset, sizeof(value));
    return value;
}
} // namespace

TEST(BlobWrite, ReduceCopyWith64BitPointersSignExtendsTheDistance)
{
    DuplicateScene<TestOffsetPtr> scene(5, 5);
    BlobWrite::container blob, unreduced;
    BlobWrite writer(blob, 0, 19), plainWriter(unreduced, 0, 19);
    writer.SetReduceCopy(true);
    WriteRoot(writer, scene.root, sizeof(scene.root), 8);
    WriteRoot(plainWriter, scene.root, sizeof(scene.root), 8);
    EXPECT_EQ(unreduced.size() - sizeof(Leaf), blob.size());

    const size_t leafA = size_t(ReadInt64(blob, 0));
    const size_t holder = 8 + size_t(ReadInt64(blob, 8));
    const int64_t inner = ReadInt64(blob, holder);
    EXPECT_LT(inner, 0);
    EXPECT_EQ(int64_t(leafA), int64_t(holder) + inner);
    EXPECT_EQ("ff ff ff ff", Hex(blob.data() + holder + 4, 4));
    EXPECT_EQ("05 00 00 00", Hex(blob.data() + leafA, 4));
}

TEST(BlobWrite, ReduceDataOfANullPointerMergesNothing)
{
    DuplicateScene<CompactPtr> scene(5, 5);
    BlobWrite::container blob;
    BlobWrite writer(blob, 0, 9);
    writer.SetReduceCopy(true);
    WriteRoot(writer, scene.root, sizeof(scene.root), 4);
    const std::string before = Hex(blob);
    writer.ReduceCopyImpl(ReduceCopyData{kReduceCopyNone, kReduceCopyNone, kReduceCopyNone}, 4);
    writer.ReduceCopyImpl(ReduceCopyData{0, 0, 0}, 4);
    EXPECT_EQ(before, Hex(blob));
}

namespace
{
struct MemoryTree
{
    State current;
    std::vector<float> currentWeights{0.25f, 0.75f};
    std::vector<State> states{State(), State(), State()};
    std::vector<std::vector<float> > stateWeights{{1.0f}, {}, {2.0f, 3.0f, 4.0f}};
    Memory memory;

    MemoryTree()
    {
        current.active = true;
        current.index = 7;
        current.inTransition = true;
        current.weights.m_Count = uint32_t(currentWeights.size());
        current.weights.m_Data.Set(currentWeights.data());
        for (size_t i = 0; i < states.size(); ++i)
        {
            states[i].index = int32_t(100 + i);
            states[i].active = i == 1;
            states[i].weights.m_Count = uint32_t(stateWeights[i].size());
            states[i].weights.m_Data.Set(stateWeights[i].empty() ? nullptr : stateWeights[i].data());
        }
        memory.current.Set(&current);
        memory.pivot.v[0] = 1;
        memory.pivot.v[3] = 4;
        memory.weight = 0.5f;
        memory.firstEvaluation = true;
        memory.states.m_Count = uint32_t(states.size());
        memory.states.m_Data.Set(states.data());
    }
};

// A deep copy the way the animation core makes one: root pushed at 16, one allocation of the
// output's size.
uint8_t* CopyBlob(Memory& root, size_t& size)
{
    BlobWrite::container blob(kMemTempAlloc);
    BlobWrite writer(blob, 0, kBuildNoTargetPlatform);
    WriteRoot(writer, root, sizeof(Memory), 16);
    size = blob.size();
    uint8_t* copy = static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(kMemAnimation, size, 16));
    std::memcpy(copy, blob.data(), size);
    return copy;
}

void ExpectSameState(const State& expected, const State& actual, const uint8_t* begin, const uint8_t* end)
{
    EXPECT_EQ(expected.active, actual.active);
    EXPECT_EQ(expected.index, actual.index);
    EXPECT_EQ(expected.inTransition, actual.inTransition);
    ASSERT_EQ(expected.weights.m_Count, actual.weights.m_Count);
    if (expected.weights.m_Count == 0)
    {
        EXPECT_EQ(nullptr, actual.weights.m_Data.Get());
        return;
    }
    const float* weights = actual.weights.m_Data.Get();
    EXPECT_GE(reinterpret_cast<const uint8_t*>(weights), begin);
    EXPECT_LE(reinterpret_cast<const uint8_t*>(weights + expected.weights.m_Count), end);
    for (uint32_t i = 0; i < expected.weights.m_Count; ++i)
        EXPECT_EQ(expected.weights.m_Data.Get()[i], weights[i]);
}
} // namespace

TEST(BlobWrite, DeepCopyOfTheRunningPlayerResolvesInsideTheBlock)
{
    MemoryTree tree;
    size_t size = 0;
    uint8_t* copy = CopyBlob(tree.memory, size);
    const uint8_t* end = copy + size;
    EXPECT_EQ(0u, size % 4);

    // The root lies at the start in its memory layout.
    const Memory& memory = *reinterpret_cast<const Memory*>(copy);
    EXPECT_EQ(0, std::memcmp(&memory.pivot, &tree.memory.pivot, sizeof(Float4)));
    EXPECT_EQ(0.5f, memory.weight);
    EXPECT_TRUE(memory.firstEvaluation);
    EXPECT_EQ(nullptr, memory.missing.Get());
    EXPECT_EQ(nullptr, memory.missing.m_DebugPtr);

    // The current state follows the root (its block is the first pushed behind it).
    const State* current = memory.current.Get();
    ASSERT_NE(nullptr, current);
    EXPECT_EQ(copy + sizeof(Memory), reinterpret_cast<const uint8_t*>(current));
    ExpectSameState(tree.current, *current, copy, end);

    ASSERT_EQ(3u, memory.states.m_Count);
    const State* states = memory.states.m_Data.Get();
    ASSERT_NE(nullptr, states);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(states) % alignof(State));
    for (size_t i = 0; i < 3; ++i)
        ExpectSameState(tree.states[i], states[i], copy, end);

    // Copying the copy gives the same bytes, and the source tree was not changed.
    Memory* again = reinterpret_cast<Memory*>(copy);
    size_t secondSize = 0;
    uint8_t* second = CopyBlob(*again, secondSize);
    ASSERT_EQ(size, secondSize);
    EXPECT_EQ(Hex(copy, size), Hex(second, secondSize));
    EXPECT_EQ(&tree.current, tree.memory.current.Get());

    QUARN_FREE(kMemAnimation, second);
    QUARN_FREE(kMemAnimation, copy);
}

TEST(BlobWrite, NullRootPointerGivesABlockWithANullPointer)
{
    Memory memory;
    size_t size = 0;
    uint8_t* copy = CopyBlob(memory, size);
    EXPECT_EQ(sizeof(Memory), size);
    const Memory& copied = *reinterpret_cast<const Memory*>(copy);
    EXPECT_EQ(0, copied.current.m_Offset);
    EXPECT_EQ(0u, copied.states.m_Count);
    EXPECT_EQ(0, copied.states.m_Data.m_Offset);
    QUARN_FREE(kMemAnimation, copy);
}

// The measuring twin lays out what the writer writes: the same size for every target, pointer width
// and tree shape (nested pointers, arrays, empty arrays, a null pointer, 16-byte records).
TEST(BlobSize, MeasuresWhatTheWriterWrites)
{
    MemoryTree tree;
    Mixed mixed;
    mixed.p.Set(&mixed.leaf);
    const struct
    {
        BuildTargetPlatform platform;
        int flags;
    } targets[] = {{kBuildNoTargetPlatform, 0}, {9, 0}, {9, kSwapEndianness}, {19, 0}, {19, kSwapEndianness}};
    for (const auto& t : targets)
    {
        SCOPED_TRACE(testing::Message() << "target " << t.platform << " flags " << t.flags);
        {
            BlobWrite::container blob;
            BlobWrite writer(blob, t.flags, t.platform);
            WriteRoot(writer, tree.memory, sizeof(Memory), 16);
            BlobSize measure(t.flags, t.platform);
            measure.Push(sizeof(Memory), 16);
            tree.memory.Transfer(measure);
            measure.Pop();
            EXPECT_EQ(blob.size(), measure.GetSize());
            EXPECT_EQ(0u, measure.GetContextDepth());
        }
        if (t.platform == kBuildNoTargetPlatform)
            continue; // Mixed's compact pointer only exists in the targets' widths
        BlobWrite::container blob;
        BlobWrite writer(blob, t.flags, t.platform);
        const size_t rootSize = writer.GetOffsetPtrSize() == 8 ? 24 : 12;
        WriteRoot(writer, mixed, rootSize, 4);
        BlobSize measure(t.flags, t.platform);
        measure.Push(rootSize, 4);
        mixed.Transfer(measure);
        measure.Pop();
        EXPECT_EQ(blob.size(), measure.GetSize());
    }
}
