/*
 * Gives scripts comparison, cloning, destruction, lookup and naming of engine objects by
 * forwarding to ICalls. The equality operators, Equals and the alive test all end in
 * CompareBaseObjectsInternal, so the engine decides equality, not the address of the proxy. Both
 * Instantiate overloads check their argument first and then take separate private paths to the
 * engine. The hash code comes straight from the reference data in the proxy, without an engine
 * call. The Bind functions at the end register the struct, the enum and the class with Oxbind.
 */
#include "Scripts/QuarnEngine/Object.h"

#include "Platform/Oxbind/Attribute.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Vector3.h"

using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using Oxbind::Overload;
using System::String;
using System::Type;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// Unchecked downcast from the pointer the Ref holds; the static type of the Ref is the only
// guarantee that it fits.
QuarnEngine::Object* Raw(const Ref<QuarnEngine::Object>& object)
{
    return static_cast<QuarnEngine::Object*>(object.GetObject());
}

// Used for engine objects and for the String from get_name alike; T must be a complete type
// derived from System::Object for the cast to compile.
template <class T>
Ref<T> Wrap(T* object)
{
    return Ref<T>::FromObject(static_cast<System::Object*>(object));
}
} // namespace

int32_t QuarnEngine::Object::GetHashCode()
{
    // The same number GetInstanceID returns: with instanceID 42 both give 42. A proxy the engine
    // has not connected yet hashes to 0.
    return m_QuarnRuntimeReferenceData.instanceID;
}

// For an argument that is not an engine object the result is the opposite of op_Implicit on this
// object, so it is false while this object is live.
bool QuarnEngine::Object::Equals(Ref<System::Object> o)
{
    // Another type counts as a null reference.
    return CompareBaseObjectsInternal(this, Oxbind::As<Object>(o));
}

Ref<String> QuarnEngine::Object::ToString()
{
    // Unlike the static_cast in Wrap, reinterpret_cast adjusts nothing, so the returned pointer
    // must already be the address of the System::Object.
    return Ref<String>::FromObject(reinterpret_cast<System::Object*>(ICalls::Object_ToString(this)));
}

bool QuarnEngine::Object::op_Equality(Ref<Object> x, Ref<Object> y)
{
    return CompareBaseObjectsInternal(x, y);
}

bool QuarnEngine::Object::op_Inequality(Ref<Object> x, Ref<Object> y)
{
    return !CompareBaseObjectsInternal(x, y);
}

// Alive means "does not compare equal to null", so a non-null reference can still give false. For
// a destroyed object the comparison is true and the result is false; for a live one it is the
// other way round.
bool QuarnEngine::Object::op_Implicit(Ref<Object> exists)
{
    return !CompareBaseObjectsInternal(exists, nullptr);
}

bool QuarnEngine::Object::CompareBaseObjects(Ref<Object> lhs, Ref<Object> rhs)
{
    return CompareBaseObjectsInternal(lhs, rhs);
}

// The one crossing to the engine for equality. op_Implicit depends on a null rhs being accepted
// here, so neither side may be rejected for being null.
bool QuarnEngine::Object::CompareBaseObjectsInternal(Ref<Object> lhs, Ref<Object> rhs)
{
    return ICalls::Object_CompareBaseObjectsInternal(Raw(lhs), Raw(rhs));
}

// Either returns normally or throws, so callers need no test of their own. The second exception
// argument is an empty reference, so only the message describes the failure.
void QuarnEngine::Object::CheckNullArgument(Ref<System::Object> arg, Ref<String> message)
{
    // The reference only: a proxy whose engine object is gone passes.
    if (arg == nullptr)
        Oxbind::ThrowNew<System::ArgumentException>(message, Ref<String>());
}

Ref<QuarnEngine::Object> QuarnEngine::Object::Instantiate(Ref<Object> original, Vector3 position, Quaternion rotation)
{
    // The check has to come before the engine call, so that a null original raises
    // ArgumentException with this text. The message string is created on each call, even when the
    // check passes.
    CheckNullArgument(original, String::New("The prefab you want to instantiate is null."));
    return Internal_InstantiateSingle(original, position, rotation);
}

