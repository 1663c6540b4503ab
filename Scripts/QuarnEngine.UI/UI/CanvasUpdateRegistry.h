// QuarnEngine.UI.CanvasUpdateRegistry: the queues of elements whose layout or graphic needs
// rebuilding, run once per frame inside Canvas.willRenderCanvases: the layout stages first (root-most
// elements first), then the render stages.
#pragma once

#include "Scripts/QuarnEngine.UI/UI/Collections/IndexedSet.h"
#include "Scripts/QuarnEngine/Transform.h"

namespace QuarnEngine::UI
{
using Oxbind::Ref;

enum class CanvasUpdate : int32_t
{
    Prelayout = 0,
    Layout = 1,
    PostLayout = 2,
    PreRender = 3,
    LatePreRender = 4,
    MaxUpdateValue = 5
};

// What both queues hold: graphics, layout rebuilders, input fields and the other controls.
class ICanvasElement : public Oxbind::Interface
{
    OXBIND_INTERFACE(ICanvasElement)
public:
    virtual void Rebuild(CanvasUpdate executing) = 0;
    virtual Ref<QuarnEngine::Transform> get_transform() = 0;
    virtual bool IsDestroyed() = 0;
};

class CanvasUpdateRegistry final : public System::Object
{
    OXBIND_CLASS(CanvasUpdateRegistry, System::Object)
public:
    // Subscribes PerformUpdate to Canvas.willRenderCanvases for good.
    CanvasUpdateRegistry();

    static Ref<CanvasUpdateRegistry> get_instance();
    static void RegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement> element);
    static void RegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element);
    static void UnRegisterCanvasElementForRebuild(Ref<ICanvasElement> element);
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();

private:
    using Queue = Collections::IndexedSet<ICanvasElement>;

    void InternalRegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement> element);
    void InternalRegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element);
    void InternalUnRegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement> element);
    void InternalUnRegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element);
    void PerformUpdate();
    void CleanInvalidItems();
    // Each stage over the queue, whose count is read again before every element.
    static void RunStages(Ref<Queue> queue, CanvasUpdate first, CanvasUpdate last);
    static bool ObjectValidForUpdate(Ref<ICanvasElement> element);
    static int32_t ParentCount(Ref<QuarnEngine::Transform> child);
    static int32_t SortLayoutList(Ref<ICanvasElement> x, Ref<ICanvasElement> y);

    static Ref<CanvasUpdateRegistry> s_Instance;
    bool m_PerformingLayoutUpdate = false;
    bool m_PerformingGraphicUpdate = false;
    Ref<Queue> m_LayoutRebuildQueue;
    Ref<Queue> m_GraphicRebuildQueue;
};
} // namespace QuarnEngine::UI
OXBIND_ENUM(QuarnEngine::UI::CanvasUpdate)
