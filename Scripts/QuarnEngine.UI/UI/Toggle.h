// QuarnEngine.UI.Toggle: the on/off control. A left click or a submit flips it; its graphic fades in
// while on and out while off; a toggle group may make it one of a set of which only one is on.
#pragma once

#include "Scripts/QuarnEngine.UI/UI/CanvasUpdateRegistry.h"
#include "Scripts/QuarnEngine.UI/UI/Selectable.h"
#include "Scripts/QuarnEngine/Events/QuarnEvent.h"

namespace QuarnEngine::UI
{
class ToggleGroup;

class Toggle : public Selectable, public EventSystems::IPointerClickHandler, public EventSystems::ISubmitHandler, public ICanvasElement
{
    OXBIND_CLASS(Toggle, Selectable)
public:
    enum class ToggleTransition : int32_t
    {
        None = 0,
        Fade = 1
    };

    class ToggleEvent : public Events::QuarnEvent<bool>
    {
        OXBIND_CLASS(ToggleEvent, Events::QuarnEvent<bool>)
    public:
        ToggleEvent() = default;
    };

    Toggle();

    Ref<ToggleGroup> get_group() { return m_Group; }
    // Joins the group and shows the state at once.
    void set_group(Ref<ToggleGroup> value);
    bool get_isOn() { return m_IsOn; }
    void set_isOn(bool value) { Set(value); }

    virtual void Rebuild(CanvasUpdate executing) override;
    virtual void OnPointerClick(Ref<PointerEventData> eventData) override;
    virtual void OnSubmit(Ref<BaseEventData> eventData) override;
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
    Ref<Transform> get_transform() override { return Component::get_transform(); }

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    Ref<Graphic> graphic;

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void SetToggleGroup(Ref<ToggleGroup> newGroup, bool setMemberValue);
    void Set(bool value);
    void Set(bool value, bool sendCallback);
    void PlayEffect(bool instant);
    void InternalToggle();

    Ref<ToggleGroup> m_Group;

public:
    Ref<ToggleEvent> onValueChanged;

private:
    bool m_IsOn = false;
};
} // namespace QuarnEngine::UI
OXBIND_ENUM(QuarnEngine::UI::Toggle::ToggleTransition)
