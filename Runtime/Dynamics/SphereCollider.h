#pragma once

// A sphere of a radius and centre in its game object's local space; the largest axis of the world
// scale scales the radius, which never goes below 0.00001.

#include "Runtime/Dynamics/Collider.h"

class SphereCollider : public Collider
{
    REGISTER_DERIVED_CLASS(SphereCollider, Collider)

    SphereCollider(MemLabelId label, ObjectCreationMode mode);


    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    AABB GetBounds() override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& anyParent, Vector3f& position, Quaternionf& rotation) override;
    void TransformChanged(int changeMask) override;
    void FetchPoseFromTransform() override;
    PhysicsKit::CCDSkeleton* CreateCCDSkeleton(float scale) override;

    void SetRadius(float radius);
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    const Vector3f& GetCenter() const { return m_Center; }
    float GetScaledRadius() const;
    Vector3f GetGlobalCenter() const;

protected:
    ~SphereCollider() override {}

private:
    float m_Radius;
    Vector3f m_Center;
};

void RegisterClass_SphereCollider();
