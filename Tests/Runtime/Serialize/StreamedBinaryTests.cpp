/*
 * Checks the exact bytes that the streamed binary writer produces and what the reader makes of
 * them. RoundTripCases builds a table that pairs a value with its expected bytes. WriteCase and
 * ReadCase run a case through in-memory blocks of a chosen size, and a second parameterised test
 * reads the same table from a temporary file through FileCacherRead. The parameterised tests need
 * ScopedReferenceFile to be alive, because the cases with kReadWriteFromSerializedFile translate
 * instance ids through the persistent manager. The plain tests at the end feed hand-made streams
 * to the reader for inputs that a round trip would not produce, such as a repeated map key or a
 * differing array count.
 */
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/Internal/Remapper.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Tests/Runtime/Serialize/SerializeTestTypes.h"
#include "Tests/Support/SerializeScenarios.h"
#include "Tests/Runtime/Serialize/TestCacheSources.h"
#include "Tests/Support/LogCapture.h"

namespace
{
typedef StreamedBinaryWrite<false> Writer;
typedef StreamedBinaryRead<false> Reader;

// One row of the table. The two functions hide the value's type, so cases of different types fit
// in one vector; flags goes to Init of both the writer and the reader, since it changes the layout
// of references.
struct RoundTripCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    std::function<void(Writer&)> write;
    std::function<void(Reader&)> readAndCheck;
    int flags = 0;
};

// Types without an equality compare by their elements or their bytes.
template<class T>
bool SameValue(const T& a, const T& b)
{
    // The order of the branches matters: a type's own equality wins, then containers compare size
    // and element bytes, and the last resort compares the whole object. That last branch also sees
    // padding bytes, so a type with padding needs an equality of its own.
    if constexpr (requires { a == b; })
        return a == b;
    else if constexpr (requires { a.data(); a.size(); })
        return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size() * sizeof(*a.data())) == 0);
    else
        return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Both lambdas hold their own copy of the value, so a case outlives the temporary it was built
// from. The captured value is const inside the lambda, hence the further copy handed to the
// writer.
template<class T>
RoundTripCase Case(const char* name, const T& value, std::vector<uint8_t> bytes, int flags = 0)
{
    return RoundTripCase{ name, std::move(bytes),
        [value](Writer& writer) { T copy = value; writer.Transfer(copy, "value"); },
        [value](Reader& reader)
        {
            // Value-initialised, so a reader that leaves the object untouched fails for any
            // expected value other than the default.
            T read{};
            reader.Transfer(read, "value");
            EXPECT_TRUE(SameValue(read, value));
        }, flags };
}

ImmediatePtr<Object> UnresolvedImmediate(int instanceID)
{
    ImmediatePtr<Object> pointer;
    pointer.AssignInstanceID(instanceID);
    return pointer;
}

dynamic_array<uint8_t> ByteArray(std::initializer_list<uint8_t> bytes)
{
    dynamic_array<uint8_t> array;
    for (uint8_t b : bytes)
        array.push_back(b);
    return array;
}

