// QuarnEngine.UI.Image: draws a sprite in its rect transform, simple, nine-sliced, tiled or filled;
// a layout element of the sprite's size and a raycast filter that can test the texture's alpha.
#pragma once

#include "Scripts/QuarnEngine.UI/UI/Internal/ImageGeometry.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/ILayoutElement.h"
#include "Scripts/QuarnEngine.UI/UI/MaskableGraphic.h"
#include "Scripts/QuarnEngine/ISerializationCallbackReceiver.h"
#include "Scripts/QuarnEngine/Vector4.h"

namespace QuarnEngine
{
class Sprite;
}

namespace QuarnEngine::UI
{
class Image : public MaskableGraphic, public ISerializationCallbackReceiver, public ILayoutElement, public ICanvasRaycastFilter
{
    OXBIND_CLASS(Image, MaskableGraphic)
public:
    using Type = ImageType;
    using FillMethod = ImageFillMethod;
    using OriginHorizontal = ImageOriginHorizontal;
    using OriginVertical = ImageOriginVertical;
    using Origin90 = ImageOrigin90;
    using Origin180 = ImageOrigin180;
    using Origin360 = ImageOrigin360;

    Image() = default;

    Ref<Sprite> get_sprite() { return m_Sprite; }
    void set_sprite(Ref<Sprite> value);
    // The shown sprite: the override while it lives, else the sprite.
    Ref<Sprite> get_overrideSprite();
    void set_overrideSprite(Ref<Sprite> value);
    Type get_type() { return m_Type; }
    void set_type(Type value);
    bool get_preserveAspect() { return m_PreserveAspect; }
    void set_preserveAspect(bool value);
    bool get_fillCenter() { return m_FillCenter; }
    void set_fillCenter(bool value);
    FillMethod get_fillMethod() { return m_FillMethod; }
    // A different method starts again from origin 0.
    void set_fillMethod(FillMethod value);
    float get_fillAmount() { return m_FillAmount; }
    // Clamped to [0, 1].
    void set_fillAmount(float value);
    bool get_fillClockwise() { return m_FillClockwise; }
    void set_fillClockwise(bool value);
    int32_t get_fillOrigin() { return m_FillOrigin; }
    void set_fillOrigin(int32_t value);
    float get_eventAlphaThreshold() { return m_EventAlphaThreshold; }
    void set_eventAlphaThreshold(float value) { m_EventAlphaThreshold = value; }

    Ref<Texture> get_mainTexture() override;
    bool get_hasBorder();
    // The sprite's density (not the override's) over the canvas's reference density.
    float get_pixelsPerUnit();
    // Anchors collapse to one point and the size becomes the shown sprite's in local units.
    void SetNativeSize() override;

    void OnBeforeSerialize() override {}
    // Repairs origins the method cannot use and amounts outside [0, 1].
    void OnAfterDeserialize() override;

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return 0.0f; }
    float get_preferredWidth() override;
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return 0.0f; }
    float get_preferredHeight() override;
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }

    // With a threshold below 1: the shown sprite's texture alpha at the point; an unreadable texture
    // or sprite rect is logged and counts as a hit.
    bool IsRaycastLocationValid(Vector2 screenPoint, Ref<Camera> eventCamera) override;

    static bool RadialCut(Ref<Oxbind::Array<Vector2>> xy, Ref<Oxbind::Array<Vector2>> uv, float fill, bool invert, int32_t corner);
    static void RadialCut(Ref<Oxbind::Array<Vector2>> xy, float cos, float sin, bool invert, int32_t corner);

protected:
    void OnFillVBO(Ref<VertexList> vbo) override;

private:
    Vector4 GetAdjustedBorders(Vector4 border, Rect rect) { return ImageGeometry::GetAdjustedBorders(border, rect); }
    Vector2 MapCoordinate(Vector2 local, Rect rect);
    ImageGeometry::DrawingInput Drawing(Ref<Sprite> shown);
    static ImageGeometry::Scratch ScratchCorners();

    Ref<Sprite> m_Sprite;
    Ref<Sprite> m_OverrideSprite;
    Type m_Type = Type::Simple;
    bool m_PreserveAspect = false;
    bool m_FillCenter = true;
    FillMethod m_FillMethod = FillMethod::Radial360;
    float m_FillAmount = 1.0f;
    bool m_FillClockwise = true;
    int32_t m_FillOrigin = 0;
    float m_EventAlphaThreshold = 1.0f;

    static Ref<Oxbind::Array<Vector2>> s_VertScratch;
    static Ref<Oxbind::Array<Vector2>> s_UVScratch;
    static Ref<Oxbind::Array<Vector2>> s_Xy;
    static Ref<Oxbind::Array<Vector2>> s_Uv;
};
} // namespace QuarnEngine::UI

OXBIND_ENUM(QuarnEngine::UI::ImageType)
OXBIND_ENUM(QuarnEngine::UI::ImageFillMethod)
OXBIND_ENUM(QuarnEngine::UI::ImageOriginHorizontal)
OXBIND_ENUM(QuarnEngine::UI::ImageOriginVertical)
OXBIND_ENUM(QuarnEngine::UI::ImageOrigin90)
OXBIND_ENUM(QuarnEngine::UI::ImageOrigin180)
OXBIND_ENUM(QuarnEngine::UI::ImageOrigin360)
