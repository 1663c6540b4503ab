// The math value types, Mathf, Random, layer masks and gradients from scripts in a scene the player
// runs: exact results, the engine's math on a grid of inputs, and the random generator's sequence.

#include <cmath>
#include <cstring>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/ScriptingRandom.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Matrix4x4.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Tests/Scripts/QuarnEngine/MathGrid.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/MathScenarios.h"
#include "Tests/Support/ScriptSceneFixture.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
// Flattens a value into its components, so that values of four different types fit one table and
// compare with plain vector equality, which checks the length as well.
std::vector<float> Floats(const QuarnEngine::Color& c) { return {c.r, c.g, c.b, c.a}; }
std::vector<float> Floats(const QuarnEngine::Vector2& v) { return {v.x, v.y}; }
std::vector<float> Floats(const QuarnEngine::Vector3& v) { return {v.x, v.y, v.z}; }
std::vector<float> Floats(const QuarnEngine::Quaternion& q) { return {q.x, q.y, q.z, q.w}; }

// The static presets of the value types, exactly.
TEST(ValueTypePresets, EveryPresetHasTheInterfacesValue)
{
    using namespace QuarnEngine;
    struct Case
    {
        const char* name;
        // The value is read from the getter while the table is built; expected holds the
        // components written out by hand.
        std::vector<float> value, expected;
    };
    // Yellow is not (1, 1, 0): 0.921568632 is 235 / 255 and 0.0156862754 is 4 / 255, as the
    // nearest floats.
    const Case cases[] = {
        {"Color.red", Floats(Color::get_red()), {1, 0, 0, 1}},
        {"Color.green", Floats(Color::get_green()), {0, 1, 0, 1}},
        {"Color.blue", Floats(Color::get_blue()), {0, 0, 1, 1}},
        {"Color.white", Floats(Color::get_white()), {1, 1, 1, 1}},
        {"Color.black", Floats(Color::get_black()), {0, 0, 0, 1}},
        {"Color.yellow", Floats(Color::get_yellow()), {1, 0.921568632f, 0.0156862754f, 1}},
        {"Color.cyan", Floats(Color::get_cyan()), {0, 1, 1, 1}},
        {"Color.gray", Floats(Color::get_gray()), {0.5f, 0.5f, 0.5f, 1}},
        {"Color.grey", Floats(Color::get_grey()), {0.5f, 0.5f, 0.5f, 1}},
        {"Vector2.zero", Floats(Vector2::get_zero()), {0, 0}},
        {"Vector2.one", Floats(Vector2::get_one()), {1, 1}},
        {"Vector2.up", Floats(Vector2::get_up()), {0, 1}},
        {"Vector2.right", Floats(Vector2::get_right()), {1, 0}},
        {"Vector3.zero", Floats(Vector3::get_zero()), {0, 0, 0}},
        {"Vector3.one", Floats(Vector3::get_one()), {1, 1, 1}},
        {"Vector3.forward", Floats(Vector3::get_forward()), {0, 0, 1}},
        {"Vector3.back", Floats(Vector3::get_back()), {0, 0, -1}},
        {"Vector3.up", Floats(Vector3::get_up()), {0, 1, 0}},
        {"Vector3.down", Floats(Vector3::get_down()), {0, -1, 0}},
        {"Vector3.left", Floats(Vector3::get_left()), {-1, 0, 0}},
        {"Vector3.right", Floats(Vector3::get_right()), {1, 0, 0}},
        {"Quaternion.identity", Floats(Quaternion::get_identity()), {0, 0, 0, 1}},
    };
    // Equality without a tolerance, so a component that is off by one float step fails, and the
    // name says which preset it was.
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;

    const Matrix4x4 identity = Matrix4x4::get_identity(), zero = Matrix4x4::get_zero();
    // Reads on from m00 as from an array, which needs the sixteen floats to lie side by side
    // without gaps.
    const float* elements = &identity.m00;
    for (int i = 0; i < 16; ++i)
    {
        // Indices 0, 5, 10 and 15 are the diagonal, whether the elements are stored by row or by
        // column.
        EXPECT_EQ(elements[i], i % 5 == 0 ? 1.0f : 0.0f) << "identity element " << i;
        EXPECT_EQ((&zero.m00)[i], 0.0f) << "zero element " << i;
    }
}

class MathScripts : public ScriptSceneFixture
{
protected:
    // The expected list below has MathTable's notes first and those of LayersAndGradients after
    // them, so it depends on the two scripts starting in this order.
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {"MathTable", "LayersAndGradients"}}}; }
};

