#pragma once
// The Metal device, command queues, command buffers, textures and the layer's drawables.
//
// Implements: the system's default device (MTLCreateSystemDefaultDevice); a device that makes
// textures (host memory, every level, slice and sample), buffers, samplers and command queues; a
// bundle answering class objects by name; command buffers whose render and blit encoders are
// recorded and executed in software at commit (clear and don't-care load actions, don't-care
// stores, multisample resolve as the mean of samples, 2 x 2 box mips, texture copies), then run
// their completion handlers on a thread of their own; a layer with its
// settings handing out drawables whose textures have the layer's size and format. Objects are
// reference counted and the live ones are counted for tests.
// Draws are checked for hazards: the bytes each draw reads from its vertex streams, index buffer and
// the buffers its functions declare are kept at encoding and compared when the command buffer runs
// and when it completes.
// Does not implement: shaders, rasterising draws (encoders record them), real presentation.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <set>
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
    MTLTextureTypeCube = 5,
    MTLTextureType3D = 7,
};

enum MTLPixelFormat : uint32_t
{
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatA8Unorm = 1,
    MTLPixelFormatR8Unorm = 10,
    MTLPixelFormatB5G6R5Unorm = 40,
    MTLPixelFormatABGR4Unorm = 42,
    MTLPixelFormatRGBA8Unorm = 70,
    MTLPixelFormatRGBA8Unorm_sRGB = 71,
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatBGRA8Unorm_sRGB = 81,
    MTLPixelFormatRGBA16Float = 115,
    MTLPixelFormatRGBA32Float = 125,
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

// Bytes of one pixel; 0 for block-compressed formats, whose bytes the stand-in does not keep.
uint32_t MTLPixelFormatBytes(MTLPixelFormat format);

struct MTLOrigin
{
    uint32_t x = 0, y = 0, z = 0;
};
struct MTLSize
{
    uint32_t width = 0, height = 0, depth = 1;
};
struct MTLRegion
{
    MTLOrigin origin;
    MTLSize size;
};
inline MTLRegion MTLRegionMake2D(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    return MTLRegion{{x, y, 0}, {width, height, 1}};
}

class MTLTexture : public MTLObject
{
public:
    explicit MTLTexture(const MTLTextureDescriptor& descriptor);
    uint32_t Width(uint32_t level = 0) const;
    uint32_t Height(uint32_t level = 0) const;
    // Cube faces, array slices or 3D depth.
    uint32_t Slices() const;
    // Rows of the region from bytes; ignored (and counted in rejectedWrites) when out of bounds.
    void ReplaceRegion(const MTLRegion& region, uint32_t level, uint32_t slice, const void* bytes,
                       uint32_t bytesPerRow, uint32_t bytesPerImage);
    void ReplaceRegion(const MTLRegion& region, uint32_t level, const void* bytes, uint32_t bytesPerRow)
    {
        ReplaceRegion(region, level, 0, bytes, bytesPerRow, 0);
    }
    // Sample 0 of the region; false when out of bounds.
    bool GetBytes(void* bytes, uint32_t bytesPerRow, const MTLRegion& region, uint32_t level, uint32_t slice = 0) const;
    // The bytes of one level of one slice: samples one after another, rows bottom-up as written.
    std::vector<uint8_t>& Storage(uint32_t level, uint32_t slice = 0);
    const std::vector<uint8_t>& Storage(uint32_t level, uint32_t slice = 0) const;

