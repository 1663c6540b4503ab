#pragma once
// Bit-packed arrays: floats quantised to a fixed bit count over their range, unsigned integers
// in the bits their largest value needs, and unit quaternions in 32 bits. Values follow one
// another in a little-endian bit stream without alignment.
//
// Packed data comes from files: every unpacking call first checks that the byte count matches
// the item count and bit size and that the items asked for exist, and returns false otherwise
// without writing anything.

#include <cstdint>

#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

struct Quaternionf;

// "m_Data" then "m_BitSize", each followed by alignment: the tail both bit-sized vectors share.
template<class TransferFunction>
void TransferPackedBits(TransferFunction& transfer, dynamic_array<uint8_t>& data, uint8_t& bitSize)
{
    transfer.Transfer(data, "m_Data");
    transfer.Align();
    transfer.Transfer(bitSize, "m_BitSize");
    transfer.Align();
}

struct PackedFloatVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0;
    float m_Start = 0;
    dynamic_array<uint8_t> m_Data{kMemVertexData};
    uint8_t m_BitSize = 0;

    // Packs the first itemCountInChunk floats of each of chunkCount chunks chunkStride bytes apart.
    void PackFloats(const float* data, int itemCountInChunk, int chunkStride, int chunkCount, int bitSize, bool adjustBitSize);
    // Unpacks chunkCount chunks (−1: all items) starting at item firstItem into the same shape.
    bool UnpackFloats(float* data, int itemCountInChunk, int chunkStride, int firstItem = 0, int chunkCount = -1) const;
    // The byte count matches the item count and bit size, and the bit size is at most 32.
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        TransferPackedBits(transfer, m_Data, m_BitSize);
    }
};

struct PackedIntVector
{
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data{kMemVertexData};
    uint8_t m_BitSize = 0;

    template<class T> void PackInts(const T* data, int count);
    // Writes m_NumItems values, each masked to the bit size.
    template<class T> bool UnpackInts(T* data) const;
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        TransferPackedBits(transfer, m_Data, m_BitSize);
    }
};

struct PackedQuatVector
{
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data{kMemVertexData};

    void PackQuats(const Quaternionf* data, int count);
    bool UnpackQuats(Quaternionf* data) const;
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }
};
