#pragma once
// Textures of the active rendering API made from pixel buffers through the platform's texture
// cache, and pixel buffers that render targets can be read through. Every buffer is 32-bit BGRA.

#include <cstdint>

struct CVPixelBuffer;

// A texture for the engine: the OpenGL ES texture name (or the Metal texture), 0 for none.
typedef intptr_t QuarnTextureHandle;

// True once the shell has started.
bool CanUseCVTextureCache();
void SetCanUseCVTextureCache(bool available);

// A cache over the main screen's context, or null after printing
// "Error at CVOpenGLESTextureCacheCreate: %d".
void* CreateCVTextureCache();
void ReleaseCVTextureCache(void* cache);
void FlushCVTextureCache(void* cache);
// Null at once for a null cache or buffer; on failure prints
// "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d".
void* CreateTextureFromCVTextureCache(void* cache, CVPixelBuffer* image, unsigned width, unsigned height);
void ReleaseCVTexture(void* cacheTexture);
unsigned GetGLTextureFromCVTextureCache(void* cacheTexture);
void* GetMetalTextureFromCVTextureCache(void* cacheTexture);
QuarnTextureHandle GetTextureFromCVTextureCache(void* cacheTexture);
bool IsCVTextureFlipped(void* cacheTexture);
// A new buffer owned by the caller, compatible with the active API.
CVPixelBuffer* CreatePixelBufferForCVTextureCache(unsigned width, unsigned height);
// A cache texture over a new pixel buffer of that size (returned through pixelBufferOut); the caller
// owns both.
void* CreateReadableRTFromCVTextureCache(void* cache, unsigned width, unsigned height, CVPixelBuffer** pixelBufferOut);
