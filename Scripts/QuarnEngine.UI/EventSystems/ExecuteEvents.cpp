/*
 * Connects UI events to the handler interfaces through one cached delegate per interface. A getter
 * runs Initialize and returns a delegate bound to the Execute overload for that interface;
 * invoking it with a handler and event data narrows the data where needed and calls the matching
 * On... method. Further helpers build the chain of parents an event can climb, raise or log type
 * errors, and lend out reusable lists. All of it rests on static state that is null until
 * Initialize has run, so access goes through the getters, HandlerListPool or BorrowTransformList,
 * and each borrowed transform list has to be given back.
 */
#include "Scripts/QuarnEngine.UI/EventSystems/ExecuteEvents.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/Type.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::GenericArgument;
using Oxbind::Ref;
using Oxbind::TypeInfo;
using namespace QuarnEngine::EventSystems;

// Describes the call shape shared by all EventFunction types: no result, the handler as the
// generic argument, then the event data. EventFunction<IDragHandler>, for example, is called with
// a Ref<IDragHandler> and a Ref<BaseEventData>.
void EventFunction1Body::Bind(ClassBuilder<EventFunction1Body>& c)
{
    c.Sealed();
    c.DelegateInvoke<void, GenericArgument<0>, Ref<BaseEventData>>();
}

// The function-local static declares the generic definition on the first call and yields the same
// pointer on later ones; C++ guarantees that this happens once even when several threads arrive
// together.
TypeInfo* EventFunction1Body::Definition()
{
    // The suffix `1 is the .NET way of writing one type parameter, so it has to agree with the
    // count of 1 passed after it.
    static TypeInfo* const s_Class = Oxbind::Internal::DeclareSharedGeneric<EventFunction1Body>(
        "QuarnEngine::EventSystems::ExecuteEvents", "EventFunction`1", 1, System::MulticastDelegate::StaticClass());
    return s_Class;
}

// These seventeen references start out null and are filled together by Initialize. Code in this
// class that reads one directly, without its getter, may get null.
Ref<EventFunction<IPointerEnterHandler>> ExecuteEvents::s_PointerEnterHandler;
Ref<EventFunction<IPointerExitHandler>> ExecuteEvents::s_PointerExitHandler;
Ref<EventFunction<IPointerDownHandler>> ExecuteEvents::s_PointerDownHandler;
Ref<EventFunction<IPointerUpHandler>> ExecuteEvents::s_PointerUpHandler;
Ref<EventFunction<IPointerClickHandler>> ExecuteEvents::s_PointerClickHandler;
Ref<EventFunction<IInitializePotentialDragHandler>> ExecuteEvents::s_InitializePotentialDragHandler;
Ref<EventFunction<IBeginDragHandler>> ExecuteEvents::s_BeginDragHandler;
Ref<EventFunction<IDragHandler>> ExecuteEvents::s_DragHandler;
Ref<EventFunction<IEndDragHandler>> ExecuteEvents::s_EndDragHandler;
Ref<EventFunction<IDropHandler>> ExecuteEvents::s_DropHandler;
Ref<EventFunction<IScrollHandler>> ExecuteEvents::s_ScrollHandler;
Ref<EventFunction<IUpdateSelectedHandler>> ExecuteEvents::s_UpdateSelectedHandler;
Ref<EventFunction<ISelectHandler>> ExecuteEvents::s_SelectHandler;
Ref<EventFunction<IDeselectHandler>> ExecuteEvents::s_DeselectHandler;
Ref<EventFunction<IMoveHandler>> ExecuteEvents::s_MoveHandler;
Ref<EventFunction<ISubmitHandler>> ExecuteEvents::s_SubmitHandler;
Ref<EventFunction<ICancelHandler>> ExecuteEvents::s_CancelHandler;
// Doubles as the mark that Initialize has run, so it must not be reset or filled anywhere else.
Ref<QuarnEngine::UI::ObjectPool<ExecuteEvents::HandlerList>> ExecuteEvents::s_HandlerListPool;
// Lent to the outermost borrower only; borrowers that arrive while it is out get a list from
// s_TransformListPool.
Ref<ExecuteEvents::TransformList> ExecuteEvents::s_InternalTransformList;
Ref<QuarnEngine::UI::ObjectPool<ExecuteEvents::TransformList>> ExecuteEvents::s_TransformListPool;
// Number of transform lists currently lent out. Zero means s_InternalTransformList is free.
int32_t ExecuteEvents::s_HierarchyDepth = 0;

