#include "Scripts/QuarnEngine/GUIStateObjects.h"

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/Reflection.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::GUIStateObjects;
using System::Collections::Generic::Dictionary;

Ref<Dictionary<int32_t, System::Object>> GUIStateObjects::s_StateCache;

Ref<System::Object> GUIStateObjects::GetStateObject(Ref<System::Type> t, int32_t controlID)
{
    if (s_StateCache == nullptr)
        s_StateCache = Oxbind::New<Dictionary<int32_t, System::Object>>();
    Ref<System::Object> cached;
    if (s_StateCache->TryGetValue(controlID, cached) && cached != nullptr && cached->GetType() == t)
        return cached;
    // Activation with no arguments: a type without a public parameterless constructor cannot be made.
    Ref<System::Reflection::ConstructorInfo> constructor = t->GetConstructor(Oxbind::Array<System::Type>::New(0));
    if (constructor == nullptr)
        Oxbind::ThrowNew<System::MissingMethodException>();
    Ref<System::Object> made = constructor->Invoke(nullptr);
    s_StateCache->set_Item(controlID, made);
    return made;
}

OXBIND_DEFINE_CLASS(QuarnEngine, GUIStateObjects)
void GUIStateObjects::Bind(ClassBuilder<GUIStateObjects>& c)
{
    c.StaticField("s_StateCache", &GUIStateObjects::s_StateCache, Access::Private);
    c.Method("GetStateObject", &GUIStateObjects::GetStateObject, Access::Internal);
}
