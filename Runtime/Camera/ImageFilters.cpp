/*
 * Runs a camera's image filters as a chain in which one callback's output is the next one's input,
 * and holds the full-screen blit and the camera code that chooses where rendering goes. Prepare
 * takes targets from the temporary pool, the camera draws into the first, and DoRender carries the
 * picture through a filter list to its destination. While a filter runs, gChain tells
 * GetDestRenderTargetSurfaces which textures the chain started from and ends in. The order is
 * Prepare, the after-opaque run, then the run after everything, which gives the prepared targets
 * back.
 */
#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The running chain, saved and restored around each run (a filter may render a camera with filters).
struct ChainState
{
    // True from the set-up of a filter's target until its callback returns; outside that span
    // GetDestRenderTargetSurfaces ignores source and dest.
    bool callbackRunning = false;
    RenderTexture* source = nullptr;
    RenderTexture* dest = nullptr;
};
ChainState gChain;
// Shared by all cameras, so the error is logged once and not on each Prepare.
bool gWarnedNoRenderTextures = false;
int gBlitMaterialID = 0;

bool RenderTexturesUsable()
{
    return gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.npotRenderTextureLevel > 0;
}

bool LinearColorSpace()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

RenderTexture* GetTemporaryRT(bool depth, bool hdr, bool sRGB, int antiAliasing, bool halfWidth, bool halfHeight)
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // Negative sizes are relative to the camera: -1 asks for the full size, -2 for half. An HDR
    // texture is requested as linear even when sRGB is set, as the conversion applies to LDR
    // targets only.
    RenderTexture* rt = manager->GetTempBuffer(halfWidth ? -2 : -1, halfHeight ? -2 : -1,
                                               depth ? kDepthFormat24 : kDepthFormatNone,
                                               hdr ? kRTFormatDefaultHDR : kRTFormatDefault, 0,
                                               sRGB && !hdr ? kRTReadWriteSRGB : kRTReadWriteLinear, antiAliasing);
    if (rt != nullptr)
        rt->CorrectVerticalTexelSize(true);
    return rt;
}

void ReleaseTemporary(RenderTexture* rt)
{
    if (rt != nullptr)
        if (RenderBufferManager* manager = GetRenderBufferManagerPtr())
            manager->ReleaseTempBuffer(rt);
}

const Lumaform::FastPropertyName& MainTexName()
{
    // Initialised on the first call, not at program start, and shared by later blits.
    static Lumaform::FastPropertyName name = [] {
        Lumaform::FastPropertyName property;
        property.Init("_MainTex");
        return property;
    }();
    return name;
}

Quarn::Material* GetBlitMaterial()
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopy") : nullptr;
    if (shader == nullptr)
        return nullptr;
    // Kept by id: after an engine restart the id may name another object, so the shader is checked too.
    Quarn::Material* material = dynamic_pptr_cast<Quarn::Material>(Object::IDToPointerNoThreadCheck(gBlitMaterialID));
    if (material != nullptr && material->GetShader() == shader)
        return material;
    material = Quarn::Material::CreateMaterial(*shader, Object::kHideAndDontSave);
    gBlitMaterialID = material->GetInstanceID();
    return material;
}

bool IsBackBuffer(const RenderSurfaceHandle& surface)
{
    return surface.IsValid() && surface.object->backBuffer;
}

bool SameFilter(const ImageFilter& a, const ImageFilter& b)
{
    // The two flags are left out of the comparison, so a removal matches whichever list the filter
    // was added to.
    return a.component == b.component && a.callback == b.callback;
}
} // namespace

