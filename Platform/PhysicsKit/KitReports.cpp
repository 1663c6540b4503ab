// Trigger and contact reports: found after each simulate, kept, and handed to the user's report
// objects inside fetchResults on the caller's thread. Triggers never reach Bullet's solver; their
// overlaps are tested here, shape against shape.

#include "Platform/PhysicsKit/Internal/KitInternal.h"

#include <algorithm>

namespace PhysicsKit
{
namespace
{
// Turns Bullet's geometry into events that wait in the scene until the user collects them.
// Detection runs in two passes, DetectTriggers and then DetectContacts; both stamp the pairs they
// find with m_DetectStamp, and a remembered pair whose stamp is old has stopped touching. Because
// the first pass advances the stamp that the second one reads, their order matters.
// AddContactReport supplies the contact slots, fetchResults empties the queues through the
// callbacks, and ForgetShape and ForgetActor take dying objects out of the remembered pairs and
// the waiting events.
class OverlapResult : public btCollisionWorld::ContactResultCallback
{
public:
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                             int) override
    {
        // Bullet also hands over points that are still a small distance apart; only a distance of
        // zero or less counts as an overlap, so a near miss does not fire a trigger.
        if (point.getDistance() <= 0.0F)
            overlapping = true;
        return 0;
    }
    bool overlapping = false;
};
} // namespace

// Finds the kit shape behind one side of a contact point. The direct shape is tried first, so
// childIndex matters only for compounds. The result is null when the object has neither a direct
// shape nor a compound, or when the index lies outside the child list, so callers must accept
// null.
const ShapeImpl* ShapeOfPoint(const ActorImpl& actor, const btCollisionObject* object, int childIndex)
{
    if (actor.DirectShape() != nullptr)
        return actor.DirectShape();
    const btCollisionShape* shape = object->getCollisionShape();
    if (!shape->isCompound())
        return nullptr;
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
        return nullptr;
    return static_cast<const ShapeImpl*>(compound->getChildShape(childIndex)->getUserPointer());
}

void SceneImpl::DetectTriggers()
{
    // Advanced even when the scene has no triggers: the leave loop below would otherwise see old
    // pairs as current, and DetectContacts would take last pass's touches for ones it had already
    // handled in this pass.
    ++m_DetectStamp;
    // Only the search is skipped when no trigger shapes remain. The leave loop still runs, so
    // pairs remembered from earlier passes come to an end.
    if (m_TriggerShapeCount > 0)
    {
        std::vector<const btCollisionObject*> objects;
        ObjectCollector collector(objects);
        // Two loose collision objects that are never added to the world. Each carries one shape at
        // its world pose, so a shape of a compound actor is tested alone and not together with its
        // siblings.
        btCollisionObject probe0, probe1;
        for (ActorImpl* actor : m_Actors)
        {
            for (uint32_t s = 0; s < actor->getNbShapes(); ++s)
            {
                ShapeImpl& trigger = *static_cast<ShapeImpl*>(actor->getShapes()[s]);
                if (!trigger.IsTrigger() || trigger.IsWheel())
                    continue;
                btVector3 lo, hi;
                trigger.WorldAabb(lo, hi);
                objects.clear();
                // The broadphase knows whole objects only, so this gives candidates. A large
                // compound can be listed although none of its shapes is near the trigger, which is
                // why the box of each shape is tested again below.
                m_Broadphase->aabbTest(lo, hi, collector);
                probe0.setCollisionShape(trigger.Bullet());
                probe0.setWorldTransform(trigger.WorldTransform());
                for (const btCollisionObject* object : objects)
                {
                    ActorImpl* other = static_cast<ActorImpl*>(object->getUserPointer());
                    // Two static actors never meet.
                    if (other == nullptr || other == actor || (!actor->isDynamic() && !other->isDynamic()))
                        continue;
                    for (uint32_t o = 0; o < other->getNbShapes(); ++o)
                    {
                        ShapeImpl& shape = *static_cast<ShapeImpl*>(other->getShapes()[o]);
                        // Triggers do not sense other triggers or wheels, and a pair of groups
                        // whose collision is switched off raises no trigger events either.
                        if (shape.IsTrigger() || shape.IsWheel() || !GroupsCollide(trigger.getGroup(), shape.getGroup()))
                            continue;
                        btVector3 otherLo, otherHi;
                        shape.WorldAabb(otherLo, otherHi);
                        if (!TestAabbAgainstAabb2(lo, hi, otherLo, otherHi))
                            continue;
                        probe1.setCollisionShape(shape.Bullet());
                        probe1.setWorldTransform(shape.WorldTransform());
                        OverlapResult result;
                        // The exact and costly test, reached only by pairs that passed the group
                        // and box checks.
                        m_World->contactPairTest(&probe0, &probe1, result);
                        if (!result.overlapping)
                            continue;
                        auto it = std::find_if(m_Triggers.begin(), m_Triggers.end(),
                                               [&](const TriggerState& t) { return t.trigger == &trigger && t.other == &shape; });
                        // A pair enters in the pass that first finds it and stays in later ones.
                        // Found in passes 5 and 6 but not in 7, it gives enter, stay, and then
                        // leave, because its stamp is still 6 when the loop below compares it with
                        // 7.
                        uint32_t status = kShapeTriggerOnStay;
                        if (it == m_Triggers.end())
                        {
                            m_Triggers.push_back(TriggerState{&trigger, &shape, m_DetectStamp});
                            status = kShapeTriggerOnEnter;
                        }
                        else
                            it->stamp = m_DetectStamp;
                        // The flags filter the event, not the memory: the pair is stored above
                        // either way, so a trigger that asks only for leave events still gets
                        // them.
                        if ((trigger.getFlags() & status) != 0)
                            m_TriggerEvents.push_back(TriggerEvent{&trigger, &shape, status});
                    }
                }
            }
        }
    }
    // The index moves on only when an entry is kept; after an erase the next entry has slid into
    // the same place.
    for (size_t i = 0; i < m_Triggers.size();)
    {
        if (m_Triggers[i].stamp == m_DetectStamp)
        {
            ++i;
            continue;
        }
        if ((m_Triggers[i].trigger->getFlags() & kShapeTriggerOnLeave) != 0)
            m_TriggerEvents.push_back(TriggerEvent{m_Triggers[i].trigger, m_Triggers[i].other, kShapeTriggerOnLeave});
        m_Triggers.erase(m_Triggers.begin() + long(i));
    }
}

