// The interaction scene tests' own script assembly "QuarnEngine.UI.InteractionTests.dll": a button
// that notes the states it shows and listeners that note what reaches them.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/EventInterfaces.h"
#include "Scripts/QuarnEngine.UI/UI/Button.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace Oxbind
{
class AssemblyBuilder;
}

inline constexpr const char kInteractionSceneScriptsAssemblyName[] = "QuarnEngine.UI.InteractionTests.dll";
void RegisterInteractionSceneScripts(Oxbind::AssemblyBuilder& assembly);

namespace InteractionSceneScripts
{
using namespace QuarnEngine;

// Notes "<frame> <object> <state>" for each transition, "instant" appended for the instant ones.
class NotedButton : public UI::Button
{
    OXBIND_CLASS(NotedButton, UI::Button)
protected:
    void DoStateTransition(SelectionState state, bool instant) override;
};

// Listeners for events: each notes "<frame> <object> <what>".
class Listener : public MonoBehaviour
{
    OXBIND_CLASS(Listener, MonoBehaviour)
public:
    void Heard();
    void HeardAgain();
    // Turns the button beside it non-interactable.
    void DisableButton();
    // "saw <record class>", with the direction and vector of an axis record.
    void Saw(Ref<EventSystems::BaseEventData> eventData);
    // Empties the list of the event trigger beside it.
    void ClearTrigger(Ref<EventSystems::BaseEventData> eventData);
};

// Notes "<frame> <object> <event>" for the pointer events a UI element or a collider receives.
class PointerNoter : public MonoBehaviour,
                     public EventSystems::IPointerEnterHandler,
                     public EventSystems::IPointerExitHandler,
                     public EventSystems::IPointerDownHandler,
                     public EventSystems::IPointerUpHandler,
                     public EventSystems::IPointerClickHandler
{
    OXBIND_CLASS(PointerNoter, MonoBehaviour)
public:
    void OnPointerEnter(Ref<EventSystems::PointerEventData> eventData) override;
    void OnPointerExit(Ref<EventSystems::PointerEventData> eventData) override;
    void OnPointerDown(Ref<EventSystems::PointerEventData> eventData) override;
    void OnPointerUp(Ref<EventSystems::PointerEventData> eventData) override;
    void OnPointerClick(Ref<EventSystems::PointerEventData> eventData) override;
};

// A scroll handler's drag events: "<frame> <object> <event>".
class DragNoter : public MonoBehaviour,
                  public EventSystems::IInitializePotentialDragHandler,
                  public EventSystems::IBeginDragHandler,
                  public EventSystems::IDragHandler,
                  public EventSystems::IEndDragHandler
{
    OXBIND_CLASS(DragNoter, MonoBehaviour)
public:
    void OnInitializePotentialDrag(Ref<EventSystems::PointerEventData> eventData) override;
    void OnBeginDrag(Ref<EventSystems::PointerEventData> eventData) override;
    void OnDrag(Ref<EventSystems::PointerEventData> eventData) override;
    void OnEndDrag(Ref<EventSystems::PointerEventData> eventData) override;
};
} // namespace InteractionSceneScripts
