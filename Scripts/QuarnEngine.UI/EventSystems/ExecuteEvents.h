// QuarnEngine.EventSystems.ExecuteEvents: delivery of one event to the enabled handlers of a game
// object (Execute), to the nearest object upward that handles it (ExecuteHierarchy), and the
// seventeen event functions that call one handler interface each.
//
//     ExecuteEvents::Execute(target, eventData, ExecuteEvents::get_pointerClickHandler());
#pragma once

#include "Platform/Oxbind/Delegate.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventInterfaces.h"
#include "Scripts/QuarnEngine.UI/UI/ListPool.h"
#include "Scripts/QuarnEngine/Component.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Transform.h"

namespace QuarnEngine::EventSystems
{
// The body every ExecuteEvents.EventFunction<T1> shares: delegate void (T1 handler, BaseEventData).
class EventFunction1Body : public System::MulticastDelegate
{
    // Gives the one delegate body that the EventFunction<T1> types derive from; what differs by
    // handler type is added in the template below.
    OXBIND_SHARED_GENERIC_BODY(EventFunction1Body, System::MulticastDelegate)
public:
    static Oxbind::TypeInfo* Definition();
};

// Adds only types to the shared body: a class object closed over T1 and an Invoke with typed
// arguments. It declares no data of its own, so another handler interface needs just another
// instantiation.
template <class T1>
class EventFunction final : public EventFunction1Body
{
public:
    using EventFunction1Body::EventFunction1Body;
    static Oxbind::TypeInfo* StaticClass()
    {
        // A local static in a template exists once per T1, so the generic is closed on the first
        // call for that T1 and later calls return the same pointer.
        static Oxbind::TypeInfo* const s_Class = Oxbind::Internal::CloseGeneric(Definition(), {Oxbind::ClassOf<T1>::Get()});
        return s_Class;
    }
    void Invoke(Ref<T1> handler, Ref<BaseEventData> eventData) { InvokeTyped<void>(handler, eventData); }
};

class ExecuteEvents final : public System::Object
{
    OXBIND_CLASS(ExecuteEvents, System::Object)
public:
    using HandlerList = System::Collections::Generic::List<IEventSystemHandler>;
    using TransformList = System::Collections::Generic::List<Transform>;

    // The interface in the return type picks T for the caller: passing get_pointerClickHandler()
    // to Execute deduces T as IPointerClickHandler, and with it the filter on the components.
    // CanHandleEvent and GetEventHandler take no functor, so there T has to be written out.
    static Ref<EventFunction<IPointerEnterHandler>> get_pointerEnterHandler();
    static Ref<EventFunction<IPointerExitHandler>> get_pointerExitHandler();
    static Ref<EventFunction<IPointerDownHandler>> get_pointerDownHandler();
    static Ref<EventFunction<IPointerUpHandler>> get_pointerUpHandler();
    static Ref<EventFunction<IPointerClickHandler>> get_pointerClickHandler();
    static Ref<EventFunction<IInitializePotentialDragHandler>> get_initializePotentialDrag();
    static Ref<EventFunction<IBeginDragHandler>> get_beginDragHandler();
    static Ref<EventFunction<IDragHandler>> get_dragHandler();
    static Ref<EventFunction<IEndDragHandler>> get_endDragHandler();
    static Ref<EventFunction<IDropHandler>> get_dropHandler();
    static Ref<EventFunction<IScrollHandler>> get_scrollHandler();
    static Ref<EventFunction<IUpdateSelectedHandler>> get_updateSelectedHandler();
    static Ref<EventFunction<ISelectHandler>> get_selectHandler();
    static Ref<EventFunction<IDeselectHandler>> get_deselectHandler();
    static Ref<EventFunction<IMoveHandler>> get_moveHandler();
    static Ref<EventFunction<ISubmitHandler>> get_submitHandler();
    static Ref<EventFunction<ICancelHandler>> get_cancelHandler();

    // The record as T; System.ArgumentException "Invalid type: {0} passed to event expecting {1}"
    // otherwise (NullReferenceException for null).
    template <class T>
    static Ref<T> ValidateEventData(Ref<BaseEventData> data)
    {
        // A record of another type and a null record both come out as null here, so one test sends
        // both to ThrowInvalidType.
        Ref<T> typed = Oxbind::As<T>(data);
        if (typed == nullptr)
            ThrowInvalidType(data, Oxbind::TypeOf<T>());
        return typed;
    }

