/*
 * Destroys objects immediately, one at a time or in batches. DestroyObjectHighLevel picks the path
 * by type and refuses destruction in states where it is not permitted. For a game object the
 * hierarchy is deactivated, then walked once to notify and count, then walked again to fill a
 * batch sized by that count, and finally deleted in one commit. Both walks leave out objects that
 * are being activated, and the second detaches them so that they survive. Callbacks can run
 * arbitrary code along the way, so component destruction checks by instance id that its object is
 * still there.
 */
#include "Runtime/Misc/BatchDelete.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Quarn::Component;
using Quarn::GameObject;

namespace
{
const char kDestroyingMultipleTimes[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kCannotDestroyActivatingGameObject[] = "Cannot destroy GameObject while it is being activated or deactivated.";

// Takes an id and not a pointer, because after a callback the pointer may refer to freed memory.
bool StillExists(int instanceID)
{
    return Object::IDToPointerNoThreadCheck(instanceID) != nullptr;
}

bool IsActivatingGameObject(const Transform* transform)
{
    const GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && gameObject->IsActivating();
}

// All refusals come before the first change, so a rejected component stays attached and active.
// After that the order is deactivate, notify, remove from the game object, delete.
void DestroyComponentHighLevel(Component& component, bool skipDependencyCheck)
{
    // Stops a script from being destroyed again out of its own OnDisable or OnDestroy.
    if (component.IsDerivedFrom(ClassID_MonoBehaviour) && static_cast<MonoBehaviour&>(component).IsDestroying())
    {
        ErrorString(kDestroyingMultipleTimes);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    // Without a game object there is no active state, dependency or component list to deal with,
    // so notifying and deleting is enough.
    if (gameObject == nullptr)
    {
        component.WillDestroyComponent();
        DestroySingleObject(&component);
        return;
    }
    // Read while the component is certainly alive; the existence checks after the callbacks depend
    // on it.
    const int instanceID = component.GetInstanceID();
    if (GetDisableImmediateDestruction())
    {
        ErrorStringObject("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                          instanceID);
        return;
    }
    if (gameObject->IsDestroying())
    {
        ErrorString(kDestroyingMultipleTimes);
        return;
    }
    if (gameObject->IsActivating())
    {
        ErrorStringObject("Cannot destroy Component while GameObject is being activated or deactivated.",
                          gameObject->GetInstanceID());
        return;
    }
    if (!skipDependencyCheck)
    {
        std::string error;
        if (!CanReplaceComponent(component, 0, &error))
        {
            ErrorStringObject(error, instanceID);
            return;
        }
    }
    // CanReplaceComponent tests for the exact Transform class id, which a RectTransform does not
    // have. This test also applies when the dependency check is skipped.
    if (component.GetClassID() == ClassID_RectTransform)
    {
        ErrorStringObject(Format("Can't destroy RectTransform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the RectTransform component is not allowed.",
                                 gameObject->GetName()),
                          instanceID);
        return;
    }

    // The component's own callbacks may destroy it (or its game object).
    if (gameObject->IsActive())
    {
        component.Deactivate(Quarn::kDeactivateComponentDestroyed);
        if (!StillExists(instanceID))
            return;
    }
    component.WillDestroyComponent();
    if (!StillExists(instanceID))
        return;

    // The owner and index are looked up afresh because the callbacks may have changed the
    // component list. The component leaves the list before it is deleted, so the game object keeps
    // no pointer to it. A failed lookup is logged, but the deletion goes ahead.
    GameObject* owner = component.GetGameObjectPtr();
    const int index = owner != nullptr ? owner->GetComponentIndex(&component) : -1;
    if (index == -1)
        ErrorString("Component Removing internal failure");
    else
        owner->RemoveComponentAtIndex(index);
    DestroySingleObject(&component);
}

void DestroyGameObjectHighLevel(GameObject& gameObject)
{
    if (GetDisableImmediateDestruction())
    {
        ErrorStringObject("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                          gameObject.GetInstanceID());
        return;
    }
    if (gameObject.IsDestroying())
    {
        ErrorString(kDestroyingMultipleTimes);
        return;
    }
    const Transform* transform = gameObject.QueryComponentTransform();
    // An activating parent blocks the destruction too, since this object would be taken out of the
    // parent's child list in the middle of that process.
    if (gameObject.IsActivating() || (transform != nullptr && IsActivatingGameObject(transform->GetParent())))
    {
        ErrorStringObject(kCannotDestroyActivatingGameObject, gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}

// Deletes one object with the same two steps as CommitBatchDelete, under its own lock.
void DeleteObjectLocked(Object* object)
{
    LockObjectCreation();
    delete_object_internal_step1(object);
    delete_object_internal_step2(object);
    UnlockObjectCreation();
}
}

// ---- Batches -----------------------------------------------------------------------------------------

BatchDelete CreateBatchDelete(unsigned capacity)
{
    BatchDelete batch;
    batch.reservedObjectCount = capacity;
    batch.objectCount = 0;
    // A capacity of 0 allocates nothing; the first add then finds the batch full and never touches
    // the null list.
    batch.objects = capacity != 0
        ? static_cast<Object**>(QUARN_MALLOC(kMemGarbageCollector, sizeof(Object*) * capacity))
        : nullptr;
    return batch;
}

void AddToBatchDelete(Object* object, BatchDelete& batch)
{
    // With a capacity of 2, the first two objects fill slots 0 and 1 and wait for the commit; a
    // third is deleted right here. Null objects take up a slot as well.
    if (batch.objectCount < batch.reservedObjectCount)
    {
        batch.objects[batch.objectCount++] = object;
        return;
    }
    // The capacity comes from a count taken before the batch was filled; an object beyond it would
    // write past the list.
    AssertMsg(false, "Batch delete is full (%u objects): deleting '%s' at once", batch.reservedObjectCount,
              object != nullptr ? object->GetClassName().c_str() : "null");
    if (object != nullptr)
        DeleteObjectLocked(object);
}

void CommitBatchDelete(BatchDelete& batch)
{
    // One lock covers the whole batch, so it is not taken and released for each object. Objects
    // are deleted in the order they were added.
    LockObjectCreation();
    for (unsigned i = 0; i < batch.objectCount; ++i)
    {
        // Null entries come from ids that no longer had an object when the batch was filled.
        if (Object* object = batch.objects[i])
        {
            delete_object_internal_step1(object);
            delete_object_internal_step2(object);
        }
    }
    UnlockObjectCreation();
    QUARN_FREE(kMemGarbageCollector, batch.objects);
    // The batch is left empty with no capacity, so it holds no pointer to the freed list and a
    // second commit has no objects to delete.
    batch.objects = nullptr;
    batch.objectCount = 0;
    batch.reservedObjectCount = 0;
}

void BatchDeleteObjectInternal(const int* instanceIDs, int count)
{
    // Also keeps a negative count from turning into a huge unsigned capacity.
    if (count <= 0)
        return;
    BatchDelete batch = CreateBatchDelete(unsigned(count));
    for (int i = 0; i < count; ++i)
        AddToBatchDelete(Object::IDToPointerNoThreadCheck(instanceIDs[i]), batch);
    CommitBatchDelete(batch);
}

void AddToBatchDeleteAndMakeUnpersistent(Object& object, BatchDelete& batch)
{
    // The link to the file is cut first, because adding to a full batch deletes the object at once
    // and its id could no longer be read.
    if (object.IsPersistent())
        GetPersistentManager().MakeObjectUnpersistent(object.GetInstanceID(), kDestroyFromFile);
    AddToBatchDelete(&object, batch);
}

// ---- Removal check -----------------------------------------------------------------------------------

bool CanReplaceComponent(Component& component, int, std::string* error)
{
    // A component that is not in its game object's list cannot be replaced.
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) == -1)
        return false;

    if (component.GetClassID() == ClassID_Transform)
    {
        if (error != nullptr)
            *error = Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                            gameObject->GetName());
        return false;
    }

    const int removedClassID = component.GetClassID();
    // Scripts are told apart by their script class and other components by class id.
    ScriptingClass* removedScriptClass = component.IsDerivedFrom(ClassID_MonoBehaviour)
        ? static_cast<MonoBehaviour&>(component).GetClass()
        : nullptr;
    const bool isScript = component.IsDerivedFrom(ClassID_MonoBehaviour);

    std::string dependants;
    // Counts the components of the removed kind, including the one to be removed.
    int sameKind = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int classID = gameObject->GetComponentClassIDAtIndex(i);
        const ComponentClassIDSet& required = FindRequiredComponentsForComponent(classID);
        // The binary search needs the required class ids to be sorted in ascending order.
        if (std::binary_search(required.begin(), required.end(), removedClassID))
        {
            if (!dependants.empty())
                dependants += ", ";
            dependants += Object::ClassIDToString(classID);
        }
        Component* other = gameObject->GetComponentPtrAtIndex(i);
        if (isScript)
        {
            // A script without a class matches nothing, so its count stays 0 and any dependant
            // blocks the removal.
            if (removedScriptClass != nullptr && other != nullptr && other->IsDerivedFrom(ClassID_MonoBehaviour) &&
                static_cast<MonoBehaviour*>(other)->GetClass() == removedScriptClass)
                ++sameKind;
        }
        else if (classID == removedClassID)
            ++sameKind;
    }

    // A count of 2 means another of the same kind remains to satisfy the dependants. If B requires
    // A and the object has two As, one can go; removing the last A is refused with B named in the
    // message.
    if (!dependants.empty() && sameKind < 2)
    {
        if (error != nullptr)
            *error = Format("Can't remove %s because %s depends on it", GetComponentOrScriptName(component).c_str(),
                            dependants.c_str());
        return false;
    }
    // Success clears the text, so a reused string does not keep an earlier message.
    if (error != nullptr)
        error->clear();
    return true;
}

// ---- Destruction -------------------------------------------------------------------------------------

void DestroyObjectHighLevel(Object* object, bool skipDependencyCheck)
{
    if (object == nullptr)
        return;
    // Components and game objects take the guarded paths above, asset bundles are refused, and
    // everything else is deleted directly without those checks.
    if (object->IsDerivedFrom(ClassID_Component))
        DestroyComponentHighLevel(static_cast<Component&>(*object), skipDependencyCheck);
    else if (object->IsDerivedFrom(ClassID_GameObject))
        DestroyGameObjectHighLevel(static_cast<GameObject&>(*object));
    else if (object->GetClassID() == ClassID_AssetBundle)
        ErrorStringObject("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset bundle.",
                          object->GetInstanceID());
    else
        DestroySingleObject(object);
}

void DestroyGameObjectHierarchy(GameObject& root)
{
    // The whole hierarchy is deactivated and its components told before anything is announced.
    root.Deactivate(Quarn::kDeactivateHierarchyDestroyed);
    // The count becomes the batch capacity, so it has to be complete before the batch is created.
    unsigned count = 0;
    PreDestroyRecursive(root, &count);
    if (Transform* transform = root.QueryComponentTransform())
    {
        // Only the root is unlinked from its parent, which outlives it; objects further down go
        // together with their parents.
        transform->RemoveFromParent(true);
        transform->SetParentInternal(nullptr);
    }
    BatchDelete batch = CreateBatchDelete(count);
    DestroyGameObjectRecursive(root, batch);
    CommitBatchDelete(batch);
}

void PreDestroyRecursive(GameObject& gameObject, unsigned* count)
{
    // An activating object adds nothing to the count and its children are not visited.
    // DestroyGameObjectRecursive leaves out the same subtree, which keeps the capacity in step
    // with what is added.
    if (gameObject.IsActivating())
    {
        ErrorStringObject(kCannotDestroyActivatingGameObject, gameObject.GetInstanceID());
        return;
    }
    gameObject.InvokeDestroyedCallback();
    // Components are counted after both notifications, so changes these make to the object's
    // components are included. The extra 1 is the game object itself: three components add 4.
    gameObject.WillDestroyGameObject();
    *count += unsigned(gameObject.GetComponentCount()) + 1;
    Transform* transform = gameObject.QueryComponentTransform();
    if (transform == nullptr)
        return;
    // The child count is read again on each pass, as notifications to a child may change the list.
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            PreDestroyRecursive(*child, count);
}

// Returns false when the object survives because it is being activated, and true when it has been
// queued together with its components.
bool DestroyGameObjectRecursive(GameObject& gameObject, BatchDelete& batch)
{
    Transform* transform = gameObject.QueryComponentTransform();
    if (gameObject.IsActivating())
    {
        // The survivor is cut loose so that it does not keep a parent that is about to be deleted.
        if (transform != nullptr && transform->GetParent() != nullptr)
        {
            transform->RemoveFromParent(true);
            transform->SetParentInternal(nullptr);
        }
        ErrorStringObject(kCannotDestroyActivatingGameObject, gameObject.GetInstanceID());
        return false;
    }
    if (transform != nullptr)
    {
        // A child that survives leaves the list, so the next one moves into its place.
        for (int i = 0; i < transform->GetChildrenCount();)
        {
            // A queued child stays in the list, so the index moves on. With children A, B, C and B
            // activating: A moves the index to 1, B leaves and C takes slot 1, then C moves the
            // index to 2, which is now the end.
            GameObject* child = transform->GetChild(i).GetGameObjectPtr();
            if (child == nullptr || DestroyGameObjectRecursive(*child, batch))
                ++i;
        }
    }
    // Children were queued by the loop above, so the batch deletes them first, then this object's
    // components, and the game object last.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Component* component = gameObject.GetComponentPtrAtIndex(i))
            AddToBatchDeleteAndMakeUnpersistent(*component, batch);
    AddToBatchDeleteAndMakeUnpersistent(gameObject, batch);
    return true;
}

void InitializeBatchDelete()
{
}

void CleanupBatchDelete()
{
}
