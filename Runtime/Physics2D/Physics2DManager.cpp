/*
 * Runs the Box2D world behind the 2D components and keeps transforms in step with it. A fixed
 * update saves the interpolation state, steps the world, writes awake bodies back to their
 * transforms from parents to children, finds the sensor overlaps Box2D leaves out and then reports
 * the collisions. A dynamic update only moves interpolated or extrapolated bodies between two
 * steps. World, ground body, contact filter, listener and manager share one global state, built by
 * InitializePhysics2DManager and taken down by CleanupPhysics2DManager. The manager also keeps the
 * ignored collider pairs that the contact filter consults.
 */
#include "Runtime/Physics2D/Physics2DManager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <box2d/box2d.h>
#include <google/dense_hash_map>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Internal/ColliderShapes.h"
#include "Runtime/Physics2D/Internal/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecordFields.h"
#include "Runtime/Scripting/ScriptingUtility.h"

using Quarn::GameObject;

namespace
{
const float kDegreesToRadians = 0.017453292F;

class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

// A kinematic fixture overlapping a static or kinematic one, one of them a sensor: Box2D 2.4.1
// never pairs two non-dynamic bodies, so the manager finds these itself after each step.
struct SensorPair
{
    // For two kinematic fixtures a has the lower address; against a static one a is the kinematic
    // fixture.
    b2Fixture* a;
    b2Fixture* b;
    // Copied from the fixtures' user data so that ForgetSensorPairs can match a collider without
    // reading the fixtures.
    const Collider2D* colliderA;
    const Collider2D* colliderB;
    // Ordering by address has no meaning of its own; it only allows the sorting and binary
    // searches in UpdateKinematicSensorPairs.
    bool operator<(const SensorPair& other) const { return a != other.a ? a < other.a : b < other.b; }
    bool operator==(const SensorPair& other) const { return a == other.a && b == other.b; }
};

// The manager pointer doubles as the sign that everything is set up: the loop hooks test only
// that, and FixedUpdate then uses world and listener without further checks.
struct Physics2DState
{
    Physics2DManager* manager = nullptr;
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
    ContactFilter2D contactFilter;
    CollisionListener2D* listener = nullptr;
    // The overlaps of the last step, kept sorted, against which the next step is compared.
    std::vector<SensorPair> sensorPairs;
};

Physics2DState gState;
Box2DTuning gTuning;

// Rotation about Z as a quaternion, which takes half the angle: pi / 2 gives (0, 0, 0.707, 0.707).
Quaternionf ZRotation(float radians)
{
    return Quaternionf(0.0F, 0.0F, std::sin(radians * 0.5F), std::cos(radians * 0.5F));
}

// False both for a component that has no Box2D body and for one whose body is disabled.
bool IsSimulated(const Rigidbody2D& body)
{
    return body.GetBody() != nullptr && body.GetBody()->IsEnabled();
}

void FixedUpdateHook()
{
    if (gState.manager != nullptr)
        gState.manager->FixedUpdate();
}

void DynamicUpdateHook()
{
    if (gState.manager != nullptr)
        gState.manager->DynamicUpdate();
}

// Collects the overlaps of one kinematic fixture. Box2D calls it for fixtures whose bounding boxes
// meet the queried box, so an exact shape test follows. Returning true means going on with the
// query, which every path does, so no candidate is missed.
class KinematicOverlapQuery : public b2QueryCallback
{
public:
    KinematicOverlapQuery(b2Fixture* fixture, std::vector<SensorPair>& found) : m_Fixture(fixture), m_Found(&found) {}

