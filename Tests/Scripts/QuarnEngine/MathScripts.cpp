/*
 * Calls the script-side math types, Mathf, layer masks, gradients and Random from the Start
 * methods of four behaviours. Three of them write their results as text notes, whose order and
 * wording the tests compare. EngineGrid instead takes its inputs from the grid that TheMathGrid
 * returns and appends plain floats to that grid's results, so the inputs must be filled in before
 * it starts. RandomTable draws from a generator with running state, which makes the number and
 * order of its calls part of the result. The Bind functions at the end register the Start methods
 * by name.
 */
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Bounds.h"
#include "Scripts/QuarnEngine/Color32.h"
#include "Scripts/QuarnEngine/Gradient.h"
#include "Scripts/QuarnEngine/LayerMask.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Matrix4x4.h"
#include "Scripts/QuarnEngine/Plane.h"
#include "Scripts/QuarnEngine/Random.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Tests/Scripts/QuarnEngine/MathGrid.h"
#include "Tests/Scripts/QuarnEngine/TestScripts.h"

using Oxbind::Box;
using System::String;

// Created on the first call and shared from then on: the test fills the inputs and reads the
// results of the same object that EngineGrid works on.
MathGrid& TheMathGrid()
{
    static MathGrid grid;
    return grid;
}

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Nine significant digits are enough to tell any two different floats apart, and whole numbers
// still print short: 359, not 359.000000.
std::string F(float f)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", f);
    return text;
}
// Four decimals, for results where the last bits are not to be pinned down.
std::string F4(float f)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.4f", f);
    return text;
}
// The bit pattern, where sign, NaN or -0 matter.
std::string B(float f)
{
    // Copies the bytes, since a conversion would change the value: 1.0f gives 3f800000, and -0.0f
    // gives 80000000.
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    char text[16];
    std::snprintf(text, sizeof(text), "%08" PRIx32, bits);
    return text;
}
// Components are joined by one space, in the order x, y, z, w.
std::string B(QuarnEngine::Vector2 v) { return B(v.x) + " " + B(v.y); }
std::string B(QuarnEngine::Vector3 v) { return B(v.x) + " " + B(v.y) + " " + B(v.z); }
std::string B(QuarnEngine::Quaternion q) { return B(q.x) + " " + B(q.y) + " " + B(q.z) + " " + B(q.w); }
std::string V(QuarnEngine::Vector3 v) { return "(" + F(v.x) + ", " + F(v.y) + ", " + F(v.z) + ")"; }
std::string Yes(bool b) { return b ? "true" : "false"; }
} // namespace

