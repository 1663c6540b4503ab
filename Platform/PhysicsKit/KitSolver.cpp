// The scene's solver and world over Bullet's. The solver gives every island the iteration count its
// bodies ask for and gives each contact the kit's material rules before Bullet builds its rows:
// static friction while the surfaces stick, dynamic friction while they slide, anisotropic
// friction along a material's direction, and the pair's skin width as the depth at which two
// shapes rest. The world sweeps the continuous-collision skeletons before bodies move.

#include "Platform/PhysicsKit/Internal/KitInternal.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

namespace PhysicsKit
{
namespace
{
// Bullet starts every joint's impulses from zero in each step (contacts it warm-starts): joint rows
// get this many iterations per iteration a body asks for, so that a loaded joint holds within a
// millimetre at the default count.
const int kJointIterationsPerCount = 10;
// Below this sliding speed (m/s) two surfaces stick and static friction holds them.
const float kStickSpeed = 0.01F;

// A material's friction along a unit direction of the contact plane: along its anisotropy direction
// the second pair of values, across it the first, in between a blend by the squared cosine.
float FrictionAlong(const MaterialDesc& material, const btVector3& anisotropy, const btVector3& direction, bool sticking)
{
    const float across = sticking ? std::max(material.staticFriction, material.dynamicFriction) : material.dynamicFriction;
    if ((material.flags & kMaterialAnisotropic) == 0 || anisotropy.isZero())
        return across;
    const float along = sticking ? std::max(material.staticFrictionV, material.dynamicFrictionV) : material.dynamicFrictionV;
    const float c = anisotropy.dot(direction);
    return across + (along - across) * c * c;
}

// A material's anisotropy direction in world space, laid into the contact plane (zero when it has
// none or it stands on the plane).
btVector3 AnisotropyInPlane(const MaterialDesc& material, const ShapeImpl& shape, const btVector3& normal)
{
    if ((material.flags & kMaterialAnisotropic) == 0)
        return btVector3(0, 0, 0);
    btVector3 direction = shape.WorldTransform().getBasis() * ToBt(material.dirOfAnisotropy);
    direction -= normal * normal.dot(direction);
    const float length2 = direction.length2();
    return length2 > 1e-6F ? direction / std::sqrt(length2) : btVector3(0, 0, 0);
}

class KitSolver : public btSequentialImpulseConstraintSolver
{
public:
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                        btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                        btDispatcher* dispatcher) override
    {
        // The island takes the largest count any of its moving bodies asks for.
        int count = 0;
        for (int i = 0; i < numBodies; ++i)
        {
            const ActorImpl* actor = static_cast<const ActorImpl*>(bodies[i]->getUserPointer());
            if (actor != nullptr && actor->IsSimulatedBody())
                count = std::max(count, int(actor->getSolverIterationCount()));
        }
        btContactSolverInfo own = info;
        if (count > 0)
            own.m_numIterations = count;
        for (int i = 0; i < numConstraints; ++i)
            constraints[i]->setOverrideNumSolverIterations(own.m_numIterations * kJointIterationsPerCount);
        return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, own,
                                                               debugDrawer, dispatcher);
    }

protected:
    void convertContacts(btPersistentManifold** manifolds, int numManifolds, const btContactSolverInfo& info) override
    {
        btContactSolverInfo twoDirections = info;
        twoDirections.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
        for (int i = 0; i < numManifolds; ++i)
            ConvertManifold(*manifolds[i], info, twoDirections);
    }

private:
    // What the kit decided for one point before Bullet builds its rows.
    struct PointRule
    {
        float skin = 0.0F;
        bool anisotropic = false;
        float frictionAlong = 0.0F;
        float frictionAcross = 0.0F;
    };