    bool ReportFixture(b2Fixture* other) override
    {
        const b2Body* body = m_Fixture->GetBody();
        const b2Body* otherBody = other->GetBody();
        // Leaves out fixtures of the same body, dynamic bodies, whose contacts Box2D handles
        // itself, and pairs without a sensor.
        if (otherBody == body || otherBody->GetType() == b2_dynamicBody || (!m_Fixture->IsSensor() && !other->IsSensor()))
            return true;
        // Two kinematic bodies find each other twice: keep one side.
        if (otherBody->GetType() == b2_kinematicBody && other < m_Fixture)
            return true;
        // The same filter as for ordinary contacts, so disabled colliders, ignored layers and
        // ignored pairs count here too. As it is asked again after each step, a newly ignored pair
        // ends with the next one.
        if (!gState.contactFilter.ShouldCollide(m_Fixture, other))
            return true;
        const b2Shape* shape = m_Fixture->GetShape();
        const b2Shape* otherShape = other->GetShape();
        // Chains and other shapes may have several children; the first overlapping combination is
        // enough for the pair.
        for (int i = 0; i < shape->GetChildCount(); ++i)
            for (int j = 0; j < otherShape->GetChildCount(); ++j)
                if (b2TestOverlap(shape, i, otherShape, j, body->GetTransform(), otherBody->GetTransform()))
                {
                    m_Found->push_back(SensorPair{m_Fixture, other, reinterpret_cast<const Collider2D*>(m_Fixture->GetUserData().pointer),
                                                  reinterpret_cast<const Collider2D*>(other->GetUserData().pointer)});
                    return true;
                }
        return true;
    }

private:
    b2Fixture* m_Fixture;
    std::vector<SensorPair>* m_Found;
};

// Rebuilds the list of overlapping pairs and reports the differences from the last step. If P and
// Q overlapped before and Q and R do now, P ends, R begins and Q causes no call.
void UpdateKinematicSensorPairs()
{
    std::vector<SensorPair> current;
    for (b2Body* body = gState.world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        // Static bodies start no query, so two static ones are never paired. A disabled body has
        // no broad-phase proxies, and asking its fixtures for a bounding box would fail.
        if (body->GetType() != b2_kinematicBody || !body->IsEnabled())
            continue;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            KinematicOverlapQuery query(fixture, current);
            for (int child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
                gState.world->QueryAABB(&query, fixture->GetAABB(child));
        }
    }
    // A fixture with several children can find the same partner more than once; sorting brings the
    // copies together for removal and is also needed by the binary searches below.
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end()), current.end());
    std::vector<SensorPair>& previous = gState.sensorPairs;
    // Can be searched because the old list was sorted when it was stored, and ForgetSensorPairs
    // removes entries without changing the order.
    for (const SensorPair& pair : previous)
        if (!std::binary_search(current.begin(), current.end(), pair))
            gState.listener->EndPair(pair.a, pair.b);
    for (const SensorPair& pair : current)
        if (!std::binary_search(previous.begin(), previous.end(), pair))
            gState.listener->BeginPair(pair.a, pair.b);
    // The old pairs move into the local vector and are freed with it.
    previous.swap(current);
}

// As Box2D ends a touching contact when one of its fixtures is destroyed.
void ForgetSensorPairs(const Collider2D* collider)
{
    std::vector<SensorPair>& pairs = gState.sensorPairs;
    std::vector<SensorPair> ending;
    for (const SensorPair& pair : pairs)
        if (pair.colliderA == collider || pair.colliderB == collider)
            ending.push_back(pair);
    // The pairs leave the shared list before the listener hears of them, so the next step cannot
    // end them a second time. The copy in ending keeps them for the calls below.
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [collider](const SensorPair& pair) { return pair.colliderA == collider || pair.colliderB == collider; }),
                pairs.end());
    if (gState.listener != nullptr)
        for (const SensorPair& pair : ending)
            gState.listener->EndPair(pair.a, pair.b);
}

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    // Box2D 2.4.1 already refuses pairs of bodies of which neither is dynamic before asking here.
    if (fixtureA->GetBody()->GetType() != b2_dynamicBody && fixtureB->GetBody()->GetType() != b2_dynamicBody &&
        !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    const Collider2D* colliderA = reinterpret_cast<const Collider2D*>(fixtureA->GetUserData().pointer);
    const Collider2D* colliderB = reinterpret_cast<const Collider2D*>(fixtureB->GetUserData().pointer);
    // A fixture without a collider behind it has no layer or ignore settings to check, so it
    // collides.
    if (colliderA == nullptr || colliderB == nullptr)
        return true;
    if (!colliderA->GetEnabled() || !colliderB->GetEnabled())
        return false;
    const GameObject* objectA = colliderA->GetGameObjectPtr();
    const GameObject* objectB = colliderB->GetGameObjectPtr();
    const Physics2DSettings* settings = GetPhysics2DSettings();
    if (settings != nullptr && objectA != nullptr && objectB != nullptr &&
        settings->GetIgnoreLayerCollision(objectA->GetLayer(), objectB->GetLayer()))
        return false;
    // Explicitly ignored pairs come last, after the checks that need no table lookup.
    return gState.manager == nullptr || !gState.manager->GetIgnoreCollision(colliderA, colliderB);
}
} // namespace

// Kept apart from the world state, so it can be used before the manager exists and is not reset by
// CleanupPhysics2DManager.
Box2DTuning& GetBox2DTuning()
{
    return gTuning;
}

