// Recording stand-ins for the neighbours engine start-up, clean-up and level loading call before
// their subsystems exist (Runtime/Misc/LevelLoadingNeighbours.h): each appends its name to the call
// log. The replacing scene load does what the player's does: unload, then complete. The pool of
// temporary render textures and the text-mesh cache's flush are recorded here too, so the order of
// their life-cycle calls shows (these programs link nothing else of the text layout).

#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Misc/LevelLoadingNeighbours.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Tests/Support/EngineCallLog.h"

namespace
{
bool gRenderBufferManagerExists = false;
RenderBufferManager gRenderBufferManager;
}

void RenderBufferManager::InitRenderBufferManager()
{
    RecordEngineCall("RenderBufferManager::InitRenderBufferManager");
    gRenderBufferManagerExists = true;
}

void RenderBufferManager::CleanupRenderBufferManager()
{
    RecordEngineCall("RenderBufferManager::CleanupRenderBufferManager");
    gRenderBufferManagerExists = false;
}

void RenderBufferManager::Cleanup()
{
    RecordEngineCall("RenderBufferManager::Cleanup");
}

void RenderBufferManager::GarbageCollect(int framesDelay)
{
    RecordEngineCall("RenderBufferManager::GarbageCollect(" + std::to_string(framesDelay) + ")");
}

// Camera renders and grab passes ask the pool; the stand-in never lends a texture.
RenderTexture* RenderBufferManager::GetTempBuffer(int, int, int, int, unsigned, int, int)
{
    return nullptr;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture*) {}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    return gRenderBufferManagerExists ? &gRenderBufferManager : nullptr;
}

RenderBufferManager& GetRenderBufferManager()
{
    return gRenderBufferManager;
}

void FinishAllCaptureScreenshot()
{
    RecordEngineCall("FinishAllCaptureScreenshot");
}

void InitGUIManager()
{
    RecordEngineCall("InitGUIManager");
}

void CleanupGUIManager()
{
    RecordEngineCall("CleanupGUIManager");
}

void TextMeshGenerator2::Flush()
{
    RecordEngineCall("TextMeshGenerator2::Flush");
}
