/*
 * Parses the stream header and the container directory, and holds the file list, first error and
 * CRC check that the storages share. ParseStreamHeader starts from the first byte on each call, so
 * it can be repeated with longer input. ParseDirectoryHeaders passes each entry to the virtual
 * AddFile, where a storage decides whether to record it through AppendFile. Both rely on cursor
 * readers that never step past the end. The directory mutex is locked again by nested calls, so it
 * must let one thread take it repeatedly.
 */
#include "PlatformDependent/CommonWebPlugin/FileStream.h"

#include <cstdio>
#include <cstring>

#include "PlatformDependent/CommonWebPlugin/Verification.h"

const char* const kCantReadDirectoryError = "Invalid Quarn Web File (Can't read Directory).";

namespace
{
const char kCompressedSignature[] = "QuarnWeb";
const char kRawSignature[] = "QuarnRaw";
} // namespace

// On success the cursor stands after the NUL. Without a NUL before the end, cursor and text stay
// untouched and the caller decides whether that means waiting or failure.
bool QuarnWebStream_Static::ReadString(const unsigned char*& cursor, const unsigned char* end, std::string& text)
{
    if (cursor >= end)
        return false;
    const void* nul = memchr(cursor, 0, size_t(end - cursor));
    if (nul == nullptr)
        return false;
    const unsigned char* stop = static_cast<const unsigned char*>(nul);
    text.assign(reinterpret_cast<const char*>(cursor), size_t(stop - cursor));
    cursor = stop + 1;
    return true;
}

bool FileStream_Static::ReadBigEndian(const unsigned char*& cursor, const unsigned char* end, unsigned int& value)
{
    if (end - cursor < 4)
        return false;
    // Built byte by byte, so the cursor needs no alignment: 00 01 90 00 gives 102400. The casts
    // keep a high first byte from being shifted into a sign bit.
    value = (unsigned int)cursor[0] << 24 | (unsigned int)cursor[1] << 16 | (unsigned int)cursor[2] << 8 | cursor[3];
    cursor += 4;
    return true;
}

// Fields are filled in as they are read, so a result asking for more bytes leaves the header
// partly set; parsed turns true only on completion.
int ParseStreamHeader(QuarnWebStreamHeader& header, const unsigned char* begin, const unsigned char* end)
{
    using FileStream_Static::ReadBigEndian;
    using QuarnWebStream_Static::ReadString;
    const unsigned char* cursor = begin;
    std::string signature;
    if (!ReadString(cursor, end, signature))
        return kStreamHeaderNeedsMoreBytes;
    if (signature != kCompressedSignature && signature != kRawSignature)
        return kStreamHeaderInvalid;
    header.compressed = signature == kCompressedSignature;

    if (!ReadBigEndian(cursor, end, header.streamVersion))
        return kStreamHeaderNeedsMoreBytes;
    if (!ReadString(cursor, end, header.firstText) || !ReadString(cursor, end, header.secondText))
        return kStreamHeaderNeedsMoreBytes;
    if (!ReadBigEndian(cursor, end, header.reserved) || !ReadBigEndian(cursor, end, header.headerSize))
        return kStreamHeaderNeedsMoreBytes;
    // Waits for the whole header, which lets the entry check below treat an overrun as invalid
    // instead of incomplete.
    if (header.headerSize > unsigned(end - begin))
        return kStreamHeaderNeedsMoreBytes;

    unsigned int count = 0;
    if (!ReadBigEndian(cursor, end, header.minimumReadyEntries) || !ReadBigEndian(cursor, end, count))
        return kStreamHeaderNeedsMoreBytes;
    if (header.minimumReadyEntries > count)
        return kStreamHeaderInvalid;
    // The whole header is present here, so entries that run past its end are invalid, and the
    // count is never trusted for the allocation. Without entries nothing is reserved or read, so a
    // header size below the fixed fields is left alone.
    const unsigned long long used = (unsigned long long)(cursor - begin);
    // With a header size of 60 and 52 bytes used, one entry fits exactly and two are invalid.
    // Testing used first keeps the subtraction from wrapping, and the 64-bit product matters
    // because 0x20000001 entries would come to just 8 bytes in 32 bits.
    if (count != 0 && (used > header.headerSize || (unsigned long long)count * 8 > header.headerSize - used))
        return kStreamHeaderInvalid;
    header.entries.resize(count);
    for (auto& entry : header.entries)
    {
        if (!ReadBigEndian(cursor, end, entry.first) || !ReadBigEndian(cursor, end, entry.second))
            return kStreamHeaderNeedsMoreBytes;
    }

    // These versions carry no complete size, so 0 stands for an unknown one.
    if (header.streamVersion < 2)
    {
        header.completeSize = 0;
        header.parsed = true;
        return kStreamHeaderComplete;
    }
    if (!ReadBigEndian(cursor, end, header.completeSize))
        return kStreamHeaderNeedsMoreBytes;
    if (header.streamVersion >= 3)
    {
        // The word is skipped unread, but it must have arrived before the header counts as
        // complete.
        if (end - cursor < 4)
            return kStreamHeaderNeedsMoreBytes;
        cursor += 4;
    }
    header.parsed = true;
    return kStreamHeaderComplete;
}

