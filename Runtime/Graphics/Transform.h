#pragma once

// The component that places a game object: local rotation, position and scale relative to the
// parent transform, the parent link and the ordered children. The transforms of a scene form a
// forest; world-space values are computed from the local values up the parent chain, and the
// local-to-world matrix is cached per transform until a change reaches it.

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

// Bits of a transform type (TransformType of the math module plus the mirror bit).
enum
{
    kTransformTypeNoScale = 0,
    kTransformTypeUniformScale = 0x01,
    kTransformTypeNonUniformScale = 0x02,
    kTransformTypeOddNegativeScale = 0x04
};

// Bits of the change mask announced by SendTransformChanged.
enum TransformChangeMask
{
    kTransformChangePosition = 0x01,
    kTransformChangeRotation = 0x02,
    kTransformChangeScale = 0x08,
    kTransformChangeAnimation = 0x10,
    kTransformChangeParent = 0x20,
    kTransformChangeLoaded = 0x40,
    kTransformChangeSiblingOrder = 0x80,
    kTransformChangePositionRotationScale = kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale
};

class Transform : public Quarn::Component
{
    REGISTER_DERIVED_CLASS(Transform, Component)

    enum SetParentOption
    {
        kSetParentWorldPositionStays = 0x01,
        kSetParentLocalValuesStay = 0x02,
        kSetParentNoNotifications = 0x08
    };

    typedef dynamic_array<ImmediatePtr<Transform> > TransformComList;
    // The world-matrix walk keeps at most this many transforms on its stack.
    enum { kMaxMatrixStack = 31 };

    Transform(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<false>&) override;
    void VirtualRedirectTransfer(RemapPPtrTransfer&) override;
    void VirtualRedirectTransfer(ProxyTransfer&) override;
    int CalculateSupportedMessages() override;
    void SupportedMessagesDidChange(int mask) override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // ---- Local values ---------------------------------------------------------------------------

    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotationSafe(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalEulerAngles(const Vector3f& degrees);
    Vector3f GetLocalEulerAngles() const;

    // Store only a real change, record it in the pending mask and announce nothing.
    void SetLocalPositionOnCompareWithoutNotification(const Vector3f& position);
    void SetLocalRotationOnCompareWithoutNotification(const Quaternionf& rotation);
    void SetLocalScaleOnCompareWithoutNotification(const Vector3f& scale);

    // Exact local stores: recorded as pending changes, which the next SendTransformChanged (or the
    // root's SendTransformChangedToModifiedTransforms) announces; no comparison, no message. Used by a
    // subclass that places itself (a rect transform) and by animation write jobs, which may run them on
    // worker threads for hierarchies no other thread touches meanwhile.
    void SetLocalPositionWithoutNotification(const Vector3f& position)
    {
        m_LocalPosition = position;
        m_PendingChanges |= kTransformChangePosition;
    }
    void SetLocalRotationWithoutNotification(const Quaternionf& rotation)
    {
        m_LocalRotation = rotation;
        m_PendingChanges |= kTransformChangeRotation;
    }
    void SetLocalScaleWithoutNotification(const Vector3f& scale)
    {
        m_LocalScale = scale;
        m_PendingChanges |= kTransformChangeScale;
        RecalculateTransformType();
    }

    // ---- Hierarchy ------------------------------------------------------------------------------

    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return int(m_Children.size()); }
    Transform& GetChild(int index) const { return *m_Children[size_t(index)]; }
    const TransformComList& GetChildrenInternal() const { return m_Children; }
    TransformComList& GetChildrenInternal() { return m_Children; }
    // Writes the parent link only (repairs, loaders); the child list is the caller's.
    void SetParentInternal(Transform* parent) { m_Father = parent; }

    // Re-parents; false when refused (a destroyed or activating side, or a cycle).
    bool SetParent(Transform* parent, SetParentOption options = kSetParentWorldPositionStays);
    bool SetParent(Transform* parent, int options) { return SetParent(parent, SetParentOption(options)); }
    // Whether this transform's parent link is that transform (a child list read from a file may
    // list transforms that do not, until they are checked).
    bool NamesAsParent(const Transform& parent) const;
    // For links read from a file that cannot stand: out of the parent's list, and the children
    // that name this transform become roots.
    void LeaveLoadedHierarchy();
    void RemoveFromParent(bool sendMessages);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    void SetSiblingIndex(int index);
    int GetOrder() const;
    ImmediatePtr<Transform>* Find(const Transform* child);
    void ClearChild(Transform* child);
    Transform* GetRoot();

