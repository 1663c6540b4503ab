/*
 * Declares a component that owns its states through raw pointers in m_States and builds them on
 * demand: the GetState calls, GetStateCount and GetStateAtIndex may build them, whereas GetStates
 * returns the list as it is. Playback calls change that list, the queue or the weights, and
 * UpdateAnimation carries the result forward in time. m_DirtyMask collects rebind and sort work
 * that is still pending.
 */
#pragma once
// The legacy animation component: plays, cross-fades and queues legacy clips (one state per clip,
// built lazily) on the transform hierarchy below its game object, and once per update (per fixed
// step when it animates physics) advances its states and samples them into the bound properties.
// Registered with the animation manager only while enabled, active, with states and, when culling
// by renderers, visible. Main thread only.

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"
#include "Runtime/Utilities/LinkedList.h"

class AnimationClip;
class AnimationState;
class Renderer;
class Transform;

class Animation : public Behaviour
{
    REGISTER_DERIVED_CLASS(Animation, Behaviour)

    enum PlayMode
    {
        kStopSameLayer = 0,
        // Understood by Play, which turns it into a waiting cross-fade of length 0. CrossFade
        // tests just the kStopAll bit and so handles this value like kStopSameLayer.
        kPlayQueued = 1,
        // Tested as a bit in CrossFade but by equality in UpdateQueuedAnimations, so it has to be
        // passed on its own, not combined with other bits.
        kStopAll = 4
    };
    enum QueueMode
    {
        kWaitForOthers = 0,
        kStartNow = 1
    };
    enum CullingType
    {
        kCullingNone = 0,
        kCullingByRenderers = 1
    };
    enum
    {
        // This and the next value are bits of m_DirtyMask, which also takes in the states' own
        // masks: a rebind and a sort pending together read 3.
        kRebindDirtyMask = 1,
        kSortDirtyMask = 2,
        kMaxActiveStates = 32
    };
    // A clone waiting to start. fadeLength is also its lead time: it starts when the others have
    // no more than that left. m_States owns the state, so an entry must be gone by the time its
    // state is deleted.
    struct QueuedAnimation
    {
        int playMode;
        float fadeLength;
        AnimationState* state;
    };
    typedef std::vector<AnimationState*> States;
    typedef std::vector<PPtr<AnimationClip> > Animations;

    Animation(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Quarn::DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- Playback ------------------------------------------------------------------------------

    bool Play(int playMode);
    // False when no state has the name (reported).
    bool Play(const std::string& name, int playMode);
    void Play(AnimationState& state, int playMode);
    void CrossFade(const std::string& name, float fadeLength, int playMode);
    void CrossFade(AnimationState& state, float fadeLength, int playMode, bool stopQueued);
    AnimationState* QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int playMode);
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode);
    void Stop();

    AnimationState* GetState(const std::string& name);
    AnimationState* GetState(AnimationClip* clip);
    int GetStateCount();
    AnimationState* GetStateAtIndex(int index);
    void BuildAnimationStates();
    // Ends the life of all states, so pointers held by callers become invalid; the next GetState
    // builds new ones from the clip list.
    void ReleaseAnimationStates();
    AnimationState* CloneAnimation(AnimationState* state);

    // ---- Update and sampling -------------------------------------------------------------------

    void UpdateAnimation(double time);
    void UpdateQueuedAnimations(bool& needsSampling);
    void SampleInternal();

    // ---- Culling -------------------------------------------------------------------------------

    void RecomputeContainedRenderers();
    void ClearContainedRenderers();
    void CheckRendererVisibleState();
    void SetVisibleInternal(bool visible);
    void RemoveContainedRenderer(Renderer* renderer);
    static void AnimationVisibilityCallback(void* userData, void* sender, int event);

    AnimationClip* GetClipLegacyWarning(AnimationClip* clip);

    // ---- Fields --------------------------------------------------------------------------------

    AnimationClip* GetClip() const;
    void SetClip(AnimationClip* clip);
    const Animations& GetClips() const { return m_Animations; }
    void SetClips(const Animations& clips) { m_Animations = clips; }
    int GetWrapMode() const { return m_WrapMode; }
    // Reaches only states built afterwards, and only for clips whose own wrap mode is 0.
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool value) { m_PlayAutomatically = value; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool value);
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type);
    bool IsVisible() const { return m_Visible; }
    const States& GetStates() const { return m_States; }
    const std::vector<QueuedAnimation>& GetQueued() const { return m_Queued; }
    const AnimationBinder::BoundCurves& GetBoundCurves() const { return m_BoundCurves; }
    const std::vector<Transform*>& GetTransformRoots() const { return m_TransformRoots; }
    int GetTransformChangeMask() const { return m_TransformChangeMask; }
    bool IsInManagerList() const { return m_ManagerNode.IsInList(); }
    ListNode<Animation>& GetManagerNode() { return m_ManagerNode; }
    const std::vector<Renderer*>& GetContainedRenderers() const { return m_ContainedRenderers; }

protected:
    ~Animation() override;

private:
    void ReportStateNotFound(const std::string& name);
    void ReportStateNotAttached(AnimationState& state);
    void ValidateBoundCurves();
    void RebuildStateForEverything();
    void SortAnimationStates();
    bool RebuildBoundStateMask();
    void BlendOptimized();
    void BlendGeneric();
    void BlendAdditive();
    void SendTransformChangedToCachedTransform();

    // The default clip for Play(int); it must also appear in m_Animations to have a state.
    PPtr<AnimationClip> m_Animation;
    Animations m_Animations;
    int m_WrapMode;
    bool m_PlayAutomatically;
    bool m_AnimatePhysics;
    int m_CullingType;

    // Kept current by the renderer callbacks and ignored under kCullingNone.
    bool m_Visible;
    std::vector<Transform*> m_TransformRoots;
    int m_TransformChangeMask;
    // Borrowed pointers. Renderers are listed here when this component registers its callback with
    // them, so that ClearContainedRenderers can take it back.
    std::vector<Renderer*> m_ContainedRenderers;
    AnimationBinder::BoundCurves m_BoundCurves;
    States m_States;
    // Borrowed from m_States, with m_ActiveStateCount telling how many entries are valid. Deleting
    // a state must set that count to 0.
    AnimationState* m_ActiveStates[kMaxActiveStates];
    int m_ActiveStateCount;
    int m_DirtyMask;
    // Links this component into one of the manager's lists; the destructor unlinks it so that no
    // list keeps a destroyed component.
    ListNode<Animation> m_ManagerNode;
    std::vector<QueuedAnimation> m_Queued;
};

void RegisterClass_Animation();
