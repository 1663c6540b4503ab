/*
 * Lends out render textures by description and takes them back for reuse. GetTempBuffer turns a
 * request into concrete values, looks for an exact match among the released textures and otherwise
 * produces a new one. ReleaseTempBuffer moves the id from the taken set to the free list, stamped
 * with a frame number that GarbageCollect advances and compares. Textures are tracked by instance
 * id rather than by pointer, so one that was destroyed elsewhere is simply no longer found.
 */
#include "Runtime/Graphics/RenderBufferManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
RenderBufferManager* gRenderBufferManager = nullptr;

RenderTexture* TextureOf(int instanceID)
{
    return PPtr<RenderTexture>(instanceID);
}

void DestroyTexture(int instanceID)
{
    if (RenderTexture* texture = TextureOf(instanceID))
        DestroySingleObject(texture);
}
}

void RenderBufferManager::InitRenderBufferManager()
{
    // Pair each call with CleanupRenderBufferManager before calling again, since the old pointer
    // is overwritten.
    gRenderBufferManager = new RenderBufferManager();
}

void RenderBufferManager::CleanupRenderBufferManager()
{
    // Pooled textures hold device surfaces: they go with the pool, not with a later device.
    if (gRenderBufferManager != nullptr)
        gRenderBufferManager->Cleanup();
    delete gRenderBufferManager;
    gRenderBufferManager = nullptr;
}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    return gRenderBufferManager;
}

RenderBufferManager& GetRenderBufferManager()
{
    // Valid only between init and cleanup. Code that may run outside that span uses
    // GetRenderBufferManagerPtr and checks for null.
    return *gRenderBufferManager;
}

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, int depthFormat, int colorFormat,
                                                  unsigned flags, int readWrite, int antiAliasing)
{
    GfxDevice& device = GetGfxDevice();
    // Default values become concrete formats first, because a pooled texture reports its concrete
    // format and would not match a request that still says default.
    if (colorFormat == kRTFormatDefault)
        colorFormat = device.GetDefaultRTFormat();
    if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = device.GetDefaultHDRRTFormat();
    // The texture stores sRGB only in linear colour space (SetSRGBReadWrite); asking for it in
    // gamma space as well would never match a pooled texture again.
    const bool sRGB = (readWrite == kRTReadWriteSRGB || readWrite == kRTReadWriteDefault) &&
                      GetActiveColorSpace() == kLinearColorSpace && colorFormat != device.GetDefaultHDRRTFormat();

    const bool cubemap = (flags & kCubemap) != 0;
    if (width < 1 || height < 1)
    {
        if (cubemap)
            return nullptr;
        Camera* camera = GetRenderManagerPtr() != nullptr ? GetRenderManager().GetCurrentCameraPtr() : nullptr;
        if (camera == nullptr)
            return nullptr;
        int viewport[4];
        RectfToViewport(camera->GetCameraRect(true), viewport);
        // With a 1920x1080 viewport, a request of 256 by -2 gives 1920x540: one side below 1 is
        // enough to replace both.
        width = width < 0 ? viewport[2] / -width : viewport[2];
        height = height < 0 ? viewport[3] / -height : viewport[3];
    }
    // The same cube rule as in RenderTexture::Create, applied before a texture is taken from the
    // pool or made.
    if (cubemap && (width != height || !IsPowerOfTwo(width)))
        return nullptr;
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        return nullptr;

    const TextureDimension dimension = cubemap ? kTexDimCube : kTexDim2D;
    const bool sampleOnlyDepth = (flags & kSampleOnlyDepth) != 0;
    for (std::list<FreeEntry>::iterator i = m_Free.begin(); i != m_Free.end(); ++i)
    {
        RenderTexture* texture = TextureOf(i->textureID);
        // Each property in the request has to match. An entry whose texture is gone is passed over
        // and stays in the list until GarbageCollect or Cleanup drops it.
        if (texture == nullptr || texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat ||
            texture->GetDimension() != dimension || texture->GetSRGBReadWrite() != sRGB ||
            texture->GetAntiAliasing() != antiAliasing || texture->GetDepthSampleOnly() != sampleOnlyDepth ||
            texture->GetDataWidth() != width || texture->GetDataHeight() != height)
            continue;
        // The entry is read before it is erased, and the loop is left right after, so the erased
        // iterator is never advanced.
        m_Taken.insert(i->textureID);
        m_Free.erase(i);
        // The last user may have changed the sampling settings, so a reused texture starts again
        // from the defaults, with clamping and no anisotropy.
        TextureSettings& settings = texture->GetSettings();
        settings.Reset();
        settings.m_WrapMode = kTexWrapClamp;
        settings.m_Aniso = 0;
        texture->ApplySettings();
        texture->SetFromScript((flags & kForScript) != 0);
        if ((flags & kForScript) != 0)
            texture->DiscardContents();
        return texture;
    }

    ++m_CreatedCount;
    // Produced with a new instance id.
    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::Produce(ClassID_RenderTexture, 0, kMemBaseObject, kObjectCreateLocked));
    texture->Reset();
    texture->SetHideFlags(Object::kDontSave);
    texture->SetName(Format("TempBuffer %d", m_CreatedCount).c_str());
    // The setters refuse changes once surfaces exist, so the description is complete before first
    // use. The colour format comes before sRGB because SetSRGBReadWrite tests it.
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(sRGB);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetDepthSampleOnly(sampleOnlyDepth);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    m_Taken.insert(texture->GetInstanceID());
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    const int id = texture->GetInstanceID();
    // The erase is also the check: a second release of the same texture, or one from outside the
    // pool, finds no id and never reaches the free list.
    if (m_Taken.erase(id) == 0)
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", id);
        return;
    }
    m_Free.push_back(FreeEntry{m_Frame, id});
}

void RenderBufferManager::GarbageCollect(int framesToKeep)
{
    ++m_Frame;
    for (std::list<FreeEntry>::iterator i = m_Free.begin(); i != m_Free.end();)
    {
        // With framesToKeep at 2, a texture released at frame 5 survives the pass for frame 7 and
        // is destroyed at frame 8. A negative age counts as expired too.
        const int age = m_Frame - i->frame;
        if (age > framesToKeep || age < 0)
        {
            DestroyTexture(i->textureID);
            i = m_Free.erase(i);
        }
        else
            ++i;
    }
}

void RenderBufferManager::Cleanup()
{
    // Textures still lent out are destroyed as well, so pointers held by their users are invalid
    // afterwards.
    for (int id : m_Taken)
        DestroyTexture(id);
    m_Taken.clear();
    for (const FreeEntry& entry : m_Free)
        DestroyTexture(entry.textureID);
    m_Free.clear();
}