namespace QuarnEngineTests
{
void MathTable::Start()
{
    // Mathf
    Note("Approximately(1, 1.0000009): " + Yes(Mathf::Approximately(1.0f, 1.0000009f)));
    Note("Approximately(1, 1.000002): " + Yes(Mathf::Approximately(1.0f, 1.000002f)));
    // Near 1 a gap of 9e-7 passes and one of 2e-6 does not. At 0 a purely relative tolerance would
    // shrink to nothing, yet 5e-38 is still accepted and 1e-37 is not.
    Note("Approximately(0, 5e-38): " + Yes(Mathf::Approximately(0.0f, 5e-38f)));
    Note("Approximately(0, 1e-37): " + Yes(Mathf::Approximately(0.0f, 1e-37f)));
    Note("RoundToInt(-1.5): " + std::to_string(Mathf::RoundToInt(-1.5f)));
    // Halves go away from zero, to 3 and -3; rounding to even would give 2 and -2.
    Note("Round(2.5), Round(-2.5): " + F(Mathf::Round(2.5f)) + " " + F(Mathf::Round(-2.5f)));
    // Truncation would give 0 here; the floor is -1.
    Note("FloorToInt(-0.5): " + std::to_string(Mathf::FloorToInt(-0.5f)));
    // 3e9 does not fit an int and is held at 2147483647, as -3e9 is at the lower end in the next
    // note, where NaN becomes 0. A bare C++ conversion of such values is undefined.
    Note("CeilToInt(3e9): " + std::to_string(Mathf::CeilToInt(3e9f)));
    Note("FloorToInt(-3e9), RoundToInt(NaN): " + std::to_string(Mathf::FloorToInt(-3e9f)) + " " + std::to_string(Mathf::RoundToInt(kNaN)));
    // NaN counts as the lower bound in both clamps, and as 0 for the blend factor, which leaves
    // Lerp at 2.
    Note("Clamp(NaN, 0, 1), Clamp01(NaN), Lerp(2, 4, NaN): " + F(Mathf::Clamp(kNaN, 0.0f, 1.0f)) + " " + F(Mathf::Clamp01(kNaN)) + " " +
         F(Mathf::Lerp(2, 4, kNaN)));
    // Comparisons with NaN are false, and the first argument is what remains: Min(NaN, 1) is NaN,
    // but Max(1, NaN) is 1.
    Note("Min(NaN, 1), Max(1, NaN), Min(1, 1): " + F(Mathf::Min(kNaN, 1.0f)) + " " + F(Mathf::Max(1.0f, kNaN)) + " " +
         F(Mathf::Min(1.0f, 1.0f)));
    // Zero of either sign counts as positive for Sign. Abs is shown as bits, because the point is
    // that the sign bit of -0 is cleared.
    Note("Sign(0), Sign(-0), Abs(-0): " + F(Mathf::Sign(0.0f)) + " " + F(Mathf::Sign(-0.0f)) + " " + B(Mathf::Abs(-0.0f)));
    // Wraps into the range from 0: -1 + 360 = 359. A C++ remainder would stay at -1.
    Note("Repeat(-1, 360): " + F(Mathf::Repeat(-1, 360)));
    // 350 - 10 = 340 is more than half a turn, so the short way round is 340 - 360 = -20.
    Note("DeltaAngle(10, 350): " + F(Mathf::DeltaAngle(10, 350)));
    // The short way from 350 to 10 is +20, and half of it gives 360; the result is not wrapped
    // back to 0.
    Note("LerpAngle(350, 10, 0.5): " + F(Mathf::LerpAngle(350, 10, 0.5f)));
    // A range of zero width gives 0 instead of dividing by zero. The second one runs downwards: (2
    // - 10) / (0 - 10) = 0.8.
    Note("InverseLerp(5, 5, 7), InverseLerp(10, 0, 2): " + F(Mathf::InverseLerp(5, 5, 7)) + " " + F(Mathf::InverseLerp(10, 0, 2)));
    {
        float velocity = 0;
        // The velocity is passed by reference and carried to the next step. Here omega is 2 / 0.3
        // and x is omega / 60 = 0.1111, so exp is 1 / 1.11736; the position is 10 - 11.1111 × exp
        // = 0.0559 and the velocity 7.4074 × exp = 6.6294.
        const float at = Mathf::SmoothDamp(0, 10, velocity, 0.3f, std::numeric_limits<float>::infinity(), 1.0f / 60.0f);
        Note("SmoothDamp 0 -> 10: " + F4(at) + " velocity " + F4(velocity));
        // Reset, or the velocity left by the call above would enter this one.
        velocity = 0;
        const float slow = Mathf::SmoothDamp(0, 10, velocity, 0.5f, 2.0f, 0.1f);
        Note("SmoothDamp 0 -> 10 at most 2 per second: " + F4(slow) + " velocity " + F4(velocity));
        velocity = 5;
        // At speed 5 this step would run past 10, so it ends on the target itself with the
        // velocity at 0. The bits show that it is exactly 10.
        const float past = Mathf::SmoothDamp(9.99f, 10, velocity, 0.3f, std::numeric_limits<float>::infinity(), 1.0f / 60.0f);
        Note("SmoothDamp 9.99 -> 10 at 5: " + B(past) + " velocity " + B(velocity));
        // Paused (a zero step), then retargeted.
        velocity = 3;
        const float paused = Mathf::SmoothDamp(5, 5, velocity, 0.3f, std::numeric_limits<float>::infinity(), 0.0f);
        // Kept aside, because the next call overwrites velocity. That call also starts from it, so
        // a NaN left by the zero step would spread into moved.
        const float pausedVelocity = velocity;
        const float moved = Mathf::SmoothDamp(paused, 10, velocity, 0.3f, std::numeric_limits<float>::infinity(), 1.0f / 60.0f);
        Note("SmoothDamp paused: " + F(paused) + " velocity then " + B(pausedVelocity) + ", next step finite " +
             Yes(std::isfinite(moved) && std::isfinite(velocity)));
        float angleVelocity = 0;
        // A result above 350 means that the angle climbs through 360 towards 10 instead of falling
        // back by 340 degrees.
        Note("SmoothDampAngle 350 -> 10 heads up: " +
             Yes(Mathf::SmoothDampAngle(350, 10, angleVelocity, 0.3f, std::numeric_limits<float>::infinity(), 1.0f / 60.0f) > 350));
    }

    // Vectors
    Note("Normalize (1e-5, 0, 0): " + B(Vector3::Normalize(Vector3(1e-5f, 0, 0))));
    // One length on each side of the cut-off: 1e-5 becomes the zero vector, while 2e-5 is scaled
    // to length 1.
    Note("Normalize (2e-5, 0, 0): " + B(Vector3::Normalize(Vector3(2e-5f, 0, 0))));
    {
        Vector2 v(0, 0);
        // Normalize changes the vector in place and get_normalized returns a new one. (3, 4) has
        // length 5 and becomes (0.6, 0.8), which is 3f19999a 3f4ccccd.
        v.Normalize();
        Note("Vector2 (0, 0) normalized: " + B(v) + ", (3, 4): " + B(Vector2(3, 4).get_normalized()));
    }
    const Vector3 nan(kNaN, 0, 0);
    // The operators and Equals part ways on NaN: == is false even for the same value, while Equals
    // accepts NaN against NaN. Box makes the object that Equals takes.
    Note("(NaN, 0, 0) == itself: " + Yes(nan == nan) + ", != " + Yes(nan != nan) + ", Equals: " + Yes(nan.Equals(Box(nan))));
    // Equals takes 0 and -0 as equal, but a boxed value of another type is unequal even when its
    // components are all zero.
    Note("(0, 0) Equals (-0, 0): " + Yes(Vector2(0, 0).Equals(Box(Vector2(-0.0f, 0)))) + ", Vector2 Equals a Vector3: " +
         Yes(Vector2(0, 0).Equals(Box(Vector3(0, 0, 0)))) + ", Equals null: " + Yes(Vector2(0, 0).Equals(nullptr)));
    // The == operator of the vectors has a tolerance: a gap of 5e-6 passes, one of 1e-5 does not.
    Note("(1, 2, 3) == (1, 2, 3.000005): " + Yes(Vector3(1, 2, 3) == Vector3(1, 2, 3.000005f)) +
         ", (0, 0) == (1e-5, 0): " + Yes(Vector2(0, 0) == Vector2(1e-5f, 0)));
    // Negation flips the sign bit, so the zero becomes -0 (80000000); subtracting from 0 would
    // give +0.
    Note("-(0, 1): " + B(-Vector2(0, 1)));
    // 1065353216 is 3f800000, the bit pattern of 1.0f, and a zero vector hashes to 0.
    Note("hash of (1, 0), (0, 0): " + std::to_string(Vector2(1, 0).GetHashCode()) + " " + std::to_string(Vector2(0, 0).GetHashCode()));
    Note("hash of boxed (1, 2, 3) is its own: " + Yes(Box(Vector3(1, 2, 3))->GetHashCode() == Vector3(1, 2, 3).GetHashCode()));
    Note("Min, Max of (NaN, 1, 1), (0, 0, 0): " + V(Vector3::Min(Vector3(kNaN, 1, 1), Vector3())) + " " +
         V(Vector3::Max(Vector3(kNaN, 1, 1), Vector3())));
    // The factor is clamped to 0 to 1, so -1 and NaN give the start and 2 gives the end.
    Note("Lerp (1, 2, 3) -> (5, 6, 7) at -1, NaN, 2: " + V(Vector3::Lerp(Vector3(1, 2, 3), Vector3(5, 6, 7), -1)) + " " +
         V(Vector3::Lerp(Vector3(1, 2, 3), Vector3(5, 6, 7), kNaN)) + " " + V(Vector3::Lerp(Vector3(1, 2, 3), Vector3(5, 6, 7), 2)));
    // The length is 5: a limit of 5 leaves the vector alone, and 2.5 halves it.
    Note("ClampMagnitude (3, 4, 0) to 5, 2.5: " + V(Vector3::ClampMagnitude(Vector3(3, 4, 0), 5)) + " " +
         V(Vector3::ClampMagnitude(Vector3(3, 4, 0), 2.5f)));
    {
        // With no time passed, position and velocity stay as they were, although the target is
        // elsewhere and the smoothing time is 0 as well.
        Vector3 velocity(1, 2, 3);
        const Vector3 at = Vector3::SmoothDamp(Vector3(1, 1, 1), Vector3(4, 5, 6), velocity, 0, std::numeric_limits<float>::infinity(), 0);
        Note("Vector3.SmoothDamp with a zero step: " + V(at) + " velocity " + V(velocity));
    }
    {
        // Both vectors are changed in place. The normal is scaled to (0, 0, 1), then the tangent
        // loses its part along it, and (1, 0, 1) becomes (1, 0, 0).
        Vector3 normal(0, 0, 2), tangent(1, 0, 1);
        Vector3::OrthoNormalize(normal, tangent);
        Note("OrthoNormalize (0, 0, 2), (1, 0, 1): " + V(normal) + " " + V(tangent));
    }
    Note("ToString (1, 2.5, -3), (1, -2.5): " + Vector3(1, 2.5f, -3).ToString()->ToUTF8() + " " + Vector2(1, -2.5f).ToString()->ToUTF8());
    Note("ToString(\"F3\") of (1, 2, 3): " + Vector3(1, 2, 3).ToString(String::New("F3"))->ToUTF8());
    Note("Vector3[3]: " + Outcome([] { Vector3().get_Item(3); }) + "; Vector2[-1]: " + Outcome([] { Vector2().set_Item(-1, 1); }) +
         "; Vector4[4]: " + Outcome([] { Vector4().get_Item(4); }));

    // Quaternions and matrices
    Note("Inverse (0, 0, 0, 2): " + B(Quaternion::Inverse(Quaternion(0, 0, 0, 2))));
    // The tolerance of == is needed here, because sine and cosine of a quarter turn do not come
    // out exact.
    Note("Euler(0, 90, 0) * forward near (1, 0, 0): " + Yes(Quaternion::Euler(0, 90, 0) * Vector3::get_forward() == Vector3(1, 0, 0)));
    {
        const Quaternion q = Quaternion::Euler(10, 20, 30);
        // The negated quaternion stands for the same rotation, yet it compares as different.
        const Quaternion minus(-q.x, -q.y, -q.z, -q.w);
        Note("q != -q, q != q: " + Yes(q != minus) + " " + Yes(q != q) + "; identity * q Equals q: " +
             Yes((Quaternion::get_identity() * q).Equals(q)));
    }
    // Angles are reported from 0 upwards, so -90 comes back as 270.
    Note("Euler(0, -90, 0).eulerAngles: " + V(Quaternion::Euler(0, -90, 0).get_eulerAngles()));
    Note("identity ToString: " + Quaternion::get_identity().ToString()->ToUTF8());
    Note("Matrix4x4.identity ToString: " + Matrix4x4::get_identity().ToString()->ToUTF8());
    {
        Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::get_identity(), Vector3(1, 1, 1));
        const Vector4 row = m.GetRow(0), column = m.GetColumn(3);
        // The translation sits in column 3, so row 0 ends in 1. MultiplyVector leaves it out and
        // returns (4, 5, 6). The two point forms agree because the bottom row is 0 0 0 1, which
        // makes the divisor 1.
        Note("translation: [0, 1] is m01 " + Yes(m.get_Item(0, 1) == m.m01) + ", row 0 ends " + F(row.w) + ", column 3 " + F(column.x) +
             " " + F(column.y) + " " + F(column.z) + " " + F(column.w) + ", MultiplyVector " + V(m.MultiplyVector(Vector3(4, 5, 6))) +
             ", MultiplyPoint agrees " + Yes(m.MultiplyPoint(Vector3(4, 5, 6)).Equals(m.MultiplyPoint3x4(Vector3(4, 5, 6)))));
        Matrix4x4 near = m;
        // 5e-6 lies within the tolerance of == but is a difference for Equals, which compares the
        // elements exactly.
        near.m12 += 5e-6f;
        Note("5e-6 apart: == " + Yes(m == near) + ", Equals " + Yes(m.Equals(Box(near))));
        Note("m[16]: " + Outcome([&] { m.get_Item(16); }) + "; m[-1]: " + Outcome([&] { m.set_Item(-1, 0); }));
        Matrix4x4 partial;
        // Elements are addressed as row + column × 4, so row 4 means 4, 8, 12 and 16. The first
        // three are valid and are m01, m02 and m03, which receive 7, 8 and 9 before index 16
        // throws: the matrix is left partly written.
        const std::string outcome = Outcome([&] { partial.SetRow(4, Vector4(7, 8, 9, 10)); });
        Note("SetRow(4): " + outcome + ", m01 m02 m03 " + F(partial.m01) + " " + F(partial.m02) + " " + F(partial.m03));
        // Starts as the identity, so a zero matrix afterwards proves that the failed inversion
        // wrote to it.
        Matrix4x4 dest = Matrix4x4::get_identity();
        const bool inverted = Matrix4x4::Invert(Matrix4x4::get_zero(), dest);
        Note("Invert(zero): " + Yes(inverted) + ", dest zero " + Yes(dest.Equals(Box(Matrix4x4()))) +
             ", Inverse(zero) zero " + Yes(Matrix4x4::Inverse(Matrix4x4()).Equals(Box(Matrix4x4()))));
    }

