// Actors, shapes and materials. A Bullet body sits at the actor's centre of mass: the actor's frame
// is the body's transform times the inverse mass frame, and every pose, force position and shape
// is converted between the two.

#include "Platform/PhysicsKit/Internal/KitInternal.h"

#include <algorithm>
#include <cmath>

namespace PhysicsKit
{
namespace
{
// Used by the volume and inertia formulas below.
const float kPi = 3.14159265358979F;

// Tells RebuildCollisionShape whether a shape's pose may stand for the mass frame, and
// setGlobalPose whether a local pose is already identity.
bool SameTransform(const btTransform& a, const btTransform& b)
{
    // The squared distance limit of 1e-12 means origins closer than 1e-6. A quaternion and its
    // negative describe the same rotation, so the sign of the dot product is dropped; for unit
    // quaternions it then comes to 1 when the rotations agree.
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-12F && std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0F) < 1e-7F;
}

// The kit's damping takes away this share of the velocity per second: exp(-damping), which Bullet
// reaches as (1 - d) to the power of the step.
float BulletDamping(float damping)
{
    // A damping of 0 gives 0 and a damping of 0.5 gives about 0.39. Over a step of t seconds
    // Bullet keeps (1 - d)^t = exp(-damping * t) of the velocity, so the result does not depend on
    // the step length. No damping from zero up leaves the 0 to 1 range that Bullet accepts.
    return 1.0F - std::exp(-damping);
}
} // namespace

// ---- Material ----------------------------------------------------------------------------------

void MaterialImpl::loadFromDesc(const MaterialDesc& desc)
{
    // An invalid descriptor leaves the previous material untouched.
    if (!desc.isValid())
    {
        KitError(kErrorInvalidParameter, "Material::loadFromDesc: descriptor is invalid");
        return;
    }
    m_Desc = desc;
}

// ---- Shape -------------------------------------------------------------------------------------

ShapeImpl::ShapeImpl(ActorImpl& actor, const ShapeDesc& desc)
    : m_Actor(actor)
    , m_Skeleton(desc.ccdSkeleton)
    , m_SkeletonHull(nullptr)
    , m_SkinWidth(desc.skinWidth < 0.0F ? SDKParameter(kParamSkinWidth) : desc.skinWidth)
    , m_Type(desc.type)
    , m_LocalPose(desc.localPose)
    , m_Flags(desc.flags)
    , m_Group(desc.group)
    , m_Material(desc.materialIndex)
    , m_Density(desc.density)
    , m_UserData(desc.userData)
    , m_Shape(nullptr)
    , m_CapsuleFlags(desc.type == kShapeCapsule ? desc.capsuleFlags : 0)
    , m_ConvexMesh(desc.type == kShapeConvex ? static_cast<ConvexMeshImpl*>(desc.convexMesh) : nullptr)
    , m_TriangleMesh(desc.type == kShapeMesh ? static_cast<TriangleMeshImpl*>(desc.triangleMesh) : nullptr)
    , m_MeshFlags(desc.type == kShapeConvex || desc.type == kShapeMesh || desc.type == kShapeHeightField ? desc.meshFlags : 0)
    , m_HeightField(desc.type == kShapeHeightField ? static_cast<HeightFieldImpl*>(desc.heightField) : nullptr)
    , m_HeightFieldScale(desc.rowScale, desc.heightScale, desc.columnScale)
    , m_AxleSpeed(0.0F)
    , m_WheelHit(false)
    , m_HitDistance(0.0F)
    , m_HitObject(nullptr)
    , m_PendingGround(nullptr)
{
    // The meaning of m_Dimensions depends on the type: half extents for a box, radius in x for
    // spheres and wheels, radius in x and height in y for a capsule. Mesh types leave it alone and
    // take a reference on their mesh instead, which the destructor gives back.
    switch (desc.type)
    {
        case kShapeBox:
            m_Dimensions = ToBt(desc.dimensions);
            break;
        case kShapeSphere:
            m_Dimensions = btVector3(desc.radius, 0.0F, 0.0F);
            break;
        case kShapeCapsule:
            m_Dimensions = btVector3(desc.radius, desc.height, 0.0F);
            break;
        case kShapeWheel:
            // Valid descriptions of this type are wheel descriptions.
            m_Wheel = static_cast<const WheelShapeDesc&>(desc);
            m_Dimensions = btVector3(desc.radius, 0.0F, 0.0F);
            break;
        case kShapeConvex:
            m_ConvexMesh->AddReference();
            break;
        case kShapeMesh:
            m_TriangleMesh->AddReference();
            break;
        case kShapeHeightField:
            m_HeightField->AddReference();
            // Replaces the index taken from the descriptor in the initialiser list. The
            // descriptor's high bits go above the height field's own low seven: high bits 3 and a
            // height field material of 5 give 3 * 128 + 5 = 389.
            m_Material = uint16_t((uint32_t(desc.materialIndexHighBits) << 7) | m_HeightField->Material());
            break;
    }
    // Has to follow the switch, because it reads the dimensions and meshes settled there.
    MakeBulletShape();
    MakeSkeletonHull();
    // The scene keeps a count of trigger shapes. This adds to it, setFlags corrects it when the
    // flag changes, and the destructor takes the shape off again, so the three must stay in step.
    if (IsTrigger())
        m_Actor.OwnerScene().TriggerCountChanged(1);
}

// Rebuilds the convex hull of the skeleton's vertices. Without a skeleton, or with one that has no
// vertices, the hull stays null, which ActorImpl::UpdateCCD reads as no continuous collision for
// this shape.
void ShapeImpl::MakeSkeletonHull()
{
    delete m_SkeletonHull;
    m_SkeletonHull = nullptr;
    if (m_Skeleton == nullptr || m_Skeleton->getNbVertices() == 0)
        return;
    // Bullet reads the points as floats with a stride of one Vec3 and copies them, so a later
    // change to the skeleton's vertices reaches the hull only through another call of this method.
    m_SkeletonHull = new btConvexHullShape(&m_Skeleton->getVertices()[0].x, int(m_Skeleton->getNbVertices()), sizeof(Vec3));
    // The skeleton's own surface, without Bullet's margin around it.
    m_SkeletonHull->setMargin(0.0F);
}

