/*
 * Simulates a Metal device in main memory: textures are byte arrays, and encoders check and log
 * calls instead of driving a GPU. Load, store and blit work is recorded in the command buffer, and
 * Commit runs it in that order on the calling thread. Draws change no pixels; an accepted draw
 * snapshots the buffer bytes it would read, and the command buffer compares them at Commit and at
 * completion to catch data overwritten too early. Completion handlers run on one thread per
 * buffer, ordered by tickets shared across the file. The command buffer retains what its deferred
 * work points to.
 */
#include "Platform/Metal/Metal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
std::atomic<int> gLiveObjects{0};
// Shared by all command buffers: while set, Commit still runs the recorded work but leaves
// completion to a later Complete or WaitUntilCompleted.
std::atomic<bool> gHeld{false};

// The GPU runs one buffer after another, so completions are seen in the order buffers started
// completing: each completion thread waits for its ticket's turn.
std::mutex gCompletionLock;
std::condition_variable gCompletionTurn;
// The next ticket to hand out and, below it, the ticket whose turn it is; both change only under
// gCompletionLock. With tickets 0 to 2 started and gCompletionsDone at 1, ticket 1 runs its
// handlers while ticket 2 waits.
unsigned long long gCompletionsStarted = 0;
unsigned long long gCompletionsDone = 0;

// Formats in which each byte is one whole channel, so they can be averaged byte by byte. Packed
// formats such as B5G6R5 must stay out, because a byte there can hold bits of two channels.
bool IsByteChannels(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatA8Unorm:
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
    case MTLPixelFormatStencil8:
        return true;
    default:
        return false;
    }
}

// Formats averaged as 4-byte floats. RGBA16Float is in neither group, so Resolve copies its first
// sample and GenerateMipmaps its top-left texel instead of averaging.
bool IsFloatChannels(MTLPixelFormat format)
{
    return format == MTLPixelFormatDepth32Float || format == MTLPixelFormatRGBA32Float;
}

uint8_t UnitToByte(double value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// Moves the exponent to the half's bias of 15 and keeps the top 10 mantissa bits, cutting off the
// rest without rounding. For 1.0 the exponent is 127 - 127 + 15 = 15, and 15 << 10 gives 0x3C00.
uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    uint32_t sign = (bits >> 16) & 0x8000u;
    int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFFu;
    // Magnitudes below 2^-14 would need a subnormal half; they become zero with the sign kept.
    if (exponent <= 0)
        return static_cast<uint16_t>(sign);
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00u);
    return static_cast<uint16_t>(sign | (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13));
}

// One pixel of the attachment's clear value in its format.
std::vector<uint8_t> ClearPixel(MTLPixelFormat format, const MTLRenderPassAttachmentDescriptor& attachment)
{
    std::vector<uint8_t> pixel(MTLPixelFormatBytes(format), 0);
    const double* c = attachment.clearColor;
    switch (format)
    {
    case MTLPixelFormatA8Unorm: pixel[0] = UnitToByte(c[3]); break;
    case MTLPixelFormatR8Unorm: pixel[0] = UnitToByte(c[0]); break;
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
        for (int i = 0; i < 4; ++i)
            pixel[i] = UnitToByte(c[i]);
        break;
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
        pixel = {UnitToByte(c[2]), UnitToByte(c[1]), UnitToByte(c[0]), UnitToByte(c[3])};
        break;
    case MTLPixelFormatB5G6R5Unorm: {
        // Red takes the top 5 bits, green the middle 6 and blue the low 5: pure red gives 31 << 11
        // = 0xF800.
        uint16_t v = static_cast<uint16_t>((std::lround(std::clamp(c[0], 0.0, 1.0) * 31) << 11) |
                                           (std::lround(std::clamp(c[1], 0.0, 1.0) * 63) << 5) |
                                           std::lround(std::clamp(c[2], 0.0, 1.0) * 31));
        std::memcpy(pixel.data(), &v, 2);
        break;
    }
    case MTLPixelFormatABGR4Unorm: {
        uint16_t v = 0;
        // Each step moves the earlier channels up by 4 bits, so red ends at the top and alpha at
        // the bottom: (1, 0, 0, 1) gives 0xF00F.
        for (int i = 0; i < 4; ++i)
            v = static_cast<uint16_t>((v << 4) | std::lround(std::clamp(c[i], 0.0, 1.0) * 15));
        std::memcpy(pixel.data(), &v, 2);
        break;
    }
    case MTLPixelFormatRGBA16Float:
        for (int i = 0; i < 4; ++i)
        {
            uint16_t h = FloatToHalf(static_cast<float>(c[i]));
            std::memcpy(pixel.data() + 2 * i, &h, 2);
        }
        break;
    case MTLPixelFormatRGBA32Float:
        for (int i = 0; i < 4; ++i)
        {
            float f = static_cast<float>(c[i]);
            std::memcpy(pixel.data() + 4 * i, &f, 4);
        }
        break;
    case MTLPixelFormatDepth32Float: {
        float f = static_cast<float>(attachment.clearDepth);
        std::memcpy(pixel.data(), &f, 4);
        break;
    }
    case MTLPixelFormatStencil8: pixel[0] = static_cast<uint8_t>(attachment.clearStencil); break;
    default: break;
    }
    return pixel;
}

void Fill(std::vector<uint8_t>& image, const std::vector<uint8_t>& pixel)
{
    // A zero-length pixel would never advance the loop below.
    if (pixel.empty())
        return;
    for (size_t i = 0; i + pixel.size() <= image.size(); i += pixel.size())
        std::memcpy(image.data() + i, pixel.data(), pixel.size());
}

