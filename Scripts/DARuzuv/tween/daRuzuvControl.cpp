// Pause, resume, count and stop, by game object (and its descendants), by type filter, by name or
// across the registry. Registry-wide forms read their targets first, since stopping removes tables.
#include "Platform/Oxbind/Exception.h"
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Time.h"

using namespace Oxbind;
using namespace Oxbind::Literals;
using namespace vx::daRuzuvArgs;
using System::String;
using vx::daRuzuv;

namespace
{
using Targets = System::Collections::Generic::List<QuarnEngine::GameObject>;

// The filter matches the first len(filter) characters of type + method, letter case ignored.
bool MatchesType(const Ref<String>& typeAndMethod, const Ref<String>& filter)
{
    // The check comes before any string work. It runs once per item tested, so a null filter
    // throws as soon as there is one tween or table to compare, and goes unnoticed when there is
    // none.
    if (!filter)
        ThrowNew<System::NullReferenceException>();
    Ref<String> full = typeAndMethod->ToLower();
    // This must come before Substring, which throws when asked for more characters than the string
    // holds. A filter longer than the joined name simply does not match.
    if (filter->get_Length() > full->get_Length())
        return false;
    // For type "rotate" and method "to" the joined text is "rotateto": the filter "Rot" matches,
    // because the first three characters are "rot", while "to" does not, because it is compared
    // with "ro".
    return String::Equals(full->Substring(0, filter->get_Length()), filter->ToLower());
}

bool Matches(const Ref<daRuzuv>& item, const Ref<String>& filter)
{
    // The tween's own fields are joined here, whereas Count by type reads the same two words from
    // the registry tables.
    return MatchesType(String::Concat(item->type, item->method), filter);
}

// The "target" of every table whose object still exists, in registry order, repeats kept.
Ref<Targets> RegistryTargets()
{
    Ref<Targets> targets = New<Targets>();
    for (int32_t i = 0; i < daRuzuv::Registry()->get_Count(); ++i)
    {
        Ref<QuarnEngine::GameObject> target = Cast<QuarnEngine::GameObject>(Get((*daRuzuv::Registry())[i], "target"));
        // This is the engine's existence test, not a plain null test: it also fails for a
        // reference whose object has been destroyed.
        if (QuarnEngine::Object::op_Implicit(target))
            targets->Add(target);
    }
    return targets;
}

Ref<Array<daRuzuv>> TweensOn(const Ref<QuarnEngine::GameObject>& target)
{
    // The forms that take an object come through here, so a null target throws before any tween is
    // touched.
    if (!target)
        ThrowNew<System::NullReferenceException>();
    // The array is fetched once per call, so a loop that disposes of items while walking it keeps
    // its indexes valid. Resume depends on the result including disabled components, since pausing
    // disables them.
    return target->GetComponents<daRuzuv>();
}

// Runs `each(child)` for every direct child of `target`, in the engine's order.
template <class F>
void ForEachChild(const Ref<QuarnEngine::GameObject>& target, F each)
{
    // Only one level is walked here. The depth comes from callbacks that call their own method
    // again with true, so a parent is handled before its children: A with children B and C, and D
    // under B, gives A, B, D, C.
    Ref<QuarnEngine::Transform> transform = target->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        each(transform->GetChild(i)->get_gameObject());
}
} // namespace

void daRuzuv::PauseStep()
{
    if (delay > 0.0F)
    {
        // Only the unexpired part of the wait is kept: a delay of 2 that started at time 10 and is
        // paused at 10.5 becomes 1.5.
        delay -= QuarnEngine::Time::get_time() - delayStarted;
        // Disabling a component does not end its coroutines, so the wait is stopped explicitly.
        // Stopping by name only reaches a coroutine that was also started by name.
        StopCoroutine("TweenDelay"_s);
    }
    // The flag is set before the component is switched off, so code that runs because of the
    // disabling already sees the tween as paused.
    isPaused = true;
    set_enabled(false);
}

// --- Pause ---

void daRuzuv::Pause(Ref<GameObject> target)
{
    Ref<Array<daRuzuv>> items = TweensOn(target);
    for (int32_t i = 0; i < items->get_Length(); ++i)
        (*items)[i]->PauseStep();
}

void daRuzuv::Pause(Ref<GameObject> target, bool includechildren)
{
    Pause(target);
    if (includechildren)
        ForEachChild(target, [](const Ref<GameObject>& child) { Pause(child, true); });
}

void daRuzuv::Pause(Ref<GameObject> target, Ref<String> type)
{
    Ref<Array<daRuzuv>> items = TweensOn(target);
    for (int32_t i = 0; i < items->get_Length(); ++i)
        if (Matches((*items)[i], type))
            (*items)[i]->PauseStep();
}

void daRuzuv::Pause(Ref<GameObject> target, Ref<String> type, bool includechildren)
{
    // The object itself is filtered first, then its descendants. The filter is captured by
    // reference, which is sound because ForEachChild has finished with the lambda when it returns.
    Pause(target, type);
    if (includechildren)
        ForEachChild(target, [&type](const Ref<GameObject>& child) { Pause(child, type, true); });
}

void daRuzuv::Pause()
{
    // The registry only supplies the objects. On each one the per-object form then handles the
    // tween components it finds there.
    Ref<Targets> targets = RegistryTargets();
    for (int32_t i = 0; i < targets->get_Count(); ++i)
        Pause((*targets)[i]);
}

