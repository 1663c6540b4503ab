/*
 * Fills the capability table for Metal with fixed values; only the renderer name comes from the
 * caller. Nothing is queried from the device, so every device reports the same limits and formats.
 * The format tables are written in full, so earlier contents do not survive.
 */
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

// A limit or flag changed here applies to all devices at once, because no branch depends on the
// device name.
void GraphicsCaps::InitMetal(const std::string& deviceName)
{
    printf_console("Initializing Metal device caps\n");
    rendererName = deviceName;
    vendorName = "Apple";
    driverVersion = "Metal";
    fixedVersion = "Metal";
    vendorId = 0;
    rendererId = 0;
    shaderLevel = 30;
    maxVertexLights = 8;
    maxAnisotropy = 16;
    maxTexImageUnits = maxTexCoords = maxTexUnits = 16;
    maxTextureSize = maxCubeMapSize = maxRenderTextureSize = 4096;
    maxMRTs = 4;
    hasAnisoFilter = hasMipLevelBias = hasMipMaxLevel = hasBlendMinMax = true;
    npotTextureLevel = npotRenderTextureLevel = 2;
    hasStencil = hasDepthStencilAsStencil = true;
    hasNativeDepthTexture = hasShadowCompare = hasSRGB = true;
    hasCompressedVertexChannels = true; // 16-bit float vertex data
    hasRenderToTexture = hasRenderToCubemap = hasMultiSample = hasRenderTextureMips = true;
    hasColorBlendFactors = hasSeparateAlphaBlend = hasBlendSub = true;
    hasTwoSidedStencil = true;
    has3DTexture = true;
    hasRenderTo3D = false;
    hasBlendLogicOps = false;
    hasMultiSampleRenderToTexture = false;
    hasFixedFunction = true; // generated shaders stand in for it
    forwardShadowFlag = false; // no screen-space shadow collection
    videoMemoryMB = 128.0f;

    // Clearing first makes the list below the complete set of supported texture formats; a format
    // left out of it is reported as unsupported.
    for (bool& supported : supportsTextureFormat)
        supported = false;
    for (int format : {kTexFormatAlpha8, kTexFormatARGB4444, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32,
                       kTexFormatRGB565, kTexFormatRGBA4444, kTexFormatBGRA32, kTexFormatPVRTC_RGB2,
                       kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGBA4, kTexFormatEAC_R,
                       kTexFormatEAC_R_SIGNED, kTexFormatEAC_RG, kTexFormatEAC_RG_SIGNED, kTexFormatETC2_RGB,
                       kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA8})
        supportsTextureFormat[format] = true;
    // Each entry is assigned true or false, so no clearing pass is needed. Formats 0 to 19 are
    // supported except 7, 9 and 10: 8 passes, while 9 and 20 do not.
    for (int format = 0; format < kGraphicsCapsRenderTextureFormatCount; ++format)
        supportsRenderTextureFormat[format] = format <= 19 && format != 7 && format != 9 && format != 10;
}
