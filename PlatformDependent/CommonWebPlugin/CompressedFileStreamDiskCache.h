/*
 * Couples the LZMA decoding of its base class with a DiskCacheWriter member, so that decoding
 * errors and write errors end up in the same stream object.
 */
#pragma once
// Compressed container decoded into files of a temporary folder and published into the cache.
#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/DiskCacheWriter.h"

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(std::string url, int version) : m_Writer(url, version) {}

    void AddFile(const std::string& name, unsigned long start, unsigned long end) override;
    void Finish() override;
    void Abort() override;
    int GetType() const override { return kCompressedFileStreamDiskCache; }
    void ProcessDecompressedData(unsigned long length) override;
    const DiskCacheWriter& GetWriter() const { return m_Writer; }

private:
    // Takes its temporary folder on construction, before any data arrives, and is destroyed ahead
    // of the base class.
    DiskCacheWriter m_Writer;
};
