// GraphicsCaps::InitGLES30: OpenGL ES 3.0 relies on what its core guarantees instead of probing.

#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles30/ExtensionsGLES30.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace
{
// The header gl3.h declares core names only, and this query belongs to an extension, so its token
// is defined here.
const GLenum kGLMaxTextureMaxAnisotropyEXT = 0x84FF;
const int kMaxTextureUnits = 32;
// The framebuffer code walks at most four colour attachments, so raising this means widening its
// loops and arrays as well.
const int kMaxMRTs = 4;

using namespace gles; // the render-texture format codes

// Each listed format is used directly as an index into flags, so it must lie inside the array the
// caller passes.
void SetFormats(bool* flags, std::initializer_list<int> formats, bool value)
{
    for (int format : formats)
        flags[format] = value;
}

void InitTextureFormatsGLES30(GraphicsCaps& caps)
{
    bool* tex = caps.supportsTextureFormat;
    tex[kTexFormatBGRA32] = QueryAnyExtension(
        {"GL_APPLE_texture_format_BGRA8888", "GL_EXT_texture_format_BGRA8888", "GL_IMG_texture_format_BGRA8888"});
    tex[kTexFormatARGB4444] = false;
    // The S3TC extension covers DXT1, DXT3 and DXT5 together; without it each format depends on
    // its own extensions. A driver with only GL_EXT_texture_compression_dxt1 ends with DXT1 set
    // and the other two clear.
    const bool s3tc = QueryExtension("GL_EXT_texture_compression_s3tc");
    tex[kTexFormatDXT1] = s3tc || QueryExtension("GL_EXT_texture_compression_dxt1");
    tex[kTexFormatDXT3] = s3tc || QueryAnyExtension({"GL_CHROMIUM_texture_compression_dxt3", "GL_ANGLE_texture_compression_dxt3"});
    tex[kTexFormatDXT5] = s3tc || QueryAnyExtension({"GL_CHROMIUM_texture_compression_dxt5", "GL_ANGLE_texture_compression_dxt5"});
    SetFormats(tex, {kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGBA4},
               QueryExtension("GL_IMG_texture_compression_pvrtc"));
    SetFormats(tex, {kTexFormatATC_RGB4, kTexFormatATC_RGBA8},
               QueryAnyExtension({"GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc"}));
    // ETC2 and EAC decoding is part of core ES 3.0, so no extension is asked for.
    SetFormats(tex,
               {kTexFormatETC_RGB4, kTexFormatEAC_R, kTexFormatEAC_R_SIGNED, kTexFormatEAC_RG, kTexFormatEAC_RG_SIGNED,
                kTexFormatETC2_RGB, kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA8},
               true);
    const bool astc = QueryExtension("GL_KHR_texture_compression_astc_ldr");
    // One extension answers for the whole range, which holds only while the ASTC enum values stay
    // contiguous; a format inserted between these two ends would inherit the flag.
    for (int format = kTexFormatASTC_RGB_4x4; format <= kTexFormatASTC_RGBA_12x12; ++format)
        tex[format] = astc;
}

void InitRenderTextureFormatsGLES30(GraphicsCaps& caps)
{
    bool* rt = caps.supportsRenderTextureFormat;
    rt[kRT21] = true;
    SetFormats(rt,
               {kRTARGB32, kRTDepth, kRTShadowMap, kRTRGB565, kRTARGB4444, kRTARGB1555, kRTDefault, kRT8, kRTR8,
                kRTARGBInt, kRTRGInt, kRTRInt},
               true);
    rt[kRT10] = false;
    // The full float extension makes half-float formats renderable too, so the half-float one is
    // asked for only when the first is missing. In that case kRTDefaultHDR is not set here.
    if (QueryExtension("GL_EXT_color_buffer_float"))
        SetFormats(rt, {kRTARGBHalf, kRTDefaultHDR, kRTARGBFloat, kRTRGFloat, kRTRGHalf, kRTRFloat, kRTRHalf}, true);
    else if (QueryExtension("GL_EXT_color_buffer_half_float"))
        SetFormats(rt, {kRTARGBHalf, kRTRGHalf, kRTRHalf}, true);
}
} // namespace

// Needs a current GL context for its queries. The body reads rendererName, gles.isAdreno and
// gles.avoidPartialBufferUpdates near its end without assigning them itself, so they must hold
// their final values by then.
void GraphicsCaps::InitGLES30()
{
    InitCommonExtensionsGLES3(this);

    shaderLevel = 30;
    maxVertexLights = 4;

    hasAnisoFilter = QueryExtension("GL_EXT_texture_filter_anisotropic");
    // Stays 1 without the extension, because querying the limit then would be a GL error.
    maxAnisotropy = 1;
    if (hasAnisoFilter)
        gles::GetGLInteger(kGLMaxTextureMaxAnisotropyEXT, &maxAnisotropy);

    int textureUnits = kMaxTextureUnits;
    gles::GetGLInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &textureUnits);
    // A driver reporting 96 combined units yields 32, and a count of 0 would yield 1. All three
    // limits below share the result.
    textureUnits = std::clamp(textureUnits, 1, kMaxTextureUnits);
    maxTexImageUnits = maxTexCoords = maxTexUnits = textureUnits;

    int colorAttachments = 0;
    gles::GetGLInteger(GL_MAX_COLOR_ATTACHMENTS, &colorAttachments);
    maxMRTs = std::min(colorAttachments, kMaxMRTs);

    gles::GetGLInteger(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    gles::GetGLInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxCubeMapSize);
    gles::GetGLInteger(GL_MAX_RENDERBUFFER_SIZE, &maxRenderTextureSize);

    hasMipLevelBias = hasMipMaxLevel = true;
    hasColorBlendFactors = hasSeparateAlphaBlend = true;
    hasBlendSub = hasBlendMinMax = true;
    jpegLoadFlag = false;
    hasRenderTextureMips = false;
    npotTextureLevel = npotRenderTextureLevel = 2;
    hasRenderToTexture = hasRenderToCubemap = true;
    has3DTexture = true;
    forwardShadowFlag = false;
    forwardMultiTexture = false;

    InitTextureFormatsGLES30(*this);
    InitRenderTextureFormatsGLES30(*this);

    hasTwoSidedStencil = hasCompressedVertexChannels = hasShadowCompare = true;
    hasStencil = hasDepthStencilAsStencil = hasNativeDepthTexture = hasStencilInDepthTexture = true;
    needsBGRAVertexColors = false;
    hasSRGB = false;
    disableSoftShadows = false;

    const bool maliEmulator = rendererName.find("Mali OpenGL ES Emulator") != std::string::npos;
    // On Adreno, streams are mapped only if partial buffer updates are to be avoided; on other
    // GPUs they are mapped regardless.
    gles.mapDynamicVertexStreams = gles.isAdreno ? gles.avoidPartialBufferUpdates : true;
    gles.neverMapDynamicGeometry = false;
    gles.hasTransformFeedbackSkinning = true;
    gles.emulatorWorkarounds = maliEmulator;
    gles::GetGLInteger(GL_MAX_UNIFORM_BLOCK_SIZE, &gles.maxUniformBlockSize);
    gles::GetGLInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &gles.maxVertexUniformComponents);
    gles.allowUniformBufferBones = !gles.isAdreno;
}
