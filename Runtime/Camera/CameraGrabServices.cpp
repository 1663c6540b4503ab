// What a grab pass needs of cameras: the current camera's size, HDR state, screen rectangle and
// projection, and the temporary render-texture pool.

#include <cmath>

#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"

namespace
{
// Null when there is no render manager yet or no camera is current; the callers below test for it.
Camera* CurrentCamera()
{
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
}

// Answers false, with the outputs untouched, when no camera is current. An active render texture
// gives the size before the camera does, as it is the surface being drawn into.
bool GetGrabTarget(int& width, int& height, bool& hdr)
{
    const Camera* camera = CurrentCamera();
    if (camera == nullptr)
        return false;
    if (const RenderTexture* active = RenderTexture::GetActive())
    {
        width = active->GetDataWidth();
        height = active->GetDataHeight();
    }
    else
    {
        const Rectf rect = camera->GetCameraRect(true);
        // Adding a half before the cut rounds to the nearest pixel: a width of 639.6 gives 640,
        // where a plain conversion would give 639.
        width = int(rect.width + 0.5f);
        height = int(rect.height + 0.5f);
    }
    // The value the camera's last SetupRender settled, not a fresh calculation.
    hdr = camera->GetUsingHDR();
    return true;
}

RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat)
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    return manager != nullptr ? manager->GetTempBuffer(width, height, depthFormat, colorFormat) : nullptr;
}

// Counterpart of GetTempBuffer: a texture taken there goes back to the same pool. Without a
// manager it does nothing.
void ReleaseTempBuffer(RenderTexture* texture)
{
    if (RenderBufferManager* manager = GetRenderBufferManagerPtr())
        manager->ReleaseTempBuffer(texture);
}

// Copies the camera's render rectangle into the texture. The rectangle gets the same conversion
// and flip as the viewport in Camera::SetupRender, so that the copied area is the one the camera
// drew.
void GrabPixels(RenderTexture* texture)
{
    const Camera* camera = CurrentCamera();
    if (camera == nullptr)
        return;
    int viewport[4];
    RectfToViewport(camera->GetRenderRectangle(), viewport);
    FlipScreenRectIfNeeded(GetGfxDevice(), viewport);
    texture->GrabPixels(viewport[0], viewport[1], viewport[2], viewport[3]);
    texture->CorrectVerticalTexelSize(false);
}

// Sets the texture under the global name first and then looks that name up, so the answer reflects
// this texture. Null when there is no global property sheet.
Lumaform::TexEnv* PublishGlobal(const Lumaform::FastPropertyName& name, RenderTexture* texture)
{
    texture->SetFilterMode(1);
    texture->SetGlobalProperty(name);
    return Lumaform::g_GlobalProperties != nullptr ? Lumaform::g_GlobalProperties->GetTexEnv(name) : nullptr;
}

// Writes a matrix in either case: identity stands in when no camera is current.
void GetProjection(Matrix4x4f& projection)
{
    const Camera* camera = CurrentCamera();
    projection = camera != nullptr ? camera->GetProjectionMatrix() : Matrix4x4f::identity;
}
} // namespace

// Hands over plain function pointers. No camera is captured here: the functions that need one ask
// for the current camera at the time of the call.
void RegisterCameraGrabPassServices()
{
    Lumaform::GrabPassServices services;
    services.getGrabTarget = &GetGrabTarget;
    services.getTempBuffer = &GetTempBuffer;
    services.releaseTempBuffer = &ReleaseTempBuffer;
    services.grabPixels = &GrabPixels;
    services.publishGlobal = &PublishGlobal;
    services.getProjection = &GetProjection;
    Lumaform::SetGrabPassServices(services);
}
