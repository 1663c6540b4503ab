/*
 * Sends transform updates down the base class's full-matrix path, so scale stays in the world
 * matrix instead of being baked into the bounds.
 */
#include "Runtime/Filters/Particles/ParticleRenderer.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

IMPLEMENT_CLASS(ParticleRenderer)

ParticleRenderer::ParticleRenderer(MemLabelId label, ObjectCreationMode mode) : Super(kRendererParticle, label, mode) {}
ParticleRenderer::~ParticleRenderer() {}

void ParticleRenderer::Render(int, const ChannelAssigns&) {}

void ParticleRenderer::UpdateTransformInfo()
{
    UpdateTransformInfoWithFullMatrix();
}
