#pragma once

// The engine with the physics classes (the game's other classes as the catalogue has them), a
// physics manager and a time manager in their context slots, and a manual clock. Frames run the
// time manager and the physics hook slots the way the player loop calls them.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManualClock.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/SceneBuilder.h"

class PhysicsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClass_Rigidbody();
        RegisterClass_PhysicsManager();
        RegisterClass_PhysicMaterial();
        EngineBootstrapOptions options;
        for (int id : GameClassIDs())
            if (id != ClassID_Rigidbody && id != ClassID_PhysicsManager)
                options.classIDs.push_back(id);
        m_Engine = new ScopedEngine(options);
        SetGfxDevice(&m_Device);
        EnsureTestTimeManager();
        EnsureManager(kInputManager, ClassID_InputManager);
        EnsureManager(kDelayedCallManager, ClassID_DelayedCallManager);
        m_Manager = static_cast<PhysicsManager*>(Object::Produce(ClassID_PhysicsManager, 0, kMemBaseObject, kObjectCreateLocked));
        m_Manager->Reset();
        SetManagerPtrInContext(kPhysicsManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        // The first frame after a reset steps at the unchanged time, the next one a fixed 0.02 s:
        // from here on frames follow the clock.
        RunFrame(0.02);
        RunFrame(0.02);
    }
    void TearDown() override
    {
        delete m_Engine;
        m_Engine = nullptr;
        SetGfxDevice(nullptr);
    }

    static void EnsureManager(int slot, int classID)
    {
        if (GetManagerPtrFromContext(slot) != nullptr)
            return;
        Object* manager = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked);
        manager->Reset();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerPtrInContext(slot, manager);
    }

    // One player-loop frame without rendering; returns the number of fixed steps it ran.
    int RunFrame(double seconds)
    {
        m_Clock.Advance(seconds);
        EXPECT_TRUE(PlayerLoop(true, false));
        return GetFrameStats()->fixedStepCount;
    }

    // A game object with a 1 kg Rigidbody at the position, awake in the active scene.
    Rigidbody& NewBody(const Vector3f& position, Transform* parent = nullptr, const char* name = "Body")
    {
        Quarn::GameObject& gameObject = NewGameObject(name, parent);
        gameObject.GetComponentTransform().SetPosition(position);
        return AddComponentOfClass<Rigidbody>(gameObject, ClassID_Rigidbody);
    }

    static Transform& TransformOf(Rigidbody& body) { return body.GetGameObject().GetComponentTransform(); }

    ManualClock m_Clock;
    RecordingGfxDevice m_Device;
    ScopedEngine* m_Engine = nullptr;
    PhysicsManager* m_Manager = nullptr;
};
