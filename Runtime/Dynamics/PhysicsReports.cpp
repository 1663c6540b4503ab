// The kit's trigger, contact and joint reports: recorded inside the kit's fetch without touching
// game state, delivered as script messages once the poses are written back.

#include <algorithm>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Misc/BatchDelete.h"

using Quarn::GameObject;

namespace
{
Collider* ColliderOf(const PhysicsKit::Shape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->getUserData()) : nullptr;
}

// Just a fallback for contacts without points; an actor with no shapes gives null.
Collider* FirstCollider(const PhysicsKit::Actor* actor)
{
    return actor != nullptr && actor->getNbShapes() != 0 ? ColliderOf(actor->getShapes()[0]) : nullptr;
}

// The actor's user data is taken as a Rigidbody without a check, so whoever sets it must store a
// Rigidbody or null.
Rigidbody* BodyOf(const PhysicsKit::Actor* actor)
{
    return actor != nullptr ? static_cast<Rigidbody*>(actor->getUserData()) : nullptr;
}

// An actor that is missing or not dynamic counts as standing still, so relative velocities can be
// formed without special cases.
Vector3f VelocityOf(const PhysicsKit::Actor* actor)
{
    return actor != nullptr && actor->isDynamic() ? FromKit(actor->getLinearVelocity()) : Vector3f(0.0F, 0.0F, 0.0F);
}
} // namespace

class TriggerMessage : public PhysicsKit::UserTriggerReport
{
public:
    explicit TriggerMessage(std::vector<RecordedTrigger>& list) : m_List(list) {}
    void onTrigger(PhysicsKit::Shape& trigger, PhysicsKit::Shape& other, uint32_t status) override
    {
        // Either collider may be null here; ProcessRecordedReports skips such entries.
        m_List.push_back(RecordedTrigger{int(status), ColliderOf(&trigger), ColliderOf(&other)});
    }

private:
    std::vector<RecordedTrigger>& m_List;
};

// The list and the count belong to the manager and are used by reference. The list only grows, and
// the count tells how many records are live: after a step with 5 pairs, a step with 3 rewrites
// records 0 to 2 and leaves 3 and 4 unread. This keeps the storage of each record's contacts for
// reuse.
class ContactMessage : public PhysicsKit::UserContactReport
{
public:
    ContactMessage(std::vector<Collision>& list, size_t& count) : m_List(list), m_Count(count) {}
    void onContactNotify(PhysicsKit::ContactPair& pair, uint32_t events) override
    {
        if (m_Count == m_List.size())
            m_List.emplace_back();
        Collision& record = m_List[m_Count++];
        record.events = int(events);
        // A reused record still carries the true that SendCollision left in it.
        record.flipped = false;
        record.rigidbody0 = BodyOf(pair.actors[0]);
        record.rigidbody1 = BodyOf(pair.actors[1]);
        record.sumNormalForce = FromKit(pair.sumNormalForce);
        record.sumFrictionForce = FromKit(pair.sumFrictionForce);
        // Velocity of side 0 as seen from side 1: (3,0,0) and (1,0,0) give (2,0,0). ViewCollision
        // fixes the sign for each receiver.
        record.relativeVelocity = VelocityOf(pair.actors[0]) - VelocityOf(pair.actors[1]);
        record.contacts.clear();
        for (const PhysicsKit::ContactShapePair& shapes : pair.shapePairs)
        {
            // A deleted shape must not be dereferenced, so its side is recorded as null while the
            // contact points are still kept.
            Collider* collider0 = shapes.deleted[0] ? nullptr : ColliderOf(shapes.shapes[0]);
            Collider* collider1 = shapes.deleted[1] ? nullptr : ColliderOf(shapes.shapes[1]);
            for (const PhysicsKit::ContactPatch& patch : shapes.patches)
                for (const PhysicsKit::Vec3& point : patch.points)
                    record.contacts.push_back(ContactPoint{collider0, collider1, FromKit(point), FromKit(patch.normal)});
        }
        // The colliders that touched, so a compound body's script sees the right one; the actors'
        // first shapes only when there is no point.
        if (!record.contacts.empty())
        {
            record.collider0 = record.contacts[0].collider0;
            record.collider1 = record.contacts[0].collider1;
        }
        else
        {
            record.collider0 = FirstCollider(pair.actors[0]);
            record.collider1 = FirstCollider(pair.actors[1]);
        }
    }

private:
    std::vector<Collision>& m_List;
    size_t& m_Count;
};

