// The control navigator's companions: a control reached by a given transition opening on a chosen
// child, game objects switched with the selection, and a button that deselects.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/VX/Input/vxControlNavigator.h"

namespace vx
{
using Oxbind::Ref;

// Listens to one control's onTransitionTo and answers chosen transition names with SelectChild.
// Entries are matched by exact name.
class vxControlNavigator_ChildControlSelectionOverride : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxControlNavigator_ChildControlSelectionOverride, QuarnEngine::MonoBehaviour)
public:
    // One row of the table: when transitionName arrives, the target control selects the child at
    // childIndex.
    class ChildControlSelectionOverride : public System::Object
    {
        OXBIND_CLASS(ChildControlSelectionOverride, System::Object)
    public:
        Ref<System::String> transitionName = System::String::get_Empty();
        int32_t childIndex = 0;
        // None: the component's own control.
        Ref<vxControlNavigator_Control> controlledControlOverride;
    };

    // Copied into the dictionary in Awake; changes made after that have no effect.
    Ref<System::Collections::Generic::List<ChildControlSelectionOverride>> childControlSelectionOverrides =
        Oxbind::New<System::Collections::Generic::List<ChildControlSelectionOverride>>();
    // The control whose transitions are listened to, and also the target for entries that name no
    // other.
    Ref<vxControlNavigator_Control> control;

private:
    // Holds the same entry objects as the list, so a changed childIndex is seen, but a changed
    // transitionName is still found under its old key.
    Ref<System::Collections::Generic::Dictionary<System::String, ChildControlSelectionOverride>> m_oChildControlSelectionOverrideByName =
        Oxbind::New<System::Collections::Generic::Dictionary<System::String, ChildControlSelectionOverride>>();

    // A repeated transition name keeps its first override.
    void Awake();
    void OnTransitionTo(Ref<System::String> a_oTransitionName);
};

// Mirrors one control's selected state onto a set of game objects, once in Awake and then on each
// onSelect. With no control set, Awake switches the objects off and nothing switches them on
// again.
class vxControlNavigator_ControlSelection_Activation : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxControlNavigator_ControlSelection_Activation, QuarnEngine::MonoBehaviour)
public:
    Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> gameObjects =
        Oxbind::New<System::Collections::Generic::List<QuarnEngine::GameObject>>();
    Ref<vxControlNavigator_Control> control;

private:
    void Awake();
    void OnSelect(bool a_bSelected);
};

// The objects are on while the control is selected or none of the other controls is.
class vxControlNavigator_ControlSelectedOrNoSelectionAtAll_Activation : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxControlNavigator_ControlSelectedOrNoSelectionAtAll_Activation, QuarnEngine::MonoBehaviour)
public:
    Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> gameObjects =
        Oxbind::New<System::Collections::Generic::List<QuarnEngine::GameObject>>();
    Ref<vxControlNavigator_Control> control;
    // Each is subscribed to in Awake, so a control added later is counted by UpdateActivation but
    // does not trigger it.
    Ref<System::Collections::Generic::List<vxControlNavigator_Control>> otherControls =
        Oxbind::New<System::Collections::Generic::List<vxControlNavigator_Control>>();

    // Public so that a caller can bring the objects up to date after changing the lists or
    // control, which raises no event.
    void UpdateActivation();

private:
    void Awake();
    void OnSelect(bool a_bSelected);
};

// Ties a button's onDown to the navigator for as long as the component exists.
class vxControlNavigator_UnselectOnPress : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxControlNavigator_UnselectOnPress, QuarnEngine::MonoBehaviour)
public:
    // Must stay the same button from Awake to OnDestroy, since the handler is removed from
    // whichever button is set at that time.
    Ref<vxButton> unselectButton;
    Ref<vxControlNavigator> controlNavigator;

private:
    void Awake();
    void OnDestroy();
    void OnPress();
};
} // namespace vx
