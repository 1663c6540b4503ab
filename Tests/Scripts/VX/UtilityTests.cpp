// The framework's small utilities: angles folded (the two results that contradict their names
// pinned), tolerances, boxes of indexed vertices, rectangles, a screen point on a flat object's
// plane, alpha on a renderer's own material, and the subscribed-callback test.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Enum.h"
#include "Scripts/VX/Geometry/vxPolygon2D.h"
#include "Scripts/VX/Geometry/vxScreenValues.h"
#include "Scripts/VX/Geometry/vxSpaceUtility.h"
#include "Scripts/VX/Input/Button/vxButton.h"
#include "Scripts/VX/Input/Touch/vxTouchButtonController.h"
#include "Scripts/VX/Input/vxInputButtonMapping.h"
#include "Scripts/VX/Mesh/vxLine.h"
#include "Scripts/VX/Mesh/vxMeshUtilities.h"
#include "Scripts/VX/TextMesh/vxTextMeshCase.h"
#include "Scripts/VX/Utilities/vxSnapUtility.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/VX/Utilities/vxColorUtility.h"
#include "Scripts/VX/Utilities/vxGeometryUtilities.h"
#include "Tests/Scripts/VX/FrameworkScene.h"

namespace VXUtilityTests
{
// Gives the callback test two methods of the same signature, so that two callbacks can share a
// target and differ in method, or share a method and differ in target.
class Pinger : public System::Object
{
    OXBIND_CLASS(Pinger, System::Object)
public:
    void Ping() {}
    void Pong() {}
};
} // namespace VXUtilityTests

OXBIND_DEFINE_CLASS(VXUtilityTests, Pinger)
void VXUtilityTests::Pinger::Bind(Oxbind::ClassBuilder<Pinger>& c)
{
    // Both methods are bound as well as declared, with nothing to run in either: the test compares
    // callbacks and invokes none of them.
    c.Method("Ping", &Pinger::Ping);
    c.Method("Pong", &Pinger::Pong);
}

