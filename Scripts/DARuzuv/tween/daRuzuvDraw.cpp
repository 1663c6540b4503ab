// Debug drawing of lines and paths with gizmo lines (nothing in the player); the "handles" forms
// only log, once per segment. Also the records of the move, path and drawing operations.
#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/Gizmos.h"

using namespace Oxbind;
using namespace Oxbind::Literals;
using namespace vx::daRuzuvArgs;
using QuarnEngine::Color;
using QuarnEngine::Gizmos;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;
using System::String;
using vx::daRuzuv;

namespace
{
using Points = Ref<Array<Vector3>>;
using Transforms = Ref<Array<Transform>>;
using Helper = void (*)(Points, Color, Ref<String>);

void Draw(Helper helper, const Points& points, const Color& color, const char* method)
{
    // An empty array returns before the helper runs, so the current gizmo color is left unchanged
    // as well.
    if (points->get_Length() > 0)
        helper(points, color, String::New(method));
}

void Draw(Helper helper, const Transforms& transforms, const Color& color, const char* method)
{
    // The positions are read from the transforms at the moment of the call, so a moved transform
    // shows up in the next drawing. From there on both array kinds share one helper.
    if (transforms->get_Length() > 0)
        helper(WorldPositions(transforms), color, String::New(method));
}
} // namespace

void daRuzuv::DrawLineHelper(Ref<Array<Vector3>> line, Color color, Ref<String> method)
{
    // The gizmo color is shared state and is not put back afterwards, so later gizmo drawing keeps
    // it until another color is set.
    Gizmos::set_color(color);
    // Segments join neighbours, so four points give three lines and a single point gives none. The
    // bound also keeps i + 1 inside the array.
    for (int32_t i = 0; i < line->get_Length() - 1; ++i)
    {
        // The method name is compared exactly; any other word draws nothing and logs nothing.
        if (String::Equals(method, "gizmos"_s))
            Gizmos::DrawLine((*line)[i], (*line)[i + 1]);
        else if (String::Equals(method, "handles"_s))
            QuarnEngine::Debug::LogError(
                "daRuzuv Error: Drawing a line with Handles is temporarily disabled because of compatability issues with Quarn 2.6!"_s);
    }
}

void daRuzuv::DrawPathHelper(Ref<Array<Vector3>> path, Color color, Ref<String> method)
{
    // A refused path ends here, before control points are built or the color is changed.
    if (RefuseShortPath(path))
        return;
    // The control points are built once and reused for each sample in the loop below.
    const Points vector3s = PathControlPointGenerator(path);
    Vector3 prevPt = Interp(vector3s, 0.0F);
    Gizmos::set_color(color);
    // The sample count grows with the path: 3 points give 60 short segments, whatever the distance
    // between the points.
    const int32_t smoothAmount = path->get_Length() * 20;
    // Counting starts at 1 because the point at fraction 0 is already in prevPt. The last pass has
    // i equal to smoothAmount, which gives exactly 1, so the curve is drawn to its end.
    for (int32_t i = 1; i <= smoothAmount; ++i)
    {
        // Both operands are cast because integer division would give 0 for each sample but the
        // last.
        const Vector3 currPt = Interp(vector3s, static_cast<float>(i) / static_cast<float>(smoothAmount));
        if (String::Equals(method, "gizmos"_s))
            Gizmos::DrawLine(currPt, prevPt);
        else if (String::Equals(method, "handles"_s))
            QuarnEngine::Debug::LogError(
                "daRuzuv Error: Drawing a path with Handles is temporarily disabled because of compatability issues with Quarn 2.6!"_s);
        // Each sample becomes the start of the next segment, which keeps the drawn curve free of
        // gaps.
        prevPt = currPt;
    }
}

// One use defines four overloads: vectors or transforms, each with the default or a given color.
// Inside the body, Helper is the macro's parameter, not the function pointer alias above, so it
// expands to the helper named in the use. Defaults::color is read at each call, so a changed
// default takes effect at once.
#define DARUZUV_DRAW_FORMS(Name, Helper, method)                                                          \
    void daRuzuv::Name(Ref<Array<Vector3>> points) { Draw(&daRuzuv::Helper, points, Defaults::color, method); } \
    void daRuzuv::Name(Ref<Array<Vector3>> points, Color color) { Draw(&daRuzuv::Helper, points, color, method); } \
    void daRuzuv::Name(Ref<Array<Transform>> points) { Draw(&daRuzuv::Helper, points, Defaults::color, method); } \
    void daRuzuv::Name(Ref<Array<Transform>> points, Color color) { Draw(&daRuzuv::Helper, points, color, method); }

// The plain names expand to the same bodies as the Gizmos names. A name added here also needs a
// row in the table in BindMoveFamily to be registered.
DARUZUV_DRAW_FORMS(DrawLine, DrawLineHelper, "gizmos")
DARUZUV_DRAW_FORMS(DrawLineGizmos, DrawLineHelper, "gizmos")
DARUZUV_DRAW_FORMS(DrawLineHandles, DrawLineHelper, "handles")
DARUZUV_DRAW_FORMS(DrawPath, DrawPathHelper, "gizmos")
DARUZUV_DRAW_FORMS(DrawPathGizmos, DrawPathHelper, "gizmos")
DARUZUV_DRAW_FORMS(DrawPathHandles, DrawPathHelper, "handles")
#undef DARUZUV_DRAW_FORMS