// The expected bytes are written out by hand rather than produced by the writer, so an error made
// alike in writing and reading still shows. Multi-byte values are little-endian.
std::vector<RoundTripCase> RoundTripCases()
{
    std::vector<RoundTripCase> cases;
    cases.push_back(Case("int", int32_t(-2), { 0xFE, 0xFF, 0xFF, 0xFF }));
    cases.push_back(Case("unsigned int", uint32_t(0x01020304), { 0x04, 0x03, 0x02, 0x01 }));
    cases.push_back(Case("SInt64", int64_t(-3), { 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }));
    cases.push_back(Case("UInt64", uint64_t(0x0102030405060708ull), { 8, 7, 6, 5, 4, 3, 2, 1 }));
    // 1.5f has the bit pattern 0x3FC00000, stored lowest byte first.
    cases.push_back(Case("float", 1.5f, { 0x00, 0x00, 0xC0, 0x3F }));
    cases.push_back(Case("double", -2.0, { 0, 0, 0, 0, 0, 0, 0x00, 0xC0 }));
    cases.push_back(Case("bool", true, { 0x01 }));
    // Seven bytes in all: two 16-bit values take two bytes each and the other three take one each.
    cases.push_back(Case("small integers are not padded", SmallInts{ -2, 0x0102, -1, 0x80, 'q' },
                         { 0xFE, 0xFF, 0x02, 0x01, 0xFF, 0x80, 'q' }));
    // The bools fill offsets 0 and 1, Align adds two zeros, and the int starts at 4. In the next
    // case it starts at 2.
    cases.push_back(Case("two bools then Align", TwoBoolsAligned{ true, false, 7 }, { 1, 0, 0, 0, 7, 0, 0, 0 }));
    cases.push_back(Case("two bools without Align", TwoBoolsUnaligned{ true, true, 7 }, { 1, 1, 7, 0, 0, 0 }));
    cases.push_back(Case("empty string", std::string(), { 0, 0, 0, 0 }));
    // Four length bytes and five characters end at offset 9, so three zeros follow to reach 12.
    // The string of 4 ends at 8 and gets none.
    cases.push_back(Case("string of 5", std::string("abcde"), { 5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0 }));
    cases.push_back(Case("string of 4", std::string("text"), { 4, 0, 0, 0, 't', 'e', 'x', 't' }));
    // Padding counts from the start of the stream, not of the string: the text ends at offset 7,
    // so one zero follows, although the string's own six bytes would call for two.
    cases.push_back(Case("string aligns to the stream", ByteThenString{ 9, "ab" }, { 9, 2, 0, 0, 0, 'a', 'b', 0 }));
    cases.push_back(Case("empty vector", std::vector<int32_t>(), { 0, 0, 0, 0 }));
    cases.push_back(Case("vector of floats", std::vector<float>{ 1.0f, -1.0f },
                         { 2, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0xBF }));
    // The int starts at offset 7, directly after the bytes. Typeless data of the same length does
    // get a padding byte, as its case below shows.
    cases.push_back(Case("byte array has no padding of its own", BytesThenInt{ { 1, 2, 3 }, 42 },
                         { 3, 0, 0, 0, 1, 2, 3, 42, 0, 0, 0 }));
    cases.push_back(Case("vector of strings", std::vector<std::string>{ "a", "bcd" },
                         { 2, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0, 3, 0, 0, 0, 'b', 'c', 'd', 0 }));
    cases.push_back(Case("vector of structures", std::vector<Vector3>{ { 1.0f, 0.0f, -1.0f } },
                         { 1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0x80, 0xBF }));
    // A fixed array stores its count too, although the type already implies it.
    cases.push_back(Case("fixed array", StaticInts{ { 1, 2, 3 } }, { 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0 }));
    cases.push_back(Case("empty map", std::map<int32_t, std::string>(), { 0, 0, 0, 0 }));
    // The initialiser lists key 2 first, but the stream follows the map's sorted order and starts
    // with key 1.
    cases.push_back(Case("map", std::map<int32_t, std::string>{ { 2, "yz" }, { 1, "x" } },
                         { 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'x', 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 'y', 'z', 0, 0 }));
    cases.push_back(Case("multimap with a repeated key", std::multimap<int32_t, int32_t>{ { 1, 10 }, { 1, 20 } },
                         { 2, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 1, 0, 0, 0, 20, 0, 0, 0 }));
    cases.push_back(Case("set", std::set<int32_t>{ 3, 1 }, { 2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0 }));
    cases.push_back(Case("typeless data", Typeless{ { 0xAA, 0xBB, 0xCC }, 5 }, { 3, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0, 5, 0, 0, 0 }));
    cases.push_back(Case("empty typeless data", Typeless{ {}, 5 }, { 0, 0, 0, 0, 5, 0, 0, 0 }));
    cases.push_back(Case("dynamic_array of bytes", ByteArray({ 1, 2, 3, 4, 5 }), { 5, 0, 0, 0, 1, 2, 3, 4, 5 }));
    // The persistent manager of the test support maps an id to (file 0, path id = the id).
    cases.push_back(Case("PPtr as an instance id", PPtr<Object>(1234), { 0xD2, 0x04, 0, 0, 0, 0, 0, 0 }));
    // Without the serialized-file flag the id comes first and four zero bytes follow; -12 is
    // 0xFFFFFFF4.
    cases.push_back(Case("PPtr to a run-time object", PPtr<Object>(-12), { 0xF4, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 }));
    // With the flag the two halves change meaning: file index 0 comes first, then the path id
    // 1234, which is 0x04D2.
    cases.push_back(Case("PPtr in a serialized file", PPtr<Object>(1234), { 0, 0, 0, 0, 0xD2, 0x04, 0, 0 }, kReadWriteFromSerializedFile));
    cases.push_back(Case("null PPtr", PPtr<Object>(), { 0, 0, 0, 0, 0, 0, 0, 0 }));
    cases.push_back(Case("ImmediatePtr reads back unresolved", UnresolvedImmediate(5000), { 0x88, 0x13, 0, 0, 0, 0, 0, 0 }));
    cases.push_back(Case("ImmediatePtr in a serialized file", UnresolvedImmediate(5000), { 0, 0, 0, 0, 0x88, 0x13, 0, 0 }, kReadWriteFromSerializedFile));
    cases.push_back(Case("null ImmediatePtr", ImmediatePtr<Object>(), { 0, 0, 0, 0, 0, 0, 0, 0 }));
    cases.push_back(Case("Vector3f", Vector3f(1.0f, 2.0f, -2.0f), { 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0xC0 }));
    cases.push_back(Case("Quaternionf", Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F }));
    cases.push_back(Case("ColorRGBA of floats", ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), { 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F }));
    cases.push_back(Case("ColorRGBA of bytes", ColorRGBA32(1, 2, 3, 4), { 1, 2, 3, 4 }));
    cases.push_back(Case("AABB", AABB(Vector3f(0, 1, 0), Vector3f(0.5f, 0.5f, 0.5f)),
                         { 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0, 0, 0, 0x3F, 0, 0, 0, 0x3F }));
    {
        // Row by row: the translation x (row 0, column 3) is the fourth float, not the thirteenth.
        Matrix4x4f matrix;
        for (int i = 0; i < 16; i++)
            matrix[i] = float(i + 1);
        std::vector<uint8_t> bytes;
        for (int row = 0; row < 4; row++)
            for (int column = 0; column < 4; column++)
            {
                // The flat index is row + 4 * column, so the matrix keeps its columns together in
                // memory while the stream keeps its rows together. Row 0, column 3 is element 12
                // and holds 13.
                const float value = float(row + 4 * column + 1);
                const uint8_t* b = reinterpret_cast<const uint8_t*>(&value);
                bytes.insert(bytes.end(), b, b + 4);
            }
        // Guards the expected bytes themselves: 13.0f is 0x41500000 with top byte 0x41, whereas
        // column-by-column order would put 4.0f here, whose top byte is 0x40.
        EXPECT_EQ(0x41, bytes[3 * 4 + 3]); // 13.0f
        cases.push_back(Case("Matrix4x4f row by row", matrix, bytes));
    }
    return cases;
}

