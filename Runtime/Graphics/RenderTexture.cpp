/*
 * Holds the description of a render target and the device surfaces made from it. The setters here
 * change the description only while no surfaces exist; Create checks it against what the device
 * can do, adjusts it where possible and makes the colour, resolve and depth surfaces that Release
 * destroys. SetActive binds a texture, creating it on demand, or the back buffer for null, and
 * resolves the multisampled texture being left. Awakened textures sit in one global list, which
 * ReleaseAll walks when called through the hook that InitializeClass installs.
 */
#include "Runtime/Graphics/RenderTexture.h"

#include <algorithm>
#include <vector>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/TexEnv.h"

IMPLEMENT_CLASS_HAS_INIT(RenderTexture)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(RenderTexture)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(RenderTexture)

namespace
{
// Indexed by format. The array is sized by kRTFormatCount, so a format added without an entry here
// would silently count as 0 bytes.
const uint8_t kRenderTextureFormatBPP[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4};
const uint8_t kDepthFormatBPP[3] = {0, 2, 4};

// Every awakened render texture, in the order they were linked.
std::vector<RenderTexture*> gRenderTextures;

bool HasNativeShadowMaps()
{
    return gGraphicsCaps.hasShadowCompare;
}

bool SupportsRenderTextureFormat(RenderTextureFormat format)
{
    // Both bounds are tested before the lookup, so a negative or unknown format is answered as
    // unsupported instead of reading past the table.
    return format >= 0 && format < kGraphicsCapsRenderTextureFormatCount && gGraphicsCaps.supportsRenderTextureFormat[format];
}

int SurfaceWidth(RenderSurfaceHandle surface)
{
    // The back buffer and an invalid handle count as 1 wide. With the same answer for the height,
    // SetActive finds a single mip level and clamps the requested mip to 0.
    return surface.IsValid() && !surface.object->backBuffer ? surface.object->width : 1;
}

int SurfaceHeight(RenderSurfaceHandle surface)
{
    return surface.IsValid() && !surface.object->backBuffer ? surface.object->height : 1;
}
}

RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    // The id is reserved here so that Create can attach it when depth should be readable as a
    // texture. Without a device none is reserved, which is why the destructor checks for 0.
    if (IsGfxDevice())
        m_DepthTextureID = GetUncheckedRealGfxDevice().CreateTextureID();
}

RenderTexture::~RenderTexture()
{
    Release();
    // m_Linked guarantees that the search finds an entry; without it, erase could be given the end
    // of the list, which is not allowed.
    if (m_Linked)
        gRenderTextures.erase(std::find(gRenderTextures.begin(), gRenderTextures.end(), this));
    // The map entry goes before the id is given back, so it cannot outlive the id it stands for.
    s_TextureIDMap.erase(m_DepthTextureID.m_ID);
    if (m_DepthTextureID.m_ID != 0 && IsGfxDevice())
        GetUncheckedRealGfxDevice().FreeTextureID(m_DepthTextureID);
}

void RenderTexture::InitializeClass()
{
    // The whole set of services is read, changed and written back, so hooks installed by others
    // are kept.
    GfxReloadServices services = GetGfxReloadServices();
    services.releaseAllRenderTextures = &RenderTexture::ReleaseAll;
    SetGfxReloadServices(services);
}

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    // Dimension, volume depth and the depth-sample-only setting are not transferred here, so code
    // that needs them has to set them after creating the object.
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    // The flags before this point are single bytes; the alignment pads them so that the settings
    // start on an aligned position. It is part of the stored layout and must stay in place.
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

// ---- Description ---------------------------------------------------------------------------------

