/*
 * Writes a chosen render queue into a material from Update, so a value changed elsewhere is put
 * back when Update next runs. Both components go through HoldRenderQueue and differ in where the
 * material comes from.
 */
#include "Scripts/VX/Scene/vxRenderQueueOverride.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Attributes.h"

using namespace Oxbind::Literals;

namespace
{
void HoldRenderQueue(Oxbind::Ref<QuarnEngine::Material> material, int32_t renderQueue)
{
    // Reading first skips the write on frames where the queue already matches.
    if (material->get_renderQueue() != renderQueue)
        material->set_renderQueue(renderQueue);
}
} // namespace

namespace vx
{
void vxRenderQueueOverride::Update()
{
    Oxbind::Ref<QuarnEngine::Renderer> renderer = get_renderer();
    // Only the chosen getter runs. That matters because get_material gives the renderer its own
    // copy on first use, which would part it from the shared material.
    HoldRenderQueue(useSharedMaterial ? renderer->get_sharedMaterial() : renderer->get_material(), renderQueue);
}

void vxRenderQueueOverride_Material::Update()
{
    // The given material itself is changed, so other renderers that use it follow.
    HoldRenderQueue(material, renderQueue);
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxRenderQueueOverride)
void vx::vxRenderQueueOverride::Bind(Oxbind::ClassBuilder<vxRenderQueueOverride>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Render/vxRenderQueueOverride"_s);
    c.Field("renderQueue", &vxRenderQueueOverride::renderQueue);
    c.Field("useSharedMaterial", &vxRenderQueueOverride::useSharedMaterial);
    c.Method("Update", &vxRenderQueueOverride::Update, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxRenderQueueOverride_Material)
void vx::vxRenderQueueOverride_Material::Bind(Oxbind::ClassBuilder<vxRenderQueueOverride_Material>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Render/vxRenderQueueOverride_Material"_s);
    c.Field("renderQueue", &vxRenderQueueOverride_Material::renderQueue);
    c.Field("material", &vxRenderQueueOverride_Material::material);
    c.Method("Update", &vxRenderQueueOverride_Material::Update, Oxbind::Access::Private);
}
