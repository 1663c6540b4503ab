#pragma once
// Pixel buffers and the OpenGL ES texture cache.
//
// Implements: 32-bit BGRA pixel buffers with a row stride (reference counted, lockable), a texture
// cache over a context whose textures are made by uploading the buffer with GL_BGRA_EXT into the
// current context, flush, and counters of flushes and releases for tests. Failures of cache or
// texture creation can be forced.
// Does not implement: other pixel formats or planes, memory shared with the graphics processor
// (a texture is a copy of the buffer at creation; released storage is refilled after a flush), the
// Metal texture cache.

#include <cstddef>
#include <cstdint>

typedef int32_t CVReturn;
enum : CVReturn
{
    kCVReturnSuccess = 0,
    kCVReturnError = -6660,
    kCVReturnInvalidArgument = -6661,
};

// The four-character code 'BGRA'.
constexpr uint32_t kCVPixelFormatType_32BGRA = 0x42475241;
// The text of the OpenGL ES compatibility attribute key.
extern const char* const kCVPixelBufferOpenGLESCompatibilityKey;

struct CVPixelBuffer;
struct CVOpenGLESTextureCache;
struct CVOpenGLESTexture;

// A buffer of width x height BGRA pixels, rows `bytesPerRow` apart (0: packed), contents zero; one
// reference held by the caller.
CVPixelBuffer* CVPixelBufferCreate(int width, int height, size_t bytesPerRow = 0);
CVPixelBuffer* CVPixelBufferRetain(CVPixelBuffer* buffer);
void CVPixelBufferRelease(CVPixelBuffer* buffer);
int CVPixelBufferGetWidth(const CVPixelBuffer* buffer);
int CVPixelBufferGetHeight(const CVPixelBuffer* buffer);
size_t CVPixelBufferGetBytesPerRow(const CVPixelBuffer* buffer);
uint32_t CVPixelBufferGetPixelFormatType(const CVPixelBuffer* buffer);
// Null unless locked.
uint8_t* CVPixelBufferGetBaseAddress(const CVPixelBuffer* buffer);
CVReturn CVPixelBufferLockBaseAddress(CVPixelBuffer* buffer, bool readOnly);
CVReturn CVPixelBufferUnlockBaseAddress(CVPixelBuffer* buffer, bool readOnly);
// The pixels whatever the lock state (for the buffer's producer).
uint8_t* CVPixelBufferPixels(CVPixelBuffer* buffer);

// A cache over a context (any non-null value); fails with kCVReturnInvalidArgument for none.
CVReturn CVOpenGLESTextureCacheCreate(void* context, CVOpenGLESTextureCache** cacheOut);
void CVOpenGLESTextureCacheRelease(CVOpenGLESTextureCache* cache);
void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCache* cache);
// A GL texture of `target` holding the buffer's pixels, made in the current context.
CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(CVOpenGLESTextureCache* cache, CVPixelBuffer* buffer,
                                                      uint32_t target, int internalFormat, int width, int height,
                                                      uint32_t format, uint32_t type, size_t plane,
                                                      CVOpenGLESTexture** textureOut);
// Gives the texture's storage back to its cache, for reuse after the next flush.
void CVOpenGLESTextureRelease(CVOpenGLESTexture* texture);
uint32_t CVOpenGLESTextureGetName(const CVOpenGLESTexture* texture);
uint32_t CVOpenGLESTextureGetTarget(const CVOpenGLESTexture* texture);
// Rows are uploaded as they lie in the buffer: never flipped.
bool CVOpenGLESTextureIsFlipped(const CVOpenGLESTexture* texture);

// For tests: what happened since the last reset, and forced failures.
struct CVStandInCounters
{
    int cachesCreated, cachesReleased, flushes, texturesCreated, texturesReleased, buffersCreated, buffersFreed;
};
CVStandInCounters CVStandInGetCounters();
void CVStandInReset();
void CVStandInFailCacheCreation(bool fail);
void CVStandInFailTextureCreation(bool fail);
