/*
 * Changes a graphic's vertex list after it is generated, to add a shadow, an outline or a second
 * set of texture coordinates. Enabling, disabling or changing an effect marks the graphic's
 * vertices dirty; the work itself happens when ModifyVertices is called with the list. Shadow and
 * Outline share ApplyShadow, which grows the list, while PositionAsUV1 edits the vertices in
 * place. An inactive effect leaves the list as it came.
 */
#include "Scripts/QuarnEngine.UI/UI/Effects/VertexEffects.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine.UI/UI/Graphic.h"
#include "Scripts/QuarnEngine/Attributes.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Color32;
using QuarnEngine::Vector2;
using QuarnEngine::UI::BaseVertexEffect;
using QuarnEngine::UI::Outline;
using QuarnEngine::UI::PositionAsUV1;
using QuarnEngine::UI::Shadow;

namespace
{
constexpr float kMaxEffectDistance = 600.0f;

// Limits one component to the range from -600 to 600, so 700 gives 600 and -700 gives -600. A NaN
// fails both comparisons and comes back unchanged.
float Limited(float value)
{
    return value > kMaxEffectDistance ? kMaxEffectDistance : (value < -kMaxEffectDistance ? -kMaxEffectDistance : value);
}
} // namespace

Ref<QuarnEngine::UI::Graphic> BaseVertexEffect::get_graphic()
{
    // The lookup is repeated whenever the cached reference fails the engine's object test, so a
    // missing graphic is searched for again on the next call.
    if (!QuarnEngine::Object::op_Implicit(m_Graphic))
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

void BaseVertexEffect::SetGraphicVerticesDirty()
{
    Ref<Graphic> graphic = get_graphic();
    if (QuarnEngine::Object::op_Implicit(graphic))
        graphic->SetVerticesDirty();
}

void BaseVertexEffect::OnEnable()
{
    UIBehaviour::OnEnable();
    SetGraphicVerticesDirty();
}

void BaseVertexEffect::OnDisable()
{
    // Disabling needs a rebuild as much as enabling does, since vertices built while the effect
    // was on still contain its changes.
    SetGraphicVerticesDirty();
    UIBehaviour::OnDisable();
}

// ---- Shadow and outline ---------------------------------------------------------------------------

void Shadow::set_effectColor(Color value)
{
    m_EffectColor = value;
    SetGraphicVerticesDirty();
}

void Shadow::set_effectDistance(Vector2 value)
{
    // The limit comes before the comparison, so setting 700 when 600 is already stored counts as
    // no change and causes no rebuild.
    const Vector2 limited(Limited(value.x), Limited(value.y));
    if (m_EffectDistance == limited)
        return;
    m_EffectDistance = limited;
    SetGraphicVerticesDirty();
}

void Shadow::set_useGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    SetGraphicVerticesDirty();
}

// Turns the vertices from start up to end into the shadow and appends their untouched copies to
// the end of the list. The shadow therefore comes before the originals in list order. The range is
// fixed on entry, so the appended copies are not processed in the same pass.
void Shadow::ApplyShadow(Ref<VertexList> verts, Color32 color, int32_t start, int32_t end, float x, float y)
{
    // Room for twice the current count covers a pass over the whole list, so the Add calls in the
    // loop do not have to grow it.
    const int32_t needed = verts->get_Count() * 2;
    if (verts->get_Capacity() < needed)
        verts->set_Capacity(needed);
    for (int32_t i = start; i < end; ++i)
    {
        UIVertex vt = (*verts)[i];
        // The copy must be added before the vertex is shifted and recoloured, or the original
        // would be lost.
        verts->Add(vt);
        vt.position.x += x;
        vt.position.y += y;
        Color32 shadowColor = color;
        // Slot i still holds the original vertex here, so its own alpha scales the shadow's. Two
        // alphas of 128 give 128 * 128 / 255 = 64, with the fraction dropped.
        if (m_UseGraphicAlpha)
            shadowColor.a = static_cast<uint8_t>(static_cast<int32_t>(shadowColor.a) * static_cast<int32_t>((*verts)[i].color.a) / 255);
        vt.color = shadowColor;
        (*verts)[i] = vt;
    }
}

