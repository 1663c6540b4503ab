// The forward loop's shadows: receivers met while collecting, and the shadow maps rendered before
// the draws and given back after them.

#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Receiver bounds grown by 0.01 on every side.
MinMaxAABB GrownBounds(const MinMaxAABB& box)
{
    // A flat receiver still gets some thickness: a floor with min.y and max.y both 0 comes out as
    // -0.01 to 0.01.
    const Vector3f margin(0.01f, 0.01f, 0.01f);
    return MinMaxAABB(box.m_Min - margin, box.m_Max + margin);
}
} // namespace

// Records one collected object as a receiver and widens the bounds of each shadow map it needs.
// Main-light bounds gather in a member, while each additive light gets one entry in m_ShadowMaps,
// shared by its receivers.
void ForwardShaderRenderLoop::AddShadowReceiver(int roIndex, const VisibleNode& node, const ForwardLightsBlock& lights,
                                                bool fullForwardShadows)
{
    // The index goes in before the test below, so this list also holds objects that do not receive
    // shadows.
    m_ReceiverObjects.push_back(roIndex);
    if (!node.renderer->GetReceiveShadows())
        return;
    const AABB& box = node.worldAABB;
    const ActiveLight* main = lights.mainLight;
    if (main != nullptr && main->light->GetShadows() != kShadowNone)
    {
        // One main light is kept per collection. If three objects have shadowed main lights A, B
        // and A, the map is for A and the second object leaves its bounds alone.
        if (m_MainShadowLight == nullptr)
            m_MainShadowLight = main;
        if (main == m_MainShadowLight)
        {
            m_MainShadowReceiverBounds.Encapsulate(box.GetMin());
            m_MainShadowReceiverBounds.Encapsulate(box.GetMax());
        }
    }
    // Additive lights get shadow maps only through objects whose pass set asks for full forward
    // shadows.
    if (!fullForwardShadows)
        return;
    const ShadowCullData& shadowData = *m_Context->m_ShadowCullData;
    for (int k = 0; k < lights.addLightCount; ++k)
    {
        const ActiveLight* active = lights.GetLights()[k];
        const Light& light = *active->light;
        if (light.GetShadows() == kShadowNone || !BuildAllowsShadows(light.GetType()))
            continue;
        ForwardShadowMap* found = nullptr;
        for (ForwardShadowMap& map : m_ShadowMaps)
            if (map.light == active)
            {
                found = &map;
                break;
            }
        if (found != nullptr)
        {
            found->receiverBounds.Encapsulate(box.GetMin());
            found->receiverBounds.Encapsulate(box.GetMax());
            continue;
        }
        if (light.GetType() != kLightDirectional)
        {
            // Only the view-space z of the light is needed. It is negative in front of the camera,
            // so -depth - range is the nearest depth the light reaches. With a shadow distance of
            // 50, a light 70 ahead with range 15 starts at 55 and is skipped, while range 25
            // starts at 45 and is kept. Directional lights have no such reach and bypass the test.
            const Matrix4x4f& view = m_Context->m_CurCameraMatrix;
            const Vector3f& p = light.GetWorldPosition();
            const float depth = view.Get(2, 0) * p.x + view.Get(2, 1) * p.y + view.Get(2, 2) * p.z + view.Get(2, 3);
            if (-depth - light.GetRange() > shadowData.shadowDistance)
                continue;
        }
        // The new entry starts with this receiver's box alone; its texture and matrix are filled
        // by RenderLightShadowMaps.
        ForwardShadowMap& map = m_ShadowMaps.push_back();
        map.light = active;
        map.texture = nullptr;
        map.shadowMatrix.SetIdentity();
        map.receiverBounds = MinMaxAABB(box.GetMin(), box.GetMax());
    }
}

