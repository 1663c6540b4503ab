// The transform hierarchy: local values, parenting and sibling order, change notification, path
// lookup, consistency repair and the stored form. World-space computations are in TransformWorld.cpp.

#include "Runtime/Graphics/Transform.h"

#include <cmath>
#include <cstring>

#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Quarn::GameObject;

IMPLEMENT_CLASS(Transform)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Transform)

namespace
{
const float kDegreesToRadians = 0.017453294f;
const float kRadiansToDegrees = 57.295776f;
// Squared, so the compare-and-set methods can test a squared distance without taking a root.
const float kSqrEpsilon = Vector3f::epsilon * Vector3f::epsilon;

// An exponent with all bits set means infinity or NaN. Testing the bits avoids a float comparison,
// which NaN would answer with false.
bool IsFinite(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7f800000u) != 0x7f800000u;
}

void SendToGameObject(Transform& transform, const MessageIdentifier& message)
{
    if (GameObject* gameObject = transform.GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessageAny(message, data);
    }
}
}

// A quaternion too short to hold a direction, such as all zeros, becomes the identity instead of
// being divided by almost nothing. A NaN length fails the comparison and passes through, so
// CheckConsistency clears non-finite components before it calls this.
Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < Vector3f::epsilon)
        return Quaternionf::identity();
    return q / length;
}

// The scale starts at zero and becomes one only in Reset or through loaded data. All change bits
// start pending, so the first SendTransformChanged reports position, rotation and scale whatever
// mask it is given.
Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_LocalRotation(Quaternionf::identity()), m_LocalPosition(Vector3f::zero), m_LocalScale(Vector3f::zero),
      m_WorldTypeCache(0), m_WorldCacheValid(false), m_PendingChanges(kTransformChangePositionRotationScale),
      m_LocalScaleType(0), m_ReceivesChangeMessages(false), m_Children(kMemDynamicArray)
{
}

Transform::~Transform() {}

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kSettingsFieldMask);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kSettingsFieldMask);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kSettingsFieldMask);
    // The scale type is derived from the scale and not stored, so it has to be worked out again
    // after every read.
    if constexpr (TransferFunction::kIsReading)
        RecalculateTransformType();
    // A clone takes the local values only. Copying the links too would make it name the source's
    // father and children, whose own links still point to the source.
    if ((transfer.GetFlags() & kIsCloningObject) != 0)
        return;

    transfer.Transfer(m_Children, "m_Children", kHideInEditorMask | kStrongPPtrMask | kHierarchyReferenceMask);
    transfer.Transfer(m_Father, "m_Father", kHideInEditorMask | kHierarchyReferenceMask);
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Transform)

// ---- Local values ----------------------------------------------------------------------------------

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    SendTransformChanged(kTransformChangePosition);
}

// Takes a quaternion of any length; what is stored has unit length or is the identity.
void Transform::SetLocalRotationSafe(const Quaternionf& rotation)
{
    m_LocalRotation = NormalizeSafe(rotation);
    SendTransformChanged(kTransformChangeRotation);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    // The type must match the new scale before listeners run, since they may ask for it.
    RecalculateTransformType();
    SendTransformChanged(kTransformChangePositionRotationScale);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    SetLocalRotationSafe(EulerToQuaternion(degrees * kDegreesToRadians));
}

Vector3f Transform::GetLocalEulerAngles() const
{
    return QuaternionToEuler(NormalizeSafe(m_LocalRotation)) * kRadiansToDegrees;
}

// A squared distance below the threshold counts as no change and leaves no pending bit. Otherwise
// the bit waits in m_PendingChanges until SendTransformChanged delivers it. The cache flag is not
// touched here, so a batch of these calls has to end with a notification, for instance through
// SendTransformChangedToModifiedTransforms.
void Transform::SetLocalPositionOnCompareWithoutNotification(const Vector3f& position)
{
    if (SqrMagnitude(position - m_LocalPosition) < kSqrEpsilon)
        return;
    m_LocalPosition = position;
    m_PendingChanges |= kTransformChangePosition;
}

