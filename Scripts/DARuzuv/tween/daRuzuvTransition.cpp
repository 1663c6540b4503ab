/*
 * Launches move or scale tweens and steers them together from one transition time. The
 * InitializeTransition_ helpers pack their values into an argument table and hand it to the
 * general overloads, which empty m_oTweens, refill it through LaunchTween and finish in
 * StartTransition. StartTransition reads the first tween in the list, so it may run only after a
 * successful launch. From then on SetTransitionTime turns a time into a percentage and sets it on
 * each listed tween, and UpdateTransitionTime reaches it by adding a time step.
 */
#include "Scripts/DARuzuv/tween/daRuzuvTransition.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Enum.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Debug.h"

using namespace Oxbind;
using namespace Oxbind::Literals;
using QuarnEngine::Debug;
using QuarnEngine::GameObject;
using QuarnEngine::Vector2;
using vx::daRuzuv;
using vx::daRuzuvTransition;
using vx::ETweenTransition;

Ref<daRuzuvTransition> daRuzuvTransition::CreateTransition(Ref<GameObject> a_rGameObject)
{
    return vxTransition::CreateTransition<daRuzuvTransition>(a_rGameObject);
}

void daRuzuvTransition::InitializeTransition(ETweenTransition a_eTweenTransition, float a_fStartPercent, Ref<Hashtable> a_rTweenArguments)
{
    // Without a target the tween acts on the object that carries this component.
    InitializeTransition(a_eTweenTransition, a_fStartPercent, a_rTweenArguments, get_gameObject());
}

void daRuzuvTransition::InitializeTransition(ETweenTransition a_eTweenTransition, float a_fStartPercent, Ref<Hashtable> a_rTweenArguments,
                                             Ref<GameObject> a_rTweenTarget)
{
    // The same list object is emptied and refilled, so a caller still holding the result of
    // GetTweens sees the new set.
    m_oTweens->Clear();
    // StartTransition indexes the first tween, so it is skipped when the launch fails and leaves
    // the list empty.
    if (LaunchTween(a_eTweenTransition, a_rTweenTarget, a_rTweenArguments))
        StartTransition(a_fStartPercent);
}

void daRuzuvTransition::InitializeTransition(ETweenTransition a_eTweenTransition, float a_fStartPercent, Ref<Hashtable> a_rTweenArguments,
                                             Ref<GameObjectList> a_rTweenTargets)
{
    m_oTweens->Clear();
    // Nothing to drive: said, rather than failing on the first tween's time.
    if (a_rTweenTargets->get_Count() == 0)
    {
        // The list was emptied above, so after this return a change of time finds no tweens to
        // drive.
        Debug::LogError("daRuzuv Error: A tween transition needs at least one target!"_s);
        return;
    }
    // The targets share one argument table and one kind. LaunchTween rejects on the kind alone, so
    // an unsupported kind already fails at the first target, before anything has been launched.
    // The order of the targets matters too: the first one's tween supplies the duration.
    for (int32_t i = 0; i < a_rTweenTargets->get_Count(); ++i)
        if (!LaunchTween(a_eTweenTransition, (*a_rTweenTargets)[i], a_rTweenArguments))
            return;
    StartTransition(a_fStartPercent);
}

