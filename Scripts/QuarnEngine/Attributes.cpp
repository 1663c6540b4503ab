#include "Scripts/QuarnEngine/Attributes.h"

#include <vector>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine/AttributeHelperEngine.h"
#include "Scripts/QuarnEngine/Internal/DefaultValueAttribute.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/QuarnEngineInternal/GenericStack.h"
#include "Scripts/QuarnEngine/QuarnEngineInternal/TypeInferenceRuleAttribute.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using System::AttributeTargets;
using System::AttributeUsageAttribute;

namespace
{
template <class C>
void Usage(ClassBuilder<C>& c, AttributeTargets targets, bool allowMultiple = false, bool inherited = true)
{
    c.template Attribute<AttributeUsageAttribute>(targets, allowMultiple, inherited);
}
} // namespace

OXBIND_DEFINE_CLASS(QuarnEngine, AddComponentMenu)
void QuarnEngine::AddComponentMenu::Bind(ClassBuilder<AddComponentMenu>& c)
{
    c.Field("m_AddComponentMenu", &AddComponentMenu::m_AddComponentMenu, Access::Private);
    c.Field("m_Ordering", &AddComponentMenu::m_Ordering, Access::Private);
    c.Constructor<Ref<System::String>>();
    c.Constructor<Ref<System::String>, int32_t>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, ExecuteInEditMode)
void QuarnEngine::ExecuteInEditMode::Bind(ClassBuilder<ExecuteInEditMode>&)
{
}

OXBIND_DEFINE_CLASS(QuarnEngine, RequireComponent)
void QuarnEngine::RequireComponent::Bind(ClassBuilder<RequireComponent>& c)
{
    Usage(c, AttributeTargets::Class, true);
    c.Field("m_Type0", &RequireComponent::m_Type0);
    c.Field("m_Type1", &RequireComponent::m_Type1);
    c.Field("m_Type2", &RequireComponent::m_Type2);
    c.Constructor<Ref<System::Type>>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, DisallowMultipleComponent)
void QuarnEngine::DisallowMultipleComponent::Bind(ClassBuilder<DisallowMultipleComponent>& c)
{
    Usage(c, AttributeTargets::Class, false, false);
}

OXBIND_DEFINE_CLASS(QuarnEngine, HideInInspector)
void QuarnEngine::HideInInspector::Bind(ClassBuilder<HideInInspector>&)
{
}

OXBIND_DEFINE_CLASS(QuarnEngine, SerializeField)
void QuarnEngine::SerializeField::Bind(ClassBuilder<SerializeField>&)
{
}

OXBIND_DEFINE_CLASS(QuarnEngine, SerializePrivateVariables)
void QuarnEngine::SerializePrivateVariables::Bind(ClassBuilder<SerializePrivateVariables>& c)
{
    c.Attribute<System::ObsoleteAttribute>("Use SerializeField on the private variables that you want to be serialized instead");
}

OXBIND_DEFINE_CLASS(QuarnEngine, WritableAttribute)
void QuarnEngine::WritableAttribute::Bind(ClassBuilder<WritableAttribute>& c)
{
    Usage(c, AttributeTargets::Parameter);
}

OXBIND_DEFINE_CLASS(QuarnEngine, AssemblyIsEditorAssembly)
void QuarnEngine::AssemblyIsEditorAssembly::Bind(ClassBuilder<AssemblyIsEditorAssembly>& c)
{
    Usage(c, AttributeTargets::Assembly);
}

OXBIND_DEFINE_CLASS(QuarnEngine, PropertyAttribute)
void QuarnEngine::PropertyAttribute::Bind(ClassBuilder<PropertyAttribute>& c)
{
    c.Abstract();
    Usage(c, AttributeTargets::Field);
}

OXBIND_DEFINE_CLASS(QuarnEngine, TooltipAttribute)
void QuarnEngine::TooltipAttribute::Bind(ClassBuilder<TooltipAttribute>& c)
{
    Usage(c, AttributeTargets::Field);
    c.Field("tooltip", &TooltipAttribute::tooltip).ReadOnly();
    c.Constructor<Ref<System::String>>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, SpaceAttribute)
void QuarnEngine::SpaceAttribute::Bind(ClassBuilder<SpaceAttribute>& c)
{
    Usage(c, AttributeTargets::Field, true);
    c.Field("height", &SpaceAttribute::height).ReadOnly();
    c.Constructor<float>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, RangeAttribute)
