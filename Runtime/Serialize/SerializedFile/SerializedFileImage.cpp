/*
 * Encodes a serialized file in memory from a layout. Object positions are fixed first, because the
 * metadata stores them, then the metadata is built in its own buffer, and its length settles the
 * total size and, for the newest layout, where the data begin. After that the image is allocated
 * once and header, metadata and object bytes are copied into place. The newest layout puts
 * metadata before the data, older ones put it after. Header integers are big-endian in both, while
 * metadata integers follow the layout's byte order.
 */
#include <cstring>

#include "Runtime/Serialize/SerializedFileWriter.h"

namespace
{
// Appends integers in the file's byte order and strings with their terminator.
class MetadataEncoder
{
public:
    MetadataEncoder(std::vector<uint8_t>& out, bool bigEndian) : m_Out(out), m_BigEndian(bigEndian) {}

    // PutBytes copies the value as it lies in memory, so swapping only for big-endian output
    // relies on a little-endian host. There 0x01020304 is stored as 04 03 02 01, or as 01 02 03 04
    // after the swap.
    void Put32(uint32_t value) { PutBytes(m_BigEndian ? __builtin_bswap32(value) : value); }
    void Put16(uint16_t value) { PutBytes(m_BigEndian ? __builtin_bswap16(value) : value); }
    // Of an 8-byte path id the reader keeps the first four bytes of a little-endian file and the
    // last four of a big-endian one; the other half is the sign extension.
    void PutPathID(int32_t pathID, bool longPathIDs)
    {
        if (!longPathIDs)
        {
            Put32(uint32_t(pathID));
            return;
        }
        const uint32_t high = pathID < 0 ? 0xFFFFFFFFu : 0u;
        if (m_BigEndian)
        {
            Put32(high);
            Put32(uint32_t(pathID));
        }
        else
        {
            Put32(uint32_t(pathID));
            Put32(high);
        }
    }
    void PutString(const std::string& text)
    {
        // The extra byte is the terminator that c_str() guarantees, so an empty string still takes
        // one byte.
        m_Out.insert(m_Out.end(), reinterpret_cast<const uint8_t*>(text.c_str()), reinterpret_cast<const uint8_t*>(text.c_str()) + text.size() + 1);
    }

private:
    template<class T>
    void PutBytes(T value)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_Out.insert(m_Out.end(), bytes, bytes + sizeof(T));
    }

    std::vector<uint8_t>& m_Out;
    bool m_BigEndian;
};

size_t AlignUp(size_t value, size_t alignment)
{
    // Rounds up by integer division, so the alignment must not be zero but need not be a power of
    // two: with 8, 13 becomes 16 and 16 stays 16.
    return (value + alignment - 1) / alignment * alignment;
}

void PutBigEndian32(uint8_t* out, uint32_t value)
{
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}
} // namespace

void WriteSerializedFileImage(const SerializedFileLayout& layout, dynamic_array<uint8_t>& image)
{
    const uint32_t version = layout.version;
    const bool newLayout = version >= kSerializedFileNewestVersion;

    // Object positions relative to the data base: the data offset (version 9) or the file start.
    std::vector<size_t> starts;
    size_t dataEnd = newLayout ? 0 : kSerializedFileHeaderSize;
    for (const SerializedFileLayout::StoredObject& object : layout.objects)
    {
        // Padding goes before an object, not after the last one. In the newest layout, sizes 5 and
        // 3 give starts 0 and 8 and a dataEnd of 11.
        dataEnd = AlignUp(dataEnd, kSerializedFileObjectAlignment);
        starts.push_back(dataEnd);
        dataEnd += object.data.size();
    }

    std::vector<uint8_t> metadata;
    MetadataEncoder out(metadata, layout.endianess != 0);
    if (version >= 7)
        out.PutString(layout.release);
    if (version >= 8)
        out.Put32(uint32_t(layout.targetPlatform));
    out.Put32(uint32_t(layout.hasTypeTrees));
    if (version >= 7)
        out.Put32(layout.longPathIDs ? 1 : 0);
    out.Put32(uint32_t(layout.objects.size()));
    for (size_t i = 0; i < layout.objects.size(); i++)
    {
        const SerializedFileLayout::StoredObject& object = layout.objects[i];
        // Eight-byte ids need both the version and the flag; with an older version the flag is
        // ignored, matching the flag word above, which is then left out.
        out.PutPathID(object.pathID, version >= 7 && layout.longPathIDs);
        out.Put32(uint32_t(starts[i]));
        out.Put32(uint32_t(object.data.size()));
        out.Put32(uint32_t(object.typeID));
        out.Put16(uint16_t(object.classID));
        out.Put16(object.isDestroyed);
    }
    out.Put32(uint32_t(layout.externals.size()));
    for (const FileIdentifier& external : layout.externals)
    {
        if (version >= 6)
            out.PutString(std::string());
        if (version >= 5)
        {
            for (unsigned int word : external.guid.data)
                out.Put32(word);
            out.Put32(uint32_t(external.type));
        }
        out.PutString(external.pathName);
    }
    if (version >= 5)
        out.PutString(std::string());

    size_t dataBase, metadataSize, fileSize;
    if (newLayout)
    {
        metadataSize = metadata.size();
        // The base is aligned too, so that starts aligned relative to it stay aligned in the file.
        dataBase = AlignUp(kSerializedFileHeaderSize + metadataSize, kSerializedFileObjectAlignment);
        fileSize = dataBase + dataEnd;
    }
    else
    {
        // The endianness byte leads the metadata block at the end of the file.
        dataBase = 0;
        metadataSize = metadata.size() + 1;
        fileSize = dataEnd + metadataSize;
    }

    image.clear();
    // Padding bytes are not written below; they keep what this call gives them.
    image.resize_initialized(fileSize);
    uint8_t* file = image.data();
    PutBigEndian32(file + 0, uint32_t(metadataSize));
    PutBigEndian32(file + 4, uint32_t(fileSize));
    PutBigEndian32(file + 8, version);
    PutBigEndian32(file + 12, newLayout ? uint32_t(dataBase) : 0u);
    file[16] = layout.endianess;
    if (newLayout)
        std::memcpy(file + kSerializedFileHeaderSize, metadata.data(), metadata.size());
    else
    {
        file[dataEnd] = layout.endianess;
        std::memcpy(file + dataEnd + 1, metadata.data(), metadata.size());
    }
    for (size_t i = 0; i < layout.objects.size(); i++)
    {
        // An empty array may have no buffer, and memcpy must not be given a null pointer even for
        // zero bytes.
        if (!layout.objects[i].data.empty())
            std::memcpy(file + dataBase + starts[i], layout.objects[i].data.data(), layout.objects[i].data.size());
    }
}