// Puts the attachment into its state at the start of the pass. Any action but load and clear fills
// it with kMTLStandInPoison, so reliance on undefined contents becomes visible. The image holds
// every sample, so a clear reaches them all.
void LoadAttachment(const MTLRenderPassAttachmentDescriptor& attachment)
{
    if (attachment.texture == nullptr || attachment.loadAction == MTLLoadActionLoad)
        return;
    std::vector<uint8_t>& image = attachment.texture->Storage(attachment.level, attachment.slice);
    if (attachment.loadAction == MTLLoadActionClear)
        Fill(image, ClearPixel(attachment.texture->descriptor.pixelFormat, attachment));
    else
        std::fill(image.begin(), image.end(), kMTLStandInPoison);
}

// Sample 0 of a single-sample destination gets the mean of the source's samples.
void Resolve(const MTLTexture& source, uint32_t level, uint32_t slice, MTLTexture& destination)
{
    const MTLPixelFormat format = source.descriptor.pixelFormat;
    const std::vector<uint8_t>& from = source.Storage(level, slice);
    std::vector<uint8_t>& to = destination.Storage(level, slice);
    const uint32_t samples = std::max(1u, source.descriptor.sampleCount);
    // Samples are stored as whole planes one after another: byte i of sample s lies at s * plane +
    // i, and the first plane is sample 0.
    const size_t plane = from.size() / samples;
    if (to.size() < plane)
        return;
    if (IsByteChannels(format))
    {
        for (size_t i = 0; i < plane; ++i)
        {
            uint32_t sum = 0;
            for (uint32_t s = 0; s < samples; ++s)
                sum += from[s * plane + i];
            // Adding half the divisor rounds to nearest: 255, 255, 0 and 0 sum to 510, and (510 +
            // 2) / 4 is 128.
            to[i] = static_cast<uint8_t>((sum + samples / 2) / samples);
        }
    }
    else if (IsFloatChannels(format))
    {
        for (size_t i = 0; i + 4 <= plane; i += 4)
        {
            float sum = 0;
            for (uint32_t s = 0; s < samples; ++s)
            {
                float f;
                std::memcpy(&f, from.data() + s * plane + i, 4);
                sum += f;
            }
            sum /= static_cast<float>(samples);
            std::memcpy(to.data() + i, &sum, 4);
        }
    }
    else
        std::memcpy(to.data(), from.data(), plane);
}

void StoreAttachment(const MTLRenderPassAttachmentDescriptor& attachment)
{
    if (attachment.texture == nullptr)
        return;
    // The resolve must come before the poisoning below, which overwrites the samples it reads.
    if (attachment.storeAction == MTLStoreActionMultisampleResolve && attachment.resolveTexture != nullptr)
        Resolve(*attachment.texture, attachment.level, attachment.slice, *attachment.resolveTexture);
    // Anything but a plain store leaves the attachment poisoned, including the multisampled source
    // of a resolve; the resolve texture keeps its result.
    if (attachment.storeAction != MTLStoreActionStore)
    {
        std::vector<uint8_t>& image = attachment.texture->Storage(attachment.level, attachment.slice);
        std::fill(image.begin(), image.end(), kMTLStandInPoison);
    }
}
} // namespace

// Bytes of one pixel in one sample, or 0 for a format without a case. Callers take 0 to mean no
// pixel data: such a texture gets empty images, and uploads, reads and mipmap generation stop
// early.
uint32_t MTLPixelFormatBytes(MTLPixelFormat format)
{
    switch (static_cast<uint32_t>(format))
    {
    case MTLPixelFormatA8Unorm:
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatStencil8:
        return 1;
    case MTLPixelFormatB5G6R5Unorm:
    case 41:
    case MTLPixelFormatABGR4Unorm:
    case 20:
    case 25:
        return 2;
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
    case MTLPixelFormatDepth32Float:
    case 53:
    case 55:
    case 65:
    case 90:
    case 92:
        return 4;
    case MTLPixelFormatRGBA16Float:
    case 103:
    case 105:
        return 8;
    case MTLPixelFormatRGBA32Float:
    case 123:
        return 16;
    default:
        return 0;
    }
}

// Allocates one zeroed image per slice and level, slice by slice, each with room for all samples.
// A cube with 3 levels has 18 images, and slice 2, level 1 is number 2 * 3 + 1 = 7. Level and
// sample counts of 0 are taken as 1.
MTLTexture::MTLTexture(const MTLTextureDescriptor& descriptor) : descriptor(descriptor)
{
    const uint32_t levels = std::max(1u, descriptor.mipmapLevelCount);
    const uint32_t bytes = MTLPixelFormatBytes(descriptor.pixelFormat);
    const uint32_t samples = std::max(1u, descriptor.sampleCount);
    // Besides counting writes, this vector's size is the number of levels in later range checks
    // and in Storage, so it must not be resized.
    writesPerLevel.assign(levels, 0);
    m_Images.resize(static_cast<size_t>(Slices()) * levels);
    for (uint32_t slice = 0; slice < Slices(); ++slice)
        for (uint32_t level = 0; level < levels; ++level)
            m_Images[slice * levels + level].assign(static_cast<size_t>(Width(level)) * Height(level) * bytes * samples, 0);
}

// Halves the size per level, rounding down and stopping at 1: a width of 5 gives 5, 2, 1, 1.
uint32_t MTLTexture::Width(uint32_t level) const
{
    return std::max(1u, descriptor.width >> level);
}

uint32_t MTLTexture::Height(uint32_t level) const
{
    return std::max(1u, descriptor.height >> level);
}

// Cube faces, 3D layers and array layers share one slice index. A 3D texture keeps its full depth
// at each level, because the depth is not shifted.
uint32_t MTLTexture::Slices() const
{
    if (descriptor.textureType == MTLTextureTypeCube)
        return 6;
    if (descriptor.textureType == MTLTextureType3D)
        return std::max(1u, descriptor.depth);
    return std::max(1u, descriptor.arrayLength);
}

// Callers must check the level first: at() throws only for an index past the whole array, and a
// level too large for its slice can land on an image of the next slice.
std::vector<uint8_t>& MTLTexture::Storage(uint32_t level, uint32_t slice)
{
    return m_Images.at(static_cast<size_t>(slice) * writesPerLevel.size() + level);
}

