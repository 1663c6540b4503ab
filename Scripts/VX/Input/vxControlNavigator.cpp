/*
 * Moves a single selection between controls in answer to named transitions. A button press reaches
 * TransitionInput::OnInput, goes on to the navigator's ExecuteTransition and from there to the
 * selected control, which looks for a matching transition in its selected child, itself and then
 * its ancestors. A match comes back to the navigator's Select, which deselects the old control and
 * selects the new one through OnSelect. A selected control may hand the selection to a child, so
 * Select can nest within itself. The Start and FillDictionary methods build the lookups and parent
 * links that this relies on.
 */
#include "Scripts/VX/Input/vxControlNavigator.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GameObject.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Object;
using System::String;
using namespace Oxbind::Literals;

namespace vx
{
namespace
{
// Uses the engine's own conversion to bool instead of a null comparison, so a reference to an
// object that is no longer live counts as absent too.
bool IsLive(Ref<Object> object)
{
    return Object::op_Implicit(object);
}
} // namespace

// ---- vxControlNavigator_Control ----

void vxControlNavigator_Control::set_SelectedChildControl(Ref<vxControlNavigator_Control> value)
{
    m_rSelectedChildControl = value;
    // Clearing the selected child leaves the remembered one in place, so a control that is
    // selected again can return to the child it had before.
    if (IsLive(value))
        m_rLastSelectedChildControl = value;
}

void vxControlNavigator_Control::OnSelect(Ref<vxControlNavigator> a_rNavigator, bool a_bSelected)
{
    // This is where a control learns its navigator. SelectControl and ProcessOwnTransition do
    // nothing useful until it has been set.
    m_rControlNavigator = a_rNavigator;
    m_bSelected = a_bSelected;
    if (IsLive(m_rParentControl))
        m_rParentControl->OnChildSelect(a_bSelected, this);
    // Before the raise: a control with children hands the selection down first.
    if (a_bSelected)
        SelectChild();
    // Passes the argument, not m_bSelected, which a nested selection may have changed by now. When
    // P hands the selection to its child C, the handlers run in the order P false, C true, P true,
    // and C ends as the navigator's selected control.
    if (Ref<OnSelectDelegate> handlers = onSelect)
        handlers->Invoke(a_bSelected);
}

void vxControlNavigator_Control::OnChildSelect(bool a_bSelected, Ref<vxControlNavigator_Control> a_rChild)
{
    // A deselected child clears the record only if it is still the recorded one, so it cannot wipe
    // out a sibling that has taken its place.
    if (a_bSelected)
        set_SelectedChildControl(a_rChild);
    else if (m_rSelectedChildControl == a_rChild)
        m_rSelectedChildControl = nullptr;
}

bool vxControlNavigator_Control::IsSelfOrAncestor(Ref<vxControlNavigator_Control> a_rControl)
{
    // Ends only at a control without a live parent, so it relies on the parent chain having no
    // loop; Start checks this before it links a child.
    for (Ref<vxControlNavigator_Control> control = this; IsLive(control); control = control->m_rParentControl)
        if (control == a_rControl)
            return true;
    return false;
}

void vxControlNavigator_Control::SelectChild()
{
    // The list is checked here because GetFirstSelectableChild can return a remembered child
    // without looking at it.
    if (children != nullptr)
        HandSelectionDown(GetFirstSelectableChild());
}

void vxControlNavigator_Control::SelectChild(int32_t a_iIndex)
{
    // An index outside the list is ignored: with three children only 0, 1 and 2 are accepted.
    if (children != nullptr && a_iIndex >= 0 && a_iIndex < children->get_Count())
        HandSelectionDown((*children)[a_iIndex]);
}

void vxControlNavigator_Control::HandSelectionDown(Ref<vxControlNavigator_Control> a_rChild)
{
    // Children lists that loop back would hand the selection round for ever: a control still
    // handing it down is not selected again from below.
    if (IsLive(a_rChild) && a_rChild->m_bHandingSelectionDown)
        return;
    // Clears the flag on every way out, including an exception from a handler. Example: A hands
    // down to B, and B lists A as its child. B finds A's flag set and stops, so the selection
    // stays on B. The m_bSelected test in SelectControl would not stop this, as A has been
    // deselected by then.
    struct Scope
    {
        bool& flag;
        explicit Scope(bool& f) : flag(f) { flag = true; }
        ~Scope() { flag = false; }
    } handing(m_bHandingSelectionDown);
    SelectControl(a_rChild);
}

void vxControlNavigator_Control::SelectControl(Ref<vxControlNavigator_Control> a_rControl)
{
    // A control that is already selected is skipped, because the navigator's Select would deselect
    // it and select it again.
    if (IsLive(a_rControl) && !a_rControl->m_bSelected && IsLive(m_rControlNavigator))
        m_rControlNavigator->Select(a_rControl);
}

Ref<vxControlNavigator_Control> vxControlNavigator_Control::GetFirstSelectableChild()
{
    // The remembered child comes before the current one and the start index. Whether the child is
    // enabled is not checked here; if the navigator refuses it, the selection stays on this
    // control.
    if (IsLive(m_rLastSelectedChildControl))
        return m_rLastSelectedChildControl;
    if (children == nullptr)
        return nullptr;
    if (IsLive(m_rSelectedChildControl))
        return m_rSelectedChildControl;
    // The entry itself may be empty; SelectControl filters that out.
    if (startChildIndex >= 0 && startChildIndex < children->get_Count())
        return (*children)[startChildIndex];
    return nullptr;
}

void vxControlNavigator_Control::ExecuteTransition(Ref<String> a_oTransitionName)
{
    // The order lets the innermost match win: an ancestor's transition is used only when neither
    // the selected child nor this control could carry one out.
    if (ProcessChildTransition(a_oTransitionName))
        return;
    if (ProcessOwnTransition(a_oTransitionName))
        return;
    ProcessParentTransition(a_oTransitionName);
}

bool vxControlNavigator_Control::ProcessChildTransition(Ref<String> a_oTransitionName)
{
    // Asks only the child's own table; the child's children and ancestors are not searched from
    // here.
    return IsLive(m_rSelectedChildControl) && m_rSelectedChildControl->ProcessOwnTransition(a_oTransitionName);
}

bool vxControlNavigator_Control::ProcessOwnTransition(Ref<String> a_oTransitionName)
{
    Ref<Transition> transition;
    // False means that the selection did not move, whatever the cause, and the caller goes on
    // searching. A disabled target therefore lets an ancestor's transition of the same name take
    // over.
    if (!m_oTransitionByTransitionName->TryGetValue(a_oTransitionName, transition))
        return false;
    Ref<vxControlNavigator_Control> target = transition->control;
    // A control no navigator has reached yet (an ancestor never selected itself) has none to ask.
    if (!IsLive(target) || !IsLive(m_rControlNavigator) || !m_rControlNavigator->Select(target))
        return false;
    // Raised after Select, so the target's onSelect handlers have already run, and the target may
    // have passed the selection on to one of its children.
    if (Ref<OnTransitionToDelegate> handlers = target->onTransitionTo)
        handlers->Invoke(a_oTransitionName);
    return true;
}

bool vxControlNavigator_Control::ProcessParentTransition(Ref<String> a_oTransitionName)
{
    // Goes from the nearest ancestor outwards and stops at the first one that really moves the
    // selection.
    for (Ref<vxControlNavigator_Control> ancestor = m_rParentControl; IsLive(ancestor); ancestor = ancestor->m_rParentControl)
        if (ancestor->ProcessOwnTransition(a_oTransitionName))
            return true;
    return false;
}

void vxControlNavigator_Control::AddTransition(Ref<String> a_oTransitionName, Ref<vxControlNavigator_Control> a_rControl)
{
    // Extends the list only; ProcessOwnTransition reads the lookup, which FillDictionary builds
    // from this list.
    m_oTransitions->Add(Oxbind::New<Transition>(a_oTransitionName, a_rControl));
}

void vxControlNavigator_Control::SetParent(Ref<vxControlNavigator_Control> a_rControl)
{
    // Makes no loop check, so a caller must not pass a control that lies below this one. A control
    // listed by two parents keeps the one set last.
    m_rParentControl = a_rControl;
}

void vxControlNavigator_Control::FillDictionary()
{
    // Starting from empty lets the method be called again after the fields have changed, without
    // duplicates.
    m_oTransitions->Clear();
    // These names must match, letter for letter, the ones the navigator gives its four direction
    // inputs.
    const struct
    {
        const char* name;
        Ref<vxControlNavigator_Control> target;
    } directions[] = {{"left", left}, {"right", right}, {"up", up}, {"down", down}};
    for (const auto& direction : directions)
        if (IsLive(direction.target))
            AddTransition(String::New(direction.name), direction.target);
    if (additionalTransitions != nullptr)
        m_oTransitions->AddRange(additionalTransitions);
    m_oTransitionByTransitionName->Clear();
    // The first entry for a name wins, and the directions were added first. With "right" set and
    // an additional transition also called "right", the field is used; with the field empty, the
    // additional one counts.
    for (const Ref<Transition>& transition : *m_oTransitions)
        if (transition != nullptr && transition->transitionName != nullptr && !m_oTransitionByTransitionName->ContainsKey(transition->transitionName))
            m_oTransitionByTransitionName->Add(transition->transitionName, transition);
}

void vxControlNavigator_Control::Start()
{
    FillDictionary();
    if (children == nullptr)
        return;
    // Links direct children only; deeper levels are linked by their own Start. If A and B list
    // each other, whichever starts first becomes the parent and the other logs the error. The
    // refused child stays in the children list, which is why HandSelectionDown needs its own guard
    // against loops.
    for (const Ref<vxControlNavigator_Control>& child : *children)
    {
        if (!IsLive(child))
            continue;
        // A child that is already this control's parent (or further up) stays out of the chain,
        // so the walks up from a control always end.
        if (IsSelfOrAncestor(child))
            QuarnEngine::Debug::LogError(
                String::Concat(String::Concat("vxControlNavigator_Control "_s, get_name(), " lists one of its parents as a child: "_s), child->get_name()),
                this);
        else
            child->SetParent(this);
    }
}

// ---- vxControlNavigator ----

void vxControlNavigator::TransitionInput::Initialize(Ref<vxControlNavigator> a_rNavigator)
{
    // Stored before subscribing, so a press that arrives through the button finds the navigator
    // set.
    m_rNavigator = a_rNavigator;
    // Combine returns the joined delegate, so the result has to be assigned back; handlers already
    // on the button are kept.
    if (IsLive(input))
        input->onDown = System::Delegate::Combine(input->onDown, Oxbind::NewDelegate<vxButton::OnButtonDelegate>(this, &TransitionInput::OnInput));
}

void vxControlNavigator::TransitionInput::Uninitialize()
{
    // The new delegate has the same target and method as the one added in Initialize, and Remove
    // matches on those, so the original need not be stored.
    if (IsLive(input))
        input->onDown = System::Delegate::Remove(input->onDown, Oxbind::NewDelegate<vxButton::OnButtonDelegate>(this, &TransitionInput::OnInput));
}

void vxControlNavigator::TransitionInput::OnInput()
{
    m_rNavigator->ExecuteTransition(transitionName);
}

bool vxControlNavigator::Select(Ref<vxControlNavigator_Control> a_rControl)
{
    // Refuses before anything has changed, so the old selection stays. A null or dead control
    // passes this test on purpose: it clears the selection further down.
    if (IsLive(a_rControl) && (!a_rControl->get_enabled() || !a_rControl->get_gameObject()->get_activeInHierarchy()))
        return false;
    // Deselecting comes first so that selecting the current control again leaves it selected; the
    // other order would end with its m_bSelected false.
    if (IsLive(m_rSelectedControl))
        m_rSelectedControl->OnSelect(this, false);
    // Must be set before OnSelect(true), which may call Select for a child. That nested call has
    // to find this control here to deselect it, and its own result must not be overwritten
    // afterwards.
    m_rSelectedControl = a_rControl;
    // Answers false although the old selection has been cleared, because no control was selected.
    if (!IsLive(a_rControl))
        return false;
    a_rControl->OnSelect(this, true);
    // True says that the control was accepted; the selection may already have moved on to one of
    // its children.
    return true;
}

void vxControlNavigator::ExecuteTransition(Ref<String> a_oTransitionName)
{
    // With nothing selected, the press only brings up the first control and its transition name is
    // not used.
    if (!IsLive(m_rSelectedControl))
        Select(firstControlToSelect);
    else
        m_rSelectedControl->ExecuteTransition(a_oTransitionName);
}

void vxControlNavigator::FillDictionary()
{
    m_oTransitionInputs->Clear();
    // The four entries are added even when their button is not set; Initialize and Uninitialize
    // skip those.
    m_oTransitionInputs->Add(Oxbind::New<TransitionInput>("left"_s, left));
    m_oTransitionInputs->Add(Oxbind::New<TransitionInput>("right"_s, right));
    m_oTransitionInputs->Add(Oxbind::New<TransitionInput>("up"_s, up));
    m_oTransitionInputs->Add(Oxbind::New<TransitionInput>("down"_s, down));
    // Names are not made unique here: an additional input called "left" is a second button for the
    // same transition.
    if (additionalInputs != nullptr)
        m_oTransitionInputs->AddRange(additionalInputs);
}

void vxControlNavigator::Awake()
{
    // The list must be filled before the loop subscribes its entries, and those entries must still
    // be in it at OnDestroy, which unsubscribes whatever the list holds.
    FillDictionary();
    for (const Ref<TransitionInput>& input : *m_oTransitionInputs)
        if (input != nullptr)
            input->Initialize(this);
}

void vxControlNavigator::Start()
{
    if (selectControlAtStart)
        Select(firstControlToSelect);
}

void vxControlNavigator::OnDisable()
{
    // Clears the selection, so the selected control's handlers hear false. The button
    // subscriptions stay until OnDestroy.
    Select(nullptr);
}

void vxControlNavigator::OnDestroy()
{
    // Otherwise a press after the navigator is gone would still call into it.
    for (const Ref<TransitionInput>& input : *m_oTransitionInputs)
        if (input != nullptr)
            input->Uninitialize();
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx::vxControlNavigator_Control, OnSelectDelegate)
void vx::vxControlNavigator_Control::OnSelectDelegate::Bind(ClassBuilder<OnSelectDelegate>& c)
{
    c.Sealed();
    // The signature must agree with the Invoke call in OnSelect: one bool, true for selected.
    c.DelegateInvoke<void, bool>();
}

OXBIND_DEFINE_CLASS(vx::vxControlNavigator_Control, OnTransitionToDelegate)
void vx::vxControlNavigator_Control::OnTransitionToDelegate::Bind(ClassBuilder<OnTransitionToDelegate>& c)
{
    c.Sealed();
    c.DelegateInvoke<void, Ref<String>>();
}

OXBIND_DEFINE_CLASS(vx::vxControlNavigator_Control, Transition)
void vx::vxControlNavigator_Control::Transition::Bind(ClassBuilder<Transition>& c)
{
    c.Serializable();
    c.Field("control", &Transition::control);
    c.Field("transitionName", &Transition::transitionName);
    // The name comes first and the control second, the reverse of the order in which the fields
    // are bound above.
    c.Constructor<Ref<System::String>, Ref<vxControlNavigator_Control>>();
}

OXBIND_DEFINE_CLASS(vx, vxControlNavigator_Control)
void vx::vxControlNavigator_Control::Bind(ClassBuilder<vxControlNavigator_Control>& c)
{
    using Control = vxControlNavigator_Control;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/vxControlNavigator_Control"_s);
    c.Field("onSelect", &Control::onSelect);
    c.Field("onTransitionTo", &Control::onTransitionTo);
    c.Field("left", &Control::left);
    c.Field("right", &Control::right);
    c.Field("up", &Control::up);
    c.Field("down", &Control::down);
    c.Field("additionalTransitions", &Control::additionalTransitions);
    c.Field("children", &Control::children);
    c.Field("startChildIndex", &Control::startChildIndex);
    c.Field("m_oTransitionByTransitionName", &Control::m_oTransitionByTransitionName, Access::Private);
    c.Field("m_oTransitions", &Control::m_oTransitions, Access::Private);
    c.Field("m_rParentControl", &Control::m_rParentControl, Access::Private);
    c.Field("m_rSelectedChildControl", &Control::m_rSelectedChildControl, Access::Private);
    c.Field("m_bSelected", &Control::m_bSelected, Access::Private);
    c.Field("m_rLastSelectedChildControl", &Control::m_rLastSelectedChildControl, Access::Private);
    c.Field("m_rControlNavigator", &Control::m_rControlNavigator, Access::Private);
    c.Property("ParentControl", &Control::get_ParentControl);
    c.Property("Selected", &Control::get_Selected);
    c.Property("SelectedChildControl", &Control::get_SelectedChildControl, &Control::set_SelectedChildControl);
    c.Property("LastSelectedChildControl", &Control::get_LastSelectedChildControl, &Control::set_LastSelectedChildControl);
    c.Method("OnSelect", &Control::OnSelect);
    c.Method("OnChildSelect", &Control::OnChildSelect);
    // Both overloads share one bound name, so Overload has to pick the member function by its
    // signature.
    c.Method("SelectChild", Overload<void()>(&Control::SelectChild));
    c.Method("SelectChild", Overload<void(int32_t)>(&Control::SelectChild));
    c.Method("SelectControl", &Control::SelectControl);
    c.Method("GetFirstSelectableChild", &Control::GetFirstSelectableChild);
    c.Method("ExecuteTransition", &Control::ExecuteTransition);
    c.Method("ProcessChildTransition", &Control::ProcessChildTransition);
    c.Method("ProcessOwnTransition", &Control::ProcessOwnTransition);
    c.Method("ProcessParentTransition", &Control::ProcessParentTransition);
    c.Method("AddTransition", &Control::AddTransition);
    c.Method("SetParent", &Control::SetParent);
    c.Method("FillDictionary", &Control::FillDictionary);
    c.Method("Start", &Control::Start, Access::Private);
}

OXBIND_DEFINE_CLASS(vx::vxControlNavigator, TransitionInput)
void vx::vxControlNavigator::TransitionInput::Bind(ClassBuilder<TransitionInput>& c)
{
    c.Serializable();
    c.Field("transitionName", &TransitionInput::transitionName);
    c.Field("input", &TransitionInput::input);
    c.Field("m_rNavigator", &TransitionInput::m_rNavigator, Access::Private);
    c.Constructor<Ref<System::String>, Ref<vxButton>>();
    c.Method("Initialize", &TransitionInput::Initialize);
    c.Method("OnInput", &TransitionInput::OnInput);
}

OXBIND_DEFINE_CLASS(vx, vxControlNavigator)
void vx::vxControlNavigator::Bind(ClassBuilder<vxControlNavigator>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/vxControlNavigator"_s);
    c.Field("left", &vxControlNavigator::left);
    c.Field("right", &vxControlNavigator::right);
    c.Field("up", &vxControlNavigator::up);
    c.Field("down", &vxControlNavigator::down);
    c.Field("additionalInputs", &vxControlNavigator::additionalInputs);
    c.Field("firstControlToSelect", &vxControlNavigator::firstControlToSelect);
    c.Field("selectControlAtStart", &vxControlNavigator::selectControlAtStart);
    c.Field("m_rSelectedControl", &vxControlNavigator::m_rSelectedControl, Access::Private);
    c.Field("m_oTransitionInputs", &vxControlNavigator::m_oTransitionInputs, Access::Private);
    c.Property("SelectedControl", &vxControlNavigator::get_SelectedControl);
    c.Method("Select", &vxControlNavigator::Select);
    c.Method("ExecuteTransition", &vxControlNavigator::ExecuteTransition);
    c.Method("FillDictionary", &vxControlNavigator::FillDictionary);
    c.Method("Awake", &vxControlNavigator::Awake, Access::Private);
    c.Method("Start", &vxControlNavigator::Start, Access::Private);
    c.Method("OnDisable", &vxControlNavigator::OnDisable, Access::Private);
    c.Method("OnDestroy", &vxControlNavigator::OnDestroy, Access::Private);
}
