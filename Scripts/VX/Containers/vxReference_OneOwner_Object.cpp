/*
 * Ties the life of a generated resource to a small asset: Create records the resource, its maker
 * and whether it is owned, and OnDestroy acts on that record.
 */
#include "Scripts/VX/Containers/vxReference_OneOwner_Object.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"

using Oxbind::Access;
using QuarnEngine::Object;

// Overwrites the record and destroys nothing, so a resource recorded earlier stays alive and is
// the caller's to deal with.
void vx::vxReference_OneOwner_Object::Create(Ref<Object> a_rReference, Ref<Object> a_rOwner, bool a_bOwnResource)
{
    m_rReference = a_rReference;
    m_rOwner = a_rOwner;
    m_bOwnResource = a_bOwnResource;
}

void vx::vxReference_OneOwner_Object::OnDestroy()
{
    // At once: the owner may make a new resource in the same frame.
    if (m_bOwnResource && Object::op_Implicit(m_rReference))
        Object::DestroyImmediate(m_rReference);
}

OXBIND_DEFINE_CLASS(vx, vxReference_OneOwner_Object)
void vx::vxReference_OneOwner_Object::Bind(Oxbind::ClassBuilder<vxReference_OneOwner_Object>& c)
{
    c.Field("m_bOwnResource", &vxReference_OneOwner_Object::m_bOwnResource, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<QuarnEngine::HideInInspector>();
    c.Field("m_rReference", &vxReference_OneOwner_Object::m_rReference, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<QuarnEngine::HideInInspector>();
    // No SerializeField, unlike the two private fields above: this is what keeps the owner out of
    // the saved data.
    c.Field("m_rOwner", &vxReference_OneOwner_Object::m_rOwner, Access::Private);
    c.Property("Reference", &vxReference_OneOwner_Object::get_Reference, &vxReference_OneOwner_Object::set_Reference);
    c.Property("Owner", &vxReference_OneOwner_Object::get_Owner);
    c.Method("Create", &vxReference_OneOwner_Object::Create);
    c.Method("OnDestroy", &vxReference_OneOwner_Object::OnDestroy, Access::Private);
}