void vx::BindMoveFamily(ClassBuilder<daRuzuv>& c)
{
    using G = Ref<QuarnEngine::GameObject>;
    using H = Ref<Hashtable>;
    using P = Ref<Array<Vector3>>;
    using T = Ref<Array<Transform>>;
    using X = Ref<Transform>;
    // The name is overloaded, so its address alone is ambiguous and the cast picks one overload.
    // The cast must state the exact signature: MoveTo returns the tween, while the other move
    // launchers return void.
    c.Method("MoveTo", static_cast<Ref<daRuzuv> (*)(G, H)>(&daRuzuv::MoveTo));
    c.Method("MoveTo", static_cast<Ref<daRuzuv> (*)(G, Vector3, float)>(&daRuzuv::MoveTo));
    c.Method("MoveFrom", static_cast<void (*)(G, H)>(&daRuzuv::MoveFrom));
    c.Method("MoveFrom", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::MoveFrom));
    c.Method("MoveAdd", static_cast<void (*)(G, H)>(&daRuzuv::MoveAdd));
    c.Method("MoveAdd", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::MoveAdd));
    c.Method("MoveUpdate", static_cast<void (*)(G, H)>(&daRuzuv::MoveUpdate));
    c.Method("MoveUpdate", static_cast<void (*)(G, Vector3, float)>(&daRuzuv::MoveUpdate));
    // These names are passed without a cast, which compiles only as long as each has a single
    // overload.
    c.Method("GenerateMoveToTargets", &daRuzuv::GenerateMoveToTargets, Access::Private);
    c.Method("ApplyMoveToTargets", &daRuzuv::ApplyMoveToTargets, Access::Private);
    c.Method("GenerateMoveByTargets", &daRuzuv::GenerateMoveByTargets, Access::Private);
    c.Method("ApplyMoveByTargets", &daRuzuv::ApplyMoveByTargets, Access::Private);
    c.Method("GenerateMoveToPathTargets", &daRuzuv::GenerateMoveToPathTargets, Access::Private);
    c.Method("ApplyMoveToPathTargets", &daRuzuv::ApplyMoveToPathTargets, Access::Private);

    c.Method("PathControlPointGenerator", &daRuzuv::PathControlPointGenerator);
    c.Method("Interp", &daRuzuv::Interp);
    c.Method("PathLength", static_cast<float (*)(P)>(&daRuzuv::PathLength));
    c.Method("PathLength", static_cast<float (*)(T)>(&daRuzuv::PathLength));
    // Four overloads cover a game object or a transform as the thing placed, and points or
    // transforms as the path.
    c.Method("PutOnPath", static_cast<void (*)(G, P, float)>(&daRuzuv::PutOnPath));
    c.Method("PutOnPath", static_cast<void (*)(X, P, float)>(&daRuzuv::PutOnPath));
    c.Method("PutOnPath", static_cast<void (*)(G, T, float)>(&daRuzuv::PutOnPath));
    c.Method("PutOnPath", static_cast<void (*)(X, T, float)>(&daRuzuv::PutOnPath));
    c.Method("PointOnPath", static_cast<Vector3 (*)(P, float)>(&daRuzuv::PointOnPath));
    c.Method("PointOnPath", static_cast<Vector3 (*)(T, float)>(&daRuzuv::PointOnPath));

    c.Method("DrawLineHelper", &daRuzuv::DrawLineHelper, Access::Private);
    c.Method("DrawPathHelper", &daRuzuv::DrawPathHelper, Access::Private);
    // The four entries in a row look identical, but each field's pointer type selects a different
    // overload, which takes the place of the casts used above.
    const struct
    {
        const char* name;
        void (*vectors)(P);
        void (*vectorsColored)(P, Color);
        void (*transforms)(T);
        void (*transformsColored)(T, Color);
    } draws[] = {
        {"DrawLine", &daRuzuv::DrawLine, &daRuzuv::DrawLine, &daRuzuv::DrawLine, &daRuzuv::DrawLine},
        {"DrawLineGizmos", &daRuzuv::DrawLineGizmos, &daRuzuv::DrawLineGizmos, &daRuzuv::DrawLineGizmos, &daRuzuv::DrawLineGizmos},
        {"DrawLineHandles", &daRuzuv::DrawLineHandles, &daRuzuv::DrawLineHandles, &daRuzuv::DrawLineHandles, &daRuzuv::DrawLineHandles},
        {"DrawPath", &daRuzuv::DrawPath, &daRuzuv::DrawPath, &daRuzuv::DrawPath, &daRuzuv::DrawPath},
        {"DrawPathGizmos", &daRuzuv::DrawPathGizmos, &daRuzuv::DrawPathGizmos, &daRuzuv::DrawPathGizmos, &daRuzuv::DrawPathGizmos},
        {"DrawPathHandles", &daRuzuv::DrawPathHandles, &daRuzuv::DrawPathHandles, &daRuzuv::DrawPathHandles, &daRuzuv::DrawPathHandles},
    };
    // Six rows with four overloads each make 24 registrations, the same number that the macro
    // defines.
    for (const auto& d : draws)
    {
        c.Method(d.name, d.vectors);
        c.Method(d.name, d.vectorsColored);
        c.Method(d.name, d.transforms);
        c.Method(d.name, d.transformsColored);
    }
}