// Replaces the Bullet shape with one made from the current dimensions or mesh. The actor's body or
// compound may still point at the old one, so a caller that changes an attached shape must follow
// with RebuildCollisionShape, as the size setters do.
void ShapeImpl::MakeBulletShape()
{
    delete m_Shape;
    switch (m_Type)
    {
        case kShapeBox:
        {
            // Bullet's box takes half extents too, so the dimensions pass unchanged.
            btBoxShape* box = new btBoxShape(m_Dimensions);
            // Bullet keeps its margin inside the box; a thin box gets a thinner one.
            const float thinnest = std::min({m_Dimensions.x(), m_Dimensions.y(), m_Dimensions.z()});
            if (thinnest < box->getMargin())
                box->setMargin(thinnest);
            m_Shape = box;
            break;
        }
        case kShapeSphere:
            m_Shape = new btSphereShape(m_Dimensions.x());
            break;
        case kShapeCapsule:
            // Bullet's capsule stands along y and its height is the distance between the two
            // sphere centres, not the full length: radius 0.5 and height 1 make a capsule 2 tall.
            // checkOverlapSphere, Volume and LocalInertia count the height the same way.
            m_Shape = new btCapsuleShape(m_Dimensions.x(), m_Dimensions.y());
            break;
        case kShapeWheel:
            // For bounds and queries only: the actor leaves wheels out of its collision shape.
            m_Shape = new btSphereShape(m_Dimensions.x());
            break;
        case kShapeConvex:
            // The mesh makes a separate Bullet shape for this object, which owns it and deletes it
            // on the next rebuild or in the destructor.
            m_Shape = m_ConvexMesh->MakeBulletShape();
            break;
        case kShapeMesh:
            m_Shape = m_TriangleMesh->MakeBulletShape();
            break;
        case kShapeHeightField:
            m_Shape = m_HeightField->MakeBulletShape(m_HeightFieldScale);
            break;
    }
    // Leads from a Bullet shape back to its owner; it must be set again on every rebuild because
    // the Bullet object is new.
    m_Shape->setUserPointer(this);
}

// The owner takes the shape out of its collision shape first, as releaseShape and the actor's
// destructor do; nothing here detaches it from the body.
ShapeImpl::~ShapeImpl()
{
    if (IsTrigger())
        m_Actor.OwnerScene().TriggerCountChanged(-1);
    // The scene drops its records of this shape while the object is still whole.
    m_Actor.OwnerScene().ForgetShape(*this);
    m_Actor.OwnerScene().ForgetShapeInCloths(*this);
    delete m_SkeletonHull;
    delete m_Shape;
    // Mesh references are given up after the Bullet shape is deleted, so that shape does not
    // outlive the mesh it was made from.
    if (m_ConvexMesh != nullptr)
        m_ConvexMesh->RemoveReference();
    if (m_TriangleMesh != nullptr)
        m_TriangleMesh->RemoveReference();
    if (m_HeightField != nullptr)
        m_HeightField->RemoveReference();
}

ConvexMesh* ShapeImpl::getConvexMesh() const
{
    return m_ConvexMesh;
}

TriangleMesh* ShapeImpl::getTriangleMesh() const
{
    return m_TriangleMesh;
}

void ShapeImpl::setFlags(uint32_t flags)
{
    // The old state must be read before m_Flags is overwritten. Flags other than the trigger ones
    // are just stored; a change of trigger state also updates the scene's count and rebuilds the
    // collision shape.
    const bool wasTrigger = IsTrigger();
    m_Flags = flags;
    if (wasTrigger != IsTrigger())
    {
        m_Actor.OwnerScene().TriggerCountChanged(IsTrigger() ? 1 : -1);
        if (!IsTrigger())
            m_Actor.OwnerScene().ForgetShape(*this);
        // Triggers and solid shapes pair differently with their neighbours.
        m_Actor.RebuildCollisionShape();
    }
}

void ShapeImpl::setLocalPose(const Pose& pose)
{
    if (!IsValidPose(pose))
    {
        KitError(kErrorInvalidParameter, "Shape::setLocalPose: invalid pose");
        return;
    }
    // Only the collision geometry follows the new pose. Mass, inertia and centre of mass stay as
    // they were until updateMassFromShapes is called.
    m_LocalPose = pose;
    m_Actor.RebuildCollisionShape();
}

void ShapeImpl::setGlobalPose(const Pose& pose)
{
    if (!IsValidPose(pose))
    {
        KitError(kErrorInvalidParameter, "Shape::setGlobalPose: invalid pose");
        return;
    }
    // Static actors keep an identity mass frame, so a lone shape with an identity local pose meets
    // the test for a direct shape in RebuildCollisionShape. Other actors keep their own pose and
    // have the shape's local pose changed instead.
    if (!m_Actor.isDynamic() && m_Actor.getNbShapes() == 1)
    {
        // The only shape of a static actor moves the actor: it keeps colliding directly, without
        // a compound around it.
        if (!SameTransform(ToBt(m_LocalPose), btTransform::getIdentity()))
        {
            m_LocalPose = Pose();
            m_Actor.RebuildCollisionShape();
        }
        m_Actor.setGlobalPose(pose);
        return;
    }
    // Solves actor * local = pose for the local pose. With an unrotated actor at x = 10, a wanted
    // world position of x = 12 gives a local x of 2.
    setLocalPose(FromBt(ToBt(m_Actor.getGlobalPose()).inverse() * ToBt(pose)));
}

// Goes through the actor's frame, not the Bullet body's transform, because local poses are
// relative to the actor and the body sits at the centre of mass.
btTransform ShapeImpl::WorldTransform() const
{
    return ToBt(m_Actor.getGlobalPose()) * ToBt(m_LocalPose);
}

void ShapeImpl::WorldAabb(btVector3& minimum, btVector3& maximum) const
{
    m_Shape->getAabb(WorldTransform(), minimum, maximum);
}

void ShapeImpl::getWorldBounds(Vec3& minimum, Vec3& maximum) const
{
    btVector3 lo, hi;
    WorldAabb(lo, hi);
    minimum = FromBt(lo);
    maximum = FromBt(hi);
}

Vec3 ShapeImpl::getDimensions() const
{
    return m_Type == kShapeBox ? FromBt(m_Dimensions) : Vec3{};
}

// Takes half extents, of which zero is allowed. Like the other size setters it leaves the actor's
// mass and inertia alone.
void ShapeImpl::setDimensions(const Vec3& halfExtents)
{
    if (m_Type != kShapeBox)
        return;
    if (!IsFinite(halfExtents) || halfExtents.x < 0.0F || halfExtents.y < 0.0F || halfExtents.z < 0.0F)
    {
        KitError(kErrorInvalidParameter, "BoxShape::setDimensions: invalid dimensions");
        return;
    }
    // The order matters: the new dimensions feed the new Bullet shape, and the rebuild then hands
    // that shape to the body in place of the deleted one.
    m_Dimensions = ToBt(halfExtents);
    MakeBulletShape();
    m_Actor.RebuildCollisionShape();
}

float ShapeImpl::getRadius() const
{
    return HasRadius() ? m_Dimensions.x() : 0.0F;
}

void ShapeImpl::setRadius(float radius)
{
    if (!HasRadius())
        return;
    // Written as a negated comparison so that a NaN is refused as well; unlike a box extent, a
    // radius of zero is not accepted.
    if (!std::isfinite(radius) || !(radius > 0.0F))
    {
        KitError(kErrorInvalidParameter, "Shape::setRadius: invalid radius");
        return;
    }
    m_Dimensions.setX(radius);
    MakeBulletShape();
    m_Actor.RebuildCollisionShape();
}

