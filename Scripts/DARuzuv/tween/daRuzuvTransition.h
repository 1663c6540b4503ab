// vx.daRuzuvTransition: a transition of the framework's family that launches one move or scale
// tween per target and drives them by percentage, the transition's time over its duration; the
// duration is the first tween's time and every tween takes the transition's ease type.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/VX/Transition/vxTransition.h"

namespace vx
{
// The values run from 0 without gaps because LaunchTween uses them as indexes into its launcher
// table; reordering them means reordering that table.
enum class ETweenTransition : int32_t
{
    MoveBy,
    MoveTo,
    ScaleBy,
    ScaleTo
};

// One of the InitializeTransition methods has to succeed before the transition moves anything:
// until then the tween list is empty and setting a time merely stores it.
class daRuzuvTransition : public vxTransition
{
    OXBIND_CLASS(daRuzuvTransition, vxTransition)
public:
    using GameObjectList = System::Collections::Generic::List<QuarnEngine::GameObject>;

    // Read at launch and written over an "easetype" in the argument table; a later change is
    // passed on only by the next initialisation.
    daRuzuv::EaseType easeType = daRuzuv::EaseType::linear;

    static Ref<daRuzuvTransition> CreateTransition(Ref<QuarnEngine::GameObject> a_rGameObject);

    // Targets this component's own object. The table is modified during the launch, so a caller
    // that reuses it will find the ease type in it.
    void InitializeTransition(ETweenTransition a_eTweenTransition, float a_fStartPercent, Ref<Hashtable> a_rTweenArguments);
    void InitializeTransition(ETweenTransition a_eTweenTransition, float a_fStartPercent, Ref<Hashtable> a_rTweenArguments,
                              Ref<QuarnEngine::GameObject> a_rTweenTarget);
    // The list must not be null. An empty one logs an error and leaves the transition without
    // tweens.
    void InitializeTransition(ETweenTransition a_eTweenTransition, float a_fStartPercent, Ref<Hashtable> a_rTweenArguments,
                              Ref<GameObjectList> a_rTweenTargets);
    void InitializeTransition_MoveBy(float a_fStartPercent, Vector3 a_f3Movement, float a_fDuration);
    void InitializeTransition_MoveTo(float a_fStartPercent, Vector3 a_f3Position, float a_fDuration);
    // Takes both ends from the caller, where MoveTo is given just the goal.
    void InitializeTransition_MoveBetween(float a_fStartPercent, Vector3 a_f3PositionA, Vector3 a_f3PositionB, float a_fDuration);
    void InitializeTransition_ScaleBy(float a_fStartPercent, Vector3 a_f3Scale, float a_fDuration);
    void InitializeTransition_ScaleBy(float a_fStartPercent, float a_fScale, float a_fDuration);
    void InitializeTransition_ScaleBy2D(float a_fStartPercent, float a_fScale, float a_fDuration);
    void InitializeTransition_ScaleBy2D(float a_fStartPercent, QuarnEngine::Vector2 a_f2Scale, float a_fDuration);
    void InitializeTransition_ScaleTo(float a_fStartPercent, Vector3 a_f3Scale, float a_fDuration);
    void InitializeTransition_ScaleTo(float a_fStartPercent, float a_fScale, float a_fDuration);
    void InitializeTransition_ScaleTo2D(float a_fStartPercent, float a_fScale, float a_fDuration);
    void InitializeTransition_ScaleTo2D(float a_fStartPercent, QuarnEngine::Vector2 a_f2Scale, float a_fDuration);

    // The tweens the latest initialisation launched, in launch order.
    Ref<System::Collections::Generic::List<daRuzuv>> GetTweens() { return m_oTweens; }

protected:
    float GetTransitionTime() override { return m_fTransitionTime; }
    void SetTransitionTime(float a_fTime) override;
    // The speed is kept for whoever asks through these accessors; this class does not multiply its
    // time by it.
    float GetTransitionSpeed() override { return m_fTransitionSpeed; }
    void SetTransitionSpeed(float a_fSpeed) override { m_fTransitionSpeed = a_fSpeed; }
    void UpdateTransitionTime(float a_fDeltaTime) override;

private:
    float m_fTransitionSpeed = 0.0F;
    // The last time set, in the same unit as the first tween's time, and not limited to the
    // duration.
    float m_fTransitionTime = 0.0F;
    // Created with the component and never replaced in this class, so the loops and Clear need no
    // null test.
    Ref<System::Collections::Generic::List<daRuzuv>> m_oTweens = Oxbind::New<System::Collections::Generic::List<daRuzuv>>();

    // False (after its error) for a kind without a launcher.
    bool LaunchTween(ETweenTransition a_eTweenTransition, Ref<QuarnEngine::GameObject> a_rTweenTarget, Ref<Hashtable> a_rTweenArguments);
    // Requires at least one tween in the list, since the duration is read from the first.
    void StartTransition(float a_fStartPercent);
    void OnDestroy();
};
} // namespace vx

OXBIND_ENUM(vx::ETweenTransition)
