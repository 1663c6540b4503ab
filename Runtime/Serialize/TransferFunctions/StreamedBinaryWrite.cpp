/*
 * Writes raw blocks in two calls, length first and bytes second, sending the bytes to the stream
 * or to the resource image when one was requested.
 */
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <cstring>

enum { kImageBlockAlignment = 16 };

CachedWriter& StreamedBinaryWrite<false>::Init(int flags, BuildTargetSelection target)
{
    m_Flags = flags;
    m_UserData = nullptr;
    m_Target = target;
    return m_Cache;
}

void StreamedBinaryWrite<false>::TransferTypeless(unsigned* byteSize, const char*, TransferMetaFlags)
{
    int32_t size = int32_t(*byteSize);
    m_Cache.Write(size);
    if (m_ImageRequest)
    {
        // Rounds the image up to the next multiple of 16: 20 bytes grow to 32 with zeros, and 32
        // stay 32. The new end is the block's offset, so nothing else may be appended before its
        // bytes.
        m_ResourceImage->resize_initialized((m_ResourceImage->size() + kImageBlockAlignment - 1) & ~size_t(kImageBlockAlignment - 1), 0);
        int32_t offset = int32_t(m_ResourceImage->size());
        m_Cache.Write(offset);
    }
}

void StreamedBinaryWrite<false>::TransferTypelessData(unsigned byteSize, void* copyData, int)
{
    if (m_ImageRequest)
    {
        // A request covers one block; the next goes to the stream again.
        m_ImageRequest = false;
        const size_t at = m_ResourceImage->size();
        m_ResourceImage->resize_initialized(at + byteSize, 0);
        if (copyData != nullptr && byteSize != 0)
            std::memcpy(m_ResourceImage->data() + at, copyData, byteSize);
        return;
    }
    if (copyData != nullptr)
        m_Cache.Write(copyData, byteSize);
    else
    {
        const uint8_t zero = 0;
        for (unsigned i = 0; i < byteSize; i++)
            m_Cache.Write(zero);
    }
    Align();
}
