// 3D and 2D physics from scripts in the player loop: scene queries and their hit records, bodies
// pushed and moved through the fixed steps, and hit records kept across collections.

#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecordFields.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Physics.h"
#include "Scripts/QuarnEngine/Physics2D.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"

using ::testing::ElementsAre;

namespace
{
SceneObject::Setup Box(Vector3f position, Vector3f size, Vector3f center = Vector3f(0, 0, 0), bool body = false, bool gravity = false)
{
    return [=](Quarn::GameObject& gameObject) {
        gameObject.GetComponentTransform().SetPosition(position);
        BoxCollider& box = AddComponentOfClass<BoxCollider>(gameObject, ClassID_BoxCollider);
        box.SetSize(size);
        box.SetCenter(center);
        if (body)
            AddComponentOfClass<Rigidbody>(gameObject, ClassID_Rigidbody).SetUseGravity(gravity);
    };
}

SceneObject::Setup Box2D(Vector3f position, bool body = false)
{
    return [=](Quarn::GameObject& gameObject) {
        gameObject.GetComponentTransform().SetPosition(position);
        if (body)
        {
            AddComponentOfClass<Rigidbody2D>(gameObject, ClassID_Rigidbody2D).SetIsKinematic(true);
            return;
        }
        AddComponentOfClass<BoxCollider2D>(gameObject, ClassID_BoxCollider2D).SetSize(Vector2f(2, 2));
    };
}

// Scenes with the physics modules' classes, as their entries add them in the player.
class PhysicsScriptScene : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterPhysicsInternalCalls();
        AddModuleClassRegistration(&RegisterPhysicsClasses);
        AddModuleClassRegistration(&RegisterPhysics2DClasses);
        ScriptSceneFixture::SetUp();
    }
};

// The 3D scene: a wall and a body on the z axis, a box far along x = 10, a box with an offset centre.
std::vector<SceneObject> Scene3D()
{
    return {{"Wall", "", true, {}, {}, Box(Vector3f(0, 0, 5), Vector3f(4, 4, 1))},
            {"Body", "", true, {}, {}, Box(Vector3f(0, 0, 10), Vector3f(1, 1, 1), Vector3f(0, 0, 0), true)},
            {"Far", "", true, {}, {}, Box(Vector3f(10, 0, 5000), Vector3f(1, 1, 1))},
            {"Offset", "", true, {}, {}, Box(Vector3f(100, 0, 0), Vector3f(2, 2, 2), Vector3f(1, 2, 3))}};
}

// The 2D scene: a bodiless box at the origin, a box under a parent's body at x = 10, and three
// boxes stacked in depth at x = 20. The data builder's first scene, written ahead of these, holds a
// "Child" of its own: GameObject.Find needs names no other object has.
std::vector<SceneObject> Scene2D()
{
    return {{"Box2D", "", true, {}, {}, Box2D(Vector3f(0, 0, 0))},
            {"Parent", "", true, {}, {}, Box2D(Vector3f(10, 0, 0), true)},
            {"Carried", "Parent", true, {}, {}, Box2D(Vector3f(10, 0, 0))},
            {"S1", "", true, {}, {}, Box2D(Vector3f(20, 0, 1))},
            {"S2", "", true, {}, {}, Box2D(Vector3f(20, 0, 2))},
            {"S3", "", true, {}, {}, Box2D(Vector3f(20, 0, 3))}};
}

std::vector<SceneObject> Scenes3DAnd2D()
{
    std::vector<SceneObject> objects = Scene3D();
    for (SceneObject& object : Scene2D())
        objects.push_back(object);
    return objects;
}

class PhysicsQueryScripts : public PhysicsScriptScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        std::vector<SceneObject> objects = Scene3D();
        objects.push_back({"Root", "", true, {"PhysicsQueries"}});
        return objects;
    }
};