class BrokenJointMessage : public PhysicsKit::UserNotify
{
public:
    explicit BrokenJointMessage(std::vector<RecordedJointBreak>& list) : m_List(list) {}
    bool onJointBreak(float impulse, PhysicsKit::Joint& brokenJoint) override
    {
        Quarn::Joint* joint = static_cast<Quarn::Joint*>(brokenJoint.getUserData());
        // The kit releases its joint on our answer: the component lets go of it first.
        if (joint != nullptr)
            joint->ForgetKitJoint();
        // The ID is stored and not the pointer, so delivery can look the component up afresh and
        // notice when it has gone.
        m_List.push_back(RecordedJointBreak{impulse, joint != nullptr ? joint->GetInstanceID() : 0});
        return true;
    }

private:
    std::vector<RecordedJointBreak>& m_List;
};

// Shows the record from the receiver's side, with the other party's body and collider in the view.
// Unflipped, the receiver is side 0. With velocities (3,0,0) and (1,0,0), side 0 sees (-2,0,0) and
// side 1 sees (2,0,0): in both cases the other's velocity relative to the receiver.
CollisionView ViewCollision(const Collision& collision)
{
    CollisionView view;
    const bool flipped = collision.flipped;
    view.rigidbody = flipped ? collision.rigidbody0 : collision.rigidbody1;
    view.collider = flipped ? collision.collider0 : collision.collider1;
    view.relativeVelocity = flipped ? collision.relativeVelocity : -collision.relativeVelocity;
    view.contacts.reserve(collision.contacts.size());
    for (const ContactPoint& contact : collision.contacts)
    {
        if (flipped)
            view.contacts.push_back(ContactPoint{contact.collider1, contact.collider0, contact.point, -contact.normal});
        else
            view.contacts.push_back(contact);
    }
    return view;
}

void PhysicsManager::CreateReports()
{
    // Earlier reports are deleted first, so calling this again does not leak them. The new ones
    // refer to the manager's own lists, so they have to be removed before the manager goes.
    CleanupReports();
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    scene->setUserTriggerReport(new TriggerMessage(m_RecordedTriggers));
    scene->setUserContactReport(new ContactMessage(m_RecordedContacts, m_RecordedContactCount));
    scene->setUserNotify(new BrokenJointMessage(m_RecordedJointBreaks));
}

// The reports are reached through the scene, so this has to run while the scene still exists. Each
// is detached before it is deleted, so the scene never holds a dangling report.
void PhysicsManager::CleanupReports()
{
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    PhysicsKit::UserTriggerReport* trigger = scene->getUserTriggerReport();
    scene->setUserTriggerReport(nullptr);
    delete trigger;
    PhysicsKit::UserContactReport* contact = scene->getUserContactReport();
    scene->setUserContactReport(nullptr);
    delete contact;
    PhysicsKit::UserNotify* notify = scene->getUserNotify();
    scene->setUserNotify(nullptr);
    delete notify;
}

namespace
{
GameObject& GameObjectOf(Quarn::Component& component)
{
    return component.GetGameObject();
}

Quarn::Component& BodyOrCollider(Collider& collider)
{
    Rigidbody* body = collider.GetRigidbody();
    return body != nullptr ? static_cast<Quarn::Component&>(*body) : collider;
}

void SendTo(GameObject& gameObject, const MessageIdentifier& message, Object* argument, int kind)
{
    MessageData data;
    data.SetPointer(argument, kind);
    gameObject.SendMessageAny(message, data);
}

const MessageIdentifier& TriggerMessageFor(int status)
{
    // The status is compared as a whole value, not as bit flags, and whatever is neither enter nor
    // leave counts as stay.
    return status == PhysicsKit::kShapeTriggerOnEnter ? kEnterTrigger : (status == PhysicsKit::kShapeTriggerOnLeave ? kExitTrigger : kStayTrigger);
}

// Sends one record to both sides, each time to the body if there is one and otherwise to the
// collider. Both messages carry a pointer to the same record, and the flipped flag set before each
// send tells the reader which side it is on.
void SendCollision(Collision& record, const MessageIdentifier& message)
{
    Quarn::Component* receiver0 = record.rigidbody0 != nullptr ? static_cast<Quarn::Component*>(record.rigidbody0) : record.collider0;
    Quarn::Component* receiver1 = record.rigidbody1 != nullptr ? static_cast<Quarn::Component*>(record.rigidbody1) : record.collider1;
    MessageData data;
    data.SetPointer(&record, ClassID_Collision);
    record.flipped = false;
    // A side without a component or game object is passed over, and the other side still gets its
    // message.
    if (receiver0 != nullptr && receiver0->GetGameObjectPtr() != nullptr)
        receiver0->GetGameObject().SendMessageAny(message, data);
    record.flipped = true;
    if (receiver1 != nullptr && receiver1->GetGameObjectPtr() != nullptr)
        receiver1->GetGameObject().SendMessageAny(message, data);
}
} // namespace

