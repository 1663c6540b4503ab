/*
 * Turns the frames of a video stream into textures through a texture cache. Initialize comes
 * first, SampleBuffer runs once per frame, and Uninitialize ends the use. The structure owns at
 * most one retained image and one texture, and each new frame replaces both.
 */
#include "Classes/Quarn/CMVideoSampling.h"

#include <GLES2/gl2.h>

#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Quarn/RenderingGLES.h"
#include "Classes/QuarnAppController.h"
#include "Platform/CoreVideo/CoreMedia.h"
#include "Platform/CoreVideo/CoreVideo.h"

// Overwrites the old pointers without releasing them, so a structure already in use must go
// through Uninitialize first.
void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling{};
    sampling->cvTextureCache = CreateCVTextureCache();
}

// The texture is released before the cache it came from. Each pointer is cleared after its
// release, so a second call does nothing.
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    if (sampling->cvImageBuffer != nullptr)
    {
        CVPixelBufferRelease(sampling->cvImageBuffer);
        sampling->cvImageBuffer = nullptr;
    }
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        ReleaseCVTexture(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
    }
    if (sampling->cvTextureCache != nullptr)
    {
        ReleaseCVTextureCache(sampling->cvTextureCache);
        sampling->cvTextureCache = nullptr;
    }
}

QuarnTextureHandle CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, CMSampleBuffer* buffer, unsigned* width,
                                                unsigned* height)
{
    if (sampling->cvImageBuffer != nullptr)
    {
        CVPixelBufferRelease(sampling->cvImageBuffer);
        sampling->cvImageBuffer = nullptr;
    }

    // Retained because the caller may let go of the sample buffer while the texture still uses its
    // pixels.
    CVPixelBuffer* image = CVPixelBufferRetain(CMSampleBufferGetImageBuffer(buffer));
    *width = unsigned(CVPixelBufferGetWidth(image));
    *height = unsigned(CVPixelBufferGetHeight(image));

    // The previous texture goes first so that the cache can recycle its storage.
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        ReleaseCVTexture(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
        FlushCVTextureCache(sampling->cvTextureCache);
    }

    sampling->cvTextureCacheTexture = CreateTextureFromCVTextureCache(sampling->cvTextureCache, image, *width, *height);
    const QuarnTextureHandle result =
        sampling->cvTextureCacheTexture != nullptr ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture) : 0;
    // Stored even when no texture could be made, so that the next frame or Uninitialize releases
    // it.
    sampling->cvImageBuffer = image;

    const int api = QuarnSelectedRenderingAPI();
    // Under other rendering APIs the handle is not an OpenGL texture name, so these calls must not
    // see it.
    if (api == apiOpenGLES2 || api == apiOpenGLES3)
    {
        GLESCHK(glBindTexture(GL_TEXTURE_2D, GLuint(result)));
        GLESCHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        // The default minification filter expects mipmaps, and without them the texture would be
        // incomplete.
        GLESCHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        // OpenGL ES 2 needs clamping for sizes that are not powers of two, such as 1920 by 1080;
        // the default is to repeat.
        GLESCHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLESCHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        GLESCHK(glBindTexture(GL_TEXTURE_2D, 0));
    }
    return result;
}

// Gives 0 before the first frame; a handle from here lasts until the next SampleBuffer or
// Uninitialize.
QuarnTextureHandle CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling)
{
    return sampling->cvTextureCacheTexture != nullptr ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture) : 0;
}
