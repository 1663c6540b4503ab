#pragma once

// Objects loaded, cloned or activated together are told that they are ready (AwakeFromLoad) in an
// order that respects their dependencies: eight queues chosen by class (managers, assets, rigid
// bodies, canvases, game objects and components, animators, terrain data, script components),
// awakened one after another.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/dynamic_array.h"

class TypeTree;

class AwakeFromLoadQueue
{
public:
    enum { kMaxQueues = 8, kScriptQueue = 7 };

    struct Item
    {
        // Used only to register the instance id; awakening looks the object up again.
        Object* registerObjectPtr;
        int objectPPtr;
        int classID;
    };

    explicit AwakeFromLoadQueue(MemLabelId label);

    // Room for that many items in queues 1 to 7.
    void Reserve(unsigned int size);
    // The type tree, the flag and the mode are accepted and not stored.
    void Add(Object& object, TypeTree* oldType = nullptr, bool safeLoaded = false,
             AwakeFromLoadMode awakeOverride = kDefaultAwakeFromLoad);
    static int DetermineQueueIndex(int classID);

    // Enters every queued object in the instance-id table under the object-creation lock.
    void RegisterObjectInstanceIDs();

    // Activation and cloning: queue by queue in insertion order; script components sorted by
    // execution order (the greater instance id first among equals).
    void AwakeFromLoad(AwakeFromLoadMode mode);

    typedef void TypeTreeCallback(Object& object, const TypeTree& oldType);
    // After loading from files: every queue sorted by instance id. The callback is never called.
    void PersistentManagerAwakeFromLoad(AwakeFromLoadMode mode, TypeTreeCallback* callback);
    void PersistentManagerAwakeFromLoad(int queueIndex, AwakeFromLoadMode mode, TypeTreeCallback* callback);
    static void PersistentManagerAwakeSingleObject(Object& object, TypeTree* oldType, AwakeFromLoadMode mode,
                                                   bool safeLoaded, TypeTreeCallback* callback);

    void ClearQueue(int queueIndex);
    void Clear();
    bool IsInQueue(Object& object) const;
    const dynamic_array<Item>& GetQueue(int index) const { return m_ItemArrays[index]; }

    // 0 for a missing object or one that is no script component; else its script's order.
    static int GetScriptExecutionOrder(int instanceID);

private:
    void AwakeQueue(int queueIndex, AwakeFromLoadMode mode);

    dynamic_array<Item> m_ItemArrays[kMaxQueues];
};

// The execution order of the script a script component runs, 0 without a script. Implemented with
// the script component class (scripting runtime bridge).
int GetMonoBehaviourScriptExecutionOrder(Object& behaviour);
