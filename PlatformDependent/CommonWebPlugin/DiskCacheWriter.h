#pragma once
// What the two download-cache storages share: a temporary folder held by its "__lock" file, the
// contained files written as their bytes arrive (one open at a time), and the publication of the
// folder into the download cache.
#include <set>
#include <string>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/Utilities/File.h"

class DiskCacheWriter
{
public:
    DiskCacheWriter(const std::string& url, int version);
    ~DiskCacheWriter();

    // False, with "Not enough space in cache to write file.", when the cache cannot make room.
    bool CheckSpace(FileStream& owner, unsigned long totalSize);
    // Writes container bytes [position, position + length) into the files they belong to.
    void WriteChunk(FileStream& owner, unsigned long position, const unsigned char* data, unsigned long length);
    void Finish(FileStream& owner);
    void Abort(FileStream& owner);

    const std::string& GetTemporaryFolder() const { return m_TemporaryFolder; }
    unsigned int GetBytesWritten() const { return m_BytesWritten; }

private:
    bool CheckWrittenCRC(FileStream& owner);

    File m_DataFile;
    File m_LockFile;
    std::string m_CurrentFileName;
    // Files begun in the folder: one continued later is opened without truncating it.
    std::set<std::string> m_StartedFiles;
    std::string m_TemporaryFolder;
    std::string m_URL;
    int m_CacheVersion;
    unsigned int m_BytesWritten = 0;
};
