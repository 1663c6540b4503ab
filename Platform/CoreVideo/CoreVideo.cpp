/*
 * Keeps pixel buffers in plain memory and turns them into GL textures by copying. A texture's
 * storage travels in a circle: generated or taken from the cache's free list, held by a
 * CVOpenGLESTexture, moved to the released list when that is released, and back to free at a
 * flush. Buffers and caches are reference counted, and each live texture holds its cache. Creating
 * a texture and dropping a cache's last reference both call GL, so the right context must be
 * current.
 */
#include "Platform/CoreVideo/CoreVideo.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <vector>

const char* const kCVPixelBufferOpenGLESCompatibilityKey = "OpenGLESCompatibility";

struct CVPixelBuffer
{
    int width, height;
    size_t bytesPerRow;
    std::vector<uint8_t> pixels;
    std::atomic<int> references{1};
    int locks = 0;
};

// Storage of released textures comes back at the next flush and is refilled by later textures of the
// same kind, as a texture cache recycles its storage.
struct PooledTexture
{
    GLuint name;
    GLenum target;
    int internalFormat, width, height;
};

struct CVOpenGLESTextureCache
{
    void* context;
    // One for the creator plus one per live texture: with two textures out the count is 3, and
    // releasing the cache leaves 2.
    int references = 1;
    std::vector<PooledTexture> released;
    std::vector<PooledTexture> free;
};

struct CVOpenGLESTexture
{
    PooledTexture storage;
    CVOpenGLESTextureCache* cache;
};

namespace
{
CVStandInCounters gCounters;
bool gFailCache = false;
bool gFailTexture = false;

void DropCacheReference(CVOpenGLESTextureCache* cache)
{
    if (--cache->references > 0)
        return;
    // With no texture left alive, every name the cache still owns is in one of these two lists.
    for (const std::vector<PooledTexture>* pool : {&cache->released, &cache->free})
        for (const PooledTexture& texture : *pool)
            glDeleteTextures(1, &texture.name);
    delete cache;
}
} // namespace

CVPixelBuffer* CVPixelBufferCreate(int width, int height, size_t bytesPerRow)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    CVPixelBuffer* buffer = new CVPixelBuffer;
    buffer->width = width;
    buffer->height = height;
    // A stride too small for a row, 0 included, becomes the packed one: width 3 with 0 gives 12
    // bytes.
    buffer->bytesPerRow = bytesPerRow < size_t(width) * 4 ? size_t(width) * 4 : bytesPerRow;
    buffer->pixels.assign(buffer->bytesPerRow * size_t(height), 0);
    ++gCounters.buffersCreated;
    return buffer;
}

CVPixelBuffer* CVPixelBufferRetain(CVPixelBuffer* buffer)
{
    if (buffer != nullptr)
        buffer->references.fetch_add(1);
    return buffer;
}

void CVPixelBufferRelease(CVPixelBuffer* buffer)
{
    // fetch_sub returns the count before the decrement, so 1 marks the last holder and just one
    // caller deletes.
    if (buffer != nullptr && buffer->references.fetch_sub(1) == 1)
    {
        ++gCounters.buffersFreed;
        delete buffer;
    }
}

int CVPixelBufferGetWidth(const CVPixelBuffer* buffer)
{
    return buffer != nullptr ? buffer->width : 0;
}

int CVPixelBufferGetHeight(const CVPixelBuffer* buffer)
{
    return buffer != nullptr ? buffer->height : 0;
}

size_t CVPixelBufferGetBytesPerRow(const CVPixelBuffer* buffer)
{
    return buffer != nullptr ? buffer->bytesPerRow : 0;
}

uint32_t CVPixelBufferGetPixelFormatType(const CVPixelBuffer* buffer)
{
    return buffer != nullptr ? kCVPixelFormatType_32BGRA : 0;
}

uint8_t* CVPixelBufferGetBaseAddress(const CVPixelBuffer* buffer)
{
    // Locks nest: after two locks and one unlock the address is still given.
    if (buffer == nullptr || buffer->locks == 0)
        return nullptr;
    return const_cast<uint8_t*>(buffer->pixels.data());
}

CVReturn CVPixelBufferLockBaseAddress(CVPixelBuffer* buffer, bool)
{
    if (buffer == nullptr)
        return kCVReturnInvalidArgument;
    ++buffer->locks;
    return kCVReturnSuccess;
}

CVReturn CVPixelBufferUnlockBaseAddress(CVPixelBuffer* buffer, bool)
{
    if (buffer == nullptr || buffer->locks == 0)
        return kCVReturnInvalidArgument;
    --buffer->locks;
    return kCVReturnSuccess;
}

uint8_t* CVPixelBufferPixels(CVPixelBuffer* buffer)
{
    return buffer != nullptr ? buffer->pixels.data() : nullptr;
}