bool daRuzuvTransition::LaunchTween(ETweenTransition a_eTweenTransition, Ref<GameObject> a_rTweenTarget, Ref<Hashtable> a_rTweenArguments)
{
    using Launcher = Ref<daRuzuv> (*)(Ref<GameObject>, Ref<Hashtable>);
    // Indexed by the value of ETweenTransition, so the order must match the enum: ScaleBy is 2 and
    // picks the third entry. A new kind needs its launcher at the same position, or the range test
    // below turns it away.
    static const Launcher launchers[] = {&daRuzuv::MoveBy, &daRuzuv::MoveTo, &daRuzuv::ScaleBy, &daRuzuv::ScaleTo};
    // The signed value lets the test below catch a negative number cast to the enum as well as one
    // past the table.
    const int32_t kind = static_cast<int32_t>(a_eTweenTransition);
    if (kind < 0 || kind >= static_cast<int32_t>(std::size(launchers)))
    {
        // The list is emptied: no half-built set is driven.
        m_oTweens->Clear();
        Debug::LogError("daRuzuv Error: Unsupported tween transition kind!"_s);
        return false;
    }
    // Written into the caller's own table, replacing an "easetype" that was already there, and
    // before the launch so that the tween is created with it.
    a_rTweenArguments->set_Item("easetype"_s, Box(easeType));
    Ref<daRuzuv> tween = launchers[kind](a_rTweenTarget, a_rTweenArguments);
    // Called here explicitly because StartTransition reads the tween's time as soon as the
    // launches are done.
    tween->Initialize();
    m_oTweens->Add(tween);
    return true;
}

void daRuzuvTransition::StartTransition(float a_fStartPercent)
{
    // After the first tween's generation, so a "speed" has already made its time.
    InitializeTransitionBase((*m_oTweens)[0]->time);
    // Comes last, when the tweens are listed and the duration has been handed to the base.
    set_TransitionPercent(a_fStartPercent);
}

void daRuzuvTransition::SetTransitionTime(float a_fTime)
{
    // The time is stored as given and the percentage is not clamped here: time 3 over a duration
    // of 2 passes 1.5 to the tweens.
    m_fTransitionTime = a_fTime;
    float percent;
    // A zero duration would divide by zero, so the transition becomes a switch: percentage 0 up to
    // and including time 0, percentage 1 for any later time.
    if (transitionDuration == 0.0F)
        percent = a_fTime > 0.0F ? 1.0F : 0.0F;
    else
        percent = a_fTime / transitionDuration;
    // All tweens get the same percentage, so targets whose own times differ still start and finish
    // together.
    for (int32_t i = 0; i < m_oTweens->get_Count(); ++i)
        (*m_oTweens)[i]->SetTweenPercent(percent);
}

void daRuzuvTransition::UpdateTransitionTime(float a_fDeltaTime)
{
    // The step is added as it comes; m_fTransitionSpeed plays no part here. SetTransitionTime then
    // stores the sum again and moves the tweens.
    m_fTransitionTime += a_fDeltaTime;
    SetTransitionTime(m_fTransitionTime);
}

// The tweens may have been launched on objects other than this one, so they are destroyed one by
// one instead of being left behind.
void daRuzuvTransition::OnDestroy()
{
    // Their tables stay in the registry until the tweens themselves go.
    for (int32_t i = 0; i < m_oTweens->get_Count(); ++i)
        Destroy((*m_oTweens)[i]);
}

void daRuzuvTransition::InitializeTransition_MoveBy(float a_fStartPercent, Vector3 a_f3Movement, float a_fDuration)
{
    InitializeTransition(ETweenTransition::MoveBy, a_fStartPercent, daRuzuv::Hash("amount", a_f3Movement, "time", a_fDuration));
}

void daRuzuvTransition::InitializeTransition_MoveTo(float a_fStartPercent, Vector3 a_f3Position, float a_fDuration)
{
    InitializeTransition(ETweenTransition::MoveTo, a_fStartPercent, daRuzuv::Hash("position", a_f3Position, "time", a_fDuration));
}

void daRuzuvTransition::InitializeTransition_MoveBetween(float a_fStartPercent, Vector3 a_f3PositionA, Vector3 a_f3PositionB,
                                                         float a_fDuration)
{
    // A two-point path goes through the MoveTo launcher in place of a single "position", so the
    // caller supplies both ends of the movement.
    Ref<Array<Vector3>> path = Array<Vector3>::New({a_f3PositionA, a_f3PositionB});
    InitializeTransition(ETweenTransition::MoveTo, a_fStartPercent, daRuzuv::Hash("path", path, "movetopath", false, "time", a_fDuration));
}