    MTLTextureDescriptor descriptor;
    std::string label;
    // Writes per level (compressed formats keep no bytes, so tests count their uploads).
    std::vector<int> writesPerLevel;
    int rejectedWrites = 0;

private:
    std::vector<std::vector<uint8_t>> m_Images;
};

class MTLBuffer : public MTLObject
{
public:
    explicit MTLBuffer(size_t length) : bytes(length) {}
    void* Contents() { return bytes.data(); }
    size_t Length() const { return bytes.size(); }
    std::vector<uint8_t> bytes;
    std::string label;
};

enum MTLSamplerMinMagFilter : uint32_t { MTLSamplerMinMagFilterNearest = 0, MTLSamplerMinMagFilterLinear = 1 };
enum MTLSamplerMipFilter : uint32_t
{
    MTLSamplerMipFilterNotMipmapped = 0,
    MTLSamplerMipFilterNearest = 1,
    MTLSamplerMipFilterLinear = 2,
};
enum MTLSamplerAddressMode : uint32_t { MTLSamplerAddressModeClampToEdge = 0, MTLSamplerAddressModeRepeat = 2 };

struct MTLSamplerDescriptor
{
    MTLSamplerMinMagFilter minFilter = MTLSamplerMinMagFilterNearest, magFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMipFilter mipFilter = MTLSamplerMipFilterNotMipmapped;
    uint32_t maxAnisotropy = 1;
    MTLSamplerAddressMode sAddressMode = MTLSamplerAddressModeClampToEdge, tAddressMode = MTLSamplerAddressModeClampToEdge,
                          rAddressMode = MTLSamplerAddressModeClampToEdge;
    std::string label;
};

class MTLSamplerState : public MTLObject
{
public:
    explicit MTLSamplerState(const MTLSamplerDescriptor& descriptor) : descriptor(descriptor) {}
    MTLSamplerDescriptor descriptor;
};

enum MTLVertexFormat : uint32_t
{
    MTLVertexFormatInvalid = 0,
    MTLVertexFormatUChar2 = 1,
    MTLVertexFormatUChar3 = 2,
    MTLVertexFormatUChar4 = 3,
    MTLVertexFormatUChar4Normalized = 9,
    MTLVertexFormatHalf2 = 25,
    MTLVertexFormatHalf3 = 26,
    MTLVertexFormatHalf4 = 27,
    MTLVertexFormatFloat = 28,
    MTLVertexFormatFloat2 = 29,
    MTLVertexFormatFloat3 = 30,
    MTLVertexFormatFloat4 = 31,
};
enum MTLVertexStepFunction : uint32_t { MTLVertexStepFunctionConstant = 0, MTLVertexStepFunctionPerVertex = 1 };

struct MTLVertexAttributeDescriptor
{
    MTLVertexFormat format = MTLVertexFormatInvalid;
    uint32_t offset = 0, bufferIndex = 0;
};
struct MTLVertexBufferLayoutDescriptor
{
    uint32_t stride = 0;
    MTLVertexStepFunction stepFunction = MTLVertexStepFunctionPerVertex;
    uint32_t stepRate = 1;
};

class MTLVertexDescriptor : public MTLObject
{
public:
    static constexpr int kMaxAttributes = 31;
    MTLVertexAttributeDescriptor attributes[kMaxAttributes];
    MTLVertexBufferLayoutDescriptor layouts[kMaxAttributes];
};

// A function of a library. The stand-in runs none; what it reads of its argument buffers (index,
// bytes from the bound offset) is what the hazard check compares.
class MTLFunction : public MTLObject
{
public:
    struct BufferRead
    {
        uint32_t index;
        uint32_t bytes;
    };
    explicit MTLFunction(std::string name) : name(std::move(name)) {}
    std::string name;
    std::vector<BufferRead> bufferReads;
};

enum MTLBlendFactor : uint32_t
{
    MTLBlendFactorZero = 0,
    MTLBlendFactorOne = 1,
};
enum MTLBlendOperation : uint32_t { MTLBlendOperationAdd = 0 };

struct MTLRenderPipelineColorAttachmentDescriptor
{
    bool blendingEnabled = false;
    uint32_t sourceRGBBlendFactor = MTLBlendFactorOne, destinationRGBBlendFactor = MTLBlendFactorZero;
    uint32_t sourceAlphaBlendFactor = MTLBlendFactorOne, destinationAlphaBlendFactor = MTLBlendFactorZero;
    uint32_t rgbBlendOperation = MTLBlendOperationAdd, alphaBlendOperation = MTLBlendOperationAdd;
    uint32_t writeMask = 15;
};

struct MTLRenderPipelineDescriptor
{
    MTLVertexDescriptor* vertexDescriptor = nullptr; // copied into the state
    MTLFunction* vertexFunction = nullptr;           // retained by the state
    MTLFunction* fragmentFunction = nullptr;
    MTLPixelFormat colorPixelFormats[4] = {};
    MTLRenderPipelineColorAttachmentDescriptor colorAttachments[4];
    MTLPixelFormat depthAttachmentPixelFormat = MTLPixelFormatInvalid;
    MTLPixelFormat stencilAttachmentPixelFormat = MTLPixelFormatInvalid;
    uint32_t sampleCount = 1;
    std::string label;
};

class MTLRenderPipelineState : public MTLObject
{
public:
    explicit MTLRenderPipelineState(const MTLRenderPipelineDescriptor& descriptor);
    ~MTLRenderPipelineState() override;
    MTLRenderPipelineDescriptor descriptor;
    bool hasVertexDescriptor = false;
    MTLVertexDescriptor vertex;
};

enum MTLPrimitiveType : uint32_t
{
    MTLPrimitiveTypePoint = 0,
    MTLPrimitiveTypeLine = 1,
    MTLPrimitiveTypeLineStrip = 2,
    MTLPrimitiveTypeTriangle = 3,
    MTLPrimitiveTypeTriangleStrip = 4,
};
enum MTLIndexType : uint32_t { MTLIndexTypeUInt16 = 0, MTLIndexTypeUInt32 = 1 };

enum MTLCompareFunction : uint32_t { MTLCompareFunctionNever = 0, MTLCompareFunctionAlways = 7 };
enum MTLStencilOperation : uint32_t { MTLStencilOperationKeep = 0 };

struct MTLStencilDescriptor
{
    uint32_t stencilCompareFunction = MTLCompareFunctionAlways;
    uint32_t stencilFailureOperation = MTLStencilOperationKeep, depthFailureOperation = MTLStencilOperationKeep,
             depthStencilPassOperation = MTLStencilOperationKeep;
    uint32_t readMask = 0xFF, writeMask = 0xFF;
};

struct MTLDepthStencilDescriptor
{
    uint32_t depthCompareFunction = MTLCompareFunctionAlways;
    bool depthWriteEnabled = false;
    // Faces without a descriptor do no stencil test.
    bool hasFrontFaceStencil = false, hasBackFaceStencil = false;
    MTLStencilDescriptor frontFaceStencil, backFaceStencil;
    std::string label;
};

class MTLDepthStencilState : public MTLObject
{
public:
    explicit MTLDepthStencilState(const MTLDepthStencilDescriptor& descriptor) : descriptor(descriptor) {}
    MTLDepthStencilDescriptor descriptor;
};

enum MTLCullMode : uint32_t { MTLCullModeNone = 0, MTLCullModeFront = 1, MTLCullModeBack = 2 };
enum MTLWinding : uint32_t { MTLWindingClockwise = 0, MTLWindingCounterClockwise = 1 };
enum MTLTriangleFillMode : uint32_t { MTLTriangleFillModeFill = 0, MTLTriangleFillModeLines = 1 };

// A class object the bundle hands out by name.
class MTLClass : public MTLObject
{
public:
    explicit MTLClass(std::string name) : name(std::move(name)) {}
    std::string name;
};

class MTLBundle : public MTLObject
{
public:
    ~MTLBundle() override;
    // The class of that name (not retained; lives with the bundle), null for unknown or withheld names.
    MTLClass* ClassNamed(const std::string& name);
    std::set<std::string> withheld;

private:
    std::vector<MTLClass*> m_Classes;
};

class CAMetalDrawable : public MTLObject
{
public:
    explicit CAMetalDrawable(MTLTexture* texture) : texture(texture) {}
    ~CAMetalDrawable() override { MTLRelease(texture); }
    MTLTexture* texture;
};

enum MTLLoadAction : uint32_t { MTLLoadActionDontCare = 0, MTLLoadActionLoad = 1, MTLLoadActionClear = 2 };
enum MTLStoreAction : uint32_t
{
    MTLStoreActionDontCare = 0,
    MTLStoreActionStore = 1,
    MTLStoreActionMultisampleResolve = 2,
};

struct MTLRenderPassAttachmentDescriptor
{
    MTLTexture* texture = nullptr; // not retained by the descriptor; the pass retains it
    MTLTexture* resolveTexture = nullptr;
    uint32_t level = 0, slice = 0;
    MTLLoadAction loadAction = MTLLoadActionDontCare;
    MTLStoreAction storeAction = MTLStoreActionDontCare;
    double clearColor[4] = {0, 0, 0, 1};
    double clearDepth = 1.0;
    uint32_t clearStencil = 0;
};

struct MTLRenderPassDescriptor
{
    static constexpr int kMaxColorAttachments = 4;
    MTLRenderPassAttachmentDescriptor colorAttachments[kMaxColorAttachments];
    MTLRenderPassAttachmentDescriptor depthAttachment;
    MTLRenderPassAttachmentDescriptor stencilAttachment;
};

// The byte poison don't-care loads and stores leave.
constexpr uint8_t kMTLStandInPoison = 0xCD;

class MTLCommandBuffer;

class MTLCommandEncoder : public MTLObject
{
public:
    void EndEncoding();
    bool IsEnded() const { return m_Ended; }

protected:
    explicit MTLCommandEncoder(MTLCommandBuffer* buffer) : m_Buffer(buffer) {}
    // False (and an error on the buffer) once ended.
    bool Check(const char* call);
    MTLCommandBuffer* m_Buffer;
    bool m_Ended = false;
};

struct MTLViewport
{
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
};
struct MTLScissorRect
{
    uint32_t x = 0, y = 0, width = 0, height = 0;
};

class MTLRenderPipelineState;
class MTLRenderCommandEncoder : public MTLCommandEncoder
{
public:
    explicit MTLRenderCommandEncoder(MTLCommandBuffer* buffer, const MTLRenderPassDescriptor& pass)
        : MTLCommandEncoder(buffer), pass(pass)
    {
    }
    void SetViewport(const MTLViewport& viewport);
    void SetScissorRect(const MTLScissorRect& rect);
    void SetFragmentTexture(MTLTexture* texture, uint32_t index);
    void SetFragmentSamplerState(MTLSamplerState* sampler, uint32_t index);
    void SetVertexTexture(MTLTexture* texture, uint32_t index);
    void SetVertexSamplerState(MTLSamplerState* sampler, uint32_t index);
    void SetRenderPipelineState(MTLRenderPipelineState* state);
    void SetVertexBuffer(MTLBuffer* buffer, uint32_t offset, uint32_t index);
    void SetFragmentBuffer(MTLBuffer* buffer, uint32_t offset, uint32_t index);
    void SetDepthStencilState(MTLDepthStencilState* state);
    void SetStencilReferenceValue(uint32_t value);
    void SetCullMode(MTLCullMode mode);
    void SetFrontFacingWinding(MTLWinding winding);
    void SetDepthBias(float bias, float slopeScale, float clamp);
    void SetTriangleFillMode(MTLTriangleFillMode mode);
    // Draws are validated and recorded, never rasterised: a rejected one adds an error instead.
    void DrawPrimitives(MTLPrimitiveType type, uint32_t vertexStart, uint32_t vertexCount);
    void DrawIndexedPrimitives(MTLPrimitiveType type, uint32_t indexCount, MTLIndexType indexType, MTLBuffer* indexBuffer,
                               uint32_t indexBufferOffset);

