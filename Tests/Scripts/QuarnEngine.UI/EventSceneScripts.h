// The event scene tests' own script assembly "QuarnEngine.UI.EventTests.dll": handlers that note
// every event they receive ("<frame> <object> <event> ..."), and drivers of the selection.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/BaseRaycaster.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventInterfaces.h"
#include "Scripts/QuarnEngine.UI/EventSystems/RaycastResult.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace Oxbind
{
class AssemblyBuilder;
}

inline constexpr const char kEventSceneScriptsAssemblyName[] = "QuarnEngine.UI.EventTests.dll";
void RegisterEventSceneScripts(Oxbind::AssemblyBuilder& assembly);

namespace EventSceneScripts
{
using namespace QuarnEngine;
using namespace QuarnEngine::EventSystems;

// Pointer enter, exit, down, up and click; an exit notes the record's enter object, a click its count.
class Recorder : public MonoBehaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler
{
    OXBIND_CLASS(Recorder, MonoBehaviour)
public:
    void OnPointerEnter(Ref<PointerEventData> eventData) override;
    void OnPointerExit(Ref<PointerEventData> eventData) override;
    void OnPointerDown(Ref<PointerEventData> eventData) override;
    void OnPointerUp(Ref<PointerEventData> eventData) override;
    void OnPointerClick(Ref<PointerEventData> eventData) override;

    // The record of the last pointer-up, read by the watcher a frame later.
    static Ref<PointerEventData> s_LastUp;
};

// Notes, once, the enter object of the last record released.
class Watcher : public MonoBehaviour
{
    OXBIND_CLASS(Watcher, MonoBehaviour)
public:
    void LateUpdate();
};

// Drag events and drops; an object named "Loose" drags without the threshold.
class Dragger : public MonoBehaviour,
                public IInitializePotentialDragHandler,
                public IBeginDragHandler,
                public IDragHandler,
                public IEndDragHandler,
                public IDropHandler
{
    OXBIND_CLASS(Dragger, MonoBehaviour)
public:
    void OnInitializePotentialDrag(Ref<PointerEventData> eventData) override;
    void OnBeginDrag(Ref<PointerEventData> eventData) override;
    void OnDrag(Ref<PointerEventData> eventData) override;
    void OnEndDrag(Ref<PointerEventData> eventData) override;
    void OnDrop(Ref<PointerEventData> eventData) override;
};

// Selection and navigation events; "S2" asks for "S1" from inside its select handler.
class Selector : public MonoBehaviour, public ISelectHandler, public IDeselectHandler, public IMoveHandler, public ISubmitHandler, public ICancelHandler
{
    OXBIND_CLASS(Selector, MonoBehaviour)
public:
    void OnSelect(Ref<BaseEventData> eventData) override;
    void OnDeselect(Ref<BaseEventData> eventData) override;
    void OnMove(Ref<AxisEventData> eventData) override;
    void OnSubmit(Ref<BaseEventData> eventData) override;
    void OnCancel(Ref<BaseEventData> eventData) override;
};

// Lets the standalone module run without a mouse (the player has none).
class MouseEnabler : public MonoBehaviour
{
    OXBIND_CLASS(MouseEnabler, MonoBehaviour)
public:
    void Awake();
};

// Frame 3: selects S1, then S2; notes the current and last objects.
class SelectionDriver : public MonoBehaviour
{
    OXBIND_CLASS(SelectionDriver, MonoBehaviour)
public:
    void Update();
};

// Notes each frame which event system is current and which module it has.
class SystemWatcher : public MonoBehaviour
{
    OXBIND_CLASS(SystemWatcher, MonoBehaviour)
public:
    void Update();
};
// A raycaster of its camera (or none) that appends one fixed hit of its own object per distance
// listed in its name ("Far 9", "Near 2 7"); one named "Thrower" throws.
class FixedRaycaster : public BaseRaycaster
{
    OXBIND_CLASS(FixedRaycaster, BaseRaycaster)
public:
    Ref<Camera> get_eventCamera() override;
    void Raycast(Ref<PointerEventData> eventData, Ref<System::Collections::Generic::List<RaycastResult>> resultAppendList) override;
};

// Frame 3: the event system's sorted results at the screen's centre; the canvas raycaster's own hits
// at "centre + 45" (A behind B), with R turned 180 degrees about y and then with reversed graphics
// allowed; and the click function with a plain record on the object "Twice".
class RaycastProbe : public MonoBehaviour
{
    OXBIND_CLASS(RaycastProbe, MonoBehaviour)
public:
    void Update();
};

// A click handler that, while the click walk is at it, walks the unrelated hierarchy under "Y" with
// a pointer-down; frame 3 starts the click walk at "C" and notes what each walk handled.
class Nester : public MonoBehaviour, public IPointerClickHandler
{
    OXBIND_CLASS(Nester, MonoBehaviour)
public:
    void OnPointerClick(Ref<PointerEventData> eventData) override;
    void Update();
};

// Frame 3: the canvas raycaster's hits at "right of centre" under each blocking setting.
class BlockingProbe : public MonoBehaviour
{
    OXBIND_CLASS(BlockingProbe, MonoBehaviour)
public:
    void Update();
};
} // namespace EventSceneScripts
