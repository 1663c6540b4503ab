// Bulk data of a serialized file kept in a separate file beside it and addressed by offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum ResourceImageKind
{
    kResourceImageGpu = 0,
    kResourceImageDefault = 1,
    kResourceImageStreamed = 2,
    kNbResourceImages = 3
};

// File-name extensions of the kinds, in index order.
extern const char* const kResourceImageExtensions[kNbResourceImages];

class ResourceImage
{
public:
    // A streamed image only records its path; its bytes are read later by whoever streams them.
    // Otherwise the whole file is read into memory.
    ResourceImage(const std::string& path, bool streamed);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    std::string m_Path;
};

struct ResourceImageGroup
{
    ResourceImage* resourceImages[kNbResourceImages] = {};
};

// Where the bytes of streamed data lie inside a resource file.
struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string path;
};
