/*
 * Manages the life of an animator's evaluation records, its place in the animator manager and its
 * renderer-based visibility. CreateObject builds the records in two stages: the avatar's first,
 * then the controller's, which hang inside them. Controller memory is attached only after every
 * allocation has succeeded, so HasControllerMemory serves as the test for a complete set. Asset
 * messages and the asset setters just call ClearObject, and a later CreateObject, for instance
 * through GetAvatarConstant, starts afresh. Manager membership is worked out again whenever the
 * controller or loaded data changes. In renderer-based culling, callbacks registered on the
 * renderers drive the visible flag.
 */
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBinding.h"
#include "Runtime/Animation/AvatarRootMatching.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/KinetraAnimation.h"
#include "Runtime/Animation/KinetraValueConversions.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/animation/ControllerBindingConstant.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Runtime/kinetra/statemachine/StateMachine.h"

IMPLEMENT_CLASS_HAS_INIT(Animator)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Animator)

using namespace kinetra::animation;
using QuarnEngine::Animation::AnimationSetBindings;
using QuarnEngine::Animation::ToFloat4;

namespace
{
// The stored meta flag of the two root-motion and hierarchy switches.
const TransferMetaFlags kAnimatorSwitchFlag = TransferMetaFlags(1u << 23);

// The casts in these handlers rely on InitializeClass registering them for ClassID_Animator alone,
// so the receiver is an Animator.
void OnTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Animator*>(receiver)->TransformChanged(data.GetInt());
}

// Shared by the controller, motion and avatar messages. It only drops the records, because they
// hold pointers into the changed asset; nothing is rebuilt inside the message.
void OnAssetChanged(Object* receiver, int, MessageData&)
{
    static_cast<Animator*>(receiver)->ClearObject();
}

void OnDidAddComponent(Object* receiver, int, MessageData& data)
{
    static_cast<Animator*>(receiver)->OnAddComponent(data.GetPointer<Quarn::Component>());
}

} // namespace

// An index of -1 means "not in that manager list", and a negative match start time means no target
// match is running, which is what IsMatchingTarget tests. Rotations start as identity, with w = 1.
Animator::Animator(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_FrameListIndex(-1)
    , m_FixedListIndex(-1)
    , m_CullingMode(kCullingAlwaysAnimate)
    , m_UpdateMode(kUpdateNormal)
    , m_ApplyRootMotion(true)
    , m_HasTransformHierarchy(true)
    , m_AllowConstantClipSamplingOptimization(true)
    , m_Visible(false)
    , m_Allocator(kMemAnimation)
    , m_DeltaPosition(0.0f, 0.0f, 0.0f)
    , m_DeltaRotation(0.0f, 0.0f, 0.0f, 1.0f)
    , m_PivotPosition(0.0f, 0.0f, 0.0f)
    , m_TargetPosition(0.0f, 0.0f, 0.0f)
    , m_TargetRotation(0.0f, 0.0f, 0.0f, 1.0f)
    , m_MatchStartTime(-1.0f)
    , m_MatchStateID(uint32_t(-1))
    , m_MatchPosition(0.0f, 0.0f, 0.0f)
    , m_MatchRotation(0.0f, 0.0f, 0.0f, 1.0f)
    , m_MatchPositionMask(1.0f, 1.0f, 1.0f)
    , m_MatchRotationWeight(0.0f)
    , m_MatchTargetInterrupted(false)
    , m_Speed(1.0f)
    , m_FireEvents(true)
    , m_ContainedRenderers(kMemDynamicArray)
    , m_AvatarUser(this)
    , m_ControllerUser(this)
    , m_AvatarPlayback(label)
    , m_RecorderMode(kRecorderOff)
    , m_PlaybackDeltaTime(0.0f)
    , m_PlaybackTime(0.0f)
{
}

Animator::~Animator()
{
    // The user nodes, the renderer callbacks and the manager all refer back to this object, so
    // each link has to be cut before the memory goes.
    m_AvatarUser.Clear();
    m_ControllerUser.Clear();
    ClearContainedRenderers();
    // Records made from the assets go with the component.
    ClearObject();
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->RemoveAnimator(*this);
}

void Animator::InitializeClass()
{
    using Quarn::GameObject;
    // The last argument names the payload type and must agree with what the handler reads: an int
    // mask here, a component pointer for kDidAddComponent, and 0 for the messages whose data is
    // ignored.
    GameObject::RegisterMessageHandler(ClassID_Animator, kTransformChanged, &OnTransformChanged, ClassID_int);
    GameObject::RegisterMessageHandler(ClassID_Animator, kDidModifyAnimatorController, &OnAssetChanged, 0);
    GameObject::RegisterMessageHandler(ClassID_Animator, kDidModifyMotion, &OnAssetChanged, 0);
    GameObject::RegisterMessageHandler(ClassID_Animator, kDidModifyAvatar, &OnAssetChanged, 0);
    GameObject::RegisterMessageHandler(ClassID_Animator, kDidAddComponent, &OnDidAddComponent, ClassID_Component);
    AnimatorManager::InitializeClass();
    KinetraAnimation::InitializeClass();
    // The constants' renamed fields, so older stored controllers and avatars still read.
    kinetra::animation::ControllerConstant::InitializeClass();
    kinetra::animation::AvatarConstant::InitializeClass();
    kinetra::statemachine::StateConstant::InitializeClass();
    kinetra::crc32::table_type::init_table();
    kinetra::animation::InitializeMuscleClipTables();
    HumanTrait::InitializeClass();
}

void Animator::CleanupClass()
{
    AnimatorManager::CleanupClass();
    KinetraAnimation::CleanupClass();
    HumanTrait::CleanupClass();
}

// The order of the calls and the alignment define the stored layout, so moving a field changes how
// existing binary data is read.
template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    // A remap pass is concerned only with object references, so it needs the two pointers above
    // and skips the plain values.
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_CullingMode, "m_CullingMode");
        transfer.Transfer(m_UpdateMode, "m_UpdateMode");
        transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kAnimatorSwitchFlag);
        // Pads the stream after the bool, so that the next field starts on an aligned offset.
        transfer.Align();
        transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kAnimatorSwitchFlag);
        transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Animator)

