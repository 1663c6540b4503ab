#pragma once

// The one object that knows every enabled camera and renders all of them once per frame: the
// render-texture cameras, then the screen cameras, each list by ascending depth (equal depths in
// the order they were added). Changes asked for while the loops run wait until the loops end,
// removals first. Also keeps the window rectangle, the extra camera renderables by render queue and
// the behaviours that want OnRenderObject after each camera. Main thread only.

#include <list>
#include <map>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/LinkedList.h"

class Behaviour;
class Camera;
struct CullResults;

// An object drawn inside every camera's render loop at its render-queue position.
class Renderable
{
public:
    virtual void RenderRenderable(const CullResults& cullResults) = 0;

protected:
    ~Renderable() {}
};

class RenderManager
{
public:
    typedef std::list<PPtr<Camera> > CameraContainer;
    typedef std::multimap<int, Renderable*> Renderables;
    // How a listed behaviour hears OnRenderObject (the scripting layer installs it).
    typedef void InvokeOnRenderObjectFunction(Behaviour& behaviour);

    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    static void InitializeClass();
    static void CleanupClass();

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void AddRemoveCamerasDelayed();

    void RenderCameras();
    void RenderOffscreenCameras();

    Camera* GetCurrentCameraPtr() const;
    Camera& GetCurrentCamera() const { return *GetCurrentCameraPtr(); }
    void SetCurrentCamera(Camera* camera);

    // Inserted after the entries of an equal key.
    void AddCameraRenderable(Renderable* renderable, int key);
    // Erases every entry of the renderable, whatever its key.
    void RemoveCameraRenderable(Renderable* renderable);
    const Renderables& GetRenderables() const { return m_Renderables; }

    // Behaviours join at the tail and leave by unlinking their own node.
    List<Behaviour>& GetOnRenderObjectCallbacks() { return m_OnRenderObjectCallbacks; }
    // Behaviours added or removed during the walk are not called in it.
    void InvokeOnRenderObjectCallbacks();
    static void SetOnRenderObjectInvoker(InvokeOnRenderObjectFunction* invoke);

    // Stores the rectangle and tells the screen cameras (their automatic aspect follows).
    void SetWindowRect(const Rectf& rect);
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    const int* GetCurrentViewport() const { return m_CurrentViewport; }
    int* GetCurrentViewportWriteable() { return m_CurrentViewport; }

    const CameraContainer& GetOnscreenCameras() const { return m_Cameras; }
    const CameraContainer& GetOffscreenCameras() const { return m_OffScreenCameras; }
    bool IsInsideRenderOrCull() const { return m_InsideRenderOrCull; }

    // Brings the transform-dependent data of every renderer up to date.
    static void UpdateAllRenderers();
    // Called first by UpdateAllRenderers: the particle module waits there for its jobs, so no
    // renderer bounds are read while a job writes them. The module sets it (it sits above the cameras).
    static void SetBeforeRendererUpdate(void (*sync)());

private:
    void RemoveCameraReference(const PPtr<Camera>& camera);
    PPtr<Camera> m_CurrentCamera;
    CameraContainer m_Cameras;
    CameraContainer m_OffScreenCameras;
    CameraContainer m_CamerasToAdd;
    CameraContainer m_CamerasToRemove;
    bool m_InsideRenderOrCull = false;
    Rectf m_WindowRect;
    int m_CurrentViewport[4];
    Renderables m_Renderables;
    List<Behaviour> m_OnRenderObjectCallbacks;
};

RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();
