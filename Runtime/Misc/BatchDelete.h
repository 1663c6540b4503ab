#pragma once

// Destroying objects: the removal check for components, immediate destruction with every refusal
// and its message, destroying a game object hierarchy through one batch, and deleting a list of
// objects as one batch under the object-creation lock. Main thread only.

#include <string>

class Object;
namespace Quarn
{
class Component;
class GameObject;
}

// A fixed-capacity list of objects deleted together; entries may be null.
struct BatchDelete
{
    unsigned reservedObjectCount;
    unsigned objectCount;
    Object** objects;
};

// Start-up and shut-down hooks: batches keep no process-wide state.
void InitializeBatchDelete();
void CleanupBatchDelete();

BatchDelete CreateBatchDelete(unsigned capacity);
// Enters the object; a full batch takes no more (the object is deleted at once instead).
void AddToBatchDelete(Object* object, BatchDelete& batch);
// Deletes every entry in order under the object-creation lock, then frees the list.
void CommitBatchDelete(BatchDelete& batch);
// Deletes the objects the instance-id table holds for the ids (missing ids are skipped; nothing
// is loaded).
void BatchDeleteObjectInternal(const int* instanceIDs, int count);

// Whether the component may be removed from its game object: not its Transform, and not while
// another component requires exactly its class (unless a second one of its kind remains).
bool CanReplaceComponent(Quarn::Component& component, int ignoredClassID, std::string* error);

// Immediate destruction. Refusals are logged as errors and change nothing.
void DestroyObjectHighLevel(Object* object, bool skipDependencyCheck = false);

// Deactivates, announces, detaches and deletes the game object and everything below it.
void DestroyGameObjectHierarchy(Quarn::GameObject& root);
// Parents first: announces destruction and counts the objects that will go.
void PreDestroyRecursive(Quarn::GameObject& gameObject, unsigned* count);
// Children first: enters the components and then the game object itself. Returns false when the
// game object was found activating: it then survives, detached, with its subtree.
bool DestroyGameObjectRecursive(Quarn::GameObject& gameObject, BatchDelete& batch);
void AddToBatchDeleteAndMakeUnpersistent(Object& object, BatchDelete& batch);
