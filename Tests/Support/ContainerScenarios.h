#pragma once
// Streamed asset containers made in tests and benchmarks: container data from named files,
// LZMA-compressed with the SDK's encoder, behind a stream header.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<uint8_t> Bytes;

struct ContainerFile
{
    std::string name;
    Bytes bytes;
};

// File count, directory, then the files in order, each directly after the previous one.
Bytes MakeContainerData(const std::vector<ContainerFile>& files);
// Deterministic, moderately compressible bytes.
Bytes MakePatternBytes(size_t size, uint32_t seed);
// The SDK's classic layout: 5 property bytes, the 8-byte little-endian length, the stream.
Bytes LzmaCompress(const Bytes& data, unsigned dictionarySize = 1u << 20);

struct StreamHeaderFields
{
    std::string signature = "QuarnWeb";
    uint32_t version = 3;
    std::string firstText = "first";
    std::string secondText = "second";
    uint32_t minimumReadyEntries = 1;
    std::vector<std::pair<uint32_t, uint32_t>> entries; // (stored value, ready offset)
    uint32_t extraHeaderBytes = 0;                      // padding before the data part
};

// The header whose header size and complete size fit the data part that follows it.
Bytes MakeStreamHeader(const StreamHeaderFields& fields, size_t dataPartSize);
// Header plus data part.
Bytes MakeStream(const StreamHeaderFields& fields, const Bytes& dataPart);

void AppendBigEndian(Bytes& out, uint32_t value);
void AppendText(Bytes& out, const std::string& text);