FileStream::~FileStream() = default;

// Takes no lock itself: ParseDirectoryHeaders already holds the directory mutex when it calls
// AddFile. The entry borrows the block table and does not own it.
void FileStream::AppendFile(const std::string& name, unsigned long start, unsigned long end, unsigned char** blocks)
{
    Data data;
    data.name = name;
    data.end = (unsigned int)end;
    data.blocks = blocks;
    data.start = (unsigned int)start;
    m_Files.push_back(data);
}

void FileStream::SetError(const std::string& error)
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    if (m_Error.empty())
        m_Error = error;
}

void FileStream::ClearError()
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    m_Error.clear();
}

std::string FileStream::GetError()
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    return m_Error;
}

bool FileStream::HasError()
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    return !m_Error.empty();
}

bool IsSafeContainedFileName(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    // Read as unsigned, so bytes from 0x80 up, as in UTF-8 names, pass; as negative chars they
    // would count as below 0x20.
    for (unsigned char c : name)
    {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    size_t start = 0;
    while (start <= name.size())
    {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        // Only a whole component counts: "a/../b" is refused, while "a..b" and "..." pass.
        if (name.compare(start, slash - start, "..") == 0 && slash - start == 2)
            return false;
        start = slash + 1;
    }
    return true;
}

bool FileStream::ParseDirectoryHeaders(const unsigned char* data, unsigned long length)
{
    using FileStream_Static::ReadBigEndian;
    Mutex::AutoLock lock(m_DirectoryMutex);
    // Each parse starts from an empty list, so repeated probes add no duplicates. Entries accepted
    // before a failure stay listed even though the result is false.
    m_Files.clear();
    const unsigned char* cursor = data;
    const unsigned char* end = data + length;
    unsigned int count = 0;
    if (!ReadBigEndian(cursor, end, count))
    {
        SetError(kCantReadDirectoryError);
        return false;
    }
    const unsigned long long total = GetTotalSize();
    // The count only bounds the loop and reserves nothing; too large a count ends at the first
    // entry that cannot be read.
    for (unsigned int i = 0; i < count; i++)
    {
        std::string name;
        unsigned int offset = 0, size = 0;
        if (!QuarnWebStream_Static::ReadString(cursor, end, name) || !ReadBigEndian(cursor, end, offset) ||
            !ReadBigEndian(cursor, end, size))
        {
            SetError(kCantReadDirectoryError);
            return false;
        }
        // Names become paths in the cache folder and ranges index the blocks: both come from the
        // network and are refused when they would leave the folder or the container data.
        const unsigned long long fileEnd = (unsigned long long)offset + size;
        // The end is summed in 64 bits: offset 0xFFFFFFFF with size 2 gives 0x100000001 and is
        // refused, where a 32-bit sum would wrap to 1. A file ending exactly at the total is
        // accepted.
        if (!IsSafeContainedFileName(name) || fileEnd > total)
        {
            SetError(kCantReadDirectoryError);
            return false;
        }
        AddFile(name, offset, (unsigned long)fileEnd);
    }
    return true;
}

// Covers the listed files' bytes in directory order, not the directory itself or gaps between
// files. An expected value of 0 turns the check off.
void FileStream::CheckCRCIfNeeded()
{
    if (m_ExpectedCRC == 0)
        return;
    unsigned int crc = CRCBegin();
    {
        Mutex::AutoLock lock(m_DirectoryMutex);
        for (const Data& file : m_Files)
        {
            if (file.blocks == nullptr)
                continue;
            for (unsigned int p = file.start; p < file.end;)
            {
                // Positions are container offsets, not file offsets: a file starting at 250000
                // begins 45200 bytes into block 2. Each piece stops at the block border because
                // neighbouring blocks need not be adjacent in memory.
                const unsigned int inBlock = p % kFileStreamBlockSize;
                unsigned int piece = kFileStreamBlockSize - inBlock;
                if (piece > file.end - p)
                    piece = file.end - p;
                crc = CRCFeed(crc, file.blocks[p / kFileStreamBlockSize] + inBlock, piece);
                p += piece;
            }
        }
    }
    crc = CRCDone(crc);
    if (crc != m_ExpectedCRC)
    {
        char text[160];
        snprintf(text, sizeof(text), "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                 m_ExpectedCRC, crc);
        // An error set earlier stays in place, since SetError keeps the first text.
        SetError(text);
    }
}
