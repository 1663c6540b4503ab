#pragma once

// A capsule of a radius, full height (caps included) and centre, lying along a local axis
// (0 X, 1 Y, 2 Z). Its radius scales with the larger of the X and Z scale, its length with Y,
// whatever the axis; the kit capsule's cylinder leaves the caps out.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector2.h"

class CapsuleCollider : public Collider
{
    REGISTER_DERIVED_CLASS(CapsuleCollider, Collider)

    CapsuleCollider(MemLabelId label, ObjectCreationMode mode);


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
    void SetHeight(float height);
    void SetDirection(int direction) { m_Direction = direction; }
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    int GetDirection() const { return m_Direction; }
    const Vector3f& GetCenter() const { return m_Center; }
    // (radius, cylinder height) of the kit capsule.
    Vector2f GetGlobalExtents() const;
    // The kit capsule's world pose: the centre, and the rotation that turns its Y axis onto the direction.
    void CalculateTransform(Vector3f& position, Quaternionf& rotation) const;

protected:
    ~CapsuleCollider() override {}

private:
    float m_Radius;
    float m_Height;
    int m_Direction;
    Vector3f m_Center;
};

void RegisterClass_CapsuleCollider();
