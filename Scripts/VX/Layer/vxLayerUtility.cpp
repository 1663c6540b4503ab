/*
 * Resolves layer names and applies the result to masks or whole hierarchies. The mask functions
 * and SetLayerRecursively go through NameToLayerSafe, so they share its fallback to layer 0; the
 * sprite function passes its name on unchanged.
 */
#include "Scripts/VX/Layer/vxLayerUtility.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/LayerMask.h"
#include "Scripts/QuarnEngine/Sprite.h"

namespace vx
{
int32_t vxLayerUtility::NameToLayerSafe(Ref<System::String> a_oLayerName)
{
    const int32_t layer = QuarnEngine::LayerMask::NameToLayer(a_oLayerName);
    return layer < 0 ? 0 : layer;
}

int32_t vxLayerUtility::LayerNameToCullingMask(Ref<System::String> a_oLayerName)
{
    // Layer 5 gives 32, and an unknown name gives 1, the bit of layer 0. Shifting an unsigned 1
    // keeps layer 31 clear of signed overflow.
    return static_cast<int32_t>(1U << NameToLayerSafe(a_oLayerName));
}

int32_t vxLayerUtility::RemoveLayerNameFromCullingMask(Ref<System::String> a_oLayerName, int32_t a_iCullingMask)
{
    // Clears one bit and keeps the others: mask 37 without layer 5 is 37 & ~32 = 5. A bit already
    // clear stays clear.
    return a_iCullingMask & ~LayerNameToCullingMask(a_oLayerName);
}

void vxLayerUtility::SetLayerRecursively(Ref<System::String> a_oLayerName, Ref<QuarnEngine::Component> a_rComponent)
{
    const int32_t layer = NameToLayerSafe(a_oLayerName);
    // Going through the transforms reaches every object in the hierarchy, whatever other
    // components it has.
    for (const Ref<QuarnEngine::Transform>& transform : *a_rComponent->GetComponentsInChildren<QuarnEngine::Transform>(true))
        transform->get_gameObject()->set_layer(layer);
}

void vxLayerUtility::SetSpriteLayerRecursively(Ref<System::String> a_oLayerName, Ref<QuarnEngine::Component> a_rComponent)
{
    for (const Ref<QuarnEngine::SpriteRenderer>& renderer : *a_rComponent->GetComponentsInChildren<QuarnEngine::SpriteRenderer>(true))
        renderer->set_sortingLayerName(a_oLayerName);
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxLayerUtility)
void vx::vxLayerUtility::Bind(Oxbind::ClassBuilder<vxLayerUtility>& c)
{
    c.Method("NameToLayerSafe", &vxLayerUtility::NameToLayerSafe);
    c.Method("LayerNameToCullingMask", &vxLayerUtility::LayerNameToCullingMask);
    c.Method("RemoveLayerNameFromCullingMask", &vxLayerUtility::RemoveLayerNameFromCullingMask);
    c.Method("SetLayerRecursively", &vxLayerUtility::SetLayerRecursively);
    c.Method("SetSpriteLayerRecursively", &vxLayerUtility::SetSpriteLayerRecursively);
}
