/*
 * Re-parents transforms, either resetting a child to the neutral pose under its new parent or
 * handing all children of one object to another. The component overload and the great-parent
 * method only look up transforms and pass them on to the overloads that do the work. No state is
 * kept, and the Refs are used without a check, so callers must pass objects that exist.
 */
#include "Scripts/VX/Utilities/vxTransformUtility.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/List.h"

using Oxbind::Overload;
using QuarnEngine::Component;
using QuarnEngine::Quaternion;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;

namespace vx
{
void vxTransformUtility::Attach(Ref<Component> a_rChild, Ref<Component> a_rParent)
{
    Attach(a_rChild->get_transform(), a_rParent->get_transform());
}

void vxTransformUtility::Attach(Ref<Transform> a_rChild, Ref<Transform> a_rParent)
{
    // Parenting comes first because it keeps the world pose by rewriting the local one, which
    // would undo an earlier reset. Under an unrotated, unscaled parent at x 3, a child at world x
    // 5 gets local x 2, and the next line makes it 0.
    a_rChild->set_parent(a_rParent);
    a_rChild->set_localPosition(Vector3::get_zero());
    a_rChild->set_localRotation(Quaternion::get_identity());
    a_rChild->set_localScale(Vector3::get_one());
}

void vxTransformUtility::DetachChildrenFromParent(Ref<Transform> a_rParent)
{
    a_rParent->DetachChildren();
}

void vxTransformUtility::DetachChildrenFromParent(Ref<Transform> a_rParent, Ref<Transform> a_rNewParent)
{
    // Taken first: each move shifts the children that are left, so walking the live list would skip
    // every other one.
    const int32_t count = a_rParent->get_childCount();
    auto children = Oxbind::New<System::Collections::Generic::List<Transform>>();
    for (int32_t i = 0; i < count; ++i)
        children->Add(a_rParent->GetChild(i));
    for (const Ref<Transform>& child : *children)
        child->set_parent(a_rNewParent);
}

void vxTransformUtility::DetachChildrenFromParentToGreatParent(Ref<Transform> a_rParent)
{
    // For a root object the parent is none, so its children become roots too.
    DetachChildrenFromParent(a_rParent, a_rParent->get_parent());
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxTransformUtility)
void vx::vxTransformUtility::Bind(Oxbind::ClassBuilder<vxTransformUtility>& c)
{
    // Overload selects by signature, since the bare name of an overloaded function is ambiguous.
    c.Method("Attach", Overload<void(Ref<Component>, Ref<Component>)>(&vxTransformUtility::Attach));
    c.Method("Attach", Overload<void(Ref<Transform>, Ref<Transform>)>(&vxTransformUtility::Attach));
    c.Method("DetachChildrenFromParent", Overload<void(Ref<Transform>)>(&vxTransformUtility::DetachChildrenFromParent));
    c.Method("DetachChildrenFromParent", Overload<void(Ref<Transform>, Ref<Transform>)>(&vxTransformUtility::DetachChildrenFromParent));
    c.Method("DetachChildrenFromParentToGreatParent", &vxTransformUtility::DetachChildrenFromParentToGreatParent);
}
