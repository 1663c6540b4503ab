#pragma once

// The stored fields of an object as its type tree lists them.

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

// Names and meta flags (alignment bits aside) of the object's stored fields, in order.
inline std::vector<std::pair<std::string, int>> StoredFields(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, &tree);
    std::vector<std::pair<std::string, int>> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.emplace_back(std::string(child.m_Name.c_str()), child.m_MetaFlag & 0xFF);
    return fields;
}