void Transform::SetLocalRotationOnCompareWithoutNotification(const Quaternionf& rotation)
{
    // q and -q are the same rotation, so the sum is tested as well as the difference: going from
    // (0, 0, 0, 1) to (0, 0, 0, -1) changes nothing. The value is stored as given, without
    // normalizing.
    if (SqrMagnitude(rotation - m_LocalRotation) < kSqrEpsilon || SqrMagnitude(rotation + m_LocalRotation) < kSqrEpsilon)
        return;
    m_LocalRotation = rotation;
    m_PendingChanges |= kTransformChangeRotation;
}

void Transform::SetLocalScaleOnCompareWithoutNotification(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) < kSqrEpsilon)
        return;
    m_LocalScale = scale;
    m_PendingChanges |= kTransformChangeScale;
    RecalculateTransformType();
}

// Sorts the scale into none, uniform or non-uniform, with a flag for an odd number of negative
// axes, which mirrors the object. (2, 2, 2) is uniform; (1, -1, 1) is non-uniform and mirrored;
// (-1, -1, 1) is non-uniform only, as its product is positive. It must run after every change of
// m_LocalScale.
void Transform::RecalculateTransformType()
{
    const float tolerance = 1e-4f;
    const Vector3f& s = m_LocalScale;
    if (std::fabs(s.x - s.y) < tolerance && std::fabs(s.y - s.z) < tolerance)
    {
        if (std::fabs(s.x - 1.0f) < tolerance)
            m_LocalScaleType = kTransformTypeNoScale;
        else
            m_LocalScaleType = s.x < 0.0f ? (kTransformTypeNonUniformScale | kTransformTypeOddNegativeScale) : kTransformTypeUniformScale;
    }
    else
    {
        m_LocalScaleType = kTransformTypeNonUniformScale;
        if (s.x * s.y * s.z < 0.0f)
            m_LocalScaleType |= kTransformTypeOddNegativeScale;
    }
}

// ---- Notification ----------------------------------------------------------------------------------
//
// Links read from a file are checked as each transform awakes, and objects awakened earlier (a
// canvas, a parent) already walk the hierarchy below: the walks follow only children that name the
// parent as theirs, so a loop among links not checked yet is not followed.

void Transform::SendTransformChanged(int mask)
{
    mask |= m_PendingChanges;
    // Cleared before any message goes out: a handler that changes this transform again records new
    // bits, which clearing later would lose.
    m_PendingChanges = 0;
    m_WorldCacheValid = false;

    // Most changes need no game object when nobody listens. A parent change gets through
    // regardless, because the game object has to update its own state. A change of sibling order
    // alone reaches it only when it listens for change messages.
    if (m_ReceivesChangeMessages || (mask & kTransformChangeParent) != 0)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
        {
            if (m_ReceivesChangeMessages)
            {
                MessageData data;
                data.SetInt(mask);
                gameObject->SendMessageAny(kTransformChanged, data);
            }
            if ((mask & (kTransformChangeParent | kTransformChangeSiblingOrder)) != 0)
            {
                gameObject->TransformParentHasChanged();
                MessageData data;
                gameObject->SendMessageAny(kTransformParentChanged, data);
            }
        }
    }

    // The list is indexed and its size read again on each pass, because a handler may add or
    // remove children and so invalidate an iterator. A child gets the position bit whatever
    // happened above, since a parent's rotation or scale moves it too. The parent bit also travels
    // down, so descendants learn that an ancestor was moved elsewhere.
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i])
            if (child->NamesAsParent(*this))
                child->SendTransformChanged(mask | kTransformChangePosition);
}

// Finds the topmost transforms with pending bits and notifies from there. The walk stops at such a
// transform because SendTransformChanged covers everything below it; going on would notify those
// children twice.
void Transform::SendTransformChangedToModifiedTransforms()
{
    if (m_PendingChanges != 0)
    {
        SendTransformChanged(m_PendingChanges);
        return;
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i])
            if (child->NamesAsParent(*this))
                child->SendTransformChangedToModifiedTransforms();
}

// Runs while the old links are still in place, so handlers in the subtree can still see the parent
// they are about to leave.
void Transform::SendBeforeParentingChanged()
{
    SendToGameObject(*this, kBeforeTransformParentChanged);
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i])
            if (child->NamesAsParent(*this))
                child->SendBeforeParentingChanged();
}

