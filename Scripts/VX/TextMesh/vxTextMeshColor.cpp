/*
 * Composes the text mesh's text from a plain string and a colour. The setters apply a change at
 * once, while direct writes to the public fields are found by Update, which compares them with the
 * values last applied. ApplyColor is the one place that writes the text mesh and records those
 * values, so both routes stay in step.
 */
#include "Scripts/VX/TextMesh/vxTextMeshColor.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/VX/TextMesh/vxTextMeshUtility.h"

using namespace Oxbind::Literals;
using QuarnEngine::Object;

namespace vx
{
void vxTextMeshColor::set_Color(QuarnEngine::Color value)
{
    // Returning early loses nothing: if the field was written directly before, Update still sees
    // it differ from m_fLastColor.
    if (!(value != color))
        return;
    color = value;
    ApplyColor();
}

void vxTextMeshColor::SetText(Ref<System::String> a_oText)
{
    text = a_oText;
    ApplyColor();
}

void vxTextMeshColor::ApplyColor()
{
    if (Object::op_Equality(m_rTextMesh, nullptr))
        m_rTextMesh = GetComponent<QuarnEngine::TextMesh>();
    // The last applied values are not recorded on this path, so a pending change stays pending and
    // Update tries again each frame until a text mesh is found.
    if (Object::op_Equality(m_rTextMesh, nullptr))
        return;
    m_rTextMesh->set_text(vxTextMeshUtility::ComputeHtmlColoredText(text, color));
    m_fLastColor = color;
    m_oLastText = text;
}

void vxTextMeshColor::Update()
{
    // The text is compared by content, so a new string with the same characters causes no rewrite.
    if (color != m_fLastColor || !System::String::Equals(text, m_oLastText))
        ApplyColor();
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxTextMeshColor)
void vx::vxTextMeshColor::Bind(Oxbind::ClassBuilder<vxTextMeshColor>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/TextMesh/vxTextMeshColor"_s);
    c.Attribute<QuarnEngine::ExecuteInEditMode>();
    c.Field("m_rTextMesh", &vxTextMeshColor::m_rTextMesh, Oxbind::Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<QuarnEngine::HideInInspector>();
    c.Field("text", &vxTextMeshColor::text);
    c.Field("color", &vxTextMeshColor::color);
    // The last applied values are serialized as well, so after a load Update compares with what
    // was applied before the save.
    c.Field("m_fLastColor", &vxTextMeshColor::m_fLastColor, Oxbind::Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<QuarnEngine::HideInInspector>();
    c.Field("m_oLastText", &vxTextMeshColor::m_oLastText, Oxbind::Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<QuarnEngine::HideInInspector>();
    c.Property("Color", &vxTextMeshColor::get_Color, &vxTextMeshColor::set_Color);
    c.Property("TextMesh", &vxTextMeshColor::get_TextMesh);
    c.Method("SetText", &vxTextMeshColor::SetText);
    c.Method("ApplyColor", &vxTextMeshColor::ApplyColor);
    c.Method("Update", &vxTextMeshColor::Update, Oxbind::Access::Private);
}
