/*
 * Keeps the meta flags in force during a reference visit as a stack of running unions, so that
 * popping restores the enclosing field's flags without recomputing them.
 */
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include "Runtime/Utilities/LogAssert.h"

RemapPPtrTransfer::RemapPPtrTransfer(int flags, bool readPPtrs)
    : m_ReadPPtrs(readPPtrs)
{
    m_Flags = flags;
    m_MetaMaskStack.reserve(4);
    // This bottom entry is never popped, so back() is valid in PopMetaFlag.
    m_MetaMaskStack.push_back(kNoTransferFlags);
}

void RemapPPtrTransfer::PushMetaFlag(TransferMetaFlags flags)
{
    m_CachedMetaMaskStackTop = flags | m_CachedMetaMaskStackTop;
    m_MetaMaskStack.push_back(m_CachedMetaMaskStackTop);
}

void RemapPPtrTransfer::PopMetaFlag()
{
    AssertMsg(m_MetaMaskStack.size() > 1, "RemapPPtrTransfer::PopMetaFlag without a matching PushMetaFlag");
    if (m_MetaMaskStack.size() > 1)
        m_MetaMaskStack.pop_back();
    m_CachedMetaMaskStackTop = m_MetaMaskStack.back();
}
