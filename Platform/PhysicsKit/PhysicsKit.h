#pragma once

// The 3D physics kit: an SDK with scenes of rigid actors made of primitive shapes, stepped
// synchronously by the caller, written over Bullet. The engine sees only these types; Bullet stays
// inside the kit's sources.
//
// Implements: the SDK with its user allocator (every Bullet allocation goes through it, 16-byte
// aligned) and error stream, SDK parameters, scenes (simulate, timing, gravity, materials by index
// with combine modes, shape-group collision flags, actor-group pair flags), static, dynamic and
// kinematic actors with box, sphere and capsule shapes, mass from shapes, sleeping with a wake
// counter per body, kinematic targets, forces and torques in the force modes 0, 1, 2 and 5,
// contacts with static friction while the surfaces stick and dynamic friction while they slide,
// anisotropic friction along a material's direction, skin widths (shapes rest overlapping by the
// pair's sum), each island solved with the largest solver iteration count of its bodies,
// continuous collision from CCD skeletons (against static shapes, and dynamic ones with
// kShapeDynamicDynamicCCD), trigger shapes, contact and trigger reports (delivered in
// fetchResults; the end of a touch whose actor is released comes at the next fetch, that actor
// null), closest and all-hits ray casts, sphere and box overlaps, per-shape ray and sphere
// tests; revolute, distance and six-degree-of-freedom joints that break under load (reported in
// fetchResults), with soft limits (a spring past the limit), the linear limit as a sphere and
// projection of the linear and the angular error; wheel shapes with a raycast suspension, tire
// force curves, motor and brake torques and steering; cooked triangle and convex meshes with their shapes (ray hits with
// face and barycentric coordinates), height fields, capsule character controllers over Bullet's
// convex sweeps standing along x, y or z; cloth with a position-based solver of the kit's own
// (Bullet's soft bodies do not fit the mesh-data buffers): stretching and bending, damping,
// pressure, collision with every shape but wheels (triangle meshes two-sided), self collision,
// attachments, tearing, sleep and skinning constraints.
// Does not implement: height-field holes and per-sample materials (kept only).

// Poses, velocities and forces are given in the actor's frame and in world space as the caller
// sees them; the kit converts them to and from the body's centre of mass.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PhysicsKit
{
class Actor;
class Joint;
class Scene;
class Shape;
class WheelShape;
class ConvexMesh;
class TriangleMesh;
class HeightField;

struct Vec3
{
    float x = 0.0F, y = 0.0F, z = 0.0F;
};
struct Quat
{
    float x = 0.0F, y = 0.0F, z = 0.0F, w = 1.0F;
};
struct Pose
{
    Vec3 position;
    Quat orientation;
};

const uint32_t kSDKVersion = 0x02080300;
// The time a woken body stays awake while it is slow.
const float kDefaultWakeCounter = 0.4F;

enum ErrorCode
{
    kErrorInvalidParameter = 1,
    kErrorInvalidOperation = 2,
    kErrorOutOfMemory = 3,
    kErrorInternal = 4,
    kErrorAssertion = 107,
    kDebugInfo = 205,
    kDebugWarning = 206,
    kDebugPrint = 208
};

// Every allocation of the kit and of Bullet goes through it; blocks must be 16-byte aligned.
class UserAllocator
{
public:
    virtual ~UserAllocator() {}
    virtual void* malloc(size_t size) = 0;
    virtual void* realloc(void* memory, size_t size) = 0;
    virtual void free(void* memory) = 0;
};

class UserErrorStream
{
public:
    virtual ~UserErrorStream() {}
    virtual void reportError(int code, const char* message, const char* file, int line) = 0;
    // 0 continues.
    virtual int reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
};

struct SDKDesc
{
    uint32_t hwPageSize = 65536;
    uint32_t hwMaxPages = 256;
    uint32_t hwConvexMax = 2048;
    uint32_t cookerThreadMask = 0;
    uint32_t flags = 0x80000000u;
    uint32_t gpuHeapSize = 128;
    uint32_t meshCacheSize = 0xFFFFFFFFu;
};

enum Parameter
{
    kParamSkinWidth = 1,
    kParamDefaultSleepLinVelSquared = 2,
    kParamDefaultSleepAngVelSquared = 3,
    kParamBounceThreshold = 4,
    kParamDynamicFrictionScaling = 5,
    kParamStaticFrictionScaling = 6,
    kParamMaxAngularVelocity = 7,
    kParamContinuousCD = 8,
    kParamCCDEpsilon = 73,
    kParamImprovedSpringSolver = 98,
    kParamCount = 128
};

enum CombineMode
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3
};

enum MaterialFlag
{
    kMaterialAnisotropic = 0x1,
    kMaterialDisableFriction = 0x10,
    kMaterialDisableStrongFriction = 0x20
};

struct MaterialDesc
{
    float dynamicFriction = 0.0F;
    float staticFriction = 0.0F;
    float restitution = 0.0F;
    float dynamicFrictionV = 0.0F;
    float staticFrictionV = 0.0F;
    Vec3 dirOfAnisotropy = {1.0F, 0.0F, 0.0F};
    uint32_t flags = 0;
    int frictionCombineMode = kCombineAverage;
    int restitutionCombineMode = kCombineAverage;

    bool isValid() const;
};

enum BodyFlag
{
    kBodyDisableGravity = 0x1,
    kBodyFrozenPosX = 0x2,
    kBodyFrozenPosY = 0x4,
    kBodyFrozenPosZ = 0x8,
    kBodyFrozenRotX = 0x10,
    kBodyFrozenRotY = 0x20,
    kBodyFrozenRotZ = 0x40,
    kBodyFrozen = 0x7E,
    kBodyKinematic = 0x80,
    kBodyVisualization = 0x100,
    kBodyEnergySleepTest = 0x800
};

// Negative sleep values, damping and maximum angular velocity take the SDK's defaults.
struct BodyDesc
{
    Pose massLocalPose;
    Vec3 massSpaceInertia;
    float mass = 0.0F;
    Vec3 linearVelocity;
    Vec3 angularVelocity;
    float wakeUpCounter = kDefaultWakeCounter;
    float linearDamping = 0.0F;
    float angularDamping = 0.05F;
    float maxAngularVelocity = -1.0F;
    float CCDMotionThreshold = 0.0F;
    uint32_t flags = kBodyVisualization | kBodyEnergySleepTest;
    float sleepLinearVelocity = -1.0F;
    float sleepAngularVelocity = -1.0F;
    uint32_t solverIterationCount = 4;
    float contactReportThreshold = 3.40282347e38F;

    bool isValid() const;
};

enum ShapeType
{
    kShapeSphere = 1,
    kShapeBox = 2,
    kShapeCapsule = 3,
    // Casts a ray down its local y axis instead of colliding; see WheelShapeDesc.
    kShapeWheel = 4,
    // Over a cooked mesh: ShapeDesc::convexMesh or ShapeDesc::triangleMesh.
    kShapeConvex = 5,
    kShapeMesh = 6,
    // Over ShapeDesc::heightField.
    kShapeHeightField = 7
};

