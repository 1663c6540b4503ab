/*
 * Gathers objects under an index chosen by class and later wakes them queue by queue, lowest index
 * first. Add stores a raw pointer beside the instance id: RegisterObjectInstanceIDs works from the
 * pointer, awakening from the id alone, so new objects are registered before they are awakened.
 * AwakeFromLoad and PersistentManagerAwakeFromLoad differ in how they sort a queue before
 * AwakeQueue walks it. Neither empties the queues; the items stay until ClearQueue or Clear drops
 * them.
 */
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <algorithm>

#include "Runtime/BaseClasses/Internal/InstanceIDTable.h"
#include "Runtime/BaseClasses/PPtr.h"

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelId label)
{
    // Elements of a member array are default-built, so each is replaced here by one that carries
    // the label.
    for (dynamic_array<Item>& queue : m_ItemArrays)
        queue = dynamic_array<Item>(label);
}

void AwakeFromLoadQueue::Reserve(unsigned int size)
{
    // The split by class is not known yet, so each queue gets the full size; queue 0 grows as
    // items arrive.
    for (int i = 1; i < kMaxQueues; ++i)
        m_ItemArrays[i].reserve(size);
}

// The result is a place in the awakening order: a Rigidbody (2) wakes before a plain component
// (4), a MonoBehaviour (7) after both.
int AwakeFromLoadQueue::DetermineQueueIndex(int classID)
{
    // Exact classes first: they derive from Component but need their own place.
    switch (classID)
    {
        case ClassID_Animator:
            return 5;
        case ClassID_MonoBehaviour:
            return 7;
        case ClassID_TerrainData:
            return 6;
        case ClassID_Rigidbody2D:
        case ClassID_Rigidbody:
            return 2;
        case ClassID_GameObject:
            return 4;
        case ClassID_Canvas:
            return 3;
        default:
            break;
    }
    if (Object::IsDerivedFromClassID(classID, ClassID_Component))
        return 4;
    if (Object::IsDerivedFromClassID(classID, ClassID_GameManager))
        return 0;
    return 1;
}

// Duplicates are not filtered: an object added twice holds two items and is visited twice.
void AwakeFromLoadQueue::Add(Object& object, TypeTree*, bool, AwakeFromLoadMode)
{
    Item item;
    item.registerObjectPtr = &object;
    item.objectPPtr = object.GetInstanceID();
    item.classID = object.GetClassID();
    m_ItemArrays[DetermineQueueIndex(item.classID)].push_back(item);
}

// Scans the queues item by item, so the cost grows with the number of queued objects.
bool AwakeFromLoadQueue::IsInQueue(Object& object) const
{
    const int instanceID = object.GetInstanceID();
    for (const dynamic_array<Item>& queue : m_ItemArrays)
        for (const Item& item : queue)
            if (item.objectPPtr == instanceID)
                return true;
    return false;
}

void AwakeFromLoadQueue::RegisterObjectInstanceIDs()
{
    // Counting, reserving and registering share one lock, as the NoLock calls take none
    // themselves. The stored pointers must still be valid here.
    LockObjectCreation();
    size_t count = 0;
    for (const dynamic_array<Item>& queue : m_ItemArrays)
        count += queue.size();
    ReserveInstanceIDsNoLock(count);
    for (dynamic_array<Item>& queue : m_ItemArrays)
        for (Item& item : queue)
            Object::RegisterInstanceIDNoLock(item.registerObjectPtr);
    UnlockObjectCreation();
}

int AwakeFromLoadQueue::GetScriptExecutionOrder(int instanceID)
{
    Object* object = PPtr<Object>(instanceID);
    if (object == nullptr || object->GetClassID() != ClassID_MonoBehaviour)
        return 0;
    return GetMonoBehaviourScriptExecutionOrder(*object);
}

void AwakeFromLoadQueue::AwakeQueue(int queueIndex, AwakeFromLoadMode mode)
{
    // Indexing and rereading size() keep the loop valid if an awakening appends to this same
    // queue; such items are awakened too.
    dynamic_array<Item>& queue = m_ItemArrays[queueIndex];
    // An earlier awakening may destroy objects further down the queue: look each one up again.
    for (size_t i = 0; i < queue.size(); ++i)
    {
        Object* object = PPtr<Object>(queue[i].objectPPtr);
        if (object != nullptr)
            object->AwakeFromLoad(mode);
    }
}

void AwakeFromLoadQueue::AwakeFromLoad(AwakeFromLoadMode mode)
{
    for (int q = 0; q < kMaxQueues; ++q)
    {
        dynamic_array<Item>& queue = m_ItemArrays[q];
        if (q == kScriptQueue && !queue.empty())
        {
            // The orders are read once; sorting compares the cached values.
            struct Keyed
            {
                int order;
                Item item;
            };
            std::vector<Keyed> keyed;
            keyed.reserve(queue.size());
            for (const Item& item : queue)
                keyed.push_back(Keyed{GetScriptExecutionOrder(item.objectPPtr), item});
            // Orders 0, -5, 0 with ids 10, 30, 12 end up as 30, 12, 10. The id decides ties
            // because std::sort does not keep equal elements in their former order.
            std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                if (a.order != b.order)
                    return a.order < b.order;
                return a.item.objectPPtr > b.item.objectPPtr;
            });
            for (size_t i = 0; i < keyed.size(); ++i)
                queue[i] = keyed[i].item;
        }
        AwakeQueue(q, mode);
    }
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(AwakeFromLoadMode mode, TypeTreeCallback* callback)
{
    for (int q = 0; q < kMaxQueues; ++q)
        PersistentManagerAwakeFromLoad(q, mode, callback);
}

// Script components are sorted by id here as well; their execution order is not consulted.
void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(int queueIndex, AwakeFromLoadMode mode, TypeTreeCallback*)
{
    dynamic_array<Item>& queue = m_ItemArrays[queueIndex];
    std::sort(queue.begin(), queue.end(), [](const Item& a, const Item& b) { return a.objectPPtr < b.objectPPtr; });
    AwakeQueue(queueIndex, mode);
}

void AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(Object& object, TypeTree*, AwakeFromLoadMode mode, bool,
                                                            TypeTreeCallback*)
{
    object.AwakeFromLoad(mode);
}

void AwakeFromLoadQueue::ClearQueue(int queueIndex)
{
    // A fresh array gives the storage back; clear() would keep the capacity.
    dynamic_array<Item>& queue = m_ItemArrays[queueIndex];
    // Passing on the queue's own label keeps later allocations under it.
    queue = dynamic_array<Item>(queue.get_memory_label());
}

void AwakeFromLoadQueue::Clear()
{
    for (int q = 0; q < kMaxQueues; ++q)
        ClearQueue(q);
}
