/*
 * Creates game objects around a requested component type, reuses a component already in the scene,
 * and copies or strips objects by component type. The shorter overloads fill in a name or a null
 * parent and pass on to the three-argument versions, which do the work.
 * BuildComponentIfDoesntExist searches first and falls back to BuildComponent, while
 * CopyComponents clones an object and leaves the filtering to DestroyComponents.
 */
#include "Scripts/VX/Utilities/vxComponentBuilderUtility.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Vector3.h"

using QuarnEngine::Component;
using QuarnEngine::GameObject;
using System::String;
using System::Type;

namespace vx
{
// The type is dereferenced for its name, so it must not be null. The null parent leaves the new
// object at the root.
Ref<Component> vxComponentBuilderUtility::BuildComponent(Ref<Type> a_rComponentType)
{
    return BuildComponent(a_rComponentType, a_rComponentType->get_Name(), nullptr);
}

Ref<Component> vxComponentBuilderUtility::BuildComponent(Ref<Type> a_rComponentType, Ref<String> a_rGameObjectName)
{
    return BuildComponent(a_rComponentType, a_rGameObjectName, nullptr);
}

Ref<Component> vxComponentBuilderUtility::BuildComponent(Ref<Type> a_rComponentType, Ref<Component> a_rParent)
{
    return BuildComponent(a_rComponentType, a_rComponentType->get_Name(), a_rParent);
}

Ref<Component> vxComponentBuilderUtility::BuildComponent(Ref<Type> a_rComponentType, Ref<String> a_rGameObjectName,
                                                         Ref<Component> a_rParent)
{
    Ref<GameObject> gameObject = Oxbind::New<GameObject>(a_rGameObjectName);
    // A null or destroyed parent is accepted and leaves the object unparented.
    if (QuarnEngine::Object::op_Implicit(a_rParent))
    {
        Ref<QuarnEngine::Transform> transform = gameObject->get_transform();
        // Parenting comes before the pose because the local values are relative to the parent. Set
        // in this order, they put the object exactly on the parent.
        transform->set_parent(a_rParent->get_transform());
        transform->set_localPosition(QuarnEngine::Vector3::get_zero());
        transform->set_localRotation(QuarnEngine::Quaternion::get_identity());
        transform->set_localScale(QuarnEngine::Vector3::get_one());
    }
    // Asking for the transform gives the one the object already has.
    Ref<Component> component = gameObject->GetComponent(a_rComponentType);
    // A type the new object does not carry yet is added here, which is the usual case.
    if (QuarnEngine::Object::op_Equality(component, nullptr))
        component = gameObject->AddComponent(a_rComponentType);
    return component;
}

Ref<Component> vxComponentBuilderUtility::BuildComponentIfDoesntExist(Ref<Type> a_rComponentType)
{
    return BuildComponentIfDoesntExist(a_rComponentType, a_rComponentType->get_Name(), nullptr);
}

Ref<Component> vxComponentBuilderUtility::BuildComponentIfDoesntExist(Ref<Type> a_rComponentType, Ref<String> a_rGameObjectName)
{
    return BuildComponentIfDoesntExist(a_rComponentType, a_rGameObjectName, nullptr);
}

Ref<Component> vxComponentBuilderUtility::BuildComponentIfDoesntExist(Ref<Type> a_rComponentType, Ref<Component> a_rParent)
{
    return BuildComponentIfDoesntExist(a_rComponentType, a_rComponentType->get_Name(), a_rParent);
}

// The name and the parent matter only when a new object is built. A component that is found comes
// back as it is, neither renamed nor moved.
Ref<Component> vxComponentBuilderUtility::BuildComponentIfDoesntExist(Ref<Type> a_rComponentType, Ref<String> a_rGameObjectName,
                                                                      Ref<Component> a_rParent)
{
    Ref<QuarnEngine::Object> existing = QuarnEngine::Object::FindObjectOfType(a_rComponentType);
    if (QuarnEngine::Object::op_Implicit(existing))
        return Oxbind::As<Component>(existing);
    return BuildComponent(a_rComponentType, a_rGameObjectName, a_rParent);
}

// The source object is left untouched, since both the renaming and the stripping act on the clone.
Ref<GameObject> vxComponentBuilderUtility::CopyComponents(Ref<String> name, Ref<GameObject> gameObject,
                                                          Ref<TypeArray> componentTypesToCopy)
{
    Ref<GameObject> copy = Oxbind::Cast<GameObject>(QuarnEngine::Object::Instantiate(gameObject));
    copy->set_name(name);
    // The two flags mean keep the listed types and destroy immediately, so the caller receives a
    // copy that is already stripped.
    DestroyComponents(copy, componentTypesToCopy, true, true);
    return copy;
}

// An empty type list matches nothing: with keepComponentTypes everything but the transform goes,
// and without it nothing does.
void vxComponentBuilderUtility::DestroyComponents(Ref<GameObject> gameObject, Ref<TypeArray> componentTypes,
                                                  bool keepComponentTypes, bool immediateDestruction)
{
    // The components are collected into an array up front, so destroying them inside the loop does
    // not disturb the iteration.
    Ref<Oxbind::Array<Component>> components = gameObject->GetComponents<Component>();
    for (const Ref<Component>& component : *components)
    {
        if (Oxbind::Is<QuarnEngine::Transform>(component))
            continue;
        const Ref<Type> type = component->GetType();
        bool matches = false;
        for (const Ref<Type>& listed : *componentTypes)
        {
            // IsSubclassOf is false for the type itself, so equality is tested separately.
            if (type == listed || type->IsSubclassOf(listed))
            {
                matches = true;
                break;
            }
        }
        // A component survives when both flags agree. With keepComponentTypes true a listed type
        // stays and an unlisted one goes; with it false an unlisted type stays and a listed one
        // goes.
        if (matches == keepComponentTypes)
            continue;
        if (immediateDestruction)
            QuarnEngine::Object::DestroyImmediate(component);
        else
            QuarnEngine::Object::Destroy(component);
    }
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxComponentBuilderUtility)
void vx::vxComponentBuilderUtility::Bind(Oxbind::ClassBuilder<vxComponentBuilderUtility>& c)
{
    using U = vxComponentBuilderUtility;
    // The casts choose one overload by its full signature, as the bare name would be ambiguous. A
    // changed parameter list has to be changed here too.
    c.Method("BuildComponent", static_cast<Ref<Component> (*)(Ref<Type>)>(&U::BuildComponent));
    c.Method("BuildComponent", static_cast<Ref<Component> (*)(Ref<Type>, Ref<String>)>(&U::BuildComponent));
    c.Method("BuildComponent", static_cast<Ref<Component> (*)(Ref<Type>, Ref<Component>)>(&U::BuildComponent));
    c.Method("BuildComponent", static_cast<Ref<Component> (*)(Ref<Type>, Ref<String>, Ref<Component>)>(&U::BuildComponent));
    c.Method("BuildComponentIfDoesntExist", static_cast<Ref<Component> (*)(Ref<Type>)>(&U::BuildComponentIfDoesntExist));
    c.Method("BuildComponentIfDoesntExist", static_cast<Ref<Component> (*)(Ref<Type>, Ref<String>)>(&U::BuildComponentIfDoesntExist));
    c.Method("BuildComponentIfDoesntExist", static_cast<Ref<Component> (*)(Ref<Type>, Ref<Component>)>(&U::BuildComponentIfDoesntExist));
    c.Method("BuildComponentIfDoesntExist",
             static_cast<Ref<Component> (*)(Ref<Type>, Ref<String>, Ref<Component>)>(&U::BuildComponentIfDoesntExist));
    c.Method("CopyComponents", &U::CopyComponents);
    c.Method("DestroyComponents", &U::DestroyComponents);
}
