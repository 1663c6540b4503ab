// The move family: launchers, the move-to and move-by generators and apply steps, and the immediate
// MoveUpdate. A "to" table with "path" is the path move's (daRuzuvPath.cpp). Move-by moves by the
// change of the eased offset since the last application, so percentages given out of order add up.
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mathf.h"

using namespace Oxbind;
using namespace Oxbind::Literals;
using namespace vx::daRuzuvArgs;
using QuarnEngine::Vector3;
using vx::daRuzuv;

namespace
{
// A transform stands for its world position, a vector for itself; anything else: false.
bool ReadPosition(const Ref<System::Object>& value, Vector3& position)
{
    // Position is written only for the two accepted kinds, so a value the caller put there
    // beforehand survives a false result. ReadGoal relies on this.
    if (IsExactTransform(value))
        position = Cast<QuarnEngine::Transform>(value)->get_position();
    else if (Is<Vector3>(value))
        position = Unbox<Vector3>(value);
    else
        return false;
    return true;
}

// "position" when given (other kinds change nothing), else the axes present.
void ReadGoal(const Ref<Hashtable>& args, Vector3& goal)
{
    // The goal must hold a sensible value on entry, since missing axes keep it: (1, 2, 3) with
    // only "x" = 5 becomes (5, 2, 3). A "position" key of any kind hides "x", "y" and "z".
    if (Has(args, "position"))
        ReadPosition(Get(args, "position"), goal);
    else
        ReadAxes(args, goal);
}

Vector3 PositionOf(const Ref<QuarnEngine::Transform>& transform, bool local)
{
    return local ? transform->get_localPosition() : transform->get_position();
}

void Place(const Ref<QuarnEngine::Transform>& transform, bool local, const Vector3& position)
{
    if (local)
        transform->set_localPosition(position);
    else
        transform->set_position(position);
}

bool OrientsToPath(const Ref<Hashtable>& args)
{
    // The key alone is not enough: a boxed false leaves the orientation off.
    return Has(args, "orienttopath") && Unbox<bool>(Get(args, "orienttopath"));
}
} // namespace

namespace vx::daRuzuvArgs
{
Ref<Array<Vector3>> PathPoints(const Ref<System::Object>& value)
{
    if (Ref<Array<Vector3>> points = As<Array<Vector3>>(value))
    {
        // A fresh array, so later edits of the caller's points do not reach the path in use.
        Ref<Array<Vector3>> copy = Array<Vector3>::New(points->get_Length());
        for (int32_t i = 0; i < points->get_Length(); ++i)
            (*copy)[i] = (*points)[i];
        return copy;
    }
    // Whatever is not a vector array is taken for an array of transforms here.
    return WorldPositions(Cast<Array<QuarnEngine::Transform>>(value));
}

Ref<Array<Vector3>> WorldPositions(const Ref<Array<QuarnEngine::Transform>>& transforms)
{
    // The positions are sampled once; transforms that move afterwards do not bend the path.
    Ref<Array<Vector3>> points = Array<Vector3>::New(transforms->get_Length());
    for (int32_t i = 0; i < transforms->get_Length(); ++i)
        (*points)[i] = (*transforms)[i]->get_position();
    return points;
}

bool RefuseShortPath(const Ref<Array<Vector3>>& points)
{
    // True means refused, so callers stop on true. Two is the least from which the spline can
    // extrapolate its end anchors: points 0 and 10 on an axis give anchors -10 and 20.
    if (points->get_Length() >= 2)
        return false;
    QuarnEngine::Debug::LogError("daRuzuv Error: A path needs at least two points!"_s);
    return true;
}
} // namespace vx::daRuzuvArgs

// --- Launchers ---

Ref<daRuzuv> daRuzuv::MoveTo(Ref<GameObject> target, Ref<Hashtable> args)
{
    args = CleanArgs(args);
    if (Has(args, "position") && IsExactTransform(Get(args, "position")))
    {
        // The transform is held in a local because the next line replaces the table entry it came
        // from. Storing plain values fixes the goal at launch: the move ends where the transform
        // was then, even if it moves on meanwhile.
        Ref<QuarnEngine::Transform> transform = Cast<QuarnEngine::Transform>(Get(args, "position"));
        args->set_Item("position"_s, Box(transform->get_position()));
        args->set_Item("rotation"_s, Box(transform->get_eulerAngles()));
        args->set_Item("scale"_s, Box(transform->get_localScale()));
    }
    return LaunchAs(target, args, "move", "to");
}