// Capsule flags.
enum CapsuleFlag
{
    // A line swept along the axis: the kit keeps the flag; Bullet collides the thin capsule itself.
    kCapsuleSweptShape = 0x1
};

// Mesh shape flags.
enum MeshShapeFlag
{
    kMeshSmoothSphereCollisions = 0x1
};

enum ShapeFlag
{
    kShapeTriggerOnEnter = 0x1,
    kShapeTriggerOnLeave = 0x2,
    kShapeTriggerOnStay = 0x4,
    kShapeTriggerEnable = 0x7,
    kShapeDisableRaycasting = 0x40,
    kShapeDynamicDynamicCCD = 0x2000
};

// Which shapes a scene query looks at.
enum ShapesType
{
    kStaticShapes = 1,
    kDynamicShapes = 2,
    kAllShapes = 3
};

// A closed triangle mesh in a shape's own space; the kit sweeps it for continuous collision.
struct SimpleTriangleMesh
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0;
};

class CCDSkeleton
{
public:
    virtual uint32_t getNbVertices() const = 0;
    virtual uint32_t getNbTriangles() const = 0;
    virtual const Vec3* getVertices() const = 0;
    virtual const uint32_t* getTriangles() const = 0;

protected:
    virtual ~CCDSkeleton() {}
};

struct ShapeDesc
{
    ShapeType type = kShapeBox;
    Pose localPose;
    uint32_t flags = 0;
    uint16_t group = 0;
    uint16_t materialIndex = 0;
    float density = 1.0F;
    float skinWidth = -1.0F;
    void* userData = nullptr;
    // Box: half extents. Sphere: radius. Capsule: radius and height of the cylinder along y.
    Vec3 dimensions = {1.0F, 1.0F, 1.0F};
    float radius = 1.0F;
    float height = 1.0F;
    uint32_t capsuleFlags = 0;
    CCDSkeleton* ccdSkeleton = nullptr;
    // Mesh shapes: the mesh of the type (the shape holds a reference until it is released).
    ConvexMesh* convexMesh = nullptr;
    TriangleMesh* triangleMesh = nullptr;
    uint32_t meshFlags = 0;
    // Height-field shapes: rows run along x, columns along z, heights (samples × heightScale) up y,
    // from the shape's origin at row 0, column 0. The shape's material is the samples' 7-bit one
    // completed by the high bits (materialIndex is not used). Cells split along the diagonal from
    // (row, column) to (row + 1, column + 1) when the samples carry the tessellation flag, else along
    // the other one. The hole material is kept; this kit makes no holes.
    HeightField* heightField = nullptr;
    float heightScale = 1.0F;
    float rowScale = 1.0F;
    float columnScale = 1.0F;
    uint16_t holeMaterial = 0;
    uint16_t materialIndexHighBits = 0;

    bool isValid() const;
};

struct SpringDesc
{
    float spring = 0.0F;
    float damper = 0.0F;
    float targetValue = 0.0F;
};

// A force as a function of slip: zero to the extremum, a curve down to the asymptote, flat after
// it, scaled by the stiffness factor.
struct TireFunctionDesc
{
    float extremumSlip = 1.0F;
    float extremumValue = 0.02F;
    float asymptoteSlip = 2.0F;
    float asymptoteValue = 0.01F;
    float stiffnessFactor = 1000000.0F;

    bool isValid() const;
    float hermiteEval(float slip) const;
};

enum WheelShapeFlag
{
    kWheelAxisContactNormal = 0x1,
    kWheelInputLateralSlipVelocity = 0x2,
    kWheelInputLongitudinalSlipVelocity = 0x4
};

// A wheel of the radius hanging below the shape's pose on a suspension of the travel along the
// shape's -y axis. The spring pushes with spring × (compression − targetValue × travel), the
// damper against the compression speed; the tire curves give the forces along the wheel's forward
// (z) and side (x) directions from the slip velocities.
struct WheelShapeDesc : ShapeDesc
{
    WheelShapeDesc() { type = kShapeWheel; }
    float suspensionTravel = 1.0F;
    SpringDesc suspension;
    TireFunctionDesc longitudalTireForceFunction;
    TireFunctionDesc lateralTireForceFunction;
    float inverseWheelMass = 1.0F;
    uint32_t wheelFlags = 0;
    float motorTorque = 0.0F;
    float brakeTorque = 0.0F;
    float steerAngle = 0.0F;
};

struct WheelContactData
{
    Vec3 contactPoint;
    Vec3 contactNormal;
    float contactForce = 0.0F;
    Shape* otherShape = nullptr;
    // From the shape's pose to the contact along -y, the radius included.
    float contactPosition = 0.0F;
    float longitudalSlip = 0.0F;
    float lateralSlip = 0.0F;
};

struct ActorDesc
{
    Pose globalPose;
    // Null makes a static actor.
    const BodyDesc* body = nullptr;
    float density = 0.0F;
    uint32_t flags = 0;
    uint16_t group = 0;
    void* userData = nullptr;
    std::vector<ShapeDesc> shapes;

    bool isValid() const;
};

enum TimeStepMethod
{
    kTimeStepFixed = 0,
    kTimeStepVariable = 1
};

enum SceneFlag
{
    kSceneSimulateSeparateThread = 0x4,
    kSceneEnableMultithread = 0x40
};

struct SceneDesc
{
    Vec3 gravity;
    float maxTimestep = 1.0F / 60.0F;
    uint32_t maxIter = 8;
    int timeStepMethod = kTimeStepFixed;
    uint32_t flags = 0x44;
    uint32_t solverBatchSize = 32;

    bool isValid() const;
};

// Force modes.
enum ForceMode
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kAcceleration = 5
};

// Contact report flags of actor-group pairs.
enum ContactPairFlag
{
    kNotifyOnStartTouch = 0x2,
    kNotifyOnEndTouch = 0x4,
    kNotifyOnTouch = 0x8
};

class Shape;
class Actor;

struct Ray
{
    Vec3 orig;
    // Unit length.
    Vec3 dir;
};

struct RaycastHit
{
    Shape* shape = nullptr;
    Vec3 worldImpact;
    Vec3 worldNormal;
    uint32_t faceID = 0;
    float distance = 0.0F;
    float u = 0.0F, v = 0.0F;
};

// Report objects: the kit calls them inside fetchResults (and the queries' ones inside the query),
// on the caller's thread.
class UserRaycastReport
{
public:
    virtual ~UserRaycastReport() {}
    // False stops the query.
    virtual bool onHit(const RaycastHit& hit) = 0;
};

class UserShapeReport
{
public:
    virtual ~UserShapeReport() {}
    // One batch of shapes; false stops the query.
    virtual bool onEvent(uint32_t count, Shape** shapes) = 0;
};

