// The animator pipeline: UpdateAvatars advances a list of animators by one step, a forward pass
// (state machines, layers, root motion, events, root-motion application) and a retarget,
// inverse-kinematics and write pass. Per-animator numeric work runs in job groups, each waited for
// before the next main-thread step, so jobs never overlap scene or script work and take no locks.

#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/AvatarBinding.h"
#include "Runtime/Animation/KinetraValueConversions.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/AvatarEvaluation.h"
#include "Runtime/kinetra/animation/ControllerBindingConstant.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/animation/LayerEvaluation.h"
#include "Runtime/kinetra/animation/MemorySnapshot.h"
#include "Runtime/kinetra/animation/MotionOutput.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/memory/InPlaceAllocator.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"

using namespace kinetra::animation;
using QuarnEngine::Animation::ToFloat4;
using QuarnEngine::Animation::ToRotation;
using QuarnEngine::Animation::ToVector;

namespace
{
// Set while UpdateAvatars runs: a renderer that becomes visible then only stores its flag.
int gUpdateDepth = 0;

typedef dynamic_array<Animator*> AnimatorList;

// One job per animator of the list that passes the filter, in one group, waited for.
void RunJobs(const AnimatorList& list, void* (*job)(void*), bool (*filter)(const Animator&))
{
    // Without a scheduler the jobs run at once on the calling thread, in list order, so callers
    // can rely on finished work either way.
    JobScheduler* scheduler = GetJobScheduler();
    const int group = scheduler != nullptr ? scheduler->BeginGroup(int(list.size())) : -1;
    for (Animator* animator : list)
    {
        // The filter is asked on the calling thread right before submission, so it sees what
        // scripts did since the list was built. The group size above counts filtered animators
        // too.
        if (!filter(*animator))
            continue;
        if (scheduler != nullptr)
            scheduler->SubmitJob(group, job, animator, nullptr);
        else
            job(animator);
    }
    if (scheduler != nullptr)
        scheduler->WaitForGroup(group);
}

// Filter for the job groups. Scripts run between the passes and may drop an animator's records, so
// membership in a list is no proof that they still exist.
bool WithControllerMemory(const Animator& animator)
{
    return animator.HasControllerMemory();
}

float EffectiveDeltaTime(const Animator& animator, float deltaTime, float unscaledDeltaTime)
{
    return animator.GetUpdateMode() == Animator::kUpdateUnscaledTime && IsWorldPlaying() ? unscaledDeltaTime : deltaTime;
}

// Scripts called from the pipeline may not destroy components at once: the pass still holds them.
class RefuseImmediateDestruction
{
public:
    // The earlier setting is kept and put back instead of being cleared, so a scope nested inside
    // another, as when a script steps a second animator, does not lift the outer refusal.
    RefuseImmediateDestruction() : m_Previous(GetDisableImmediateDestruction()) { SetDisableImmediateDestruction(true); }
    ~RefuseImmediateDestruction() { SetDisableImmediateDestruction(m_Previous); }

private:
    bool m_Previous;
};
} // namespace

