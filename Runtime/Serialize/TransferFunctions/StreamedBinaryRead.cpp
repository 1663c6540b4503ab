#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"

void StreamedBinaryRead<false>::TransferTypeless(unsigned* byteSize, const char*, TransferMetaFlags)
{
    *byteSize = unsigned(ReadCount(1));
}

void StreamedBinaryRead<false>::TransferTypelessData(unsigned byteSize, void* copyData, int)
{
    if (byteSize != 0)
    {
        if (copyData != nullptr)
            m_Cache.Read(copyData, byteSize);
        else
            m_Cache.Skip(int(byteSize));
    }
    // Aligned even when empty, exactly as the writer does.
    Align();
}

bool StreamedBinaryRead<false>::ReadStreamingInfo(StreamingInfo* info)
{
    ResourceImage* image = m_Cache.GetActiveResourceImage();
    if (image == nullptr)
        return false;
    int32_t size, offset;
    m_Cache.Read(size);
    m_Cache.Read(offset);
    info->offset = uint32_t(offset);
    info->size = uint32_t(size);
    info->path = image->GetPath();
    return true;
}