const std::vector<uint8_t>& MTLTexture::Storage(uint32_t level, uint32_t slice) const
{
    return m_Images.at(static_cast<size_t>(slice) * writesPerLevel.size() + level);
}

// Writes one slice per call, and either the whole region or nothing: a region outside the level is
// counted in rejectedWrites. bytesPerRow is the distance between the caller's rows and may exceed
// the region's own row length. The last parameter is ignored.
void MTLTexture::ReplaceRegion(const MTLRegion& region, uint32_t level, uint32_t slice, const void* bytes,
                               uint32_t bytesPerRow, uint32_t)
{
    // A 3D texture's slices are its depth: the region's z picks one.
    if (descriptor.textureType == MTLTextureType3D)
        slice = region.origin.z;
    if (level >= writesPerLevel.size() || slice >= Slices() || region.origin.x + region.size.width > Width(level) ||
        region.origin.y + region.size.height > Height(level))
    {
        ++rejectedWrites;
        return;
    }
    // Counted before the format and data are looked at, so a call with null bytes still counts as
    // a write.
    ++writesPerLevel[level];
    const uint32_t pixel = MTLPixelFormatBytes(descriptor.pixelFormat);
    if (pixel == 0 || bytes == nullptr)
        return;
    std::vector<uint8_t>& image = Storage(level, slice);
    const size_t row = static_cast<size_t>(region.size.width) * pixel;
    for (uint32_t y = 0; y < region.size.height; ++y)
        std::memcpy(image.data() + ((region.origin.y + y) * static_cast<size_t>(Width(level)) + region.origin.x) * pixel,
                    static_cast<const uint8_t*>(bytes) + static_cast<size_t>(y) * bytesPerRow, row);
}

// Copies a region out row by row, and returns false with bytes untouched if the format's size is
// unknown or the region does not fit. The slice is used as passed even for a 3D texture; unlike
// ReplaceRegion, this does not read the region's z.
bool MTLTexture::GetBytes(void* bytes, uint32_t bytesPerRow, const MTLRegion& region, uint32_t level,
                          uint32_t slice) const
{
    const uint32_t pixel = MTLPixelFormatBytes(descriptor.pixelFormat);
    if (pixel == 0 || level >= writesPerLevel.size() || slice >= Slices() ||
        region.origin.x + region.size.width > Width(level) || region.origin.y + region.size.height > Height(level))
        return false;
    const std::vector<uint8_t>& image = Storage(level, slice);
    for (uint32_t y = 0; y < region.size.height; ++y)
        std::memcpy(static_cast<uint8_t*>(bytes) + static_cast<size_t>(y) * bytesPerRow,
                    image.data() + ((region.origin.y + y) * static_cast<size_t>(Width(level)) + region.origin.x) * pixel,
                    static_cast<size_t>(region.size.width) * pixel);
    return true;
}

MTLBundle::~MTLBundle()
{
    for (MTLClass* c : m_Classes)
        MTLRelease(c);
}

// Makes a class object on first request and returns the same pointer afterwards. The bundle keeps
// the reference and releases it in its destructor.
MTLClass* MTLBundle::ClassNamed(const std::string& name)
{
    static const char* const kNames[] = {
        "MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
        "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor", "MTLRenderPassAttachmentDescriptor",
        "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor",
        "MTLRenderPassStencilAttachmentDescriptor", "MTLSamplerDescriptor", "MTLVertexDescriptor",
        "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor", "MTLTextureDescriptor"};
    // withheld is tested before the cache, so a class can disappear even after it has been handed
    // out.
    if (withheld.count(name) != 0 || std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames))
        return nullptr;
    for (MTLClass* c : m_Classes)
        if (c->name == name)
            return c;
    m_Classes.push_back(new MTLClass(name));
    return m_Classes.back();
}

// A second call is logged by Check and goes no further, so a render pass's store work is recorded
// just once.
void MTLCommandEncoder::EndEncoding()
{
    if (!Check("EndEncoding"))
        return;
    m_Ended = true;
    m_Buffer->EncoderEnded(this);
}

bool MTLCommandEncoder::Check(const char* call)
{
    if (m_Ended)
        m_Buffer->errors.push_back(std::string("used after EndEncoding: ") + call);
    return !m_Ended;
}

void MTLRenderCommandEncoder::SetViewport(const MTLViewport& value)
{
    if (!Check("SetViewport"))
        return;
    viewport = value;
    calls.push_back("viewport " + std::to_string(std::lround(value.originX)) + " " +
                    std::to_string(std::lround(value.originY)) + " " + std::to_string(std::lround(value.width)) + " " +
                    std::to_string(std::lround(value.height)));
}

void MTLRenderCommandEncoder::SetScissorRect(const MTLScissorRect& rect)
{
    if (!Check("SetScissorRect"))
        return;
    scissor = rect;
    calls.push_back("scissor " + std::to_string(rect.x) + " " + std::to_string(rect.y) + " " +
                    std::to_string(rect.width) + " " + std::to_string(rect.height));
}

// This and the other texture and sampler setters leave just a log line: nothing is stored or
// retained, and CheckDraw does not look at these bindings.
void MTLRenderCommandEncoder::SetFragmentTexture(MTLTexture* texture, uint32_t index)
{
    if (Check("SetFragmentTexture"))
        calls.push_back("fragmentTexture " + std::to_string(index) + (texture ? " " + texture->label : " null"));
}

void MTLRenderCommandEncoder::SetFragmentSamplerState(MTLSamplerState* sampler, uint32_t index)
{
    if (Check("SetFragmentSamplerState"))
        calls.push_back("fragmentSampler " + std::to_string(index) + (sampler ? " " + sampler->descriptor.label : " null"));
}

void MTLRenderCommandEncoder::SetVertexTexture(MTLTexture* texture, uint32_t index)
{
    if (Check("SetVertexTexture"))
        calls.push_back("vertexTexture " + std::to_string(index) + (texture ? " " + texture->label : " null"));
}

