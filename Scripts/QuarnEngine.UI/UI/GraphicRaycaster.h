// QuarnEngine.UI.GraphicRaycaster: the event system's raycaster of one canvas. The canvas's drawn
// graphics under the pointer whose filters accept it, front-most first; graphics seen from behind
// and, on canvases a camera draws, graphics behind 3D or 2D physics objects are left out.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/BaseRaycaster.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/LayerMask.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace QuarnEngine::UI
{
using Oxbind::Ref;
class Graphic;

class GraphicRaycaster : public EventSystems::BaseRaycaster
{
    OXBIND_CLASS(GraphicRaycaster, EventSystems::BaseRaycaster)
public:
    enum class BlockingObjects : int32_t
    {
        None = 0,
        TwoD = 1,
        ThreeD = 2,
        All = 3
    };
    using GraphicList = System::Collections::Generic::List<Graphic>;

    GraphicRaycaster();

    bool get_ignoreReversedGraphics() { return m_IgnoreReversedGraphics; }
    void set_ignoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }
    BlockingObjects get_blockingObjects() { return m_BlockingObjects; }
    void set_blockingObjects(BlockingObjects value) { m_BlockingObjects = value; }
    Ref<Canvas> get_canvas();

    int32_t get_sortOrderPriority() override;
    int32_t get_renderOrderPriority() override;
    Ref<Camera> get_eventCamera() override;
    void Raycast(Ref<EventSystems::PointerEventData> eventData,
                 Ref<System::Collections::Generic::List<EventSystems::RaycastResult>> resultAppendList) override;
    // The canvas's graphics under the point, front-most first, appended.
    static void Raycast(Ref<Canvas> canvas, Ref<Camera> eventCamera, Vector2 pointerPosition, Ref<GraphicList> results);

protected:
    static constexpr int32_t kNoEventMaskSet = -1;

private:
    bool m_IgnoreReversedGraphics = true;
    BlockingObjects m_BlockingObjects = BlockingObjects::None;

protected:
    LayerMask m_BlockingMask;

private:
    Ref<Canvas> m_Canvas;
    Ref<GraphicList> m_RaycastResults;
    static Ref<GraphicList> s_SortedGraphics;
    static Ref<System::Collections::Generic::List<int64_t>> s_SortKeys;
};
} // namespace QuarnEngine::UI
OXBIND_ENUM(QuarnEngine::UI::GraphicRaycaster::BlockingObjects)