// ---- World start and end -----------------------------------------------------------------------

void InitializePhysics2DManager()
{
    gState.manager = new Physics2DManager();
    SetIPhysics2D(gState.manager);
    gState.world = new b2World(b2Vec2(0.0F, -9.81F));
    gState.world->SetContactFilter(&gState.contactFilter);
    gState.listener = new CollisionListener2D();
    gState.world->SetContactListener(gState.listener);
    b2BodyDef ground;
    // A default definition gives a static body at the origin, the fixed partner for joints without
    // a connected body.
    gState.groundBody = gState.world->CreateBody(&ground);
    // The hooks go in last, when world, filter and listener are complete.
    gPlayerLoopCallbacks[kPhysics2DUpdate] = &DynamicUpdateHook;
    gPlayerLoopCallbacks[kPhysics2DFixedUpdate] = &FixedUpdateHook;
}

void CleanupPhysics2DManager()
{
    // A later loop must not call into a destroyed manager.
    if (gPlayerLoopCallbacks[kPhysics2DUpdate] == &DynamicUpdateHook)
        gPlayerLoopCallbacks[kPhysics2DUpdate] = nullptr;
    if (gPlayerLoopCallbacks[kPhysics2DFixedUpdate] == &FixedUpdateHook)
        gPlayerLoopCallbacks[kPhysics2DFixedUpdate] = nullptr;
    // Frees all bodies and fixtures, the ground body included, so that pointer is only cleared.
    // The listener is deleted after the world that refers to it.
    delete gState.world;
    gState.world = nullptr;
    gState.groundBody = nullptr;
    delete gState.listener;
    gState.listener = nullptr;
    // The pairs hold fixtures of the deleted world and must not be compared with those of a later
    // one.
    gState.sensorPairs.clear();
    delete gState.manager;
    gState.manager = nullptr;
    SetIPhysics2D(nullptr);
}

Physics2DManager* GetPhysics2DManager()
{
    return gState.manager;
}

b2World* GetPhysics2DWorld()
{
    return gState.world;
}

b2Body* GetPhysicsGroundBody2D()
{
    return gState.groundBody;
}

CollisionListener2D* GetCollisionListener2D()
{
    return gState.listener;
}

// ---- Manager -----------------------------------------------------------------------------------

struct Physics2DManager::IgnoredPairs
{
    // Works as a set: the presence of a key means the pair is ignored, and the stored number has
    // no use.
    google::dense_hash_map<ColliderPair, unsigned, PairHash> map;
};

// Depends on the order of the two pointers, so (a, b) and (b, a) hash differently. Keys therefore
// have to come from OrderedPair.
size_t Physics2DManager::PairHash::operator()(const ColliderPair& pair) const
{
    const size_t a = reinterpret_cast<size_t>(pair.first);
    const size_t b = reinterpret_cast<size_t>(pair.second);
    return a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
}

Physics2DManager::Physics2DManager()
    : m_IgnoredPairs(new IgnoredPairs()), m_TransformMessageEnabled(1), m_InterpolationListDirty(1)
{
    // dense_hash_map needs its empty key before any other use and a deleted key before the first
    // erase. Neither may ever be inserted or looked up, which the null checks in the methods below
    // ensure for this one.
    m_IgnoredPairs->map.set_empty_key(ColliderPair(nullptr, nullptr));
    // Never a real key: a collider is never paired with itself.
    const Collider2D* deleted = reinterpret_cast<const Collider2D*>(uintptr_t(1));
    m_IgnoredPairs->map.set_deleted_key(ColliderPair(deleted, deleted));
    // Gathered once, so that switching the transform messages only loops over known class IDs.
    Object::FindAllDerivedClasses(ClassID_Collider2D, m_ColliderClassIDs, true);
}

Physics2DManager::~Physics2DManager()
{
    m_InterpolationList.clear();
    for (List<Rigidbody2D>& list : m_DepthLists)
        list.clear();
    delete m_IgnoredPairs;
}

// Sorts by instance ID, so both argument orders lead to the same key: IDs 7 and 3 are stored as
// (3, 7) either way. Reads both colliders, so neither may be null.
Physics2DManager::ColliderPair Physics2DManager::OrderedPair(const Collider2D* a, const Collider2D* b)
{
    return a->GetInstanceID() < b->GetInstanceID() ? ColliderPair(a, b) : ColliderPair(b, a);
}