// The two flags choose the passes: doFKMove advances time and moves the root, doRetargetIKWrite
// solves and writes the pose. Each pass builds its own list through Prepare, so the second can run
// alone, as SetVisibleRenderers does. Callbacks are sent from here between job groups.
void Animator::UpdateAvatars(Animator** animators, unsigned count, float deltaTime, bool doFKMove, bool doRetargetIKWrite,
                             float unscaledDeltaTime)
{
    // A count and not a flag, because a callback may update another animator; the inner call then
    // leaves the value above zero until the outer one ends.
    ++gUpdateDepth;
    if (doFKMove)
    {
        AnimatorList list(kMemTempAlloc);
        list.reserve(count);
        for (unsigned i = 0; i < count; ++i)
            if (animators[i]->Prepare())
                list.push_back(animators[i]);
        // Runs before the jobs on this thread, since a playback step may replace the whole
        // AvatarMemory block that FKStep then reads.
        for (Animator* animator : list)
            animator->InitStep(EffectiveDeltaTime(*animator, deltaTime, unscaledDeltaTime));
        RunJobs(list, &FKStepStatic, &WithControllerMemory);
        // Events go out for the whole list before any root is moved. Both loops test the records
        // again, because a callback of one animator may have cleared those of another.
        for (Animator* animator : list)
            if (animator->HasControllerMemory())
                animator->FireAnimationEvents();
        for (Animator* animator : list)
            if (animator->HasControllerMemory())
                animator->ApplyOnAnimatorMove();
    }

    if (doRetargetIKWrite)
    {
        AnimatorList list(kMemTempAlloc), humans(kMemTempAlloc);
        list.reserve(count);
        humans.reserve(count);
        uint32_t maxLayers = 0;
        for (unsigned i = 0; i < count; ++i)
        {
            Animator* animator = animators[i];
            // Prepare comes first, so a hidden animator still gets its records. It is then left
            // out of the pass: its state advances but its pose is not written until it is visible.
            if (!animator->Prepare() || !animator->m_Visible)
                continue;
            list.push_back(animator);
            const bool human = animator->IsHuman();
            if (human)
                humans.push_back(animator);
            // The pending flags tell the jobs what to do in the next round. Every listed animator
            // owes one write; an IK solve is owed by humans alone.
            ControllerWorkspace& workspace = *animator->m_DataSet.m_AvatarWorkspace->m_ControllerWorkspace;
            workspace.m_WriteStepPending = true;
            workspace.m_IKStepPending = human;
            const uint32_t layers = animator->m_DataSet.m_ControllerConstant->m_LayerCount;
            maxLayers = layers > maxLayers ? layers : maxLayers;
        }

        // Humans are retargeted, solved and written once before the layer callbacks start, so
        // those callbacks come after a complete pose.
        RunJobs(humans, &RetargetStepStatic, &WithControllerMemory);
        RunJobs(humans, &AvatarIKAndEndStepStatic, &WithControllerMemory);
        RunJobs(humans, &AvatarWriteStepStatic, &WithControllerMemory);
        // Layers form the outer loop so that callbacks for one layer of all humans share one round
        // of jobs. With humans of 1 and 3 layers it runs three times; in the last two rounds the
        // first human has both flags false and its jobs return at once.
        for (uint32_t layer = 0; layer < maxLayers && !humans.empty(); ++layer)
        {
            for (Animator* animator : humans)
            {
                if (!animator->HasControllerMemory())
                    continue;
                const ControllerConstant& controller = *animator->m_DataSet.m_ControllerConstant;
                // The layer count is tested first, as maxLayers may exceed this controller's own
                // count and m_LayerArray must not be read past it.
                const bool called = layer < controller.m_LayerCount && controller.m_LayerArray[layer]->m_IKPass;
                if (called)
                    animator->ApplyOnAnimatorIK(int(layer));
                // The callback may have cleared or rebuilt the records, so they are tested and the
                // workspace is fetched again after it.
                if (!animator->HasControllerMemory())
                    continue;
                ControllerWorkspace& workspace = *animator->m_DataSet.m_AvatarWorkspace->m_ControllerWorkspace;
                // Depends on the layer's IK pass, not on whether a script received the message:
                // the result of ApplyOnAnimatorIK is not used. Assigning false matters too,
                // because AvatarIKAndEndStep does not clear its own flag.
                workspace.m_IKStepPending = called;
                workspace.m_WriteStepPending = called;
            }
            RunJobs(humans, &AvatarIKAndEndStepStatic, &WithControllerMemory);
            RunJobs(humans, &AvatarWriteStepStatic, &WithControllerMemory);
        }
        // This is the write of the animators that are not human. Humans wrote in the rounds above,
        // which cleared their flag, so they normally return at once here.
        RunJobs(list, &AvatarWriteStepStatic, &WithControllerMemory);

        for (Animator* animator : list)
        {
            // Callbacks may have deactivated the object or dropped its records; nothing is written
            // to it then.
            Quarn::GameObject* gameObject = animator->GetGameObjectPtr();
            if (gameObject == nullptr || !gameObject->IsActive() || !animator->HasControllerMemory())
                continue;
            KinetraDataSet& d = animator->m_DataSet;
            // With a transform hierarchy the jobs have already set the transform values, and the
            // main-thread part of that work is left. Without one, the jobs produced a skeleton
            // pose, which is copied out here if the write step marked it ready.
            if (animator->m_HasTransformHierarchy)
                QuarnEngine::Animation::SetTransformPropertyApplyMainThread(animator->GetTransform(), d.m_GenericBindingConstant,
                                                                            d.m_AvatarBindingConstant);
            else if (d.m_AvatarConstant != nullptr && d.m_AvatarMemory->m_SkeletonPoseOutputReady && d.m_AvatarOutput->m_OutputSkeletonPose &&
                     d.m_AvatarBindingConstant != nullptr)
                QuarnEngine::Animation::SetFlattenedSkeletonTransformsMainThread(*d.m_AvatarBindingConstant, *d.m_AvatarOutput->m_OutputSkeletonPose,
                                                                                 d.m_AvatarConstant);
            QuarnEngine::Animation::SetGenericFloatPropertyValues(*d.m_GenericBindingConstant, *d.m_AvatarOutput->m_OutputValues);
            QuarnEngine::Animation::SetGenericPPtrPropertyValues(*d.m_GenericBindingConstant, *d.m_AvatarOutput->m_OutputValues);
            // Uses the same effective delta as InitStep, so the recorded frame spans the time the
            // animator really advanced.
            animator->Record(EffectiveDeltaTime(*animator, deltaTime, unscaledDeltaTime));
            // A step of zero length leaves the flag alone, so the next step that moves time still
            // counts as the first evaluation.
            if (deltaTime != 0.0f)
                d.m_AvatarMemory->m_FirstEval = false;
        }
    }
    --gUpdateDepth;
}

