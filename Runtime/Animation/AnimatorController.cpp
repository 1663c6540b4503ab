#include "Runtime/Animation/AnimatorController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinetra/Validation.h"
#include "Runtime/kinetra/animation/ControllerConstantTransfer.h"

IMPLEMENT_CLASS_HAS_INIT(AnimatorController)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(AnimatorController)

using kinetra::animation::ControllerConstant;

namespace
{
constexpr size_t kControllerArenaBlockSize = 4096;

// A clip the controller registered changed: every animator and override controller over this
// controller drops what it built from it.
void ForwardMotionChange(Object* receiver, int, MessageData&)
{
    static_cast<AnimatorController*>(receiver)->DidModifyMotion();
}
} // namespace

AnimatorController::AnimatorController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode),
      m_Allocator(kControllerArenaBlockSize),
      m_Controller(nullptr),
      m_ControllerSize(0),
      m_AnimationSetBindings(nullptr),
      m_BindingsBuilt(false)
{
}

AnimatorController::~AnimatorController()
{
    NotifyObjectUsers(kDidModifyAnimatorController);
    m_TOS.clear();
    m_Controller = nullptr;
    m_AnimationSetBindings = nullptr;
    m_Allocator.Reset();
}

void AnimatorController::InitializeClass()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_AnimatorController, kDidModifyMotion, &ForwardMotionChange, 0);
}

void AnimatorController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_AnimationSetBindings == nullptr && m_Controller != nullptr)
        BuildBindings();
}

// The bindings live in the arena beside the constant; dropped ones stay there until the arena goes.
void AnimatorController::BuildBindings()
{
    RegisterAnimationClips();
    m_AnimationSetBindings = QuarnEngine::Animation::CreateAnimationSetBindings(m_Controller, GetAnimationClips(), m_Allocator);
    m_BindingsBuilt = true;
}

QuarnEngine::Animation::AnimationSetBindings* AnimatorController::GetAnimationSetBindings()
{
    if (m_AnimationSetBindings == nullptr && m_BindingsBuilt && m_Controller != nullptr)
        BuildBindings();
    return m_AnimationSetBindings;
}

void AnimatorController::DidModifyMotion()
{
    QuarnEngine::Animation::DestroyAnimationSetBindings(m_AnimationSetBindings, m_Allocator);
    m_AnimationSetBindings = nullptr;
    NotifyObjectUsers(kDidModifyAnimatorController);
}

std::string AnimatorController::StringFromID(uint32_t id) const
{
    const TOSMap::const_iterator found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : std::string();
}

void AnimatorController::SetController(ControllerConstant* controller, uint32_t size)
{
    if (m_AnimationSetBindings != nullptr)
        DidModifyMotion();
    m_AnimationSetBindings = nullptr;
    m_BindingsBuilt = false;
    m_Controller = controller;
    m_ControllerSize = size;
}

void AnimatorController::DropController()
{
    NotifyObjectUsers(kDidModifyAnimatorController);
    m_AnimationSetBindings = nullptr;
    m_BindingsBuilt = false;
    m_Controller = nullptr;
    m_Allocator.Reset();
}

// Evaluation trusts every index of the constant: a damaged one is not used.
void AnimatorController::RefuseDamagedController()
{
    kinetra::ValidationError error;
    if (m_Controller == nullptr || (kinetra::animation::ValidateControllerConstant(m_Controller, &error) &&
                                    kinetra::animation::ValidateControllerClips(*m_Controller, uint32_t(m_AnimationClips.size()), &error)))
        return;
    ErrorStringObject(Format("Animator Controller %s: the controller is damaged (%s) and is not used.", GetName(), error.m_Text),
                      GetInstanceID());
    DropController();
}

template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ControllerSize, "m_ControllerSize");
    TransferController(transfer);
    transfer.Transfer(m_TOS, "m_TOS");
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        // The reader has reported data that ends early or counts beyond it; what was read is not whole.
        if (transfer.GetCachedReader().IsOutOfBounds())
        {
            if (m_Controller != nullptr)
                DropController();
        }
        else
            RefuseDamagedController();
    }
}

// The constant's records and arrays come from the controller's arena, which the pass carries as its
// allocator. Reading starts from a fresh arena: what was built from the old constant goes first, and
// its users hear of it. The type tree is described from an all-zero constant.
template<class TransferFunction>
void AnimatorController::TransferController(TransferFunction& transfer)
{
    void* const userData = transfer.GetUserData();
    transfer.SetUserData(static_cast<kinetra::memory::Allocator*>(&m_Allocator));
    if constexpr (TransferFunction::kIsProxyTransfer)
    {
        ControllerConstant described;
        transfer.Transfer(described, "m_Controller");
    }
    else if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        // Only a read reserves: the size comes from the file, so it reserves no more than the object's
        // bytes still to read. A write without a constant stores an empty one, which needs no reserve
        // (and a size kept from a refused file must not size one).
        if constexpr (TransferFunction::kIsReading)
        {
            if (m_Controller != nullptr)
                DropController();
            const size_t left = kinetra::GetBytesLeftToRead(transfer);
            if (m_Allocator.GetFirstBlock() == nullptr)
                m_Allocator.Reserve(m_ControllerSize < left ? m_ControllerSize : left);
        }
        if (m_Controller == nullptr)
            m_Controller = m_Allocator.Construct<ControllerConstant>();
        if (m_Controller != nullptr)
            transfer.Transfer(*m_Controller, "m_Controller");
        else
        {
            kinetra::ReportRefusedAnimationData(1, sizeof(ControllerConstant));
            ControllerConstant local;
            transfer.Transfer(local, "m_Controller");
        }
    }
    transfer.SetUserData(userData);
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(AnimatorController)
