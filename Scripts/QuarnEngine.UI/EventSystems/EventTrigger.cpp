/*
 * Turns seventeen separate UI handler calls into one lookup over a list of entries. Each On...
 * method passes its own EventTriggerType and the event data to Execute, which walks delegates and
 * invokes the callback of the entries whose eventID matches. The only state the calls share is
 * that list, which may be null and which callbacks may change while it is being walked. The rest
 * registers the enum, the two nested classes and the component itself, and those records have to
 * stay in step with the declarations in the header.
 */
#include "Scripts/QuarnEngine.UI/EventSystems/EventTrigger.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine/Attributes.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace QuarnEngine;
using namespace QuarnEngine::EventSystems;

// A new entry starts with an empty TriggerEvent of its own, so listeners can be added at once. The
// field is public and can be set to null later, which is why Execute still tests it.
EventTrigger::Entry::Entry() : callback(Oxbind::New<TriggerEvent>())
{
}

// Several entries may carry the same id, and they fire one after another with the same eventData
// object, so a change one callback makes to it is seen by the next.
void EventTrigger::Execute(EventTriggerType id, Ref<BaseEventData> eventData)
{
    // The local reference keeps the walk on the list it started with, even if a callback assigns
    // another list to delegates.
    Ref<System::Collections::Generic::List<Entry>> entries = delegates;
    if (entries == nullptr)
        return;
    // Entries added by a callback wait for the next event; entries it removes shorten the walk.
    const int32_t count = entries->get_Count();
    // Both limits matter. With three entries, a callback that appends a fourth leaves count at 3,
    // so index 3 is not visited; a callback at index 0 that removes the last entry brings
    // get_Count() to 2, so the walk ends after index 1 instead of reading past the end.
    for (int32_t i = 0; i < count && i < entries->get_Count(); ++i)
    {
        // The entry is held in a local because its callback may take it out of the list while it
        // runs. Null entries and entries without a callback are passed over.
        Ref<Entry> entry = (*entries)[i];
        if (entry != nullptr && entry->eventID == id && entry->callback != nullptr)
            entry->callback->Invoke(eventData);
    }
}

// This method and its siblings are virtual, so a subclass that overrides one without calling the
// base version stops the stored entries from firing for that event.
void EventTrigger::OnPointerEnter(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::PointerEnter, eventData);
}

void EventTrigger::OnPointerExit(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::PointerExit, eventData);
}

void EventTrigger::OnDrag(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::Drag, eventData);
}

void EventTrigger::OnDrop(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::Drop, eventData);
}

void EventTrigger::OnPointerDown(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::PointerDown, eventData);
}

void EventTrigger::OnPointerUp(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::PointerUp, eventData);
}

void EventTrigger::OnPointerClick(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::PointerClick, eventData);
}

// Selection events carry plain BaseEventData, so nothing is widened on the way to Execute as it is
// for the pointer events.
void EventTrigger::OnSelect(Ref<BaseEventData> eventData)
{
    Execute(EventTriggerType::Select, eventData);
}

void EventTrigger::OnDeselect(Ref<BaseEventData> eventData)
{
    Execute(EventTriggerType::Deselect, eventData);
}

void EventTrigger::OnScroll(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::Scroll, eventData);
}

// The axis data is widened to BaseEventData here, so a callback that needs the move details has to
// cast it back to AxisEventData.
void EventTrigger::OnMove(Ref<AxisEventData> eventData)
{
    Execute(EventTriggerType::Move, eventData);
}

void EventTrigger::OnUpdateSelected(Ref<BaseEventData> eventData)
{
    Execute(EventTriggerType::UpdateSelected, eventData);
}

void EventTrigger::OnInitializePotentialDrag(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::InitializePotentialDrag, eventData);
}

void EventTrigger::OnBeginDrag(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::BeginDrag, eventData);
}

void EventTrigger::OnEndDrag(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::EndDrag, eventData);
}

void EventTrigger::OnSubmit(Ref<BaseEventData> eventData)
{
    Execute(EventTriggerType::Submit, eventData);
}

void EventTrigger::OnCancel(Ref<BaseEventData> eventData)
{
    Execute(EventTriggerType::Cancel, eventData);
}

