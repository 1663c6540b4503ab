// 1,000 boxes falling onto a ground for 300 steps of 0.02 s: through the engine's fixed step (the
// world step and the write-back into transforms), and the same bodies in a Box2D world stepped
// directly in the same run (the engine's layer should cost at most 1.2x).

#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
const int kBodies = 1000;
const int kPerRow = 25;
const int kSteps = 300;
const float kStep = 0.02F;

b2Vec2 BoxPosition(int i)
{
    return b2Vec2(float(i % kPerRow) * 1.5F, 1.0F + float(i / kPerRow) * 1.5F);
}

void BM_FallingBoxes2D_Engine(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        RegisterClass_Physics2DSettings();
        RegisterClass_Rigidbody2D();
        RegisterClass_Collider2D();
        RegisterClass_BoxCollider2D();
        RegisterClass_PhysicsMaterial2D();
        EngineBootstrapOptions options;
        for (int id : GameClassIDs())
            if (id != ClassID_Physics2DSettings && id != ClassID_Collider2D && id != ClassID_Rigidbody2D &&
                id != ClassID_BoxCollider2D && id != ClassID_PhysicsMaterial2D)
                options.classIDs.push_back(id);
        {
            ScopedEngine engine(options);
            EnsureTestTimeManager();
            GetTimeManager().SetFixedDeltaTime(kStep);
            Object* settings = Object::Produce(ClassID_Physics2DSettings, 0, kMemBaseObject, kObjectCreateLocked);
            settings->Reset();
            SetManagerPtrInContext(kPhysics2DSettings, settings);
            settings->AwakeFromLoad(kDefaultAwakeFromLoad);
            Quarn::GameObject& ground = NewGameObject("Ground");
            ground.GetComponentTransform().SetPosition(Vector3f(18, -0.5F, 0));
            AddComponentOfClass<BoxCollider2D>(ground, ClassID_BoxCollider2D).SetSize(Vector2f(60, 1));
            for (int i = 0; i < kBodies; ++i)
            {
                Quarn::GameObject& object = NewGameObject("Box");
                object.GetComponentTransform().SetPosition(Vector3f(BoxPosition(i).x, BoxPosition(i).y, 0));
                AddComponentOfClass<Rigidbody2D>(object, ClassID_Rigidbody2D);
                AddComponentOfClass<BoxCollider2D>(object, ClassID_BoxCollider2D);
            }
            Physics2DManager& manager = *GetPhysics2DManager();
            state.ResumeTiming();
            for (int step = 0; step < kSteps; ++step)
                manager.FixedUpdate();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void BM_FallingBoxes2D_Box2D(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            b2World world(b2Vec2(0.0F, -9.81F));
            b2BodyDef groundDef;
            b2Body* ground = world.CreateBody(&groundDef);
            b2PolygonShape groundShape;
            groundShape.SetAsBox(30.0F, 0.5F, b2Vec2(18.0F, -0.5F), 0.0F);
            b2FixtureDef groundFixture;
            groundFixture.shape = &groundShape;
            groundFixture.friction = 0.4F;
            ground->CreateFixture(&groundFixture);
            b2PolygonShape box;
            box.SetAsBox(0.5F, 0.5F);
            for (int i = 0; i < kBodies; ++i)
            {
                b2BodyDef def;
                def.type = b2_dynamicBody;
                def.position = BoxPosition(i);
                def.angularDamping = 0.05F;
                b2Body* body = world.CreateBody(&def);
                b2FixtureDef fixture;
                fixture.shape = &box;
                fixture.density = 1.0F;
                fixture.friction = 0.4F;
                body->CreateFixture(&fixture);
            }
            state.ResumeTiming();
            for (int step = 0; step < kSteps; ++step)
                world.Step(kStep, 8, 3);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(BM_FallingBoxes2D_Engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FallingBoxes2D_Box2D)->Unit(benchmark::kMillisecond)->Iterations(3);
