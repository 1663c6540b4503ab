#pragma once

// A collider that is a line rather than a volume: a kit capsule of almost no radius, flagged as a
// swept shape, laid along the game object's local -Y axis below a local centre. It weighs nothing
// in its body's mass frame and keeps its shape on the body it was made on when re-parented.

#include "Runtime/Dynamics/Collider.h"

class RaycastCollider : public Collider
{
    REGISTER_DERIVED_CLASS(RaycastCollider, Collider)

    RaycastCollider(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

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

    void SetLength(float length);
    void SetCenter(const Vector3f& center);
    float GetLength() const { return m_Length; }
    const Vector3f& GetCenter() const { return m_Center; }
    // The line's length in world units, never below 0.00001.
    float GetGlobalLength() const;
    // The kit capsule's world pose: under the centre by half the length, its axis along -Y.
    void CalculateTransform(Vector3f& position, Quaternionf& rotation) const;

protected:
    ~RaycastCollider() override {}

private:
    Vector3f m_Center;
    float m_Length;
};

void RegisterClass_RaycastCollider();
