/*
 * Answers button queries by asking the schemes that are active in the one live manager. Two sets
 * are kept in step: a static set of scheme names, which outlasts any manager, and the manager's
 * own set of scheme objects, which the queries read. ActivateScheme changes the names first and
 * then the live manager, if there is one. Awake claims the instance, builds the lookup from name
 * to scheme, and then activates the remembered names, in that order.
 */
#include "Scripts/VX/Input/vxInputManager.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/VX/Templates/SingletonWarning.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Object;
using System::String;
using namespace Oxbind::Literals;

namespace vx
{
// Null until first needed, so code reaches it through ActiveSchemeNames().
Ref<vxInputManager::SchemeNames> vxInputManager::ms_oActiveInputMappingSchemeNames;
// Stays set after its manager is destroyed, so test it with HasInstance() before use.
Ref<vxInputManager> vxInputManager::ms_oInstance;

Ref<vxInputManager::SchemeNames> vxInputManager::ActiveSchemeNames()
{
    // Made on first use: the run time is not up when static data is initialised.
    if (ms_oActiveInputMappingSchemeNames == nullptr)
        ms_oActiveInputMappingSchemeNames = Oxbind::New<SchemeNames>();
    return ms_oActiveInputMappingSchemeNames;
}

bool vxInputManager::HasInstance()
{
    // The engine's comparison is used because it treats a destroyed object as null, which a plain
    // test of the reference would not.
    return Object::op_Inequality(ms_oInstance, nullptr);
}

namespace
{
using SchemeSet = System::Collections::Generic::HashSet<vxInputMappingScheme>;

// True as soon as one scheme says yes, so the order of the set does not matter; with no active
// scheme the answer is false.
bool AnyScheme(Ref<SchemeSet> schemes, Ref<String> buttonName, bool (vxInputMappingScheme::*read)(Ref<String>))
{
    for (const Ref<vxInputMappingScheme>& scheme : *schemes)
        if (((*scheme).*read)(buttonName))
            return true;
    return false;
}

// Serves both SetActiveSchemes overloads, for a set and for a list. Here current must be the
// manager's own active set, because AddToActiveScheme adds to that one. With A and B active and
// the names B and C given, the set is emptied and ends as B and C; a name no scheme has is
// dropped.
template <class Names>
void ActivateOnly(vxInputManager& manager, Ref<SchemeSet> current, Ref<Names> names)
{
    current->Clear();
    for (const Ref<String>& name : *names)
        manager.AddToActiveScheme(name);
}
} // namespace

bool vxInputManager::GetButton(Ref<String> a_oButtonName)
{
    // HasInstance() comes first so that ms_oInstance is not followed when there is no live
    // manager.
    return HasInstance() && AnyScheme(ms_oInstance->m_oCurrentInputMappingSchemes, a_oButtonName, &vxInputMappingScheme::GetButton);
}

bool vxInputManager::GetButtonDown(Ref<String> a_oButtonName)
{
    return HasInstance() && AnyScheme(ms_oInstance->m_oCurrentInputMappingSchemes, a_oButtonName, &vxInputMappingScheme::GetButtonDown);
}

void vxInputManager::ActivateScheme(Ref<String> a_oSchemeName, bool a_bActivate)
{
    if (a_bActivate)
    {
        // Add must be the left operand: it records the name even with no manager, for a later
        // Awake to pick up. It returns false for a name already on, and the live set is then left
        // alone.
        if (ActiveSchemeNames()->Add(a_oSchemeName) && HasInstance())
            ms_oInstance->AddToActiveScheme(a_oSchemeName);
        return;
    }
    // Remove likewise runs first, so a name switched off without a manager stays off for the next
    // one.
    if (ActiveSchemeNames()->Remove(a_oSchemeName) && HasInstance())
        ms_oInstance->RemoveFromActiveScheme(a_oSchemeName);
}

// Adds to the lookup without clearing it, so running it again over the same schemes raises on the
// first name already present. Awake makes the one call needed.
void vxInputManager::GetInputMappings()
{
    for (const Ref<vxInputMappingScheme>& scheme : *inputMappingSchemes)
        if (Object::op_Implicit(scheme))
            m_oInputMappingSchemes->Add(scheme->get_name(), scheme);
}

// Replaces only this manager's active set. The static names are not changed, so a later manager
// does not inherit this choice.
void vxInputManager::SetActiveSchemes(Ref<SchemeNames> a_rSchemeNames)
{
    ActivateOnly(*this, m_oCurrentInputMappingSchemes, a_rSchemeNames);
}

void vxInputManager::SetActiveSchemes(Ref<System::Collections::Generic::List<String>> a_rSchemeNames)
{
    ActivateOnly(*this, m_oCurrentInputMappingSchemes, a_rSchemeNames);
}

void vxInputManager::AddToActiveScheme(Ref<String> a_oSchemeName)
{
    Ref<vxInputMappingScheme> scheme;
    // An unknown name is ignored without an error, so names may be switched on that this manager
    // has no scheme for. Adding a scheme that is already active changes nothing.
    if (m_oInputMappingSchemes->TryGetValue(a_oSchemeName, scheme))
        m_oCurrentInputMappingSchemes->Add(scheme);
}

void vxInputManager::RemoveFromActiveScheme(Ref<String> a_oSchemeName)
{
    Ref<vxInputMappingScheme> scheme;
    if (m_oInputMappingSchemes->TryGetValue(a_oSchemeName, scheme))
        m_oCurrentInputMappingSchemes->Remove(scheme);
}

void vxInputManager::Awake()
{
    // A destroyed manager counts as none: the next one takes its place.
    if (HasInstance())
    {
        RejectSecondSingleton(this);
        // Leaves before the lookup is built, so the rejected manager never replaces the first or
        // takes over its queries.
        return;
    }
    ms_oInstance = this;
    GetInputMappings();
    // Needs the lookup filled by the line above; run earlier, every name would be unknown and no
    // scheme would become active.
    SetActiveSchemes(ActiveSchemeNames());
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxInputManager)
void vx::vxInputManager::Bind(ClassBuilder<vxInputManager>& c)
{
    using StringList = System::Collections::Generic::List<String>;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/vxInputManager"_s);
    c.Field("inputMappingSchemes", &vxInputManager::inputMappingSchemes);
    c.Field("m_oInputMappingSchemes", &vxInputManager::m_oInputMappingSchemes, Access::Private);
    c.Field("m_oCurrentInputMappingSchemes", &vxInputManager::m_oCurrentInputMappingSchemes, Access::Private);
    c.StaticField("ms_oActiveInputMappingSchemeNames", &vxInputManager::ms_oActiveInputMappingSchemeNames, Access::Private);
    c.StaticField("ms_oInstance", &vxInputManager::ms_oInstance, Access::Private);
    c.Property("Instance", &vxInputManager::get_Instance);
    c.Method("GetButton", &vxInputManager::GetButton);
    c.Method("GetButtonDown", &vxInputManager::GetButtonDown);
    c.Method("ActivateScheme", &vxInputManager::ActivateScheme);
    c.Method("Awake", &vxInputManager::Awake, Access::Private);
    c.Method("GetInputMappings", &vxInputManager::GetInputMappings);
    // Both overloads are bound under one name, and Overload picks each by its signature, since the
    // bare member address would be ambiguous.
    c.Method("SetActiveSchemes", Overload<void(Ref<SchemeNames>)>(&vxInputManager::SetActiveSchemes));
    c.Method("SetActiveSchemes", Overload<void(Ref<StringList>)>(&vxInputManager::SetActiveSchemes));
    c.Method("AddToActiveScheme", &vxInputManager::AddToActiveScheme);
    c.Method("RemoveFromActiveScheme", &vxInputManager::RemoveFromActiveScheme);
}
