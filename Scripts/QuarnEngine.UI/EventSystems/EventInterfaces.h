// The handler interfaces of QuarnEngine.EventSystems: a component receives an event by implementing
// its interface. Each extends the empty marker IEventSystemHandler, under which the event lists hold
// the components.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine::EventSystems
{
using Oxbind::Ref;
// Forward declarations are enough here, as the records appear only as Ref parameters of pure
// virtual functions; code that reads a record includes its own header.
class BaseEventData;
class PointerEventData;
class AxisEventData;

// Gives unrelated handler types one common base, so a single list can hold them whatever event
// they take.
class IEventSystemHandler : public Oxbind::Interface
{
    OXBIND_INTERFACE(IEventSystemHandler)
};

class IPointerEnterHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(IPointerEnterHandler)
public:
    // Reaches the ancestors of the entered object as well, up to but not including the common root
    // with the object left behind. The record's pointerEnter is not yet the new object.
    virtual void OnPointerEnter(Ref<PointerEventData> eventData) = 0;
};

class IPointerExitHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(IPointerExitHandler)
public:
    // Not sent when the pointer moves from an object to one of its descendants: the pointer still
    // counts as inside the ancestor.
    virtual void OnPointerExit(Ref<PointerEventData> eventData) = 0;
};

class IPointerDownHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(IPointerDownHandler)
public:
    virtual void OnPointerDown(Ref<PointerEventData> eventData) = 0;
};

class IPointerUpHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(IPointerUpHandler)
public:
    virtual void OnPointerUp(Ref<PointerEventData> eventData) = 0;
};

class IPointerClickHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(IPointerClickHandler)
public:
    virtual void OnPointerClick(Ref<PointerEventData> eventData) = 0;
};

class IInitializePotentialDragHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(IInitializePotentialDragHandler)
public:
    virtual void OnInitializePotentialDrag(Ref<PointerEventData> eventData) = 0;
};

class IBeginDragHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(IBeginDragHandler)
public:
    virtual void OnBeginDrag(Ref<PointerEventData> eventData) = 0;
};

class IDragHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(IDragHandler)
public:
    virtual void OnDrag(Ref<PointerEventData> eventData) = 0;
};

class IEndDragHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(IEndDragHandler)
public:
    virtual void OnEndDrag(Ref<PointerEventData> eventData) = 0;
};

class IDropHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(IDropHandler)
public:
    virtual void OnDrop(Ref<PointerEventData> eventData) = 0;
};

class IScrollHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(IScrollHandler)
public:
    virtual void OnScroll(Ref<PointerEventData> eventData) = 0;
};

class IUpdateSelectedHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(IUpdateSelectedHandler)
public:
    // The plain record still gives access to the selection through get_selectedObject, and Use
    // marks it as consumed.
    virtual void OnUpdateSelected(Ref<BaseEventData> eventData) = 0;
};

class ISelectHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(ISelectHandler)
public:
    // The event system already reports this object as the current selection. Selecting another
    // object from inside the callback is refused and logged, because the selection guard is still
    // held.
    virtual void OnSelect(Ref<BaseEventData> eventData) = 0;
};

class IDeselectHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(IDeselectHandler)
public:
    // The event system still reports the old object as selected at this point, and the new one is
    // not available from it. The guard applies here as well, so the callback cannot redirect the
    // selection.
    virtual void OnDeselect(Ref<BaseEventData> eventData) = 0;
};

class IMoveHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(IMoveHandler)
public:
    // The record carries both the raw vector and the direction derived from it. Modules that use
    // BaseInputModule::GetAxisEventData overwrite the same record on the next move.
    virtual void OnMove(Ref<AxisEventData> eventData) = 0;
};

class ISubmitHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(ISubmitHandler)
public:
    // The record may be shared between events, so keep no reference to it for later use.
    virtual void OnSubmit(Ref<BaseEventData> eventData) = 0;
};

class ICancelHandler : public IEventSystemHandler
{
    OXBIND_INTERFACE(ICancelHandler)
public:
    virtual void OnCancel(Ref<BaseEventData> eventData) = 0;
};
} // namespace QuarnEngine::EventSystems
