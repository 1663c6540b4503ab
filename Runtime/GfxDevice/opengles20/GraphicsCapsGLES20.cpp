// GraphicsCaps::InitGLES20: OpenGL ES 2.0 probes extensions, and render-texture formats by trial.

#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles20/ExtensionsGLES20.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <initializer_list>

namespace
{
using namespace gles; // the render-texture format codes

// Tries a colour format as a framebuffer attachment; restores the bindings it found.
class FBColorFormatCheckerGLES2
{
public:
    // Saves the framebuffer and renderbuffer bindings, then creates one framebuffer, one depth
    // buffer and one texture name that the trials share. The new framebuffer stays bound for the
    // lifetime of the object, so CheckFormatSupported can attach to it without binding it again.
    FBColorFormatCheckerGLES2()
    {
        GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_PreviousFramebuffer));
        GLES_CHK(glGetIntegerv(GL_RENDERBUFFER_BINDING, &m_PreviousRenderbuffer));
        GLES_CHK(glGenFramebuffers(1, &m_Framebuffer));
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer));
        GLES_CHK(glGenRenderbuffers(1, &m_Depth));
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, m_Depth));
        // The 8x8 size has to match the texture allocated in CheckFormatSupported, because ES 2.0
        // calls a framebuffer with attachments of different sizes incomplete.
        GLES_CHK(glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8));
        GLES_CHK(glGenTextures(1, &m_Texture));
    }
    ~FBColorFormatCheckerGLES2()
    {
        GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0));
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0));
        // The saved binding goes back before the delete, since deleting a bound framebuffer makes
        // GL fall back to name 0. The renderbuffer below is handled in the same order.
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, m_PreviousFramebuffer));
        GLES_CHK(glDeleteFramebuffers(1, &m_Framebuffer));
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, m_PreviousRenderbuffer));
        GLES_CHK(glDeleteRenderbuffers(1, &m_Depth));
        GLES_CHK(glDeleteTextures(1, &m_Texture));
    }
    // Copying is disabled because two objects holding the same GL names would delete them twice.
    FBColorFormatCheckerGLES2(const FBColorFormatCheckerGLES2&) = delete;
    FBColorFormatCheckerGLES2& operator=(const FBColorFormatCheckerGLES2&) = delete;

    // ES 2.0 wants the internal format and the format to be the same for unsized formats, which is
    // why callers pass one enum twice. The result comes from the completeness check, and the 2D
    // texture binding of the active unit is left at 0.
    bool CheckFormatSupported(GLint internalFormat, GLenum format, GLenum type)
    {
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, m_Texture));
        // The default minification filter expects mipmaps. With nearest filtering, level 0 alone
        // makes the texture complete.
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, 8, 8, 0, format, type, nullptr);
        // A refused format is an answer here, not a fault.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Texture, 0));
        // Depth is attached as well, so the answer covers the colour format in combination with a
        // 16-bit depth buffer rather than colour on its own.
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, 0));
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

private:
    GLint m_PreviousFramebuffer = 0;
    GLint m_PreviousRenderbuffer = 0;
    GLuint m_Framebuffer = 0;
    GLuint m_Depth = 0;
    GLuint m_Texture = 0;
};
} // namespace

