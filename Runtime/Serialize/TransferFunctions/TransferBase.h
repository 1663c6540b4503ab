// State shared by the four transfer functions: the instruction flags of the pass and a user
// pointer. The transfer functions have no virtual operations; class Transfer templates call them
// statically.
#pragma once

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

class TransferBase
{
public:
    int GetFlags() const { return m_Flags; }
    void SetFlags(int flags) { m_Flags = flags; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    // References are (file index, path id) of a serialized file rather than instance ids.
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    // Only the type tree records versions.
    void SetVersion(int) {}

protected:
    int m_Flags = 0;
    void* m_UserData = nullptr;
};