void MTLRenderCommandEncoder::SetVertexSamplerState(MTLSamplerState* sampler, uint32_t index)
{
    if (Check("SetVertexSamplerState"))
        calls.push_back("vertexSampler " + std::to_string(index) + (sampler ? " " + sampler->descriptor.label : " null"));
}

// Copies the vertex descriptor's tables by value and then clears the pointer, so the state does
// not depend on how long the caller's descriptor lives. The functions stay shared, so they are
// retained here and released in the destructor.
MTLRenderPipelineState::MTLRenderPipelineState(const MTLRenderPipelineDescriptor& d) : descriptor(d)
{
    hasVertexDescriptor = d.vertexDescriptor != nullptr;
    if (hasVertexDescriptor)
    {
        std::copy(std::begin(d.vertexDescriptor->attributes), std::end(d.vertexDescriptor->attributes), vertex.attributes);
        std::copy(std::begin(d.vertexDescriptor->layouts), std::end(d.vertexDescriptor->layouts), vertex.layouts);
    }
    descriptor.vertexDescriptor = nullptr;
    MTLRetain(descriptor.vertexFunction);
    MTLRetain(descriptor.fragmentFunction);
}

MTLRenderPipelineState::~MTLRenderPipelineState()
{
    MTLRelease(descriptor.vertexFunction);
    MTLRelease(descriptor.fragmentFunction);
}

MTLDepthStencilState* MTLDevice::NewDepthStencilState(const MTLDepthStencilDescriptor& descriptor)
{
    return new MTLDepthStencilState(descriptor);
}

MTLRenderPipelineState* MTLDevice::NewRenderPipelineState(const MTLRenderPipelineDescriptor& descriptor,
                                                          std::string* error)
{
    ++pipelineRequests;
    if (descriptor.fragmentFunction != nullptr && descriptor.vertexFunction == nullptr)
    {
        if (error != nullptr)
            *error = "no vertex function";
        return nullptr;
    }
    if (const MTLVertexDescriptor* v = descriptor.vertexDescriptor)
        for (int i = 0; i < MTLVertexDescriptor::kMaxAttributes; ++i)
        {
            const MTLVertexAttributeDescriptor& a = v->attributes[i];
            // Buffer 0 is never a vertex stream here: an attribute naming another one is in use.
            if (a.bufferIndex == 0)
                continue;
            std::string reason;
            // The order matters: the buffer index is checked against the table size before layouts
            // is read with it. A stride of 0 is refused only for per-vertex stepping, so a
            // constant layout may have it.
            if (a.format == MTLVertexFormatInvalid)
                reason = "vertex attribute " + std::to_string(i) + " has format 0";
            else if (a.bufferIndex >= uint32_t(MTLVertexDescriptor::kMaxAttributes))
                reason = "vertex attribute " + std::to_string(i) + " reads no buffer";
            else if (v->layouts[a.bufferIndex].stride == 0 &&
                     v->layouts[a.bufferIndex].stepFunction == MTLVertexStepFunctionPerVertex)
                reason = "buffer " + std::to_string(a.bufferIndex) + " has stride 0";
            if (!reason.empty())
            {
                if (error != nullptr)
                    *error = reason;
                return nullptr;
            }
        }
    return new MTLRenderPipelineState(descriptor);
}

// The command buffer keeps the state alive until it is destroyed, so the caller may release it
// after binding. Null is accepted here, and draws are then refused by CheckDraw.
void MTLRenderCommandEncoder::SetRenderPipelineState(MTLRenderPipelineState* state)
{
    if (!Check("SetRenderPipelineState"))
        return;
    m_Buffer->Retain(state);
    pipeline = state;
    calls.push_back("pipeline " + (state != nullptr ? state->descriptor.label : std::string("null")));
}

// Serves both stages, each with its own tables. The buffer is retained for the command buffer's
// whole life, because CheckHazards reads its bytes later; binding another buffer to the same index
// does not drop the earlier one.
void MTLRenderCommandEncoder::BindBuffer(const char* stage, MTLBuffer** buffers, uint32_t* offsets, MTLBuffer* buffer,
                                         uint32_t offset, uint32_t index)
{
    const std::string name = std::string(stage) + "Buffer";
    std::string call = "Set" + name;
    // Raises the stage's first letter so that the error names the public method: SetvertexBuffer
    // becomes SetVertexBuffer.
    call[3] = char(call[3] - 'a' + 'A');
    if (!Check(call.c_str()))
        return;
    if (index >= uint32_t(MTLVertexDescriptor::kMaxAttributes))
    {
        m_Buffer->errors.push_back(std::string(stage) + " buffer index out of range");
        return;
    }
    m_Buffer->Retain(buffer);
    buffers[index] = buffer;
    offsets[index] = offset;
    calls.push_back(name + " " + std::to_string(index) + " " + std::to_string(offset));
}

void MTLRenderCommandEncoder::SetVertexBuffer(MTLBuffer* buffer, uint32_t offset, uint32_t index)
{
    BindBuffer("vertex", vertexBuffers, vertexOffsets, buffer, offset, index);
}

void MTLRenderCommandEncoder::SetFragmentBuffer(MTLBuffer* buffer, uint32_t offset, uint32_t index)
{
    BindBuffer("fragment", fragmentBuffers, fragmentOffsets, buffer, offset, index);
}

void MTLRenderCommandEncoder::SetDepthStencilState(MTLDepthStencilState* state)
{
    if (!Check("SetDepthStencilState"))
        return;
    m_Buffer->Retain(state);
    depthStencil = state;
    calls.push_back("depthStencil " + (state != nullptr ? state->descriptor.label : std::string("null")));
}

void MTLRenderCommandEncoder::SetStencilReferenceValue(uint32_t value)
{
    if (!Check("SetStencilReferenceValue"))
        return;
    stencilReference = value;
    calls.push_back("stencilReference " + std::to_string(value));
}

