/*
 * Turns play requests into changes on a list of states and applies them over time. Play, CrossFade
 * and QueueCrossFade enable states, set weights or park clones in m_Queued; UpdateAnimation then
 * advances the enabled states, deletes those marked for cleanup, starts queued clones that are due
 * and samples. m_States owns the states, queued clones included, while m_Queued and m_ActiveStates
 * hold borrowed pointers that must be dropped when a state is deleted. AddToManager decides
 * whether the component is linked for updates, so changes to physics mode, culling or visibility
 * call it again.
 */
#include "Runtime/Animation/Animation.h"

#include <algorithm>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationTempArray.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS_HAS_INIT(Animation)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Animation)

Animation::Animation(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_WrapMode(0)
    , m_PlayAutomatically(true)
    , m_AnimatePhysics(false)
    , m_CullingType(kCullingNone)
    , m_Visible(false)
    , m_TransformChangeMask(0)
    , m_BoundCurves(label)
    , m_ActiveStates()
    , m_ActiveStateCount(0)
    , m_DirtyMask(0)
    , m_ManagerNode(this)
{
}

Animation::~Animation()
{
    // Renderers hold this object as callback user data, so they are detached while it is still
    // whole.
    ClearContainedRenderers();
    ReleaseAnimationStates();
    if (!m_BoundCurves.empty())
    {
        m_BoundCurves.clear();
        m_DirtyMask |= kRebindDirtyMask;
    }
    m_ManagerNode.RemoveFromList();
}

void Animation::InitializeClass()
{
    AnimationState::InitializeClass();
    AnimationManager::InitializeClass();
    RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterAllowNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void Animation::CleanupClass()
{
    AnimationState::CleanupClass();
    AnimationManager::CleanupClass();
}

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", kSettingsFieldMask);
    transfer.Transfer(m_Animations, "m_Animations", kSettingsFieldMask);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_WrapMode, "m_WrapMode");
        transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kSettingsFieldMask);
        transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
        transfer.Align();
        // On reading, the mask test below catches stored values 2 and 3: each loses its lowest bit
        // and equals 2, whereas 0 and 1 become 0 and are kept.
        transfer.Transfer(m_CullingType, "m_CullingType");
        // The two retired visibility modes both mean culling by renderers now.
        if constexpr (TransferFunction::kIsReading)
            if ((m_CullingType & ~1) == 2)
                m_CullingType = kCullingByRenderers;
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Animation)

AnimationClip* Animation::GetClip() const
{
    return m_Animation;
}

void Animation::SetClip(AnimationClip* clip)
{
    m_Animation = clip;
}

void Animation::SetAnimatePhysics(bool value)
{
    m_AnimatePhysics = value;
    // AddToManager unlinks the node first, so calling it again moves the component to the list for
    // the new mode.
    if (IsAddedToManager())
        AddToManager();
}

void Animation::SetCullingType(int type)
{
    m_CullingType = type;
    // Callbacks are dropped for every type; only culling by renderers registers new ones. With no
    // states yet, BuildAnimationStates does that later.
    ClearContainedRenderers();
    if (m_CullingType == kCullingByRenderers && !m_States.empty())
        RecomputeContainedRenderers();
    if (IsAddedToManager())
        AddToManager();
}

// ---- States ------------------------------------------------------------------------------------

AnimationClip* Animation::GetClipLegacyWarning(AnimationClip* clip)
{
    // An empty slot is passed over silently, while a clip of another type is reported and then
    // treated like an empty slot.
    if (clip == nullptr)
        return nullptr;
    if (clip->GetAnimationType() == AnimationClip::kLegacy)
        return clip;
    WarningStringObject(Format("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                               clip->GetName(), GetName()),
                        clip->GetInstanceID());
    return nullptr;
}

void Animation::BuildAnimationStates()
{
    // States are built once and kept. If no clip yields a state the list stays empty, so the next
    // call tries, and warns, again.
    if (!m_States.empty() || m_Animations.empty())
        return;
    ReleaseAnimationStates();
    m_States.reserve(m_Animations.size());
    const double now = GetTimeManager().GetCurTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = GetClipLegacyWarning(reference);
        if (clip == nullptr)
            continue;
        AnimationState* state = new AnimationState();
        m_States.push_back(state);
        // The clip's own wrap mode wins, and 0 means it has none: with a clip mode of 0 and a
        // component mode of 2, the state gets 2.
        state->Init(clip->GetName(), clip, now, clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode, false);
    }
    if (m_CullingType == kCullingByRenderers)
        RecomputeContainedRenderers();
    m_DirtyMask |= kRebindDirtyMask;
    // While the world plays, a component without states is not linked, so linking is tried again
    // now that the list may be filled.
    AddToManager();
}

