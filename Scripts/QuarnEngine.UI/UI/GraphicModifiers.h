// What a graphic asks of the components beside it: vertex modifiers rewrite its vertex list after it
// is filled, material modifiers (the mask) pass its material on in component order, and components
// that care hear when a sibling graphic is enabled or disabled.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/UIVertex.h"

namespace QuarnEngine
{
class Material;
}

namespace QuarnEngine::UI
{
using Oxbind::Ref;

class IVertexModifier : public Oxbind::Interface
{
    OXBIND_INTERFACE(IVertexModifier)
public:
    virtual void ModifyVertices(Ref<System::Collections::Generic::List<UIVertex>> verts) = 0;
};

class IMaterialModifier : public Oxbind::Interface
{
    OXBIND_INTERFACE(IMaterialModifier)
public:
    virtual Ref<Material> GetModifiedMaterial(Ref<Material> baseMaterial) = 0;
};

class IGraphicEnabledDisabled : public Oxbind::Interface
{
    OXBIND_INTERFACE(IGraphicEnabledDisabled)
public:
    virtual void OnSiblingGraphicEnabledDisabled() = 0;
};
} // namespace QuarnEngine::UI
