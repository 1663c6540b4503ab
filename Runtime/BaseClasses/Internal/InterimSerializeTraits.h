/*
 * Specialises SerializeTraits so that one templated Transfer per type serves reading, writing and
 * remapping passes. Both reference types hand their instance id to a shared helper, which converts
 * it to or from the stored pair, or shows it to the remapper, and returns the id to keep. PPtr
 * stores that id after every pass, ImmediatePtr only after one that may change it. The math types
 * just visit their floats in order.
 */
#pragma once

// Stored forms the object model needs until the serialization module provides them: Vector3f and
// Quaternionf as their float fields, and PPtr and ImmediatePtr as two int32 (m_FileID, m_PathID)
// by the same rules: with kReadWriteFromSerializedFile the pair is
// the (file index, path id) of the file being read or written, otherwise (instance id, 0). A read
// ImmediatePtr holds the id with the low bit set until first use.

#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace SerializePPtrDetail
{
template<class T>
const char* PPtrTypeString()
{
    // Built once per T on the first call and kept for the rest of the program, so the returned
    // pointer stays valid after the function returns.
    static const std::string name = std::string("PPtr<") + T::GetClassStringStatic() + ">";
    return name.c_str();
}

// Visits one reference held as an instance id; returns the id to store after the pass.
template<class TransferFunction>
int TransferInstanceID(int instanceID, TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
    {
        // Called for each reference, even when the pass only looks at ids; the answer is kept only
        // if the transfer is reading references back.
        int answer = transfer.GenerateInstanceID(instanceID);
        return transfer.IsReadingPPtr() ? answer : instanceID;
    }
    else
    {
        // Without remapping, id 42 is written as (42, 0) and read back from the first field alone.
        // A pass that neither reads nor writes visits the two zeros and gets the incoming id back
        // unchanged.
        LocalSerializedObjectIdentifier identifier{0, 0};
        if constexpr (TransferFunction::kIsWriting)
        {
            if (transfer.NeedsInstanceIDRemapping())
                InstanceIDToLocalSerializedObjectIdentifier(instanceID, identifier);
            else
                identifier.localSerializedFileIndex = instanceID;
        }
        // The order of these two calls is the layout in a binary stream, so swapping them would
        // misread stored references.
        transfer.Transfer(identifier.localSerializedFileIndex, "m_FileID", kHideInEditorMask);
        transfer.Transfer(identifier.localIdentifierInFile, "m_PathID", kHideInEditorMask);
        if constexpr (TransferFunction::kIsReading)
        {
            if (transfer.NeedsInstanceIDRemapping())
            {
                LocalSerializedObjectIdentifierToInstanceID(identifier, instanceID);
            }
            else
                instanceID = identifier.localSerializedFileIndex;
        }
        return instanceID;
    }
}
}

template<class T>
struct SerializeTraits<PPtr<T> >
{
    static const char* GetTypeString() { return SerializePPtrDetail::PPtrTypeString<T>(); }
    static constexpr bool kMightContainPPtr = true;
    static constexpr size_t kMinStoredSize = 8;
    static constexpr bool kIsBlockCopyable = false;

    template<class TransferFunction>
    static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        data.SetInstanceID(SerializePPtrDetail::TransferInstanceID(data.GetInstanceID(), transfer));
    }
};

template<class T>
struct SerializeTraits<ImmediatePtr<T> >
{
    static const char* GetTypeString() { return SerializePPtrDetail::PPtrTypeString<T>(); }
    static constexpr bool kMightContainPPtr = true;
    static constexpr size_t kMinStoredSize = 8;
    static constexpr bool kIsBlockCopyable = false;

    template<class TransferFunction>
    static void Transfer(ImmediatePtr<T>& data, TransferFunction& transfer)
    {
        const int before = data.GetInstanceID();
        const int after = SerializePPtrDetail::TransferInstanceID(before, transfer);
        // A writing pass leaves the reference alone, so a pointer that is already resolved is not
        // turned back into an unresolved id.
        if constexpr (TransferFunction::kIsReading || TransferFunction::kIsRemapPPtrTransfer)
        {
            if constexpr (TransferFunction::kIsRemapPPtrTransfer)
            {
                // A remapping pass that only visits ids must not assign either, for the same
                // reason.
                if (!transfer.IsReadingPPtr())
                    return;
            }
            data.AssignInstanceID(after);
        }
    }
};

template<>
struct SerializeTraits<Vector3f>
{
    static const char* GetTypeString() { return "Vector3f"; }
    static constexpr bool kMightContainPPtr = false;
    // Three 4-byte floats: 3 * 4 = 12. A field added to Transfer has to be counted here too.
    static constexpr size_t kMinStoredSize = 12;
    static constexpr bool kIsBlockCopyable = true;

    template<class TransferFunction>
    static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

template<>
struct SerializeTraits<Quaternionf>
{
    static const char* GetTypeString() { return "Quaternionf"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStoredSize = 16;
    static constexpr bool kIsBlockCopyable = true;

    template<class TransferFunction>
    static void Transfer(Quaternionf& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};
