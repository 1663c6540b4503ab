// vx.PositionsSnapshot: the local x, y and rotation of transforms, put back on demand (local z 0);
// vx.vxPrefabBuilderUtility: a prefab cloned onto a parent's origin and orientation at unit scale.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Component.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace vx
{
using Oxbind::Ref;

class PositionsSnapshot : public System::Object
{
    OXBIND_CLASS(PositionsSnapshot, System::Object)
public:
    using Transform = QuarnEngine::Transform;
    using TransformList = System::Collections::Generic::List<Transform>;

    class SnapshotItem : public System::Object
    {
        OXBIND_CLASS(SnapshotItem, System::Object)
    public:
        explicit SnapshotItem(Ref<Transform> a_rTransform);
        // A transform destroyed since the capture is skipped.
        void Restore();

    private:
        QuarnEngine::Vector2 position;
        QuarnEngine::Quaternion rotation;
        Ref<Transform> transform;
    };

    PositionsSnapshot();
    explicit PositionsSnapshot(Ref<Transform> a_rTransform);
    explicit PositionsSnapshot(Ref<TransformList> a_rTransforms);

    static Ref<PositionsSnapshot> CreateSnapshot(Ref<QuarnEngine::Component> a_rComponent);
    void Restore();

private:
    Ref<System::Collections::Generic::List<SnapshotItem>> snapshotItems;
};

class vxPrefabBuilderUtility : public System::Object
{
    OXBIND_CLASS(vxPrefabBuilderUtility, System::Object)
public:
    static Ref<QuarnEngine::GameObject> BuildPrefab(Ref<QuarnEngine::GameObject> a_rPrefab, Ref<QuarnEngine::Component> a_rParent);
};
} // namespace vx
