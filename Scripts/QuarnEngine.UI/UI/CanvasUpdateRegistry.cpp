/*
 * Collects canvas elements that need a layout or graphic rebuild and rebuilds them just before
 * canvases are rendered. Elements enter through the static methods, which forward to one shared
 * instance; its constructor subscribes PerformUpdate to the canvas event. PerformUpdate drops dead
 * elements, runs the layout stages with parents first, then runs the graphic stages, and empties
 * each queue after its stages. Two flags mark which loop is running, and the registration methods
 * use them to refuse changes that would disturb it.
 */
#include "Scripts/QuarnEngine.UI/UI/CanvasUpdateRegistry.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Debug.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using System::String;
using QuarnEngine::UI::CanvasUpdateRegistry;
using QuarnEngine::UI::ICanvasElement;

Ref<CanvasUpdateRegistry> CanvasUpdateRegistry::s_Instance;

CanvasUpdateRegistry::CanvasUpdateRegistry()
    : m_LayoutRebuildQueue(Oxbind::New<Queue>()), m_GraphicRebuildQueue(Oxbind::New<Queue>())
{
    // The subscription is made once per instance, so the registry must stay a singleton: a second
    // instance would also answer the event, with queues of its own.
    Canvas::add_willRenderCanvases(
        Oxbind::NewDelegate<Canvas::WillRenderCanvases>(Ref<CanvasUpdateRegistry>(this), &CanvasUpdateRegistry::PerformUpdate));
}

Ref<CanvasUpdateRegistry> CanvasUpdateRegistry::get_instance()
{
    // Created on first use. Even a query such as IsRebuildingLayout creates the registry and
    // subscribes it.
    if (s_Instance == nullptr)
        s_Instance = Oxbind::New<CanvasUpdateRegistry>();
    return s_Instance;
}

// Elements that are not engine objects pass once they are known not to be null; they have no
// native object to check.
bool CanvasUpdateRegistry::ObjectValidForUpdate(Ref<ICanvasElement> element)
{
    if (element == nullptr)
        return false;
    // An engine object counts only while its native object lives.
    if (Ref<QuarnEngine::Object> engineObject = Oxbind::As<QuarnEngine::Object>(Ref<System::Object>::FromObject(element.GetObject())))
        return QuarnEngine::Object::op_Implicit(engineObject);
    return true;
}

void CanvasUpdateRegistry::CleanInvalidItems()
{
    // The null test must come first, because IsDestroyed is called on the element.
    auto invalid = [](Ref<ICanvasElement> element) { return element == nullptr || element->IsDestroyed(); };
    m_LayoutRebuildQueue->RemoveAll(invalid);
    m_GraphicRebuildQueue->RemoveAll(invalid);
}

// Runs the stages from first to last, both included, by counting through their numeric values. All
// elements finish one stage before the next begins, so in PostLayout an element can rely on the
// others having had their Layout call.
void CanvasUpdateRegistry::RunStages(Ref<Queue> queue, CanvasUpdate first, CanvasUpdate last)
{
    for (int32_t stage = static_cast<int32_t>(first); stage <= static_cast<int32_t>(last); ++stage)
    {
        // The count is read again on each step, so the loop follows a queue that grows while
        // elements rebuild.
        for (int32_t i = 0; i < queue->get_Count(); ++i)
        {
            Ref<ICanvasElement> element = queue->get_Item(i);
            try
            {
                // Checked again although CleanInvalidItems has run, because the Rebuild of an
                // earlier element may have destroyed this one.
                if (ObjectValidForUpdate(element))
                    element->Rebuild(static_cast<CanvasUpdate>(stage));
            }
            catch (const Oxbind::ScriptException& exception)
            {
                // A script exception is logged against the element's transform and the loop goes
                // on, so one failing element does not stop the rest.
                Debug::LogException(exception.Object(), element->get_transform());
            }
        }
    }
}

void CanvasUpdateRegistry::PerformUpdate()
{
    // Dead elements must go before the sort, which calls get_transform on the entries.
    CleanInvalidItems();
    m_PerformingLayoutUpdate = true;
    m_LayoutRebuildQueue->Sort(&CanvasUpdateRegistry::SortLayoutList);
    // Layout runs before graphics, so graphics are rebuilt from final sizes. A graphic rebuild
    // requested during layout is accepted and handled by the second half of this same call.
    RunStages(m_LayoutRebuildQueue, CanvasUpdate::Prelayout, CanvasUpdate::PostLayout);
    m_LayoutRebuildQueue->Clear();
    m_PerformingLayoutUpdate = false;

    m_PerformingGraphicUpdate = true;
    RunStages(m_GraphicRebuildQueue, CanvasUpdate::PreRender, CanvasUpdate::LatePreRender);
    // Only the graphic queue is cleared here. A layout request made during the graphic stages
    // stays in its queue for the next update.
    m_GraphicRebuildQueue->Clear();
    m_PerformingGraphicUpdate = false;
}

// Counts the ancestors of a transform: 0 for a root, 1 for its child, 2 for a grandchild. A
// missing or destroyed transform also gives 0.
int32_t CanvasUpdateRegistry::ParentCount(Ref<QuarnEngine::Transform> child)
{
    if (!QuarnEngine::Object::op_Implicit(child))
        return 0;
    int32_t count = 0;
    for (Ref<QuarnEngine::Transform> parent = child->get_parent(); QuarnEngine::Object::op_Implicit(parent); parent = parent->get_parent())
        ++count;
    return count;
}

int32_t CanvasUpdateRegistry::SortLayoutList(Ref<ICanvasElement> x, Ref<ICanvasElement> y)
{
    // Orders by depth, shallowest first. A grandchild compared with a root gives 2 - 0 = 2, a
    // positive result, so the root goes first. Elements at equal depth compare as 0.
    return ParentCount(x->get_transform()) - ParentCount(y->get_transform());
}

