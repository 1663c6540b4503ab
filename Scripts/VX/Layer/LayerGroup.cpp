/*
 * Puts a list of game objects on a common layer and can undo it. Awake records each object's
 * layer, set_Layer applies a new one and remembers it, and ResetInitialLayers writes the recorded
 * ones back. The remembered value is what was last applied here, not what the objects now have.
 */
#include "Scripts/VX/Layer/LayerGroup.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/LayerMask.h"

using namespace Oxbind::Literals;
using Oxbind::Access;
using Oxbind::Ref;
using QuarnEngine::GameObject;
using QuarnEngine::Object;

void LayerGroup::Awake()
{
    // One entry per listed object, so a reset finds each object's layer by its index.
    initialLayers->Clear();
    // A missing object records 0 as a filler: objects on layers 5, none and 8 give 5, 0, 8.
    for (const Ref<GameObject>& gameObject : *gameObjects)
        initialLayers->Add(Object::op_Implicit(gameObject) ? gameObject->get_layer() : 0);
}

void LayerGroup::set_Layer(int32_t value)
{
    if (value == layer)
        return;
    layer = value;
    for (const Ref<GameObject>& gameObject : *gameObjects)
        if (Object::op_Implicit(gameObject))
            gameObject->set_layer(value);
}

Ref<System::String> LayerGroup::get_LayerName()
{
    return QuarnEngine::LayerMask::LayerToName(layer);
}

void LayerGroup::set_LayerName(Ref<System::String> value)
{
    set_Layer(QuarnEngine::LayerMask::NameToLayer(value));
}

void LayerGroup::ResetInitialLayers()
{
    // The public array may be replaced after Awake, so the shorter length bounds the loop. With
    // four objects and three records, the fourth keeps its layer.
    const int32_t count = gameObjects->get_Length() < initialLayers->get_Count() ? gameObjects->get_Length() : initialLayers->get_Count();
    for (int32_t i = 0; i < count; ++i)
        if (Ref<GameObject> gameObject = (*gameObjects)[i]; Object::op_Implicit(gameObject))
            gameObject->set_layer((*initialLayers)[i]);
    // Without this, applying 8, resetting and applying 8 again would stop at the equality check in
    // set_Layer.
    layer = -1;
}

OXBIND_DEFINE_CLASS(, LayerGroup)
void LayerGroup::Bind(Oxbind::ClassBuilder<LayerGroup>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Layer/LayerGroup"_s);
    c.Field("gameObjects", &LayerGroup::gameObjects);
    c.Field("initialLayers", &LayerGroup::initialLayers, Access::Private);
    c.Field("layer", &LayerGroup::layer, Access::Private);
    c.Property("Layer", &LayerGroup::get_Layer, &LayerGroup::set_Layer);
    c.Property("LayerName", &LayerGroup::get_LayerName, &LayerGroup::set_LayerName);
    c.Method("ResetInitialLayers", &LayerGroup::ResetInitialLayers);
    c.Method("Awake", &LayerGroup::Awake, Access::Private);
}