void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Stored values may be out of range, so they are brought to usable ones before Link makes the
    // texture visible to ReleaseAll.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    const bool depth = IsDepthRTFormat(m_ColorFormat);
    if (depth)
        m_MipMap = false;
    // Width decides for a cube map: 256x128 becomes 256x256.
    if (m_Dimension == kTexDimCube)
        m_Height = m_Width;
    // Repeat is given up when either side is not a power of two. Only repeat is changed; other
    // wrap modes stay.
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == kTexWrapRepeat)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    if (depth)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    // Without linear filtering for half-float textures, the filter falls back to nearest so that
    // the texture can still be sampled.
    if (IsHalfRTFormat(m_ColorFormat) && !gGraphicsCaps.gles.hasHalfFloatLinear)
        m_TextureSettings.m_FilterMode = kTexFilterNearest;
    Link();
    UpdateTexelSize();
}

void RenderTexture::Link()
{
    // A texture awakened again is moved to the end rather than added twice, so the single erase in
    // the destructor is enough.
    if (m_Linked)
        gRenderTextures.erase(std::find(gRenderTextures.begin(), gRenderTextures.end(), this));
    gRenderTextures.push_back(this);
    m_Linked = true;
}

void RenderTexture::UpdateTexelSize()
{
    // The texel size comes out positive, so a sign set earlier by CorrectVerticalTexelSize is lost
    // here. A width of 256 gives 0.00390625; a zero side leaves both old values in place instead
    // of dividing by it.
    m_UVScaleX = m_UVScaleY = 1.0f;
    NotifyUVScaleChanged();
    if (m_Width != 0 && m_Height != 0)
    {
        m_TexelSizeX = 1.0f / float(m_Width);
        m_TexelSizeY = 1.0f / float(m_Height);
    }
}

void RenderTexture::SetWidth(int width)
{
    // Existing surfaces keep the size they were made with, so a change is refused until Release
    // has run. The other setters guard themselves in the same way.
    if (IsCreated())
    {
        ErrorStringObject("Resizing of render texture that is loaded not supported!", GetInstanceID());
        return;
    }
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (IsCreated())
    {
        ErrorStringObject("Resizing of render texture that is loaded not supported!", GetInstanceID());
        return;
    }
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetDepthFormat(int format)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting depth of render texture that is loaded not supported!", GetInstanceID());
        return;
    }
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(RenderTextureFormat format)
{
    if (IsCreated())
    {
        ErrorStringObject("Changing format of render texture that is loaded not supported!", GetInstanceID());
        return;
    }
    // The default is resolved before it is stored, so GetColorFormat reports the concrete format
    // that GetTempBuffer compares with.
    if (format == kRTFormatDefault)
        format = GetGfxDevice().GetDefaultRTFormat();
    m_ColorFormat = format;
    if (IsDepthRTFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDimension(TextureDimension dimension)
{
    // Comparing first means that setting the current value again on a created texture is accepted
    // without an error.
    if (m_Dimension == dimension)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Setting dimension of already created render texture is not supported!", GetInstanceID());
        return;
    }
    m_Dimension = dimension;
}

void RenderTexture::SetAntiAliasing(int samples)
{
    // An invalid count is reported and the old one kept; it is not rounded to a valid one.
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (m_AntiAliasing == samples)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Setting anti-aliasing of already created render texture is not supported!", GetInstanceID());
        return;
    }
    m_AntiAliasing = samples;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    // The device limit is applied before the comparison, so asking for mips on a device without
    // them equals asking for none.
    mipMap = mipMap && gGraphicsCaps.hasRenderTextureMips;
    if (m_MipMap == mipMap)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Setting mipmap mode of render texture that is loaded not supported!", GetInstanceID());
        return;
    }
    m_MipMap = mipMap;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (IsCreated())
    {
        ErrorStringObject("Changing srgb mode of render texture that is loaded not supported!", GetInstanceID());
        return;
    }
    // Set the colour format first: the result depends on it, and in gamma colour space it is false
    // whatever was asked.
    m_SRGB = sRGB && GetActiveColorSpace() == kLinearColorSpace &&
             m_ColorFormat != GetGfxDevice().GetDefaultHDRRTFormat();
}

