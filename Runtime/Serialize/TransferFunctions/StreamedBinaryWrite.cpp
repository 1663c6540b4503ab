#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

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
}

void StreamedBinaryWrite<false>::TransferTypelessData(unsigned byteSize, void* copyData, int)
{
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
