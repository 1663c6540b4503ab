#pragma once
// Search nodes: a fixed pool with a small hash from reference to node, and the binary heap of
// open nodes ordered by total cost. Neither allocates after construction.

#include <cstdint>

#include "External/Recast/Detour/Source/DetourStatus.h"

enum dtNodeFlags
{
    DT_NODE_OPEN = 0x01,
    DT_NODE_CLOSED = 0x02,
};

typedef uint16_t dtNodeIndex;
static const dtNodeIndex DT_NULL_IDX = 0xffff;

struct dtNode
{
    float pos[3]; // where the search entered the polygon
    float cost; // from the start
    float total; // cost + heuristic: the heap key
    uint32_t pidxAndFlags; // bits 0..29 parent index + 1 (0 none), bit 30 open, bit 31 closed
    dtPolyRef id;

    static const uint32_t kParentMask = 0x3fffffff;
    unsigned int pidx() const { return pidxAndFlags & kParentMask; }
    void setPidx(unsigned int p) { pidxAndFlags = (pidxAndFlags & ~kParentMask) | (p & kParentMask); }
    unsigned int flags() const { return pidxAndFlags >> 30; }
    void setFlags(unsigned int f) { pidxAndFlags = (pidxAndFlags & kParentMask) | (f << 30); }
};

class dtNodePool
{
public:
    dtNodePool(int maxNodes, int hashSize);
    ~dtNodePool();
    dtNodePool(const dtNodePool&) = delete;
    dtNodePool& operator=(const dtNodePool&) = delete;

    void clear();
    dtNode* getNode(dtPolyRef id);
    const dtNode* findNode(dtPolyRef id) const;
    dtNode* findNode(dtPolyRef id) { return const_cast<dtNode*>(static_cast<const dtNodePool*>(this)->findNode(id)); }

    // Index k names node k - 1; 0 names none.
    unsigned int getNodeIdx(const dtNode* node) const
    {
        if (!node)
            return 0;
        return static_cast<unsigned int>(node - m_nodes) + 1;
    }
    dtNode* getNodeAtIdx(unsigned int idx) { return idx ? &m_nodes[idx - 1] : nullptr; }
    const dtNode* getNodeAtIdx(unsigned int idx) const { return idx ? &m_nodes[idx - 1] : nullptr; }

    // Turns the parent chain ending at `node` around, so that each parent index names the next
    // node towards `node`, and returns the chain's first node.
    dtNode* reverseParents(dtNode* node);

    int getMaxNodes() const { return m_maxNodes; }
    int getHashSize() const { return m_hashSize; }
    int getNodeCount() const { return m_nodeCount; }
    // Hash chains in storage order: the first node index of a bucket and the next in its chain.
    dtNodeIndex getFirst(int bucket) const { return m_first[bucket]; }
    dtNodeIndex getNext(int i) const { return m_next[i]; }

private:
    dtNode* m_nodes;
    dtNodeIndex* m_first;
    dtNodeIndex* m_next;
    int m_maxNodes;
    int m_hashSize;
    int m_nodeCount;
};

class dtNodeQueue
{
public:
    explicit dtNodeQueue(int n);
    ~dtNodeQueue();
    dtNodeQueue(const dtNodeQueue&) = delete;
    dtNodeQueue& operator=(const dtNodeQueue&) = delete;

    void clear() { m_size = 0; }
    bool empty() const { return m_size == 0; }
    dtNode* top() { return m_heap[0]; }
    dtNode* pop()
    {
        dtNode* result = m_heap[0];
        m_size--;
        trickleDown(0, m_heap[m_size]);
        return result;
    }
    void push(dtNode* node)
    {
        m_size++;
        bubbleUp(m_size - 1, node);
    }
    // Moves a node whose total fell towards the top; nothing when it is not queued.
    void modify(dtNode* node)
    {
        for (int i = 0; i < m_size; ++i)
        {
            if (m_heap[i] == node)
            {
                bubbleUp(i, node);
                return;
            }
        }
    }
    int getCapacity() const { return m_capacity; }
    int size() const { return m_size; }
    const dtNode* at(int i) const { return m_heap[i]; }

    void bubbleUp(int i, dtNode* node);
    void trickleDown(int i, dtNode* node);

private:
    dtNode** m_heap;
    int m_capacity;
    int m_size;
};
