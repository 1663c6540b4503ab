/*
 * Implements Component and Behaviour as thin proxies over the engine's internal calls. A member
 * passes its own object and raw argument pointers down, and a raw object pointer that comes back
 * is turned into a Ref before it reaches the caller. The component searches themselves happen
 * behind those calls, so nothing found is kept here. The Bind functions at the end must stay in
 * step with the members, since they also mark which ones go straight to an internal call.
 */
#include "Scripts/QuarnEngine/Component.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Animation.h"
#include "Scripts/QuarnEngine/Audio.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/Renderer.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using Oxbind::Overload;
using System::Type;
using System::Collections::Generic::List;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// Turns the raw pointer of an internal call into a typed Ref. The cast up to System::Object needs
// T to be a complete type, which is why this source includes the component headers that
// Component.h replaces with forward declarations.
template <class T>
Ref<T> Wrap(T* object)
{
    return Ref<T>::FromObject(static_cast<System::Object*>(object));
}

// Gives the internal calls the bare Type pointer. The caller's Ref stays in scope during the call,
// so the pointer is borrowed and no ownership moves.
Type* Raw(const Ref<Type>& type)
{
    return static_cast<Type*>(type.GetObject());
}
} // namespace

Ref<QuarnEngine::Transform> QuarnEngine::Component::get_transform()
{
    // Goes through the separately registered internal method, so that one carries the internal
    // call marker and the property does not; gameObject is built the same way.
    return InternalGetTransform();
}

Ref<QuarnEngine::Transform> QuarnEngine::Component::InternalGetTransform()
{
    return Wrap(ICalls::Component_InternalGetTransform(this));
}

Ref<QuarnEngine::GameObject> QuarnEngine::Component::get_gameObject()
{
    return InternalGetGameObject();
}

Ref<QuarnEngine::GameObject> QuarnEngine::Component::InternalGetGameObject()
{
    return Wrap(ICalls::Component_InternalGetGameObject(this));
}

Ref<QuarnEngine::Rigidbody> QuarnEngine::Component::get_rigidbody()
{
    // This getter and the seven after it each make one internal call per read. Nothing is cached
    // in the component, so code that needs the result repeatedly does better to hold it in a
    // local.
    return Wrap(ICalls::Component_get_rigidbody(this));
}

Ref<QuarnEngine::Camera> QuarnEngine::Component::get_camera()
{
    return Wrap(ICalls::Component_get_camera(this));
}

Ref<QuarnEngine::Light> QuarnEngine::Component::get_light()
{
    return Wrap(ICalls::Component_get_light(this));
}

Ref<QuarnEngine::Renderer> QuarnEngine::Component::get_renderer()
{
    return Wrap(ICalls::Component_get_renderer(this));
}

Ref<QuarnEngine::GUIText> QuarnEngine::Component::get_guiText()
{
    return Wrap(ICalls::Component_get_guiText(this));
}

Ref<QuarnEngine::GUITexture> QuarnEngine::Component::get_guiTexture()
{
    return Wrap(ICalls::Component_get_guiTexture(this));
}

Ref<QuarnEngine::Animation> QuarnEngine::Component::get_animation()
{
    return Wrap(ICalls::Component_get_animation(this));
}

Ref<QuarnEngine::AudioSource> QuarnEngine::Component::get_audio()
{
    return Wrap(ICalls::Component_get_audio(this));
}

Ref<QuarnEngine::Component> QuarnEngine::Component::GetComponent(Ref<Type> type)
{
    // The result is typed as Component whatever type was asked for; the GetComponent<T> template
    // narrows it with As.
    return Wrap(ICalls::Component_GetComponent(this, Raw(type)));
}

Ref<Array<QuarnEngine::Component>> QuarnEngine::Component::GetComponentsWithCorrectReturnType(Ref<Type> type)
{
    // The static type is an array of Component, but GetComponents<T> casts the result to Array<T>.
    // That relies on the internal call building the array with the requested element type.
    return Ref<Array<Component>>::FromObject(ICalls::Component_GetComponentsWithCorrectReturnType(this, Raw(type)));
}

