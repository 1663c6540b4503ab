// The tween component's argument tables, registry and life cycle, and the records of the class.
#include "Scripts/DARuzuv/tween/daRuzuv.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/Enum.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/Guid.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Coroutine.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Time.h"

using namespace Oxbind;
using namespace Oxbind::Literals;
using QuarnEngine::Debug;
using System::String;
using vx::daRuzuv;

// Argument tables filed by Launch, the newest at index 0. A table stays here until its tween is
// disposed or destroyed, and the list is null until Registry first runs.
Ref<System::Collections::Generic::List<Hashtable>> daRuzuv::tweens;

// Hands out the shared list itself, so an Insert or RemoveAt on the result changes the one
// registry. Code in this file goes through here and not through the field, which may still be
// null.
Ref<System::Collections::Generic::List<Hashtable>> daRuzuv::Registry()
{
    // Made on first use: static construction runs before the run time is up.
    if (!tweens)
        tweens = New<System::Collections::Generic::List<Hashtable>>();
    return tweens;
}
Ref<QuarnEngine::GameObject> daRuzuv::cameraFade;

// Fallbacks for keys missing from a tween's table. RetrieveArgs copies what it needs when a tween
// starts up, so changing a default later leaves tweens that have already read their arguments as
// they are.
float daRuzuv::Defaults::time = 1.0F;
float daRuzuv::Defaults::delay = 0.0F;
daRuzuv::NamedValueColor daRuzuv::Defaults::namedColorValue = NamedValueColor::_Color;
daRuzuv::LoopType daRuzuv::Defaults::loopType = LoopType::none;
daRuzuv::EaseType daRuzuv::Defaults::easeType = EaseType::linear;
float daRuzuv::Defaults::lookSpeed = 3.0F;
bool daRuzuv::Defaults::isLocal = false;
QuarnEngine::Space daRuzuv::Defaults::space = QuarnEngine::Space::Self;
bool daRuzuv::Defaults::orientToPath = false;
QuarnEngine::Color daRuzuv::Defaults::color = QuarnEngine::Color(1.0F, 1.0F, 1.0F, 1.0F);
// Fraction of a given "time" that UpdateTime uses as smoothing time. The next field is an
// independent value for tables without "time"; changing one does not recompute the other.
float daRuzuv::Defaults::updateTimePercentage = 0.05F;
float daRuzuv::Defaults::updateTime = 0.05F;
int32_t daRuzuv::Defaults::cameraFadeDepth = 999999;
float daRuzuv::Defaults::lookAhead = 0.05F;
bool daRuzuv::Defaults::useRealTime = false;
QuarnEngine::Vector3 daRuzuv::Defaults::up = QuarnEngine::Vector3(0.0F, 1.0F, 0.0F);

