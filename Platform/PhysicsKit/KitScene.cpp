// Scenes: one Bullet world each, stepped synchronously; materials by index; the shape-group and
// actor-group tables; the contact hooks that apply them to Bullet's contacts.

#include "Platform/PhysicsKit/Internal/KitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

namespace PhysicsKit
{
namespace
{
// Runs the physics of a scene on top of Bullet. simulate cuts the given time into steps, Step
// moves actors, joints, wheels and cloths in a fixed order, and trigger and contact detection
// follows once after the last step. During a step Bullet calls back into the hooks, which go from
// a Bullet shape to its kit shape and on to the owning scene, whose group table and materials
// decide whether two shapes meet and how they rub and bounce. The scene owns its Bullet objects,
// actors, joints and materials and tears them down in dependency order.
const ShapeImpl* KitShapeOf(const btCollisionShape* shape)
{
    return shape != nullptr ? static_cast<const ShapeImpl*>(shape->getUserPointer()) : nullptr;
}

// The index counts only when the wrapper holds a compound, and one out of range gives null. For a
// single shape it is ignored, since Bullet may then use it for something else, such as a triangle
// of a mesh.
const ShapeImpl* KitShapeOf(const btCollisionObjectWrapper* wrapper, int childIndex)
{
    const btCollisionShape* shape = wrapper->getCollisionShape();
    if (shape->isCompound())
    {
        const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
            return nullptr;
        shape = compound->getChildShape(childIndex);
    }
    return KitShapeOf(shape);
}

// The one rule for solid contact, shared by the dispatcher and the compound hook. Triggers are
// refused here so that they never push anything; their overlaps are found separately after the
// steps. The table of a's scene is used, so both shapes must belong to the same scene.
bool ShapesMayTouch(const ShapeImpl& a, const ShapeImpl& b)
{
    if (a.IsTrigger() || b.IsTrigger())
        return false;
    return a.Owner().OwnerScene().GroupsCollide(a.getGroup(), b.getGroup());
}

// Pairs of shapes inside compounds (Bullet asks before it makes their contacts).
bool ChildPairAllowed(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    const ShapeImpl* a = KitShapeOf(shape0);
    const ShapeImpl* b = KitShapeOf(shape1);
    // Shapes with no kit shape behind them are not filtered.
    if (a == nullptr || b == nullptr)
        return true;
    return ShapesMayTouch(*a, *b);
}

// Bullet multiplies the two bodies' friction and restitution; the kit combines the two shapes'
// materials by the higher of their combine modes instead (the solver settles the friction of each
// step: static or dynamic, anisotropic).
bool ContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int index0,
                  const btCollisionObjectWrapper* wrapper1, int, int index1)
{
    const ShapeImpl* a = KitShapeOf(wrapper0, index0);
    const ShapeImpl* b = KitShapeOf(wrapper1, index1);
    // Bullet has already filled in its own combined values, and these stay in place when one side
    // is not a kit shape.
    if (a == nullptr || b == nullptr)
        return false;
    const SceneImpl& scene = a->Owner().OwnerScene();
    const MaterialDesc& m0 = scene.MaterialFor(a->getMaterial());
    const MaterialDesc& m1 = scene.MaterialFor(b->getMaterial());
    // The higher mode wins whichever material it comes from, so the result does not depend on
    // Bullet's order of the bodies: modes 0 and 2 combine by mode 2 either way.
    float friction = CombineMaterialValues(m0.dynamicFriction, m1.dynamicFriction, std::max(m0.frictionCombineMode, m1.frictionCombineMode));
    // One material with this flag is enough to remove the friction of the pair.
    if (((m0.flags | m1.flags) & kMaterialDisableFriction) != 0)
        friction = 0.0F;
    point.m_combinedFriction = friction * SDKParameter(kParamDynamicFrictionScaling);
    point.m_combinedRestitution = CombineMaterialValues(m0.restitution, m1.restitution, std::max(m0.restitutionCombineMode, m1.restitutionCombineMode));
    return true;
}

// Makes one key for both orders of a pair, with the lower group in the upper 16 bits: (5, 2) and
// (2, 5) both give 2 * 65536 + 5 = 131077.
uint32_t PairKey(uint16_t group1, uint16_t group2)
{
    const uint16_t low = std::min(group1, group2);
    const uint16_t high = std::max(group1, group2);
    return (uint32_t(low) << 16) | high;
}
} // namespace

