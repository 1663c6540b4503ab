// vx.vxControlNavigator and vx.vxControlNavigator_Control: directional selection for menus driven by
// logical buttons. The navigator holds the one selected control; each named transition input fires
// on its button's down. Controls form a tree: selecting a control with children passes the
// selection down to one of them, and a transition name is looked up in the selected child, the
// control itself, then its ancestors, nearest first.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Delegate.h"
#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/VX/Input/Button/vxButton.h"

namespace vx
{
using Oxbind::Ref;

class vxControlNavigator;

class vxControlNavigator_Control : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxControlNavigator_Control, QuarnEngine::MonoBehaviour)
public:
    // delegate void OnSelectDelegate(bool a_bSelected);
    class OnSelectDelegate final : public System::MulticastDelegate
    {
        OXBIND_CLASS(OnSelectDelegate, System::MulticastDelegate)
    public:
        void Invoke(bool a_bSelected) { InvokeTyped<void>(a_bSelected); }
    };
    // delegate void OnTransitionToDelegate(string a_oTransitionName);
    class OnTransitionToDelegate final : public System::MulticastDelegate
    {
        OXBIND_CLASS(OnTransitionToDelegate, System::MulticastDelegate)
    public:
        void Invoke(Ref<System::String> a_oTransitionName) { InvokeTyped<void>(a_oTransitionName); }
    };

    class Transition : public System::Object
    {
        OXBIND_CLASS(Transition, System::Object)
    public:
        Ref<vxControlNavigator_Control> control;
        Ref<System::String> transitionName = System::String::get_Empty();

        Transition() = default;
        Transition(Ref<System::String> a_oTransitionName, Ref<vxControlNavigator_Control> a_rControl)
            : control(a_rControl), transitionName(a_oTransitionName)
        {
        }
    };

    Ref<OnSelectDelegate> onSelect;
    Ref<OnTransitionToDelegate> onTransitionTo;
    Ref<vxControlNavigator_Control> left;
    Ref<vxControlNavigator_Control> right;
    Ref<vxControlNavigator_Control> up;
    Ref<vxControlNavigator_Control> down;
    Ref<System::Collections::Generic::List<Transition>> additionalTransitions = Oxbind::New<System::Collections::Generic::List<Transition>>();
    Ref<System::Collections::Generic::List<vxControlNavigator_Control>> children =
        Oxbind::New<System::Collections::Generic::List<vxControlNavigator_Control>>();
    int32_t startChildIndex = 0;

    Ref<vxControlNavigator_Control> get_ParentControl() { return m_rParentControl; }
    bool get_Selected() { return m_bSelected; }
    Ref<vxControlNavigator_Control> get_SelectedChildControl() { return m_rSelectedChildControl; }
    // A live control is also remembered as the last selected child.
    void set_SelectedChildControl(Ref<vxControlNavigator_Control> value);
    Ref<vxControlNavigator_Control> get_LastSelectedChildControl() { return m_rLastSelectedChildControl; }
    void set_LastSelectedChildControl(Ref<vxControlNavigator_Control> value) { m_rLastSelectedChildControl = value; }

    void OnSelect(Ref<vxControlNavigator> a_rNavigator, bool a_bSelected);
    void OnChildSelect(bool a_bSelected, Ref<vxControlNavigator_Control> a_rChild);
    void SelectChild();
    void SelectChild(int32_t a_iIndex);
    // Through the navigator that last selected or deselected this control; nothing without one.
    void SelectControl(Ref<vxControlNavigator_Control> a_rControl);
    Ref<vxControlNavigator_Control> GetFirstSelectableChild();
    void ExecuteTransition(Ref<System::String> a_oTransitionName);
    bool ProcessChildTransition(Ref<System::String> a_oTransitionName);
    // Whether it moved the selection.
    bool ProcessOwnTransition(Ref<System::String> a_oTransitionName);
    bool ProcessParentTransition(Ref<System::String> a_oTransitionName);
    void AddTransition(Ref<System::String> a_oTransitionName, Ref<vxControlNavigator_Control> a_rControl);
    void SetParent(Ref<vxControlNavigator_Control> a_rControl);
    // A repeated transition name keeps its first transition.
    void FillDictionary();

private:
    Ref<System::Collections::Generic::Dictionary<System::String, Transition>> m_oTransitionByTransitionName =
        Oxbind::New<System::Collections::Generic::Dictionary<System::String, Transition>>();
    Ref<System::Collections::Generic::List<Transition>> m_oTransitions = Oxbind::New<System::Collections::Generic::List<Transition>>();
    Ref<vxControlNavigator_Control> m_rParentControl;
    Ref<vxControlNavigator_Control> m_rSelectedChildControl;
    bool m_bSelected = false;
    Ref<vxControlNavigator_Control> m_rLastSelectedChildControl;
    Ref<vxControlNavigator> m_rControlNavigator;

    bool m_bHandingSelectionDown = false;

    void HandSelectionDown(Ref<vxControlNavigator_Control> a_rChild);
    bool IsSelfOrAncestor(Ref<vxControlNavigator_Control> a_rControl);
    void Start();
};

class vxControlNavigator : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxControlNavigator, QuarnEngine::MonoBehaviour)
public:
    class TransitionInput : public System::Object
    {
        OXBIND_CLASS(TransitionInput, System::Object)
    public:
        Ref<System::String> transitionName = System::String::get_Empty();
        Ref<vxButton> input;

        TransitionInput() = default;
        TransitionInput(Ref<System::String> a_oTransitionName, Ref<vxButton> a_rInput) : transitionName(a_oTransitionName), input(a_rInput) {}

        void Initialize(Ref<vxControlNavigator> a_rNavigator);
        // Takes OnInput off the button again.
        void Uninitialize();
        void OnInput();

    private:
        Ref<vxControlNavigator> m_rNavigator;
    };

    Ref<vxButton> left;
    Ref<vxButton> right;
    Ref<vxButton> up;
    Ref<vxButton> down;
    Ref<System::Collections::Generic::List<TransitionInput>> additionalInputs = Oxbind::New<System::Collections::Generic::List<TransitionInput>>();
    Ref<vxControlNavigator_Control> firstControlToSelect;
    bool selectControlAtStart = false;

    Ref<vxControlNavigator_Control> get_SelectedControl() { return m_rSelectedControl; }
    // Whether a control was selected; a disabled or inactive control is refused and nothing changes.
    bool Select(Ref<vxControlNavigator_Control> a_rControl);
    void ExecuteTransition(Ref<System::String> a_oTransitionName);
    void FillDictionary();

private:
    Ref<vxControlNavigator_Control> m_rSelectedControl;
    Ref<System::Collections::Generic::List<TransitionInput>> m_oTransitionInputs = Oxbind::New<System::Collections::Generic::List<TransitionInput>>();

    void Awake();
    void Start();
    void OnDisable();
    void OnDestroy();
};
} // namespace vx