namespace vx::daRuzuvArgs
{
// The literal keys passed here are lower case and match because CleanArgs lowers the table's keys.
// RetrieveArgs reads "name" this way without asking Has first, so a missing key has to come back
// as null.
Ref<System::Object> Get(const Ref<Hashtable>& table, const char* key)
{
    return table->get_Item(String::New(key));
}

// Tests that the key is present, whatever its value. Callers use it to tell "not given" from
// "given", and only then read the value.
bool Has(const Ref<Hashtable>& table, const char* key)
{
    return table->Contains(String::New(key));
}

// Unboxing wants exactly a boxed float. CleanArgs turns int and double values into floats for this
// reason, so a table that did not pass through it must already hold floats.
float GetFloat(const Ref<Hashtable>& table, const char* key)
{
    return Unbox<float>(Get(table, key));
}

Ref<String> GetString(const Ref<Hashtable>& table, const char* key)
{
    return Cast<String>(Get(table, key));
}

// Compares the exact run-time type, so an instance of a type derived from Transform gives false.
// Null also gives false, because the first operand stops the test before GetType is called.
bool IsExactTransform(const Ref<System::Object>& value)
{
    return value && value->GetType() == TypeOf<QuarnEngine::Transform>();
}

// Overwrites only the axes that have a key and leaves the rest as the caller set them. With value
// (1, 2, 3) and a table holding only y = 5, the result is (1, 5, 3).
void ReadAxes(const Ref<Hashtable>& table, Vector3& value)
{
    if (Has(table, "x"))
        value.x = GetFloat(table, "x");
    if (Has(table, "y"))
        value.y = GetFloat(table, "y");
    if (Has(table, "z"))
        value.z = GetFloat(table, "z");
}

// A whole "amount" vector wins, and x, y and z are then ignored. Without it the axes start from
// zero, so a table with only y = 2 gives (0, 2, 0).
Vector3 ReadAmount(const Ref<Hashtable>& table)
{
    if (Has(table, "amount"))
        return Unbox<Vector3>(Get(table, "amount"));
    Vector3 amount(0.0F, 0.0F, 0.0F);
    ReadAxes(table, amount);
    return amount;
}

// Stamps the pair that GenerateTargets later looks up in its rows, replacing any "type" or
// "method" the caller put in the table. This has to happen before Launch files the table and adds
// the component that reads it.
Ref<daRuzuv> LaunchAs(const Ref<GameObject>& target, const Ref<Hashtable>& table, const char* type, const char* method)
{
    table->set_Item("type"_s, String::New(type));
    table->set_Item("method"_s, String::New(method));
    return daRuzuv::Launch(target, table);
}

// Stores the world position and world Euler angles as they are now, replacing existing entries.
// Boxing copies the values, so the table does not follow the transform when it moves afterwards.
void SnapshotTransform(const Ref<Hashtable>& table, const Ref<QuarnEngine::Transform>& transform)
{
    table->set_Item("position"_s, Box(transform->get_position()));
    table->set_Item("rotation"_s, Box(transform->get_eulerAngles()));
}

// Shared by RetrieveArgs and the callers of these helpers, so that a missing "islocal" means the
// same default everywhere it is read.
bool ReadIsLocal(const Ref<Hashtable>& table)
{
    return Has(table, "islocal") ? Unbox<bool>(Get(table, "islocal")) : daRuzuv::Defaults::isLocal;
}

// Counterpart of SetAngles. Both must get the same flag within one operation: angles read relative
// to the parent and written back as world angles would turn any object whose parent is rotated.
Vector3 AnglesOf(const Ref<QuarnEngine::Transform>& transform, bool local)
{
    return local ? transform->get_localEulerAngles() : transform->get_eulerAngles();
}

void SetAngles(const Ref<QuarnEngine::Transform>& transform, bool local, Vector3 angles)
{
    if (local)
        transform->set_localEulerAngles(angles);
    else
        transform->set_eulerAngles(angles);
}

// Runs the curve once per axis with the same progress value, so the three axes stay in step. The
// curve is taken by reference, so the caller must have one before dereferencing it.
Vector3 Ease(daRuzuv::EasingFunction& ease, const Vector3& start, const Vector3& end, float value)
{
    return Vector3(ease.Invoke(start.x, end.x, value), ease.Invoke(start.y, end.y, value), ease.Invoke(start.z, end.z, value));
}

// Each axis keeps its own speed in velocity, which the calls read and update. The caller has to
// hold on to that vector between frames, or the damping starts from rest each time. The angle
// variant wraps at 360, so 350 to 10 is a move of 20 degrees.
Vector3 SmoothDampAngles(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime)
{
    return Vector3(QuarnEngine::Mathf::SmoothDampAngle(current.x, target.x, velocity.x, smoothTime),
                   QuarnEngine::Mathf::SmoothDampAngle(current.y, target.y, velocity.y, smoothTime),
                   QuarnEngine::Mathf::SmoothDampAngle(current.z, target.z, velocity.z, smoothTime));
}

// Alpha runs through the curve like the three colour channels, so a fade needs no separate step.
QuarnEngine::Color Ease(daRuzuv::EasingFunction& ease, const QuarnEngine::Color& start, const QuarnEngine::Color& end, float value)
{
    return QuarnEngine::Color(ease.Invoke(start.r, end.r, value), ease.Invoke(start.g, end.g, value), ease.Invoke(start.b, end.b, value),
                              ease.Invoke(start.a, end.a, value));
}

// With the starting defaults, a table with time = 2 gives 2 * 0.05 = 0.1, and a table without
// "time" gives 0.05.
float UpdateTime(const Ref<Hashtable>& table)
{
    return Has(table, "time") ? GetFloat(table, "time") * daRuzuv::Defaults::updateTimePercentage : daRuzuv::Defaults::updateTime;
}

namespace
{
// Moves the end angle by one full turn when the direct way is longer than half a turn. It expects
// both angles in 0 to 360, since one turn is the most it adds or takes off.
float ShortestWayAxis(float s, float e)
{
    // From 350 to 10, d is -340 and the result is 350 + (10 + 10) = 370. From 10 to 350, d is 340
    // and the result is 10 - (10 + 10) = -10. Either way the tween covers 20 degrees.
    const float d = e - s;
    if (d < -180.0F)
        return s + ((360.0F - s) + e);
    if (d > 180.0F)
        return s - ((360.0F - e) + s);
    // A difference of exactly 180 in either direction lands here too, and the end angle stays as
    // given.
    return s + (e - s);
}
} // namespace

// Rewrites end in place, one axis at a time. The new values may lie below 0 or above 360 on
// purpose: interpolating from start to end must not cross the wrap, so they must not be normalised
// before the curve has used them.
void ShortestWay(const Vector3& start, Vector3& end)
{
    end.x = ShortestWayAxis(start.x, end.x);
    end.y = ShortestWayAxis(start.y, end.y);
    end.z = ShortestWayAxis(start.z, end.z);
}
} // namespace vx::daRuzuvArgs

using namespace vx::daRuzuvArgs;

namespace
{
// An enumeration key: a value of the enumeration itself, else its member name or number as text
// (letter case ignored); anything else warns and falls back.
template <class E>
E ReadEnum(const Ref<Hashtable>& table, const char* key, const char* warning, E fallback)
{
    // A missing key is the normal case and falls back silently; the warning is kept for a value
    // that was given but could not be used.
    if (!Has(table, key))
        return fallback;
    Ref<System::Object> value = Get(table, key);
    // A boxed plain number is not a boxed E and is not text either, so it passes both tests and
    // ends at the warning.
    if (Is<E>(value))
        return Unbox<E>(value);
    if (Ref<String> text = As<String>(value))
    {
        try
        {
            return ParseEnum<E>(text, true);
        }
        catch (const ScriptException& e)
        {
            // Only text that names no member is treated as bad input and goes on to the warning.
            // Any other script exception is passed on unchanged.
            if (!e.As<System::ArgumentException>())
                throw;
        }
    }
    Debug::LogWarning(String::New(warning));
    return fallback;
}
} // namespace

// --- Argument tables ----------------------------------------------------------------------------

Ref<Hashtable> daRuzuv::Hash(Ref<Array<System::Object>> args)
{
    // Takes a flat list of alternating keys and values, so the table needs room for half as many
    // entries as there are arguments.
    Ref<Hashtable> hashTable = New<Hashtable>(args->get_Length() / 2);
    if (args->get_Length() % 2 != 0)
    {
        // An odd count leaves a key without a value. Nothing is built from the rest, and the
        // caller gets null and not a partial table.
        Debug::LogError("Tween Error: Hash requires an even number of arguments!"_s);
        return nullptr;
    }
    // Steps over whole pairs: four arguments give i = 0 and i = 2, and i + 1 stays in range. An
    // empty array runs no step and returns an empty table.
    for (int32_t i = 0; i < args->get_Length() - 1; i += 2)
        hashTable->Add((*args)[i], (*args)[i + 1]);
    return hashTable;
}

