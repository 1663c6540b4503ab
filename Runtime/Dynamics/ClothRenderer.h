#pragma once

// Draws the interactive cloth of its game object from one dynamic vertex buffer, refilled only
// when the simulation produced new data, a requested channel is missing or the device lost the
// buffer. The cloth's vertices are in world space, so the renderer's world matrix is the identity;
// its bounds follow the simulated vertices. While invisible it suspends the cloth.

#include <cstdint>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"

class VBO;
namespace Quarn
{
class Cloth;
class InteractiveCloth;
}

class ClothRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ClothRenderer, Renderer)

    ClothRenderer(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    void ReloadVBOToGfxDevice();
    void UpdateClothVerticesFromPhysics();
    // Uploads the requested channels the cloth has; the others are reported in `unavailable`.
    void UpdateClothVBOImmediate(int requested, unsigned int& unavailable);
    static void FillVBO(unsigned char* destination, Quarn::Cloth& cloth, int count, int channels);
    void UpdateAABB();

    void SetPauseWhenNotVisible(bool pause) { m_PauseWhenNotVisible = pause; }
    bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }
    VBO* GetVBO() const { return m_VBO; }
    uint32_t GetChannelsInVBO() const { return m_ChannelsInVBO; }
    uint32_t GetUnavailableChannels() const { return m_UnavailableChannels; }
    const AABB& GetAABB() const { return m_AABB; }
    bool IsSuspendedByVisibility() const { return m_IsSuspendedByVisibility; }

protected:
    ~ClothRenderer() override;

private:
    Quarn::InteractiveCloth* GetCloth() const;

    bool m_PauseWhenNotVisible;
    VBO* m_VBO = nullptr;
    uint32_t m_ChannelsInVBO = 0;
    uint32_t m_UnavailableChannels = 0;
    AABB m_AABB;
    bool m_IsSuspendedByVisibility = false;
    bool m_AABBDirty = true;
    // 16-bit copies of 32-bit render indices (the device takes 16-bit indices only).
    dynamic_array<uint16_t> m_ShortIndices;
};

void RegisterClass_ClothRenderer();
