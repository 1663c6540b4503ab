#pragma once
// The legacy particle renderer. Only its per-frame notification is here: the emitter's update tells
// it that its particles changed, so the renderer manager refreshes its bounds and transform.

#include "Runtime/Filters/Renderer.h"

class ParticleRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ParticleRenderer, Renderer)

public:
    ParticleRenderer(MemLabelId label, ObjectCreationMode mode);

    void UpdateParticleRenderer() { UpdateManagerState(true); }
    // The legacy particles are not drawn (no geometry for them is built).
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void UpdateTransformInfo() override;

protected:
    ~ParticleRenderer() override;
};

void RegisterClass_ParticleRenderer();
