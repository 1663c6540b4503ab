#pragma once
// The per-display drawing surface shared by the rendering back ends, and the parameters of a
// rebuild. The record is plain data: zero-filled at creation, rebuilt in place, so plug-ins may
// keep a pointer to it for the life of the display.

#include <cstdint>

struct RenderSurfaceBase;
class CAEAGLLayer;
class EAGLContext;
class CAMetalLayer;
class CAMetalDrawable;
class MTLDevice;
class MTLCommandQueue;
class MTLTexture;

struct QuarnDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorBuffer;
    RenderSurfaceBase* engineDepthBuffer;
    RenderSurfaceBase* systemColorBuffer;
    RenderSurfaceBase* systemDepthBuffer;
    void* texCache;
    void* texCacheTexture;
    void* texCachePixelBuffer;
    uint32_t targetWidth;
    uint32_t targetHeight;
    uint32_t systemWidth;
    uint32_t systemHeight;
    int sampleCount;
    int readableTarget;
    int color32Bit;
    int depth24Bit;
    int capturesScreenshots;
    int api;
};

struct QuarnDisplaySurfaceGLES : QuarnDisplaySurfaceBase
{
    CAEAGLLayer* layer;
    EAGLContext* context;
    uint32_t systemFramebuffer;
    uint32_t systemColorRenderbuffer;
    uint32_t targetFramebuffer;
    uint32_t targetColorTexture;
    uint32_t msaaFramebuffer;
    uint32_t msaaColorRenderbuffer;
    uint32_t depthRenderbuffer;
    uint32_t colorFormat;
    uint32_t depthFormat;
};

// The object references are owned: replacing one releases the old object.
struct QuarnDisplaySurfaceMTL : QuarnDisplaySurfaceBase
{
    CAMetalLayer* layer;
    MTLDevice* device;
    MTLCommandQueue* commandQueue;
    CAMetalDrawable* drawable;
    MTLTexture* systemColorTexture;
    MTLTexture* targetColorTexture;
    MTLTexture* targetAAColorTexture;
    MTLTexture* depthTexture;
    MTLTexture* stencilTexture;
    uint32_t colorFormat;
};

struct RenderingSurfaceParams
{
    int sampleCount = 0;
    int renderWidth = 0; // 0 or less: the screen's size
    int renderHeight = 0;
    bool color32Bit = false;
    bool depth24Bit = false;
    bool readableTarget = false;
};
