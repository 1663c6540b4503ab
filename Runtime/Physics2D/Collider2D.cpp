/*
 * Attaches a collider's shapes to a Box2D body and rebuilds them when the transform they were
 * built from changes. RecreateCollider runs Cleanup, which destroys the fixtures, and then the
 * derived CreateInternal, which gets the body and matrix from CalculateColliderTransformation and
 * hands its shape to FinalizeCreate. m_Fixtures ties these steps together: its entries share one
 * body, and an empty list means the collider is not in the world. Destroying and creating fixtures
 * both update the mass of the owning rigidbody.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include <cmath>

#include <box2d/box2d.h>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/Internal/ColliderShapes.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

using Quarn::GameObject;

IMPLEMENT_CLASS_HAS_INIT(Collider2D)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Collider2D)

namespace
{
void OnTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->TransformChanged(data.GetInt());
}

void OnLayerChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider2D*>(receiver)->LayerChanged();
}

// A body that may carry the collider: the exact class on the object, not the ignored one, active,
// with a Box2D body.
Rigidbody2D* CandidateBody(const GameObject& gameObject, const Rigidbody2D* ignored)
{
    Rigidbody2D* body = static_cast<Rigidbody2D*>(gameObject.QueryComponentExactTypeImplementation(ClassID_Rigidbody2D));
    if (body == nullptr || body == ignored || !gameObject.IsActive() || body->GetBody() == nullptr)
        return nullptr;
    return body;
}

Rigidbody2D* BodyOwner(b2Body* body)
{
    // Static bodies, the ground body among them, count as having no owner. For other bodies the
    // user data must hold the Rigidbody2D.
    if (body == nullptr || body->GetType() == b2_staticBody)
        return nullptr;
    return reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
}
} // namespace

void Collider2D::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID_Collider2D, kTransformChanged, &OnTransformChanged, ClassID_int);
    GameObject::RegisterMessageHandler(ClassID_Collider2D, kLayerChanged, &OnLayerChanged, 0);
}

Collider2D::Collider2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_IsTrigger(false), m_ShapeState(kShapeBuilt)
{
}

Collider2D::~Collider2D()
{
    Cleanup(false);
}

template<class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_IsTrigger, "m_IsTrigger");
        transfer.Align();
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Collider2D)

void Collider2D::Reset()
{
    Super::Reset();
    m_Material = nullptr;
    m_IsTrigger = false;
}

bool Collider2D::IsActiveInHierarchy() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void Collider2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (IsActiveInHierarchy() && (mode == 0 || mode == 4 || mode == 16))
        RecreateCollider(mode == 16, nullptr);
}

void Collider2D::AddToManager()
{
    // Fixtures may already exist from AwakeFromLoad; building again would double them.
    if (m_Fixtures.empty())
        CreateInternal(nullptr);
}

void Collider2D::RemoveFromManager()
{
    Cleanup(false);
}

void Collider2D::Deactivate(Quarn::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup(false);
    // Beyond what RemoveFromManager does, the manager's records of this collider's collisions and
    // ignored pairs go too.
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        manager->DestroyColliderCollisions(this);
        manager->DestroyColliderIgnoreCollisions(this);
    }
}

void Collider2D::RecreateCollider(bool keepContacts, Rigidbody2D* ignoredBody)
{
    if (!IsActiveInHierarchy())
    {
        Cleanup(false);
        return;
    }
    // A disabled collider gives up its contacts whatever the caller asked, as no new fixtures
    // follow to carry them on.
    Cleanup(GetEnabled() && keepContacts);
    if (GetEnabled())
        CreateInternal(ignoredBody);
}

void Collider2D::Cleanup(bool keepContacts)
{
    // After the world is gone its fixtures went with it.
    if (GetPhysics2DWorld() == nullptr)
        m_Fixtures.clear();
    if (!m_Fixtures.empty())
    {
        // The manager is told before the fixtures go, because DestroyFixture ends their contacts
        // and Box2D reports that at once through EndContact.
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->SetColliderCollisions(this, keepContacts ? 4 : 0);
        // The first fixture speaks for all, as FinalizeCreate puts them on one body.
        b2Body* body = m_Fixtures.front()->GetBody();
        if (body->GetType() == b2_staticBody)
            body = GetPhysicsGroundBody2D();
        for (b2Fixture* fixture : m_Fixtures)
            body->DestroyFixture(fixture);
        m_Fixtures.clear();
        if (Rigidbody2D* owner = BodyOwner(body))
            owner->UpdateMassData();
    }
    // Forgets an earlier refusal, so that the next build starts fresh.
    m_ShapeState = kShapeBuilt;
}

void Collider2D::CalculateColliderTransformation(b2Body** body, Matrix4x4f& matrix, Rigidbody2D* ignoredBody) const
{
    const Transform& transform = GetGameObject().GetComponentTransform();
    matrix = transform.GetLocalToWorldMatrix();
    Vector3f offset(0.0F, 0.0F, 0.0F);
    float theta = 0.0F;
    *body = GetPhysicsGroundBody2D();
    // A body on the collider's own object wins, then the nearest candidate up the hierarchy;
    // failing both, the shape goes on the ground body with its world matrix unchanged.
    if (Rigidbody2D* own = CandidateBody(GetGameObject(), ignoredBody))
    {
        offset = matrix.GetPosition();
        theta = ZAngle(transform.GetRotation());
        *body = own->GetBody();
    }
    else
    {
        for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        {
            if (Rigidbody2D* candidate = CandidateBody(parent->GetGameObject(), ignoredBody))
            {
                offset = parent->GetPosition();
                theta = ZAngle(parent->GetRotation());
                *body = candidate->GetBody();
                break;
            }
        }
    }
    if (*body == GetPhysicsGroundBody2D())
        return;
    // R(-theta) applied to (L - offset): only the body's turn about z is taken out.
    matrix.Get(0, 3) -= offset.x;
    matrix.Get(1, 3) -= offset.y;
    matrix.Get(2, 3) -= offset.z;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    // x and y are read before either row is written. Example: body at (2, 0) turned 90 degrees,
    // collider at (2, 3). Subtracting the offset leaves (0, 3), and with c = 0 and s = 1 that
    // becomes (3, 0), a point on the body's own x axis. Column 3 is this translation; the others
    // turn the axes.
    for (int column = 0; column < 4; ++column)
    {
        const float x = matrix.Get(0, column);
        const float y = matrix.Get(1, column);
        matrix.Get(0, column) = c * x + s * y;
        matrix.Get(1, column) = -s * x + c * y;
    }
}

void Collider2D::FinalizeCreate(b2FixtureDef& definition, b2Body* body, const std::vector<b2Shape*>* shapes)
{
    if (!IsActiveInHierarchy() || !GetEnabled() || body == nullptr)
        return;
    const PhysicsMaterial2D* material = m_Material;
    if (material == nullptr)
        if (const Physics2DSettings* settings = GetPhysics2DSettings())
            material = settings->GetDefaultMaterial();
    // The collider's own material comes first, then the settings' default, then friction 0.4 and
    // no bounce.
    definition.friction = material != nullptr ? material->GetFriction() : 0.4F;
    definition.restitution = material != nullptr ? material->GetBounciness() : 0.0F;
    definition.restitutionThreshold = GetBox2DTuning().velocityThreshold;
    // The body's mass rule weighs colliders at density 1; Box2D's own pass must see none.
    definition.density = 0.0F;
    // A raw pointer back to the collider, so the fixtures must go before it does; the destructor
    // sees to that through Cleanup.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    SetFixtureLayer(definition.filter, GetGameObject().GetLayer());
    definition.isSensor = m_IsTrigger;
    if (shapes == nullptr)
        m_Fixtures.push_back(body->CreateFixture(&definition));
    else
    {
        m_Fixtures.reserve(shapes->size());
        for (b2Shape* shape : *shapes)
        {
            // Only the shape differs between the copies, so all fixtures share material, filter
            // and trigger flag.
            b2FixtureDef copy = definition;
            copy.shape = shape;
            m_Fixtures.push_back(body->CreateFixture(&copy));
        }
    }
    if (Rigidbody2D* owner = BodyOwner(body))
        owner->UpdateMassData();
}

Rigidbody2D* Collider2D::GetRigidbody() const
{
    // Derived from the fixtures rather than stored, so it is null for a collider without fixtures
    // or on the ground body.
    return m_Fixtures.empty() ? nullptr : BodyOwner(m_Fixtures.front()->GetBody());
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (!IsActiveInHierarchy())
        return false;
    // The point is in world space, and a hit on one fixture is enough.
    for (const b2Fixture* fixture : m_Fixtures)
        if (fixture->TestPoint(b2Vec2(point.x, point.y)))
            return true;
    return false;
}

void Collider2D::TransformChanged(int mask)
{
    const Physics2DManager* manager = GetPhysics2DManager();
    if (!IsAddedToManager() || manager == nullptr || !manager->IsTransformMessageEnabled())
        return;
    if ((mask & kTransformChangeParent) != 0)
    {
        // Compares the body now carrying the fixtures with the one the new hierarchy gives. A
        // difference rebuilds and returns, so the test below cannot rebuild a second time.
        Rigidbody2D* current = GetRigidbody();
        if (current != Rigidbody2D::FindRigidbody(GetGameObjectPtr(), nullptr))
        {
            RecreateCollider(true, nullptr);
            return;
        }
    }
    // Position, turn and scale are baked into the shapes, so a change in one needs new fixtures.
    if ((mask & (kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale)) != 0)
        RecreateCollider(true, nullptr);
}

void Collider2D::LayerChanged()
{
    // Every fixture: each carries the layer, and a collider made of several keeps no stale contacts
    // on the others (setting the filter refilters them).
    const int layer = GetGameObject().GetLayer();
    for (b2Fixture* fixture : m_Fixtures)
    {
        // Edits a copy of the current filter, so that fields SetFixtureLayer leaves alone survive.
        b2Filter filter = fixture->GetFilterData();
        SetFixtureLayer(filter, layer);
        fixture->SetFilterData(filter);
    }
}

void Collider2D::SetMaterial(PhysicsMaterial2D* material)
{
    m_Material = material;
}

void Collider2D::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
}
