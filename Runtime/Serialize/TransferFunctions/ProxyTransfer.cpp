/*
 * Grows a type tree by following the calls a class's Transfer makes: BeginTransfer opens a node
 * under the currently open one and EndTransfer closes it and hands its size and alignment mark to
 * the father. The open node is the shared state that the other methods act on, so begins and ends
 * must pair up. Field values are not stored in the tree; only names, flags, sizes and addresses
 * are.
 */
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

ProxyTransfer::ProxyTransfer(TypeTree& root, int flags, void* objectPtr, int objectSize)
    : m_TypeTree(&root), m_ObjectPtr(static_cast<char*>(objectPtr)), m_ObjectSize(objectSize)
{
    m_Flags = flags;
}

void ProxyTransfer::BeginTransfer(const char* name, const char* typeName, char* data, TransferMetaFlags metaFlags)
{
    TypeTree* node;
    if (m_ActiveFather != nullptr)
    {
        m_ActiveFather->m_Children.push_back(TypeTree());
        node = &m_ActiveFather->m_Children.back();
        node->m_Father = m_ActiveFather;
        // The child-aligns mark is masked out because it tells of the father's earlier children;
        // inherited, it would claim aligned content for a node that has none yet.
        node->m_MetaFlag = (int(metaFlags) | m_ActiveFather->m_MetaFlag) & ~int(kAnyChildUsesAlignBytesFlag);
    }
    else
    {
        node = m_TypeTree;
        node->m_Father = nullptr;
        node->m_MetaFlag = int(metaFlags);
    }
    node->m_Type = typeName;
    node->m_Name = name;
    node->m_ByteSize = 0;

    // A skipped node takes no number, so a normal, a debug and a normal field get 0, -1 and 1. The
    // flag is inherited, so fields inside a debug field get -1 too.
    if ((node->m_MetaFlag & kDebugPropertyMask) != 0 && (m_Flags & kIgnoreDebugPropertiesForIndex) != 0)
        node->m_Index = -1;
    else
        node->m_Index = m_Index++;

    m_ActiveFather = node;

    if (m_ObjectPtr != nullptr && data != nullptr)
    {
        // Compared as addresses: the field may lie anywhere, not only inside the object.
        intptr_t offset = reinterpret_cast<intptr_t>(data) - reinterpret_cast<intptr_t>(m_ObjectPtr);
        if (offset >= 0 && offset < m_ObjectSize)
            node->m_ByteOffset = int(offset);
    }
    node->m_DirectPtr = data;
}

void ProxyTransfer::EndTransfer()
{
    AssertMsg(m_ActiveFather != nullptr, "ProxyTransfer::EndTransfer without an open node");
    TypeTree* closed = m_ActiveFather;
    m_ActiveFather = closed->m_Father;
    if (m_ActiveFather == nullptr)
        return;
    // Size -1 is sticky: children of 4, 4 and 1 bytes give 9, but one variable child makes the
    // father -1 whatever follows. Alignment padding is not counted.
    if (closed->m_ByteSize == -1 || m_ActiveFather->m_ByteSize == -1)
        m_ActiveFather->m_ByteSize = -1;
    else
        m_ActiveFather->m_ByteSize += closed->m_ByteSize;
    if ((closed->m_MetaFlag & kAnyChildUsesAlignBytesFlag) != 0)
        m_ActiveFather->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void ProxyTransfer::BeginArrayTransfer(const char* name, const char* typeName, int& size, TransferMetaFlags metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_ActiveFather->m_IsArray = 1;
    Transfer(size, "size");
}

void ProxyTransfer::EndArrayTransfer()
{
    // Set before EndTransfer, which passes it on to every enclosing node; otherwise the sum of the
    // size field and one element would pass for a fixed size.
    m_ActiveFather->m_ByteSize = -1;
    EndTransfer();
}

void ProxyTransfer::SetVersion(int version)
{
    AssertMsg(m_ActiveFather != nullptr, "ProxyTransfer::SetVersion(%d) without an open node", version);
    m_ActiveFather->m_Version = version;
}

void ProxyTransfer::AddMetaFlag(TransferMetaFlags flags)
{
    AssertMsg(m_ActiveFather != nullptr, "ProxyTransfer::AddMetaFlag(0x%x) without an open node", unsigned(flags));
    if (m_ActiveFather != nullptr)
        m_ActiveFather->m_MetaFlag |= int(flags);
}

void ProxyTransfer::SetActiveByteSize(int size)
{
    m_ActiveFather->m_ByteSize = size;
}

void ProxyTransfer::Align()
{
    if (m_ActiveFather == nullptr || m_ActiveFather->m_Children.empty())
        return;
    m_ActiveFather->m_Children.back().m_MetaFlag |= kAlignBytesFlag;
    m_ActiveFather->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void ProxyTransfer::TransferTypeless(unsigned* byteSize, const char* name, TransferMetaFlags metaFlags)
{
    int size = int(*byteSize);
    BeginArrayTransfer(name, "TypelessData", size, metaFlags);
    BeginTransfer("data", "UInt8", nullptr, metaFlags);
    // No SerializeTraits runs for this hand-made leaf, so its width is set here.
    SetActiveByteSize(1);
    EndTransfer();
    m_TypelessPending = true;
    EndArrayTransfer();
    // Must follow EndArrayTransfer: the array is then the last child of the open node and gets the
    // mark, not its "data" child.
    Align();
}

void ProxyTransfer::TransferTypelessData(unsigned, void*, int)
{
    m_TypelessPending = false;
}
