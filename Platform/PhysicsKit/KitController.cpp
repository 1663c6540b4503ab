// Capsule character controllers over Bullet's convex sweeps. The capsule stands along the up
// direction (x, y or z); "up", "down" and "horizontal" below are along it and across it. A move is
// three passes of sweep-and-slide with a capsule grown by the skin width: up (the upward motion plus
// the step offset), along (the horizontal motion, sliding along what it meets as along walls) and
// down (the downward motion plus the step climbed). When the down pass lands on a face too steep to stand on,
// the move is made again without the step. Slopes are climbed only through the step offset, so one
// long move stops at the foot of a slope. Hits are kept during the
// passes and reported at the end of the move, in the order met, for the attempt that was kept.
// Each controller stands in the scene as a kinematic actor with one capsule shape, so queries,
// bodies and other controllers see it: controllers block each other (none pushes another).

#include "Platform/PhysicsKit/Internal/KitInternal.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace PhysicsKit
{
namespace
{
// Distance kept from what a sweep meets, beyond the skin, so the next sweep starts clear.
const float kBackOff = 0.002F;
const int kMaxSlides = 8;
// Motions shorter than this are not swept.
const float kTinyMotion = 1e-6F;

enum Pass
{
    kPassUp,
    kPassSide,
    kPassDown
};

btVector3 ToBt(const ExtendedVec3& v)
{
    return btVector3(float(v.x), float(v.y), float(v.z));
}

ExtendedVec3 ToExtended(const btVector3& v)
{
    return ExtendedVec3{double(v.x()), double(v.y()), double(v.z())};
}

btVector3 UpAxis(int upDirection)
{
    btVector3 up(0, 0, 0);
    up[upDirection] = 1.0F;
    return up;
}

// The turn that lays the kit capsule (along its y axis) along the up direction.
Quat UpOrientation(int upDirection)
{
    const float h = 0.70710678F;
    if (upDirection == 0)
        return Quat{0.0F, 0.0F, -h, h};
    if (upDirection == 2)
        return Quat{h, 0.0F, 0.0F, h};
    return Quat{};
}

btVector3 Horizontal(const btVector3& v, const btVector3& up)
{
    return v - up * v.dot(up);
}

// The manager and its controllers live in the memory of the allocator the manager was made with.
UserAllocator* gManagerAllocator = nullptr;

struct ManagerObject
{
    static void* operator new(size_t size)
    {
        void* memory = gManagerAllocator->malloc(size);
        if (memory == nullptr)
            throw std::bad_alloc();
        return memory;
    }
    static void operator delete(void* memory)
    {
        if (memory != nullptr)
            gManagerAllocator->free(memory);
    }
};
} // namespace

class ControllerManagerImpl;

class ControllerImpl : public Controller, public ManagerObject
{
public:
    ControllerImpl(ControllerManagerImpl& manager, SceneImpl& scene, ActorImpl& actor, const CapsuleControllerDesc& desc);
    ~ControllerImpl() override;

    void move(const Vec3& displacement, uint32_t activeGroups, float minDistance, uint32_t& collisionFlags, float sharpness) override;
    bool setPosition(const ExtendedVec3& position) override;
    const ExtendedVec3& getPosition() const override { return m_Position; }
    const ExtendedVec3& getFilteredPosition() const override { return m_Position; }
    const ExtendedVec3& getDebugPosition() const override { return m_Position; }
    Actor* getActor() const override { return &m_Actor; }
    void setStepOffset(float offset) override { m_StepOffset = std::max(0.0F, offset); }
    float getStepOffset() const override { return m_StepOffset; }
    float getSlopeLimit() const override { return m_SlopeLimit; }
    float getSkinWidth() const override { return m_SkinWidth; }
    void setCollision(bool enabled) override;
    bool getCollision() const override { return m_Collision; }
    bool setRadius(float radius) override;
    float getRadius() const override { return m_Radius; }
    bool setHeight(float height) override;
    float getHeight() const override { return m_Height; }
    void* getUserData() const override { return m_UserData; }
    void setUserData(void* userData) override { m_UserData = userData; }
    void reportSceneChanged() override {}

    ActorImpl& OwnActor() const { return m_Actor; }

private:
    struct Hit
    {
        ShapeImpl* shape;
        btVector3 point;
        btVector3 normal;
        btVector3 dir;
        float length;
    };
    struct Attempt
    {
        btVector3 position = btVector3(0, 0, 0);
        uint32_t flags = 0;
        bool ground = false;
        btVector3 groundNormal = btVector3(0, 0, 0);
        btVector3 groundPoint = btVector3(0, 0, 0);
        std::vector<Hit> hits;
    };

    void MakeSweepShape();
    btVector3 SurfaceNormal(const ShapeImpl& shape, const btVector3& point, const btVector3& center, const btVector3& contactNormal) const;
    void Sweep(Attempt& attempt, const btVector3& motion, Pass pass, uint32_t activeGroups, float minDistance);
    void MoveAttempt(Attempt& attempt, const btVector3& displacement, float step, uint32_t activeGroups, float minDistance);
    void Report(const std::vector<Hit>& hits);

    ControllerManagerImpl& m_Manager;
    SceneImpl& m_Scene;
    ActorImpl& m_Actor;
    ExtendedVec3 m_Position;
    int m_UpDirection;
    btVector3 m_Up;
    float m_Radius;
    float m_Height;
    float m_SlopeLimit;
    float m_SkinWidth;
    float m_StepOffset;
    UserControllerHitReport* m_Callback;
    void* m_UserData;
    bool m_Collision;
    btConvexShape* m_SweepShape;
};

class ControllerManagerImpl : public ControllerManager, public ManagerObject
{
public:
    ~ControllerManagerImpl() override { purgeControllers(); }

    Controller* createController(Scene* scene, const CapsuleControllerDesc& desc) override;
    void releaseController(Controller& controller) override;
    uint32_t getNbControllers() const override { return uint32_t(m_Controllers.size()); }
    Controller* getController(uint32_t index) const override { return index < m_Controllers.size() ? m_Controllers[index] : nullptr; }
    void purgeControllers() override
    {
        while (!m_Controllers.empty())
            releaseController(*m_Controllers.back());
    }
    // The controller a kinematic actor stands for, or null.
    ControllerImpl* ControllerOf(const ActorImpl& actor) const
    {
        for (ControllerImpl* controller : m_Controllers)
            if (&controller->OwnActor() == &actor)
                return controller;
        return nullptr;
    }

private:
    std::vector<ControllerImpl*> m_Controllers;
};

bool CapsuleControllerDesc::isValid() const
{
    const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
    return finite && upDirection >= 0 && upDirection <= 2 && std::isfinite(slopeLimit) && slopeLimit >= 0.0F && slopeLimit <= 1.0F &&
           std::isfinite(skinWidth) && skinWidth >= 0.0F && std::isfinite(stepOffset) && stepOffset >= 0.0F && std::isfinite(radius) &&
           radius > 0.0F && std::isfinite(height) && height >= 0.0F;
}

// ---- Sweeps ------------------------------------------------------------------------------------

namespace
{
// The closest shape met head-on: own actor, other groups, triggers and shapes touched while moving
// away from them are passed through.
class SweepCallback : public btCollisionWorld::ClosestConvexResultCallback
{
public:
    SweepCallback(const btCollisionObject* self, uint32_t groups, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), m_Self(self), m_Groups(groups), m_Dir((to - from).normalized())
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != m_Self && object->getUserPointer() != nullptr;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        ShapeImpl* shape = ShapeOfHit(result.m_hitCollisionObject, result.m_localShapeInfo);
        if (shape == nullptr || shape->IsTrigger() || shape->IsWheel() || ((m_Groups >> shape->getGroup()) & 1u) == 0)
            return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                              : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        if (normal.length2() < 1e-12F)
            return m_closestHitFraction;
        normal.normalize();
        if (normal.dot(m_Dir) > -1e-4F)
            return m_closestHitFraction;
        if (result.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_hitCollisionObject = result.m_hitCollisionObject;
        m_hitNormalWorld = normal;
        m_hitPointWorld = result.m_hitPointLocal;
        m_Shape = shape;
        return result.m_hitFraction;
    }

    ShapeImpl* m_Shape = nullptr;

private:
    const btCollisionObject* m_Self;
    uint32_t m_Groups;
    btVector3 m_Dir;
};
} // namespace

ControllerImpl::ControllerImpl(ControllerManagerImpl& manager, SceneImpl& scene, ActorImpl& actor, const CapsuleControllerDesc& desc)
    : m_Manager(manager)
    , m_Scene(scene)
    , m_Actor(actor)
    , m_Position(desc.position)
    , m_UpDirection(desc.upDirection)
    , m_Up(UpAxis(desc.upDirection))
    , m_Radius(desc.radius)
    , m_Height(desc.height)
    , m_SlopeLimit(desc.slopeLimit)
    , m_SkinWidth(desc.skinWidth)
    , m_StepOffset(desc.stepOffset)
    , m_Callback(desc.callback)
    , m_UserData(desc.userData)
    , m_Collision(true)
    , m_SweepShape(nullptr)
{
    MakeSweepShape();
}

ControllerImpl::~ControllerImpl()
{
    delete m_SweepShape;
}

void ControllerImpl::MakeSweepShape()
{
    delete m_SweepShape;
    if (m_UpDirection == 0)
        m_SweepShape = new btCapsuleShapeX(m_Radius + m_SkinWidth, m_Height);
    else if (m_UpDirection == 2)
        m_SweepShape = new btCapsuleShapeZ(m_Radius + m_SkinWidth, m_Height);
    else
        m_SweepShape = new btCapsuleShape(m_Radius + m_SkinWidth, m_Height);
}

btVector3 ControllerImpl::SurfaceNormal(const ShapeImpl& shape, const btVector3& point, const btVector3& center, const btVector3& contactNormal) const
{
    // The capsule's round bottom meets an edge at a slant; the face under the touch tells whether
    // it can be stood on. Probe just beyond the touch, away from the capsule's axis.
    btVector3 away = Horizontal(point - center, m_Up);
    if (away.length2() > 1e-12F)
        away.normalize();
    const btVector3 origin = point + away * 0.01F + m_Up * 0.05F;
    RaycastHit hit;
    if (shape.raycast(Ray{FromBt(origin), FromBt(-m_Up)}, 0.1F, hit) && PhysicsKit::ToBt(hit.worldNormal).dot(m_Up) > 0.0F)
        return PhysicsKit::ToBt(hit.worldNormal);
    return contactNormal;
}

void ControllerImpl::Sweep(Attempt& attempt, const btVector3& motion, Pass pass, uint32_t activeGroups, float minDistance)
{
    btVector3 remaining = motion;
    for (int slide = 0; slide < kMaxSlides; ++slide)
    {
        const float length = remaining.length();
        if (length <= std::max(minDistance, kTinyMotion))
            return;
        const btVector3 dir = remaining / length;
        const btVector3 from = attempt.position;
        const btVector3 to = from + remaining;
        if (!m_Collision)
        {
            attempt.position = to;
            return;
        }
        SweepCallback callback(m_Actor.Body(), activeGroups, from, to);
        btTransform start = btTransform::getIdentity(), end = btTransform::getIdentity();
        start.setOrigin(from);
        end.setOrigin(to);
        m_Scene.World().convexSweepTest(m_SweepShape, start, end, callback, 0.0F);
        if (callback.m_Shape == nullptr)
        {
            attempt.position = to;
            return;
        }
        const float travel = std::max(0.0F, callback.m_closestHitFraction * length - kBackOff);
        attempt.position = from + dir * travel;
        attempt.hits.push_back(Hit{callback.m_Shape, callback.m_hitPointWorld, callback.m_hitNormalWorld, dir, length});
        btVector3 normal = callback.m_hitNormalWorld;
        switch (pass)
        {
            case kPassUp:
                attempt.flags |= kControllerCollisionUp;
                return;
            case kPassDown:
                attempt.flags |= kControllerCollisionDown;
                attempt.ground = true;
                attempt.groundPoint = callback.m_hitPointWorld;
                attempt.groundNormal = SurfaceNormal(*callback.m_Shape, callback.m_hitPointWorld, attempt.position, normal);
                // Standing ground stops the fall; a steeper slope lets it slide down.
                if (attempt.groundNormal.dot(m_Up) >= m_SlopeLimit)
                    return;
                break;
            case kPassSide:
                attempt.flags |= kControllerCollisionSides;
                // Everything met sideways is a wall: slopes and steps are climbed by the step
                // offset of the up and down passes, never by sliding up a rounded edge.
                normal = Horizontal(normal, m_Up);
                if (normal.length2() < 1e-12F)
                    return;
                normal.normalize();
                break;
        }
        remaining = dir * (length - travel);
        remaining -= normal * remaining.dot(normal);
    }
}

void ControllerImpl::MoveAttempt(Attempt& attempt, const btVector3& displacement, float step, uint32_t activeGroups, float minDistance)
{
    const float rise = displacement.dot(m_Up);
    const float startHeight = attempt.position.dot(m_Up);
    const float up = std::max(0.0F, rise) + step;
    if (up > 0.0F)
        Sweep(attempt, m_Up * up, kPassUp, activeGroups, minDistance);
    // The step only counts as far as it was climbed.
    const float climbed = std::min(step, std::max(0.0F, attempt.position.dot(m_Up) - startHeight));
    // Only touches of the motion asked for tell the caller what is above or below.
    if (rise <= 0.0F)
        attempt.flags &= ~uint32_t(kControllerCollisionUp);
    Sweep(attempt, Horizontal(displacement, m_Up), kPassSide, activeGroups, minDistance);
    const float down = std::max(0.0F, -rise) + climbed;
    const uint32_t flagsBeforeDown = attempt.flags;
    if (down > 0.0F)
        Sweep(attempt, m_Up * -down, kPassDown, activeGroups, minDistance);
    if (rise >= 0.0F)
        attempt.flags = (attempt.flags & ~uint32_t(kControllerCollisionDown)) | (flagsBeforeDown & kControllerCollisionDown);
}

void ControllerImpl::move(const Vec3& displacement, uint32_t activeGroups, float minDistance, uint32_t& collisionFlags, float)
{
    collisionFlags = 0;
    const btVector3 motion = PhysicsKit::ToBt(displacement);
    if (!IsFinite(displacement))
    {
        KitError(kErrorInvalidParameter, "Controller::move: invalid displacement");
        return;
    }
    const btVector3 start = ToBt(m_Position);
    const bool sideways = Horizontal(motion, m_Up).length2() > 0.0F;
    const float step = sideways ? m_StepOffset : 0.0F;
    Attempt attempt;
    attempt.position = start;
    MoveAttempt(attempt, motion, step, activeGroups, minDistance);
    // Climbing onto ground too steep to stand on, or higher above the capsule's foot than the step
    // offset: the step is not taken.
    const float foot = start.dot(m_Up) - m_Height * 0.5F - m_Radius - m_SkinWidth;
    if (step > 0.0F && attempt.ground && attempt.position.dot(m_Up) > start.dot(m_Up) + motion.dot(m_Up) + kBackOff &&
        (attempt.groundNormal.dot(m_Up) < m_SlopeLimit || attempt.groundPoint.dot(m_Up) - foot > step))
    {
        attempt = Attempt();
        attempt.position = start;
        MoveAttempt(attempt, motion, 0.0F, activeGroups, minDistance);
    }
    m_Position = ToExtended(attempt.position);
    m_Actor.setGlobalPosition(FromBt(attempt.position));
    collisionFlags = attempt.flags;
    Report(attempt.hits);
}

void ControllerImpl::Report(const std::vector<Hit>& hits)
{
    if (m_Callback == nullptr)
        return;
    for (const Hit& hit : hits)
    {
        if (ControllerImpl* other = m_Manager.ControllerOf(hit.shape->Owner()))
        {
            ControllersHit report;
            report.controller = this;
            report.other = other;
            m_Callback->onControllerHit(report);
            continue;
        }
        ControllerShapeHit report;
        report.controller = this;
        report.shape = hit.shape;
        report.worldPos = ToExtended(hit.point);
        report.worldNormal = FromBt(hit.normal);
        report.dir = FromBt(hit.dir);
        report.length = hit.length;
        m_Callback->onShapeHit(report);
    }
}

bool ControllerImpl::setPosition(const ExtendedVec3& position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
    {
        KitError(kErrorInvalidParameter, "Controller::setPosition: invalid position");
        return false;
    }
    m_Position = position;
    m_Actor.setGlobalPosition(FromBt(ToBt(position)));
    return true;
}

void ControllerImpl::setCollision(bool enabled)
{
    m_Collision = enabled;
    btRigidBody* body = m_Actor.Body();
    const int flags = body->getCollisionFlags();
    body->setCollisionFlags(enabled ? flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE : flags | btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

bool ControllerImpl::setRadius(float radius)
{
    if (!std::isfinite(radius) || !(radius > 0.0F))
    {
        KitError(kErrorInvalidParameter, "Controller::setRadius: invalid radius");
        return false;
    }
    m_Radius = radius;
    m_Actor.getShapes()[0]->setRadius(radius);
    MakeSweepShape();
    return true;
}

bool ControllerImpl::setHeight(float height)
{
    if (!std::isfinite(height) || !(height >= 0.0F))
    {
        KitError(kErrorInvalidParameter, "Controller::setHeight: invalid height");
        return false;
    }
    m_Height = height;
    m_Actor.getShapes()[0]->setHeight(height);
    MakeSweepShape();
    return true;
}

// ---- Manager -----------------------------------------------------------------------------------

Controller* ControllerManagerImpl::createController(Scene* scene, const CapsuleControllerDesc& desc)
{
    if (scene == nullptr || !desc.isValid())
    {
        KitError(kErrorInvalidParameter, "createController: no scene or invalid controller description");
        return nullptr;
    }
    BodyDesc body;
    body.mass = 1.0F;
    body.massSpaceInertia = Vec3{1.0F, 1.0F, 1.0F};
    body.flags |= kBodyKinematic;
    ActorDesc actorDesc;
    actorDesc.globalPose.position = FromBt(ToBt(desc.position));
    actorDesc.globalPose.orientation = UpOrientation(desc.upDirection);
    actorDesc.body = &body;
    ShapeDesc shape;
    shape.type = kShapeCapsule;
    shape.radius = desc.radius;
    shape.height = desc.height;
    actorDesc.shapes.push_back(shape);
    Actor* actor = scene->createActor(actorDesc);
    if (actor == nullptr)
        return nullptr;
    ControllerImpl* controller = new ControllerImpl(*this, static_cast<SceneImpl&>(*scene), static_cast<ActorImpl&>(*actor), desc);
    m_Controllers.push_back(controller);
    return controller;
}

void ControllerManagerImpl::releaseController(Controller& controller)
{
    auto found = std::find(m_Controllers.begin(), m_Controllers.end(), static_cast<ControllerImpl*>(&controller));
    if (found == m_Controllers.end())
    {
        KitError(kErrorInvalidOperation, "releaseController: not a controller of this manager");
        return;
    }
    m_Controllers.erase(found);
    ControllerImpl* impl = static_cast<ControllerImpl*>(&controller);
    ActorImpl& actor = impl->OwnActor();
    delete impl;
    actor.getScene().releaseActor(actor);
}

ControllerManager* CreateControllerManager(UserAllocator* allocator)
{
    if (allocator == nullptr || gManagerAllocator != nullptr)
    {
        KitError(kErrorInvalidParameter, "CreateControllerManager: no allocator, or a manager exists already");
        return nullptr;
    }
    gManagerAllocator = allocator;
    return new ControllerManagerImpl();
}

void ReleaseControllerManager(ControllerManager& manager)
{
    delete static_cast<ControllerManagerImpl*>(&manager);
    gManagerAllocator = nullptr;
}
} // namespace PhysicsKit