class UserTriggerReport
{
public:
    virtual ~UserTriggerReport() {}
    // status: kShapeTriggerOnEnter, kShapeTriggerOnLeave or kShapeTriggerOnStay.
    virtual void onTrigger(Shape& triggerShape, Shape& otherShape, uint32_t status) = 0;
};

struct ContactPatch
{
    Vec3 normal;
    std::vector<Vec3> points;
};

// The contacts of one pair of shapes; a shape released since the step is null and marked deleted.
struct ContactShapePair
{
    Shape* shapes[2] = {nullptr, nullptr};
    bool deleted[2] = {false, false};
    std::vector<ContactPatch> patches;
};

// One report per pair of actors and step. Normals point from actor 1 towards actor 0. An actor
// released since the touch began is null (its end of touch is the pair's last report).
struct ContactPair
{
    Actor* actors[2] = {nullptr, nullptr};
    std::vector<ContactShapePair> shapePairs;
    Vec3 sumNormalForce;
    Vec3 sumFrictionForce;
};

class UserContactReport
{
public:
    virtual ~UserContactReport() {}
    virtual void onContactNotify(ContactPair& pair, uint32_t events) = 0;
};

class Joint;

class UserNotify
{
public:
    virtual ~UserNotify() {}
    // Inside fetchResults for a joint that broke in the step, with the breaking impulse (the load
    // times the step). True releases the joint; false leaves it broken until the user releases it.
    virtual bool onJointBreak(float breakingImpulse, Joint& brokenJoint) = 0;
    virtual void onWake(Actor**, uint32_t) {}
    virtual void onSleep(Actor**, uint32_t) {}
};


// ---- Cooked meshes -----------------------------------------------------------------------------

// Bytes in the machine's order that cooking writes and mesh creation reads back. What a stream
// cannot give reads as zero.
class Stream
{
public:
    virtual ~Stream() {}
    virtual uint8_t readByte() const = 0;
    virtual uint16_t readWord() const = 0;
    virtual uint32_t readDword() const = 0;
    virtual float readFloat() const = 0;
    virtual double readDouble() const = 0;
    virtual void readBuffer(void* buffer, uint32_t size) const = 0;
    virtual Stream& storeByte(uint8_t value) = 0;
    virtual Stream& storeWord(uint16_t value) = 0;
    virtual Stream& storeDword(uint32_t value) = 0;
    virtual Stream& storeFloat(float value) = 0;
    virtual Stream& storeDouble(double value) = 0;
    virtual Stream& storeBuffer(const void* buffer, uint32_t size) = 0;
};

enum MeshFlag
{
    // Turns every triangle over (a mirrored mesh).
    kMeshFlipNormals = 0x1,
    // Three 16-bit indices per triangle instead of three 32-bit ones.
    kMesh16BitIndices = 0x2
};

enum ConvexFlag
{
    kConvexFlipNormals = 0x1,
    kConvex16BitIndices = 0x2,
    // The hull is computed from the points; triangles are not needed.
    kConvexComputeConvex = 0x4
};

// The points and triangles of a simple mesh; flags are MeshFlag values.
struct TriangleMeshDesc : SimpleTriangleMesh
{
    float convexEdgeThreshold = 0.001F;

    bool isValid() const;
};

// Flags are ConvexFlag values.
struct ConvexMeshDesc : SimpleTriangleMesh
{
    bool isValid() const;
};

// Cooking checks the description (indices in range, finite points) and writes the mesh ready for
// creation; false, with an error on the SDK's stream, when it cannot.
bool CookTriangleMesh(const TriangleMeshDesc& desc, Stream& stream);
bool CookConvexMesh(const ConvexMeshDesc& desc, Stream& stream);

// A triangle mesh with its bounding-volume tree, shared by the shapes made over it.
class TriangleMesh
{
public:
    virtual uint32_t getNbVertices() const = 0;
    virtual uint32_t getNbTriangles() const = 0;
    virtual const Vec3* getVertices() const = 0;
    // Three indices per triangle, in the cooked order (turned over when cooked flipped).
    virtual const uint32_t* getTriangles() const = 0;
    // The shapes made over it.
    virtual uint32_t getReferenceCount() const = 0;

protected:
    virtual ~TriangleMesh() {}
};

// The convex hull of a point set.
class ConvexMesh
{
public:
    virtual uint32_t getNbVertices() const = 0;
    virtual const Vec3* getVertices() const = 0;
    virtual uint32_t getNbTriangles() const = 0;
    virtual uint32_t getReferenceCount() const = 0;

protected:
    virtual ~ConvexMesh() {}
};

// ---- Height fields -----------------------------------------------------------------------------

// One sample: a 16-bit height, two 7-bit material indices and the tessellation flag (bit 7 of the
// first material byte). This kit reads the material and the flag of the first sample for the whole
// field.
struct HeightFieldSample
{
    int16_t height = 0;
    uint8_t materialIndex0 = 0;
    uint8_t materialIndex1 = 0;
};

enum HeightFieldFormat
{
    kHeightFieldS16TM = 0x1
};

struct HeightFieldDesc
{
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    int format = kHeightFieldS16TM;
    uint32_t sampleStride = sizeof(HeightFieldSample);
    // nbRows × nbColumns samples, row after row.
    const void* samples = nullptr;
    float verticalExtent = 0.0F;
    float thickness = 0.0F;
    float convexEdgeThreshold = 0.0F;
    uint32_t flags = 0;

    bool isValid() const;
};

class HeightField
{
public:
    virtual uint32_t getNbRows() const = 0;
    virtual uint32_t getNbColumns() const = 0;
    virtual float getHeight(uint32_t row, uint32_t column) const = 0;
    virtual uint32_t getReferenceCount() const = 0;

protected:
    virtual ~HeightField() {}
};

// ---- Cloth -------------------------------------------------------------------------------------

class Cloth;
class ClothMesh;

enum ClothMeshFlag
{
    // Three 16-bit indices per triangle (as kMesh16BitIndices).
    kClothMesh16BitIndices = 0x2,
    // The cooked mesh keeps what tearing needs; only such a mesh makes a tearable cloth.
    kClothMeshTearable = 0x100
};

// The cloth's particles and triangles; flags are ClothMeshFlag values. Each particle weighs a third
// of its triangles' area times the cloth's density; the engine gives no masses of its own.
struct ClothMeshDesc : SimpleTriangleMesh
{
    bool isValid() const;
};

// Cooks the description into the stream for SDK::createClothMesh; false, with an error on the
// SDK's stream, for a description the kit refuses.
bool CookClothMesh(const ClothMeshDesc& desc, Stream& stream);

class ClothMesh
{
public:
    virtual uint32_t getNbVertices() const = 0;
    virtual uint32_t getNbTriangles() const = 0;
    virtual bool isTearable() const = 0;
    // The cloths made over it.
    virtual uint32_t getReferenceCount() const = 0;

protected:
    virtual ~ClothMesh() {}
};

enum MeshDataFlag
{
    // Indices and parent indices are 16 bits wide; without the flag they are 32 bits.
    kMeshData16BitIndices = 0x1
};