void Animator::Update(float deltaTime)
{
    Animator* self = this;
    UpdateAvatars(&self, 1, deltaTime, true, true, 0.0f);
}

// While hidden, an animator is skipped by the write pass and its pose grows stale. On the change
// from hidden to visible during play, this writes the pose at once instead of waiting for the next
// regular update.
void Animator::SetVisibleRenderers(bool visible)
{
    const bool was = m_Visible;
    m_Visible = visible;
    if (was || !visible || gUpdateDepth != 0 || !IsWorldPlaying())
        return;
    const float deltaTime = GetTimeManager().GetDeltaTime();
    // Animators in neither update list are not stepped from here. Prepare stands last because it
    // may create records, which is wasted work if another condition already rules the update out.
    if (deltaTime == 0.0f || (m_FrameListIndex == -1 && m_FixedListIndex == -1) || !Prepare())
        return;
    AvatarMemory& memory = *m_DataSet.m_AvatarMemory;
    // The old flag is read before it is set, as it decides below whether the forward pass runs. If
    // it was clear, only the write pass runs and time does not advance. UpdateAvatars clears the
    // flag after writing a visible animator, so one hidden since its start still has it set and
    // takes both passes.
    const bool firstEval = memory.m_FirstEval;
    memory.m_FirstEval = true;
    // Keeps a pose from before the animator was hidden from being copied out unless the write step
    // computes a new one.
    memory.m_SkeletonPoseOutputReady = false;
    Animator* self = this;
    UpdateAvatars(&self, 1, deltaTime, firstEval, true, 0.0f);
}

bool Animator::Prepare()
{
    if (HasControllerMemory())
        return true;
    // Creation can fail, so the answer comes from a fresh test and not from the call.
    CreateObject();
    return HasControllerMemory();
}

bool Animator::InPlayback() const
{
    // Recording at negative speed rewinds through the recorded frames, so it counts as playback:
    // no new motion is produced.
    return m_RecorderMode == kRecorderPlayback || (m_RecorderMode == kRecorderRecord && m_Speed < 0.0f);
}

void Animator::InitStep(float deltaTime)
{
    AvatarInput& input = *m_DataSet.m_AvatarInput;
    // Rewinding moves the recorder's cursor instead of the state machine. With the cursor at 2.0,
    // speed -1 and a delta of 0.02, the frame for 1.98 is sought.
    if (m_RecorderMode == kRecorderRecord && m_Speed < 0.0f)
        SetPlaybackTimeInternal(m_AvatarPlayback.CursorTime() + m_Speed * deltaTime);
    else
        input.m_DeltaTime = m_Speed * deltaTime;
    if (InPlayback())
    {
        // SetPlaybackTimeInternal has restored a stored frame; the delta is what remains from that
        // frame to the wanted time. It is used up here, so a further step without a new seek
        // evaluates with zero and holds the pose.
        input.m_DeltaTime = m_PlaybackDeltaTime;
        m_PlaybackDeltaTime = 0.0f;
    }
}

