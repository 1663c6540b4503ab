/*
 * Drops references: fetch_sub returns the earlier count, so of several threads releasing at once
 * only the one that reads 1 destroys the object.
 */
#include "External/lumaform/Library/ThreadSharedObject.h"

#include "Runtime/Allocator/MemoryMacros.h"

void ThreadSharedObject::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

void ThreadSharedObject::Release(MemLabelId label)
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
    {
        ThreadSharedObject* self = this;
        QUARN_DELETE(self, label);
    }
}
