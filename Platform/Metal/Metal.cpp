#include "Platform/Metal/Metal.h"

#include <atomic>

namespace
{
std::atomic<int> gLiveObjects{0};
} // namespace

MTLObject::MTLObject()
{
    ++gLiveObjects;
}

MTLObject::~MTLObject()
{
    --gLiveObjects;
}

void MTLObject::Release()
{
    if (--m_References == 0)
        delete this;
}

void MTLRetain(MTLObject* object)
{
    if (object != nullptr)
        object->Retain();
}

void MTLRelease(MTLObject* object)
{
    if (object != nullptr)
        object->Release();
}

int MTLStandInLiveObjects()
{
    return gLiveObjects.load();
}

MTLCommandBuffer::~MTLCommandBuffer()
{
    WaitUntilCompleted();
    for (CAMetalDrawable* drawable : m_Presented)
        MTLRelease(drawable);
}

void MTLCommandBuffer::AddCompletedHandler(std::function<void(MTLCommandBuffer*)> handler)
{
    m_Handlers.push_back(std::move(handler));
}

void MTLCommandBuffer::PresentDrawable(CAMetalDrawable* drawable)
{
    MTLRetain(drawable);
    m_Presented.push_back(drawable);
}

void MTLCommandBuffer::Commit()
{
    if (m_Committed)
        return;
    m_Committed = true;
    m_Completion = std::thread([this] {
        for (const auto& handler : m_Handlers)
            handler(this);
    });
}

void MTLCommandBuffer::WaitUntilCompleted()
{
    if (m_Completion.joinable())
        m_Completion.join();
}

MTLTexture* MTLDevice::NewTexture(const MTLTextureDescriptor& descriptor)
{
    if (descriptor.width == 0 || descriptor.height == 0 || descriptor.pixelFormat == MTLPixelFormatInvalid)
        return nullptr;
    textureLog.push_back(std::to_string(descriptor.textureType) + " " + std::to_string(descriptor.width) + "x" +
                         std::to_string(descriptor.height) + " " + std::to_string(descriptor.pixelFormat) + " " +
                         std::to_string(descriptor.sampleCount));
    return new MTLTexture(descriptor);
}

CAMetalDrawable* CAMetalLayer::NextDrawable()
{
    MTLTextureDescriptor descriptor;
    descriptor.width = drawableWidth;
    descriptor.height = drawableHeight;
    descriptor.pixelFormat = pixelFormat;
    ++drawablesHandedOut;
    return new CAMetalDrawable(new MTLTexture(descriptor));
}
