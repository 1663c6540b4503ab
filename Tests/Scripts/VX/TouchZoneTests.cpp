// The touch zones through the scene's orthographic camera: the screen rectangle's edges and its
// missing record, the 2D collider (inverted, and behind the camera so that the projection fails), the
// transformed polygon and rectangle following their moved transform, zones without any camera and
// without their shape.

#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/VX/Input/Touch/vxTouchZone.h"
#include "Tests/Scripts/VX/TouchScene.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
using Oxbind::Ref;
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using namespace Oxbind::Literals;

// Fixture with a running player, two box colliders and helpers that make a fresh zone at each
// call, so no setting carries over from one check to the next.
class TouchZoneScene : public TouchScene
{
protected:
    void SetUp() override
    {
        // Both registrations come before the base SetUp, because the scene holds BoxCollider2D
        // components whose class and calls must be known by the time it is built.
        RegisterPhysicsInternalCalls();
        AddModuleClassRegistration(&RegisterPhysics2DClasses);
        TouchScene::SetUp();
        // Started here, so the test bodies find the screen sized and can project points at once.
        Begin();
    }
    std::vector<SceneObject> SceneObjects() const override
    {
        std::vector<SceneObject> objects = TouchScene::SceneObjects();
        // A 2 × 2 box at the origin (32 pixels square around the screen's centre), and the same
        // behind the camera, where no view ray meets its plane.
        for (const char* name : {"Box", "Behind"})
            objects.push_back({name, "", true, {}, {}, [name](Quarn::GameObject& gameObject) {
                                   // The lambda is stored and runs after the loop has moved on, so
                                   // it holds the name pointer by copy; the string literals last
                                   // as long as the program.
                                   AddComponentOfClass<BoxCollider2D>(gameObject, ClassID_BoxCollider2D).SetSize(Vector2f(2.0F, 2.0F));
                                   // Compared as a string, since comparing the pointers would
                                   // compare addresses. The camera stands at z -10 looking along
                                   // +z, so z -20 is 10 units behind it.
                                   if (std::string(name) == "Behind")
                                       gameObject.GetComponentTransform().SetLocalPosition(Vector3f(0.0F, 0.0F, -20.0F));
                               }});
        return objects;
    }
    // Each zone gets an object of its own, so moving one zone's transform leaves the others in
    // place. Without a camera, cameraComponent keeps the value it was constructed with.
    template <class Z>
    Ref<Z> NewZone(bool withCamera = true)
    {
        Ref<Z> zone = Oxbind::New<QuarnEngine::GameObject>("Zone"_s)->AddComponent<Z>();
        if (withCamera)
            zone->cameraComponent = SceneCamera();
        return zone;
    }
    Ref<vx::vxTouchZone_Collider2D> ColliderZone(const char* object, bool invert, bool withCamera = true)
    {
        Ref<vx::vxTouchZone_Collider2D> zone = NewZone<vx::vxTouchZone_Collider2D>(withCamera);
        // The box is found through its base type Collider2D. The name must be that of an object in
        // the scene, as the result of Find is used unchecked.
        zone->collider2DComponent = QuarnEngine::GameObject::Find(System::String::New(object))->GetComponent<QuarnEngine::Collider2D>();
        zone->invertZone = invert;
        return zone;
    }
};