// Buffers of the caller that the kit writes at creation and at every fetchResults of the cloth's
// scene after which the particles moved (not while the cloth sleeps or is static): positions,
// normals, triangle indices and, for tearable cloth, each particle's parent (the original particle
// it was torn from, itself for an original one), with their counts. Null buffers or counts are not
// written. The buffers must stay in place while the cloth lives.
struct MeshData
{
    void* verticesPosBegin = nullptr;
    void* verticesNormalBegin = nullptr;
    uint32_t verticesPosByteStride = 0;
    uint32_t verticesNormalByteStride = 0;
    uint32_t maxVertices = 0;
    uint32_t* numVerticesPtr = nullptr;
    void* indicesBegin = nullptr;
    uint32_t indicesByteStride = 0;
    uint32_t maxIndices = 0;
    uint32_t* numIndicesPtr = nullptr;
    void* parentIndicesBegin = nullptr;
    uint32_t parentIndicesByteStride = 0;
    uint32_t maxParentIndices = 0;
    uint32_t* numParentIndicesPtr = nullptr;
    uint32_t flags = 0;

    bool isValid() const;
};

enum ClothFlag
{
    // Keeps the enclosed volume at pressure × its rest volume (closed meshes).
    kClothPressure = 0x1,
    // Particles do not move.
    kClothStatic = 0x2,
    // No collision with the scene's shapes.
    kClothDisableCollision = 0x4,
    // Particles keep the self-collision thickness apart, except those that close in the rest shape.
    kClothSelfCollision = 0x8,
    kClothVisualization = 0x10,
    kClothGravity = 0x20,
    kClothBending = 0x40,
    kClothDamping = 0x100,
    // Collisions push dynamic actors back.
    kClothCollisionTwoWay = 0x200,
    kClothTearable = 0x1000
};

enum ClothAttachmentFlag
{
    kClothAttachmentTwoWay = 0x1,
    kClothAttachmentTearable = 0x2
};

enum ClothVertexAttachmentStatus
{
    kClothVertexNotAttached = 0,
    kClothVertexAttachedGlobal = 1,
    kClothVertexAttachedShape = 2
};

// Limits for one particle of a cloth that follows constraint positions (skinned cloth): it stays
// within maxDistance (+ bias along the constraint normal) of its constraint position and outside a
// sphere of collisionSphereRadius whose surface lies collisionSphereDistance behind that position
// along the normal. A negative maxDistance frees the particle.
struct ClothConstrainCoefficients
{
    float maxDistance = 0.0F;
    float maxDistanceBias = 0.0F;
    float collisionSphereRadius = 0.0F;
    float collisionSphereDistance = 0.0F;
};

// Stretch factors are ratios to the rest length: the tear factor above 1, the attachment tear
// factor 1 or more (1 tears a tearable attachment at any pull).
struct ClothDesc
{
    ClothMesh* clothMesh = nullptr;
    MeshData meshData;
    Pose globalPose;
    float thickness = 0.01F;
    float selfCollisionThickness = 0.0F;
    float density = 1.0F;
    float bendingStiffness = 1.0F;
    float stretchingStiffness = 1.0F;
    float dampingCoefficient = 0.5F;
    float friction = 0.5F;
    float pressure = 1.0F;
    float tearFactor = 1.5F;
    float collisionResponseCoefficient = 0.2F;
    float attachmentResponseCoefficient = 0.2F;
    float attachmentTearFactor = 1.5F;
    uint32_t solverIterations = 5;
    Vec3 externalAcceleration;
    Vec3 windAcceleration;
    float wakeUpCounter = kDefaultWakeCounter;
    // Below this speed for the wake counter's time a cloth sleeps; negative takes the SDK's default.
    float sleepLinearVelocity = -1.0F;
    uint16_t collisionGroup = 0;
    uint32_t flags = kClothGravity;
    void* userData = nullptr;

    bool isValid() const;
};

// A cloth in a scene: particles joined by the cooked mesh's edges, stepped with the scene and
// written to the mesh data at every fetchResults. Setters refuse values outside their range.
class Cloth
{
public:
    virtual Scene& getScene() const = 0;
    virtual ClothMesh* getClothMesh() const = 0;
    virtual void* getUserData() const = 0;
    virtual void setUserData(void* userData) = 0;
    virtual uint32_t getFlags() const = 0;
    virtual void setFlags(uint32_t flags) = 0;
    virtual uint16_t getGroup() const = 0;
    virtual void setGroup(uint16_t group) = 0;

    virtual float getBendingStiffness() const = 0;
    virtual void setBendingStiffness(float stiffness) = 0;
    virtual float getStretchingStiffness() const = 0;
    virtual void setStretchingStiffness(float stiffness) = 0;
    virtual float getDampingCoefficient() const = 0;
    virtual void setDampingCoefficient(float coefficient) = 0;
    virtual float getThickness() const = 0;
    virtual void setThickness(float thickness) = 0;
    virtual float getSelfCollisionThickness() const = 0;
    virtual void setSelfCollisionThickness(float thickness) = 0;
    virtual float getDensity() const = 0;
    virtual float getFriction() const = 0;
    virtual void setFriction(float friction) = 0;
    virtual float getPressure() const = 0;
    virtual void setPressure(float pressure) = 0;
    virtual float getTearFactor() const = 0;
    virtual void setTearFactor(float factor) = 0;
    virtual float getCollisionResponseCoefficient() const = 0;
    virtual void setCollisionResponseCoefficient(float coefficient) = 0;
    virtual float getAttachmentResponseCoefficient() const = 0;
    virtual void setAttachmentResponseCoefficient(float coefficient) = 0;
    virtual float getAttachmentTearFactor() const = 0;
    virtual void setAttachmentTearFactor(float factor) = 0;
    virtual uint32_t getSolverIterations() const = 0;
    virtual void setSolverIterations(uint32_t iterations) = 0;
    virtual Vec3 getExternalAcceleration() const = 0;
    virtual void setExternalAcceleration(const Vec3& acceleration) = 0;
    virtual Vec3 getWindAcceleration() const = 0;
    virtual void setWindAcceleration(const Vec3& acceleration) = 0;
    virtual float getSleepLinearVelocity() const = 0;
    virtual void setSleepLinearVelocity(float velocity) = 0;

    virtual bool isSleeping() const = 0;
    virtual void wakeUp(float wakeCounter = kDefaultWakeCounter) = 0;
    virtual void putToSleep() = 0;

    // Particles: their count now (torn ones included), positions and velocities.
    virtual uint32_t getNumberOfParticles() const = 0;
    virtual void setPositions(const void* buffer, uint32_t byteStride = 12) = 0;
    virtual void getPositions(void* buffer, uint32_t byteStride = 12) const = 0;
    virtual void setVelocities(const void* buffer, uint32_t byteStride = 12) = 0;
    virtual void getVelocities(void* buffer, uint32_t byteStride = 12) const = 0;

