// One serialized asset file: the container every scene, asset and settings object ships in. It
// opens a file from disk or from memory blocks, checks its header and metadata (release, target
// platform, object table, external file references) and reads single objects out of it on request.
// It knows nothing of instance ids: the persistent manager owns every open file and gives the ids.
//
// Everything read from a file is outside data (asset bundles arrive over the network): every size,
// count and offset is checked against the bytes that are really there, in 64-bit arithmetic,
// before anything is allocated or read for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Utilities/QuarnGUID.h"

class CacheReaderBase;
class TypeTree;

// Option bits a file is opened with (they travel on as instruction flags of every object read).
enum SerializedFileOptions : uint32_t
{
    kSerializedFileGpuResourceImage = 0x4,       // a "resG" image lies beside the file: its GPU data are there
    kSerializedFileGameRelease = 0x100,          // added to the options of every file
    kSerializedFileSwapEndianness = 0x200,       // the endianness byte before the header is read
    kSerializedFileBuiltinResources = 0x1000000, // the built-in resource file: no release check, hidden objects
};

enum
{
    kSerializedFileHeaderSize = 20,
    kSerializedFileNewestVersion = 9,
    // The build target files must be made for.
    kSerializedFileTargetPlatform = 9,
    // Block size of the cache over a disk file, and of memory-block streams.
    kSerializedFileCacheBlockSize = 7168,
    kSerializedFileMemoryBlockSize = 102400,
};

// Release text of files that belong to an asset bundle: "<anything>\n1".
extern const char* const kAssetBundleVersionNumber;

// A reference to another serialized file. Only the path name is used by this system.
struct FileIdentifier
{
    std::string pathName;
    int type = 0;
    QuarnGUID guid;
};

class SerializedFile
{
public:
    struct ObjectInfo
    {
        int32_t byteStart;   // absolute within the file
        int32_t byteSize;
        int32_t typeID;
        int16_t classID;
        int16_t isDestroyed;
    };
    // Path id -> entry, ascending by path id.
    typedef std::vector<std::pair<int32_t, ObjectInfo>, stl_allocator<std::pair<int32_t, ObjectInfo>, kMemSerializationId> > ObjectMap;
    // A deque: entries never move once added.
    typedef std::deque<FileIdentifier, stl_allocator<FileIdentifier, kMemSerializationId> > FileIdentifiers;

    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens a disk file and reads its header and metadata. The file takes ownership of the
    // resource images of the group. False when the file is missing, damaged or not loadable here.
    bool InitializeRead(const std::string& path, const ResourceImageGroup& resourceImages, size_t cacheSize,
                        size_t cacheCount, uint32_t options, uint32_t readOffset = 0);
    // The same over memory that is cut into blocks of kSerializedFileMemoryBlockSize bytes; the
    // blocks stay owned by the caller and must outlive the file.
    bool InitializeMemoryBlocks(const std::string& path, uint8_t** blocks, size_t size, uint32_t readOffset, uint32_t options);

    // Produces (unless *object is given) and reads the object stored under the path id. Nothing
    // happens for a path id that is missing or destroyed. typeTree is never written.
    void ReadObject(int pathID, int instanceID, ObjectCreationMode mode, bool isPersistent, TypeTree** typeTree,
                    bool* didChangeTypeTree, Object** object);

    bool IsAvailable(int pathID) const;
    // The entry must exist.
    int GetClassID(int pathID) const;
    // Path ids of the entries that are not destroyed and whose class can be produced, in table order.
    void GetAllFileIDs(std::vector<int>* fileIDs) const;
    int GetHighestID() const;
    // Marks the entry destroyed (true); an unknown path id gets a destroyed entry (false).
    bool DestroyObject(int pathID);
    void AddExternalRef(const FileIdentifier& file);

    const ObjectInfo* FindObject(int pathID) const;
    const ObjectMap& GetObjects() const { return m_Objects; }
    const FileIdentifiers& GetExternalRefs() const { return m_Externals; }

    uint32_t GetReadOffset() const { return m_ReadOffset; }
    uint32_t GetOptions() const { return m_Options; }
    int GetTargetPlatform() const { return m_TargetPlatform; }
    int GetFileEndianess() const { return m_FileEndianess; }
    bool IsFileDirty() const { return m_IsDirty != 0; }
    bool IsMemoryStream() const { return m_MemoryStream != 0; }
    bool IsCachedStream() const { return m_CachedStream != 0; }
    CacheReaderBase* GetCacheReader() const { return m_Reader; }

private:
    bool ReadHeader();
    template<bool kSwap>
    bool ReadMetadata(const uint8_t* data, size_t size, uint32_t version, int64_t dataBase, int64_t dataEnd);

    uint32_t m_ReadOffset;
    ObjectMap m_Objects;
    uint8_t m_FileEndianess;
    uint8_t m_IsDirty;
    uint8_t m_MemoryStream;
    uint8_t m_CachedStream;
    uint32_t m_Options;
    int32_t m_TargetPlatform;
    FileIdentifiers m_Externals;
    CacheReaderBase* m_Reader;
    ResourceImageGroup m_ResourceImages;
    std::string m_PathName; // as opened (memory blocks have no path of their own)
};
