/*
 * Fills the table of optional OpenGL ES 2.0 entry points and derives the capabilities that depend
 * on them. InitCommonExtensionsGLES2 drives the work: the plain entries are resolved first, the
 * multisampling ones second, and the common capability set-up follows. The steps share
 * gExtFuncGLES2, so their order matters: the first step empties the multisampling entries that the
 * second one fills.
 */
#include "Runtime/GfxDevice/opengles20/ExtensionsGLES20.h"

#include "Runtime/GfxDevice/opengles/BinaryShadersGLES.h"
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <string>

namespace
{
// Stored in maxSamplesQuery as the enum for the sample limit; the EXT render-to-texture family
// uses this value too, while IMG has its own.
const int kGLMaxSamplesAPPLE = 0x8D57;
const int kGLMaxSamplesIMG = 0x9135;
// The OES extension's token for half floats, which differs from the GL_HALF_FLOAT of OpenGL ES
// 3.0.
const unsigned kGLHalfFloatOES = 0x8D61;

// The name as written, then with each vendor suffix; the first that resolves.
void* ResolveWithSuffixes(const char* name)
{
    // The bare name wins, so a name that already carries its suffix, such as glMapBufferOES, is
    // found here without reaching the loop.
    if (void* address = GetGLExtProcAddress(name))
        return address;
    for (const char* suffix : {"KHR", "OES", "EXT", "NV"})
    {
        // For glMapBufferRange this tries glMapBufferRangeKHR, then the OES, EXT and NV forms. The
        // temporary string lives until the call returns, so its c_str() stays valid.
        if (void* address = GetGLExtProcAddress((std::string(name) + suffix).c_str()))
            return address;
    }
    return nullptr;
}
} // namespace

void ExtFuncGLES2_InitExt()
{
    ExtFuncGLES& ext = gExtFuncGLES2;
    ExtFuncGLES_InitCommonExt(&ext);
    SetExtEntry(ext.glGenQueries, ResolveWithSuffixes("glGenQueries"));
    SetExtEntry(ext.glDeleteQueries, ResolveWithSuffixes("glDeleteQueries"));
    SetExtEntry(ext.glBeginQuery, ResolveWithSuffixes("glBeginQuery"));
    SetExtEntry(ext.glEndQuery, ResolveWithSuffixes("glEndQuery"));
    SetExtEntry(ext.glGetQueryObjectuiv, ResolveWithSuffixes("glGetQueryObjectuiv"));
    // Resolved under the OES name alone, matching the GL_OES_get_program_binary check that decides
    // hasBinaryShaders.
    SetExtEntry(ext.glGetProgramBinary, GetGLExtProcAddress("glGetProgramBinaryOES"));
    SetExtEntry(ext.glProgramBinary, GetGLExtProcAddress("glProgramBinaryOES"));
    SetExtEntry(ext.glMapBufferRange, ResolveWithSuffixes("glMapBufferRange"));
    SetExtEntry(ext.glFlushMappedBufferRange, ResolveWithSuffixes("glFlushMappedBufferRange"));
    SetExtEntry(ext.glUnmapBuffer, ResolveWithSuffixes("glUnmapBuffer"));
    SetExtEntry(ext.glDiscardFramebuffer, ResolveWithSuffixes("glDiscardFramebufferEXT"));
    SetExtEntry(ext.glMapBuffer, ResolveWithSuffixes("glMapBufferOES"));
    SetExtEntry(ext.glDrawBuffers, ResolveWithSuffixes("glDrawBuffersNV"));

    // OpenGL ES 3.0 only.
    ext.glGetActiveUniformBlockiv = nullptr;
    ext.glGetActiveUniformBlockName = nullptr;
    ext.glUniformBlockBinding = nullptr;
    ext.glGetActiveUniformsiv = nullptr;
    ext.glBindBufferBase = nullptr;
    // Set by ExtFuncGLES2_InitMSAASupport.
    ext.glRenderbufferStorageMultisample = nullptr;
    // Emptied on each run, so the multisampling step starts from null and a second initialisation
    // keeps no entry from the first.
    ext.glResolveMultisampleFramebufferAPPLE = nullptr;
    ext.glFramebufferTexture2DMultisample = nullptr;

    gExtFuncGLES = &gExtFuncGLES2;
}

