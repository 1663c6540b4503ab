/*
 * Keeps two depth-ordered camera lists and walks them to cull and render, publishing the camera
 * being worked on as the current one. While either loop runs, m_InsideRenderOrCull makes adds and
 * removals queue up instead of changing the lists being walked. AddRemoveCamerasDelayed then
 * replays the queues through the ordinary add and remove paths. On-screen cameras are also
 * bracketed by the scene's begin and end calls, which carry out the renderer work put off until
 * then.
 */
#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GameCode/Behaviour.h"

namespace
{
RenderManager* gRenderManager = nullptr;
RenderManager::InvokeOnRenderObjectFunction* gInvokeOnRenderObject = nullptr;

// Erases every entry equal to the camera and does nothing when there is none, so callers need not
// test for membership first.
void RemoveAll(RenderManager::CameraContainer& cameras, Camera* camera)
{
    const PPtr<Camera> reference(camera);
    cameras.remove(reference);
}
} // namespace

RenderManager::RenderManager() : m_WindowRect(0.0f, 0.0f, 128.0f, 128.0f), m_CurrentViewport{0, 0, 128, 128} {}

RenderManager::~RenderManager()
{
    m_OnRenderObjectCallbacks.clear();
}

void RenderManager::InitializeClass()
{
    if (gRenderManager == nullptr)
        gRenderManager = QUARN_NEW(RenderManager, kMemRenderer)();
}

void RenderManager::CleanupClass()
{
    if (gRenderManager != nullptr)
        QUARN_DELETE(gRenderManager, kMemRenderer);
}

RenderManager& GetRenderManager()
{
    // Dereferences without a check, so InitializeClass must have run; code that may run earlier
    // asks GetRenderManagerPtr and tests for null.
    return *gRenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return gRenderManager;
}

Camera* RenderManager::GetCurrentCameraPtr() const
{
    // The stored reference is resolved at each call. GetCurrentCamera dereferences the result, so
    // it may be used only while a camera is current.
    return m_CurrentCamera;
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera;
}

void RenderManager::AddCamera(Camera* camera)
{
    if (m_InsideRenderOrCull)
    {
        // The last request wins: an add cancels a queued removal. A camera queued twice still ends
        // up listed once, because the replay takes it out of the lists before inserting it.
        RemoveAll(m_CamerasToRemove, camera);
        m_CamerasToAdd.push_back(PPtr<Camera>(camera));
        return;
    }
    // Leaving all four lists first turns a repeated add into a move, so a camera whose depth or
    // target texture changed lands in the right list and place.
    RemoveAll(m_CamerasToAdd, camera);
    RemoveAll(m_CamerasToRemove, camera);
    RemoveAll(m_Cameras, camera);
    RemoveAll(m_OffScreenCameras, camera);

    CameraContainer& cameras = camera->GetTargetTexture() != nullptr ? m_OffScreenCameras : m_Cameras;
    const float depth = camera->GetDepth();
    for (CameraContainer::iterator it = cameras.begin(); it != cameras.end(); ++it)
    {
        const Camera* other = *it;
        // The strict comparison finds the first deeper camera. With depths 0, 1, 1, 2 a new camera
        // of depth 1 goes in just before the 2. Entries that no longer resolve are passed over.
        if (other != nullptr && other->GetDepth() > depth)
        {
            cameras.insert(it, PPtr<Camera>(camera));
            return;
        }
    }
    cameras.push_back(PPtr<Camera>(camera));
}

void RenderManager::RemoveCamera(Camera* camera)
{
    RemoveCameraReference(PPtr<Camera>(camera));
}

void RenderManager::RemoveCameraReference(const PPtr<Camera>& camera)
{
    // Drops a queued add, so that the last request wins, and an earlier queued removal, so that
    // the queue holds the camera once.
    m_CamerasToAdd.remove(camera);
    m_CamerasToRemove.remove(camera);
    if (m_InsideRenderOrCull)
    {
        // The loops keep rendering with the current camera's matrices: the current camera
        // changes when the removal takes effect after them.
        m_CamerasToRemove.push_back(camera);
        return;
    }
    m_Cameras.remove(camera);
    m_OffScreenCameras.remove(camera);
    // Falls back to the screen camera of lowest depth, or to an empty reference when no screen
    // camera is left.
    if (m_CurrentCamera == camera)
        m_CurrentCamera = m_Cameras.empty() ? PPtr<Camera>() : m_Cameras.front();
}

