/*
 * Forwards calls on a game object to the functions in ICalls, turning references into bare
 * pointers on the way in and results back into references on the way out. Raw does the first
 * conversion and Wrap the second, while numbers, flags and enum values pass unchanged. The proxy
 * caches nothing, so two reads of the same property make two engine calls. Construction runs
 * through the static Internal_CreateGameObject, and components are added through
 * Internal_AddComponentWithType, which AddComponent and the second constructor share. Bind at the
 * end publishes the members to the binding layer by name and signature.
 */
#include "Scripts/QuarnEngine/GameObject.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Audio.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/Renderer.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using Oxbind::Overload;
using System::String;
using System::Type;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// T must be a complete class derived from System::Object here, or the upcast does not compile; a
// forward declaration such as the one of GUIText in the header is not enough. The cast leaves a
// null pointer null, so a lookup that found nothing needs no separate branch in the callers.
template <class T>
Ref<T> Wrap(T* object)
{
    return Ref<T>::FromObject(static_cast<System::Object*>(object));
}

// The downcast has no run-time check: it relies on the static type of the reference, so a
// Ref<Type> must really hold a Type. The overload for strings below works under the same rule.
Type* Raw(const Ref<Type>& type)
{
    return static_cast<Type*>(type.GetObject());
}

String* Raw(const Ref<String>& text)
{
    return static_cast<String*>(text.GetObject());
}
} // namespace

// Passes itself explicitly because Internal_CreateGameObject is static and receives the object as
// its first argument.
QuarnEngine::GameObject::GameObject(Ref<String> name)
{
    Internal_CreateGameObject(this, name);
}

QuarnEngine::GameObject::GameObject(Ref<String> name, Ref<Array<Type>> components)
{
    // Creation has to come before the loop, since each component is added to this object and needs
    // the game object to be there.
    Internal_CreateGameObject(this, name);
    // Types are passed on in array order without filtering, so an array holding the same type
    // twice makes two add calls and an empty array makes none. The returned components are
    // dropped; a caller that needs one has to fetch it afterwards.
    for (Ref<Type> type : *components)
        Internal_AddComponentWithType(type);
}

void QuarnEngine::GameObject::Internal_CreateGameObject(Ref<GameObject> mono, Ref<String> name)
{
    ICalls::GameObject_Internal_CreateGameObject(static_cast<GameObject*>(mono.GetObject()), Raw(name));
}

// Only a managed-side step in front of the internal method, which is why Bind gives it no
// WrapperlessIcall attribute while the internal method has one.
Ref<QuarnEngine::Component> QuarnEngine::GameObject::AddComponent(Ref<Type> componentType)
{
    return Internal_AddComponentWithType(componentType);
}

// The result is typed as the base Component; the generic AddComponent<T> in the header narrows it
// with As<T>.
Ref<QuarnEngine::Component> QuarnEngine::GameObject::Internal_AddComponentWithType(Ref<Type> componentType)
{
    return Wrap(ICalls::GameObject_Internal_AddComponentWithType(this, Raw(componentType)));
}

Ref<QuarnEngine::Component> QuarnEngine::GameObject::GetComponent(Ref<Type> type)
{
    return Wrap(ICalls::GameObject_GetComponent(this, Raw(type)));
}

// The generic members in the header choose the flags. GetComponents<T>() passes true, false, true,
// false: a typed array, this object alone, inactive ones included, not reversed.
// GetComponentsInChildren<T>(false) passes true, true, false, false. Both then cast the result to
// Array<T>, so the call has to produce an array of that element type when isGenericTypeArray is
// true. Three neighbouring bools swap without a compile error, so keep their order in step with
// the callers.
Ref<Array<QuarnEngine::Component>> QuarnEngine::GameObject::GetComponentsInternal(Ref<Type> type, bool isGenericTypeArray,
                                                                                  bool recursive, bool includeInactive,
                                                                                  bool reverse)
{
    return Ref<Array<Component>>::FromObject(
        ICalls::GameObject_GetComponentsInternal(this, Raw(type), isGenericTypeArray, recursive, includeInactive, reverse));
}

// Results go into the caller's list instead of a new array. The list arrives as a plain Object
// because this method is not generic, so listElementType carries its T; the generic callers pass
// the same type for both type arguments. GetComponentsInParent<T> is the caller that sets
// recursive and reverse together.
void QuarnEngine::GameObject::GetComponentsForListInternal(Ref<Type> searchType, Ref<Type> listElementType, bool recursive,
                                                           bool includeInactive, bool reverse, Ref<System::Object> resultList)
{
    ICalls::GameObject_GetComponentsForListInternal(this, Raw(searchType), Raw(listElementType), recursive, includeInactive,
                                                    reverse, resultList.GetObject());
}

Ref<QuarnEngine::Transform> QuarnEngine::GameObject::get_transform()
{
    return Wrap(ICalls::GameObject_get_transform(this));
}

Ref<QuarnEngine::Rigidbody> QuarnEngine::GameObject::get_rigidbody()
{
    return Wrap(ICalls::GameObject_get_rigidbody(this));
}

Ref<QuarnEngine::Light> QuarnEngine::GameObject::get_light()
{
    return Wrap(ICalls::GameObject_get_light(this));
}

Ref<QuarnEngine::Renderer> QuarnEngine::GameObject::get_renderer()
{
    return Wrap(ICalls::GameObject_get_renderer(this));
}

Ref<QuarnEngine::GUIText> QuarnEngine::GameObject::get_guiText()
{
    return Wrap(ICalls::GameObject_get_guiText(this));
}