void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = kCullingAlwaysAnimate;
    m_UpdateMode = kUpdateNormal;
    m_ApplyRootMotion = true;
    m_HasTransformHierarchy = true;
}

// Also runs on an animator that is already registered, when its data is loaded again, so every
// step has to cope with existing records, callbacks and list entries.
void Animator::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const bool frameMode = m_UpdateMode != kUpdateAnimatePhysics;
    const bool inFrame = m_FrameListIndex != -1, inFixed = m_FixedListIndex != -1;
    // True when the animator sits in a list that no longer fits its loaded update mode. Example:
    // frame index 4, fixed index -1 and a mode now kUpdateAnimatePhysics gives !inFixed, so it is
    // removed here and UpdateInManager below, finding both indices at -1, adds it again.
    if ((inFrame || inFixed) && (frameMode ? !inFrame || inFixed : !inFixed || inFrame))
        RemoveFromManager();
    CreateObject();
    InitializeVisibilityCulling();
    UpdateInManager();
}

// Dropping the callbacks along with the records keeps renderers from calling into an inactive
// animator; AwakeFromLoad sets both up again.
void Animator::Deactivate(Quarn::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    ClearObject();
    ClearContainedRenderers();
}

void Animator::AddToManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->RemoveAnimator(*this);
}

// Compares the wanted state with the actual one and acts only on a difference, so repeated calls
// change nothing. It does not notice a wrong list; AwakeFromLoad and SetUpdateMode deal with that
// by removing the animator first.
void Animator::UpdateInManager()
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    const bool should = IsValid() && GetEnabled() && gameObject != nullptr && gameObject->IsActive();
    const bool is = m_FrameListIndex != -1 || m_FixedListIndex != -1;
    if (should && !is)
        AddToManager();
    else if (is && !should)
        RemoveFromManager();
}

// Looks at the stored ID only, without resolving the reference. True therefore does not promise
// that GetRuntimeAnimatorController returns an object, and CreateObject still checks for null.
bool Animator::IsValid() const
{
    return m_Controller.GetInstanceID() != 0;
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller;
}

Avatar* Animator::GetAvatar() const
{
    return m_Avatar;
}

// Validity depends on the controller, so membership is updated too: assigning the first controller
// can add the animator to the manager, and assigning null takes it out.
void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    m_Controller = controller;
    ClearObject();
    UpdateInManager();
}

// Manager membership stays as it is, since IsValid does not consider the avatar.
void Animator::SetAvatar(Avatar* avatar)
{
    m_Avatar = avatar;
    ClearObject();
}

// The renderer list and its callbacks exist only in renderer-based mode, so a change of mode has
// to rebuild or drop them.
void Animator::SetCullingMode(int mode)
{
    m_CullingMode = mode;
    InitializeVisibilityCulling();
}

