/*
 * Files Box2D's callbacks in a hash map keyed by collider pair and later drains it into messages.
 * BeginPair opens a record or counts one more contact, PreSolve refreshes its manifold and
 * velocity, and EndPair closes it once the count falls to zero. ReportCollisions copies the
 * records worth telling into m_Reports and sends from those copies, so handlers may change the map
 * while messages go out. For that reason SetColliderCollisions and the Destroy calls work on both
 * the map and the pending copies.
 */
#include "Runtime/Physics2D/Internal/CollisionListener2D.h"

#include <cstdint>

#include <box2d/box2d.h>
#include <google/dense_hash_map>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
struct PairKey
{
    const Collider2D* first;
    const Collider2D* second;
    // Kept in the key: hashing never reads a collider.
    int firstID;
    int secondID;
    // The ids follow from the pointers, so comparing the pointers is enough.
    bool operator==(const PairKey& other) const { return first == other.first && second == other.second; }
};

struct PairKeyHash
{
    size_t operator()(const PairKey& key) const
    {
        // The first four steps of Jenkins' 32-bit integer hash, the second id mixed in at step two.
        uint32_t a = uint32_t(key.firstID);
        // Unsigned, so negative ids and overflowing sums wrap in a defined way.
        const uint32_t b = uint32_t(key.secondID);
        a = (a + 0x7ed55d16u) + (a << 12);
        a = (a ^ 0xc761c23cu ^ b) ^ (a >> 19);
        a = (a + 0x165667b1u) + (a << 5);
        a = (a + 0xd3a2646cu) ^ (a << 9);
        return a;
    }
};

// Puts the smaller instance id first, so both argument orders give one key: ids 12 and 7 become
// {b, a, 7, 12}. Both colliders are read here and must not be null.
PairKey MakeKey(const Collider2D* a, const Collider2D* b)
{
    const int idA = a->GetInstanceID();
    const int idB = b->GetInstanceID();
    return idA < idB ? PairKey{a, b, idA, idB} : PairKey{b, a, idB, idA};
}

// The fixture's user data holds its collider; callers test the result for null before using it.
Collider2D* OwnerOf(b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

bool IsLive(const Collider2D& collider)
{
    const Quarn::GameObject* gameObject = collider.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && collider.GetEnabled();
}

// Velocity of the body at world point p: the linear part plus the spin about the centre of mass.
// With v zero, w = 2 and p three units right of the centre, the result is (0, 6).
b2Vec2 PointVelocity(const b2Body& body, const b2Vec2& p)
{
    const b2Vec2 c = body.GetWorldCenter();
    const b2Vec2 v = body.GetLinearVelocity();
    const float w = body.GetAngularVelocity();
    return b2Vec2(v.x + -w * (p.y - c.y), v.y + w * (p.x - c.x));
}

// Empty receiver slots are normal here: a side without a Rigidbody2D, or one merged with its body
// by ReportCollisions.
void Send(Quarn::Component* receiver, const MessageIdentifier& message, MessageData& data)
{
    if (receiver != nullptr && receiver->GetGameObjectPtr() != nullptr)
        receiver->SendMessageAny(message, data);
}

// Reports being sent that involve the collider go quiet.
void SilenceReports(std::vector<Collision2D>& reports, const Collider2D* collider)
{
    // The copies are marked, not removed, because ReportCollisions may be walking this list and
    // holding a reference into it.
    for (Collision2D& copy : reports)
        if (copy.m_Collider == collider || copy.m_OtherCollider == collider)
            copy.m_State = Collision2D::kContactNone;
}
} // namespace

struct CollisionListener2D::Records
{
    google::dense_hash_map<PairKey, Collision2D, PairKeyHash> map;
};

CollisionListener2D::CollisionListener2D() : m_Records(new Records())
{
    // dense_hash_map needs its empty key before any other use and its deleted key before the first
    // erase, and neither may ever be inserted.
    m_Records->map.set_empty_key(PairKey{nullptr, nullptr, 0, 0});
    // Never a real key: a collider is never paired with itself.
    const Collider2D* deleted = reinterpret_cast<const Collider2D*>(uintptr_t(1));
    m_Records->map.set_deleted_key(PairKey{deleted, deleted, 0, 0});
}

