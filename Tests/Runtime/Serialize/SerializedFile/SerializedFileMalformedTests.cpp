// Damaged and foreign serialized files: every case opens or is refused exactly as the format says,
// with exactly its messages, from disk and from memory blocks, and never allocates more than the
// file holds (the program also runs under ASan). Each case runs in its own process, so the
// allocator's peak before the open is the case's own.

#include <cstring>
#include <functional>

#include <gmock/gmock.h>

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Tests/Runtime/Serialize/SerializedFile/SerializedFileTestFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
// Where the fields of a version-9 image lie (see WriteSerializedFileImage).
struct ImageOffsets
{
    explicit ImageOffsets(const SerializedFileLayout& layout)
    {
        // A long path id takes 8 bytes instead of 4, which makes the entry 24 bytes instead of 20
        // and moves each later field by 4.
        const size_t entrySize = layout.longPathIDs ? 24 : 20;
        // The release is stored as text with a closing zero byte, hence the + 1. Its length moves
        // everything behind it, so offsets hold only for the layout they were computed from.
        targetPlatform = kSerializedFileHeaderSize + layout.release.size() + 1;
        // Three 4-byte fields lie in between: the target platform, the type tree flag and the long
        // path id flag.
        objectCount = targetPlatform + 12;
        firstEntry = objectCount + 4;
        this->entrySize = entrySize;
        externalCount = firstEntry + entrySize * layout.objects.size();
    }
    size_t Entry(size_t index) const { return firstEntry + entrySize * index; }
    // Field offsets inside an entry of 4-byte path ids.
    enum { kPathID = 0, kByteStart = 4, kByteSize = 8, kTypeID = 12, kClassID = 16 };

    size_t targetPlatform, objectCount, firstEntry, entrySize, externalCount;
};

void PutLittle32(dynamic_array<uint8_t>& image, size_t offset, uint32_t value)
{
    // Copied bytewise because the offset need not be a multiple of 4: the release text before the
    // tables can have any length. The host's byte order is stored as it is, so this relies on a
    // little-endian machine.
    std::memcpy(image.data() + offset, &value, sizeof(value));
}

void PutBig32(dynamic_array<uint8_t>& image, size_t offset, uint32_t value)
{
    // Swapping first makes the little-endian store come out big-endian. The header fields need
    // this form, while the metadata of the default layout is little-endian.
    PutLittle32(image, offset, __builtin_bswap32(value));
}

uint32_t GetBig32(const dynamic_array<uint8_t>& image, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, image.data() + offset, sizeof(value));
    return __builtin_bswap32(value);
}

// Two assets and one external reference.
SerializedFileLayout BaseLayout()
{
    SerializedFileLayout layout;
    // Two objects with ascending path ids, one with list elements and one without, so cases can
    // damage the second entry or the order. The external gives the table after the objects
    // something to hold.
    layout.objects.resize(2);
    layout.objects[0].pathID = 1;
    layout.objects[0].classID = layout.objects[0].typeID = kSerializedTestAssetClassID;
    layout.objects[0].data = SerializedTestAssetBytes(7, "first", {1, 2, 3});
    layout.objects[1].pathID = 2;
    layout.objects[1].classID = layout.objects[1].typeID = kSerializedTestAssetClassID;
    layout.objects[1].data = SerializedTestAssetBytes(8, "second", {});
    FileIdentifier shared;
    shared.pathName = "sharedassets0.assets";
    layout.externals.push_back(shared);
    return layout;
}

// A template: the test fills in the name, which differs between reading from disk and from memory.
const char* const kCorrupted = "Failed to read file '{path}' because it is corrupted.";
const char* const kTypeTrees = "Serialized file contains typetrees but the target can't use them. Will ignore typetrees.";
std::string TargetMessage(int target)
{
    return "The file can not be loaded because it was created for another build target that is not compatible with this platform.\n"
           "Please make sure to build asset bundles using the build target platform that it is used by.\n"
           "File's Build target is: " + std::to_string(target) + "\n";
}
std::string ReleaseMessage(const std::string& release)
{
    return "Invalid serialized file version. File: \"{path}\". Expected version: " QUARN_VERSION ". Actual version: " + release + ".";
}

