// Physics2D_CollisionNotifier_OnCollisionEnter2D and Physics2D_CollisionNotifier_OnTriggerEnter2D:
// a game object's 3D collision-enter and trigger-enter messages turned into callback lists, each
// callback told which notifier called it. Whatever the names say, 2D messages never reach them.
#pragma once

#include "Platform/Oxbind/Delegate.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Collision.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

class Physics2D_CollisionNotifier_OnCollisionEnter2D : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Physics2D_CollisionNotifier_OnCollisionEnter2D, QuarnEngine::MonoBehaviour)
public:
    // delegate void CollisionDelegate(Collision a_rCollision, Physics2D_CollisionNotifier_OnCollisionEnter2D a_rNotifier);
    class CollisionDelegate final : public System::MulticastDelegate
    {
        OXBIND_CLASS(CollisionDelegate, System::MulticastDelegate)
    public:
        void Invoke(Oxbind::Ref<QuarnEngine::Collision> a_rCollision, Oxbind::Ref<Physics2D_CollisionNotifier_OnCollisionEnter2D> a_rNotifier)
        {
            InvokeTyped<void>(a_rCollision, a_rNotifier);
        }
    };

    Oxbind::Ref<CollisionDelegate> onCollisionEnter2D;

    // Always a new component, also where the game object has one.
    static Oxbind::Ref<Physics2D_CollisionNotifier_OnCollisionEnter2D> AddCollisionNotifier(Oxbind::Ref<QuarnEngine::GameObject> a_rGameObject,
                                                                                            Oxbind::Ref<CollisionDelegate> a_rCallback);

private:
    void OnCollisionEnter(Oxbind::Ref<QuarnEngine::Collision> a_rCollision);
};

class Physics2D_CollisionNotifier_OnTriggerEnter2D : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Physics2D_CollisionNotifier_OnTriggerEnter2D, QuarnEngine::MonoBehaviour)
public:
    // delegate void CollisionDelegate(Collider a_rOther, Physics2D_CollisionNotifier_OnTriggerEnter2D a_rNotifier);
    class CollisionDelegate final : public System::MulticastDelegate
    {
        OXBIND_CLASS(CollisionDelegate, System::MulticastDelegate)
    public:
        void Invoke(Oxbind::Ref<QuarnEngine::Collider> a_rOther, Oxbind::Ref<Physics2D_CollisionNotifier_OnTriggerEnter2D> a_rNotifier)
        {
            InvokeTyped<void>(a_rOther, a_rNotifier);
        }
    };

    Oxbind::Ref<CollisionDelegate> onTriggerEnter2D;

    static Oxbind::Ref<Physics2D_CollisionNotifier_OnTriggerEnter2D> AddCollisionNotifier(Oxbind::Ref<QuarnEngine::GameObject> a_rGameObject,
                                                                                          Oxbind::Ref<CollisionDelegate> a_rCallback);

private:
    void OnTriggerEnter(Oxbind::Ref<QuarnEngine::Collider> a_rOther);
};
