// Apart from the rest of the render manager, so that programs that never render (the data builder)
// link the camera lists without the renderers.

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Renderer.h"

void RenderManager::UpdateAllRenderers()
{
    // Particle systems run no update jobs yet, so there is nothing to wait for before the
    // renderers (stand-in until the particle issues).
    Renderer::UpdateAllRenderersInternal();
}
