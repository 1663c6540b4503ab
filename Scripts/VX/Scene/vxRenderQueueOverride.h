// vx.vxRenderQueueOverride and vx.vxRenderQueueOverride_Material hold a material's render queue at a
// chosen value every frame: the renderer's shared or own material, or a given one. The scene must
// provide the renderer or material.
#pragma once

#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Renderer.h"

namespace vx
{
class vxRenderQueueOverride : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxRenderQueueOverride, QuarnEngine::MonoBehaviour)
public:
    int32_t renderQueue = 3000;
    // The shared one changes every renderer that uses it; the own one is the renderer's copy.
    bool useSharedMaterial = true;

private:
    void Update();
};

class vxRenderQueueOverride_Material : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxRenderQueueOverride_Material, QuarnEngine::MonoBehaviour)
public:
    int32_t renderQueue = 3000;
    Oxbind::Ref<QuarnEngine::Material> material;

private:
    void Update();
};
} // namespace vx
