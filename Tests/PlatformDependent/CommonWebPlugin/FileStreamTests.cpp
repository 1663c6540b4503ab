/*
 * Checks the stream header parser, the directory reading that FileStream gives its storages, and
 * the CRC and SHA-1 helpers. The header tests build bytes with MakeStreamHeader, change one field
 * and compare the parser's result: complete, needs more bytes or invalid. The directory and CRC
 * tests go through DirectoryProbe, a FileStream that stores nothing and takes its total size and
 * block table from the test. Error texts are compared in full, so rewording one in the storages
 * breaks these tests.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/Verification.h"
#include "Tests/Support/ContainerScenarios.h"

namespace
{
// Parses into a local header, so the caller's object changes only if one is passed, and then after
// a failed result too.
int Parse(const Bytes& bytes, size_t length, QuarnWebStreamHeader* out = nullptr)
{
    QuarnWebStreamHeader header;
    const int result = ParseStreamHeader(header, bytes.data(), bytes.data() + length);
    if (out != nullptr)
        *out = header;
    return result;
}

Bytes Header(const StreamHeaderFields& fields)
{
    // The 100 is the payload length the header announces. No payload follows it, and the parser
    // still has to report a complete header.
    return MakeStreamHeader(fields, 100);
}

StreamHeaderFields TwoEntries()
{
    StreamHeaderFields fields;
    fields.entries = {{7, 50}, {8, 100}};
    return fields;
}
} // namespace

// A text whose NUL has not arrived counts as incomplete, not wrong: 500 bytes of 'a' still ask for
// more, because the signature is judged only once it has ended. A caller therefore needs its own
// limit on how long it waits for a header.
TEST(ParseStreamHeader, ResultsForSignaturesSizesAndCounts)
{
    StreamHeaderFields longer = TwoEntries();
    longer.signature = "QuarnWebX";
    StreamHeaderFields shorter = TwoEntries();
    shorter.signature = "QuarnWe";
    StreamHeaderFields tooMany = TwoEntries();
    // One more than the two entries present. The parser must refuse it whether or not bytes follow
    // the header, hence the second variant with 64 bytes of garbage.
    tooMany.minimumReadyEntries = 3;
    StreamHeaderFields noEntries;
    noEntries.minimumReadyEntries = 0;
    StreamHeaderFields padded = TwoEntries();
    padded.extraHeaderBytes = 40;
    const Bytes noNul(500, 'a');
    Bytes tooManyThenGarbage = Header(tooMany);
    tooManyThenGarbage.insert(tooManyThenGarbage.end(), 64, 0xEE);
    const Bytes valid = Header(TwoEntries());
    // The header size (after signature 9, version 4, texts 6 + 7 and the reserved word 4) pointing
    // inside the fixed fields: nothing compares the two.
    Bytes shortHeaderSize = Header(noEntries);
    // The size is big-endian, so the fourth byte is the lowest. 12 points at the last byte of the
    // version field, which spans bytes 9 to 12.
    shortHeaderSize[30 + 3] = 12;

    struct Case
    {
        const char* what;
        Bytes bytes;
        size_t length;
        int expected;
    };
    const Case cases[] = {
        {"signature one character longer", Header(longer), Header(longer).size(), kStreamHeaderInvalid},
        {"signature one character shorter", Header(shorter), Header(shorter).size(), kStreamHeaderInvalid},
        {"eight characters without their NUL", valid, 8, kStreamHeaderNeedsMoreBytes},
        {"no NUL at all", noNul, noNul.size(), kStreamHeaderNeedsMoreBytes},
        {"header size beyond the bytes", Header(padded), Header(padded).size() - 1, kStreamHeaderNeedsMoreBytes},
        {"header size reached", Header(padded), Header(padded).size(), kStreamHeaderComplete},
        {"minimum above count", Header(tooMany), Header(tooMany).size(), kStreamHeaderInvalid},
        {"minimum above count, garbage after", tooManyThenGarbage, tooManyThenGarbage.size(), kStreamHeaderInvalid},
        {"count 0", Header(noEntries), Header(noEntries).size(), kStreamHeaderComplete},
        {"count 0, header size inside the fixed fields", shortHeaderSize, shortHeaderSize.size(), kStreamHeaderComplete},
        {"valid", valid, valid.size(), kStreamHeaderComplete},
        {"valid less its reserved word", valid, valid.size() - 4, kStreamHeaderNeedsMoreBytes},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Parse(c.bytes, c.length)) << c.what;
}

// Each version must parse to exactly its own length. The complete size exists from version 2 on;
// for version 1 the field stays 0, which users of the header have to read as unknown.
TEST(ParseStreamHeader, VersionsReadTheirTrailingWords)
{
    for (uint32_t version : {1u, 2u, 3u, 4u})
    {
        StreamHeaderFields fields = TwoEntries();
        fields.version = version;
        const Bytes bytes = MakeStreamHeader(fields, 100);
        QuarnWebStreamHeader header;
        ASSERT_EQ(kStreamHeaderComplete, Parse(bytes, bytes.size(), &header)) << version;
        EXPECT_TRUE(header.parsed);
        EXPECT_TRUE(header.compressed);
        EXPECT_EQ(version, header.streamVersion);
        EXPECT_EQ("first", header.firstText);
        EXPECT_EQ("second", header.secondText);
        EXPECT_EQ(uint32_t(bytes.size()), header.headerSize);
        // The complete size counts the header as well as the 100 payload bytes.
        EXPECT_EQ(version >= 2 ? uint32_t(bytes.size() + 100) : 0u, header.completeSize) << version;
        ASSERT_EQ(2u, header.entries.size());
        EXPECT_EQ(100u, header.entries[1].second);
    }
    StreamHeaderFields raw = TwoEntries();
    // As long as the other signature, so the offsets stay the same and only the compressed flag
    // differs.
    raw.signature = "QuarnRaw";
    QuarnWebStreamHeader header;
    ASSERT_EQ(kStreamHeaderComplete, Parse(Header(raw), Header(raw).size(), &header));
    EXPECT_FALSE(header.compressed);
}

TEST(ParseStreamHeader, EntryCountBeyondTheHeaderIsInvalidWithoutAllocating)
{
    Bytes bytes = Header(TwoEntries());
    // Two entries and the two trailing words leave room for three pairs; four run past the header.
    // The entry count sits after signature (9), version (4), texts (6 + 7), reserved and size (8), minimum (4).
    const size_t countAt = 9 + 4 + 6 + 7 + 8 + 4;
    // Two pairs and two words are 2 * 8 + 8 = 24 bytes, while four pairs need 32. The largest
    // count checks that the bound holds where count * 8 no longer fits in 32 bits.
    for (uint32_t count : {4u, 0xFFFFFFFFu})
    {
        // Writes the count big-endian: 4 becomes 0, 0, 0, 4.
        for (int i = 0; i < 4; i++)
            bytes[countAt + i] = uint8_t(count >> (24 - 8 * i));
        EXPECT_EQ(kStreamHeaderInvalid, Parse(bytes, bytes.size())) << count;
    }
}

namespace
{
// The smallest concrete FileStream. It reports all of its total as processed, so no file is held
// back for bytes that have yet to arrive.
class DirectoryProbe : public FileStream
{
public:
    explicit DirectoryProbe(unsigned long total) : m_Total(total) {}
    void AddFile(const std::string& name, unsigned long start, unsigned long end) override
    {
        AppendFile(name, start, end, m_Blocks);
    }
    void Finish() override {}
    void Abort() override {}
    void Feed(unsigned char*, unsigned long) override {}
    int GetType() const override { return kUncompressedFileStream; }
    unsigned long GetTotalSize() override { return m_Total; }
    unsigned long GetProcessedBytes() override { return m_Total; }
    // Not owned. It stays null in the directory tests, which never read file contents; the CRC
    // test points it at its own memory before adding files.
    unsigned char** m_Blocks = nullptr;

private:
    unsigned long m_Total;
};
} // namespace

// An entry is added as soon as it has been read, so a failed parse leaves the earlier ones in the
// list. Callers must go by the return value, not by whether files are present.
TEST(FileStreamDirectory, ParsesEntriesAndKeepsThoseBeforeAFailure)
{
    const Bytes data = MakeContainerData({{"a", Bytes(10, 1)}, {"sub/b", Bytes(20, 2)}});
    DirectoryProbe whole(data.size());
    ASSERT_TRUE(whole.ParseDirectoryHeaders(data.data(), data.size()));
    ASSERT_EQ(2u, whole.GetFiles().size());
    EXPECT_EQ("sub/b", whole.GetFiles()[1].name);
    EXPECT_EQ(whole.GetFiles()[0].end, whole.GetFiles()[1].start);
    EXPECT_EQ(whole.GetFiles()[1].start + 20, whole.GetFiles()[1].end);
    EXPECT_EQ("", whole.GetError());

    // Cut inside the second name: its NUL is not within the bytes given.
    DirectoryProbe cut(data.size());
    // 4 bytes of count, 2 for "a" and its NUL, 8 for offset and size, then only "sub" of the
    // second name.
    EXPECT_FALSE(cut.ParseDirectoryHeaders(data.data(), 4 + 2 + 8 + 3));
    EXPECT_EQ(1u, cut.GetFiles().size());
    EXPECT_EQ("Invalid Quarn Web File (Can't read Directory).", cut.GetError());

    const Bytes empty = MakeContainerData({});
    DirectoryProbe none(empty.size());
    EXPECT_TRUE(none.ParseDirectoryHeaders(empty.data(), empty.size()));
    EXPECT_TRUE(none.GetFiles().empty());

    DirectoryProbe noCount(10);
    // Three bytes cannot hold the four-byte count, so this fails before any entry is read.
    EXPECT_FALSE(noCount.ParseDirectoryHeaders(data.data(), 3));
    EXPECT_EQ("Invalid Quarn Web File (Can't read Directory).", noCount.GetError());
}

// Each case is a directory of one entry in a container of 100 bytes. Offset 30 with size 71 ends
// at 101, one past the total. Offset 30 with size 0xFFFFFFF0 would end at 14 in 32-bit arithmetic,
// inside the total but before its own start, so the check must not rely on the wrapped sum.
TEST(FileStreamDirectory, RefusesNamesThatLeaveTheFolderAndRangesOutsideTheData)
{
    struct Case
    {
        const char* what;
        std::string name;
        uint32_t offset;
        uint32_t size;
        bool accepted;
    };
    const Case cases[] = {
        {"plain", "level0", 30, 10, true},
        {"dots inside a name", "a..b/c.d", 30, 10, true},
        {"empty", "", 30, 10, false},
        {"absolute", "/etc/passwd", 30, 10, false},
        {"parent", "..", 30, 10, false},
        {"parent inside", "a/../../b", 30, 10, false},
        {"control character", "a\nb", 30, 10, false},
        {"end past the total", "a", 30, 71, false},
        {"end wraps around", "a", 30, 0xFFFFFFF0u, false},
    };
    for (const Case& c : cases)
    {
        Bytes data;
        AppendBigEndian(data, 1);
        AppendText(data, c.name);
        AppendBigEndian(data, c.offset);
        AppendBigEndian(data, c.size);
        DirectoryProbe probe(100);
        EXPECT_EQ(c.accepted, probe.ParseDirectoryHeaders(data.data(), data.size())) << c.what;
        EXPECT_EQ(c.accepted ? 1u : 0u, probe.GetFiles().size()) << c.what;
        EXPECT_EQ(c.accepted ? "" : "Invalid Quarn Web File (Can't read Directory).", probe.GetError()) << c.what;
    }
}

TEST(Verification, CRCMatchesZlibOverPieces)
{
    const Bytes data = MakePatternBytes(300001, 5);
    // Splits at 0 and at the full size feed one empty piece, which must leave the running value
    // unchanged.
    for (size_t split : {size_t(0), size_t(1), size_t(102400), data.size()})
    {
        unsigned int crc = CRCBegin();
        crc = CRCFeed(crc, data.data(), split);
        crc = CRCFeed(crc, data.data() + split, data.size() - split);
        EXPECT_EQ(uLong(crc32(0, data.data(), uInt(data.size()))), uLong(CRCDone(crc))) << split;
    }
    EXPECT_EQ(0u, CRCDone(CRCBegin()));
    // 0xCBF43926 is the published check value of CRC-32 for these nine digits.
    EXPECT_EQ(0xCBF43926u, CRCDone(CRCFeed(CRCBegin(), reinterpret_cast<const unsigned char*>("123456789"), 9)));
}

// The second file has 2400 bytes in the first block of 102400 and 7600 in the next. Bytes outside
// the two files are filled too, so including the gap or the directory area would change the
// result.
TEST(Verification, CRCCheckCoversFileBytesAcrossBlocksOnly)
{
    // Two files, the second crossing a block boundary, with a gap between them.
    std::vector<unsigned char> memory(2 * kFileStreamBlockSize);
    for (size_t i = 0; i < memory.size(); i++)
        memory[i] = uint8_t(i * 7 + 3);
    unsigned char* blocks[2] = {memory.data(), memory.data() + kFileStreamBlockSize};
    Bytes covered(memory.begin() + 10, memory.begin() + 20);
    covered.insert(covered.end(), memory.begin() + 100000, memory.begin() + 110000);
    const unsigned int expected = (unsigned int)crc32(0, covered.data(), uInt(covered.size()));

    // An expected CRC of 0 switches the check off, the right value passes, and one flipped bit
    // must give the mismatch text with both values.
    for (unsigned int crc : {0u, expected, expected ^ 1u})
    {
        DirectoryProbe probe(memory.size());
        probe.m_Blocks = blocks;
        probe.AddFile("a", 10, 20);
        probe.AddFile("b", 100000, 110000);
        probe.SetExpectedCRC(crc);
        probe.CheckCRCIfNeeded();
        if (crc == (expected ^ 1u))
        {
            char text[160];
            snprintf(text, sizeof(text), "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                     crc, expected);
            EXPECT_EQ(text, probe.GetError());
        }
        else
        {
            EXPECT_EQ("", probe.GetError()) << crc;
        }
    }
}

// The digests are the well-known SHA-1 values of the empty message and of "abc". A null pointer is
// accepted when the length is 0.
TEST(Verification, HashIsTheSHA1AsLowerCaseHex)
{
    EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", GenerateHash(nullptr, 0));
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", GenerateHash(reinterpret_cast<const unsigned char*>("abc"), 3));
}
