/*
 * Copies a layer name and an order number to the renderer on the same object, once from Awake and
 * again whenever UpdateSortingLayer is called.
 */
#include "Scripts/VX/Scene/SortingLayer.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/VX/Time/vxTime.h"

using namespace Oxbind::Literals;

void SortingLayer::Awake()
{
    UpdateSortingLayer();
}

// New values in the public fields reach the renderer only through another call. A call made during
// a pause writes nothing and is not repeated later.
void SortingLayer::UpdateSortingLayer()
{
    // In play mode this makes the pausable time if there is none yet.
    if (vx::vxTime::get_Paused())
        return;
    Oxbind::Ref<QuarnEngine::Renderer> renderer = get_renderer();
    // An object without a renderer is left alone.
    if (QuarnEngine::Object::op_Equality(renderer, nullptr))
        return;
    renderer->set_sortingLayerName(sortingLayerName);
    renderer->set_sortingOrder(orderInLayer);
}

OXBIND_DEFINE_CLASS(, SortingLayer)
void SortingLayer::Bind(Oxbind::ClassBuilder<SortingLayer>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/SortingLayer/SortingLayer"_s);
    c.Attribute<QuarnEngine::ExecuteInEditMode>();
    c.Field("sortingLayerName", &SortingLayer::sortingLayerName);
    c.Field("orderInLayer", &SortingLayer::orderInLayer);
    c.Method("UpdateSortingLayer", &SortingLayer::UpdateSortingLayer);
    c.Method("Awake", &SortingLayer::Awake, Oxbind::Access::Private);
}