int GetImageFilterSortIndex(Quarn::Component* component)
{
    Quarn::GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetComponentIndex(component) : -1;
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    if (m_RunningDepth > 0)
    {
        m_PendingAdds.push_back(filter);
        return;
    }
    std::vector<ImageFilter>& list = filter.afterOpaque ? m_AfterOpaqueFilters : m_AfterEverythingFilters;
    const int index = GetImageFilterSortIndex(filter.component);
    size_t at = 0;
    // Searches from the back for the last filter at or before the new one and inserts behind it,
    // so equal indices keep the order of adding. With indices 0, 2, 2, 5 a new 2 goes to position
    // 3; if no entry qualifies, the filter goes to the front.
    for (size_t i = list.size(); i > 0; --i)
        if (GetImageFilterSortIndex(list[i - 1].component) <= index)
        {
            at = i;
            break;
        }
    list.insert(list.begin() + std::ptrdiff_t(at), filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    // A filter added and removed during the same run must leave the waiting list too, or it would
    // join when the run ends.
    m_PendingAdds.erase(std::remove_if(m_PendingAdds.begin(), m_PendingAdds.end(),
                                       [&](const ImageFilter& f) { return SameFilter(f, filter); }),
                        m_PendingAdds.end());
    for (std::vector<ImageFilter>* list : {&m_AfterOpaqueFilters, &m_AfterEverythingFilters})
    {
        if (m_RunningDepth > 0)
        {
            // The running list keeps its shape: the entry is emptied, skipped and erased afterwards.
            for (ImageFilter& f : *list)
                if (f.callback != nullptr && SameFilter(f, filter))
                {
                    f.callback = nullptr;
                    m_HasRemovedEntries = true;
                }
            continue;
        }
        list->erase(std::remove_if(list->begin(), list->end(), [&](const ImageFilter& f) { return SameFilter(f, filter); }),
                    list->end());
    }
}

void ImageFilters::ApplyPendingChanges()
{
    // Runs with m_RunningDepth at 0, so AddImageFilter below inserts at once instead of queueing
    // again. Emptied entries go first, because sorting in a new filter asks the listed components
    // for their index and a removed one may no longer exist.
    if (m_HasRemovedEntries)
    {
        for (std::vector<ImageFilter>* list : {&m_AfterOpaqueFilters, &m_AfterEverythingFilters})
            list->erase(std::remove_if(list->begin(), list->end(), [](const ImageFilter& f) { return f.callback == nullptr; }),
                        list->end());
        m_HasRemovedEntries = false;
    }
    if (m_PendingAdds.empty())
        return;
    std::vector<ImageFilter> adds;
    adds.swap(m_PendingAdds);
    for (const ImageFilter& filter : adds)
        AddImageFilter(filter);
}

void ImageFilters::Prepare(bool forceIntoRT, bool hdr, int antiAliasing)
{
    // No targets are taken here, and SetupImageFilterTarget then falls back to the camera's own
    // target texture.
    if (IsEmpty() && !forceIntoRT)
        return;
    if (!RenderTexturesUsable())
    {
        if (!gWarnedNoRenderTextures)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        gWarnedNoRenderTextures = true;
        return;
    }
    const bool sRGB = LinearColorSpace();
    // Of the two targets only this one has a depth buffer. The other borrows it through
    // GetDestRenderTargetSurfaces when it is the chain's destination.
    m_TargetBeforeOpaque = GetTemporaryRT(true, hdr, sRGB, antiAliasing, false, false);
    // One converting filter is enough to make the target behind this list LDR. The change stays in
    // the local parameter.
    for (const ImageFilter& filter : m_AfterOpaqueFilters)
        if (filter.transformsToLDR)
            hdr = false;
    m_TargetAfterOpaque = GetTemporaryRT(false, hdr, sRGB, antiAliasing, false, false);
}

RenderTexture* ImageFilters::GetTargetAfterOpaque(bool forceIntoRT, bool usingScreenToComposite) const
{
    // This condition must agree with the choice of dest in DoRender's after-opaque run; otherwise
    // the second run would read a texture that the first did not write. Without after-opaque
    // filters the picture is still in the first target.
    if (!m_AfterOpaqueFilters.empty() && (!m_AfterEverythingFilters.empty() || forceIntoRT) &&
        (forceIntoRT || !usingScreenToComposite))
        return m_TargetAfterOpaque;
    return m_TargetBeforeOpaque;
}

RenderTexture* ImageFilters::SwitchTargetToLDR(RenderTexture* rt, bool sRGB)
{
    if (rt == nullptr)
        return nullptr;
    RenderTexture* ldr = GetTemporaryRT(false, false, sRGB, 1, false, false);
    ReleaseTemporary(rt);
    // The member moves on to the new texture, so the release at the end of DoRender returns that
    // one and does not return rt twice.
    if (rt == m_TargetBeforeOpaque)
        m_TargetBeforeOpaque = ldr;
    if (rt == m_TargetAfterOpaque)
        m_TargetAfterOpaque = ldr;
    return ldr;
}

void ImageFilters::ReleaseTargetForLDR(RenderTexture*& rt)
{
    if (rt == nullptr)
        return;
    // Unlike SwitchTargetToLDR this gives no replacement: the caller's pointer and the matching
    // member become null, and DoRender takes a new LDR texture when the next filter needs one.
    ReleaseTemporary(rt);
    if (rt == m_TargetBeforeOpaque)
        m_TargetBeforeOpaque = nullptr;
    if (rt == m_TargetAfterOpaque)
        m_TargetAfterOpaque = nullptr;
    rt = nullptr;
}

void ImageFilters::DoRender(RenderTexture* finalTarget, bool forceIntoRT, bool afterOpaque, bool usingScreenToComposite,
                            bool hdr)
{
    if (!RenderTexturesUsable())
        return;
    // Stands as the result if no filter runs and no copy is made below.
    m_TargetFinal = RenderTexture::GetActive();

    RenderTexture* source;
    RenderTexture* dest;
    if (afterOpaque)
    {
        source = m_TargetBeforeOpaque;
        // If filters still follow or a texture is forced, the result stays in a texture for the
        // second run to read; otherwise it goes straight to the final target.
        dest = (!m_AfterEverythingFilters.empty() && !usingScreenToComposite) || forceIntoRT ? m_TargetAfterOpaque
                                                                                               : finalTarget;
    }
    else
    {
        source = GetTargetAfterOpaque(forceIntoRT, usingScreenToComposite);
        dest = finalTarget;
    }

    const ChainState saved = gChain;
    gChain.callbackRunning = false;
    gChain.source = source;
    gChain.dest = dest;

    std::vector<ImageFilter>& list = afterOpaque ? m_AfterOpaqueFilters : m_AfterEverythingFilters;
    const bool linear = LinearColorSpace();
    GfxDevice& device = GetGfxDevice();
    bool chainHDR = hdr;
    bool ranAny = false;
    RenderTexture* temp = nullptr;
    ++m_RunningDepth;
    // Indices, not iterators: a callback may add or remove filters (deferred while this runs).
    for (size_t k = 0; k < list.size(); ++k)
    {
        if (list[k].callback == nullptr)
            continue;
        // A copy, because the callback may remove its own filter and the flags are read again
        // after it returns.
        const ImageFilter filter = list[k];
        // Emptied entries do not count as followers: in a list of A, B and a removed C, B is last
        // and writes to dest. This is worked out anew for each filter, since earlier callbacks may
        // have removed some.
        bool last = true;
        for (size_t j = k + 1; j < list.size() && last; ++j)
            last = list[j].callback == nullptr;

        RenderTexture* target;
        if (last)
            target = dest;
        else
        {
            // The output of a converting filter must be LDR, so an HDR texture left over from the
            // previous step is exchanged. If there is none, the request below already sees
            // chainHDR as false.
            if (filter.transformsToLDR && chainHDR)
            {
                temp = SwitchTargetToLDR(temp, linear);
                chainHDR = false;
            }
            if (temp == nullptr)
                temp = GetTemporaryRT(false, chainHDR, linear, 1, false, false);
            target = temp;
        }

        gChain.callbackRunning = true;
        RenderSurfaceHandle color, depth;
        GetDestRenderTargetSurfaces(target, color, depth);
        // The old colour is dropped, so a callback must write all the pixels it wants defined. The
        // back buffer keeps its content.
        if (!IsBackBuffer(color) && color.IsValid())
            device.DiscardContents(color);
        RenderSurfaceHandle sourceDepth = source != nullptr ? source->GetDepthSurfaceHandle() : RenderSurfaceHandle();
        if (depth.IsValid())
        {
            // Depth shared with the source or owned by the back buffer still holds the scene's
            // depth, so it is not discarded. Other depth buffers hold nothing the chain needs.
            if (depth == sourceDepth || IsBackBuffer(depth))
                device.IgnoreNextUnresolveOnRS(depth);
            else
                device.DiscardContents(depth);
        }
        filter.callback(filter.component, source, target);
        gChain.callbackRunning = false;
        ranAny = true;

        // A temporary the last filter did not write into would otherwise be dropped unreleased.
        if (temp != nullptr && temp != target && temp != m_TargetBeforeOpaque && temp != m_TargetAfterOpaque)
            ReleaseTemporary(temp);
        // Once the chain has become LDR, the source of a converting filter is given back rather
        // than reused, as it may still be HDR. With temp null, the next filter that is not last
        // gets a fresh LDR texture.
        if (filter.transformsToLDR && hdr && source != nullptr && !chainHDR)
        {
            ReleaseTargetForLDR(source);
            temp = nullptr;
        }
        else
        {
            // The texture just read becomes the next output, and the one just written the next
            // input. Three filters from S to D run S to T, T to S, S to D and need a single
            // temporary T.
            temp = source;
            if (temp != nullptr)
                temp->CorrectVerticalTexelSize(true);
        }
        source = target;
    }
    --m_RunningDepth;

    // The last filter went away while the chain ran: its result still reaches the destination.
    if (ranAny && source != dest)
    {
        Blit(source, dest);
        if (source != m_TargetBeforeOpaque && source != m_TargetAfterOpaque)
            ReleaseTemporary(source);
        source = dest;
    }

    // With a forced texture and no filter to carry the picture on, it is copied to the final
    // target here.
    if (!afterOpaque && forceIntoRT && list.empty())
    {
        Blit(source, finalTarget);
        m_TargetFinal = finalTarget;
    }
    else if (ranAny)
        m_TargetFinal = dest;

    // Only pooled temporaries go back: the destination and the prepared targets are not ours here.
    for (RenderTexture* rt : {source, temp})
        if (rt != nullptr && rt != dest && rt != finalTarget && rt != m_TargetBeforeOpaque && rt != m_TargetAfterOpaque)
            ReleaseTemporary(rt);

    if (!afterOpaque)
    {
        ReleaseTemporary(m_TargetBeforeOpaque);
        m_TargetBeforeOpaque = nullptr;
        ReleaseTemporary(m_TargetAfterOpaque);
        // m_TargetFinal must not go on naming a texture that has returned to the pool, so this is
        // tested before the member is cleared.
        if (m_TargetFinal == m_TargetAfterOpaque)
            m_TargetFinal = nullptr;
        m_TargetAfterOpaque = nullptr;
    }
    // A nested run leaves the changes to the outermost one, whose loop still uses indices into
    // these lists.
    if (m_RunningDepth == 0)
        ApplyPendingChanges();
    // SetCurrentRenderTarget sets sRGB writing to suit its target; switching it off keeps that
    // from reaching whatever draws next.
    device.SetSRGBWrite(false);
    gChain = saved;
}

void GetDestRenderTargetSurfaces(RenderTexture* rt, RenderSurfaceHandle& color, RenderSurfaceHandle& depth)
{
    // Created on demand, before its surface handles are read.
    if (rt != nullptr && !rt->IsCreated())
        rt->Create();
    RenderTexture* chainSource = gChain.source;
    // The depth comes from the texture the whole chain started from, not from the current filter's
    // input. Both sizes must match to share it: a 1280x720 destination uses the depth of a
    // 1280x720 source, while a 640x360 one uses its own.
    if (gChain.callbackRunning && rt != nullptr && rt == gChain.dest && chainSource != nullptr &&
        chainSource->GetDataWidth() == rt->GetDataWidth() && chainSource->GetDataHeight() == rt->GetDataHeight())
    {
        if (!chainSource->IsCreated())
            chainSource->Create();
        color = rt->GetColorSurfaceHandle();
        depth = chainSource->GetDepthSurfaceHandle();
        return;
    }
    if (rt != nullptr)
    {
        color = rt->GetColorSurfaceHandle();
        depth = rt->GetDepthSurfaceHandle();
        return;
    }
    GfxDevice& device = GetGfxDevice();
    color = device.GetBackBufferColorSurface();
    depth = device.GetBackBufferDepthSurface();
}

void ImageFilters::SetCurrentRenderTarget(RenderTexture* rt, uint32_t flags)
{
    RenderSurfaceHandle color, depth;
    GetDestRenderTargetSurfaces(rt, color, depth);
    RenderTexture::SetActive(1, &color, depth, rt, 0, kCubeFaceUnknown, flags);
    RenderTexture::FindAndSetSRGBWrite(rt);
}

void ImageFilters::Blit(Texture* source, RenderTexture* dest)
{
    Quarn::Material* material = GetBlitMaterial();
    if (material == nullptr)
    {
        ErrorString("Graphics.Blit: the shader \"Hidden/BlitCopy\" is missing.");
        return;
    }
    Blit(source, dest, material, -1, true);
}

void ImageFilters::Blit(Texture* source, RenderTexture* dest, Quarn::Material* material, int pass, bool setRenderTarget)
{
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        // A frame opened here is also closed here, even when the device is not usable. A frame the
        // caller opened is left open.
        if (!device.IsValidState())
        {
            device.EndFrame();
            return;
        }
    }
    RenderTexture* active = RenderTexture::GetActive();
    const bool activeAntiAliased = active != nullptr && active->GetAntiAliasing() > 1;
    // An antialiased active target forces the switch even when setRenderTarget is false, so that
    // its samples are resolved before drawing, in case source is that texture.
    if (setRenderTarget || activeAntiAliased)
        SetCurrentRenderTarget(dest, activeAntiAliased ? RenderTexture::kFlagForceResolve : 0);

    bool invertY = false;
    float uScale = 1.0f, vScale = 1.0f;
    if (source != nullptr)
    {
        // A material without this property still draws; source then affects only the flip and the
        // scale.
        if (material->HasProperty(MainTexName()))
            material->SetTexture(MainTexName(), source);
        // A negative vertical texel size marks a texture whose rows run the other way, so the
        // quad's V is reversed.
        invertY = source->GetTexelSizeY() < 0.0f;
        if (source->GetUsageMode() == kTexUsagePaddedOnly && source->GetGLWidth() > 0 && source->GetGLHeight() > 0)
        {
            // A padded texture fills only part of its storage: 640 texels of image in a width of
            // 1024 give a scale of 0.625, which keeps the quad off the padding.
            uScale = float(source->GetDataWidth()) / float(source->GetGLWidth());
            vScale = float(source->GetDataHeight()) / float(source->GetGLHeight());
        }
    }

    {
        // Lives only to the end of this block, so the matrix state is dealt with before EndFrame.
        DeviceMVPMatricesState savedMatrices(device);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        // The quad is given in screen units: whatever object was drawn last must not move it.
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        const int passCount = material->GetPassCount();
        if (pass == -1)
        {
            // All passes draw onto the same target in order, and source is not replaced by the
            // result of an earlier pass.
            for (int i = 0; i < passCount; ++i)
            {
                material->SetPass(i, 0);
                DrawQuadNoGPUTimestamp(device, invertY, uScale, vScale);
            }
        }
        else if (pass < 0 || pass >= passCount)
            ErrorString("Invalid pass number for Graphics.Blit");
        else
        {
            material->SetPass(pass, 0);
            DrawQuadNoGPUTimestamp(device, invertY, uScale, vScale);
        }
    }
    if (beganFrame)
        device.EndFrame();
}