const ActiveLight* ForwardShaderRenderLoop::RenderShadowMapsBeforeDraws(const ActiveLight* mainShadowLight,
                                                                     RenderTexture* mainLightShadowTexture,
                                                                     ShadowCameraData& cameraData, bool softShadows,
                                                                     bool clearCamera, ForwardShadowMap& mainShadowMap)
{
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    const bool dualLightmaps = lightmapSettings != nullptr && lightmapSettings->GetUseDualLightmapsInForward();
    const ActiveLight* activeMainShadow = nullptr;
    if (mainShadowLight != nullptr)
    {
        if (mainLightShadowTexture != nullptr)
        {
            // The given texture is used as it is: nothing is rendered, and the entry's light,
            // matrix and bounds stay as the caller left them.
            mainShadowMap.texture = mainLightShadowTexture;
            activeMainShadow = mainShadowLight;
        }
        else
        {
            mainShadowMap.receiverBounds = GrownBounds(m_MainShadowReceiverBounds);
            mainShadowMap.light = mainShadowLight;
            RenderLightShadowMaps(mainShadowMap, cameraData, softShadows, dualLightmaps, clearCamera);
            // Without a texture the answer stays null, so the draws do not count on a main shadow.
            if (mainShadowMap.texture != nullptr)
                activeMainShadow = mainShadowLight;
        }
    }
    for (ForwardShadowMap& map : m_ShadowMaps)
    {
        // The bounds grow in place, so a second call over the same collection would widen them
        // again.
        map.receiverBounds = GrownBounds(map.receiverBounds);
        RenderLightShadowMaps(map, cameraData, softShadows, false, clearCamera);
    }
    // This has to follow the last map, because rendering the maps moves the device away from the
    // camera's target and sets shadow keywords.
    m_Context->m_Camera->SetupRender(kCameraRenderActivateTarget);
    SetNoShadowsKeywords();
    return activeMainShadow;

}

void ForwardShaderRenderLoop::ReleaseShadowMaps(const ForwardShadowMap& mainShadowMap, RenderTexture* mainLightShadowTexture)
{
    // The comparison keeps the camera's own texture out of the temporary buffers given back here.
    if (mainShadowMap.texture != nullptr && mainShadowMap.texture != mainLightShadowTexture)
        GetRenderBufferManager().ReleaseTempBuffer(mainShadowMap.texture);
    for (ForwardShadowMap& map : m_ShadowMaps)
        if (map.texture != nullptr)
        {
            GetRenderBufferManager().ReleaseTempBuffer(map.texture);
            // Clearing the pointer keeps a repeated call from releasing the same buffer twice.
            map.texture = nullptr;
        }
}

void ForwardShaderRenderLoop::RenderLightShadowMaps(ForwardShadowMap& shadowMap, ShadowCameraData& cameraData,
                                                   bool softShadows, bool dualLightmapsInForward, bool clearCamera)
{
    // The entry's light must be set, since it is dereferenced without a test.
    const Light& light = *shadowMap.light->light;
    SetShadowsKeywords(light.GetType(), light.GetShadows(), false, softShadows);
    GetGfxDevice().SetViewMatrix(m_Context->m_CurCameraMatrix.GetPtr());
    Matrix4x4f matrices[kMaxShadowCascades];
    shadowMap.texture = RenderShadowMaps(cameraData, *shadowMap.light, shadowMap.receiverBounds, matrices);
    // Receivers sample with the first matrix only; the full cascade array is needed just for the
    // screen collection below.
    shadowMap.shadowMatrix = matrices[0];
    if (gGraphicsCaps.forwardShadowFlag && shadowMap.texture != nullptr && light.GetType() == kLightDirectional)
    {
        SetShadowsKeywords(kLightDirectional, light.GetShadows(), true, softShadows);
        // The collected screen texture replaces the shadow map in the entry, so it is the one
        // ReleaseShadowMaps later gives back.
        shadowMap.texture = CollectShadows(shadowMap.texture, light, matrices, cameraData.splitDistances,
                                           cameraData.splitSpheres, softShadows, dualLightmapsInForward, clearCamera);
    }
    else
        SetNoShadowsKeywords();
}

bool ForwardShadowsWanted(bool opaque)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The settings pointer is tested before its first use. The build is asked about directional
    // lights here; additive lights are asked by their own type in AddShadowReceiver.
    return opaque && CheckPlatformSupportsShadows() && quality != nullptr && quality->GetCurrent().shadows != 0 &&
           quality->GetShadowDistanceForRendering() > 0.0f && BuildAllowsShadows(kLightDirectional);
}
