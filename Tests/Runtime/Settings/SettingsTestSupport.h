#pragma once

// Shared by the settings tests: making a manager into its context slot, and the top-level fields
// of a type tree as (name, type, align-after) rows.

#include <string>
#include <tuple>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

// A manager made from code (reset, not awakened) and put into its slot.
template<class T>
T& NewManagerInSlot(int slot)
{
    T* manager = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kObjectCreateLocked));
    manager->Reset();
    SetManagerPtrInContext(slot, manager);
    return *manager;
}

struct FieldRow
{
    std::string name;
    std::string type;
    bool alignAfter;

    bool operator==(const FieldRow& other) const
    {
        return std::tie(name, type, alignAfter) == std::tie(other.name, other.type, other.alignAfter);
    }
};

inline std::ostream& operator<<(std::ostream& out, const FieldRow& row)
{
    return out << "{" << row.name << ", " << row.type << (row.alignAfter ? ", align" : "") << "}";
}

inline bool AlignsAfter(const TypeTree& node)
{
    return (node.m_MetaFlag & kAlignBytesFlag) != 0;
}

inline std::vector<FieldRow> FieldRows(const TypeTree& node)
{
    std::vector<FieldRow> rows;
    for (const TypeTree& child : node.m_Children)
        rows.push_back(FieldRow{child.m_Name.c_str(), child.m_Type.c_str(), AlignsAfter(child)});
    return rows;
}

inline const TypeTree& Child(const TypeTree& node, const char* name)
{
    for (const TypeTree& child : node.m_Children)
        if (child.m_Name == name)
            return child;
    static const TypeTree none;
    return none;
}

inline std::string Str(const QuarnStr& text)
{
    return std::string(text.c_str(), text.size());
}

inline std::vector<uint8_t> AsVector(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The data file the project's writer makes of the one object, and the file a layout with the
// expected object bytes gives: equal when the object stores exactly those bytes.
inline void FileImages(Object& object, const dynamic_array<uint8_t>& expectedObjectBytes, std::vector<uint8_t>& written,
                       std::vector<uint8_t>& expected)
{
    SerializedFileWriter writer;
    const int file = writer.AddFile("mainData");
    writer.AddObject(file, object);
    written.clear();
    if (writer.BuildImages())
        written = AsVector(writer.GetImage(file));

    SerializedFileLayout layout;
    layout.objects.resize(1);
    layout.objects[0].pathID = 1;
    layout.objects[0].classID = object.GetClassID();
    layout.objects[0].typeID = object.GetClassID();
    layout.objects[0].data = expectedObjectBytes;
    dynamic_array<uint8_t> image(kMemSerialization);
    WriteSerializedFileImage(layout, image);
    expected = AsVector(image);
}
