// Least forms of the subsystems engine start-up, clean-up and the player loop call before they
// exist (LevelLoadingNeighbours.h): render buffers (issue 43), the screenshot writer (issue 57), no
// procedural-texture system (issue 59), the legacy GUI, text meshes and particles (a later batch),
// the texture upload on integration (issue 40) and the material's property reset (issue 44). Each
// acts on an empty module.

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/LevelLoadingNeighbours.h"
#include "Runtime/Shaders/Material.h"

namespace
{
bool gRenderBufferManagerExists = false;
RenderBufferManager gRenderBufferManager;
}

void RenderBufferManager::InitRenderBufferManager()
{
    gRenderBufferManagerExists = true;
}

void RenderBufferManager::CleanupRenderBufferManager()
{
    gRenderBufferManagerExists = false;
}

void RenderBufferManager::Cleanup() {}
void RenderBufferManager::GarbageCollect(int) {}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    return gRenderBufferManagerExists ? &gRenderBufferManager : nullptr;
}

RenderBufferManager& GetRenderBufferManager()
{
    return gRenderBufferManager;
}

void FinishAllCaptureScreenshot() {}

void SubstanceSystem::IncrementLoadCounter() {}
void SubstanceSystem::WaitFinished() {}
bool SubstanceSystem::HasIntegrationWork()
{
    return false;
}
void SubstanceSystem::Update(bool) {}
SubstanceSystem* GetSubstanceSystemPtr()
{
    return nullptr;
}

void InitGUIManager() {}
void CleanupGUIManager() {}
void TextMeshGenerator2::Flush() {}
void ParticleSystem::BeginUpdateAll() {}
void ParticleSystem::EndUpdateAll() {}
void ParticleEmitter::UpdateAllParticleSystems() {}

void Texture2D::IntegrateLoadedImmediately() {}
void Quarn::Material::ClearProperties() {}