Ref<Hashtable> daRuzuv::CleanArgs(Ref<Hashtable> args)
{
    // The first pass walks a copy, because it replaces values in args while going through the
    // entries. Those replacements stay in the caller's own table; the lower-case keys exist only
    // in the returned one.
    Ref<Hashtable> argsCopy = New<Hashtable>(args->get_Count());
    for (int32_t i = 0; i < args->get_Count(); ++i)
        argsCopy->Add(args->KeyAt(i), args->ValueAt(i));
    for (int32_t i = 0; i < argsCopy->get_Count(); ++i)
    {
        Ref<System::Object> value = argsCopy->ValueAt(i);
        // A null value is refused here for any key, so tables that come out of this method hold
        // none.
        if (!value)
            ThrowNew<System::NullReferenceException>();
        // GetFloat unboxes a float and nothing else, so time = 2 given as an int becomes 2.0F
        // here, and a double is narrowed the same way. Other types are left alone.
        if (Is<int32_t>(value))
            args->set_Item(argsCopy->KeyAt(i), Box(static_cast<float>(Unbox<int32_t>(value))));
        else if (Is<double>(value))
            args->set_Item(argsCopy->KeyAt(i), Box(static_cast<float>(Unbox<double>(value))));
    }
    // Builds the result with keys in lower case, so a script may write "easeType" or "EaseType"
    // and the readers find "easetype". Keys that differ only in case become the same key here.
    Ref<Hashtable> argsCopy2 = New<Hashtable>(args->get_Count());
    for (int32_t i = 0; i < args->get_Count(); ++i)
        argsCopy2->Add(args->KeyAt(i)->ToString()->ToLower(), args->ValueAt(i));
    return argsCopy2;
}

Ref<String> daRuzuv::GenerateID()
{
    // A fresh identifier for each tween launched without one. ConflictCheck skips the "id" entry
    // when it compares tables, since otherwise no two such tweens could count as equal.
    return System::Guid::NewGuid().ToString();
}

Ref<daRuzuv> daRuzuv::Launch(Ref<GameObject> target, Ref<Hashtable> args)
{
    // Nothing is filed for a missing target: the table would wait for a component that never comes.
    if (!QuarnEngine::Object::op_Implicit(target))
        ThrowNew<System::NullReferenceException>();
    // An id given by the caller is kept, so two tweens may share one; removal from the registry
    // therefore does not go by id.
    if (!args->Contains("id"_s))
        args->set_Item("id"_s, GenerateID());
    // RetrieveArgs finds its table by this entry, so a table without it could not be matched to
    // the new component.
    if (!args->Contains("target"_s))
        args->set_Item("target"_s, target);
    // Filed before the component is added, so the table is there as soon as the component looks
    // for it. It goes in at the front because the search starts at index 0 and must meet the
    // newest table for this object first. The registry holds the table itself, so a caller should
    // build a new one per tween.
    Registry()->Insert(0, args);
    return target->AddComponent<daRuzuv>();
}

void daRuzuv::RetrieveArgs()
{
    // Finds this component's table in the registry and spreads it over the fields. The first table
    // whose target is this game object wins; older tables for the same object lie further back.
    Ref<GameObject> self = get_gameObject();
    // Cleared first, so that a failed search is seen as null below and Dispose does not remove a
    // table left over from an earlier call.
    tweenArguments = nullptr;
    for (int32_t i = 0; i < Registry()->get_Count(); ++i)
    {
        Ref<Hashtable> item = (*Registry())[i];
        if (QuarnEngine::Object::op_Equality(As<QuarnEngine::Object>(Get(item, "target")), self))
        {
            tweenArguments = item;
            break;
        }
    }
    // Without a table the remaining fields stay unread. Initialize tests tweenArguments again
    // after this method and then does not start the tween.
    if (!tweenArguments)
    {
        Debug::LogError("daRuzuv Error: No tween arguments were filed for this game object!"_s);
        Dispose();
        return;
    }

    // type and method together select the row in GenerateTargets, and ConflictCheck compares them
    // with those of the other tweens on the object.
    id = GetString(tweenArguments, "id");
    type = GetString(tweenArguments, "type");
    _name = GetString(tweenArguments, "name");
    method = GetString(tweenArguments, "method");
    time = Has(tweenArguments, "time") ? GetFloat(tweenArguments, "time") : Defaults::time;
    // Raised when the object has a rigid body at this moment. MoveBodyPosition and
    // MoveBodyRotation do nothing unless it is set.
    if (get_rigidbody())
        physics = true;
    delay = Has(tweenArguments, "delay") ? GetFloat(tweenArguments, "delay") : Defaults::delay;
    namedcolorvalue = ReadEnum(tweenArguments, "namedcolorvalue", "daRuzuv: Unsupported namedcolorvalue supplied! Default will be used.",
                               NamedValueColor::_Color);
    loopType = ReadEnum(tweenArguments, "looptype", "daRuzuv: Unsupported loopType supplied! Default will be used.", LoopType::none);
    // Accepts the enumeration value or its name in any letter case, for instance "linear" or
    // "LINEAR"; see ReadEnum for what is refused.
    easeType = ReadEnum(tweenArguments, "easetype", "daRuzuv: Unsupported easeType supplied! Default will be used.", Defaults::easeType);
    space = ReadEnum(tweenArguments, "space", "daRuzuv: Unsupported space supplied! Default will be used.", Defaults::space);
    isLocal = ReadIsLocal(tweenArguments);
    useRealTime = Has(tweenArguments, "ignoretimescale") ? Unbox<bool>(Get(tweenArguments, "ignoretimescale")) : Defaults::useRealTime;
    GetEasingFunction();
}