CollisionListener2D::~CollisionListener2D()
{
    delete m_Records;
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    BeginPair(contact->GetFixtureA(), contact->GetFixtureB());
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    EndPair(contact->GetFixtureA(), contact->GetFixtureB());
}

void CollisionListener2D::BeginPair(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    Collider2D* a = OwnerOf(fixtureA);
    Collider2D* b = OwnerOf(fixtureB);
    // A collider with several fixtures can meet itself; such a pair gets no record.
    if (a == nullptr || b == nullptr || a == b)
        return;
    auto found = m_Records->map.find(MakeKey(a, b));
    if (found == m_Records->map.end())
    {
        // b2Vec2's default constructor leaves x and y unset, so the braces alone do not clear the
        // manifold's vectors. The zeroed state is kContactNone, which makes the code below treat
        // the record as a fresh touch.
        Collision2D zero{};
        zero.m_Manifold.normal.SetZero();
        for (int i = 0; i < b2_maxManifoldPoints; ++i)
        {
            zero.m_Manifold.points[i].SetZero();
            zero.m_Manifold.separations[i] = 0.0F;
        }
        found = m_Records->map.insert(std::make_pair(MakeKey(a, b), zero)).first;
    }
    Collision2D& record = found->second;
    // Further contacts of a pair already touching only raise the count. If both chains of an edge
    // collider touch a box, the count goes to 2; the first EndPair leaves 1 and returns, and the
    // second brings it to 0 and closes the record.
    if (record.m_State == Collision2D::kContactEnter || record.m_State == Collision2D::kContactStay)
    {
        ++record.m_TouchingCount;
        return;
    }
    // Read before the state is overwritten. A pair whose fixtures were rebuilt while touching
    // carries on as a stay, so scripts get no second enter.
    const bool recreated = record.m_State == Collision2D::kContactRecreate;
    record.m_Rigidbody = a->GetRigidbody();
    record.m_OtherRigidbody = b->GetRigidbody();
    record.m_Collider = a;
    record.m_OtherCollider = b;
    record.m_ContactCount = 0;
    record.m_TouchingCount = 1;
    record.m_Flipped = false;
    // One sensor fixture is enough to make the pair a trigger pair, which selects the trigger
    // messages later.
    record.m_Trigger = fixtureA->IsSensor() || fixtureB->IsSensor();
    record.m_RelativeVelocity = Vector2f(0.0F, 0.0F);
    record.m_State = recreated ? Collision2D::kContactStay : Collision2D::kContactEnter;
    if (!recreated)
        record.m_EnterReported = false;
}

void CollisionListener2D::EndPair(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    Collider2D* a = OwnerOf(fixtureA);
    Collider2D* b = OwnerOf(fixtureB);
    if (a == nullptr || b == nullptr)
        return;
    auto found = m_Records->map.find(MakeKey(a, b));
    if (found == m_Records->map.end())
        return;
    Collision2D& record = found->second;
    // The pair ends only with its last touching contact.
    if (--record.m_TouchingCount > 0)
        return;
    // Tested first, so a pair with a disabled or inactive collider ends without an exit message
    // and is erased by the next report. Between live colliders, a kContactRecreate record is kept,
    // waiting for the rebuilt fixtures to touch. An enter not yet reported is erased, so a touch
    // that starts and ends between two reports sends nothing.
    if (!IsLive(*a) || !IsLive(*b))
        record.m_State = Collision2D::kContactNone;
    else if (record.m_State == Collision2D::kContactNone || record.m_State == Collision2D::kContactRecreate)
        return;
    else if (!record.m_EnterReported)
        m_Records->map.erase(found);
    else
        record.m_State = Collision2D::kContactExit;
}