// Drops the cached world values of the whole subtree without sending a message. A child's world
// values depend on its ancestors, so clearing this transform alone would leave stale ones below.
void Transform::SetCacheDirty()
{
    m_WorldCacheValid = false;
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i])
            if (child->NamesAsParent(*this))
                child->SetCacheDirty();
}

// Parent first, then children in sibling order. The same data object is handed to every receiver,
// so a change made by one is seen by the next.
void Transform::BroadcastMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageAny(message, data);
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i])
            if (child->NamesAsParent(*this))
                child->BroadcastMessageAny(message, data);
}

// The answer comes back through SupportedMessagesDidChange, which keeps it as a flag, so
// SendTransformChanged need not ask the game object for its handlers each time.
int Transform::CalculateSupportedMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(kTransformChanged) ? Quarn::kSupportsTransformChanged : 0;
}

void Transform::SupportedMessagesDidChange(int mask)
{
    m_ReceivesChangeMessages = (mask & Quarn::kSupportsTransformChanged) != 0;
}

// ---- Hierarchy -------------------------------------------------------------------------------------

ImmediatePtr<Transform>* Transform::Find(const Transform* child)
{
    for (ImmediatePtr<Transform>& entry : m_Children)
        if (static_cast<Transform*>(entry) == child)
            return &entry;
    return m_Children.end();
}

// Changes the list only; the child's own father link is left to the caller.
void Transform::ClearChild(Transform* child)
{
    ImmediatePtr<Transform>* slot = Find(child);
    if (slot != m_Children.end())
        m_Children.erase(slot);
}

// Takes this transform out of the parent's list and keeps the order of the others. The father link
// is not changed, so callers that move the transform set it themselves. Not being listed is
// accepted and does nothing.
void Transform::RemoveFromChildrenOf(Transform& parent)
{
    ImmediatePtr<Transform>* slot = parent.Find(this);
    if (slot == parent.m_Children.end())
        return;
    // Removing the last child only drops the count.
    if (slot + 1 == parent.m_Children.end())
        parent.m_Children.pop_back();
    else
        parent.m_Children.erase(slot);
}

Transform* Transform::GetRoot()
{
    Transform* root = this;
    while (Transform* parent = root->GetParent())
        root = parent;
    return root;
}

// Zero is the answer for the first child, for a root and for a transform its parent does not list,
// so the result alone does not tell these apart.
int Transform::GetOrder() const
{
    Transform* parent = m_Father;
    if (parent == nullptr)
        return 0;
    for (size_t i = 0; i < parent->m_Children.size(); ++i)
        if (static_cast<Transform*>(parent->m_Children[i]) == this)
            return int(i);
    return 0;
}

// The first argument is the one that may lie below. A transform counts as its own ancestor, which
// lets SetParent refuse itself as parent with the same test.
bool IsChildOrSameTransform(Transform& transform, Transform& ancestor)
{
    for (Transform* current = &transform; current != nullptr; current = current->GetParent())
        if (current == &ancestor)
            return true;
    return false;
}