// One row of the table. The layout is changed before the image is written and the bytes after it,
// so a row can ask for a well-formed file of another kind, a damaged one, or both. A null function
// skips its step.
struct MalformedCase
{
    const char* name;
    std::function<void(SerializedFileLayout&)> changeLayout;
    std::function<void(dynamic_array<uint8_t>&, const ImageOffsets&)> changeBytes;
    // Applies to both ways of opening, as do the messages, which must match in number, order and
    // text.
    bool opens;
    std::vector<std::string> messages; // "{path}" stands for the reader's path name
    uint32_t options = 0;
    // Runs only when the file was expected to open, so it may look up objects and externals
    // directly.
    std::function<void(const SerializedFile&)> check = nullptr;
};

// Positional rows: name, layout change, byte change, whether it opens, messages, options, check.
// Byte changes through ImageOffsets suit version 9 images only; rows for other versions find their
// place from the header or change the layout.
const MalformedCase kCases[] = {
    // Header: refused before the metadata is touched, with the field that is wrong.
    {"ShorterThanTheHeader", nullptr, [](dynamic_array<uint8_t>& image, const ImageOffsets&) { image.resize_uninitialized(19); }, false,
     {"The file '{file}' is not a serialized file: it holds 19 bytes, fewer than the 20 of a header."}},
    {"Empty", nullptr, [](dynamic_array<uint8_t>& image, const ImageOffsets&) { image.resize_uninitialized(0); }, false,
     {"The file '{file}' is empty."}},
    {"Version1", nullptr, [](dynamic_array<uint8_t>& image, const ImageOffsets&) { PutBig32(image, 8, 1); }, false,
     {"The file '{file}' is not a serialized file: its header gives version 1, where 0 and 2 to 9 are read."}},
    {"Version10", nullptr, [](dynamic_array<uint8_t>& image, const ImageOffsets&) { PutBig32(image, 8, 10); }, false,
     {"The file '{file}' is not a serialized file: its header gives version 10, where 0 and 2 to 9 are read."}},
    {"VersionAllBitsSet", nullptr, [](dynamic_array<uint8_t>& image, const ImageOffsets&) { PutBig32(image, 8, 0xFFFFFFFFu); }, false,
     {"The file '{file}' is not a serialized file: its header gives version 4294967295, where 0 and 2 to 9 are read."}},
    {"MetadataSizeAllBitsSet", nullptr, [](dynamic_array<uint8_t>& image, const ImageOffsets&) { PutBig32(image, 0, 0xFFFFFFFFu); }, false,
     {"The file '{file}' is not a serialized file: its header gives metadata size 4294967295, which no file has."}},
    // 20 + 0xFFFFFFF0 is 4 in 32 bits.
    {"MetadataSizeWrapsIn32Bits", nullptr, [](dynamic_array<uint8_t>& image, const ImageOffsets&) { PutBig32(image, 0, 0xFFFFFFF0u); }, false,
     {"The file '{file}' is not a serialized file: its header gives metadata size 4294967280, which does not fit in its file size of {size} "
      "bytes."}},
    // A file cut short is told apart from other damage.
    {"FileSizeBeyondTheStream", nullptr,
     [](dynamic_array<uint8_t>& image, const ImageOffsets&) { PutBig32(image, 4, 0x00100000u); }, false,
     {"The file '{file}' is truncated: its header gives 1048576 bytes, the file holds {size}."}},
    {"DataOffsetBeyondTheFile", nullptr,
     [](dynamic_array<uint8_t>& image, const ImageOffsets&) { PutBig32(image, 12, uint32_t(image.size()) + 1); }, false,
     {"The file '{file}' is not a serialized file: its header gives data offset {size+1}, past its file size of {size} bytes."}},
    {"EndiannessByte2", nullptr, [](dynamic_array<uint8_t>& image, const ImageOffsets&) { image[16] = 2; }, false,
     {"The file '{file}' is not a serialized file: it gives byte order 2, where 0 (little-endian) or 1 (big-endian) is read."}},
    // A header of zeroes reads as version 0, whose metadata size may not be 0.
    {"ZeroedHeader", nullptr, [](dynamic_array<uint8_t>& image, const ImageOffsets&) { std::memset(image.data(), 0, kSerializedFileHeaderSize); },
     false, {"The file '{file}' is not a serialized file: its header gives metadata size 0, which a version 0 file cannot have."}},

    // Metadata: refused with the corrupted-file message (and the reason's own message first).
    {"EntryBeyondTheDataEnd", nullptr,
     [](dynamic_array<uint8_t>& image, const ImageOffsets& at) {
         // Makes entry 1 end one byte past the file. With a file of 1000 bytes, data offset 200
         // and start 100, the size becomes 701, and 200 + 100 + 701 = 1001. The start is stored
         // relative to the data offset, so both are subtracted.
         const uint32_t dataOffset = GetBig32(image, 12);
         uint32_t start;
         std::memcpy(&start, image.data() + at.Entry(1) + ImageOffsets::kByteStart, 4);
         PutLittle32(image, at.Entry(1) + ImageOffsets::kByteSize, uint32_t(image.size()) - dataOffset - start + 1);
     },
     false, {kCorrupted}},
    // 0x7FFFFFF0 + 0x7FFFFFF0 is negative in 32 bits.
    {"EntryStartPlusSizeWrapsIn32Bits", nullptr,
     [](dynamic_array<uint8_t>& image, const ImageOffsets& at) {
         // Each value alone is a valid positive int. Their sum is 0xFFFFFFE0, or -32 as a signed
         // 32-bit number, which would pass a plain upper limit, so the range has to be checked in
         // wider arithmetic.
         PutLittle32(image, at.Entry(0) + ImageOffsets::kByteStart, 0x7FFFFFF0u);
         PutLittle32(image, at.Entry(0) + ImageOffsets::kByteSize, 0x7FFFFFF0u);
     },
     false, {kCorrupted}},
    {"NegativeByteSize", nullptr,
     [](dynamic_array<uint8_t>& image, const ImageOffsets& at) { PutLittle32(image, at.Entry(0) + ImageOffsets::kByteSize, 0xFFFFFFFFu); },
     false, {kCorrupted}},
    {"ForeignTargetPlatform", [](SerializedFileLayout& layout) { layout.targetPlatform = 13; }, nullptr, false,
     {TargetMessage(13), kCorrupted}},
    {"ReleaseMismatch", [](SerializedFileLayout& layout) { layout.release = "0.9.0f1"; }, nullptr, false,
     {ReleaseMessage("0.9.0f1"), kCorrupted}},
    {"AssetBundleRelease", [](SerializedFileLayout& layout) { layout.release = "any text\n1"; }, nullptr, true, {}},
    {"AssetBundleReleaseOfAnotherFormat", [](SerializedFileLayout& layout) { layout.release = "any text\n2"; }, nullptr, false,
     {ReleaseMessage("any text\n2"), kCorrupted}},
    {"HugeObjectCount", nullptr,
     [](dynamic_array<uint8_t>& image, const ImageOffsets& at) { PutLittle32(image, at.objectCount, 0x7FFFFFFFu); }, false, {kCorrupted}},
    {"NegativeObjectCount", nullptr,
     [](dynamic_array<uint8_t>& image, const ImageOffsets& at) { PutLittle32(image, at.objectCount, 0xFFFFFFFFu); }, false, {kCorrupted}},
    {"HugeExternalCount", nullptr,
     [](dynamic_array<uint8_t>& image, const ImageOffsets& at) { PutLittle32(image, at.externalCount, 0x7FFFFFFFu); }, false, {kCorrupted}},
    {"MetadataEndsInsideTheObjectTable", nullptr,
     [](dynamic_array<uint8_t>& image, const ImageOffsets& at) { PutBig32(image, 0, uint32_t(at.Entry(1) + 10 - kSerializedFileHeaderSize)); },
     false, {kCorrupted}},
    {"PathIDsOutOfOrder",
     [](SerializedFileLayout& layout) {
         // The table must list path ids in ascending order; 2 before 1 refuses the whole file.
         layout.objects[0].pathID = 2;
         layout.objects[1].pathID = 1;
     },
     nullptr, false, {kCorrupted}},
    {"TypeTreesDeclared",
     [](SerializedFileLayout& layout) {
         // The release here would fail the check of an ordinary file. It opens because a file that
         // declares type trees is not held to its release, and the message only tells that the
         // trees are ignored.
         layout.hasTypeTrees = 1;
         layout.release = "no release check with type trees";
     },
     nullptr, true, {kTypeTrees}},

    // Versions 0 to 8 keep the metadata at the end of the file.
    {"Version8MetadataAtTheEnd", [](SerializedFileLayout& layout) { layout.version = 8; }, nullptr, true, {},
     0,
     [](const SerializedFile& file) {
         // Byte starts are file positions; the first object follows the header.
         ASSERT_NE(nullptr, file.FindObject(1));
         // The header takes 20 bytes and the first object begins at 24. No data offset is added in
         // this version, as the start is already a position in the file.
         EXPECT_EQ(24, file.FindObject(1)->byteStart);
         EXPECT_EQ(9, file.GetTargetPlatform());
     }},
    {"Version8ForeignTargetPlatform",
     [](SerializedFileLayout& layout) {
         // The platform is changed in the layout because the ImageOffsets positions do not fit a
         // version 8 image, whose metadata follows the objects.
         layout.version = 8;
         layout.targetPlatform = 13;
     },
     nullptr, false, {TargetMessage(13), kCorrupted}},
    {"Version8MetadataSize0", [](SerializedFileLayout& layout) { layout.version = 8; },
     [](dynamic_array<uint8_t>& image, const ImageOffsets&) { PutBig32(image, 0, 0); }, false,
     {"The file '{file}' is not a serialized file: its header gives metadata size 0, which a version 8 file cannot have."}},
    {"Version8MetadataLargerThanTheFile", [](SerializedFileLayout& layout) { layout.version = 8; },
     [](dynamic_array<uint8_t>& image, const ImageOffsets&) { PutBig32(image, 0, uint32_t(image.size()) + 1); }, false,
     {"The file '{file}' is not a serialized file: its header gives metadata size {size+1}, which does not fit in its file size of {size} "
      "bytes."}},
    {"Version8EndiannessByte2", [](SerializedFileLayout& layout) { layout.version = 8; },
     [](dynamic_array<uint8_t>& image, const ImageOffsets&) { image[image.size() - GetBig32(image, 0)] = 2; }, false,
     {"The file '{file}' is not a serialized file: it gives byte order 2, where 0 (little-endian) or 1 (big-endian) is read."}},
    {"Version8EntryReachesIntoTheMetadata", [](SerializedFileLayout& layout) { layout.version = 8; },
     [](dynamic_array<uint8_t>& image, const ImageOffsets&) {
         // The data end is the file size minus the metadata size.
         const uint32_t metadataSize = GetBig32(image, 0);
         // The metadata occupies the last metadataSize bytes and begins with the byte order, which
         // the + 1 steps over to reach the release.
         const size_t metadata = image.size() - metadataSize + 1;
         // Entry 1 of a version-8 table: release, target, type trees, long ids, count, entry 0.
         const size_t entry1 = metadata + sizeof(QUARN_VERSION) + 16 + 20;
         uint32_t start;
         std::memcpy(&start, image.data() + entry1 + ImageOffsets::kByteStart, 4);
         // The data ends where the metadata begins, at file size minus metadata size. Start plus
         // the new size lands one byte beyond that, still inside the file, so a check against the
         // file size alone would miss it.
         PutLittle32(image, entry1 + ImageOffsets::kByteSize, uint32_t(image.size()) - metadataSize - start + 1);
     },
     false, {kCorrupted}},
    {"Version6WithoutRelease", [](SerializedFileLayout& layout) { layout.version = 6; }, nullptr, false, {ReleaseMessage(""), kCorrupted}},
    {"Version6BuiltinResourceFile", [](SerializedFileLayout& layout) { layout.version = 6; }, nullptr, true, {},
     kSerializedFileBuiltinResources},
    {"Version6WithoutObjects",
     [](SerializedFileLayout& layout) {
         // The same version with objects is refused for its empty release unless it is opened as a
         // built-in resource file. With no objects it opens without that option.
         layout.version = 6;
         layout.objects.clear();
     },
     nullptr, true, {}},
    {"Version0", [](SerializedFileLayout& layout) { layout.version = 0; }, nullptr, true, {}, kSerializedFileBuiltinResources,
     [](const SerializedFile& file) {
         // Such a file opens with -2 as its target platform, while its externals are read as in
         // later versions.
         EXPECT_EQ(-2, file.GetTargetPlatform());
         ASSERT_EQ(1u, file.GetExternalRefs().size());
         EXPECT_EQ("sharedassets0.assets", file.GetExternalRefs()[0].pathName);
     }},

    // Table entries.
    {"LongPathIDsKeepTheLowWord",
     [](SerializedFileLayout& layout) {
         layout.longPathIDs = true;
         // Only one object is kept because the second has path id 2, and 5 followed by 2 would be
         // refused as out of order.
         layout.objects.resize(1);
         layout.objects[0].pathID = 5;
     },
     [](dynamic_array<uint8_t>& image, const ImageOffsets& at) {
         // Path id bytes 05 00 00 00 01 00 00 00.
         PutLittle32(image, at.Entry(0) + 4, 1);
     },
     true, {}, 0,
     [](const SerializedFile& file) {
         // The stored number is 0x100000005. The low word is kept and the high word dropped, so
         // the object is found under 5.
         EXPECT_TRUE(file.IsAvailable(5));
         EXPECT_EQ(5, file.GetHighestID());
     }},
    {"BigEndianLongPathIDsKeepTheLastWord",
     [](SerializedFileLayout& layout) {
         // In this byte order the high word comes first, so the kept word is the last four bytes
         // of the id. Taking the first four, as for little-endian, would give 1.
         layout.endianess = 1;
         layout.longPathIDs = true;
         layout.objects.resize(1);
         layout.objects[0].pathID = 5;
     },
     [](dynamic_array<uint8_t>& image, const ImageOffsets& at) {
         // Path id bytes 00 00 00 01 00 00 00 05.
         PutBig32(image, at.Entry(0), 1);
     },
     true, {}, 0,
     [](const SerializedFile& file) {
         EXPECT_TRUE(file.IsAvailable(5));
         EXPECT_EQ(5, file.GetHighestID());
     }},
    {"ClassID1012ReadAs1011",
     [](SerializedFileLayout& layout) { layout.objects[1].classID = layout.objects[1].typeID = 1012; },
     nullptr, true, {}, 0,
     [](const SerializedFile& file) {
         // The replacement must reach both the class id and the type id of the entry; one alone
         // would leave them disagreeing.
         EXPECT_EQ(1011, file.GetClassID(2));
         EXPECT_EQ(1011, file.FindObject(2)->typeID);
     }},
    {"BigEndianMetadata", [](SerializedFileLayout& layout) { layout.endianess = 1; }, nullptr, true, {}, 0,
     [](const SerializedFile& file) {
         // The header is big-endian in either case; this case has the tables swapped as well. Ids,
         // classes and externals must come out as they do from the little-endian image.
         EXPECT_EQ(1, file.GetFileEndianess());
         EXPECT_EQ(2, file.GetHighestID());
         EXPECT_EQ(kSerializedTestAssetClassID, file.GetClassID(1));
         EXPECT_EQ("sharedassets0.assets", file.GetExternalRefs()[0].pathName);
     }},
};

