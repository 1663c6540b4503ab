/*
 * Raises the click event for left clicks and submits, in both cases through Press, which ignores a
 * button that is inactive or not interactable. A submit has no pointer to show a press and
 * release, so it sets the pressed look itself and starts a coroutine that later restores the
 * current state.
 */
#include "Scripts/QuarnEngine.UI/UI/Button.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"
#include "Scripts/QuarnEngine/Time.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace QuarnEngine;
using namespace QuarnEngine::UI;

Button::Button() : m_OnClick(Oxbind::New<ButtonClickedEvent>())
{
}

void Button::Press()
{
    if (!IsActive() || !IsInteractable())
        return;
    m_OnClick->Invoke();
}

void Button::OnPointerClick(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    Press();
}

void Button::OnSubmit(Ref<BaseEventData>)
{
    Press();
    // A listener may have disabled the button.
    if (!IsActive() || !IsInteractable())
        return;
    DoStateTransition(SelectionState::Pressed, false);
    StartCoroutine(OnFinishSubmit());
}

Ref<System::Collections::IEnumerator> Button::OnFinishSubmit()
{
    // Read once, so a later change of the colours does not alter a running wait. With a fade time
    // of 0.1 and frames of 0.04, elapsedTime goes 0.04, 0.08, 0.12: three yields, then the state
    // is restored. A fade time of 0 skips the wait.
    const float fadeTime = get_colors().get_fadeDuration();
    float elapsedTime = 0.0f;
    while (elapsedTime < fadeTime)
    {
        elapsedTime += Time::get_unscaledDeltaTime();
        co_yield nullptr;
    }
    // The state is asked for now and not remembered from the submit, since selection may have
    // changed during the wait.
    DoStateTransition(get_currentSelectionState(), false);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI::Button, ButtonClickedEvent)

void Button::ButtonClickedEvent::Bind(ClassBuilder<ButtonClickedEvent>& c)
{
    c.Serializable();
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, Button)

void Button::Bind(ClassBuilder<Button>& c)
{
    using namespace QuarnEngine::EventSystems;
    c.Implements<IPointerClickHandler>().Implements<ISubmitHandler>();
    c.Attribute<AddComponentMenu>(System::String::New("UI/Button"), 30);
    // Data saved under the earlier name onClick still loads into this field.
    c.Field("m_OnClick", &Button::m_OnClick, Access::Private)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("onClick")
        .Attribute<SerializeField>();
    c.Property("onClick", &Button::get_onClick, &Button::set_onClick);
    c.Method("Press", &Button::Press, Access::Private);
    c.Virtual("OnPointerClick", &Button::OnPointerClick);
    c.Virtual("OnSubmit", &Button::OnSubmit);
    c.Method("OnFinishSubmit", &Button::OnFinishSubmit, Access::Private);
}
