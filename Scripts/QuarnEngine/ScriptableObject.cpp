/*
 * Creates script-defined assets through the engine, either by class name, by type or from the
 * constructor of an object that already exists. The two CreateInstance routes return a new object
 * from an internal call, while the constructor hands its own object to the engine to be completed.
 * Null from the engine passes through as a null reference.
 */
#include "Scripts/QuarnEngine/ScriptableObject.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using Oxbind::Overload;
using System::String;
using System::Type;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// Casts up to System::Object first because FromObject takes the base pointer; a null pointer stays
// null through the cast.
Ref<QuarnEngine::ScriptableObject> Wrap(QuarnEngine::ScriptableObject* object)
{
    return Ref<QuarnEngine::ScriptableObject>::FromObject(static_cast<System::Object*>(object));
}
} // namespace

QuarnEngine::ScriptableObject::ScriptableObject()
{
    // Passes the object while its constructor is still running, so a derived class's own
    // constructor body has not run yet at this point.
    Internal_CreateScriptableObject(this);
}

void QuarnEngine::ScriptableObject::Internal_CreateScriptableObject(Ref<ScriptableObject> self)
{
    ICalls::ScriptableObject_Internal_CreateScriptableObject(static_cast<ScriptableObject*>(self.GetObject()));
}

Ref<QuarnEngine::ScriptableObject> QuarnEngine::ScriptableObject::CreateInstance(Ref<String> className)
{
    return Wrap(ICalls::ScriptableObject_CreateInstance(static_cast<String*>(className.GetObject())));
}

Ref<QuarnEngine::ScriptableObject> QuarnEngine::ScriptableObject::CreateInstance(Ref<Type> type)
{
    return CreateInstanceFromType(type);
}

Ref<QuarnEngine::ScriptableObject> QuarnEngine::ScriptableObject::CreateInstanceFromType(Ref<Type> type)
{
    return Wrap(ICalls::ScriptableObject_CreateInstanceFromType(static_cast<Type*>(type.GetObject())));
}

OXBIND_DEFINE_CLASS(QuarnEngine, ScriptableObject)
void QuarnEngine::ScriptableObject::Bind(ClassBuilder<ScriptableObject>& c)
{
    c.Method("Internal_CreateScriptableObject", &ScriptableObject::Internal_CreateScriptableObject, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("CreateInstance", Overload<Ref<ScriptableObject>(Ref<String>)>(&ScriptableObject::CreateInstance))
        .Attribute<WrapperlessIcall>();
    // Carries no WrapperlessIcall, unlike the name overload: this one is an ordinary method that
    // calls the private CreateInstanceFromType, which is marked instead.
    c.Method("CreateInstance", Overload<Ref<ScriptableObject>(Ref<Type>)>(&ScriptableObject::CreateInstance));
    c.Method("CreateInstanceFromType", &ScriptableObject::CreateInstanceFromType, Access::Private).Attribute<WrapperlessIcall>();
}
