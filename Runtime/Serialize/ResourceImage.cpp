#include "Runtime/Serialize/ResourceImage.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/Internal/SerializeFile.h"
#include "Runtime/Utilities/LogAssert.h"

const char* const kResourceImageExtensions[kNbResourceImages] = { "resG", "res", "resS" };

enum { kResourceImageAlignment = 16 };

ResourceImage::ResourceImage(const std::string& path, bool streamed)
    : m_Path(path)
{
    if (streamed)
        return;
    m_Size = SerializeGetFileLength(path);
    m_Data = static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(kMemResource, m_Size != 0 ? m_Size : 1, kResourceImageAlignment));
    SerializeFile file;
    bool opened = file.OpenForRead(path);
    size_t got = opened ? file.Read(0, m_Data, m_Size) : 0;
    if (!opened || got != m_Size)
    {
        // The buffer is kept; what could not be read stays zero.
        std::memset(m_Data + got, 0, m_Size - got);
        ErrorString("Resource image couldn't be loaded completely");
    }
}

ResourceImage::~ResourceImage()
{
    QUARN_FREE(kMemResource, m_Data);
}
