#pragma once
// Raw container written into files of a temporary folder and published into the cache; the
// inherited block table holds one staging block.
#include "PlatformDependent/CommonWebPlugin/DiskCacheWriter.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamMemory.h"

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    UncompressedFileStreamDiskCache(std::string url, int version) : m_Writer(url, version) {}
    ~UncompressedFileStreamDiskCache() override;

    void AddFile(const std::string& name, unsigned long start, unsigned long end) override;
    void Finish() override;
    void Abort() override;
    void Feed(unsigned char* data, unsigned long length) override;
    int GetType() const override { return kUncompressedFileStreamDiskCache; }
    void ProcessData(unsigned char* data, unsigned long length);
    const DiskCacheWriter& GetWriter() const { return m_Writer; }

private:
    DiskCacheWriter m_Writer;
    bool m_DirectoryParsed = false;
};

// The web stream's factory of download-cache storages; null when there is no cache folder.
FileStream* CreateDiskCacheStorage(bool compressed, const std::string& url, int version);