void daRuzuv::Pause(Ref<String> type)
{
    Ref<Targets> targets = RegistryTargets();
    for (int32_t i = 0; i < targets->get_Count(); ++i)
        Pause((*targets)[i], type);
}

// --- Resume ---

void daRuzuv::Resume(Ref<GameObject> target)
{
    Ref<Array<daRuzuv>> items = TweensOn(target);
    // Only the enabled state changes here; isPaused and the shortened delay are left as PauseStep
    // set them.
    for (int32_t i = 0; i < items->get_Length(); ++i)
        (*items)[i]->set_enabled(true);
}

void daRuzuv::Resume(Ref<GameObject> target, bool includechildren)
{
    Resume(target);
    if (includechildren)
        ForEachChild(target, [](const Ref<GameObject>& child) { Resume(child, true); });
}

void daRuzuv::Resume(Ref<GameObject> target, Ref<String> type)
{
    Ref<Array<daRuzuv>> items = TweensOn(target);
    for (int32_t i = 0; i < items->get_Length(); ++i)
        if (Matches((*items)[i], type))
            (*items)[i]->set_enabled(true);
}

void daRuzuv::Resume(Ref<GameObject> target, Ref<String> type, bool includechildren)
{
    Resume(target, type);
    if (includechildren)
        ForEachChild(target, [&type](const Ref<GameObject>& child) { Resume(child, type, true); });
}

void daRuzuv::Resume()
{
    Ref<Targets> targets = RegistryTargets();
    for (int32_t i = 0; i < targets->get_Count(); ++i)
        Resume((*targets)[i]);
}

void daRuzuv::Resume(Ref<String> type)
{
    Ref<Targets> targets = RegistryTargets();
    for (int32_t i = 0; i < targets->get_Count(); ++i)
        Resume((*targets)[i], type);
}

// --- Count ---

int32_t daRuzuv::Count()
{
    // This counts tables, including those whose object is gone, while the form for one object
    // counts its components.
    return Registry()->get_Count();
}

int32_t daRuzuv::Count(Ref<String> type)
{
    int32_t count = 0;
    for (int32_t i = 0; i < Registry()->get_Count(); ++i)
    {
        Ref<Hashtable> table = (*Registry())[i];
        // The words come from the table, so no component has to be looked up, but the prefix rule
        // is the same as for Matches.
        if (MatchesType(String::Concat(GetString(table, "type"), GetString(table, "method")), type))
            ++count;
    }
    return count;
}

int32_t daRuzuv::Count(Ref<GameObject> target)
{
    return TweensOn(target)->get_Length();
}

int32_t daRuzuv::Count(Ref<GameObject> target, Ref<String> type)
{
    Ref<Array<daRuzuv>> items = TweensOn(target);
    int32_t count = 0;
    for (int32_t i = 0; i < items->get_Length(); ++i)
        if (Matches((*items)[i], type))
            ++count;
    return count;
}

// --- Stop ---

void daRuzuv::Stop()
{
    Ref<Targets> targets = RegistryTargets();
    for (int32_t i = 0; i < targets->get_Count(); ++i)
        Stop((*targets)[i]);
    // Clearing comes last because the target list is read from the registry. It also drops tables
    // that RegistryTargets skipped because their object no longer exists.
    Registry()->Clear();
}

void daRuzuv::Stop(Ref<String> type)
{
    // There is no Clear at the end here, because tables of tweens that do not match the filter
    // have to stay.
    Ref<Targets> targets = RegistryTargets();
    for (int32_t i = 0; i < targets->get_Count(); ++i)
        Stop((*targets)[i], type);
}

void daRuzuv::StopByName(Ref<String> name)
{
    Ref<Targets> targets = RegistryTargets();
    for (int32_t i = 0; i < targets->get_Count(); ++i)
        StopByName((*targets)[i], name);
}

void daRuzuv::Stop(Ref<GameObject> target)
{
    Ref<Array<daRuzuv>> items = TweensOn(target);
    for (int32_t i = 0; i < items->get_Length(); ++i)
        (*items)[i]->Dispose();
}

void daRuzuv::Stop(Ref<GameObject> target, bool includechildren)
{
    Stop(target);
    if (includechildren)
        ForEachChild(target, [](const Ref<GameObject>& child) { Stop(child, true); });
}

void daRuzuv::Stop(Ref<GameObject> target, Ref<String> type)
{
    Ref<Array<daRuzuv>> items = TweensOn(target);
    for (int32_t i = 0; i < items->get_Length(); ++i)
        if (Matches((*items)[i], type))
            (*items)[i]->Dispose();
}

void daRuzuv::Stop(Ref<GameObject> target, Ref<String> type, bool includechildren)
{
    Stop(target, type);
    if (includechildren)
        ForEachChild(target, [&type](const Ref<GameObject>& child) { Stop(child, type, true); });
}

void daRuzuv::StopByName(Ref<GameObject> target, Ref<String> name)
{
    Ref<Array<daRuzuv>> items = TweensOn(target);
    // Unlike the type filter, the name must match in full and in letter case. Two nulls compare
    // equal, so a null name stops the tweens that have no name.
    for (int32_t i = 0; i < items->get_Length(); ++i)
        if (String::Equals((*items)[i]->_name, name))
            (*items)[i]->Dispose();
}

void daRuzuv::StopByName(Ref<GameObject> target, Ref<String> name, bool includechildren)
{
    StopByName(target, name);
    if (includechildren)
        ForEachChild(target, [&name](const Ref<GameObject>& child) { StopByName(child, name, true); });
}
