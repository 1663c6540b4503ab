/*
 * Computes a rectangle and a local position from anchors, anchored position, size delta and pivot,
 * measured against the parent's rectangle. Setters store a field and call DirtyRect, which updates
 * this rectangle, then the children that change with it, and then announces it. In the other
 * direction, a local position set from outside reaches OnTransformChanged and is turned back into
 * an anchored position, so the fields remain the source of the layout. The kTransformChangeRect
 * bit marks the class's own moves and keeps the two directions from triggering each other.
 */
#include "Runtime/UI/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/UI/Internal/EngineScriptCalls.h"

using UI::RectTransform;

IMPLEMENT_CLASS_HAS_INIT(RectTransform)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(RectTransform)

namespace UI
{
namespace
{
const Vector2f kDefaultAnchor(0.5F, 0.5F);
const Vector2f kDefaultSizeDelta(100.0F, 100.0F);
// A rect transform marks the moves it makes itself with this bit beside the position's.
const int kTransformChangeRect = kTransformChangeLoaded;

// Compares exactly, so the smallest change counts, and a rectangle containing NaN counts as
// changed every time.
bool SameRect(const Rectf& a, const Rectf& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

void SendToObject(Transform& transform, const MessageIdentifier& message)
{
    if (Quarn::GameObject* gameObject = transform.GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessageAny(message, data);
    }
}
} // namespace

// Below `parent`, child by child: a changed rectangle updates its own children first and is then
// announced, so the deepest changed descendants hear first. Plain transforms and unchanged
// rectangles end the descent of their branch.
void RectTransform::DirtyRectRecurse(RectTransform& parent)
{
    // Just brought up to date by the caller, and the same for all the children.
    const Rectf parentRect = parent.m_CachedRect;
    // Receivers may change the list. A rectangle awakened from a file walks children that were not
    // checked yet: an entry that did not load, or names another parent, is not followed (its own
    // check removes it).
    for (int i = 0; i < parent.GetChildrenCount(); ++i)
    {
        Transform* child = parent.GetChildrenInternal()[size_t(i)];
        if (!IsRectTransform(child) || !child->NamesAsParent(parent))
            continue;
        RectTransform& rect = static_cast<RectTransform&>(*child);
        // Passing the parent's rectangle in spares each child from fetching it again through
        // ParentRect.
        if ((rect.UpdateCachedRectIn(parentRect) & kRectChanged) == 0)
            continue;
        DirtyRectRecurse(rect);
        SendToObject(rect, kOnRectTransformDimensionsChange);
    }
}

bool IsRectTransform(const Transform* transform)
{
    return transform != nullptr && Object::IsDerivedFromClassID(transform->GetClassID(), ClassID_RectTransform);
}

RectTransform::RectTransform(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_AnchorMin(kDefaultAnchor), m_AnchorMax(kDefaultAnchor), m_AnchoredPosition(Vector2f::zero),
      m_SizeDelta(kDefaultSizeDelta), m_Pivot(kDefaultAnchor), m_CachedRect(0, 0, 0, 0)
{
    SetReceivesChangeMessages(true);
}

void RectTransform::InitializeClass()
{
    // Data stored under the name m_Position is read into m_AnchoredPosition.
    RegisterAllowNameConversion("RectTransform", "m_Position", "m_AnchoredPosition");
    Quarn::GameObject::RegisterMessageHandler(ClassID_RectTransform, kTransformChanged, &RectTransform::OnTransformChangedMessage,
                                              ClassID_int);
}

template<class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    // The names are the keys in stored data, so renaming one loses existing values. The cached
    // rectangle is not stored; AwakeFromLoad computes it again.
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(RectTransform)

void RectTransform::OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    static_cast<RectTransform*>(receiver)->OnTransformChanged(data.GetInt());
}

void RectTransform::SupportedMessagesDidChange(int)
{
    // The rectangle follows every change of the transform, whatever else listens.
    SetReceivesChangeMessages(true);
}

// ---- Fields --------------------------------------------------------------------------------------

bool RectTransform::CompareIgnoreLeastSignificantBits(const Vector2f& a, const Vector2f& b)
{
    for (int i = 0; i < 2; ++i)
    {
        const float difference = std::fabs(b[i] - a[i]);
        const float magnitude = std::max(std::fabs(a[i]), std::fabs(b[i]));
        // The absolute limit rules up to a magnitude of 80, the relative one beyond. Near 1 a
        // difference of 0.00005 counts as equal; near 1000 the limit is 0.001, so 0.0005 does too.
        const float tolerance = std::max(8e-5F, 1e-6F * magnitude);
        // Written as a negation so that a NaN difference counts as unequal.
        if (!(difference < tolerance))
            return false;
    }
    return true;
}

namespace
{
void SetField(RectTransform& rect, Vector2f& field, const Vector2f& value)
{
    // Compared with the stored value, so a step below the tolerance is dropped and does not add
    // up: a caller that keeps adding 0.00005 to the value it reads back never moves the field.
    if (RectTransform::CompareIgnoreLeastSignificantBits(field, value))
        return;
    field = value;
    rect.DirtyRect();
}
} // namespace

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetField(*this, m_AnchorMin, value);
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetField(*this, m_AnchorMax, value);
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetField(*this, m_AnchoredPosition, value);
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetField(*this, m_SizeDelta, value);
}

void RectTransform::SetPivot(const Vector2f& value)
{
    SetField(*this, m_Pivot, value);
}

// ---- The rectangle -------------------------------------------------------------------------------

Rectf RectTransform::GetRect()
{
    // An all-zero rectangle doubles as the mark for "not computed yet", so one that really is all
    // zero is computed on every call. The update can also move the transform and send a change
    // message, so this getter is not free of side effects.
    if (m_CachedRect.x == 0 && m_CachedRect.y == 0 && m_CachedRect.width == 0 && m_CachedRect.height == 0)
        UpdateCachedRect();
    return m_CachedRect;
}

Rectf RectTransform::ParentRect()
{
    Transform* parent = GetParent();
    // Under a plain transform, or with no parent, anchors have no effect: every anchor falls on
    // the origin.
    return IsRectTransform(parent) ? static_cast<RectTransform*>(parent)->GetRect() : Rectf(0, 0, 0, 0);
}

Rectf RectTransform::CalculateRectInParentSpace()
{
    return RectIn(ParentRect());
}

// The anchors pick two points in the parent's rectangle, and the size delta is added to the
// distance between them. In a parent at -50 of width 100, anchors 0.5, anchored position 10, size
// delta 20 and pivot 0.5 give x = 0 + 10 - 10 = 0 and width 20. Anchors 0 and 1 with position 0
// and size delta -10 give x = -45 and width 90.
inline Rectf RectTransform::RectIn(const Rectf& p) const
{
    const float minX = p.x + p.width * m_AnchorMin.x;
    const float minY = p.y + p.height * m_AnchorMin.y;
    const float maxX = p.x + p.width * m_AnchorMax.x;
    const float maxY = p.y + p.height * m_AnchorMax.y;
    Rectf r;
    r.x = (minX + m_AnchoredPosition.x) - m_SizeDelta.x * m_Pivot.x;
    r.y = (minY + m_AnchoredPosition.y) - m_SizeDelta.y * m_Pivot.y;
    r.width = (maxX - minX) + m_SizeDelta.x;
    r.height = (maxY - minY) + m_SizeDelta.y;
    return r;
}

Vector3f RectTransform::CalculateLocalPosition()
{
    const Rectf r = CalculateRectInParentSpace();
    return Vector3f(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, GetLocalPosition().z);
}

int RectTransform::UpdateCachedRect()
{
    return UpdateCachedRectIn(ParentRect());
}

int RectTransform::UpdateCachedRectIn(const Rectf& parentRect)
{
    const Rectf r = RectIn(parentRect);
    const Vector3f p(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, GetLocalPosition().z);
    int result = 0;
    const Vector3f& current = GetLocalPosition();
    if (p.x != current.x || p.y != current.y || p.z != current.z)
    {
        // Set silently first, then announced with kTransformChangeRect, so that OnTransformChanged
        // does not take it for an outside move and write the anchored position again.
        SetLocalPositionWithoutNotification(p);
        SendTransformChanged(kTransformChangePosition | kTransformChangeRect);
        result = kRectLocalPositionChanged;
    }
    // Stored relative to the pivot, the origin of the children's space. The rectangle from 0 to 20
    // with its pivot at 10 is cached as x = -10, width 20. Changing only the anchored position
    // shifts r and p alike and leaves this as it was.
    const Rectf candidate(r.x - p.x, r.y - p.y, r.width, r.height);
    if (!SameRect(candidate, m_CachedRect))
    {
        m_CachedRect = candidate;
        result |= kRectChanged;
    }
    return result;
}

void RectTransform::DirtyRect()
{
    // A mere move ends here: the children's rectangles depend on this one's size and pivot, not on
    // where it lies.
    if ((UpdateCachedRect() & kRectChanged) == 0)
        return;
    DirtyRectRecurse(*this);
    SendToObject(*this, kOnRectTransformDimensionsChange);
}

void RectTransform::OnTransformChanged(int bits)
{
    if ((bits & kTransformChangeParent) != 0)
    {
        DirtyRect();
        return;
    }
    // Only a position set from outside: not our own notifications (0x41), not sibling reorders.
    if ((bits & (kTransformChangePosition | kTransformChangeRect | kTransformChangeSiblingOrder)) != kTransformChangePosition)
        return;
    const Rectf r = CalculateRectInParentSpace();
    const Vector3f& local = GetLocalPosition();
    // The anchored position is corrected by the gap between the actual local position and the one
    // the fields produce. With the fields giving 10, an anchored position of 10 and a local x of
    // 25, the result is 25 + 10 - 10 = 25.
    const Vector2f moved((local.x + m_AnchoredPosition.x) - (r.x + r.width * m_Pivot.x),
                         (local.y + m_AnchoredPosition.y) - (r.y + r.height * m_Pivot.y));
    SetAnchoredPosition(moved);
}

// ---- World space ---------------------------------------------------------------------------------

void RectTransform::GetWorldSpace(Vector3f& position, Rectf& rect)
{
    // The rectangle comes first because GetRect may still move the transform, which would make a
    // position read earlier stale.
    rect = GetRect();
    position = GetPosition();
}

void RectTransform::SetWorldSpace(const Vector3f& position, const Rectf& rect)
{
    UpdateCachedRect();
    // Width is anchor distance plus size delta, so a difference in width carries over one to one:
    // if 100 is wanted, the new parent yields 140 and the size delta is 20, it becomes -20.
    m_SizeDelta.x += rect.width - m_CachedRect.width;
    m_SizeDelta.y += rect.height - m_CachedRect.height;
    UpdateCachedRect();

    const Vector3f d = position - GetPosition();
    const Transform* space = GetParent() != nullptr ? GetParent() : this;
    const Matrix4x4f m = space->GetWorldToLocalMatrix();
    // d is an offset, not a point, so only the rotation and scale part of the matrix is applied
    // and its translation left out. Under a parent scaled by 2, a world offset of 4 becomes 2.
    const Vector2f corrected(m_AnchoredPosition.x + (m[0] * d.x + m[4] * d.y + m[8] * d.z),
                             m_AnchoredPosition.y + (m[1] * d.x + m[5] * d.y + m[9] * d.z));
    // A parent of zero scale has no inverse: the position cannot be restored, and a non-finite
    // anchored position would poison every rectangle below.
    if (IsFinite(corrected))
        m_AnchoredPosition = corrected;
    DirtyRect();
}

void RectTransform::WillChangeParent()
{
    // Has to run while the old parent is still set; DidChangeParentKeepingWorldPose reads these
    // two members back once the new one is in place.
    GetWorldSpace(m_WorldPositionBeforeParentChange, m_RectBeforeParentChange);
}

void RectTransform::DidChangeParentKeepingWorldPose()
{
    SetWorldSpace(m_WorldPositionBeforeParentChange, m_RectBeforeParentChange);
}

// ---- Life cycle ----------------------------------------------------------------------------------

void RectTransform::Reset()
{
    Super::Reset();
    m_AnchorMin = kDefaultAnchor;
    m_AnchorMax = kDefaultAnchor;
    m_AnchoredPosition = Vector2f::zero;
    m_SizeDelta = kDefaultSizeDelta;
    m_Pivot = kDefaultAnchor;
}

void RectTransform::SmartReset()
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    SpriteRenderer* renderer = static_cast<SpriteRenderer*>(gameObject->QueryComponentExactTypeImplementation(ClassID_SpriteRenderer));
    if (renderer == nullptr)
        return;
    Sprite* sprite = renderer->GetSprite();
    if (sprite == nullptr)
    {
        SetSizeDelta(Vector2f::one);
        return;
    }
    const float pixelsPerUnit = sprite->GetPixelsToUnits();
    const Vector2f size(sprite->GetRect().width / pixelsPerUnit, sprite->GetRect().height / pixelsPerUnit);
    SetSizeDelta(size);
    // The pivot below is divided by the size, so an empty sprite keeps its present pivot.
    if (size.x == 0 || size.y == 0)
        return;
    const AABB bounds = sprite->GetBounds(Vector2f::zero);
    // Centre minus extent is the sprite's lower corner, and the pivot is the origin's share of the
    // way across from it. Centre 0.5, extent 1 and size 2 put the corner at -0.5 and the pivot at
    // 0.25.
    SetPivot(Vector2f(-(bounds.GetCenter().x - bounds.GetExtent().x) / size.x, -(bounds.GetCenter().y - bounds.GetExtent().y) / size.y));
}

void RectTransform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Works even if the parent has not awakened yet: its cached rectangle is still all zero, so
    // GetRect computes it on demand.
    DirtyRect();
    SendReapplyDrivenProperties();
}

void RectTransform::Deactivate(Quarn::DeactivateOperation operation)
{
    // Sent only when the component itself is destroyed, not on a plain deactivation, and before
    // the base class deactivates it.
    if (operation == Quarn::kDeactivateComponentDestroyed)
    {
        MessageData data;
        BroadcastMessageAny(kOnRectTransformRemoved, data);
    }
    Super::Deactivate(operation);
    SendReapplyDrivenProperties();
}

void RectTransform::SendReapplyDrivenProperties()
{
    InvokeEngineScriptStatic("RectTransform", "SendReapplyDrivenProperties", this);
}
} // namespace UI