// A root has depth 0, its child 1 and its grandchild 2.
int GetTransformDepth(Transform& transform)
{
    int depth = 0;
    for (Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    return depth;
}

// Moves this transform to the end of the new parent's children, or makes it a root when parent is
// null. Every refusal comes before the first message or link change, so a false result leaves the
// hierarchy as it was. Passing the current parent is allowed and moves the transform to the last
// place.
bool Transform::SetParent(Transform* parent, SetParentOption options)
{
    GameObject* gameObject = GetGameObjectPtr();
    GameObject* newParentGameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    if ((gameObject != nullptr && gameObject->IsDestroying()) || (newParentGameObject != nullptr && newParentGameObject->IsDestroying()))
        return false;

    Transform* oldParent = m_Father;
    GameObject* oldParentGameObject = oldParent != nullptr ? oldParent->GetGameObjectPtr() : nullptr;
    if ((oldParentGameObject != nullptr && oldParentGameObject->IsActivating()) ||
        (newParentGameObject != nullptr && newParentGameObject->IsActivating()))
    {
        DebugStringToFile("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0, "", 583, kError,
                          GetInstanceID());
        return false;
    }

    // A parent inside our own subtree would make a cycle.
    if (parent != nullptr && IsChildOrSameTransform(*parent, *this))
        return false;

    const bool notify = (options & kSetParentNoNotifications) == 0;
    // Keeping the world pose rewrites the local values, which is done only with notifications on.
    // With both options set, the local values stay and the world pose may move.
    const bool keepWorldPose = notify && (options & kSetParentWorldPositionStays) != 0;
    if (notify)
        SendBeforeParentingChanged();
    if (keepWorldPose)
        WillChangeParent();

    // Read while the old parent still applies: after relinking, the same calls would give the pose
    // under the new parent.
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldRotationAndScale;
    if (keepWorldPose)
    {
        GetPositionAndRotation(worldPosition, worldRotation);
        worldRotationAndScale = GetWorldRotationAndScale();
    }

    // Both ends of each link change together, with no message in between, so no handler can see a
    // child whose parent does not list it.
    if (oldParent != nullptr)
        RemoveFromChildrenOf(*oldParent);
    if (parent != nullptr)
        parent->m_Children.push_back(ImmediatePtr<Transform>(this));
    m_Father = parent;

    if (notify)
    {
        int mask;
        if (keepWorldPose)
        {
            // The saved pose is turned into local values under the new parent. Without rotation or
            // scale, a child at world x = 6 that moves under a parent at x = 2 ends with local x =
            // 4. Position and rotation go first, then the scale is fitted to the saved matrix.
            SetPositionAndRotationSafeWithoutNotification(worldPosition, worldRotation);
            SetWorldRotationAndScaleWithoutNotification(worldRotationAndScale);
            DidChangeParentKeepingWorldPose();
            // The world pose is meant to stay, so only the parent change is named here. Bits still
            // pending on this transform are added by SendTransformChanged.
            mask = kTransformChangeParent;
        }
        else
            mask = kTransformChangeParent | kTransformChangePositionRotationScale;
        SendTransformChanged(mask);
        // The parents hear last, when the new hierarchy is complete. If old and new parent are the
        // same, it gets the message twice.
        if (oldParent != nullptr)
            SendToGameObject(*oldParent, kTransformChildrenChanged);
        if (parent != nullptr)
            SendToGameObject(*parent, kTransformChildrenChanged);
    }

    // Without notifications nothing so far has dropped the subtree's cached world values, which
    // still belong to the old parent.
    SetCacheDirty();
    return true;
}

void Transform::RemoveFromParent(bool sendMessages)
{
    Transform* parent = m_Father;
    if (parent == nullptr)
        return;
    // Messages need a game object to receive them; without one the entry is removed silently.
    const bool notify = sendMessages && GetGameObjectPtr() != nullptr;
    if (notify)
        SendBeforeParentingChanged();
    RemoveFromChildrenOf(*parent);
    if (notify)
    {
        SendTransformChanged(kTransformChangeParent);
        SendToGameObject(*parent, kTransformChildrenChanged);
    }
}

// A root, an only child or a transform already in last place is left alone and sends nothing.
void Transform::SetAsLastSibling()
{
    Transform* parent = m_Father;
    if (parent == nullptr)
        return;
    TransformComList& siblings = parent->m_Children;
    if (siblings.size() < 2 || static_cast<Transform*>(siblings.back()) == this)
        return;
    RemoveFromChildrenOf(*parent);
    siblings.push_back(ImmediatePtr<Transform>(this));
    SendTransformChanged(kTransformChangeSiblingOrder);
}

// The mirror of SetAsLastSibling, with the same silent exits. Inserting at the front shifts the
// index of the siblings that stood before it.
void Transform::SetAsFirstSibling()
{
    Transform* parent = m_Father;
    if (parent == nullptr)
        return;
    TransformComList& siblings = parent->m_Children;
    if (siblings.size() < 2 || static_cast<Transform*>(siblings.front()) == this)
        return;
    RemoveFromChildrenOf(*parent);
    siblings.insert(siblings.begin(), ImmediatePtr<Transform>(this));
    SendTransformChanged(kTransformChangeSiblingOrder);
}

// The index is the place the transform has afterwards, and values outside the list go to the
// nearest end. With A, B, C, D, moving A to 2 first leaves B, C, D and then inserts at 2, giving
// B, C, A, D. From 3 upwards it becomes the last.
void Transform::SetSiblingIndex(int index)
{
    Transform* parent = m_Father;
    if (parent == nullptr)
        return;
    TransformComList& siblings = parent->m_Children;
    if (index <= 0)
    {
        SetAsFirstSibling();
        return;
    }
    if (index >= int(siblings.size()) - 1)
    {
        SetAsLastSibling();
        return;
    }
    RemoveFromChildrenOf(*parent);
    siblings.insert(siblings.begin() + index, ImmediatePtr<Transform>(this));
    SendTransformChanged(kTransformChangeSiblingOrder);
}

// ---- Life cycle ------------------------------------------------------------------------------------

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    RecalculateTransformType();
    // Cleared here as well, because a transform without a game object skips the notification that
    // would do it.
    m_WorldCacheValid = false;
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kTransformChangePositionRotationScale);
}