    // Bounds, rays, planes, rectangles
    {
        // The constructor takes the centre and the full size: the extents are (1, 2, 3), and the
        // box runs from (0, 0, 0) to (2, 4, 6).
        Bounds b(Vector3(1, 2, 3), Vector3(2, 4, 6));
        Note("Bounds size min max: " + V(b.get_size()) + " " + V(b.get_min()) + " " + V(b.get_max()));
        Bounds inverted = b;
        // The maximum stays at (2, 4, 6) and the corners are not swapped, so the extents go
        // negative: (2 - 10) / 2 = -4 for x.
        inverted.set_min(Vector3(10, 10, 10));
        Note("min above max: extents " + V(inverted.get_extents()) + " size " + V(inverted.get_size()));
        Bounds grown = b;
        grown.Encapsulate(Vector3(1, 2, 3));
        Note("Encapsulate inside: unchanged " + Yes(grown.Equals(b)));
        // The boxes span -1 to 1 and 1 to 3 in x; touching at x = 1 counts as an intersection.
        Note("Intersects sharing a face: " + Yes(Bounds(Vector3(0, 0, 0), Vector3(2, 2, 2)).Intersects(Bounds(Vector3(2, 0, 0), Vector3(2, 2, 2)))));
        Bounds shifted = b;
        shifted.set_center(Vector3(1 + 1e-6f, 2, 3));
        Note("centres 1e-6 apart: == " + Yes(b == shifted) + ", Equals " + Yes(b.Equals(Box(shifted))));
        const Bounds unit(Vector3(0, 0, 0), Vector3(2, 2, 2));
        // Faces belong to the box. The point (3, 0, 0) lies 2 beyond the face at x = 1, which is 4
        // squared.
        Note("Contains a face point: " + Yes(unit.Contains(Vector3(1, 0, 0))) + ", SqrDistance inside " + F(unit.SqrDistance(Vector3())) +
             ", 2 outside " + F(unit.SqrDistance(Vector3(3, 0, 0))));
        // Starts at 99 so that a value left unwritten would show. From the centre the ray's line
        // enters at x = -1, behind the origin, hence a hit at distance -1.
        float distance = 99;
        const bool fromInside = unit.IntersectRay(Ray(Vector3(), Vector3(1, 0, 0)), distance);
        Note("IntersectRay from inside: " + Yes(fromInside) + " " + F(distance) + ", pointing away: " +
             Yes(unit.IntersectRay(Ray(Vector3(5, 0, 0), Vector3(1, 0, 0)))));
        Note("Bounds ToString: " + unit.ToString()->ToUTF8());
    }
    {
        // The direction is normalised to (0, 0, 1), so GetPoint(2) moves 2 units and not 10.
        const Ray ray(Vector3(1, 1, 1), Vector3(0, 0, 5));
        Note("Ray direction, GetPoint(2): " + V(ray.get_direction()) + " " + V(ray.GetPoint(2)) + "; " + ray.ToString()->ToUTF8());
        // The normal becomes (0, 1, 0), and the distance is minus its dot product with the point,
        // -3. A parallel ray returns false and sets enter to 0.
        const Plane plane(Vector3(0, 2, 0), Vector3(0, 3, 0));
        float enter = 99;
        const bool parallel = plane.Raycast(Ray(Vector3(), Vector3(1, 0, 0)), enter);
        Note("Plane normal, distance: " + V(plane.get_normal()) + " " + F(plane.get_distance()) + "; parallel " + Yes(parallel) + " " + F(enter));
        // The plane lies at y = 3 and the ray goes down from 0, so it returns false but still
        // stores the signed distance, -3.
        const bool away = plane.Raycast(Ray(Vector3(), Vector3(0, -1, 0)), enter);
        Note("Plane ray away: " + Yes(away) + " " + F(enter));
    }
    {
        Rect r(0, 0, 10, 10);
        // The left edge is inside and the right edge is not. A negative width is not turned round,
        // so such a rectangle does not contain the point between its edges.
        Note("Rect contains (10, 5), (0, 5): " + Yes(r.Contains(Vector2(10, 5))) + " " + Yes(r.Contains(Vector2(0, 5))) +
             ", negative width contains: " + Yes(Rect(0, 0, -10, 10).Contains(Vector2(-5, 5))));
        // Moving one edge keeps the other: xMin 2 leaves the right edge at 10, so the width is 8.
        // xMax 4 is then measured from x = 2, which makes 2, so the order of the two calls
        // matters.
        r.set_xMin(2);
        Note("xMin 2: x " + F(r.get_x()) + " width " + F(r.get_width()));
        r.set_xMax(4);
        Note("xMax 4: width " + F(r.get_width()));
        Note("Rect ToString: " + Rect(1, 2, 3, 4).ToString()->ToUTF8());
    }