int RenderTexture::EstimateRenderTextureSize(int width, int height, int depth, RenderTextureFormat format,
                                             int depthFormat, TextureDimension dimension, bool mips)
{
    // An unknown format counts as 0 bytes per texel, which also keeps the index inside the table.
    int bpp = format >= 0 && format < kRTFormatCount ? kRenderTextureFormatBPP[format] : 0;
    // With native depth the texture's content lives in the depth surface, so the colour surface
    // counts as nothing.
    if ((format == kRTFormatDepth && gGraphicsCaps.hasNativeDepthTexture) ||
        (format == kRTFormatShadowMap && HasNativeShadowMaps()))
        bpp = 0;
    int colour = width * height * bpp;
    if (dimension == kTexDimCube)
        colour *= 6;
    else if (dimension == kTexDim3D)
        colour *= depth;
    // Each mip level has a quarter of the texels of the one above, so a full chain adds about a
    // third. At 4 bytes per texel, 256x256 takes 262144 bytes, and 349525 with mips. The depth
    // part added below gets no such share.
    if (gGraphicsCaps.hasRenderTextureMips && mips)
        colour += colour / 3;
    const int depthBPP = depthFormat >= 0 && depthFormat <= 2 ? kDepthFormatBPP[depthFormat] : 0;
    return colour + width * height * depthBPP;
}

int RenderTexture::GetRuntimeMemorySize() const
{
    // Each sample counts as a full copy, colour and depth alike. The separate resolve surface is
    // not part of the estimate.
    return EstimateRenderTextureSize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat,
                                     TextureDimension(m_Dimension), m_MipMap) *
           m_AntiAliasing;
}

void RenderTexture::ApplySettings()
{
    if (IsDepthRTFormat(m_ColorFormat) || m_DepthIsTexture)
        m_TextureSettings.m_Aniso = 0;
    // In gamma colour space the stored value is ignored and 0 is passed on.
    const int colorSpace = GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace, false);
    // When depth is readable as its own texture, it has to be sampled with the same settings as
    // the colour.
    if (m_DepthIsTexture)
        m_TextureSettings.Apply(m_DepthTextureID, GetDimension(), HasMipMap(), colorSpace, false);
    NotifyMipBiasChanged();
}

// ---- Surfaces ------------------------------------------------------------------------------------

bool RenderTexture::IsCreated() const
{
    // One valid surface is enough, so a texture with only a depth surface also counts as created
    // and is locked against changes.
    return m_ColorSurface.IsValid() || m_DepthSurface.IsValid();
}