// Names are given as text and values are taken from the enum, so a new enumerator needs its own
// line here to be known by name.
OXBIND_DEFINE_ENUM(QuarnEngine::EventSystems, EventTriggerType)
{
    c.Value("PointerEnter", EventTriggerType::PointerEnter);
    c.Value("PointerExit", EventTriggerType::PointerExit);
    c.Value("PointerDown", EventTriggerType::PointerDown);
    c.Value("PointerUp", EventTriggerType::PointerUp);
    c.Value("PointerClick", EventTriggerType::PointerClick);
    c.Value("Drag", EventTriggerType::Drag);
    c.Value("Drop", EventTriggerType::Drop);
    c.Value("Scroll", EventTriggerType::Scroll);
    c.Value("UpdateSelected", EventTriggerType::UpdateSelected);
    c.Value("Select", EventTriggerType::Select);
    c.Value("Deselect", EventTriggerType::Deselect);
    c.Value("Move", EventTriggerType::Move);
    c.Value("InitializePotentialDrag", EventTriggerType::InitializePotentialDrag);
    c.Value("BeginDrag", EventTriggerType::BeginDrag);
    c.Value("EndDrag", EventTriggerType::EndDrag);
    c.Value("Submit", EventTriggerType::Submit);
    c.Value("Cancel", EventTriggerType::Cancel);
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems::EventTrigger, TriggerEvent)

void EventTrigger::TriggerEvent::Bind(ClassBuilder<TriggerEvent>& c)
{
    c.Serializable();
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems::EventTrigger, Entry)

void EventTrigger::Entry::Bind(ClassBuilder<Entry>& c)
{
    c.Serializable();
    c.Field("eventID", &Entry::eventID);
    c.Field("callback", &Entry::callback);
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, EventTrigger)

void EventTrigger::Bind(ClassBuilder<EventTrigger>& c)
{
    // These calls repeat the seventeen interfaces of the C++ base list. The two lists are kept by
    // hand, so an interface added to one has to be added to the other.
    c.Implements<IPointerEnterHandler>().Implements<IPointerExitHandler>().Implements<IPointerDownHandler>().Implements<IPointerUpHandler>();
    c.Implements<IPointerClickHandler>().Implements<IInitializePotentialDragHandler>().Implements<IBeginDragHandler>();
    c.Implements<IDragHandler>().Implements<IEndDragHandler>().Implements<IDropHandler>().Implements<IScrollHandler>();
    c.Implements<IUpdateSelectedHandler>().Implements<ISelectHandler>().Implements<IDeselectHandler>().Implements<IMoveHandler>();
    c.Implements<ISubmitHandler>().Implements<ICancelHandler>();
    c.Attribute<AddComponentMenu>(System::String::New("Event/Event Trigger"));
    // Bound without Access::Private, in line with the public member, unlike Execute at the end.
    c.Field("delegates", &EventTrigger::delegates);
    c.Virtual("OnPointerEnter", &EventTrigger::OnPointerEnter);
    c.Virtual("OnPointerExit", &EventTrigger::OnPointerExit);
    c.Virtual("OnDrag", &EventTrigger::OnDrag);
    c.Virtual("OnDrop", &EventTrigger::OnDrop);
    c.Virtual("OnPointerDown", &EventTrigger::OnPointerDown);
    c.Virtual("OnPointerUp", &EventTrigger::OnPointerUp);
    c.Virtual("OnPointerClick", &EventTrigger::OnPointerClick);
    c.Virtual("OnSelect", &EventTrigger::OnSelect);
    c.Virtual("OnDeselect", &EventTrigger::OnDeselect);
    c.Virtual("OnScroll", &EventTrigger::OnScroll);
    c.Virtual("OnMove", &EventTrigger::OnMove);
    c.Virtual("OnUpdateSelected", &EventTrigger::OnUpdateSelected);
    c.Virtual("OnInitializePotentialDrag", &EventTrigger::OnInitializePotentialDrag);
    c.Virtual("OnBeginDrag", &EventTrigger::OnBeginDrag);
    c.Virtual("OnEndDrag", &EventTrigger::OnEndDrag);
    c.Virtual("OnSubmit", &EventTrigger::OnSubmit);
    c.Virtual("OnCancel", &EventTrigger::OnCancel);
    c.Method("Execute", &EventTrigger::Execute, Access::Private);
}