Ref<daRuzuv> daRuzuv::MoveTo(Ref<GameObject> target, Vector3 position, float time)
{
    return MoveTo(target, Hash("position", position, "time", time));
}

void daRuzuv::MoveFrom(Ref<GameObject> target, Ref<Hashtable> args)
{
    args = CleanArgs(args);
    const bool local = ReadIsLocal(args);
    Ref<QuarnEngine::Transform> transform = target->get_transform();
    if (Has(args, "path"))
    {
        Ref<Array<Vector3>> points = PathPoints(Get(args, "path"));
        // Leaves before the object is moved or a tween is launched.
        if (RefuseShortPath(points))
            return;
        const int32_t n = points->get_Length();
        if ((*points)[n - 1] != transform->get_position())
        {
            // The object's present place becomes an extra last point, so the move ends where the
            // object stood before the jump: A, B with the object at C becomes A, B, C.
            Ref<Array<Vector3>> longer = Array<Vector3>::New(n + 1);
            for (int32_t i = 0; i < n; ++i)
                (*longer)[i] = (*points)[i];
            (*longer)[n] = PositionOf(transform, local);
            points = longer;
        }
        // The jump to the first point has to come after the present place was read above, or that
        // place would be lost.
        Place(transform, local, (*points)[0]);
        args->set_Item("path"_s, points);
    }
    else
    {
        // Taken before the jump, as it becomes the end of the tween. An object at (1, 2, 3) with
        // "x" = 5 jumps to (5, 2, 3) and then travels back to (1, 2, 3).
        const Vector3 back = PositionOf(transform, local);
        Vector3 start = back;
        ReadGoal(args, start);
        Place(transform, local, start);
        // Replaces the caller's start value with the end. Axes still in the table no longer count,
        // because ReadGoal prefers "position".
        args->set_Item("position"_s, Box(back));
    }
    LaunchAs(target, args, "move", "to");
}

void daRuzuv::MoveFrom(Ref<GameObject> target, Vector3 position, float time)
{
    MoveFrom(target, Hash("position", position, "time", time));
}

void daRuzuv::MoveAdd(Ref<GameObject> target, Ref<Hashtable> args)
{
    LaunchAs(target, CleanArgs(args), "move", "add");
}

void daRuzuv::MoveAdd(Ref<GameObject> target, Vector3 amount, float time)
{
    MoveAdd(target, Hash("amount", amount, "time", time));
}

Ref<daRuzuv> daRuzuv::MoveBy(Ref<GameObject> target, Ref<Hashtable> args)
{
    return LaunchAs(target, CleanArgs(args), "move", "by");
}

void daRuzuv::MoveBy(Ref<GameObject> target, Vector3 amount, float time)
{
    MoveBy(target, Hash("amount", amount, "time", time));
}

void daRuzuv::Init(Ref<GameObject> target)
{
    // A zero offset over zero time passes through the ordinary launch without displacing the
    // target.
    MoveBy(target, Vector3(0, 0, 0), 0);
}

// --- Generators and apply ---

void daRuzuv::GenerateMoveToTargets()
{
    // Slot 0 is the start, 1 the end, 2 the eased position of the current step. The end begins as
    // a copy of the start, so axes not given stay where they are.
    vector3s = Array<Vector3>::New(3);
    (*vector3s)[0] = (*vector3s)[1] = PositionOf(thisTransform, isLocal);
    ReadGoal(tweenArguments, (*vector3s)[1]);
    // The object looks at the end of the move, which is known only after ReadGoal.
    if (OrientsToPath(tweenArguments))
        tweenArguments->set_Item("looktarget"_s, Box((*vector3s)[1]));
    // Runs last, when start and end are both final.
    ApplySpeed();
}

void daRuzuv::ApplyMoveToTargets()
{
    // Both readings around the placement are world positions, for a local tween too, and
    // MoveBodyPosition runs only once both are set.
    preUpdate = thisTransform->get_position();
    (*vector3s)[2] = Ease(*ease, (*vector3s)[0], (*vector3s)[1], percentage);
    Place(thisTransform, isLocal, (*vector3s)[2]);
    // The end exactly, whatever the curve gives at 1.
    if (percentage == 1.0F)
        Place(thisTransform, isLocal, (*vector3s)[1]);
    postUpdate = thisTransform->get_position();
    MoveBodyPosition();
}