// Queued entries and active slots point to states owned by m_States, so both are emptied along
// with it.
void Animation::ReleaseAnimationStates()
{
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    m_Queued.clear();
    m_ActiveStateCount = 0;
}

AnimationState* Animation::GetState(const std::string& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

// The first match wins. Clones share their source's clip but are appended behind it, so a search
// by clip yields the source.
AnimationState* Animation::GetState(AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

int Animation::GetStateCount()
{
    BuildAnimationStates();
    return int(m_States.size());
}

AnimationState* Animation::GetStateAtIndex(int index)
{
    BuildAnimationStates();
    return index >= 0 && size_t(index) < m_States.size() ? m_States[size_t(index)] : nullptr;
}

// Makes a second state on the same clip, so that a clip can be queued while its original still
// plays. Membership is checked by address: a state of another component yields null even when the
// names match.
AnimationState* Animation::CloneAnimation(AnimationState* state)
{
    BuildAnimationStates();
    if (state == nullptr || std::find(m_States.begin(), m_States.end(), state) == m_States.end())
        return nullptr;
    AnimationState* clone = new AnimationState();
    clone->Init(state->GetName() + " - Queued Clone", state->GetClip(), GetTimeManager().GetCurTime(),
                state->GetWrapMode(), true);
    clone->SetParentName(state->GetName());
    clone->SetLayer(state->GetLayer());
    clone->SetClonedCurves(*state);
    // The clone shares the source's curves: nothing to bind for it.
    clone->ClearDirtyMask();
    m_States.push_back(clone);
    m_DirtyMask |= kSortDirtyMask;
    return clone;
}

// ---- Playback ----------------------------------------------------------------------------------

void Animation::ReportStateNotFound(const std::string& name)
{
    ErrorStringObject(Format("The animation state %s could not be played because it couldn't be found!\n"
                             "Please attach an animation clip with the name '%s' or call this function only for existing animations.",
                             name.c_str(), name.c_str()),
                      GetInstanceID());
}

void Animation::ReportStateNotAttached(AnimationState& state)
{
    ErrorStringObject(Format("The animation state %s could not be played because it is not attached to the animation component!\n"
                             "You have to provide an animation state that is attached to the same animation component.",
                             state.GetName().c_str()),
                      GetInstanceID());
}

// Plays the default clip, which must also be in m_Animations. States are built from that list
// alone, so otherwise none matches and the call logs and returns false.
bool Animation::Play(int playMode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    if (AnimationState* state = GetState(clip))
    {
        Play(*state, playMode);
        return true;
    }
    LogStringObject("Default clip could not be found in attached animations list.", GetInstanceID());
    return false;
}

bool Animation::Play(const std::string& name, int playMode)
{
    // A name no state has is reported and answered false: nothing played.
    if (GetState(name) == nullptr)
    {
        ReportStateNotFound(name);
        return false;
    }
    // A queued play becomes a waiting cross-fade of length 0, so it starts when the others on its
    // layer have run out.
    if (playMode == kPlayQueued)
        QueueCrossFade(name, 0.0f, kWaitForOthers, kStopSameLayer);
    else
        CrossFade(name, 0.0f, playMode);
    return true;
}

void Animation::Play(AnimationState& state, int playMode)
{
    if (playMode == kPlayQueued)
        QueueCrossFade(state, 0.0f, kWaitForOthers, kStopSameLayer);
    else
        CrossFade(state, 0.0f, playMode, true);
}

void Animation::CrossFade(const std::string& name, float fadeLength, int playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportStateNotFound(name);
        return;
    }
    CrossFade(*state, fadeLength, playMode, true);
}

// Fades the target in and the other states of the affected layers out. With fadeLength 0.3 the
// target heads for weight 1 and the rest for 0 over that time; with 0 the target gets weight 1 at
// once and the rest are stopped. For a target on layer 0, a state on layer 1 is touched only when
// playMode has the kStopAll bit.
void Animation::CrossFade(AnimationState& target, float fadeLength, int playMode, bool stopQueued)
{
    const bool allLayers = (playMode & kStopAll) != 0;
    bool found = false;
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            state->SetEnabled(true);
            if (fadeLength > 0.001f)
                state->SetWeightTarget(1.0f, fadeLength, false);
            else
                state->SetWeightTargetImmediate(1.0f, false);
            state->SetupFadeout(fadeLength);
            found = true;
        }
        else if (fadeLength > 0.001f)
        {
            state->SetWeightTarget(0.0f, fadeLength, true);
        }
        else
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
    // A direct request cancels what was waiting on the affected layers. The clones leave the queue
    // but are only marked here; UpdateAnimation deletes them from m_States. UpdateQueuedAnimations
    // passes false, so that later entries keep their turn.
    if (stopQueued)
    {
        for (size_t i = 0; i < m_Queued.size();)
        {
            AnimationState& queued = *m_Queued[i].state;
            if (allLayers || queued.GetLayer() == target.GetLayer())
            {
                queued.Stop();
                queued.SetAutoCleanup();
                queued.SetShouldCleanup();
                // Erasing moves the next entry to index i, so i advances only when nothing was
                // removed.
                m_Queued.erase(m_Queued.begin() + std::ptrdiff_t(i));
            }
            else
            {
                ++i;
            }
        }
    }
    if (!found)
        ReportStateNotAttached(target);
}