Ref<QuarnEngine::Object> QuarnEngine::Object::Instantiate(Ref<Object> original)
{
    CheckNullArgument(original, String::New("The thing you want to instantiate is null."));
    return Internal_CloneSingle(original);
}

Ref<QuarnEngine::Object> QuarnEngine::Object::Internal_CloneSingle(Ref<Object> data)
{
    return Wrap(ICalls::Object_Internal_CloneSingle(Raw(data)));
}

// pos and rot are this function's own copies. The next call binds references to them, so anything
// written through those references would not reach the caller of Instantiate.
Ref<QuarnEngine::Object> QuarnEngine::Object::Internal_InstantiateSingle(Ref<Object> data, Vector3 pos, Quaternion rot)
{
    return INTERNAL_CALL_Internal_InstantiateSingle(data, pos, rot);
}

Ref<QuarnEngine::Object> QuarnEngine::Object::INTERNAL_CALL_Internal_InstantiateSingle(Ref<Object> data, Vector3& pos, Quaternion& rot)
{
    // The vector and quaternion cross as addresses of the copies in Internal_InstantiateSingle,
    // which are gone once that function returns; the pointers are valid only during this call.
    return Wrap(ICalls::Object_INTERNAL_CALL_Internal_InstantiateSingle(Raw(data), &pos, &rot));
}

void QuarnEngine::Object::Destroy(Ref<Object> obj, float t)
{
    ICalls::Object_Destroy(Raw(obj), t);
}

// A function of its own and not a default argument, because Bind takes the address of this
// one-parameter signature.
void QuarnEngine::Object::Destroy(Ref<Object> obj)
{
    Destroy(obj, 0.0F);
}

void QuarnEngine::Object::DestroyImmediate(Ref<Object> obj, bool allowDestroyingAssets)
{
    ICalls::Object_DestroyImmediate(Raw(obj), allowDestroyingAssets);
}

void QuarnEngine::Object::DestroyImmediate(Ref<Object> obj)
{
    // The short form passes false for allowDestroyingAssets, so a caller has to ask for true
    // explicitly.
    DestroyImmediate(obj, false);
}

Ref<Array<QuarnEngine::Object>> QuarnEngine::Object::FindObjectsOfType(Ref<Type> type)
{
    return Ref<Array<Object>>::FromObject(ICalls::Object_FindObjectsOfType(static_cast<Type*>(type.GetObject())));
}

Ref<QuarnEngine::Object> QuarnEngine::Object::FindObjectOfType(Ref<Type> type)
{
    // The same search; a null array raises the null-reference exception.
    Ref<Array<Object>> found = Ref<Array<Object>>::FromObject(ICalls::Object_FindObjectsOfType(static_cast<Type*>(type.GetObject())));
    // An empty result gives null and not an exception. With three matches the length is 3, element
    // 0 is returned and the other two are ignored.
    if (found->get_Length() < 1)
        return nullptr;
    return (*found)[0];
}

Ref<Array<QuarnEngine::Object>> QuarnEngine::Object::FindSceneObjectsOfType(Ref<Type> type)
{
    return Ref<Array<Object>>::FromObject(ICalls::Object_FindSceneObjectsOfType(static_cast<Type*>(type.GetObject())));
}

void QuarnEngine::Object::DontDestroyOnLoad(Ref<Object> target)
{
    ICalls::Object_DontDestroyOnLoad(Raw(target));
}

Ref<String> QuarnEngine::Object::get_name()
{
    return Wrap(ICalls::Object_get_name(this));
}

void QuarnEngine::Object::set_name(Ref<String> value)
{
    ICalls::Object_set_name(this, static_cast<String*>(value.GetObject()));
}

void QuarnEngine::Object::set_hideFlags(HideFlags value)
{
    ICalls::Object_set_hideFlags(this, value);
}

