/*
 * Opens a serialized file from disk or from memory blocks, checks its header, parses its metadata
 * into an object table and a list of external references, and reads single objects on request. One
 * of the two initializers has to succeed before objects are read; both end in ReadHeader, which
 * locates the metadata by the file's version and passes it to ReadMetadata in the file's byte
 * order. ReadObject finds a path id in m_Objects, which stays sorted by path id, and transfers
 * that entry's byte range through m_Reader. Stored positions count from the file's own start, so
 * m_ReadOffset is added at each read and a file may lie inside a larger stream.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/QuarnVersion.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

const char* const kAssetBundleVersionNumber = "1";

namespace
{
// Class and type ids that an old tool wrote as 1012 mean 1011.
inline int FixClassID(int id)
{
    return id == 1012 ? 1011 : id;
}

// Assembles the value byte by byte, so the result does not depend on the host's byte order. The
// bytes 00 00 01 02 give 258.
uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// Reads the metadata block with a moving position. Every integer read is bounded by the block's
// end; a string runs to its NUL or to the end of the block, and the position then moves one byte
// past the terminator (so it may stand one past the end, after which every integer read fails).
template<bool kSwap>
class MetadataReader
{
public:
    MetadataReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    // The position may stand one past the end, where the unsigned subtraction would wrap to a huge
    // count; hence the 0.
    size_t Remaining() const { return m_Position < m_Size ? m_Size - m_Position : 0; }

    bool Read(int32_t& value)
    {
        uint32_t raw;
        if (!ReadBytes(&raw, sizeof(raw)))
            return false;
        value = int32_t(kSwap ? __builtin_bswap32(raw) : raw);
        return true;
    }

    bool Read(uint16_t& value)
    {
        uint16_t raw;
        if (!ReadBytes(&raw, sizeof(raw)))
            return false;
        value = kSwap ? __builtin_bswap16(raw) : raw;
        return true;
    }

    // Long path ids take 8 bytes of which the low-order 32 bits are kept.
    bool ReadPathID(bool longPathIDs, int32_t& value)
    {
        if (!longPathIDs)
            return Read(value);
        // The low-order half comes first in a little-endian file and last in a big-endian one, so
        // the swapping reader starts at byte 4. All 8 bytes are consumed either way, which keeps
        // the next field in place.
        uint8_t bytes[8];
        if (!ReadBytes(bytes, sizeof(bytes)))
            return false;
        uint32_t raw;
        std::memcpy(&raw, bytes + (kSwap ? 4 : 0), sizeof(raw));
        value = int32_t(kSwap ? __builtin_bswap32(raw) : raw);
        return true;
    }

    void ReadString(std::string& text)
    {
        // Reading a string cannot fail by itself. At the end of the block it gives an empty text
        // and moves the position past the end, so the next integer read reports the damage.
        if (m_Position >= m_Size)
        {
            text.clear();
            m_Position = m_Size + 1;
            return;
        }
        const uint8_t* start = m_Data + m_Position;
        const void* terminator = std::memchr(start, 0, m_Size - m_Position);
        // For "ab" with its NUL at position 4 the length is 2 and the position becomes 7. Without
        // a terminator the text takes the rest of the block and the position ends at m_Size + 1.
        size_t length = terminator != nullptr ? size_t(static_cast<const uint8_t*>(terminator) - start) : m_Size - m_Position;
        text.assign(reinterpret_cast<const char*>(start), length);
        m_Position += length + 1;
    }

private:
    bool ReadBytes(void* out, size_t count)
    {
        // All or nothing: a read that does not fit leaves both the position and the output
        // unchanged. Callers must not use the value after false.
        if (Remaining() < count)
            return false;
        std::memcpy(out, m_Data + m_Position, count);
        m_Position += count;
        return true;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

// The fewest bytes an external reference entry takes in the metadata of a version.
size_t MinimumExternalEntrySize(uint32_t version)
{
    // Strings count as empty, so this is a lower bound for one entry. ReadMetadata divides the
    // bytes left by it to cap the external count before resizing the list.
    size_t size = 1; // path name terminator
    if (version >= 5)
        size += sizeof(QuarnGUID::data) + sizeof(int32_t);
    if (version >= 6)
        size += 1; // leading string terminator
    return size;
}

bool IsReleaseAccepted(const std::string& release)
{
    // Asset bundles carry "<anything>\n<bundle format>"; everything else the exact engine release.
    size_t newline = release.find('\n');
    // All text after the first newline has to match: "x\n1" is accepted, "x\n2" and "x\n1\n" are
    // not.
    if (newline != std::string::npos)
        return release.compare(newline + 1, std::string::npos, kAssetBundleVersionNumber) == 0;
    return release == kQuarnVersion;
}
} // namespace

SerializedFile::SerializedFile()
    : m_ReadOffset(0), m_FileEndianess(0), m_IsDirty(0), m_MemoryStream(0), m_CachedStream(0), m_Options(0),
      m_TargetPlatform(-2), m_Reader(nullptr)
{
}

SerializedFile::~SerializedFile()
{
    // The reader stays set after a failed open too, so it is freed here in either case; it is null
    // if no initializer ran.
    if (m_Reader != nullptr)
        QUARN_DELETE(m_Reader, kMemFile);
    // The file owns its resource images: nothing keeps a pointer into them after a read.
    for (ResourceImage*& image : m_ResourceImages.resourceImages)
    {
        if (image != nullptr)
            QUARN_DELETE(image, kMemResource);
    }
}

bool SerializedFile::InitializeRead(const std::string& path, const ResourceImageGroup& resourceImages, size_t cacheSize,
                                    size_t cacheCount, uint32_t options, uint32_t readOffset)
{
    AssertMsg(m_Reader == nullptr, "SerializedFile '%s' opened twice", path.c_str());
    m_PathName = path;
    m_ReadOffset = readOffset;
    FileCacherRead* reader = QUARN_NEW(FileCacherRead, kMemFile)(path, cacheSize, cacheCount);
    m_Reader = reader;
    // From here on this object owns the images: the destructor deletes them even if the open fails
    // below.
    m_ResourceImages = resourceImages;
    m_Options = options | kSerializedFileGameRelease;
    // The writer leaves a "resG" image beside a file exactly when it put the file's GPU data there.
    static_assert(uint32_t(kSerializedFileGpuResourceImage) == uint32_t(kGpuDataInResourceImage));
    if (resourceImages.resourceImages[kResourceImageGpu] != nullptr)
        m_Options |= kSerializedFileGpuResourceImage;
    // A first value taken from the options; ReadHeader replaces it with the byte order stored in
    // the file.
    m_FileEndianess = (options & kSerializedFileSwapEndianness) != 0 ? 1 : 0;
    // Its blocks would read as zeroes, and the header's checks would blame a field for it.
    if (const int error = reader->GetOpenError())
    {
        ErrorString(Format("The file '%s' cannot be read: %s.", m_PathName.c_str(), std::strerror(error)));
        return false;
    }
    return ReadHeader();
}

bool SerializedFile::InitializeMemoryBlocks(const std::string& path, uint8_t** blocks, size_t size, uint32_t readOffset,
                                            uint32_t options)
{
    AssertMsg(m_Reader == nullptr, "SerializedFile '%s' opened twice", path.c_str());
    m_PathName = path;
    m_ReadOffset = readOffset;
    // The reader is told one fixed block size, so the caller has to supply the data cut into
    // blocks of kSerializedFileMemoryBlockSize. No resource images are taken on this path.
    m_Reader = QUARN_NEW(MemoryCacherReadBlocks, kMemFile)(blocks, size, kSerializedFileMemoryBlockSize);
    m_Options = options | kSerializedFileGameRelease;
    m_FileEndianess = (options & kSerializedFileSwapEndianness) != 0 ? 1 : 0;
    m_MemoryStream = 1;
    return ReadHeader();
}

// Checks the header step by step and fills the tables through ReadMetadata. Each size is checked
// before it is used in a subtraction, an allocation or a read, so the order of the checks matters.
// False means the file must not be used: m_Objects may already hold the entries parsed before the
// fault.
bool SerializedFile::ReadHeader()
{
    // All bounds in 64 bits: no sum of stored 32-bit sizes may wrap.
    const uint64_t streamLength = m_Reader->GetFileLength();
    const uint64_t readOffset = m_ReadOffset;
    // Each refusal names the file and what of its header is wrong: a data folder with a damaged or
    // foreign file would otherwise start with whatever of it still loads and no word about why.
    const auto refuse = [this](const std::string& fault) {
        ErrorString(Format("The file '%s' is not a serialized file: %s.", m_PathName.c_str(), fault.c_str()));
        return false;
    };
    if (streamLength < readOffset + kSerializedFileHeaderSize)
    {
        // The offset may lie past the end of the stream, where the subtraction would wrap. A
        // stream of 110 bytes with offset 100 holds 10; with offset 120 it holds 0 and is reported
        // as empty.
        const uint64_t held = streamLength > readOffset ? streamLength - readOffset : 0;
        if (held == 0)
        {
            ErrorString(Format("The file '%s' is empty.", m_PathName.c_str()));
            return false;
        }
        return refuse(Format("it holds %llu bytes, fewer than the %d of a header", static_cast<unsigned long long>(held),
                             int(kSerializedFileHeaderSize)));
    }

    uint8_t header[kSerializedFileHeaderSize];
    m_Reader->DirectRead(header, size_t(readOffset), sizeof(header));
    // These four header words are big-endian in every file; the byte order found further down
    // applies to the metadata and the objects.
    const uint64_t metadataSize = ReadBigEndian32(header + 0);
    const uint64_t fileSize = ReadBigEndian32(header + 4);
    const uint32_t version = ReadBigEndian32(header + 8);
    const uint64_t dataOffset = ReadBigEndian32(header + 12);
    const auto size = [](uint64_t value) { return static_cast<unsigned long long>(value); };

    // The version is compared unsigned: a stored 0xFFFFFFFF is no old version.
    if (version == 1 || version > kSerializedFileNewestVersion)
        return refuse(Format("its header gives version %u, where 0 and 2 to %u are read", version,
                             unsigned(kSerializedFileNewestVersion)));
    if (metadataSize == 0xFFFFFFFFu)
        return refuse(Format("its header gives metadata size %llu, which no file has", size(metadataSize)));

    // A file cut short (a copy or a download that stopped) is told apart from other damage.
    if (readOffset + fileSize > streamLength)
    {
        ErrorString(Format("The file '%s' is truncated: its header gives %llu bytes, the file holds %llu.", m_PathName.c_str(),
                           size(fileSize), size(streamLength - readOffset)));
        return false;
    }
    // Both layouts below are reduced to the same values: where the metadata lies, what is added to
    // an object's stored start, and where object data must end. All count from the file's start,
    // without m_ReadOffset.
    uint64_t metadataStart, metadataLength, dataEnd, dataBase;
    uint8_t endianess;
    if (version == kSerializedFileNewestVersion)
    {
        if (dataOffset > fileSize)
            return refuse(Format("its header gives data offset %llu, past its file size of %llu bytes", size(dataOffset), size(fileSize)));
        if (kSerializedFileHeaderSize + metadataSize > fileSize)
            return refuse(Format("its header gives metadata size %llu, which does not fit in its file size of %llu bytes",
                                 size(metadataSize), size(fileSize)));
        endianess = header[16];
        metadataStart = kSerializedFileHeaderSize;
        metadataLength = metadataSize;
        dataBase = dataOffset;
        dataEnd = fileSize;
    }
    else
    {
        // Older layouts keep the metadata at the end of the file, behind one endianness byte.
        if (metadataSize == 0)
            return refuse(Format("its header gives metadata size 0, which a version %u file cannot have", version));
        if (metadataSize > fileSize)
            return refuse(Format("its header gives metadata size %llu, which does not fit in its file size of %llu bytes",
                                 size(metadataSize), size(fileSize)));
        // With a file size of 1000 and a metadata size of 200, the byte order is at 800, the
        // metadata runs from 801 for 199 bytes, and object data must end by 800. The two checks
        // above keep these subtractions from wrapping.
        m_Reader->DirectRead(&endianess, size_t(readOffset + fileSize - metadataSize), 1);
        metadataStart = fileSize - metadataSize + 1;
        metadataLength = metadataSize - 1;
        // Older files store object starts from the beginning of the file, so nothing is added to
        // them.
        dataBase = 0;
        dataEnd = fileSize - metadataSize;
    }
    if (endianess > 1)
        return refuse(Format("it gives byte order %u, where 0 (little-endian) or 1 (big-endian) is read", unsigned(endianess)));
    m_FileEndianess = endianess;

    // The block lies inside the stream (checked above), so this never allocates more than the file holds.
    dynamic_array<uint8_t> metadata(kMemSerialization);
    metadata.resize_uninitialized(size_t(metadataLength));
    // An empty block is not refused here: the first integer read in ReadMetadata fails, and the
    // file is reported as corrupted.
    if (metadataLength != 0)
        m_Reader->DirectRead(metadata.data(), size_t(readOffset + metadataStart), size_t(metadataLength));

    // The byte order is chosen once here and compiled into the reader, so single reads need no
    // test for it.
    bool parsed = endianess == 0
        ? ReadMetadata<false>(metadata.data(), metadata.size(), version, int64_t(dataBase), int64_t(dataEnd))
        : ReadMetadata<true>(metadata.data(), metadata.size(), version, int64_t(dataBase), int64_t(dataEnd));
    if (!parsed)
    {
        // Refusals that log their own reason inside ReadMetadata, such as a wrong build target,
        // are followed by this general message.
        ErrorString(Format("Failed to read file '%s' because it is corrupted.", m_Reader->GetPathName().c_str()));
        return false;
    }
    return true;
}

template<bool kSwap>
bool SerializedFile::ReadMetadata(const uint8_t* data, size_t size, uint32_t version, int64_t dataBase, int64_t dataEnd)
{
    // The fields carry no tags: each one is found by having consumed everything before it. The
    // order of the reads and their version conditions therefore are the format, and even unused
    // fields have to be read.
    MetadataReader<kSwap> in(data, size);

    std::string release;
    if (version >= 7)
        in.ReadString(release);
    // Older files name no target: m_TargetPlatform keeps its constructor value and the check is
    // skipped.
    if (version >= 8)
    {
        if (!in.Read(m_TargetPlatform))
            return false;
        if (m_TargetPlatform != kSerializedFileTargetPlatform)
        {
            ErrorString(Format("The file can not be loaded because it was created for another build target that is not compatible with this platform.\n"
                               "Please make sure to build asset bundles using the build target platform that it is used by.\n"
                               "File's Build target is: %d\n",
                               m_TargetPlatform));
            return false;
        }
    }

    int32_t hasTypeTrees;
    if (!in.Read(hasTypeTrees))
        return false;
    if (hasTypeTrees != 0)
        ErrorString("Serialized file contains typetrees but the target can't use them. Will ignore typetrees.");

    int32_t longPathIDs = 0;
    if (version >= 7 && !in.Read(longPathIDs))
        return false;

    // A count is bounded by the bytes left before anything is reserved for it.
    int32_t objectCount;
    if (!in.Read(objectCount))
        return false;
    // An entry is a path id of 4 or 8 bytes, three 4-byte fields and two 2-byte fields, so 20 or
    // 24 bytes. With 100 bytes left, at most 5 short or 4 long entries pass. Dividing the
    // remaining bytes avoids a product that could overflow, and the negative test must come before
    // the cast to size_t.
    const size_t entrySize = longPathIDs != 0 ? 24 : 20;
    if (objectCount < 0 || size_t(objectCount) > in.Remaining() / entrySize)
        return false;
    m_Objects.reserve(size_t(objectCount));
    for (int32_t i = 0; i < objectCount; i++)
    {
        int32_t pathID, byteStart, byteSize, typeID;
        uint16_t classID, isDestroyed;
        if (!in.ReadPathID(longPathIDs != 0, pathID) || !in.Read(byteStart) || !in.Read(byteSize) || !in.Read(typeID) ||
            !in.Read(classID) || !in.Read(isDestroyed))
            return false;
        // The sum is formed in 64 bits and kept as the start within the file: a stored 16 with a
        // data base of 4096 becomes 4112. ReadObject then needs no data offset. The limit of
        // INT32_MAX below is there because ObjectInfo stores the start in 32 bits.
        const int64_t start = int64_t(byteStart) + dataBase;
        if (start < 0 || byteSize < 0 || start + byteSize > dataEnd || start > INT32_MAX)
            return false;
        // Lookups are binary searches: a table out of order would hide objects.
        if (!m_Objects.empty() && pathID <= m_Objects.back().first)
            return false;
        // No reference can name such an object (0 is null) and no instance id can stand for it.
        if (pathID <= 0)
        {
            ErrorString(Format("The file '%s' is corrupted: its object table lists path id %d, which no object can have. The object is not loaded.",
                               m_PathName.c_str(), pathID));
            // The whole entry has been consumed, so the next one is read from the right place. The
            // order check compares with the last stored entry, so skipped ids do not count: the
            // ids -5, 0, 1 leave a table with just object 1.
            continue;
        }
        ObjectInfo info;
        info.byteStart = int32_t(start);
        info.byteSize = byteSize;
        info.typeID = FixClassID(typeID);
        info.classID = int16_t(FixClassID(classID));
        info.isDestroyed = int16_t(isDestroyed);
        m_Objects.push_back(std::make_pair(pathID, info));
    }

    // Entries skipped above are not in m_Objects. A table that ends up empty passes with any
    // release, since there is no object data to misread.
    if (hasTypeTrees == 0 && !m_Objects.empty() && (m_Options & kSerializedFileBuiltinResources) == 0 && !IsReleaseAccepted(release))
    {
        ErrorString(Format("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                           m_Reader->GetPathName().c_str(), kQuarnVersion, release.c_str()));
        return false;
    }

    int32_t externalCount;
    if (!in.Read(externalCount))
        return false;
    if (externalCount < 0 || size_t(externalCount) > in.Remaining() / MinimumExternalEntrySize(version))
        return false;
    m_Externals.resize(size_t(externalCount));
    std::string discarded;
    // Before version 5 an entry is only a path name; its guid and type stay as FileIdentifier was
    // constructed.
    for (FileIdentifier& external : m_Externals)
    {
        if (version >= 6)
            in.ReadString(discarded);
        if (version >= 5)
        {
            int32_t type;
            for (unsigned int& word : external.guid.data)
            {
                // The GUID is read as separate integers, so in a big-endian file each word is
                // swapped on its own and the order of the words stays.
                int32_t value;
                if (!in.Read(value))
                    return false;
                word = uint32_t(value);
            }
            if (!in.Read(type))
                return false;
            external.type = type;
        }
        in.ReadString(external.pathName);
    }
    if (version >= 5)
        in.ReadString(discarded);
    return true;
}

// The result comes back through objectPtr, which the caller must initialise: null asks for a new
// object, and an existing object is filled in place. It stays null if the path id is missing or
// destroyed, or if its class cannot be produced. didChangeTypeTree is written only when object
// data is actually transferred, so the caller has to preset it; the type tree argument is never
// written.
void SerializedFile::ReadObject(int pathID, int instanceID, ObjectCreationMode mode, bool isPersistent, TypeTree**,
                                bool* didChangeTypeTree, Object** objectPtr)
{
    const ObjectInfo* info = FindObject(pathID);
    if (info == nullptr || info->isDestroyed != 0)
        return;

    // A reference to the caller's pointer, so a produced object is already visible there while its
    // data is being read.
    Object*& object = *objectPtr;
    if (object == nullptr)
    {
        object = Object::Produce(info->classID, instanceID, kMemBaseObject, mode);
        if (object == nullptr)
        {
            ErrorString("Could not produce class with ID " + IntToString(info->classID));
            return;
        }
    }
    object->SetIsPersistent(isPersistent);

    // No byte-swapping object reader exists: objects of a big-endian file stay as produced.
    if (m_FileEndianess == 0)
    {
        int flags = int(m_Options) | kReadWriteFromSerializedFile;
        if (mode == kObjectCreateOnLoadingThread)
            flags |= kThreadedSerialization;
        StreamedBinaryRead<false> stream;
        CachedReader& reader = stream.Init(flags);
        // The reader is confined to the object's own range: lengths inside the data cannot reach beyond it.
        const size_t start = size_t(m_ReadOffset) + size_t(info->byteStart);
        // The entry's start counts from the file, the reader's from the stream: read offset 100
        // and byte start 4112 give 4212.
        reader.InitRead(*m_Reader, start, size_t(info->byteSize));
        reader.InitResourceImages(m_ResourceImages);
        object->VirtualRedirectTransfer(stream);
        const int64_t bytesRead = int64_t(reader.End()) - int64_t(start);
        // A mismatch is logged but does not fail the read: the object stays with the caller,
        // holding what was transferred. An object of 40 bytes whose transfer consumed 36 is
        // reported this way.
        if (bytesRead != info->byteSize)
        {
            if (info->classID == ClassID_MonoBehaviour)
                ErrorString(Format("A script behaviour has a different serialization layout when loading. (Read %d bytes but expected %d bytes)\n"
                                   "Did you #ifdef QUARN_EDITOR a section of your serialized properties in any of your scripts?",
                                   int(bytesRead), int(info->byteSize)));
            else
                ErrorString(Format("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                                   Object::ClassIDToString(info->classID).c_str(), int(bytesRead), int(info->byteSize)));
        }
        if (didChangeTypeTree != nullptr)
            *didChangeTypeTree = false;
    }

    // Comes after the transfer, so these flags stand whatever the object's data held. It also
    // applies to objects whose data was not read.
    if ((m_Options & kSerializedFileBuiltinResources) != 0)
        object->SetHideFlags(Object::kHideInHierarchy | Object::kHideInInspector | Object::kDontSave | Object::kNotEditable);
}

// The returned pointer goes into the m_Objects vector: an insertion by DestroyObject can
// invalidate it, so it must not be kept. Destroyed entries are returned too, and callers have to
// test isDestroyed themselves.
const SerializedFile::ObjectInfo* SerializedFile::FindObject(int pathID) const
{
    // Written tables number their objects 1, 2, ...: try the entry at that place first.
    if (pathID > 0 && size_t(pathID) <= m_Objects.size() && m_Objects[size_t(pathID) - 1].first == pathID)
        return &m_Objects[size_t(pathID) - 1].second;
    // Reached when the numbering has gaps. With the ids 1, 3, 4, a request for 3 first meets 4 in
    // the third place, and the search then finds it in the second.
    ObjectMap::const_iterator found = std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
        [](const std::pair<int32_t, ObjectInfo>& entry, int id) { return entry.first < id; });
    return found != m_Objects.end() && found->first == pathID ? &found->second : nullptr;
}

bool SerializedFile::IsAvailable(int pathID) const
{
    const ObjectInfo* info = FindObject(pathID);
    return info != nullptr && info->isDestroyed == 0;
}

int SerializedFile::GetClassID(int pathID) const
{
    // Destroyed entries still answer: one that came from the file keeps its class id, one inserted
    // by DestroyObject gives 0, the same as a missing entry outside the assertion.
    const ObjectInfo* info = FindObject(pathID);
    AssertMsg(info != nullptr, "SerializedFile::GetClassID: no entry for path id %d", pathID);
    return info != nullptr ? info->classID : 0;
}

void SerializedFile::GetAllFileIDs(std::vector<int>* fileIDs) const
{
    // Appends in ascending order of path id and does not clear the caller's list first.
    for (const std::pair<int32_t, ObjectInfo>& entry : m_Objects)
    {
        if (entry.second.isDestroyed != 0)
            continue;
        // Classes that are unknown or have no factory cannot be produced, so they are left out;
        // LoadFileCompletelyThreaded takes its object count from this list.
        Object::RTTI* rtti = Object::ClassIDToRTTI(entry.second.classID);
        if (rtti != nullptr && rtti->factory != nullptr)
            fileIDs->push_back(entry.first);
    }
}

int SerializedFile::GetHighestID() const
{
    // Relies on the table's order. Destroyed entries count as well, so their ids still raise the
    // result.
    return m_Objects.empty() ? 0 : m_Objects.back().first;
}

// Marks the entry instead of erasing it, which keeps the other entries at the places FindObject
// tries first. The result tells whether an entry existed, not whether it was still alive, so
// destroying the same id twice returns true the second time.
bool SerializedFile::DestroyObject(int pathID)
{
    m_IsDirty = 1;
    ObjectMap::iterator found = std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
        [](const std::pair<int32_t, ObjectInfo>& entry, int id) { return entry.first < id; });
    if (found != m_Objects.end() && found->first == pathID)
    {
        found->second.isDestroyed = 1;
        return true;
    }
    // An unknown id gets an entry that exists only as destroyed, inserted where the search ended
    // so that the table stays sorted. Destroying 4 in a table of 1, 2, 5 puts it before 5 and
    // returns false.
    ObjectInfo destroyed = {};
    destroyed.isDestroyed = 1;
    m_Objects.insert(found, std::make_pair(int32_t(pathID), destroyed));
    return false;
}

void SerializedFile::AddExternalRef(const FileIdentifier& file)
{
    // Entries already listed keep their index; a file added twice is listed twice.
    m_Externals.push_back(file);
}