void MTLRenderCommandEncoder::SetCullMode(MTLCullMode mode)
{
    if (Check("SetCullMode"))
        calls.push_back("cullMode " + std::to_string(mode));
}

void MTLRenderCommandEncoder::SetFrontFacingWinding(MTLWinding winding)
{
    if (Check("SetFrontFacingWinding"))
        calls.push_back("winding " + std::to_string(winding));
}

void MTLRenderCommandEncoder::SetDepthBias(float bias, float slopeScale, float clamp)
{
    if (!Check("SetDepthBias"))
        return;
    char text[96];
    std::snprintf(text, sizeof(text), "depthBias %g %g %g", bias, slopeScale, clamp);
    calls.push_back(text);
}

void MTLRenderCommandEncoder::SetTriangleFillMode(MTLTriangleFillMode mode)
{
    if (Check("SetTriangleFillMode"))
        calls.push_back("fillMode " + std::to_string(mode));
}

namespace
{
uint32_t VertexFormatBytes(MTLVertexFormat format)
{
    switch (format)
    {
    case MTLVertexFormatUChar2: return 2;
    case MTLVertexFormatUChar3: return 3;
    case MTLVertexFormatUChar4:
    case MTLVertexFormatUChar4Normalized: return 4;
    case MTLVertexFormatHalf2: return 4;
    case MTLVertexFormatHalf3: return 6;
    case MTLVertexFormatHalf4: return 8;
    case MTLVertexFormatFloat: return 4;
    case MTLVertexFormatFloat2: return 8;
    case MTLVertexFormatFloat3: return 12;
    case MTLVertexFormatFloat4: return 16;
    default: return 0;
    }
}

// Why a draw reading vertices [first, first + count) may not run; empty when it may.
std::string CheckDraw(const MTLRenderCommandEncoder& encoder, uint64_t first, uint64_t count)
{
    const MTLRenderPipelineState* pipeline = encoder.pipeline;
    if (pipeline == nullptr)
        return "draw without a pipeline";
    // Unused colour slots must agree too: a slot without a texture counts as
    // MTLPixelFormatInvalid, so the pipeline has to name that format there.
    for (int i = 0; i < MTLRenderPassDescriptor::kMaxColorAttachments; ++i)
    {
        const MTLTexture* texture = encoder.pass.colorAttachments[i].texture;
        const MTLPixelFormat format = texture != nullptr ? texture->descriptor.pixelFormat : MTLPixelFormatInvalid;
        if (format != pipeline->descriptor.colorPixelFormats[i])
            return "pipeline colour format " + std::to_string(i) + " does not match the pass";
        if (texture != nullptr && texture->descriptor.sampleCount != std::max(1u, pipeline->descriptor.sampleCount))
            return "pipeline sample count does not match the pass";
    }
    const MTLTexture* depth = encoder.pass.depthAttachment.texture;
    if ((depth != nullptr ? depth->descriptor.pixelFormat : MTLPixelFormatInvalid) !=
        pipeline->descriptor.depthAttachmentPixelFormat)
        return "pipeline depth format does not match the pass";
    // Without a vertex descriptor there are no attributes to check, and a count of 0 would make
    // first + count - 1 wrap when first is 0.
    if (!pipeline->hasVertexDescriptor || count == 0)
        return "";
    for (int i = 0; i < MTLVertexDescriptor::kMaxAttributes; ++i)
    {
        const MTLVertexAttributeDescriptor& a = pipeline->vertex.attributes[i];
        if (a.bufferIndex == 0)
            continue;
        const MTLBuffer* buffer = encoder.vertexBuffers[a.bufferIndex];
        if (buffer == nullptr)
            return "vertex buffer " + std::to_string(a.bufferIndex) + " not bound";
        const MTLVertexBufferLayoutDescriptor& layout = pipeline->vertex.layouts[a.bufferIndex];
        const uint64_t last = layout.stepFunction == MTLVertexStepFunctionConstant ? 0 : first + count - 1;
        // The end of the last vertex's attribute. With offset 0 bound, 3 vertices from 0, stride
        // 20 and a Float2 at 12, it is 2 * 20 + 12 + 8 = 60: a 60-byte buffer passes and a 59-byte
        // one fails.
        const uint64_t end = encoder.vertexOffsets[a.bufferIndex] + last * layout.stride + a.offset + VertexFormatBytes(a.format);
        if (end > buffer->Length())
            return "vertex buffer " + std::to_string(a.bufferIndex) + " read out of range";
    }
    return "";
}
} // namespace

