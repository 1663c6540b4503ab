// vx.vxComponentBuilderUtility: makes game objects that carry a given component (the on-demand
// singletons and transitions build themselves this way), gets-or-adds components, copies an object
// with only chosen components and strips components by type.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/String.h"
#include "Platform/Oxbind/Type.h"
#include "Scripts/QuarnEngine/GameObject.h"

namespace vx
{
using Oxbind::Ref;

class vxComponentBuilderUtility : public System::Object
{
    OXBIND_CLASS(vxComponentBuilderUtility, System::Object)
public:
    using TypeArray = Oxbind::Array<System::Type>;

    // A new game object named after the type's class (no namespace) unless a name is given; under a
    // live parent it takes the identity local pose.
    static Ref<QuarnEngine::Component> BuildComponent(Ref<System::Type> a_rComponentType);
    static Ref<QuarnEngine::Component> BuildComponent(Ref<System::Type> a_rComponentType, Ref<System::String> a_rGameObjectName);
    static Ref<QuarnEngine::Component> BuildComponent(Ref<System::Type> a_rComponentType, Ref<QuarnEngine::Component> a_rParent);
    static Ref<QuarnEngine::Component> BuildComponent(Ref<System::Type> a_rComponentType, Ref<System::String> a_rGameObjectName,
                                                      Ref<QuarnEngine::Component> a_rParent);
    template <class T>
    static Ref<T> BuildComponent()
    {
        return Oxbind::Cast<T>(BuildComponent(Oxbind::TypeOf<T>()));
    }
    template <class T>
    static Ref<T> BuildComponent(Ref<System::String> a_rGameObjectName, Ref<QuarnEngine::Component> a_rParent)
    {
        return Oxbind::Cast<T>(BuildComponent(Oxbind::TypeOf<T>(), a_rGameObjectName, a_rParent));
    }

    // A loaded, active one found in the scene, else a new one as BuildComponent makes it.
    static Ref<QuarnEngine::Component> BuildComponentIfDoesntExist(Ref<System::Type> a_rComponentType);
    static Ref<QuarnEngine::Component> BuildComponentIfDoesntExist(Ref<System::Type> a_rComponentType,
                                                                   Ref<System::String> a_rGameObjectName);
    static Ref<QuarnEngine::Component> BuildComponentIfDoesntExist(Ref<System::Type> a_rComponentType,
                                                                   Ref<QuarnEngine::Component> a_rParent);
    static Ref<QuarnEngine::Component> BuildComponentIfDoesntExist(Ref<System::Type> a_rComponentType,
                                                                   Ref<System::String> a_rGameObjectName,
                                                                   Ref<QuarnEngine::Component> a_rParent);

    // None in, none out.
    template <class T>
    static Ref<T> GetOrAddComponent(Ref<QuarnEngine::GameObject> a_rGameObject)
    {
        if (QuarnEngine::Object::op_Equality(a_rGameObject, nullptr))
            return nullptr;
        Ref<T> component = a_rGameObject->GetComponent<T>();
        if (QuarnEngine::Object::op_Equality(component, nullptr))
            component = a_rGameObject->AddComponent<T>();
        return component;
    }
    template <class T>
    static Ref<T> GetOrAddComponent(Ref<QuarnEngine::Component> a_rComponent)
    {
        if (QuarnEngine::Object::op_Equality(a_rComponent, nullptr))
            return nullptr;
        return GetOrAddComponent<T>(a_rComponent->get_gameObject());
    }

    // A clone (children included) named `name` whose root keeps only components of the listed types
    // or derived from them; the rest go at once.
    static Ref<QuarnEngine::GameObject> CopyComponents(Ref<System::String> name, Ref<QuarnEngine::GameObject> gameObject,
                                                       Ref<TypeArray> componentTypesToCopy);
    // The transform is never touched. A component matches a listed type or one derived from it; with
    // keepComponentTypes the unmatched ones are destroyed, without it the matched ones.
    static void DestroyComponents(Ref<QuarnEngine::GameObject> gameObject, Ref<TypeArray> componentTypes,
                                  bool keepComponentTypes, bool immediateDestruction);
};
} // namespace vx
