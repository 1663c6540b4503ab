// The framework's classes over 3D and 2D physics: the physics modules' classes and internal calls,
// as the player's entries add them, and boxes written into the scene.
#pragma once

#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Tests/Scripts/VX/FrameworkScene.h"
#include "Tests/Support/SceneBuilder.h"

class PhysicsFrameworkScene : public FrameworkScene
{
protected:
    void SetUp() override
    {
        RegisterPhysicsInternalCalls();
        AddModuleClassRegistration(&RegisterPhysicsClasses);
        AddModuleClassRegistration(&RegisterPhysics2DClasses);
        FrameworkScene::SetUp();
    }

    // A box collider of that size at a world position, with a body of mass 1 when asked.
    static SceneObject::Setup Box(Vector3f position, Vector3f size, bool body, bool gravity = false, bool trigger = false)
    {
        return [=](Quarn::GameObject& gameObject) {
            gameObject.GetComponentTransform().SetPosition(position);
            BoxCollider& box = AddComponentOfClass<BoxCollider>(gameObject, ClassID_BoxCollider);
            box.SetSize(size);
            box.SetIsTrigger(trigger);
            if (body)
                AddComponentOfClass<Rigidbody>(gameObject, ClassID_Rigidbody).SetUseGravity(gravity);
        };
    }
    // A 2 × 2 box in 2D physics only, dynamic when asked.
    static SceneObject::Setup Box2D(Vector3f position, bool body)
    {
        return [=](Quarn::GameObject& gameObject) {
            gameObject.GetComponentTransform().SetPosition(position);
            if (body)
                AddComponentOfClass<Rigidbody2D>(gameObject, ClassID_Rigidbody2D);
            AddComponentOfClass<BoxCollider2D>(gameObject, ClassID_BoxCollider2D).SetSize(Vector2f(2, 2));
        };
    }


public:
    static Rigidbody& BodyOf(const char* name) { return *FindGameObject(name)->QueryComponent<Rigidbody>(); }
};