// Lets Bullet's own rules refuse a pair first, then applies the kit's. A pair turned away here
// gets no narrow-phase work at all.
bool KitDispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1)
{
    if (!btCollisionDispatcher::needsCollision(body0, body1))
        return false;
    const ActorImpl* a = static_cast<const ActorImpl*>(body0->getUserPointer());
    const ActorImpl* b = static_cast<const ActorImpl*>(body1->getUserPointer());
    // Compounds are filtered per child pair; single shapes here.
    if (a == nullptr || b == nullptr || a->DirectShape() == nullptr || b->DirectShape() == nullptr)
        return true;
    return ShapesMayTouch(*a->DirectShape(), *b->DirectShape());
}

SceneImpl::SceneImpl(SDKImpl& sdk, const SceneDesc& desc)
    : m_SDK(sdk)
    , m_Flags(desc.flags)
    , m_Gravity(desc.gravity)
    , m_MaxTimestep(desc.maxTimestep)
    , m_MaxIter(desc.maxIter)
    , m_Method(desc.timeStepMethod)
    , m_SimulatedTime(0.0)
    , m_Accumulator(0.0F)
    , m_TriggerReport(nullptr)
    , m_ContactReport(nullptr)
    , m_Notify(nullptr)
    , m_TriggerShapeCount(0)
    , m_DetectStamp(0)
    , m_ContactCount(0)
{
    std::memset(m_SmallPairFlags, 0, sizeof(m_SmallPairFlags));
    // These hooks are Bullet globals, shared by all worlds in the process. Setting them again for
    // another scene does no harm, because the functions hold no scene of their own and reach it
    // through the shape's owner.
    gContactAddedCallback = &ContactAdded;
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
    m_Configuration = new btDefaultCollisionConfiguration();
    // Contacts are kept only while nearly touching (see the SDK), so round shapes on flat ones get
    // their whole contact patch in every step rather than collecting it over several.
    m_Configuration->setConvexConvexMultipointIterations();
    m_Dispatcher = new KitDispatcher(m_Configuration);
    m_Broadphase = new btDbvtBroadphase();
    m_Solver = CreateKitSolver();
    // The world uses the four objects made before it, so they must exist by now and must outlive
    // it.
    m_World = CreateKitWorld(*this, m_Dispatcher, m_Broadphase, m_Solver, m_Configuration);
    m_World->setGravity(ToBt(m_Gravity));
    m_WorldShape = new btEmptyShape();
    // A mass of 0 makes this body static in Bullet's eyes.
    m_WorldBody = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(0.0F, nullptr, m_WorldShape, btVector3(0, 0, 0)));
    // Overlaps are pushed apart without adding speed, so a bounce keeps only its restitution.
    m_World->getSolverInfo().m_splitImpulse = 1;
    m_World->getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0F;
    // All 32 bits are set in each row, so all groups collide with one another until
    // setGroupCollisionFlag clears a pair.
    for (uint32_t& row : m_GroupFlags)
        row = 0xFFFFFFFFu;
    // Slot 0 always holds a material: releaseMaterial refuses index 0, and MaterialFor relies on
    // it as the fallback.
    MaterialDesc defaultMaterial;
    m_Materials.push_back(new MaterialImpl(0, defaultMaterial));
}