TEST_F(PhysicsQueryScripts, RaysSpheresHitRecordsAndColliders)
{
    RunFrames(1);
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("(0, 0, 1): yes Wall at 4.5000 point (0.0000, 0.0000, 4.5000) normal (0.0000, 0.0000, -1.0000)",
                            // The direction's length never scales the distance.
                            "(0, 0, 2): yes Wall at 4.5000; (0, 0, 10): yes at 4.5000; (0, 0, 2) up to 3: no",
                            "(0, 0, 0): no collider null distance kept 4.5000",
                            "infinite distance: yes Far at 4999.5 yes; distance 100: no",
                            "RaycastAll: [Body Wall]; a miss 0; no direction 0",
                            "hit.rigidbody: Body -> Body, Wall -> null; a default record: null (ok)",
                            "OverlapSphere: [Body Wall] [Wall] []",
                            "attachedRigidbody: Wall null, Body Body; rigidbody shortcuts: Body Body null",
                            "BoxCollider: center (1.0000, 2.0000, 3.0000) size (2.0000, 2.0000, 2.0000) at (100.0000, 0.0000, 0.0000)"));

    // The script's arrays keep the engine's order, element by element.
    const float infinity = std::numeric_limits<float>::infinity();
    std::vector<int> engineOverlap, engineRay, scriptOverlap, scriptRay;
    for (Collider* collider : GetPhysicsManager().OverlapSphere(Vector3f(0, 0, 7.5F), 3.0F, -1))
        engineOverlap.push_back(collider->GetInstanceID());
    for (const ::RaycastHit& hit : GetPhysicsManager().RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), infinity, -1))
        engineRay.push_back(hit.m_Collider->GetInstanceID());
    auto overlap = QuarnEngine::Physics::OverlapSphere(QuarnEngine::Vector3(0, 0, 7.5F), 3.0F, -1);
    for (int32_t i = 0; i < overlap->get_Length(); ++i)
        scriptOverlap.push_back((*overlap)[i]->GetInstanceID());
    auto all = QuarnEngine::Physics::RaycastAll(QuarnEngine::Vector3(0, 0, 0), QuarnEngine::Vector3(0, 0, 1), infinity, -1);
    for (int32_t i = 0; i < all->get_Length(); ++i)
        scriptRay.push_back((*all)[i].get_collider()->GetInstanceID());
    ASSERT_EQ(engineOverlap.size(), 2u);
    ASSERT_EQ(engineRay.size(), 2u);
    EXPECT_EQ(scriptOverlap, engineOverlap);
    EXPECT_EQ(scriptRay, engineRay);
}

class BodyScripts : public PhysicsScriptScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        const Vector3f unit(1, 1, 1), centre(0, 0, 0);
        return {{"A", "", true, {}, {}, Box(Vector3f(0, 0, 0), unit, centre, true)},
                {"B", "", true, {}, {}, Box(Vector3f(10, 0, 0), unit, centre, true)},
                {"C", "", true, {}, {}, Box(Vector3f(20, 0, 0), unit, centre, true)},
                {"D", "", true, {}, {}, Box(Vector3f(30, 0, 0), unit, centre, true)},
                {"K", "", true, {}, {}, Box(Vector3f(40, 0, 0), unit, centre, true)},
                {"Still", "", true, {}, {}, Box(Vector3f(50, 0, 0), unit, centre, true, true)},
                {"Falling", "", true, {}, {}, Box(Vector3f(60, 0, 0), unit, centre, true, true)},
                {"Root", "", true, {"BodyPusher"}}};
    }
};

TEST_F(BodyScripts, ForcesKinematicMovesAndGravityThroughTheFixedSteps)
{
    RunFrames(8);
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("ForceMode.Acceleration 5; K kinematic yes; Still useGravity no, Falling yes",
                            "before the first step: K moved (0.0000, 0.0000, 0.0000)",
                            "after one step: A moved yes, as B yes; C moved yes, as D yes, turned yes; K moved (0.0000, 3.0000, 0.0000), "
                            "transform (0.0000, 3.0000, 0.0000); Still moved (0.0000, 0.0000, 0.0000), Falling fell yes"));
}

