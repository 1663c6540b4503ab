/*
 * Walks the header and table directory of an SFNT font and reports whether the tables they name
 * lie within the file's size. One template does the walk and takes its bytes through a readAt
 * callback, so the memory and disk entry points differ only in how they fetch and bound a read. A
 * collection is first resolved to the header of the requested face. Data with an unrecognised
 * leading tag passes, while a negative face index or a header that cannot be read in full fails.
 */
#include "Runtime/Filters/Misc/FontFileCheck.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Utilities/File.h"

namespace
{
const size_t kHeaderSize = 12;
const size_t kTableRecordSize = 16;
const size_t kFaceOffsetSize = 4;

uint32_t ReadU32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The array type admits only four-character literals; the fifth element is the terminating zero,
// which is not read.
uint32_t Tag(const char (&t)[5])
{
    return ReadU32(reinterpret_cast<const unsigned char*>(t));
}

bool IsSfntTag(uint32_t tag)
{
    return tag == 0x00010000u || tag == Tag("true") || tag == Tag("OTTO") || tag == Tag("typ1");
}

// readAt(offset, count, out) fills out with the bytes at offset, false when they are not all in
// the file.
template<class ReadAt>
bool TablesWithin(ReadAt& readAt, uint64_t size, int faceIndex)
{
    unsigned char header[kHeaderSize];
    if (faceIndex < 0 || !readAt(0, kHeaderSize, header))
        return false;
    uint64_t start = 0;
    if (ReadU32(header) == Tag("ttcf"))
    {
        // Collection: a face count and one offset per face, each to a face's own header.
        const uint64_t count = ReadU32(header + 8);
        // The sum is done in 64 bits, so a huge count cannot wrap. A count of 3 needs 12 + 3 * 4 =
        // 24 bytes, and face 1 has its offset at byte 16.
        if (kHeaderSize + count * kFaceOffsetSize > size || uint64_t(faceIndex) >= count)
            return false;
        unsigned char offset[kFaceOffsetSize];
        if (!readAt(kHeaderSize + uint64_t(faceIndex) * kFaceOffsetSize, kFaceOffsetSize, offset))
            return false;
        start = ReadU32(offset);
        // Stricter than the check for a lone file: an unknown tag here fails, and so does a nested
        // collection.
        if (!readAt(start, kHeaderSize, header) || !IsSfntTag(ReadU32(header)))
            return false;
    }
    else if (!IsSfntTag(ReadU32(header)))
        return true;

    const size_t tables = (size_t(header[4]) << 8) | header[5];
    if (tables == 0)
        return false;
    // The count is 16 bits wide, so this stays below 1 MB whatever the header says.
    std::vector<unsigned char> records(tables * kTableRecordSize);
    if (!readAt(start + kHeaderSize, records.size(), records.data()))
        return false;
    for (size_t t = 0; t < tables; ++t)
    {
        const unsigned char* record = records.data() + t * kTableRecordSize;
        // Offsets count from the file's start, in a collection too.
        const uint64_t offset = ReadU32(record + 8), length = ReadU32(record + 12);
        // Both values are widened from 32 bits, so the sum cannot wrap: offset 0xFFFFFFF0 with
        // length 0x20 gives 0x100000010 and fails.
        if (offset + length > size)
            return false;
    }
    return true;
}
} // namespace

bool FontTablesWithinData(const unsigned char* data, size_t size, int faceIndex)
{
    auto readAt = [data, size](uint64_t offset, size_t count, unsigned char* out) {
        // The offset is tested first so that the subtraction cannot underflow; adding offset and
        // count instead could wrap.
        if (offset > size || count > size - offset)
            return false;
        std::memcpy(out, data + offset, count);
        return true;
    };
    return TablesWithin(readAt, size, faceIndex);
}

bool FontTablesWithinFile(const std::string& path, int faceIndex)
{
    const int length = GetFileLength(path);
    if (length <= 0)
        return false;
    File file;
    if (!file.Open(path, File::kReadPermission, File::kSilentReturnOnOpenFail))
        return false;
    const uint64_t size = uint64_t(length);
    auto readAt = [&file, size](uint64_t offset, size_t count, unsigned char* out) {
        // File::Read is given int arguments, so a range ending beyond INT_MAX is refused before
        // the casts. A short read also counts as failure.
        if (offset > size || count > size - offset || offset + count > uint64_t(INT_MAX))
            return false;
        return file.Read(int(offset), out, int(count)) == int(count);
    };
    const bool within = TablesWithin(readAt, size, faceIndex);
    file.Close();
    return within;
}