    // Attachments: every particle touching the shape (within the thickness), one particle to a
    // shape (local position in the shape's frame) or to a world position. Flags are
    // ClothAttachmentFlag values.
    virtual void attachToShape(const Shape* shape, uint32_t attachmentFlags) = 0;
    virtual void attachToCollidingShapes(uint32_t attachmentFlags) = 0;
    virtual void detachFromShape(const Shape* shape) = 0;
    virtual void attachVertexToShape(uint32_t vertexId, const Shape* shape, const Vec3& localPosition, uint32_t attachmentFlags) = 0;
    virtual void attachVertexToGlobalPosition(uint32_t vertexId, const Vec3& position) = 0;
    virtual void freeVertex(uint32_t vertexId) = 0;
    virtual int getVertexAttachmentStatus(uint32_t vertexId) const = 0;
    virtual Shape* getVertexAttachmentShape(uint32_t vertexId) const = 0;

    // Tears the particle off its neighbours along the cut at its position (tearable cloth only);
    // true when a particle was added.
    virtual bool tearVertex(uint32_t vertexId, const Vec3& normal) = 0;

    // Skinned cloth: one record per original particle (stride in bytes). Constraint positions
    // and normals are in world space. New positions or coefficients wake the cloth, as does
    // setPositions.
    virtual void setConstrainPositions(const void* buffer, uint32_t byteStride = 12) = 0;
    virtual void setConstrainNormals(const void* buffer, uint32_t byteStride = 12) = 0;
    virtual void setConstrainCoefficients(const ClothConstrainCoefficients* coefficients, uint32_t byteStride = 16) = 0;

    // Writes the mesh data again, e.g. after the caller's buffers moved (the description's rules).
    virtual void setMeshData(const MeshData& meshData) = 0;
    virtual MeshData getMeshData() const = 0;

protected:
    virtual ~Cloth() {}
};

// ---- Character controllers ---------------------------------------------------------------------

struct ExtendedVec3
{
    double x = 0.0, y = 0.0, z = 0.0;
};

enum ControllerFlag
{
    kControllerCollisionSides = 0x1,
    kControllerCollisionUp = 0x2,
    kControllerCollisionDown = 0x4
};

class Controller;

struct ControllerShapeHit
{
    Controller* controller = nullptr;
    Shape* shape = nullptr;
    ExtendedVec3 worldPos;
    Vec3 worldNormal;
    // The motion that touched: its direction and length.
    Vec3 dir;
    float length = 0.0F;
};

struct ControllersHit
{
    Controller* controller = nullptr;
    Controller* other = nullptr;
};

// Called inside Controller::move for everything the capsule touches, in the order touched. The
// answer 0 leaves what was touched alone.
class UserControllerHitReport
{
public:
    virtual ~UserControllerHitReport() {}
    virtual int onShapeHit(const ControllerShapeHit& hit) = 0;
    virtual int onControllerHit(const ControllersHit& hit) = 0;
};

// A capsule standing along the up direction: its radius and the height of its cylinder; the
// position is its centre.
struct CapsuleControllerDesc
{
    ExtendedVec3 position;
    // The axis that points up: 0 x, 1 y, 2 z.
    int upDirection = 1;
    // Cosine of the steepest walkable slope.
    float slopeLimit = 0.707F;
    float skinWidth = 0.1F;
    float stepOffset = 0.5F;
    UserControllerHitReport* callback = nullptr;
    int interactionMode = 0;
    void* userData = nullptr;
    float radius = 0.0F;
    float height = 0.0F;
    int climbingMode = 0;

    bool isValid() const;
};

class Controller
{
public:
    // Sweeps the capsule along the displacement and slides along what it meets: up by the step
    // offset, along, then down again, so steps up to the offset are climbed and slopes steeper than
    // the limit stop it. Shapes of groups outside activeGroups are passed through; a remaining
    // motion shorter than minDistance is not made. collisionFlags gets the ControllerFlag sides
    // touched.
    virtual void move(const Vec3& displacement, uint32_t activeGroups, float minDistance, uint32_t& collisionFlags,
                      float sharpness = 1.0F) = 0;
    // Teleports.
    virtual bool setPosition(const ExtendedVec3& position) = 0;
    virtual const ExtendedVec3& getPosition() const = 0;
    virtual const ExtendedVec3& getFilteredPosition() const = 0;
    virtual const ExtendedVec3& getDebugPosition() const = 0;
    // The kinematic actor that stands for the capsule in the scene, with one capsule shape.
    virtual Actor* getActor() const = 0;
    virtual void setStepOffset(float offset) = 0;
    virtual float getStepOffset() const = 0;
    virtual float getSlopeLimit() const = 0;
    virtual float getSkinWidth() const = 0;
    // Off: moves pass through everything and the actor's shape stops colliding.
    virtual void setCollision(bool enabled) = 0;
    virtual bool getCollision() const = 0;
    virtual bool setRadius(float radius) = 0;
    virtual float getRadius() const = 0;
    virtual bool setHeight(float height) = 0;
    virtual float getHeight() const = 0;
    virtual void* getUserData() const = 0;
    virtual void setUserData(void* userData) = 0;
    // Queries the scene afresh on the next move (the kit keeps no cache between moves).
    virtual void reportSceneChanged() = 0;

protected:
    virtual ~Controller() {}
};

class ControllerManager
{
public:
    // Null for a description the kit refuses; the actor goes into the scene.
    virtual Controller* createController(Scene* scene, const CapsuleControllerDesc& desc) = 0;
    virtual void releaseController(Controller& controller) = 0;
    virtual uint32_t getNbControllers() const = 0;
    virtual Controller* getController(uint32_t index) const = 0;
    virtual void purgeControllers() = 0;

protected:
    virtual ~ControllerManager() {}
};

// The manager's own memory comes from the allocator given here.
ControllerManager* CreateControllerManager(UserAllocator* allocator);
void ReleaseControllerManager(ControllerManager& manager);

class Actor;
class Scene;
class SDK;

class Material
{
public:
    virtual uint16_t getMaterialIndex() const = 0;
    virtual void loadFromDesc(const MaterialDesc& desc) = 0;
    virtual void saveToDesc(MaterialDesc& desc) const = 0;
    virtual void setDirOfAnisotropy(const Vec3& direction) = 0;
    virtual Vec3 getDirOfAnisotropy() const = 0;
    virtual uint32_t getFlags() const = 0;
    virtual void setFlags(uint32_t flags) = 0;

protected:
    virtual ~Material() {}
};