void CanvasUpdateRegistry::InternalRegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement> element)
{
    // Unlike the graphic version, this has no check of the running loop: layout may request
    // further layout while it is under way.
    m_LayoutRebuildQueue->Add(element);
}

void CanvasUpdateRegistry::InternalRegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element)
{
    // Refused with a logged error and no exception, so the caller carries on but its element is
    // not queued.
    if (m_PerformingGraphicUpdate)
    {
        Debug::LogError(String::Format(
            "Trying to add {0} for graphic rebuild while we are already inside a graphic rebuild loop. This is not supported.",
            Ref<System::Object>::FromObject(element.GetObject())));
        return;
    }
    m_GraphicRebuildQueue->Add(element);
}

namespace
{
void LogRemovalInsideLoop(Ref<ICanvasElement> element)
{
    QuarnEngine::Debug::LogError(String::Format("Trying to remove {0} from rebuild list while we are already inside a rebuild loop. This is not supported.",
                                                Ref<System::Object>::FromObject(element.GetObject())));
}
} // namespace

void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement> element)
{
    // Removing an entry now would change the queue that RunStages is stepping through by index.
    if (m_PerformingLayoutUpdate)
    {
        LogRemovalInsideLoop(element);
        return;
    }
    m_LayoutRebuildQueue->Remove(element);
}

void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element)
{
    if (m_PerformingGraphicUpdate)
    {
        LogRemovalInsideLoop(element);
        return;
    }
    m_GraphicRebuildQueue->Remove(element);
}

void CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement> element)
{
    get_instance()->InternalRegisterCanvasElementForLayoutRebuild(element);
}

void CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element)
{
    get_instance()->InternalRegisterCanvasElementForGraphicRebuild(element);
}

// Clears the element from both queues, each guarded by its own flag. During the layout loop the
// layout removal is refused and logged, while the graphic removal still takes place.
void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(Ref<ICanvasElement> element)
{
    get_instance()->InternalUnRegisterCanvasElementForLayoutRebuild(element);
    get_instance()->InternalUnRegisterCanvasElementForGraphicRebuild(element);
}

bool CanvasUpdateRegistry::IsRebuildingLayout()
{
    return get_instance()->m_PerformingLayoutUpdate;
}

bool CanvasUpdateRegistry::IsRebuildingGraphics()
{
    // True only during the graphic half of PerformUpdate; the two flags are never set together,
    // since the layout flag is cleared first.
    return get_instance()->m_PerformingGraphicUpdate;
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI, CanvasUpdate)
{
    using QuarnEngine::UI::CanvasUpdate;
    c.Value("Prelayout", CanvasUpdate::Prelayout);
    c.Value("Layout", CanvasUpdate::Layout);
    c.Value("PostLayout", CanvasUpdate::PostLayout);
    c.Value("PreRender", CanvasUpdate::PreRender);
    c.Value("LatePreRender", CanvasUpdate::LatePreRender);
    // Bound like the other values, though no stage range in PerformUpdate reaches for it by name.
    c.Value("MaxUpdateValue", CanvasUpdate::MaxUpdateValue);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::UI, ICanvasElement)

void ICanvasElement::Bind(ClassBuilder<ICanvasElement>& c)
{
    // These three members are what the registry needs from an element: Rebuild for the stages,
    // transform for sorting and error logs, IsDestroyed for the clean-up.
    c.Method("Rebuild", &ICanvasElement::Rebuild);
    c.Property("transform", &ICanvasElement::get_transform);
    c.Method("IsDestroyed", &ICanvasElement::IsDestroyed);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, CanvasUpdateRegistry)

void CanvasUpdateRegistry::Bind(ClassBuilder<CanvasUpdateRegistry>& c)
{
    c.StaticField("s_Instance", &CanvasUpdateRegistry::s_Instance, Access::Private);
    c.Field("m_PerformingLayoutUpdate", &CanvasUpdateRegistry::m_PerformingLayoutUpdate, Access::Private);
    c.Field("m_PerformingGraphicUpdate", &CanvasUpdateRegistry::m_PerformingGraphicUpdate, Access::Private);
    c.Field("m_LayoutRebuildQueue", &CanvasUpdateRegistry::m_LayoutRebuildQueue, Access::Private);
    c.Field("m_GraphicRebuildQueue", &CanvasUpdateRegistry::m_GraphicRebuildQueue, Access::Private);
    c.Property("instance", &CanvasUpdateRegistry::get_instance);
    c.Method("RegisterCanvasElementForLayoutRebuild", &CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild);
    c.Method("RegisterCanvasElementForGraphicRebuild", &CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild);
    c.Method("UnRegisterCanvasElementForRebuild", &CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild);
    c.Method("IsRebuildingLayout", &CanvasUpdateRegistry::IsRebuildingLayout);
    c.Method("IsRebuildingGraphics", &CanvasUpdateRegistry::IsRebuildingGraphics);
    // PerformUpdate is bound as private: it is meant to run from the canvas event, while outside
    // callers use the static methods bound above.
    c.Method("PerformUpdate", &CanvasUpdateRegistry::PerformUpdate, Access::Private);
    c.Method("ObjectValidForUpdate", &CanvasUpdateRegistry::ObjectValidForUpdate, Access::Private);
    c.Method("CleanInvalidItems", &CanvasUpdateRegistry::CleanInvalidItems, Access::Private);
    c.Method("ParentCount", &CanvasUpdateRegistry::ParentCount, Access::Private);
    c.Method("SortLayoutList", &CanvasUpdateRegistry::SortLayoutList, Access::Private);
}
