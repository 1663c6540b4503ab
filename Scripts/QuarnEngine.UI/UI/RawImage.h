// QuarnEngine.UI.RawImage: draws any texture (not a sprite) as one quad over its rect transform,
// showing the part of the texture a rectangle of texture coordinates selects.
#pragma once

#include "Scripts/QuarnEngine.UI/UI/MaskableGraphic.h"

namespace QuarnEngine::UI
{
class RawImage : public MaskableGraphic
{
    OXBIND_CLASS(RawImage, MaskableGraphic)
public:
    RawImage() = default;

    Ref<Texture> get_texture() { return m_Texture; }
    void set_texture(Ref<Texture> value);
    Rect get_uvRect() { return m_UVRect; }
    void set_uvRect(Rect value);

    // The texture while it lives, else the graphics' shared white texture.
    Ref<Texture> get_mainTexture() override;
    // Anchors collapse to one point and the size becomes the selected texels'.
    void SetNativeSize() override;

protected:
    // A texture side of 0 draws over the whole rectangle on that axis.
    void OnFillVBO(Ref<VertexList> vbo) override;

private:
    Ref<Texture> m_Texture;
    Rect m_UVRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
};
} // namespace QuarnEngine::UI