    // Colours
    {
        // Components are clamped to 0 to 1 first, giving 255 and 0; 0.5 × 255 = 127.5 is cut to
        // 127, not rounded.
        const Color32 c = Color32::op_Implicit(Color(1.5f, -1, 0.5f, 1));
        Note("Color32 of (1.5, -1, 0.5, 1): " + std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " +
             std::to_string(c.a));
        const Color back = Color32::op_Implicit(Color32(255, 0, 128, 255));
        Note("Color of (255, 0, 128, 255): g " + F(back.g) + " b is 128/255 " + Yes(back.b == 128.0f / 255.0f));
        Note("yellow != (1, 1, 0, 1): " + Yes(Color::get_yellow() != Color(1, 1, 0, 1)) + "; " + Color::get_yellow().ToString()->ToUTF8() +
             "; " + Color32(1, 2, 3, 4).ToString()->ToUTF8());
    }
}

void LayersAndGradients::Start()
{
    // Builds the script-side string array that GetMask takes, with the names in the order given.
    auto names = [](std::initializer_list<const char*> list) {
        Ref<Oxbind::Array<String>> array = Oxbind::Array<String>::New(static_cast<int32_t>(list.size()));
        int32_t i = 0;
        for (const char* name : list)
            (*array)[i++] = String::New(name);
        return array;
    };
    // Default is layer 0, so its bit is 1 << 0 = 1. An unknown name adds no bit and does not stop
    // the names after it.
    Note("GetMask(Default): " + std::to_string(LayerMask::GetMask(names({"Default"}))) +
         ", GetMask(Nope, Default): " + std::to_string(LayerMask::GetMask(names({"Nope", "Default"}))) +
         ", GetMask(Nope): " + std::to_string(LayerMask::GetMask(names({"Nope"}))));
    Note("GetMask(null): " + Outcome([] { LayerMask::GetMask(nullptr); }));
    // Layers run from 0 to 31, one per bit of the mask, so 32 is the first index outside and
    // yields an empty name.
    Note("LayerToName(0): " + LayerMask::LayerToName(0)->ToUTF8() + ", (32): \"" + LayerMask::LayerToName(32)->ToUTF8() + "\"" +
         ", NameToLayer(Nope): " + std::to_string(LayerMask::NameToLayer(String::New("Nope"))));
    // op_Implicit converts in both directions, int to mask here and mask to int in the note.
    LayerMask mask = LayerMask::op_Implicit(5);
    Note("LayerMask 5: " + std::to_string(LayerMask::op_Implicit(mask)));

    // Released by its first release only: a second (the collector's after a direct one) frees nothing.
    Ref<Gradient> gradient = Oxbind::New<Gradient>();
    Note(std::string("Gradient made: ") + Yes(gradient->m_Ptr != nullptr));
    // Sets m_Ptr to null, which is how the second call can tell that there is nothing left to
    // release.
    gradient->Finalize();
    Note(std::string("after release: ") + Yes(gradient->m_Ptr == nullptr));
    gradient->Finalize();
    // Reached only if the second release returns normally.
    Note("released again: ok");
}

