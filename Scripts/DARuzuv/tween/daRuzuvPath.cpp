// Paths: the Catmull-Rom spline through a list of points with an extrapolated anchor at each end (a
// closed path takes its neighbours as anchors instead), the path move, and the path utilities scripts
// call. Transforms in a path stand for their world positions when they are read.
#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mathf.h"

using namespace Oxbind;
using namespace Oxbind::Literals;
using namespace vx::daRuzuvArgs;
using QuarnEngine::Mathf;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;
using vx::daRuzuv;

namespace
{
using Points = Ref<Array<Vector3>>;

// The anchors of points in slots 1 .. length - 2 of `slots`.
void SetAnchors(const Points& slots)
{
    const int32_t last = slots->get_Length() - 1;
    (*slots)[0] = (*slots)[1] + ((*slots)[1] - (*slots)[2]);
    (*slots)[last] = (*slots)[last - 1] + ((*slots)[last - 1] - (*slots)[last - 2]);
    // Closed: through the closing point smoothly.
    if ((*slots)[1] == (*slots)[last - 1])
    {
        (*slots)[0] = (*slots)[last - 2];
        (*slots)[last] = (*slots)[2];
    }
}

// The same sampling as the drawing: 20 steps per path point.
float MeasuredLength(const Points& path)
{
    const Points controls = daRuzuv::PathControlPointGenerator(path);
    Vector3 previous = daRuzuv::Interp(controls, 0.0F);
    const int32_t samples = path->get_Length() * 20;
    float length = 0.0F;
    for (int32_t i = 1; i <= samples; ++i)
    {
        const Vector3 point = daRuzuv::Interp(controls, static_cast<float>(i) / static_cast<float>(samples));
        length += Vector3::Distance(previous, point);
        previous = point;
    }
    return length;
}
} // namespace

// --- The spline ---

daRuzuv::CRSpline::CRSpline(Ref<Array<Vector3>> pts)
{
    this->pts = Array<Vector3>::New(pts->get_Length());
    for (int32_t i = 0; i < pts->get_Length(); ++i)
        (*this->pts)[i] = (*pts)[i];
}

Vector3 daRuzuv::CRSpline::Interp(float t)
{
    return daRuzuv::Interp(pts, t);
}

Ref<Array<Vector3>> daRuzuv::PathControlPointGenerator(Ref<Array<Vector3>> path)
{
    Points vector3s = Array<Vector3>::New(path->get_Length() + 2);
    for (int32_t i = 0; i < path->get_Length(); ++i)
        (*vector3s)[i + 1] = (*path)[i];
    SetAnchors(vector3s);
    return vector3s;
}

Vector3 daRuzuv::Interp(Ref<Array<Vector3>> pts, float t)
{
    const int32_t numSections = pts->get_Length() - 3;
    // Below 0 the first section extrapolates, rather than reading before the array.
    const int32_t currPt = Mathf::Max(0, Mathf::Min(Mathf::FloorToInt(t * static_cast<float>(numSections)), numSections - 1));
    const float u = t * static_cast<float>(numSections) - static_cast<float>(currPt);
    const Vector3 a = (*pts)[currPt];
    const Vector3 b = (*pts)[currPt + 1];
    const Vector3 c = (*pts)[currPt + 2];
    const Vector3 d = (*pts)[currPt + 3];
    return 0.5F * ((-a + 3.0F * b - 3.0F * c + d) * (u * u * u) + (2.0F * a - 5.0F * b + 4.0F * c - d) * (u * u) + (-a + c) * u + 2.0F * b);
}

// --- Utilities ---

float daRuzuv::PathLength(Ref<Array<Vector3>> path)
{
    return RefuseShortPath(path) ? 0.0F : MeasuredLength(path);
}

float daRuzuv::PathLength(Ref<Array<Transform>> path)
{
    return PathLength(WorldPositions(path));
}

Vector3 daRuzuv::PointOnPath(Ref<Array<Vector3>> path, float percent)
{
    if (RefuseShortPath(path))
        return Vector3(0.0F, 0.0F, 0.0F);
    return Interp(PathControlPointGenerator(path), percent);
}

Vector3 daRuzuv::PointOnPath(Ref<Array<Transform>> path, float percent)
{
    return PointOnPath(WorldPositions(path), percent);
}

void daRuzuv::PutOnPath(Ref<Transform> target, Ref<Array<Vector3>> path, float percent)
{
    if (!RefuseShortPath(path))
        target->set_position(Interp(PathControlPointGenerator(path), percent));
}

void daRuzuv::PutOnPath(Ref<Transform> target, Ref<Array<Transform>> path, float percent)
{
    PutOnPath(target, WorldPositions(path), percent);
}

void daRuzuv::PutOnPath(Ref<GameObject> target, Ref<Array<Vector3>> path, float percent)
{
    PutOnPath(target->get_transform(), path, percent);
}

void daRuzuv::PutOnPath(Ref<GameObject> target, Ref<Array<Transform>> path, float percent)
{
    PutOnPath(target->get_transform(), WorldPositions(path), percent);
}

// --- The path move ---

void daRuzuv::GenerateMoveToPathTargets()
{
    Points suppliedPath = PathPoints(Get(tweenArguments, "path"));
    if (suppliedPath->get_Length() < 2)
    {
        // Nothing to move along: the tween goes and nothing further is made.
        QuarnEngine::Debug::LogError("daRuzuv Error: Attempting a path movement with MoveTo requires an array of more than 1 entry!"_s);
        Dispose();
        return;
    }
    const int32_t n = suppliedPath->get_Length();
    bool plotStart = false;
    if (thisTransform->get_position() != (*suppliedPath)[0])
        plotStart = !Has(tweenArguments, "movetopath") || Unbox<bool>(Get(tweenArguments, "movetopath"));
    const int32_t offset = plotStart ? 1 : 0;
    vector3s = Array<Vector3>::New(n + 2 + offset);
    if (plotStart)
        (*vector3s)[1] = thisTransform->get_position();
    for (int32_t i = 0; i < n; ++i)
        (*vector3s)[i + 1 + offset] = (*suppliedPath)[i];
    SetAnchors(vector3s);
    path = New<CRSpline>(vector3s);
    // The control points themselves are measured, anchors and all, as the scripts did.
    if (Has(tweenArguments, "speed"))
        time = PathLength(vector3s) / GetFloat(tweenArguments, "speed");
}

void daRuzuv::ApplyMoveToPathTargets()
{
    preUpdate = thisTransform->get_position();
    const float t = Mathf::Clamp(ease->Invoke(0.0F, 1.0F, percentage), 0.0F, 1.0F);
    const Vector3 point = path->Interp(t);
    if (isLocal)
        thisTransform->set_localPosition(point);
    else
        thisTransform->set_position(point);
    if (Has(tweenArguments, "orienttopath") && Unbox<bool>(Get(tweenArguments, "orienttopath")))
    {
        const float lookAhead = Has(tweenArguments, "lookahead") ? GetFloat(tweenArguments, "lookahead") : Defaults::lookAhead;
        const float ahead = Mathf::Clamp(ease->Invoke(0.0F, 1.0F, Mathf::Min(1.0F, percentage + lookAhead)), 0.0F, 1.0F);
        tweenArguments->set_Item("looktarget"_s, Box(path->Interp(ahead)));
    }
    postUpdate = thisTransform->get_position();
    MoveBodyPosition();
}