    MTLRenderPassDescriptor pass;
    MTLRenderPipelineState* pipeline = nullptr;
    MTLDepthStencilState* depthStencil = nullptr;
    uint32_t stencilReference = 0;
    MTLBuffer* vertexBuffers[MTLVertexDescriptor::kMaxAttributes] = {};
    uint32_t vertexOffsets[MTLVertexDescriptor::kMaxAttributes] = {};
    MTLBuffer* fragmentBuffers[MTLVertexDescriptor::kMaxAttributes] = {};
    uint32_t fragmentOffsets[MTLVertexDescriptor::kMaxAttributes] = {};
    int draws = 0;
    MTLViewport viewport;
    MTLScissorRect scissor;
    // Every call in order ("viewport 0 0 64 32", "fragmentTexture 0", ...).
    std::vector<std::string> calls;

private:
    // Keeps the bytes the draw reads for the hazard check.
    void RecordReads(uint64_t firstVertex, uint64_t vertexCount, MTLBuffer* indexBuffer, uint32_t indexOffset,
                     uint32_t indexBytes);
    void BindBuffer(const char* stage, MTLBuffer** buffers, uint32_t* offsets, MTLBuffer* buffer, uint32_t offset,
                    uint32_t index);
};

class MTLBlitCommandEncoder : public MTLCommandEncoder
{
public:
    explicit MTLBlitCommandEncoder(MTLCommandBuffer* buffer) : MTLCommandEncoder(buffer) {}
    void GenerateMipmaps(MTLTexture* texture);
    void CopyFromTexture(MTLTexture* source, uint32_t sourceSlice, uint32_t sourceLevel, MTLOrigin sourceOrigin,
                         MTLSize sourceSize, MTLTexture* destination, uint32_t destinationSlice,
                         uint32_t destinationLevel, MTLOrigin destinationOrigin);
    std::vector<std::string> calls;
};

class MTLCommandBuffer : public MTLObject
{
public:
    ~MTLCommandBuffer() override;
    // A new encoder (not retained for the caller; it lives with the buffer); null with another open.
    MTLRenderCommandEncoder* RenderCommandEncoder(const MTLRenderPassDescriptor& pass);
    MTLBlitCommandEncoder* BlitCommandEncoder();
    // Render passes and blits in order, for tests.
    const std::vector<MTLCommandEncoder*>& Encoders() const { return m_Encoders; }
    // Misuse found while recording ("encoder open", "used after EndEncoding: ...").
    std::vector<std::string> errors;
    // Work to run at commit, in order (textures retained by the closures' owners).
    void Record(std::function<void()> work) { m_Work.push_back(std::move(work)); }
    void Retain(MTLObject* object);
    // A range a draw reads, with its bytes at encoding.
    struct DrawRead
    {
        MTLBuffer* buffer; // retained by the command buffer
        uint32_t offset;
        std::string what;
        std::vector<uint8_t> bytes;
    };
    void AddDrawRead(DrawRead read) { m_Reads.push_back(std::move(read)); }
    // Draw reads whose bytes changed since encoding (also added to errors as "hazard: ...").
    int hazards = 0;
    MTLCommandEncoder* OpenEncoder() const { return m_Open; }
    void EncoderEnded(MTLCommandEncoder* encoder);
    void AddCompletedHandler(std::function<void(MTLCommandBuffer*)> handler);
    void PresentDrawable(CAMetalDrawable* drawable);
    // Executes the recorded work, then the handlers run on a thread of the buffer's own (in held
    // mode they wait for Complete or WaitUntilCompleted), after those of every buffer that started
    // completing before it.
    void Commit();
    void WaitUntilCompleted();
    // Held mode: a test completes committed buffers itself.
    static void SetHeld(bool held);
    void Complete();
    bool IsCommitted() const { return m_Committed; }
    // Drawables presented through this buffer (retained).
    const std::vector<CAMetalDrawable*>& PresentedDrawables() const { return m_Presented; }
    size_t HandlerCount() const { return m_Handlers.size(); }

private:
    std::vector<std::function<void(MTLCommandBuffer*)>> m_Handlers;
    std::vector<CAMetalDrawable*> m_Presented;
    std::vector<MTLCommandEncoder*> m_Encoders;
    void CheckHazards();
    std::vector<MTLObject*> m_Retained;
    std::vector<DrawRead> m_Reads;
    std::vector<std::function<void()>> m_Work;
    MTLCommandEncoder* m_Open = nullptr;
    std::thread m_Completion;
    bool m_Committed = false;
    bool m_Started = false;
};

class MTLCommandQueue : public MTLObject
{
public:
    // A new buffer (+1).
    MTLCommandBuffer* CommandBuffer() { return new MTLCommandBuffer; }
};

class MTLCompileError;
class MTLLibrary;

class MTLDevice : public MTLObject
{
public:
    // A library (+1) or null; *error (+1, may be null) whenever the build reports something.
    // Every call counts in librariesBuilt.
    MTLLibrary* NewLibraryWithSource(const std::string& source, MTLCompileError** error);
    int librariesBuilt = 0;
    // A new texture (+1); null for a zero size or an invalid format.
    MTLTexture* NewTexture(const MTLTextureDescriptor& descriptor);
    MTLCommandQueue* NewCommandQueue() { return new MTLCommandQueue; }
    // A new buffer (+1) holding a copy of the bytes (zeroed when null).
    MTLBuffer* NewBuffer(const void* bytes, size_t length);
    MTLSamplerState* NewSamplerState(const MTLSamplerDescriptor& descriptor);
    // Null, with the reason in error, for a vertex attribute of format 0 or a per-vertex layout of stride 0.
    MTLRenderPipelineState* NewRenderPipelineState(const MTLRenderPipelineDescriptor& descriptor, std::string* error);
    MTLDepthStencilState* NewDepthStencilState(const MTLDepthStencilDescriptor& descriptor);
    // Pipelines made (failures included).
    int pipelineRequests = 0;
    std::string name = "Stand-in GPU";
    // Every texture made, in order: "type width x height format samples".
    std::vector<std::string> textureLog;
};

// The framework's entry for the system's default device: a new stand-in device (+1).
extern "C" MTLDevice* MTLCreateSystemDefaultDevice();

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