void daRuzuv::GenerateTargets()
{
    // One supported combination of type and method: the step that works out the targets once, and
    // the step that is then run for each progress value. The rows are tried in order and the first
    // match is used.
    struct Row
    {
        const char* type;
        const char* method;
        void (daRuzuv::*generate)();
        void (daRuzuv::*apply)();
        // 1: only with "path" in the table, -1: only without, 0: either.
        int path = 0;
    };
    // A stab matches whatever its method.
    static const Row rows[] = {
        {"move", "to", &daRuzuv::GenerateMoveToPathTargets, &daRuzuv::ApplyMoveToPathTargets, 1},
        {"move", "to", &daRuzuv::GenerateMoveToTargets, &daRuzuv::ApplyMoveToTargets, -1},
        {"move", "by", &daRuzuv::GenerateMoveByTargets, &daRuzuv::ApplyMoveByTargets},
        {"move", "add", &daRuzuv::GenerateMoveByTargets, &daRuzuv::ApplyMoveByTargets},
        {"value", "float", &daRuzuv::GenerateFloatTargets, &daRuzuv::ApplyFloatTargets},
        {"value", "vector2", &daRuzuv::GenerateVector2Targets, &daRuzuv::ApplyVector2Targets},
        {"value", "vector3", &daRuzuv::GenerateVector3Targets, &daRuzuv::ApplyVector3Targets},
        {"value", "color", &daRuzuv::GenerateColorTargets, &daRuzuv::ApplyColorTargets},
        {"value", "rect", &daRuzuv::GenerateRectTargets, &daRuzuv::ApplyRectTargets},
        {"color", "to", &daRuzuv::GenerateColorToTargets, &daRuzuv::ApplyColorToTargets},
        {"audio", "to", &daRuzuv::GenerateAudioToTargets, &daRuzuv::ApplyAudioToTargets},
        {"stab", nullptr, &daRuzuv::GenerateStabTargets, &daRuzuv::ApplyStabTargets},
        {"scale", "to", &daRuzuv::GenerateScaleToTargets, &daRuzuv::ApplyScaleToTargets},
        {"scale", "by", &daRuzuv::GenerateScaleByTargets, &daRuzuv::ApplyScaleToTargets},
        {"scale", "add", &daRuzuv::GenerateScaleAddTargets, &daRuzuv::ApplyScaleToTargets},
        {"rotate", "to", &daRuzuv::GenerateRotateToTargets, &daRuzuv::ApplyRotateToTargets},
        {"rotate", "add", &daRuzuv::GenerateRotateAddTargets, &daRuzuv::ApplyRotateAddTargets},
        {"rotate", "by", &daRuzuv::GenerateRotateByTargets, &daRuzuv::ApplyRotateAddTargets},
        {"look", "to", &daRuzuv::GenerateLookToTargets, &daRuzuv::ApplyLookToTargets},
        {"shake", "position", &daRuzuv::GenerateShakePositionTargets, &daRuzuv::ApplyShakePositionTargets},
        {"shake", "scale", &daRuzuv::GenerateShakeScaleTargets, &daRuzuv::ApplyShakeScaleTargets},
        {"shake", "rotation", &daRuzuv::GenerateShakeRotationTargets, &daRuzuv::ApplyShakeRotationTargets},
        {"punch", "position", &daRuzuv::GeneratePunchPositionTargets, &daRuzuv::ApplyPunchPositionTargets},
        {"punch", "rotation", &daRuzuv::GeneratePunchRotationTargets, &daRuzuv::ApplyPunchRotationTargets},
        {"punch", "scale", &daRuzuv::GeneratePunchScaleTargets, &daRuzuv::ApplyPunchScaleTargets},
    };
    // No type means no row can match. apply is then left as it was, and on a first start that is
    // null, which SetTweenPercent reports.
    if (!type)
        return;
    // Only the two "move to" rows look at this. With "path" in the table the first is taken,
    // without it the second; a "move by" row has 0 and matches either way.
    const int path = Has(tweenArguments, "path") ? 1 : -1;
    for (const Row& row : rows)
        if (String::Equals(type, String::New(row.type)) && (!row.method || String::Equals(method, String::New(row.method))) &&
            (row.path == 0 || row.path == path))
        {
            // A bad value stops the generation before the apply step is installed.
            (this->*row.generate)();
            // The delegate is bound to this tween and takes no arguments, so the apply step reads
            // its progress and targets from the fields. Adding a new kind of tween means adding a
            // row here.
            apply = NewDelegate<ApplyTween>(Ref<daRuzuv>(this), row.apply);
            return;
        }
}

// Turns a speed into a duration, replacing the time read earlier. The generate step must have
// filled start and end in vector3s first. From (0, 0, 0) to (0, 10, 0) at speed 5 the time becomes
// 10 / 5 = 2.
void daRuzuv::ApplySpeed()
{
    if (Has(tweenArguments, "speed"))
        time = Vector3::Distance((*vector3s)[0], (*vector3s)[1]) / GetFloat(tweenArguments, "speed");
}

// For objects with a rigid body: puts the transform back where it was before the step and asks the
// body to make the move, so that physics sees a motion and not a jump. The caller must have set
// preUpdate and postUpdate to the positions around the step.
void daRuzuv::MoveBodyPosition()
{
    if (!physics)
        return;
    thisTransform->set_position(preUpdate);
    // Looked up again on each step, because the body present when the arguments were read may have
    // been removed since.
    if (Ref<QuarnEngine::Rigidbody> body = get_rigidbody())
        body->MovePosition(postUpdate);
}

// The same exchange for rotation. preUpdate and postUpdate hold world Euler angles here, and the
// body takes a quaternion, hence the conversion.
void daRuzuv::MoveBodyRotation()
{
    if (!physics)
        return;
    thisTransform->set_eulerAngles(preUpdate);
    if (Ref<QuarnEngine::Rigidbody> body = get_rigidbody())
        body->MoveRotation(QuarnEngine::Quaternion::Euler(postUpdate));
}

// Settles what happens when this tween starts while another of the same type and method runs on
// the object. If their tables differ, the running one leaves; if they are equal apart from the id,
// this one leaves. Running x = 5 and starting x = 7 drops the first, while starting x = 5 again
// drops the newcomer.
void daRuzuv::ConflictCheck()
{
    Ref<Array<daRuzuv>> trackers = get_gameObject()->GetComponents<daRuzuv>();
    for (int32_t t = 0; t < trackers->get_Length(); ++t)
    {
        Ref<daRuzuv> item = (*trackers)[t];
        // A value tween is neither replaced nor dropped by this check, so several can run on one
        // object.
        if (String::Equals(item->type, "value"_s))
            return;
        // A tween restarted after its delay meets itself running: it goes on instead of leaving.
        if (item.Get() == this)
            continue;
        // isRunning is raised at the end of TweenStart, so a tween that has not started yet is no
        // rival. Tweens of another type, such as a scale beside a move, are left alone as well.
        if (!item->isRunning || !String::Equals(item->type, type))
            continue;
        // The same type with another method, such as "move to" beside "move by", ends the check
        // with both kept.
        if (!String::Equals(item->method, method))
            return;
        // Tables of different size cannot be equal, so the running tween gives way at once. Equal
        // sizes also matter for the loop below: if each key here is found there, both tables have
        // the same keys.
        if (item->tweenArguments->get_Count() != tweenArguments->get_Count())
        {
            item->Dispose();
            return;
        }
        for (int32_t i = 0; i < tweenArguments->get_Count(); ++i)
        {
            Ref<System::Object> key = tweenArguments->KeyAt(i);
            if (!item->tweenArguments->Contains(key))
            {
                item->Dispose();
                return;
            }
            // Values are compared as objects, so two boxed floats with the same number are equal.
            // The id is left out because it normally differs between two otherwise identical
            // tweens.
            if (!System::Object::Equals(item->tweenArguments->get_Item(key), tweenArguments->ValueAt(i)) &&
                !System::Object::Equals(key, "id"_s))
            {
                item->Dispose();
                return;
            }
        }
        // No difference was found, so the running tween already does this work and goes on
        // undisturbed.
        Dispose();
    }
}

