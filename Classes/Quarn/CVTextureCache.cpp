#include "Classes/Quarn/CVTextureCache.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>

#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/QuarnAppController.h"
#include "Platform/CoreVideo/CoreVideo.h"

namespace
{
bool gCanUseCVTextureCache = false;
} // namespace

bool CanUseCVTextureCache()
{
    return gCanUseCVTextureCache;
}

void SetCanUseCVTextureCache(bool available)
{
    gCanUseCVTextureCache = available;
}

void* CreateCVTextureCache()
{
    CVOpenGLESTextureCache* cache = nullptr;
    CVReturn status = kCVReturnInvalidArgument;
    // Metal's texture cache needs the Metal framework, which this platform lacks (its check fails).
    if (QuarnSelectedRenderingAPI() != apiMetal)
        status = CVOpenGLESTextureCacheCreate(QuarnGetMainScreenContextGLES(), &cache);
    if (status != kCVReturnSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d\n", int(status));
        return nullptr;
    }
    return cache;
}

void ReleaseCVTextureCache(void* cache)
{
    CVOpenGLESTextureCacheRelease(static_cast<CVOpenGLESTextureCache*>(cache));
}

void FlushCVTextureCache(void* cache)
{
    CVOpenGLESTextureCacheFlush(static_cast<CVOpenGLESTextureCache*>(cache));
}

void* CreateTextureFromCVTextureCache(void* cache, CVPixelBuffer* image, unsigned width, unsigned height)
{
    if (cache == nullptr || image == nullptr)
        return nullptr;
    CVOpenGLESTexture* texture = nullptr;
    const CVReturn status = CVOpenGLESTextureCacheCreateTextureFromImage(
        static_cast<CVOpenGLESTextureCache*>(cache), image, GL_TEXTURE_2D, GL_RGBA, int(width), int(height), GL_BGRA_EXT,
        GL_UNSIGNED_BYTE, 0, &texture);
    if (status != kCVReturnSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", int(status));
        return nullptr;
    }
    return texture;
}

void ReleaseCVTexture(void* cacheTexture)
{
    CVOpenGLESTextureRelease(static_cast<CVOpenGLESTexture*>(cacheTexture));
}

unsigned GetGLTextureFromCVTextureCache(void* cacheTexture)
{
    return CVOpenGLESTextureGetName(static_cast<CVOpenGLESTexture*>(cacheTexture));
}

void* GetMetalTextureFromCVTextureCache(void*)
{
    return nullptr;
}

QuarnTextureHandle GetTextureFromCVTextureCache(void* cacheTexture)
{
    if (QuarnSelectedRenderingAPI() == apiMetal)
        return QuarnTextureHandle(GetMetalTextureFromCVTextureCache(cacheTexture));
    return QuarnTextureHandle(GetGLTextureFromCVTextureCache(cacheTexture));
}

bool IsCVTextureFlipped(void* cacheTexture)
{
    return cacheTexture != nullptr && CVOpenGLESTextureIsFlipped(static_cast<CVOpenGLESTexture*>(cacheTexture));
}

CVPixelBuffer* CreatePixelBufferForCVTextureCache(unsigned width, unsigned height)
{
    return CVPixelBufferCreate(int(width), int(height));
}

void* CreateReadableRTFromCVTextureCache(void* cache, unsigned width, unsigned height, CVPixelBuffer** pixelBufferOut)
{
    *pixelBufferOut = CreatePixelBufferForCVTextureCache(width, height);
    return CreateTextureFromCVTextureCache(cache, *pixelBufferOut, width, height);
}