class Shape
{
public:
    virtual ShapeType getType() const = 0;
    virtual Actor& getActor() const = 0;
    virtual uint16_t getGroup() const = 0;
    virtual void setGroup(uint16_t group) = 0;
    virtual uint16_t getMaterial() const = 0;
    virtual void setMaterial(uint16_t materialIndex) = 0;
    virtual uint32_t getFlags() const = 0;
    virtual void setFlags(uint32_t flags) = 0;
    virtual Pose getLocalPose() const = 0;
    virtual Pose getGlobalPose() const = 0;
    virtual void* getUserData() const = 0;
    virtual void setUserData(void* userData) = 0;
    // The pose in the actor's frame; setGlobalPose sets it from a world pose.
    virtual void setLocalPose(const Pose& pose) = 0;
    virtual void setGlobalPose(const Pose& pose) = 0;
    virtual void getWorldBounds(Vec3& minimum, Vec3& maximum) const = 0;
    // Geometry of the shape's type; other types ignore the call. Invalid values are refused.
    virtual Vec3 getDimensions() const = 0;
    virtual void setDimensions(const Vec3& halfExtents) = 0;
    virtual float getRadius() const = 0;
    virtual void setRadius(float radius) = 0;
    virtual float getHeight() const = 0;
    virtual void setHeight(float height) = 0;
    // Continuous collision: the skeleton (inside the shape) is swept along each step's motion of a
    // body and stops it where it would pass through another shape (static shapes; dynamic ones too
    // with kShapeDynamicDynamicCCD), once the SDK's kParamContinuousCD is on and the motion
    // exceeds the body's CCD motion threshold.
    virtual CCDSkeleton* getCCDSkeleton() const = 0;
    virtual void setCCDSkeleton(CCDSkeleton* skeleton) = 0;
    // How far the shape may sink into others: two shapes rest overlapping by the sum of their skin
    // widths. A shape takes the SDK's kParamSkinWidth when it is made (skinWidth -1).
    virtual float getSkinWidth() const = 0;
    virtual void setSkinWidth(float skinWidth) = 0;
    virtual uint32_t getCapsuleFlags() const = 0;
    // Mesh shapes: their mesh (null for other types) and flags.
    virtual ConvexMesh* getConvexMesh() const = 0;
    virtual TriangleMesh* getTriangleMesh() const = 0;
    virtual uint32_t getMeshFlags() const = 0;
    // Exact tests of this shape alone.
    virtual bool raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
    virtual bool checkOverlapSphere(const Vec3& center, float radius) const = 0;

    // Wheel shapes only; other types answer null.
    virtual WheelShape* isWheel() = 0;

protected:
    virtual ~Shape() {}
};

class WheelShape
{
public:
    virtual Shape& shape() = 0;
    virtual float getRadius() const = 0;
    virtual void setRadius(float radius) = 0;
    virtual float getSuspensionTravel() const = 0;
    virtual void setSuspensionTravel(float travel) = 0;
    virtual SpringDesc getSuspension() const = 0;
    virtual void setSuspension(const SpringDesc& spring) = 0;
    virtual TireFunctionDesc getLongitudalTireForceFunction() const = 0;
    virtual void setLongitudalTireForceFunction(const TireFunctionDesc& function) = 0;
    virtual TireFunctionDesc getLateralTireForceFunction() const = 0;
    virtual void setLateralTireForceFunction(const TireFunctionDesc& function) = 0;
    virtual float getInverseWheelMass() const = 0;
    virtual void setInverseWheelMass(float inverseMass) = 0;
    virtual uint32_t getWheelFlags() const = 0;
    // The axle's turning speed (radians per second); the motor torque drives it, the brake torque
    // holds it back, the tire's longitudinal force couples it to the ground.
    virtual float getAxleSpeed() const = 0;
    virtual void setAxleSpeed(float speed) = 0;
    // Changing a torque wakes the body.
    virtual float getMotorTorque() const = 0;
    virtual void setMotorTorque(float torque) = 0;
    // Not negative.
    virtual float getBrakeTorque() const = 0;
    virtual void setBrakeTorque(float torque) = 0;
    // Radians about the shape's y axis, turning the wheel's forward and side directions.
    virtual float getSteerAngle() const = 0;
    virtual void setSteerAngle(float angle) = 0;
    // The ground under the wheel at the last step; null without contact.
    virtual Shape* getContact(WheelContactData& contact) const = 0;

protected:
    virtual ~WheelShape() {}
};

enum JointType
{
    kJointD6 = 1,
    kJointRevolute = 3,
    kJointDistance = 4
};

enum JointState
{
    kJointStateSimulating = 1,
    kJointStateBroken = 2
};

enum JointFlag
{
    kJointCollisionEnabled = 0x1,
    kJointVisualization = 0x2
};

// The frame of each actor: the joint point, the axis and a normal perpendicular to it, in the
// actor's frame (world space for the null actor, the world).
struct JointDesc
{
    Actor* actor[2] = {nullptr, nullptr};
    Vec3 localNormal[2] = {{0.0F, 1.0F, 0.0F}, {0.0F, 1.0F, 0.0F}};
    Vec3 localAxis[2] = {{0.0F, 0.0F, 1.0F}, {0.0F, 0.0F, 1.0F}};
    Vec3 localAnchor[2];
    float maxForce = 3.40282347e38F;
    float maxTorque = 3.40282347e38F;
    void* userData = nullptr;
    uint32_t jointFlags = kJointVisualization;
    JointType type() const { return m_Type; }

    bool isValid() const;

protected:
    explicit JointDesc(JointType jointType) : m_Type(jointType) {}

private:
    JointType m_Type;
};

struct JointLimitDesc
{
    float value = 0.0F;
    float restitution = 0.0F;
    float hardness = 1.0F;
};
struct JointLimitPairDesc
{
    JointLimitDesc low;
    JointLimitDesc high;
};
struct MotorDesc
{
    float velTarget = 3.40282347e38F;
    float maxForce = 0.0F;
    int freeSpin = 0;
};

enum RevoluteJointFlag
{
    kRevoluteLimitEnabled = 0x1,
    kRevoluteMotorEnabled = 0x2,
    kRevoluteSpringEnabled = 0x4
};

// Turns about the axis; the angle is actor 0's turn against actor 1, in radians.
struct RevoluteJointDesc : JointDesc
{
    RevoluteJointDesc() : JointDesc(kJointRevolute) {}
    JointLimitPairDesc limit;
    MotorDesc motor;
    SpringDesc spring;
    float projectionDistance = 1.0F;
    float projectionAngle = 0.0872F;
    uint32_t flags = 0;
    int projectionMode = 0;

    bool isValid() const;
};

enum DistanceJointFlag
{
    kDistanceMaxEnabled = 0x1,
    kDistanceMinEnabled = 0x2,
    kDistanceSpringEnabled = 0x4
};

// Keeps the two anchors between the distances; with the spring on, a spring outside them instead
// of a hard stop.
struct DistanceJointDesc : JointDesc
{
    DistanceJointDesc() : JointDesc(kJointDistance) {}
    float maxDistance = 0.0F;
    float minDistance = 0.0F;
    SpringDesc spring;
    uint32_t flags = 0;

    bool isValid() const;
};

enum D6Motion
{
    kD6MotionLocked = 0,
    kD6MotionLimited = 1,
    kD6MotionFree = 2
};

enum D6DriveType
{
    kD6DrivePosition = 0x1,
    kD6DriveVelocity = 0x2
};

enum D6JointFlag
{
    kD6SlerpDrive = 0x1,
    kD6GearEnabled = 0x2
};