bool daRuzuv::RemoveOwnTable()
{
    // Null after a failed RetrieveArgs; there is then nothing to remove.
    if (!tweenArguments)
        return false;
    for (int32_t i = 0; i < Registry()->get_Count(); ++i)
        if ((*Registry())[i] == tweenArguments)
        {
            // Returns straight after the removal, because the later entries have moved down by one
            // and the loop index no longer fits them.
            Registry()->RemoveAt(i);
            return true;
        }
    // Also the result when the table is already out. Dispose removes it and OnDestroy tries again
    // later, so a second call has to do nothing.
    return false;
}

// Takes the table out at once and does not leave it to OnDestroy, so a RetrieveArgs that runs in
// between cannot pick up the table of a tween that is on its way out.
void daRuzuv::Dispose()
{
    // By identity: two tweens sharing an id each take their own table.
    RemoveOwnTable();
    Destroy(Ref<QuarnEngine::Object>(this));
}

// --- Life cycle ---------------------------------------------------------------------------------

void daRuzuv::Initialize()
{
    // Cached before anything else, since the body moves, and the steps started from TweenStart,
    // work on this field.
    thisTransform = get_transform();
    RetrieveArgs();
    // RetrieveArgs has already reported the error and disposed of the tween in the other case.
    // CallBack and ConflictCheck read tweenArguments without a test, so starting would fail there.
    if (tweenArguments)
        TweenStart();
}

// Starts the tween, and starts it again when TweenDelay runs out after a pause. The order counts:
// the onstart handler runs first, then rivals are settled, and the targets are worked out last, so
// they take in whatever the handler changed on the object.
void daRuzuv::TweenStart()
{
    CallBack("onstart"_s);
    ConflictCheck();
    GenerateTargets();
    // A stab whose generation found nothing to play has no source.
    if (String::Equals(type, "stab"_s) && audioSource)
        audioSource->PlayOneShot(audioSource->get_clip());
    // Raised last, so on a first start this tween does not yet count as running while the steps
    // above are under way.
    isRunning = true;
}

// Moves the tween to one progress value: stores it, runs the apply step, then sends "onupdate".
// The value is used as given, without clamping.
void daRuzuv::SetTweenPercent(float a_fPercent)
{
    // Shakes and punches never call the curve; every other family moves along it. Tested only
    // without a curve: this runs for every tween every frame.
    if (!apply || (!ease && !String::Equals(type, "shake"_s) && !String::Equals(type, "punch"_s)))
    {
        Debug::LogError(String::Format("daRuzuv Error: No apply operation for type '{0}' and method '{1}'!", type, method));
        return;
    }
    // Must be set before the call, because the apply delegate takes no argument and reads the
    // progress from this field.
    percentage = a_fPercent;
    apply->Invoke();
    // Made once on the first call and kept, so that no new string is created for each tween on
    // each frame. The onupdate handler runs after apply and therefore sees the object in its new
    // place.
    static const Ref<String> onUpdate = "onupdate"_s;
    CallBack(onUpdate);
}

// Sends the message named in the table under callbackType, if there is one. The name must be lower
// case, as CleanArgs leaves the keys. Two further keys are formed from it: "onstart" also reads
// "onstarttarget" and "onstartparams".
void daRuzuv::CallBack(Ref<String> callbackType)
{
    if (!tweenArguments->Contains(callbackType))
        return;
    // The presence of the key is enough, whatever its value. A tween marked as a child sends no
    // callbacks at all.
    if (tweenArguments->Contains("ischild"_s))
        return;
    Ref<String> targetKey = String::Concat(callbackType, "target"_s);
    // Without a target key the message goes to the tween's own game object.
    Ref<GameObject> target =
        tweenArguments->Contains(targetKey) ? Cast<GameObject>(tweenArguments->get_Item(targetKey)) : get_gameObject();
    Ref<System::Object> value = tweenArguments->get_Item(callbackType);
    if (!value)
        ThrowNew<System::NullReferenceException>();
    Ref<String> methodName = As<String>(value);
    if (!methodName)
    {
        Debug::LogError("daRuzuv Error: Callback method references must be passed as a String!"_s);
        // Only the component is destroyed here; its table leaves the registry through OnDestroy.
        Destroy(Ref<QuarnEngine::Object>(this));
        return;
    }
    // The params entry is optional and is passed on as the lookup returns it. DontRequireReceiver
    // keeps an object without a matching method from being reported as an error.
    target->SendMessage(methodName, tweenArguments->get_Item(String::Concat(callbackType, "params"_s)),
                        QuarnEngine::SendMessageOptions::DontRequireReceiver);
}

// Acts only on a return from a pause; on the first enabling isPaused is false and nothing happens.
void daRuzuv::OnEnable()
{
    if (!isPaused)
        return;
    isPaused = false;
    // A tween with a delay waits again and is then started anew by TweenDelay. Without a delay,
    // clearing isPaused is all that is done and the tween goes on from where it stood.
    if (delay > 0.0F)
    {
        // Must be set before the coroutine starts, as TweenDelay starts the tween only when it
        // finds this flag.
        wasPaused = true;
        StartCoroutine("TweenDelay"_s);
    }
}

void daRuzuv::OnDestroy()
{
    // Whatever destroyed the tween, its table leaves the registry with it.
    RemoveOwnTable();
}