void daRuzuv::GenerateMoveByTargets()
{
    // Slot 0 is the start, 1 the end, 2 the eased position, 3 the eased position last applied, 4
    // the starting angles. Slot 3 begins equal to the start, so the first step applies only its
    // own offset.
    vector3s = Array<Vector3>::New(5);
    (*vector3s)[4] = thisTransform->get_eulerAngles();
    (*vector3s)[0] = (*vector3s)[1] = (*vector3s)[3] = thisTransform->get_position();
    (*vector3s)[1] = (*vector3s)[0] + ReadAmount(tweenArguments);
    if (OrientsToPath(tweenArguments))
        tweenArguments->set_Item("looktarget"_s, Box((*vector3s)[1]));
    ApplySpeed();
}

void daRuzuv::ApplyMoveByTargets()
{
    preUpdate = thisTransform->get_position();
    Vector3 currentRotation(0.0F, 0.0F, 0.0F);
    // Read for every tween every frame: one string for all of them.
    static const Ref<System::String> lookTarget = "looktarget"_s;
    // True for a "looktarget" of the caller's and for the one the generator stores under
    // "orienttopath".
    const bool looks = tweenArguments->Contains(lookTarget);
    // The offset goes in the orientation the object had at the start.
    if (looks)
    {
        currentRotation = thisTransform->get_eulerAngles();
        thisTransform->set_eulerAngles((*vector3s)[4]);
    }
    (*vector3s)[2] = Ease(*ease, (*vector3s)[0], (*vector3s)[1], percentage);
    // With start 10, amount 4 and a linear curve, 25% gives 11 and moves by 1, then 50% gives 12
    // and moves by 1 again; a return to 25% moves by -1. The object's real position is not
    // consulted, so motion from elsewhere is kept.
    thisTransform->Translate((*vector3s)[2] - (*vector3s)[3], space);
    (*vector3s)[3] = (*vector3s)[2];
    // The borrowed starting angles last only for the Translate; the turn the object had reached is
    // put back.
    if (looks)
        thisTransform->set_eulerAngles(currentRotation);
    postUpdate = thisTransform->get_position();
    MoveBodyPosition();
}

// --- Immediate step ---

void daRuzuv::MoveUpdate(Ref<GameObject> target, Ref<Hashtable> args)
{
    // Converts the caller's numbers in place; the keys are read from the caller's table.
    CleanArgs(args);
    Ref<QuarnEngine::Transform> transform = target->get_transform();
    // Slot 0 is the current position, 1 the goal, 2 the velocity SmoothDamp works with, 3 the
    // result. All are local, so a call is one step and no velocity carries over to the next;
    // callers repeat it to approach the goal.
    Vector3 vector3s[4];
    const Vector3 preUpdate = transform->get_position();
    const float updateTime = UpdateTime(args);
    const bool local = ReadIsLocal(args);
    vector3s[0] = vector3s[1] = PositionOf(transform, local);
    ReadGoal(args, vector3s[1]);
    vector3s[3].x = QuarnEngine::Mathf::SmoothDamp(vector3s[0].x, vector3s[1].x, vector3s[2].x, updateTime);
    vector3s[3].y = QuarnEngine::Mathf::SmoothDamp(vector3s[0].y, vector3s[1].y, vector3s[2].y, updateTime);
    vector3s[3].z = QuarnEngine::Mathf::SmoothDamp(vector3s[0].z, vector3s[1].z, vector3s[2].z, updateTime);
    // Faces the point reached by this step, not the final goal.
    if (OrientsToPath(args))
        args->set_Item("looktarget"_s, Box(vector3s[3]));
    // Has to come before Place: under "orienttopath" the look target is the very point the object
    // is about to occupy, and from there it would give no direction.
    if (Has(args, "looktarget"))
        LookUpdate(target, args);
    Place(transform, local, vector3s[3]);
    // The transform was placed first so that a local result could be read back as a world
    // position. It then returns to its old place and the body makes the move through physics.
    if (Ref<QuarnEngine::Rigidbody> body = target->get_rigidbody())
    {
        const Vector3 postUpdate = transform->get_position();
        transform->set_position(preUpdate);
        body->MovePosition(postUpdate);
    }
}

void daRuzuv::MoveUpdate(Ref<GameObject> target, Vector3 position, float time)
{
    MoveUpdate(target, Hash("position", position, "time", time));
}
