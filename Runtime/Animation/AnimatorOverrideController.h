#pragma once
// A controller asset that plays another controller's layers, state machines and parameters with some
// of its clips replaced: a reference to that controller and a table of (original, override) clip
// pairs. It lays out its own clips' values, on first use, and drops them whenever the other controller
// or one of its clips changes.

#include <vector>

#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/kinetra/memory/KinetraAllocator.h"

struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip; // may be null

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
    REGISTER_DERIVED_CLASS(AnimatorOverrideController, RuntimeAnimatorController)

    typedef dynamic_array<AnimationClipOverride> ClipOverrides;

    AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    static void InitializeClass();

    // Listens to the overridden controller and tells this controller's users to rebuild.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    kinetra::animation::ControllerConstant* GetAsset() override;
    // Built on first use after every change; null without an overridden controller with a constant.
    QuarnEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() override;
    // Per original clip, in its order: its override when that resolves, else the original.
    AnimationClipVector GetAnimationClips() const override;
    std::string StringFromID(uint32_t id) const override;
    AnimationClipVector GetAnimationClipsToRegister() const override { return GetOverrideClips(); }

    // The overridden controller's clips, or none.
    AnimationClipVector GetOriginalClips() const;
    // Per original clip: its table entry's override as stored (even when null), else the original.
    AnimationClipVector GetOverrideClips() const;

    // Without an overridden controller with a constant, the table is emptied.
    virtual void BuildAsset();
    virtual void ClearAsset();
    // A change message from the overridden controller or a registered clip: the bindings go and this
    // controller's users hear of it, so that none keeps them.
    void DidModifyOverriddenController();

    PPtr<RuntimeAnimatorController>& GetController() { return m_Controller; }
    ClipOverrides& GetClips() { return m_Clips; }

protected:
    ~AnimatorOverrideController() override;

private:
    // The overridden controller, or null when it does not resolve or its chain of overrides comes back
    // here (a loop of overrides plays nothing).
    RuntimeAnimatorController* ResolveController() const;
    // The first entry for the original clip, compared by instance id; null for none.
    const AnimationClipOverride* FindOriginalClip(const PPtr<AnimationClip>& original) const;

    PPtr<RuntimeAnimatorController> m_Controller;
    ClipOverrides m_Clips;
    QuarnEngine::Animation::AnimationSetBindings* m_AnimationSetBindings;
    kinetra::memory::KinetraAllocator m_Allocator;
    UserListNode m_ControllerNode;
    bool m_Notifying;
};

void RegisterClass_AnimatorOverrideController();
