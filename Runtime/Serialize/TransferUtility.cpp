#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>* data, int instructionFlags)
{
    data->clear();
    MemoryCacheWriter memoryCache(*data);
    StreamedBinaryWrite<false> writeStream;
    BuildTargetSelection target;
    target.platform = -2;
    target.subTarget = 0;
    CachedWriter& writeCache = writeStream.Init(instructionFlags, target);
    writeCache.InitWrite(memoryCache);

    object.VirtualRedirectTransfer(writeStream);

    size_t written = writeCache.GetPosition();
    bool completed = writeCache.CompleteWriting();
    if (!completed || written != data->size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromVector(Object* object, const dynamic_array<uint8_t>& data, int instructionFlags)
{
    MemoryCacheReader memoryCache(data);
    StreamedBinaryRead<false> readStream;
    CachedReader& readCache = readStream.Init(instructionFlags);
    readCache.InitRead(memoryCache, 0, data.size());

    object->VirtualRedirectTransfer(readStream);

    // A read past the end leaves the cursor where the data ran out, so the reader's own report
    // of the short array is taken into account as well as the position.
    size_t end = readCache.End();
    if (end > data.size() || readCache.IsOutOfBounds())
        ErrorString("Error while reading serialized data.");
}

void CopySerialized(Object& source, Object& destination)
{
    if (source.GetClassID() != destination.GetClassID())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    if (source.GetNeedsPerObjectTypeTree())
    {
        TypeTree sourceTree, destinationTree;
        GenerateTypeTree(source, &sourceTree, kIsCloningObject);
        GenerateTypeTree(destination, &destinationTree, kIsCloningObject);
        if (!IsStreamedBinaryCompatbile(sourceTree, destinationTree))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(source, &data, kIsCloningObject);
    ReadObjectFromVector(&destination, data, kIsCloningObject);
    destination.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

int IDCollectorFunctor::GenerateInstanceID(int oldInstanceID, TransferMetaFlags metaFlags)
{
    if ((metaFlags & kStrongPPtrMask) == 0)
        return oldInstanceID;
    // Inside an object's reference pass the id is only noted: the outermost call follows it.
    if (m_Visiting)
    {
        m_Found.push_back(oldInstanceID);
        return oldInstanceID;
    }
    m_Visiting = true;
    m_Pending.push_back(oldInstanceID);
    while (!m_Pending.empty())
    {
        const int id = m_Pending.back();
        m_Pending.pop_back();
        Object* object = PPtr<Object>(id);
        if (object == nullptr || !m_Collected->insert(id).second)
            continue;
        m_Found.clear();
        RemapPPtrTransfer transfer(kNoTransferInstructionFlags, false);
        transfer.SetGenerateIDFunctor(this);
        object->VirtualRedirectTransfer(transfer);
        // Last to first onto the stack: the first reference is loaded and walked, with all it
        // reaches, before the second is looked at, as in a recursive walk.
        m_Pending.insert(m_Pending.end(), m_Found.rbegin(), m_Found.rend());
    }
    m_Visiting = false;
    return oldInstanceID;
}

void CollectPPtrs(Object& object, std::set<int>* collected)
{
    IDCollectorFunctor collector(collected);
    collector.GenerateInstanceID(object.GetInstanceID(), kStrongPPtrMask);
}

void GenerateTypeTree(Object& object, TypeTree* tree, int instructionFlags)
{
    tree->m_Children.clear();
    *tree = TypeTree();
    tree->m_Father = nullptr;
    tree->m_ByteOffset = -1;
    tree->m_DirectPtr = nullptr;
    const Object::RTTI* rtti = Object::ClassIDToRTTI(object.GetClassID());
    ProxyTransfer proxy(*tree, instructionFlags, &object, rtti != nullptr ? rtti->size : 0);
    object.VirtualRedirectTransfer(proxy);
}
