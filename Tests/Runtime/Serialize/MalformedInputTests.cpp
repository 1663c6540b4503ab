// Damaged streams never crash the reader and never make it allocate for counts the data cannot
// hold: such counts are refused before anything is allocated and reported once as a corrupted
// file. Run under the address sanitizer.
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Tests/Runtime/Serialize/TestCacheSources.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Totals shared by every CountingAllocator, whatever its element type. They keep growing until
// Reset, so each measured read resets them first. The largest value is the size in bytes of a
// single request.
struct Allocations
{
    static inline size_t count = 0;
    static inline size_t bytes = 0;
    static inline size_t largest = 0;
    static void Reset() { count = bytes = largest = 0; }
};

// Forwards to the standard allocator and records the request on the way. It has no state and all
// instances compare equal, so memory from one may be released through another.
template<class T>
struct CountingAllocator
{
    typedef T value_type;
    CountingAllocator() = default;
    // Containers such as the map allocate nodes rather than plain elements, so they convert the
    // allocator to another element type.
    template<class U> CountingAllocator(const CountingAllocator<U>&) {}
    T* allocate(size_t n)
    {
        // Counting comes before the allocation, so a huge request is recorded even if it then
        // throws.
        Allocations::count++;
        Allocations::bytes += n * sizeof(T);
        Allocations::largest = std::max(Allocations::largest, n * sizeof(T));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
    template<class U> bool operator==(const CountingAllocator<U>&) const { return true; }
    template<class U> bool operator!=(const CountingAllocator<U>&) const { return false; }
};

typedef std::basic_string<char, std::char_traits<char>, CountingAllocator<char> > CountedString;
template<class T> using CountedVector = std::vector<T, CountingAllocator<T> >;
// The standard requires the allocator's value type to be the map's own pair, with a const key.
typedef std::map<int32_t, CountedString, std::less<int32_t>, CountingAllocator<std::pair<const int32_t, CountedString> > > CountedMap;

struct Point
{
    static const char* GetTypeString() { return "Point"; }
    static constexpr bool kMightContainPPtr = false;
    float x = 0, y = 0;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

// Every kind of container, each counted.
struct Damaged
{
    static const char* GetTypeString() { return "Damaged"; }
    static constexpr bool kMightContainPPtr = false;
    int32_t id = 0;
    bool flag = false;
    CountedString name;
    CountedVector<float> floats;
    CountedVector<CountedString> names;
    CountedVector<Point> points;
    CountedMap table;
    CountedVector<CountedVector<int32_t> > nested;
    CountedVector<uint8_t> raw;
    int32_t after = 0;
    // Serves both writing and reading, so the order of the calls is the stream layout and must be
    // the same for both.
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(flag, "flag");
        // The flag takes one byte after the four of the id, so the stream is padded from 5 to 8
        // before the name's length.
        transfer.Align();
        transfer.Transfer(name, "name");
        transfer.Transfer(floats, "floats");
        transfer.Transfer(names, "names");
        transfer.Transfer(points, "points");
        transfer.Transfer(table, "table");
        transfer.Transfer(nested, "nested");
        // When writing, this size goes into the stream. When reading, it is replaced by the size
        // found there, and raw must be resized to it before the data call fills the buffer.
        unsigned size = unsigned(raw.size());
        transfer.TransferTypeless(&size, "raw");
        if constexpr (T::kIsReading)
            raw.resize(size);
        transfer.TransferTypelessData(size, raw.empty() ? nullptr : raw.data());
        transfer.Transfer(after, "after");
    }
};

// Lays the words out with the low byte first, as the reader expects them: -5 becomes FB FF FF FF.
std::vector<uint8_t> Bytes(std::initializer_list<int32_t> words)
{
    std::vector<uint8_t> bytes;
    for (int32_t w : words)
        for (int b = 0; b < 4; b++)
            bytes.push_back(uint8_t(uint32_t(w) >> (8 * b)));
    return bytes;
}

// Reads one object that spans the whole data, so the end of the object and the end of the data are
// the same position. The result is where the reader stopped.
template<class T>
size_t ReadFrom(const std::vector<uint8_t>& bytes, T& out, size_t blockSize = 16)
{
    TestBlockReader source(bytes, blockSize, "Data/damaged");
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    reader.Transfer(out, "Base");
    return reader.GetCachedReader().End();
}

// Puts a plain integer behind the container, so a test can see where the cursor stands after the
// container was refused.
template<class Container>
struct Holder
{
    static const char* GetTypeString() { return "Holder"; }
    static constexpr bool kMightContainPPtr = false;
    Container value;
    int32_t after = 0;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(after, "after");
    }
};
}

