#pragma once

// Game objects and components. A GameObject is a named, layered, tagged container of an ordered
// list of components; every scene class derives from Component and belongs to exactly one game
// object. The list keeps each component's class id beside the reference, so class queries and the
// message bit test never touch (or load) the components.

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Utilities/LinkedList.h"

class Transform;
class AwakeFromLoadQueue;

namespace Quarn
{
class GameObject;

enum DeactivateOperation
{
    kDeactivateNormal = 0,
    kDeactivateComponentDestroyed = 2,
    kDeactivateHierarchyDestroyed = 3
};

// Bits of the per-game-object mask of notifications some component wants.
enum SupportedMessages
{
    kSupportsCollisionStay = 0x1,
    kSupportsCollisionEnterExit = 0x2,
    kSupportsTransformChanged = 0x8,
    kSupportsWillRenderObject = 0x10,
    kSupportsVelocityChange = 0x20,
    kSupportsAnimatorMove = 0x40,
    kSupportsAnimatorIK = 0x80,
    kSupportsCollision2D = 0x100
};

class Component : public EditorExtension
{
    REGISTER_DERIVED_CLASS(Component, EditorExtension)

    Component(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // The game object's name; the class name without a game object.
    char const* GetName() const override;
    // Renames the game object.
    void SetName(char const* name) override;
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<false>&) override;
    void VirtualRedirectTransfer(RemapPPtrTransfer&) override;
    void VirtualRedirectTransfer(ProxyTransfer&) override;

    // Operations added by components, in slot order.
    virtual int CalculateSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(int /*mask*/) {}
    virtual void WillDestroyComponent() {}
    virtual void Deactivate(DeactivateOperation /*operation*/) {}

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    int GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }
    // Active in the hierarchy (false without a game object).
    bool IsActive() const;

    // Forwards to the game object (nothing without one).
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);

    // Quick access to components of the same game object.
    Transform& GetTransform() const;
    Transform* QueryComponentTransform() const;

protected:
    ~Component() override;

private:
    friend class GameObject;
    ImmediatePtr<GameObject> m_GameObject;
};

class GameObject : public EditorExtension
{
    REGISTER_DERIVED_CLASS(GameObject, EditorExtension)

    typedef std::pair<int, ImmediatePtr<Component> > ComponentPair;
    typedef std::vector<ComponentPair, stl_allocator<ComponentPair, kMemBaseObjectId, 16> > Container;

    GameObject(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    char const* GetName() const override { return m_Name.c_str(); }
    void SetName(char const* name) override;
    void SetHideFlags(int flags) override;
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<false>&) override;
    void VirtualRedirectTransfer(RemapPPtrTransfer&) override;
    void VirtualRedirectTransfer(ProxyTransfer&) override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass();
    // Frees the message handler and the registration table (part of CleanupClass).
    static void CleanupMessageHandler();

    // ---- Component list -------------------------------------------------------------------------

