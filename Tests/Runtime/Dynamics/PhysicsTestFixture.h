/*
 * Starts the engine with the physics classes for a test and offers helpers that build bodies and
 * colliders. SetUp has to finish before a helper is called, since they create objects of the
 * classes registered there. NewBody and NewGround return components of objects that are already
 * active. NewInactive with AddBox, AddSphere and AddBody lets a test set sizes and flags first and
 * call Activate itself.
 */
#pragma once

// The player-loop fixture with the physics classes and a physics manager in its context slot.
// Frames run the time manager and the physics hook slots the way the player loop calls them.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/D6Joints.h"
#include "Runtime/Dynamics/Joints.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/PlayerLoopFixture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/SceneBuilder.h"

// Two shapes of the manager's default skin width (0.01) rest this deep in each other.
const float kRestDepth = 2.0F * 0.01F;

// GoogleTest makes a new fixture object for each test and runs SetUp before the test's body, so no
// test inherits another's m_Manager pointer.
class PhysicsFixture : public PlayerLoopFixture
{
protected:
    void SetUp() override
    {
        // Registration comes before StartEngine, which is handed the ids of these same classes.
        RegisterClass_Rigidbody();
        RegisterClass_PhysicsManager();
        RegisterClass_PhysicMaterial();
        RegisterClass_Collider();
        RegisterClass_BoxCollider();
        RegisterClass_SphereCollider();
        RegisterClass_CapsuleCollider();
        RegisterClass_MeshCollider();
        RegisterClass_Joint();
        RegisterClass_HingeJoint();
        RegisterClass_FixedJoint();
        RegisterClass_SpringJoint();
        RegisterClass_CharacterJoint();
        RegisterClass_ConfigurableJoint();
        RegisterClass_WheelCollider();
        RegisterClass_ConstantForce();
        RegisterClass_RaycastCollider();
        RegisterClass_CharacterController();
        // The list names the eighteen classes registered above, so a class added in one place
        // belongs in the other too.
        const int physics[] = {ClassID_Rigidbody, ClassID_PhysicsManager, ClassID_Collider, ClassID_BoxCollider, ClassID_SphereCollider,
                               ClassID_CapsuleCollider, ClassID_MeshCollider, ClassID_PhysicMaterial, ClassID_Joint, ClassID_HingeJoint,
                               ClassID_FixedJoint, ClassID_SpringJoint, ClassID_CharacterJoint, ClassID_ConfigurableJoint,
                               ClassID_WheelCollider, ClassID_ConstantForce, ClassID_RaycastCollider, ClassID_CharacterController};
        StartEngine(physics);
        // Reset fills the fields before the awake reads them, and the context slot is set before
        // AwakeFromLoad so that a lookup made during the awake already finds this manager.
        m_Manager = static_cast<PhysicsManager*>(Object::Produce(ClassID_PhysicsManager, 0, kMemBaseObject, kObjectCreateLocked));
        m_Manager->Reset();
        SetManagerPtrInContext(kPhysicsManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Tests count fixed steps from here on; many rely on RunFrame(0.02) giving exactly one.
        SettleClock();
    }

    // A game object with a 1 kg Rigidbody at the position, awake in the active scene.
    Rigidbody& NewBody(const Vector3f& position, Transform* parent = nullptr, const char* name = "Body")
    {
        Quarn::GameObject& gameObject = NewGameObject(name, parent);
        // The object is already active, so the position has to be set before the Rigidbody is
        // added and awakes.
        gameObject.GetComponentTransform().SetPosition(position);
        return AddComponentOfClass<Rigidbody>(gameObject, ClassID_Rigidbody);
    }

    static Transform& TransformOf(Quarn::Component& component) { return component.GetGameObject().GetComponentTransform(); }

    // A game object at the position, made inactive so its components take their values first.
    static Quarn::GameObject& NewInactive(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        Quarn::GameObject& gameObject = NewGameObject(name, parent, false);
        gameObject.GetComponentTransform().SetPosition(position);
        return gameObject;
    }
    static BoxCollider& AddBox(Quarn::GameObject& gameObject, const Vector3f& size)
    {
        // The size follows the add, so on an object from NewInactive it is in place before the box
        // first awakes.
        BoxCollider& box = AddComponentOfClass<BoxCollider>(gameObject, ClassID_BoxCollider);
        box.SetSize(size);
        return box;
    }
    static SphereCollider& AddSphere(Quarn::GameObject& gameObject, float radius)
    {
        SphereCollider& sphere = AddComponentOfClass<SphereCollider>(gameObject, ClassID_SphereCollider);
        sphere.SetRadius(radius);
        return sphere;
    }
    static Rigidbody& AddBody(Quarn::GameObject& gameObject) { return AddComponentOfClass<Rigidbody>(gameObject, ClassID_Rigidbody); }
    // A static ground box (size, 1, size) with its top at y = 0.
    static BoxCollider& NewGround(float size = 20.0F)
    {
        // The centre lies half the height below zero: -0.5 + 1 / 2 puts the top at 0. With no
        // Rigidbody added, the box stays static.
        Quarn::GameObject& ground = NewInactive("Ground", Vector3f(0, -0.5F, 0));
        BoxCollider& box = AddBox(ground, Vector3f(size, 1, size));
        ground.Activate();
        return box;
    }

    // Null until SetUp has run; afterwards it is the same object as the one in the context slot.
    PhysicsManager* m_Manager = nullptr;
};
