/*
 * Builds, writes and reads back files of one small serialized class. Stored bytes come either from
 * the engine's writer or from a layout spelled out by hand, which has to follow the field order in
 * Transfer. Loading has two halves: objects are read into the persistent manager's activation
 * queue under its lock, then registered, checked and awakened once the lock is released.
 * Awakenings gather in one static list, which registering the classes empties.
 */
#include "Tests/Support/SerializedFileScenarios.h"

#include <cstdio>
#include <cstring>

#include <algorithm>

#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

std::vector<std::pair<int, int> > SerializedTestAsset::s_Awakened;

namespace
{
// The object is built in place in memory taken from the given label, and the constructor gets the
// same label, so the two agree on where the memory came from.
Object* ProduceSerializedTestAsset(MemLabelId label, ObjectCreationMode mode)
{
    void* memory = QUARN_MALLOC_ALIGNED(label, sizeof(SerializedTestAsset), 16);
    return new (memory) SerializedTestAsset(label, mode);
}

void RegisterAbstractTestClass()
{
    // There is no factory to pass, as the class is abstract; the last argument is true here and
    // false for the class that can be produced.
    Object::RegisterClass(kSerializedTestAbstractClassID, ClassID_Object, "SerializedTestAbstract", int(sizeof(Object)), nullptr, true);
}

void Append(dynamic_array<uint8_t>& out, const void* data, size_t size)
{
    // The old size is read before growing, as it is where the new bytes start.
    const size_t at = out.size();
    out.resize_uninitialized(at + size);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (size != 0)
        std::memcpy(out.data() + at, data, size);
}

void AppendInt(dynamic_array<uint8_t>& out, int32_t value)
{
    Append(out, &value, sizeof(value));
}
} // namespace

void SerializedTestAsset::RegisterClass()
{
    // The base class is named as the parent below, so it has to be known first; the check keeps it
    // from being registered a second time.
    if (Object::ClassIDToRTTI(ClassID_Object) == nullptr)
        Object::RegisterClass();
    Object::RegisterClass(kSerializedTestAssetClassID, ClassID_Object, "SerializedTestAsset", int(sizeof(SerializedTestAsset)),
                          &ProduceSerializedTestAsset, false);
}

void SerializedTestAsset::AwakeFromLoad(AwakeFromLoadMode mode)
{
    s_Awakened.push_back(std::make_pair(GetInstanceID(), int(mode)));
}

template<class TransferFunction>
void SerializedTestAsset::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout. SerializedTestAssetBytes repeats it by hand
    // and starts with m_Value, so it counts on the base adding no bytes. A field added or moved
    // here must be changed there too.
    Object::Transfer(transfer);
    // Decided at compile time: passes that do not read leave m_ReadFlags as it was.
    if constexpr (TransferFunction::kIsReading)
        m_ReadFlags = transfer.GetFlags();
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_Numbers, "m_Numbers");
    transfer.Transfer(m_References, "m_References");
}

QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(SerializedTestAsset)

