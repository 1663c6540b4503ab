// What the components that generate a mesh share: the holder of their own mesh, the release of a
// superseded holder, and the mesh filter and renderer that show the mesh.
#pragma once

#include "Scripts/QuarnEngine/Component.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/VX/Containers/vxReference_OneOwner_Object.h"

namespace vx::OwnedMesh
{
using Holder = Oxbind::Ref<vxReference_OneOwner_Object>;

// Present, live and made by `owner`: a holder read back from scene data or copied from another
// component is someone else's.
bool IsOwn(Holder holder, Oxbind::Ref<QuarnEngine::Object> owner);
// A new holder owning a new empty mesh, marked dynamic when asked.
Holder NewMeshHolder(Oxbind::Ref<QuarnEngine::Object> owner, bool dynamic);
// When `last` is no longer `current`, destroys it if `owner` owns it; then remembers `current`.
void ReleaseLost(Oxbind::Ref<QuarnEngine::Object> owner, Holder current, Holder& last);
// A mesh filter (added when missing) showing `mesh`, and a mesh renderer beside it.
void ShowOnFilter(QuarnEngine::Component& owner, Oxbind::Ref<QuarnEngine::Mesh> mesh);
} // namespace vx::OwnedMesh