// Box2D does not call this for sensors, so trigger pairs keep zero contacts and zero velocity.
// When a pair has several contacts, each call overwrites the last, and the record shows the latest
// one.
void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    Collider2D* a = OwnerOf(fixtureA);
    Collider2D* b = OwnerOf(fixtureB);
    if (a == nullptr || b == nullptr)
        return;
    auto found = m_Records->map.find(MakeKey(a, b));
    if (found == m_Records->map.end())
        return;
    Collision2D& record = found->second;
    if (record.m_State != Collision2D::kContactEnter && record.m_State != Collision2D::kContactStay &&
        record.m_State != Collision2D::kContactRecreate)
        return;
    const b2Manifold* manifold = contact->GetManifold();
    record.m_ContactCount = manifold->pointCount;
    const b2Body* bodyA = fixtureA->GetBody();
    const b2Body* bodyB = fixtureB->GetBody();
    // Turns the local manifold into world points and a normal from fixture A to fixture B, taking
    // the shapes' radii into account.
    record.m_Manifold.Initialize(manifold, bodyA->GetTransform(), fixtureA->GetShape()->m_radius, bodyB->GetTransform(),
                                 fixtureB->GetShape()->m_radius);
    const b2Vec2 p = record.m_Manifold.points[0];
    // B's velocity relative to A at the first contact point, read before this contact is solved,
    // so it still shows the approach and not the bounce.
    const b2Vec2 relative = PointVelocity(*bodyB, p) - PointVelocity(*bodyA, p);
    record.m_RelativeVelocity = Vector2f(relative.x, relative.y);
}

void CollisionListener2D::ReportCollisions()
{
    auto& map = m_Records->map;
    // Erasing in a dense_hash_map only marks the slot as deleted, so the iterator stays valid and
    // the loop can step on from it.
    for (auto it = map.begin(); it != map.end(); ++it)
    {
        Collision2D& record = it->second;
        switch (record.m_State)
        {
        case Collision2D::kContactNone: map.erase(it); break;
        case Collision2D::kContactRecreate:
            // The rebuilt collider did not touch the other again, so the pair has really parted.
            record.m_State = Collision2D::kContactExit;
            m_Reports.push_back(record);
            map.erase(it);
            break;
        case Collision2D::kContactExit:
            m_Reports.push_back(record);
            map.erase(it);
            break;
        default:
        {
            // From here on, the end of this pair is worth an exit message.
            record.m_EnterReported = true;
            // Stays go quiet only when both sides have a Rigidbody2D and both sleep; a body
            // resting on a collider without one keeps getting them. An enter is sent even when
            // both sleep.
            const bool bothSleep = record.m_Rigidbody != nullptr && record.m_OtherRigidbody != nullptr &&
                                   record.m_Rigidbody->IsSleeping() && record.m_OtherRigidbody->IsSleeping();
            if (record.m_State != Collision2D::kContactStay || !bothSleep)
                m_Reports.push_back(record);
            // Changed after the copy was taken, so the copy still says enter while the record is
            // ready for the next step.
            record.m_State = Collision2D::kContactStay;
            break;
        }
        }
    }

    const Physics2DSettings* settings = GetPhysics2DSettings();
    const bool changeStops = settings != nullptr && settings->GetChangeStopsCallbacks();
    // Indexed: a receiver may change copies further down the list (never its size).
    for (size_t i = 0; i < m_Reports.size(); ++i)
    {
        Collision2D& copy = m_Reports[i];
        Collider2D* first = copy.m_Collider;
        Collider2D* second = copy.m_OtherCollider;
        Quarn::Component* receivers[4] = {copy.m_Rigidbody, first, copy.m_OtherRigidbody, second};
        // A collider on the same game object as its body gives up its slot, so that object is sent
        // the message once. A collider on a child object keeps its own slot.
        if (copy.m_Rigidbody != nullptr && first->GetGameObjectPtr() == copy.m_Rigidbody->GetGameObjectPtr())
            receivers[1] = nullptr;
        if (copy.m_OtherRigidbody != nullptr && second->GetGameObjectPtr() == copy.m_OtherRigidbody->GetGameObjectPtr())
            receivers[3] = nullptr;
        // Read once before sending, so each receiver of this copy gets the same message even if a
        // handler changes the copy's state.
        const int state = copy.m_State;
        const MessageIdentifier* message;
        if (copy.m_Trigger)
            message = state == Collision2D::kContactEnter ? &kTriggerEnter2D
                      : state == Collision2D::kContactExit ? &kTriggerExit2D
                                                           : &kTriggerStay2D;
        else
            message = state == Collision2D::kContactEnter ? &kCollisionEnter2D
                      : state == Collision2D::kContactExit ? &kCollisionExit2D
                                                           : &kCollisionStay2D;
        for (int r = 0; r < 4; ++r)
        {
            const bool firstSide = r < 2;
            MessageData data;
            // Trigger handlers get the opposite collider. Collision handlers get a pointer to this
            // copy, whose m_Flipped is set anew before each send, so the pointer's view is only
            // right during that send.
            if (copy.m_Trigger)
                data.SetPointer(firstSide ? second : first, ClassID_Collider2D);
            else
            {
                copy.m_Flipped = firstSide;
                data.SetPointer(&copy, ClassID_Collision2D);
            }
            Send(receivers[r], *message, data);
            // Tested after each send but the last: when the setting is on, a handler whose actions
            // silenced this copy keeps the message from the remaining receivers.
            if (r < 3 && changeStops &&
                (copy.m_State == Collision2D::kContactNone || copy.m_State == Collision2D::kContactRecreate))
                break;
        }
    }
    m_Reports.clear();
}

