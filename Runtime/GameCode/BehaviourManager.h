#pragma once

// The update lists of behaviours. A manager keeps its members in lists grouped under an integer
// sort key and walks them in ascending key order once per call of Update, calling one operation of
// each behaviour. Members may join and leave while a walk runs (usually from inside the calls it
// makes): one that joins waits for the next walk, one that leaves before its turn is skipped.
//
// A list is an array of member slots rather than a linked chain: the walk reads the members in
// address order and fetches the next few ahead, so a frame's calls do not wait on one cache miss
// after another. Leaving empties a slot (the node knows it); holes are closed between walks.
// The nodes belong to the behaviours; a key's two lists are allocated once and keep their storage
// until the manager is destroyed, so once warm, joining, leaving and walking allocate nothing.
// Main thread only.

#include <cstddef>
#include <map>
#include <utility>

#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class Behaviour;
class BehaviourArray;

// Other callback lists (render and GUI callbacks) keep the intrusive linked list.
typedef ListNode<Behaviour> BehaviourListNode;

// What a walk calls for one member in place of the manager's virtual method.
typedef void (*BehaviourCall)(Behaviour& behaviour);

// A behaviour's membership in one manager's lists.
class BehaviourManagerNode
{
public:
    // `call`, when given, does for the owner exactly what the manager's method does; the walk then
    // reaches the owner without reading its virtual table (one cache line less per member). The walk
    // fetches the node's cache line a few members ahead: keep what the call reads beside the node.
    explicit BehaviourManagerNode(Behaviour* owner, BehaviourCall call = nullptr)
        : m_Owner(owner), m_Call(call), m_Array(nullptr), m_Index(0)
    {
    }
    ~BehaviourManagerNode() { RemoveFromList(); }
    BehaviourManagerNode(const BehaviourManagerNode&) = delete;
    BehaviourManagerNode& operator=(const BehaviourManagerNode&) = delete;

    bool IsInList() const { return m_Array != nullptr; }
    void RemoveFromList();
    Behaviour* GetData() const { return m_Owner; }

private:
    friend class BehaviourArray;
    Behaviour* m_Owner;
    BehaviourCall m_Call;
    BehaviourArray* m_Array;
    size_t m_Index;
};

// Members in joining order; a member that left leaves an empty slot until the next Compact. A slot
// holds what the walk needs to make the call, so it reads no node.
class BehaviourArray
{
public:
    struct Slot
    {
        Behaviour* behaviour;
        BehaviourManagerNode* node;
        BehaviourCall call;
    };

    BehaviourArray() : m_Slots(kMemBaseObject), m_Count(0), m_Walks(0) {}
    ~BehaviourArray() { clear(); }
    BehaviourArray(const BehaviourArray&) = delete;
    BehaviourArray& operator=(const BehaviourArray&) = delete;

    bool empty() const { return m_Count == 0; }
    size_t size() const { return m_Count; }
    // A node in another array leaves it first.
    void push_back(BehaviourManagerNode& node);
    // Moves every member of `other`, in order, to the end of this array.
    void append(BehaviourArray& other);
    void clear();
    void Remove(size_t index);
    // Closes the holes, keeping the order; never while a walk runs over this array.
    void Compact();

    // Walking: slots [0, SlotCount()) stay in place while WalkBegin/WalkEnd bracket the walk.
    size_t SlotCount() const { return m_Slots.size(); }
    const Slot& GetSlot(size_t index) const { return m_Slots[index]; }
    void WalkBegin() { ++m_Walks; }
    void WalkEnd() { --m_Walks; }

private:
    dynamic_array<Slot> m_Slots;
    size_t m_Count;
    int m_Walks;
};

inline void BehaviourManagerNode::RemoveFromList()
{
    if (m_Array != nullptr)
        m_Array->Remove(m_Index);
}

class BaseBehaviourManager
{
public:
    // The live list (walked) and the pending list (joined since the last walk began) of one key.
    typedef std::pair<BehaviourArray*, BehaviourArray*> Lists;
    typedef std::map<int, Lists> Queues;

    BaseBehaviourManager() = default;
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void Update() = 0;

    // Schedules the behaviour under the key; it is first called by the next walk. A node already in
    // a list leaves that list first, so joining twice lists it once.
    void AddBehaviour(BehaviourManagerNode& node, int queueIndex);
    // Takes the node out of whichever list holds it (live or pending).
    void RemoveBehaviour(BehaviourManagerNode& node) { node.RemoveFromList(); }
    // Moves every pending list onto the end of its live list.
    void IntegrateLists();

    const Queues& GetQueuesInternal() const { return m_Lists; }

protected:
    // The body of every manager's Update: integrate, then walk the keys in ascending order.
    template<void (Behaviour::*Method)()>
    void CommonUpdate();

private:
    Queues m_Lists;
};

// Calls Update (the behaviour update step of the frame).
class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls FixedUpdate (inside each fixed step).
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls LateUpdate (after the animation steps).
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls Update at a later step of the frame.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();

// Made and freed by the behaviour class's initialise and clean-up hooks.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