TEST_F(TouchZoneScene, AScreenRectangleHoldsItsLowEdgesAndNothingWithoutItsRecord)
{
    Ref<vx::vxTouchZone_ScreenRectangle> zone = NewZone<vx::vxTouchZone_ScreenRectangle>();
    // The zone is tested as constructed, with a null record. The point (100, 100) lies inside the
    // rectangle set below, so here it is the missing record that keeps it out.
    for (Vector2 point : {Vector2(0.0F, 0.0F), Vector2(100.0F, 100.0F)})
        EXPECT_FALSE(zone->ContainsScreenPoint(point)) << "no record: nothing, not even " << point.x << ", " << point.y;

    zone->screenRectangle = Oxbind::New<vx::vxScreenRectangle>();
    // Position 50, 50 and size 100, 100: a point is inside while 50 <= x < 150, and likewise for
    // y.
    zone->screenRectangle->rectangle = Rect(50.0F, 50.0F, 100.0F, 100.0F);
    // Each point outside breaks one bound and keeps the other coordinate at 100, so a failure
    // names the edge at fault. The corner (50, 50) has both low edges at once.
    const struct
    {
        Vector2 point;
        bool inside;
    } cases[] = {{{50.0F, 100.0F}, true},  {{100.0F, 50.0F}, true},  {{50.0F, 50.0F}, true},   {{149.9F, 149.9F}, true},
                 {{150.0F, 100.0F}, false}, {{100.0F, 150.0F}, false}, {{49.9F, 100.0F}, false}, {{100.0F, 49.9F}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(zone->ContainsScreenPoint(c.point), c.inside) << c.point.x << ", " << c.point.y;
}

TEST_F(TouchZoneScene, AnInvertedColliderZoneHoldsWhatProjectsOutsideTheColliderAndNothingUnprojectable)
{
    // The centre maps to the world origin, inside a box that reaches 1 unit each way. The other
    // point is 72 pixels to the right, 4.5 units, well outside.
    const Vector2 centre(128.0F, 128.0F), offBox(200.0F, 128.0F);
    EXPECT_TRUE(ColliderZone("Box", false)->ContainsScreenPoint(centre));
    EXPECT_FALSE(ColliderZone("Box", false)->ContainsScreenPoint(offBox));
    EXPECT_FALSE(ColliderZone("Box", true)->ContainsScreenPoint(centre));
    EXPECT_TRUE(ColliderZone("Box", true)->ContainsScreenPoint(offBox));
    // A failed projection has to win over the inversion: negating a plain "not inside" would make
    // the inverted zone hold every point here.
    for (bool invert : {false, true})
        for (Vector2 point : {centre, offBox})
            EXPECT_FALSE(ColliderZone("Behind", invert)->ContainsScreenPoint(point)) << "the projection fails, inverted " << invert;
}

TEST_F(TouchZoneScene, NewZonesTakeTheirDefaults)
{
    // Turns a colour into a vector, so that one EXPECT_EQ compares all four channels and prints
    // them on failure.
    const auto rgba = [](QuarnEngine::Color c) { return std::vector<float>{c.r, c.g, c.b, c.a}; };
    const std::vector<float> red = {1, 0, 0, 1};
    Ref<vx::vxTouchZone_Collider2D> collider = NewZone<vx::vxTouchZone_Collider2D>();
    EXPECT_FALSE(collider->invertZone);
    EXPECT_TRUE(collider->collider2DComponent == nullptr);
    Ref<vx::vxTouchZone_RectangleShape> shape = NewZone<vx::vxTouchZone_RectangleShape>();
    EXPECT_FALSE(shape->invertZone);
    EXPECT_TRUE(shape->rectangleShape == nullptr);
    Ref<vx::vxTouchZone_ScreenRectangle> screen = NewZone<vx::vxTouchZone_ScreenRectangle>();
    EXPECT_TRUE(screen->screenRectangle == nullptr);
    EXPECT_EQ(rgba(screen->gizmoColor), red);
    Ref<vx::vxTouchZone_TransformedPolygon> polygon = NewZone<vx::vxTouchZone_TransformedPolygon>();
    // The one shape of these five zones that is not null from the start; a test that needs a
    // polygon zone without its shape has to clear it.
    EXPECT_FALSE(polygon->polygon == nullptr) << "built with the square";
    EXPECT_EQ(rgba(polygon->gizmoColor), red);
    Ref<vx::vxTouchZone_TransformedRectangle> rectangle = NewZone<vx::vxTouchZone_TransformedRectangle>();
    EXPECT_TRUE(rectangle->rectangle == nullptr);
    EXPECT_EQ(rgba(rectangle->gizmoColor), red);
}

TEST_F(TouchZoneScene, WithoutAnyCameraOrTheirShapeZonesHoldNothing)
{
    // The scene's camera is no main camera: a zone without its own camera has none at all.
    ASSERT_FALSE(QuarnEngine::Object::op_Implicit(QuarnEngine::Camera::get_main()));
    const Vector2 centre(128.0F, 128.0F), offBox(200.0F, 128.0F);
    // With a camera, the plain zone holds the centre and the inverted one holds the other point,
    // so the missing camera alone makes all four checks false.
    for (bool invert : {false, true})
        for (Vector2 point : {centre, offBox})
            EXPECT_FALSE(ColliderZone("Box", invert, false)->ContainsScreenPoint(point)) << "inverted " << invert;
    Ref<vx::vxTouchZone_ScreenRectangle> screen = NewZone<vx::vxTouchZone_ScreenRectangle>(false);
    screen->screenRectangle = Oxbind::New<vx::vxScreenRectangle>();
    // Covers the whole screen, so the centre cannot be refused for lying outside the rectangle.
    screen->screenRectangle->rectangle = Rect(0.0F, 0.0F, 256.0F, 256.0F);
    EXPECT_FALSE(screen->ContainsScreenPoint(centre));

    // The shape missing: outside, inverted or not.
    Ref<vx::vxTouchZone_Collider2D> noCollider = ColliderZone("Box", true);
    noCollider->collider2DComponent = nullptr;
    Ref<vx::vxTouchZone_RectangleShape> noShape = NewZone<vx::vxTouchZone_RectangleShape>();
    // Inverted on purpose: if a missing shape merely counted as not hit, the inversion would turn
    // it into a hit.
    noShape->invertZone = true;
    Ref<vx::vxTouchZone_TransformedPolygon> noPolygon = NewZone<vx::vxTouchZone_TransformedPolygon>();
    noPolygon->polygon = nullptr;
    Ref<vx::vxTouchZone_TransformedRectangle> noRectangle = NewZone<vx::vxTouchZone_TransformedRectangle>();
    // These four zones do have the scene's camera, so what they lack is the shape. The shape and
    // rectangle zones rely on their null defaults.
    for (Vector2 point : {centre, offBox})
    {
        EXPECT_FALSE(noCollider->ContainsScreenPoint(point));
        EXPECT_FALSE(noShape->ContainsScreenPoint(point));
        EXPECT_FALSE(noPolygon->ContainsScreenPoint(point));
        EXPECT_FALSE(noRectangle->ContainsScreenPoint(point));
    }
}

TEST_F(TouchZoneScene, PolygonAndRectangleZonesFollowTheirMovedTransformThroughTheCamera)
{
    // Both 4 units square (64 pixels) in their object's plane.
    Ref<vx::vxTouchZone_TransformedPolygon> polygon = NewZone<vx::vxTouchZone_TransformedPolygon>();
    // The polygon is placed by the transform it names, so it is tied to the zone's own; the moves
    // below then carry it along. Its size comes from the scale of 4.
    polygon->polygon->polygonXYPlaneTransform = polygon->get_transform();
    polygon->get_transform()->set_localScale(Vector3(4.0F, 4.0F, 1.0F));
    Ref<vx::vxTouchZone_TransformedRectangle> rectangle = NewZone<vx::vxTouchZone_TransformedRectangle>();
    // Here the size is in the rectangle itself and the scale stays 1. It is centred on the object,
    // reaching 2 units each way.
    rectangle->rectangle = Oxbind::New<vx::vxRectangle>(0.0F, 0.0F, 4.0F, 4.0F);
    const Vector2 centre(128.0F, 128.0F), right(200.0F, 128.0F), up(128.0F, 200.0F);
    for (Ref<vx::vxTouchZoneBase> zone : {Ref<vx::vxTouchZoneBase>(polygon), Ref<vx::vxTouchZoneBase>(rectangle)})
    {
        // Both zones run through the same lines, so the type name tells which one failed.
        SCOPED_TRACE(zone->GetType()->get_Name()->ToUTF8());
        EXPECT_TRUE(zone->ContainsScreenPoint(centre));
        // 22 pixels right and 22 down from the centre is (1.375, -1.375) in units, inside the 2
        // units each way; a rectangle with its corner at the origin would miss it.
        EXPECT_TRUE(zone->ContainsScreenPoint(Vector2(150.0F, 106.0F)));
        EXPECT_FALSE(zone->ContainsScreenPoint(right));
        // 4.5 units are 72 pixels, so the zone moves from x 96..160 to 168..232: it loses 128 and
        // gains 200. No frame runs in between, so the answer has to come from the transform as it
        // is at the call.
        zone->get_transform()->set_position(Vector3(4.5F, 0.0F, 0.0F));
        EXPECT_FALSE(zone->ContainsScreenPoint(centre));
        EXPECT_TRUE(zone->ContainsScreenPoint(right));
        // The position is absolute, so x goes back to 0 as y rises to 4.5, and the point on the
        // right falls outside again.
        zone->get_transform()->set_position(Vector3(0.0F, 4.5F, 0.0F));
        EXPECT_TRUE(zone->ContainsScreenPoint(up));
        EXPECT_FALSE(zone->ContainsScreenPoint(right));
    }
}
} // namespace