void Animator::SetUpdateMode(int mode)
{
    if (mode == m_UpdateMode)
        return;
    m_UpdateMode = mode;
    // Leaving and rejoining lets the manager file the animator under the new mode. An unregistered
    // animator just keeps the mode for when it is added.
    if (m_FrameListIndex != -1 || m_FixedListIndex != -1)
    {
        RemoveFromManager();
        AddToManager();
    }
}

// Not const, because it may build the records. With no records and an inactive game object
// CreateObject does nothing, so the result can be null.
const AvatarConstant* Animator::GetAvatarConstant()
{
    if (m_DataSet.m_AvatarMemory == nullptr)
        CreateObject();
    return m_DataSet.m_AvatarConstant;
}

bool Animator::IsHuman() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr && avatar->IsHuman();
}

// The readiness test for the whole set. Avatar records can exist without controller memory, for
// example with no controller or after a failed allocation, and then this is false.
bool Animator::HasControllerMemory() const
{
    return m_DataSet.m_AvatarMemory != nullptr && !m_DataSet.m_AvatarMemory->m_ControllerMemory.IsNull();
}

// Falls back to the animator's own transform when there is no avatar, no constant, no skeleton, or
// no match for the skeleton in the hierarchy, so callers always get a usable reference.
Transform& Animator::GetAvatarRoot()
{
    Transform& own = GetTransform();
    Avatar* avatar = GetAvatar();
    const AvatarConstant* constant = avatar != nullptr ? avatar->GetAsset() : nullptr;
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return own;
    Transform* root = FindAvatarRoot(constant->m_AvatarSkeleton.Get(), constant->m_SkeletonNameIDArray.Get(), own, m_HasTransformHierarchy);
    return root != nullptr ? *root : own;
}

// The pose belongs to the avatar output and dies with it in ClearObject, so callers should not
// keep the pointer across a rebuild.
const kinetra::skeleton::SkeletonPose* Animator::GetGlobalSpaceSkeletonPose() const
{
    if (m_DataSet.m_AvatarConstant == nullptr || m_DataSet.m_AvatarMemory == nullptr || m_DataSet.m_AvatarOutput == nullptr ||
        !m_DataSet.m_AvatarMemory->m_SkeletonPoseOutputReady)
        return nullptr;
    return m_DataSet.m_AvatarOutput->m_OutputSkeletonPose;
}

// ---- Records -------------------------------------------------------------------------------------

void Animator::CopyTransformIntoAvatarRoot(Transform& transform)
{
    // Avatar memory must exist; SetupAvatarKinetraDataSet checks that before calling. The values
    // are in world space, with the unused fourth lane 0 for the position and 1 for the scale.
    math::xform& root = m_DataSet.m_AvatarMemory->m_AvatarX;
    root.t = ToFloat4(transform.GetPosition(), 0.0f);
    root.q = ToFloat4(transform.GetRotation());
    root.s = ToFloat4(transform.GetWorldScaleLossy(), 1.0f);
}

// Builds everything from scratch. On an inactive object it returns before ClearObject, so existing
// records stay untouched.
void Animator::CreateObject()
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // Frees the previous set and unhooks both user nodes before they are added to the assets'
    // lists again below.
    ClearObject();

    AvatarConstant* avatarConstant = nullptr;
    if (Avatar* avatar = GetAvatar())
    {
        avatarConstant = avatar->GetAsset();
        avatar->GetObjectUsers().AddUser(m_AvatarUser);
    }
    // Runs even without an avatar, since the controller stage stores its memory, workspace, output
    // values and requests inside the avatar records.
    SetupAvatarKinetraDataSet(avatarConstant, m_DataSet);

    if (RuntimeAnimatorController* controller = GetRuntimeAnimatorController())
    {
        controller->GetObjectUsers().AddUser(m_ControllerUser);
        const ControllerConstant* constant = controller->GetAsset();
        const AnimationSetBindings* bindings = controller->GetAnimationSetBindings();
        if (constant != nullptr && bindings != nullptr)
            SetupControllerKinetraDataSet(constant, bindings, m_DataSet);
    }
}

