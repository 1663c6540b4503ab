#pragma once

// The physics fixture with the cloth classes and the skinned mesh renderer registered, and a
// maker of interactive cloth.

#include <functional>

#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Tests/Runtime/Dynamics/ClothTestMeshes.h"
#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"

class ClothFixture : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        RegisterClass_Cloth();
        RegisterClass_InteractiveCloth();
        RegisterClass_SkinnedCloth();
        RegisterClass_ClothRenderer();
        RegisterClass_SkinnedMeshRenderer();
        PhysicsFixture::SetUp();
    }
    std::vector<int> ExtraClassIDs() const override
    {
        return {ClassID_Cloth, ClassID_InteractiveCloth, ClassID_SkinnedCloth, ClassID_ClothRenderer, ClassID_SkinnedMeshRenderer};
    }

    // An interactive cloth of the mesh at the position, made by activating its game object.
    static Quarn::InteractiveCloth& NewCloth(Mesh& mesh, const Vector3f& position = Vector3f(0, 0, 0),
                                             const std::function<void(Quarn::InteractiveCloth&)>& configure = nullptr)
    {
        Quarn::GameObject& gameObject = NewInactive("Cloth", position);
        Quarn::InteractiveCloth& cloth = AddComponentOfClass<Quarn::InteractiveCloth>(gameObject, ClassID_InteractiveCloth);
        cloth.SetMesh(&mesh);
        if (configure)
            configure(cloth);
        gameObject.Activate();
        return cloth;
    }
    // A cloth of the grid held along its row 0 by a thin static box at `holderY`, damped so that it
    // has stopped swinging after 2 s, thin so that only the edge attaches.
    static Quarn::InteractiveCloth& NewHangingCloth(const ClothGrid& grid, float size, float holderY)
    {
        Quarn::GameObject& holder = NewInactive("Holder", Vector3f(0, holderY, -0.5F * size));
        BoxCollider& box = AddBox(holder, Vector3f(size + 1.0F, 0.2F, 0.1F));
        holder.Activate();
        return NewCloth(*grid.mesh, Vector3f(0, holderY, 0), [&](Quarn::InteractiveCloth& made) {
            dynamic_array<ClothAttachment> attachments;
            attachments.push_back().m_Collider = &box;
            attachments.back().m_TwoWayInteraction = false;
            attachments.back().m_Tearable = false;
            made.SetAttachedColliders(attachments);
            made.SetDamping(0.9F);
            made.SetThickness(0.01F);
        });
    }
    static ClothRenderer& AddRenderer(Quarn::InteractiveCloth& cloth)
    {
        return AddComponentOfClass<ClothRenderer>(cloth.GetGameObject(), ClassID_ClothRenderer);
    }
};