// instanceID feeds GetInstanceID and GetHashCode, while cachedPtr is what GetCachedPtr returns.
OXBIND_DEFINE_STRUCT(QuarnEngine, ReferenceData)
void QuarnEngine::ReferenceData::Bind(ClassBuilder<ReferenceData>& c)
{
    c.Field("instanceID", &ReferenceData::instanceID);
    c.Field("cachedPtr", &ReferenceData::cachedPtr);
}

OXBIND_DEFINE_ENUM(QuarnEngine, HideFlags)
{
    using QuarnEngine::HideFlags;
    // Marks the values as bits that can be combined, so set_hideFlags may receive a value that has
    // no single name in the list below.
    c.Attribute<System::FlagsAttribute>();
    c.Value("None", HideFlags::None);
    c.Value("HideInHierarchy", HideFlags::HideInHierarchy);
    c.Value("HideInInspector", HideFlags::HideInInspector);
    c.Value("DontSave", HideFlags::DontSave);
    c.Value("NotEditable", HideFlags::NotEditable);
    c.Value("HideAndDontSave", HideFlags::HideAndDontSave);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Object)
void QuarnEngine::Object::Bind(ClassBuilder<Object>& c)
{
    using Oxbind::Access;
    // Private for scripts although the C++ member is public.
    c.Field("m_QuarnRuntimeReferenceData", &Object::m_QuarnRuntimeReferenceData, Access::Private);
    c.Method("GetInstanceID", &Object::GetInstanceID).Attribute<NotRenamedAttribute>();
    c.Override("GetHashCode", &Object::GetHashCode);
    c.Override("Equals", &Object::Equals);
    c.Override("ToString", &Object::ToString).Attribute<WrapperlessIcall>();
    c.Method("op_Equality", &Object::op_Equality);
    c.Method("op_Inequality", &Object::op_Inequality);
    c.Method("op_Implicit", &Object::op_Implicit);
    c.Method("CompareBaseObjects", &Object::CompareBaseObjects, Access::Private);
    c.Method("CompareBaseObjectsInternal", &Object::CompareBaseObjectsInternal, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Instantiate", Overload<Ref<Object>(Ref<Object>, Vector3, Quaternion)>(&Object::Instantiate));
    c.Method("Instantiate", Overload<Ref<Object>(Ref<Object>)>(&Object::Instantiate));
    c.Method("CheckNullArgument", &Object::CheckNullArgument, Access::Private);
    c.Method("Internal_CloneSingle", &Object::Internal_CloneSingle, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_InstantiateSingle", &Object::Internal_InstantiateSingle, Access::Private);
    c.Method("INTERNAL_CALL_Internal_InstantiateSingle", &Object::INTERNAL_CALL_Internal_InstantiateSingle, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("Destroy", Overload<void(Ref<Object>, float)>(&Object::Destroy)).Attribute<WrapperlessIcall>();
    c.Method("Destroy", Overload<void(Ref<Object>)>(&Object::Destroy));
    c.Method("DestroyImmediate", Overload<void(Ref<Object>, bool)>(&Object::DestroyImmediate)).Attribute<WrapperlessIcall>();
    c.Method("DestroyImmediate", Overload<void(Ref<Object>)>(&Object::DestroyImmediate));
    c.Method("FindObjectsOfType", &Object::FindObjectsOfType).Attribute<WrapperlessIcall>();
    // Carries no WrapperlessIcall although its body calls ICalls, as it also picks an element out
    // of the returned array.
    c.Method("FindObjectOfType", &Object::FindObjectOfType);
    c.Method("FindSceneObjectsOfType", &Object::FindSceneObjectsOfType).Attribute<WrapperlessIcall>();
    c.Property("name", &Object::get_name, &Object::set_name).AccessorAttribute<WrapperlessIcall>();
    // Registered as a plain method because the class has a setter but no matching getter to form a
    // property.
    c.Method("set_hideFlags", &Object::set_hideFlags).Attribute<WrapperlessIcall>();
    c.Method("DontDestroyOnLoad", &Object::DontDestroyOnLoad).Attribute<WrapperlessIcall>();
}