TEST_F(MathScripts, ExactResultsOfTheValueTypesMathfAndColours)
{
    RunFrames(1);
    // One entry per note, in the order the scripts make them. Groups of eight hex digits are float
    // bit patterns: 3f800000 is 1, 41200000 is 10 and 80000000 is -0. Most decimal numbers carry
    // up to nine significant digits, which is why 0.8 reads 0.800000012.
    const std::vector<std::string> expected = {
        "Approximately(1, 1.0000009): true",
        "Approximately(1, 1.000002): false",
        "Approximately(0, 5e-38): true",
        "Approximately(0, 1e-37): false",
        "RoundToInt(-1.5): -2",
        "Round(2.5), Round(-2.5): 3 -3",
        "FloorToInt(-0.5): -1",
        "CeilToInt(3e9): 2147483647",
        "FloorToInt(-3e9), RoundToInt(NaN): -2147483648 0",
        "Clamp(NaN, 0, 1), Clamp01(NaN), Lerp(2, 4, NaN): 0 0 2",
        "Min(NaN, 1), Max(1, NaN), Min(1, 1): nan 1 1",
        "Sign(0), Sign(-0), Abs(-0): 1 1 00000000",
        "Repeat(-1, 360): 359",
        "DeltaAngle(10, 350): -20",
        "LerpAngle(350, 10, 0.5): 360",
        "InverseLerp(5, 5, 7), InverseLerp(10, 0, 2): 0 0.800000012",
        "SmoothDamp 0 -> 10: 0.0559 velocity 6.6294",
        // The change is held to maxSpeed × smoothTime = 1: omega 4, x 0.4, exp 1 / 1.49184; the
        // output 1 − 1.4 × exp, the velocity 1.6 × exp.
        "SmoothDamp 0 -> 10 at most 2 per second: 0.0616 velocity 1.0725",
        "SmoothDamp 9.99 -> 10 at 5: 41200000 velocity 00000000",
        // A zero step: the velocity is 0, not 0/0, and the next step stays finite.
        "SmoothDamp paused: 5 velocity then 00000000, next step finite true",
        "SmoothDampAngle 350 -> 10 heads up: true",
        "Normalize (1e-5, 0, 0): 00000000 00000000 00000000",
        "Normalize (2e-5, 0, 0): 3f800000 00000000 00000000",
        "Vector2 (0, 0) normalized: 00000000 00000000, (3, 4): 3f19999a 3f4ccccd",
        "(NaN, 0, 0) == itself: false, != true, Equals: true",
        "(0, 0) Equals (-0, 0): true, Vector2 Equals a Vector3: false, Equals null: false",
        "(1, 2, 3) == (1, 2, 3.000005): true, (0, 0) == (1e-5, 0): false",
        "-(0, 1): 80000000 bf800000",
        "hash of (1, 0), (0, 0): 1065353216 0",
        "hash of boxed (1, 2, 3) is its own: true",
        "Min, Max of (NaN, 1, 1), (0, 0, 0): (nan, 0, 0) (nan, 1, 1)",
        "Lerp (1, 2, 3) -> (5, 6, 7) at -1, NaN, 2: (1, 2, 3) (1, 2, 3) (5, 6, 7)",
        "ClampMagnitude (3, 4, 0) to 5, 2.5: (3, 4, 0) (1.5, 2, 0)",
        "Vector3.SmoothDamp with a zero step: (1, 1, 1) velocity (1, 2, 3)",
        "OrthoNormalize (0, 0, 2), (1, 0, 1): (0, 0, 1) (1, 0, 0)",
        "ToString (1, 2.5, -3), (1, -2.5): (1.0, 2.5, -3.0) (1.0, -2.5)",
        "ToString(\"F3\") of (1, 2, 3): (1.000, 2.000, 3.000)",
        "Vector3[3]: System.IndexOutOfRangeException|Invalid Vector3 index!; Vector2[-1]: "
        "System.IndexOutOfRangeException|Invalid Vector2 index!; Vector4[4]: System.IndexOutOfRangeException|Invalid Vector4 index!",
        "Inverse (0, 0, 0, 2): 80000000 80000000 80000000 40000000",
        "Euler(0, 90, 0) * forward near (1, 0, 0): true",
        "q != -q, q != q: true false; identity * q Equals q: true",
        "Euler(0, -90, 0).eulerAngles: (0, 270, 0)",
        "identity ToString: (0.0, 0.0, 0.0, 1.0)",
        "Matrix4x4.identity ToString: 1.00000\t0.00000\t0.00000\t0.00000\n0.00000\t1.00000\t0.00000\t0.00000\n"
        "0.00000\t0.00000\t1.00000\t0.00000\n0.00000\t0.00000\t0.00000\t1.00000\n",
        "translation: [0, 1] is m01 true, row 0 ends 1, column 3 1 2 3 1, MultiplyVector (4, 5, 6), MultiplyPoint agrees true",
        "5e-6 apart: == true, Equals false",
        "m[16]: System.IndexOutOfRangeException|Invalid matrix index!; m[-1]: System.IndexOutOfRangeException|Invalid matrix index!",
        "SetRow(4): System.IndexOutOfRangeException|Invalid matrix index!, m01 m02 m03 7 8 9",
        "Invert(zero): false, dest zero true, Inverse(zero) zero true",
        "Bounds size min max: (2, 4, 6) (0, 0, 0) (2, 4, 6)",
        "min above max: extents (-4, -3, -2) size (-8, -6, -4)",
        "Encapsulate inside: unchanged true",
        "Intersects sharing a face: true",
        "centres 1e-6 apart: == true, Equals false",
        "Contains a face point: true, SqrDistance inside 0, 2 outside 4",
        "IntersectRay from inside: true -1, pointing away: false",
        "Bounds ToString: Center: (0.0, 0.0, 0.0), Extents: (1.0, 1.0, 1.0)",
        "Ray direction, GetPoint(2): (0, 0, 1) (1, 1, 3); Origin: (1.0, 1.0, 1.0), Dir: (0.0, 0.0, 1.0)",
        // Mended: the distance comes from the normalised normal, so the plane holds its point.
        "Plane normal, distance: (0, 1, 0) -3; parallel false 0",
        "Plane ray away: false -3",
        "Rect contains (10, 5), (0, 5): false true, negative width contains: false",
        "xMin 2: x 2 width 8",
        "xMax 4: width 2",
        "Rect ToString: (x:1.00, y:2.00, width:3.00, height:4.00)",
        "Color32 of (1.5, -1, 0.5, 1): 255 0 127 255",
        "Color of (255, 0, 128, 255): g 0 b is 128/255 true",
        "yellow != (1, 1, 0, 1): true; RGBA(1.000, 0.922, 0.016, 1.000); RGBA(1, 2, 3, 4)",
        "GetMask(Default): 1, GetMask(Nope, Default): 1, GetMask(Nope): 0",
        "GetMask(null): System.NullReferenceException|Object reference not set to an instance of an object",
        "LayerToName(0): Default, (32): \"\", NameToLayer(Nope): -1",
        "LayerMask 5: 5",
        "Gradient made: true",
        "after release: true",
        "released again: ok",
    };
    // Compares count, order and text, so a note added, dropped or moved in a script needs the same
    // change in the list.
    EXPECT_THAT(ScriptNotes(), ElementsAreArray(expected));
    // Asking for the name of layer 32 leaves an empty string in the notes and this message in the
    // log; other messages may stand beside it.
    EXPECT_THAT(LogMessages(), Contains("Layer index out of bounds"));
}

