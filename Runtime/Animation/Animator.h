#pragma once
// The animator component: plays a state-machine controller on its game object, optionally through an
// avatar (generic skeleton or humanoid). It builds its animation-core records lazily from the
// controller and avatar assets (rebuilt after any change message), joins the animator manager while
// enabled, active and given a controller, and is culled by the renderers below it when asked to.
// The per-frame evaluation is UpdateAvatars (AnimatorUpdate.cpp), the operations scripts call are in
// AnimatorControl.cpp. Main thread only, except the job steps, which touch this animator's records.

#include <cstdint>

#include "Runtime/Animation/AnimatorStateInfo.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/UserList.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"
#include "Runtime/kinetra/memory/KinetraAllocator.h"

class Avatar;
class Renderer;
class RuntimeAnimatorController;
class Transform;
namespace kinetra
{
namespace animation
{
struct AnimationSetMemory;
struct AvatarConstant;
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;
struct ControllerConstant;
} // namespace animation
namespace skeleton { struct SkeletonPose; }
} // namespace kinetra
namespace QuarnEngine
{
namespace Animation
{
struct AnimationSetBindings;
struct AnimatorGenericBindingConstant;
struct AvatarBindingConstant;
} // namespace Animation
} // namespace QuarnEngine

// The result of a parameter write.
enum GetSetValueResult
{
    kGetSetValueResultOK = 0,
    kParameterMismatchFailure = 1,
    kParameterDoesNotExist = 2,
    kAnimatorNotInitialized = 3,
    kParameterIsControlledByCurve = 4,
    kAnimatorInPlayback = 5
};

class Animator : public Behaviour
{
    REGISTER_DERIVED_CLASS(Animator, Behaviour)

    enum CullingMode
    {
        kCullingAlwaysAnimate = 0,
        kCullingBasedOnRenderers = 1
    };
    enum UpdateMode
    {
        kUpdateNormal = 0,
        kUpdateAnimatePhysics = 1,
        kUpdateUnscaledTime = 2
    };
    enum RecorderMode
    {
        kRecorderOff = 0,
        kRecorderPlayback = 1,
        kRecorderRecord = 2
    };

    // The animation-core records of one animator. The controller constant and the set bindings belong
    // to the controller asset; the avatar constant to the avatar asset unless m_OwnsAvatar.
    struct KinetraDataSet
    {
        kinetra::animation::AvatarConstant* m_AvatarConstant = nullptr;
        kinetra::animation::AvatarInput* m_AvatarInput = nullptr;
        kinetra::animation::AvatarOutput* m_AvatarOutput = nullptr;
        kinetra::animation::AvatarMemory* m_AvatarMemory = nullptr;
        kinetra::animation::AvatarWorkspace* m_AvatarWorkspace = nullptr;
        const kinetra::animation::ControllerConstant* m_ControllerConstant = nullptr;
        kinetra::animation::AnimationSetMemory* m_AnimationSetMemory = nullptr;
        QuarnEngine::Animation::AnimatorGenericBindingConstant* m_GenericBindingConstant = nullptr;
        QuarnEngine::Animation::AvatarBindingConstant* m_AvatarBindingConstant = nullptr;
        const QuarnEngine::Animation::AnimationSetBindings* m_AnimationSetBindings = nullptr;
        uint32_t m_AvatarMemorySize = 0; // the avatar memory as one block (playback), else 0
        bool m_OwnsAvatar = false;
    };

    // A second data set over its own chained allocator, released whole.
    struct AutoKinetraDataSet
    {
        AutoKinetraDataSet() : m_Allocator(0x40000) {}
        void Reset();

        kinetra::memory::ChainedAllocator m_Allocator;
        KinetraDataSet m_DataSet;
    };

