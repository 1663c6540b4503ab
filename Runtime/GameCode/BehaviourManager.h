#pragma once

// The update lists of behaviours. A manager keeps its members in lists grouped under an integer
// sort key and walks them in ascending key order once per call of Update, calling one operation of
// each behaviour. Members may join and leave while a walk runs (usually from inside the calls it
// makes): one that joins waits for the next walk, one that leaves before its turn is skipped.
//
// The nodes belong to the behaviours; a key's two list heads are allocated once and kept until the
// manager is destroyed, so joining an existing key, leaving and walking allocate nothing.
// Main thread only.

#include <map>
#include <utility>

#include "Runtime/Utilities/LinkedList.h"

class Behaviour;

typedef List<Behaviour> BehaviourList;
typedef ListNode<Behaviour> BehaviourListNode;

// Walks a list while members join and leave: the list's members move to a private list first, and
// each step takes the next node back onto the end of the walked list before handing it out. A node
// unlinked meanwhile is simply no longer in the private list.
template<class ListType>
class SafeIterator
{
public:
    typedef typename ListType::Node Node;

    explicit SafeIterator(ListType& list) : m_SourceList(list), m_CurrentNode(nullptr) { m_ExecuteList.swap(list); }
    // Nodes left over (a walk abandoned by an exception) are unlinked.
    ~SafeIterator() { m_ExecuteList.clear(); }
    SafeIterator(const SafeIterator&) = delete;
    SafeIterator& operator=(const SafeIterator&) = delete;

    Node* Next()
    {
        if (m_ExecuteList.empty())
        {
            m_CurrentNode = nullptr;
            return nullptr;
        }
        m_CurrentNode = m_ExecuteList.begin();
        m_SourceList.push_back(*m_CurrentNode);
        return m_CurrentNode;
    }
    Node* GetCurrentNode() const { return m_CurrentNode; }

private:
    ListType m_ExecuteList;
    ListType& m_SourceList;
    Node* m_CurrentNode;
};

class BaseBehaviourManager
{
public:
    // The live list (walked) and the pending list (joined since the last walk began) of one key.
    typedef std::pair<BehaviourList*, BehaviourList*> Lists;
    typedef std::map<int, Lists> Queues;

    BaseBehaviourManager() = default;
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void Update() = 0;

    // Schedules the behaviour under the key; it is first called by the next walk. A node already in
    // a list leaves that list first, so joining twice lists it once.
    void AddBehaviour(BehaviourListNode& node, int queueIndex);
    // Unlinks the node from whichever list holds it (live, pending or a running walk's).
    void RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }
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
