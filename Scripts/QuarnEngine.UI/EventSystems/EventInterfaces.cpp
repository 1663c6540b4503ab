/*
 * Describes the event handler interfaces to the run time. Each Bind below the marker names
 * IEventSystemHandler as the base and registers a single callback, whose parameter type decides
 * which event record the handler gets. The interfaces do not build on one another, so a component
 * opts into each event separately.
 */
#include "Scripts/QuarnEngine.UI/EventSystems/EventInterfaces.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"

using Oxbind::ClassBuilder;
using namespace QuarnEngine::EventSystems;

// The marker has no callbacks, so its Bind stays empty; it still needs a definition because the
// others name it in Implements.
OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, IEventSystemHandler)

void IEventSystemHandler::Bind(ClassBuilder<IEventSystemHandler>&)
{
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, IPointerEnterHandler)

void IPointerEnterHandler::Bind(ClassBuilder<IPointerEnterHandler>& c)
{
    // Repeats for the run time the base that the C++ class declares in the header; the two
    // statements have to be kept in step.
    c.Implements<IEventSystemHandler>();
    c.Method("OnPointerEnter", &IPointerEnterHandler::OnPointerEnter);
}

// BaseInputModule::HandlePointerExitAndEnter sends the exits before the enters, so the old branch
// is told first.
OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, IPointerExitHandler)

void IPointerExitHandler::Bind(ClassBuilder<IPointerExitHandler>& c)
{
    c.Implements<IEventSystemHandler>();
    c.Method("OnPointerExit", &IPointerExitHandler::OnPointerExit);
}

// Down, up and click are three separate contracts: implementing one does not bring the callbacks
// of the others.
OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, IPointerDownHandler)

void IPointerDownHandler::Bind(ClassBuilder<IPointerDownHandler>& c)
{
    c.Implements<IEventSystemHandler>();
    c.Method("OnPointerDown", &IPointerDownHandler::OnPointerDown);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, IPointerUpHandler)

void IPointerUpHandler::Bind(ClassBuilder<IPointerUpHandler>& c)
{
    c.Implements<IEventSystemHandler>();
    c.Method("OnPointerUp", &IPointerUpHandler::OnPointerUp);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, IPointerClickHandler)

void IPointerClickHandler::Bind(ClassBuilder<IPointerClickHandler>& c)
{
    c.Implements<IEventSystemHandler>();
    c.Method("OnPointerClick", &IPointerClickHandler::OnPointerClick);
}

// The drag events are spread over this interface and the begin, drag and end ones. A component
// that implements only IDragHandler gets no notice of the start or the end through it.
OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, IInitializePotentialDragHandler)

void IInitializePotentialDragHandler::Bind(ClassBuilder<IInitializePotentialDragHandler>& c)
{
    c.Implements<IEventSystemHandler>();
    c.Method("OnInitializePotentialDrag", &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, IBeginDragHandler)

void IBeginDragHandler::Bind(ClassBuilder<IBeginDragHandler>& c)
{
    c.Implements<IEventSystemHandler>();
    c.Method("OnBeginDrag", &IBeginDragHandler::OnBeginDrag);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, IDragHandler)

void IDragHandler::Bind(ClassBuilder<IDragHandler>& c)
{
    c.Implements<IEventSystemHandler>();
    c.Method("OnDrag", &IDragHandler::OnDrag);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, IEndDragHandler)

void IEndDragHandler::Bind(ClassBuilder<IEndDragHandler>& c)
{
    c.Implements<IEventSystemHandler>();
    c.Method("OnEndDrag", &IEndDragHandler::OnEndDrag);
}

// Separate from IEndDragHandler, though both callbacks take a PointerEventData.
OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, IDropHandler)

void IDropHandler::Bind(ClassBuilder<IDropHandler>& c)
{
    c.Implements<IEventSystemHandler>();
    c.Method("OnDrop", &IDropHandler::OnDrop);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, IScrollHandler)

void IScrollHandler::Bind(ClassBuilder<IScrollHandler>& c)
{
    c.Implements<IEventSystemHandler>();
    c.Method("OnScroll", &IScrollHandler::OnScroll);
}

// From here on the callbacks no longer take a pointer record: they get the plain BaseEventData,
// except OnMove, which gets an AxisEventData.
OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, IUpdateSelectedHandler)

void IUpdateSelectedHandler::Bind(ClassBuilder<IUpdateSelectedHandler>& c)
{
    c.Implements<IEventSystemHandler>();
    c.Method("OnUpdateSelected", &IUpdateSelectedHandler::OnUpdateSelected);
}

// EventSystem::SetSelectedGameObject sends this after it has stored the new selection.
OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, ISelectHandler)

void ISelectHandler::Bind(ClassBuilder<ISelectHandler>& c)
{
    c.Implements<IEventSystemHandler>();
    c.Method("OnSelect", &ISelectHandler::OnSelect);
}

// Sent before the selection changes, so it precedes the matching select event.
OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, IDeselectHandler)

void IDeselectHandler::Bind(ClassBuilder<IDeselectHandler>& c)
{
    c.Implements<IEventSystemHandler>();
    c.Method("OnDeselect", &IDeselectHandler::OnDeselect);
}

// The only interface here whose callback takes the axis record, since the handler needs a
// direction.
OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, IMoveHandler)

void IMoveHandler::Bind(ClassBuilder<IMoveHandler>& c)
{
    c.Implements<IEventSystemHandler>();
    c.Method("OnMove", &IMoveHandler::OnMove);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, ISubmitHandler)

void ISubmitHandler::Bind(ClassBuilder<ISubmitHandler>& c)
{
    c.Implements<IEventSystemHandler>();
    c.Method("OnSubmit", &ISubmitHandler::OnSubmit);
}

// Submit and cancel share the plain record type, so the callback itself, not the data, tells a
// component which of the two happened.
OXBIND_DEFINE_INTERFACE(QuarnEngine::EventSystems, ICancelHandler)

void ICancelHandler::Bind(ClassBuilder<ICancelHandler>& c)
{
    c.Implements<IEventSystemHandler>();
    c.Method("OnCancel", &ICancelHandler::OnCancel);
}