bool Animator::HasRootMotion() const
{
    const AvatarConstant* avatar = m_DataSet.m_AvatarConstant;
    // The name is qualified because the member function IsHuman would otherwise hide the free one.
    return kinetra::animation::IsHuman(avatar) || HasRootMotionBone(avatar);
}

// Runs inside a job. The state machine is evaluated first and the layers after it, through the
// same workspace; root motion is then derived from the motion output.
void Animator::FKStep()
{
    KinetraDataSet& d = m_DataSet;
    // Reset before the early return below, so an avatar without root motion reports no movement
    // instead of the last step's.
    m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_DeltaRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    EvaluateAvatarSM(d.m_AvatarConstant, d.m_AvatarInput, d.m_AvatarOutput, d.m_AvatarMemory, d.m_AvatarWorkspace, d.m_ControllerConstant,
                     *d.m_AnimationSetBindings->animationSet);
    EvaluateAvatarLayers(d.m_GenericBindingConstant->controllerBindings, d.m_AvatarInput, d.m_AvatarOutput, d.m_AvatarMemory,
                         d.m_AvatarWorkspace, d.m_AnimationSetMemory);

    const AvatarConstant* avatar = d.m_AvatarConstant;
    const bool human = kinetra::animation::IsHuman(avatar);
    if (!human && !HasRootMotionBone(avatar))
        return;
    MotionOutput& motion = *d.m_AvatarOutput->m_OutputMotion;
    const float humanScale = human ? avatar->m_Human->m_Scale : 1.0f;
    if (human)
    {
        // Scaled in place once per step, ahead of TargetMatch and of the target position computed
        // at the end, which reads the same value.
        motion.m_TargetX.t = motion.m_TargetX.t * math::float4(humanScale, humanScale, humanScale, humanScale);
        TargetMatch();
        m_MatchTargetInterrupted = false;
    }
    // The delta is turned by the root as it stands before EvaluateAvatarX, which is handed the
    // same memory, so this must stay ahead of that call. With the root turned 90 degrees about y,
    // root scale 1 and human scale 0.9, a motion of (0, 0, 1) becomes (0.9, 0, 0).
    const math::xform& root = d.m_AvatarMemory->m_AvatarX;
    const math::float4 q = math::quatNormalize(root.q);
    const math::float4 delta = math::quatMulVec(q, motion.m_DX.t * root.s * math::float4(humanScale, humanScale, humanScale, humanScale));
    m_DeltaPosition = ToVector(delta);
    m_DeltaRotation = ToRotation(motion.m_DX.q);

    EvaluateAvatarX(d.m_AvatarConstant, d.m_AvatarInput, d.m_AvatarOutput, d.m_AvatarMemory, d.m_AvatarWorkspace);

    if (human)
    {
        // Read again after EvaluateAvatarX, so pivot and target belong to the root of this step.
        // Each is scaled, rotated and then offset by the root, which takes it from the avatar's
        // space into the root's parent space.
        const math::xform& r = d.m_AvatarMemory->m_AvatarX;
        m_PivotPosition = ToVector(r.t + math::quatMulVec(r.q, d.m_AvatarMemory->m_Pivot * r.s));
        m_TargetPosition = ToVector(r.t + math::quatMulVec(r.q, motion.m_TargetX.t * r.s));
        m_TargetRotation = ToRotation(math::quatMul(r.q, motion.m_TargetX.q));
    }
}

void Animator::RetargetStep()
{
    KinetraDataSet& d = m_DataSet;
    EvaluateAvatarRetarget(d.m_AvatarConstant, d.m_AvatarInput, d.m_AvatarOutput, d.m_AvatarMemory, d.m_AvatarWorkspace,
                           d.m_ControllerConstant);
}

void Animator::AvatarIKAndEndStep()
{
    KinetraDataSet& d = m_DataSet;
    // The flag is read but not cleared here; UpdateAvatars sets it anew before each layer round.
    if (!d.m_AvatarWorkspace->m_ControllerWorkspace->m_IKStepPending)
        return;
    EvaluateAvatarIK(d.m_AvatarConstant, d.m_AvatarInput, d.m_AvatarOutput, d.m_AvatarMemory, d.m_AvatarWorkspace, d.m_ControllerConstant);
    EvaluateAvatarEnd(d.m_AvatarConstant, d.m_AvatarInput, d.m_AvatarOutput, d.m_AvatarMemory, d.m_AvatarWorkspace, d.m_ControllerConstant);
}