// Must run after ExtFuncGLES2_InitExt, which nulls these entries. Outputs are written only on
// success, so the caller gives them their starting values.
void ExtFuncGLES2_InitMSAASupport(bool* resolveMSAA, bool* renderToTextureMSAA, int* maxSamplesQuery)
{
    ExtFuncGLES& ext = gExtFuncGLES2;
    const bool apple = QueryExtension("GL_APPLE_framebuffer_multisample");
    const bool img = QueryExtension("GL_IMG_multisampled_render_to_texture");
    const bool extRtt = QueryExtension("GL_EXT_multisampled_render_to_texture");

    if (apple)
    {
        SetExtEntry(ext.glRenderbufferStorageMultisample, GetGLExtProcAddress("glRenderbufferStorageMultisampleAPPLE"));
        SetExtEntry(ext.glResolveMultisampleFramebufferAPPLE, GetGLExtProcAddress("glResolveMultisampleFramebufferAPPLE"));
        // Multisampled storage is of no use here without the resolve call, so one missing entry
        // drops both.
        if (ext.glRenderbufferStorageMultisample && ext.glResolveMultisampleFramebufferAPPLE)
        {
            *resolveMSAA = true;
            *maxSamplesQuery = kGLMaxSamplesAPPLE;
        }
        else
        {
            ext.glRenderbufferStorageMultisample = nullptr;
            ext.glResolveMultisampleFramebufferAPPLE = nullptr;
        }
    }

    if (img || extRtt)
    {
        // A render-to-texture family that does not resolve must not take the storage entry the
        // resolve family already holds.
        const auto resolvedStorage = ext.glRenderbufferStorageMultisample;
        // IMG is preferred when both extensions are reported. If this family succeeds after APPLE
        // did, its storage entry and its sample query replace the earlier ones.
        SetExtEntry(ext.glRenderbufferStorageMultisample,
                    GetGLExtProcAddress(img ? "glRenderbufferStorageMultisampleIMG" : "glRenderbufferStorageMultisampleEXT"));
        SetExtEntry(ext.glFramebufferTexture2DMultisample,
                    GetGLExtProcAddress(img ? "glFramebufferTexture2DMultisampleIMG" : "glFramebufferTexture2DMultisampleEXT"));
        if (ext.glRenderbufferStorageMultisample && ext.glFramebufferTexture2DMultisample)
        {
            *renderToTextureMSAA = true;
            *maxSamplesQuery = img ? kGLMaxSamplesIMG : kGLMaxSamplesAPPLE;
        }
        else
        {
            // With APPLE resolved and glFramebufferTexture2DMultisampleEXT missing, storage goes
            // back to the APPLE entry and *resolveMSAA stays true; without APPLE it goes back to
            // null.
            ext.glRenderbufferStorageMultisample = resolvedStorage;
            ext.glFramebufferTexture2DMultisample = nullptr;
        }
    }
}

void InitCommonExtensionsGLES2(GraphicsCaps* caps)
{
    GraphicsCapsGLES& gles = caps->gles;
    ExtFuncGLES2_InitExt();
    ExtFuncGLES2_InitMSAASupport(&gles.hasMSAAResolve, &gles.hasMSAARenderToTextureExt, &gles.maxSamplesQuery);
    caps->hasMultiSampleRenderToTexture = gles.hasMSAARenderToTextureExt;
    caps->hasMultiSample = gles.hasMSAAResolve || gles.hasMSAARenderToTextureExt;
    InitCapsCommonGLES(caps);
    gles.halfFloatType = kGLHalfFloatOES;
    // InitBinaryShadersSupportGLES runs only when the extension is reported, because && stops at
    // the first false.
    gles.hasBinaryShaders = QueryExtension("GL_OES_get_program_binary") && InitBinaryShadersSupportGLES();
    // The uniform block entries of this table are null, so built-in values go through plain
    // uniforms.
    gles.useUniformBuffersForBuiltins = false;
    gles.highpFragmentDefault = gles.isTegra || gles.isAdreno;
}