float ShapeImpl::getHeight() const
{
    return m_Type == kShapeCapsule ? m_Dimensions.y() : 0.0F;
}

void ShapeImpl::setHeight(float height)
{
    if (m_Type != kShapeCapsule)
        return;
    // Zero is allowed and leaves a capsule that is just a sphere.
    if (!std::isfinite(height) || !(height >= 0.0F))
    {
        KitError(kErrorInvalidParameter, "CapsuleShape::setHeight: invalid height");
        return;
    }
    m_Dimensions.setY(height);
    MakeBulletShape();
    m_Actor.RebuildCollisionShape();
}

void ShapeImpl::setCCDSkeleton(CCDSkeleton* skeleton)
{
    // The hull is apart from the collision shape, so no rebuild is needed, but the actor's flag
    // has to be worked out again after the hull has changed.
    m_Skeleton = skeleton;
    MakeSkeletonHull();
    m_Actor.UpdateCCD();
}

void ShapeImpl::setSkinWidth(float skinWidth)
{
    // A negative width means the SDK default only in a descriptor; here it is an error.
    if (!(skinWidth >= 0.0F) || !std::isfinite(skinWidth))
    {
        KitError(kErrorInvalidParameter, "Shape::setSkinWidth: the skin width must not be negative");
        return;
    }
    m_SkinWidth = skinWidth;
}

// Moves the sphere's centre into the shape's own frame, finds the nearest point q of the shape or
// of its core, and compares squared distances, which saves the root. Touching counts as overlap,
// and a centre inside the shape gives distance zero.
bool ShapeImpl::checkOverlapSphere(const Vec3& center, float radius) const
{
    const btTransform world = WorldTransform();
    const btVector3 p = world.invXform(ToBt(center));
    switch (m_Type)
    {
        case kShapeBox:
        {
            const btVector3 d = m_Dimensions;
            // Clamping each coordinate to the half extents gives the nearest point of the box.
            // With half extents of 1 and a centre at (3, 0, 0), q is (1, 0, 0) and the squared
            // distance 4, so a radius of 2 just overlaps.
            const btVector3 q(std::clamp(p.x(), -d.x(), d.x()), std::clamp(p.y(), -d.y(), d.y()), std::clamp(p.z(), -d.z(), d.z()));
            return (p - q).length2() <= radius * radius;
        }
        case kShapeSphere:
        case kShapeWheel:
        {
            const float r = m_Dimensions.x() + radius;
            return p.length2() <= r * r;
        }
        case kShapeCapsule:
        {
            const float half = m_Dimensions.y() * 0.5F;
            // The nearest point on the capsule's axis segment; the capsule is everything within
            // its radius of that segment.
            const btVector3 q(0.0F, std::clamp(p.y(), -half, half), 0.0F);
            const float r = m_Dimensions.x() + radius;
            return (p - q).length2() <= r * r;
        }
        case kShapeConvex:
        case kShapeMesh:
        case kShapeHeightField:
        {
            // Against the mesh's bounds.
            btVector3 lo, hi;
            // The bounds are taken in the shape's own frame and so turn with it. The answer is
            // coarse: a sphere in an empty corner of the box around the mesh is reported as
            // overlapping.
            m_Shape->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 q(std::clamp(p.x(), lo.x(), hi.x()), std::clamp(p.y(), lo.y(), hi.y()), std::clamp(p.z(), lo.z(), hi.z()));
            return (p - q).length2() <= radius * radius;
        }
    }
    return false;
}

Actor& ShapeImpl::getActor() const
{
    return m_Actor;
}

void ShapeImpl::setGroup(uint16_t group)
{
    // A refused group leaves the old one in force.
    if (group >= 32)
    {
        KitError(kErrorInvalidParameter, "Shape::setGroup: groups are 0 to 31");
        return;
    }
    m_Group = group;
}

Pose ShapeImpl::getGlobalPose() const
{
    return FromBt(ToBt(m_Actor.getGlobalPose()) * ToBt(m_LocalPose));
}

// Used by updateMassFromShapes to weigh shapes by density. Types that return zero add nothing to
// the body's mass, so a body made only of them cannot get its mass from its shapes.
float ShapeImpl::Volume() const
{
    switch (m_Type)
    {
        case kShapeBox:
            // The factor 8 comes from half extents: (2x)(2y)(2z).
            return 8.0F * m_Dimensions.x() * m_Dimensions.y() * m_Dimensions.z();
        case kShapeSphere:
            return 4.0F / 3.0F * kPi * m_Dimensions.x() * m_Dimensions.x() * m_Dimensions.x();
        case kShapeCapsule:
        {
            const float r = m_Dimensions.x();
            // A cylinder between the sphere centres plus one whole sphere for the two ends. Radius
            // 1 and height 2 give 2 pi + 4/3 pi, about 10.47.
            return kPi * r * r * m_Dimensions.y() + 4.0F / 3.0F * kPi * r * r * r;
        }
        case kShapeWheel:
        // Wheels weigh nothing of the body's mass, nor do triangle meshes and height fields.
        case kShapeMesh:
        case kShapeHeightField:
            return 0.0F;
        case kShapeConvex:
            return m_ConvexMesh->Volume();
    }
    return 0.0F;
}

// Gives the diagonal of the inertia tensor about the shape's own centre and along its own axes;
// updateMassFromShapes then turns and shifts it into the actor's frame.
btVector3 ShapeImpl::LocalInertia(float mass) const
{
    switch (m_Type)
    {
        case kShapeBox:
        {
            const float x2 = m_Dimensions.x() * m_Dimensions.x();
            const float y2 = m_Dimensions.y() * m_Dimensions.y();
            const float z2 = m_Dimensions.z() * m_Dimensions.z();
            // The usual mass / 12 with full edge lengths becomes mass / 3 with half extents. Half
            // extents 1, 2, 3 and a mass of 3 give (13, 10, 5).
            return btVector3(y2 + z2, x2 + z2, x2 + y2) * (mass / 3.0F);
        }
        case kShapeSphere:
        {
            const float i = 0.4F * mass * m_Dimensions.x() * m_Dimensions.x();
            return btVector3(i, i, i);
        }
        case kShapeCapsule:
        {
            // A cylinder along y and two half spheres at its ends.
            const float r = m_Dimensions.x();
            const float h = m_Dimensions.y();
            const float cylinder = kPi * r * r * h;
            const float spheres = 4.0F / 3.0F * kPi * r * r * r;
            const float total = cylinder + spheres;
            // The mass is split by volume. Radius 1 and height 2 put 0.6 of it in the cylinder, so
            // a mass of 10 splits into 6 and 4. The test avoids dividing by zero for a capsule
            // without volume.
            const float mc = total > 0.0F ? mass * cylinder / total : 0.0F;
            const float ms = mass - mc;
            const float iy = mc * r * r * 0.5F + ms * 0.4F * r * r;
            // The terms in h carry the half spheres out to the ends: h * h / 4 for the distance of
            // the sphere centres, and 3/8 h * r because a half sphere's own centre of mass lies
            // 3/8 r further out. With r = 1, h = 2 and a mass of 10 this gives 3.5 + 8.6 = 12.1,
            // against 4.6 about the long axis.
            const float ix = mc * (3.0F * r * r + h * h) / 12.0F + ms * (0.4F * r * r + h * h * 0.25F + 0.375F * h * r);
            return btVector3(ix, iy, ix);
        }
        case kShapeConvex:
            return m_ConvexMesh->LocalInertia(mass);
        case kShapeWheel:
        case kShapeMesh:
        case kShapeHeightField:
            break;
    }
    return btVector3(0, 0, 0);
}

