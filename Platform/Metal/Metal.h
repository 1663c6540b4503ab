#pragma once
// The Metal device, command queues, command buffers, textures and the layer's drawables.
//
// Implements: a recording device that makes textures from descriptors (type, size, format,
// samples, label) and command queues; command buffers that keep presented drawables and run their
// completion handlers on a thread of their own after commit; a layer with its settings handing out
// drawables whose textures have the layer's size and format. Objects are reference counted and the
// live ones are counted for tests.
// Does not implement: rendering, encoders, shaders, real presentation.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class MTLObject
{
public:
    MTLObject();
    virtual ~MTLObject();
    MTLObject(const MTLObject&) = delete;
    MTLObject& operator=(const MTLObject&) = delete;
    void Retain() { ++m_References; }
    void Release();

private:
    int m_References = 1;
};

// Null-safe reference counting.
void MTLRetain(MTLObject* object);
void MTLRelease(MTLObject* object);
// Objects made and not yet freed.
int MTLStandInLiveObjects();

enum MTLTextureType : uint32_t
{
    MTLTextureType2D = 2,
    MTLTextureType2DMultisample = 4,
};

enum MTLPixelFormat : uint32_t
{
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatDepth32Float = 252,
    MTLPixelFormatStencil8 = 253,
};

struct MTLTextureDescriptor
{
    MTLTextureType textureType = MTLTextureType2D;
    uint32_t width = 1, height = 1, depth = 1;
    MTLPixelFormat pixelFormat = MTLPixelFormatBGRA8Unorm;
    uint32_t arrayLength = 1, mipmapLevelCount = 1, sampleCount = 1;
};

class MTLTexture : public MTLObject
{
public:
    explicit MTLTexture(const MTLTextureDescriptor& descriptor) : descriptor(descriptor) {}
    MTLTextureDescriptor descriptor;
    std::string label;
};

class CAMetalDrawable : public MTLObject
{
public:
    explicit CAMetalDrawable(MTLTexture* texture) : texture(texture) {}
    ~CAMetalDrawable() override { MTLRelease(texture); }
    MTLTexture* texture;
};

class MTLCommandBuffer : public MTLObject
{
public:
    ~MTLCommandBuffer() override;
    void AddCompletedHandler(std::function<void(MTLCommandBuffer*)> handler);
    void PresentDrawable(CAMetalDrawable* drawable);
    // The handlers run on a thread of the buffer's own.
    void Commit();
    void WaitUntilCompleted();
    bool IsCommitted() const { return m_Committed; }
    // Drawables presented through this buffer (retained).
    const std::vector<CAMetalDrawable*>& PresentedDrawables() const { return m_Presented; }
    size_t HandlerCount() const { return m_Handlers.size(); }

private:
    std::vector<std::function<void(MTLCommandBuffer*)>> m_Handlers;
    std::vector<CAMetalDrawable*> m_Presented;
    std::thread m_Completion;
    bool m_Committed = false;
};

class MTLCommandQueue : public MTLObject
{
public:
    // A new buffer (+1).
    MTLCommandBuffer* CommandBuffer() { return new MTLCommandBuffer; }
};

class MTLDevice : public MTLObject
{
public:
    // A new texture (+1); null for a zero size or an invalid format.
    MTLTexture* NewTexture(const MTLTextureDescriptor& descriptor);
    MTLCommandQueue* NewCommandQueue() { return new MTLCommandQueue; }
    // Every texture made, in order: "type width x height format samples".
    std::vector<std::string> textureLog;
};

class CAMetalLayer : public MTLObject
{
public:
    // The next drawable (+1): a texture of the drawable size and the layer's format.
    CAMetalDrawable* NextDrawable();

    MTLDevice* device = nullptr; // not owned
    MTLPixelFormat pixelFormat = MTLPixelFormatBGRA8Unorm;
    bool framebufferOnly = true;
    bool presentsWithTransaction = true;
    bool drawsAsynchronously = false;
    float backgroundColor[4] = {1, 1, 1, 0};
    uint32_t drawableWidth = 0, drawableHeight = 0;
    int drawablesHandedOut = 0;
};