void RandomTable::Start()
{
    // The sequence from here to the end is mirrored draw by draw in the test, so a call added or
    // moved changes all the notes that follow.
    std::string floats;
    for (int i = 0; i < 3; ++i)
        floats += B(Random::Range(0.0f, 1.0f)) + " ";
    Note("Range(0f, 1f): " + floats);
    std::string ints;
    for (int i = 0; i < 3; ++i)
        ints += std::to_string(Random::Range(0, 10)) + " ";
    Note("Range(0, 10): " + ints);
    Note("Range(5f, 5f): " + F(Random::Range(5.0f, 5.0f)));
    Note("Range(3, 3): " + std::to_string(Random::Range(3, 3)));
    // Depends on how many steps the calls above took: the float range with equal bounds uses up a
    // draw, the int range with equal bounds does not.
    Note("after: " + std::to_string(Random::Range(0, 1000000)));
    std::string down;
    // Twenty draws over three possible values, so that a wrongly included 0 has a good chance to
    // show.
    for (int i = 0; i < 20; ++i)
        down += std::to_string(Random::Range(3, 0)) + " ";
    Note("Range(3, 0): " + down);
    Note("full range: " + std::to_string(Random::Range(INT32_MIN, INT32_MAX)));
}

// The engine's operations on the test's grid, through the script-side members.
void EngineGrid::Start()
{
    MathGrid& grid = TheMathGrid();
    // Results are appended and not cleared here; the list is expected to be empty when Start runs.
    std::vector<float>& out = grid.results;
    auto put = [&](Vector3 v) { out.insert(out.end(), {v.x, v.y, v.z}); };
    auto putQ = [&](Quaternion q) { out.insert(out.end(), {q.x, q.y, q.z, q.w}); };
    auto putM = [&](const Matrix4x4& m) { out.insert(out.end(), m.Data(), m.Data() + 16); };
    const std::vector<float>& e = grid.eulerDegrees;
    // Written as i + 3 <= size, which holds for an empty list too, where size - 3 would wrap
    // round. A leftover of fewer than three floats is ignored.
    for (size_t i = 0; i + 3 <= e.size(); i += 3)
    {
        const Quaternion q = Quaternion::Euler(Vector3(e[i], e[i + 1], e[i + 2]));
        putQ(q);
        put(q.get_eulerAngles());
    }
    const std::vector<float>& m = grid.matrices;
    for (size_t i = 0; i + 16 <= m.size(); i += 16)
    {
        Matrix4x4 matrix;
        // Both sides store the elements column by column, so the sixteen floats can be copied as
        // they are.
        std::memcpy(matrix.Data(), &m[i], sizeof(float) * 16);
        // Appends 50 floats per matrix: inverse, transpose, success flag, the target of Invert,
        // identity flag. The test lists them in the same order.
        putM(Matrix4x4::Inverse(matrix));
        putM(matrix.get_transpose());
        Matrix4x4 dest;
        out.push_back(Matrix4x4::Invert(matrix, dest) ? 1.0f : 0.0f);
        // Appended even when the inversion failed, so what Invert leaves in dest is compared as
        // well.
        putM(dest);
        out.push_back(matrix.get_isIdentity() ? 1.0f : 0.0f);
    }
    const std::vector<float>& t = grid.trs;
    for (size_t i = 0; i + 10 <= t.size(); i += 10)
        putM(Matrix4x4::TRS(Vector3(t[i], t[i + 1], t[i + 2]), Quaternion(t[i + 3], t[i + 4], t[i + 5], t[i + 6]),
                            Vector3(t[i + 7], t[i + 8], t[i + 9])));
    const std::vector<float>& o = grid.orthos;
    for (size_t i = 0; i + 6 <= o.size(); i += 6)
        putM(Matrix4x4::Ortho(o[i], o[i + 1], o[i + 2], o[i + 3], o[i + 4], o[i + 5]));
    const std::vector<float>& p = grid.perspectives;
    for (size_t i = 0; i + 4 <= p.size(); i += 4)
        putM(Matrix4x4::Perspective(p[i], p[i + 1], p[i + 2], p[i + 3]));
    const std::vector<float>& b = grid.boxQueries;
    for (size_t i = 0; i + 15 <= b.size(); i += 15)
    {
        Bounds box;
        box.set_center(Vector3(b[i], b[i + 1], b[i + 2]));
        // The grid holds extents, while the constructor of Bounds takes a full size, so the
        // setters are used.
        box.set_extents(Vector3(b[i + 3], b[i + 4], b[i + 5]));
        const Vector3 point(b[i + 6], b[i + 7], b[i + 8]);
        out.push_back(box.Contains(point) ? 1.0f : 0.0f);
        out.push_back(box.SqrDistance(point));
        // The ray's direction as given: the script's constructor normalises it, and so does the test.
        float distance = 0;
        const bool hit = box.IntersectRay(Ray(Vector3(b[i + 9], b[i + 10], b[i + 11]), Vector3(b[i + 12], b[i + 13], b[i + 14])), distance);
        out.push_back(hit ? 1.0f : 0.0f);
        // On a miss 0 stands in for the distance, matching what the test enters.
        out.push_back(hit ? distance : 0.0f);
    }
}
} // namespace QuarnEngineTests

OXBIND_DEFINE_CLASS(QuarnEngineTests, MathTable)
void QuarnEngineTests::MathTable::Bind(Oxbind::ClassBuilder<MathTable>& c)
{
    // Bound as private under the name Start; the code here does not call it directly.
    c.Method("Start", &MathTable::Start, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, LayersAndGradients)
void QuarnEngineTests::LayersAndGradients::Bind(Oxbind::ClassBuilder<LayersAndGradients>& c)
{
    c.Method("Start", &LayersAndGradients::Start, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, RandomTable)
void QuarnEngineTests::RandomTable::Bind(Oxbind::ClassBuilder<RandomTable>& c)
{
    c.Method("Start", &RandomTable::Start, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, EngineGrid)
void QuarnEngineTests::EngineGrid::Bind(Oxbind::ClassBuilder<EngineGrid>& c)
{
    c.Method("Start", &EngineGrid::Start, Oxbind::Access::Private);
}
