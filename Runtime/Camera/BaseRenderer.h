#pragma once

// The second base of every renderer: what culling and the render loops see of it. It caches the
// renderer's world placement (world matrix, world and local bounds, inverse scale, transform type),
// recomputed only when a dirty flag is set, and carries the lightmap, shadow and sorting state.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class ChannelAssigns;
class MaterialPropertyBlock;
class Shader;
namespace Quarn
{
class Material;
}

enum RendererType
{
    kRendererUnknown = 0,
    kRendererMesh,
    kRendererSkinnedMesh,
    kRendererCloth,
    kRendererSprite,
    kRendererParticle,
    kRendererTrail,
    kRendererLine,
    kRendererParticleSystem,
    kRendererTypeCount
};

enum { kNoLightmapIndex = 255 };

struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    float invScale;
    TransformType transformType;
};

class BaseRenderer
{
public:
    explicit BaseRenderer(RendererType type);
    virtual ~BaseRenderer();

    virtual void Render(int subsetIndex, const ChannelAssigns& channels) = 0;
    virtual void UpdateTransformInfo() = 0;
    virtual void RendererBecameVisible() { m_IsVisibleInScene = true; }
    virtual void RendererBecameInvisible() { m_IsVisibleInScene = false; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0F; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Quarn::Material> GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int index) const { return index; }
    virtual int GetStaticBatchIndex() const { return 0; }
    virtual uint32_t GetMeshIDSmall() const { return 0; }
    virtual int GetDistanceSortPriority() const { return 0; }

    RendererType GetRendererType() const { return RendererType(m_RendererType); }

    // Brings the cached placement up to date when either dirty flag is set, then answers the
    // cached world bounds.
    void GetWorldAABB(AABB& result);
    const TransformInfo& GetTransformInfo();
    const TransformInfo& GetTransformInfoNoUpdate() const { return m_TransformInfo; }
    bool IsTransformDirty() const { return m_TransformDirty; }
    bool IsBoundsDirty() const { return m_BoundsDirty; }

    bool IsVisibleInScene() const { return m_IsVisibleInScene; }

    // The per-renderer property overrides used when drawing (null for none) and their hash.
    MaterialPropertyBlock* GetCustomProperties() const { return m_CustomProperties; }
    uint32_t GetCustomPropertiesHash() const { return m_CustomPropertiesHash; }
    // Stores and answers the hash of the block's values; 0 without a block.
    uint32_t ComputeCustomPropertiesHash();
    // Writes into the material the custom properties that a pass of the shader's sub-shader reads
    // (colours, floats and matrices; other shapes are left out).
    void ApplyCustomProperties(Quarn::Material& material, Shader* shader, int subShaderIndex) const;

    // -1 means none (stored as 255); values above 255 are refused with an error and store 255;
    // any other value is stored as its low byte.
    void SetLightmapIndexIntNoDirty(int index);
    // -1 for none, else the stored index.
    int GetLightmapIndexInt() const { return m_LightmapIndex == kNoLightmapIndex ? -1 : m_LightmapIndex; }
    // The stored byte (255 none, 254 lightmapped for shadows only), as the render loops sort it.
    uint8_t GetLightmapIndex() const { return m_LightmapIndex; }
    bool IsLightmappedForRendering() const { return m_LightmapIndex < kNoLightmapIndex - 1; }
    bool IsLightmappedForShadows() const { return m_LightmapIndex != kNoLightmapIndex; }
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    void SetLightmapTilingOffset(const Vector4f& value) { m_LightmapTilingOffset = value; }

    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool value) { m_CastShadows = value; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool value) { m_ReceiveShadows = value; }

    // Set by a deferred camera's culling when a shader of the renderer has no pre-pass sub-shader,
    // so the forward pass draws it and it needs its own light list.
    bool GetNeedsForwardInDeferred() const { return m_NeedsForwardInDeferred; }
    void SetNeedsForwardInDeferred(bool value) { m_NeedsForwardInDeferred = value; }

    // Sorting order in the high 16 bits, the sorting layer's value in the low 16 bits.
    int GetSortingKey() const { return m_SortingKey; }

protected:
    Vector4f m_LightmapTilingOffset;
    uint8_t m_RendererType;
    uint8_t m_LightmapIndex;
    bool m_CastShadows;
    bool m_ReceiveShadows;
    bool m_IsVisibleInScene;
    bool m_TransformDirty;
    bool m_BoundsDirty;
    bool m_NeedsForwardInDeferred;
    TransformInfo m_TransformInfo;
    MaterialPropertyBlock* m_CustomProperties;
    uint32_t m_CustomPropertiesHash;
    int m_SortingKey;
};