void RenderTexture::DestroySurfaces()
{
    if (!IsCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    // The amount Create added is subtracted rather than computed again, so the statistic balances
    // even if the estimate would now come out differently.
    device.GetFrameStats().RenderTextureBytes() -= m_CountedBytes;
    m_CountedBytes = 0;
    if (m_ColorSurface.IsValid())
        device.DestroyRenderSurface(m_ColorSurface);
    if (m_ResolveSurface.IsValid())
        device.DestroyRenderSurface(m_ResolveSurface);
    if (m_DepthSurface.IsValid())
        device.DestroyRenderSurface(m_DepthSurface);
}

void RenderTexture::Release()
{
    // Without a device there is nothing to give back, so the destructor may run after the device
    // is gone.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // The device must not keep pointing at a texture whose surfaces are about to go. ReleaseAll
    // switches to the back buffer first, so this error does not come up there.
    if (device.GetActiveRenderTexture() == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        device.SetActiveRenderTexture(nullptr);
    }
    DestroySurfaces();
}

bool RenderTexture::Create()
{
    // Calling Create again replaces the surfaces. The old ones go first, so a failure below leaves
    // the texture without them.
    DestroySurfaces();
    GfxDevice& device = GetGfxDevice();
    if (m_Width < 1 || m_Height < 1)
    {
        ErrorString("RenderTexture.Create failed: width & height must be larger than 0");
        return false;
    }
    const bool powerOfTwo = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    if (m_Dimension == kTexDimCube && (!powerOfTwo || m_Width != m_Height))
    {
        ErrorString("RenderTexture.Create failed: cube maps must be power of two and width must match height");
        return false;
    }
    // A power-of-two size the device refuses is halved until it fits, and the smaller size is kept
    // in the description: if the device accepts only up to 4096, 8192x2048 becomes 4096x1024. A
    // side stops at 4 while the other goes on shrinking. Other sizes fail at once, as halving
    // could leave uneven values.
    if (!device.IsRenderTargetConfigValid(unsigned(m_Width), unsigned(m_Height), m_ColorFormat, m_DepthFormat))
    {
        if (!powerOfTwo)
        {
            ErrorString("RenderTexture.Create failed: requested size is too large.");
            return false;
        }
        // The loop never goes below 4 on a side, so with a limit of 3 or less it could not
        // succeed.
        if (gGraphicsCaps.maxRenderTextureSize <= 3)
        {
            ErrorString("RenderTexture.Create failed: maxRenderTextureSize is too small");
            return false;
        }
        // Halving ends at 4x4: a device that refuses even that is answered as too large, not
        // asked forever.
        do
        {
            if (m_Width == 4 && m_Height == 4)
            {
                ErrorString("RenderTexture.Create failed: requested size is too large.");
                return false;
            }
            m_Width = std::max(m_Width / 2, 4);
            m_Height = std::max(m_Height / 2, 4);
        } while (!device.IsRenderTargetConfigValid(unsigned(m_Width), unsigned(m_Height), m_ColorFormat, m_DepthFormat));
    }
    if (!SupportsRenderTextureFormat(m_ColorFormat))
    {
        ErrorString("RenderTexture.Create failed: format unsupported.");
        return false;
    }
    // Tested after the halving, with the size that will really be used.
    if (!(IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height)) && gGraphicsCaps.npotRenderTextureLevel == 0)
    {
        ErrorString("RenderTexture.Create failed: non-power-of-two sizes not supported.");
        return false;
    }
    if (m_Dimension == kTexDimCube && (!gGraphicsCaps.hasRenderToCubemap || IsDepthRTFormat(m_ColorFormat)))
    {
        ErrorString("RenderTexture.Create failed: cubemap not supported.");
        return false;
    }
    if (m_Dimension == kTexDim3D && (!gGraphicsCaps.has3DTexture || !gGraphicsCaps.hasRenderTo3D))
    {
        ErrorString("RenderTexture.Create failed: volume texture not supported.");
        return false;
    }

    const bool nativeDepth = (m_ColorFormat == kRTFormatDepth && gGraphicsCaps.hasNativeDepthTexture) ||
                             (m_ColorFormat == kRTFormatShadowMap && HasNativeShadowMaps());
    // A native depth format keeps its content in the depth surface, so it cannot do without one.
    // The change is written to the description and stays after this call.
    if (nativeDepth && m_DepthFormat == kDepthFormatNone)
    {
        WarningStringObject("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                            "Changing to a 16 bit depth buffer.",
                            GetInstanceID());
        m_DepthFormat = kDepthFormat16;
    }
    // Only 2D textures are multisampled; cube and volume textures get one sample whatever
    // m_AntiAliasing says.
    int samples = 1;
    if (m_Dimension == kTexDim2D)
        samples = gGraphicsCaps.hasMultiSample ? std::clamp(m_AntiAliasing, 1, 8) : 1;
    // A mip chain needs power-of-two sides and a single sample, so an antialiased texture is made
    // without mips even when m_MipMap is set.
    const bool mips = m_MipMap && gGraphicsCaps.hasRenderTextureMips && IsPowerOfTwo(m_Width) &&
                      IsPowerOfTwo(m_Height) && samples < 2;
    // Shaders read the resolved copy when the device cannot resolve into the texture itself. Only
    // then is a third surface made.
    const bool separateResolve = samples > 1 && !gGraphicsCaps.hasMultiSampleRenderToTexture;

    TextureID colorID, resolveID, depthID;
    m_DepthIsTexture = false;
    // m_TexID is the id the rest of the program samples, so it goes to the surface that will hold
    // the readable result: depth for native depth formats, the resolve surface if there is one,
    // otherwise colour.
    if (nativeDepth)
        depthID = m_TexID;
    else
    {
        if (separateResolve)
            resolveID = m_TexID;
        else
            colorID = m_TexID;
        // Depth becomes a second readable texture only for single-sampled 2D targets, using the id
        // reserved in the constructor. m_DepthIsTexture then tells ApplySettings to cover that id
        // as well.
        if (m_Dimension == kTexDim2D && samples < 2 && m_DepthFormat != kDepthFormatNone &&
            gGraphicsCaps.hasStencilInDepthTexture)
        {
            depthID = m_DepthTextureID;
            m_DepthIsTexture = true;
        }
    }

    uint32_t colorFlags = 0;
    if (mips)
        colorFlags |= 2;
    if (m_GenerateMips)
        colorFlags |= 0x80;
    if (m_SRGB)
        colorFlags |= 4;
    // True for a native depth format, where the single-sampled colour surface has no texture id of
    // its own.
    if (colorID.m_ID == 0 && samples < 2)
        colorFlags |= 0x40;
    const TextureDimension dimension = TextureDimension(m_Dimension);
    m_ColorSurface = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, dimension,
                                                     m_ColorFormat, colorFlags);
    // Made with one sample, since it receives the result of resolving the multisampled colour
    // surface.
    if (separateResolve)
        m_ResolveSurface = device.CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth, dimension,
                                                           m_ColorFormat, colorFlags);
    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
        depthFlags |= 8;
    if (m_DepthSampleOnly)
        depthFlags |= 0x20;
    if (depthID.m_ID == 0 && m_DepthFormat == kDepthFormatNone)
        depthFlags |= 0x40;
    // The depth surface is made even for kDepthFormatNone, because a valid handle is expected
    // below. It has the same sample count as the colour surface it is bound with.
    m_DepthSurface = device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, dimension, m_DepthFormat,
                                                     depthFlags);
    // A missing resolve surface would leave the texture without the surface it is sampled from.
    if (!m_ColorSurface.IsValid() || !m_DepthSurface.IsValid() || (separateResolve && !m_ResolveSurface.IsValid()))
    {
        ErrorString("RenderTexture.Create failed");
        // Surfaces made so far are destroyed even when only one of them exists.
        if (m_ColorSurface.IsValid())
            device.DestroyRenderSurface(m_ColorSurface);
        if (m_ResolveSurface.IsValid())
            device.DestroyRenderSurface(m_ResolveSurface);
        if (m_DepthSurface.IsValid())
            device.DestroyRenderSurface(m_DepthSurface);
        m_DepthIsTexture = false;
        return false;
    }

    // Counted only after all surfaces exist, so a failed Create leaves the frame statistics alone.
    m_CountedBytes = GetRuntimeMemorySize();
    device.GetFrameStats().RenderTextureBytes() += int64_t(m_CountedBytes);
    if (m_FromScript)
    {
        device.SetSurfaceFlags(m_ColorSurface, 2, ~3u);
        device.SetSurfaceFlags(m_DepthSurface, 2, ~3u);
    }
    // Has to come before ApplySettings, which passes the stored colour space on to the device.
    SetStoredColorSpaceNoDirtyNoApply(m_SRGB ? 1 : 0);
    ApplySettings();
    // The size may have been halved above, so the texel size is worked out again.
    UpdateTexelSize();
    return true;
}