// The class initialiser: the delegates, the handler-list pool and the transform list, once.
void ExecuteEvents::Initialize()
{
    // Each getter comes through here, so after the first call the cost is this one test. The pool
    // is filled after the delegates, so seeing it non-null means the delegates are there too.
    if (s_HandlerListPool != nullptr)
        return;
    // Execute has seventeen overloads, and the cast names the one to bind. Interface type, cast
    // and target field must agree on each line, since the delegate decides which On... method an
    // event ends up in.
    s_PointerEnterHandler = Oxbind::NewDelegate<EventFunction<IPointerEnterHandler>>(static_cast<void (*)(Ref<IPointerEnterHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    s_PointerExitHandler = Oxbind::NewDelegate<EventFunction<IPointerExitHandler>>(static_cast<void (*)(Ref<IPointerExitHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    s_PointerDownHandler = Oxbind::NewDelegate<EventFunction<IPointerDownHandler>>(static_cast<void (*)(Ref<IPointerDownHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    s_PointerUpHandler = Oxbind::NewDelegate<EventFunction<IPointerUpHandler>>(static_cast<void (*)(Ref<IPointerUpHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    s_PointerClickHandler = Oxbind::NewDelegate<EventFunction<IPointerClickHandler>>(static_cast<void (*)(Ref<IPointerClickHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    s_InitializePotentialDragHandler = Oxbind::NewDelegate<EventFunction<IInitializePotentialDragHandler>>(static_cast<void (*)(Ref<IInitializePotentialDragHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    s_BeginDragHandler = Oxbind::NewDelegate<EventFunction<IBeginDragHandler>>(static_cast<void (*)(Ref<IBeginDragHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    s_DragHandler = Oxbind::NewDelegate<EventFunction<IDragHandler>>(static_cast<void (*)(Ref<IDragHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    s_EndDragHandler = Oxbind::NewDelegate<EventFunction<IEndDragHandler>>(static_cast<void (*)(Ref<IEndDragHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    s_DropHandler = Oxbind::NewDelegate<EventFunction<IDropHandler>>(static_cast<void (*)(Ref<IDropHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    s_ScrollHandler = Oxbind::NewDelegate<EventFunction<IScrollHandler>>(static_cast<void (*)(Ref<IScrollHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    s_UpdateSelectedHandler = Oxbind::NewDelegate<EventFunction<IUpdateSelectedHandler>>(static_cast<void (*)(Ref<IUpdateSelectedHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    s_SelectHandler = Oxbind::NewDelegate<EventFunction<ISelectHandler>>(static_cast<void (*)(Ref<ISelectHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    s_DeselectHandler = Oxbind::NewDelegate<EventFunction<IDeselectHandler>>(static_cast<void (*)(Ref<IDeselectHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    s_MoveHandler = Oxbind::NewDelegate<EventFunction<IMoveHandler>>(static_cast<void (*)(Ref<IMoveHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    s_SubmitHandler = Oxbind::NewDelegate<EventFunction<ISubmitHandler>>(static_cast<void (*)(Ref<ISubmitHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    s_CancelHandler = Oxbind::NewDelegate<EventFunction<ICancelHandler>>(static_cast<void (*)(Ref<ICancelHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute));
    // Hands the pool ClearHandlers as its way of emptying a list, so borrowed handler lists do not
    // carry over entries from an earlier use.
    QuarnEngine::UI::ClearingPool(s_HandlerListPool, &ExecuteEvents::ClearHandlers);
    // Created once and kept for good, so an ordinary hierarchy walk that is not nested in another
    // needs no pool access.
    s_InternalTransformList = Oxbind::New<TransformList>(30);
    QuarnEngine::UI::ClearingPool(s_TransformListPool, &ExecuteEvents::ClearTransforms);
}

// Initialize comes first because this may be the first use of the class. The same delegate object
// is returned on each call, so callers can ask for it per event without allocating. The other
// sixteen getters work the same way.
Ref<EventFunction<IPointerEnterHandler>> ExecuteEvents::get_pointerEnterHandler()
{
    Initialize();
    return s_PointerEnterHandler;
}

Ref<EventFunction<IPointerExitHandler>> ExecuteEvents::get_pointerExitHandler()
{
    Initialize();
    return s_PointerExitHandler;
}

Ref<EventFunction<IPointerDownHandler>> ExecuteEvents::get_pointerDownHandler()
{
    Initialize();
    return s_PointerDownHandler;
}

Ref<EventFunction<IPointerUpHandler>> ExecuteEvents::get_pointerUpHandler()
{
    Initialize();
    return s_PointerUpHandler;
}

Ref<EventFunction<IPointerClickHandler>> ExecuteEvents::get_pointerClickHandler()
{
    Initialize();
    return s_PointerClickHandler;
}

// Lacks the Handler suffix its neighbours have. Bind publishes the property under this same
// shorter name, so a rename has to cover both places.
Ref<EventFunction<IInitializePotentialDragHandler>> ExecuteEvents::get_initializePotentialDrag()
{
    Initialize();
    return s_InitializePotentialDragHandler;
}

Ref<EventFunction<IBeginDragHandler>> ExecuteEvents::get_beginDragHandler()
{
    Initialize();
    return s_BeginDragHandler;
}

Ref<EventFunction<IDragHandler>> ExecuteEvents::get_dragHandler()
{
    Initialize();
    return s_DragHandler;
}

Ref<EventFunction<IEndDragHandler>> ExecuteEvents::get_endDragHandler()
{
    Initialize();
    return s_EndDragHandler;
}

Ref<EventFunction<IDropHandler>> ExecuteEvents::get_dropHandler()
{
    Initialize();
    return s_DropHandler;
}

Ref<EventFunction<IScrollHandler>> ExecuteEvents::get_scrollHandler()
{
    Initialize();
    return s_ScrollHandler;
}

Ref<EventFunction<IUpdateSelectedHandler>> ExecuteEvents::get_updateSelectedHandler()
{
    Initialize();
    return s_UpdateSelectedHandler;
}

Ref<EventFunction<ISelectHandler>> ExecuteEvents::get_selectHandler()
{
    Initialize();
    return s_SelectHandler;
}

Ref<EventFunction<IDeselectHandler>> ExecuteEvents::get_deselectHandler()
{
    Initialize();
    return s_DeselectHandler;
}

Ref<EventFunction<IMoveHandler>> ExecuteEvents::get_moveHandler()
{
    Initialize();
    return s_MoveHandler;
}

Ref<EventFunction<ISubmitHandler>> ExecuteEvents::get_submitHandler()
{
    Initialize();
    return s_SubmitHandler;
}

Ref<EventFunction<ICancelHandler>> ExecuteEvents::get_cancelHandler()
{
    Initialize();
    return s_CancelHandler;
}

// The data is checked and narrowed to PointerEventData while the argument is evaluated, so if that
// throws, the handler has not been entered. The handler itself is used without a null test and
// must be a live reference. The next ten overloads follow the same pattern.
void ExecuteEvents::Execute(Ref<IPointerEnterHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnPointerEnter(ValidateEventData<PointerEventData>(eventData));
}

void ExecuteEvents::Execute(Ref<IPointerExitHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnPointerExit(ValidateEventData<PointerEventData>(eventData));
}

void ExecuteEvents::Execute(Ref<IPointerDownHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnPointerDown(ValidateEventData<PointerEventData>(eventData));
}

void ExecuteEvents::Execute(Ref<IPointerUpHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnPointerUp(ValidateEventData<PointerEventData>(eventData));
}

void ExecuteEvents::Execute(Ref<IPointerClickHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnPointerClick(ValidateEventData<PointerEventData>(eventData));
}

void ExecuteEvents::Execute(Ref<IInitializePotentialDragHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnInitializePotentialDrag(ValidateEventData<PointerEventData>(eventData));
}

void ExecuteEvents::Execute(Ref<IBeginDragHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnBeginDrag(ValidateEventData<PointerEventData>(eventData));
}

void ExecuteEvents::Execute(Ref<IDragHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnDrag(ValidateEventData<PointerEventData>(eventData));
}

void ExecuteEvents::Execute(Ref<IEndDragHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnEndDrag(ValidateEventData<PointerEventData>(eventData));
}

void ExecuteEvents::Execute(Ref<IDropHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnDrop(ValidateEventData<PointerEventData>(eventData));
}

void ExecuteEvents::Execute(Ref<IScrollHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnScroll(ValidateEventData<PointerEventData>(eventData));
}

// OnUpdateSelected takes BaseEventData, so the record is passed on unchecked and may be of any
// derived type. The same holds for select, deselect, submit and cancel.
void ExecuteEvents::Execute(Ref<IUpdateSelectedHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnUpdateSelected(eventData);
}

void ExecuteEvents::Execute(Ref<ISelectHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnSelect(eventData);
}

void ExecuteEvents::Execute(Ref<IDeselectHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnDeselect(eventData);
}

// The one overload that needs AxisEventData; a pointer record is the wrong type here although it
// is accepted as BaseEventData by the signature.
void ExecuteEvents::Execute(Ref<IMoveHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnMove(ValidateEventData<AxisEventData>(eventData));
}

// Submit and cancel return to the unchecked form, since their handlers take the base type.
void ExecuteEvents::Execute(Ref<ISubmitHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnSubmit(eventData);
}

void ExecuteEvents::Execute(Ref<ICancelHandler> handler, Ref<BaseEventData> eventData)
{
    handler->OnCancel(eventData);
}

// Lists the transforms an event can climb through, starting with root's own and ending with the
// topmost parent. For a label inside a button inside a canvas the result is label, button, canvas.
// The caller supplies the list, and what it held before is lost.
void ExecuteEvents::GetEventChain(Ref<GameObject> root, Ref<TransformList> eventChain)
{
    // Cleared before the null test, so a null root gives an empty chain and not the leftovers of
    // the previous call.
    eventChain->Clear();
    if (QuarnEngine::Object::op_Equality(root, nullptr))
        return;
    for (Ref<Transform> t = root->get_transform(); QuarnEngine::Object::op_Inequality(t, nullptr); t = t->get_parent())
        eventChain->Add(t);
}

// Raised when event data is not of the type a handler method takes. The first placeholder shows
// the type that arrived, the second the one that was wanted; swapping the arguments would reverse
// the meaning of the message.
void ExecuteEvents::ThrowInvalidType(Ref<BaseEventData> data, Ref<System::Type> expected)
{
    // data->GetType() raises NullReferenceException for a null record, as the run time does.
    Oxbind::ThrowNew<System::ArgumentException>(
        System::String::Format("Invalid type: {0} passed to event expecting {1}", data->GetType(), expected),
        Oxbind::Ref<System::String>());
}

// Throws ArgumentException itself and not ArgumentNullException, so a catch for the narrower type
// does not see it. The second argument is the name of the offending parameter.
void ExecuteEvents::ThrowResultsNull()
{
    Oxbind::ThrowNew<System::ArgumentException>("Results array is null", "results");
}

// Builds an exception only to log it. Nothing is thrown, so control returns to the caller, which
// can carry on with its other handlers. The entry must not be null, because its type is read for
// the message.
void ExecuteEvents::LogWrongHandlerType(Ref<System::Type> expected, Ref<IEventSystemHandler> entry)
{
    // The interface reference is turned back into an Object first, since the run-time type is
    // asked of the object behind it. The message therefore names the concrete class, as in "Type
    // IDragHandler expected EventTrigger received."
    Ref<System::Object> received = Oxbind::As<System::Object>(entry);
    Debug::LogException(Oxbind::New<System::Exception>(
        System::String::Format("Type {0} expected {1} received.", expected->get_Name(), received->GetType()->get_Name())));
}

// Goes through Initialize like the event getters, so the pool exists even when no delegate has
// been asked for yet.
Ref<QuarnEngine::UI::ObjectPool<ExecuteEvents::HandlerList>> ExecuteEvents::HandlerListPool()
{
    Initialize();
    return s_HandlerListPool;
}

// Empties the list but keeps the object, which is what makes it reusable. It is static so that it
// can be handed to the pool as a plain function.
void ExecuteEvents::ClearHandlers(Ref<HandlerList> list)
{
    list->Clear();
}

// Emptying also drops the references to transforms, so an idle pooled list does not hold on to
// objects from an earlier walk.
void ExecuteEvents::ClearTransforms(Ref<TransformList> list)
{
    list->Clear();
}

// Every borrowed list has to go back through ReturnTransformList exactly once. Nested use is
// expected: a handler called during one walk may start another, which must not overwrite the list
// the outer walk is still reading.
Ref<ExecuteEvents::TransformList> ExecuteEvents::BorrowTransformList()
{
    Initialize();
    // The test sees the depth from before the increment. The first borrower finds 0, gets the
    // shared list and leaves 1; a nested borrower finds 1, gets a pooled list and leaves 2. Once
    // both are returned the depth is 0 and the shared list is free again.
    return s_HierarchyDepth++ == 0 ? s_InternalTransformList : s_TransformListPool->Get();
}

// Lists may come back in any order, since the choice below goes by identity and not by depth. A
// missing return keeps the depth above zero, so later borrowers are served from the pool; an extra
// one could bring it to zero while the shared list is still in use and lend that list twice.
void ExecuteEvents::ReturnTransformList(Ref<TransformList> list)
{
    --s_HierarchyDepth;
    // The shared list must stay out of the pool; once released there, it could be lent from the
    // pool and as the shared list at the same time. It is cleared here because no pool does it.
    if (list == s_InternalTransformList)
        list->Clear();
    else
        s_TransformListPool->Release(list);
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, ExecuteEvents)

void ExecuteEvents::Bind(ClassBuilder<ExecuteEvents>& c)
{
    c.Sealed();
    // Registers the address of each static and not its value, so this does not depend on
    // Initialize having run. The names are given as text and have to follow any rename of the
    // fields.
    c.StaticField("s_PointerEnterHandler", &s_PointerEnterHandler, Access::Private);
    c.StaticField("s_PointerExitHandler", &s_PointerExitHandler, Access::Private);
    c.StaticField("s_PointerDownHandler", &s_PointerDownHandler, Access::Private);
    c.StaticField("s_PointerUpHandler", &s_PointerUpHandler, Access::Private);
    c.StaticField("s_PointerClickHandler", &s_PointerClickHandler, Access::Private);
    c.StaticField("s_InitializePotentialDragHandler", &s_InitializePotentialDragHandler, Access::Private);
    c.StaticField("s_BeginDragHandler", &s_BeginDragHandler, Access::Private);
    c.StaticField("s_DragHandler", &s_DragHandler, Access::Private);
    c.StaticField("s_EndDragHandler", &s_EndDragHandler, Access::Private);
    c.StaticField("s_DropHandler", &s_DropHandler, Access::Private);
    c.StaticField("s_ScrollHandler", &s_ScrollHandler, Access::Private);
    c.StaticField("s_UpdateSelectedHandler", &s_UpdateSelectedHandler, Access::Private);
    c.StaticField("s_SelectHandler", &s_SelectHandler, Access::Private);
    c.StaticField("s_DeselectHandler", &s_DeselectHandler, Access::Private);
    c.StaticField("s_MoveHandler", &s_MoveHandler, Access::Private);
    c.StaticField("s_SubmitHandler", &s_SubmitHandler, Access::Private);
    c.StaticField("s_CancelHandler", &s_CancelHandler, Access::Private);
    c.StaticField("s_HandlerListPool", &s_HandlerListPool, Access::Private);
    // The transform pool and the depth counter have no line in this list, so the class record does
    // not show them.
    c.StaticField("s_InternalTransformList", &s_InternalTransformList, Access::Private);
    // Properties are bound to the getters and not to the fields, so reading one through the class
    // record also triggers Initialize.
    c.Property("pointerEnterHandler", &ExecuteEvents::get_pointerEnterHandler);
    c.Property("pointerExitHandler", &ExecuteEvents::get_pointerExitHandler);
    c.Property("pointerDownHandler", &ExecuteEvents::get_pointerDownHandler);
    c.Property("pointerUpHandler", &ExecuteEvents::get_pointerUpHandler);
    c.Property("pointerClickHandler", &ExecuteEvents::get_pointerClickHandler);
    c.Property("initializePotentialDrag", &ExecuteEvents::get_initializePotentialDrag);
    c.Property("beginDragHandler", &ExecuteEvents::get_beginDragHandler);
    c.Property("dragHandler", &ExecuteEvents::get_dragHandler);
    c.Property("endDragHandler", &ExecuteEvents::get_endDragHandler);
    c.Property("dropHandler", &ExecuteEvents::get_dropHandler);
    c.Property("scrollHandler", &ExecuteEvents::get_scrollHandler);
    c.Property("updateSelectedHandler", &ExecuteEvents::get_updateSelectedHandler);
    c.Property("selectHandler", &ExecuteEvents::get_selectHandler);
    c.Property("deselectHandler", &ExecuteEvents::get_deselectHandler);
    c.Property("moveHandler", &ExecuteEvents::get_moveHandler);
    c.Property("submitHandler", &ExecuteEvents::get_submitHandler);
    c.Property("cancelHandler", &ExecuteEvents::get_cancelHandler);
    // Seventeen methods share the name Execute and differ only in the handler type, so each needs
    // its cast to pick the overload. A new event needs a line here as well as a field, a getter, a
    // delegate in Initialize and an Execute overload.
    c.Method("Execute", static_cast<void (*)(Ref<IPointerEnterHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    c.Method("Execute", static_cast<void (*)(Ref<IPointerExitHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    c.Method("Execute", static_cast<void (*)(Ref<IPointerDownHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    c.Method("Execute", static_cast<void (*)(Ref<IPointerUpHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    c.Method("Execute", static_cast<void (*)(Ref<IPointerClickHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    c.Method("Execute", static_cast<void (*)(Ref<IInitializePotentialDragHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    c.Method("Execute", static_cast<void (*)(Ref<IBeginDragHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    c.Method("Execute", static_cast<void (*)(Ref<IDragHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    c.Method("Execute", static_cast<void (*)(Ref<IEndDragHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    c.Method("Execute", static_cast<void (*)(Ref<IDropHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    c.Method("Execute", static_cast<void (*)(Ref<IScrollHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    c.Method("Execute", static_cast<void (*)(Ref<IUpdateSelectedHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    c.Method("Execute", static_cast<void (*)(Ref<ISelectHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    c.Method("Execute", static_cast<void (*)(Ref<IDeselectHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    c.Method("Execute", static_cast<void (*)(Ref<IMoveHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    c.Method("Execute", static_cast<void (*)(Ref<ISubmitHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    c.Method("Execute", static_cast<void (*)(Ref<ICancelHandler>, Ref<BaseEventData>)>(&ExecuteEvents::Execute), Access::Private);
    // Has a single overload, so its address needs no cast.
    c.Method("GetEventChain", &ExecuteEvents::GetEventChain, Access::Private);
}