void daRuzuvTransition::InitializeTransition_ScaleBy(float a_fStartPercent, Vector3 a_f3Scale, float a_fDuration)
{
    InitializeTransition(ETweenTransition::ScaleBy, a_fStartPercent, daRuzuv::Hash("amount", a_f3Scale, "time", a_fDuration));
}

void daRuzuvTransition::InitializeTransition_ScaleBy(float a_fStartPercent, float a_fScale, float a_fDuration)
{
    // One factor for all three axes, forwarded to the vector overload so that the table is built
    // in one place.
    InitializeTransition_ScaleBy(a_fStartPercent, Vector3(a_fScale, a_fScale, a_fScale), a_fDuration);
}

void daRuzuvTransition::InitializeTransition_ScaleBy2D(float a_fStartPercent, float a_fScale, float a_fDuration)
{
    // The z factor is 1, not 0: a scale of 2 is sent as the amount (2, 2, 1).
    InitializeTransition_ScaleBy(a_fStartPercent, Vector3(a_fScale, a_fScale, 1.0F), a_fDuration);
}

void daRuzuvTransition::InitializeTransition_ScaleBy2D(float a_fStartPercent, Vector2 a_f2Scale, float a_fDuration)
{
    InitializeTransition_ScaleBy(a_fStartPercent, Vector3(a_f2Scale.x, a_f2Scale.y, 1.0F), a_fDuration);
}

void daRuzuvTransition::InitializeTransition_ScaleTo(float a_fStartPercent, Vector3 a_f3Scale, float a_fDuration)
{
    // The goal travels under "scale", whereas ScaleBy sends its factors under "amount"; the key
    // has to suit the launcher.
    InitializeTransition(ETweenTransition::ScaleTo, a_fStartPercent, daRuzuv::Hash("scale", a_f3Scale, "time", a_fDuration));
}

void daRuzuvTransition::InitializeTransition_ScaleTo(float a_fStartPercent, float a_fScale, float a_fDuration)
{
    InitializeTransition_ScaleTo(a_fStartPercent, Vector3(a_fScale, a_fScale, a_fScale), a_fDuration);
}

void daRuzuvTransition::InitializeTransition_ScaleTo2D(float a_fStartPercent, float a_fScale, float a_fDuration)
{
    // The z goal is the fixed value 1; the object's current z scale is not looked up.
    InitializeTransition_ScaleTo(a_fStartPercent, Vector3(a_fScale, a_fScale, 1.0F), a_fDuration);
}

void daRuzuvTransition::InitializeTransition_ScaleTo2D(float a_fStartPercent, Vector2 a_f2Scale, float a_fDuration)
{
    InitializeTransition_ScaleTo(a_fStartPercent, Vector3(a_f2Scale.x, a_f2Scale.y, 1.0F), a_fDuration);
}

OXBIND_DEFINE_ENUM(vx, ETweenTransition)
{
    // The names are given by hand, so a kind added to the enum must be added here as well to be
    // bound.
    c.Value("MoveBy", ETweenTransition::MoveBy);
    c.Value("MoveTo", ETweenTransition::MoveTo);
    c.Value("ScaleBy", ETweenTransition::ScaleBy);
    c.Value("ScaleTo", ETweenTransition::ScaleTo);
}