    int GetComponentCount() const { return int(m_Component.size()); }
    Component* GetComponentPtrAtIndex(int index) const { return m_Component[size_t(index)].second; }
    Component& GetComponentAtIndex(int index) const { return *m_Component[size_t(index)].second; }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[size_t(index)].first; }
    // -1 when the component is not in the list.
    int GetComponentIndex(Component* component) const;
    // Whether an entry refers to the instance id (nothing is loaded to answer).
    bool ListsComponent(int instanceID) const;
    const Container& GetComponentContainerInternal() const { return m_Component; }
    Container& GetComponentContainerInternal() { return m_Component; }

    Component* QueryComponentExactTypeImplementation(int classID) const;
    Component* QueryComponentImplementation(int classID) const;
    // The Transform or RectTransform (exact class ids); entry 0 after EnsureUniqueTransform.
    Transform* QueryComponentTransform() const;
    Transform& GetComponentTransform() const { return *QueryComponentTransform(); }
    int CountDerivedComponents(int classID) const;
    Component* FindConflictingComponentPtr(int classID) const;
    template<class T> T* QueryComponent() const { return static_cast<T*>(QueryComponentImplementation(T::GetClassIDStatic())); }

    // Full attachment: entry, hide flags, owner, first awakening, "OnDidAddComponent", message mask.
    void AddComponentInternal(Component* component);
    // Bare attachment: only the entry and the owner.
    static void AddComponentInternal(GameObject& gameObject, Component& component);
    // Erases the entry and clears the owner; the component lives on.
    void RemoveComponentAtIndex(int index);
    // Makes the Transform or RectTransform unique and moves it to entry 0.
    void EnsureUniqueTransform(bool addedIsPlainTransform, bool evenIfPersistent);

    // ---- State ----------------------------------------------------------------------------------

    // Active in the hierarchy (cached).
    bool IsActive() const;
    bool IsSelfActive() const { return m_IsActive; }
    void SetSelfActive(bool state);
    void Activate();
    void Deactivate(DeactivateOperation operation);
    bool IsActivating() const { return m_IsActivating; }
    bool IsDestroying() const { return m_IsDestroying; }
    // The transform's parent changed: re-run activation unless the state was never computed.
    void TransformParentHasChanged();
    // The raw activation cache: 0, 1, or 255 when not computed.
    int GetActiveCacheInternal() const { return m_IsActiveCached; }

    int GetLayer() const { return int(m_Layer); }
    void SetLayer(int layer);
    int GetTag() const { return m_Tag; }
    // Stores the tag and moves the game object to the matching active list.
    void SetTag(int tag);
    void SetIsStaticDeprecated(bool) {}

    int GetSupportedMessages() const { return m_SupportedMessages; }
    // Recomputes the mask at once and tells the components when it changed.
    void SetSupportedMessagesDirty();
    int GetSupportedMessagesRecalculate();
    void UpdateActiveGONode();
    void WillDestroyGameObject();

    ListNode<GameObject>& GetActiveGONode() { return m_ActiveGONode; }

    // ---- Messages -------------------------------------------------------------------------------

    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);

    static void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageCallback* callback,
                                       int expectedArgumentKind);
    static void RegisterAllMessagesHandler(int classID, MessageCallback* callback, CanHandleMessageCallback* canHandle);
    static void InitializeMessageIdentifiers();
    static void InitializeMessageHandlers();
    static MessageHandler& GetMessageHandler() { return *s_MessageHandler; }
    static MessageHandler* GetMessageHandlerPtr() { return s_MessageHandler; }

    // Optional hooks; nothing in the engine installs them.
    typedef void SetGONameCallback(GameObject* gameObject);
    typedef void DestroyedCallback(GameObject* gameObject);
    static SetGONameCallback* s_SetGONameCallback;
    static DestroyedCallback* s_GameObjectDestroyedCallback;
    void InvokeDestroyedCallback()
    {
        if (s_GameObjectDestroyedCallback != nullptr)
            s_GameObjectDestroyedCallback(this);
    }

protected:
    ~GameObject() override;

private:
    friend class ::Transform;
    void ActivateAwakeRecursively(DeactivateOperation operation);
    void ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue);
    void AddTransformUnchecked();
    void DropBrokenComponentLinks();
    static Component* ListedComponent(const ComponentPair& entry);
    // Entries listed under the Transform or RectTransform class id.
    int CountTransformEntries() const;

    static MessageHandler* s_MessageHandler;
    static MessageForwarders* s_RegisteredMessageForwarders;

public:
    // The registration table, made on first use.
    static MessageForwarders* s_RegisteredMessageForwardersForRegistration();

private:

    Container m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    mutable uint8_t m_IsActiveCached;
    bool m_IsDestroying;
    bool m_IsActivating;
    int m_SupportedMessages;
    ConstantString m_Name;
    ListNode<GameObject> m_ActiveGONode;
};

// The active game objects, in two lists: tagged and untagged. Each list is ordered by the time a
// game object last entered it.
class GameObjectManager
{
public:
    typedef List<GameObject> GameObjectList;

    GameObjectList m_TaggedActiveNodes;
    GameObjectList m_UntaggedActiveNodes;

    static GameObjectManager* s_Instance;
};

GameObjectManager& GetGameObjectManager();

// Calls the target's handler for the message when its class handles it.
void SendMessageDirect(Object& target, const MessageIdentifier& message, MessageData& data);

// Moves `from`'s place in the hierarchy and its children onto `to` (a transform being replaced).
void MergeTransformComponents(Transform& from, Transform& to, bool copyLocalValues);
}

void RegisterClass_GameObject();
void RegisterClass_Component();

// Adapters from member functions to message callbacks.
template<class T, void (T::*Method)()>
void MessageCallbackNoArgument(Object* receiver, int, MessageData&)
{
    (static_cast<T*>(receiver)->*Method)();
}
template<class T, void (T::*Method)(MessageData&)>
void MessageCallbackWithData(Object* receiver, int, MessageData& data)
{
    (static_cast<T*>(receiver)->*Method)(data);
}