    // Calls the functor for every enabled handler of the target in component order; a handler that
    // throws is logged and the loop goes on. Whether there was any handler.
    template <class T>
    static bool Execute(Ref<GameObject> target, Ref<BaseEventData> eventData, Ref<EventFunction<T>> functor)
    {
        // The list stays out of the pool until the loop is over, so a handler that itself calls
        // Execute fills a different list and the entries here stay put.
        Ref<HandlerList> internalHandlers = HandlerListPool()->Get();
        // The handlers are gathered before the first one is called. A component that an earlier
        // handler disables is therefore still called in this pass, and one that it adds is not.
        GetEventList<T>(target, internalHandlers);
        for (int32_t i = 0; i < internalHandlers->get_Count(); ++i)
        {
            Ref<IEventSystemHandler> entry = (*internalHandlers)[i];
            // GetEventList has already filtered by T; an entry that still fails the cast is logged
            // and skipped, yet counts as a handler in the result.
            Ref<T> arg = Oxbind::As<T>(entry);
            if (arg == nullptr)
            {
                LogWrongHandlerType(Oxbind::TypeOf<T>(), entry);
                continue;
            }
            // The try sits inside the loop so that a script exception ends one handler's turn and
            // not the delivery. If the second of three handlers throws, the third still runs and
            // the result is true.
            try
            {
                functor->Invoke(arg, eventData);
            }
            catch (const Oxbind::ScriptException& exception)
            {
                Debug::LogException(exception.Object());
            }
        }
        // Read before Release, because a list back in the pool may be emptied or lent to another
        // caller.
        const int32_t handlerCount = internalHandlers->get_Count();
        HandlerListPool()->Release(internalHandlers);
        return handlerCount > 0;
    }

    // The first object from the root upward that had a handler, after delivering there; null when none.
    template <class T>
    static Ref<GameObject> ExecuteHierarchy(Ref<GameObject> root, Ref<BaseEventData> eventData, Ref<EventFunction<T>> callbackFunction)
    {
        Ref<TransformList> chain = BorrowTransformList();
        GetEventChain(root, chain);
        Ref<GameObject> handled;
        for (int32_t i = 0; i < chain->get_Count(); ++i)
        {
            Ref<GameObject> transform = (*chain)[i]->get_gameObject();
            // A handler that threw still counts, so the event does not climb past it. For a button
            // in a panel in a canvas, with a handler only on the panel, the button gives false,
            // the panel true, the canvas is not asked, and the panel is returned.
            if (Execute<T>(transform, eventData, callbackFunction))
            {
                handled = transform;
                // Leaves the loop and not the method, so the borrowed list is handed back on this
                // path too.
                break;
            }
        }
        ReturnTransformList(chain);
        return handled;
    }

    // The nearest object from the root upward with an enabled handler of T; nothing is called.
    template <class T>
    static Ref<GameObject> GetEventHandler(Ref<GameObject> root)
    {
        if (QuarnEngine::Object::op_Equality(root, nullptr))
            return nullptr;
        // Follows the parent links directly and borrows no chain, as no handler runs during the
        // search. An inactive object reports no handler, so the walk goes on to its parent.
        for (Ref<Transform> t = root->get_transform(); QuarnEngine::Object::op_Inequality(t, nullptr); t = t->get_parent())
        {
            if (CanHandleEvent<T>(t->get_gameObject()))
                return t->get_gameObject();
        }
        return nullptr;
    }

    // Collects with the same GetEventList filter as Execute, so for the same object state it is
    // true exactly when Execute would return true.
    template <class T>
    static bool CanHandleEvent(Ref<GameObject> go)
    {
        Ref<HandlerList> internalHandlers = HandlerListPool()->Get();
        GetEventList<T>(go, internalHandlers);
        const int32_t count = internalHandlers->get_Count();
        HandlerListPool()->Release(internalHandlers);
        return count != 0;
    }

    // The root's transform, then each parent up to the hierarchy's root; empty for null.
    static void GetEventChain(Ref<GameObject> root, Ref<TransformList> eventChain);

private:
    // Decides by type first, then by state. A Behaviour has to be enabled and active as well; a
    // component that implements T without being a Behaviour passes on type alone.
    template <class T>
    static bool ShouldSendToComponent(Ref<Component> component)
    {
        if (!Oxbind::Is<T>(component))
            return false;
        Ref<Behaviour> behaviour = Oxbind::As<Behaviour>(component);
        if (QuarnEngine::Object::op_Inequality(behaviour, nullptr))
            return behaviour->get_enabled() && behaviour->get_isActiveAndEnabled();
        return true;
    }

    // Appends in component order and does not clear results, so the caller must pass an empty list
    // if the count is to mean the handlers of go. A null or inactive object adds nothing, which
    // callers see as a count of 0.
    template <class T>
    static void GetEventList(Ref<GameObject> go, Ref<HandlerList> results)
    {
        if (results == nullptr)
            ThrowResultsNull();
        // The null test comes first so that the active state is read only from an existing object.
        // This return is also ahead of the borrowing below, so there is no list to release.
        if (QuarnEngine::Object::op_Equality(go, nullptr) || !go->get_activeInHierarchy())
            return;
        Ref<UI::ComponentListPool::Items> components = UI::ComponentListPool::Get();
        go->GetComponents<Component>(components);
        for (int32_t i = 0; i < components->get_Count(); ++i)
        {
            Ref<Component> component = (*components)[i];
            // Stored as IEventSystemHandler and not as T, which lets one list type and one pool
            // serve every event.
            if (ShouldSendToComponent<T>(component))
                results->Add(Oxbind::As<IEventSystemHandler>(component));
        }
        UI::ComponentListPool::Release(components);
    }

