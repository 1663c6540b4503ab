#pragma once

// The kit's classes over Bullet. Only the kit's sources include this.

#include <btBulletDynamicsCommon.h>

#include <unordered_map>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKit
{
class SceneImpl;
class ActorImpl;
class ShapeImpl;
class ConvexMeshImpl;
class TriangleMeshImpl;
class HeightFieldImpl;

// Kit objects live in memory of the user allocator, like Bullet's own.
struct KitObject
{
    static void* operator new(size_t size);
    static void operator delete(void* memory);
};

UserAllocator& CurrentAllocator();
void ReportError(int code, const char* message, const char* file, int line);
#define KitError(code, message) ReportError(code, message, __FILE__, __LINE__)
// The current SDK's parameter, 0 without one.
float SDKParameter(int parameter);

inline btVector3 ToBt(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion ToBt(const Quat& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline btTransform ToBt(const Pose& p)
{
    return btTransform(ToBt(p.orientation), ToBt(p.position));
}
inline Vec3 FromBt(const btVector3& v)
{
    return Vec3{v.x(), v.y(), v.z()};
}
inline Quat FromBt(const btQuaternion& q)
{
    return Quat{q.x(), q.y(), q.z(), q.w()};
}
inline Pose FromBt(const btTransform& t)
{
    return Pose{FromBt(t.getOrigin()), FromBt(t.getRotation())};
}
bool IsFinite(const Vec3& v);
bool IsFinite(const Quat& q);
bool IsValidPose(const Pose& p);

class MaterialImpl : public Material, public KitObject
{
public:
    MaterialImpl(uint16_t index, const MaterialDesc& desc) : m_Index(index), m_Desc(desc) {}
    ~MaterialImpl() override {}

    uint16_t getMaterialIndex() const override { return m_Index; }
    void loadFromDesc(const MaterialDesc& desc) override;
    void saveToDesc(MaterialDesc& desc) const override { desc = m_Desc; }
    void setDirOfAnisotropy(const Vec3& direction) override { m_Desc.dirOfAnisotropy = direction; }
    Vec3 getDirOfAnisotropy() const override { return m_Desc.dirOfAnisotropy; }
    uint32_t getFlags() const override { return m_Desc.flags; }
    void setFlags(uint32_t flags) override { m_Desc.flags = flags; }
    const MaterialDesc& Desc() const { return m_Desc; }

private:
    uint16_t m_Index;
    MaterialDesc m_Desc;
};

// Wheel shapes answer both faces: the overrides of the radius serve the two.
class ShapeImpl : public Shape, public WheelShape, public KitObject
{
public:
    ShapeImpl(ActorImpl& actor, const ShapeDesc& desc);
    ~ShapeImpl() override;

    ShapeType getType() const override { return m_Type; }
    Actor& getActor() const override;
    uint16_t getGroup() const override { return m_Group; }
    void setGroup(uint16_t group) override;
    uint16_t getMaterial() const override { return m_Material; }
    void setMaterial(uint16_t materialIndex) override { m_Material = materialIndex; }
    uint32_t getFlags() const override { return m_Flags; }
    void setFlags(uint32_t flags) override;
    Pose getLocalPose() const override { return m_LocalPose; }
    Pose getGlobalPose() const override;
    void* getUserData() const override { return m_UserData; }
    void setUserData(void* userData) override { m_UserData = userData; }
    void setLocalPose(const Pose& pose) override;
    void setGlobalPose(const Pose& pose) override;
    void getWorldBounds(Vec3& minimum, Vec3& maximum) const override;
    Vec3 getDimensions() const override;
    void setDimensions(const Vec3& halfExtents) override;
    float getRadius() const override;
    void setRadius(float radius) override;
    float getHeight() const override;
    void setHeight(float height) override;
    CCDSkeleton* getCCDSkeleton() const override { return m_Skeleton; }
    void setCCDSkeleton(CCDSkeleton* skeleton) override;
    float getSkinWidth() const override { return m_SkinWidth; }
    void setSkinWidth(float skinWidth) override;
    uint32_t getCapsuleFlags() const override { return m_CapsuleFlags; }
    ConvexMesh* getConvexMesh() const override;
    TriangleMesh* getTriangleMesh() const override;
    uint32_t getMeshFlags() const override { return m_MeshFlags; }
    bool raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    bool checkOverlapSphere(const Vec3& center, float radius) const override;
    WheelShape* isWheel() override { return m_Type == kShapeWheel ? this : nullptr; }

    // Wheel shapes.
    Shape& shape() override { return *this; }
    float getSuspensionTravel() const override { return m_Wheel.suspensionTravel; }
    void setSuspensionTravel(float travel) override;
    SpringDesc getSuspension() const override { return m_Wheel.suspension; }
    void setSuspension(const SpringDesc& spring) override;
    TireFunctionDesc getLongitudalTireForceFunction() const override { return m_Wheel.longitudalTireForceFunction; }
    void setLongitudalTireForceFunction(const TireFunctionDesc& function) override;
    TireFunctionDesc getLateralTireForceFunction() const override { return m_Wheel.lateralTireForceFunction; }
    void setLateralTireForceFunction(const TireFunctionDesc& function) override;
    float getInverseWheelMass() const override { return m_Wheel.inverseWheelMass; }
    void setInverseWheelMass(float inverseMass) override;
    uint32_t getWheelFlags() const override { return m_Wheel.wheelFlags; }
    float getAxleSpeed() const override { return m_AxleSpeed; }
    void setAxleSpeed(float speed) override;
    float getMotorTorque() const override { return m_Wheel.motorTorque; }
    void setMotorTorque(float torque) override;
    float getBrakeTorque() const override { return m_Wheel.brakeTorque; }
    void setBrakeTorque(float torque) override;
    float getSteerAngle() const override { return m_Wheel.steerAngle; }
    void setSteerAngle(float angle) override;
    Shape* getContact(WheelContactData& contact) const override;
    bool IsWheel() const { return m_Type == kShapeWheel; }
    // Suspension and tire forces for the coming step of dt; wheelsInContact shares the tire grip.
    void StepWheel(float dt, int wheelsInContact);
    // The rim's speed after the step's motor and brake torques, before the tire.
    float DriveRim(float dt) const;
    void SetTorque(float& field, float torque, bool negativeAllowed, const char* refusal);
    void ApplyWheelImpulse();
    // Whether the wheel's ray finds ground now (kept for StepWheel).
    bool FindWheelGround();

    btCollisionShape* Bullet() const { return m_Shape; }
    btTransform WorldTransform() const;
    void WorldAabb(btVector3& minimum, btVector3& maximum) const;
    ActorImpl& Owner() const { return m_Actor; }
    float Volume() const;
    // Inertia of the shape's own frame for the mass.
    btVector3 LocalInertia(float mass) const;
    bool IsTrigger() const { return (m_Flags & kShapeTriggerEnable) != 0; }
    float Density() const { return m_Density; }
    bool HasRadius() const { return m_Type == kShapeSphere || m_Type == kShapeCapsule || m_Type == kShapeWheel; }
    // A mesh shape's ray hit on a triangle: the face and its barycentric (u, v) of the impact.
    void FillFaceHit(int face, RaycastHit& hit) const;
    // The skeleton as a hull Bullet can sweep (null without a skeleton).
    const btConvexShape* SkeletonHull() const { return m_SkeletonHull; }

private:
    // Makes Bullet's shape from the type and m_Dimensions, and gives it to the actor.
    void MakeBulletShape();
    void MakeSkeletonHull();

    ActorImpl& m_Actor;
    CCDSkeleton* m_Skeleton;
    btConvexHullShape* m_SkeletonHull;
    float m_SkinWidth;
    ShapeType m_Type;
    Pose m_LocalPose;
    uint32_t m_Flags;
    uint16_t m_Group;
    uint16_t m_Material;
    float m_Density;
    void* m_UserData;
    btVector3 m_Dimensions;
    btCollisionShape* m_Shape;
    uint32_t m_CapsuleFlags;
    ConvexMeshImpl* m_ConvexMesh;
    TriangleMeshImpl* m_TriangleMesh;
    uint32_t m_MeshFlags;
    HeightFieldImpl* m_HeightField;
    btVector3 m_HeightFieldScale;
    // Wheel shapes: the settings, the axle and the ground found by the last ray.
    WheelShapeDesc m_Wheel;
    float m_AxleSpeed;
    bool m_WheelHit;
    WheelContactData m_Contact;
    btVector3 m_HitPoint;
    btVector3 m_HitNormal;
    float m_HitDistance;
    const btCollisionObject* m_HitObject;
    btVector3 m_PendingImpulse;
    btVector3 m_PendingArm;
    btRigidBody* m_PendingGround;
    btVector3 m_PendingGroundArm;
};

// The kit's side of a joint; the public face is Interface().
class JointImpl : public KitObject
{
public:
    virtual ~JointImpl() {}
    virtual Joint& Interface() = 0;
    // The actor goes away: the joint breaks and forgets it.
    virtual void ActorReleased(ActorImpl& actor) = 0;
    // An actor's mass frame moved: Bullet's frames follow.
    virtual void FramesChanged() = 0;
    // Springs and motors before a step of dt.
    virtual void PreStep(float dt) = 0;
    // After a step of dt: true with the impulse when the load went past the limits; the joint is
    // broken then.
    virtual bool CheckBreak(float dt, float& impulse) = 0;
    // After a step: a joint error past the projection distance is taken back to it.
    virtual void Project() {}
};
JointImpl* CreateJointImpl(SceneImpl& scene, const JointDesc& desc);
JointImpl* JointImplOf(Joint& joint);

class ActorImpl : public Actor, public KitObject
{
public:
    ActorImpl(SceneImpl& scene, const ActorDesc& desc);
    ~ActorImpl() override;

    Scene& getScene() const override;
    bool isDynamic() const override { return m_Dynamic; }
    void* getUserData() const override { return m_UserData; }
    void setUserData(void* userData) override { m_UserData = userData; }
    uint16_t getGroup() const override { return m_Group; }
    void setGroup(uint16_t group) override { m_Group = group; }

    Shape* createShape(const ShapeDesc& desc) override;
    void releaseShape(Shape& shape) override;
    uint32_t getNbShapes() const override { return uint32_t(m_Shapes.size()); }
    Shape* const* getShapes() const override { return m_Shapes.empty() ? nullptr : m_Shapes.data(); }

    Pose getGlobalPose() const override;
    Vec3 getGlobalPosition() const override { return getGlobalPose().position; }
    Quat getGlobalOrientation() const override { return getGlobalPose().orientation; }
    void setGlobalPose(const Pose& pose) override;
    void setGlobalPosition(const Vec3& position) override;
    void setGlobalOrientation(const Quat& orientation) override;
    void moveGlobalPose(const Pose& pose) override;
    void moveGlobalPosition(const Vec3& position) override;
    void moveGlobalOrientation(const Quat& orientation) override;

    Pose getCMassLocalPose() const override { return FromBt(m_MassFrame); }
    Vec3 getCMassGlobalPosition() const override { return FromBt(m_Body->getWorldTransform().getOrigin()); }
    void setCMassOffsetLocalPosition(const Vec3& position) override;
    float getMass() const override { return m_Mass; }
    void setMass(float mass) override;
    Vec3 getMassSpaceInertiaTensor() const override { return FromBt(m_Inertia); }
    void setMassSpaceInertiaTensor(const Vec3& inertia) override;
    bool updateMassFromShapes(float density, float totalMass) override;

    Vec3 getLinearVelocity() const override { return FromBt(m_Body->getLinearVelocity()); }
    void setLinearVelocity(const Vec3& velocity) override;
    Vec3 getAngularVelocity() const override { return FromBt(m_Body->getAngularVelocity()); }
    void setAngularVelocity(const Vec3& velocity) override;
    Vec3 getPointVelocity(const Vec3& point) const override;
    float getLinearDamping() const override { return m_LinearDamping; }
    void setLinearDamping(float damping) override;
    float getAngularDamping() const override { return m_AngularDamping; }
    void setAngularDamping(float damping) override;
    float getMaxAngularVelocity() const override { return m_MaxAngularVelocity; }
    void setMaxAngularVelocity(float velocity) override;
    float getSleepLinearVelocity() const override { return m_SleepLinear; }
    float getSleepAngularVelocity() const override { return m_SleepAngular; }
    uint32_t getSolverIterationCount() const override { return m_SolverIterations; }
    void setSolverIterationCount(uint32_t count) override;

    void raiseBodyFlag(uint32_t flags) override { SetBodyFlags(m_BodyFlags | flags); }
    void clearBodyFlag(uint32_t flags) override { SetBodyFlags(m_BodyFlags & ~flags); }
    bool readBodyFlag(uint32_t flag) const override { return m_Dynamic && (m_BodyFlags & flag) != 0; }

    void addForce(const Vec3& force, int mode, bool wakeUp) override;
    void addLocalForce(const Vec3& force, int mode, bool wakeUp) override;
    void addTorque(const Vec3& torque, int mode, bool wakeUp) override;
    void addLocalTorque(const Vec3& torque, int mode, bool wakeUp) override;
    void addForceAtPos(const Vec3& force, const Vec3& position, int mode, bool wakeUp) override;

    bool isSleeping() const override;
    void wakeUp(float wakeCounter) override;
    void putToSleep() override;
    float getWakeCounter() const override;

    bool saveBodyToDesc(BodyDesc& desc) const override;

    // Kit use.
    btRigidBody* Body() const { return m_Body; }
    SceneImpl& OwnerScene() const { return m_Scene; }
    bool IsKinematic() const { return m_Dynamic && (m_BodyFlags & kBodyKinematic) != 0; }
    bool IsSimulatedBody() const { return m_Dynamic && !IsKinematic(); }
    // The single shape a body uses directly instead of a compound, or null.
    ShapeImpl* DirectShape() const { return m_DirectShape; }
    // Moves a kinematic body to its target before a step.
    void ApplyKinematicTarget();
    // Moves the body by the offset, velocities kept (joint projection).
    void ShiftBy(const btVector3& offset);
    // Turns the body by the rotation about a world point.
    void TurnAbout(const btQuaternion& rotation, const btVector3& pivot);
    // After a step: the angular velocity limit.
    void AfterStep();
    void AddToWorld();
    void RemoveFromWorld();
    // Rebuilds the body's collision shape from the shapes and the mass frame.
    void RebuildCollisionShape();
    // Whether a shape of this body has a skeleton for continuous collision.
    void UpdateCCD();
    bool HasCCD() const { return m_HasCCD; }
    float CCDMotionThreshold() const { return m_CCDMotionThreshold; }
    void SetIndexInScene(size_t index) { m_IndexInScene = index; }
    size_t IndexInScene() const { return m_IndexInScene; }
    const btTransform& MassFrame() const { return m_MassFrame; }
    void AddJoint(JointImpl* joint) { m_Joints.push_back(joint); }
    void RemoveJoint(JointImpl* joint);
    bool HasWheels() const { return m_WheelCount > 0; }

private:
    void SetBodyFlags(uint32_t flags);
    void ApplyMassToBody();
    void ApplyDamping();
    // The body's transform for an actor frame.
    btTransform BodyTransformFor(const btTransform& actorFrame) const { return actorFrame * m_MassFrame; }
    btTransform ActorFrame() const { return m_Body->getWorldTransform() * m_MassFrame.inverse(); }
    void Teleport(const btTransform& actorFrame);
    void ApplyForceMode(const btVector3& force, int mode, bool wakeUp, const btVector3* relativePosition);
    void ApplyTorqueMode(const btVector3& torque, int mode, bool wakeUp);
    // A push wakes the body for at least the default counter.
    void WakeForPush();

    SceneImpl& m_Scene;
    bool m_Dynamic;
    bool m_InWorld;
    void* m_UserData;
    uint16_t m_Group;
    std::vector<Shape*> m_Shapes;
    btRigidBody* m_Body;
    btCompoundShape* m_Compound;
    btEmptyShape* m_Empty;
    ShapeImpl* m_DirectShape;
    btTransform m_MassFrame;
    float m_Mass;
    btVector3 m_Inertia;
    float m_LinearDamping;
    float m_AngularDamping;
    float m_MaxAngularVelocity;
    float m_SleepLinear;
    float m_SleepAngular;
    uint32_t m_SolverIterations;
    uint32_t m_BodyFlags;
    float m_CCDMotionThreshold;
    float m_ContactReportThreshold;
    bool m_HasTarget;
    btTransform m_Target;
    size_t m_IndexInScene;
    std::vector<JointImpl*> m_Joints;
    int m_WheelCount;
    bool m_HasCCD;
};

class SDKImpl;
class ClothImpl;
class ClothMeshImpl;

// Cooked streams: points and triangles read from a description (false for a point that is not
// finite or an index out of range), and the tagged mesh a stream holds (the tag, counts, points,
// 32-bit triangles, end tag).
bool ValidCounts(uint32_t vertices, uint32_t pointStride, uint32_t triangleStride, bool shortIndices);
bool ReadPoints(const void* points, uint32_t count, uint32_t stride, std::vector<Vec3>& out);
bool ReadTriangles(const void* triangles, uint32_t count, uint32_t stride, bool shortIndices, bool flip, uint32_t vertexCount,
                   std::vector<uint32_t>& out);
void StoreMesh(Stream& stream, uint32_t tag, const std::vector<Vec3>& points, const std::vector<uint32_t>& triangles);
// What follows the tag.
bool LoadMeshBody(const Stream& stream, std::vector<Vec3>& points, std::vector<uint32_t>& triangles);

// The kit shape Bullet's hit names: the actor's direct shape or the compound's child.
ShapeImpl* ShapeOfHit(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info);
// The kit shape of one side of a contact point (the child index of a compound).
const ShapeImpl* ShapeOfPoint(const ActorImpl& actor, const btCollisionObject* object, int childIndex);

// Two materials' values by a combine mode (CombineMode).
float CombineMaterialValues(float a, float b, int mode);
// The scene's solver: each island solved with the largest iteration count its bodies ask for,
// contacts with the kit's materials (static and dynamic friction, anisotropy) and skin widths.
btSequentialImpulseConstraintSolver* CreateKitSolver();
// The scene's world: Bullet's, with the kit's continuous collision before bodies move.
btDiscreteDynamicsWorld* CreateKitWorld(SceneImpl& scene, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                        btConstraintSolver* solver, btCollisionConfiguration* configuration);

// Cooked meshes. Shapes hold a reference; Bullet's shapes over them are made per shape, sharing the
// mesh's data and (for triangles) its bounding-volume tree.
class TriangleMeshImpl : public TriangleMesh, public KitObject
{
public:
    TriangleMeshImpl(std::vector<Vec3>&& vertices, std::vector<uint32_t>&& triangles);
    ~TriangleMeshImpl() override;
    uint32_t getNbVertices() const override { return uint32_t(m_Vertices.size()); }
    uint32_t getNbTriangles() const override { return uint32_t(m_Triangles.size() / 3); }
    const Vec3* getVertices() const override { return m_Vertices.data(); }
    const uint32_t* getTriangles() const override { return m_Triangles.data(); }
    uint32_t getReferenceCount() const override { return m_References; }
    btCollisionShape* MakeBulletShape() const;
    void AddReference() { ++m_References; }
    void RemoveReference() { --m_References; }

private:
    std::vector<Vec3> m_Vertices;
    std::vector<uint32_t> m_Triangles;
    btTriangleIndexVertexArray* m_Interface;
    btOptimizedBvh* m_Bvh;
    uint32_t m_References;
};

class ConvexMeshImpl : public ConvexMesh, public KitObject
{
public:
    ConvexMeshImpl(std::vector<Vec3>&& vertices, std::vector<uint32_t>&& triangles);
    ~ConvexMeshImpl() override {}
    uint32_t getNbVertices() const override { return uint32_t(m_Vertices.size()); }
    const Vec3* getVertices() const override { return m_Vertices.data(); }
    uint32_t getNbTriangles() const override { return uint32_t(m_Triangles.size() / 3); }
    uint32_t getReferenceCount() const override { return m_References; }
    btCollisionShape* MakeBulletShape() const;
    float Volume() const { return m_Volume; }
    // Inertia of the hull's bounding box for the mass.
    btVector3 LocalInertia(float mass) const;
    void AddReference() { ++m_References; }
    void RemoveReference() { --m_References; }

private:
    std::vector<Vec3> m_Vertices;
    std::vector<uint32_t> m_Triangles;
    float m_Volume;
    uint32_t m_References;
};

class HeightFieldImpl : public HeightField, public KitObject
{
public:
    explicit HeightFieldImpl(const HeightFieldDesc& desc);
    ~HeightFieldImpl() override {}
    uint32_t getNbRows() const override { return m_Rows; }
    uint32_t getNbColumns() const override { return m_Columns; }
    float getHeight(uint32_t row, uint32_t column) const override;
    uint32_t getReferenceCount() const override { return m_References; }
    // Bullet's terrain over the samples, scaled, with its origin moved to row 0, column 0.
    btCollisionShape* MakeBulletShape(const btVector3& scale) const;
    // The first sample's 7-bit material and tessellation flag.
    uint8_t Material() const { return m_Material; }
    bool TessellatesFromOrigin() const { return m_TessellateFromOrigin; }
    void AddReference() { ++m_References; }
    void RemoveReference() { --m_References; }

private:
    uint32_t m_Rows;
    uint32_t m_Columns;
    // Column after column (Bullet's order: x fastest).
    std::vector<int16_t> m_Heights;
    int16_t m_Lowest;
    int16_t m_Highest;
    uint32_t m_References;
    uint8_t m_Material;
    bool m_TessellateFromOrigin;
};

// The collision objects of a broadphase box query.
class ObjectCollector : public btBroadphaseAabbCallback
{
public:
    explicit ObjectCollector(std::vector<const btCollisionObject*>& objects) : m_Objects(objects) {}
    bool process(const btBroadphaseProxy* proxy) override
    {
        m_Objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }

private:
    std::vector<const btCollisionObject*>& m_Objects;
};

// Pairs of shapes pass the scene's shape-group flags before Bullet makes contacts for them.
class KitDispatcher : public btCollisionDispatcher
{
public:
    explicit KitDispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {}
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;
};

class SceneImpl : public Scene, public KitObject
{
public:
    SceneImpl(SDKImpl& sdk, const SceneDesc& desc);
    ~SceneImpl() override;

    SDK& getSDK() const override;
    Actor* createActor(const ActorDesc& desc) override;
    void releaseActor(Actor& actor) override;
    uint32_t getNbActors() const override { return uint32_t(m_Actors.size()); }
    uint32_t getNbStaticShapes() const override;
    uint32_t getNbDynamicShapes() const override;
    uint32_t getNbJoints() const override { return uint32_t(m_Joints.size()); }
    Joint* createJoint(const JointDesc& desc) override;
    void releaseJoint(Joint& joint) override;
    Cloth* createCloth(const ClothDesc& desc) override;
    void releaseCloth(Cloth& cloth) override;
    uint32_t getNbCloths() const override { return uint32_t(m_Cloths.size()); }
    Cloth** getCloths() override { return m_ClothFaces.empty() ? nullptr : m_ClothFaces.data(); }

    Material* createMaterial(const MaterialDesc& desc) override;
    void releaseMaterial(Material& material) override;
    Material* getMaterialFromIndex(uint16_t index) const override;
    uint32_t getNbMaterials() const override;

    void setGravity(const Vec3& gravity) override;
    Vec3 getGravity() const override { return m_Gravity; }
    void setTiming(float maxTimestep, uint32_t maxIter, int method) override;
    void getTiming(float& maxTimestep, uint32_t& maxIter, int& method) const override;
    uint32_t getFlags() const override { return m_Flags; }

    void setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable) override;
    bool getGroupCollisionFlag(uint16_t group1, uint16_t group2) const override;
    void setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags) override;
    uint32_t getActorGroupPairFlags(uint16_t group1, uint16_t group2) const override;

    void simulate(float elapsedTime) override;
    void flushStream() override {}
    bool fetchResults(bool block) override;
    void flushCaches() override {}
    double getSimulatedTime() const override { return m_SimulatedTime; }

    void setUserTriggerReport(UserTriggerReport* report) override { m_TriggerReport = report; }
    UserTriggerReport* getUserTriggerReport() const override { return m_TriggerReport; }
    void setUserContactReport(UserContactReport* report) override { m_ContactReport = report; }
    UserContactReport* getUserContactReport() const override { return m_ContactReport; }
    void setUserNotify(UserNotify* notify) override { m_Notify = notify; }
    UserNotify* getUserNotify() const override { return m_Notify; }

    Shape* raycastClosestShape(const Ray& ray, int shapesType, RaycastHit& hit, uint32_t activeGroups, float maxDistance) const override;
    uint32_t raycastAllShapes(const Ray& ray, UserRaycastReport& report, int shapesType, uint32_t activeGroups,
                              float maxDistance) const override;
    uint32_t overlapSphereShapes(const Vec3& center, float radius, int shapesType, uint32_t maxShapes, Shape** shapes,
                                 UserShapeReport* report, uint32_t activeGroups) const override;
    uint32_t overlapAABBShapes(const Vec3& minimum, const Vec3& maximum, int shapesType, uint32_t maxShapes, Shape** shapes,
                               UserShapeReport* report, uint32_t activeGroups) const override;

    // Kit use.
    // Shapes and actors going away leave the report state.
    void ForgetShape(ShapeImpl& shape);
    void ForgetActor(ActorImpl& actor);
    void TriggerCountChanged(int delta) { m_TriggerShapeCount += delta; }
    // A released joint leaves the break reports.
    void ForgetJoint(JointImpl& joint);
    // The pair flags of the report groups, looked up for every contact pair of every step.
    uint32_t PairFlags(uint16_t group1, uint16_t group2) const
    {
        return group1 < kSmallGroups && group2 < kSmallGroups ? m_SmallPairFlags[group1][group2] : getActorGroupPairFlags(group1, group2);
    }
    btDiscreteDynamicsWorld& World() { return *m_World; }
    // The still body that joints to the world hold on to (Bullet's shared one outlives the kit's
    // allocator).
    btRigidBody& WorldBody() { return *m_WorldBody; }
    SDKImpl& OwnerSDK() const { return m_SDK; }
    bool GroupsCollide(uint16_t group1, uint16_t group2) const
    {
        return group1 < 32 && group2 < 32 && ((m_GroupFlags[group1] >> group2) & 1u) != 0;
    }
    // A material index that names no material falls back to the default one.
    const MaterialDesc& MaterialFor(uint16_t index) const;
    const std::vector<ActorImpl*>& Actors() const { return m_Actors; }
    // Cloths: a sub-step, the results into their buffers, and a shape going away.
    void StepCloths(float dt);
    void WriteClothResults();
    void ForgetShapeInCloths(const ShapeImpl& shape);

private:
    static const uint16_t kSmallGroups = 4;
    void UpdateSmallPairFlags();
    void Step(float dt);
    void StepWheels(float dt);
    void CheckJointBreaks(float dt);
    // After a step (dt) or a refresh (0): trigger and contact events, kept until fetchResults.
    void DetectTriggers();
    void DetectContacts(float dt);
    // Appends a report for the pair (to fetchResults); answers its index.
    size_t AddContactReport(ActorImpl* actor0, ActorImpl* actor1, uint32_t events);
    // Shapes whose world bounds overlap the box, filtered; visit returns false to stop.
    template<class Visit>
    void ShapesInBox(const btVector3& minimum, const btVector3& maximum, int shapesType, uint32_t activeGroups, Visit visit) const;

    struct ActorPair
    {
        const ActorImpl* a;
        const ActorImpl* b;
        bool operator==(const ActorPair& other) const { return a == other.a && b == other.b; }
    };
    struct ActorPairHash
    {
        size_t operator()(const ActorPair& key) const
        {
            return std::hash<const void*>()(key.a) * 31u ^ std::hash<const void*>()(key.b);
        }
    };
    struct TouchState
    {
        ActorImpl* actor0;
        ActorImpl* actor1;
        uint32_t stamp;
        int report;
        int missed;
    };
    struct TriggerState
    {
        ShapeImpl* trigger;
        ShapeImpl* other;
        uint32_t stamp;
    };
    struct TriggerEvent
    {
        ShapeImpl* trigger;
        ShapeImpl* other;
        uint32_t status;
    };

    SDKImpl& m_SDK;
    uint32_t m_Flags;
    Vec3 m_Gravity;
    float m_MaxTimestep;
    uint32_t m_MaxIter;
    int m_Method;
    double m_SimulatedTime;
    float m_Accumulator;
    btDefaultCollisionConfiguration* m_Configuration;
    KitDispatcher* m_Dispatcher;
    btDbvtBroadphase* m_Broadphase;
    btSequentialImpulseConstraintSolver* m_Solver;
    btDiscreteDynamicsWorld* m_World;
    btEmptyShape* m_WorldShape;
    btRigidBody* m_WorldBody;
    std::vector<ActorImpl*> m_Actors;
    std::vector<MaterialImpl*> m_Materials;
    uint32_t m_GroupFlags[32];
    std::vector<uint32_t> m_PairFlagKeys;
    std::vector<uint32_t> m_PairFlagValues;

    uint32_t m_SmallPairFlags[kSmallGroups][kSmallGroups];
    UserTriggerReport* m_TriggerReport;
    UserContactReport* m_ContactReport;
    UserNotify* m_Notify;
    int m_TriggerShapeCount;
    uint32_t m_DetectStamp;
    std::vector<TriggerState> m_Triggers;
    std::vector<TriggerEvent> m_TriggerEvents;
    std::unordered_map<ActorPair, TouchState, ActorPairHash> m_Touching;
    // Reports of the last step; the first m_ContactCount are live (the rest keep their memory).
    std::vector<ContactPair> m_Contacts;
    std::vector<uint32_t> m_ContactEvents;
    size_t m_ContactCount;
    std::vector<JointImpl*> m_Joints;
    struct JointBreak
    {
        JointImpl* joint;
        float impulse;
    };
    std::vector<JointBreak> m_JointBreaks;
    std::vector<ClothImpl*> m_Cloths;
    // The cloths' public faces, in the same order, for getCloths.
    std::vector<Cloth*> m_ClothFaces;
};

class SDKImpl : public SDK, public KitObject
{
public:
    SDKImpl();
    ~SDKImpl() override;

    Scene* createScene(const SceneDesc& desc) override;
    void releaseScene(Scene& scene) override;
    uint32_t getNbScenes() const override { return uint32_t(m_Scenes.size()); }
    bool setParameter(int parameter, float value) override;
    float getParameter(int parameter) const override;
    CCDSkeleton* createCCDSkeleton(const SimpleTriangleMesh& mesh) override;
    void releaseCCDSkeleton(CCDSkeleton& skeleton) override;
    uint32_t getNbCCDSkeletons() const override { return uint32_t(m_Skeletons.size()); }
    TriangleMesh* createTriangleMesh(const Stream& stream) override;
    void releaseTriangleMesh(TriangleMesh& mesh) override;
    uint32_t getNbTriangleMeshes() const override { return uint32_t(m_TriangleMeshes.size()); }
    ConvexMesh* createConvexMesh(const Stream& stream) override;
    void releaseConvexMesh(ConvexMesh& mesh) override;
    uint32_t getNbConvexMeshes() const override { return uint32_t(m_ConvexMeshes.size()); }
    HeightField* createHeightField(const HeightFieldDesc& desc) override;
    void releaseHeightField(HeightField& heightField) override;
    uint32_t getNbHeightFields() const override { return uint32_t(m_HeightFields.size()); }
    ClothMesh* createClothMesh(const Stream& stream) override;
    void releaseClothMesh(ClothMesh& mesh) override;
    uint32_t getNbClothMeshes() const override { return uint32_t(m_ClothMeshes.size()); }
    void release() override;
    void ReleaseClothMeshes();

private:
    float m_Parameters[kParamCount];
    std::vector<CCDSkeleton*> m_Skeletons;
    std::vector<TriangleMeshImpl*> m_TriangleMeshes;
    std::vector<ConvexMeshImpl*> m_ConvexMeshes;
    std::vector<HeightFieldImpl*> m_HeightFields;
    std::vector<ClothMeshImpl*> m_ClothMeshes;
    std::vector<SceneImpl*> m_Scenes;
};
} // namespace PhysicsKit