// ---- Actor -------------------------------------------------------------------------------------

ActorImpl::ActorImpl(SceneImpl& scene, const ActorDesc& desc)
    : m_Scene(scene)
    , m_Dynamic(desc.body != nullptr)
    , m_InWorld(false)
    , m_UserData(desc.userData)
    , m_Group(desc.group)
    , m_Compound(nullptr)
    , m_DirectShape(nullptr)
    , m_MassFrame(btTransform::getIdentity())
    , m_Mass(0.0F)
    , m_Inertia(0, 0, 0)
    , m_LinearDamping(0.0F)
    , m_AngularDamping(0.0F)
    , m_MaxAngularVelocity(0.0F)
    , m_SleepLinear(0.0F)
    , m_SleepAngular(0.0F)
    , m_SolverIterations(0)
    , m_BodyFlags(0)
    , m_CCDMotionThreshold(0.0F)
    , m_ContactReportThreshold(0.0F)
    , m_HasTarget(false)
    , m_Target(btTransform::getIdentity())
    , m_IndexInScene(0)
    , m_WheelCount(0)
    , m_HasCCD(false)
{
    // A placeholder, so that the body has a valid shape while the real one is being replaced, or
    // when the actor has nothing but wheels or no shapes at all.
    m_Empty = new btEmptyShape();
    btRigidBody::btRigidBodyConstructionInfo info(0.0F, nullptr, m_Empty, btVector3(0, 0, 0));
    // By default Bullet multiplies the friction and restitution of the two bodies, so 1 is
    // neutral. The custom material flag set below makes Bullet call its contact-added callback,
    // where values for the contact can be put in.
    info.m_friction = 1.0F;
    info.m_restitution = 1.0F;
    m_Body = new btRigidBody(info);
    m_Body->setUserPointer(this);
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Bullet solves a contact found ahead of the impact for the gap it still has to close, which
    // eats the bounce of a fast impact: only nearly touching contacts are solved.
    m_Body->setContactProcessingThreshold(0.001F);
    // The shapes come before the mass, since updateMassFromShapes reads them. They are pushed
    // without a rebuild each; one rebuild further down covers them all.
    for (const ShapeDesc& shapeDesc : desc.shapes)
        m_Shapes.push_back(new ShapeImpl(*this, shapeDesc));
    UpdateCCD();

    if (m_Dynamic)
    {
        const BodyDesc& body = *desc.body;
        m_BodyFlags = body.flags;
        m_LinearDamping = body.linearDamping;
        m_AngularDamping = body.angularDamping;
        // Negative limits in the descriptor ask for the SDK's defaults.
        m_MaxAngularVelocity = body.maxAngularVelocity < 0.0F ? SDKParameter(kParamMaxAngularVelocity) : body.maxAngularVelocity;
        // The SDK keeps the default sleep velocities squared, hence the root: a stored 0.04
        // becomes a threshold of 0.2.
        m_SleepLinear = body.sleepLinearVelocity < 0.0F ? std::sqrt(SDKParameter(kParamDefaultSleepLinVelSquared)) : body.sleepLinearVelocity;
        m_SleepAngular = body.sleepAngularVelocity < 0.0F ? std::sqrt(SDKParameter(kParamDefaultSleepAngVelSquared)) : body.sleepAngularVelocity;
        m_SolverIterations = body.solverIterationCount;
        m_CCDMotionThreshold = body.CCDMotionThreshold;
        m_ContactReportThreshold = body.contactReportThreshold;
        const Vec3& inertia = body.massSpaceInertia;
        // A positive mass with a fully positive inertia is taken as given, along with its mass
        // frame. Otherwise all three are worked out from the shapes, with body.mass as the wanted
        // total, where zero means that the densities decide.
        if (body.mass > 0.0F && inertia.x > 0.0F && inertia.y > 0.0F && inertia.z > 0.0F)
        {
            m_Mass = body.mass;
            m_Inertia = ToBt(inertia);
            m_MassFrame = ToBt(body.massLocalPose);
        }
        else
        {
            // Validity guarantees shapes here; a body made only of triggers keeps unit inertia.
            if (!updateMassFromShapes(desc.density, body.mass))
            {
                m_Mass = body.mass > 0.0F ? body.mass : 1.0F;
                m_Inertia = btVector3(1, 1, 1);
            }
        }
        m_Body->setSleepingThresholds(m_SleepLinear, m_SleepAngular);
        m_Body->setLinearVelocity(ToBt(body.linearVelocity));
        m_Body->setAngularVelocity(ToBt(body.angularVelocity));
    }
    // Needed even after updateMassFromShapes has rebuilt, because the other branches reach this
    // point without a collision shape. It must come after the mass frame is settled, since the
    // compound's children are placed relative to that frame.
    RebuildCollisionShape();
    // The body's transform is derived from the actor's frame and the mass frame, so the mass frame
    // must be final by now.
    Teleport(ToBt(desc.globalPose));
    if (m_Dynamic)
    {
        ApplyDamping();
        ApplyMassToBody();
        const uint32_t flags = m_BodyFlags;
        // SetBodyFlags acts on the kinematic flag only when it differs from the stored one.
        // Clearing the stored flags first makes an actor that starts out kinematic go through the
        // full switch.
        m_BodyFlags = 0;
        SetBodyFlags(flags);
    }
    else
        ApplyMassToBody();
    // Added only once mass and flags are set, because Bullet chooses the collision group and hands
    // out gravity by whether the body is static, kinematic or dynamic at that moment.
    AddToWorld();
    if (IsSimulatedBody())
    {
        // A counter of zero starts the body asleep, and putToSleep also clears the velocities
        // taken from the descriptor above.
        if (desc.body->wakeUpCounter > 0.0F)
            wakeUp(desc.body->wakeUpCounter);
        else
            putToSleep();
    }
}

