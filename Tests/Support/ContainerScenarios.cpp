/*
 * Builds streamed containers in memory, from the inside out. MakeContainerData packs named files
 * behind a directory, LzmaCompress can wrap that result, and MakeStream puts a header in front of
 * the data part it is given. The header and directory integers are big-endian, written through
 * AppendBigEndian, while the LZMA length field is little-endian. Apart from the constant allocator
 * table no state is shared, so equal inputs give equal bytes.
 */
#include "Tests/Support/ContainerScenarios.h"

#include <cstdlib>
#include <stdexcept>

extern "C" {
#include <lzma/LzmaEnc.h>
}

namespace
{
void* EncoderAlloc(void*, size_t size) { return malloc(size); }
void EncoderFree(void*, void* address) { free(address); }
ISzAlloc s_EncoderAlloc = {EncoderAlloc, EncoderFree};
} // namespace

void AppendBigEndian(Bytes& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

// The terminating zero is the extra byte that MakeContainerData counts for each name.
void AppendText(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

Bytes MakeContainerData(const std::vector<ContainerFile>& files)
{
    // Offsets count from the start of the container, so the directory's full size must be known
    // before the first entry is written: 4 bytes of count, then name, zero, offset and size per
    // file. One file named "a" gives 4 + 1 + 1 + 8 = 14, the offset of its first byte.
    size_t directory = 4;
    for (const ContainerFile& file : files)
        directory += file.name.size() + 1 + 8;
    Bytes out;
    AppendBigEndian(out, uint32_t(files.size()));
    uint32_t offset = uint32_t(directory);
    for (const ContainerFile& file : files)
    {
        AppendText(out, file.name);
        AppendBigEndian(out, offset);
        AppendBigEndian(out, uint32_t(file.bytes.size()));
        offset += uint32_t(file.bytes.size());
    }
    for (const ContainerFile& file : files)
        out.insert(out.end(), file.bytes.begin(), file.bytes.end());
    return out;
}

Bytes MakePatternBytes(size_t size, uint32_t seed)
{
    Bytes out(size);
    // Unsigned arithmetic wraps, so a seed gives the same sequence everywhere. Each byte is at
    // most 60 + 7 = 67.
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; i++)
    {
        state = state * 1103515245u + 12345u;
        // Runs of repeated words with some noise: compressible, but not trivially.
        out[i] = uint8_t((i / 7) % 61 + ((state >> 16) & 7));
    }
    return out;
}

Bytes LzmaCompress(const Bytes& data, unsigned dictionarySize)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.dictSize = dictionarySize;
    props.level = 5;
    // Data that does not compress can grow, hence the room beyond the input size.
    Bytes out(13 + data.size() + data.size() / 2 + 4096);
    SizeT propsSize = 5;
    // In: the space after the 13-byte prefix. Out: the bytes written, which the final resize
    // keeps.
    SizeT outLength = out.size() - 13;
    const SRes result = LzmaEncode(out.data() + 13, &outLength, data.data(), data.size(), &props, out.data(), &propsSize, 0,
                                   nullptr, &s_EncoderAlloc, &s_EncoderAlloc);
    if (result != SZ_OK)
        throw std::runtime_error("LzmaEncode failed");
    const uint64_t length = data.size();
    for (int i = 0; i < 8; i++)
        out[5 + i] = uint8_t(length >> (8 * i));
    out.resize(13 + outLength);
    return out;
}

Bytes MakeStreamHeader(const StreamHeaderFields& fields, size_t dataPartSize)
{
    Bytes out;
    AppendText(out, fields.signature);
    AppendBigEndian(out, fields.version);
    AppendText(out, fields.firstText);
    AppendText(out, fields.secondText);
    AppendBigEndian(out, 0);
    // The size field counts itself (4), the two counts after it (8) and everything up to the data
    // part. With the default fields, 30 bytes are written so far, so 30 + 4 + 8 + 4 + 4 = 50. A
    // field added below must be added here too, or the resize at the end cuts it off.
    size_t size = out.size() + 4 + 8 + fields.entries.size() * 8 + fields.extraHeaderBytes;
    if (fields.version >= 2)
        size += 4;
    if (fields.version >= 3)
        size += 4;
    AppendBigEndian(out, uint32_t(size));
    AppendBigEndian(out, fields.minimumReadyEntries);
    AppendBigEndian(out, uint32_t(fields.entries.size()));
    for (const auto& entry : fields.entries)
    {
        AppendBigEndian(out, entry.first);
        AppendBigEndian(out, entry.second);
    }
    if (fields.version >= 2)
        AppendBigEndian(out, uint32_t(size + dataPartSize));
    if (fields.version >= 3)
        AppendBigEndian(out, 0);
    // Only the extra header bytes are still unwritten; they become zeros.
    out.resize(size, 0);
    return out;
}

Bytes MakeStream(const StreamHeaderFields& fields, const Bytes& dataPart)
{
    Bytes out = MakeStreamHeader(fields, dataPart.size());
    out.insert(out.end(), dataPart.begin(), dataPart.end());
    return out;
}