void Animator::AvatarWriteStep()
{
    KinetraDataSet& d = m_DataSet;
    ControllerWorkspace& workspace = *d.m_AvatarWorkspace->m_ControllerWorkspace;
    if (!workspace.m_WriteStepPending)
        return;
    // Cleared on use, so the later job groups of the same pass do not repeat the write until
    // UpdateAvatars asks again.
    workspace.m_WriteStepPending = false;
    const AvatarConstant* avatar = d.m_AvatarConstant;
    const bool human = kinetra::animation::IsHuman(avatar);
    // With a hierarchy the values go straight to the transforms: human bones from the skeleton
    // pose, the others from the output values. The code further down serves the flattened case and
    // fills a pose that the main thread copies out.
    if (m_HasTransformHierarchy)
    {
        if (human && d.m_AvatarBindingConstant != nullptr && d.m_AvatarOutput->m_OutputSkeletonPose != nullptr)
            QuarnEngine::Animation::SetHumanTransformPropertyValues(*d.m_AvatarBindingConstant, *d.m_AvatarOutput->m_OutputSkeletonPose);
        QuarnEngine::Animation::SetGenericTransformPropertyValues(*d.m_GenericBindingConstant, *d.m_AvatarOutput->m_OutputValues,
                                                                  &GetTransform());
        return;
    }
    const kinetra::skeleton::Skeleton* skeleton = avatar->m_AvatarSkeleton.Get();
    kinetra::skeleton::SkeletonPose* pose = d.m_AvatarOutput->m_OutputSkeletonPose;
    if (skeleton == nullptr || skeleton->m_Count == 0 || pose == nullptr)
        return;
    const ControllerBindingConstant& binding = *d.m_GenericBindingConstant->controllerBindings;
    SkeletonPoseFromValue(*skeleton, *avatar->m_AvatarSkeletonPose, *d.m_AvatarOutput->m_OutputValues, binding.m_TransformSlots, *pose,
                          human ? avatar->m_HumanSkeletonReverseIndexArray.Get() : nullptr, true);
    // Must come before the global pose is computed, since the other nodes inherit the root's
    // transform from node 0.
    if (!human)
        pose->m_X[0] = d.m_AvatarMemory->m_AvatarX;
    // The pose is both source and result: local transforms are replaced by global ones in place.
    kinetra::skeleton::SkeletonPoseComputeGlobal(skeleton, pose, pose);
    d.m_AvatarMemory->m_SkeletonPoseOutputReady = true;
}

// The scheduler takes plain functions with a void pointer. This and the three functions after it
// turn that pointer back into the animator and run the step of the same name.
void* Animator::FKStepStatic(void* animator)
{
    static_cast<Animator*>(animator)->FKStep();
    return nullptr;
}

void* Animator::RetargetStepStatic(void* animator)
{
    static_cast<Animator*>(animator)->RetargetStep();
    return nullptr;
}

void* Animator::AvatarIKAndEndStepStatic(void* animator)
{
    static_cast<Animator*>(animator)->AvatarIKAndEndStep();
    return nullptr;
}

void* Animator::AvatarWriteStepStatic(void* animator)
{
    static_cast<Animator*>(animator)->AvatarWriteStep();
    return nullptr;
}

// ---- Main-thread steps ---------------------------------------------------------------------------

void Animator::FireAnimationEvents()
{
    if (!m_FireEvents)
        return;
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (controller == nullptr)
        return;
    // m_ControllerClipIndex indexes this list. An override controller returns its clips in the
    // order of the original ones, so the index fits there too.
    const RuntimeAnimatorController::AnimationClipVector clips = controller->GetAnimationClips();
    RefuseImmediateDestruction refuse;
    // A fired event may run a script that clears or rebuilds the records. The condition, the
    // workspace and the count are therefore evaluated again for each clip, and nothing is held
    // across the call.
    for (uint32_t i = 0; HasControllerMemory(); ++i)
    {
        const ControllerWorkspace& workspace = *m_DataSet.m_AvatarWorkspace->m_ControllerWorkspace;
        if (i >= workspace.m_BlendingClipCount)
            break;
        const BlendingClip& played = workspace.m_BlendingClips[i];
        if (played.m_ControllerClipIndex < 0 || size_t(played.m_ControllerClipIndex) >= clips.size())
            continue;
        AnimationClip* clip = clips[size_t(played.m_ControllerClipIndex)];
        if (clip == nullptr || !clip->HasAnimationEvents())
            continue;
        // From where the clip was to where it is now, in the direction it played.
        float from = played.m_PreviousClipTime, to = played.m_ClipTime;
        // The two flags cancel each other out. For a previous time of 0.2 and a current time of
        // 0.5, the events run from 0.2 to 0.5 when the flags are equal, and from 0.5 to 0.2 when
        // exactly one is set.
        if (played.m_Reverse != played.m_PlayedBackwards)
            std::swap(from, to);
        clip->FireAnimationEvents(from, to, *this);
    }
}