struct JointLimitSoftDesc
{
    float value = 0.0F;
    float restitution = 0.0F;
    float spring = 0.0F;
    float damping = 0.0F;
};
struct JointLimitSoftPairDesc
{
    JointLimitSoftDesc low;
    JointLimitSoftDesc high;
};
struct JointDriveDesc
{
    uint32_t driveType = 0;
    float spring = 0.0F;
    float damping = 0.0F;
    float forceLimit = 3.40282347e38F;
};

// Six motions in the joint frame (x along the axis, y along the normal): the three linear ones,
// the twist about x and the swings about y (swing 1) and z (swing 2).
struct D6JointDesc : JointDesc
{
    D6JointDesc() : JointDesc(kJointD6) {}
    int xMotion = kD6MotionFree, yMotion = kD6MotionFree, zMotion = kD6MotionFree;
    int swing1Motion = kD6MotionFree, swing2Motion = kD6MotionFree, twistMotion = kD6MotionFree;
    JointLimitSoftDesc linearLimit;
    JointLimitSoftDesc swing1Limit;
    JointLimitSoftDesc swing2Limit;
    JointLimitSoftPairDesc twistLimit;
    JointDriveDesc xDrive, yDrive, zDrive;
    JointDriveDesc swingDrive, twistDrive, slerpDrive;
    Vec3 drivePosition;
    Quat driveOrientation;
    Vec3 driveLinearVelocity;
    Vec3 driveAngularVelocity;
    int projectionMode = 0;
    float projectionDistance = 0.1F;
    float projectionAngle = 0.0872F;
    float gearRatio = 1.0F;
    uint32_t flags = 0;

    bool isValid() const;
};

class RevoluteJoint;
class DistanceJoint;
class D6Joint;

class Joint
{
public:
    virtual JointType getType() const = 0;
    virtual int getState() const = 0;
    virtual Scene& getScene() const = 0;
    virtual void getActors(Actor** actor0, Actor** actor1) const = 0;
    virtual void* getUserData() const = 0;
    virtual void setUserData(void* userData) = 0;
    virtual void setBreakable(float maxForce, float maxTorque) = 0;
    virtual void getBreakable(float& maxForce, float& maxTorque) const = 0;
    virtual RevoluteJoint* isRevoluteJoint() { return nullptr; }
    virtual DistanceJoint* isDistanceJoint() { return nullptr; }
    virtual D6Joint* isD6Joint() { return nullptr; }

protected:
    virtual ~Joint() {}
};

// loadFromDesc applies a descriptor the kit accepts (actors included) and ignores another one.
class RevoluteJoint : public Joint
{
public:
    virtual void loadFromDesc(const RevoluteJointDesc& desc) = 0;
    virtual void saveToDesc(RevoluteJointDesc& desc) const = 0;
    virtual float getAngle() const = 0;
    virtual float getVelocity() const = 0;
};

class DistanceJoint : public Joint
{
public:
    virtual void loadFromDesc(const DistanceJointDesc& desc) = 0;
    virtual void saveToDesc(DistanceJointDesc& desc) const = 0;
};

class D6Joint : public Joint
{
public:
    virtual void loadFromDesc(const D6JointDesc& desc) = 0;
    virtual void saveToDesc(D6JointDesc& desc) const = 0;
    virtual void setDriveOrientation(const Quat& orientation) = 0;
    virtual void setDrivePosition(const Vec3& position) = 0;
};

class Actor
{
public:
    virtual Scene& getScene() const = 0;
    virtual bool isDynamic() const = 0;
    virtual void* getUserData() const = 0;
    virtual void setUserData(void* userData) = 0;
    virtual uint16_t getGroup() const = 0;
    virtual void setGroup(uint16_t group) = 0;

    // Shapes: null for a description the kit refuses.
    virtual Shape* createShape(const ShapeDesc& desc) = 0;
    virtual void releaseShape(Shape& shape) = 0;
    virtual uint32_t getNbShapes() const = 0;
    virtual Shape* const* getShapes() const = 0;

    // The actor's frame in world space.
    virtual Pose getGlobalPose() const = 0;
    virtual Vec3 getGlobalPosition() const = 0;
    virtual Quat getGlobalOrientation() const = 0;
    virtual void setGlobalPose(const Pose& pose) = 0;
    virtual void setGlobalPosition(const Vec3& position) = 0;
    virtual void setGlobalOrientation(const Quat& orientation) = 0;
    // Kinematic targets, reached by the next simulate.
    virtual void moveGlobalPose(const Pose& pose) = 0;
    virtual void moveGlobalPosition(const Vec3& position) = 0;
    virtual void moveGlobalOrientation(const Quat& orientation) = 0;

    // The rest is for dynamic actors; a static actor answers zero and ignores changes.
    virtual Pose getCMassLocalPose() const = 0;
    virtual Vec3 getCMassGlobalPosition() const = 0;
    virtual void setCMassOffsetLocalPosition(const Vec3& position) = 0;
    virtual float getMass() const = 0;
    virtual void setMass(float mass) = 0;
    virtual Vec3 getMassSpaceInertiaTensor() const = 0;
    virtual void setMassSpaceInertiaTensor(const Vec3& inertia) = 0;
    // Mass frame and inertia from the non-trigger shapes; a total mass above 0 wins over density.
    virtual bool updateMassFromShapes(float density, float totalMass) = 0;

    // The centre of mass's linear velocity and the angular velocity, world space.
    virtual Vec3 getLinearVelocity() const = 0;
    virtual void setLinearVelocity(const Vec3& velocity) = 0;
    virtual Vec3 getAngularVelocity() const = 0;
    virtual void setAngularVelocity(const Vec3& velocity) = 0;
    virtual Vec3 getPointVelocity(const Vec3& point) const = 0;
    virtual float getLinearDamping() const = 0;
    virtual void setLinearDamping(float damping) = 0;
    virtual float getAngularDamping() const = 0;
    virtual void setAngularDamping(float damping) = 0;
    virtual float getMaxAngularVelocity() const = 0;
    virtual void setMaxAngularVelocity(float velocity) = 0;
    virtual float getSleepLinearVelocity() const = 0;
    virtual float getSleepAngularVelocity() const = 0;
    virtual uint32_t getSolverIterationCount() const = 0;
    virtual void setSolverIterationCount(uint32_t count) = 0;

    virtual void raiseBodyFlag(uint32_t flags) = 0;
    virtual void clearBodyFlag(uint32_t flags) = 0;
    virtual bool readBodyFlag(uint32_t flag) const = 0;

    virtual void addForce(const Vec3& force, int mode = kForce, bool wakeUp = true) = 0;
    virtual void addLocalForce(const Vec3& force, int mode = kForce, bool wakeUp = true) = 0;
    virtual void addTorque(const Vec3& torque, int mode = kForce, bool wakeUp = true) = 0;
    virtual void addLocalTorque(const Vec3& torque, int mode = kForce, bool wakeUp = true) = 0;
    virtual void addForceAtPos(const Vec3& force, const Vec3& position, int mode = kForce, bool wakeUp = true) = 0;