AnimationState* Animation::QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportStateNotFound(name);
        return nullptr;
    }
    return QueueCrossFade(*state, fadeLength, queueMode, playMode);
}

// Works on a clone, so the source state can go on playing undisturbed while the request waits. The
// returned clone belongs to m_States and UpdateAnimation deletes it once it reports ShouldCleanup,
// so callers must not hold it beyond that.
AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode)
{
    AnimationState* clone = CloneAnimation(&state);
    if (clone == nullptr)
    {
        ReportStateNotAttached(state);
        return nullptr;
    }
    clone->SetAutoCleanup();
    if (queueMode != kWaitForOthers)
        CrossFade(*clone, fadeLength, playMode, true);
    else
        m_Queued.push_back(QueuedAnimation{playMode, fadeLength, clone});
    return clone;
}

void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    // Clones that never started would otherwise stay among the states for good.
    for (const QueuedAnimation& entry : m_Queued)
        entry.state->SetShouldCleanup();
    m_Queued.clear();
}

// ---- Update ------------------------------------------------------------------------------------

namespace
{
} // namespace

// The order within a step matters: states are advanced and pruned, then queued clones are started,
// then everything is sampled. A clone started here therefore takes part in the same step's
// sampling.
void Animation::UpdateAnimation(double time)
{
    AnimationTempArray<AnimationState*> stopped{m_States.size()};
    size_t stoppedCount = 0;
    bool needsSampling = false;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState& state = *m_States[i];
        if (state.GetEnabled())
        {
            // A state due for cleanup is not recorded, because it is deleted a few lines down and
            // the entry would dangle.
            if (state.UpdateAnimationState(time, *this) && !state.ShouldCleanup())
                stopped[stoppedCount++] = &state;
        }
        // Enabled is read again after the update, so a state that the update switched off no
        // longer asks for sampling.
        if (state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > 0.0001f)
            needsSampling = true;
        // Dirty bits are gathered before a possible delete, so those of a state about to go still
        // reach the component.
        m_DirtyMask |= state.GetDirtyMask();
        state.ClearDirtyMask();
        if (state.ShouldCleanup())
        {
            delete &state;
            m_DirtyMask |= kSortDirtyMask;
            m_States.erase(m_States.begin() + std::ptrdiff_t(i));
            // m_ActiveStates may still hold the deleted pointer, so the count voids its entries.
            m_ActiveStateCount = 0;
            continue;
        }
        ++i;
    }

    UpdateQueuedAnimations(needsSampling);

    if (stoppedCount != 0)
    {
        // States that ended in this step take part in one more sampling. Setup and cleanup must
        // stay paired around SampleInternal, or the temporary condition would last into the next
        // step.
        for (size_t i = 0; i < stoppedCount; ++i)
            stopped[i]->SetupUnstoppedState();
        SampleInternal();
        for (size_t i = 0; i < stoppedCount; ++i)
            stopped[i]->CleanupUnstoppedState();
    }
    else if (needsSampling)
    {
        SampleInternal();
    }
}