bool Physics2DManager::GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return false;
    return m_IgnoredPairs->map.find(OrderedPair(a, b)) != m_IgnoredPairs->map.end();
}

void Physics2DManager::IgnoreCollision(const Collider2D* a, const Collider2D* b, bool ignore)
{
    if (a == nullptr || b == nullptr || a == b)
        return;
    // Ignoring a pair twice or releasing one that was not ignored changes nothing.
    if (ignore)
        m_IgnoredPairs->map[OrderedPair(a, b)] = 0;
    else
        m_IgnoredPairs->map.erase(OrderedPair(a, b));
}

// The keys are raw pointers. An entry left behind would apply to an unrelated collider later
// created at the same address.
void Physics2DManager::DestroyColliderIgnoreCollisions(const Collider2D* collider)
{
    auto& map = m_IgnoredPairs->map;
    // Erasing in a dense_hash_map only marks the slot as deleted, so the iterator stays valid and
    // the loop can go on. The collider may be on either side of the key, so the whole table is
    // walked.
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->first.first == collider || it->first.second == collider)
            map.erase(it);
}

void Physics2DManager::SetColliderCollisions(Collider2D* collider, int mode)
{
    if (gState.listener != nullptr)
        gState.listener->SetColliderCollisions(collider, mode);
    // The collider's fixtures go next.
    ForgetSensorPairs(collider);
}

void Physics2DManager::DestroyColliderCollisions(Collider2D* collider)
{
    ForgetSensorPairs(collider);
    if (gState.listener != nullptr)
        gState.listener->DestroyColliderCollisions(collider);
}

void Physics2DManager::DestroyRigidbodyCollisions(Rigidbody2D* body)
{
    if (gState.listener != nullptr)
        gState.listener->DestroyRigidbodyCollisions(body);
}

// Builds the scripting object for one collision, with an array of its contacts. Returns null
// without a collision, a scripting manager or the two classes, or when their fields do not have
// the expected kinds.
OxbindObject* Physics2DManager::ConvertCollision2DToScripting(Collision2D* collision)
{
    ScriptingManager* scripting = GetScriptingManagerPtr();
    if (collision == nullptr || scripting == nullptr)
        return nullptr;
    const CommonScriptingClasses& common = scripting->GetCommonClasses();
    if (common.collision2D == nullptr || common.contactPoint2D == nullptr)
        return nullptr;
    using Kind = ScriptingRecordField;
    // The expected kinds of the fields in order. The stores below rely on the same order:
    // rigidbody, collider, contacts and relative velocity, then point, normal, collider and other
    // collider for a contact.
    static const Kind kCollisionFields[] = {Kind::kObject, Kind::kObject, Kind::kArray, Kind::kVector2};
    static const Kind kContactFields[] = {Kind::kVector2, Kind::kVector2, Kind::kObject, Kind::kObject};
    int collisionAt[4], contactAt[4];
    if (!GetScriptingRecordFieldOffsets(common.collision2D, kCollisionFields, 4, collisionAt) ||
        !GetScriptingRecordFieldOffsets(common.contactPoint2D, kContactFields, 4, contactAt))
        return nullptr;

    const Collision2DView view = ViewCollision2D(*collision);
    const int elementSize = scripting_class_array_element_size(common.contactPoint2D);
    ScriptingArray* contacts = scripting_array_new(common.contactPoint2D, elementSize, size_t(view.contactCount));
    for (int i = 0; i < view.contactCount; ++i)
    {
        // The contacts lie in the array by value, so their fields are written in place instead of
        // through separate objects.
        void* element = scripting_array_element_ptr(contacts, i, elementSize);
        StoreScriptingRecordField(element, contactAt[0], view.contacts[i].point);
        StoreScriptingRecordField(element, contactAt[1], view.contacts[i].normal);
        StoreScriptingRecordField(element, contactAt[2], Scripting::ScriptingWrapperFor(view.contacts[i].collider));
        StoreScriptingRecordField(element, contactAt[3], Scripting::ScriptingWrapperFor(view.contacts[i].otherCollider));
    }
    ScriptingObject* object = scripting_object_new(common.collision2D);
    StoreScriptingRecordField(object, collisionAt[0], Scripting::ScriptingWrapperFor(view.rigidbody));
    StoreScriptingRecordField(object, collisionAt[1], Scripting::ScriptingWrapperFor(view.collider));
    StoreScriptingRecordField(object, collisionAt[2], contacts);
    StoreScriptingRecordField(object, collisionAt[3], view.relativeVelocity);
    return object;
}