// Works in two sweeps. The first walks Bullet's manifolds, marks touching actor pairs with the
// current stamp and fills their reports; the second ends pairs that were not marked. dt is the
// length of the last step and is used to turn impulses into forces.
void SceneImpl::DetectContacts(float dt)
{
    const uint32_t stamp = m_DetectStamp;
    const float skin = SDKParameter(kParamSkinWidth);
    const int manifolds = m_Dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m)
    {
        btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(m);
        ActorImpl* a = static_cast<ActorImpl*>(manifold->getBody0()->getUserPointer());
        ActorImpl* b = static_cast<ActorImpl*>(manifold->getBody1()->getUserPointer());
        if (a == nullptr || b == nullptr)
            continue;
        const uint32_t flags = PairFlags(a->getGroup(), b->getGroup());
        // Pairs that want no touch events are never entered in m_Touching, so they cost no more
        // than the flag lookup.
        if ((flags & (kNotifyOnStartTouch | kNotifyOnEndTouch | kNotifyOnTouch)) == 0)
            continue;
        // Bullet keeps points a little apart; within the skin width they touch.
        int touching = 0;
        for (int p = 0; p < manifold->getNumContacts(); ++p)
            if (manifold->getContactPoint(p).getDistance() <= skin)
                ++touching;
        if (touching == 0)
            continue;
        // The key is sorted by address, so a manifold listing (a, b) and another listing (b, a)
        // share one entry. The state itself keeps the order of the manifold that created it, and
        // this order decides who is actor 0 in the reports.
        const ActorPair key{std::min(a, b), std::max(a, b)};
        // An existing entry is left as it is. A new one starts with stamp 0 and no report, and
        // inserted.second tells the two cases apart.
        auto inserted = m_Touching.try_emplace(key, TouchState{a, b, 0, -1, 0});
        TouchState& state = inserted.first->second;
        const bool started = inserted.second;
        // Several manifolds can belong to one actor pair. The first in a pass opens the report,
        // and the rest find the stamp current and add to it, so the pair is reported once per
        // pass.
        if (state.stamp != stamp)
        {
            state.stamp = stamp;
            state.report = -1;
            // With start and touch both requested, a new pair gets one report carrying both bits,
            // and in the next pass one carrying only the touch bit.
            const uint32_t events = (started ? uint32_t(kNotifyOnStartTouch) : 0u) | kNotifyOnTouch;
            if ((flags & events) != 0)
                state.report = int(AddContactReport(state.actor0, state.actor1, flags & events));
        }
        // No report was wanted for this pass, as when only the end of touch is requested. The pair
        // has been stamped all the same, so its end can be noticed later.
        if (state.report < 0)
            continue;
        // Taken only after AddContactReport has run, since that call may grow m_Contacts. No slot
        // is added while this reference is in use.
        ContactPair& pair = m_Contacts[size_t(state.report)];
        // Normals and forces as seen by actor 0: Bullet's normal points from its body 1 to body 0.
        const bool swapped = manifold->getBody0()->getUserPointer() != state.actor0;
        const float sign = swapped ? -1.0F : 1.0F;
        // Force is impulse over time: an impulse of 0.5 in a step of 0.02 gives 25. Without
        // elapsed time the factor is 0, so such a pass adds points but no force.
        const float inverseDt = dt > 0.0F ? 1.0F / dt : 0.0F;
        // Starts from the sums already in the report, so the forces of a pair's other manifolds
        // are kept.
        btVector3 normalForce(pair.sumNormalForce.x, pair.sumNormalForce.y, pair.sumNormalForce.z);
        btVector3 frictionForce(pair.sumFrictionForce.x, pair.sumFrictionForce.y, pair.sumFrictionForce.z);
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() > skin)
                continue;
            // Looked up in the manifold's own order, where a belongs to body 0 and m_index0, and
            // exchanged afterwards to match the report's actors. Swapping earlier would pair a
            // child index with the wrong actor.
            const ShapeImpl* s0 = ShapeOfPoint(*a, manifold->getBody0(), point.m_index0);
            const ShapeImpl* s1 = ShapeOfPoint(*b, manifold->getBody1(), point.m_index1);
            if (swapped)
                std::swap(s0, s1);
            ContactShapePair* shapes = nullptr;
            for (ContactShapePair& existing : pair.shapePairs)
                if (existing.shapes[0] == s0 && existing.shapes[1] == s1)
                    shapes = &existing;
            if (shapes == nullptr)
            {
                pair.shapePairs.emplace_back();
                shapes = &pair.shapePairs.back();
                shapes->shapes[0] = const_cast<ShapeImpl*>(s0);
                shapes->shapes[1] = const_cast<ShapeImpl*>(s1);
            }
            const btVector3 normal = point.m_normalWorldOnB * sign;
            ContactPatch* patch = nullptr;
            // Points whose normals are nearly parallel, within about 2.6 degrees, share a patch.
            // The comparison is with the normal of the point that opened the patch, which is not
            // averaged later.
            for (ContactPatch& existing : shapes->patches)
                if (ToBt(existing.normal).dot(normal) > 0.999F)
                    patch = &existing;
            if (patch == nullptr)
            {
                shapes->patches.emplace_back();
                patch = &shapes->patches.back();
                patch->normal = FromBt(normal);
            }
            patch->points.push_back(FromBt(point.getPositionWorldOnB()));
            normalForce += normal * (point.m_appliedImpulse * inverseDt);
            // The sign is applied here by hand because the friction directions come straight from
            // Bullet, while the normal above has already been turned towards actor 0.
            frictionForce += (point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                              point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2) * (sign * inverseDt);
        }
        pair.sumNormalForce = FromBt(normalForce);
        pair.sumFrictionForce = FromBt(frictionForce);
    }
    for (auto it = m_Touching.begin(); it != m_Touching.end();)
    {
        if (it->second.stamp == stamp)
        {
            it->second.missed = 0;
            ++it;
            continue;
        }
        // Bullet drops a rolling contact for a single step now and then: a pair ends touching only
        // after two steps without contacts (a refresh without time does not count).
        if (dt > 0.0F && ++it->second.missed < 2)
        {
            ++it;
            continue;
        }
        const uint32_t flags = PairFlags(it->second.actor0->getGroup(), it->second.actor1->getGroup());
        if ((flags & kNotifyOnEndTouch) != 0)
            AddContactReport(it->second.actor0, it->second.actor1, kNotifyOnEndTouch);
        it = m_Touching.erase(it);
    }
}