ActorImpl::~ActorImpl()
{
    // Joints on this actor break and forget it.
    std::vector<JointImpl*> joints;
    // Swapped into a local list so that the loop does not walk m_Joints while a joint may be
    // detaching itself from this actor.
    joints.swap(m_Joints);
    for (JointImpl* joint : joints)
        joint->ActorReleased(*this);
    m_Scene.ForgetActor(*this);
    // The body leaves the world before anything it points at is deleted. Then the compound goes
    // before the shapes whose Bullet shapes are its children, and the shapes go while the scene
    // they report to can still be reached through this actor.
    RemoveFromWorld();
    m_Body->setCollisionShape(m_Empty);
    delete m_Compound;
    for (Shape* shape : m_Shapes)
        delete static_cast<ShapeImpl*>(shape);
    delete m_Body;
    delete m_Empty;
}

Scene& ActorImpl::getScene() const
{
    return m_Scene;
}

// Does nothing for a body already in the world, so callers need not check; RemoveFromWorld mirrors
// this.
void ActorImpl::AddToWorld()
{
    if (m_InWorld)
        return;
    m_Scene.World().addRigidBody(m_Body);
    m_InWorld = true;
    // Bullet may give a body the world's gravity when it is added, so a body without gravity has
    // it cleared again.
    if (m_Dynamic && readBodyFlag(kBodyDisableGravity))
        m_Body->setGravity(btVector3(0, 0, 0));
}

void ActorImpl::RemoveFromWorld()
{
    if (!m_InWorld)
        return;
    m_Scene.World().removeRigidBody(m_Body);
    m_InWorld = false;
}

// Chooses what the body collides with: nothing, one shape directly, or a compound of all shapes
// that are not wheels. Call it after any change to the shapes, their poses or the mass frame.
void ActorImpl::RebuildCollisionShape()
{
    const bool inWorld = m_InWorld;
    // Bullet keeps pairs and contacts for the current shape, so the body is taken out while the
    // shape is swapped and put back only if it was in the world before.
    RemoveFromWorld();
    // The body lets go of the compound before the compound is deleted.
    m_Body->setCollisionShape(m_Empty);
    delete m_Compound;
    m_Compound = nullptr;
    m_DirectShape = nullptr;
    // Wheels cast rays instead of colliding.
    size_t solid = 0;
    ShapeImpl* first = nullptr;
    m_WheelCount = 0;
    for (Shape* shape : m_Shapes)
    {
        if (static_cast<ShapeImpl*>(shape)->IsWheel())
        {
            ++m_WheelCount;
            continue;
        }
        if (first == nullptr)
            first = static_cast<ShapeImpl*>(shape);
        // Triggers are counted here as well; only wheels are left out.
        ++solid;
    }
    // The body sits at the mass frame, so a shape can stand in for the whole body only if its
    // local pose is that same frame. Anything else needs the offset that a compound child carries.
    if (solid == 1 && m_WheelCount == 0 && SameTransform(ToBt(first->getLocalPose()), m_MassFrame))
    {
        // The common single shape at the centre of mass collides directly, without a compound.
        m_DirectShape = first;
        m_Body->setCollisionShape(m_DirectShape->Bullet());
    }
    else if (solid > 0)
    {
        m_Compound = new btCompoundShape(true, int(solid));
        // Child poses are given relative to the centre of mass. With an unrotated mass frame at
        // (0, 1, 0), a shape at (0, 3, 0) in the actor becomes a child at (0, 2, 0).
        const btTransform toMassFrame = m_MassFrame.inverse();
        for (Shape* shape : m_Shapes)
            if (!static_cast<ShapeImpl*>(shape)->IsWheel())
                m_Compound->addChildShape(toMassFrame * ToBt(shape->getLocalPose()), static_cast<ShapeImpl*>(shape)->Bullet());
        m_Body->setCollisionShape(m_Compound);
    }
    if (inWorld)
        AddToWorld();
    // Joint frames are tied to the body and so to the mass frame, which may have just moved.
    for (JointImpl* joint : m_Joints)
        joint->FramesChanged();
}

void ActorImpl::UpdateCCD()
{
    // The scene's world sweeps the skeletons itself (Bullet's own swept sphere stays off).
    m_HasCCD = false;
    // Worked out from all shapes each time, so that removing the last skeleton switches the flag
    // off again.
    for (Shape* shape : m_Shapes)
        if (static_cast<ShapeImpl*>(shape)->SkeletonHull() != nullptr)
            m_HasCCD = true;
}

Shape* ActorImpl::createShape(const ShapeDesc& desc)
{
    if (!desc.isValid())
    {
        KitError(kErrorInvalidParameter, "Shape descriptor is invalid");
        return nullptr;
    }
    // Adding a shape does not change the actor's mass; call updateMassFromShapes if the new shape
    // should weigh something.
    ShapeImpl* shape = new ShapeImpl(*this, desc);
    m_Shapes.push_back(shape);
    RebuildCollisionShape();
    if (desc.ccdSkeleton != nullptr)
        UpdateCCD();
    return shape;
}

void ActorImpl::releaseShape(Shape& shape)
{
    auto it = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    if (it == m_Shapes.end())
    {
        KitError(kErrorInvalidOperation, "releaseShape: the shape is not one of this actor's");
        return;
    }
    // The order is fixed: off the list, rebuild without it, then delete. Deleting first would
    // leave the body or its compound pointing at a deleted Bullet shape.
    m_Shapes.erase(it);
    RebuildCollisionShape();
    delete static_cast<ShapeImpl*>(&shape);
    UpdateCCD();
}

// ---- Poses -------------------------------------------------------------------------------------

Pose ActorImpl::getGlobalPose() const
{
    return FromBt(ActorFrame());
}

// Places the body so that the actor's frame lands on the one given, then refreshes the bounds at
// once so that queries before the next step find it there. Velocities and sleep state stay as they
// are.
void ActorImpl::Teleport(const btTransform& actorFrame)
{
    m_Body->setCenterOfMassTransform(BodyTransformFor(actorFrame));
    if (m_InWorld)
        m_Scene.World().updateSingleAabb(m_Body);
}

void ActorImpl::setGlobalPose(const Pose& pose)
{
    if (!IsValidPose(pose))
    {
        KitError(kErrorInvalidParameter, "setGlobalPose: invalid pose");
        return;
    }
    Teleport(ToBt(pose));
}

void ActorImpl::setGlobalPosition(const Vec3& position)
{
    // Starts from the current pose so that the orientation is kept.
    Pose pose = getGlobalPose();
    pose.position = position;
    setGlobalPose(pose);
}

void ActorImpl::setGlobalOrientation(const Quat& orientation)
{
    Pose pose = getGlobalPose();
    pose.orientation = orientation;
    setGlobalPose(pose);
}