void Animator::SetupAvatarKinetraDataSet(AvatarConstant* constant, KinetraDataSet& dataSet)
{
    dataSet.m_AvatarConstant = constant;
    // Without an avatar asset an empty constant is made from this animator's allocator.
    // m_OwnsAvatar records that, so ClearObject destroys this one but leaves an asset's constant
    // alone.
    if (constant == nullptr)
    {
        dataSet.m_AvatarConstant = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, math::xform(), m_Allocator);
        dataSet.m_OwnsAvatar = dataSet.m_AvatarConstant != nullptr;
        if (dataSet.m_AvatarConstant == nullptr)
            return;
    }
    const AvatarConstant* avatar = dataSet.m_AvatarConstant;
    // Zero marks the avatar memory and the controller memory as separate allocations, which
    // decides how ClearObject releases them.
    dataSet.m_AvatarMemorySize = 0;
    dataSet.m_AvatarMemory = CreateAvatarMemory(avatar, m_Allocator);
    dataSet.m_AvatarInput = CreateAvatarInput(avatar, m_Allocator);
    dataSet.m_AvatarWorkspace = CreateAvatarWorkspace(avatar, m_Allocator);
    dataSet.m_AvatarOutput = CreateAvatarOutput(avatar, m_HasTransformHierarchy, m_Allocator);
    if (dataSet.m_AvatarMemory == nullptr || dataSet.m_AvatarInput == nullptr || dataSet.m_AvatarWorkspace == nullptr ||
        dataSet.m_AvatarOutput == nullptr)
        return; // refused: ClearObject gives back what exists, and without controller memory nothing runs

    Transform& root = GetAvatarRoot();
    // The hierarchy switch picks the binding form, as it does for the avatar output above and the
    // generic bindings later. The choice holds until the records are built again.
    dataSet.m_AvatarBindingConstant = m_HasTransformHierarchy
                                          ? QuarnEngine::Animation::CreateAvatarBindingConstant(root, avatar, m_Allocator)
                                          : QuarnEngine::Animation::CreateAvatarBindingConstantOpt(root, avatar, m_Allocator);
    // Seeds the root from the animator's own transform, not the avatar root. TransformChanged
    // ignores messages until controller memory exists, so earlier moves would otherwise be missed.
    CopyTransformIntoAvatarRoot(GetTransform());
}

void Animator::SetupControllerKinetraDataSet(const ControllerConstant* constant, const AnimationSetBindings* bindings,
                                             KinetraDataSet& dataSet)
{
    // The avatar stage may have stopped at a failed allocation, and everything below is attached
    // to these four records.
    if (dataSet.m_AvatarMemory == nullptr || dataSet.m_AvatarWorkspace == nullptr || dataSet.m_AvatarOutput == nullptr ||
        dataSet.m_AvatarInput == nullptr)
        return;
    dataSet.m_ControllerConstant = constant;
    dataSet.m_AnimationSetBindings = bindings;
    const AvatarConstant* avatar = dataSet.m_AvatarConstant;
    Transform& root = GetAvatarRoot();
    dataSet.m_GenericBindingConstant =
        m_HasTransformHierarchy
            ? QuarnEngine::Animation::CreateAnimatorGenericBindings(*bindings, root, avatar, constant, m_AllowConstantClipSamplingOptimization,
                                                                    m_Allocator)
            : QuarnEngine::Animation::CreateAnimatorGenericBindingsOpt(*bindings, root, avatar, constant,
                                                                       m_AllowConstantClipSamplingOptimization, m_Allocator);
    if (dataSet.m_GenericBindingConstant == nullptr)
        return;
    // The same value layout sizes the controller memory, the workspace and the output values, so
    // an index into one fits the others.
    const kinetra::ValueArrayConstant* values = dataSet.m_GenericBindingConstant->controllerBindings->m_DynamicConstant;
    const AnimationSet* set = bindings->animationSet;

    ControllerMemory* controllerMemory = CreateControllerMemory(constant, avatar, set, values, m_Allocator);
    AnimationSetMemory* setMemory = CreateAnimationSetMemory(set, dataSet.m_GenericBindingConstant->usedCurvesOnly, m_Allocator);
    ControllerWorkspace* workspace = CreateControllerWorkspace(constant, avatar, set, values, m_Allocator);
    kinetra::ValueArray* outputValues = kinetra::CreateValueArray(values, m_Allocator);
    // One request slot per layer. With 3 layers an array of 3 is made; with 0 layers the pointer
    // stays null, and the check below does not count that as a failure.
    kinetra::statemachine::GotoStateRequest* requests =
        constant->m_LayerCount != 0 ? m_Allocator.ConstructArray<kinetra::statemachine::GotoStateRequest>(constant->m_LayerCount) : nullptr;
    if (controllerMemory == nullptr || setMemory == nullptr || workspace == nullptr || outputValues == nullptr ||
        (constant->m_LayerCount != 0 && requests == nullptr))
    {
        // Without controller memory every step skips the animator; give back what was made.
        DestroyControllerMemory(controllerMemory, m_Allocator);
        DestroyAnimationSetMemory(setMemory, m_Allocator);
        DestroyControllerWorkspace(workspace, m_Allocator);
        kinetra::DestroyValueArray(outputValues, m_Allocator);
        m_Allocator.Deallocate(requests);
        return;
    }
    // Attached only now that all five are known to exist, so a partial set is never visible
    // through HasControllerMemory.
    dataSet.m_AvatarMemory->m_ControllerMemory = controllerMemory;
    dataSet.m_AnimationSetMemory = setMemory;
    dataSet.m_AvatarWorkspace->m_ControllerWorkspace = workspace;
    dataSet.m_AvatarOutput->m_OutputValues = outputValues;
    dataSet.m_AvatarInput->m_GotoStateRequests = requests;
}

