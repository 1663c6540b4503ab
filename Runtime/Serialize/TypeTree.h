// The type description of an object or field: one node per transferred field, in transfer
// order, with field name, type name, byte size, flags and where the field lies in memory.
// Built on demand by ProxyTransfer (GenerateTypeTree).
#pragma once

#include <list>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"

class TypeTree
{
public:
    typedef std::list<TypeTree, stl_allocator<TypeTree, kMemTypeTreeId> > TypeTreeList;
    typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemTypeTreeId> > TypeTreeString;

    TypeTree() = default;
    TypeTree(const TypeTree& other) { *this = other; }
    // Copies the children (re-parented to this node), type, name, byte size, index, array flag,
    // version and meta flags; the father, byte offset and direct pointer of this node stay.
    TypeTree& operator=(const TypeTree& other);

    TypeTreeList m_Children;
    TypeTree* m_Father = nullptr;
    TypeTreeString m_Type;
    TypeTreeString m_Name;
    int m_ByteSize = -1;
    int m_Index = -1;
    int m_IsArray = 0;
    int m_Version = 1;
    int m_MetaFlag = 0;
    int m_ByteOffset = -1;
    void* m_DirectPtr = nullptr;
};

// Compares two trees node by node: byte size, name, type name, version, the alignment flag and
// the children. Index, array flag, byte offset, direct pointer and other meta flags do not matter.
bool IsStreamedBinaryCompatbile(const TypeTree& lhs, const TypeTree& rhs);

// The node a dotted field path names ("m_Color.r"), searched from tree: each component matches the
// first child of that exact name. Array elements are not addressed. Null when a component is missing.
const TypeTree* FindAttributeInTypeTreeNoArrays(const TypeTree& tree, const char* path);