// Hands out the next contact slot and returns its index, which stays good when the list grows.
// Slots are reused between fetches: only the first m_ContactCount are live, and m_ContactEvents
// runs parallel to m_Contacts. With three slots and a count of 2, slot 2 is filled again and
// nothing is allocated for it.
size_t SceneImpl::AddContactReport(ActorImpl* actor0, ActorImpl* actor1, uint32_t events)
{
    if (m_ContactCount == m_Contacts.size())
    {
        m_Contacts.emplace_back();
        m_ContactEvents.push_back(0);
    }
    ContactPair& pair = m_Contacts[m_ContactCount];
    pair.actors[0] = actor0;
    pair.actors[1] = actor1;
    // A reused slot still holds the shape pairs and forces of an older report, and DetectContacts
    // adds to what it finds, so both must be emptied here.
    pair.shapePairs.clear();
    pair.sumNormalForce = Vec3{};
    pair.sumFrictionForce = Vec3{};
    m_ContactEvents[m_ContactCount] = events;
    return m_ContactCount++;
}

// Delivers in a fixed order: cloth results, triggers, contacts, joint breaks. The argument is
// unused and the result is always true, because simulate has finished its work before it returns.
bool SceneImpl::fetchResults(bool)
{
    WriteClothResults();
    // The lists are taken first: a report may simulate again.
    std::vector<TriggerEvent> triggers;
    triggers.swap(m_TriggerEvents);
    // Events emptied by ForgetShape have null shapes and are passed over. Without a report object
    // the events are dropped, not saved for later.
    if (m_TriggerReport != nullptr)
        for (const TriggerEvent& event : triggers)
            if (event.trigger != nullptr && event.other != nullptr)
                m_TriggerReport->onTrigger(*event.trigger, *event.other, event.status);
    const size_t count = m_ContactCount;
    m_ContactCount = 0;
    if (m_ContactReport != nullptr)
        for (size_t i = 0; i < count; ++i)
            m_ContactReport->onContactNotify(m_Contacts[i], m_ContactEvents[i]);
    triggers.clear();
    // Gives the emptied buffer back so its memory serves the next pass, unless a report has queued
    // new events, which must not be lost.
    if (m_TriggerEvents.empty())
        m_TriggerEvents.swap(triggers);
    // By index: a report may release joints (their entries go null) or step again (adding more).
    for (size_t i = 0; i < m_JointBreaks.size(); ++i)
    {
        JointImpl* joint = m_JointBreaks[i].joint;
        if (joint == nullptr || m_Notify == nullptr)
            continue;
        if (m_Notify->onJointBreak(m_JointBreaks[i].impulse, joint->Interface()))
        {
            // A true answer asks for the joint to be released, but the callback may have done that
            // itself. Searching by pointer touches nothing in the joint until it is known to be
            // still in the list.
            auto it = std::find(m_Joints.begin(), m_Joints.end(), joint);
            if (it != m_Joints.end())
                releaseJoint(joint->Interface());
        }
    }
    m_JointBreaks.clear();
    return true;
}