// Releases every record and returns the data set to its initial state, so a second call finds
// nothing left to free. Records nested in the avatar workspace, output, input and memory go before
// their holders, which carry the pointers to them.
void Animator::ClearObject()
{
    // Sent before anything is freed, while the records are still in place for listeners.
    InvokeEvent(kObjectEventAnimatorCleared);
    KinetraDataSet& d = m_DataSet;
    DestroyAnimationSetMemory(d.m_AnimationSetMemory, m_Allocator);
    QuarnEngine::Animation::DestroyAnimatorGenericBindings(d.m_GenericBindingConstant, m_Allocator);
    QuarnEngine::Animation::DestroyAvatarBindingConstant(d.m_AvatarBindingConstant, m_Allocator);
    if (d.m_AvatarWorkspace != nullptr)
    {
        DestroyControllerWorkspace(d.m_AvatarWorkspace->m_ControllerWorkspace, m_Allocator);
        d.m_AvatarWorkspace->m_ControllerWorkspace = nullptr;
    }
    if (d.m_AvatarOutput != nullptr)
    {
        kinetra::DestroyValueArray(d.m_AvatarOutput->m_OutputValues, m_Allocator);
        d.m_AvatarOutput->m_OutputValues = nullptr;
    }
    DestroyAvatarOutput(d.m_AvatarOutput, m_Allocator);
    if (d.m_AvatarInput != nullptr)
    {
        m_Allocator.Deallocate(d.m_AvatarInput->m_GotoStateRequests);
        d.m_AvatarInput->m_GotoStateRequests = nullptr;
    }
    DestroyAvatarInput(d.m_AvatarInput, m_Allocator);
    // A non-zero size means that controller memory lies inside the avatar memory block, so
    // destroying it separately would free part of that block.
    if (d.m_AvatarMemory != nullptr && d.m_AvatarMemorySize == 0 && !d.m_AvatarMemory->m_ControllerMemory.IsNull())
        DestroyControllerMemory(d.m_AvatarMemory->m_ControllerMemory.Get(), m_Allocator);
    if (d.m_AvatarMemorySize != 0)
        m_Allocator.Deallocate(d.m_AvatarMemory); // one block with its controller memory
    else
        DestroyAvatarMemory(d.m_AvatarMemory, m_Allocator);
    DestroyAvatarWorkspace(d.m_AvatarWorkspace, m_Allocator);
    // Left until after the records that were created from it.
    if (d.m_OwnsAvatar)
        DestroyAvatarConstant(d.m_AvatarConstant, m_Allocator);
    // Clears all pointers, the size and the ownership flag together, so no later call can reach
    // freed memory through them.
    m_DataSet = KinetraDataSet();
    m_AvatarUser.Clear();
    m_ControllerUser.Clear();
    m_AutoDataSet.Reset();
}

// Nothing is destroyed one by one, because the allocator releases its memory as a whole. The
// binding constants live in that memory, so their registrations have to be undone while they can
// still be read.
void Animator::AutoKinetraDataSet::Reset()
{
    if (m_DataSet.m_AvatarBindingConstant != nullptr)
        QuarnEngine::Animation::UnregisterAvatarBindingObjects(m_DataSet.m_AvatarBindingConstant);
    if (m_DataSet.m_GenericBindingConstant != nullptr)
        QuarnEngine::Animation::UnregisterGenericBindingObjects(m_DataSet.m_GenericBindingConstant);
    m_DataSet = KinetraDataSet();
    m_Allocator.Reset();
}

