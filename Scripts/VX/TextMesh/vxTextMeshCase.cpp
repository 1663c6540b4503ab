/*
 * Reads the text mesh's text, converts its case and writes it back over the original. Awake finds
 * the text mesh that the later calls work on. ApplyConstraint is public so that another component
 * can have the case settled before it measures, as vxTextMeshSize does.
 */
#include "Scripts/VX/TextMesh/vxTextMeshCase.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Attributes.h"

using namespace Oxbind::Literals;

namespace vx
{
void vxTextMeshCase::Awake()
{
    m_rTextMesh = GetComponent<QuarnEngine::TextMesh>();
}

void vxTextMeshCase::Start()
{
    ApplyConstraint();
}

void vxTextMeshCase::LateUpdate()
{
    ApplyConstraint();
}

// The original spelling is not kept, so switching back to Free stops further conversion but does
// not bring the earlier case back.
void vxTextMeshCase::ApplyConstraint()
{
    if (textCase == ETextCase::Free || QuarnEngine::Object::op_Equality(m_rTextMesh, nullptr))
        return;
    Ref<System::String> text = m_rTextMesh->get_text();
    if (text == nullptr)
        return;
    // Free has already returned, so every value other than UpperCase is lowered here.
    m_rTextMesh->set_text(textCase == ETextCase::UpperCase ? text->ToUpper() : text->ToLower());
}
} // namespace vx

OXBIND_DEFINE_ENUM(vx, ETextCase)
{
    c.Value("Free", vx::ETextCase::Free);
    c.Value("UpperCase", vx::ETextCase::UpperCase);
    c.Value("LowerCase", vx::ETextCase::LowerCase);
}

OXBIND_DEFINE_CLASS(vx, vxTextMeshCase)
void vx::vxTextMeshCase::Bind(Oxbind::ClassBuilder<vxTextMeshCase>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/TextMesh/vxTextMeshCase"_s);
    c.Field("textCase", &vxTextMeshCase::textCase);
    c.Field("m_rTextMesh", &vxTextMeshCase::m_rTextMesh, Oxbind::Access::Private);
    c.Method("ApplyConstraint", &vxTextMeshCase::ApplyConstraint);
    c.Method("Awake", &vxTextMeshCase::Awake, Oxbind::Access::Private);
    c.Method("Start", &vxTextMeshCase::Start, Oxbind::Access::Private);
    c.Method("LateUpdate", &vxTextMeshCase::LateUpdate, Oxbind::Access::Private);
}