void ActorImpl::moveGlobalPose(const Pose& pose)
{
    if (!IsKinematic())
    {
        KitError(kErrorInvalidOperation, "moveGlobalPose: the actor is not kinematic");
        return;
    }
    if (!IsValidPose(pose))
    {
        KitError(kErrorInvalidParameter, "moveGlobalPose: invalid pose");
        return;
    }
    // Only noted here; ApplyKinematicTarget moves the body later. A second call before then
    // replaces the first.
    m_Target = ToBt(pose);
    m_HasTarget = true;
}

void ActorImpl::moveGlobalPosition(const Vec3& position)
{
    // Continues from a pending target if there is one, so that moving the position and then the
    // orientation before the same step keeps both.
    Pose pose = m_HasTarget ? FromBt(m_Target) : getGlobalPose();
    pose.position = position;
    moveGlobalPose(pose);
}

void ActorImpl::moveGlobalOrientation(const Quat& orientation)
{
    Pose pose = m_HasTarget ? FromBt(m_Target) : getGlobalPose();
    pose.orientation = orientation;
    moveGlobalPose(pose);
}

void ActorImpl::ApplyKinematicTarget()
{
    // Bullet derives the kinematic body's velocity from its last pose and this one.
    if (m_HasTarget)
        m_Body->setWorldTransform(BodyTransformFor(m_Target));
    // Each target is used once. Without a new one the body stays where it is.
    m_HasTarget = false;
}

void ActorImpl::ShiftBy(const btVector3& offset)
{
    // A shift moves the centre of mass and the actor's frame alike, so the body's transform can be
    // changed without a conversion.
    btTransform transform = m_Body->getWorldTransform();
    transform.setOrigin(transform.getOrigin() + offset);
    m_Body->setCenterOfMassTransform(transform);
    if (m_InWorld)
        m_Scene.World().updateSingleAabb(m_Body);
}

void ActorImpl::TurnAbout(const btQuaternion& rotation, const btVector3& pivot)
{
    btTransform transform = m_Body->getWorldTransform();
    // Swings the centre of mass around the pivot. A quarter turn about y at the origin takes (1,
    // 0, 0) to (0, 0, -1).
    transform.setOrigin(pivot + quatRotate(rotation, transform.getOrigin() - pivot));
    // The world rotation goes on the left, which turns the actor's frame rigidly with the body;
    // normalising keeps repeated turns from drifting away from unit length.
    transform.setRotation((rotation * transform.getRotation()).normalized());
    m_Body->setCenterOfMassTransform(transform);
    if (m_InWorld)
        m_Scene.World().updateSingleAabb(m_Body);
}

void ActorImpl::AfterStep()
{
    const btVector3 w = m_Body->getAngularVelocity();
    const float length = w.length();
    // Scales the spin down to the limit and keeps its axis: a speed of 14 with a limit of 7 is
    // halved. A limit of zero stops all rotation.
    if (length > m_MaxAngularVelocity && length > 0.0F)
        m_Body->setAngularVelocity(w * (m_MaxAngularVelocity / length));
}

// ---- Mass --------------------------------------------------------------------------------------

