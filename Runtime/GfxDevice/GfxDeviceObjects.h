#pragma once
// Fixed render-state descriptions and the device objects interned from them. Descriptions are
// compared byte by byte, so they hold only 4-byte fields (no padding) and start value-initialised.

#include <cstddef>
#include <cstdint>
#include <memory>

enum CompareFunction
{
    kFuncDisabled = 0,
    kFuncNever = 1,
    kFuncLess = 2,
    kFuncEqual = 3,
    kFuncLEqual = 4,
    kFuncGreater = 5,
    kFuncNotEqual = 6,
    kFuncGEqual = 7,
    kFuncAlways = 8,
};

enum BlendMode
{
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor = 2,
    kBlendSrcColor = 3,
    kBlendOneMinusDstColor = 4,
    kBlendSrcAlpha = 5,
    kBlendOneMinusSrcColor = 6,
    kBlendDstAlpha = 7,
    kBlendOneMinusDstAlpha = 8,
    kBlendSrcAlphaSaturate = 9,
    kBlendOneMinusSrcAlpha = 10,
};

enum BlendOp
{
    kBlendOpAdd = 0,
    kBlendOpSub = 1,
    kBlendOpRevSub = 2,
    kBlendOpMin = 3,
    kBlendOpMax = 4,
};

enum StencilOp
{
    kStencilOpKeep = 0,
    kStencilOpZero = 1,
    kStencilOpReplace = 2,
    kStencilOpIncrSat = 3,
    kStencilOpDecrSat = 4,
    kStencilOpInvert = 5,
    kStencilOpIncrWrap = 6,
    kStencilOpDecrWrap = 7,
};

enum CullMode
{
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
};

struct GfxBlendState
{
    int srcBlend = kBlendOne;
    int dstBlend = kBlendZero;
    int srcBlendAlpha = kBlendOne;
    int dstBlendAlpha = kBlendZero;
    int blendOp = kBlendOpAdd;
    int blendOpAlpha = kBlendOpAdd;
    int renderTargetWriteMask = 15; // bit 3 red .. bit 0 alpha
    int alphaTest = kFuncDisabled;
    int alphaToMask = 0;
};

// Explicit, zeroed filler bytes take the place of padding so byte comparison sees only values.
struct GfxDepthState
{
    bool depthWrite = true;
    uint8_t filler[3] = {};
    int depthFunc = kFuncLess;
};

struct GfxStencilState
{
    bool stencilEnable = false;
    uint8_t readMask = 255;
    uint8_t writeMask = 255;
    uint8_t filler = 0;
    int stencilFuncFront = kFuncAlways;
    int stencilPassOpFront = kStencilOpKeep;
    int stencilFailOpFront = kStencilOpKeep;
    int stencilZFailOpFront = kStencilOpKeep;
    int stencilFuncBack = kFuncAlways;
    int stencilPassOpBack = kStencilOpKeep;
    int stencilFailOpBack = kStencilOpKeep;
    int stencilZFailOpBack = kStencilOpKeep;
};

struct GfxRasterState
{
    int cullMode = kCullBack;
    int depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
};

static_assert(sizeof(GfxBlendState) == 9 * sizeof(int), "blend description must have no padding");
static_assert(sizeof(GfxDepthState) == 8, "depth description must have no padding");
static_assert(sizeof(GfxStencilState) == 4 + 8 * sizeof(int), "stencil description must have no padding");
static_assert(sizeof(GfxRasterState) == 3 * sizeof(int), "raster description must have no padding");

// Device objects start with their description; back ends derive and add their API's values.
struct DeviceBlendState
{
    GfxBlendState sourceState;
    virtual ~DeviceBlendState() = default;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
    virtual ~DeviceDepthState() = default;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
    virtual ~DeviceStencilState() = default;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
    virtual ~DeviceRasterState() = default;
};

// The blend and depth state a device last applied. A device that shadows its state shows it to the
// base device, which then answers a request equal to it without calling the device.
struct GfxAppliedStates
{
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    float alphaRef = 0;
};

// One map per description kind, ordered by the bytes of the description; objects live as long as
// the cache. A back end passes a builder that makes its own object kind from the description.
class DeviceStateCache
{
public:
    DeviceStateCache();
    ~DeviceStateCache();
    DeviceStateCache(const DeviceStateCache&) = delete;
    DeviceStateCache& operator=(const DeviceStateCache&) = delete;

    typedef DeviceBlendState* BlendBuilder(const GfxBlendState&);
    typedef DeviceDepthState* DepthBuilder(const GfxDepthState&);
    typedef DeviceStencilState* StencilBuilder(const GfxStencilState&);
    typedef DeviceRasterState* RasterBuilder(const GfxRasterState&);

    // A null builder makes plain base objects.
    DeviceBlendState* Create(const GfxBlendState& state, BlendBuilder* build = nullptr);
    DeviceDepthState* Create(const GfxDepthState& state, DepthBuilder* build = nullptr);
    DeviceStencilState* Create(const GfxStencilState& state, StencilBuilder* build = nullptr);
    DeviceRasterState* Create(const GfxRasterState& state, RasterBuilder* build = nullptr);

    size_t BlendCount() const;
    size_t DepthCount() const;
    size_t StencilCount() const;
    size_t RasterCount() const;

private:
    struct Maps;
    std::unique_ptr<Maps> m_Maps;
};