// After a disk load the links are repaired first, since the walk that drops the caches relies on a
// parent chain without loops; no change message is sent. In the other modes the links are taken as
// they are, the scale type is worked out again and the subtree is told that everything changed.
void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kDidLoadFromDisk) != 0)
    {
        RepairLoadedLinks();
        SetCacheDirtyAlongParentLinks();
    }
    else
        SetCacheDirty();
    if ((mode & kDidLoadFromDisk) == 0)
    {
        RecalculateTransformType();
        SendTransformChanged(kTransformChangeLoaded | kTransformChangePositionRotationScale);
    }
}

void Transform::CheckConsistency()
{
    Super::CheckConsistency();

    float* values[10] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                         &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z,
                         &m_LocalScale.x,    &m_LocalScale.y,    &m_LocalScale.z};
    // One NaN or infinity would spread through every world matrix below this transform. Zero may
    // leave the rotation without length, which the normalizing that follows turns into the
    // identity.
    for (float* value : values)
        if (!IsFinite(*value))
            *value = 0.0f;
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    // The type was taken from the broken scale: (-inf, 1, 1) made 0 must stop counting as mirrored.
    RecalculateTransformType();

    // A parent that does not list this transform gets it appended. RepairLoadedLinks treats the
    // same mismatch the other way and cuts the parent link.
    if (Transform* parent = m_Father)
        if (parent->Find(this) == parent->m_Children.end())
            parent->m_Children.push_back(ImmediatePtr<Transform>(this));

    // The index moves on only past an entry that is kept, because erasing brings the next one to
    // the same place.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            DebugStringToFile("CheckConsistency: Transform child can't be loaded", 0, "", 1817, kError, GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if (child->GetParent() != this)
        {
            DebugStringToFile("CheckConsistency: Transform child has another parent", 0, "", 1841, kError, child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        bool removedDuplicate = false;
        // The first entry stays and later ones go, so A, B, A becomes A, B and the sibling order
        // holds.
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j].GetInstanceID() == child->GetInstanceID())
            {
                m_Children.erase(m_Children.begin() + j);
                removedDuplicate = true;
            }
            else
                ++j;
        }
        if (removedDuplicate)
            DebugStringToFile("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
                              0, "", 1860, kError, child->GetInstanceID());
        ++i;
    }
}

// ---- Links read from a file ----------------------------------------------------------------------

namespace
{
// The transform a link stands for when it is loaded; nothing is loaded to answer.
Transform* LoadedTransform(const ImmediatePtr<Transform>& link)
{
    // A resolved link holds the pointer itself, an unresolved one an instance ID that is looked up
    // among the objects in memory. Null means no link or a target not loaded yet, and ends the
    // walks that use this.
    if (link.IsResolved())
        return reinterpret_cast<Transform*>(link.GetRawWord());
    return dynamic_pptr_cast<Transform>(Object::IDToPointerNoThreadCheck(link.GetInstanceID()));
}

// Compares IDs, so entries not resolved yet can be tested without loading them.
bool ListsChild(const Transform& parent, int instanceID)
{
    for (const ImmediatePtr<Transform>& entry : parent.GetChildrenInternal())
        if (entry.GetInstanceID() == instanceID)
            return true;
    return false;
}
}

