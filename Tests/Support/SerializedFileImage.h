#pragma once
// The bytes of a serialized file (version 9, as the engine's writer writes it) with the places tests
// damage: words inside stored objects, found through the object table, and the table's own fields.
// Every patch names the value it expects to overwrite, so a change of the stored layout fails the
// test that relies on it instead of damaging another word.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Serialize/SerializedFile.h"

class SerializedFileImage
{
public:
    // Fields of an object table entry, in stored order.
    enum TableField
    {
        kTablePathID = 0,
        kTableByteStart,
        kTableByteSize,
        kTableTypeID,
        kTableClassID,
        kTableDestroyed
    };

    explicit SerializedFileImage(const std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}

    // The word at offset inside the stored object of the path id; expected is its written value.
    void Patch(int32_t pathID, size_t offset, int32_t expected, int32_t value)
    {
        const size_t at = ObjectStart(pathID) + offset;
        ASSERT_EQ(expected, Word(at)) << "stored layout of path id " << pathID << " at " << offset;
        SetWord(at, value);
    }
    // A field of the object table entry of the path id.
    void PatchTable(int32_t pathID, TableField field, int32_t expected, int32_t value)
    {
        const size_t at = TableEntry(pathID) + 4 * size_t(field);
        ASSERT_EQ(expected, Word(at)) << "table entry of path id " << pathID << ", field " << int(field);
        SetWord(at, value);
    }
    // Renumbers the object table entry of the path id (the table stays in ascending order).
    void RenumberTableEntry(int32_t pathID, int32_t newPathID) { PatchTable(pathID, kTablePathID, pathID, newPathID); }

    // The word at offset inside the stored object of the path id.
    int32_t ObjectWord(int32_t pathID, size_t offset) const { return Word(ObjectStart(pathID) + offset); }
    int32_t ClassOf(int32_t pathID) const { return Word(TableEntry(pathID) + 4 * size_t(kTableClassID)); }

    // The path id of the stored game object of that name (its name follows the component list and
    // the layer), 0 when there is none.
    int32_t GameObjectNamed(const std::string& name) const
    {
        for (size_t at = FirstTableEntry(), i = 0; i < size_t(TableCount()); ++i, at += kTableEntrySize)
        {
            if (Word(at + 4 * kTableClassID) != ClassID_GameObject)
                continue;
            const size_t start = DataOffset() + size_t(Word(at + 4 * kTableByteStart));
            const size_t nameAt = start + 4 + 12 * size_t(Word(start)) + 4;
            if (nameAt + 4 > m_Bytes.size() || size_t(Word(nameAt)) != name.size() || nameAt + 4 + name.size() > m_Bytes.size())
                continue;
            if (std::memcmp(m_Bytes.data() + nameAt + 4, name.data(), name.size()) == 0)
                return Word(at);
        }
        return 0;
    }
    // Offsets inside stored objects: the fields of a game object's component entry (class id, then
    // the component's file index and path id), and the path id of the game object every component
    // starts with.
    enum : size_t
    {
        kEntryClassID = 0,
        kEntryFileIndex = 4,
        kEntryPathID = 8,
        kComponentGameObjectPathID = 4,
    };
    // The path id of component entry i of the stored game object.
    int32_t ComponentOf(int32_t gameObjectPathID, int entry) const
    {
        return ObjectWord(gameObjectPathID, ComponentEntry(entry) + kEntryPathID);
    }
    // Offset of component entry i inside a stored game object.
    static size_t ComponentEntry(int entry) { return 4 + 12 * size_t(entry); }

    int32_t Word(size_t at) const
    {
        int32_t value;
        std::memcpy(&value, m_Bytes.data() + at, sizeof(value));
        return value;
    }
    void SetWord(size_t at, int32_t value) { std::memcpy(m_Bytes.data() + at, &value, sizeof(value)); }
    size_t WordCount() const { return m_Bytes.size() / 4; }
    // Object data starts at the big-endian offset in the header's fourth word.
    size_t DataOffset() const
    {
        const uint8_t* b = m_Bytes.data() + 12;
        return size_t(b[0]) << 24 | size_t(b[1]) << 16 | size_t(b[2]) << 8 | size_t(b[3]);
    }
    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    static const size_t kTableEntrySize = 20;

    // Metadata: header, release, target platform, type-tree flag, long-id flag, object count, then
    // the entries.
    size_t FirstTableEntry() const
    {
        return kSerializedFileHeaderSize + std::strlen(reinterpret_cast<const char*>(m_Bytes.data()) + kSerializedFileHeaderSize) + 1 + 4 * 4;
    }
    int32_t TableCount() const { return Word(FirstTableEntry() - 4); }
    size_t TableEntry(int32_t pathID) const
    {
        size_t at = FirstTableEntry();
        for (int32_t i = 0; i < TableCount(); ++i, at += kTableEntrySize)
            if (Word(at) == pathID)
                return at;
        ADD_FAILURE() << "no table entry for path id " << pathID;
        return 0;
    }
    size_t ObjectStart(int32_t pathID) const { return DataOffset() + size_t(Word(TableEntry(pathID) + 4 * kTableByteStart)); }

    std::vector<uint8_t> m_Bytes;
};