// The recurrence, written here apart from the engine's generator.
struct Xorshift
{
    // Four words of state, oldest first. The newest, s[3], is also the last value returned.
    uint32_t s[4];
    uint32_t Next()
    {
        // Taken from the oldest word before the shift below overwrites it. From the state {1, 0,
        // 0, 0}, t is 1 ^ 2048 = 2049, and the new word is 2049 ^ (2049 >> 8) = 2049 ^ 8 = 2057.
        const uint32_t t = s[0] ^ (s[0] << 11);
        s[0] = s[1];
        s[1] = s[2];
        s[2] = s[3];
        s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
        return s[3];
    }
};

// Gives the same eight-digit text as the scripts' B, since the random test compares its strings
// with their notes. As a comparison key it tells -0 from 0 and lets a NaN match a NaN of the same
// pattern, which float equality does not.
std::string Bits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", bits);
    return text;
}

class RandomScripts : public ScriptSceneFixture
{
protected:
    // RandomTable stands alone in this scene, so no other script of the scene draws between its
    // calls.
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {"RandomTable"}}}; }
};

TEST_F(RandomScripts, RangesFollowTheGeneratorFromTheStateTheTestSet)
{
    // The state grows from 1 by one rule, the previous word × 1812433253 + 1: the second word,
    // 1812433254, is already its first result. The products wrap modulo 2^32, as unsigned
    // arithmetic does.
    Xorshift x{{1u, 1812433254u, 0, 0}};
    x.s[2] = x.s[1] * 1812433253u + 1u;
    x.s[3] = x.s[2] * 1812433253u + 1u;
    ScriptingRand& rand = GetScriptingRand();
    // The engine's generator is set before the frame runs, because the script draws from it in
    // Start. The words must go over in the same order, with x as the oldest.
    rand.x = x.s[0];
    rand.y = x.s[1];
    rand.z = x.s[2];
    rand.w = x.s[3];
    RunFrames(1);

    // The low 23 bits become a fraction f from 0 to 1, which then blends the bounds with f on the
    // minimum. So a draw of 0 gives the maximum, 1, and larger draws come closer to 0. The blend
    // is written out in full to keep the rounding of the general formula.
    auto unit = [&] {
        const float f = float(x.Next() & 0x7FFFFFu) * 1.1920930e-07f;
        return f * 0.0f + (1.0f - f) * 1.0f;
    };
    std::string floats;
    // The trailing space after each number matches the way the script joins its own.
    for (int i = 0; i < 3; ++i)
        floats += Bits(unit()) + " ";
    std::string ints;
    // An int range is the minimum plus the draw modulo the width, so Range(0, 10) yields 0 to 9.
    for (int i = 0; i < 3; ++i)
        ints += std::to_string(x.Next() % 10u) + " ";
    x.Next(); // Range(5f, 5f) steps; Range(3, 3) does not.
    // This draw shows whether both sides took the same number of steps: one step too many or too
    // few before it gives a different number.
    const std::string after = std::to_string(x.Next() % 1000000u);
    std::string down;
    // With the bounds reversed the remainder is taken off the first one: 3 - 0, 3 - 1 or 3 - 2, so
    // the results are 3, 2 and 1 and the second bound, 0, stays excluded.
    for (int i = 0; i < 20; ++i)
        down += std::to_string(3 - int(x.Next() % 3u)) + " ";
    // The width from INT32_MIN to INT32_MAX is 4294967295, too large for an int, so the sum is
    // made in unsigned arithmetic and converted at the end. A remainder of 0 gives INT32_MIN, and
    // the largest, 4294967294, gives INT32_MAX - 1.
    const std::string full = std::to_string(int32_t(uint32_t(INT32_MIN) + x.Next() % 4294967295u));
    EXPECT_THAT(ScriptNotes(), ElementsAre("Range(0f, 1f): " + floats, "Range(0, 10): " + ints, "Range(5f, 5f): 5", "Range(3, 3): 3",
                                           "after: " + after, "Range(3, 0): " + down, "full range: " + full));
    // Results of 1 to 3 have no digit 0, so finding one would mean that the excluded bound came
    // up.
    EXPECT_EQ(down.find('0'), std::string::npos) << down;
}