// Coroutine started by OnEnable under its name. Everything after the yield runs when the wait is
// over, so the flag is tested with the state of that later moment.
Ref<System::Collections::IEnumerator> daRuzuv::TweenDelay()
{
    delayStarted = QuarnEngine::Time::get_time();
    // The delay is read here, once; a change to the field during the wait does not alter this
    // wait.
    co_yield New<QuarnEngine::WaitForSeconds>(delay);
    if (wasPaused)
    {
        // Cleared before the start, so that one resume leads to one start even if another wait is
        // still pending.
        wasPaused = false;
        TweenStart();
    }
}

// --- Records ------------------------------------------------------------------------------------

OXBIND_DEFINE_ENUM(vx::daRuzuv, EaseType)
{
    // A name's position is its numeric value: "easeInQuad" is 0, "linear" is 21 and "punch" is 32.
    // The list must keep the order of the EaseType declaration, since a name inserted in the
    // middle shifts all that follow.
    const char* const names[] = {"easeInQuad", "easeOutQuad", "easeInOutQuad", "easeInCubic", "easeOutCubic", "easeInOutCubic",
                                 "easeInQuart", "easeOutQuart", "easeInOutQuart", "easeInQuint", "easeOutQuint", "easeInOutQuint",
                                 "easeInSine", "easeOutSine", "easeInOutSine", "easeInExpo", "easeOutExpo", "easeInOutExpo",
                                 "easeInCirc", "easeOutCirc", "easeInOutCirc", "linear", "spring", "easeInBounce", "easeOutBounce",
                                 "easeInOutBounce", "easeInBack", "easeOutBack", "easeInOutBack", "easeInElastic", "easeOutElastic",
                                 "easeInOutElastic", "punch"};
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(names)); ++i)
        c.Value(names[i], static_cast<daRuzuv::EaseType>(i));
}

// These spellings are what ReadEnum matches text against. It ignores case, so "pingpong" finds
// pingPong.
OXBIND_DEFINE_ENUM(vx::daRuzuv, LoopType)
{
    c.Value("none", daRuzuv::LoopType::none);
    c.Value("loop", daRuzuv::LoopType::loop);
    c.Value("pingPong", daRuzuv::LoopType::pingPong);
}

// The leading underscore belongs to the name. ReadEnum takes "_color" as _Color, but "Color"
// matches nothing and leads to the warning and the fallback.
OXBIND_DEFINE_ENUM(vx::daRuzuv, NamedValueColor)
{
    c.Value("_Color", daRuzuv::NamedValueColor::_Color);
    c.Value("_SpecColor", daRuzuv::NamedValueColor::_SpecColor);
    c.Value("_Emission", daRuzuv::NamedValueColor::_Emission);
    c.Value("_ReflectColor", daRuzuv::NamedValueColor::_ReflectColor);
}

OXBIND_DEFINE_CLASS(vx::daRuzuv, EasingFunction)
void daRuzuv::EasingFunction::Bind(ClassBuilder<EasingFunction>& c)
{
    c.Sealed();
    // The first type is the result; the other three are start, end and progress, in the order in
    // which the Ease helpers pass them.
    c.DelegateInvoke<float, float, float, float>();
}

OXBIND_DEFINE_CLASS(vx::daRuzuv, ApplyTween)
void daRuzuv::ApplyTween::Bind(ClassBuilder<ApplyTween>& c)
{
    c.Sealed();
    // No result and no arguments, matching the apply steps listed in GenerateTargets.
    c.DelegateInvoke<void>();
}

OXBIND_DEFINE_CLASS(vx::daRuzuv, Defaults)
void daRuzuv::Defaults::Bind(ClassBuilder<Defaults>& c)
{
    // Bound by address, so a script that assigns a default writes the same variable that
    // RetrieveArgs, ReadIsLocal and UpdateTime read.
    c.StaticField("time", &Defaults::time);
    c.StaticField("delay", &Defaults::delay);
    c.StaticField("namedColorValue", &Defaults::namedColorValue);
    c.StaticField("loopType", &Defaults::loopType);
    c.StaticField("easeType", &Defaults::easeType);
    c.StaticField("lookSpeed", &Defaults::lookSpeed);
    c.StaticField("isLocal", &Defaults::isLocal);
    c.StaticField("space", &Defaults::space);
    c.StaticField("orientToPath", &Defaults::orientToPath);
    c.StaticField("color", &Defaults::color);
    c.StaticField("updateTimePercentage", &Defaults::updateTimePercentage);
    c.StaticField("updateTime", &Defaults::updateTime);
    c.StaticField("cameraFadeDepth", &Defaults::cameraFadeDepth);
    c.StaticField("lookAhead", &Defaults::lookAhead);
    c.StaticField("useRealTime", &Defaults::useRealTime);
    c.StaticField("up", &Defaults::up);
}

OXBIND_DEFINE_CLASS(vx::daRuzuv, CRSpline)
void daRuzuv::CRSpline::Bind(ClassBuilder<CRSpline>& c)
{
    c.Field("pts", &CRSpline::pts);
    c.Constructor<Ref<Array<Vector3>>>();
    c.Method("Interp", &CRSpline::Interp);
}

