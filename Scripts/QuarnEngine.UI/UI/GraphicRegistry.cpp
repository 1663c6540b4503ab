/*
 * Maps each registered canvas to an indexed set of its graphics, held by one instance that is
 * created on first use. Graphics are added and removed through static calls, and the raycaster
 * reads the set by index.
 */
#include "Scripts/QuarnEngine.UI/UI/GraphicRegistry.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/UI/Graphic.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::UI::GraphicRegistry;

Ref<GraphicRegistry> GraphicRegistry::s_Instance;
Ref<GraphicRegistry::Graphics> GraphicRegistry::s_EmptyList;

GraphicRegistry::GraphicRegistry() : m_Graphics(Oxbind::New<System::Collections::Generic::Dictionary<Canvas, Graphics>>()) {}

Ref<GraphicRegistry> GraphicRegistry::get_instance()
{
    // No entry point needs a set-up call, since the static functions reach the map through this
    // getter.
    if (s_Instance == nullptr)
        s_Instance = Oxbind::New<GraphicRegistry>();
    return s_Instance;
}

void GraphicRegistry::RegisterGraphicForCanvas(Ref<Canvas> c, Ref<Graphic> graphic)
{
    if (!QuarnEngine::Object::op_Implicit(c))
        return;
    Ref<Graphics> graphics;
    if (!get_instance()->m_Graphics->TryGetValue(c, graphics))
    {
        // The set is created with the canvas's first graphic, and Add is reached just after the
        // lookup failed, so the key cannot be a duplicate.
        graphics = Oxbind::New<Graphics>();
        get_instance()->m_Graphics->Add(c, graphics);
    }
    graphics->Add(graphic);
}

void GraphicRegistry::UnregisterGraphicForCanvas(Ref<Canvas> c, Ref<Graphic> graphic)
{
    if (!QuarnEngine::Object::op_Implicit(c))
        return;
    Ref<Graphics> graphics;
    // A canvas that was never registered is passed over without creating an entry.
    if (get_instance()->m_Graphics->TryGetValue(c, graphics))
        graphics->Remove(graphic);
}

Ref<GraphicRegistry::Graphics> GraphicRegistry::GetGraphicsForCanvas(Ref<Canvas> canvas)
{
    Ref<Graphics> graphics;
    // Hands out the live set, not a copy, so later registrations show through it.
    if (get_instance()->m_Graphics->TryGetValue(canvas, graphics))
        return graphics;
    if (s_EmptyList == nullptr)
        s_EmptyList = Oxbind::New<Graphics>();
    // The same object goes to every canvas without an entry, so callers must not add to it.
    return s_EmptyList;
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, GraphicRegistry)

void GraphicRegistry::Bind(ClassBuilder<GraphicRegistry>& c)
{
    c.StaticField("s_Instance", &GraphicRegistry::s_Instance, Access::Private);
    c.Field("m_Graphics", &GraphicRegistry::m_Graphics, Access::Private);
    c.StaticField("s_EmptyList", &GraphicRegistry::s_EmptyList, Access::Private);
    c.Property("instance", &GraphicRegistry::get_instance);
    c.Method("RegisterGraphicForCanvas", &GraphicRegistry::RegisterGraphicForCanvas);
    c.Method("UnregisterGraphicForCanvas", &GraphicRegistry::UnregisterGraphicForCanvas);
    c.Method("GetGraphicsForCanvas", &GraphicRegistry::GetGraphicsForCanvas);
}