// Whether the chain of loaded parents above this transform comes back to it. Two walkers, one
// twice as fast as the other, so that a loop above this transform ends the walk too.
bool Transform::IsOwnLoadedAncestor() const
{
    const Transform* slow = this;
    const Transform* fast = this;
    for (;;)
    {
        // The fast walker is tested after each single step, so it cannot jump over this transform.
        // If A's parent is B and B's is A, its second step returns to A: true. If A leads to B and
        // B and C name each other, the walkers meet at C: false, as the loop does not contain A.
        for (int step = 0; step < 2; ++step)
        {
            fast = LoadedTransform(fast->m_Father);
            if (fast == nullptr)
                return false;
            if (fast == this)
                return true;
        }
        slow = LoadedTransform(slow->m_Father);
        if (slow == fast)
            return false;
    }
}

// The links came from a file. A transform of no game object leaves the hierarchy: unloading reaches
// transforms through their game objects, and would leave it behind naming a father it freed. The
// parent must list this transform and must not lie below it; every child must load, name this
// transform as its parent and be listed once. A broken link is removed with an error. The parent
// and the children are loaded for the checks (a parent read after its child is checked too).
void Transform::RepairLoadedLinks()
{
    const int instanceID = GetInstanceID();
    if (GetGameObjectPtr() == nullptr)
    {
        if (m_Father.GetInstanceID() != 0 || !m_Children.empty())
        {
            ErrorStringObject(
                Format("Transform (%s) belongs to no game object; it leaves the hierarchy.", DescribeStoredObject(instanceID).c_str()),
                instanceID);
            LeaveLoadedHierarchy();
        }
        return;
    }

    const int fatherID = m_Father.GetInstanceID();
    if (fatherID != 0)
    {
        // Loading the parent awakens it, and its checks may cut this link: looked at again afterwards.
        Transform* father = PPtr<Transform>(fatherID);
        const char* fault = nullptr;
        // A link that changed during the load was already dealt with, so there is nothing left to
        // report. The ancestor test comes before the listing test because a parent inside a loop
        // may well list this transform.
        if (m_Father.GetInstanceID() != fatherID)
            father = nullptr;
        else if (IsOwnLoadedAncestor())
            fault = "is its own ancestor";
        else if (father != nullptr && !ListsChild(*father, instanceID))
            fault = "is not listed by its parent";
        if (fault != nullptr)
        {
            ErrorStringObject(Format("Transform (%s) %s; its parent link is removed.", DescribeStoredObject(instanceID).c_str(), fault),
                              instanceID);
            // In a loop the parent may still list this transform. Its entries go with the link, so
            // that the two ends agree.
            if (father != nullptr)
                RemoveAllEntriesFrom(*father);
            m_Father = nullptr;
        }
    }

    for (size_t i = 0; i < m_Children.size();)
    {
        // Loading the child awakens it, and its checks may edit this list: the entry is resolved
        // through a copy and looked at again afterwards.
        const int childID = m_Children[i].GetInstanceID();
        Transform* child = PPtr<Transform>(childID);
        // The list was edited while the child loaded. The same index is tried again without moving
        // on, as it may now hold another entry or lie past the end.
        if (i >= m_Children.size() || m_Children[i].GetInstanceID() != childID)
            continue;
        // Stores the resolved pointer, so later walks need not look the child up again.
        m_Children[i] = child;
        if (child == nullptr)
        {
            // Walks over the children index the list without testing for null.
            ErrorStringObject(Format("Transform (%s) lists a child that cannot be loaded; the entry is removed.",
                                     DescribeStoredObject(instanceID).c_str()),
                              instanceID);
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        const char* fault = !child->NamesAsParent(*this) ? "whose parent is another transform" : nullptr;
        // Only entries before this one are compared. They have passed all checks, so the first
        // mention of a child is kept and later ones are faults.
        for (size_t j = 0; j < i && fault == nullptr; ++j)
            if (m_Children[j].GetInstanceID() == child->GetInstanceID())
                fault = "a second time";
        if (fault != nullptr)
        {
            ErrorStringObject(Format("Transform (%s) lists a child %s (%s); the entry is removed.", DescribeStoredObject(instanceID).c_str(),
                                     fault, DescribeStoredObject(child->GetInstanceID()).c_str()),
                              instanceID);
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        ++i;
    }
}

// Every entry of this transform in the parent's list goes.
void Transform::RemoveAllEntriesFrom(Transform& parent)
{
    const int instanceID = GetInstanceID();
    TransformComList& siblings = parent.m_Children;
    // Runs from the back, so an erase shifts only entries already visited. The test comes before
    // the decrement: three entries are visited as 2, 1, 0, and an empty list ends at once without
    // the unsigned index wrapping.
    for (size_t i = siblings.size(); i-- > 0;)
        if (siblings[i].GetInstanceID() == instanceID)
            siblings.erase(siblings.begin() + i);
}

// Out of the parent's list, and the children that name it become roots. Parents and children not
// loaded yet drop the link when they are checked themselves.
void Transform::LeaveLoadedHierarchy()
{
    // The parent is reached through m_Father, so its list has to be cleaned before the link is
    // cleared.
    if (Transform* father = LoadedTransform(m_Father))
        RemoveAllEntriesFrom(*father);
    m_Father = nullptr;
    for (const ImmediatePtr<Transform>& entry : m_Children)
        if (Transform* child = LoadedTransform(entry))
            if (child->NamesAsParent(*this))
            {
                child->m_Father = nullptr;
                // As a root the child's world values are its local ones, so what was cached under
                // this transform no longer holds for it or its subtree.
                child->SetCacheDirtyAlongParentLinks();
            }
    m_Children.clear();
}

// SetCacheDirty for a transform just read: children below it may not be checked yet, so only
// children that name their parent as such are followed (the parent chain of this one has no loop).
void Transform::SetCacheDirtyAlongParentLinks()
{
    m_WorldCacheValid = false;
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i])
            if (child->NamesAsParent(*this))
                child->SetCacheDirtyAlongParentLinks();
}