// GoogleTest finds this overload through the namespace of the argument's type, so it has to stay
// in the same one. Without it a failing case would be shown as raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* out)
{
    *out << c.name;
}

// "{path}" stands for the reader's path name, "{file}" for the path the file was opened with,
// "{size}" for its length and "{size+1}" for one more.
std::vector<std::string> ExpandMessages(const std::vector<std::string>& messages, const std::string& path, const std::string& file,
                                        size_t size)
{
    std::vector<std::string> expanded;
    // Taken by value on purpose: the text is edited, and the rows are shared by both ways of
    // opening.
    for (std::string message : messages)
    {
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{path}", path}, {"{file}", file}, {"{size}", std::to_string(size)},
                                                  {"{size+1}", std::to_string(size + 1)}})
        {
            // Replaces the first occurrence of a placeholder, which is enough as no message in the
            // table repeats one. "{size}" does not match inside "{size+1}" because the closing
            // brace is part of the key.
            const size_t at = message.find(key);
            if (at != std::string::npos)
                message.replace(at, key.size(), value);
        }
        expanded.push_back(message);
    }
    return expanded;
}

// What an open may hold beyond the file's bytes: the reader, its two cache blocks and bookkeeping.
const size_t kOpenOverhead = 2 * kSerializedFileCacheBlockSize + 16384;

