// QuarnEngine.EventSystems.EventTrigger: takes every UI event and forwards it to the stored callbacks
// of the entries of its type, in list order, so scene data can react without a script of its own.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.UI/EventSystems/BaseEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventInterfaces.h"
#include "Scripts/QuarnEngine/Events/QuarnEvent.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace QuarnEngine::EventSystems
{
// Entry::eventID holds one of these values and EventTrigger::Execute compares it for equality. The
// seventeen values pair one to one with the handler interfaces of EventTrigger. Each number is
// written out, so moving a line does not renumber the others.
enum class EventTriggerType : int32_t
{
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16
};

// The component implements all seventeen interfaces whatever its entries are, so a test for a
// handler interface succeeds on it even for events that have no entry; Execute then finds no match
// and calls nothing.
class EventTrigger : public MonoBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler
{
    OXBIND_CLASS(EventTrigger, MonoBehaviour)
public:
    // Fixes the event argument to BaseEventData, which lets one callback type serve pointer, axis
    // and plain events alike, and gives the closed generic a class name of its own.
    class TriggerEvent : public Events::QuarnEvent<BaseEventData>
    {
        OXBIND_CLASS(TriggerEvent, Events::QuarnEvent<BaseEventData>)
    public:
        TriggerEvent() = default;
    };

    // Pairs one event type with one callback. Entries are independent, so two of them may name the
    // same type and both will fire.
    class Entry final : public System::Object
    {
        OXBIND_CLASS(Entry, System::Object)
    public:
        Entry();
        // An entry whose type is never set reacts to clicks.
        EventTriggerType eventID = EventTriggerType::PointerClick;
        // Filled by the constructor, but it may be replaced or set to null afterwards.
        Ref<TriggerEvent> callback;
    };

    EventTrigger() = default;

    virtual void OnPointerEnter(Ref<PointerEventData> eventData) override;
    virtual void OnPointerExit(Ref<PointerEventData> eventData) override;
    virtual void OnDrag(Ref<PointerEventData> eventData) override;
    virtual void OnDrop(Ref<PointerEventData> eventData) override;
    virtual void OnPointerDown(Ref<PointerEventData> eventData) override;
    virtual void OnPointerUp(Ref<PointerEventData> eventData) override;
    virtual void OnPointerClick(Ref<PointerEventData> eventData) override;
    virtual void OnSelect(Ref<BaseEventData> eventData) override;
    virtual void OnDeselect(Ref<BaseEventData> eventData) override;
    virtual void OnScroll(Ref<PointerEventData> eventData) override;
    virtual void OnMove(Ref<AxisEventData> eventData) override;
    virtual void OnUpdateSelected(Ref<BaseEventData> eventData) override;
    virtual void OnInitializePotentialDrag(Ref<PointerEventData> eventData) override;
    virtual void OnBeginDrag(Ref<PointerEventData> eventData) override;
    virtual void OnEndDrag(Ref<PointerEventData> eventData) override;
    virtual void OnSubmit(Ref<BaseEventData> eventData) override;
    virtual void OnCancel(Ref<BaseEventData> eventData) override;

    // Null until scene data or a script supplies the list.
    Ref<System::Collections::Generic::List<Entry>> delegates;

private:
    // Shared by the seventeen overrides above; being private, it can be reached from a subclass
    // only through them.
    void Execute(EventTriggerType id, Ref<BaseEventData> eventData);
};
} // namespace QuarnEngine::EventSystems
// Stands after the namespace has closed, so the enum is named in full. OXBIND_DEFINE_ENUM in the
// .cpp supplies its values.
OXBIND_ENUM(QuarnEngine::EventSystems::EventTriggerType)