void RegisterSerializedTestClasses()
{
    // Awakenings of an earlier run would otherwise mix with the new ones.
    SerializedTestAsset::s_Awakened.clear();
    RegisterInitializeClassCallback(kSerializedTestAssetClassID, &SerializedTestAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(kSerializedTestAbstractClassID, &RegisterAbstractTestClass, nullptr, nullptr, nullptr);
}

dynamic_array<uint8_t> SerializedTestAssetBytes(int32_t value, const std::string& text, const std::vector<int32_t>& numbers,
                                                const std::vector<std::pair<int32_t, int32_t> >& references)
{
    // For value 7, text "abc", numbers {1} and no references: 4 bytes of value, 4 of length, 3
    // characters, 1 of padding, 4 of count, 4 of number and 4 for the zero reference count, 24 in
    // all.
    dynamic_array<uint8_t> out(kMemSerialization);
    AppendInt(out, value);
    AppendInt(out, int32_t(text.size()));
    Append(out, text.data(), text.size());
    // Padding is counted from the start of the buffer. The text starts at offset 8, so this equals
    // padding the text by itself, and an empty text gets none.
    while (out.size() % 4 != 0)
        out.push_back(0);
    AppendInt(out, int32_t(numbers.size()));
    Append(out, numbers.data(), numbers.size() * sizeof(int32_t));
    AppendInt(out, int32_t(references.size()));
    for (const std::pair<int32_t, int32_t>& reference : references)
    {
        AppendInt(out, reference.first);
        AppendInt(out, reference.second);
    }
    return out;
}

SerializedTestAsset* MakeSerializedTestAsset(int32_t value, const std::string& text, const std::vector<int32_t>& numbers)
{
    // The class must be registered by now, since the result is used at once; the cast holds
    // because the factory for this id makes this type.
    SerializedTestAsset* asset = static_cast<SerializedTestAsset*>(Object::Produce(kSerializedTestAssetClassID, 0, kMemBaseObject, kObjectCreateLocked));
    asset->m_Value = value;
    asset->m_Text = text;
    asset->m_Numbers = numbers;
    return asset;
}

bool WriteWholeFile(const std::string& path, const dynamic_array<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // fclose comes first in the return, so the file is closed after a short write too, and a
    // failure to flush buffered bytes also answers false. An empty array counts as written.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool WriteSmallAssetFile(const std::string& folder, const std::string& pathName, int count)
{
    SerializedFileWriter writer;
    const int file = writer.AddFile(pathName);
    std::vector<Object*> assets;
    for (int i = 0; i < count; i++)
    {
        // Values and numbers differ for each asset while texts repeat after 100: asset 205 holds
        // 205, "small asset 5" and {205, 206, 207}.
        SerializedTestAsset* asset = MakeSerializedTestAsset(i, "small asset " + std::to_string(i % 100), {i, i + 1, i + 2});
        writer.AddObject(file, *asset);
        assets.push_back(asset);
    }
    // The assets stay alive until the writer is done with them, and are destroyed whether or not
    // writing succeeded.
    const bool written = writer.WriteFiles(folder);
    for (Object* asset : assets)
        DestroySingleObject(asset);
    return written;
}

std::vector<Object*> LoadWholeSerializedFile(const std::string& path, bool isScene)
{
    PersistentManager& manager = GetPersistentManager();
    std::vector<Object*> objects;
    AwakeFromLoadQueue queue(kMemTempAlloc);
    manager.Lock();
    const int fileIndex = manager.InsertPathNameInternal(path, true);
    SerializedFile* file = manager.GetStreamNameSpaceInternal(fileIndex).stream;
    // Without a stream the list stays empty, and the steps after the loop run on nothing from this
    // file.
    if (file != nullptr)
    {
        std::vector<int> pathIDs;
        file->GetAllFileIDs(&pathIDs);
        manager.PushActiveNameSpace(fileIndex);
        for (int pathID : pathIDs)
        {
            // Each object is read once, as the manager's own loads do: what is read waits in the
            // manager's activation queue, where a reference read later (a script component's to its
            // script asset) takes it from; an object such a reference read first is already loaded.
            const int instanceID = manager.GetInstanceIDFromPathAndFileID(path, pathID);
            if (Object* loaded = Object::IDToPointerNoThreadCheck(instanceID))
            {
                objects.push_back(loaded);
                continue;
            }
            ThreadedAwakeData* entry = manager.CreateThreadActivationQueueEntry(instanceID);
            Object* object = nullptr;
            // The object pointer starts as null, so when none is made both the entry and the
            // answer hold null and the answer keeps its place in table order.
            file->ReadObject(pathID, instanceID, kObjectCreateOnLoadingThread, !isScene, nullptr, nullptr, &object);
            entry->object = object;
            entry->completed = true;
            objects.push_back(object);
        }
        manager.PopActiveNameSpace();
    }
    // What no reference took is registered, checked and awakened here.
    manager.PrepareAllThreadedObjectsStep1(queue);
    manager.Unlock();

    // Registering comes before the checks, which find each object by its instance id.
    queue.RegisterObjectInstanceIDs();
    std::vector<Object*> sorted;
    for (Object* object : objects)
        if (object != nullptr)
            sorted.push_back(object);
    // Sorting and copying the ids need live objects, so both are finished before the first check
    // can destroy one.
    std::sort(sorted.begin(), sorted.end(), CompareInstanceID);
    std::vector<int> sortedIDs;
    for (Object* object : sorted)
        sortedIDs.push_back(object->GetInstanceID());
    // A check may destroy another object (a second transform of a game object): each is looked up again.
    for (int instanceID : sortedIDs)
        if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
            object->CheckConsistency();
    queue.PersistentManagerAwakeFromLoad(AwakeFromLoadMode(kDidLoadFromDisk | kDidLoadThreaded), nullptr);
    return objects;
}

std::vector<uint8_t*> MemoryBlocksOf(uint8_t* bytes, size_t size)
{
    std::vector<uint8_t*> blocks;
    // The last block may be shorter: a size one byte over two blocks gives three pointers. Size
    // zero gives none. The pointers lead into the caller's bytes, which must outlive them.
    for (size_t offset = 0; offset < size; offset += kSerializedFileMemoryBlockSize)
        blocks.push_back(bytes + offset);
    return blocks;
}

std::vector<uint8_t> StoredObjectBytes(const dynamic_array<uint8_t>& image, int pathID)
{
    // The cast is there because the blocks are writable pointers; they point into the image
    // itself, not a copy.
    std::vector<uint8_t*> blocks = MemoryBlocksOf(const_cast<uint8_t*>(image.data()), image.size());
    SerializedFile file;
    if (!file.InitializeMemoryBlocks("image", blocks.data(), image.size(), 0, kSerializedFileBuiltinResources))
        return {};
    const SerializedFile::ObjectInfo* info = file.FindObject(pathID);
    if (info == nullptr)
        return {};
    // byteStart counts from the start of the image. An empty answer can also mean an image that
    // did not load or an unknown path id.
    return std::vector<uint8_t>(image.data() + info->byteStart, image.data() + info->byteStart + info->byteSize);
}