    void ConvertManifold(btPersistentManifold& manifold, const btContactSolverInfo& info, const btContactSolverInfo& twoDirections)
    {
        const btCollisionObject* object0 = manifold.getBody0();
        const btCollisionObject* object1 = manifold.getBody1();
        const ActorImpl* actor0 = static_cast<const ActorImpl*>(object0->getUserPointer());
        const ActorImpl* actor1 = static_cast<const ActorImpl*>(object1->getUserPointer());
        const int points = manifold.getNumContacts();
        if (actor0 == nullptr || actor1 == nullptr || points == 0)
        {
            convertContact(&manifold, info);
            return;
        }
        const SceneImpl& scene = actor0->OwnerScene();
        const float dynamicScale = SDKParameter(kParamDynamicFrictionScaling);
        const float staticScale = SDKParameter(kParamStaticFrictionScaling);
        const btRigidBody* body0 = actor0->Body();
        const btRigidBody* body1 = actor1->Body();
        PointRule rules[MANIFOLD_CACHE_SIZE];
        bool anyAnisotropic = false;
        for (int p = 0; p < points; ++p)
        {
            btManifoldPoint& point = manifold.getContactPoint(p);
            PointRule& rule = rules[p];
            const ShapeImpl* shape0 = ShapeOfPoint(*actor0, object0, point.m_index0);
            const ShapeImpl* shape1 = ShapeOfPoint(*actor1, object1, point.m_index1);
            if (shape0 == nullptr || shape1 == nullptr)
                continue;
            rule.skin = shape0->getSkinWidth() + shape1->getSkinWidth();
            const MaterialDesc& m0 = scene.MaterialFor(shape0->getMaterial());
            const MaterialDesc& m1 = scene.MaterialFor(shape1->getMaterial());
            if (((m0.flags | m1.flags) & kMaterialDisableFriction) != 0)
            {
                point.m_combinedFriction = 0.0F;
                point.m_contactPointFlags &= ~BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
                continue;
            }
            // Sliding or sticking, by the surfaces' relative speed along the contact plane.
            const btVector3& normal = point.m_normalWorldOnB;
            const btVector3 velocity = body0->getVelocityInLocalPoint(point.getPositionWorldOnA() - body0->getCenterOfMassPosition()) -
                                       body1->getVelocityInLocalPoint(point.getPositionWorldOnB() - body1->getCenterOfMassPosition());
            const btVector3 slip = velocity - normal * normal.dot(velocity);
            bool sticking = slip.length2() < kStickSpeed * kStickSpeed;
            if (((m0.flags | m1.flags) & kMaterialDisableStrongFriction) != 0)
                sticking = false;
            const int mode = std::max(m0.frictionCombineMode, m1.frictionCombineMode);
            const float scale = sticking ? staticScale : dynamicScale;
            const btVector3 direction0 = AnisotropyInPlane(m0, *shape0, normal);
            const btVector3 direction1 = AnisotropyInPlane(m1, *shape1, normal);
            if (direction0.isZero() && direction1.isZero())
            {
                const btVector3 none(0, 0, 0);
                point.m_combinedFriction =
                    CombineMaterialValues(FrictionAlong(m0, none, none, sticking), FrictionAlong(m1, none, none, sticking), mode) * scale;
                // One row along the step's slip (gravity and forces included) holds or slows it.
                point.m_contactPointFlags &= ~BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
                continue;
            }
            // The first anisotropic side's direction and the one across it carry the friction.
            const btVector3 along = direction0.isZero() ? direction1 : direction0;
            const btVector3 across = along.cross(normal);
            rule.anisotropic = true;
            rule.frictionAlong = CombineMaterialValues(FrictionAlong(m0, direction0, along, sticking),
                                                       FrictionAlong(m1, direction1, along, sticking), mode) *
                                 scale;
            rule.frictionAcross = CombineMaterialValues(FrictionAlong(m0, direction0, across, sticking),
                                                        FrictionAlong(m1, direction1, across, sticking), mode) *
                                  scale;
            point.m_combinedFriction = std::max(rule.frictionAlong, rule.frictionAcross);
            point.m_lateralFrictionDir1 = along;
            point.m_lateralFrictionDir2 = across;
            point.m_contactMotion1 = 0.0F;
            point.m_contactMotion2 = 0.0F;
            point.m_frictionCFM = 0.0F;
            point.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
            anyAnisotropic = true;
        }
        // Shapes rest overlapping by their skin widths: Bullet solves the depth past that.
        for (int p = 0; p < points; ++p)
            manifold.getContactPoint(p).m_distance1 += rules[p].skin;
        const int firstRow = m_tmpSolverContactConstraintPool.size();
        convertContact(&manifold, anyAnisotropic ? twoDirections : info);
        for (int p = 0; p < points; ++p)
            manifold.getContactPoint(p).m_distance1 -= rules[p].skin;
        if (!anyAnisotropic)
            return;
        for (int row = firstRow; row < m_tmpSolverContactConstraintPool.size(); ++row)
        {
            const btSolverConstraint& contact = m_tmpSolverContactConstraintPool[row];
            const btManifoldPoint* point = static_cast<const btManifoldPoint*>(contact.m_originalContactPoint);
            const PointRule& rule = rules[point - &manifold.getContactPoint(0)];
            if (!rule.anisotropic)
                continue;
            m_tmpSolverContactFrictionConstraintPool[contact.m_frictionIndex].m_friction = rule.frictionAlong;
            m_tmpSolverContactFrictionConstraintPool[contact.m_frictionIndex + 1].m_friction = rule.frictionAcross;
        }
    }
};