// Adds the parameter that TEST_P needs. The tests without one use SerializedFileFixture directly.
class SerializedFileMalformed : public SerializedFileFixture, public ::testing::WithParamInterface<MalformedCase>
{
};

TEST_P(SerializedFileMalformed, OpensOrIsRefusedWithItsMessages)
{
    const MalformedCase& c = GetParam();
    SerializedFileLayout layout = BaseLayout();
    if (c.changeLayout)
        c.changeLayout(layout);
    dynamic_array<uint8_t> image(kMemSerialization);
    WriteSerializedFileImage(layout, image);
    // The offsets are computed from the changed layout. Those of the base layout would point at
    // the wrong bytes as soon as a row alters the release, the number of objects or the size of
    // path ids.
    if (c.changeBytes)
        c.changeBytes(image, ImageOffsets(layout));
    const std::string path = m_DataFolder / "case.assets";
    ASSERT_TRUE(WriteWholeFile(path, image));

    {
        SCOPED_TRACE("from disk");
        ClearLog();
        // Starts after the image is built and before the reader exists, so the limit covers what
        // the open itself allocates. A huge count in a table must therefore be refused before
        // memory is reserved for it.
        AllocationWatch watch;
        SerializedFile file;
        EXPECT_EQ(c.opens, file.InitializeRead(path, ResourceImageGroup(), kSerializedFileCacheBlockSize, 2, c.options));
        // The disk reader's path name is the path it was opened with, so both placeholders get the
        // same value.
        EXPECT_THAT(Messages(), ElementsAreArray(ExpandMessages(c.messages, path, path, image.size())));
        EXPECT_TRUE(watch.StayedWithin(image.size() + kOpenOverhead));
        if (c.opens && c.check)
            c.check(file);
    }
    {
        // The disk reader and its watch ended with the block above, so its memory does not count
        // against the limit here.
        SCOPED_TRACE("from memory blocks");
        ClearLog();
        AllocationWatch watch;
        // The whole image is passed as a single block. The length is given separately, which lets
        // the empty image go through the same call.
        uint8_t* blocks[] = {image.data()};
        SerializedFile file;
        EXPECT_EQ(c.opens, file.InitializeMemoryBlocks(path, blocks, image.size(), 0, c.options | kSerializedFileGameRelease));
        // A memory reader prints "none" where the disk reader prints its path name. Messages about
        // the header still use the path given to the call, hence two placeholders.
        EXPECT_THAT(Messages(), ElementsAreArray(ExpandMessages(c.messages, "none", path, image.size())));
        EXPECT_TRUE(watch.StayedWithin(image.size() + kOpenOverhead));
        if (c.opens && c.check)
            c.check(file);
    }
}