namespace
{
void GetQueueTimes(const Animation::States& states, int layer, float& allLayers, float& oneLayer)
{
    const float kInfinity = std::numeric_limits<float>::infinity();
    allLayers = 0.0f;
    oneLayer = 0.0f;
    for (AnimationState* state : states)
    {
        if (!state->GetEnabled())
            continue;
        // Wrap modes from kWrapModeLoop upward count as never ending, so no finite fade length
        // reaches the threshold while such a state is enabled.
        if (state->GetWrapMode() >= kWrapModeLoop)
        {
            allLayers = kInfinity;
            if (state->GetLayer() == layer)
                oneLayer = kInfinity;
            continue;
        }
        const float remaining = float(double(state->GetRange().second) - state->GetTime());
        allLayers = std::max(allLayers, remaining);
        if (state->GetLayer() == layer)
            oneLayer = std::max(oneLayer, remaining);
    }
}
} // namespace

// Starts a waiting clone once its fade is at least as long as the time the others have left, so
// the fade overlaps their end: a fade of 0.5 waits while 2 are left and starts at 0.4.
void Animation::UpdateQueuedAnimations(bool& needsSampling)
{
    // -1 marks a time not computed yet. It cannot clash with a real value, since GetQueueTimes
    // starts from 0 and takes maxima.
    float allLayers = -1.0f;
    float oneLayer = -1.0f;
    int cachedLayer = -1;
    for (size_t i = 0; i < m_Queued.size();)
    {
        QueuedAnimation& entry = m_Queued[i];
        const int layer = entry.state->GetLayer();
        float threshold;
        if (entry.playMode == kStopAll)
        {
            if (allLayers == -1.0f)
            {
                GetQueueTimes(m_States, layer, allLayers, oneLayer);
                cachedLayer = layer;
            }
            threshold = allLayers;
        }
        else
        {
            // The one-layer time holds just for cachedLayer, while the all-layers time serves
            // every layer.
            if (cachedLayer != layer || oneLayer == -1.0f)
            {
                GetQueueTimes(m_States, layer, allLayers, oneLayer);
                cachedLayer = layer;
            }
            threshold = oneLayer;
        }
        if (entry.fadeLength >= threshold)
        {
            // Copied first, because erasing invalidates the reference entry.
            const QueuedAnimation started = entry;
            m_Queued.erase(m_Queued.begin() + std::ptrdiff_t(i));
            CrossFade(*started.state, started.fadeLength, started.playMode, false);
            needsSampling = true;
            // The started clone is enabled now and has time of its own left, so both cached times
            // are stale. Of two clones queued on one layer with fades of 0, the second thus waits
            // for the first to run out.
            allLayers = -1.0f;
            oneLayer = -1.0f;
            continue;
        }
        ++i;
    }
}

// ---- Manager and object model ------------------------------------------------------------------

void Animation::AddToManager()
{
    // Unlinking first lets callers use this both to change lists and to drop out when a condition
    // below fails.
    m_ManagerNode.RemoveFromList();
    AnimationManager* manager = GetAnimationManager();
    if (manager == nullptr)
        return;
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (IsWorldPlaying())
    {
        // m_Visible counts only when a culling type is set. It starts false, so a culled component
        // stays unlinked until a renderer is seen.
        if (!GetEnabled() || (!m_Visible && m_CullingType != kCullingNone) || gameObject == nullptr ||
            !gameObject->IsActive() || m_States.empty())
            return;
        manager->Add(m_ManagerNode, m_AnimatePhysics);
    }
    else if (gameObject != nullptr && gameObject->IsActive())
    {
        // Outside play, neither the enabled flag nor visibility nor the presence of states is
        // asked, and the physics flag is passed as false.
        manager->Add(m_ManagerNode, false);
    }
}

