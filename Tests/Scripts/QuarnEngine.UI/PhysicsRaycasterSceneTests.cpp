// The physics raycasters in the player: a camera at z = -10 looking down z over 3D boxes on the
// centre line and 2D boxes to its right, asked directly and through the event system and fingers.
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PhysicsRaycaster.h"
#include "Scripts/QuarnEngine.UI/EventSystems/RaycastResult.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Tests/Scripts/QuarnEngine.UI/InteractionSceneTest.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/StoredBytes.h"

using ::testing::ElementsAre;
using Oxbind::Ref;
using QuarnEngine::EventSystems::EventSystem;
using QuarnEngine::EventSystems::Physics2DRaycaster;
using QuarnEngine::EventSystems::PhysicsRaycaster;
using QuarnEngine::EventSystems::PointerEventData;
using QuarnEngine::EventSystems::RaycastResult;

namespace
{
using Results = System::Collections::Generic::List<RaycastResult>;

SceneObject::Setup Box(Vector3f position, int layer)
{
    return [=](Quarn::GameObject& gameObject) {
        gameObject.GetComponentTransform().SetPosition(position);
        gameObject.SetLayer(layer);
        AddComponentOfClass<BoxCollider>(gameObject, ClassID_BoxCollider).SetSize(Vector3f(1, 1, 1));
    };
}

SceneObject::Setup Box2D(Vector3f position, bool sprite)
{
    return [=](Quarn::GameObject& gameObject) {
        gameObject.GetComponentTransform().SetPosition(position);
        AddComponentOfClass<BoxCollider2D>(gameObject, ClassID_BoxCollider2D).SetSize(Vector2f(1, 1));
        if (sprite)
            AddComponentOfClass<SpriteRenderer>(gameObject, ClassID_SpriteRenderer).SetSortingOrder(5);
    };
}

std::string Describe(Ref<Results> results)
{
    std::string text;
    for (int32_t i = 0; i < results->get_Count(); ++i)
    {
        const RaycastResult& r = (*results)[i];
        char line[96];
        std::snprintf(line, sizeof line, "%s%s %.2f #%g %d/%d", i ? ", " : "",
                      r.get_gameObject() == nullptr ? "-" : r.get_gameObject()->get_name()->ToUTF8().c_str(), r.distance, r.index,
                      r.sortingLayer, r.sortingOrder);
        text += line;
    }
    return text;
}

std::string Vec(QuarnEngine::Vector3 v)
{
    char text[64];
    // Adding zero turns -0 into 0.
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", v.x + 0.0f, v.y + 0.0f, v.z + 0.0f);
    return text;
}

// Cam (the main camera, both raycasters); Caster, a raycaster without a camera; A, B and C overlap
// on the centre line, D on layer 8 and E on layer 9 in front of them; S2 and S1 (a sprite renderer of
// order 5) are 2D boxes at x 5 and 10.
class Raycasters : public InteractionScene
{
protected:
    void SetUp() override
    {
        RegisterPhysicsInternalCalls();
        AddModuleClassRegistration(&RegisterPhysicsClasses);
        AddModuleClassRegistration(&RegisterPhysics2DClasses);
        InteractionScene::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override
    {
        auto camera = [](Quarn::GameObject& gameObject) {
            gameObject.GetComponentTransform().SetPosition(Vector3f(0, 0, -10));
            gameObject.SetTag(kMainCameraTag);
            static_cast<Camera&>(AddComponentOfClass(gameObject, ClassID_Camera)).SetCullingMask(~(1u << 8));
        };
        return {{"Events", "", true, {kEventSystem, kTouchModule}},
                {"Cam", "", true, {kPhysicsRaycaster, kPhysics2DRaycaster}, {}, camera},
                {"Caster", "", true, {kPhysicsRaycaster}},
                {"C", "", true, {S("PointerNoter")}, {}, Box(Vector3f(0, 0, 0.6F), 0)},
                {"A", "", true, {S("PointerNoter")}, {}, Box(Vector3f(0, 0, 0), 0)},
                {"B", "", true, {S("PointerNoter")}, {}, Box(Vector3f(0, 0, 0.3F), 0)},
                {"D", "", true, {}, {}, Box(Vector3f(0, 0, -2), 8)},
                {"E", "", true, {}, {}, Box(Vector3f(0, 0, -3), 9)},
                {"S2", "", true, {}, {}, Box2D(Vector3f(5, 0, 0), false)},
                {"S1", "", true, {}, {}, Box2D(Vector3f(10, 0, 0), true)}};
    }
    // The camera draws into the headless surface, not the screen the fingers use: positions are
    // given from the centre of its pixel rect.
    static QuarnEngine::Vector2 CameraCentre()
    {
        return ScriptOf<PhysicsRaycaster>("Cam", 0)->get_eventCamera()->get_pixelRect().get_center();
    }
    // A pointer record at a point given from the camera's centre.
    static Ref<PointerEventData> At(Vector2f fromCentre)
    {
        Ref<PointerEventData> data = Pointer();
        const QuarnEngine::Vector2 centre = CameraCentre();
        data->set_position(QuarnEngine::Vector2(centre.x + fromCentre.x, centre.y + fromCentre.y));
        return data;
    }
    static Camera& NativeCamera() { return *FindGameObject("Cam")->QueryComponent<Camera>(); }
    // One result already in the list, as another raycaster would leave it.
    static Ref<Results> OneBefore()
    {
        Ref<Results> results = Oxbind::New<Results>();
        results->Add(RaycastResult());
        return results;
    }
    // Sorting layers "Default" and "Two" (user id 2), and S1's renderer on "Two".
    static void PutS1OnSortingLayerTwo()
    {
        TagManager& tags = GetTagManager();
        StoredBytes stored;
        stored.Int32(0);
        for (int layer = 0; layer < kNumberOfLayers; ++layer)
            stored.String("");
        stored.Int32(2).String("Default").UInt32(0).UInt32(0).String("Two").UInt32(2).UInt32(22);
        ReadObjectFromVector(&tags, stored.Bytes());
        FindGameObject("S1")->QueryComponent<SpriteRenderer>()->SetSortingLayerUniqueID(22);
    }
};

// Layer 9 is left out by the event mask and layer 8 by the camera's culling mask, though nearer:
// A, B, C nearest first after the one result already there; the world point is A's front face. With
// every layer in both masks, D and E come first.
TEST_F(Raycasters, ThreeDHitsNearestFirstWithinBothMasks)
{
    Begin();
    Ref<PhysicsRaycaster> cam = ScriptOf<PhysicsRaycaster>("Cam", 0);
    cam->set_eventMask(QuarnEngine::LayerMask::op_Implicit(~(1 << 9)));
    Ref<PointerEventData> data = At(Vector2f(0, 0));
    Ref<Results> results = OneBefore();
    cam->Raycast(data, results);
    EXPECT_EQ("- 0.00 #0 0/0, A 9.20 #1 0/0, B 9.50 #2 0/0, C 9.80 #3 0/0", Describe(results));
    EXPECT_EQ("0.00 0.00 -0.50", Vec(data->get_worldPosition()));
    EXPECT_EQ("0.00 0.00 -1.00", Vec(data->get_worldNormal()));
    EXPECT_EQ(~(1 << 8) & ~(1 << 9), cam->get_finalEventMask());

    cam->set_eventMask(QuarnEngine::LayerMask::op_Implicit(-1));
    NativeCamera().SetCullingMask(~0u);
    results = Oxbind::New<Results>();
    cam->Raycast(At(Vector2f(0, 0)), results);
    EXPECT_EQ("E 6.20 #0 0/0, D 7.20 #1 0/0, A 9.20 #2 0/0, B 9.50 #3 0/0, C 9.80 #4 0/0", Describe(results));
}

// Caster casts from the main camera, through its culling mask and its own event mask of all layers; once no camera is left it appends nothing, leaves the world
// point alone, and answers depth 0xFFFFFF and every layer.
TEST_F(Raycasters, WithoutItsOwnCameraTheMainCameraAndWithoutAnyNothing)
{
    Begin();
    Ref<PhysicsRaycaster> caster = ScriptOf<PhysicsRaycaster>("Caster", 0);
    Ref<QuarnEngine::Camera> main = ScriptOf<PhysicsRaycaster>("Cam", 0)->get_eventCamera();
    EXPECT_TRUE(caster->get_eventCamera() == main);
    // The camera's depth toward zero; past the int range the nearest limit, NaN 0.
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, int32_t> depths[] = {{2.7F, 2},        {1e10F, INT32_MAX}, {inf, INT32_MAX}, {-inf, INT32_MIN},
                                                {-1e10F, INT32_MIN}, {std::numeric_limits<float>::quiet_NaN(), 0}, {-1.5F, -1}};
    for (const auto& [depth, expected] : depths)
    {
        NativeCamera().SetDepth(depth);
        EXPECT_EQ(expected, caster->get_depth()) << depth;
    }
    Ref<Results> results = Oxbind::New<Results>();
    caster->Raycast(At(Vector2f(0, 0)), results);
    EXPECT_EQ("E 6.20 #0 0/0, A 9.20 #1 0/0, B 9.50 #2 0/0, C 9.80 #3 0/0", Describe(results)) << "D is not drawn by the camera";

    NativeCamera().SetEnabled(false);
    Ref<PointerEventData> data = At(Vector2f(0, 0));
    data->set_worldPosition(QuarnEngine::Vector3(1, 2, 3));
    results = Oxbind::New<Results>();
    caster->Raycast(data, results);
    EXPECT_EQ(0, results->get_Count());
    EXPECT_EQ("1.00 2.00 3.00", Vec(data->get_worldPosition()));
    EXPECT_EQ(0xFFFFFF, caster->get_depth());
    EXPECT_EQ(-1, caster->get_finalEventMask());
}

// The 2D ray to the right crosses S2, then S1; the distances are from the camera to each box. On
// sorting layer 2 with order 5, S1 ranks first in the event system's sort though farther.
TEST_F(Raycasters, TwoDHitsCarryTheSpriteSortingThatRanksThem)
{
    Begin();
    PutS1OnSortingLayerTwo();
    Ref<Physics2DRaycaster> cam = ScriptOf<Physics2DRaycaster>("Cam", 1);
    const Vector2f right(0.4F * CameraCentre().x, 0);
    Ref<PointerEventData> data = At(right);
    Ref<Results> results = OneBefore();
    cam->Raycast(data, results);
    EXPECT_EQ("- 0.00 #0 0/0, S2 11.18 #1 0/0, S1 14.14 #2 2/5", Describe(results));
    EXPECT_EQ("4.50 0.00 0.00", Vec(data->get_worldPosition()));
    EXPECT_EQ("-1.00 0.00 0.00", Vec(data->get_worldNormal()));

    results = Oxbind::New<Results>();
    EventSystem::get_current()->RaycastAll(At(right), results);
    EXPECT_EQ("S1 14.14 #1 2/5, S2 11.18 #0 0/0", Describe(results));
}

// With layer 9 left out, a finger on A reaches it through the 3D raycasters as it would a UI element;
// the lifted finger leaves it.
TEST_F(Raycasters, ATouchOnAColliderGetsThePointerEvents)
{
    Begin();
    for (const char* caster : {"Cam", "Caster"})
        ScriptOf<PhysicsRaycaster>(caster, 0)->set_eventMask(QuarnEngine::LayerMask::op_Implicit(~(1 << 9)));
    const QuarnEngine::Vector2 centre = CameraCentre();
    Tap(Vector2f(centre.x - m_Centre.x, centre.y - m_Centre.y));
    EXPECT_THAT(ScriptNotes(), ElementsAre("2 A enter", "2 A down", "3 A up", "3 A click", "3 A exit"));
}
} // namespace