// Returns the whole stream, including the prefix bytes that shift the case away from offset 0.
std::vector<uint8_t> WriteCase(const RoundTripCase& c, size_t blockSize, int prefix)
{
    TestBlockWriter sink(blockSize);
    Writer writer;
    writer.Init(c.flags, BuildTargetSelection()).InitWrite(sink);
    for (int i = 0; i < prefix; i++)
        writer.GetCachedWriter().Write(uint8_t(0xEE));
    c.write(writer);
    // The sink fills its bytes in its CompleteWriting, so this has to run before they are
    // returned. Afterwards no block may still be locked.
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    EXPECT_TRUE(sink.lockedNow.empty());
    return sink.bytes;
}

// The prefix must equal the one given to WriteCase, because padding depends on the offset in the
// stream.
void ReadCase(const RoundTripCase& c, const std::vector<uint8_t>& bytes, size_t blockSize, int prefix)
{
    TestBlockReader source(bytes, blockSize);
    Reader reader;
    reader.Init(c.flags).InitRead(source, 0, bytes.size());
    for (int i = 0; i < prefix; i++)
    {
        uint8_t skipped;
        reader.GetCachedReader().Read(skipped);
    }
    c.readAndCheck(reader);
    // End reports the position reached. Equality with the size proves that the case consumed its
    // trailing padding as well, and the lock check after it relies on End having let go of the
    // current block.
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
    EXPECT_TRUE(source.lockedNow.empty());
}
}

// References of the serialized-file cases go through the persistent manager: instance ids 1234 and
// 5000 are the same path ids of the file being written or read.
class ScopedReferenceFile
{
public:
    // Takes the manager's lock and keeps it until the destructor, so the tests of this fixture run
    // with it held.
    ScopedReferenceFile()
    {
        InitPathNamePersistentManager();
        PersistentManager& manager = GetPersistentManager();
        manager.Lock();
        SerializedObjectIdentifier identifier;
        identifier.serializedFileIndex = manager.InsertPathNameInternal("roundtrip", true);
        for (int instanceID : {1234, 5000})
        {
            // Using the instance id as the path id lets the table state one number for both forms
            // of a reference.
            identifier.localIdentifierInFile = instanceID;
            manager.GetRemapper().SetupRemapping(instanceID, identifier);
        }
        manager.PushActiveNameSpace(identifier.serializedFileIndex);
    }
    // Undoes the constructor in reverse: the name space is popped while the lock is still held,
    // and the manager goes last.
    ~ScopedReferenceFile()
    {
        GetPersistentManager().PopActiveNameSpace();
        GetPersistentManager().Unlock();
        CleanupPersistentManager();
    }
};