TEST(MalformedInput, DamagedCountsAreRefusedBeforeAllocation)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // Returns the field read after the damaged one.
        std::function<int32_t(const std::vector<uint8_t>&)> read;
        // The refusal leaves the cursor after the count, and the next field is still served from
        // the locked block.
        int32_t after;
    };
    auto readVector = [](const std::vector<uint8_t>& bytes)
    {
        Holder<CountedVector<int32_t> > holder;
        ReadFrom(bytes, holder);
        EXPECT_TRUE(holder.value.empty());
        return holder.after;
    };
    auto readString = [](const std::vector<uint8_t>& bytes)
    {
        Holder<CountedString> holder;
        ReadFrom(bytes, holder);
        EXPECT_TRUE(holder.value.empty());
        return holder.after;
    };
    auto readMap = [](const std::vector<uint8_t>& bytes)
    {
        Holder<CountedMap> holder;
        ReadFrom(bytes, holder);
        EXPECT_TRUE(holder.value.empty());
        return holder.after;
    };
    // The outer count of 1 is valid and leaves one inner vector, so this reader does not expect an
    // empty container. Only the inner count is refused.
    auto readNested = [](const std::vector<uint8_t>& bytes)
    {
        Holder<CountedVector<CountedVector<int32_t> > > holder;
        ReadFrom(bytes, holder);
        return holder.after;
    };
    auto readTypeless = [](const std::vector<uint8_t>& bytes)
    {
        Damaged damaged;
        StreamedBinaryRead<false> reader;
        TestBlockReader source(bytes, 16, "Data/damaged");
        reader.Init(0).InitRead(source, 0, bytes.size());
        // A refusal must overwrite this value with zero. The data call then gets size zero and a
        // null pointer and has to accept both.
        unsigned size = 77;
        reader.TransferTypeless(&size, "raw");
        EXPECT_EQ(0u, size);
        reader.TransferTypelessData(size, nullptr);
        reader.GetCachedReader().End();
        // No following field is read here, so the result is a constant that matches the table
        // entry.
        return int32_t(1);
    };
    // Several counts overflow 32-bit arithmetic once multiplied by the element size: 0x20000000
    // times 4 is 0x80000000, which is negative as a signed value. The check has to refuse these as
    // well as the plain case of 4 elements where 3 would fit.
    const Case cases[] = {
        { "negative vector count", Bytes({ -1, 5, 6, 7 }), readVector, 5 },
        { "huge vector count", Bytes({ 0x7FFFFFFF, 5, 6, 7 }), readVector, 5 },
        { "one element too many", Bytes({ 4, 5, 6, 7 }), readVector, 5 },
        { "negative string length", Bytes({ -5, 0x41414141 }), readString, 0x41414141 },
        { "string longer than the data", Bytes({ 1000, 0x41414141 }), readString, 0x41414141 },
        { "huge map count", Bytes({ 0x40000000, 1, 2 }), readMap, 1 },
        { "huge inner count", Bytes({ 1, 0x20000000, 3 }), readNested, 3 },
        { "huge typeless length", Bytes({ 0x7FFFFFFF, 1, 2 }), readTypeless, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Allocations::Reset();
        EXPECT_EQ(c.after, c.read(c.bytes));
        // The object ends where the data does, so the refused read passes both limits: two reports.
        ASSERT_EQ(2u, log.EntryCount());
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(kError | kFatal, log.Entries()[i].mode);
            EXPECT_THAT(log.Messages()[i], testing::StartsWith("The file 'Data/damaged' is corrupted!"));
        }
        // The limit is not zero because the nested case rightly allocates its one inner vector.
        EXPECT_LE(Allocations::largest, 64u);
    }
}

