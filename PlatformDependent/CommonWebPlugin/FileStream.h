#pragma once
// Streamed asset containers: the stream header in front of the data part, and FileStream, the
// storage that keeps the decoded container data and reads its directory.
//
// Stream header (big-endian u32s, NUL-ended texts, unaligned): signature ("QuarnWeb" compressed,
// "QuarnRaw" raw), stream version, two texts, a reserved word, header size, minimum ready entries,
// entry count, entry pairs, then the complete size (version 2 and up) and a reserved word
// (version 3 and up). Container data: file count, then per file name, offset and size.
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Threads/Mutex.h"

struct QuarnWebStreamHeader
{
    unsigned int streamVersion = 0;
    std::string firstText;
    std::string secondText;
    unsigned int reserved = 0;
    unsigned int headerSize = 0;
    unsigned int completeSize = 0;
    unsigned int minimumReadyEntries = 0;
    std::vector<std::pair<unsigned int, unsigned int>> entries; // (stored value, ready offset)
    bool parsed = false;
    bool compressed = false;
};

enum StreamHeaderResult
{
    kStreamHeaderComplete = 0,
    kStreamHeaderNeedsMoreBytes = 1,
    kStreamHeaderInvalid = 2,
};

int ParseStreamHeader(QuarnWebStreamHeader& header, const unsigned char* begin, const unsigned char* end);

namespace QuarnWebStream_Static
{
bool ReadString(const unsigned char*& cursor, const unsigned char* end, std::string& text);
}

namespace FileStream_Static
{
bool ReadBigEndian(const unsigned char*& cursor, const unsigned char* end, unsigned int& value);
}

enum FileStreamType
{
    kCompressedFileStreamMemory = 0,
    kCompressedFileStreamDiskCache = 1,
    kUncompressedFileStream = 2,
    kUncompressedFileStreamDiskCache = 3,
};

// Container data lies in blocks of this many bytes.
enum { kFileStreamBlockSize = 102400 };

extern const char* const kCantReadDirectoryError; // "Invalid Quarn Web File (Can't read Directory)."

class FileStream
{
public:
    struct Data
    {
        std::string name;
        unsigned int end = 0;
        unsigned char** blocks = nullptr;
        unsigned int start = 0;
    };

    FileStream() = default;
    virtual void AddFile(const std::string& name, unsigned long start, unsigned long end) = 0;
    virtual ~FileStream();
    virtual void Finish() = 0;
    virtual void Abort() = 0;
    virtual void Feed(unsigned char* data, unsigned long length) = 0;
    virtual int GetType() const = 0;
    virtual unsigned long GetTotalSize() = 0;
    virtual unsigned long GetProcessedBytes() = 0;

    bool ParseDirectoryHeaders(const unsigned char* data, unsigned long length);
    void CheckCRCIfNeeded();

    // The error is guarded by the directory mutex: the main thread's probes may set and clear it
    // while the decompression thread feeds.
    std::string GetError();
    bool HasError();
    // Keeps the first failure's text.
    void SetError(const std::string& error);
    void ClearError();
    void SetExpectedCRC(unsigned int crc) { m_ExpectedCRC = crc; }
    unsigned int GetExpectedCRC() const { return m_ExpectedCRC; }

    // Readers on other threads hold the directory mutex while they look at the files.
    Mutex& GetDirectoryMutex() { return m_DirectoryMutex; }
    const std::vector<Data>& GetFiles() const { return m_Files; }

protected:
    // Appends one directory entry (for the AddFile of the storages).
    void AppendFile(const std::string& name, unsigned long start, unsigned long end, unsigned char** blocks);

    std::vector<Data> m_Files;
    Mutex m_DirectoryMutex;
    std::string m_Error;
    unsigned int m_ExpectedCRC = 0;

private:
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
};

// A contained file name that stays inside the folder it is written to: not empty, not absolute,
// no ".." component, no control characters.
bool IsSafeContainedFileName(const std::string& name);