RenderTexture* EnsureRenderTextureIsCreated(RenderTexture* texture)
{
    if (texture == nullptr)
        return nullptr;
    // Makes surfaces only when there are none. A texture that cannot be created comes back as
    // null, which SetActive treats as a request for the back buffer.
    if (texture->GetColorSurfaceHandle().IsValid())
        return texture;
    if (!texture->GetDepthSurfaceHandle().IsValid())
        texture->Create();
    return texture->IsCreated() ? texture : nullptr;
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // Does nothing when there is no separate resolve surface, so callers need not check for one.
    if (m_ResolveSurface.IsValid())
        GetGfxDevice().ResolveColorSurface(m_ColorSurface, m_ResolveSurface);
}

void RenderTexture::DiscardContents()
{
    // A texture without surfaces has no contents to give up, and none are created for it.
    if (IsCreated())
        RenderTextureDiscardContents(this, true, true);
}

void RenderTextureDiscardContents(RenderTexture* texture, bool color, bool depth)
{
    GfxDevice& device = GetGfxDevice();
    // A null texture means the back buffer, which has no resolve surface, so that handle stays
    // invalid and is skipped.
    RenderSurfaceHandle colorSurface =
        texture != nullptr ? texture->GetColorSurfaceHandle() : device.GetBackBufferColorSurface();
    RenderSurfaceHandle resolveSurface = texture != nullptr ? texture->GetResolveSurfaceHandle() : RenderSurfaceHandle();
    RenderSurfaceHandle depthSurface =
        texture != nullptr ? texture->GetDepthSurfaceHandle() : device.GetBackBufferDepthSurface();
    if (color)
    {
        if (colorSurface.IsValid())
            device.DiscardContents(colorSurface);
        if (resolveSurface.IsValid())
            device.DiscardContents(resolveSurface);
    }
    if (depth && depthSurface.IsValid())
        device.DiscardContents(depthSurface);
}

