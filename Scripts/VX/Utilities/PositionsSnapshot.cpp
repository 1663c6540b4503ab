/*
 * Captures the local x, y and rotation of transforms and writes them back on request, and clones
 * prefabs under a parent. A PositionsSnapshot holds one SnapshotItem per captured transform, and
 * its Restore passes the call on to each item. Items stay in the list after a restore, so the same
 * snapshot can be applied repeatedly.
 */
#include "Scripts/VX/Utilities/PositionsSnapshot.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Vector3.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::New;
using Oxbind::Overload;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;

namespace vx
{
// Reads the pose at construction, so the transform must be valid here; only Restore copes with one
// that is gone.
PositionsSnapshot::SnapshotItem::SnapshotItem(Ref<Transform> a_rTransform) : transform(a_rTransform)
{
    const Vector3 local = a_rTransform->get_localPosition();
    position = QuarnEngine::Vector2(local.x, local.y);
    rotation = a_rTransform->get_localRotation();
}

void PositionsSnapshot::SnapshotItem::Restore()
{
    if (!QuarnEngine::Object::op_Implicit(transform))
        return;
    // Depth is not captured: a transform taken at local (1, 2, 5) comes back at (1, 2, 0).
    transform->set_localPosition(Vector3(position.x, position.y, 0.0F));
    transform->set_localRotation(rotation);
}

// The other constructors delegate to this one, so the list exists before they add to it. A
// snapshot made this way is empty and its Restore does nothing.
PositionsSnapshot::PositionsSnapshot() : snapshotItems(New<System::Collections::Generic::List<SnapshotItem>>()) {}

PositionsSnapshot::PositionsSnapshot(Ref<Transform> a_rTransform) : PositionsSnapshot()
{
    snapshotItems->Add(New<SnapshotItem>(a_rTransform));
}

// Items follow the order of the list, and a transform listed twice gets two items with the same
// pose.
PositionsSnapshot::PositionsSnapshot(Ref<TransformList> a_rTransforms) : PositionsSnapshot()
{
    for (const Ref<Transform>& transform : *a_rTransforms)
        snapshotItems->Add(New<SnapshotItem>(transform));
}

Ref<PositionsSnapshot> PositionsSnapshot::CreateSnapshot(Ref<QuarnEngine::Component> a_rComponent)
{
    return New<PositionsSnapshot>(a_rComponent->get_transform());
}

void PositionsSnapshot::Restore()
{
    for (const Ref<SnapshotItem>& item : *snapshotItems)
        item->Restore();
}

// The parent is used straight away, so unlike in BuildComponent it is required.
Ref<QuarnEngine::GameObject> vxPrefabBuilderUtility::BuildPrefab(Ref<QuarnEngine::GameObject> a_rPrefab, Ref<QuarnEngine::Component> a_rParent)
{
    Ref<QuarnEngine::Transform> parent = a_rParent->get_transform();
    const Vector3 position = parent->get_position();
    const Quaternion rotation = parent->get_rotation();
    // The clone is created at the parent's world pose, so it already sits on the parent before
    // being attached.
    Ref<QuarnEngine::GameObject> clone = Oxbind::As<QuarnEngine::GameObject>(QuarnEngine::Object::Instantiate(a_rPrefab, position, rotation));
    Ref<QuarnEngine::Transform> cloneTransform = clone->get_transform();
    cloneTransform->set_parent(parent);
    // Set after parenting so that the final local scale is 1 whatever attaching did to it. The
    // clone therefore follows the parent's own scale.
    cloneTransform->set_localScale(Vector3(1.0F, 1.0F, 1.0F));
    return clone;
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, PositionsSnapshot)
void vx::PositionsSnapshot::Bind(ClassBuilder<PositionsSnapshot>& c)
{
    using P = PositionsSnapshot;
    c.Field("snapshotItems", &P::snapshotItems, Access::Private);
    c.Constructor();
    // Constructors are told apart by their argument types alone, so this list has to match the
    // declared ones.
    c.Constructor<Ref<Transform>>();
    c.Constructor<Ref<TransformList>>();
    c.Method("CreateSnapshot", &P::CreateSnapshot);
    c.Method("Restore", &P::Restore);
}

OXBIND_DEFINE_CLASS(vx::PositionsSnapshot, SnapshotItem)
void vx::PositionsSnapshot::SnapshotItem::Bind(ClassBuilder<SnapshotItem>& c)
{
    using I = SnapshotItem;
    c.Field("position", &I::position, Access::Private);
    c.Field("rotation", &I::rotation, Access::Private);
    c.Field("transform", &I::transform, Access::Private);
    c.Constructor<Ref<Transform>>();
    c.Method("Restore", &I::Restore);
}

OXBIND_DEFINE_CLASS(vx, vxPrefabBuilderUtility)
void vx::vxPrefabBuilderUtility::Bind(ClassBuilder<vxPrefabBuilderUtility>& c)
{
    c.Method("BuildPrefab", &vxPrefabBuilderUtility::BuildPrefab);
}