bool Animator::SupportsOnAnimatorMove()
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && (gameObject->GetSupportedMessages() & Quarn::kSupportsAnimatorMove) != 0;
}

// One source moves the transform, chosen in this order: the recorded root in playback, a script
// that handles the move message, built-in root motion, then animated values of the generic root.
void Animator::ApplyOnAnimatorMove()
{
    KinetraDataSet& d = m_DataSet;
    Transform& transform = GetTransform();
    const bool rootMotion = HasRootMotion();
    // A copy, with identity-like defaults when there is no memory, so it stays usable whatever
    // happens to the records.
    const math::xform root = d.m_AvatarMemory != nullptr ? d.m_AvatarMemory->m_AvatarX : math::xform();
    const bool genericRoot =
        d.m_GenericBindingConstant != nullptr && QuarnEngine::Animation::HasGenericRootTransformPropertyValues(*d.m_GenericBindingConstant);
    // In playback the root is set from the stored state and no script is called. The early return
    // also skips the read-back below, so the restored root stays as it was recorded.
    if (InPlayback())
    {
        if (m_ApplyRootMotion && rootMotion)
            transform.SetPositionAndRotationSafe(ToVector(root.t), ToRotation(root.q));
        else if (genericRoot)
            QuarnEngine::Animation::SetGenericRootTransformPropertyValues(*d.m_GenericBindingConstant, *d.m_AvatarOutput->m_OutputValues,
                                                                          transform);
        return;
    }
    // A receiving script takes over completely: neither built-in motion nor generic root values
    // are applied, even if it moves nothing.
    if (SupportsOnAnimatorMove())
    {
        RefuseImmediateDestruction refuse;
        MessageData data;
        SendMessageAny(kAnimatorMove, data);
    }
    else if (m_ApplyRootMotion && rootMotion)
        ApplyBuiltinRootMotion();
    else if (genericRoot)
        QuarnEngine::Animation::SetGenericRootTransformPropertyValues(*d.m_GenericBindingConstant, *d.m_AvatarOutput->m_OutputValues,
                                                                      transform);
    // A script may have cleared the records.
    if (m_DataSet.m_AvatarMemory == nullptr)
        return;
    // The transform's actual place is read back, so the next step starts from where a script or
    // another component really left the object and not from where the animation meant it to be.
    // The scale is left unchanged.
    math::xform& after = m_DataSet.m_AvatarMemory->m_AvatarX;
    after.t = ToFloat4(transform.GetPosition(), 0.0f);
    after.q = ToFloat4(transform.GetRotation());
}

void Animator::ApplyBuiltinRootMotion()
{
    const KinetraDataSet& d = m_DataSet;
    // Offered to the object's other components, one of which may move the object itself and set
    // didApply. The record lives on the stack, so a receiver may use it during the message but
    // must not keep it. The position is a delta while the rotation is absolute.
    RootMotionData motion;
    motion.deltaPosition = m_DeltaPosition;
    motion.targetRotation = d.m_AvatarMemory != nullptr ? ToRotation(d.m_AvatarMemory->m_AvatarX.q)
                                                        : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    motion.gravityWeight =
        d.m_AvatarOutput != nullptr && d.m_AvatarOutput->m_OutputMotion != nullptr ? d.m_AvatarOutput->m_OutputMotion->m_GravityWeight : 0.0f;
    motion.didApply = false;
    MessageData data;
    data.SetPointer(&motion, ClassID_RootMotionData);
    SendMessageAny(kAnimatorMoveBuiltin, data);
    // Nobody took the motion, so the transform is set to the absolute root that FKStep computed.
    if (!motion.didApply)
    {
        const math::float4 t = d.m_AvatarMemory != nullptr ? d.m_AvatarMemory->m_AvatarX.t : math::float4();
        GetTransform().SetPositionAndRotationSafe(ToVector(t), motion.targetRotation);
    }
}

