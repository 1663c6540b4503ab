#include "Runtime/Serialize/TypeTree.h"

#include <cstring>

#include "Runtime/Serialize/TransferFlags.h"

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this == &other)
        return *this;
    TypeTreeList::iterator mine = m_Children.begin();
    for (TypeTreeList::const_iterator theirs = other.m_Children.begin(); theirs != other.m_Children.end(); ++theirs)
    {
        if (mine == m_Children.end())
            mine = m_Children.insert(mine, TypeTree());
        *mine = *theirs;
        mine->m_Father = this;
        ++mine;
    }
    m_Children.erase(mine, m_Children.end());

    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;
    return *this;
}

bool IsStreamedBinaryCompatbile(const TypeTree& lhs, const TypeTree& rhs)
{
    if (lhs.m_ByteSize != rhs.m_ByteSize || lhs.m_Name != rhs.m_Name || lhs.m_Type != rhs.m_Type ||
        lhs.m_Version != rhs.m_Version || ((lhs.m_MetaFlag ^ rhs.m_MetaFlag) & kAlignBytesFlag) != 0 ||
        lhs.m_Children.size() != rhs.m_Children.size())
        return false;
    TypeTree::TypeTreeList::const_iterator r = rhs.m_Children.begin();
    for (TypeTree::TypeTreeList::const_iterator l = lhs.m_Children.begin(); l != lhs.m_Children.end(); ++l, ++r)
        if (!IsStreamedBinaryCompatbile(*l, *r))
            return false;
    return true;
}

const TypeTree* FindAttributeInTypeTreeNoArrays(const TypeTree& tree, const char* path)
{
    const TypeTree* node = &tree;
    const char* component = path;
    for (;;)
    {
        const char* dot = std::strchr(component, '.');
        const size_t length = dot ? size_t(dot - component) : std::strlen(component);
        const TypeTree* found = nullptr;
        for (const TypeTree& child : node->m_Children)
        {
            if (child.m_Name.size() == length && std::memcmp(child.m_Name.data(), component, length) == 0)
            {
                found = &child;
                break;
            }
        }
        if (!found)
            return nullptr;
        node = found;
        if (!dot)
            return node;
        component = dot + 1;
    }
}