void ActorImpl::ApplyMassToBody()
{
    // Read before setMassProps, which itself sets or clears the static flag according to the mass.
    const int flags = m_Body->getCollisionFlags();
    if (!m_Dynamic)
    {
        m_Body->setMassProps(0.0F, btVector3(0, 0, 0));
        return;
    }
    if (IsKinematic())
    {
        // Only Bullet's copy becomes zero. m_Mass and m_Inertia keep the real values, so the body
        // gets them back when it stops being kinematic.
        m_Body->setMassProps(0.0F, btVector3(0, 0, 0));
        // A massless Bullet body counts as static; the kinematic one must stay in the moving set.
        m_Body->setCollisionFlags((flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    else
    {
        m_Body->setMassProps(m_Mass, m_Inertia);
        m_Body->setCollisionFlags(flags & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
    }
    // setMassProps changes only the inertia along the body's own axes; this brings the world
    // tensor into line with the current orientation.
    m_Body->updateInertiaTensor();
}

void ActorImpl::setMass(float mass)
{
    if (!m_Dynamic || !(mass > 0.0F) || !std::isfinite(mass))
    {
        KitError(kErrorInvalidParameter, "setMass: the mass must be positive");
        return;
    }
    // The inertia is not scaled with the mass; set it separately or use updateMassFromShapes.
    m_Mass = mass;
    ApplyMassToBody();
}

void ActorImpl::setMassSpaceInertiaTensor(const Vec3& inertia)
{
    // Zero is allowed for an axis: Bullet stores a zero inverse inertia for it, so torques do not
    // turn the body about that axis.
    if (!m_Dynamic || !IsFinite(inertia) || inertia.x < 0.0F || inertia.y < 0.0F || inertia.z < 0.0F)
    {
        KitError(kErrorInvalidParameter, "setMassSpaceInertiaTensor: invalid inertia");
        return;
    }
    m_Inertia = ToBt(inertia);
    ApplyMassToBody();
}

void ActorImpl::setCMassOffsetLocalPosition(const Vec3& position)
{
    if (!m_Dynamic || !IsFinite(position))
        return;
    // The frame must be read before the mass frame changes. Teleporting back to it moves the body
    // under the actor, so the actor itself does not jump.
    const btTransform frame = ActorFrame();
    m_MassFrame.setOrigin(ToBt(position));
    RebuildCollisionShape();
    Teleport(frame);
}

// Works out mass, centre of mass and principal inertia from the shapes. A density of zero uses
// each shape's own, and a total mass of zero leaves the sum unscaled. On false nothing has been
// changed.
bool ActorImpl::updateMassFromShapes(float density, float totalMass)
{
    // An infinite total mass would scale the inertia to infinity and the parallel-axis terms to NaN.
    if (!m_Dynamic || !(density >= 0.0F) || !(totalMass >= 0.0F) || !std::isfinite(density) || !std::isfinite(totalMass))
        return false;
    // Up to 64 shapes fit on the stack; larger actors use the vector.
    float masses[64];
    std::vector<float> bigMasses;
    float* mass = masses;
    if (m_Shapes.size() > 64)
    {
        bigMasses.resize(m_Shapes.size());
        mass = bigMasses.data();
    }
    float total = 0.0F;
    btVector3 centre(0, 0, 0);
    for (size_t i = 0; i < m_Shapes.size(); ++i)
    {
        const ShapeImpl& shape = *static_cast<ShapeImpl*>(m_Shapes[i]);
        // Triggers and swept capsules weigh nothing, so they move neither the centre of mass nor
        // the inertia.
        mass[i] = shape.IsTrigger() || (shape.getCapsuleFlags() & kCapsuleSweptShape) != 0 ? 0.0F : shape.Volume() * (density > 0.0F ? density : shape.Density());
        total += mass[i];
        centre += ToBt(shape.getLocalPose().position) * mass[i];
    }
    // Also catches an actor without shapes, and keeps the division below from dividing by zero.
    if (!(total > 0.0F))
        return false;
    centre /= total;
    // A sum of 4 with a wanted total of 10 gives 2.5, applied to each shape's mass. The centre
    // does not depend on this factor.
    const float scale = totalMass > 0.0F ? totalMass / total : 1.0F;
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    // A second pass is needed because the parallel-axis terms use the distance to the final
    // centre.
    for (size_t i = 0; i < m_Shapes.size(); ++i)
    {
        if (mass[i] <= 0.0F)
            continue;
        const ShapeImpl& shape = *static_cast<ShapeImpl*>(m_Shapes[i]);
        const float m = mass[i] * scale;
        const btMatrix3x3 r(ToBt(shape.getLocalPose().orientation));
        const btVector3 local = shape.LocalInertia(m);
        const btMatrix3x3 diagonal(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
        // Turns the inertia from the shape's axes into the actor's axes.
        btMatrix3x3 rotated = r * diagonal * r.transpose();
        // Parallel axes: m (|d|² E - d dᵀ).
        const btVector3 d = ToBt(shape.getLocalPose().position) - centre;
        const float d2 = d.length2();
        // A mass of 2 at d = (1, 0, 0) adds 2 to the y and z entries and nothing to x.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                rotated[row][column] += m * ((row == column ? d2 : 0.0F) - d[row] * d[column]);
        tensor = btMatrix3x3(tensor[0] + rotated[0], tensor[1] + rotated[1], tensor[2] + rotated[2]);
    }
    btMatrix3x3 principal = btMatrix3x3::getIdentity();
    // Bullet wants a diagonal inertia. This turns the tensor to its principal axes and leaves
    // their rotation in principal, which becomes the orientation of the mass frame.
    tensor.diagonalize(principal, 1e-7F, 32);
    // Read before m_MassFrame changes, as it depends on it; the Teleport below uses it to keep the
    // actor in place.
    const btTransform frame = ActorFrame();
    btQuaternion rotation;
    principal.getRotation(rotation);
    m_MassFrame = btTransform(rotation, centre);
    m_Mass = total * scale;
    m_Inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
    // Rebuild first, so that the shapes sit right around the new centre, then put the actor back,
    // then give Bullet the new mass along the axes of the body as it now stands.
    RebuildCollisionShape();
    Teleport(frame);
    ApplyMassToBody();
    return true;
}

// ---- Velocities and settings -------------------------------------------------------------------

void ActorImpl::setLinearVelocity(const Vec3& velocity)
{
    if (!m_Dynamic || !IsFinite(velocity))
        return;
    m_Body->setLinearVelocity(ToBt(velocity));
    // Only a sleeping body is woken; one that is awake keeps the counter it has.
    if (IsSimulatedBody() && isSleeping())
        wakeUp(kDefaultWakeCounter);
}

void ActorImpl::setAngularVelocity(const Vec3& velocity)
{
    if (!m_Dynamic || !IsFinite(velocity))
        return;
    m_Body->setAngularVelocity(ToBt(velocity));
    if (IsSimulatedBody() && isSleeping())
        wakeUp(kDefaultWakeCounter);
}

Vec3 ActorImpl::getPointVelocity(const Vec3& point) const
{
    // Bullet's local point is an offset from the centre of mass in world axes, so subtracting the
    // origin is enough and no rotation is needed.
    return FromBt(m_Body->getVelocityInLocalPoint(ToBt(point) - m_Body->getWorldTransform().getOrigin()));
}

void ActorImpl::ApplyDamping()
{
    m_Body->setDamping(BulletDamping(m_LinearDamping), BulletDamping(m_AngularDamping));
}

void ActorImpl::setLinearDamping(float damping)
{
    // The negated comparison refuses NaN too. A refused value leaves the old damping without an
    // error.
    if (!m_Dynamic || !(damping >= 0.0F) || !std::isfinite(damping))
        return;
    m_LinearDamping = damping;
    ApplyDamping();
}

void ActorImpl::setAngularDamping(float damping)
{
    if (!m_Dynamic || !(damping >= 0.0F) || !std::isfinite(damping))
        return;
    m_AngularDamping = damping;
    ApplyDamping();
}

void ActorImpl::setMaxAngularVelocity(float velocity)
{
    // Enforced by AfterStep, so a body spinning faster is not slowed here. A NaN fails the
    // comparison and is ignored.
    if (m_Dynamic && velocity >= 0.0F)
        m_MaxAngularVelocity = velocity;
}

void ActorImpl::setSolverIterationCount(uint32_t count)
{
    if (m_Dynamic && count >= 1 && count <= 255)
        m_SolverIterations = count;
}

void ActorImpl::SetBodyFlags(uint32_t flags)
{
    if (!m_Dynamic)
        return;
    // Kept for the comparison below, since m_BodyFlags has to hold the new flags before
    // ApplyMassToBody runs.
    const uint32_t old = m_BodyFlags;
    m_BodyFlags = flags;
    if ((flags & kBodyDisableGravity) != 0)
    {
        // The Bullet flag keeps the world from handing its gravity to this body; the value the
        // body already holds has to be cleared separately.
        m_Body->setFlags(m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(btVector3(0, 0, 0));
    }
    else
    {
        m_Body->setFlags(m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(ToBt(m_Scene.getGravity()));
    }
    // A factor of zero blocks motion along that world axis and a factor of one leaves it free; the
    // angular factors below do the same for rotation.
    m_Body->setLinearFactor(btVector3((flags & kBodyFrozenPosX) ? 0.0F : 1.0F, (flags & kBodyFrozenPosY) ? 0.0F : 1.0F,
                                      (flags & kBodyFrozenPosZ) ? 0.0F : 1.0F));
    m_Body->setAngularFactor(btVector3((flags & kBodyFrozenRotX) ? 0.0F : 1.0F, (flags & kBodyFrozenRotY) ? 0.0F : 1.0F,
                                       (flags & kBodyFrozenRotZ) ? 0.0F : 1.0F));
    // The costly part runs only when the kinematic flag really changes. The body leaves the world
    // meanwhile, because Bullet sorts static, kinematic and dynamic bodies when they are added.
    if (((old ^ flags) & kBodyKinematic) != 0)
    {
        const bool inWorld = m_InWorld;
        RemoveFromWorld();
        ApplyMassToBody();
        if (IsKinematic())
        {
            m_Body->setLinearVelocity(btVector3(0, 0, 0));
            m_Body->setAngularVelocity(btVector3(0, 0, 0));
            // Keeps Bullet from ever putting the kinematic body to sleep.
            m_Body->forceActivationState(DISABLE_DEACTIVATION);
            // A target left from an earlier kinematic period must not move the body now.
            m_HasTarget = false;
        }
        else
        {
            m_Body->forceActivationState(ACTIVE_TAG);
            // A clock at zero means a full default wake counter, as getWakeCounter counts it.
            m_Body->setDeactivationTime(0.0F);
        }
        if (inWorld)
            AddToWorld();
    }
}

// ---- Forces ------------------------------------------------------------------------------------

void ActorImpl::ApplyForceMode(const btVector3& force, int mode, bool wake, const btVector3* relativePosition)
{
    // An infinite or NaN force is dropped without an error, as is one so large that its squared
    // length overflows a float.
    if (!IsSimulatedBody() || !std::isfinite(force.length2()))
        return;
    switch (mode)
    {
        case kForce:
        case kAcceleration:
        {
            // Multiplying by the mass makes the result independent of it: an acceleration of 10 on
            // a mass of 2 becomes a force of 20. Forces build up until the next step, while the
            // impulses below change the velocity at once.
            const btVector3 f = mode == kAcceleration ? force * m_Mass : force;
            if (relativePosition != nullptr)
                m_Body->applyForce(f, *relativePosition);
            else
                m_Body->applyCentralForce(f);
            break;
        }
        case kImpulse:
        case kVelocityChange:
        {
            const btVector3 impulse = mode == kVelocityChange ? force * m_Mass : force;
            if (relativePosition != nullptr)
                m_Body->applyImpulse(impulse, *relativePosition);
            else
                m_Body->applyCentralImpulse(impulse);
            break;
        }
        default:
            KitError(kErrorInvalidParameter, "addForce: unknown force mode");
            // Leaves before the wake-up, so an unknown mode has no effect on the body.
            return;
    }
    if (wake)
        WakeForPush();
}

void ActorImpl::ApplyTorqueMode(const btVector3& torque, int mode, bool wake)
{
    if (!IsSimulatedBody() || !std::isfinite(torque.length2()))
        return;
    // World inertia times an angular acceleration or velocity change.
    const btMatrix3x3& basis = m_Body->getWorldTransform().getBasis();
    // The inertia is diagonal only along the body's own axes, so the vector is turned into them,
    // scaled for each axis and turned back. For an unrotated body with inertia (2, 4, 6), an
    // angular acceleration of (0, 3, 0) needs a torque of (0, 12, 0).
    const btVector3 scaled = basis * (m_Inertia * (basis.transpose() * torque));
    switch (mode)
    {
        case kForce:
            m_Body->applyTorque(torque);
            break;
        case kAcceleration:
            m_Body->applyTorque(scaled);
            break;
        case kImpulse:
            m_Body->applyTorqueImpulse(torque);
            break;
        case kVelocityChange:
            m_Body->applyTorqueImpulse(scaled);
            break;
        default:
            KitError(kErrorInvalidParameter, "addTorque: unknown force mode");
            return;
    }
    if (wake)
        WakeForPush();
}

void ActorImpl::WakeForPush()
{
    // Raises the counter to the default at least; a longer one set through wakeUp is not cut
    // short.
    if (isSleeping() || getWakeCounter() < kDefaultWakeCounter)
        wakeUp(kDefaultWakeCounter);
}

void ActorImpl::addForce(const Vec3& force, int mode, bool wake)
{
    ApplyForceMode(ToBt(force), mode, wake, nullptr);
}

void ActorImpl::addLocalForce(const Vec3& force, int mode, bool wake)
{
    // Local means the actor's axes. The body's own axes may be turned against them by the mass
    // frame, so its basis would be wrong here.
    ApplyForceMode(ActorFrame().getBasis() * ToBt(force), mode, wake, nullptr);
}

void ActorImpl::addTorque(const Vec3& torque, int mode, bool wake)
{
    ApplyTorqueMode(ToBt(torque), mode, wake);
}

void ActorImpl::addLocalTorque(const Vec3& torque, int mode, bool wake)
{
    ApplyTorqueMode(ActorFrame().getBasis() * ToBt(torque), mode, wake);
}

void ActorImpl::addForceAtPos(const Vec3& force, const Vec3& position, int mode, bool wake)
{
    // The force itself is checked in ApplyForceMode, the position only here.
    if (!IsFinite(position))
        return;
    // Bullet takes the point relative to the centre of mass.
    const btVector3 relative = ToBt(position) - m_Body->getWorldTransform().getOrigin();
    ApplyForceMode(ToBt(force), mode, wake, &relative);
}

// ---- Sleep -------------------------------------------------------------------------------------

bool ActorImpl::isSleeping() const
{
    return m_Dynamic && m_Body->getActivationState() == ISLAND_SLEEPING;
}

void ActorImpl::wakeUp(float wakeCounter)
{
    // Static and kinematic actors are left alone, and so is the body when the counter is negative
    // or NaN.
    if (!IsSimulatedBody() || !(wakeCounter >= 0.0F))
        return;
    m_Body->forceActivationState(ACTIVE_TAG);
    // Bullet's clock counts up to the kit's default counter; a longer counter starts it below zero.
    m_Body->setDeactivationTime(kDefaultWakeCounter - wakeCounter);
}

void ActorImpl::putToSleep()
{
    if (!IsSimulatedBody())
        return;
    m_Body->forceActivationState(ISLAND_SLEEPING);
    // Cleared so that the body does not resume its old motion when it is woken later.
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
}

float ActorImpl::getWakeCounter() const
{
    // Static actors report zero as well.
    if (!m_Dynamic || isSleeping())
        return 0.0F;
    // The reverse of the subtraction in wakeUp. The clock can run past the default before the body
    // falls asleep, and the counter then stays at zero.
    return std::max(0.0F, kDefaultWakeCounter - m_Body->getDeactivationTime());
}

bool ActorImpl::saveBodyToDesc(BodyDesc& desc) const
{
    if (!m_Dynamic)
        return false;
    // Mass, inertia and mass frame are saved together. As long as the mass and every inertia
    // component are positive, an actor created from this descriptor takes them as they are and
    // does not work them out from its shapes.
    desc.massLocalPose = FromBt(m_MassFrame);
    desc.massSpaceInertia = FromBt(m_Inertia);
    // The stored mass, not Bullet's, which is zero while the body is kinematic.
    desc.mass = m_Mass;
    desc.linearVelocity = getLinearVelocity();
    desc.angularVelocity = getAngularVelocity();
    // A kinematic body does not fall asleep, so it is saved as fully awake whatever its clock
    // says.
    desc.wakeUpCounter = IsKinematic() ? kDefaultWakeCounter : getWakeCounter();
    desc.linearDamping = m_LinearDamping;
    desc.angularDamping = m_AngularDamping;
    desc.maxAngularVelocity = m_MaxAngularVelocity;
    desc.CCDMotionThreshold = m_CCDMotionThreshold;
    desc.flags = m_BodyFlags;
    desc.sleepLinearVelocity = m_SleepLinear;
    desc.sleepAngularVelocity = m_SleepAngular;
    desc.solverIterationCount = m_SolverIterations;
    desc.contactReportThreshold = m_ContactReportThreshold;
    return true;
}
} // namespace PhysicsKit