// ---- The engine's math on a grid -------------------------------------------------------------------

class EngineMathScripts : public ScriptSceneFixture
{
protected:
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {"EngineGrid"}}}; }
};

// Appends the sixteen elements in storage order, the order in which the script copies them in and
// out.
void Push(std::vector<float>& to, const Matrix4x4f& m)
{
    to.insert(to.end(), m.GetPtr(), m.GetPtr() + 16);
}

TEST_F(EngineMathScripts, EulerInverseTransposeTRSProjectionsAndBoxQueriesAreTheEnginesBitForBit)
{
    // A fixed seed gives the same grid on each run, so a failing result index can be looked up
    // again.
    std::mt19937 rng(91);
    MathGrid& grid = TheMathGrid();
    // The grid outlives a single test, and the script appends to its results. Without this reset,
    // results of an earlier run would stand in front of the new ones.
    grid = MathGrid();
    // Euler angles in degrees: random ones, the two gimbal poles of x, and a turn of -90 about y.
    for (int i = 0; i < 40; ++i)
    {
        const Vector3f e = MathScenarios::RandomVector(rng, -400.0f, 400.0f);
        grid.eulerDegrees.insert(grid.eulerDegrees.end(), {e.x, e.y, e.z});
    }
    // Six more cases of three angles, which with the 40 random ones makes 46.
    grid.eulerDegrees.insert(grid.eulerDegrees.end(), {90, 30, 40, -90, 30, 40, 90, 0, 0, -90, 0, 0, 0, -90, 0, 0, 0, 0});
    // Matrices: affine, general, the zero matrix, a singular one, and the identity nudged by 1e-5 and 9e-6.
    std::vector<Matrix4x4f> matrices;
    for (int i = 0; i < 20; ++i)
        matrices.push_back(MathScenarios::RandomAffineMatrix(rng));
    for (int i = 0; i < 20; ++i)
        matrices.push_back(MathScenarios::RandomGeneralMatrix(rng));
    // Cleared element by element, because a default-constructed matrix is an identity, as the
    // singular and nudged ones below rely on.
    Matrix4x4f zero;
    for (int i = 0; i < 16; ++i)
        zero[i] = 0;
    matrices.push_back(zero);
    // Starting from the identity, this leaves all four entries with first index 1 at zero, so the
    // determinant is 0 although the matrix is not the zero matrix.
    Matrix4x4f singular;
    singular.Get(0, 1) = 2;
    singular.Get(1, 1) = 0;
    matrices.push_back(singular);
    Matrix4x4f nudged;
    nudged.Get(0, 1) = 0.00001f;
    matrices.push_back(nudged);
    // Replaces the entry set above, so this matrix is also one small step away from the identity,
    // not two.
    nudged.Get(0, 1) = 0.000009f;
    matrices.push_back(nudged);
    for (const Matrix4x4f& m : matrices)
        Push(grid.matrices, m);
    for (int i = 0; i < 20; ++i)
    {
        const Vector3f p = MathScenarios::RandomVector(rng, -10, 10);
        const Quaternionf q = MathScenarios::RandomRotation(rng);
        const Vector3f s = MathScenarios::RandomVector(rng, -2, 2);
        grid.trs.insert(grid.trs.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z});
        // Low corners from -10 to -1 and high ones from 1 to 10 keep left below right and bottom
        // below top, and the far value, hi.z × 10, lies at 10 or more while the near one stays at
        // 1 or less. So no projection has zero width or depth.
        const Vector3f lo = MathScenarios::RandomVector(rng, -10, -1), hi = MathScenarios::RandomVector(rng, 1, 10);
        grid.orthos.insert(grid.orthos.end(), {lo.x, hi.x, lo.y, hi.y, MathScenarios::Uniform(rng, 0.01f, 1), hi.z * 10});
        // A braced list is evaluated from left to right, so the draws reach their places in a
        // fixed order; plain function arguments would not promise that.
        grid.perspectives.insert(grid.perspectives.end(), {MathScenarios::Uniform(rng, 10, 170), MathScenarios::Uniform(rng, 0.3f, 3),
                                                           MathScenarios::Uniform(rng, 0.01f, 1), MathScenarios::Uniform(rng, 10, 1000)});
    }
    for (const AABB& box : MathScenarios::RandomBoxes(rng, 60))
    {
        const Vector3f point = box.GetCenter() + MathScenarios::RandomVector(rng, -8, 8);
        const Vector3f origin = box.GetCenter() + MathScenarios::RandomVector(rng, -20, 20);
        // Aims at a spot within 3 units per axis of the centre, so that a fair share of the rays
        // hit. The vector is left unnormalised.
        const Vector3f toward = box.GetCenter() + MathScenarios::RandomVector(rng, -3, 3) - origin;
        const Vector3f c = box.GetCenter(), e = box.GetExtent();
        grid.boxQueries.insert(grid.boxQueries.end(),
                               {c.x, c.y, c.z, e.x, e.y, e.z, point.x, point.y, point.z, origin.x, origin.y, origin.z, toward.x, toward.y, toward.z});
    }

    // The script reads the grid in Start, so all inputs must be in place by now, and the results
    // exist only after this call.
    RunFrames(1);

    // The same operations on the engine's math, with the script side's degree factors and its
    // normalisation of a ray's direction (a division per component).
    std::vector<float> expected;
    // From here on, expected must grow in the order in which EngineGrid::Start appends, since the
    // two lists are matched by index alone.
    const std::vector<float>& e = grid.eulerDegrees;
    for (size_t i = 0; i < e.size(); i += 3)
    {
        const Vector3f radians(e[i] * 0.0174532924f, e[i + 1] * 0.0174532924f, e[i + 2] * 0.0174532924f);
        const Quaternionf q = EulerToQuaternion(radians);
        // The angles are taken from the normalised quaternion, while q itself goes into the list
        // as it came.
        const Vector3f back = QuaternionToEuler(NormalizeSafe(q));
        expected.insert(expected.end(), {q.x, q.y, q.z, q.w, back.x * 57.29578f, back.y * 57.29578f, back.z * 57.29578f});
    }
    int singularCount = 0, identities = 0;
    for (const Matrix4x4f& m : matrices)
    {
        Matrix4x4f inverse = m;
        // Inverts in place, with one buffer as source and target; the call further down writes to
        // a separate one. The first is held against the script's Inverse, the second against its
        // Invert.
        InvertMatrix4x4_Full(inverse.GetPtr(), inverse.GetPtr());
        Push(expected, inverse);
        Matrix4x4f transposed = m;
        transposed.Transpose();
        Push(expected, transposed);
        Matrix4x4f dest;
        const bool inverted = InvertMatrix4x4_Full(m.GetPtr(), dest.GetPtr());
        // Adds 1 for a failed inversion. The target is compared in that case too, so its contents
        // after a failure are part of the test.
        singularCount += !inverted;
        expected.push_back(inverted ? 1.0f : 0.0f);
        Push(expected, dest);
        identities += m.IsIdentity(Vector3f::epsilon);
        expected.push_back(m.IsIdentity(Vector3f::epsilon) ? 1.0f : 0.0f);
    }
    // The zero matrix and the singular one. A different count would mean that the grid no longer
    // covers failure as intended.
    EXPECT_EQ(singularCount, 2);
    EXPECT_EQ(identities, 1); // the identity nudged by 9e-6, not the one nudged by 1e-5
    for (size_t i = 0; i < grid.trs.size(); i += 10)
    {
        const float* t = &grid.trs[i];
        Matrix4x4f m;
        m.SetTRS(Vector3f(t[0], t[1], t[2]), Quaternionf(t[3], t[4], t[5], t[6]), Vector3f(t[7], t[8], t[9]));
        Push(expected, m);
    }
    for (size_t i = 0; i < grid.orthos.size(); i += 6)
    {
        const float* o = &grid.orthos[i];
        Matrix4x4f m;
        m.SetOrtho(o[0], o[1], o[2], o[3], o[4], o[5]);
        Push(expected, m);
    }
    for (size_t i = 0; i < grid.perspectives.size(); i += 4)
    {
        const float* p = &grid.perspectives[i];
        Matrix4x4f m;
        m.SetPerspective(p[0], p[1], p[2], p[3]);
        Push(expected, m);
    }
    int hits = 0, insides = 0;
    for (size_t i = 0; i < grid.boxQueries.size(); i += 15)
    {
        const float* b = &grid.boxQueries[i];
        // Built from the centre and the extents, which are half sizes.
        const AABB box(Vector3f(b[0], b[1], b[2]), Vector3f(b[3], b[4], b[5]));
        const Vector3f point(b[6], b[7], b[8]);
        const Vector3f d(b[12], b[13], b[14]);
        // Float addition rounds at each step, so the order of the sum matters for a match of bits:
        // x and y first, then z.
        const float length = std::sqrt((d.x * d.x + d.y * d.y) + d.z * d.z);
        const Ray ray(Vector3f(b[9], b[10], b[11]), Vector3f(d.x / length, d.y / length, d.z / length));
        float distance = 0;
        const bool hit = IntersectRayAABB(ray, box, &distance);
        hits += hit;
        insides += box.IsInside(point);
        // A miss is entered with distance 0, as in the script, so whatever the query leaves in the
        // variable does not count.
        expected.insert(expected.end(), {box.IsInside(point) ? 1.0f : 0.0f, CalculateSqrDistance(point, box), hit ? 1.0f : 0.0f,
                                         hit ? distance : 0.0f});
    }
    // Both outcomes of each query occur.
    EXPECT_GT(hits, 0);
    EXPECT_LT(hits, 60);
    EXPECT_GT(insides, 0);
    EXPECT_LT(insides, 60);

    // Must stop the test on a mismatch, because the loop below indexes both lists by the length of
    // one.
    ASSERT_EQ(grid.results.size(), expected.size());
    // The index tells the operation. Euler cases take 7 floats each and fill 0 to 321, the 44
    // matrices take 50 each up to 2521, then 20 matrices each of TRS, ortho and perspective start
    // at 2522, 2842 and 3162, and the box queries, 4 floats each, start at 3482.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Bits(grid.results[i]), Bits(expected[i])) << "result " << i;
}
} // namespace
