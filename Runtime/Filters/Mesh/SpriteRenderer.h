#pragma once

// The sprite renderer: draws one sprite tinted by a colour from the device's dynamic buffer, and
// packs runs of sprite renderers into batches transformed to world space on the CPU.

#include <cstddef>
#include <cstdint>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Color.h"

class Sprite;
class Texture2D;
struct BatchInstanceData;
struct SpriteVertex;

class SpriteRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(SpriteRenderer, Renderer)

    SpriteRenderer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SmartReset() override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    const PPtr<Sprite>& GetSprite() const { return m_Sprite; }
    void SetSprite(PPtr<Sprite> sprite);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }

    // Index and vertex counts of the sprite's geometry; both 0 without a sprite or indices.
    void GetGeometrySize(uint32_t& indexCount, uint32_t& vertexCount) const;
    // The colour written into the vertices: linear when the colour space is.
    ColorRGBA32 GetDrawColor() const;

    static void SetupMaterialPropertyBlock(MaterialPropertyBlock& block, const Texture2D* texture);
    // One sprite's geometry through the device's dynamic buffer, the colour in its vertices and the
    // properties (when given) on the device: the single draw of sprite renderers and queued sprites.
    static void DrawSprite(const Sprite& sprite, ColorRGBA32 color, const MaterialPropertyBlock* properties,
                           const ChannelAssigns& channels);
    // A tint as vertices carry it: linear when the colour space is.
    static ColorRGBA32 VertexColorOf(const ColorRGBAf& color);
    // Packs runs of records into batches of at most 2048 indices, one device call per batch.
    static void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);
    // The default sprite material, once graphics are initialised.
    static Quarn::Material* GetDefaultSpriteMaterial();

protected:
    ~SpriteRenderer() override;

private:
    void SetupMaterialProperties();

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color;
};

void RegisterClass_SpriteRenderer();
