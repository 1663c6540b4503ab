/*
 * Switches sets of script components and game objects on or off together. ActivateOnAwake,
 * DelayedActivation and ActivationGroup share one helper and differ in when it is called.
 * ActivationSelector turns an index into group states, on for the selected group and off for the
 * others. ActivationGroupSelection pairs a selector with an index to select and a saved one, and
 * SelectActivationGroupOnAwake applies such a pair on awake.
 */
#include "Scripts/VX/Activation/Activation.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Mathf.h"

using namespace Oxbind::Literals;
using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::GameObject;
using QuarnEngine::MonoBehaviour;
using QuarnEngine::Object;

namespace
{
// Components first, then objects. Empty or destroyed entries are skipped: a scene author's gap in an
// array must not stop the rest from switching.
void ActivateEntries(Ref<Oxbind::Array<MonoBehaviour>> components, Ref<Oxbind::Array<GameObject>> gameObjects, bool activate)
{
    // A null array is passed over as a whole, so an owner with only one of the two set still
    // switches that one.
    if (components != nullptr)
        for (const Ref<MonoBehaviour>& component : *components)
            if (Object::op_Implicit(component))
                component->set_enabled(activate);
    if (gameObjects != nullptr)
        for (const Ref<GameObject>& gameObject : *gameObjects)
            if (Object::op_Implicit(gameObject))
                gameObject->SetActive(activate);
}
} // namespace

void ActivateOnAwake::Activate()
{
    Activate(true);
}

void ActivateOnAwake::Activate(bool activate)
{
    ActivateEntries(components, gameObjects, activate);
}

void ActivateOnAwake::Awake()
{
    Activate(true);
}

void DelayedActivation::Activate()
{
    Activate(true);
}

void DelayedActivation::Activate(bool activate)
{
    ActivateEntries(components, gameObjects, activate);
}

void DelayedActivation::Start()
{
    // Entries that are on in the scene stay on until this runs.
    Activate(false);
    // The timer finds its method by name and passes no argument, which is what the Activate()
    // overload is for. Renaming that overload means changing this string too.
    Invoke("Activate"_s, activationDelay);
}

void ActivationGroup::Activate(bool activate)
{
    ActivateEntries(components, gameObjects, activate);
}

int32_t ActivationSelector::ClampIndex(int32_t index)
{
    // With three groups top is 2: -4 gives 0, 1 stays 1 and 7 gives 2. With no groups top is -1,
    // so an index of 0 or more gives -1, and the loop in UpdateActivation has nothing to visit.
    const int32_t top = activationGroups->get_Count() - 1;
    if (index < 0)
        return 0;
    return index > top ? top : index;
}

void ActivationSelector::UpdateActivation()
{
    // Groups are applied in list order, so an entry that sits in two groups ends with the state
    // the later one gives it: with group 0 selected, an object in groups 0 and 1 ends off. Null
    // groups are skipped but still take up an index.
    for (int32_t i = 0; i < activationGroups->get_Count(); ++i)
        if (Ref<ActivationGroup> group = (*activationGroups)[i])
            group->Activate(i == selectedIndex);
}

void ActivationSelector::set_SelectedIndex(int32_t value)
{
    const int32_t clamped = ClampIndex(value);
    // Compared after clamping: asking for 9 when the last of three groups is already selected
    // switches nothing.
    if (clamped == selectedIndex)
        return;
    selectedIndex = clamped;
    UpdateActivation();
}

void ActivationSelector::Awake()
{
    // Written straight to the field, because the setter returns early on an unchanged index and
    // would leave the groups as the scene stored them.
    selectedIndex = ClampIndex(selectedIndex);
    UpdateActivation();
}

void ActivationSelector::LateUpdate()
{
    // While this is on, animatedIndex overrides whatever was set through SelectedIndex, at every
    // LateUpdate. The value is floored, so 1.9 selects group 1 and 2.0 group 2, and groups switch
    // only when the whole number changes.
    if (animateIndex)
    {
        // Saturating: an index past the int range selects the last group, -infinity the first;
        // NaN gives 0.
        set_SelectedIndex(QuarnEngine::Mathf::FloorToInt(animatedIndex));
        return;
    }
    // An edit may write the field directly or change the groups without changing the index, so
    // outside play mode the index is clamped and applied every time, with no comparison.
    if (!QuarnEngine::Application::get_isPlaying())
    {
        selectedIndex = ClampIndex(selectedIndex);
        UpdateActivation();
    }
}

void ActivationGroupSelection::Select()
{
    selector->set_SelectedIndex(indexToSelect);
}

void ActivationGroupSelection::SaveCurrentIndex()
{
    savedIndex = selector->get_SelectedIndex();
}

void ActivationGroupSelection::RestoreSavedIndex()
{
    // Only one index is held: a second save replaces the first, and a restore without a save
    // selects group 0. The setter clamps, so a saved index still gives a valid group if the list
    // has become shorter, as long as it is not empty.
    selector->set_SelectedIndex(savedIndex);
}