// Files the body under its number of ancestors: 0 for a root, 2 for a grandchild. FixedUpdate
// walks the lists in that order.
bool Physics2DManager::AddRigidbodyUpdates(Rigidbody2D& body)
{
    int depth = 0;
    for (const Transform* parent = body.GetGameObject().GetComponentTransform().GetParent(); parent != nullptr;
         parent = parent->GetParent())
        ++depth;
    // Depths beyond the last list share that list.
    m_DepthLists[depth < kDepthListCount - 1 ? depth : kDepthListCount - 1].push_back(body.GetDepthNode());
    m_InterpolationListDirty = 1;
    return true;
}

// Unlinks the body from both lists, as their nodes live inside the body and must not stay linked
// after it is gone.
void Physics2DManager::RemoveRigidbodyUpdates(Rigidbody2D& body)
{
    body.GetDepthNode().RemoveFromList();
    body.GetMovementState().node.RemoveFromList();
    m_InterpolationListDirty = 1;
}

// Switches the transform-changed message for every collider class. It is a plain switch without a
// count, so true turns it on again however often it was turned off.
void Physics2DManager::SetTransformMessageEnabled(bool enabled)
{
    MessageHandler& handler = GameObject::GetMessageHandler();
    for (int classID : m_ColliderClassIDs)
        handler.SetMessageEnabled(classID, kTransformChanged.messageID, enabled);
    m_TransformMessageEnabled = enabled ? 1 : 0;
}

void Physics2DManager::FixedUpdate()
{
    // Has to run before the step: until then currentPosition and currentRotation still hold the
    // result of the previous one.
    for (ListNode<RigidbodyMovementState2D>* node = m_InterpolationList.begin(); node != m_InterpolationList.end();
         node = node->GetNext())
    {
        RigidbodyMovementState2D& state = *node->GetData();
        if (!IsSimulated(*state.body))
            continue;
        // A body without interpolation is marked invalid, so DynamicUpdate passes over it even
        // while it is still in the list.
        if (state.body->GetInterpolation() != Rigidbody2D::kNone)
            state.SetInterpolationState();
        else
            state.interpolationValid = 0;
    }
    const Physics2DSettings* settings = GetPhysics2DSettings();
    gState.world->Step(GetTimeManager().GetFixedDeltaTime(), settings != nullptr ? settings->GetVelocityIterations() : 8,
                       settings != nullptr ? settings->GetPositionIterations() : 3);

    // The writes below come from the simulation itself, so the colliders need not be told about
    // them.
    SetTransformMessageEnabled(false);
    // The list is rebuilt only after bodies were added or removed or it was marked dirty
    // otherwise; the loop below fills it again on its way.
    if (m_InterpolationListDirty != 0)
        m_InterpolationList.clear();
    // Parents come before children. In the other order, writing a parent would drag along a child
    // that already had its final pose.
    for (List<Rigidbody2D>& list : m_DepthLists)
    {
        for (ListNode<Rigidbody2D>* node = list.begin(); node != list.end(); node = node->GetNext())
        {
            Rigidbody2D& body = *node->GetData();
            if (!IsSimulated(body))
                continue;
            RigidbodyMovementState2D& state = body.GetMovementState();
            state.ResetAngularMoveState();
            if (m_InterpolationListDirty != 0 && body.GetInterpolation() != Rigidbody2D::kNone)
                m_InterpolationList.push_back(state.node);
            b2Body* b2 = body.GetBody();
            // A sleeping body has not moved, so its transform stays untouched. The list rebuild
            // stands above this test so that sleeping bodies are included.
            if (!b2->IsAwake())
                continue;
            // Runs before the pose is read, so that a NaN or infinity is dealt with before the
            // values reach the transform.
            if (!std::isfinite(b2->GetPosition().x) || !std::isfinite(b2->GetPosition().y) || !std::isfinite(b2->GetAngle()))
                body.CorrectBodyState();
            const b2Vec2 position = b2->GetPosition();
            const float angle = b2->GetAngle();
            Transform& transform = body.GetGameObject().GetComponentTransform();
            Vector3f oldPosition;
            Quaternionf q;
            transform.GetPositionAndRotation(oldPosition, q);
            const float turn = ZAngle(q);
            // Box2D knows only X and Y, so the depth is kept from the transform.
            const Vector3f newPosition(position.x, position.y, oldPosition.z);
            // Takes out the present turn about Z and puts in the body's angle, keeping any tilt
            // about X and Y. With the transform at 30 degrees and the body at 50, this adds 20
            // about the world's Z axis.
            const Quaternionf newRotation = ZRotation(angle) * Conjugate(ZRotation(turn)) * q;
            state.writing = 1;
            transform.SetPositionAndRotationSafe(newPosition, newRotation);
            // The current pose is the simulated one and the base for interpolation; the last pose
            // is what was written to the transform. They agree here and part in DynamicUpdate.
            state.currentPosition = state.lastPosition = newPosition;
            state.currentRotation = state.lastRotation = newRotation;
            state.writing = 0;
        }
    }
    m_InterpolationListDirty = 0;
    SetTransformMessageEnabled(true);

    // Comes before the report, so that sensor pairs found now are delivered together with the
    // contacts of this step.
    UpdateKinematicSensorPairs();
    // Receivers may only ask for delayed destruction: the records point at live components.
    const bool wasDisabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    gState.listener->ReportCollisions();
    // Restores the earlier value instead of a plain false, so a caller that had already disabled
    // destruction keeps it disabled.
    SetDisableImmediateDestruction(wasDisabled);
}

