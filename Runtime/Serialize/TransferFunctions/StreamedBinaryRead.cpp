/*
 * Reads raw blocks and streaming info, either from the object's stream or through an active
 * resource image. A block takes two calls: TransferTypeless finds its length, then
 * TransferTypelessData delivers the bytes, with the m_Typeless members carrying an image block
 * from one to the other.
 */
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"

#include <cstdint>
#include <cstring>

void StreamedBinaryRead<false>::TransferTypeless(unsigned* byteSize, const char*, TransferMetaFlags)
{
    if (m_Cache.GetActiveResourceImage() != nullptr)
    {
        int32_t size, offset;
        m_Cache.Read(size);
        m_Cache.Read(offset);
        // A negative size or offset lies in no image: it is refused as a range beyond it.
        const size_t wanted = size >= 0 && offset >= 0 ? size_t(size) : SIZE_MAX;
        m_TypelessImageData = m_Cache.FetchResourceImageData(size_t(uint32_t(offset)), wanted);
        m_Cache.ClearActiveResourceImage();
        m_TypelessImageSize = m_TypelessImageData != nullptr ? unsigned(size) : 0;
        // Set even when the range was refused, so that the second call does not look in the stream
        // for bytes that are not there.
        m_TypelessFromImage = true;
        *byteSize = m_TypelessImageSize;
        return;
    }
    *byteSize = unsigned(ReadCount(1));
}

void StreamedBinaryRead<false>::TransferTypelessData(unsigned byteSize, void* copyData, int)
{
    if (m_TypelessFromImage)
    {
        // Asking for 100 bytes of a 64-byte block copies 64 and leaves the rest of the buffer
        // untouched.
        if (copyData != nullptr && m_TypelessImageData != nullptr)
            std::memcpy(copyData, m_TypelessImageData, std::min(byteSize, m_TypelessImageSize));
        m_TypelessImageData = nullptr;
        m_TypelessImageSize = 0;
        m_TypelessFromImage = false;
        return;
    }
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
    // Size comes before offset, as in TransferTypeless.
    int32_t size, offset;
    m_Cache.Read(size);
    m_Cache.Read(offset);
    info->offset = uint32_t(offset);
    info->size = uint32_t(size);
    info->path = image->GetPath();
    return true;
}
