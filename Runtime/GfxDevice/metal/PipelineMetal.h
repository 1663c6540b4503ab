#pragma once
// Draw-call setup: the keys of the cached render pipeline and depth-stencil states, the caches,
// and what the current encoder was last told.

#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/GfxDevice/ChannelAssigns.h"

class GpuProgram;
class GpuProgramParameters;
class MTLBuffer;
class MTLDepthStencilState;
class MTLRenderCommandEncoder;
class MTLRenderPipelineState;
class MetalDrawProgram;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;
struct MetalVertexDecl;

// Zero-filled before it is set and compared as raw bytes.
struct PipeKeyMetal
{
    MetalDrawProgram* vertex;
    MetalDrawProgram* fragment;
    const MetalVertexDecl* decl;
    const DeviceBlendState* blend;
    uint32_t colorFormats[4];
    uint32_t depthFormat;
    uint32_t stencilFormat;
    uint32_t fogMode;
    uint32_t sampleCount;
    uint8_t depthWrite;
    uint8_t hasStencil;
    uint8_t filler[2];
};

struct DepthStencilKeyMetal
{
    const DeviceDepthState* depth;
    const DeviceStencilState* stencil;
    uint8_t flip;
    uint8_t filler[7];
};

template <class Key>
struct RawBytesLess
{
    bool operator()(const Key& a, const Key& b) const { return std::memcmp(&a, &b, sizeof(Key)) < 0; }
};

// States live until the device goes, except those naming a destroyed program.
struct PipelineCacheMetal
{
    std::map<PipeKeyMetal, MTLRenderPipelineState*, RawBytesLess<PipeKeyMetal>> pipelines;
    std::map<DepthStencilKeyMetal, MTLDepthStencilState*, RawBytesLess<DepthStencilKeyMetal>> depthStencils;

    ~PipelineCacheMetal() { Clear(); }
    // Drops the pipelines made with the program, so another program at its address builds anew.
    void Forget(const MetalDrawProgram* program);
    void Clear();
};

struct DrawStateMetal
{
    static constexpr int kStages = 6;
    static constexpr int kStreams = 4;

    const DeviceBlendState* blend = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceStencilState* stencil = nullptr;
    int stencilRef = -1;
    bool rasterDirty = true;
    bool depthStencilDirty = true;
    // What the encoder holds; a new encoder (a new pass) starts from nothing.
    MTLRenderCommandEncoder* encoder = nullptr;
    MTLRenderPipelineState* pipeline = nullptr;
    MTLBuffer* streams[kStreams] = {};
    uint32_t streamOffsets[kStreams] = {};
    // Per stage: the program drawn with, its parameters, and the copy only shader programs set.
    GpuProgram* programs[kStages] = {};
    const GpuProgramParameters* params[kStages] = {};
    GpuProgram* shaderPrograms[kStages] = {};
    ChannelAssigns immediateChannels;

    void ForgetEncoder();
};
