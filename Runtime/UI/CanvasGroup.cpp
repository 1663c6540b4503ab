/*
 * Stores a group's fade and input settings and tells the branch below whenever the inherited
 * result may differ. Setters, loading and a change of parent all end in the same broadcast, which
 * reaches the group's own object and its descendants. Receivers get no values with the message, so
 * code that needs the alpha reads it back through the lookup at the end, which reports enabled
 * groups only.
 */
#include "Runtime/UI/CanvasGroup.h"

#include <algorithm>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/UI/Internal/CanvasGroupAlpha.h"

using Quarn::GameObject;
using UI::CanvasGroup;

IMPLEMENT_CLASS_HAS_INIT(CanvasGroup)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(CanvasGroup)

namespace UI
{
namespace
{
void OnTransformParentChanged(Object* receiver, int, MessageData&)
{
    static_cast<CanvasGroup*>(receiver)->SendCanvasGroupChanged();
}
} // namespace

CanvasGroup::CanvasGroup(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Alpha(1.0F), m_Interactable(true), m_BlocksRaycasts(true), m_IgnoreParentGroups(false)
{
}

void CanvasGroup::InitializeClass()
{
    // A new parent can bring other groups above this one, so the branch's inherited alpha may
    // change though no field here did.
    GameObject::RegisterMessageHandler(ClassID_CanvasGroup, kTransformParentChanged, &OnTransformParentChanged, 0);
}

template<class TransferFunction>
void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha", kSettingsFieldMask);
    transfer.Transfer(m_Interactable, "m_Interactable", kSettingsFieldMask);
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts", kSettingsFieldMask);
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups", kSettingsFieldMask);
    transfer.Align();
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(CanvasGroup)

void CanvasGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const int loadedAndCreated = kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad;
    // The broadcast is skipped only when both bits are set together; a mode with just one of them,
    // or neither, still sends it.
    if ((mode & loadedAndCreated) != loadedAndCreated)
        SendCanvasGroupChanged();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Negative values become 0, those above 1 become 1; a NaN is neither and stays (a canvas's batch
    // then tints with alpha 0, its renderers' colour bytes are 0).
    m_Alpha = std::clamp(m_Alpha, 0.0F, 1.0F);
}

void CanvasGroup::SendCanvasGroupChanged()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    if (Transform* transform = gameObject->QueryComponentTransform())
    {
        // The message data stays empty: it only signals a change.
        MessageData data;
        transform->BroadcastMessageAny(kCanvasGroupChanged, data);
    }
}

void CanvasGroup::SetAlpha(float alpha)
{
    // Stored before the broadcast, so a receiver that reads the alpha while handling the message
    // gets the new value.
    m_Alpha = alpha;
    SendCanvasGroupChanged();
}

void CanvasGroup::SetIgnoreParentGroups(bool value)
{
    m_IgnoreParentGroups = value;
    SendCanvasGroupChanged();
}

bool ReadEnabledCanvasGroup(const GameObject& gameObject, float& alpha, bool& ignoreParentGroups)
{
    const CanvasGroup* group = static_cast<const CanvasGroup*>(gameObject.QueryComponentExactTypeImplementation(ClassID_CanvasGroup));
    // A missing or disabled group returns false and leaves both outputs untouched, so the caller's
    // values stand.
    if (group == nullptr || !group->GetEnabled())
        return false;
    alpha = group->GetAlpha();
    ignoreParentGroups = group->GetIgnoreParentGroups();
    return true;
}
} // namespace UI
