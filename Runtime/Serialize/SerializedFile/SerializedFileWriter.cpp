#include "Runtime/Serialize/SerializedFileWriter.h"

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/Internal/Remapper.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The stored bytes of one object, its references as (local file index, path id) of the file on top
// of the persistent manager's active name space; its GPU data go to the image when one is given.
bool WriteObjectData(Object& object, dynamic_array<uint8_t>& data, dynamic_array<uint8_t>* gpuImage)
{
    MemoryCacheWriter sink(data);
    StreamedBinaryWrite<false> stream;
    BuildTargetSelection target;
    target.platform = kSerializedFileTargetPlatform;
    CachedWriter& writer = stream.Init(kReadWriteFromSerializedFile | (gpuImage != nullptr ? kGpuDataInResourceImage : 0), target);
    stream.SetResourceImageSink(gpuImage);
    writer.InitWrite(sink);
    object.VirtualRedirectTransfer(stream);
    const size_t written = writer.GetPosition();
    return writer.CompleteWriting() && written == data.size();
}

// What the batch replaced in the Remapper, to be put back afterwards.
struct SavedIdentity
{
    int instanceID;
    SerializedObjectIdentifier previous; // of instanceID; file index -1 when it had none
    int previousOwner;                   // id the new identifier belonged to; 0 when none
    SerializedObjectIdentifier assigned;
};
} // namespace

int SerializedFileWriter::AddFile(const std::string& pathName)
{
    FileEntry entry;
    entry.pathName = pathName;
    m_Files.push_back(std::move(entry));
    return int(m_Files.size()) - 1;
}

int SerializedFileWriter::AddObject(int file, Object& object)
{
    std::vector<int>& ids = m_Files[size_t(file)].instanceIDs;
    ids.push_back(object.GetInstanceID());
    return int(ids.size());
}

bool SerializedFileWriter::CheckPaths() const
{
    for (size_t i = 0; i < m_Files.size(); i++)
    {
        const std::string& path = m_Files[i].pathName;
        std::vector<std::string> components = FindSeparatedPathComponents(path.c_str(), path.size(), '/');
        bool inside = !path.empty() && path[0] != '/';
        for (const std::string& component : components)
            inside = inside && component != "..";
        if (!inside)
        {
            ErrorString(Format("Serialized file '%s' cannot be written: files are named by paths inside the data folder", path.c_str()));
            return false;
        }
        for (size_t j = 0; j < i; j++)
        {
            if (StrICmp(path, m_Files[j].pathName) == 0)
            {
                ErrorString(Format("Serialized file '%s' is written twice in one batch", path.c_str()));
                return false;
            }
        }
    }
    return true;
}

