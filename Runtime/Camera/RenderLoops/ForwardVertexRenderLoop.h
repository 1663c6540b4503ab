#pragma once

// The vertex-lit path over one render-object list: every object draws its vertex-lit sub-shader's
// passes with the vertex lights the light manager picks for it and its lightmap, without shadows.
// Entries are sorted by the opaque or transparent order and drawn with set-up only on change.

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/BatchRenderer.h"

struct ActiveLights;
class LightmapSettings;
struct VertexLightsBlock;

struct RODataVLit
{
    float invScale;
    float lodFade;
    uint32_t lightDataOffset;
    int32_t subShaderIndex;
};

struct RPDataVLit
{
    int32_t roIndex;
    // Bits 0-7 the pass index, 16 the object's first pass, 17 an object with more than one pass.
    uint32_t data;
};

enum
{
    kVLitPassIndexMask = 0xFF,
    kVLitFirstPassFlag = 1u << 16,
    kVLitMultiPassFlag = 1u << 17,
};

class ForwardVertexRenderLoop
{
public:
    ForwardVertexRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects);
    ForwardVertexRenderLoop(const ForwardVertexRenderLoop&) = delete;
    ForwardVertexRenderLoop& operator=(const ForwardVertexRenderLoop&) = delete;

    // Cold records, vertex-light records and pass entries for every object, in list order.
    void Collect(bool useRGBM, uint32_t renderOptions, const ActiveLights* activeLights);
    void Sort(bool opaque);
    void PerformRendering(bool sRGBWrite, bool clearCamera);

    template<bool opaque> struct RenderObjectSorter
    {
        bool operator()(const RPDataVLit& a, const RPDataVLit& b) const;
        const ForwardVertexRenderLoop* queue;
    };

    const VertexLightsBlock& GetLights(int roIndex) const;

    RenderLoopContext* m_Context;
    RenderObjectDataContainer* m_Objects;
    dynamic_array<RODataVLit> m_ObjectsCold;
    dynamic_array<uint8_t> m_LightData;
    dynamic_array<RPDataVLit> m_RenderPasses;
    BatchRenderer m_BatchRenderer;
};

// The vertex-lit path's entry: collects, sorts and draws `objects` for the context's queue range.
void DoForwardVertexRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque,
                               const ActiveLights* activeLights, bool linearColorSpace, bool clearCamera);