void QuarnEngine::RangeAttribute::Bind(ClassBuilder<RangeAttribute>& c)
{
    Usage(c, AttributeTargets::Field);
    c.Field("min", &RangeAttribute::min).ReadOnly();
    c.Field("max", &RangeAttribute::max).ReadOnly();
    c.Constructor<float, float>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, TextAreaAttribute)
void QuarnEngine::TextAreaAttribute::Bind(ClassBuilder<TextAreaAttribute>& c)
{
    Usage(c, AttributeTargets::Field);
    c.Field("minLines", &TextAreaAttribute::minLines).ReadOnly();
    c.Field("maxLines", &TextAreaAttribute::maxLines).ReadOnly();
    c.Constructor<int32_t, int32_t>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, SelectionBaseAttribute)
void QuarnEngine::SelectionBaseAttribute::Bind(ClassBuilder<SelectionBaseAttribute>& c)
{
    Usage(c, AttributeTargets::Class);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Serialization, FormerlySerializedAsAttribute)
void QuarnEngine::Serialization::FormerlySerializedAsAttribute::Bind(ClassBuilder<FormerlySerializedAsAttribute>& c)
{
    Usage(c, AttributeTargets::Field, true, false);
    c.Field("m_oldName", &FormerlySerializedAsAttribute::m_oldName, Access::Private);
    c.Constructor<Ref<System::String>>();
    c.Property("oldName", &FormerlySerializedAsAttribute::get_oldName);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Internal, DefaultValueAttribute)
void QuarnEngine::Internal::DefaultValueAttribute::Bind(ClassBuilder<DefaultValueAttribute>& c)
{
    Usage(c, AttributeTargets::Parameter | AttributeTargets::GenericParameter);
    c.Field("DefaultValue", &DefaultValueAttribute::DefaultValue, Access::Private);
    c.Constructor<Ref<System::String>>();
    c.Property("Value", &DefaultValueAttribute::get_Value);
    c.Override("Equals", Oxbind::Overload<bool(Ref<System::Object>)>(&DefaultValueAttribute::Equals));
    c.Override("GetHashCode", &DefaultValueAttribute::GetHashCode);
}

bool QuarnEngine::Internal::DefaultValueAttribute::Equals(Ref<System::Object> obj)
{
    Ref<DefaultValueAttribute> other = Oxbind::As<DefaultValueAttribute>(obj);
    if (other == nullptr)
        return false;
    if (DefaultValue == nullptr)
        return other->DefaultValue == nullptr;
    return DefaultValue->Equals(other->DefaultValue);
}

int32_t QuarnEngine::Internal::DefaultValueAttribute::GetHashCode()
{
    return DefaultValue == nullptr ? System::Attribute::GetHashCode() : DefaultValue->GetHashCode();
}

OXBIND_DEFINE_CLASS(QuarnEngine::Internal, ExcludeFromDocsAttribute)
void QuarnEngine::Internal::ExcludeFromDocsAttribute::Bind(ClassBuilder<ExcludeFromDocsAttribute>& c)
{
    Usage(c, AttributeTargets::Method);
}

OXBIND_DEFINE_ENUM(QuarnEngineInternal, TypeInferenceRules)
{
    using QuarnEngineInternal::TypeInferenceRules;
    c.Value("TypeReferencedByFirstArgument", TypeInferenceRules::TypeReferencedByFirstArgument);
    c.Value("TypeReferencedBySecondArgument", TypeInferenceRules::TypeReferencedBySecondArgument);
    c.Value("ArrayOfTypeReferencedByFirstArgument", TypeInferenceRules::ArrayOfTypeReferencedByFirstArgument);
    c.Value("TypeOfFirstArgument", TypeInferenceRules::TypeOfFirstArgument);
}

QuarnEngineInternal::TypeInferenceRuleAttribute::TypeInferenceRuleAttribute(TypeInferenceRules rule)
    : _rule(Oxbind::Box(rule)->ToString())
{
}

OXBIND_DEFINE_CLASS(QuarnEngineInternal, TypeInferenceRuleAttribute)
void QuarnEngineInternal::TypeInferenceRuleAttribute::Bind(ClassBuilder<TypeInferenceRuleAttribute>& c)
{
    Usage(c, AttributeTargets::Method);
    c.Field("_rule", &TypeInferenceRuleAttribute::_rule, Access::Private).ReadOnly();
    c.Constructor<TypeInferenceRules>();
    c.Constructor<Ref<System::String>>();
    c.Override("ToString", &TypeInferenceRuleAttribute::ToString);
}