// The mode is a ContactMode value. Records already at kContactNone stay there, so a later
// kContactRecreate cannot revive a pair that was dropped.
void CollisionListener2D::SetColliderCollisions(const Collider2D* collider, int mode)
{
    for (auto& entry : m_Records->map)
        if ((entry.first.first == collider || entry.first.second == collider) && entry.second.m_State != Collision2D::kContactNone)
            entry.second.m_State = mode;
    SilenceReports(m_Reports, collider);
}

// Erases the records without an exit message. They hold raw collider pointers that
// ReportCollisions follows, so they must go before the collider does.
void CollisionListener2D::DestroyColliderCollisions(const Collider2D* collider)
{
    auto& map = m_Records->map;
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->first.first == collider || it->first.second == collider)
            map.erase(it);
    SilenceReports(m_Reports, collider);
}

// Bodies are not part of the key, so the stored pointers are searched, as they were when the pair
// began. If the colliders still touch, a later EndPair finds no record and returns.
void CollisionListener2D::DestroyRigidbodyCollisions(const Rigidbody2D* body)
{
    auto& map = m_Records->map;
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->second.m_Rigidbody == body || it->second.m_OtherRigidbody == body)
            map.erase(it);
    for (Collision2D& copy : m_Reports)
        if (copy.m_Rigidbody == body || copy.m_OtherRigidbody == body)
            copy.m_State = Collision2D::kContactNone;
}

// The order of the arguments does not matter, but neither may be null. The pointer leads into the
// map, and an insert can move the records, so it should not be kept.
const Collision2D* CollisionListener2D::FindRecord(const Collider2D* a, const Collider2D* b) const
{
    auto found = m_Records->map.find(MakeKey(a, b));
    return found == m_Records->map.end() ? nullptr : &found->second;
}

// Also counts ended pairs that wait for the next ReportCollisions to erase them.
size_t CollisionListener2D::GetRecordCount() const
{
    return m_Records->map.size();
}

// Reads the record from one side or the other. Flipping swaps the bodies and colliders and negates
// normal and velocity, so a normal of (0, 1) reads as (0, -1).
Collision2DView ViewCollision2D(const Collision2D& record)
{
    Collision2DView view{};
    const float sign = record.m_Flipped ? -1.0F : 1.0F;
    view.rigidbody = record.m_Flipped ? record.m_OtherRigidbody : record.m_Rigidbody;
    view.collider = record.m_Flipped ? record.m_OtherCollider : record.m_Collider;
    Collider2D* other = record.m_Flipped ? record.m_Collider : record.m_OtherCollider;
    view.relativeVelocity = Vector2f(record.m_RelativeVelocity.x * sign, record.m_RelativeVelocity.y * sign);
    // Clamped to the two entries the view's array holds.
    view.contactCount = record.m_ContactCount < 0 ? 0 : (record.m_ContactCount > 2 ? 2 : record.m_ContactCount);
    for (int i = 0; i < view.contactCount; ++i)
        view.contacts[i] = ContactPoint2DView{Vector2f(record.m_Manifold.points[i].x, record.m_Manifold.points[i].y),
                                              Vector2f(record.m_Manifold.normal.x * sign, record.m_Manifold.normal.y * sign),
                                              view.collider, other};
    return view;
}
