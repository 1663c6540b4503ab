// vx.vxTransformUtility: attaching an object under another in the neutral local pose, and moving all
// children of an object elsewhere. Re-parenting keeps each child's world pose.
#pragma once

#include "Scripts/QuarnEngine/Component.h"

namespace vx
{
using Oxbind::Ref;

class vxTransformUtility : public System::Object
{
    OXBIND_CLASS(vxTransformUtility, System::Object)
public:
    static void Attach(Ref<QuarnEngine::Component> a_rChild, Ref<QuarnEngine::Component> a_rParent);
    static void Attach(Ref<QuarnEngine::Transform> a_rChild, Ref<QuarnEngine::Transform> a_rParent);
    static void DetachChildrenFromParent(Ref<QuarnEngine::Transform> a_rParent);
    // In child order; a none new parent makes them root objects.
    static void DetachChildrenFromParent(Ref<QuarnEngine::Transform> a_rParent, Ref<QuarnEngine::Transform> a_rNewParent);
    static void DetachChildrenFromParentToGreatParent(Ref<QuarnEngine::Transform> a_rParent);
};
} // namespace vx
