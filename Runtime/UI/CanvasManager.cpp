/*
 * Keeps the ordered canvas list and runs the canvas passes over it. Set-up creates the one manager
 * and then fills the player-loop slots with small functions that forward to its passes. A camera
 * rendered on its own comes in through a separate hook, which aligns the canvases, lets scripts
 * react and then queues geometry for that camera. The emit and overlay passes set the global
 * depth-test mode before they draw, so none relies on what ran earlier. Beside the list, a map
 * holds for each canvas the renderers still to be synced, and removing a canvas clears it from
 * both.
 */
#include "Runtime/UI/CanvasManager.h"

#include <algorithm>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/Internal/EngineScriptCalls.h"

namespace UI
{
namespace
{
CanvasManager* gManager = nullptr;

void SetGUIZTestMode(int mode)
{
    static Lumaform::FastPropertyName name;
    // The property name is looked up on the first call and kept for later ones.
    if (!name.IsValid())
        name.Init("quarn_GUIZTestMode");
    if (Lumaform::g_GlobalProperties != nullptr)
        Lumaform::g_GlobalProperties->SetFloat(name, float(mode));
}

// The manager's rank of an effective render mode, and the order within it; false when equal.
bool CanvasGoesFirst(const Canvas* a, const Canvas* b)
{
    // Effective modes, not stored ones: a camera canvas that lost its camera ranks among the
    // overlays and is compared by sorting order.
    const int modeA = a->GetRenderMode();
    const int modeB = b->GetRenderMode();
    if (modeA != modeB)
        return modeA < modeB;
    if (modeA == kScreenSpaceOverlay)
        return a->GetSortingOrder() < b->GetSortingOrder();
    // Farthest first, so nearer canvases are queued later: distance 100 comes before distance 20.
    if (modeA == kScreenSpaceCamera)
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    return false;
}

// Turns a member pass into a plain function that fits the hook table. Each pass gets its own
// instantiation, whose address also lets clean-up recognise its slot.
template<void (CanvasManager::*kPass)()>
void ManagerHook()
{
    if (gManager != nullptr)
        (gManager->*kPass)();
}

void StandaloneCameraRender(Camera& camera)
{
    if (gManager == nullptr)
        return;
    // Alignment comes first so that scripts see the rect transforms in their final place, and
    // geometry is queued last so that it includes what the scripts changed. Going through the
    // table respects a slot that is empty or holds another callback.
    for (int slot : {kAlignCanvasRectTransformWithCamera, kWillRenderCanvases})
        if (PlayerLoopCallback callback = gPlayerLoopCallbacks[slot])
            callback();
    gManager->EmitGeometryForCamera(&camera);
}

struct Hook
{
    int slot;
    PlayerLoopCallback callback;
};

const Hook kHooks[] = {
    {kCanvasManagerEmitWorldGeometry, &ManagerHook<&CanvasManager::EmitWorldGeometry>},
    {kCanvasmanagerEmitScreenSpaceCameraGeometry, &ManagerHook<&CanvasManager::EmitScreenSpaceCamerasGeometry>},
    {kCanvasManagerRenderOverlays, &ManagerHook<&CanvasManager::RenderOverlays>},
    {kUpdateCanvasRectTransform, &ManagerHook<&CanvasManager::UpdateCanvasRectTransform>},
    {kAlignCanvasRectTransformWithCamera, &ManagerHook<&CanvasManager::AlignCanvasRectTransformWithCamera>},
    {kWillRenderCanvases, &ManagerHook<&CanvasManager::WillRenderCanvases>},
};
} // namespace

// ---- The list ------------------------------------------------------------------------------------

void CanvasManager::AddCanvas(Canvas* canvas)
{
    // Adding a listed canvas again changes nothing, not even its position; SortList is what
    // reorders.
    if (std::find(m_Canvases.begin(), m_Canvases.end(), canvas) != m_Canvases.end())
        return;
    std::vector<Canvas*>::iterator at = m_Canvases.end();
    // The strict comparison puts a newcomer behind its equals: with overlay orders 0, 2, 2, 5
    // listed, another 2 lands just before the 5.
    if (canvas->GetRenderMode() == kScreenSpaceOverlay)
        at = std::find_if(m_Canvases.begin(), m_Canvases.end(),
                          [canvas](const Canvas* listed) { return listed->GetSortingOrder() > canvas->GetSortingOrder(); });
    m_Canvases.insert(at, canvas);
}

void CanvasManager::RemoveCanvas(Canvas* canvas)
{
    std::vector<Canvas*>::iterator found = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    if (found != m_Canvases.end())
        m_Canvases.erase(found);
    // Done even when the canvas was not in the list, because the map is keyed by pointer and its
    // entry must not outlive the canvas.
    m_DirtyRenderers.erase(canvas);
}

int CanvasManager::GetRenderOrder(const Canvas* canvas) const
{
    std::vector<Canvas*>::const_iterator found = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    return int(found - m_Canvases.begin());
}

void CanvasManager::SortList()
{
    // Grouped by effective mode and stable: a comparator that mixed the modes' own rules would not
    // be an ordering at all.
    std::stable_sort(m_Canvases.begin(), m_Canvases.end(), &CanvasGoesFirst);
}

// ---- Dirty renderers -----------------------------------------------------------------------------

void CanvasManager::AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas != nullptr)
        m_DirtyRenderers[canvas].insert(renderer);
}

void CanvasManager::RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    std::map<Canvas*, std::set<CanvasRenderer*> >::iterator found = m_DirtyRenderers.find(canvas);
    // Erasing the last renderer leaves an empty set behind; the entry itself goes only with
    // RemoveCanvas. A lookup can therefore return an empty set as well as null.
    if (found != m_DirtyRenderers.end())
        found->second.erase(renderer);
}

