/*
 * Presents another controller with some of its clips replaced. The state machine constant and the
 * strings come from the overridden controller, while the set bindings are built here from that
 * constant and the replaced clips. They are built on first request, cached, and dropped on load,
 * on a change message from below and on destruction. Changes travel upwards: the controller
 * notifies this object through its user node, and this object clears its cache before notifying
 * its own users.
 */
#include "Runtime/Animation/AnimatorOverrideController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS_HAS_INIT(AnimatorOverrideController)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(AnimatorOverrideController)

namespace
{
void OverriddenControllerChanged(Object* receiver, int, MessageData&)
{
    static_cast<AnimatorOverrideController*>(receiver)->DidModifyOverriddenController();
}
} // namespace

template<class TransferFunction>
void AnimationClipOverride::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_OriginalClip, "m_OriginalClip");
    transfer.Transfer(m_OverrideClip, "m_OverrideClip");
}

AnimatorOverrideController::AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode),
      m_Clips(kMemDynamicArray),
      m_AnimationSetBindings(nullptr),
      m_Allocator(label),
      m_ControllerNode(this),
      m_Notifying(false)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    ClearAsset();
    m_ControllerNode.Clear();
}

void AnimatorOverrideController::InitializeClass()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_AnimatorOverrideController, kDidModifyAnimatorController, &OverriddenControllerChanged, 0);
    // A changed motion can alter the curves that the bindings were built from, so it drops them
    // just as a changed controller does.
    Quarn::GameObject::RegisterMessageHandler(ClassID_AnimatorOverrideController, kDidModifyMotion, &OverriddenControllerChanged, 0);
}

void AnimatorOverrideController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A re-read table makes the old bindings stale.
    ClearAsset();
    if (RuntimeAnimatorController* controller = ResolveController())
        controller->GetObjectUsers().AddUser(m_ControllerNode);
    // Sent after the cache is cleared, so a user that asks for bindings in response gets newly
    // built ones.
    NotifyObjectUsers(kDidModifyAnimatorController);
}

// Returns the direct controller, not the end of the chain; the walk only proves that the chain
// ends. If A overrides B and B overrides A, the walk from A visits B, meets A again and returns
// null. Without this the getters, which forward link by link, would recurse forever.
RuntimeAnimatorController* AnimatorOverrideController::ResolveController() const
{
    RuntimeAnimatorController* controller = m_Controller;
    // Overrides of overrides: follow the chain to its end; a chain that loops is no controller.
    std::vector<const RuntimeAnimatorController*> visited(1, this);
    for (RuntimeAnimatorController* link = controller; link != nullptr;)
    {
        for (const RuntimeAnimatorController* seen : visited)
            if (seen == link)
                return nullptr;
        visited.push_back(link);
        // A plain controller gives null here, which ends the walk.
        AnimatorOverrideController* over = dynamic_pptr_cast<AnimatorOverrideController>(link);
        link = over != nullptr ? static_cast<RuntimeAnimatorController*>(over->m_Controller) : nullptr;
    }
    return controller;
}

kinetra::animation::ControllerConstant* AnimatorOverrideController::GetAsset()
{
    RuntimeAnimatorController* controller = ResolveController();
    return controller != nullptr ? controller->GetAsset() : nullptr;
}

std::string AnimatorOverrideController::StringFromID(uint32_t id) const
{
    const RuntimeAnimatorController* controller = ResolveController();
    return controller != nullptr ? controller->StringFromID(id) : std::string();
}

// Compares instance IDs, so the clips themselves are not needed for the match. The first entry
// wins when an original is listed twice. The result points into m_Clips and is valid only until
// that table changes.
const AnimationClipOverride* AnimatorOverrideController::FindOriginalClip(const PPtr<AnimationClip>& original) const
{
    for (const AnimationClipOverride& entry : m_Clips)
        if (entry.m_OriginalClip.GetInstanceID() == original.GetInstanceID())
            return &entry;
    return nullptr;
}

RuntimeAnimatorController::AnimationClipVector AnimatorOverrideController::GetOriginalClips() const
{
    // When the next link is itself an override, its replacements are already applied, so this
    // table must name those clips as its originals.
    const RuntimeAnimatorController* controller = ResolveController();
    return controller != nullptr ? controller->GetAnimationClips() : AnimationClipVector();
}

// Replaces in place, so count and order stay those of the controller's clips. With walk mapped to
// jog and run mapped to nothing, walk and run become jog and run.
RuntimeAnimatorController::AnimationClipVector AnimatorOverrideController::GetAnimationClips() const
{
    AnimationClipVector clips = GetOriginalClips();
    for (PPtr<AnimationClip>& clip : clips)
        if (const AnimationClipOverride* entry = FindOriginalClip(clip))
            if (static_cast<AnimationClip*>(entry->m_OverrideClip) != nullptr)
                clip = entry->m_OverrideClip;
    return clips;
}

// Unlike GetAnimationClips, an entry with an empty override yields an empty slot: the same table
// gives jog and null. A clip without an entry stays the original.
RuntimeAnimatorController::AnimationClipVector AnimatorOverrideController::GetOverrideClips() const
{
    AnimationClipVector clips = GetOriginalClips();
    for (PPtr<AnimationClip>& clip : clips)
        if (const AnimationClipOverride* entry = FindOriginalClip(clip))
            clip = entry->m_OverrideClip;
    return clips;
}

// Null when no controller constant can be reached; nothing is cached then, so the next call tries
// again.
QuarnEngine::Animation::AnimationSetBindings* AnimatorOverrideController::GetAnimationSetBindings()
{
    if (m_AnimationSetBindings == nullptr)
        BuildAsset();
    return m_AnimationSetBindings;
}

void AnimatorOverrideController::BuildAsset()
{
    ClearAsset();
    RuntimeAnimatorController* controller = ResolveController();
    kinetra::animation::ControllerConstant* constant = controller != nullptr ? controller->GetAsset() : nullptr;
    if (constant == nullptr)
    {
        m_Clips.clear();
        return;
    }
    RegisterAnimationClips();
    m_AnimationSetBindings = QuarnEngine::Animation::CreateAnimationSetBindings(constant, GetAnimationClips(), m_Allocator);
}

// Bindings handed out earlier are freed here, so callers must fetch them again after a change
// notification. The null makes the next request rebuild.
void AnimatorOverrideController::ClearAsset()
{
    QuarnEngine::Animation::DestroyAnimationSetBindings(m_AnimationSetBindings, m_Allocator);
    m_AnimationSetBindings = nullptr;
}

void AnimatorOverrideController::DidModifyOverriddenController()
{
    // Done before the re-entry test, so a nested call still drops the bindings and skips only the
    // second round of notifications.
    ClearAsset();
    // Overrides over this one answer back through their own users: one pass is enough.
    if (m_Notifying)
        return;
    m_Notifying = true;
    NotifyObjectUsers(kDidModifyAnimatorController);
    m_Notifying = false;
}

template<class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The strings are the serialized field names and have to match the saved data.
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(AnimatorOverrideController)
