/*
 * Keeps the free ids as a linked list inside m_IDs, with m_Free as its head.
 */
#include "Runtime/Utilities/UniqueIDGenerator.h"

UniqueIDGenerator::UniqueIDGenerator()
    : m_Free(1)
{
    m_IDs.push_back(2);
}

unsigned int UniqueIDGenerator::AllocateID()
{
    unsigned int id = unsigned(m_Free);
    // A head equal to the size means no returned id is left, so the array grows by one entry.
    if (id == m_IDs.size())
        m_IDs.push_back(id + 1);
    m_Free = int(m_IDs[id]);
    return id;
}

void UniqueIDGenerator::RemoveID(unsigned int id)
{
    m_IDs[id] = unsigned(m_Free);
    m_Free = int(id);
}