// Places bodies for the frame between two fixed steps. Only transforms and the last pose are
// written; the Box2D bodies and the current pose stay as the step left them.
void Physics2DManager::DynamicUpdate()
{
    if (m_InterpolationList.empty())
        return;
    SetTransformMessageEnabled(false);
    MessageHandler& handler = GameObject::GetMessageHandler();
    // Rigidbodies are silenced as well as colliders, since an in-between pose is for display and
    // not a move of the body.
    handler.SetMessageEnabled(ClassID_Rigidbody2D, kTransformChanged.messageID, false);

    const TimeManager& time = GetTimeManager();
    // Both times are narrowed to float before the subtraction.
    const float elapsed = float(time.GetCurTime()) - float(time.GetFixedTime());
    // Share of the fixed step that has passed: 0.005 seconds into a step of 0.02 gives 0.25.
    float t = elapsed / time.GetFixedDeltaTime();
    // Written so that a NaN, as from 0 / 0, fails the first comparison and becomes 0.
    t = t > 0.0F ? (t < 1.0F ? t : 1.0F) : 0.0F;

    for (ListNode<RigidbodyMovementState2D>* node = m_InterpolationList.begin(); node != m_InterpolationList.end();
         node = node->GetNext())
    {
        RigidbodyMovementState2D& state = *node->GetData();
        Rigidbody2D& body = *state.body;
        const int mode = body.GetInterpolation();
        // Invalid means that no state was saved before a step, so there is no earlier pose to
        // blend from.
        if (!IsSimulated(body) || (mode != Rigidbody2D::kInterpolate && mode != Rigidbody2D::kExtrapolate) ||
            state.interpolationValid == 0 || body.IsSleeping())
            continue;
        Vector3f position;
        Quaternionf rotation;
        if (mode == Rigidbody2D::kInterpolate)
        {
            // Blends from the step before to the latest one, so the display runs up to one step
            // behind. At t = 0.25 it is three quarters previous and one quarter current.
            position = state.previousPosition * (1.0F - t) + state.currentPosition * t;
            rotation = Slerp(state.previousRotation, state.currentRotation, t);
        }
        else
        {
            // Runs ahead of the latest step by the unclamped elapsed time: a velocity of 4 after
            // 0.005 seconds adds 0.02. Z does not change.
            const Vector2f velocity = body.GetVelocity();
            position = state.currentPosition + Vector3f(velocity.x * elapsed, velocity.y * elapsed, 0.0F);
            const float omega = body.GetAngularVelocity();
            // The angular velocity is in degrees per second; at 90, 0.01 seconds turn the body by
            // 0.9 degrees. A negligible spin leaves the rotation exactly as it was.
            rotation = std::fabs(omega) > 0.00001F ? ZRotation(elapsed * omega * kDegreesToRadians) * state.currentRotation
                                                   : state.currentRotation;
        }
        state.writing = 1;
        body.GetGameObject().GetComponentTransform().SetPositionAndRotationSafe(position, rotation);
        // Only the last pose is updated. Changing the current one too would make the next frame
        // start from an already blended pose.
        state.lastPosition = position;
        state.lastRotation = rotation;
        state.writing = 0;
    }

    handler.SetMessageEnabled(ClassID_Rigidbody2D, kTransformChanged.messageID, true);
    SetTransformMessageEnabled(true);
}
