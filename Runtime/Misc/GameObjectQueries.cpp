// The finding, collecting and messaging half of the game object utilities.

#include <algorithm>
#include <vector>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/Word.h"

using Quarn::Component;
using Quarn::GameObject;

namespace
{
// The tag number of "MainCamera".
const unsigned kMainCameraTag = 5;

// Compares the class ids stored beside the components, so a pointer is fetched only for a match. A
// component of a derived class counts too.
void AppendDerivedComponents(const GameObject& gameObject, int classID, dynamic_array<Component*>& out)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), classID))
            out.push_back(gameObject.GetComponentPtrAtIndex(i));
}
}

// Appends to the output without clearing it. The results are plain pointers from the list of
// active tagged objects, so use them before anything can destroy those objects.
void FindGameObjectsWithTag(unsigned tag, std::vector<GameObject*>& out)
{
    const Quarn::GameObjectManager::GameObjectList& tagged = Quarn::GetGameObjectManager().m_TaggedActiveNodes;
    for (const ListNode<GameObject>* node = tagged.begin(); node != tagged.end(); node = node->GetNext())
        if (unsigned(node->GetData()->GetTag()) == tag)
            out.push_back(node->GetData());
}

// The first tagged object with an enabled camera wins, in the order of the tagged list. An object
// whose camera is disabled or absent is passed over, and null means that none qualified.
Behaviour* FindMainCamera()
{
    std::vector<GameObject*> tagged;
    FindGameObjectsWithTag(kMainCameraTag, tagged);
    for (GameObject* gameObject : tagged)
    {
        Behaviour* camera = static_cast<Behaviour*>(gameObject->QueryComponentExactTypeImplementation(ClassID_Camera));
        if (camera != nullptr && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

// The script matters only when the class is MonoBehaviour; for other classes the engine lookup
// decides alone. A missing script, or one without a class, finds nothing.
Component* GetComponentWithScript(GameObject& gameObject, int classID, MonoScript* script)
{
    if (classID != ClassID_MonoBehaviour)
        return gameObject.QueryComponentImplementation(classID);
    ScriptingClass* scriptClass = script != nullptr ? script->GetClass() : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), ClassID_MonoBehaviour))
            continue;
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        // The match goes by the class of the cached script object, so a behaviour that has none
        // yet is skipped even if its script would fit.
        ScriptingObject* wrapper = component != nullptr ? component->GetCachedScriptingObject() : nullptr;
        if (wrapper == nullptr)
            continue;
        ScriptingClass* wrapperClass = scripting_object_get_class(wrapper, GetScriptingTypeRegistry());
        if (wrapperClass != nullptr && scripting_class_is_subclass_of(wrapperClass, scriptClass))
            return component;
    }
    return nullptr;
}

// Appends depth first: the object's own matches, then those of its children in sibling order. The
// output is not cleared, and the recursion goes as deep as the hierarchy.
void GetComponentsInChildren(const GameObject& gameObject, bool includeInactive, int classID, dynamic_array<Component*>& out)
{
    if (includeInactive || gameObject.IsActive())
        AppendDerivedComponents(gameObject, classID, out);
    // Children of an inactive game object are inactive themselves, but the walk still descends:
    // with includeInactive they are collected.
    Transform* transform = gameObject.QueryComponentTransform();
    // Children hang on the transform, so an object without one ends its branch here, after its own
    // components were taken.
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            GetComponentsInChildren(*child, includeInactive, classID, out);
}

template<>
void GetComponentsInChildrenImpl<true>(GameObject& gameObject, int classID, dynamic_array<Component*>& out)
{
    // Only the exact class id counts here, so components of derived classes are left out, unlike
    // in GetComponentsInChildren. Activity is not looked at.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (gameObject.GetComponentClassIDAtIndex(i) == classID)
            out.push_back(gameObject.GetComponentPtrAtIndex(i));
    Transform* transform = gameObject.QueryComponentTransform();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            GetComponentsInChildrenImpl<true>(*child, classID, out);
}

// The search starts at the object itself and then climbs, so its own component wins over an
// ancestor's. Without a transform there is no chain to climb and the result is null, even if the
// object carries the class.
Component* FindAncestorComponentExactTypeImpl(GameObject& gameObject, int classID)
{
    for (Transform* transform = gameObject.QueryComponentTransform(); transform != nullptr; transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        // Continuing still takes the loop's step to the parent, so a transform without a game
        // object does not end the search.
        if (owner == nullptr)
            continue;
        if (Component* component = owner->QueryComponentExactTypeImplementation(classID))
            return component;
    }
    return nullptr;
}

// Delivers to the objects that were active at the start, in ascending id order, whatever order the
// object search gave. An object activated by a receiver during the loop is not added, and all
// receivers get the same data object.
void SendMessageToEveryone(const MessageIdentifier& message, MessageData& data)
{
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(ClassID_GameObject, &gameObjects, false);
    // Ascending ids; the table holds each id once.
    std::vector<int> active;
    active.reserve(gameObjects.size());
    for (Object* object : gameObjects)
        if (static_cast<GameObject*>(object)->IsActive())
            active.push_back(object->GetInstanceID());
    std::sort(active.begin(), active.end());

    // Receivers may destroy or deactivate others: look each one up again at its turn.
    for (int instanceID : active)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointerNoThreadCheck(instanceID));
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessageAny(message, data);
    }
}

// A material named Wood gives "Wood (QuarnEngine.Material)"; a script component shows its full
// script class name without that prefix.
std::string QuarnObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    std::string type;
    if (object->IsDerivedFrom(ClassID_MonoBehaviour))
        type = static_cast<MonoBehaviour*>(object)->GetScriptFullClassName();
    else
        type = "QuarnEngine." + object->GetClassName();
    return Format("%s (%s)", object->GetName(), type.c_str());
}

// A script class Mover gives "Mover (Script)", while a light gives plain "Light".
std::string GetComponentOrScriptName(Component& component)
{
    if (component.IsDerivedFrom(ClassID_MonoBehaviour))
        return static_cast<MonoBehaviour&>(component).GetScriptClassName() + " (Script)";
    return component.GetClassName();
}

void DetachChildren(Transform& transform)
{
    // Re-parenting may be refused (a child being destroyed, the parent being activated); a refused
    // child would stay first forever, so the children are taken from a fixed list of ids instead of
    // "while there is a first child".
    const Transform::TransformComList& children = transform.GetChildrenInternal();
    // Ids are copied rather than pointers, since re-parenting changes the child list and may run
    // into children that no longer exist.
    dynamic_array<int> ids(kMemTempAlloc);
    ids.reserve(children.size());
    for (size_t i = 0; i < children.size(); ++i)
        ids.push_back(children[i].GetInstanceID());

    for (int instanceID : ids)
    {
        Transform* child = dynamic_pptr_cast<Transform>(Object::IDToPointerNoThreadCheck(instanceID));
        // A child that vanished, or was moved to another parent while earlier ones were detached,
        // is left as it is.
        if (child != nullptr && child->GetParent() == &transform)
            child->SetParent(nullptr, Transform::kSetParentWorldPositionStays);
    }
}
