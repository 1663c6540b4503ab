/*
 * Forwards asset lookups and text reads to the engine's internal calls, and registers these
 * classes with the binding layer. Each wrapper unpacks its references to raw pointers, makes one
 * call and wraps the returned pointer in a reference again; no state is kept here. The Bind
 * functions publish the same methods under their script names, together with the attributes that
 * describe them.
 */
#include "Scripts/QuarnEngine/Resources.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/ISerializationCallbackReceiver.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/QuarnEngineInternal/TypeInferenceRuleAttribute.h"

using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngineInternal::TypeInferenceRuleAttribute;
using QuarnEngineInternal::TypeInferenceRules;

Ref<QuarnEngine::Object> QuarnEngine::Resources::Load(Ref<System::String> path, Ref<System::Type> systemTypeInstance)
{
    // The result is typed as the base Object; the template Load in the header does the cast to the
    // wanted class.
    return Ref<QuarnEngine::Object>(ICalls::Resources_Load(path.Get(), systemTypeInstance.Get()));
}

Ref<QuarnEngine::Object> QuarnEngine::Resources::GetBuiltinResource(Ref<System::Type> type, Ref<System::String> path)
{
    return Ref<QuarnEngine::Object>(ICalls::Resources_GetBuiltinResource(type.Get(), path.Get()));
}

Ref<QuarnEngine::Object> QuarnEngine::AssetBundle::Load(Ref<System::String> name, Ref<System::Type> type)
{
    return Ref<Object>(ICalls::AssetBundle_Load(this, name.Get(), type.Get()));
}

Ref<System::String> QuarnEngine::TextAsset::get_text()
{
    return Ref<System::String>(ICalls::TextAsset_get_text(this));
}

Ref<System::String> QuarnEngine::TextAsset::ToString()
{
    // Goes through get_text, so both ways of reading the asset give the same string.
    return get_text();
}

OXBIND_DEFINE_CLASS(QuarnEngine, Resources)
void QuarnEngine::Resources::Bind(ClassBuilder<Resources>& c)
{
    // Load also names a template, so Overload picks the two-argument function by its signature.
    // The inference rule points at the second parameter because the type stands there.
    c.Method("Load", Oxbind::Overload<Ref<QuarnEngine::Object>(Ref<System::String>, Ref<System::Type>)>(&Resources::Load))
        .Attribute<WrapperlessIcall>()
        .Attribute<TypeInferenceRuleAttribute>(TypeInferenceRules::TypeReferencedBySecondArgument);
    // The type comes first in this signature, hence the first-argument rule; swapping the
    // parameters means changing the rule too.
    c.Method("GetBuiltinResource", &Resources::GetBuiltinResource)
        .Attribute<WrapperlessIcall>()
        .Attribute<TypeInferenceRuleAttribute>(TypeInferenceRules::TypeReferencedByFirstArgument);
}

OXBIND_DEFINE_CLASS(QuarnEngine, AssetBundle)
void QuarnEngine::AssetBundle::Bind(ClassBuilder<AssetBundle>& c)
{
    c.Sealed();
    c.Method("Load", &AssetBundle::Load)
        .Attribute<WrapperlessIcall>()
        .Attribute<TypeInferenceRuleAttribute>(TypeInferenceRules::TypeReferencedBySecondArgument);
}

OXBIND_DEFINE_CLASS(QuarnEngine, TextAsset)
void QuarnEngine::TextAsset::Bind(ClassBuilder<TextAsset>& c)
{
    c.Property("text", &TextAsset::get_text).AccessorAttribute<WrapperlessIcall>();
    c.Override("ToString", &TextAsset::ToString);
}

// The interface is declared in its own header, but its binding is defined here.
OXBIND_DEFINE_INTERFACE(QuarnEngine, ISerializationCallbackReceiver)
void QuarnEngine::ISerializationCallbackReceiver::Bind(ClassBuilder<ISerializationCallbackReceiver>& c)
{
    c.Method("OnBeforeSerialize", &ISerializationCallbackReceiver::OnBeforeSerialize);
    c.Method("OnAfterDeserialize", &ISerializationCallbackReceiver::OnAfterDeserialize);
}
