#pragma once

// Screen-space shadows of a directional light in the forward path: the collector records the
// receivers are drawn in, the shadow properties the collection shares with the forward drawing, the
// cascades' shader parameters and the soft-shadow blur of the collected texture.
// (ForwardShaderRenderLoop::CollectShadows and SortShadowCollectorsCompact live in the .cpp too.)

#include <cstdint>

class Camera;
class Light;
class Matrix4x4f;
class RenderTexture;
class Texture;
struct Vector4f;

struct CompactShadowCollectorSortData
{
    // Mesh id in bits 16-31, transform kind in bits 14-15, clip depth of the bounds centre in 0-13.
    uint32_t key;
    uint32_t materialHash;
    int32_t roIndex;
};

enum { kCollectorDepthBits = 0x3FFF };

struct CompactShadowCollectorKeySorter
{
    bool operator()(const CompactShadowCollectorSortData& a, const CompactShadowCollectorSortData& b) const
    {
        if (a.materialHash != b.materialHash)
            return a.materialHash < b.materialHash;
        return a.key < b.key;
    }
};

// Blurs the collected screen-space shadow texture into a new temporary texture (released by the
// caller) and releases the given one. Without either blur shader the given texture comes back
// as it is, still taken.
RenderTexture* BlurScreenShadowMap(RenderTexture* screenShadowMap, float farPlane, float softness, float softnessFade);