    // Does not return, so ValidateEventData cannot go on to hand out a null record.
    [[noreturn]] static void ThrowInvalidType(Ref<BaseEventData> data, Ref<System::Type> expected);
    [[noreturn]] static void ThrowResultsNull();
    static void LogWrongHandlerType(Ref<System::Type> expected, Ref<IEventSystemHandler> entry);
    static Ref<UI::ObjectPool<HandlerList>> HandlerListPool();
    static void ClearHandlers(Ref<HandlerList> list);
    // The outermost walk fills s_InternalTransformList; a walk started from inside a handler of
    // another takes a pooled list of its own, so the outer walk's list is never refilled under it.
    static Ref<TransformList> BorrowTransformList();
    static void ReturnTransformList(Ref<TransformList> list);
    static void ClearTransforms(Ref<TransformList> list);

    // One overload per event, picked by the handler's interface. They take two arguments and the
    // public Execute template three, so a call cannot mix them up.
    static void Execute(Ref<IPointerEnterHandler> handler, Ref<BaseEventData> eventData);
    static void Execute(Ref<IPointerExitHandler> handler, Ref<BaseEventData> eventData);
    static void Execute(Ref<IPointerDownHandler> handler, Ref<BaseEventData> eventData);
    static void Execute(Ref<IPointerUpHandler> handler, Ref<BaseEventData> eventData);
    static void Execute(Ref<IPointerClickHandler> handler, Ref<BaseEventData> eventData);
    static void Execute(Ref<IInitializePotentialDragHandler> handler, Ref<BaseEventData> eventData);
    static void Execute(Ref<IBeginDragHandler> handler, Ref<BaseEventData> eventData);
    static void Execute(Ref<IDragHandler> handler, Ref<BaseEventData> eventData);
    static void Execute(Ref<IEndDragHandler> handler, Ref<BaseEventData> eventData);
    static void Execute(Ref<IDropHandler> handler, Ref<BaseEventData> eventData);
    static void Execute(Ref<IScrollHandler> handler, Ref<BaseEventData> eventData);
    static void Execute(Ref<IUpdateSelectedHandler> handler, Ref<BaseEventData> eventData);
    static void Execute(Ref<ISelectHandler> handler, Ref<BaseEventData> eventData);
    static void Execute(Ref<IDeselectHandler> handler, Ref<BaseEventData> eventData);
    static void Execute(Ref<IMoveHandler> handler, Ref<BaseEventData> eventData);
    static void Execute(Ref<ISubmitHandler> handler, Ref<BaseEventData> eventData);
    static void Execute(Ref<ICancelHandler> handler, Ref<BaseEventData> eventData);
    static void Initialize();

    static Ref<EventFunction<IPointerEnterHandler>> s_PointerEnterHandler;
    static Ref<EventFunction<IPointerExitHandler>> s_PointerExitHandler;
    static Ref<EventFunction<IPointerDownHandler>> s_PointerDownHandler;
    static Ref<EventFunction<IPointerUpHandler>> s_PointerUpHandler;
    static Ref<EventFunction<IPointerClickHandler>> s_PointerClickHandler;
    static Ref<EventFunction<IInitializePotentialDragHandler>> s_InitializePotentialDragHandler;
    static Ref<EventFunction<IBeginDragHandler>> s_BeginDragHandler;
    static Ref<EventFunction<IDragHandler>> s_DragHandler;
    static Ref<EventFunction<IEndDragHandler>> s_EndDragHandler;
    static Ref<EventFunction<IDropHandler>> s_DropHandler;
    static Ref<EventFunction<IScrollHandler>> s_ScrollHandler;
    static Ref<EventFunction<IUpdateSelectedHandler>> s_UpdateSelectedHandler;
    static Ref<EventFunction<ISelectHandler>> s_SelectHandler;
    static Ref<EventFunction<IDeselectHandler>> s_DeselectHandler;
    static Ref<EventFunction<IMoveHandler>> s_MoveHandler;
    static Ref<EventFunction<ISubmitHandler>> s_SubmitHandler;
    static Ref<EventFunction<ICancelHandler>> s_CancelHandler;
    static Ref<UI::ObjectPool<HandlerList>> s_HandlerListPool;
    // Belongs to the class and not to the ExecuteHierarchy template, so walks for different T
    // share this one list.
    static Ref<TransformList> s_InternalTransformList;
    static Ref<UI::ObjectPool<TransformList>> s_TransformListPool;
    static int32_t s_HierarchyDepth;
};
} // namespace QuarnEngine::EventSystems