// Copies the bytes a draw would read, so that CheckHazards can tell later whether they changed. It
// needs a successful CheckDraw first, since it uses the pipeline without a test, and runs before
// draws goes up, so the first draw is named draw 0.
void MTLRenderCommandEncoder::RecordReads(uint64_t firstVertex, uint64_t vertexCount, MTLBuffer* indexBuffer,
                                          uint32_t indexOffset, uint32_t indexBytes)
{
    const int draw = draws;
    // Drops ranges that are empty or start past the buffer, and cuts the others at its end, so a
    // function may declare a longer read than the buffer holds.
    auto keep = [&](MTLBuffer* buffer, uint64_t offset, uint64_t length, const std::string& what) {
        if (buffer == nullptr || length == 0 || offset >= buffer->Length())
            return;
        length = std::min<uint64_t>(length, buffer->Length() - offset);
        MTLCommandBuffer::DrawRead read{buffer, uint32_t(offset), what + " of draw " + std::to_string(draw), {}};
        read.bytes.assign(buffer->bytes.begin() + ptrdiff_t(offset), buffer->bytes.begin() + ptrdiff_t(offset + length));
        m_Buffer->AddDrawRead(std::move(read));
    };
    if (indexBuffer != nullptr)
        keep(indexBuffer, indexOffset, indexBytes, "index buffer");
    if (pipeline->hasVertexDescriptor && vertexCount != 0)
    {
        // Attributes sharing a buffer become one range up to their farthest byte. With stride 16,
        // firstVertex 4, 3 vertices and a Float4 at offset 0, it ends at 6 * 16 + 16 = 112 and
        // starts at 4 * 16 = 64, so 48 bytes are kept.
        uint64_t ends[MTLVertexDescriptor::kMaxAttributes] = {};
        for (const MTLVertexAttributeDescriptor& a : pipeline->vertex.attributes)
        {
            if (a.bufferIndex == 0 || a.bufferIndex >= uint32_t(MTLVertexDescriptor::kMaxAttributes))
                continue;
            const MTLVertexBufferLayoutDescriptor& layout = pipeline->vertex.layouts[a.bufferIndex];
            const uint64_t last = layout.stepFunction == MTLVertexStepFunctionConstant ? 0 : firstVertex + vertexCount - 1;
            ends[a.bufferIndex] = std::max(ends[a.bufferIndex], last * layout.stride + a.offset + VertexFormatBytes(a.format));
        }
        for (uint32_t i = 1; i < uint32_t(MTLVertexDescriptor::kMaxAttributes); ++i)
            if (ends[i] != 0)
            {
                const MTLVertexBufferLayoutDescriptor& layout = pipeline->vertex.layouts[i];
                const uint64_t first = layout.stepFunction == MTLVertexStepFunctionConstant ? 0 : firstVertex * layout.stride;
                keep(vertexBuffers[i], vertexOffsets[i] + first, ends[i] - first, "vertex buffer " + std::to_string(i));
            }
    }
    if (const MTLFunction* function = pipeline->descriptor.vertexFunction)
        for (const MTLFunction::BufferRead& r : function->bufferReads)
            if (r.index < uint32_t(MTLVertexDescriptor::kMaxAttributes))
                keep(vertexBuffers[r.index], vertexOffsets[r.index], r.bytes, "vertex function buffer " + std::to_string(r.index));
    if (const MTLFunction* function = pipeline->descriptor.fragmentFunction)
        for (const MTLFunction::BufferRead& r : function->bufferReads)
            if (r.index < uint32_t(MTLVertexDescriptor::kMaxAttributes))
                keep(fragmentBuffers[r.index], fragmentOffsets[r.index], r.bytes,
                     "fragment function buffer " + std::to_string(r.index));
}

// A refused draw leaves an error, but no log line, no snapshot and no increase of draws.
void MTLRenderCommandEncoder::DrawPrimitives(MTLPrimitiveType type, uint32_t vertexStart, uint32_t vertexCount)
{
    if (!Check("DrawPrimitives"))
        return;
    const std::string error = CheckDraw(*this, vertexStart, vertexCount);
    if (!error.empty())
    {
        m_Buffer->errors.push_back(error);
        return;
    }
    RecordReads(vertexStart, vertexCount, nullptr, 0, 0);
    ++draws;
    calls.push_back("draw " + std::to_string(type) + " " + std::to_string(vertexStart) + " " + std::to_string(vertexCount));
}

// Scans for the highest index and then checks the draw as if it read all vertices from 0 up to it:
// indices 0, 2 and 5 need 6 vertices. With no indices the vertex buffers are not range-checked,
// yet the draw still counts.
void MTLRenderCommandEncoder::DrawIndexedPrimitives(MTLPrimitiveType type, uint32_t indexCount, MTLIndexType indexType,
                                                    MTLBuffer* indexBuffer, uint32_t indexBufferOffset)
{
    if (!Check("DrawIndexedPrimitives"))
        return;
    const uint32_t indexBytes = indexType == MTLIndexTypeUInt32 ? 4 : 2;
    std::string error;
    if (indexBuffer == nullptr || uint64_t(indexBufferOffset) + uint64_t(indexCount) * indexBytes > indexBuffer->Length())
        error = "index buffer read out of range";
    uint64_t highest = 0;
    if (error.empty())
        for (uint32_t i = 0; i < indexCount; ++i)
        {
            // Zeroed each time because a 16-bit index fills just two of the four bytes, the low
            // ones on a little-endian machine.
            uint32_t index = 0;
            std::memcpy(&index, indexBuffer->bytes.data() + indexBufferOffset + i * indexBytes, indexBytes);
            highest = std::max<uint64_t>(highest, index);
        }
    if (error.empty())
        error = CheckDraw(*this, 0, indexCount == 0 ? 0 : highest + 1);
    if (!error.empty())
    {
        m_Buffer->errors.push_back(error);
        return;
    }
    m_Buffer->Retain(indexBuffer);
    RecordReads(0, indexCount == 0 ? 0 : highest + 1, indexBuffer, indexBufferOffset, indexCount * indexBytes);
    ++draws;
    calls.push_back("drawIndexed " + std::to_string(type) + " " + std::to_string(indexCount));
}

