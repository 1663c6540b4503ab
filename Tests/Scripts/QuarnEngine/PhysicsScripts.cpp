/*
 * Runs physics queries, forces, collision messages and internal calls from script components and
 * turns the results into text through Note. The helpers in the unnamed namespace look objects up
 * by name and print references and hit lists in a form that does not depend on the order of the
 * hits. Most components do their work in Start. BodyPusher spreads it out: Start records positions
 * and applies forces, and FixedUpdate compares against those positions. Two components wait for a
 * collision or controller message instead. The Bind functions at the end register the messages,
 * and the fields of two components, by name.
 */
#include <algorithm>
#include <limits>
#include <vector>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/GC.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Collider2D.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Tests/Scripts/QuarnEngine/NoteText.h"
#include "Tests/Scripts/QuarnEngine/TestScripts.h"

using Oxbind::Array;
using System::String;

namespace
{
using namespace QuarnEngine;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// In two's complement -1 has all 32 bits set, so as a layer mask it leaves no layer out.
constexpr int32_t kAllLayers = -1;

using NoteText::R;
using NoteText::Yes;

// The name of an engine object's proxy, or "null" (a destroyed one included).
std::string NameOf(Ref<QuarnEngine::Object> object)
{
    // The conversion is tested before get_name, so the name of a null or destroyed proxy is not
    // asked for. Callers can pass the collider or body of a missed hit without checking it first.
    return QuarnEngine::Object::op_Implicit(object) ? object->get_name()->ToUTF8() : "null";
}

// The result is handed on unchecked and the callers dereference it at once, so the names used
// below must exist in the scene that carries the script.
Ref<GameObject> Find(const char* name)
{
    return GameObject::Find(String::New(name));
}

// Needs both the object and a component of type T on it for the result to be usable. T may be a
// base type such as Collider2D, which finds whichever derived collider the object holds.
template<class T>
Ref<T> On(const char* name)
{
    return Find(name)->GetComponent<T>();
}

// The collider names of hit records or colliders, sorted (the kit's order is its own).
template<class Records, class NameOfRecord>
std::string Names(Records records, NameOfRecord name)
{
    // Names are copied out and sorted as text, so two runs that return the same hits in another
    // order give the same string. Duplicates stay: hits on Wall, Body and Wall give "[Body Wall
    // Wall]", and no hits give "[]".
    std::vector<std::string> names;
    for (int32_t i = 0; i < records->get_Length(); ++i)
        names.push_back(name((*records)[i]));
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& n : names)
        joined += (joined.empty() ? "" : " ") + n;
    return "[" + joined + "]";
}
} // namespace