    virtual bool isSleeping() const = 0;
    virtual void wakeUp(float wakeCounter = kDefaultWakeCounter) = 0;
    virtual void putToSleep() = 0;
    // The time left before a slow body sleeps.
    virtual float getWakeCounter() const = 0;

    // Copies the body state; false for a static actor.
    virtual bool saveBodyToDesc(BodyDesc& desc) const = 0;

protected:
    virtual ~Actor() {}
};

class Scene
{
public:
    virtual SDK& getSDK() const = 0;
    // Null for a description the kit refuses (nothing reaches Bullet then).
    virtual Actor* createActor(const ActorDesc& desc) = 0;
    virtual void releaseActor(Actor& actor) = 0;
    virtual uint32_t getNbActors() const = 0;
    virtual uint32_t getNbStaticShapes() const = 0;
    virtual uint32_t getNbDynamicShapes() const = 0;
    virtual uint32_t getNbJoints() const = 0;
    // Null for a description the kit refuses. A joint whose actor is released breaks (state 2) and
    // stays until it is released itself.
    virtual Joint* createJoint(const JointDesc& desc) = 0;
    virtual void releaseJoint(Joint& joint) = 0;
    // Null for a description the kit refuses. The cloth writes its mesh data before it returns.
    virtual Cloth* createCloth(const ClothDesc& desc) = 0;
    virtual void releaseCloth(Cloth& cloth) = 0;
    virtual uint32_t getNbCloths() const = 0;
    virtual Cloth** getCloths() = 0;

    virtual Material* createMaterial(const MaterialDesc& desc) = 0;
    virtual void releaseMaterial(Material& material) = 0;
    virtual Material* getMaterialFromIndex(uint16_t index) const = 0;
    virtual uint32_t getNbMaterials() const = 0;

    virtual void setGravity(const Vec3& gravity) = 0;
    virtual Vec3 getGravity() const = 0;
    virtual void setTiming(float maxTimestep, uint32_t maxIter, int method) = 0;
    virtual void getTiming(float& maxTimestep, uint32_t& maxIter, int& method) const = 0;
    virtual uint32_t getFlags() const = 0;

    virtual void setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable) = 0;
    virtual bool getGroupCollisionFlag(uint16_t group1, uint16_t group2) const = 0;
    virtual void setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags) = 0;
    virtual uint32_t getActorGroupPairFlags(uint16_t group1, uint16_t group2) const = 0;

    // Steps the scene by exactly elapsed (variable timing) synchronously; fetchResults then has
    // nothing left to wait for.
    virtual void simulate(float elapsedTime) = 0;
    virtual void flushStream() = 0;
    virtual bool fetchResults(bool block = true) = 0;
    virtual void flushCaches() = 0;
    // Seconds simulated since creation.
    virtual double getSimulatedTime() const = 0;

    virtual void setUserTriggerReport(UserTriggerReport* report) = 0;
    virtual UserTriggerReport* getUserTriggerReport() const = 0;
    virtual void setUserContactReport(UserContactReport* report) = 0;
    virtual UserContactReport* getUserContactReport() const = 0;
    virtual void setUserNotify(UserNotify* notify) = 0;
    virtual UserNotify* getUserNotify() const = 0;

    // Queries: shapes of the groups set in activeGroups; shapes flagged kShapeDisableRaycasting are
    // skipped by ray casts. The closest hit's shape, or null.
    virtual Shape* raycastClosestShape(const Ray& ray, int shapesType, RaycastHit& hit, uint32_t activeGroups, float maxDistance) const = 0;
    // Every hit, in the kit's order; the number of hits.
    virtual uint32_t raycastAllShapes(const Ray& ray, UserRaycastReport& report, int shapesType, uint32_t activeGroups,
                                      float maxDistance) const = 0;
    // Shapes whose bounds overlap the sphere (coarse) or the box; at most maxShapes into shapes
    // when it is given, else all to the report. The number found.
    virtual uint32_t overlapSphereShapes(const Vec3& center, float radius, int shapesType, uint32_t maxShapes, Shape** shapes,
                                         UserShapeReport* report, uint32_t activeGroups) const = 0;
    virtual uint32_t overlapAABBShapes(const Vec3& minimum, const Vec3& maximum, int shapesType, uint32_t maxShapes, Shape** shapes,
                                       UserShapeReport* report, uint32_t activeGroups) const = 0;

protected:
    virtual ~Scene() {}
};

class SDK
{
public:
    // Null for a description the kit refuses.
    virtual Scene* createScene(const SceneDesc& desc) = 0;
    virtual void releaseScene(Scene& scene) = 0;
    virtual uint32_t getNbScenes() const = 0;
    // False (and nothing stored) for an unknown parameter or a value outside its range.
    virtual bool setParameter(int parameter, float value) = 0;
    virtual float getParameter(int parameter) const = 0;
    // Null for a mesh without triangles or with an index out of range.
    virtual CCDSkeleton* createCCDSkeleton(const SimpleTriangleMesh& mesh) = 0;
    virtual void releaseCCDSkeleton(CCDSkeleton& skeleton) = 0;
    virtual uint32_t getNbCCDSkeletons() const = 0;
    // Meshes from a cooked stream; null (with an error) for a stream that is empty, cut short or
    // not cooked. Released meshes must have no shapes left.
    virtual TriangleMesh* createTriangleMesh(const Stream& stream) = 0;
    virtual void releaseTriangleMesh(TriangleMesh& mesh) = 0;
    virtual uint32_t getNbTriangleMeshes() const = 0;
    virtual ConvexMesh* createConvexMesh(const Stream& stream) = 0;
    virtual void releaseConvexMesh(ConvexMesh& mesh) = 0;
    virtual uint32_t getNbConvexMeshes() const = 0;
    // Null (with an error) for a description the kit refuses. Released height fields must have no
    // shapes left.
    virtual HeightField* createHeightField(const HeightFieldDesc& desc) = 0;
    virtual void releaseHeightField(HeightField& heightField) = 0;
    virtual uint32_t getNbHeightFields() const = 0;
    // Null (with an error) for a stream that is empty, cut short or not cooked. Released cloth
    // meshes must have no cloths left.
    virtual ClothMesh* createClothMesh(const Stream& stream) = 0;
    virtual void releaseClothMesh(ClothMesh& mesh) = 0;
    virtual uint32_t getNbClothMeshes() const = 0;
    // Releases every scene and the SDK itself.
    virtual void release() = 0;

protected:
    virtual ~SDK() {}
};

// One SDK at a time; null (with the error on the stream) when the version differs, one exists
// already or creation is made to fail.
SDK* CreatePhysicsSDK(uint32_t version, UserAllocator* allocator, UserErrorStream* errorStream, const SDKDesc& desc);
// Makes the next creations fail, as a device without the kit would.
void SetSDKCreationFailure(bool fail);
} // namespace PhysicsKit