CVReturn CVOpenGLESTextureCacheCreate(void* context, CVOpenGLESTextureCache** cacheOut)
{
    *cacheOut = nullptr;
    if (context == nullptr)
        return kCVReturnInvalidArgument;
    if (gFailCache)
        return kCVReturnError;
    *cacheOut = new CVOpenGLESTextureCache;
    (*cacheOut)->context = context;
    ++gCounters.cachesCreated;
    return kCVReturnSuccess;
}

void CVOpenGLESTextureCacheRelease(CVOpenGLESTextureCache* cache)
{
    if (cache == nullptr)
        return;
    ++gCounters.cachesReleased;
    DropCacheReference(cache);
}

void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCache* cache)
{
    if (cache == nullptr)
        return;
    ++gCounters.flushes;
    // Storage released since the last flush becomes reusable only here, so a new texture cannot
    // overwrite it sooner.
    cache->free.insert(cache->free.end(), cache->released.begin(), cache->released.end());
    cache->released.clear();
}

CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(CVOpenGLESTextureCache* cache, CVPixelBuffer* buffer,
                                                      uint32_t target, int internalFormat, int width, int height,
                                                      uint32_t format, uint32_t type, size_t plane,
                                                      CVOpenGLESTexture** textureOut)
{
    *textureOut = nullptr;
    if (cache == nullptr || buffer == nullptr || plane != 0 || width != buffer->width || height != buffer->height)
        return kCVReturnInvalidArgument;
    if (gFailTexture)
        return kCVReturnError;

    PooledTexture storage{0, target, internalFormat, width, height};
    bool recycled = false;
    for (size_t i = 0; i < cache->free.size(); ++i)
    {
        const PooledTexture& candidate = cache->free[i];
        // All four must match, since a recycled texture is refilled without being reallocated.
        if (candidate.target == target && candidate.internalFormat == internalFormat && candidate.width == width &&
            candidate.height == height)
        {
            // The candidate refers into the free list, so it is copied before the erase; removing
            // it keeps two textures from sharing a name.
            storage = candidate;
            cache->free.erase(cache->free.begin() + std::ptrdiff_t(i));
            recycled = true;
            break;
        }
    }

    // The 2D binding and unpack alignment are saved here and restored below on success and failure
    // alike.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    if (!recycled)
        glGenTextures(1, &storage.name);
    glBindTexture(target, storage.name);
    // Rows of 4-byte pixels are multiples of 4, so GL assumes no padding; at alignment 8 a 12-byte
    // row would be read as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const size_t packed = size_t(width) * 4;
    // A single upload works only for packed rows. Width 3 with a stride of 16 instead of 12 goes
    // row by row, row 2 starting at byte 32.
    if (buffer->bytesPerRow == packed)
    {
        if (recycled)
            glTexSubImage2D(target, 0, 0, 0, width, height, format, type, buffer->pixels.data());
        else
            glTexImage2D(target, 0, internalFormat, width, height, 0, format, type, buffer->pixels.data());
    }
    else
    {
        // ES 2.0 has no unpack row length: rows go up one at a time.
        if (!recycled)
            glTexImage2D(target, 0, internalFormat, width, height, 0, format, type, nullptr);
        for (int row = 0; row < height; ++row)
            glTexSubImage2D(target, 0, 0, row, width, 1, format, type, buffer->pixels.data() + buffer->bytesPerRow * size_t(row));
    }
    const GLenum error = glGetError();
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    if (error != GL_NO_ERROR)
    {
        // Recycled storage has already left the free list, so deleting the name leaves no stale
        // entry behind.
        glDeleteTextures(1, &storage.name);
        return kCVReturnError;
    }
    // Keeps the cache alive until this texture is released, even if the cache's creator releases
    // it first.
    ++cache->references;
    *textureOut = new CVOpenGLESTexture{storage, cache};
    ++gCounters.texturesCreated;
    return kCVReturnSuccess;
}

void CVOpenGLESTextureRelease(CVOpenGLESTexture* texture)
{
    if (texture == nullptr)
        return;
    // The storage must be handed back before the reference is dropped: that may be the last one,
    // which deletes the cache and the names in its lists.
    texture->cache->released.push_back(texture->storage);
    DropCacheReference(texture->cache);
    ++gCounters.texturesReleased;
    delete texture;
}

uint32_t CVOpenGLESTextureGetName(const CVOpenGLESTexture* texture)
{
    return texture != nullptr ? texture->storage.name : 0;
}

uint32_t CVOpenGLESTextureGetTarget(const CVOpenGLESTexture* texture)
{
    return texture != nullptr ? texture->storage.target : 0;
}

bool CVOpenGLESTextureIsFlipped(const CVOpenGLESTexture*)
{
    return false;
}

CVStandInCounters CVStandInGetCounters()
{
    return gCounters;
}

void CVStandInReset()
{
    // Live objects stay, so buffers made before a reset can later raise buffersFreed above
    // buffersCreated.
    gCounters = CVStandInCounters();
    gFailCache = gFailTexture = false;
}

void CVStandInFailCacheCreation(bool fail)
{
    gFailCache = fail;
}

void CVStandInFailTextureCreation(bool fail)
{
    gFailTexture = fail;
}
