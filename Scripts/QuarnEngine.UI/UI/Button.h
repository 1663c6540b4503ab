// QuarnEngine.UI.Button: the push button. A left click or a submit raises onClick; a submit also
// shows the pressed state for the fade duration of unscaled time.
#pragma once

#include "Scripts/QuarnEngine.UI/UI/Selectable.h"
#include "Scripts/QuarnEngine/Events/QuarnEvent.h"

namespace System::Collections
{
class IEnumerator;
}

namespace QuarnEngine::UI
{
class Button : public Selectable, public EventSystems::IPointerClickHandler, public EventSystems::ISubmitHandler
{
    OXBIND_CLASS(Button, Selectable)
public:
    class ButtonClickedEvent : public Events::QuarnEvent<>
    {
        OXBIND_CLASS(ButtonClickedEvent, Events::QuarnEvent<>)
    public:
        ButtonClickedEvent() = default;
    };

    Button();

    Ref<ButtonClickedEvent> get_onClick() { return m_OnClick; }
    void set_onClick(Ref<ButtonClickedEvent> value) { m_OnClick = value; }

    virtual void OnPointerClick(Ref<PointerEventData> eventData) override;
    virtual void OnSubmit(Ref<BaseEventData> eventData) override;

private:
    void Press();
    Ref<System::Collections::IEnumerator> OnFinishSubmit();

    Ref<ButtonClickedEvent> m_OnClick;
};
} // namespace QuarnEngine::UI