// Comparing the immediate pointers read back looks their object up, whose file is not on disk: that
// is said once, and nothing else is.
const char* const kReferenceFileMissing = "The file 'roundtrip' is missing.";

// The read block sizes include 8 and 16 bytes, where nearly every leaf crosses a block, and
// the prefixes shift each case through every offset of such a block.
class StreamedBinaryRoundTrip : public testing::TestWithParam<size_t>
{
    ScopedReferenceFile m_ReferenceFile;
};

// The parameter sets the read block size; the write block sizes are looped over here, so both
// sides meet small and large blocks.
TEST_P(StreamedBinaryRoundTrip, EveryLeafAndContainerKind)
{
    const size_t readBlockSize = GetParam();
    LogCapture log;
    for (const RoundTripCase& c : RoundTripCases())
    {
        SCOPED_TRACE(c.name);
        for (size_t writeBlockSize : { 8, 16, 256 })
        {
            std::vector<uint8_t> bytes = WriteCase(c, writeBlockSize, 0);
            EXPECT_EQ(c.bytes, bytes) << "written through blocks of " << writeBlockSize;
        }
        for (int prefix = 0; prefix < 16; prefix++)
        {
            SCOPED_TRACE(testing::Message() << "prefix " << prefix);
            // The table's bytes hold for offset 0 alone, so shifted streams are checked by reading
            // them back. With prefix 1, the "string aligns to the stream" case ends its text at
            // offset 8 and loses its padding zero.
            ReadCase(c, WriteCase(c, 16, prefix), readBlockSize, prefix);
        }
    }
    EXPECT_THAT(log.Messages(), testing::ElementsAre(kReferenceFileMissing));
}

// The same cases stored back to back in one file, each read with its own reader over its byte
// range through the file cache, as the loader reads the objects of a serialized file.
TEST_P(StreamedBinaryRoundTrip, EveryCaseThroughTheFileCache)
{
    std::vector<RoundTripCase> cases = RoundTripCases();
    std::vector<uint8_t> file;
    std::vector<std::pair<size_t, size_t> > ranges;
    for (const RoundTripCase& c : cases)
    {
        // The range leaves out the filler added below, so a reader that runs past its case ends at
        // the wrong position.
        ranges.push_back(std::make_pair(file.size(), c.bytes.size()));
        file.insert(file.end(), c.bytes.begin(), c.bytes.end());
        // Each case starts at a multiple of 8, which keeps its padding as in the table. The small
        // integers take offsets 56 to 62, and (63 + 7) & ~7 moves the next case to 64.
        file.resize((file.size() + 7) & ~size_t(7), 0xEE);
    }
    std::string pathText = (std::filesystem::temp_directory_path() / "quarn-roundtrip-XXXXXX").string();
    // mkstemp replaces the X characters in place, so path points into pathText, which must stay
    // alive and unchanged until the file is removed.
    char* path = pathText.data();
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ssize_t(file.size()), write(fd, file.data(), file.size()));
    close(fd);

    LogCapture log;
    {
        // The inner scope destroys the cacher before the file is removed.
        FileCacherRead cacher(path, GetParam(), 2);
        for (size_t i = 0; i < cases.size(); i++)
        {
            SCOPED_TRACE(cases[i].name);
            Reader reader;
            reader.Init(cases[i].flags).InitRead(cacher, ranges[i].first, ranges[i].second);
            cases[i].readAndCheck(reader);
            // End is a position in the file, not in the range: 56 + 7 = 63 for the small integers.
            EXPECT_EQ(ranges[i].first + ranges[i].second, reader.GetCachedReader().End());
            EXPECT_LE(cacher.GetHeldBlockCount(), 2u);
        }
    }
    std::remove(path);
    EXPECT_THAT(log.Messages(), testing::ElementsAre(kReferenceFileMissing));
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, StreamedBinaryRoundTrip, testing::Values(8, 16, 256, 7168));