bool Animator::ApplyOnAnimatorIK(int layerIndex)
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    // The message mask is tested first, so objects without a receiver pay nothing for the message.
    if (gameObject == nullptr || (gameObject->GetSupportedMessages() & Quarn::kSupportsAnimatorIK) == 0)
        return false;
    RefuseImmediateDestruction refuse;
    MessageData data;
    data.SetInt(layerIndex);
    SendMessageAny(kAnimatorIK, data);
    return true;
}

void Animator::Record(float deltaTime)
{
    // Negative speed is rewinding and must not append frames. The stored duration includes the
    // speed: a delta of 0.02 at speed 2 is recorded as 0.04.
    if (m_RecorderMode == kRecorderRecord && m_Speed >= 0.0f && m_DataSet.m_AvatarMemory != nullptr)
        m_AvatarPlayback.RecordFrame(deltaTime * m_Speed, *m_DataSet.m_AvatarMemory);
}

// Turns the separately allocated records into one contiguous block, which later seeks can
// overwrite. A nonzero m_AvatarMemorySize marks memory that already has this form.
void Animator::PrepareForPlayback()
{
    KinetraDataSet& d = m_DataSet;
    if (d.m_AvatarMemory == nullptr || d.m_AvatarMemorySize != 0)
        return;
    size_t size = 0;
    AvatarMemory* block = CopyBlob(*d.m_AvatarMemory, m_Allocator, size);
    // The copy is made before anything is freed, so when it fails the animator keeps its old
    // records.
    if (block == nullptr)
        return;
    // The controller memory is reached through the avatar memory, so it has to be destroyed first.
    if (!d.m_AvatarMemory->m_ControllerMemory.IsNull())
        DestroyControllerMemory(d.m_AvatarMemory->m_ControllerMemory.Get(), m_Allocator);
    DestroyAvatarMemory(d.m_AvatarMemory, m_Allocator);
    d.m_AvatarMemory = block;
    d.m_AvatarMemorySize = uint32_t(size);
}

// Restores the stored frame for a time and leaves the rest of the way to InitStep. If the frame
// found for 1.25 is at 1.2, the next evaluation gets a delta of 0.05.
void Animator::SetPlaybackTimeInternal(float time)
{
    float frameTime = 0.0f;
    const AvatarMemory* frame = m_AvatarPlayback.PlayFrame(time, frameTime);
    if (frame == nullptr)
    {
        m_PlaybackDeltaTime = 0.0f;
        m_PlaybackTime = 0.0f;
        return;
    }
    PrepareForPlayback();
    m_PlaybackTime = time;
    KinetraDataSet& d = m_DataSet;
    // PrepareForPlayback can fail and leave the separate records in place. Those are no single
    // block and must not be overwritten as one.
    if (d.m_AvatarMemory == nullptr || d.m_AvatarMemorySize == 0)
    {
        m_PlaybackDeltaTime = 0.0f;
        m_PlaybackTime = 0.0f;
        return;
    }
    size_t size = 0;
    // The frame is copied, not used directly, so evaluation does not alter the recording. Building
    // the copy inside the existing block spares an allocation per seek.
    kinetra::memory::InPlaceAllocator inPlace(d.m_AvatarMemory, d.m_AvatarMemorySize);
    AvatarMemory* copy = CopyBlob(*frame, inPlace, size);
    if (copy == nullptr)
    {
        // Too small for this frame: a block of the frame's size.
        m_Allocator.Deallocate(d.m_AvatarMemory);
        // Cleared before the second attempt, so a failure leaves the animator without memory
        // rather than with a pointer to the freed block.
        d.m_AvatarMemory = nullptr;
        d.m_AvatarMemorySize = 0;
        copy = CopyBlob(*frame, m_Allocator, size);
        if (copy == nullptr)
        {
            m_PlaybackDeltaTime = 0.0f;
            m_PlaybackTime = 0.0f;
            return;
        }
    }
    d.m_AvatarMemory = copy;
    // The pointer and its size are updated together, because the next seek takes this size as the
    // room it may write into.
    d.m_AvatarMemorySize = uint32_t(size);
    m_PlaybackDeltaTime = time - frameTime;
}
