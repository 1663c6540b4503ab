// Which probes the scene has and which renderers blend them: apart from the probe arithmetic, which
// links alone, since these reach the scene's settings.
#include "Runtime/Camera/LightProbes.h"

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/LightmapSettings.h"

LightProbes* GetSceneLightProbes()
{
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    LightProbes* probes = lightmaps != nullptr ? lightmaps->GetLightProbes() : nullptr;
    return probes != nullptr && probes->GetTetrahedraCount() > 0 ? probes : nullptr;
}

bool RendererUsesLightProbes(const BaseRenderer* renderer)
{
    return renderer != nullptr && int(renderer->GetRendererType()) != kRendererIntermediate &&
           static_cast<const Renderer*>(renderer)->GetUseLightProbes();
}