bool SerializedFileWriter::BuildImages()
{
    if (!CheckPaths())
        return false;

    PersistentManager& manager = GetPersistentManager();
    Mutex::AutoLock lock(manager.m_Mutex);
    Remapper& remapper = manager.GetRemapper();

    // Every object of the batch gets its identity before any is written: references between the
    // files resolve, references to anything else are written as null.
    std::vector<int> fileIndices;
    std::vector<SavedIdentity> saved;
    for (FileEntry& file : m_Files)
    {
        // An open copy of a file being rewritten would go on reading the old bytes.
        manager.UnloadStream(file.pathName);
        const int fileIndex = manager.InsertPathNameInternal(file.pathName, true);
        fileIndices.push_back(fileIndex);
        for (size_t k = 0; k < file.instanceIDs.size(); k++)
        {
            SavedIdentity identity;
            identity.instanceID = file.instanceIDs[k];
            identity.assigned.serializedFileIndex = fileIndex;
            identity.assigned.localIdentifierInFile = int(k) + 1;
            remapper.InstanceIDToSerializedObjectIdentifier(identity.instanceID, identity.previous);
            identity.previousOwner = remapper.FindInstanceID(identity.assigned);
            remapper.SetupRemapping(identity.instanceID, identity.assigned);
            saved.push_back(identity);
        }
    }

    // Each file is written through an empty SerializedFile that collects its external references.
    bool ok = true;
    for (size_t i = 0; i < m_Files.size() && ok; i++)
    {
        FileEntry& file = m_Files[i];
        const int fileIndex = fileIndices[i];
        manager.m_Streams[size_t(fileIndex)].stream = QUARN_NEW(SerializedFile, kMemSerialization)();
        manager.m_GlobalToLocalNameSpace[size_t(fileIndex)][fileIndex] = 0;
        manager.m_LocalToGlobalNameSpace[size_t(fileIndex)][0] = fileIndex;

        SerializedFileLayout layout;
        layout.objects.resize(file.instanceIDs.size());
        file.gpuImage.clear();
        manager.PushActiveNameSpace(fileIndex);
        for (size_t k = 0; k < file.instanceIDs.size() && ok; k++)
        {
            Object* object = Object::IDToPointerNoThreadCheck(file.instanceIDs[k]);
            SerializedFileLayout::StoredObject& stored = layout.objects[k];
            if (object == nullptr)
            {
                ErrorString(Format("Object %d of serialized file '%s' no longer exists", file.instanceIDs[k], file.pathName.c_str()));
                ok = false;
                break;
            }
            stored.pathID = int32_t(k) + 1;
            stored.classID = object->GetClassID();
            stored.typeID = stored.classID;
            if (!WriteObjectData(*object, stored.data, file.gpuDataInImage ? &file.gpuImage : nullptr))
            {
                ErrorString(Format("Error while writing object %d of serialized file '%s'", file.instanceIDs[k], file.pathName.c_str()));
                ok = false;
            }
        }
        manager.PopActiveNameSpace();
        // Offsets into the image are stored as int32.
        if (ok && file.gpuImage.size() > size_t(INT32_MAX))
        {
            ErrorString(Format("The resource image of serialized file '%s' is larger than 2 GB", file.pathName.c_str()));
            ok = false;
        }
        const SerializedFile::FileIdentifiers& externals = manager.m_Streams[size_t(fileIndex)].stream->GetExternalRefs();
        layout.externals.assign(externals.begin(), externals.end());
        if (ok)
            WriteSerializedFileImage(layout, file.image);
    }

    // Leave the manager as it was: the written files are read from disk when next asked for.
    for (int fileIndex : fileIndices)
        manager.DeleteStreamInternal(fileIndex);
    for (const SavedIdentity& identity : saved)
        remapper.Remove(identity.instanceID);
    for (const SavedIdentity& identity : saved)
    {
        if (identity.previous.serializedFileIndex != -1)
            remapper.SetupRemapping(identity.instanceID, identity.previous);
        if (identity.previousOwner != 0 && identity.previousOwner != identity.instanceID)
            remapper.SetupRemapping(identity.previousOwner, identity.assigned);
    }
    return ok;
}

bool SerializedFileWriter::WriteFiles(const std::string& folder)
{
    if (!BuildImages())
        return false;
    for (const FileEntry& file : m_Files)
    {
        const std::string path = AppendPathName(folder, file.pathName);
        const std::string parent = DeleteLastPathNameComponent(path);
        if ((!parent.empty() && !CreateDirectoryRecursive(parent)) || !WriteBytesToFile(file.image.data(), int(file.image.size()), path))
        {
            ErrorString(Format("Could not write serialized file '%s'", path.c_str()));
            return false;
        }
        // The reader takes GPU data from the image whenever one lies beside the file.
        const std::string imagePath = AppendPathNameExtension(path, kResourceImageExtensions[kResourceImageGpu]);
        const bool imageWritten = file.gpuDataInImage ? WriteBytesToFile(file.gpuImage.data(), int(file.gpuImage.size()), imagePath)
                                                      : !IsFileCreated(imagePath) || DeleteFileOrDirectory(imagePath);
        if (!imageWritten)
        {
            ErrorString(Format("Could not write resource image '%s'", imagePath.c_str()));
            return false;
        }
    }
    return true;
}