// Needs m_InsideRenderOrCull to be false. Otherwise the replayed calls would only queue the
// cameras again, and the clears at the end would drop them.
void RenderManager::AddRemoveCamerasDelayed()
{
    // Each call may touch the pending lists: work on copies.
    CameraContainer removals;
    // RemoveCameraReference erases the camera from m_CamerasToRemove, so walking that list
    // directly would destroy the entry the walk stands on.
    removals.swap(m_CamerasToRemove);
    // A camera destroyed during the loops still leaves the lists by its reference.
    for (const PPtr<Camera>& camera : removals)
        RemoveCameraReference(camera);
    m_CamerasToRemove.clear();

    CameraContainer additions;
    additions.swap(m_CamerasToAdd);
    for (const PPtr<Camera>& camera : additions)
        if (Camera* resolved = camera)
            AddCamera(resolved);
    m_CamerasToAdd.clear();
}

void RenderManager::RenderCameras()
{
    m_InsideRenderOrCull = true;
    Quarn::Scene& scene = Quarn::GetScene();
    for (const PPtr<Camera>& reference : m_Cameras)
    {
        Camera* camera = reference;
        // The scene's pending work runs at every entry, also one whose camera is gone.
        scene.BeginCameraRender();
        m_CurrentCamera = camera;
        if (camera != nullptr)
        {
            // The enabled state is asked anew before each step, so a camera that gets disabled
            // during Cull is not rendered.
            if (camera->GetEnabled() && camera->GetStereoEnabled())
                camera->RenderStereo(kCameraRenderActivateTarget);
            else
            {
                CullResults results;
                if (camera->GetEnabled())
                    camera->Cull(results);
                if (camera->GetEnabled())
                    camera->Render(results, kCameraRenderActivateTarget);
            }
        }
        scene.EndCameraRender();
    }
    m_InsideRenderOrCull = false;
    AddRemoveCamerasDelayed();
}

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRenderOrCull = true;
    int savedViewport[4];
    // Rendering can overwrite the viewport through GetCurrentViewportWriteable, so the values from
    // before the loop are put back after it.
    std::copy(m_CurrentViewport, m_CurrentViewport + 4, savedViewport);
    for (const PPtr<Camera>& reference : m_OffScreenCameras)
    {
        Camera* camera = reference;
        m_CurrentCamera = camera;
        CullResults results;
        if (camera != nullptr && camera->GetEnabled())
        {
            camera->Cull(results);
            if (camera->GetEnabled())
                camera->Render(results, kCameraRenderActivateTarget);
        }
    }
    std::copy(savedViewport, savedViewport + 4, m_CurrentViewport);
    m_InsideRenderOrCull = false;
    AddRemoveCamerasDelayed();
}

void RenderManager::AddCameraRenderable(Renderable* renderable, int key)
{
    // The map keeps a bare pointer, so a renderable must be removed before it is destroyed.
    m_Renderables.insert(std::make_pair(key, renderable));
}

void RenderManager::RemoveCameraRenderable(Renderable* renderable)
{
    // The map is ordered by key, not by renderable, so the whole of it is searched; erase returns
    // the following entry, which keeps the walk valid.
    for (Renderables::iterator it = m_Renderables.begin(); it != m_Renderables.end();)
    {
        if (it->second == renderable)
            it = m_Renderables.erase(it);
        else
            ++it;
    }
}

void RenderManager::SetOnRenderObjectInvoker(InvokeOnRenderObjectFunction* invoke)
{
    gInvokeOnRenderObject = invoke;
}

void RenderManager::InvokeOnRenderObjectCallbacks()
{
    if (m_OnRenderObjectCallbacks.empty())
        return;
    // Each behaviour goes back to the manager's list before it is called: one added meanwhile
    // joins that list behind the walk, one removed unlinks itself from whichever list holds it.
    List<Behaviour> pending;
    // After the swap the manager's list is empty and fills up again as the walk goes on. Pushing a
    // node there takes it out of pending, which is what brings the loop to its end.
    pending.swap(m_OnRenderObjectCallbacks);
    while (!pending.empty())
    {
        List<Behaviour>::Node& node = *pending.begin();
        m_OnRenderObjectCallbacks.push_back(node);
        if (gInvokeOnRenderObject != nullptr)
            gInvokeOnRenderObject(*node.GetData());
    }
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    // Stored before the cameras are told, so one that reads the rectangle in response gets the new
    // value.
    m_WindowRect = rect;
    for (const PPtr<Camera>& reference : m_Cameras)
        if (Camera* camera = reference)
            camera->WindowSizeHasChanged();
}
