/*
 * Notes how delayed calls by name, coroutine starts and scriptable object creation turn out when a
 * script makes them. FrameClock stores the time of each update in the shared FrameTimes, which
 * lets a frame number in one of Invoker's notes be turned into a time. Starter calls on a Sleeper
 * below its own object, so the scene must hold one. Invoke is given "M" and "N" as text, the same
 * names that Bind registers.
 */
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/QuarnEngine/Coroutine.h"
#include "Scripts/QuarnEngine/ScriptableObject.h"
#include "Tests/Scripts/QuarnEngine/TestScripts.h"

using System::String;

namespace QuarnEngineTests
{
std::vector<double>& FrameTimes()
{
    static std::vector<double> times;
    return times;
}

void FrameClock::Update()
{
    FrameTimes().push_back(GetTimeManager().GetCurTime());
}

void Invoker::Start()
{
    Note("Invoke at " + std::to_string(GetTimeManager().GetCurTime()));
    // Both calls get the same delay, so the cancelling below is what sets M and N apart.
    Invoke(String::New("M"), 0.5F);
    Invoke(String::New("N"), 0.5F);
    // Names compare exactly: "m" cancels nothing.
    CancelInvoke(String::New("m"));
    CancelInvoke(String::New("N"));
    // Delayed calls reach a disabled behaviour too.
    set_enabled(false);
}

void Invoker::M()
{
    // The enabled state is read when the delayed call arrives, after Start switched it off, hence
    // "no".
    Note("M at " + std::to_string(GetTimeManager().GetCurTime()) + " in frame " + std::to_string(ScriptFrame()) + ", enabled " +
         (get_enabled() ? "yes" : "no"));
}

void Invoker::N()
{
    Note("N");
}

void Starter::Start()
{
    Ref<Sleeper> sleeper;
    // The argument true takes in inactive objects. Without it a Sleeper on an inactive child would
    // not be found, and sleeper would still be null when it is used below. With several, the last
    // one found is kept.
    for (Ref<Component> component : *get_gameObject()->GetComponentsInChildren<Component>(true))
        if (Ref<Sleeper> found = Oxbind::As<Sleeper>(component))
            sleeper = found;
    Ref<Coroutine> coroutine = sleeper->StartCoroutine(sleeper->Routine());
    Note(std::string("StartCoroutine on the inactive object gives ") + (coroutine ? "a coroutine" : "null"));
    Note("StartCoroutine_Auto(null): " + Outcome([this] { StartCoroutine_Auto(nullptr); }));
    // The typed null picks the overload that takes a method name.
    Note("StartCoroutine(null name): " + Outcome([this] { StartCoroutine(Ref<String>(), nullptr); }));
    Ref<ScriptableObject> made = ScriptableObject::CreateInstance(String::New("Nope"));
    Note(std::string("CreateInstance(\"Nope\") gives ") + (made ? "an object" : "null"));
}

Ref<System::Collections::IEnumerator> Starter::Routine()
{
    co_yield nullptr;
}

Ref<System::Collections::IEnumerator> Sleeper::Routine()
{
    // Calling Routine only makes the enumerator; this note appears once something advances it.
    Note("Sleeper.Routine ran");
    co_yield nullptr;
}
} // namespace QuarnEngineTests

OXBIND_DEFINE_CLASS(QuarnEngineTests, FrameClock)
void QuarnEngineTests::FrameClock::Bind(Oxbind::ClassBuilder<FrameClock>& c)
{
    c.Method("Update", &FrameClock::Update, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, Invoker)
void QuarnEngineTests::Invoker::Bind(Oxbind::ClassBuilder<Invoker>& c)
{
    c.Method("Start", &Invoker::Start, Oxbind::Access::Private);
    c.Method("M", &Invoker::M, Oxbind::Access::Private);
    c.Method("N", &Invoker::N, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, Starter)
void QuarnEngineTests::Starter::Bind(Oxbind::ClassBuilder<Starter>& c)
{
    c.Method("Start", &Starter::Start, Oxbind::Access::Private);
    c.Method("Routine", &Starter::Routine);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, Sleeper)
void QuarnEngineTests::Sleeper::Bind(Oxbind::ClassBuilder<Sleeper>& c)
{
    c.Method("Routine", &Sleeper::Routine);
}
