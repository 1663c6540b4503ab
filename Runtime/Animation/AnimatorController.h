#pragma once
// The controller asset an animator plays: layers of state machines whose states play clips or blend
// trees, and the parameters with their defaults, as one record graph (the constant) in the
// controller's own arena; the clips it plays; the strings its name hashes were made from. A constant
// read from a file is checked where it is read: a damaged one is refused (reported) and the
// controller has none, so animators skip it.

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"

class AnimatorController : public RuntimeAnimatorController
{
    REGISTER_DERIVED_CLASS(AnimatorController, RuntimeAnimatorController)

    typedef std::map<uint32_t, std::string> TOSMap;

    AnimatorController(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    static void InitializeClass();

    // Once a constant exists: registers the clips and lays out what they animate (once).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override {}

    kinetra::animation::ControllerConstant* GetAsset() override { return m_Controller; }
    // Null before AwakeFromLoad; after a registered clip changed, built anew on the next call.
    QuarnEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() override;
    AnimationClipVector GetAnimationClips() const override { return m_AnimationClips; }
    // "" for an id without a string.
    std::string StringFromID(uint32_t id) const override;
    AnimationClipVector GetAnimationClipsToRegister() const override { return GetAnimationClips(); }

    // For controllers made in code: the constant must lie in GetAllocator()'s arena.
    void SetController(kinetra::animation::ControllerConstant* controller, uint32_t size);
    kinetra::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    uint32_t GetControllerSize() const { return m_ControllerSize; }
    AnimationClipVector& GetAnimationClipList() { return m_AnimationClips; }
    TOSMap& GetTOS() { return m_TOS; }
    // A registered clip changed or goes: the bindings point into it, so they are dropped (rebuilt on
    // use) and the users hear of it.
    void DidModifyMotion();

protected:
    ~AnimatorController() override;

private:
    template<class TransferFunction> void TransferController(TransferFunction& transfer);
    // Tells the users and forgets the constant and everything built from it.
    void DropController();
    void RefuseDamagedController();
    void BuildBindings();

    AnimationClipVector m_AnimationClips;
    kinetra::memory::ChainedAllocator m_Allocator;
    kinetra::animation::ControllerConstant* m_Controller;
    uint32_t m_ControllerSize;
    QuarnEngine::Animation::AnimationSetBindings* m_AnimationSetBindings;
    bool m_BindingsBuilt; // since the constant was set; bindings dropped by a clip change come back on use
    TOSMap m_TOS;
};

void RegisterClass_AnimatorController();
