#include "Runtime/GameCode/BehaviourManager.h"

#include "Runtime/GameCode/Behaviour.h"

namespace
{
BehaviourManager* gBehaviourManager = nullptr;
FixedBehaviourManager* gFixedBehaviourManager = nullptr;
LateBehaviourManager* gLateBehaviourManager = nullptr;
UpdateManager* gUpdateManager = nullptr;

template<class T>
void DeleteManager(T*& manager)
{
    delete manager;
    manager = nullptr;
}
}

void BehaviourArray::push_back(BehaviourManagerNode& node)
{
    node.RemoveFromList();
    // Without walks (a manager nobody updates) holes would pile up: close them once they dominate.
    if (m_Walks == 0 && m_Slots.size() >= 2 * m_Count + 64)
        Compact();
    node.m_Array = this;
    node.m_Index = m_Slots.size();
    m_Slots.push_back(Slot{node.m_Owner, &node, node.m_Call});
    ++m_Count;
}

void BehaviourArray::append(BehaviourArray& other)
{
    if (other.empty())
        return;
    for (size_t i = 0, n = other.m_Slots.size(); i < n; ++i)
    {
        const Slot& slot = other.m_Slots[i];
        if (slot.node == nullptr)
            continue;
        slot.node->m_Array = this;
        slot.node->m_Index = m_Slots.size();
        m_Slots.push_back(slot);
        ++m_Count;
    }
    other.m_Slots.resize_uninitialized(0);
    other.m_Count = 0;
}

void BehaviourArray::clear()
{
    for (size_t i = 0, n = m_Slots.size(); i < n; ++i)
        if (BehaviourManagerNode* node = m_Slots[i].node)
            node->m_Array = nullptr;
    m_Slots.resize_uninitialized(0);
    m_Count = 0;
}

void BehaviourArray::Remove(size_t index)
{
    Slot& slot = m_Slots[index];
    slot.node->m_Array = nullptr;
    slot = Slot{nullptr, nullptr, nullptr};
    --m_Count;
}

void BehaviourArray::Compact()
{
    if (m_Walks != 0 || m_Slots.size() == m_Count)
        return;
    size_t kept = 0;
    for (size_t i = 0, n = m_Slots.size(); i < n; ++i)
    {
        const Slot slot = m_Slots[i];
        if (slot.node == nullptr)
            continue;
        slot.node->m_Index = kept;
        m_Slots[kept++] = slot;
    }
    m_Slots.resize_uninitialized(kept);
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    // The lists go; the nodes belong to the behaviours and are only released.
    for (Queues::value_type& entry : m_Lists)
    {
        delete entry.second.first;
        delete entry.second.second;
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourManagerNode& node, int queueIndex)
{
    Lists& lists = m_Lists[queueIndex];
    if (lists.first == nullptr)
    {
        lists.first = new BehaviourArray();
        lists.second = new BehaviourArray();
    }
    lists.second->push_back(node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (Queues::value_type& entry : m_Lists)
        entry.second.first->append(*entry.second.second);
}

namespace
{
// How many members ahead the walk fetches a member's node, and then its behaviour's script object.
// The node is fetched rather than the object: an owner with a call of its own keeps the fields that
// call reads beside the node, and an address from the slot needs no test.
enum { kFetchBehaviourAhead = 16, kFetchScriptAhead = 8 };

// Keeps the walk mark right when a call throws.
struct WalkScope
{
    explicit WalkScope(BehaviourArray& list) : list(list) { list.WalkBegin(); }
    ~WalkScope() { list.WalkEnd(); }
    BehaviourArray& list;
};

template<void (Behaviour::*Method)()>
inline void CallMember(const BehaviourArray::Slot& slot)
{
    if (slot.call != nullptr)
        slot.call(*slot.behaviour);
    else if (slot.behaviour != nullptr)
        (slot.behaviour->*Method)();
}

inline void FetchScript(const BehaviourArray::Slot& slot)
{
    if (Behaviour* behaviour = slot.behaviour)
        __builtin_prefetch(behaviour->GetCachedScriptingObject());
}
}

template<void (Behaviour::*Method)()>
void BaseBehaviourManager::CommonUpdate()
{
    IntegrateLists();
    // Keys added during the walk are visited when they sort after the current one; their live
    // lists are empty then, since newcomers wait in the pending lists.
    for (Queues::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourArray& list = *it->second.first;
        list.Compact();
        WalkScope scope(list);
        // Members that join meanwhile land in the pending list, so the slots stay put; a slot
        // emptied before its turn is skipped. Slots are read by index: a nested walk may move the array.
        const size_t end = list.SlotCount();
        size_t i = 0;
        // While the members fetched ahead exist, without checking for each of them.
        for (; i + kFetchBehaviourAhead < end; ++i)
        {
            __builtin_prefetch(list.GetSlot(i + kFetchBehaviourAhead).node);
            FetchScript(list.GetSlot(i + kFetchScriptAhead));
            CallMember<Method>(list.GetSlot(i));
        }
        for (; i < end; ++i)
        {
            if (i + kFetchScriptAhead < end)
                FetchScript(list.GetSlot(i + kFetchScriptAhead));
            CallMember<Method>(list.GetSlot(i));
        }
    }
}

void BehaviourManager::Update()
{
    CommonUpdate<&Behaviour::Update>();
}

void FixedBehaviourManager::Update()
{
    CommonUpdate<&Behaviour::FixedUpdate>();
}

void LateBehaviourManager::Update()
{
    CommonUpdate<&Behaviour::LateUpdate>();
}

void UpdateManager::Update()
{
    CommonUpdate<&Behaviour::Update>();
}

BehaviourManager& GetBehaviourManager()
{
    return *gBehaviourManager;
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    return *gFixedBehaviourManager;
}

LateBehaviourManager& GetLateBehaviourManager()
{
    return *gLateBehaviourManager;
}

UpdateManager& GetUpdateManager()
{
    return *gUpdateManager;
}

void CreateBehaviourManagers()
{
    gBehaviourManager = new BehaviourManager();
    gFixedBehaviourManager = new FixedBehaviourManager();
    gLateBehaviourManager = new LateBehaviourManager();
    gUpdateManager = new UpdateManager();
}

void DestroyBehaviourManagers()
{
    DeleteManager(gBehaviourManager);
    DeleteManager(gFixedBehaviourManager);
    DeleteManager(gLateBehaviourManager);
    DeleteManager(gUpdateManager);
}
