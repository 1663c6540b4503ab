// The UI library's vertex effects: components beside a graphic that rewrite its vertex list after the
// graphic filled it. Shadow and Outline put offset, recoloured copies of the quads before the
// unchanged ones, so the copies draw underneath; PositionAsUV1 copies positions into uv1.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/UIBehaviour.h"
#include "Scripts/QuarnEngine.UI/UI/GraphicModifiers.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Color32.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace QuarnEngine::UI
{
class Graphic;

class BaseVertexEffect : public EventSystems::UIBehaviour, public IVertexModifier
{
    OXBIND_CLASS(BaseVertexEffect, EventSystems::UIBehaviour)
public:
    using VertexList = System::Collections::Generic::List<UIVertex>;

    void ModifyVertices(Ref<VertexList> verts) override = 0;

protected:
    BaseVertexEffect() = default;
    // Looked up again whenever the cached one is gone.
    Ref<Graphic> get_graphic();
    // Both let the graphic rebuild with or without the effect.
    void OnEnable() override;
    void OnDisable() override;
    void SetGraphicVerticesDirty();

private:
    Ref<Graphic> m_Graphic;
};

class Shadow : public BaseVertexEffect
{
    OXBIND_CLASS(Shadow, BaseVertexEffect)
public:
    Shadow() = default;

    Color get_effectColor() { return m_EffectColor; }
    void set_effectColor(Color value);
    Vector2 get_effectDistance() { return m_EffectDistance; }
    // Each side limited to -600..600; an approximately equal distance changes nothing.
    void set_effectDistance(Vector2 value);
    bool get_useGraphicAlpha() { return m_UseGraphicAlpha; }
    void set_useGraphicAlpha(bool value);

    void ModifyVertices(Ref<VertexList> verts) override;

protected:
    // Moves [start, end) by (x, y) in the colour, each with an unchanged copy appended.
    void ApplyShadow(Ref<VertexList> verts, Color32 color, int32_t start, int32_t end, float x, float y);

private:
    Color m_EffectColor = Color(0.0f, 0.0f, 0.0f, 0.5f);
    Vector2 m_EffectDistance = Vector2(1.0f, -1.0f);
    bool m_UseGraphicAlpha = true;
};

class Outline final : public Shadow
{
    OXBIND_CLASS(Outline, Shadow)
public:
    Outline() = default;
    // Four shadows, one per diagonal; the unchanged vertices end up last.
    void ModifyVertices(Ref<VertexList> verts) override;
};

class PositionAsUV1 final : public BaseVertexEffect
{
    OXBIND_CLASS(PositionAsUV1, BaseVertexEffect)
public:
    PositionAsUV1() = default;
    void ModifyVertices(Ref<VertexList> verts) override;
};
} // namespace QuarnEngine::UI