// Fixes the exact wording and numbers of the report. A count of 3 would end at 16 and still fit.
TEST(MalformedInput, RefusedCountNamesTheBytesItWouldHaveTaken)
{
    LogCapture log;
    Holder<CountedVector<int32_t> > holder;
    ReadFrom(Bytes({ 4, 5, 6, 7 }), holder);
    // 4 elements of 4 bytes from position 4 would end at 20; the data and the object end at 16.
    const char* const message =
        "The file 'Data/damaged' is corrupted! Remove it and launch quarn again!\n[Position out of bounds! 20 > 16]";
    EXPECT_THAT(log.Messages(), testing::ElementsAre(message, message));
}

TEST(MalformedInput, RandomDamageNeverCrashesAndStaysBounded)
{
    Damaged original;
    original.id = 12345;
    original.flag = true;
    original.name = "a name";
    original.floats = { 1, 2, 3, 4, 5 };
    original.names = { "one", "two", "three" };
    original.points = { { 1, 2 }, { 3, 4 } };
    original.table = { { 1, "x" }, { 2, "yy" } };
    original.nested = { { 1, 2, 3 }, {}, { 4 } };
    original.raw = { 9, 8, 7 };
    original.after = 99;

    TestBlockWriter sink(64);
    StreamedBinaryWrite<false> writer;
    writer.Init(0, BuildTargetSelection()).InitWrite(sink);
    writer.Transfer(original, "Base");
    // The sink's bytes are taken only after writing has completed, so the copy holds the full
    // stream.
    ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
    const std::vector<uint8_t> valid = sink.bytes;

    {
        // The undamaged stream must read back fully and without a report. Otherwise the results of
        // the damaged rounds would mean nothing.
        Damaged copy;
        LogCapture log;
        EXPECT_EQ(valid.size(), ReadFrom(valid, copy));
        EXPECT_EQ(0u, log.EntryCount());
        EXPECT_EQ(99, copy.after);
        EXPECT_EQ(original.table, copy.table);
        EXPECT_EQ(original.nested, copy.nested);
    }

    // The seed is fixed and the generator's sequence is set by the standard, so a failing round
    // number leads to the same damage again.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; round++)
    {
        std::vector<uint8_t> bytes = valid;
        int damage = 1 + int(random() % 4);
        for (int i = 0; i < damage; i++)
        {
            // Needs at least one byte to choose from, which the refill at the end of the loop body
            // ensures after a cut to length zero.
            size_t at = random() % bytes.size();
            switch (random() % 3)
            {
                case 0: bytes[at] = uint8_t(random()); break;
                // Turns the aligned word around the position into a huge positive count by setting
                // its first byte to FF and its fourth to 7F. A count of 5 becomes 0x7F0000FF. If
                // the data ends inside the word, 7F goes to the chosen position instead.
                case 1: bytes[at & ~size_t(3)] = 0xFF, bytes[(at & ~size_t(3)) + 3 < bytes.size() ? (at & ~size_t(3)) + 3 : at] = 0x7F; break;
                default: bytes.resize(at); break;
            }
            if (bytes.empty())
                bytes.push_back(0);
        }
        LogCapture log;
        // The limit checked below is in memory bytes, while counts are checked against stream
        // bytes. An empty string takes four bytes in the stream but more as an object in memory,
        // so the limit needs a factor above one.
        Allocations::Reset();
        Damaged copy;
        // The block size cycles through 8, 16, 24 and 32, so the same fields meet block borders at
        // different places.
        ReadFrom(bytes, copy, 8 + 8 * (round % 4));
        // One bounds check reports, naming the data's end and the object's.
        EXPECT_LE(log.EntryCount(), 2u) << "round " << round;
        // Every container is bounded by the bytes that are really there.
        EXPECT_LE(Allocations::largest, 16 * bytes.size() + 64) << "round " << round;
    }
}