namespace
{
using Oxbind::Ref;
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using vx::vxRectUtility;
using namespace Oxbind::Literals;
using Action = QuarnEngine::Events::QuarnAction<>;

// A box over no vertices is expected to come back with this as its minimum and the negative of it
// as its maximum.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

using UtilityScene = FrameworkScene;

// A material whose shader has a main colour, as a script sees it.
Ref<QuarnEngine::Material> TintedMaterial()
{
    // The shader text declares a single property, _Color, with white as its default; the alpha
    // test writes the material's colour and reads it back.
    Shader& shader = *static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
    shader.SetScript("Shader \"Tinted\" { Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1) } SubShader { Pass { } } }");
    // The native material is returned as its script-side wrapper, because the test calls the
    // script methods set_color and get_color on it.
    return Ref<QuarnEngine::Material>::FromObject(Scripting::ScriptingWrapperFor(Quarn::Material::CreateMaterial(shader, 0)));
}

TEST_F(UtilityScene, AnglesFoldAsSpecifiedEvenWhereTheNamesSayOtherwise)
{
    // Each test of this fixture runs one frame before it touches the utilities.
    RunFrames(1);
    const struct
    {
        // Input in degrees, also printed when its case fails, so that a broken row of the table
        // can be told from the others.
        float angle;
        // Whole turns are added or taken away until the angle fits: 540 - 360 = 180, -190 + 360 =
        // 170 and 725 - 2 * 360 = 5. Both ends belong to the range, since 180 and -180 each come
        // out as themselves and neither is turned into the other.
        float folded;
    } cases[] = {{540.0F, 180.0F}, {-190.0F, 170.0F}, {190.0F, -170.0F}, {-180.0F, -180.0F}, {0.0F, 0.0F}, {725.0F, 5.0F}};
    // Exact comparison is sound here because these whole numbers, and their sums with multiples of
    // 360, have exact float values.
    for (const auto& c : cases)
        EXPECT_EQ(Angle2DUtility::ExpressAngleBetween180AndMinus180(c.angle), c.folded) << c.angle;
    // For these inputs a full turn is moved to the other sign: -90 + 360 = 270 and 270 - 360 =
    // -90. A caller that relies on the sign must go by these results and not by the method's name.
    EXPECT_EQ(Angle2DUtility::ExpressAngleBetween0AndMinus360(-90.0F), 270.0F);
    EXPECT_EQ(Angle2DUtility::ExpressAngleBetween0AndMinus360(270.0F), -90.0F);
    // The distance is the second angle minus the first, -170 - 170 = -340, with no folding to the
    // shorter way round, which would be 20 degrees.
    EXPECT_EQ(Angle2DUtility::DistanceBetweenAngleSigned(170.0F, -170.0F), -340.0F);

    // A difference equal to the tolerance does not count as close, so a tolerance of zero rejects
    // even equal values.
    EXPECT_FALSE(vx::vxApproximationUtility::Approximately(1.0F, 1.0F, 0.0F));
    EXPECT_TRUE(vx::vxApproximationUtility::Approximately(1.05F, 1.0F, 0.1F));
    // In single precision 1.1F - 1.0F comes out slightly above 0.1F, so this row would be rejected
    // by an inclusive comparison too. The zero tolerance above is what pins the strict one.
    EXPECT_FALSE(vx::vxApproximationUtility::Approximately(1.1F, 1.0F, 0.1F));
}

TEST_F(UtilityScene, BoxesAndRectangles)
{
    RunFrames(1);
    // The third vertex lies far outside the other two, so a box that took in vertices without
    // looking at the indices would reach 100 and fail.
    auto vertices = Oxbind::Array<Vector3>::New(3);
    (*vertices)[0] = Vector3(1.0F, 2.0F, 3.0F);
    (*vertices)[1] = Vector3(-1.0F, 5.0F, 0.0F);
    (*vertices)[2] = Vector3(100.0F, 100.0F, 100.0F); // named by no index
    auto indices = Oxbind::Array<int32_t>::New(2);
    (*indices)[0] = 1;
    (*indices)[1] = 0;
    Vector3 min, max;
    vx::vxAABBUtility::ComputeAABB(vertices, min, max, indices);
    // Each axis is taken on its own: the minimum has x and z from vertex 1 and y from vertex 0, so
    // neither corner needs to be a vertex of the set.
    EXPECT_EQ(std::vector<float>({min.x, min.y, min.z, max.x, max.y, max.z}), std::vector<float>({-1.0F, 2.0F, 0.0F, 1.0F, 5.0F, 3.0F}));
    const QuarnEngine::Bounds box = vx::vxAABBUtility::ComputeAABB(vertices, indices);
    // The same box in centre and half-size form: the centre is (-1 + 1) / 2 = 0 and (2 + 5) / 2 =
    // 3.5, and the z extent is half of 3 - 0.
    EXPECT_EQ(std::vector<float>({box.m_Center.x, box.m_Center.y, box.m_Extents.z}), std::vector<float>({0.0F, 3.5F, 1.5F}));
    // The two corners still hold the previous box here, so the infinities below show that the call
    // starts afresh instead of growing what it was given. The result is inside out, with its
    // minimum above its maximum, which is how a caller can recognise an empty set.
    vx::vxAABBUtility::ComputeAABB(vertices, min, max, Oxbind::Array<int32_t>::New(0));
    EXPECT_EQ(std::vector<float>({min.x, min.y, min.z}), std::vector<float>(3, kInfinity));
    EXPECT_EQ(std::vector<float>({max.x, max.y, max.z}), std::vector<float>(3, -kInfinity));

    Vector2 size, scale;
    // With the flag false, content that already fits is not enlarged: 2 by 1 stays as it is, at
    // scale 1.
    vxRectUtility::FitContentSizeIntoContainer(Vector2(2.0F, 1.0F), Vector2(4.0F, 4.0F), false, size, scale);
    EXPECT_EQ(std::vector<float>({size.x, size.y, scale.x, scale.y}), std::vector<float>({2.0F, 1.0F, 1.0F, 1.0F}));
    // With the flag true, the smaller of the two ratios is used on both axes: 4 / 2 = 2 against 4
    // / 1 = 4 gives scale 2 and size 4 by 2, which keeps the proportions.
    vxRectUtility::FitContentSizeIntoContainer(Vector2(2.0F, 1.0F), Vector2(4.0F, 4.0F), true, size, scale);
    EXPECT_EQ(std::vector<float>({size.x, size.y, scale.x, scale.y}), std::vector<float>({4.0F, 2.0F, 2.0F, 2.0F}));
    // An empty content scales without end: the container's size.
    size = vxRectUtility::FitContentSizeIntoContainer(Vector2(0.0F, 0.0F), Vector2(4.0F, 3.0F), true);
    EXPECT_EQ(std::vector<float>({size.x, size.y}), std::vector<float>({4.0F, 3.0F}));

    const Rect a(0.0F, 0.0F, 1.0F, 1.0F);
    // Rectangles that share only an edge do not overlap at zero tolerance: the first ends at x =
    // 1, where the second begins. The next line checks the same on y.
    EXPECT_FALSE(vxRectUtility::AreRectOverlapping(a, Rect(1.0F, 0.0F, 1.0F, 1.0F), 0.0F));
    EXPECT_FALSE(vxRectUtility::AreRectOverlapping(a, Rect(0.0F, 1.0F, 1.0F, 1.0F), 0.0F));
    // A tolerance of 0.01 is enough to make the same touching pair count as overlapping.
    EXPECT_TRUE(vxRectUtility::AreRectOverlapping(a, Rect(1.0F, 0.0F, 1.0F, 1.0F), 0.01F));
    EXPECT_TRUE(vxRectUtility::AreRectOverlapping(a, Rect(0.5F, 0.5F, 1.0F, 1.0F), 0.0F));
    // The first rectangle spans x -5 to -3 and y 2 to 12. Clipping takes the larger start and the
    // smaller end: x runs from 0 to -3, a width of -3, and y from 2 to 5. The width is not raised
    // to zero, so a negative size tells the caller that nothing is left.
    const Rect clipped = vxRectUtility::ClipRectangle(Rect(-5.0F, 2.0F, 2.0F, 10.0F), Rect(0.0F, 0.0F, 10.0F, 5.0F));
    EXPECT_EQ(std::vector<float>({clipped.get_x(), clipped.get_y(), clipped.get_width(), clipped.get_height()}),
              std::vector<float>({0.0F, 2.0F, -3.0F, 3.0F}));
    // The union runs from x 0 to 4 and from y -2 to 1, gap included, hence width 4 and height 3.
    const Rect both = vxRectUtility::ComputeBounds(a, Rect(3.0F, -2.0F, 1.0F, 1.0F));
    EXPECT_EQ(std::vector<float>({both.get_x(), both.get_y(), both.get_width(), both.get_height()}), std::vector<float>({0.0F, -2.0F, 4.0F, 3.0F}));
}

TEST_F(UtilityScene, AScreenPointLandsOnAFlatObjectsPlaneInFrontOfTheCamera)
{
    RunFrames(1);
    // In a window of 200 by 200 the point (100, 100) is the centre, so the ray runs straight along
    // the camera's view direction and the hit can be worked out by hand.
    GetRenderManager().SetWindowRect(Rectf(0.0F, 0.0F, 200.0F, 200.0F));
    Ref<QuarnEngine::Camera> camera = Oxbind::New<QuarnEngine::GameObject>("View"_s)->AddComponent<QuarnEngine::Camera>();
    Ref<QuarnEngine::Transform> flat = Oxbind::New<QuarnEngine::GameObject>("Flat"_s)->get_transform();
    flat->set_position(Vector3(1.0F, 0.0F, 5.0F));
    // The scale and the x offset are there for the local result: without them local and world x
    // would be equal and a missed conversion would go unnoticed.
    flat->set_localScale(Vector3(2.0F, 2.0F, 2.0F));
    Vector3 world, local;
    ASSERT_TRUE(vx::vx2DUtility::ProjectScreenPointOn2DObjectInWorldSpace(flat, camera, Vector2(100.0F, 100.0F), world));
    EXPECT_NEAR(world.x, 0.0F, 1e-5);
    EXPECT_NEAR(world.z, 5.0F, 1e-4);
    ASSERT_TRUE(vx::vx2DUtility::ProjectScreenPointOn2DObjectInLocalSpace(flat, camera, Vector2(100.0F, 100.0F), local));
    // The world hit (0, 0, 5) less the position (1, 0, 5) is -1 on x, and divided by the scale of
    // 2 that is -0.5.
    EXPECT_NEAR(local.x, -0.5F, 1e-5);
    EXPECT_NEAR(local.z, 0.0F, 1e-4);

    // Behind the camera: no hit, the point zero.
    flat->set_position(Vector3(0.0F, 0.0F, -5.0F));
    // Starts away from zero, so that the check below proves that a miss writes the output and does
    // not just leave it alone.
    Vector2 onPlane(9.0F, 9.0F);
    EXPECT_FALSE(vx::vx2DUtility::ProjectScreenPointOn2DObjectInWorldSpace(flat, camera, Vector2(100.0F, 100.0F), onPlane));
    EXPECT_EQ(std::vector<float>({onPlane.x, onPlane.y}), std::vector<float>({0.0F, 0.0F}));
}

TEST_F(UtilityScene, AlphaOnARendererChangesItsOwnMaterialAndCallbacksAreFoundByTargetAndMethod)
{
    RunFrames(1);
    Ref<QuarnEngine::Material> shared = TintedMaterial();
    // These components are exact in binary, so the colours below can be compared without a
    // tolerance.
    shared->set_color(QuarnEngine::Color(0.25F, 0.5F, 0.75F, 1.0F));
    Ref<QuarnEngine::MeshRenderer> renderer = Oxbind::New<QuarnEngine::GameObject>("Faded"_s)->AddComponent<QuarnEngine::MeshRenderer>();
    renderer->set_sharedMaterial(shared);
    vx::vxColorUtility::SetAlpha(Ref<QuarnEngine::Renderer>(renderer), 0.5F);
    const QuarnEngine::Color own = renderer->get_sharedMaterial()->get_color();
    EXPECT_EQ(std::vector<float>({own.r, own.g, own.b, own.a}), std::vector<float>({0.25F, 0.5F, 0.75F, 0.5F}));
    // The renderer now holds another material, and the shared one keeps its alpha of 1, so other
    // users of that material would not fade along.
    EXPECT_FALSE(renderer->get_sharedMaterial() == shared);
    EXPECT_EQ(shared->get_color().a, 1.0F);
    EXPECT_EQ(vx::vxColorUtility::ChangeAlpha(QuarnEngine::Color(1.0F, 0.0F, 0.0F, 1.0F), 0.0F).a, 0.0F);

    using VXUtilityTests::Pinger;
    Ref<Pinger> first = Oxbind::New<Pinger>(), second = Oxbind::New<Pinger>();
    // The list holds two pairs, first with Ping and second with Pong. Each query below builds a
    // new delegate, so a match has to come from target and method, not from the delegate object
    // being the same.
    Ref<Action> list = System::Delegate::Combine(Oxbind::NewDelegate<Action>(first, &Pinger::Ping), Oxbind::NewDelegate<Action>(second, &Pinger::Pong));
    EXPECT_TRUE(vx::vxDelegateUtility::HasFunctionAlreadyBeenAddedToDelegate(list, Oxbind::NewDelegate<Action>(first, &Pinger::Ping)));
    EXPECT_TRUE(vx::vxDelegateUtility::HasFunctionAlreadyBeenAddedToDelegate(list, Oxbind::NewDelegate<Action>(second, &Pinger::Pong)));
    // Target and method both occur in the list, but in different entries; only the pair counts.
    EXPECT_FALSE(vx::vxDelegateUtility::HasFunctionAlreadyBeenAddedToDelegate(list, Oxbind::NewDelegate<Action>(second, &Pinger::Ping)));
    EXPECT_FALSE(vx::vxDelegateUtility::HasFunctionAlreadyBeenAddedToDelegate(list, Oxbind::NewDelegate<Action>(Oxbind::New<Pinger>(), &Pinger::Ping)));
    // A null list stands for an event without subscribers and gives false.
    EXPECT_FALSE(vx::vxDelegateUtility::HasFunctionAlreadyBeenAddedToDelegate(nullptr, Oxbind::NewDelegate<Action>(first, &Pinger::Ping)));
}
// Scene files store these as numbers and scripts name them: each name must give its number.
template <class E>
void ExpectNumbers(const char* enumeration, std::initializer_list<std::pair<const char*, int>> rows)
{
    // Each name goes through the enumeration's parser, so a renamed enumerator fails here even if
    // its number is unchanged. Only the listed rows are checked: a new enumerator needs its own
    // row.
    for (const auto& [name, number] : rows)
        EXPECT_EQ(static_cast<int>(Oxbind::ParseEnum<E>(System::String::New(name), false)), number) << enumeration << "." << name;
}

// In each table the numbers run from 0 without a gap, so a value inserted in the middle would
// renumber those after it and change the meaning of stored data. New values belong at the end.
TEST_F(UtilityScene, EnumerationsKeepTheirStoredNumbers)
{
    ExpectNumbers<vx::EScreenScalarUnit>("EScreenScalarUnit", {{"Pixel", 0}, {"ScreenPercent", 1}, {"ScreenHeightPercent", 2},
                                                               {"ScreenWidthPercent", 3}, {"ScreenMaxDimensionPercent", 4},
                                                               {"ScreenMinDimensionPercent", 5}});
    ExpectNumbers<vx::EScreenScalarUseOrientation>("EScreenScalarUseOrientation", {{"Height", 0}, {"Width", 1}});
    ExpectNumbers<vx::EScreenDocking>("EScreenDocking",
                                      {{"BottomLeft", 0}, {"BottomRight", 1}, {"TopLeft", 2}, {"TopRight", 3}, {"Center", 4}});
    ExpectNumbers<vx::E2DSpaceAxis>("E2DSpaceAxis", {{"X", 0}, {"Y", 1}});
    ExpectNumbers<vx::E3DSpaceAxis>("E3DSpaceAxis", {{"X", 0}, {"Y", 1}, {"Z", 2}});
    ExpectNumbers<vx::EPolygonPrimitive>("EPolygonPrimitive", {{"Square", 0}});
    ExpectNumbers<vx::vxESnapType>("vxESnapType", {{"None", 0}, {"ClampByMinBounds", 1}, {"ClampByMaxBounds", 2},
                                                   {"SnapRangeMax", 3}, {"SnapRangeMin", 4}});
    ExpectNumbers<vx::vxESnapMode>("vxESnapMode", {{"BiDirectionnal", 0}, {"IfAbsInferior", 1}});
    ExpectNumbers<vx::ETextCase>("ETextCase", {{"Free", 0}, {"UpperCase", 1}, {"LowerCase", 2}});
    ExpectNumbers<vx::vxInputButtonMapping_Axis::EAxisDirection>("EAxisDirection", {{"Positive", 0}, {"Negative", 1}});
    ExpectNumbers<vx::EMeshCreationAxis>("EMeshCreationAxis",
                                         {{"Up", 0}, {"Down", 1}, {"Forward", 2}, {"Back", 3}, {"Right", 4}, {"Left", 5}});
    ExpectNumbers<vx::vxButton::EButtonType>("EButtonType", {{"ClickButton", 0}, {"ToggleButton", 1}});
    ExpectNumbers<vx::ETouchStartMode>("ETouchStartMode", {{"MustTap", 0}, {"DontNeedToTap", 1}, {"MustTapButDontNeedToOnEnable", 2},
                                                           {"MustTapButDontNeedToOnStart", 3}});
    ExpectNumbers<vx::ETouchUsageMode>("ETouchUsageMode", {{"UseTouchExclusively", 0}, {"DontUseTouchExclusively", 1},
                                                           {"CancelOtherTouchOnRelease", 2}});
    ExpectNumbers<vx::ETouchEndMode>("ETouchEndMode", {{"EndOnRelease", 0}, {"EndOnSwipe", 1}, {"EndOnSwipeOrOnRelease", 2},
                                                       {"EndOnHold", 3}});
    ExpectNumbers<vx::ETouchCancelationMode>("ETouchCancelationMode", {{"CancelWhenReleaseOutOfZone", 0}, {"CancelWhenCursorOutOfZone", 1},
                                                                       {"CancelWhenSwiped", 2}, {"NeverCancel", 3}});
    ExpectNumbers<vx::ETouchTransfertMode>("ETouchTransfertMode", {{"SelectAnOtherValidTouchOnTouchEnd", 0}, {"DontTransfertTouch", 1}});
    ExpectNumbers<vx::ETouchEndType>("ETouchEndType", {{"Release", 0}, {"Swipe", 1}, {"Hold", 2}});
    ExpectNumbers<vx::ETouchInstigator>("ETouchInstigator", {{"Mouse", 0}, {"Finger", 1}});
    ExpectNumbers<vx::ELineComponentFormat>("ELineComponentFormat", {{"None", 0}, {"Uniform", 1}, {"ByVertex", 2}});
}
} // namespace