// The row's name becomes part of the test's name, so names must be unique and consist of letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, SerializedFileMalformed, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

// A file inside a larger stream: the read offset and the stored sizes are added in 64 bits.
TEST_F(SerializedFileFixture, ReadOffsetPlusFileSizeBeyondTheStreamIsRefused)
{
    dynamic_array<uint8_t> image(kMemSerialization);
    WriteSerializedFileImage(BaseLayout(), image);
    dynamic_array<uint8_t> stream(kMemSerialization);
    // Puts 64 zero bytes in front of the file, so a reader that ignored the read offset would meet
    // a zeroed header and refuse it.
    stream.resize_initialized(64 + image.size());
    std::memcpy(stream.data() + 64, image.data(), image.size());
    uint8_t* blocks[] = {stream.data()};

    SerializedFile inside;
    EXPECT_TRUE(inside.InitializeMemoryBlocks("inside", blocks, stream.size(), 64, 0));
    // The second path id is found, so the tables were read relative to offset 64 and not to the
    // start of the stream.
    EXPECT_EQ(2, inside.GetHighestID());

    // A read offset that leaves less than a header.
    SerializedFile beyond;
    // The offset lies inside the stream but leaves 10 bytes, half a header. The message counts
    // what remains after the offset, not the length of the stream.
    EXPECT_FALSE(beyond.InitializeMemoryBlocks("beyond", blocks, stream.size(), uint32_t(stream.size()) - 10, 0));
    EXPECT_THAT(Messages(), ElementsAre("The file 'beyond' is not a serialized file: it holds 10 bytes, fewer than the 20 of a header."));
    ClearLog();
    // The stored file size claims 0xFFFFFFC0 bytes: 64 + that is 0 in 32 bits.
    PutBig32(stream, 64 + 4, 0xFFFFFFC0u);
    SerializedFile wrapping;
    // A 32-bit sum would be 0, which fits in any stream, and the file would seem complete. The
    // length held is again counted from the offset, so it equals the image's size.
    EXPECT_FALSE(wrapping.InitializeMemoryBlocks("wrapping", blocks, stream.size(), 64, 0));
    EXPECT_THAT(Messages(), ElementsAre("The file 'wrapping' is truncated: its header gives 4294967232 bytes, the file holds " +
                                        std::to_string(image.size()) + "."));
}

