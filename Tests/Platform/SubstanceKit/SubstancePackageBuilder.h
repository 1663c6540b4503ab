/*
 * Serialises a list of graphs into one flat run of bytes: a four-byte tag and the graph count,
 * then for each graph its name, size, outputs and inputs. Lists and strings have a 32-bit length
 * in front, strings have no terminator, and numbers are copied in the host's byte order.
 */
#pragma once

// Builds packages in the procedural-texture kit's format, for tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct TestSubstanceInput
{
    uint32_t uid;
    uint32_t type;
    std::string name;
    float value[4];
};

struct TestSubstanceGraph
{
    std::string name;
    uint32_t log2Width, log2Height;
    std::vector<uint32_t> outputs;
    std::vector<TestSubstanceInput> inputs;
};

inline std::vector<char> BuildSubstancePackage(const std::vector<TestSubstanceGraph>& graphs)
{
    std::vector<char> bytes;
    auto raw = [&](const void* p, size_t n) { bytes.insert(bytes.end(), static_cast<const char*>(p), static_cast<const char*>(p) + n); };
    auto u32 = [&](uint32_t v) { raw(&v, 4); };
    auto str = [&](const std::string& s) {
        u32(uint32_t(s.size()));
        raw(s.data(), s.size());
    };
    raw("QSBP", 4);
    u32(uint32_t(graphs.size()));
    for (const TestSubstanceGraph& g : graphs)
    {
        str(g.name);
        u32(g.log2Width);
        u32(g.log2Height);
        u32(uint32_t(g.outputs.size()));
        for (uint32_t uid : g.outputs)
            u32(uid);
        u32(uint32_t(g.inputs.size()));
        for (const TestSubstanceInput& input : g.inputs)
        {
            u32(input.uid);
            u32(input.type);
            str(input.name);
            raw(input.value, sizeof(input.value));
        }
    }
    return bytes;
}

// A shuffle block taking channels 0..3 of one output.
inline std::vector<uint8_t> PlainShuffleBlock(uint32_t uid)
{
    std::vector<uint8_t> block(68, 0);
    for (uint32_t c = 0; c < 4; ++c)
    {
        // Each channel has a 16-byte entry with the source UID first and the source channel 4
        // bytes on. For UID 10, channel 2 puts 10 at byte 32 and 2 at byte 36.
        std::memcpy(&block[c * 16], &uid, 4);
        std::memcpy(&block[c * 16 + 4], &c, 4);
    }
    return block;
}
