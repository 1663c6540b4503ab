#pragma once

// The base of the colliders: one kit shape on the actor of the nearest enclosing Rigidbody, or alone
// on a static actor of its own. It completes each concrete collider's shape description (trigger,
// layer, material), follows layer, trigger, material, enable, activation and transform changes, and
// makes the continuous-collision skeleton of bodies that ask for one.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

namespace PhysicsKit
{
class Shape;
class CCDSkeleton;
struct ShapeDesc;
}
class AABB;
class PhysicMaterial;
class Rigidbody;
class Transform;

class Collider : public Quarn::Component
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Collider, Component)

    // Bit of a change mask: the collider's own offset changed.
    static const int kColliderLocalChange = int(0x80000000u);

    Collider(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Quarn::DeactivateOperation operation) override;
    void SupportedMessagesDidChange(int mask) override;

    virtual void SetEnabled(bool enabled);
    virtual bool SupportsMaterial() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual AABB GetBounds();
    virtual void Create(const Rigidbody* ignoreRigidbody) = 0;
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    virtual void ReCreate();
    // The collider's pose in the unscaled frame of anyParent; false (with the error) when not finite.
    virtual bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& anyParent, Vector3f& position,
                                                        Quaternionf& rotation);
    virtual void TransformChanged(int changeMask);
    virtual void FetchPoseFromTransform();
    virtual PhysicsKit::CCDSkeleton* CreateCCDSkeleton(float scale);

    void FinalizeCreate(PhysicsKit::ShapeDesc& desc, bool setMaterialIndex, const Rigidbody* ignoreRigidbody);
    Rigidbody* FindNewAttachedRigidbody(const Rigidbody* ignoreRigidbody);
    PhysicsKit::Shape* CreateShapeIfNeeded();
    void RecreateCollider(const Rigidbody* ignoreRigidbody);
    void CreateWithoutIgnoreAttach();
    Rigidbody* GetRigidbody() const;
    void RigidbodyMassDistributionChanged();
    void UpdateCCDSkeleton();
    void SetupLayer();
    void FetchPoseFromTransformUtility(const Vector3f& offset);
    // A world pose seen from anyParent's unscaled frame; false (with the error) when not finite.
    static bool RelativeToParent(Transform& anyParent, const Vector3f& worldPosition, const Quaternionf& worldRotation, Vector3f& position,
                                 Quaternionf& rotation);
    bool GetRelativeToParentPositionAndRotationUtility(Transform& transform, Transform& anyParent, const Vector3f& offset,
                                                       Vector3f& position, Quaternionf& rotation);

    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicMaterial> material);
    // The kit index of the referenced material; 0 (the default) when it resolves to no material.
    int GetMaterialIndex() const;
    bool GetIsTrigger() const { return m_IsTrigger; }
    bool GetEnabled() const { return m_Enabled; }
    PhysicsKit::Shape* GetShape() const { return m_Shape; }

protected:
    ~Collider() override;
    bool IsActiveAndEnabled() const;
    // A skeleton from triangles in the shape's own space.
    static PhysicsKit::CCDSkeleton* CreateSkeleton(const Vector3f* vertices, int vertexCount, const uint32_t (*triangles)[3], int triangleCount);
    // The concrete colliders' transform change: the base's, then the shape's pose (relative to its
    // body, or its static pose) and, for a scale change, its geometry.
    void StandardTransformChanged(int changeMask);
    // A primitive collider's size setter resized the live shape: the body's mass and the sweep
    // skeleton follow.
    void ShapeResized();
    // A primitive collider's new centre: the live shape is re-posed and the body's mass frame refreshed.
    void CenterChanged();
    // The live shape follows the transform: its pose relative to its body, or its static pose.
    // Returns the body, or null for a static shape.
    Rigidbody* UpdateShapePose();

    PPtr<PhysicMaterial> m_Material;
    PhysicsKit::Shape* m_Shape;
    bool m_IsTrigger;
    bool m_Enabled;
};

// A finite check of a relative pose, with the error the colliders log.
bool CheckFinitePose(const Vector3f& position, const Quaternionf& rotation);

void RegisterClass_Collider();