namespace QuarnEngineTests
{
void PhysicsQueries::Start()
{
    const Vector3 origin(0, 0, 0);
    // This record is used twice: the first cast fills it, and the cast without a direction further
    // down is given the same record to show what a miss leaves in it. Moving either cast changes
    // the last part of that later note.
    RaycastHit hit;
    const bool unit = Physics::Raycast(origin, Vector3(0, 0, 1), hit, kInfinity, kAllLayers);
    Note("(0, 0, 1): " + Yes(unit) + " " + NameOf(hit.get_collider()) + " at " + R(hit.get_distance()) + " point " +
         R(hit.get_point()) + " normal " + R(hit.get_normal()));
    RaycastHit longer;
    const bool twice = Physics::Raycast(Ray(origin, Vector3(0, 0, 2)), longer, kInfinity, kAllLayers);
    // Unscaled direction: the ray is made unit before the distances are measured along it.
    RaycastHit tenfold;
    const bool scaled = Physics::Raycast(origin, Vector3(0, 0, 10), tenfold, kInfinity, kAllLayers);
    RaycastHit shortOfWall;
    // The direction has length 2 and the limit is 3. A limit counted in multiples of the direction
    // would reach z = 6, one counted in world units stops at z = 3, and the answer tells the two
    // apart.
    const bool within = Physics::Raycast(origin, Vector3(0, 0, 2), shortOfWall, 3, kAllLayers);
    Note("(0, 0, 2): " + Yes(twice) + " " + NameOf(longer.get_collider()) + " at " + R(longer.get_distance()) + "; (0, 0, 10): " +
         Yes(scaled) + " at " + R(tenfold.get_distance()) + "; (0, 0, 2) up to 3: " + Yes(within));
    // Into the filled record: only the collider is cleared.
    const bool zero = Physics::Raycast(origin, Vector3(0, 0, 0), hit, kInfinity, kAllLayers);
    // The distance printed here was written by the first cast along (0, 0, 1), so it should equal
    // the one in the first note.
    Note("(0, 0, 0): " + Yes(zero) + " collider " + NameOf(hit.get_collider()) + " distance kept " + R(hit.get_distance()));

    // The same ray is cast without a limit and with a limit of 100. The target lies almost 5000
    // away, so the first must reach it and the second must not.
    RaycastHit far;
    const bool anyRange = Physics::Raycast(Vector3(10, 0, 0), Vector3(0, 0, 1), far, kInfinity, kAllLayers);
    RaycastHit near;
    const bool shortRay = Physics::Raycast(Vector3(10, 0, 0), Vector3(0, 0, 1), near, 100, kAllLayers);
    // Floats near 5000 lie about 0.0005 apart, so the distance is held to a band of 0.01 on either
    // side of 4999.5 and noted as yes or no instead of as digits.
    Note("infinite distance: " + Yes(anyRange) + " " + NameOf(far.get_collider()) + " at 4999.5 " +
         Yes(far.get_distance() > 4999.49f && far.get_distance() < 4999.51f) +
         "; distance 100: " + Yes(shortRay));

    auto hitName = [](const RaycastHit& h) { return NameOf(h.get_collider()); };
    // The array is kept because the collider and body pairs below are built from the same hits.
    Ref<Array<RaycastHit>> all = Physics::RaycastAll(Ray(origin, Vector3(0, 0, 1)), kInfinity, kAllLayers);
    Note("RaycastAll: " + Names(all, hitName) + "; a miss " + std::to_string(Physics::RaycastAll(origin, Vector3(0, 1, 0), kInfinity, kAllLayers)->get_Length()) +
         "; no direction " + std::to_string(Physics::RaycastAll(origin, Vector3(0, 0, 0), kInfinity, kAllLayers)->get_Length()));
    // Pairs are sorted as whole strings for the same reason as in Names. A collider without a body
    // still gives an entry, ending in "-> null".
    std::vector<std::string> pairs;
    for (int32_t i = 0; i < all->get_Length(); ++i)
        pairs.push_back(NameOf((*all)[i].get_collider()) + " -> " + NameOf((*all)[i].get_rigidbody()));
    std::sort(pairs.begin(), pairs.end());
    std::string bodies;
    for (const std::string& pair : pairs)
        bodies += (bodies.empty() ? "" : ", ") + pair;
    // A default record has no collider to ask for a body. The call runs inside Outcome, so an
    // exception becomes part of the note and the rest of Start still runs; noneBody then stays
    // empty.
    RaycastHit none;
    std::string noneBody;
    const std::string noneOutcome = Outcome([&] { noneBody = NameOf(none.get_rigidbody()); });
    Note("hit.rigidbody: " + bodies + "; a default record: " + noneBody + " (" + noneOutcome + ")");

    auto colliderName = [](const Ref<Collider>& c) { return NameOf(c); };
    // The spheres cover z from 4.5 to 10.5, z from 4 to 6, and a far corner around (50, 50, 50).
    // The last one shows how an empty result is returned, since Names reads the length of the
    // array.
    Note("OverlapSphere: " + Names(Physics::OverlapSphere(Vector3(0, 0, 7.5f), 3, kAllLayers), colliderName) + " " +
         Names(Physics::OverlapSphere(Vector3(0, 0, 5), 1, kAllLayers), colliderName) + " " +
         Names(Physics::OverlapSphere(Vector3(50, 50, 50), 1, kAllLayers), colliderName));

    // The attached body is asked of the collider, the shortcut of both the game object and the
    // collider. Wall is there for the answer without a body, which NameOf prints as "null".
    Note("attachedRigidbody: Wall " + NameOf(On<BoxCollider>("Wall")->get_attachedRigidbody()) + ", Body " +
         NameOf(On<BoxCollider>("Body")->get_attachedRigidbody()) + "; rigidbody shortcuts: " + NameOf(Find("Body")->get_rigidbody()) +
         " " + NameOf(On<BoxCollider>("Body")->get_rigidbody()) + " " + NameOf(Find("Wall")->get_rigidbody()));
    // The centre is noted next to the transform's position, so the two can be told apart: a centre
    // given in world space would already contain that position.
    Ref<BoxCollider> offset = On<BoxCollider>("Offset");
    Note("BoxCollider: center " + R(offset->get_center()) + " size " + R(offset->get_size()) + " at " +
         R(offset->get_transform()->get_position()));
}

// A and B get one force, C and D one force at a point, with and without the mode; K moves
// kinematically, Still has gravity switched off, Falling keeps it.
void BodyPusher::Start()
{
    // The order fixes the indices of m_Start: A is 0, B 1, C 2, D 3, K 4, Still 5 and Falling 6.
    // The numbers used below and in FixedUpdate rely on it, and m_Start needs room for seven
    // positions.
    const char* names[] = {"A", "B", "C", "D", "K", "Still", "Falling"};
    for (int i = 0; i < 7; ++i)
        m_Start[i] = Find(names[i])->get_rigidbody()->get_position();
    // The same vector goes to all four bodies, so a difference within a pair can come only from
    // the overload or from the bodies themselves.
    const Vector3 force(0, 50, 0);
    Find("A")->get_rigidbody()->AddForce(force);
    Find("B")->get_rigidbody()->AddForce(force, ForceMode::Force);
    // The point lies 0.5 along x from the body's position. With the centre of mass at that
    // position, an upward force of 50 gives a torque of 0.5 * 50 = 25 about z, which is why
    // FixedUpdate also asks whether C has turned.
    Find("C")->get_rigidbody()->AddForceAtPosition(force, m_Start[2] + Vector3(0.5f, 0, 0));
    Find("D")->get_rigidbody()->AddForceAtPosition(force, m_Start[3] + Vector3(0.5f, 0, 0), ForceMode::Force);
    Ref<Rigidbody> k = Find("K")->get_rigidbody();
    // The body is made kinematic before the move, so that MovePosition is called on a kinematic
    // body. The target is 3 above the recorded start, the figure to expect in the later notes
    // about K.
    k->set_isKinematic(true);
    k->MovePosition(m_Start[4] + Vector3(0, 3, 0));
    Ref<Rigidbody> still = Find("Still")->get_rigidbody();
    still->set_useGravity(false);
    Note("ForceMode.Acceleration " + std::to_string(static_cast<int32_t>(ForceMode::Acceleration)) + "; K kinematic " +
         Yes(k->get_isKinematic()) + "; Still useGravity " + Yes(still->get_useGravity()) + ", Falling " +
         Yes(Find("Falling")->get_rigidbody()->get_useGravity()));
    // Set last, once all start positions are stored and the forces given. FixedUpdate returns
    // while it is false, so it does not measure against positions that are not there yet.
    m_Started = true;
}

// Measures on two calls only. The first comes before the physics step that follows Start and the
// second after one step, so the movement seen then is that of a single step.
void BodyPusher::FixedUpdate()
{
    // The order of the two tests matters: m_Steps is not raised until Start has finished, so the
    // calls counted are those after the forces were given. From 0 it becomes 1, then 2, and from 3
    // on the method returns.
    if (!m_Started || ++m_Steps > 2)
        return;
    // The name and the index must belong together as in the list in Start; a mismatch would
    // measure one body against the start of another.
    auto moved = [&](const char* name, int index) { return Find(name)->get_rigidbody()->get_position() - m_Start[index]; };
    const Vector3 k = moved("K", 4);
    if (m_Steps == 1)
    {
        // Notes K before any step has run, which shows whether MovePosition acts at once or waits
        // for the simulation.
        Note("before the first step: K moved " + R(k));
        return;
    }
    // After one step: the default modes act exactly as Force.
    const Vector3 a = moved("A", 0), b = moved("B", 1), c = moved("C", 2), d = moved("D", 3);
    // The pairs are compared with ==, without a tolerance. That works only if both bodies of a
    // pair start from positions where the subtraction rounds alike. K is measured on the body and
    // on the transform, so the note also shows whether the transform has followed.
    Note("after one step: A moved " + Yes(a.y > 0) + ", as B " + Yes(a.x == b.x && a.y == b.y && a.z == b.z) + "; C moved " +
         Yes(c.y > 0) + ", as D " + Yes(c.x == d.x && c.y == d.y && c.z == d.z) + ", turned " +
         Yes(Find("C")->get_transform()->get_rotation() != Quaternion::get_identity()) + "; K moved " + R(k) + ", transform " +
         R(Find("K")->get_transform()->get_position() - m_Start[4]) + "; Still moved " + R(moved("Still", 5)) + ", Falling fell " +
         Yes(moved("Falling", 6).y < 0));
}

void Physics2DQueries::Start()
{
    // All three lookups are made on hits and misses alike, so the first note also covers asking a
    // record without a collider for its body and transform.
    auto bodyAndTransform = [](const RaycastHit2D& hit) {
        return NameOf(hit.get_collider()) + " body " + NameOf(hit.get_rigidbody()) + " transform " + NameOf(hit.get_transform());
    };
    const RaycastHit2D miss = Physics2D::Raycast(Vector2(100, 100), Vector2(1, 0), kInfinity, kAllLayers);
    Note("miss: " + bodyAndTransform(miss) + "; RaycastAll of a miss: " +
         std::to_string(Physics2D::RaycastAll(Vector2(100, 100), Vector2(1, 0), kInfinity, kAllLayers)->get_Length()));
    const RaycastHit2D own = Physics2D::Raycast(Vector2(0, -5), Vector2(0, 1), kInfinity, kAllLayers);
    Note("bodiless: " + bodyAndTransform(own) + " point " + R(own.get_point()) + " normal " + R(own.get_normal()));
    // The ray has a finite length, which gives the fraction a meaning: it is the part of those 10
    // units travelled before the hit, so a hit 4 units along reads 0.4.
    const RaycastHit2D child = Physics2D::Raycast(Vector2(10, -5), Vector2(0, 1), 10, kAllLayers);
    Note("on a parent's body: " + bodyAndTransform(child) + " fraction " + R(child.get_fraction()));
    auto hitName = [](const RaycastHit2D& h) { return NameOf(h.get_collider()); };
    // Starting at x = -5 with length 30, the ray ends at x = 25 and so passes x = 0, 10 and 20,
    // where the other queries of this method look.
    Note("RaycastAll across: " + Names(Physics2D::RaycastAll(Vector2(-5, 0), Vector2(1, 0), 30, kAllLayers), hitName));

    const Ray down(Vector3(20, 0, -10), Vector3(0, 0, 1));
    // Arrays of one and two slots are filled along the same ray, so the notes show how the
    // returned count relates to the room given.
    Ref<Array<RaycastHit2D>> one = Array<RaycastHit2D>::New(1);
    const int32_t firstCount = Physics2D::GetRayIntersectionNonAlloc(down, one, kInfinity, kAllLayers);
    // The third slot is marked with a fraction of 7, which no hit can produce because fractions
    // run from 0 to 1. If 7 is still there after the query, the slot past the returned count was
    // not written.
    Ref<Array<RaycastHit2D>> three = Array<RaycastHit2D>::New(3);
    (*three)[2].m_Fraction = 7;
    Ref<Array<RaycastHit2D>> two = Array<RaycastHit2D>::New(2);
    const int32_t twoCount = Physics2D::GetRayIntersectionNonAlloc(down, two, kInfinity, kAllLayers);
    const int32_t threeCount = Physics2D::GetRayIntersectionNonAlloc(Ray(Vector3(0, 0, -10), Vector3(0, 0, 1)), three, kInfinity, kAllLayers);
    // A null array holds no hits, like an empty one.
    std::string nullCount;
    const std::string nullOutcome =
        Outcome([&] { nullCount = std::to_string(Physics2D::GetRayIntersectionNonAlloc(down, nullptr, kInfinity, kAllLayers)); });
    Note("GetRayIntersectionNonAlloc: 1 of " + std::to_string(firstCount) + " " + NameOf((*one)[0].get_collider()) + "; 2 of " +
         std::to_string(twoCount) + " " + hitName((*two)[0]) + " " + hitName((*two)[1]) + "; one hit into 3: " + std::to_string(threeCount) +
         ", the third kept " + R((*three)[2].get_fraction()) + "; empty " +
         std::to_string(Physics2D::GetRayIntersectionNonAlloc(down, Array<RaycastHit2D>::New(0), kInfinity, kAllLayers)) +
         "; null " + nullCount + " (" + nullOutcome + ")");

    // One point inside and one outside the box show both answers. Box2D and Carried are then asked
    // for their bodies through the base type, whatever their shapes.
    Ref<Collider2D> box = On<Collider2D>("Box2D");
    Note("OverlapPoint: inside " + Yes(box->OverlapPoint(Vector2(0.5f, 0.5f))) + ", outside " + Yes(box->OverlapPoint(Vector2(3, 0))) +
         "; attachedRigidbody: Box2D " + NameOf(box->get_attachedRigidbody()) + ", Carried " +
         NameOf(On<Collider2D>("Carried")->get_attachedRigidbody()));
}

// Records made while collections run: each collider stays a live proxy of the collider hit.
void HitChurn::Start()
{
    const Ray down(Vector3(20, 0, -10), Vector3(0, 0, 1));
    // One buffer is reused by all the 2D queries, while each RaycastAll returns an array of its
    // own. The loop thus covers records overwritten in place and records in arrays soon dropped.
    Ref<Array<RaycastHit2D>> buffer = Array<RaycastHit2D>::New(3);
    Ref<Array<RaycastHit>> last;
    int32_t bad = 0;
    int32_t collections = 0;
    for (int32_t i = 0; i < 10000; ++i)
    {
        // Even rounds cast in 3D and odd rounds in 2D. Round 0 is even, so last is set well before
        // the first collection in round 249.
        if (i % 2 == 0)
            last = Physics::RaycastAll(Vector3(0, 0, 0), Vector3(0, 0, 1), kInfinity, kAllLayers);
        else if (Physics2D::GetRayIntersectionNonAlloc(down, buffer, kInfinity, kAllLayers) != 3)
            ++bad;
        // True for i = 249, 499 and so on up to 9999, which makes 40 collections. Round 249 is
        // odd, so the buffer was filled just before the collection and last one round earlier;
        // both are then read after it.
        if (i % 250 == 249)
        {
            System::GC::Collect();
            ++collections;
            for (const RaycastHit& hit : *last)
                bad += Oxbind::Is<Collider>(hit.get_collider()) && NameOf(hit.get_collider()) != "null" ? 0 : 1;
            // All three slots are read, so an unfilled one also counts as bad. The first letter is
            // enough to judge a name: the objects expected on this ray begin with S, and a dead
            // reference prints "null".
            for (const RaycastHit2D& hit : *buffer)
                bad += Oxbind::Is<Collider2D>(hit.get_collider()) && NameOf(hit.get_collider())[0] == 'S' ? 0 : 1;
        }
    }
    Note("10000 queries, " + std::to_string(collections) + " collections: " + std::to_string(last->get_Length()) +
         " records, bad " + std::to_string(bad));
}

void PhysicsReceivers::Start()
{
    Ref<GameObject> gone = Find("Gone");
    Ref<GameObject> gone2D = Find("Gone2D");
    // Raw pointers are taken while the objects still exist, because the components could not be
    // looked up after the destruction. They are the destroyed receivers for the calls below.
    Rigidbody* body = static_cast<Rigidbody*>(gone->get_rigidbody().GetObject());
    BoxCollider* box = static_cast<BoxCollider*>(gone->GetComponent<BoxCollider>().GetObject());
    Collider2D* collider2D = static_cast<Collider2D*>(gone2D->GetComponent<Collider2D>().GetObject());
    // The proxies stay alive (the stack is scanned); their engine objects go.
    QuarnEngine::Object::DestroyImmediate(gone);
    QuarnEngine::Object::DestroyImmediate(gone2D);

    namespace I = QuarnEngine::ICalls;
    Vector3 v;
    Vector2 p;
    Quaternion q = Quaternion::get_identity();
    int32_t rows = 0;
    std::string wrong;
    // Runs one internal call twice, with a null and with a destroyed receiver. The expected text
    // is the exception's type, a bar and an empty message; any other outcome is added to wrong
    // with the row's name, as in " AddForce (null): ...".
    auto probe = [&](const char* row, auto call) {
        ++rows;
        for (bool destroyed : {false, true})
        {
            const std::string outcome = Outcome([&] { call(destroyed); });
            if (outcome != "System.NullReferenceException|")
                wrong += std::string(" ") + row + (destroyed ? " (destroyed): " : " (null): ") + outcome;
        }
    };
    auto rb = [&](bool destroyed) { return destroyed ? body : nullptr; };
    // The calls are made as plain functions with the receiver as first argument, so null can be
    // passed in directly. The vectors and the quaternion only fill the remaining parameters.
    probe("get_useGravity", [&](bool d) { I::Rigidbody_get_useGravity(rb(d)); });
    probe("set_useGravity", [&](bool d) { I::Rigidbody_set_useGravity(rb(d), true); });
    probe("get_isKinematic", [&](bool d) { I::Rigidbody_get_isKinematic(rb(d)); });
    probe("set_isKinematic", [&](bool d) { I::Rigidbody_set_isKinematic(rb(d), true); });
    probe("AddForce", [&](bool d) { I::Rigidbody_INTERNAL_CALL_AddForce(rb(d), &v, ForceMode::Force); });
    probe("AddForceAtPosition", [&](bool d) { I::Rigidbody_INTERNAL_CALL_AddForceAtPosition(rb(d), &v, &v, ForceMode::Impulse); });
    probe("position", [&](bool d) { I::Rigidbody_INTERNAL_get_position(rb(d), &v); });
    probe("MovePosition", [&](bool d) { I::Rigidbody_INTERNAL_CALL_MovePosition(rb(d), &v); });
    probe("MoveRotation", [&](bool d) { I::Rigidbody_INTERNAL_CALL_MoveRotation(rb(d), &q); });
    probe("attachedRigidbody", [&](bool d) { I::Collider_get_attachedRigidbody(d ? box : nullptr); });
    probe("center", [&](bool d) { I::BoxCollider_INTERNAL_get_center(d ? box : nullptr, &v); });
    probe("size", [&](bool d) { I::BoxCollider_INTERNAL_get_size(d ? box : nullptr, &v); });
    probe("attachedRigidbody 2D", [&](bool d) { I::Collider2D_get_attachedRigidbody(d ? collider2D : nullptr); });
    probe("OverlapPoint", [&](bool d) { I::Collider2D_INTERNAL_CALL_OverlapPoint(d ? collider2D : nullptr, &p); });
    // The count of rows is part of the note, 14 at present, so adding or dropping a probe changes
    // the text even if all outcomes agree.
    Note(std::to_string(rows) + " receiver rows, other outcomes:" + (wrong.empty() ? " none" : wrong));
}

void CollisionNotes2D::OnCollisionEnter2D(Ref<Collision2D> collision)
{
    // Only the first collision is noted. The flag is set before anything is read, so later
    // messages to this component add no further lines.
    if (m_Heard)
        return;
    m_Heard = true;
    Ref<Array<ContactPoint2D>> contacts = collision->get_contacts();
    std::string line = NameOf(get_gameObject()) + " met " + NameOf(collision->get_collider()) + ", body " +
                       NameOf(collision->get_rigidbody()) + ", " + std::to_string(contacts->get_Length()) + " contacts:";
    // The line grows by one entry per contact and is passed to Note as a whole at the end, so the
    // number of contacts does not change the number of notes.
    for (int32_t i = 0; i < contacts->get_Length(); ++i)
    {
        const ContactPoint2D& contact = (*contacts)[i];
        // Box2D puts the points midway between the faces, which meet near y = 1.
        line += " " + NameOf(contact.get_collider()) + "/" + NameOf(contact.get_otherCollider()) + " normal " +
                R(contact.get_normal()) + " on the faces " + Yes(contact.get_point().y > 0.9f && contact.get_point().y < 1.1f);
    }
    const Vector2 velocity = collision->get_relativeVelocity();
    // The vertical speed is reduced to a word with a dead band of 0.1: -4.9 reads "down", 0.05
    // reads "still". The exact value depends on the step in which the bodies meet, while x is
    // printed in full.
    Note(line + "; relative velocity x " + R(velocity.x) + ", y " + (velocity.y < -0.1f ? "down" : velocity.y > 0.1f ? "up" : "still"));
}

void ControllerHitNotes::OnControllerColliderHit(Ref<ControllerColliderHit> hit)
{
    // The kit touches the wall somewhere along the capsule's height (0.081 to 2.081).
    const Vector3 point = hit->get_point();
    // x and z are printed as numbers, but the height is only tested against the capsule's range.
    // This handler keeps no flag, so it writes one note per message received.
    Note("hit by " + NameOf(hit->get_controller()) + ": " + NameOf(hit->get_collider()) + " at x " + R(point.x) + " z " +
         R(point.z) + ", on the capsule's side " + Yes(point.y > 0.081f && point.y < 2.081f) + ", normal " +
         R(hit->get_normal()) + " moving " + R(hit->get_moveDirection()) + " by " + R(hit->get_moveLength()));
}
} // namespace QuarnEngineTests