// The list arrives as a plain Object because lists of different element types share this one path.
// The element type is therefore passed on its own, next to the type to search for.
void QuarnEngine::Component::GetComponentsForListInternal(Ref<Type> searchType, Ref<Type> listElementType, bool recursive,
                                                          bool includeInactive, Ref<System::Object> resultList)
{
    ICalls::Component_GetComponentsForListInternal(this, Raw(searchType), Raw(listElementType), recursive, includeInactive,
                                                   resultList.GetObject());
}

void QuarnEngine::Component::GetComponents(Ref<Type> type, Ref<List<Component>> results)
{
    // The list holds Component references, so the element type is Component even when the search
    // is for something narrower, such as Camera. The flags mean not recursive and inactive
    // included, as in the templated form, which passes T for both types.
    GetComponentsForListInternal(type, Oxbind::TypeOf<Component>(), false, true, results);
}

bool QuarnEngine::Behaviour::get_enabled()
{
    return ICalls::Behaviour_get_enabled(this);
}

void QuarnEngine::Behaviour::set_enabled(bool value)
{
    ICalls::Behaviour_set_enabled(this, value);
}

bool QuarnEngine::Behaviour::get_isActiveAndEnabled()
{
    return ICalls::Behaviour_get_isActiveAndEnabled(this);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Component)
void QuarnEngine::Component::Bind(ClassBuilder<Component>& c)
{
    c.Property("transform", &Component::get_transform);
    // WrapperlessIcall sits on the methods whose body is a single internal call. For properties,
    // AccessorAttribute puts it on the accessors instead.
    c.Method("InternalGetTransform", &Component::InternalGetTransform, Access::Internal).Attribute<WrapperlessIcall>();
    c.Property("gameObject", &Component::get_gameObject);
    c.Method("InternalGetGameObject", &Component::InternalGetGameObject, Access::Internal).Attribute<WrapperlessIcall>();
    c.Property("rigidbody", &Component::get_rigidbody).AccessorAttribute<WrapperlessIcall>();
    c.Property("camera", &Component::get_camera).AccessorAttribute<WrapperlessIcall>();
    c.Property("light", &Component::get_light).AccessorAttribute<WrapperlessIcall>();
    c.Property("renderer", &Component::get_renderer).AccessorAttribute<WrapperlessIcall>();
    c.Property("guiText", &Component::get_guiText).AccessorAttribute<WrapperlessIcall>();
    c.Property("guiTexture", &Component::get_guiTexture).AccessorAttribute<WrapperlessIcall>();
    c.Property("animation", &Component::get_animation).AccessorAttribute<WrapperlessIcall>();
    c.Property("audio", &Component::get_audio).AccessorAttribute<WrapperlessIcall>();
    // The explicit signature picks the typed overload from the templates of the same name;
    // Component is named as well because this is a member function, not a static one.
    c.Method("GetComponent", Overload<Ref<Component>(Ref<Type>), Component>(&Component::GetComponent)).Attribute<WrapperlessIcall>();
    c.Method("GetComponentsWithCorrectReturnType", &Component::GetComponentsWithCorrectReturnType, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("GetComponentsForListInternal", &Component::GetComponentsForListInternal, Access::Private)
        .Attribute<WrapperlessIcall>();
    // No marker here: this method runs C++ code that forwards to GetComponentsForListInternal.
    c.Method("GetComponents", Overload<void(Ref<Type>, Ref<List<Component>>), Component>(&Component::GetComponents));
}

OXBIND_DEFINE_CLASS(QuarnEngine, Behaviour)
void QuarnEngine::Behaviour::Bind(ClassBuilder<Behaviour>& c)
{
    c.Property("enabled", &Behaviour::get_enabled, &Behaviour::set_enabled).AccessorAttribute<WrapperlessIcall>();
    // Has a getter alone: a script changes it through enabled or the game object's active state,
    // not directly.
    c.Property("isActiveAndEnabled", &Behaviour::get_isActiveAndEnabled).AccessorAttribute<WrapperlessIcall>();
}