void ImageFilters::DrawQuadNoGPUTimestamp(GfxDevice& device, bool invertY, float uScale, float vScale)
{
    // Flipping swaps the two ends within the used part: with vScale 0.75 an inverted quad runs
    // from 0.75 at y = 0 to 0 at y = 1, not from 1.
    const float t0 = invertY ? vScale : 0.0f;
    const float t1 = invertY ? 0.0f : vScale;
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.0f, t0, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, t1, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(uScale, t1, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(uScale, t0, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

// ---- The camera's side of its image filters ----------------------------------------------------

namespace
{
int QualityAntiAliasing()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the result is 0. Callers test for more than 1, so 0 and 1 both
    // count as off.
    return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

bool SupportsMultisampledRenderTextures()
{
    return gGraphicsCaps.hasMultiSampleRenderToTexture;
}
} // namespace

bool Camera::CalculateNeedsToRenderIntoRT() const
{
    // The order of the tests decides: the prepass path needs a texture in any case, and screen
    // antialiasing outranks the wish of after-opaque filters for one.
    if (CalculateRenderingPath() == kRenderPathPrePass)
        return true;
    if (SupportsMultisampledRenderTextures() && QualityAntiAliasing() > 1)
        return false;
    return GetRenderLoopImageFilters(*m_RenderLoop).HasAfterOpaqueFilters();
}

int Camera::CalculateAntiAliasingForRT() const
{
    RenderTexture* target = GetTargetTexture();
    // The sample count follows the target texture. A camera without one, or on the prepass path,
    // gets a single sample.
    if (target != nullptr && SupportsMultisampledRenderTextures() && CalculateRenderingPath() != kRenderPathPrePass)
        return target->GetAntiAliasing();
    return 1;
}

bool Camera::GetUsesScreenForCompositing(bool needsRT) const
{
    // Compositing on the screen requires that the camera really draws to the back buffer, with no
    // texture in between.
    if (needsRT || GetTargetTexture() != nullptr || m_TargetColorBufferCount < 1 || !IsBackBuffer(m_TargetColorBuffer[0]))
        return false;
    if (SupportsMultisampledRenderTextures() && QualityAntiAliasing() > 1)
        return true;
    // Without antialiasing, only a camera that does not clear the colour qualifies, since its
    // picture goes over what is already on the screen.
    return m_ClearFlags != kCameraClearSkybox && m_ClearFlags != kCameraClearSolidColor;
}

void Camera::SetCurrentTargetTexture(RenderTexture* texture)
{
    m_CurrentTargetTexture = texture;
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    GetRenderLoopImageFilters(*m_RenderLoop).AddImageFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    GetRenderLoopImageFilters(*m_RenderLoop).RemoveImageFilter(filter);
}

void Camera::SetupImageFilterTarget(int flags)
{
    ImageFilters& filters = GetRenderLoopImageFilters(*m_RenderLoop);
    const bool needsRT = CalculateNeedsToRenderIntoRT();
    // Must come before the targets are read below. The same needsRT serves Prepare and the
    // compositing test, so the two cannot disagree.
    if ((flags & kCameraRenderPrepareFilters) != 0)
        filters.Prepare(needsRT, m_UsingHDR, CalculateAntiAliasingForRT());
    RenderTexture* current = nullptr;
    if (!GetUsesScreenForCompositing(needsRT))
    {
        // Drawing that comes after the filters goes to wherever the chain left its result.
        if ((flags & kCameraRenderFinalTarget) != 0)
            current = filters.GetTargetFinal();
        else
        {
            current = filters.GetTargetBeforeOpaque();
            // Keeping the target's content: it must be in the texture the camera now draws into.
            RenderTexture* target = GetTargetTexture();
            if (current != nullptr && target != nullptr &&
                (m_ClearFlags == kCameraClearDepthOnly || m_ClearFlags == kCameraClearDontClear))
                ImageFilters::Blit(target, current);
        }
    }
    // current is null when compositing on the screen or when Prepare took no targets. The camera
    // then uses its own target texture, and null there stands for the back buffer.
    m_CurrentTargetTexture = current != nullptr ? current : GetTargetTexture();
}