// Keeps the root copy in avatar memory in step with the transform, reading only what the mask
// reports. Bit 1 stands for position, 2 for rotation and 8 for scale: a mask of 3 refreshes
// position and rotation and leaves the scale as it was.
void Animator::TransformChanged(int changeMask)
{
    if (!HasControllerMemory())
        return;
    Transform& transform = GetTransform();
    math::xform& root = m_DataSet.m_AvatarMemory->m_AvatarX;
    if (changeMask & 1)
        root.t = ToFloat4(transform.GetPosition(), 0.0f);
    if (changeMask & 2)
        root.q = ToFloat4(transform.GetRotation());
    if (changeMask & 8)
        root.s = ToFloat4(transform.GetWorldScaleLossy(), 1.0f);
}

// ---- Visibility culling --------------------------------------------------------------------------

void Animator::InitializeVisibilityCulling()
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // Unregisters the old callbacks first, so that a rescan cannot list or register a renderer
    // twice.
    ClearContainedRenderers();
    if (m_CullingMode == kCullingBasedOnRenderers)
    {
        RecomputeContainedRenderersRecurse(GetTransform());
        // With no renderer there is no callback to update the flag, so it is set here.
        if (m_ContainedRenderers.empty())
            m_Visible = false;
    }
    else
        m_Visible = true;
}

// Walks depth first from the given transform, itself included, and takes at most one renderer per
// game object. Each list entry is paired with one registered callback, and ClearContainedRenderers
// relies on that pairing.
void Animator::RecomputeContainedRenderersRecurse(Transform& transform)
{
    if (Quarn::GameObject* gameObject = transform.GetGameObjectPtr())
        if (Quarn::Component* component = gameObject->QueryComponentImplementation(ClassID_Renderer))
        {
            Renderer* renderer = static_cast<Renderer*>(component);
            m_ContainedRenderers.push_back(renderer);
            renderer->AddEvent(&Animator::AnimatorVisibilityCallback, this);
        }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        RecomputeContainedRenderersRecurse(transform.GetChild(i));
}

void Animator::ClearContainedRenderers()
{
    // Function and user data must match those given to AddEvent. The list holds plain pointers, so
    // it must not contain a renderer that is already gone; event 2 of the callback takes those
    // out.
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->RemoveEvent(&Animator::AnimatorVisibilityCallback, this);
    m_ContainedRenderers.clear();
}

// Rescans the whole hierarchy instead of appending, which also gives the right result in the mode
// that keeps no list.
void Animator::OnAddComponent(Quarn::Component* component)
{
    if (component != nullptr && Object::IsDerivedFromClassID(component->GetClassID(), ClassID_Renderer))
        InitializeVisibilityCulling();
}

// False for an empty list.
bool Animator::IsAnyRendererVisible() const
{
    for (Renderer* renderer : m_ContainedRenderers)
        if (renderer->IsVisibleInScene())
            return true;
    return false;
}

void Animator::RemoveContainedRenderer(Renderer* renderer)
{
    for (size_t i = 0; i < m_ContainedRenderers.size(); ++i)
        if (m_ContainedRenderers[i] == renderer)
        {
            // Fills the gap with the last entry, so the order is not kept: removing A from [A, B,
            // C] leaves [C, B]. If the match is the last entry, it is copied onto itself and then
            // popped.
            m_ContainedRenderers[i] = m_ContainedRenderers.back();
            m_ContainedRenderers.pop_back();
            return;
        }
}

void Animator::AnimatorVisibilityCallback(void* userData, void* sender, int event)
{
    // userData is the Animator pointer that was passed to AddEvent as "this".
    Animator& animator = *static_cast<Animator*>(userData);
    // One visible renderer is enough, so event 0 needs no scan. After event 1 another renderer may
    // still be in view, so the whole list is asked.
    if (event == 0)
        animator.SetVisibleRenderers(true);
    else if (event == 1)
        animator.SetVisibleRenderers(animator.IsAnyRendererVisible());
    else if (event == 2)
    {
        // Taken out before the scan, so the departing renderer is no longer asked about its
        // visibility. The cast goes through Object because a void pointer must first be turned
        // back into the type it was made from.
        animator.RemoveContainedRenderer(static_cast<Renderer*>(static_cast<Object*>(sender)));
        animator.SetVisibleRenderers(animator.IsAnyRendererVisible());
    }
}
