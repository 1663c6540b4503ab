// The stored form of object references. PPtr<T> and ImmediatePtr<T> are both stored as two int32
// fields, "m_FileID" then "m_PathID": with instruction flag kReadWriteFromSerializedFile they are
// the reference's (file index, path id) in the file being read or written; otherwise the instance
// id and 0. The reference pass hands the instance id to the pass's functor instead.
#pragma once

#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

template<class T>
struct SerializeTraits<PPtr<T> >
{
    static const char* GetTypeString()
    {
        // Built by appending: GCC 12 reports a false -Warray-bounds inside operator+ on a string
        // temporary when <string> comes from a precompiled header.
        static const std::string name = [] {
            std::string s("PPtr<");
            s += T::GetClassStringStatic();
            s += '>';
            return s;
        }();
        return name.c_str();
    }
    static constexpr bool kMightContainPPtr = true;
    static constexpr size_t kMinStoredSize = 8;
    static constexpr bool kIsBlockCopyable = false;

    template<class TransferFunction>
    static void Transfer(PPtr<T>& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

template<class T>
struct SerializeTraits<ImmediatePtr<T> >
{
    static const char* GetTypeString() { return SerializeTraits<PPtr<T> >::GetTypeString(); }
    static constexpr bool kMightContainPPtr = true;
    static constexpr size_t kMinStoredSize = 8;
    static constexpr bool kIsBlockCopyable = false;

    template<class TransferFunction>
    static void Transfer(ImmediatePtr<T>& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

// The two stored int32 of a reference whose instance id is instanceID; address is where the
// reference lies in memory (the type tree records it on "m_FileID"). A reference read from a file
// to an object whose class does not derive from expectedClassID reads as null.
template<class TransferFunction>
inline void TransferStoredReference(int& instanceID, void* address, int expectedClassID, TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsProxyTransfer)
    {
        transfer.BeginTransfer("m_FileID", "int", static_cast<char*>(address), kHideInEditorMask);
        transfer.SetActiveByteSize(4);
        transfer.EndTransfer();
        transfer.BeginTransfer("m_PathID", "int", nullptr, kHideInEditorMask);
        transfer.SetActiveByteSize(4);
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        LocalSerializedObjectIdentifier identifier = { instanceID, 0 };
        if (transfer.NeedsInstanceIDRemapping())
            InstanceIDToLocalSerializedObjectIdentifier(instanceID, identifier);
        transfer.Transfer(identifier.localSerializedFileIndex, "m_FileID", kHideInEditorMask);
        transfer.Transfer(identifier.localIdentifierInFile, "m_PathID", kHideInEditorMask);
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        LocalSerializedObjectIdentifier identifier = { 0, 0 };
        transfer.Transfer(identifier.localSerializedFileIndex, "m_FileID", kHideInEditorMask);
        transfer.Transfer(identifier.localIdentifierInFile, "m_PathID", kHideInEditorMask);
        if (transfer.NeedsInstanceIDRemapping())
            LocalSerializedObjectIdentifierToInstanceID(identifier, instanceID, expectedClassID);
        else
            instanceID = identifier.localSerializedFileIndex;
    }
}

template<class T>
template<class TransferFunction>
void PPtr<T>::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
    {
        int remapped = transfer.GenerateInstanceID(m_InstanceID);
        if (transfer.IsReadingPPtr())
            m_InstanceID = remapped;
    }
    else
        TransferStoredReference(m_InstanceID, &m_InstanceID, T::GetClassIDStatic(), transfer);
}

// Written as the instance id (the low bit of an unresolved id cleared, 0 for null); read back as
// the id with the low bit set, resolved on first use.
template<class T>
template<class TransferFunction>
void ImmediatePtr<T>::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
    {
        int remapped = transfer.GenerateInstanceID(GetInstanceID());
        if (transfer.IsReadingPPtr())
            AssignInstanceID(remapped);
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        int instanceID = 0;
        TransferStoredReference(instanceID, &m_Target, T::GetClassIDStatic(), transfer);
        AssignInstanceID(instanceID);
    }
    else
    {
        int instanceID = GetInstanceID();
        TransferStoredReference(instanceID, &m_Target, T::GetClassIDStatic(), transfer);
    }
}
