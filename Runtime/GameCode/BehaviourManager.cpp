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

BaseBehaviourManager::~BaseBehaviourManager()
{
    // The heads go; the nodes belong to the behaviours and are only unlinked.
    for (Queues::value_type& entry : m_Lists)
    {
        delete entry.second.first;
        delete entry.second.second;
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int queueIndex)
{
    Lists& lists = m_Lists[queueIndex];
    if (lists.first == nullptr)
    {
        lists.first = new BehaviourList();
        lists.second = new BehaviourList();
    }
    lists.second->push_back(node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (Queues::value_type& entry : m_Lists)
        entry.second.first->append(*entry.second.second);
}

template<void (Behaviour::*Method)()>
void BaseBehaviourManager::CommonUpdate()
{
    IntegrateLists();
    // Keys added during the walk are visited when they sort after the current one; their live
    // lists are empty then, since newcomers wait in the pending lists.
    for (Queues::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        SafeIterator<BehaviourList> walk(*it->second.first);
        while (BehaviourListNode* node = walk.Next())
            (node->GetData()->*Method)();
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