Ref<QuarnEngine::GUITexture> QuarnEngine::GameObject::get_guiTexture()
{
    return Wrap(ICalls::GameObject_get_guiTexture(this));
}

Ref<QuarnEngine::AudioSource> QuarnEngine::GameObject::get_audio()
{
    return Wrap(ICalls::GameObject_get_audio(this));
}

int32_t QuarnEngine::GameObject::get_layer()
{
    return ICalls::GameObject_get_layer(this);
}

// The value is handed over as given, with no range check on this side.
void QuarnEngine::GameObject::set_layer(int32_t value)
{
    ICalls::GameObject_set_layer(this, value);
}

void QuarnEngine::GameObject::set_isStatic(bool value)
{
    ICalls::GameObject_set_isStatic(this, value);
}

bool QuarnEngine::GameObject::get_active()
{
    return ICalls::GameObject_get_active(this);
}

void QuarnEngine::GameObject::SetActive(bool value)
{
    ICalls::GameObject_SetActive(this, value);
}

bool QuarnEngine::GameObject::get_activeSelf()
{
    return ICalls::GameObject_get_activeSelf(this);
}

bool QuarnEngine::GameObject::get_activeInHierarchy()
{
    return ICalls::GameObject_get_activeInHierarchy(this);
}

bool QuarnEngine::GameObject::CompareTag(Ref<String> tag)
{
    return ICalls::GameObject_CompareTag(this, Raw(tag));
}

// The argument is already typed as Object, so it needs no Raw cast, and its concrete type is not
// looked at here.
void QuarnEngine::GameObject::SendMessage(Ref<String> methodName, Ref<System::Object> value, SendMessageOptions options)
{
    ICalls::GameObject_SendMessage(this, Raw(methodName), value.GetObject(), options);
}

// Static, so there is no game object to pass along; the name is the whole query.
Ref<QuarnEngine::GameObject> QuarnEngine::GameObject::Find(Ref<String> name)
{
    return Wrap(ICalls::GameObject_Find(Raw(name)));
}

// The strings are what the binding layer knows the values by, and the compiler does not compare
// them with the enumerators, so a rename in the header must be repeated here.
OXBIND_DEFINE_ENUM(QuarnEngine, SendMessageOptions)
{
    c.Value("RequireReceiver", QuarnEngine::SendMessageOptions::RequireReceiver);
    c.Value("DontRequireReceiver", QuarnEngine::SendMessageOptions::DontRequireReceiver);
}

// WrapperlessIcall marks the members whose body is a single call into ICalls, and Access::Private
// repeats the C++ access of the internal ones. A new member has to be registered here as well as
// declared in the header.
OXBIND_DEFINE_CLASS(QuarnEngine, GameObject)
void QuarnEngine::GameObject::Bind(ClassBuilder<GameObject>& c)
{
    c.Constructor<Ref<String>>();
    c.Constructor<Ref<String>, Ref<Array<Type>>>();
    c.Method("Internal_CreateGameObject", &GameObject::Internal_CreateGameObject, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_AddComponentWithType", &GameObject::Internal_AddComponentWithType, Access::Private)
        .Attribute<WrapperlessIcall>();
    // Overload names the exact signature because the generic AddComponent<T>() shares the name,
    // and a bare member pointer would leave the choice open. GetComponent needs the same
    // treatment.
    c.Method("AddComponent", Overload<Ref<Component>(Ref<Type>), GameObject>(&GameObject::AddComponent));
    c.Method("GetComponent", Overload<Ref<Component>(Ref<Type>), GameObject>(&GameObject::GetComponent)).Attribute<WrapperlessIcall>();
    c.Method("GetComponentsInternal", &GameObject::GetComponentsInternal, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("GetComponentsForListInternal", &GameObject::GetComponentsForListInternal, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Property("transform", &GameObject::get_transform).AccessorAttribute<WrapperlessIcall>();
    c.Property("rigidbody", &GameObject::get_rigidbody).AccessorAttribute<WrapperlessIcall>();
    c.Property("light", &GameObject::get_light).AccessorAttribute<WrapperlessIcall>();
    c.Property("renderer", &GameObject::get_renderer).AccessorAttribute<WrapperlessIcall>();
    c.Property("guiText", &GameObject::get_guiText).AccessorAttribute<WrapperlessIcall>();
    c.Property("guiTexture", &GameObject::get_guiTexture).AccessorAttribute<WrapperlessIcall>();
    c.Property("audio", &GameObject::get_audio).AccessorAttribute<WrapperlessIcall>();
    c.Property("layer", &GameObject::get_layer, &GameObject::set_layer).AccessorAttribute<WrapperlessIcall>();
    // Has a setter and no getter, so it is registered as a method under its accessor name instead
    // of as a property.
    c.Method("set_isStatic", &GameObject::set_isStatic).Attribute<WrapperlessIcall>();
    // Read-only as a property; the state is changed through SetActive.
    c.Property("active", &GameObject::get_active).AccessorAttribute<WrapperlessIcall>();
    c.Method("SetActive", &GameObject::SetActive).Attribute<WrapperlessIcall>();
    c.Property("activeSelf", &GameObject::get_activeSelf).AccessorAttribute<WrapperlessIcall>();
    c.Property("activeInHierarchy", &GameObject::get_activeInHierarchy).AccessorAttribute<WrapperlessIcall>();
    c.Method("CompareTag", &GameObject::CompareTag).Attribute<WrapperlessIcall>();
    c.Method("SendMessage", &GameObject::SendMessage).Attribute<WrapperlessIcall>();
    c.Method("Find", &GameObject::Find).Attribute<WrapperlessIcall>();
}