void SelectActivationGroupOnAwake::Awake()
{
    // The order of the two Awake calls does not matter: if the selector awakes later, it clamps
    // and applies the index set here.
    selection->Select();
}

OXBIND_DEFINE_CLASS(, ActivateOnAwake)
void ActivateOnAwake::Bind(ClassBuilder<ActivateOnAwake>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/ActivateOnAwake"_s);
    c.Field("components", &ActivateOnAwake::components);
    c.Field("gameObjects", &ActivateOnAwake::gameObjects);
    c.Method("Awake", &ActivateOnAwake::Awake, Access::Private);
    // The cast chooses between the two overloads; the bare member name would be ambiguous.
    c.Method("Activate", static_cast<void (ActivateOnAwake::*)()>(&ActivateOnAwake::Activate));
    c.Method("Activate", static_cast<void (ActivateOnAwake::*)(bool)>(&ActivateOnAwake::Activate));
}

OXBIND_DEFINE_CLASS(, DelayedActivation)
void DelayedActivation::Bind(ClassBuilder<DelayedActivation>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/DelayedActivation"_s);
    c.Field("activationDelay", &DelayedActivation::activationDelay);
    c.Field("components", &DelayedActivation::components);
    c.Field("gameObjects", &DelayedActivation::gameObjects);
    c.Method("Start", &DelayedActivation::Start, Access::Private);
    c.Method("Activate", static_cast<void (DelayedActivation::*)()>(&DelayedActivation::Activate));
    c.Method("Activate", static_cast<void (DelayedActivation::*)(bool)>(&DelayedActivation::Activate));
}

OXBIND_DEFINE_CLASS(, ActivationGroup)
void ActivationGroup::Bind(ClassBuilder<ActivationGroup>& c)
{
    c.Serializable();
    c.Field("gameObjects", &ActivationGroup::gameObjects);
    c.Field("components", &ActivationGroup::components);
    c.Method("Activate", &ActivationGroup::Activate);
}

OXBIND_DEFINE_CLASS(, ActivationSelector)
void ActivationSelector::Bind(ClassBuilder<ActivationSelector>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/ActivationSelector"_s);
    // Lets Awake and LateUpdate run outside play mode, on which the last branch of LateUpdate
    // depends.
    c.Attribute<QuarnEngine::ExecuteInEditMode>();
    // Serialized although private: the scene stores the index and loads it past the setter, which
    // is why Awake clamps it.
    c.Field("selectedIndex", &ActivationSelector::selectedIndex, Access::Private).Attribute<QuarnEngine::SerializeField>();
    c.Field("animateIndex", &ActivationSelector::animateIndex);
    c.Field("animatedIndex", &ActivationSelector::animatedIndex);
    c.Field("activationGroups", &ActivationSelector::activationGroups);
    c.Property("SelectedIndex", &ActivationSelector::get_SelectedIndex, &ActivationSelector::set_SelectedIndex);
    c.Method("ClampIndex", &ActivationSelector::ClampIndex);
    c.Method("UpdateActivation", &ActivationSelector::UpdateActivation);
    c.Method("Awake", &ActivationSelector::Awake, Access::Private);
    c.Method("LateUpdate", &ActivationSelector::LateUpdate, Access::Private);
}

OXBIND_DEFINE_CLASS(, ActivationGroupSelection)
void ActivationGroupSelection::Bind(ClassBuilder<ActivationGroupSelection>& c)
{
    c.Serializable();
    c.Field("selector", &ActivationGroupSelection::selector);
    c.Field("indexToSelect", &ActivationGroupSelection::indexToSelect);
    c.Field("savedIndex", &ActivationGroupSelection::savedIndex, Access::Private);
    c.Constructor<int32_t>();
    c.Method("Select", &ActivationGroupSelection::Select);
    c.Method("SaveCurrentIndex", &ActivationGroupSelection::SaveCurrentIndex);
    c.Method("RestoreSavedIndex", &ActivationGroupSelection::RestoreSavedIndex);
}

OXBIND_DEFINE_CLASS(, SelectActivationGroupOnAwake)
void SelectActivationGroupOnAwake::Bind(ClassBuilder<SelectActivationGroupOnAwake>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/SelectActivationGroupOnAwake"_s);
    c.Field("selection", &SelectActivationGroupOnAwake::selection);
    c.Method("Awake", &SelectActivationGroupOnAwake::Awake, Access::Private);
}

OXBIND_DEFINE_CLASS(, Edition_ForceActiveInEditMode)
void Edition_ForceActiveInEditMode::Bind(ClassBuilder<Edition_ForceActiveInEditMode>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Edition_ForceActiveInEditMode"_s);
    c.Attribute<QuarnEngine::ExecuteInEditMode>();
}