OXBIND_DEFINE_CLASS(vx, daRuzuv)
void daRuzuv::Bind(ClassBuilder<daRuzuv>& c)
{
    using G = Ref<GameObject>;
    using S = Ref<String>;
    c.Attribute<QuarnEngine::AddComponentMenu>("DARuzuv/Tween/daRuzuv"_s);
    // The field is bound, not Registry, so script code that reads it before the first launch finds
    // null.
    c.StaticField("tweens", &daRuzuv::tweens);
    c.StaticField("cameraFade", &daRuzuv::cameraFade);
    c.Field("id", &daRuzuv::id);
    c.Field("type", &daRuzuv::type);
    c.Field("method", &daRuzuv::method);
    c.Field("easeType", &daRuzuv::easeType);
    c.Field("time", &daRuzuv::time);
    c.Field("delay", &daRuzuv::delay);
    c.Field("loopType", &daRuzuv::loopType);
    c.Field("isRunning", &daRuzuv::isRunning);
    c.Field("isPaused", &daRuzuv::isPaused);
    c.Field("_name", &daRuzuv::_name);
    // From here on the fields are working state of a running tween and are registered as private,
    // unlike those above.
    c.Field("percentage", &daRuzuv::percentage, Access::Private);
    c.Field("delayStarted", &daRuzuv::delayStarted, Access::Private);
    c.Field("isLocal", &daRuzuv::isLocal, Access::Private);
    c.Field("wasPaused", &daRuzuv::wasPaused, Access::Private);
    c.Field("physics", &daRuzuv::physics, Access::Private);
    c.Field("tweenArguments", &daRuzuv::tweenArguments, Access::Private);
    c.Field("space", &daRuzuv::space, Access::Private);
    c.Field("ease", &daRuzuv::ease, Access::Private);
    c.Field("apply", &daRuzuv::apply, Access::Private);
    c.Field("audioSource", &daRuzuv::audioSource, Access::Private);
    c.Field("vector3s", &daRuzuv::vector3s, Access::Private);
    c.Field("vector2s", &daRuzuv::vector2s, Access::Private);
    c.Field("colors", &daRuzuv::colors, Access::Private);
    c.Field("floats", &daRuzuv::floats, Access::Private);
    c.Field("rects", &daRuzuv::rects, Access::Private);
    c.Field("path", &daRuzuv::path, Access::Private);
    c.Field("preUpdate", &daRuzuv::preUpdate, Access::Private);
    c.Field("postUpdate", &daRuzuv::postUpdate, Access::Private);
    c.Field("namedcolorvalue", &daRuzuv::namedcolorvalue, Access::Private);
    c.Field("useRealTime", &daRuzuv::useRealTime, Access::Private);
    c.Field("thisTransform", &daRuzuv::thisTransform, Access::Private);

    // The cast picks the one signature that is registered; the name alone would not do if Hash has
    // overloads.
    c.Method("Hash", static_cast<Ref<Hashtable> (*)(Ref<Array<System::Object>>)>(&daRuzuv::Hash));
    c.Method("CleanArgs", &daRuzuv::CleanArgs, Access::Internal);
    c.Method("Launch", &daRuzuv::Launch, Access::Internal);
    c.Method("GenerateID", &daRuzuv::GenerateID, Access::Internal);
    c.Method("Initialize", &daRuzuv::Initialize);
    c.Method("SetTweenPercent", &daRuzuv::SetTweenPercent);
    c.Method("RetrieveArgs", &daRuzuv::RetrieveArgs, Access::Internal);
    c.Method("GenerateTargets", &daRuzuv::GenerateTargets, Access::Internal);
    c.Method("ConflictCheck", &daRuzuv::ConflictCheck, Access::Internal);
    c.Method("Dispose", &daRuzuv::Dispose, Access::Internal);
    c.Method("GetEasingFunction", &daRuzuv::GetEasingFunction, Access::Internal);
    c.Method("TweenStart", &daRuzuv::TweenStart, Access::Private);
    c.Method("CallBack", &daRuzuv::CallBack, Access::Private);
    // This and OnDestroy are messages the engine sends by name, so the registered names must stay
    // exactly as they are.
    c.Method("OnEnable", &daRuzuv::OnEnable, Access::Private);
    c.Method("OnDestroy", &daRuzuv::OnDestroy, Access::Private);
    // OnEnable starts this coroutine with the string "TweenDelay". Renaming the method means
    // changing the name here and there together.
    c.Method("TweenDelay", &daRuzuv::TweenDelay, Access::Private);

    // Overloads share one script name and are told apart by their parameters. Each cast selects
    // the C++ overload, since the address of an overloaded function is ambiguous without it.
    c.Method("Pause", static_cast<void (*)(G)>(&daRuzuv::Pause));
    c.Method("Pause", static_cast<void (*)(G, bool)>(&daRuzuv::Pause));
    c.Method("Pause", static_cast<void (*)(G, S)>(&daRuzuv::Pause));
    c.Method("Pause", static_cast<void (*)(G, S, bool)>(&daRuzuv::Pause));
    c.Method("Pause", static_cast<void (*)()>(&daRuzuv::Pause));
    c.Method("Pause", static_cast<void (*)(S)>(&daRuzuv::Pause));
    c.Method("Resume", static_cast<void (*)(G)>(&daRuzuv::Resume));
    c.Method("Resume", static_cast<void (*)(G, bool)>(&daRuzuv::Resume));
    c.Method("Resume", static_cast<void (*)(G, S)>(&daRuzuv::Resume));
    c.Method("Resume", static_cast<void (*)(G, S, bool)>(&daRuzuv::Resume));
    c.Method("Resume", static_cast<void (*)()>(&daRuzuv::Resume));
    c.Method("Resume", static_cast<void (*)(S)>(&daRuzuv::Resume));
    c.Method("Count", static_cast<int32_t (*)()>(&daRuzuv::Count));
    c.Method("Count", static_cast<int32_t (*)(S)>(&daRuzuv::Count));
    c.Method("Count", static_cast<int32_t (*)(G)>(&daRuzuv::Count));
    c.Method("Count", static_cast<int32_t (*)(G, S)>(&daRuzuv::Count));
    c.Method("Stop", static_cast<void (*)()>(&daRuzuv::Stop));
    c.Method("Stop", static_cast<void (*)(S)>(&daRuzuv::Stop));
    // Needs a name of its own: its parameter is a single string, just like that of the Stop
    // overload above, so the two could not be told apart under one name.
    c.Method("StopByName", static_cast<void (*)(S)>(&daRuzuv::StopByName));
    c.Method("Stop", static_cast<void (*)(G)>(&daRuzuv::Stop));
    c.Method("Stop", static_cast<void (*)(G, bool)>(&daRuzuv::Stop));
    c.Method("Stop", static_cast<void (*)(G, S)>(&daRuzuv::Stop));
    c.Method("Stop", static_cast<void (*)(G, S, bool)>(&daRuzuv::Stop));
    c.Method("StopByName", static_cast<void (*)(G, S)>(&daRuzuv::StopByName));
    c.Method("StopByName", static_cast<void (*)(G, S, bool)>(&daRuzuv::StopByName));

    c.Method("Init", &daRuzuv::Init);
    // The move family's records are added to the same builder by this helper, as the value,
    // colour, audio, camera fade and easing curve records are near the end.
    BindMoveFamily(c);
    // The table form returns the launched tween, while the short form with a vector and a time
    // returns nothing. The casts must spell out the result type as well.
    c.Method("MoveBy", static_cast<Ref<daRuzuv> (*)(G, Ref<Hashtable>)>(&daRuzuv::MoveBy));
    c.Method("MoveBy", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::MoveBy));
    c.Method("ScaleTo", static_cast<Ref<daRuzuv> (*)(G, Ref<Hashtable>)>(&daRuzuv::ScaleTo));
    c.Method("ScaleTo", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::ScaleTo));
    c.Method("ScaleFrom", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::ScaleFrom));
    c.Method("ScaleFrom", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::ScaleFrom));
    c.Method("ScaleAdd", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::ScaleAdd));
    c.Method("ScaleAdd", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::ScaleAdd));
    c.Method("ScaleBy", static_cast<Ref<daRuzuv> (*)(G, Ref<Hashtable>)>(&daRuzuv::ScaleBy));
    c.Method("ScaleBy", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::ScaleBy));
    c.Method("ScaleUpdate", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::ScaleUpdate));
    c.Method("ScaleUpdate", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::ScaleUpdate));
    // The scale family has three generate steps but one apply step, as in the rows of
    // GenerateTargets: to, by and add differ only in how the targets are worked out.
    c.Method("GenerateScaleToTargets", &daRuzuv::GenerateScaleToTargets, Access::Private);
    c.Method("GenerateScaleByTargets", &daRuzuv::GenerateScaleByTargets, Access::Private);
    c.Method("GenerateScaleAddTargets", &daRuzuv::GenerateScaleAddTargets, Access::Private);
    c.Method("ApplyScaleToTargets", &daRuzuv::ApplyScaleToTargets, Access::Private);
    c.Method("RotateTo", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::RotateTo));
    c.Method("RotateTo", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::RotateTo));
    c.Method("RotateFrom", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::RotateFrom));
    c.Method("RotateFrom", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::RotateFrom));
    c.Method("RotateAdd", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::RotateAdd));
    c.Method("RotateAdd", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::RotateAdd));
    c.Method("RotateBy", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::RotateBy));
    c.Method("RotateBy", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::RotateBy));
    c.Method("RotateUpdate", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::RotateUpdate));
    c.Method("RotateUpdate", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::RotateUpdate));
    c.Method("LookFrom", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::LookFrom));
    c.Method("LookFrom", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::LookFrom));
    c.Method("LookTo", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::LookTo));
    c.Method("LookTo", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::LookTo));
    c.Method("LookUpdate", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::LookUpdate));
    c.Method("LookUpdate", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::LookUpdate));
    c.Method("ShakePosition", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::ShakePosition));
    c.Method("ShakePosition", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::ShakePosition));
    c.Method("ShakeScale", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::ShakeScale));
    c.Method("ShakeScale", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::ShakeScale));
    c.Method("ShakeRotation", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::ShakeRotation));
    c.Method("ShakeRotation", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::ShakeRotation));
    c.Method("PunchPosition", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::PunchPosition));
    c.Method("PunchPosition", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::PunchPosition));
    c.Method("PunchRotation", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::PunchRotation));
    c.Method("PunchRotation", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::PunchRotation));
    c.Method("PunchScale", static_cast<void (*)(G, Ref<Hashtable>)>(&daRuzuv::PunchScale));
    c.Method("PunchScale", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::PunchScale));
    c.Method("GenerateRotateToTargets", &daRuzuv::GenerateRotateToTargets, Access::Private);
    // Rotate add and rotate by likewise share ApplyRotateAddTargets, while rotate to has an apply
    // step of its own.
    c.Method("GenerateRotateAddTargets", &daRuzuv::GenerateRotateAddTargets, Access::Private);
    c.Method("GenerateRotateByTargets", &daRuzuv::GenerateRotateByTargets, Access::Private);
    c.Method("ApplyRotateToTargets", &daRuzuv::ApplyRotateToTargets, Access::Private);
    c.Method("ApplyRotateAddTargets", &daRuzuv::ApplyRotateAddTargets, Access::Private);
    c.Method("GenerateLookToTargets", &daRuzuv::GenerateLookToTargets, Access::Private);
    c.Method("ApplyLookToTargets", &daRuzuv::ApplyLookToTargets, Access::Private);
    c.Method("GenerateShakePositionTargets", &daRuzuv::GenerateShakePositionTargets, Access::Private);
    c.Method("GenerateShakeScaleTargets", &daRuzuv::GenerateShakeScaleTargets, Access::Private);
    c.Method("GenerateShakeRotationTargets", &daRuzuv::GenerateShakeRotationTargets, Access::Private);
    c.Method("ApplyShakePositionTargets", &daRuzuv::ApplyShakePositionTargets, Access::Private);
    c.Method("ApplyShakeScaleTargets", &daRuzuv::ApplyShakeScaleTargets, Access::Private);
    c.Method("ApplyShakeRotationTargets", &daRuzuv::ApplyShakeRotationTargets, Access::Private);
    c.Method("GeneratePunchPositionTargets", &daRuzuv::GeneratePunchPositionTargets, Access::Private);
    c.Method("GeneratePunchRotationTargets", &daRuzuv::GeneratePunchRotationTargets, Access::Private);
    c.Method("GeneratePunchScaleTargets", &daRuzuv::GeneratePunchScaleTargets, Access::Private);
    c.Method("ApplyPunchPositionTargets", &daRuzuv::ApplyPunchPositionTargets, Access::Private);
    c.Method("ApplyPunchRotationTargets", &daRuzuv::ApplyPunchRotationTargets, Access::Private);
    c.Method("ApplyPunchScaleTargets", &daRuzuv::ApplyPunchScaleTargets, Access::Private);
    c.Method("punch", &daRuzuv::punch);
    BindValueFamily(c);
    BindColorFamily(c);
    BindAudioFamily(c);
    BindCameraFade(c);

    BindEasingCurves(c);
}