// Defines the class and a Bind that registers Start alone, for components with no other message
// and no registered field. The name is used both as a type and as the class name, so it must match
// the declaration exactly.
#define QUARN_START_ONLY(Name)                                                   \
    OXBIND_DEFINE_CLASS(QuarnEngineTests, Name)                                  \
    void QuarnEngineTests::Name::Bind(Oxbind::ClassBuilder<Name>& c)             \
    {                                                                            \
        c.Method("Start", &Name::Start, Oxbind::Access::Private);                \
    }
QUARN_START_ONLY(PhysicsQueries)
QUARN_START_ONLY(Physics2DQueries)
QUARN_START_ONLY(HitChurn)
QUARN_START_ONLY(PhysicsReceivers)
#undef QUARN_START_ONLY

OXBIND_DEFINE_CLASS(QuarnEngineTests, CollisionNotes2D)
void QuarnEngineTests::CollisionNotes2D::Bind(Oxbind::ClassBuilder<CollisionNotes2D>& c)
{
    // The flag is registered along with the handler. The handler's name is given as a string, and
    // it is by this name that the engine finds the message to call.
    c.Field("m_Heard", &CollisionNotes2D::m_Heard, Oxbind::Access::Private);
    c.Method("OnCollisionEnter2D", &CollisionNotes2D::OnCollisionEnter2D, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, ControllerHitNotes)
void QuarnEngineTests::ControllerHitNotes::Bind(Oxbind::ClassBuilder<ControllerHitNotes>& c)
{
    c.Method("OnControllerColliderHit", &ControllerHitNotes::OnControllerColliderHit, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, BodyPusher)
void QuarnEngineTests::BodyPusher::Bind(Oxbind::ClassBuilder<BodyPusher>& c)
{
    // Both messages must be registered: without Start the flag would stay unset, and FixedUpdate
    // would return on each call.
    c.Field("m_Started", &BodyPusher::m_Started, Oxbind::Access::Private);
    c.Field("m_Steps", &BodyPusher::m_Steps, Oxbind::Access::Private);
    c.Method("Start", &BodyPusher::Start, Oxbind::Access::Private);
    c.Method("FixedUpdate", &BodyPusher::FixedUpdate, Oxbind::Access::Private);
}