void Animation::RemoveFromManager()
{
    m_ManagerNode.RemoveFromList();
}

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ClearContainedRenderers();
    if (m_CullingType == kCullingByRenderers && !m_States.empty())
        RecomputeContainedRenderers();
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    // 0xd is 8 + 4 + 1, so a mode of 2 alone does not start playback, while 1, 4 or 8 does if the
    // other conditions hold.
    if (m_PlayAutomatically && (int(mode) & 0xd) != 0 && gameObject != nullptr && gameObject->IsActive() && IsWorldPlaying())
        Play(kStopAll);
}

void Animation::Deactivate(Quarn::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    if (int(operation) == 1)
        return;
    Stop();
    // Cleared curves have to be bound anew before they can be used, which the mask bit requests.
    if (!m_BoundCurves.empty())
    {
        m_BoundCurves.clear();
        m_DirtyMask |= kRebindDirtyMask;
    }
}

// ---- Culling -----------------------------------------------------------------------------------

namespace
{
void CollectRenderers(Transform& transform, std::vector<Renderer*>& renderers)
{
    if (Quarn::GameObject* gameObject = transform.GetGameObjectPtr())
        if (Quarn::Component* renderer = gameObject->QueryComponentImplementation(ClassID_Renderer))
            renderers.push_back(static_cast<Renderer*>(renderer));
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectRenderers(transform.GetChild(i), renderers);
}
} // namespace

void Animation::RecomputeContainedRenderers()
{
    // Old callbacks go first, or a renderer found again would be registered twice.
    ClearContainedRenderers();
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponentTransform() : nullptr;
    if (transform != nullptr)
        CollectRenderers(*transform, m_ContainedRenderers);
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->AddEvent(&Animation::AnimationVisibilityCallback, this);
    // With no renderer found the result is invisible, which keeps the component out of the manager
    // while the world plays.
    CheckRendererVisibleState();
}

void Animation::ClearContainedRenderers()
{
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->RemoveEvent(&Animation::AnimationVisibilityCallback, this);
    m_ContainedRenderers.clear();
}

void Animation::CheckRendererVisibleState()
{
    bool visible = false;
    for (Renderer* renderer : m_ContainedRenderers)
        visible = visible || renderer->IsVisibleInScene();
    SetVisibleInternal(visible);
}

void Animation::SetVisibleInternal(bool visible)
{
    m_Visible = visible;
    if (!IsWorldPlaying())
        return;
    // Read before AddToManager, which unlinks the node each time; afterwards a component that just
    // became visible could not be told from one already linked.
    const bool wasLinked = m_ManagerNode.IsInList();
    AddToManager();
    // Posed in the frame it becomes visible.
    if (m_ManagerNode.IsInList() && !wasLinked)
        UpdateAnimation(GetTimeManager().GetCurTime());
}

// Drops the pointer without calling RemoveEvent. The list's order carries no meaning, so the last
// entry fills the gap: removing A from A, B, C leaves C, B.
void Animation::RemoveContainedRenderer(Renderer* renderer)
{
    auto found = std::find(m_ContainedRenderers.begin(), m_ContainedRenderers.end(), renderer);
    if (found == m_ContainedRenderers.end())
        return;
    *found = m_ContainedRenderers.back();
    m_ContainedRenderers.pop_back();
}

// Event 0 makes the component visible at once, since one visible renderer is enough. Event 1 asks
// all renderers, as another may still be visible. Event 2 forgets the sender.
void Animation::AnimationVisibilityCallback(void* userData, void* sender, int event)
{
    Animation& animation = *static_cast<Animation*>(userData);
    if (event == 0)
        animation.SetVisibleInternal(true);
    else if (event == 1)
        animation.CheckRendererVisibleState();
    else if (event == 2)
        animation.RemoveContainedRenderer(static_cast<Renderer*>(static_cast<Object*>(sender)));
}