// Delivers triggers, then contacts, then joint breaks, and empties each list after its turn so
// nothing is sent twice.
void PhysicsManager::ProcessRecordedReports()
{
    // The pointers recorded stay valid: nothing may be destroyed at once until delivery ends.
    SetDisableImmediateDestruction(true);
    for (size_t i = 0; i < m_RecordedTriggers.size(); ++i)
    {
        const RecordedTrigger& trigger = m_RecordedTriggers[i];
        Collider* t = trigger.triggerCollider;
        Collider* o = trigger.otherCollider;
        if (t == nullptr || o == nullptr)
            continue;
        const MessageIdentifier& message = TriggerMessageFor(trigger.status);
        SendTo(GameObjectOf(*t), message, o, ClassID_Collider);
        GameObject& otherBody = GameObjectOf(BodyOrCollider(*o));
        SendTo(otherBody, message, t, ClassID_Collider);
        // Up to four messages go out per pair, and these comparisons prevent duplicates. Take a
        // trigger on a child of a body, touched by a collider with no body: the child and the
        // collider's object each get one, this step is skipped as both objects are the same, and
        // the trigger's body gets the last.
        if (&otherBody != &GameObjectOf(*o) && o->GetIsTrigger())
            SendTo(GameObjectOf(*o), message, t, ClassID_Collider);
        GameObject& triggerBody = GameObjectOf(BodyOrCollider(*t));
        if (&triggerBody != &GameObjectOf(*t))
            SendTo(triggerBody, message, o, ClassID_Collider);
    }
    m_RecordedTriggers.clear();
    for (size_t i = 0; i < m_RecordedContactCount; ++i)
    {
        Collision& record = m_RecordedContacts[i];
        // The events are bit flags tested one by one, so a record with both start and end set
        // sends enter and then exit.
        if ((record.events & PhysicsKit::kNotifyOnStartTouch) != 0)
            SendCollision(record, kEnterContact);
        if ((record.events & PhysicsKit::kNotifyOnEndTouch) != 0)
            SendCollision(record, kExitContact);
        if ((record.events & PhysicsKit::kNotifyOnTouch) != 0)
            SendCollision(record, kStayContact);
    }
    // Only the count is reset; clearing the list would throw away the storage that ContactMessage
    // reuses.
    m_RecordedContactCount = 0;
    for (size_t i = 0; i < m_RecordedJointBreaks.size(); ++i)
    {
        const RecordedJointBreak breakRecord = m_RecordedJointBreaks[i];
        Quarn::Component* joint = dynamic_pptr_cast<Quarn::Component>(Object::IDToPointerNoThreadCheck(breakRecord.joint));
        // An inactive game object gets no message, but its broken joint is still destroyed below.
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr && joint->GetGameObject().IsActive())
        {
            MessageData data;
            data.SetFloat(breakRecord.impulse);
            joint->GetGameObject().SendMessageAny(kJointBreak, data);
        }
        // Scripts may have run during the message, so the component is looked up again by its ID
        // and the earlier pointer is not relied on.
        joint = dynamic_pptr_cast<Quarn::Component>(Object::IDToPointerNoThreadCheck(breakRecord.joint));
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
        {
            // Immediate destruction is let through for this one call and blocked again before the
            // next joint's message goes out.
            SetDisableImmediateDestruction(false);
            DestroyObjectHighLevel(joint);
            SetDisableImmediateDestruction(true);
        }
    }
    m_RecordedJointBreaks.clear();
    // Puts back the setting held from before and not a plain false, so destruction stays disabled
    // if it already was.
    SetDisableImmediateDestruction(m_ImmediateDestructionWasDisabled);
}