// Removes a shape from the trigger and contact records. Its trigger pairs vanish without a leave
// event, while contact reports that are already waiting stay, with that side emptied and marked as
// deleted.
void SceneImpl::ForgetShape(ShapeImpl& shape)
{
    m_Triggers.erase(std::remove_if(m_Triggers.begin(), m_Triggers.end(),
                                    [&](const TriggerState& t) { return t.trigger == &shape || t.other == &shape; }),
                     m_Triggers.end());
    // Both pointers are cleared so that fetchResults skips the whole event; the list keeps its
    // length.
    for (TriggerEvent& event : m_TriggerEvents)
        if (event.trigger == &shape || event.other == &shape)
            event.trigger = event.other = nullptr;
    for (size_t i = 0; i < m_ContactCount; ++i)
        for (ContactShapePair& pair : m_Contacts[i].shapePairs)
            for (int side = 0; side < 2; ++side)
                if (pair.shapes[side] == &shape)
                {
                    pair.shapes[side] = nullptr;
                    pair.deleted[side] = true;
                }
}

// Takes an actor out of the touch table and the waiting reports. The actor must still be intact
// here, because its group is read to find the pair's flags.
void SceneImpl::ForgetActor(ActorImpl& actor)
{
    for (auto it = m_Touching.begin(); it != m_Touching.end();)
    {
        TouchState& state = it->second;
        if (state.actor0 != &actor && state.actor1 != &actor)
        {
            ++it;
            continue;
        }
        // The touch ends with the actor: the other side hears of it at the next fetch, the
        // released side empty.
        if ((PairFlags(state.actor0->getGroup(), state.actor1->getGroup()) & kNotifyOnEndTouch) != 0)
            AddContactReport(state.actor0 == &actor ? nullptr : state.actor0, state.actor1 == &actor ? nullptr : state.actor1,
                             kNotifyOnEndTouch);
        it = m_Touching.erase(it);
    }
    // Reports queued earlier, for touches that began or went on, may name the actor too; those
    // stay in the queue with a null in its place.
    for (size_t i = 0; i < m_ContactCount; ++i)
        for (Actor*& reported : m_Contacts[i].actors)
            if (reported == &actor)
                reported = nullptr;
}
} // namespace PhysicsKit