// Answers from the stored word and loads nothing: a pointer comparison for a resolved link, an ID
// comparison otherwise. This lets the walks test a child in the middle of loading without
// awakening its father.
bool Transform::NamesAsParent(const Transform& parent) const
{
    return m_Father.IsResolved() ? m_Father.GetRawWord() == reinterpret_cast<intptr_t>(&parent)
                                 : m_Father.GetInstanceID() == parent.GetInstanceID();
}

// ---- Merging a replaced transform --------------------------------------------------------------

namespace Quarn
{
// Hands the place of one transform in the hierarchy to another: parent, children, listening state
// and, on request, local values. It sends no messages, so the caller has to notify once the
// replacement is complete.
void MergeTransformComponents(Transform& from, Transform& to, bool copyLocalValues)
{
    if (Transform* parent = from.m_Father)
    {
        from.m_Father = nullptr;
        ImmediatePtr<Transform>* slot = parent->Find(&from);
        if (slot != parent->m_Children.end())
        {
            // If the new transform already has a parent, it stays there and the old entry just
            // goes. Otherwise it takes over the very same slot, which keeps the sibling order.
            if (to.GetParent() != nullptr)
                parent->m_Children.erase(slot);
            else
            {
                *slot = &to;
                to.m_Father = parent;
            }
        }
    }

    for (size_t i = 0; i < from.m_Children.size(); ++i)
    {
        Transform* child = from.m_Children[i];
        // A child the new transform already lists is not added again, which would make a duplicate
        // entry.
        if (child == nullptr || to.Find(child) != to.m_Children.end())
            continue;
        child->m_Father = &to;
        to.m_Children.push_back(ImmediatePtr<Transform>(child));
    }
    from.m_Children.clear();

    // Through the virtual: a rect transform keeps listening whatever the replaced one did.
    to.SupportedMessagesDidChange(from.m_ReceivesChangeMessages ? kSupportsTransformChanged : 0);

    if (copyLocalValues)
    {
        to.m_LocalPosition = from.m_LocalPosition;
        to.m_LocalRotation = from.m_LocalRotation;
        to.m_LocalScale = from.m_LocalScale;
        // Nothing was announced for the copied values, so all three bits wait for the next
        // SendTransformChanged.
        to.m_PendingChanges = kTransformChangePositionRotationScale;
        to.RecalculateTransformType();
    }
}
}

// ---- Path lookup -----------------------------------------------------------------------------------