    // ---- Notification ---------------------------------------------------------------------------

    void SendTransformChanged(int mask);
    void SendTransformChangedToModifiedTransforms();
    void SendBeforeParentingChanged();
    void SetCacheDirty();
    void BroadcastMessageAny(const MessageIdentifier& message, MessageData& data);
    int GetPendingChanges() const { return m_PendingChanges; }
    bool GetReceivesChangeMessages() const { return m_ReceivesChangeMessages; }

    // ---- Type ---------------------------------------------------------------------------------

    void RecalculateTransformType();
    int GetLocalScaleType() const { return m_LocalScaleType; }
    bool IsWorldCacheValid() const { return m_WorldCacheValid; }

    // ---- World space (reading) ------------------------------------------------------------------

    TransformType CalculateLocalTransformMatrix(Matrix4x4f& out) const;
    TransformType CalculateTransformMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    TransformType CalculateTransformMatrixIterative(Matrix4x4f& out) const;
    TransformType CalculateTransformMatrixDisableNonUniformScale(Matrix4x4f& out, Matrix4x4f& scaleOnly,
                                                                float& uniformScale) const;
    TransformType CalculateTransformMatrixScaleDelta(Matrix4x4f& out) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;

    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScale() const;
    Vector3f GetWorldScaleLossy() const;

    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformVector(const Vector3f& vector) const;
    Vector3f InverseTransformVector(const Vector3f& vector) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    Vector3f TransformPointWithLocalOffset(const Vector3f& point, const Vector3f& offset) const;

    // ---- World space (writing) ------------------------------------------------------------------

    void SetPosition(const Vector3f& position);
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationSafe(const Quaternionf& rotation);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    void SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void SetWorldRotationAndScaleWithoutNotification(const Matrix3x3f& worldRotationAndScale);
    void SetPositionWithLocalOffset(const Vector3f& point, const Vector3f& offset);
    void RotateAroundSafe(const Vector3f& worldAxis, float radians);

protected:
    ~Transform() override;

    void SetReceivesChangeMessages(bool receives) { m_ReceivesChangeMessages = receives; }

    // Around a re-parenting, for a subclass whose placement holds more than the pose (a rect
    // transform's rectangle): taken before the change, restored after it when the world pose stays.
    virtual void WillChangeParent() {}
    virtual void DidChangeParentKeepingWorldPose() {}

private:
    friend void Quarn::MergeTransformComponents(Transform& from, Transform& to, bool copyLocalValues);

    template<bool kIsPoint>
    Vector3f InverseTransformInternal(const Vector3f& value) const;
    template<bool kNotify>
    void SetPositionAndRotationInternal(const Vector3f& position, const Quaternionf& rotation);
    TransformType CalculateTransformMatrixFromStack(Matrix4x4f& out) const;
    void RemoveFromChildrenOf(Transform& parent);
    bool IsOwnLoadedAncestor() const;
    void RepairLoadedLinks();
    void RemoveAllEntriesFrom(Transform& parent);
    void SetCacheDirtyAlongParentLinks();

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    mutable Matrix4x4f m_WorldMatrixCache;
    mutable uint8_t m_WorldTypeCache;
    mutable bool m_WorldCacheValid;
    uint8_t m_PendingChanges;
    uint8_t m_LocalScaleType;
    bool m_ReceivesChangeMessages;
    TransformComList m_Children;
    ImmediatePtr<Transform> m_Father;
};

// Ancestor is the transform itself or one of its ancestors.
bool IsChildOrSameTransform(Transform& transform, Transform& ancestor);
int GetTransformDepth(Transform& transform);
// Object-name paths: "a/b", "../c", "/Root/a".
Transform* FindRelativeTransformWithPath(Transform& from, const char* path);
Transform* FindActiveTransformWithPath(const char* path);
// Combines type bits up the chain: mirror bits cancel in pairs; non-uniform drops uniform.
TransformType UpdateTransformType(int type, const Transform* transform);
Quaternionf NormalizeSafe(const Quaternionf& q);

void RegisterClass_Transform();