class Physics2DQueryScripts : public PhysicsScriptScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        std::vector<SceneObject> objects = Scene2D();
        objects.push_back({"Root", "", true, {"Physics2DQueries"}});
        return objects;
    }
};

TEST_F(Physics2DQueryScripts, RaysIntoArraysHitRecordsAndPointTests)
{
    RunFrames(1);
    // The first hit of the depth stack in the 2D engine's own order.
    Physics2DManager* manager = GetPhysics2DManager();
    ASSERT_NE(manager, nullptr);
    RaycastHit2D first[3];
    ASSERT_EQ(manager->GetRayIntersection(Vector3f(20, 0, -10), Vector3f(0, 0, 1), std::numeric_limits<float>::infinity(), -1, first, 3), 3);
    const std::string nearest = std::string(first[0].m_Collider->GetName()) + "; 2 of 2 " + first[0].m_Collider->GetName() + " " +
                                first[1].m_Collider->GetName();
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("miss: null body null transform null; RaycastAll of a miss: 0",
                            "bodiless: Box2D body null transform Box2D point (0.0000, -1.0000) normal (0.0000, -1.0000)",
                            "on a parent's body: Carried body Parent transform Parent fraction 0.4000",
                            "RaycastAll across: [Box2D Carried S1 S2 S3]",
                            "GetRayIntersectionNonAlloc: 1 of 1 " + nearest +
                                "; one hit into 3: 1, the third kept 7.0000; empty 0; null 0 (ok)",
                            "OverlapPoint: inside yes, outside no; attachedRigidbody: Box2D null, Carried Parent"));
}

class HitChurnScripts : public PhysicsScriptScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        std::vector<SceneObject> objects = Scenes3DAnd2D();
        objects.push_back({"Root", "", true, {"HitChurn"}});
        return objects;
    }
};

class ReceiverScripts : public PhysicsScriptScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Gone", "", true, {}, {}, Box(Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(0, 0, 0), true)},
                {"Gone2D", "", true, {}, {}, Box2D(Vector3f(0, 0, 0))},
                {"Root", "", true, {"PhysicsReceivers"}}};
    }
};

TEST_F(ReceiverScripts, EveryReceiverBindingRaisesNullReferenceForANullOrDestroyedComponent)
{
    RunFrames(1);
    EXPECT_THAT(ScriptNotes(), ElementsAre("14 receiver rows, other outcomes: none"));
}

TEST_F(HitChurnScripts, HitRecordsHoldLiveProxiesAcrossCollections)
{
    RunFrames(1);
    EXPECT_THAT(ScriptNotes(), ElementsAre("10000 queries, 40 collections: 2 records, bad 0"));
}

// A dynamic box falling 0.05 onto a bodiless one, each with a script that notes its first 2D
// collision: each side is told about the other, with the normal pointing towards itself.
class Collision2DScripts : public PhysicsScriptScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        auto faller = [](Quarn::GameObject& gameObject) {
            gameObject.GetComponentTransform().SetPosition(Vector3f(0, 2.05F, 0));
            AddComponentOfClass<Rigidbody2D>(gameObject, ClassID_Rigidbody2D);
            AddComponentOfClass<BoxCollider2D>(gameObject, ClassID_BoxCollider2D).SetSize(Vector2f(2, 2));
        };
        return {{"Floor", "", true, {"CollisionNotes2D"}, {}, Box2D(Vector3f(0, 0, 0))},
                {"Faller", "", true, {"CollisionNotes2D"}, {}, faller}};
    }
};

TEST_F(Collision2DScripts, EachSideGetsTheOtherSidesRecordWithItsContacts)
{
    RunFrames(30);
    EXPECT_THAT(ScriptNotes(),
                ::testing::UnorderedElementsAre(
                    "Floor met Faller, body Faller, 2 contacts: Faller/Floor normal (0.0000, -1.0000) on the faces yes "
                    "Faller/Floor normal (0.0000, -1.0000) on the faces yes; relative velocity x 0.0000, y up",
                    "Faller met Floor, body null, 2 contacts: Floor/Faller normal (0.0000, 1.0000) on the faces yes "
                    "Floor/Faller normal (0.0000, 1.0000) on the faces yes; relative velocity x 0.0000, y down"));
}

