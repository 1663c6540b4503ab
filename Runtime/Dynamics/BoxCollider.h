#pragma once

// A box of a size and centre in its game object's local space; the world scale goes into its half
// extents (no minimum: a zero axis makes a flat box).

#include "Runtime/Dynamics/Collider.h"

class BoxCollider : public Collider
{
    REGISTER_DERIVED_CLASS(BoxCollider, Collider)

    BoxCollider(MemLabelId label, ObjectCreationMode mode);


    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& anyParent, Vector3f& position, Quaternionf& rotation) override;
    void TransformChanged(int changeMask) override;
    void FetchPoseFromTransform() override;
    PhysicsKit::CCDSkeleton* CreateCCDSkeleton(float scale) override;

    void SetSize(const Vector3f& size);
    void SetCenter(const Vector3f& center);
    const Vector3f& GetSize() const { return m_Size; }
    const Vector3f& GetCenter() const { return m_Center; }
    Vector3f GetGlobalExtents() const;

protected:
    ~BoxCollider() override {}

private:
    Vector3f m_Center;
    Vector3f m_Size;
};

void RegisterClass_BoxCollider();
