/*
 * Turns a texture, a rectangle of texture coordinates and the rect transform into a single quad.
 * The setters mark only what their change affects as dirty, and OnFillVBO later builds the four
 * corners from the current state. SetNativeSize and OnFillVBO share the same texel count, so the
 * size given to the transform and the drawn share of it agree.
 */
#include "Scripts/QuarnEngine.UI/UI/RawImage.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"
#include "Scripts/QuarnEngine/Texture.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Mathf;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::UI::RawImage;

namespace
{
struct NativeSize
{
    int32_t w, h;
};

// Multiplies each texture side by the selected fraction and rounds: 256 texels at a uv width of
// 0.5 give 128.
NativeSize SelectedTexels(Ref<QuarnEngine::Texture> tex, const QuarnEngine::Rect& uv)
{
    return {Mathf::RoundToInt(static_cast<float>(tex->get_width()) * uv.get_width()),
            Mathf::RoundToInt(static_cast<float>(tex->get_height()) * uv.get_height())};
}

// How much of the rectangle an odd size leaves drawn: size over the next even number, so texels
// stay whole. A size of 0 covers all of it instead of dividing by zero.
float EvenShare(int32_t size)
{
    // Adds 1 only to an odd size: 5 becomes 6 and the share is 5/6, while 4 stays 4 and the share
    // is 1.
    const int32_t even = size + (size & 1);
    return even == 0 ? 1.0f : static_cast<float>(size) / static_cast<float>(even);
}
} // namespace

void RawImage::set_texture(Ref<Texture> value)
{
    if (QuarnEngine::Object::op_Equality(m_Texture, value))
        return;
    m_Texture = value;
    // The quad depends on the texture's size through EvenShare, so the vertices go stale along
    // with the material.
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::set_uvRect(Rect value)
{
    if (m_UVRect.Equals(value))
        return;
    m_UVRect = value;
    SetVerticesDirty();
}

Ref<QuarnEngine::Texture> RawImage::get_mainTexture()
{
    if (QuarnEngine::Object::op_Implicit(m_Texture))
        return m_Texture;
    return s_WhiteTexture;
}

void RawImage::SetNativeSize()
{
    Ref<Texture> tex = get_mainTexture();
    if (!QuarnEngine::Object::op_Implicit(tex))
        return;
    const NativeSize size = SelectedTexels(tex, m_UVRect);
    Ref<RectTransform> rect = get_rectTransform();
    // The size delta is measured against the spread of the anchors, so they must coincide first
    // for it to be the size itself.
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta(Vector2(static_cast<float>(size.w), static_cast<float>(size.h)));
}

void RawImage::OnFillVBO(Ref<VertexList> vbo)
{
    Ref<Texture> tex = get_mainTexture();
    if (!QuarnEngine::Object::op_Implicit(tex))
        return;
    if (vbo == nullptr)
        Oxbind::ThrowNew<System::NullReferenceException>();
    const NativeSize size = SelectedTexels(tex, m_UVRect);
    Ref<RectTransform> rectTransform = get_rectTransform();
    const Vector2 pivot = rectTransform->get_pivot();
    const Rect r = rectTransform->get_rect();
    // Corners are relative to the pivot. With a pivot of 0.5, a width of 100 and 5 selected
    // texels, x runs from -50 to (5/6 - 0.5) * 100, about 33.3.
    const float x0 = (0.0f - pivot.x) * r.get_width();
    const float y0 = (0.0f - pivot.y) * r.get_height();
    const float x1 = (EvenShare(size.w) - pivot.x) * r.get_width();
    const float y1 = (EvenShare(size.h) - pivot.y) * r.get_height();
    vbo->Clear();
    UIVertex vert = UIVertex::simpleVert;
    vert.color = Color32::op_Implicit(get_color());
    const struct
    {
        // Corners go round the quad from bottom left through top left and top right to bottom
        // right; the order has to stay a closed loop.
        float x, y, u, v;
    } corners[] = {{x0, y0, m_UVRect.get_xMin(), m_UVRect.get_yMin()},
                   {x0, y1, m_UVRect.get_xMin(), m_UVRect.get_yMax()},
                   {x1, y1, m_UVRect.get_xMax(), m_UVRect.get_yMax()},
                   {x1, y0, m_UVRect.get_xMax(), m_UVRect.get_yMin()}};
    for (const auto& corner : corners)
    {
        vert.position = Vector3(corner.x, corner.y, 0.0f);
        vert.uv0 = Vector2(corner.u, corner.v);
        vbo->Add(vert);
    }
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, RawImage)

void RawImage::Bind(ClassBuilder<RawImage>& c)
{
    c.Attribute<AddComponentMenu>(System::String::New("UI/Raw Image"), 12);
    // The former name lets data saved under m_Tex still load into this field.
    c.Field("m_Texture", &RawImage::m_Texture, Access::Private)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_Tex")
        .Attribute<SerializeField>();
    c.Field("m_UVRect", &RawImage::m_UVRect, Access::Private).Attribute<SerializeField>();
    c.Property("texture", &RawImage::get_texture, &RawImage::set_texture);
    c.Property("uvRect", &RawImage::get_uvRect, &RawImage::set_uvRect);
    c.Override("get_mainTexture", &RawImage::get_mainTexture);
    c.Override("OnFillVBO", &RawImage::OnFillVBO, Access::Protected);
    c.Override("SetNativeSize", &RawImage::SetNativeSize);
}