    Animator(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override {}
    void Reset() override;
    void Deactivate(Quarn::DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    virtual void TransformChanged(int changeMask);

    // ---- Component (Animator.cpp) --------------------------------------------------------------

    void UpdateInManager();
    bool IsValid() const;
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    Avatar* GetAvatar() const;
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    void SetAvatar(Avatar* avatar);
    // Builds the records when there is no avatar memory yet.
    const kinetra::animation::AvatarConstant* GetAvatarConstant();
    bool IsHuman() const;
    Transform& GetAvatarRoot();
    // Null unless the write step has produced a global pose this frame.
    const kinetra::skeleton::SkeletonPose* GetGlobalSpaceSkeletonPose() const;

    void CreateObject();
    void ClearObject();
    void InitializeVisibilityCulling();
    void ClearContainedRenderers();
    void OnAddComponent(Quarn::Component* component);
    void SetVisibleRenderers(bool visible);
    bool IsAnyRendererVisible() const;
    static void AnimatorVisibilityCallback(void* userData, void* sender, int event);

    // ---- Update pipeline (AnimatorUpdate.cpp) --------------------------------------------------

    static void UpdateAvatars(Animator** animators, unsigned count, float deltaTime, bool doFKMove, bool doRetargetIKWrite,
                              float unscaledDeltaTime);
    // Both passes for this animator alone.
    void Update(float deltaTime);

    bool Prepare();
    void InitStep(float deltaTime);
    void FKStep();
    void RetargetStep();
    void AvatarIKAndEndStep();
    void AvatarWriteStep();
    void FireAnimationEvents();
    void ApplyOnAnimatorMove();
    bool SupportsOnAnimatorMove();
    void ApplyBuiltinRootMotion();
    // True when the message went to the game object.
    bool ApplyOnAnimatorIK(int layerIndex);
    void Record(float deltaTime);
    void PrepareForPlayback();
    void SetPlaybackTimeInternal(float time);
    bool InPlayback() const;

    static void* FKStepStatic(void* animator);
    static void* RetargetStepStatic(void* animator);
    static void* AvatarIKAndEndStepStatic(void* animator);
    static void* AvatarWriteStepStatic(void* animator);

    // ---- Control (AnimatorControl.cpp) ---------------------------------------------------------

    GetSetValueResult SetBool(uint32_t id, bool state);
    GetSetValueResult SetTrigger(uint32_t id) { return SetBool(id, true); }
    GetSetValueResult ResetTrigger(uint32_t id) { return SetBool(id, false); }
    // Logs the message a failed write of the named parameter deserves; the name is only an argument.
    static void ValidateParameterString(GetSetValueResult result, const char* name);
    // The internal calls' forms: hash, write, report.
    void SetTriggerString(const char* name);
    void ResetTriggerString(const char* name);
    void GotoState(int layer, uint32_t stateId, float normalizedTime, float transitionDuration, float transitionTime);
    void Play(uint32_t stateNameHash, int layer, float normalizedTime) { GotoState(layer, stateNameHash, normalizedTime, 0.0f, 0.0f); }
    bool GetAnimatorStateInfo(int layer, bool current, AnimatorStateInfo& info);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
    bool IsInTransitionInternal(int layer);
    bool ValidateLayerIndex(int layer);
    static bool GetLayerAndStateIndex(const kinetra::animation::ControllerConstant* controller, uint32_t stateId, int& layer,
                                      int& stateIndex);
    void SetSpeed(float speed) { m_Speed = speed; }
    float GetSpeed() const { return m_Speed; }
    static uint32_t StringToHash(const char* name);

    void TargetMatch();
    bool IsInMatchTargetState() const;
    bool ShouldInterruptMatchTarget() const;

    // ---- Fields and state ----------------------------------------------------------------------

    bool HasControllerMemory() const;
    int GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int mode);
    int GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int mode);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool value) { m_ApplyRootMotion = value; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool value) { m_HasTransformHierarchy = value; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool value) { m_AllowConstantClipSamplingOptimization = value; }
    bool IsVisible() const { return m_Visible; }
    bool GetFireEvents() const { return m_FireEvents; }
    void SetFireEvents(bool value) { m_FireEvents = value; }
    int GetRecorderMode() const { return m_RecorderMode; }
    void SetRecorderMode(int mode) { m_RecorderMode = mode; }
    float GetPlaybackTime() const { return m_PlaybackTime; }
    AvatarPlayback& GetRecorder() { return m_AvatarPlayback; }
    const KinetraDataSet& GetDataSet() const { return m_DataSet; }
    const dynamic_array<Renderer*>& GetContainedRenderers() const { return m_ContainedRenderers; }
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }
    const Vector3f& GetPivotPosition() const { return m_PivotPosition; }
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    bool IsMatchingTarget() const { return m_MatchStartTime >= 0.0f; }

    int m_FrameListIndex;
    int m_FixedListIndex;

protected:
    ~Animator() override;

private:
    // Nothing in the engine starts a target match yet: tests set the match state through this.
    friend struct AnimatorTargetMatchTestAccess;

    void SetupAvatarKinetraDataSet(kinetra::animation::AvatarConstant* constant, KinetraDataSet& dataSet);
    void SetupControllerKinetraDataSet(const kinetra::animation::ControllerConstant* constant,
                                       const QuarnEngine::Animation::AnimationSetBindings* bindings, KinetraDataSet& dataSet);
    void RecomputeContainedRenderersRecurse(Transform& transform);
    void RemoveContainedRenderer(Renderer* renderer);
    bool HasRootMotion() const;
    void CopyTransformIntoAvatarRoot(Transform& transform);

    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int m_CullingMode;
    int m_UpdateMode;
    bool m_ApplyRootMotion;
    bool m_HasTransformHierarchy;
    bool m_AllowConstantClipSamplingOptimization;

    bool m_Visible;
    kinetra::memory::KinetraAllocator m_Allocator;
    KinetraDataSet m_DataSet;
    AutoKinetraDataSet m_AutoDataSet;

    Vector3f m_DeltaPosition;
    Quaternionf m_DeltaRotation;
    Vector3f m_PivotPosition;
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;

    float m_MatchStartTime;
    uint32_t m_MatchStateID;
    Vector3f m_MatchPosition;
    Quaternionf m_MatchRotation;
    Vector3f m_MatchPositionMask;
    float m_MatchRotationWeight;
    bool m_MatchTargetInterrupted;

    float m_Speed;
    bool m_FireEvents;
    dynamic_array<Renderer*> m_ContainedRenderers;
    UserListNode m_AvatarUser;
    UserListNode m_ControllerUser;
    AvatarPlayback m_AvatarPlayback;
    int m_RecorderMode;
    float m_PlaybackDeltaTime;
    float m_PlaybackTime;
};

void RegisterClass_Animator();
