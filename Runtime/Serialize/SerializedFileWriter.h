// Writes serialized asset files for the reader of SerializedFile.h: the game's data folder and every
// loader test are made with it.
//
// SerializedFileWriter writes objects: version 9, little-endian, for the target platform the reader
// accepts, without type trees, with the engine's release string, path ids 1, 2, ... in the order
// objects are added, object data aligned, and references to other files by their path names
// relative to the data folder. Before anything is written every object of the batch receives its
// (file, path id) identity from the persistent manager, so that references between the files of one
// batch resolve; a reference to an object that belongs to no file is written as null.
//
// WriteSerializedFileImage encodes a file from a layout: the writer uses it with the defaults, tests
// use it to make files of other versions and byte orders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/QuarnVersion.h"
#include "Runtime/Utilities/dynamic_array.h"

enum { kSerializedFileObjectAlignment = 8 };

struct SerializedFileLayout
{
    struct StoredObject
    {
        int32_t pathID = 0;
        int32_t classID = 0;
        int32_t typeID = 0;
        uint16_t isDestroyed = 0;
        dynamic_array<uint8_t> data{kMemSerialization};
    };

    uint32_t version = kSerializedFileNewestVersion;
    uint8_t endianess = 0;        // 0 little-endian, 1 big-endian (integers of metadata and header byte)
    bool longPathIDs = false;     // versions 7 and later
    std::string release = kQuarnVersion;
    int32_t targetPlatform = kSerializedFileTargetPlatform;
    int32_t hasTypeTrees = 0;
    std::vector<StoredObject> objects; // in ascending path-id order
    std::vector<FileIdentifier> externals;
};

// The complete file: header, metadata and object data (versions 0-8 with the metadata at the end).
void WriteSerializedFileImage(const SerializedFileLayout& layout, dynamic_array<uint8_t>& image);

class SerializedFileWriter
{
public:
    SerializedFileWriter() = default;
    SerializedFileWriter(const SerializedFileWriter&) = delete;
    SerializedFileWriter& operator=(const SerializedFileWriter&) = delete;

    // A file of the batch, by its path relative to the data folder; answers its number in the batch.
    int AddFile(const std::string& pathName);
    // Answers the object's path id in that file.
    int AddObject(int file, Object& object);
    int GetFileCount() const { return int(m_Files.size()); }
    // The file keeps the GPU data of its objects (mesh vertex bytes) in a "resG" image beside it.
    void KeepGpuDataInResourceImage(int file) { m_Files[size_t(file)].gpuDataInImage = true; }

    // Serializes every file of the batch into memory. False (with an error) when a path cannot be
    // written as a data-folder path, an object no longer exists or an object fails to write.
    bool BuildImages();
    const dynamic_array<uint8_t>& GetImage(int file) const { return m_Files[size_t(file)].image; }
    // BuildImages, then each image to folder/pathName (folders are created) and the "resG" image of a
    // file that keeps one to folder/pathName.resG; a stale "resG" beside a file written without
    // one is removed.
    bool WriteFiles(const std::string& folder);

private:
    struct FileEntry
    {
        std::string pathName;
        std::vector<int> instanceIDs;
        dynamic_array<uint8_t> image{kMemSerialization};
        bool gpuDataInImage = false;
        dynamic_array<uint8_t> gpuImage{kMemSerialization};
    };
    bool CheckPaths() const;

    std::vector<FileEntry> m_Files;
};