OXBIND_DEFINE_CLASS(QuarnEngineInternal, GenericStack)
void QuarnEngineInternal::GenericStack::Bind(ClassBuilder<GenericStack>&)
{
}

// ---- AttributeHelperEngine ----------------------------------------------------------------------

namespace
{
using Oxbind::TypeInfo;

Ref<System::Type> TypeObjectOf(TypeInfo* klass)
{
    return Ref<System::Type>::FromObject(oxbind_type_get_object(oxbind_class_get_type(klass)));
}

// The class, then its bases, stopping before MonoBehaviour and after the root.
template <class F>
void WalkBelowMonoBehaviour(TypeInfo* klass, F&& visit)
{
    TypeInfo* stop = QuarnEngine::MonoBehaviour::StaticClass();
    for (TypeInfo* k = klass; k != nullptr && k != stop; k = oxbind_class_get_parent(k))
        if (!visit(k))
            return;
}

// The class's own attributes of that class, in metadata order.
template <class A>
std::vector<A*> OwnAttributes(TypeInfo* klass)
{
    std::vector<A*> found;
    void* iterator = nullptr;
    while (OxbindObject* attribute = oxbind_class_get_attributes(klass, &iterator))
        if (oxbind_object_get_class(attribute) == A::StaticClass())
            found.push_back(static_cast<A*>(reinterpret_cast<System::Object*>(attribute)));
    return found;
}
} // namespace

OXBIND_DEFINE_CLASS(QuarnEngine, AttributeHelperEngine)
void QuarnEngine::AttributeHelperEngine::Bind(ClassBuilder<AttributeHelperEngine>& c)
{
    c.Method("GetParentTypeDisallowingMultipleInclusion", &AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion,
             Access::Private);
    c.Method("GetRequiredComponents", &AttributeHelperEngine::GetRequiredComponents, Access::Private);
    c.Method("CheckIsEditorScript", &AttributeHelperEngine::CheckIsEditorScript, Access::Private);
}

Ref<System::Type> QuarnEngine::AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Ref<System::Type> type)
{
    // The most basic declaring class wins: remember the last one on the way up.
    TypeInfo* found = nullptr;
    WalkBelowMonoBehaviour(type != nullptr ? type->Class() : nullptr, [&](TypeInfo* k) {
        if (!OwnAttributes<DisallowMultipleComponent>(k).empty())
            found = k;
        return true;
    });
    return found != nullptr ? TypeObjectOf(found) : nullptr;
}

Ref<Oxbind::Array<System::Type>> QuarnEngine::AttributeHelperEngine::GetRequiredComponents(Ref<System::Type> klass)
{
    Ref<System::Collections::Generic::List<System::Type>> list;
    Ref<Oxbind::Array<System::Type>> single;
    TypeInfo* monoBehaviour = MonoBehaviour::StaticClass();
    WalkBelowMonoBehaviour(klass != nullptr ? klass->Class() : nullptr, [&](TypeInfo* k) {
        std::vector<RequireComponent*> attributes = OwnAttributes<RequireComponent>(k);
        for (RequireComponent* attribute : attributes)
        {
            if (list == nullptr && attributes.size() == 1 && oxbind_class_get_parent(k) == monoBehaviour)
            {
                single = Oxbind::Array<System::Type>::New({attribute->m_Type0, attribute->m_Type1, attribute->m_Type2});
                return false;
            }
            if (list == nullptr)
                list = Oxbind::New<System::Collections::Generic::List<System::Type>>();
            for (Ref<System::Type> t : {attribute->m_Type0, attribute->m_Type1, attribute->m_Type2})
                if (t != nullptr)
                    list->Add(t);
        }
        return true;
    });
    if (single != nullptr)
        return single;
    return list != nullptr ? list->ToArray() : nullptr;
}

bool QuarnEngine::AttributeHelperEngine::CheckIsEditorScript(Ref<System::Type> klass)
{
    bool found = false;
    WalkBelowMonoBehaviour(klass != nullptr ? klass->Class() : nullptr, [&](TypeInfo* k) {
        found = !OwnAttributes<ExecuteInEditMode>(k).empty();
        return !found;
    });
    return found;
}
