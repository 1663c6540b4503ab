/*
 * Adds a notifier component to a game object and passes the engine's collision and trigger
 * messages on to the callbacks stored in it. Both AddCollisionNotifier functions go through one
 * template and differ in the list member they hand it. When a message arrives, the private handler
 * invokes that list with the engine's argument and the notifier itself. The two notifier classes
 * share no state.
 */
#include "Scripts/VX/Physics/CollisionNotifiers.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace Oxbind::Literals;

namespace
{
// The pointer to member picks the delegate field that receives the callback, so both classes can
// use this code although their field names and callback types differ. gameObject is used without a
// null test, so callers must pass an existing one.
template <class Notifier, class Callback>
Ref<Notifier> AddNotifier(Ref<QuarnEngine::GameObject> gameObject, Ref<Callback> callback, Ref<Callback> Notifier::*list)
{
    // Combine returns a new delegate instead of changing the old one, so its result has to be
    // stored back in the field.
    Ref<Notifier> notifier = gameObject->template AddComponent<Notifier>();
    (*notifier).*list = System::Delegate::Combine<Callback>((*notifier).*list, callback);
    return notifier;
}
} // namespace

Ref<Physics2D_CollisionNotifier_OnCollisionEnter2D> Physics2D_CollisionNotifier_OnCollisionEnter2D::AddCollisionNotifier(
    Ref<QuarnEngine::GameObject> a_rGameObject, Ref<CollisionDelegate> a_rCallback)
{
    return AddNotifier(a_rGameObject, a_rCallback, &Physics2D_CollisionNotifier_OnCollisionEnter2D::onCollisionEnter2D);
}

void Physics2D_CollisionNotifier_OnCollisionEnter2D::OnCollisionEnter(Ref<QuarnEngine::Collision> a_rCollision)
{
    // The list is null while no callback has been added, for example on a component placed from
    // the menu, and the message is then dropped. The local keeps this call on one list even if a
    // callback replaces the field.
    if (Ref<CollisionDelegate> callbacks = onCollisionEnter2D)
        callbacks->Invoke(a_rCollision, this);
}

Ref<Physics2D_CollisionNotifier_OnTriggerEnter2D> Physics2D_CollisionNotifier_OnTriggerEnter2D::AddCollisionNotifier(
    Ref<QuarnEngine::GameObject> a_rGameObject, Ref<CollisionDelegate> a_rCallback)
{
    return AddNotifier(a_rGameObject, a_rCallback, &Physics2D_CollisionNotifier_OnTriggerEnter2D::onTriggerEnter2D);
}

void Physics2D_CollisionNotifier_OnTriggerEnter2D::OnTriggerEnter(Ref<QuarnEngine::Collider> a_rOther)
{
    // Same rule for an empty list. A trigger message carries just the other collider, so callbacks
    // get no contact data here.
    if (Ref<CollisionDelegate> callbacks = onTriggerEnter2D)
        callbacks->Invoke(a_rOther, this);
}

OXBIND_DEFINE_CLASS(Physics2D_CollisionNotifier_OnCollisionEnter2D, CollisionDelegate)
void Physics2D_CollisionNotifier_OnCollisionEnter2D::CollisionDelegate::Bind(ClassBuilder<CollisionDelegate>& c)
{
    c.Sealed();
    // Return type first, then the parameters in order; they must match CollisionDelegate::Invoke
    // in the header.
    c.DelegateInvoke<void, Ref<QuarnEngine::Collision>, Ref<Physics2D_CollisionNotifier_OnCollisionEnter2D>>();
}

OXBIND_DEFINE_CLASS(, Physics2D_CollisionNotifier_OnCollisionEnter2D)
void Physics2D_CollisionNotifier_OnCollisionEnter2D::Bind(ClassBuilder<Physics2D_CollisionNotifier_OnCollisionEnter2D>& c)
{
    using N = Physics2D_CollisionNotifier_OnCollisionEnter2D;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Physics2D/Physics2D_CollisionNotifier_OnCollisionEnter2D"_s);
    c.Field("onCollisionEnter2D", &N::onCollisionEnter2D);
    c.Method("AddCollisionNotifier", &N::AddCollisionNotifier);
    // Registered under the 3D message name, without the 2D suffix that the class and field carry.
    c.Method("OnCollisionEnter", &N::OnCollisionEnter, Access::Private);
}

OXBIND_DEFINE_CLASS(Physics2D_CollisionNotifier_OnTriggerEnter2D, CollisionDelegate)
void Physics2D_CollisionNotifier_OnTriggerEnter2D::CollisionDelegate::Bind(ClassBuilder<CollisionDelegate>& c)
{
    c.Sealed();
    c.DelegateInvoke<void, Ref<QuarnEngine::Collider>, Ref<Physics2D_CollisionNotifier_OnTriggerEnter2D>>();
}

OXBIND_DEFINE_CLASS(, Physics2D_CollisionNotifier_OnTriggerEnter2D)
void Physics2D_CollisionNotifier_OnTriggerEnter2D::Bind(ClassBuilder<Physics2D_CollisionNotifier_OnTriggerEnter2D>& c)
{
    using N = Physics2D_CollisionNotifier_OnTriggerEnter2D;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Physics2D/Physics2D_CollisionNotifier_OnTriggerEnter2D"_s);
    c.Field("onTriggerEnter2D", &N::onTriggerEnter2D);
    c.Method("AddCollisionNotifier", &N::AddCollisionNotifier);
    c.Method("OnTriggerEnter", &N::OnTriggerEnter, Access::Private);
}