// The stream holds the pairs (1, 10), (1, 20) and (2, 30). The entry for key 9 must vanish, since
// reading replaces the content instead of adding to it.
TEST(StreamedBinaryRead, MapWithARepeatedKeyKeepsTheFirstValue)
{
    const std::vector<uint8_t> bytes = { 3, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 1, 0, 0, 0, 20, 0, 0, 0, 2, 0, 0, 0, 30, 0, 0, 0 };
    TestBlockReader source(bytes, 8);
    Reader reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    std::map<int32_t, int32_t> map = { { 9, 9 } };
    reader.Transfer(map, "map");
    reader.GetCachedReader().End();
    EXPECT_EQ((std::map<int32_t, int32_t>{ { 1, 10 }, { 2, 30 } }), map);
}

TEST(StreamedBinaryRead, TypelessDataWithANullBufferIsSkipped)
{
    const std::vector<uint8_t> bytes = { 5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 42, 0, 0, 0 };
    TestBlockReader source(bytes, 8);
    Reader reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    unsigned size = 0;
    reader.TransferTypeless(&size, "data");
    EXPECT_EQ(5u, size);
    // The first call read just the size. This one, given no buffer, still has to step over the
    // five bytes and the three padding bytes up to offset 12, where 42 is stored.
    reader.TransferTypelessData(size, nullptr);
    int32_t after = 0;
    reader.Transfer(after, "after");
    EXPECT_EQ(42, after);
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
}

TEST(StreamedBinaryRead, ContainersAreSizedToTheStoredCount)
{
    const std::vector<uint8_t> bytes = { 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0 };
    TestBlockReader source(bytes, 256);
    Reader reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    std::vector<int32_t> values(100, 7);
    reader.Transfer(values, "values");
    reader.GetCachedReader().End();
    EXPECT_EQ((std::vector<int32_t>{ 1, 2 }), values);
    // A plain resize would keep the capacity of 100, so this shows that the memory is fitted to
    // the stored count as well.
    EXPECT_EQ(2u, values.capacity());
}

// A bool object holding a byte other than 0 or 1 is undefined in C++, so the reader has to convert
// the byte rather than copy it.
TEST(StreamedBinaryRead, StoredBoolReadsAsTrueForAnyNonZeroByte)
{
    const std::vector<uint8_t> bytes = { 0, 1, 2, 0xFF };
    TestBlockReader source(bytes, 256);
    Reader reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    bool values[4];
    for (bool& value : values)
        reader.Transfer(value, "b");
    reader.GetCachedReader().End();
    EXPECT_THAT(values, testing::ElementsAre(false, true, true, true));
}

// The fourth element is read and dropped. If it stayed in the stream, the following int would come
// out as 4 instead of 9.
TEST(StreamedBinaryRead, FixedArrayKeepsTheStreamInStepWhenTheCountDiffers)
{
    // Four stored elements into an array of three, then an int.
    const std::vector<uint8_t> bytes = { 4, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0 };
    TestBlockReader source(bytes, 256);
    Reader reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    StaticInts values;
    int32_t after = 0;
    reader.Transfer(values, "values");
    reader.Transfer(after, "after");
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
    EXPECT_THAT(values.values, testing::ElementsAre(1, 2, 3));
    EXPECT_EQ(9, after);
}

// Compares two independent readers on the same 500 objects, so a mismatch points at the streamed
// one or at the writer.
TEST(StreamedBinaryRead, SmallObjectStreamMatchesTheHandWrittenReader)
{
    std::vector<SmallObject> objects = MakeSmallObjects(500);
    std::vector<size_t> offsets;
    std::vector<uint8_t> bytes = WriteSmallObjects(objects, &offsets);

    std::vector<SmallObject> byHand(objects.size());
    const uint8_t* p = bytes.data();
    for (SmallObject& o : byHand)
        p = HandReadSmallObject(p, o);
    EXPECT_EQ(bytes.data() + bytes.size(), p);
    EXPECT_EQ(objects, byHand);

    // One reader per object, as the loader reads them.
    TestBlockReader source(bytes, 7168);
    std::vector<SmallObject> streamed(objects.size());
    for (size_t i = 0; i < objects.size(); i++)
    {
        // offsets holds one entry more than there are objects, which gives the last object its
        // end. Most readers start in the middle of a block.
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, offsets[i], offsets[i + 1] - offsets[i]);
        reader.Transfer(streamed[i], "Base");
        EXPECT_EQ(offsets[i + 1], reader.GetCachedReader().End());
    }
    EXPECT_EQ(objects, streamed);
}