SceneImpl::~SceneImpl()
{
    // Cloths hold on to shapes.
    while (!m_ClothFaces.empty())
        releaseCloth(*m_ClothFaces.back());
    // Joints go before the actors they may be attached to.
    while (!m_Joints.empty())
    {
        delete m_Joints.back();
        m_Joints.pop_back();
    }
    while (!m_Actors.empty())
        releaseActor(*m_Actors.back());
    // Released materials leave null slots, which delete accepts.
    for (MaterialImpl* material : m_Materials)
        delete material;
    // The body goes before the shape it points to, and the world before the solver, broadphase,
    // dispatcher and configuration it was built from.
    delete m_WorldBody;
    delete m_WorldShape;
    delete m_World;
    delete m_Solver;
    delete m_Broadphase;
    delete m_Dispatcher;
    delete m_Configuration;
}

SDK& SceneImpl::getSDK() const
{
    return m_SDK;
}

// The actor is told its place in m_Actors, which lets releaseActor find it without a search. An
// invalid descriptor gives an error and null, and the scene is unchanged.
Actor* SceneImpl::createActor(const ActorDesc& desc)
{
    if (!desc.isValid())
    {
        KitError(kErrorInvalidParameter, "Actor descriptor is invalid");
        return nullptr;
    }
    ActorImpl* actor = new ActorImpl(*this, desc);
    actor->SetIndexInScene(m_Actors.size());
    m_Actors.push_back(actor);
    return actor;
}

// Checks the stored index against the list before anything is changed, so an actor of another
// scene is refused. The last actor then fills the gap: releasing index 1 of four moves the actor
// at 3 to 1 and updates its index. The order of m_Actors is therefore not stable, and a loop over
// it must not release actors as it goes.
void SceneImpl::releaseActor(Actor& actor)
{
    ActorImpl& impl = static_cast<ActorImpl&>(actor);
    const size_t index = impl.IndexInScene();
    if (&impl.OwnerScene() != this || index >= m_Actors.size() || m_Actors[index] != &impl)
    {
        KitError(kErrorInvalidOperation, "releaseActor: the actor is not in this scene");
        return;
    }
    m_Actors[index] = m_Actors.back();
    m_Actors[index]->SetIndexInScene(index);
    // The list is already consistent when the destructor runs, and it no longer contains the dying
    // actor.
    m_Actors.pop_back();
    delete &impl;
}

// Counted afresh on each call; trigger and wheel shapes are included, since the whole shape list
// of an actor is counted.
uint32_t SceneImpl::getNbStaticShapes() const
{
    uint32_t count = 0;
    for (const ActorImpl* actor : m_Actors)
        if (!actor->isDynamic())
            count += actor->getNbShapes();
    return count;
}

uint32_t SceneImpl::getNbDynamicShapes() const
{
    uint32_t count = 0;
    for (const ActorImpl* actor : m_Actors)
        if (actor->isDynamic())
            count += actor->getNbShapes();
    return count;
}

Material* SceneImpl::createMaterial(const MaterialDesc& desc)
{
    if (!desc.isValid())
    {
        KitError(kErrorInvalidParameter, "Material descriptor is invalid");
        return nullptr;
    }
    // Takes the lowest free slot from 1 up, so released indices are used again: with slots 0, 1
    // and 3 filled, the new material gets 2.
    size_t index = 1;
    while (index < m_Materials.size() && m_Materials[index] != nullptr)
        ++index;
    // Indices are 16 bits wide; without this check the cast below would wrap to 0 and collide with
    // the default material.
    if (index > 0xFFFF)
    {
        KitError(kErrorOutOfMemory, "createMaterial: every material index is in use");
        return nullptr;
    }
    MaterialImpl* material = new MaterialImpl(uint16_t(index), desc);
    if (index == m_Materials.size())
        m_Materials.push_back(material);
    else
        m_Materials[index] = material;
    return material;
}

void SceneImpl::releaseMaterial(Material& material)
{
    const uint16_t index = material.getMaterialIndex();
    if (index == 0 || index >= m_Materials.size() || m_Materials[index] != &material)
    {
        KitError(kErrorInvalidOperation, "releaseMaterial: the default material or a material of another scene");
        return;
    }
    delete m_Materials[index];
    // The slot is emptied and not erased, so other materials keep their indices. Shapes that still
    // name this index fall back to the default material, until createMaterial reuses the slot and
    // they take on the new one.
    m_Materials[index] = nullptr;
}