namespace
{
// Depth of the path lookups now running, shared by all of them, including an absolute lookup
// started from within a relative one.
int gFindNesting = 0;

// Counts down on every return path, so an early exit cannot leave the depth too high for later
// lookups.
struct FindNestingGuard
{
    FindNestingGuard() { ++gFindNesting; }
    ~FindNestingGuard() { --gFindNesting; }
};

// The component is a piece of a longer path without a terminator of its own, so the lengths must
// agree first: "Arm" matches the start of "Arm/Hand", but "Ar" does not.
bool NameMatches(const char* name, const char* component, size_t length)
{
    return std::strlen(name) == length && std::memcmp(name, component, length) == 0;
}
}

// Resolves one path component per call and recurses with the rest. An empty rest means arrival, so
// "Arm/" finds the same as "Arm". Inactive transforms are found as well; filtering them is up to
// the caller.
Transform* FindRelativeTransformWithPath(Transform& from, const char* path)
{
    FindNestingGuard guard;
    // Each component takes a stack frame, so a path more than 2000 levels deep gives null instead
    // of using up the stack.
    if (gFindNesting > 2000)
        return nullptr;
    if (path[0] == '\0')
        return &from;

    // Only ".." alone or before a slash means the parent. A name that merely starts with two dots,
    // such as "..x", falls through to the search among the children. Going above a root gives
    // null.
    if (path[0] == '.' && path[1] == '.')
    {
        if (path[2] == '\0')
            return from.GetParent();
        if (path[2] == '/')
        {
            Transform* parent = from.GetParent();
            return parent != nullptr ? FindRelativeTransformWithPath(*parent, path + 3) : nullptr;
        }
    }
    // A rest that starts with a slash begins again at the roots, so "a//b" looks for a root named
    // b once a child a is found.
    if (path[0] == '/')
        return FindActiveTransformWithPath(path);

    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? size_t(slash - path) : std::strlen(path);
    for (int i = 0; i < from.GetChildrenCount(); ++i)
    {
        Transform& child = from.GetChild(i);
        if (!NameMatches(child.GetName(), path, length))
            continue;
        if (slash == nullptr)
            return &child;
        // A later sibling of the same name may still hold the rest.
        if (Transform* found = FindRelativeTransformWithPath(child, slash + 1))
            return found;
    }
    return nullptr;
}

namespace
{
Transform* FindActiveTransformInList(const Quarn::GameObjectManager::GameObjectList& list, const char* path, bool rootOnly)
{
    for (ListNode<GameObject>* node = list.begin(); node != list.end(); node = node->GetNext())
    {
        GameObject* gameObject = node->GetData();
        const char* name = gameObject->GetName();
        const size_t nameLength = std::strlen(name);
        // The object's whole name must be a prefix of the path and end at a slash or at the end of
        // the path. For "Arm/Hand" the name "Arm" fits, as path[3] is a slash, and the rest starts
        // at path + 4. For "Armor" the name "Arm" is turned down.
        if (std::strncmp(path, name, nameLength) != 0 || (path[nameLength] != '/' && path[nameLength] != '\0'))
            continue;
        Transform* transform = gameObject->QueryComponentTransform();
        if (transform == nullptr || (rootOnly && transform->GetParent() != nullptr))
            continue;
        if (path[nameLength] == '\0')
        {
            if (gameObject->IsActive())
                return transform;
            continue;
        }
        Transform* found = FindRelativeTransformWithPath(*transform, path + nameLength + 1);
        // The relative search may end at an inactive object. It is passed over and the next start
        // with a fitting name is tried.
        if (found != nullptr && found->GetGameObjectPtr() != nullptr && found->GetGameObject().IsActive())
            return found;
    }
    return nullptr;
}
}

// A leading slash limits the first component to roots; without it the path may start at any listed
// object. The path "/" alone names nothing and gives null.
Transform* FindActiveTransformWithPath(const char* path)
{
    bool rootOnly = false;
    if (path[0] == '/')
    {
        rootOnly = true;
        ++path;
    }
    if (path[0] == '\0' || Quarn::GameObjectManager::s_Instance == nullptr)
        return nullptr;
    Quarn::GameObjectManager& manager = Quarn::GetGameObjectManager();
    // The tagged list is searched first, so a tagged object wins over an untagged one with the
    // same path.
    if (Transform* found = FindActiveTransformInList(manager.m_TaggedActiveNodes, path, rootOnly))
        return found;
    return FindActiveTransformInList(manager.m_UntaggedActiveNodes, path, rootOnly);
}