// Fills the capability fields from extension strings, GL limits and trial framebuffers, so a GL
// context must be current. The GPU family flags, driverVersion and gles.halfFloatType are read
// here but not assigned in this body; they must hold their values by the time they are used.
void GraphicsCaps::InitGLES20()
{
    InitCommonExtensionsGLES2(this);

    shaderLevel = 30;
    maxVertexLights = 4;

    hasAnisoFilter = QueryExtension("GL_EXT_texture_filter_anisotropic");
    maxAnisotropy = 1;
    if (hasAnisoFilter)
        gles::GetGLInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);

    // The starting value of 32 stands if the query writes nothing. The clamp keeps the count in
    // 1..32, so a driver reporting 80 units yields 32 and one reporting 0 yields 1.
    int units = 32;
    gles::GetGLInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    units = std::clamp(units, 1, 32);
    maxTexImageUnits = maxTexCoords = maxTexUnits = units;
    gles::GetGLInteger(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    gles::GetGLInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxCubeMapSize);
    gles::GetGLInteger(GL_MAX_RENDERBUFFER_SIZE, &maxRenderTextureSize);

    hasMipLevelBias = QueryExtension("GL_EXT_texture_lod_bias");
    hasMipMaxLevel = QueryExtension("GL_APPLE_texture_max_level");
    hasColorBlendFactors = hasSeparateAlphaBlend = hasBlendSub = true;
    hasBlendMinMax = QueryExtension("GL_EXT_blend_minmax");
    jpegLoadFlag = false;
    hasRenderTextureMips = true;
    supportsRenderTextureFormat[kRT21] = false;
    // Core ES 2.0 already accepts non-power-of-two textures with clamped wrapping and no mipmaps,
    // so the level without an extension is 1 and not 0.
    npotTextureLevel = QueryAnyExtension({"GL_OES_texture_npot", "GL_ARB_texture_non_power_of_two"}) ? 2 : 1;
    npotRenderTextureLevel = npotTextureLevel;
    hasRenderToTexture = true;
    forwardShadowFlag = forwardMultiTexture = false;
    hasRenderToCubemap = true;

    bool* tex = supportsTextureFormat;
    tex[kTexFormatBGRA32] = QueryAnyExtension(
        {"GL_APPLE_texture_format_BGRA8888", "GL_EXT_texture_format_BGRA8888", "GL_IMG_texture_format_BGRA8888"});
    tex[kTexFormatARGB4444] = tex[kTexFormatARGB32] = tex[kTexFormatBGR24] = tex[kTexFormatAlphaLum16] = false;
    // The s3tc extension covers the three DXT formats at once. A device that lists only the dxt1
    // extension ends up with DXT1 on and DXT3 and DXT5 off.
    const bool s3tc = QueryExtension("GL_EXT_texture_compression_s3tc");
    tex[kTexFormatDXT1] = s3tc || QueryExtension("GL_EXT_texture_compression_dxt1");
    tex[kTexFormatDXT3] = s3tc || QueryAnyExtension({"GL_CHROMIUM_texture_compression_dxt3", "GL_ANGLE_texture_compression_dxt3"});
    tex[kTexFormatDXT5] = s3tc || QueryAnyExtension({"GL_CHROMIUM_texture_compression_dxt5", "GL_ANGLE_texture_compression_dxt5"});
    const bool pvrtc = QueryExtension("GL_IMG_texture_compression_pvrtc");
    for (int format : {kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGBA4})
        tex[format] = pvrtc;
    tex[kTexFormatETC_RGB4] = QueryExtension("GL_OES_compressed_ETC1_RGB8_texture");
    tex[kTexFormatATC_RGB4] = tex[kTexFormatATC_RGBA8] =
        QueryAnyExtension({"GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc"});

    bool* rt = supportsRenderTextureFormat;
    rt[kRTARGB32] = true;
    const bool textureRG = QueryExtension("GL_EXT_texture_rg");
    rt[kRTR8] = textureRG;
    {
        // The block limits the probe's lifetime: its destructor puts the earlier framebuffer and
        // renderbuffer bindings back before the remaining capabilities are worked out.
        FBColorFormatCheckerGLES2 probe;
        rt[kRTRGB565] = probe.CheckFormatSupported(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        rt[kRTARGB4444] = probe.CheckFormatSupported(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
        rt[kRTARGB1555] = probe.CheckFormatSupported(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
        // The trial runs only when both extensions are listed. Otherwise the float entries are not
        // written and keep the value they had on entry; the half-float block below works the same
        // way.
        if (QueryExtension("GL_OES_texture_float") && QueryExtension("GL_EXT_color_buffer_float"))
        {
            rt[kRTARGBFloat] = probe.CheckFormatSupported(GL_RGBA, GL_RGBA, GL_FLOAT);
            // GL_RED_EXT and GL_RG_EXT come from GL_EXT_texture_rg, so one- and two-channel
            // formats are not tried without it.
            if (textureRG)
            {
                rt[kRTRFloat] = probe.CheckFormatSupported(GL_RED_EXT, GL_RED_EXT, GL_FLOAT);
                rt[kRTRGFloat] = probe.CheckFormatSupported(GL_RG_EXT, GL_RG_EXT, GL_FLOAT);
            }
        }
        if (QueryExtension("GL_OES_texture_half_float") && QueryExtension("GL_EXT_color_buffer_half_float"))
        {
            // CreateRenderColorSurfaceGLES2 takes its half-float type from the same field, so the
            // probe tests the token that is later used for real surfaces.
            const GLenum half = GLenum(gles.halfFloatType);
            rt[kRTARGBHalf] = probe.CheckFormatSupported(GL_RGBA, GL_RGBA, half);
            if (textureRG)
            {
                rt[kRTRHalf] = probe.CheckFormatSupported(GL_RED_EXT, GL_RED_EXT, half);
                rt[kRTRGHalf] = probe.CheckFormatSupported(GL_RG_EXT, GL_RG_EXT, half);
            }
        }
    }

    const bool packed = QueryExtension("GL_OES_packed_depth_stencil");
    hasStencil = hasTwoSidedStencil = hasDepthStencilAsStencil = packed;
    // On Adreno a packed depth texture counts as a stencil attachment only if cube map depth
    // textures are listed too. hasStencil stays true in that case, so packed renderbuffers still
    // provide stencil while hasStencilInDepthTexture below becomes false.
    if (gles.isAdreno && !QueryExtension("GL_OES_depth_texture_cube_map"))
        hasDepthStencilAsStencil = false;
    hasNativeDepthTexture = QueryAnyExtension({"GL_OES_depth_texture", "GL_GOOGLE_depth_texture"});
    hasStencilInDepthTexture = hasDepthStencilAsStencil ? hasNativeDepthTexture : false;
    gles.hasDepth24 = QueryExtension("GL_OES_depth24");
    hasShadowCompare = QueryExtension("GL_EXT_shadow_samplers");
    rt[kRT8] = rt[kRT10] = false;
    rt[kRTDepth] = hasNativeDepthTexture;
    rt[kRTShadowMap] = hasShadowCompare;
    hasCompressedVertexChannels = QueryExtension("GL_OES_vertex_half_float");
    needsBGRAVertexColors = false;

    hasSRGB = QueryExtension("GL_EXT_sRGB") && QueryExtension("GL_NV_sRGB_formats");
    disableSoftShadows = true;
    forwardShadowFlag = false;
    gles.hasNonLinearDepth = QueryExtension("GL_NV_depth_nonlinear");

    // An extension string does not guarantee that the entry points were loaded, so the flag also
    // requires non-null pointers. The range mapping, draw buffer and discard flags follow the same
    // rule.
    gles.hasMapBufferOES = QueryExtension("GL_OES_mapbuffer") && gExtFuncGLES2.glMapBuffer && gExtFuncGLES2.glUnmapBuffer;
    gles.hasMapBufferRangeEXT = QueryExtension("GL_EXT_map_buffer_range") && gExtFuncGLES2.glMapBufferRange &&
                                gExtFuncGLES2.glFlushMappedBufferRange;
    gles.hasDrawBuffers = QueryExtension("GL_NV_draw_buffers") && QueryExtension("GL_NV_fbo_color_attachments") &&
                          gExtFuncGLES2.glDrawBuffers;
    if (gles.hasDrawBuffers)
    {
        gles::GetGLInteger(0x8824 /* GL_MAX_DRAW_BUFFERS_NV */, &maxMRTs);
        // The upper bound of 4 equals the number of colour slots in FramebufferAttachmentsGLES2; a
        // driver reporting 8 is held to 4. Without draw buffer support maxMRTs is left untouched.
        maxMRTs = std::clamp(maxMRTs, 1, 4);
    }

    // The partial-mask workaround is for one old OS release; the version check answers false here.
    gles.partialColorMaskWorkaround = false;
    gles.maliWorkaround = gles.isMali;
    gles.alphaTestRefWorkaround = gles.isPVR || gles.isAdreno;
    gles.singleOrphanedSharedBuffers = false;
    gles.hasDiscardFramebuffer = QueryExtension("GL_EXT_discard_framebuffer") && gExtFuncGLES2.glDiscardFramebuffer;
    gles.hasHalfFloatLinear = QueryExtension("GL_OES_texture_half_float_linear");
    const bool pvrOrAdreno = gles.isPVR || gles.isAdreno;
    // True for PVR, Adreno and Mali, false for other GPUs.
    gles.clientMemoryDynamicGeometry = pvrOrAdreno ? true : gles.isMali;
    gles.clientMemoryCustomIndices = true;
    // Needs both the GPU family and a version string containing "OpenGL ES 2", so an Adreno driver
    // that reports "OpenGL ES 3.0" does not get the flush.
    gles.adrenoUploadFlush = gles.isAdreno && driverVersion.find("OpenGL ES 2") != std::string::npos;
    gles.emulateZeroWriteMask = false;
}