Material* SceneImpl::getMaterialFromIndex(uint16_t index) const
{
    return index < m_Materials.size() ? m_Materials[index] : nullptr;
}

uint32_t SceneImpl::getNbMaterials() const
{
    return uint32_t(std::count_if(m_Materials.begin(), m_Materials.end(), [](const MaterialImpl* m) { return m != nullptr; }));
}

// Always finds a description: unknown or released indices get the default one. The reference lasts
// only as long as the material does.
const MaterialDesc& SceneImpl::MaterialFor(uint16_t index) const
{
    if (index < m_Materials.size() && m_Materials[index] != nullptr)
        return m_Materials[index]->Desc();
    return m_Materials[0]->Desc();
}

void SceneImpl::setGravity(const Vec3& gravity)
{
    // Refused before anything is stored, so m_Gravity and Bullet's gravity stay in step.
    if (!IsFinite(gravity))
    {
        KitError(kErrorInvalidParameter, "setGravity: not a finite vector");
        return;
    }
    m_Gravity = gravity;
    m_World->setGravity(ToBt(gravity));
    // Bullet passes the world's gravity to awake bodies only; sleeping ones need it too.
    for (ActorImpl* actor : m_Actors)
        if (actor->isDynamic() && !actor->readBodyFlag(kBodyDisableGravity))
            actor->Body()->setGravity(ToBt(gravity));
}

void SceneImpl::setTiming(float maxTimestep, uint32_t maxIter, int method)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(maxTimestep > 0.0F) || maxIter < 1 || (method != kTimeStepFixed && method != kTimeStepVariable))
    {
        KitError(kErrorInvalidParameter, "setTiming: invalid timing");
        return;
    }
    m_MaxTimestep = maxTimestep;
    m_MaxIter = maxIter;
    m_Method = method;
    // Time saved up under the old step length is dropped, not replayed with the new one.
    m_Accumulator = 0.0F;
}

void SceneImpl::getTiming(float& maxTimestep, uint32_t& maxIter, int& method) const
{
    maxTimestep = m_MaxTimestep;
    maxIter = m_MaxIter;
    method = m_Method;
}

void SceneImpl::setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable)
{
    // Each row is a 32-bit mask, so a shift by 32 or more would be undefined.
    if (group1 >= 32 || group2 >= 32)
    {
        KitError(kErrorInvalidParameter, "setGroupCollisionFlag: groups are 0 to 31");
        return;
    }
    if (enable)
    {
        // Both rows are written to keep the table symmetric; a lookup gives the same answer in
        // either order.
        m_GroupFlags[group1] |= 1u << group2;
        m_GroupFlags[group2] |= 1u << group1;
    }
    else
    {
        m_GroupFlags[group1] &= ~(1u << group2);
        m_GroupFlags[group2] &= ~(1u << group1);
    }
}

bool SceneImpl::getGroupCollisionFlag(uint16_t group1, uint16_t group2) const
{
    return GroupsCollide(group1, group2);
}

// Replaces the flags of a known pair or appends a new one; keys and values are parallel lists. The
// small table is rebuilt both times, since it would otherwise go on giving the old flags.
void SceneImpl::setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags)
{
    const uint32_t key = PairKey(group1, group2);
    for (size_t i = 0; i < m_PairFlagKeys.size(); ++i)
    {
        if (m_PairFlagKeys[i] == key)
        {
            m_PairFlagValues[i] = flags;
            UpdateSmallPairFlags();
            return;
        }
    }
    m_PairFlagKeys.push_back(key);
    m_PairFlagValues.push_back(flags);
    UpdateSmallPairFlags();
}

// Copies the flags of low-numbered group pairs into a table that can be read by index, sparing the
// linear search. It has to run after each change to the lists.
void SceneImpl::UpdateSmallPairFlags()
{
    for (uint16_t i = 0; i < kSmallGroups; ++i)
        for (uint16_t j = 0; j < kSmallGroups; ++j)
            m_SmallPairFlags[i][j] = getActorGroupPairFlags(i, j);
}