// The closest shape a skeleton meets on its way, of those continuous collision stops at.
class SkeletonSweep : public btCollisionWorld::ClosestConvexResultCallback
{
public:
    SkeletonSweep(const btTransform& from, const btTransform& to, const ShapeImpl& shape)
        : ClosestConvexResultCallback(from.getOrigin(), to.getOrigin()), m_Shape(shape)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != m_Shape.Owner().Body() && ClosestConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        const ShapeImpl* other = ShapeOfHit(result.m_hitCollisionObject, result.m_localShapeInfo);
        if (other == nullptr || other->IsTrigger() || other->IsWheel())
            return 1.0F;
        const ActorImpl& actor = other->Owner();
        // Dynamic shapes (kinematic ones too) only for a shape that asks for them.
        if (actor.isDynamic() && (m_Shape.getFlags() & kShapeDynamicDynamicCCD) == 0)
            return 1.0F;
        if (!actor.OwnerScene().GroupsCollide(m_Shape.getGroup(), other->getGroup()))
            return 1.0F;
        const btVector3 normal =
            normalInWorldSpace ? result.m_hitNormalLocal : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // Touching at the start, or moving away: the contacts of the step see to it.
        if (!(result.m_hitFraction > 0.0F) || normal.dot(m_convexToWorld - m_convexFromWorld) >= 0.0F)
            return 1.0F;
        return ClosestConvexResultCallback::addSingleResult(result, true);
    }

private:
    const ShapeImpl& m_Shape;
};

class KitWorld : public btDiscreteDynamicsWorld
{
public:
    KitWorld(SceneImpl& scene, btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
             btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), m_Scene(scene)
    {
    }

protected:
    void integrateTransforms(btScalar dt) override
    {
        // A body whose skeleton would pass through a shape in this step moves only until it touches
        // it: its real shape then overlaps and the next step's contacts stop it.
        m_Clamped.clear();
        if (SDKParameter(kParamContinuousCD) != 0.0F)
            for (ActorImpl* actor : m_Scene.Actors())
                if (actor->HasCCD() && actor->IsSimulatedBody() && actor->Body()->isActive())
                    Sweep(*actor, dt);
        btDiscreteDynamicsWorld::integrateTransforms(dt);
        for (int i = 0; i < m_Clamped.size(); ++i)
        {
            m_Clamped[i].body->setLinearVelocity(m_Clamped[i].linear);
            m_Clamped[i].body->setAngularVelocity(m_Clamped[i].angular);
        }
    }

private:
    struct Clamped
    {
        btRigidBody* body;
        btVector3 linear;
        btVector3 angular;
    };

    void Sweep(ActorImpl& actor, float dt)
    {
        btRigidBody& body = *actor.Body();
        btTransform predicted;
        body.predictIntegratedTransform(dt, predicted);
        const float motion = (predicted.getOrigin() - body.getWorldTransform().getOrigin()).length();
        if (!(motion > actor.CCDMotionThreshold()) || motion <= 0.0F)
            return;
        const btTransform toActor = actor.MassFrame().inverse();
        float fraction = 1.0F;
        for (uint32_t i = 0; i < actor.getNbShapes(); ++i)
        {
            const ShapeImpl& shape = *static_cast<const ShapeImpl*>(actor.getShapes()[i]);
            if (shape.SkeletonHull() == nullptr || shape.IsTrigger())
                continue;
            const btTransform local = toActor * ToBt(shape.getLocalPose());
            const btTransform from = body.getWorldTransform() * local;
            const btTransform to = predicted * local;
            SkeletonSweep sweep(from, to, shape);
            convexSweepTest(shape.SkeletonHull(), from, to, sweep);
            if (sweep.hasHit())
                fraction = std::min(fraction, sweep.m_closestHitFraction);
        }
        if (!(fraction < 1.0F))
            return;
        // Stopped the CCD epsilon short of the touch.
        fraction = std::max(0.0F, fraction - SDKParameter(kParamCCDEpsilon) / motion);
        m_Clamped.push_back(Clamped{&body, body.getLinearVelocity(), body.getAngularVelocity()});
        body.setLinearVelocity(body.getLinearVelocity() * fraction);
        body.setAngularVelocity(body.getAngularVelocity() * fraction);
    }

    SceneImpl& m_Scene;
    btAlignedObjectArray<Clamped> m_Clamped;
};
} // namespace

float CombineMaterialValues(float a, float b, int mode)
{
    switch (mode)
    {
        case kCombineMin:
            return std::min(a, b);
        case kCombineMultiply:
            return a * b;
        case kCombineMax:
            return std::max(a, b);
        default:
            return 0.5F * (a + b);
    }
}

btSequentialImpulseConstraintSolver* CreateKitSolver()
{
    return new KitSolver();
}

btDiscreteDynamicsWorld* CreateKitWorld(SceneImpl& scene, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                        btConstraintSolver* solver, btCollisionConfiguration* configuration)
{
    return new KitWorld(scene, dispatcher, broadphase, solver, configuration);
}
} // namespace PhysicsKit