void RenderTexture::SetGlobalProperty(const Lumaform::FastPropertyName& name)
{
    if (Lumaform::g_GlobalProperties == nullptr)
        return;
    // A scale or offset left from the texture bound before under this name must not apply to the
    // new one.
    if (Lumaform::TexEnv* env = Lumaform::g_GlobalProperties->SetTexture(name, this))
        env->ResetTransform();
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!IsCreated())
        Create();
    // The copy goes into the surface that shaders read, which is the resolve surface when
    // antialiasing uses one.
    RenderSurfaceHandle target = m_AntiAliasing > 1 ? m_ResolveSurface : m_ColorSurface;
    // Without a separate resolve surface the colour surface is the texture.
    if (!target.IsValid() && m_AntiAliasing > 1)
        target = m_ColorSurface;
    if (!target.IsValid())
        return;
    // The part left of or above the frame buffer's origin is cut off: x = -10 with width 100
    // becomes x = 0 with width 90. The width must be shortened before x is raised to 0, or the
    // amount to cut would be lost.
    if (x < 0)
        width += x;
    if (y < 0)
        height += y;
    x = std::max(x, 0);
    y = std::max(y, 0);
    // x and y are where the copy starts in the bound frame buffer; it lands at the texture's origin,
    // so only its size is capped at the texture's.
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    if (width <= 0 || height <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(target, m_DepthSurface, x, y, width, height);
    device.GetFrameStats().GetStateStats().counters[1] += 1; // grabs into render textures
}

void RenderTexture::CorrectVerticalTexelSize(bool positive)
{
    // With OpenGL texture coordinates the sign is never changed. Elsewhere it tells which way up
    // the texture is, and repeated calls with the same argument change nothing.
    if (GetGfxDevice().UsesOpenGLTextureCoords())
        return;
    if (positive && m_TexelSizeY < 0.0f)
        m_TexelSizeY = -m_TexelSizeY;
    else if (!positive && m_TexelSizeY > 0.0f)
        m_TexelSizeY = -m_TexelSizeY;
}

// ---- Binding -------------------------------------------------------------------------------------

RenderTexture* RenderTexture::GetActive()
{
    return GetGfxDevice().GetActiveRenderTexture();
}

