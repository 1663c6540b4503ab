/*
 * Implements game objects and the components attached to them: loading, repair of the component
 * list, queries, activation and the mask of supported messages. A link between the two has two
 * sides, the entry in m_Component and the component's m_GameObject, and both have to agree.
 * Queries choose an entry by the class id stored beside it. A change of activity walks the
 * transform hierarchy, recomputes the cached states, deactivates components on the way and awakens
 * the activated ones at the end.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Quarn::Component;
using Quarn::GameObject;

namespace Quarn
{
GameObjectManager* GameObjectManager::s_Instance = nullptr;

// Reads the instance without a test, so it may be called only between InitializeClass and
// CleanupClass.
GameObjectManager& GetGameObjectManager()
{
    return *GameObjectManager::s_Instance;
}
}

// ---- Component -----------------------------------------------------------------------------------

IMPLEMENT_CLASS(Component)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Component)

namespace Quarn
{
Component::Component(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

Component::~Component() {}

// A clone gets no game object link, because the transferred one would name the owner of the
// original.
template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if ((transfer.GetFlags() & kIsCloningObject) == 0)
        transfer.Transfer(m_GameObject, "m_GameObject", kHideInEditorMask | kStrongPPtrMask | kHierarchyReferenceMask);
}

// The list is tested only after a load from disk, since AddComponentInternal makes both sides of
// the link before it awakens a component.
void Component::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Resolve the owner now, so later reads are plain pointer reads.
    GameObject* gameObject = m_GameObject;
    // A link read from a file holds only when the game object lists this component too.
    if ((mode & kDidLoadFromDisk) != 0 && gameObject != nullptr && !gameObject->ListsComponent(GetInstanceID()))
    {
        // The game object's list decides who belongs to it: the component gives up its link rather
        // than being added to the list.
        ErrorStringObject(Format("%s (%s) names a game object that does not list it (%s); its game object link is removed.",
                                 GetClassName().c_str(), DescribeStoredObject(GetInstanceID()).c_str(),
                                 DescribeStoredObject(gameObject->GetInstanceID()).c_str()),
                          GetInstanceID());
        m_GameObject = nullptr;
    }
}

// A component has no name of its own. It shows that of its game object, or its class name while it
// is not attached.
char const* Component::GetName() const
{
    if (GameObject* gameObject = m_GameObject)
        return gameObject->GetName();
    return GetClassName().c_str();
}

// Renames the game object, so the components beside this one show the new name too; without an
// owner the call does nothing.
void Component::SetName(char const* name)
{
    if (GameObject* gameObject = m_GameObject)
        gameObject->SetName(name);
}

bool Component::IsActive() const
{
    GameObject* gameObject = m_GameObject;
    return gameObject != nullptr && gameObject->IsActive();
}

void Component::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = m_GameObject)
        gameObject->SendMessageAny(message, data);
}

// The link is followed without a test, so the component must be attached. QueryComponentTransform
// is the form that answers null without a game object.
Transform& Component::GetTransform() const
{
    return m_GameObject->GetComponentTransform();
}

Transform* Component::QueryComponentTransform() const
{
    GameObject* gameObject = m_GameObject;
    return gameObject != nullptr ? gameObject->QueryComponentTransform() : nullptr;
}

// Repairs the link from the component's side: if the game object does not list it, it is added
// there, which also awakens it.
void Component::CheckConsistency()
{
    Super::CheckConsistency();
    GameObject* gameObject = m_GameObject;
    if (gameObject == nullptr || gameObject->GetComponentIndex(this) != -1)
        return;
    // A second transform would be freed with the game object while its hierarchy still named it
    // (unloading detaches only the first): it stays out, and out of the hierarchy.
    if (IsDerivedFrom(ClassID_Transform) && gameObject->QueryComponentTransform() != nullptr)
    {
        ErrorStringObject(Format("CheckConsistency: GameObject does not reference component %s and has a transform of its own; the "
                                 "component leaves the hierarchy.",
                                 GetClassName().c_str()),
                          gameObject->GetInstanceID());
        m_GameObject = nullptr;
        static_cast<Transform&>(*this).LeaveLoadedHierarchy();
        return;
    }
    ErrorStringObject(Format("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName().c_str()),
                      gameObject->GetInstanceID());
    gameObject->AddComponentInternal(this);
}
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Quarn::Component)

// ---- GameObject ----------------------------------------------------------------------------------

IMPLEMENT_CLASS_HAS_INIT(GameObject)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(GameObject)

namespace Quarn
{
GameObject::SetGONameCallback* GameObject::s_SetGONameCallback = nullptr;
GameObject::DestroyedCallback* GameObject::s_GameObjectDestroyedCallback = nullptr;

// In m_IsActiveCached, 255 means that the state is not computed yet, while 0 and 1 are answers.
// The list node is tied to this object here but enters a list only in UpdateActiveGONode.
GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Layer(0), m_Tag(0), m_IsActive(false), m_IsActiveCached(255), m_IsDestroying(false),
      m_IsActivating(false), m_SupportedMessages(0), m_ActiveGONode(this)
{
}

GameObject::~GameObject() {}

// Cloning leaves out the component list, whose entries would name the components of the original.
// A remap transfer is concerned with object links only; the fields after the list hold none and
// are compiled out for it.
template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if ((transfer.GetFlags() & kIsCloningObject) == 0)
        transfer.Transfer(m_Component, "m_Component", kHideInEditorMask | kStrongPPtrMask | kHierarchyReferenceMask);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Layer, "m_Layer");
        // The name travels through a temporary string, filled from m_Name when not reading and
        // copied back under this object's memory label when reading.
        std::string name;
        if constexpr (!TransferFunction::kIsReading)
            name = m_Name.c_str();
        transfer.Transfer(name, "m_Name");
        if constexpr (TransferFunction::kIsReading)
            m_Name.assign(name.c_str(), GetMemoryLabel());
        transfer.Transfer(m_Tag, "m_Tag");
        transfer.Transfer(m_IsActive, "m_IsActive");
    }
}

void GameObject::InitializeClass()
{
    GameObjectManager::s_Instance = QUARN_NEW(GameObjectManager, kMemBaseObject);
}

// The lists link nodes that live inside game objects, so they are emptied before the manager that
// holds them is freed. The null test lets this run even if no manager was made.
void GameObject::CleanupClass()
{
    if (GameObjectManager::s_Instance != nullptr)
    {
        GameObjectManager::s_Instance->m_TaggedActiveNodes.clear();
        GameObjectManager::s_Instance->m_UntaggedActiveNodes.clear();
        QUARN_DELETE(GameObjectManager::s_Instance, kMemBaseObject);
    }
    CleanupMessageHandler();
}

void GameObject::CleanupMessageHandler()
{
    if (s_MessageHandler != nullptr)
        QUARN_DELETE(s_MessageHandler, kMemNewDelete);
    if (s_RegisteredMessageForwarders != nullptr)
        QUARN_DELETE(s_RegisteredMessageForwarders, kMemPermanent);
}

// The order matters after a load: broken entries go first and stored class ids are corrected, so
// the transforms can then be counted by those ids, and the message mask is built from the
// components that remain. A count of 0 leads to a new transform, a count of 2 to a merge unless
// the object is persistent.
void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kDidLoadFromDisk) != 0)
    {
        DropBrokenComponentLinks();
        // Components read their transform without asking, and unloading detaches only the first
        // from its hierarchy: a game object keeps exactly one.
        if (CountTransformEntries() != 1)
            EnsureUniqueTransform(false, false);
    }
    SetSupportedMessagesDirty();
    UpdateActiveGONode();
    if (s_SetGONameCallback != nullptr)
        s_SetGONameCallback(this);
}

void GameObject::Reset()
{
    Super::Reset();
    // The name, the component list and the active flag are not touched here.
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(char const* name)
{
    m_Name.assign(name, GetMemoryLabel());
    if (s_SetGONameCallback != nullptr)
        s_SetGONameCallback(this);
}

// Components carry the hide flags of their game object, so a change is passed on to each;
// AddComponentInternal does the same for one added later.
void GameObject::SetHideFlags(int flags)
{
    Super::SetHideFlags(flags);
    for (ComponentPair& entry : m_Component)
        if (Component* component = entry.second)
            component->SetHideFlags(flags);
}

// The list came from a file: every entry must be a component that can be loaded, names this game
// object as its own and is listed once, under its own class id. Callers index the list without
// testing for null, so an entry that fails goes.
void GameObject::DropBrokenComponentLinks()
{
    const int instanceID = GetInstanceID();
    for (size_t i = 0; i < m_Component.size();)
    {
        // Loading the component awakens it: the entry is resolved through a copy and looked at
        // again afterwards, in case the list changed meanwhile.
        const int componentID = m_Component[i].second.GetInstanceID();
        Component* component = PPtr<Component>(componentID);
        // The index does not advance, so whatever entry is now at i gets resolved in its turn; if
        // the list became too short, the loop ends.
        if (i >= m_Component.size() || m_Component[i].second.GetInstanceID() != componentID)
            continue;
        m_Component[i].second = component;
        if (component == nullptr)
        {
            ErrorStringObject(Format("The game object '%s' (%s) lists a %s that cannot be loaded; the entry is removed.", GetName(),
                                     DescribeStoredObject(instanceID).c_str(), Object::ClassIDToString(m_Component[i].first).c_str()),
                              instanceID);
            // Erasing moves the next entry to i, so the loop continues without advancing.
            m_Component.erase(m_Component.begin() + long(i));
            continue;
        }
        const char* fault = nullptr;
        // Owners are compared by instance id, so the other game object need not be loaded to
        // reject the entry.
        if (component->m_GameObject.GetInstanceID() != instanceID)
            fault = "that belongs to another game object";
        // Only earlier entries are compared, so the first listing stays: with component ids 10,
        // 12, 10 the third entry fails against the first.
        for (size_t j = 0; j < i && fault == nullptr; ++j)
            if (m_Component[j].second.GetInstanceID() == component->GetInstanceID())
                fault = "a second time";
        if (fault != nullptr)
        {
            ErrorStringObject(Format("The game object '%s' (%s) lists a %s %s (%s); the entry is removed.", GetName(),
                                     DescribeStoredObject(instanceID).c_str(), component->GetClassName().c_str(), fault,
                                     DescribeStoredObject(component->GetInstanceID()).c_str()),
                              instanceID);
            m_Component.erase(m_Component.begin() + long(i));
            continue;
        }
        // Queries choose entries by the stored id, so a wrong one would hide the component from
        // queries for its real class.
        if (m_Component[i].first != component->GetClassID())
        {
            ErrorStringObject(Format("The game object '%s' (%s) lists a %s under class id %d (%s); the entry's class id is corrected.",
                                     GetName(), DescribeStoredObject(instanceID).c_str(), component->GetClassName().c_str(),
                                     m_Component[i].first, DescribeStoredObject(component->GetInstanceID()).c_str()),
                              instanceID);
            m_Component[i].first = component->GetClassID();
        }
        ++i;
    }
}

// Counts by the stored class ids alone, without resolving a component, so it relies on those ids
// being right.
int GameObject::CountTransformEntries() const
{
    int count = 0;
    for (const ComponentPair& entry : m_Component)
        count += entry.first == ClassID_Transform || entry.first == ClassID_RectTransform ? 1 : 0;
    return count;
}

// Compares ids and resolves nothing, so a component can ask this while it awakens without loading
// its neighbours.
bool GameObject::ListsComponent(int instanceID) const
{
    for (const ComponentPair& entry : m_Component)
        if (entry.second.GetInstanceID() == instanceID)
            return true;
    return false;
}

// ---- Queries -------------------------------------------------------------------------------------

int GameObject::GetComponentIndex(Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (static_cast<Component*>(m_Component[i].second) == component)
            return int(i);
    return -1;
}

// The stored class ids choose the entry; callers cast the answer to the class, so the component's
// own class is tested too (a list read from a file is corrected only when its game object awakes).
namespace
{
Component* OfClass(Component* component, int classID)
{
    return component != nullptr && component->IsDerivedFrom(classID) ? component : nullptr;
}
}

// The first entry with this stored id decides: if its component is not of the class after all, the
// answer is null and later entries are not tried.
Component* GameObject::QueryComponentExactTypeImplementation(int classID) const
{
    for (const ComponentPair& entry : m_Component)
        if (entry.first == classID)
            return OfClass(entry.second, classID);
    return nullptr;
}

// Accepts derived classes as well, so a query for Transform also finds a RectTransform. As in the
// exact query, the first matching entry decides.
Component* GameObject::QueryComponentImplementation(int classID) const
{
    for (const ComponentPair& entry : m_Component)
        if (Object::IsDerivedFromClassID(entry.first, classID))
            return OfClass(entry.second, classID);
    return nullptr;
}

Transform* GameObject::QueryComponentTransform() const
{
    for (const ComponentPair& entry : m_Component)
        if (entry.first == ClassID_Transform || entry.first == ClassID_RectTransform)
            return static_cast<Transform*>(OfClass(entry.second, ClassID_Transform));
    return nullptr;
}

int GameObject::CountDerivedComponents(int classID) const
{
    int count = 0;
    for (const ComponentPair& entry : m_Component)
        if (Object::IsDerivedFromClassID(entry.first, classID))
            ++count;
    return count;
}

// Tests the entries in list order against the classes that conflict with classID; with several
// conflicts, the one listed first is returned.
Component* GameObject::FindConflictingComponentPtr(int classID) const
{
    const ComponentClassIDSet& conflicts = FindConflictingComponents(classID);
    if (conflicts.empty())
        return nullptr;
    for (const ComponentPair& entry : m_Component)
        for (int conflict : conflicts)
            if (Object::IsDerivedFromClassID(entry.first, conflict))
                return entry.second;
    return nullptr;
}

// ---- Changes to the list -----------------------------------------------------------------------

void GameObject::AddComponentInternal(Component* component)
{
    Assert(component != nullptr);
    // Entry, hide flags and owner are set before the component awakens, so that its AwakeFromLoad
    // can already reach the game object and be found in its list.
    m_Component.push_back(ComponentPair(component->GetClassID(), component));
    component->SetHideFlags(GetHideFlags());
    component->m_GameObject = this;
    // On an inactive game object the component awakens in the default mode; a later activation
    // queues it again with kActivateAwakeFromLoad.
    component->AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
    MessageData data;
    data.SetPointer(component, ClassID_Component);
    SendMessageAny(kDidAddComponent, data);
    SetSupportedMessagesDirty();
}

// Makes both sides of the link and nothing more: no hide flags, awakening, message or new mask.
// The caller has to see to these, for instance by awakening the game object, which rebuilds the
// mask.
void GameObject::AddComponentInternal(GameObject& gameObject, Component& component)
{
    gameObject.m_Component.push_back(ComponentPair(component.GetClassID(), &component));
    component.m_GameObject = &gameObject;
}

// Detaches the component without deactivating or destroying it, so its fate is up to the caller.
// The index must be valid. The pointer is read before the erase, because the entry is gone
// afterwards.
void GameObject::RemoveComponentAtIndex(int index)
{
    Component* component = m_Component[size_t(index)].second;
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
        component->m_GameObject = nullptr;
    SetSupportedMessagesDirty();
}

// A transform for a game object that has none; the same steps as adding a component without the
// requirement tests, minus the uniqueness pass this is part of.
void GameObject::AddTransformUnchecked()
{
    Object* produced = Object::Produce(ClassID_Transform, 0, kMemBaseObject, kObjectCreateLocked);
    Component* component = dynamic_pptr_cast<Component>(produced);
    if (component == nullptr)
    {
        ErrorString("Can't add component because the component 'Transform' can't be produced.");
        return;
    }
    // Reset once before it is added, because AddComponentInternal already awakens it.
    component->Reset();
    AddComponentInternal(component);
    component->Reset();
    component->SmartReset();
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// Reduces the list to one transform and moves it to index 0. For MeshFilter, Transform,
// RectTransform, the Transform is kept at index 1 until the RectTransform at 2 meets it; the
// Transform is merged into it and removed, the RectTransform slides to 1, and the final swap gives
// RectTransform, MeshFilter. If addedIsPlainTransform is set, a plain Transform found after a
// RectTransform replaces it instead of being merged into it.
void GameObject::EnsureUniqueTransform(bool addedIsPlainTransform, bool evenIfPersistent)
{
    Transform* kept = nullptr;
    int keptIndex = -1;
    bool merged = false;
    for (int i = 0; i < int(m_Component.size()); ++i)
    {
        const int storedClassID = m_Component[size_t(i)].first;
        if (storedClassID != ClassID_Transform && storedClassID != ClassID_RectTransform)
            continue;
        // A list read from a file may name another component under a transform's class id.
        Transform* current = static_cast<Transform*>(OfClass(m_Component[size_t(i)].second, ClassID_Transform));
        if (current == nullptr)
            continue;
        const int classID = current->GetClassID();
        if (kept == nullptr)
        {
            kept = current;
            keptIndex = i;
            continue;
        }
        // Reached only at a second transform, before anything has changed: a persistent game
        // object keeps its list as it is unless evenIfPersistent is set.
        if (!evenIfPersistent && IsPersistent())
            return;
        const int keptClassID = kept->GetClassID();
        // Once a Transform and a RectTransform have met, the class of the kept one is settled, so
        // any further transform counts as a duplicate whatever its class.
        if (merged || classID == keptClassID)
        {
            // A duplicate: it goes, and the kept one takes over its place and children.
            MergeTransformComponents(*current, *kept, false);
            // The entry goes before the object does, so the list does not name a destroyed
            // transform. Stepping i back makes the loop look at the entry that moved into the gap.
            RemoveComponentAtIndex(i);
            DestroySingleObject(current);
            --i;
            continue;
        }
        // The first meeting of a Transform and a RectTransform.
        if (keptClassID == ClassID_RectTransform && !addedIsPlainTransform)
        {
            // The first argument is the transform that goes, the second the one that stays.
            MergeTransformComponents(*current, *kept, true);
            RemoveComponentAtIndex(i);
            DestroySingleObject(current);
        }
        else
        {
            MergeTransformComponents(*kept, *current, true);
            // keptIndex is below i, so this removal shifts the current entry down to i - 1.
            RemoveComponentAtIndex(keptIndex);
            DestroySingleObject(kept);
            kept = current;
            keptIndex = i - 1;
        }
        --i;
        merged = true;
    }

    if (kept == nullptr)
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", GetInstanceID());
        AddTransformUnchecked();
        // The new transform was appended at the end. If none could be produced and the list is
        // empty, 0 - 1 gives -1 and there is nothing to move.
        keptIndex = int(m_Component.size()) - 1;
        if (keptIndex < 0)
            return;
    }
    if (keptIndex != 0)
        std::swap(m_Component[size_t(keptIndex)], m_Component[0]);
}

// Works in passes: entries whose object is not available go by id alone, the remaining components
// are loaded, their owner links are compared with this object, and last the transform is made
// unique.
void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    const int instanceID = GetInstanceID();

    for (size_t i = 0; i < m_Component.size();)
    {
        if (!IsObjectAvailable(m_Component[i].second.GetInstanceID()))
        {
            ErrorStringObject(Format("Component %s could not be loaded when loading game object. Cleaning up!",
                                     Object::ClassIDToString(m_Component[i].first).c_str()),
                              instanceID);
            m_Component.erase(m_Component.begin() + long(i));
            continue;
        }
        ++i;
    }

    for (ComponentPair& entry : m_Component)
        (void)static_cast<Component*>(entry.second);

    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].second;
        if (component == nullptr)
        {
            ErrorStringObject("Failed to load component (" + Object::ClassIDToString(m_Component[i].first) + ")! Removing it!",
                              instanceID);
            m_Component.erase(m_Component.begin() + long(i));
            continue;
        }
        GameObject* owner = component->m_GameObject;
        if (owner == this)
        {
            ++i;
        }
        else if (owner != nullptr)
        {
            ErrorStringObject("Failed to load component (" + component->GetClassName() + ")! Removing it!", instanceID);
            // The component keeps its link to the other game object; only the entry in this list
            // goes.
            component->SetHideFlags(kHideAndDontSave);
            m_Component.erase(m_Component.begin() + long(i));
        }
        else
        {
            // The component names no other owner, so the list wins and the missing side of the
            // link is filled in.
            component->m_GameObject = this;
            ErrorStringObject("Component (" + component->GetClassName() + ") has a broken GameObject reference. Fixing!",
                              instanceID);
            ++i;
        }
    }

    EnsureUniqueTransform(false, false);
}

// ---- Activation ----------------------------------------------------------------------------------

bool GameObject::IsActive() const
{
    if (m_IsActiveCached != 255)
        return m_IsActiveCached != 0;
    // A game object of an asset file is never active.
    m_IsActiveCached = (m_IsActive && !IsPersistent()) ? 1 : 0;
    // The object's own flag is not enough: its parent must be active too, and asking it fills the
    // parent's cache in turn. A child with m_IsActive set under an inactive parent ends with 0.
    // Without a transform or a parent, the object's own flag decides.
    if (m_IsActiveCached != 0)
    {
        if (Transform* transform = QueryComponentTransform())
        {
            if (Transform* parent = transform->GetParent())
            {
                GameObject* parentGameObject = parent->GetGameObjectPtr();
                m_IsActiveCached = (parentGameObject != nullptr && parentGameObject->IsActive()) ? 1 : 0;
            }
        }
    }
    return m_IsActiveCached != 0;
}

void GameObject::Activate()
{
    if (IsActive())
        return;
    // Under an inactive parent this only records the wish: the cache goes from 0 to 0, no
    // component is awakened, and the object becomes active when the parent does.
    m_IsActive = true;
    ActivateAwakeRecursively(kDeactivateNormal);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    if (IsActive())
    {
        // The flag is cleared before the walk, because the walk recomputes the state from it. If
        // the object was inactive already, its effective state cannot change and clearing the flag
        // is enough.
        m_IsActive = false;
        ActivateAwakeRecursively(operation);
    }
    else
        m_IsActive = false;
}

void GameObject::SetSelfActive(bool state)
{
    if (state)
        Activate();
    else
        Deactivate(kDeactivateNormal);
}

void GameObject::TransformParentHasChanged()
{
    // With no cached state there is nothing to correct; the next IsActive asks the new parent.
    if (m_IsActiveCached == 255)
        return;
    ActivateAwakeRecursively(kDeactivateNormal);
}

void GameObject::ActivateAwakeRecursively(DeactivateOperation operation)
{
    // The queue collects the components of the whole subtree and awakens them only after the walk,
    // when the cached states below this object have been recomputed. Deactivation is not queued
    // but happens during the walk.
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(operation, queue);
    queue.AwakeFromLoad(kActivateAwakeFromLoad);
}

void GameObject::ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue)
{
    // Stops a nested change of the same object, for example from a component's Deactivate during
    // the walk. The flag must be cleared on the way out, or later changes would be refused.
    if (m_IsActivating)
    {
        ErrorStringObject("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }
    m_IsActivating = true;

    // The old answer is saved and the cache emptied so that IsActive really recomputes. This comes
    // before the children are visited, because they read this object's new state through their
    // parent.
    const int oldCache = m_IsActiveCached;
    m_IsActiveCached = 255;
    const bool nowActive = IsActive();
    // An old value of 255 counts as a change, since no earlier state is known; 1 followed by
    // inactive is a change, 0 followed by inactive is not.
    const bool stateChanged = oldCache == 255 || (oldCache != 0) != nowActive;

    // Children first; the list may change under us, so its length is read on every step.
    if (Transform* transform = QueryComponentTransform())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            GameObject* child = transform->GetChild(i).GetGameObjectPtr();
            if (child != nullptr)
                child->ActivateAwakeRecursivelyInternal(operation, queue);
        }
    }

    if (stateChanged)
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].second;
            if (component == nullptr)
                continue;
            if (nowActive)
            {
                // The owner link is set again before queueing, so that the component finds its
                // game object when it awakens.
                component->m_GameObject = this;
                queue.Add(*component);
            }
            else
                component->Deactivate(operation);
        }
        // The active lists change only after the components were queued or deactivated.
        if (nowActive)
            UpdateActiveGONode();
        else
            m_ActiveGONode.RemoveFromList();
    }

    m_IsActivating = false;
}

void GameObject::UpdateActiveGONode()
{
    // Taken out first even if the object stays active, because a new tag may move it to the other
    // list: tag 0 goes to the untagged list, other tags to the tagged one. An inactive object
    // stays out of both.
    m_ActiveGONode.RemoveFromList();
    if (!IsActive() || GameObjectManager::s_Instance == nullptr)
        return;
    if (m_Tag != 0)
        GameObjectManager::s_Instance->m_TaggedActiveNodes.push_back(m_ActiveGONode);
    else
        GameObjectManager::s_Instance->m_UntaggedActiveNodes.push_back(m_ActiveGONode);
}

void GameObject::SetLayer(int layer)
{
    // The unsigned comparison also rejects negative layers: -1 becomes 4294967295, which is not
    // below 32.
    if (unsigned(layer) >= 32u)
    {
        ErrorString("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = uint32_t(layer);
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::SetTag(int tag)
{
    m_Tag = uint16_t(tag);
    // An object that is in no list needs no move; activation will choose the list by its tag.
    if (m_ActiveGONode.IsInList())
        UpdateActiveGONode();
}

int GameObject::GetSupportedMessagesRecalculate()
{
    int mask = 0;
    // The mask is the union of the components' answers: one that answers 1 and one that answers 4
    // give 5.
    for (ComponentPair& entry : m_Component)
        if (Component* component = entry.second)
            mask |= component->CalculateSupportedMessages();
    return mask;
}

// Must follow a change to the component list. During destruction the mask stays 0 and the
// components are not told; otherwise they hear of it only if the new mask differs from the old
// one.
void GameObject::SetSupportedMessagesDirty()
{
    const int oldMask = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    m_SupportedMessages = GetSupportedMessagesRecalculate();
    if (m_SupportedMessages == oldMask)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].second)
            component->SupportedMessagesDidChange(m_SupportedMessages);
}

void GameObject::WillDestroyGameObject()
{
    // Set before the components are told, so that a mask update during the teardown stops early
    // instead of notifying components that are going away.
    m_IsDestroying = true;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].second)
            component->WillDestroyComponent();
}
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Quarn::GameObject)
