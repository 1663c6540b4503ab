// The interaction scene tests' own script assembly "QuarnEngine.UI.InteractionTests.dll": a button
// that notes the states it shows and listeners that note what reaches them.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/EventInterfaces.h"
#include "Scripts/QuarnEngine.UI/UI/Button.h"
#include "Scripts/QuarnEngine.UI/UI/InputField.h"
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

// An input field whose caret, validation and typing a test can reach; it notes its change and
// end-edit events as "<object> change <text>" and "<object> end <text>".
class OpenInputField : public UI::InputField
{
    OXBIND_CLASS(OpenInputField, UI::InputField)
public:
    void Awake() override;
    void Changed(Ref<System::String> value);
    void Ended(Ref<System::String> value);
    char16_t Check(Ref<System::String> text, int32_t pos, char16_t ch) { return Validate(text, pos, ch); }
    // Each character through the typed-character path.
    void Type(const char* characters);
    void SetCaret(int32_t anchor, int32_t moving)
    {
        set_caretPosition(anchor);
        set_caretSelectPos(moving);
    }
    int32_t Anchor() { return get_caretPosition(); }
    int32_t Moving() { return get_caretSelectPos(); }
    bool CaretVisible() { return m_CaretVisible; }
    int32_t DrawStart() { return m_DrawStart; }
    void Late() { LateUpdate(); }
    EditState Key(Ref<Event> evt) { return KeyPressed(evt); }
    static Ref<TouchScreenKeyboard> OpenKeyboard() { return m_Keyboard; }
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