uint32_t SceneImpl::getActorGroupPairFlags(uint16_t group1, uint16_t group2) const
{
    const uint32_t key = PairKey(group1, group2);
    for (size_t i = 0; i < m_PairFlagKeys.size(); ++i)
        if (m_PairFlagKeys[i] == key)
            return m_PairFlagValues[i];
    // A pair that was never set has no flags, so DetectContacts ignores it.
    return 0;
}

// Spends the elapsed time in one of two ways. The variable method uses all of it at once, and the
// fixed method takes whole steps and saves the rest for the next call. Detection runs once at the
// end, so a touch that begins and ends between two sub-steps of one call is not reported.
void SceneImpl::simulate(float elapsedTime)
{
    if (elapsedTime == 0.0F)
    {
        // No time passes, but what moved meanwhile is still found and reported.
        m_World->performDiscreteCollisionDetection();
        // Triggers come first because that pass advances the stamp DetectContacts compares with.
        DetectTriggers();
        DetectContacts(0.0F);
        return;
    }
    // Negative, NaN and infinite times are ignored without an error.
    if (!(elapsedTime > 0.0F) || !std::isfinite(elapsedTime))
        return;
    if (m_Method == kTimeStepVariable)
    {
        // Exactly the time passed, in equal sub-steps no longer than the maximum time step.
        uint32_t steps = uint32_t(std::ceil(double(elapsedTime) / double(m_MaxTimestep)));
        steps = std::clamp(steps, 1u, m_MaxIter);
        const float subStep = elapsedTime / float(steps);
        for (uint32_t i = 0; i < steps; ++i)
            Step(subStep);
        m_SimulatedTime += double(elapsedTime);
        DetectTriggers();
        // Gets the sub-step and not the whole time, because the impulses left in the manifolds are
        // those of the last sub-step.
        DetectContacts(subStep);
        return;
    }
    m_Accumulator += elapsedTime;
    uint32_t steps = 0;
    // With 0.05 saved up and steps of 0.02, two steps run and about 0.01 waits for the next call.
    while (m_Accumulator >= m_MaxTimestep && steps < m_MaxIter)
    {
        Step(m_MaxTimestep);
        m_Accumulator -= m_MaxTimestep;
        m_SimulatedTime += double(m_MaxTimestep);
        ++steps;
    }
    // At the step limit the remaining time is thrown away. Keeping it would let a slow frame pile
    // up work for later frames, which could then never catch up.
    if (steps == m_MaxIter)
        m_Accumulator = 0.0F;
    // A call too short for a step changes nothing and detects nothing, so it raises no stay or
    // touch events.
    if (steps > 0)
    {
        DetectTriggers();
        DetectContacts(m_MaxTimestep);
    }
}

// Advances the scene by one step. Kinematic targets, joints and wheels are set up before Bullet
// moves the bodies; cloth and the work that needs the new poses come after.
void SceneImpl::Step(float dt)
{
    btContactSolverInfo& info = m_World->getSolverInfo();
    // Read again for each step, so a change of the SDK parameter takes effect without rebuilding
    // the scene.
    info.m_restitutionVelocityThreshold = -SDKParameter(kParamBounceThreshold);
    for (ActorImpl* actor : m_Actors)
        if (actor->IsKinematic())
            actor->ApplyKinematicTarget();
    for (JointImpl* joint : m_Joints)
        joint->PreStep(dt);
    StepWheels(dt);
    // A scene of cloth alone never reaches Bullet, so such scenes may step on several threads.
    if (!m_Actors.empty())
        m_World->stepSimulation(dt, 0, dt);
    StepCloths(dt);
    for (ActorImpl* actor : m_Actors)
        if (actor->IsSimulatedBody())
            actor->AfterStep();
    // Breaks are checked before Project runs, and the loop after it starts from the joint list as
    // the check leaves it.
    CheckJointBreaks(dt);
    for (JointImpl* joint : m_Joints)
        joint->Project();
}
} // namespace PhysicsKit