// Records a 2 by 2 box filter that runs at Commit, so it sees uploads made until then. The texture
// is retained because the closure holds a plain pointer. Levels are built in rising order, each
// from the one before.
void MTLBlitCommandEncoder::GenerateMipmaps(MTLTexture* texture)
{
    if (!Check("GenerateMipmaps") || texture == nullptr)
        return;
    calls.push_back("generateMipmaps");
    m_Buffer->Retain(texture);
    m_Buffer->Record([texture] {
        const MTLPixelFormat format = texture->descriptor.pixelFormat;
        const uint32_t pixel = MTLPixelFormatBytes(format);
        const uint32_t levels = static_cast<uint32_t>(texture->writesPerLevel.size());
        if (pixel == 0)
            return;
        for (uint32_t slice = 0; slice < texture->Slices(); ++slice)
            for (uint32_t level = 1; level < levels; ++level)
            {
                const std::vector<uint8_t>& from = texture->Storage(level - 1, slice);
                std::vector<uint8_t>& to = texture->Storage(level, slice);
                const uint32_t fw = texture->Width(level - 1), fh = texture->Height(level - 1);
                for (uint32_t y = 0; y < texture->Height(level); ++y)
                    for (uint32_t x = 0; x < texture->Width(level); ++x)
                    {
                        // Clamping repeats the last texel where the larger level is 1 wide: with
                        // fw 1 both x0 and x1 are 0. With fw 5 the smaller level has 2 columns,
                        // made from columns 0 to 3.
                        const uint32_t x0 = std::min(2 * x, fw - 1), x1 = std::min(2 * x + 1, fw - 1);
                        const uint32_t y0 = std::min(2 * y, fh - 1), y1 = std::min(2 * y + 1, fh - 1);
                        const uint8_t* p[4] = {&from[(y0 * fw + x0) * pixel], &from[(y0 * fw + x1) * pixel],
                                               &from[(y1 * fw + x0) * pixel], &from[(y1 * fw + x1) * pixel]};
                        uint8_t* out = &to[(y * texture->Width(level) + x) * pixel];
                        // Bytes are rounded to nearest by the + 2: 10, 11, 11 and 11 give 45 / 4 =
                        // 11. Other formats take the top-left texel, since averaging packed bytes
                        // would mix channels.
                        if (IsFloatChannels(format))
                            for (uint32_t c = 0; c < pixel; c += 4)
                            {
                                float sum = 0;
                                for (const uint8_t* q : p)
                                {
                                    float f;
                                    std::memcpy(&f, q + c, 4);
                                    sum += f;
                                }
                                sum *= 0.25f;
                                std::memcpy(out + c, &sum, 4);
                            }
                        else if (IsByteChannels(format))
                            for (uint32_t c = 0; c < pixel; ++c)
                                out[c] = static_cast<uint8_t>((p[0][c] + p[1][c] + p[2][c] + p[3][c] + 2) / 4);
                        else
                            std::memcpy(out, p[0], pixel);
                    }
            }
    });
}

// Compares the formats now but copies at Commit, with the arguments captured by value. The pixels
// pass through a temporary array, so both textures may be the same one.
void MTLBlitCommandEncoder::CopyFromTexture(MTLTexture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                                            MTLOrigin sourceOrigin, MTLSize sourceSize, MTLTexture* destination,
                                            uint32_t destinationSlice, uint32_t destinationLevel,
                                            MTLOrigin destinationOrigin)
{
    if (!Check("CopyFromTexture") || source == nullptr || destination == nullptr)
        return;
    if (source->descriptor.pixelFormat != destination->descriptor.pixelFormat)
    {
        m_Buffer->errors.push_back("copy between pixel formats");
        return;
    }
    calls.push_back("copy");
    m_Buffer->Retain(source);
    m_Buffer->Retain(destination);
    m_Buffer->Record([=] {
        const uint32_t pixel = MTLPixelFormatBytes(source->descriptor.pixelFormat);
        std::vector<uint8_t> rows(static_cast<size_t>(sourceSize.width) * sourceSize.height * pixel);
        const MTLRegion from{sourceOrigin, sourceSize};
        // A source region out of range copies nothing; one that does not fit the destination is
        // counted in its rejectedWrites.
        if (source->GetBytes(rows.data(), sourceSize.width * pixel, from, sourceLevel, sourceSlice))
            destination->ReplaceRegion(MTLRegion{destinationOrigin, sourceSize}, destinationLevel, destinationSlice,
                                       rows.data(), sourceSize.width * pixel, 0);
    });
}

// Null is stored as well and ignored on release. An object retained twice is listed twice, which
// keeps the counts balanced.
void MTLCommandBuffer::Retain(MTLObject* object)
{
    MTLRetain(object);
    m_Retained.push_back(object);
}

// One encoder may be open at a time and none can start after Commit; otherwise an error is logged
// and null returned. The command buffer owns the encoder and releases it on destruction, so the
// recorded closures may hold a plain pointer to it.
MTLRenderCommandEncoder* MTLCommandBuffer::RenderCommandEncoder(const MTLRenderPassDescriptor& pass)
{
    if (m_Open != nullptr || m_Committed)
    {
        errors.push_back(m_Committed ? "encoder after Commit" : "encoder open");
        return nullptr;
    }
    auto* encoder = new MTLRenderCommandEncoder(this, pass);
    m_Encoders.push_back(encoder);
    m_Open = encoder;
    // A further attachment slot would have to be listed here too, or its textures would be neither
    // range-checked nor retained.
    for (MTLRenderPassAttachmentDescriptor* a :
         {&encoder->pass.colorAttachments[0], &encoder->pass.colorAttachments[1], &encoder->pass.colorAttachments[2],
          &encoder->pass.colorAttachments[3], &encoder->pass.depthAttachment, &encoder->pass.stencilAttachment})
    {
        for (MTLTexture* texture : {a->texture, a->resolveTexture})
            if (texture != nullptr && (a->level >= texture->writesPerLevel.size() || a->slice >= texture->Slices()))
            {
                // Metal rejects such a pass; the stand-in drops the attachment and says why.
                errors.push_back("attachment level or slice out of range");
                a->texture = a->resolveTexture = nullptr;
            }
        Retain(a->texture);
        Retain(a->resolveTexture);
    }
    Record([encoder] {
        for (const auto& a : encoder->pass.colorAttachments)
            LoadAttachment(a);
        LoadAttachment(encoder->pass.depthAttachment);
        LoadAttachment(encoder->pass.stencilAttachment);
    });
    return encoder;
}

MTLBlitCommandEncoder* MTLCommandBuffer::BlitCommandEncoder()
{
    if (m_Open != nullptr || m_Committed)
    {
        errors.push_back(m_Committed ? "encoder after Commit" : "encoder open");
        return nullptr;
    }
    auto* encoder = new MTLBlitCommandEncoder(this);
    m_Encoders.push_back(encoder);
    m_Open = encoder;
    return encoder;
}