// A character controller moved into a wall by 2 along x; its script notes the hit.
class ControllerHitScripts : public PhysicsScriptScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        auto player = [](Quarn::GameObject& gameObject) {
            gameObject.GetComponentTransform().SetPosition(Vector3f(0, 1.081F, 0));
            AddComponentOfClass<CharacterController>(gameObject, ClassID_CharacterController);
        };
        return {{"Wall", "", true, {}, {}, Box(Vector3f(2, 1, 0), Vector3f(1, 2, 10))},
                {"Player", "", true, {"ControllerHitNotes"}, {}, player}};
    }
};

TEST_F(ControllerHitScripts, TheHitHandlerGetsTheControllerTheWallAndTheMotion)
{
    RunFrames(1);
    std::vector<Object*> controllers;
    Object::FindObjectsOfType(ClassID_CharacterController, &controllers, false);
    ASSERT_EQ(controllers.size(), 1u);
    static_cast<CharacterController*>(controllers[0])->Move(Vector3f(2, 0, 0));
    EXPECT_THAT(ScriptNotes(), ElementsAre("hit by Player: Wall at x 1.5000 z 0.0000, on the capsule's side yes, normal "
                                           "(-1.0000, 0.0000, 0.0000) moving (1.0000, 0.0000, 0.0000) by 2.0000"));

    // A class whose fields differ from what the engine writes is refused, never written.
    const ScriptingRecordField kinds[] = {ScriptingRecordField::kObject, ScriptingRecordField::kObject, ScriptingRecordField::kVector3};
    int offsets[3];
    EXPECT_FALSE(GetScriptingRecordFieldOffsets(GetScriptingManager().GetCommonClasses().collision2D, kinds, 3, offsets));
    EXPECT_THAT(LogMessages(), ::testing::Contains("The script class Collision2D does not declare the fields the engine fills "
                                                   "(field 3 differs)"));
}

// The single-hit forms over the 3D and 2D scenes, once the colliders' proxies exist: neither the
// engine's heap nor the collected heap grows, hit or miss.
class SingleHitScripts : public PhysicsScriptScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return Scenes3DAnd2D();
    }
};

TEST_F(SingleHitScripts, RaycastsAllocateNothingOnceTheProxiesExist)
{
    RunFrames(1);
    using QuarnEngine::Vector2;
    using QuarnEngine::Vector3;
    const float infinity = std::numeric_limits<float>::infinity();
    const Vector3 origins3D[] = {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(0, 50, 0)}; // Wall, Far, a miss
    const Vector2 origins2D[] = {Vector2(0, -5), Vector2(10, -5), Vector2(100, 100)};   // Box2D, Carried, a miss
    auto castAll = [&] {
        int hits = 0;
        QuarnEngine::RaycastHit hit;
        for (int i = 0; i < 1000; ++i)
        {
            hits += QuarnEngine::Physics::Raycast(origins3D[i % 3], Vector3(0, 0, 1), hit, infinity, -1) ? 1 : 0;
            hits += QuarnEngine::Physics2D::Raycast(origins2D[i % 3], Vector2(0, 1), infinity, -1).get_collider().GetObject() != nullptr ? 1 : 0;
        }
        return hits;
    };
    castAll(); // makes the proxies of the colliders hit
    const uint64_t heap = GetThreadHeapAllocationCount();
    const int64_t collected = oxbind_gc_get_total_allocated_bytes();
    const int hits = castAll();
    EXPECT_EQ(GetThreadHeapAllocationCount() - heap, 0u);
    EXPECT_EQ(oxbind_gc_get_total_allocated_bytes() - collected, 0);
    EXPECT_EQ(hits, 2 * 667);
}
} // namespace