void CanvasManager::UpdateDirtyRenderers(Canvas* canvas)
{
    if (canvas == nullptr)
        return;
    std::map<Canvas*, std::set<CanvasRenderer*> >::iterator found = m_DirtyRenderers.find(canvas);
    if (found == m_DirtyRenderers.end())
        return;
    // A renderer kept dirty (inactive, or not attached) stays in the set for a later draw. The set
    // is taken first: a sync must not change the set under the walk.
    std::set<CanvasRenderer*> pending;
    // After the swap the stored set is empty, and renderers marked dirty during the walk collect
    // there for the next draw.
    pending.swap(found->second);
    for (CanvasRenderer* renderer : pending)
    {
        renderer->SyncDirtyElements();
        // With A and B pending, if A syncs fully and B keeps a flag, only B goes back into the
        // set.
        if (renderer->GetDirtyFlags() != 0)
            found->second.insert(renderer);
    }
}

const std::set<CanvasRenderer*>* CanvasManager::FindDirtyRenderers(Canvas* canvas) const
{
    std::map<Canvas*, std::set<CanvasRenderer*> >::const_iterator found = m_DirtyRenderers.find(canvas);
    return found != m_DirtyRenderers.end() ? &found->second : nullptr;
}

// ---- The passes ----------------------------------------------------------------------------------
// Each goes through the list by index: the messages and script calls inside may enable and disable
// canvases, which changes the list under the loop.

void CanvasManager::UpdateCanvasRectTransform()
{
    // The size is read again on each turn, so canvases appended by a message are still reached in
    // this pass.
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        m_Canvases[i]->UpdateCanvasRectTransform(false);
}

void CanvasManager::AlignCanvasRectTransformWithCamera()
{
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        if (m_Canvases[i]->GetRenderMode() == kScreenSpaceCamera)
            m_Canvases[i]->AlignCanvasRectTransformWithCamera();
}

void CanvasManager::WillRenderCanvases()
{
    InvokeEngineScriptStatic("Canvas", "SendWillRenderCanvases", nullptr);
}

void CanvasManager::EmitWorldGeometry()
{
    SetGUIZTestMode(kGUIZTestLessEqual);
    // One counter runs through all canvases of the pass, passed by reference, so queued sub-meshes
    // continue the numbering from canvas to canvas in list order.
    uint16_t counter = 0;
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        if (m_Canvases[i]->GetRenderMode() == kWorldSpace)
            m_Canvases[i]->EmitWorldGeometry(nullptr, counter, false);
}

void CanvasManager::EmitScreenSpaceCamerasGeometry()
{
    SetGUIZTestMode(kGUIZTestLessEqual);
    uint16_t counter = 0;
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        if (m_Canvases[i]->GetRenderMode() == kScreenSpaceCamera)
            m_Canvases[i]->EmitWorldGeometry(m_Canvases[i]->GetRootCamera(), counter, false);
}

void CanvasManager::EmitGeometryForCamera(Camera* camera)
{
    // Here world canvases are queued for the given camera alone, whereas the frame's own world
    // pass hands over null to reach every camera. Camera canvases belonging to other cameras are
    // skipped.
    SetGUIZTestMode(kGUIZTestLessEqual);
    uint16_t counter = 0;
    for (size_t i = 0; i < m_Canvases.size(); ++i)
    {
        Canvas* canvas = m_Canvases[i];
        const int mode = canvas->GetRenderMode();
        if (mode == kWorldSpace || (mode == kScreenSpaceCamera && canvas->GetRootCamera() == camera))
            canvas->EmitWorldGeometry(camera, counter, false);
    }
}

void CanvasManager::RenderOverlays()
{
    GfxDevice& device = GetGfxDevice();
    // Stays an empty viewport when there is no render manager.
    int viewport[4] = {0, 0, 0, 0};
    if (RenderManager* renderManager = GetRenderManagerPtr())
        RectfToViewport(renderManager->GetWindowRect(), viewport);
    // The flip works on the converted pixel rectangle, so it has to come between the conversion
    // and SetViewport.
    FlipScreenRectIfNeeded(device, viewport);
    device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Overlays must show whatever depth the cameras left behind, so the test always passes and
    // list order alone decides what covers what.
    SetGUIZTestMode(kGUIZTestAlways);
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        if (m_Canvases[i]->GetRenderMode() == kScreenSpaceOverlay)
            m_Canvases[i]->RenderOverlays();
}

// ---- Set-up --------------------------------------------------------------------------------------

void InitializeCanvasManager()
{
    // Created before the hooks are installed, so a callback finds a manager from the start.
    gManager = QUARN_NEW(CanvasManager, kMemRenderer)();
    for (const Hook& hook : kHooks)
        gPlayerLoopCallbacks[hook.slot] = hook.callback;
    SetStandaloneRenderHook(&StandaloneCameraRender);
}

void CleanupCanvasManager()
{
    // A later frame of the process must not reach a manager that is gone (or a later engine's).
    for (const Hook& hook : kHooks)
        if (gPlayerLoopCallbacks[hook.slot] == hook.callback)
            gPlayerLoopCallbacks[hook.slot] = nullptr;
    // Cleared unconditionally, unlike the slots above, which are emptied only while they still
    // hold this manager's callback. Both happen before the manager is deleted.
    SetStandaloneRenderHook(nullptr);
    QUARN_DELETE(gManager, kMemRenderer);
}

CanvasManager& GetCanvasManager()
{
    return *gManager;
}

CanvasManager* GetCanvasManagerPtr()
{
    return gManager;
}
} // namespace UI
