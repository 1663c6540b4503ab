// Apart from the rest of the render manager, so that programs that never render (the data builder)
// link the camera lists without the renderers.

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Renderer.h"

namespace
{
void (*gBeforeRendererUpdate)() = nullptr;
}

void RenderManager::SetBeforeRendererUpdate(void (*sync)())
{
    gBeforeRendererUpdate = sync;
}

void RenderManager::UpdateAllRenderers()
{
    if (gBeforeRendererUpdate != nullptr)
        gBeforeRendererUpdate();
    Renderer::UpdateAllRenderersInternal();
}