OXBIND_DEFINE_CLASS(vx, daRuzuvTransition)
void daRuzuvTransition::Bind(ClassBuilder<daRuzuvTransition>& c)
{
    using E = ETweenTransition;
    using H = Ref<Hashtable>;
    c.Attribute<QuarnEngine::AddComponentMenu>("DARuzuv/Transition/daRuzuvTransition"_s);
    c.Field("easeType", &daRuzuvTransition::easeType);
    // Of the bound fields only easeType may be serialized; speed, time and the tween list are
    // run-time state that an initialisation builds up.
    c.Field("m_fTransitionSpeed", &daRuzuvTransition::m_fTransitionSpeed, Access::Private).NotSerialized();
    c.Field("m_fTransitionTime", &daRuzuvTransition::m_fTransitionTime, Access::Private).NotSerialized();
    c.Field("m_oTweens", &daRuzuvTransition::m_oTweens, Access::Private).NotSerialized();
    c.Override("GetTransitionTime", &daRuzuvTransition::GetTransitionTime, Access::Protected);
    c.Override("SetTransitionTime", &daRuzuvTransition::SetTransitionTime, Access::Protected);
    c.Override("GetTransitionSpeed", &daRuzuvTransition::GetTransitionSpeed, Access::Protected);
    c.Override("SetTransitionSpeed", &daRuzuvTransition::SetTransitionSpeed, Access::Protected);
    c.Override("UpdateTransitionTime", &daRuzuvTransition::UpdateTransitionTime, Access::Protected);
    // Bound although private. LaunchTween and StartTransition are plain C++ helpers and have no
    // binding.
    c.Method("OnDestroy", &daRuzuvTransition::OnDestroy, Access::Private);
    c.Method("CreateTransition", &daRuzuvTransition::CreateTransition);
    // The address of an overloaded method is ambiguous by itself; the cast names the signature,
    // and the three overloads share one bound name.
    c.Method("InitializeTransition", static_cast<void (daRuzuvTransition::*)(E, float, H)>(&daRuzuvTransition::InitializeTransition));
    c.Method("InitializeTransition",
             static_cast<void (daRuzuvTransition::*)(E, float, H, Ref<GameObject>)>(&daRuzuvTransition::InitializeTransition));
    c.Method("InitializeTransition",
             static_cast<void (daRuzuvTransition::*)(E, float, H, Ref<GameObjectList>)>(&daRuzuvTransition::InitializeTransition));
    c.Method("InitializeTransition_MoveBy", &daRuzuvTransition::InitializeTransition_MoveBy);
    c.Method("InitializeTransition_MoveTo", &daRuzuvTransition::InitializeTransition_MoveTo);
    c.Method("InitializeTransition_MoveBetween", &daRuzuvTransition::InitializeTransition_MoveBetween);
    // Here the casts tell the Vector3 form from the single float form; the 2D pairs below differ
    // in the same way by Vector2 and float.
    c.Method("InitializeTransition_ScaleBy", static_cast<void (daRuzuvTransition::*)(float, Vector3, float)>(&daRuzuvTransition::InitializeTransition_ScaleBy));
    c.Method("InitializeTransition_ScaleBy", static_cast<void (daRuzuvTransition::*)(float, float, float)>(&daRuzuvTransition::InitializeTransition_ScaleBy));
    c.Method("InitializeTransition_ScaleBy2D", static_cast<void (daRuzuvTransition::*)(float, float, float)>(&daRuzuvTransition::InitializeTransition_ScaleBy2D));
    c.Method("InitializeTransition_ScaleBy2D", static_cast<void (daRuzuvTransition::*)(float, Vector2, float)>(&daRuzuvTransition::InitializeTransition_ScaleBy2D));
    c.Method("InitializeTransition_ScaleTo", static_cast<void (daRuzuvTransition::*)(float, Vector3, float)>(&daRuzuvTransition::InitializeTransition_ScaleTo));
    c.Method("InitializeTransition_ScaleTo", static_cast<void (daRuzuvTransition::*)(float, float, float)>(&daRuzuvTransition::InitializeTransition_ScaleTo));
    c.Method("InitializeTransition_ScaleTo2D", static_cast<void (daRuzuvTransition::*)(float, float, float)>(&daRuzuvTransition::InitializeTransition_ScaleTo2D));
    c.Method("InitializeTransition_ScaleTo2D", static_cast<void (daRuzuvTransition::*)(float, Vector2, float)>(&daRuzuvTransition::InitializeTransition_ScaleTo2D));
}