void RenderTexture::FindAndSetSRGBWrite(RenderTexture* texture)
{
    // The back buffer counts as an sRGB target in linear colour space, while a texture has to ask
    // for it through m_SRGB.
    GetGfxDevice().SetSRGBWrite(GetActiveColorSpace() == kLinearColorSpace && (texture == nullptr || texture->m_SRGB));
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, CubemapFace face, unsigned flags)
{
    RenderTexture* created = EnsureRenderTextureIsCreated(texture);
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color, depth;
    int mip = 0;
    if (created != nullptr)
    {
        color = created->m_ColorSurface;
        depth = created->m_DepthSurface;
        // A texture without mips is bound at level 0 whatever level was asked for.
        mip = created->HasMipMap() ? mipLevel : 0;
    }
    else
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
    }
    // If creation failed, created is null and the handles are those of the back buffer, so the
    // texture pointer and the surfaces still agree.
    return SetActive(1, &color, depth, created, mip, face, flags);
}

bool RenderTexture::SetActive(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* texture,
                              int mipLevel, CubemapFace face, unsigned flags)
{
    GfxDevice& device = GetGfxDevice();
    const RenderSurfaceHandle first = count > 0 ? colors[0] : RenderSurfaceHandle();
    const int width = SurfaceWidth(first);
    const int height = SurfaceHeight(first);
    // Kept within the chain of the first colour surface: for 256x256 with 9 levels, a request for
    // 12 becomes 8 and a negative one becomes 0.
    const int mip = mipLevel < 0 ? 0 : std::min(mipLevel, CalculateMipMapCount3D(width, height, 1) - 1);

    const RenderSurfaceHandle currentColor = device.GetActiveRenderColorSurface(0);
    const RenderSurfaceHandle currentDepth = device.GetActiveRenderDepthSurface();
    // The outgoing texture has to be resolved before the targets change, so that its readable copy
    // holds what was drawn. Binding the same colour surface again skips this unless
    // kFlagForceResolve is set.
    if (currentColor != first || (flags & kFlagForceResolve) != 0)
    {
        RenderTexture* active = device.GetActiveRenderTexture();
        if (active != nullptr && active->m_AntiAliasing >= 2)
            active->ResolveAntiAliasedSurface();
    }
    // Repacks the flags for the device: bits 2 and 3 move down to bits 0 and 1, and bit 1 moves up
    // to bit 3. A value of 6 becomes 1 | 8 = 9.
    device.SetRenderTargets(count, colors, depth, mip, face, ((flags >> 2) & 3) | ((flags & 2) << 2));
    const bool backBuffer = !first.IsValid() || first.object->backBuffer;
    // With the same surfaces bound, the viewport, projection and active texture are left alone,
    // and false says so. The back buffer is exempt, because its viewport depends on the window and
    // is worked out again below.
    if (currentColor == first && currentDepth == depth && !backBuffer)
        return false;

    device.SetActiveRenderTexture(texture);
    // Inversion applies only to textures that ask for it, on devices that do not use OpenGL
    // texture coordinates, and never to the back buffer.
    const bool invert = !backBuffer && texture != nullptr && texture->m_InvertProjection && !device.UsesOpenGLTextureCoords();
    if ((flags & kFlagDontSetViewport) != 0)
    {
        device.SetInvertProjectionMatrix(invert);
        return true;
    }
    if (!backBuffer)
    {
        // The viewport shrinks with the level: mip 2 of a 256x256 texture is drawn with 64x64.
        device.SetViewport(0, 0, width >> mip, height >> mip);
        device.SetInvertProjectionMatrix(invert);
        return true;
    }
    int viewport[4] = {0, 0, 0, 0};
    // Without a render manager the viewport stays at four zeros.
    if (RenderManager* manager = GetRenderManagerPtr())
        RectfToViewport(manager->GetWindowRect(), viewport);
    FlipScreenRectIfNeeded(device, viewport);
    device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    device.SetInvertProjectionMatrix(false);
    return true;
}

void RenderTexture::ReleaseAll()
{
    // The back buffer is bound first, so no texture in the list is still active when its surfaces
    // are destroyed. The textures stay linked and keep their descriptions, so SetActive can create
    // them again on demand.
    SetActive(nullptr, 0, kCubeFaceUnknown, 0);
    // Releasing never links or unlinks, so the list may be walked as it is.
    for (RenderTexture* texture : gRenderTextures)
        texture->Release();
}