void Shadow::ModifyVertices(Ref<VertexList> verts)
{
    if (!IsActive())
        return;
    ApplyShadow(verts, Color32::op_Implicit(m_EffectColor), 0, verts->get_Count(), m_EffectDistance.x, m_EffectDistance.y);
}

void Outline::ModifyVertices(Ref<VertexList> verts)
{
    if (!IsActive())
        return;
    // The count is taken once, before the passes grow the list. Each pass starts where the
    // previous one put the untouched copies: with n = 4 the ranges are 0 to 4, 4 to 8, 8 to 12 and
    // 12 to 16. The list ends with 20 vertices, four shadows at the diagonal offsets followed by
    // the originals at 16 to 20.
    const int32_t n = verts->get_Count();
    const Color32 color = Color32::op_Implicit(get_effectColor());
    const Vector2 d = get_effectDistance();
    ApplyShadow(verts, color, 0, n, d.x, d.y);
    ApplyShadow(verts, color, n, 2 * n, d.x, -d.y);
    ApplyShadow(verts, color, 2 * n, 3 * n, -d.x, d.y);
    ApplyShadow(verts, color, 3 * n, 4 * n, -d.x, -d.y);
}

void PositionAsUV1::ModifyVertices(Ref<VertexList> verts)
{
    if (!IsActive())
        return;
    const int32_t count = verts->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        // A reference, so the write reaches the list itself; a copy would have to be stored back
        // as in ApplyShadow.
        UIVertex& vert = (*verts)[i];
        vert.uv1 = Vector2(vert.position.x, vert.position.y);
    }
}

// ---- Class records --------------------------------------------------------------------------------

OXBIND_DEFINE_CLASS(QuarnEngine::UI, BaseVertexEffect)

void BaseVertexEffect::Bind(ClassBuilder<BaseVertexEffect>& c)
{
    c.Abstract();
    c.Implements<IVertexModifier>();
    c.Attribute<ExecuteInEditMode>();
    // Only a cache that get_graphic can fill again, so it is not saved with the component.
    c.Field("m_Graphic", &BaseVertexEffect::m_Graphic, Access::Private).NotSerialized();
    c.Property("graphic", &BaseVertexEffect::get_graphic, Access::Protected);
    c.Override("OnEnable", &BaseVertexEffect::OnEnable, Access::Protected);
    c.Override("OnDisable", &BaseVertexEffect::OnDisable, Access::Protected);
    c.Abstract("ModifyVertices", &BaseVertexEffect::ModifyVertices);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, Shadow)

void Shadow::Bind(ClassBuilder<Shadow>& c)
{
    c.Attribute<AddComponentMenu>(System::String::New("UI/Effects/Shadow"), 14);
    c.Field("m_EffectColor", &Shadow::m_EffectColor, Access::Private).Attribute<SerializeField>();
    c.Field("m_EffectDistance", &Shadow::m_EffectDistance, Access::Private).Attribute<SerializeField>();
    c.Field("m_UseGraphicAlpha", &Shadow::m_UseGraphicAlpha, Access::Private).Attribute<SerializeField>();
    c.Property("effectColor", &Shadow::get_effectColor, &Shadow::set_effectColor);
    c.Property("effectDistance", &Shadow::get_effectDistance, &Shadow::set_effectDistance);
    c.Property("useGraphicAlpha", &Shadow::get_useGraphicAlpha, &Shadow::set_useGraphicAlpha);
    c.Method("ApplyShadow", &Shadow::ApplyShadow, Access::Protected);
    c.Override("ModifyVertices", &Shadow::ModifyVertices);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, Outline)

void Outline::Bind(ClassBuilder<Outline>& c)
{
    c.Attribute<AddComponentMenu>(System::String::New("UI/Effects/Outline"), 15);
    c.Override("ModifyVertices", &Outline::ModifyVertices);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, PositionAsUV1)

void PositionAsUV1::Bind(ClassBuilder<PositionAsUV1>& c)
{
    c.Attribute<AddComponentMenu>(System::String::New("UI/Effects/Position As UV1"), 16);
    c.Override("ModifyVertices", &PositionAsUV1::ModifyVertices);
}
