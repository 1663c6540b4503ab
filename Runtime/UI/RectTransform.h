#pragma once

// The transform of every user-interface object: besides the pose it describes a rectangle through
// two anchors (fractions of the parent's rectangle), a pivot (a fraction of its own rectangle), a
// size delta added to the distance between the anchors and an anchored position that places the
// pivot relative to the anchors. It keeps its local position and its rectangle (in its own space,
// relative to the pivot) in step with them, and tells the components of its object and of its
// descendants when a rectangle changes ("OnRectTransformDimensionsChange", deepest first).

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

namespace UI
{
// What a layout component drives on a rect transform (the script enumeration's values). Nothing
// keeps them: recording a driver has no effect.
typedef int DrivenProperties;
enum
{
    kDrivenNone = 0,
    kDrivenAll = -1
};

// Results of UpdateCachedRect.
enum
{
    kRectLocalPositionChanged = 0x1,
    kRectChanged = 0x2
};

class RectTransform : public Transform
{
    REGISTER_DERIVED_CLASS(RectTransform, Transform)

    RectTransform(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(Quarn::DeactivateOperation operation) override;

    // The cached rectangle; an all-zero cache is recomputed first.
    Rectf GetRect();
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // A value within the tolerance of the stored one changes nothing.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    // Equal when each component differs by less than max(8e-5, 1e-6 * the larger magnitude).
    static bool CompareIgnoreLeastSignificantBits(const Vector2f& a, const Vector2f& b);

    // Recomputes the local position and the cached rectangle; kRectLocalPositionChanged and
    // kRectChanged say what changed.
    int UpdateCachedRect();
    // UpdateCachedRect, and when the rectangle changed the children's and the message.
    void DirtyRect();
    Rectf CalculateRectInParentSpace();
    Vector3f CalculateLocalPosition();
    void OnTransformChanged(int bits);

    // World position and rectangle, and their restoration after the parent changed.
    void GetWorldSpace(Vector3f& position, Rectf& rect);
    void SetWorldSpace(const Vector3f& position, const Rectf& rect);

    void SetDrivenByObject(const Object*) {}
    void SetDrivenProperties(DrivenProperties) {}
    Object* GetDrivenByObject() const { return nullptr; }
    // Asks the script side to apply the driven properties again (nothing without scripts).
    void SendReapplyDrivenProperties();

    // For the canvas that drives this rect transform: exact writes announced by its own message.
    using Transform::SetLocalRotationWithoutNotification;
    using Transform::SetLocalScaleWithoutNotification;

protected:
    ~RectTransform() override {}
    void WillChangeParent() override;
    void DidChangeParentKeepingWorldPose() override;

private:
    static void OnTransformChangedMessage(Object* receiver, int, MessageData& data);
    static void DirtyRectRecurse(RectTransform& parent);
    // The parent's rectangle, the empty one without a rect-transform parent.
    Rectf ParentRect();
    Rectf RectIn(const Rectf& parentRect) const;
    int UpdateCachedRectIn(const Rectf& parentRect);

    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    Rectf m_CachedRect;
    // The world placement taken before a re-parenting.
    Vector3f m_WorldPositionBeforeParentChange;
    Rectf m_RectBeforeParentChange;
};

// Whether the transform is a rect transform (its class derives from RectTransform's).
bool IsRectTransform(const Transform* transform);
} // namespace UI

void RegisterClass_RectTransform();
