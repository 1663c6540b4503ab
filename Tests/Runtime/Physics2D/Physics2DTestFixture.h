/*
 * Gives each 2D physics test a freshly started engine with default settings, and short helpers to
 * build its scene. SetUp goes in a fixed order: register the classes, start the engine, create and
 * reset the settings, put them in their slot, awake them and settle the clock. The helpers then
 * make an object at a position and attach a body or collider to it, returning references through
 * which the test changes or destroys what it built. Tests and SetUp share m_Settings, so a change
 * made through it governs the later queries and steps of that test.
 */
#pragma once

// The player-loop fixture with the 2D physics classes and the 2D settings in their context slot.
// Frames run the player loop, whose hook slots the 2D world fills.

#include <algorithm>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/PlayerLoopFixture.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/SceneBuilder.h"

class Physics2DFixture : public PlayerLoopFixture
{
protected:
    void SetUp() override
    {
        ClassRegistrationContext context;
        RegisterPhysics2DClasses(context);
        const int own[] = {ClassID_Physics2DSettings,     ClassID_Rigidbody2D,       ClassID_Collider2D,
                           ClassID_CircleCollider2D,      ClassID_BoxCollider2D,     ClassID_EdgeCollider2D,
                           ClassID_PhysicsMaterial2D,     ClassID_PolygonColliderBase2D, ClassID_PolygonCollider2D,
                           ClassID_Joint2D,               ClassID_AnchoredJoint2D,   ClassID_DistanceJoint2D,
                           ClassID_HingeJoint2D,          ClassID_SliderJoint2D,     ClassID_SpringJoint2D,
                           ClassID_WheelJoint2D};
        StartEngine(own);
        m_Settings = static_cast<Physics2DSettings*>(Object::Produce(ClassID_Physics2DSettings, 0, kMemBaseObject, kObjectCreateLocked));
        m_Settings->Reset();
        SetManagerPtrInContext(kPhysics2DSettings, m_Settings);
        // Comes after the reset because awaking hands the values on to Box2D's tuning record,
        // which must receive the defaults.
        m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        SettleClock();
    }

    // The object is placed before any component is added, so a collider made on it starts out at
    // its final place and depth.
    static Quarn::GameObject& NewObject(const Vector3f& position, Transform* parent = nullptr)
    {
        Quarn::GameObject& gameObject = NewGameObject("Object", parent);
        gameObject.GetComponentTransform().SetPosition(position);
        return gameObject;
    }
    static Rigidbody2D& AddBody(Quarn::GameObject& gameObject)
    {
        return AddComponentOfClass<Rigidbody2D>(gameObject, ClassID_Rigidbody2D);
    }
    // The size is set on the collider after it has been added and means full extents: 10 by 1 at
    // the origin has its top at y = 0.5.
    static BoxCollider2D& AddBox(Quarn::GameObject& gameObject, const Vector2f& size = Vector2f(1, 1))
    {
        BoxCollider2D& box = AddComponentOfClass<BoxCollider2D>(gameObject, ClassID_BoxCollider2D);
        box.SetSize(size);
        return box;
    }
    static CircleCollider2D& AddCircle(Quarn::GameObject& gameObject, float radius = 0.5F)
    {
        CircleCollider2D& circle = AddComponentOfClass<CircleCollider2D>(gameObject, ClassID_CircleCollider2D);
        circle.SetRadius(radius);
        return circle;
    }
    // The cast is unchecked, so the argument must really be a component; a game object or the
    // settings would be undefined behaviour.
    static Transform& TransformOf(Object& component)
    {
        return static_cast<Quarn::Component&>(component).GetGameObject().GetComponentTransform();
    }

    // Null until SetUp has run, and produced anew for each test, so changed settings don't carry
    // over to the next one.
    Physics2DSettings* m_Settings = nullptr;
};
