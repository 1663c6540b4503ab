/*
 * Hands out search nodes by polygon reference and keeps node pointers in a binary min-heap on
 * total. The pool chains nodes of one bucket by index through m_first and m_next, while the heap
 * stores only pointers into node storage it does not own. A total changed while its node is queued
 * therefore needs a matching heap move.
 */
#include "External/Recast/Detour/Source/DetourNode.h"

#include <cstring>
#include <new>

#include "External/Recast/Detour/Source/DetourAlloc.h"

static inline unsigned int dtHashRef(dtPolyRef a)
{
    a += ~(a << 15);
    a ^= (a >> 10);
    a += (a << 3);
    a ^= (a >> 6);
    a += ~(a << 11);
    a ^= (a >> 16);
    return a;
}

dtNodePool::dtNodePool(int maxNodes, int hashSize)
    : m_nodes(nullptr), m_first(nullptr), m_next(nullptr), m_maxNodes(maxNodes), m_hashSize(hashSize), m_nodeCount(0)
{
    m_nodes = static_cast<dtNode*>(dtAlloc(sizeof(dtNode) * static_cast<size_t>(m_maxNodes)));
    m_next = static_cast<dtNodeIndex*>(dtAlloc(sizeof(dtNodeIndex) * static_cast<size_t>(m_maxNodes)));
    m_first = static_cast<dtNodeIndex*>(dtAlloc(sizeof(dtNodeIndex) * static_cast<size_t>(m_hashSize)));
    std::memset(m_nodes, 0, sizeof(dtNode) * static_cast<size_t>(m_maxNodes));
    // Filling with 0xff bytes makes each 16-bit entry 0xffff, which is DT_NULL_IDX, so every chain
    // starts empty.
    std::memset(m_first, 0xff, sizeof(dtNodeIndex) * static_cast<size_t>(m_hashSize));
    std::memset(m_next, 0xff, sizeof(dtNodeIndex) * static_cast<size_t>(m_maxNodes));
}

dtNodePool::~dtNodePool()
{
    dtFree(m_nodes);
    dtFree(m_next);
    dtFree(m_first);
}

void dtNodePool::clear()
{
    // m_next may stay stale: getNode rewrites a node's link before the node becomes reachable from
    // a bucket.
    std::memset(m_first, 0xff, sizeof(dtNodeIndex) * static_cast<size_t>(m_hashSize));
    m_nodeCount = 0;
}

const dtNode* dtNodePool::findNode(dtPolyRef id) const
{
    // The mask reaches every bucket only if m_hashSize is a power of two: 64 gives mask 63,
    // buckets 0 to 63.
    const unsigned int bucket = dtHashRef(id) & static_cast<unsigned int>(m_hashSize - 1);
    dtNodeIndex i = m_first[bucket];
    while (i != DT_NULL_IDX)
    {
        if (m_nodes[i].id == id)
            return &m_nodes[i];
        i = m_next[i];
    }
    return nullptr;
}

dtNode* dtNodePool::getNode(dtPolyRef id)
{
    if (dtNode* found = findNode(id))
        return found;
    // A full pool still returns nodes it already holds; only a new reference gets null.
    if (m_nodeCount >= m_maxNodes)
        return nullptr;

    const unsigned int bucket = dtHashRef(id) & static_cast<unsigned int>(m_hashSize - 1);
    const dtNodeIndex i = static_cast<dtNodeIndex>(m_nodeCount);
    m_nodeCount++;

    dtNode* node = &m_nodes[i];
    // Clears parent and flags together; pos keeps whatever an earlier use left there.
    node->pidxAndFlags = 0;
    node->cost = 0;
    node->total = 0;
    node->id = id;
    m_next[i] = m_first[bucket];
    m_first[bucket] = i;
    return node;
}

dtNodeQueue::dtNodeQueue(int n) : m_heap(nullptr), m_capacity(n), m_size(0)
{
    m_heap = static_cast<dtNode**>(dtAlloc(sizeof(dtNode*) * static_cast<size_t>(m_capacity + 1)));
}

dtNodeQueue::~dtNodeQueue()
{
    dtFree(m_heap);
}

void dtNodeQueue::bubbleUp(int i, dtNode* node)
{
    int parent = (i - 1) / 2;
    // Strictly smaller: an equal newcomer stays below the node that was there first.
    while (i > 0 && m_heap[parent]->total > node->total)
    {
        m_heap[i] = m_heap[parent];
        i = parent;
        parent = (i - 1) / 2;
    }
    m_heap[i] = node;
}

void dtNodeQueue::trickleDown(int i, dtNode* node)
{
    int child = i * 2 + 1;
    while (child < m_size)
    {
        // Picks the cheaper child. Popping from totals [2, 5, 3, 9] re-seats 9: 3 rises to the
        // root, 9 lands in slot 2, giving [3, 5, 9].
        if (child + 1 < m_size && m_heap[child]->total > m_heap[child + 1]->total)
            child++;
        m_heap[i] = m_heap[child];
        i = child;
        child = i * 2 + 1;
    }
    // The hole sank to a leaf without comparing against node, so node may have to climb back up.
    bubbleUp(i, node);
}

dtNode* dtNodePool::reverseParents(dtNode* node)
{
    dtNode* prev = nullptr;
    while (node)
    {
        // Read the old parent before setPidx overwrites it; setPidx leaves the open and closed
        // bits alone.
        dtNode* next = getNodeAtIdx(node->pidx());
        node->setPidx(getNodeIdx(prev));
        prev = node;
        node = next;
    }
    return prev;
}