// Lets the next encoder open. A render pass records its stores here, behind its loads, so passes
// and blits run in the order they were encoded; a blit encoder has recorded its own work already.
void MTLCommandBuffer::EncoderEnded(MTLCommandEncoder* encoder)
{
    if (m_Open == encoder)
        m_Open = nullptr;
    if (auto* render = dynamic_cast<MTLRenderCommandEncoder*>(encoder))
        Record([render] {
            for (const auto& a : render->pass.colorAttachments)
                StoreAttachment(a);
            StoreAttachment(render->pass.depthAttachment);
            StoreAttachment(render->pass.stencilAttachment);
        });
}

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

MTLDevice* MTLCreateSystemDefaultDevice()
{
    return new MTLDevice;
}

int MTLStandInLiveObjects()
{
    return gLiveObjects.load();
}

// The completion thread uses this object and its handlers, so it is joined before anything is
// released. A committed buffer still held is completed here and its handlers run; one never
// committed has no thread. A handler must not drop the last reference, because its thread would
// then join itself.
MTLCommandBuffer::~MTLCommandBuffer()
{
    WaitUntilCompleted();
    for (CAMetalDrawable* drawable : m_Presented)
        MTLRelease(drawable);
    for (MTLCommandEncoder* encoder : m_Encoders)
        MTLRelease(encoder);
    for (MTLObject* object : m_Retained)
        MTLRelease(object);
}

// Must be called before completion starts, because the completion thread walks the list without a
// lock. Handlers run in the order added.
void MTLCommandBuffer::AddCompletedHandler(std::function<void(MTLCommandBuffer*)> handler)
{
    m_Handlers.push_back(std::move(handler));
}

void MTLCommandBuffer::PresentDrawable(CAMetalDrawable* drawable)
{
    MTLRetain(drawable);
    m_Presented.push_back(drawable);
}

// Runs the recorded work before returning; a second call does nothing. An encoder left open is
// reported but does not stop the commit.
void MTLCommandBuffer::Commit()
{
    if (m_Committed)
        return;
    if (m_Open != nullptr)
        errors.push_back("Commit with an encoder open");
    m_Committed = true;
    for (const auto& work : m_Work)
        work();
    m_Work.clear();
    // Finds bytes changed since encoding. While completion is held, Complete looks again for
    // changes made after Commit.
    CheckHazards();
    if (!gHeld.load())
        Complete();
}

void MTLCommandBuffer::Complete()
{
    if (!m_Committed || m_Started)
        return;
    m_Started = true;
    // The GPU may read the draws' bytes until it completes.
    CheckHazards();
    m_Reads.clear();
    unsigned long long ticket;
    {
        std::lock_guard<std::mutex> lock(gCompletionLock);
        // The ticket is drawn on the calling thread, so the order is that of the Complete calls,
        // whichever new thread gets to run first.
        ticket = gCompletionsStarted++;
    }
    m_Completion = std::thread([this, ticket] {
        std::unique_lock<std::mutex> lock(gCompletionLock);
        gCompletionTurn.wait(lock, [ticket] { return gCompletionsDone == ticket; });
        // Handlers run without the lock, so one may commit another buffer, whose Complete takes
        // it. It must not wait for that buffer, whose turn comes only after these handlers return.
        lock.unlock();
        for (const auto& handler : m_Handlers)
            handler(this);
        lock.lock();
        ++gCompletionsDone;
        gCompletionTurn.notify_all();
    });
}

// Compares each snapshot with the buffer's present bytes. Refilling a vertex buffer for a second
// draw before completion makes the first draw's snapshot differ, which adds a hazard and an error.
// Rewriting equal bytes goes unnoticed.
void MTLCommandBuffer::CheckHazards()
{
    for (DrawRead& read : m_Reads)
    {
        if (read.bytes.empty() ||
            std::memcmp(read.buffer->bytes.data() + read.offset, read.bytes.data(), read.bytes.size()) == 0)
            continue;
        ++hazards;
        errors.push_back("hazard: " + read.what + " changed after encoding");
        read.bytes.clear(); // reported once
    }
}

// Completes a held buffer itself, so it does not wait for the hold to end. Before Commit it
// returns at once.
void MTLCommandBuffer::WaitUntilCompleted()
{
    Complete();
    if (m_Completion.joinable())
        m_Completion.join();
}

// Lifting the hold affects later commits; buffers already held still need their own Complete.
void MTLCommandBuffer::SetHeld(bool held)
{
    gHeld.store(held);
}

// A size of 0 or an invalid format gives null, and such a request is not logged.
MTLTexture* MTLDevice::NewTexture(const MTLTextureDescriptor& descriptor)
{
    if (descriptor.width == 0 || descriptor.height == 0 || descriptor.pixelFormat == MTLPixelFormatInvalid)
        return nullptr;
    textureLog.push_back(std::to_string(descriptor.textureType) + " " + std::to_string(descriptor.width) + "x" +
                         std::to_string(descriptor.height) + " " + std::to_string(descriptor.pixelFormat) + " " +
                         std::to_string(descriptor.sampleCount));
    return new MTLTexture(descriptor);
}

MTLBuffer* MTLDevice::NewBuffer(const void* bytes, size_t length)
{
    auto* buffer = new MTLBuffer(length);
    if (bytes != nullptr && length != 0)
        std::memcpy(buffer->Contents(), bytes, length);
    return buffer;
}

MTLSamplerState* MTLDevice::NewSamplerState(const MTLSamplerDescriptor& descriptor)
{
    return new MTLSamplerState(descriptor);
}

// Each call makes a new texture of the layer's current size and format, so a resize shows in the
// next drawable. It does not go through NewTexture and so is missing from textureLog.
CAMetalDrawable* CAMetalLayer::NextDrawable()
{
    MTLTextureDescriptor descriptor;
    descriptor.width = drawableWidth;
    descriptor.height = drawableHeight;
    descriptor.pixelFormat = pixelFormat;
    ++drawablesHandedOut;
    return new CAMetalDrawable(new MTLTexture(descriptor));
}
