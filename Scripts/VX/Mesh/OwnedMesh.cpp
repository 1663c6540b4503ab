/*
 * Manages the life of a generated mesh through a holder object that records its owner. A component
 * checks IsOwn, makes a holder when that fails, and calls ReleaseLost after replacing one.
 */
#include "Scripts/VX/Mesh/OwnedMesh.h"

#include "Scripts/QuarnEngine/GameObject.h"

using QuarnEngine::Mesh;
using QuarnEngine::MeshFilter;
using QuarnEngine::MeshRenderer;
using QuarnEngine::Object;

namespace vx::OwnedMesh
{
bool IsOwn(Holder holder, Oxbind::Ref<Object> owner)
{
    return Object::op_Implicit(holder) && Object::op_Equality(holder->get_Owner(), owner);
}

Holder NewMeshHolder(Oxbind::Ref<Object> owner, bool dynamic)
{
    Holder holder = QuarnEngine::ScriptableObject::CreateInstance<vxReference_OneOwner_Object>();
    Oxbind::Ref<Mesh> mesh = Oxbind::New<Mesh>();
    if (dynamic)
        mesh->MarkDynamic();
    holder->Create(mesh, owner, true);
    return holder;
}

void ReleaseLost(Oxbind::Ref<Object> owner, Holder current, Holder& last)
{
    if (Object::op_Equality(last, current))
        return;
    // A holder with another owner is only forgotten, since destroying it would take it from the
    // component that still uses it.
    if (IsOwn(last, owner))
        Object::DestroyImmediate(last);
    last = current;
}

void ShowOnFilter(QuarnEngine::Component& owner, Oxbind::Ref<Mesh> mesh)
{
    Oxbind::Ref<MeshFilter> filter = owner.GetComponent<MeshFilter>();
    if (!Object::op_Implicit(filter))
        filter = owner.get_gameObject()->AddComponent<MeshFilter>();
    // Repeated calls with the same mesh add no component and write nothing to the filter.
    if (Object::op_Inequality(filter->get_sharedMesh(), mesh))
        filter->set_sharedMesh(mesh);
    if (!Object::op_Implicit(owner.GetComponent<MeshRenderer>()))
        owner.get_gameObject()->AddComponent<MeshRenderer>();
}
} // namespace vx::OwnedMesh