// No reference can name an object of path id 0 or below: such an entry is reported and left out,
// and the rest of the file opens.
TEST_F(SerializedFileFixture, AnEntryWithPathIDZeroIsLeftOutWithItsMessage)
{
    SerializedFileLayout layout = BaseLayout();
    // The ids become 0 and 2, which is still ascending. The entry is thus dropped for its id
    // alone, and the file is not refused for its order.
    layout.objects[0].pathID = 0;
    dynamic_array<uint8_t> image(kMemSerialization);
    WriteSerializedFileImage(layout, image);
    const std::string path = m_DataFolder / "zero.assets";
    ASSERT_TRUE(WriteWholeFile(path, image));

    ClearLog();
    SerializedFile file;
    // Opens in spite of the message, unlike the out-of-order table, which makes the whole file
    // fail.
    EXPECT_TRUE(file.InitializeRead(path, ResourceImageGroup(), kSerializedFileCacheBlockSize, 2, 0));
    EXPECT_THAT(Messages(), ElementsAreArray({"The file '" + path +
                                              "' is corrupted: its object table lists path id 0, which no object can have. "
                                              "The object is not loaded."}));
    EXPECT_FALSE(file.IsAvailable(0));
    // Leaving out the first entry must not shift the rest: the second object keeps its path id 2
    // and sets the highest id.
    EXPECT_TRUE(file.IsAvailable(2));
    EXPECT_EQ(2, file.GetHighestID());
}
} // namespace
