// The SDK: creation with the user's allocator and error stream, its parameters, and the
// descriptions' validity rules.

#include "Platform/PhysicsKit/Internal/KitInternal.h"

#include <cmath>
#include <cstring>

#include <LinearMath/btAlignedAllocator.h>

// Holds the one SDK of the process: its allocator, error stream and parameter table, and the
// checks that descriptions pass before anything is built from them. CreatePhysicsSDK fills the
// file's static pointers and routes Bullet's allocations through the user's allocator, so it has
// to run before any kit object is made. From then on scenes and skeletons are created through the
// SDK, which lists them and deletes them on release or in its destructor. The solver, the world
// and the wheels read their settings through SDKParameter or rely on ranges the isValid methods
// have checked. Releasing the SDK clears the pointers again, after which a new one can be created.
extern btScalar gDeactivationTime;
extern bool gDisableDeactivation;
extern btScalar gContactBreakingThreshold;

namespace PhysicsKit
{
namespace
{
// Set just before the SDK is built and cleared after it is deleted; the allocation functions below
// use it without a null check, so kit objects and Bullet blocks may exist only in between.
UserAllocator* s_Allocator = nullptr;
UserErrorStream* s_ErrorStream = nullptr;
SDKImpl* s_SDK = nullptr;
// Makes CreatePhysicsSDK return null without a report. Releasing the SDK does not reset it; it
// holds until SetSDKCreationFailure is called again.
bool s_FailCreation = false;

// Bullet asks for 16 bytes nearly everywhere. Every block keeps the start of the user's block just
// below the address Bullet gets (as Bullet's own aligned allocator does), so any alignment works.
void* BulletAlloc(size_t size, int alignment)
{
    const size_t align = alignment < 16 ? 16 : size_t(alignment);
    // The extra bytes cover the worst case: the aligned address lies at most sizeof(void*) + align
    // - 1 past raw, so size bytes still fit behind it.
    void* raw = s_Allocator->malloc(size + align + sizeof(void*));
    if (raw == nullptr)
        return nullptr;
    // Skips room for the stored pointer, then rounds up; the mask needs a power of two. With
    // 8-byte pointers, align 16 and raw at 0x1008: 0x1008 + 8 + 15 = 0x101F, masked to 0x1010, and
    // raw is stored at 0x1008.
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + sizeof(void*) + align - 1) & ~uintptr_t(align - 1);
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return reinterpret_cast<void*>(aligned);
}

// Takes only blocks that BulletAlloc returned, since it reads the user's pointer from the slot
// just below the address. Null is ignored.
void BulletFree(void* memory)
{
    if (memory != nullptr)
        s_Allocator->free(static_cast<void**>(memory)[-1]);
}

bool Finite(float value)
{
    return std::isfinite(value);
}
} // namespace

UserAllocator& CurrentAllocator()
{
    return *s_Allocator;
}

// Throws when the user's allocator returns null, so callers of new in the kit need no null check.
// BulletAlloc passes the null on to Bullet instead.
void* KitObject::operator new(size_t size)
{
    void* memory = s_Allocator->malloc(size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void KitObject::operator delete(void* memory)
{
    if (memory != nullptr)
        s_Allocator->free(memory);
}

// Silent when the user gave no error stream, and also once the SDK has been released.
void ReportError(int code, const char* message, const char* file, int line)
{
    if (s_ErrorStream != nullptr)
        s_ErrorStream->reportError(code, message, file, line);
}

bool IsFinite(const Vec3& v)
{
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

bool IsFinite(const Quat& q)
{
    return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w);
}

bool IsValidPose(const Pose& p)
{
    if (!IsFinite(p.position) || !IsFinite(p.orientation))
        return false;
    const float lengthSquared = p.orientation.x * p.orientation.x + p.orientation.y * p.orientation.y +
                                p.orientation.z * p.orientation.z + p.orientation.w * p.orientation.w;
    // The tolerance is on the squared length: a quaternion of length 1.0004 gives 1.0008 and
    // passes, one of length 1.001 gives 1.002 and fails. The all-zero quaternion fails too.
    return std::fabs(lengthSquared - 1.0F) < 1e-3F;
}

// ---- Descriptions ------------------------------------------------------------------------------

bool MaterialDesc::isValid() const
{
    // Written as !(x >= 0) rather than x < 0 because every comparison with NaN is false, so this
    // form refuses NaN as well. Infinity passes the comparison and needs the Finite test.
    if (!(dynamicFriction >= 0.0F) || !(staticFriction >= 0.0F) || !Finite(dynamicFriction) || !Finite(staticFriction))
        return false;
    if (!(restitution >= 0.0F && restitution <= 1.0F))
        return false;
    if (!(dynamicFrictionV >= 0.0F) || !(staticFrictionV >= 0.0F) || !Finite(dynamicFrictionV) || !Finite(staticFrictionV))
        return false;
    if (frictionCombineMode < kCombineAverage || frictionCombineMode > kCombineMax)
        return false;
    if (restitutionCombineMode < kCombineAverage || restitutionCombineMode > kCombineMax)
        return false;
    // Refuses any flag bit besides the three the kit knows.
    if ((flags & ~uint32_t(kMaterialAnisotropic | kMaterialDisableFriction | kMaterialDisableStrongFriction)) != 0)
        return false;
    if (!IsFinite(dirOfAnisotropy))
        return false;
    // The direction has to be of unit length only when the material is anisotropic; otherwise any
    // finite vector will do, as the solver returns before using it.
    if ((flags & kMaterialAnisotropic) != 0)
    {
        const Vec3& d = dirOfAnisotropy;
        if (std::fabs(d.x * d.x + d.y * d.y + d.z * d.z - 1.0F) > 1e-3F)
            return false;
    }
    return true;
}

bool BodyDesc::isValid() const
{
    // A mass of zero passes here. Whether it is acceptable depends on the shapes and the density,
    // which ActorDesc::isValid checks.
    if (!(mass >= 0.0F) || !Finite(mass))
        return false;
    if (!IsFinite(massSpaceInertia) || massSpaceInertia.x < 0.0F || massSpaceInertia.y < 0.0F || massSpaceInertia.z < 0.0F)
        return false;
    if (!IsValidPose(massLocalPose) || !IsFinite(linearVelocity) || !IsFinite(angularVelocity))
        return false;
    if (!(wakeUpCounter >= 0.0F) || !(linearDamping >= 0.0F) || !(angularDamping >= 0.0F))
        return false;
    if (!Finite(wakeUpCounter) || !Finite(linearDamping) || !Finite(angularDamping))
        return false;
    // Only NaN is refused for these three: negative and infinite values pass, unlike for the
    // damping values above.
    if (std::isnan(maxAngularVelocity) || std::isnan(sleepLinearVelocity) || std::isnan(sleepAngularVelocity))
        return false;
    if (solverIterationCount < 1 || solverIterationCount > 255)
        return false;
    return true;
}

bool ShapeDesc::isValid() const
{
    // The density must be above zero for a shape, while an actor's density may be zero.
    if (!IsValidPose(localPose) || group >= 32 || !(density > 0.0F) || !Finite(density) || materialIndex == 0xFFFF)
        return false;
    // Exactly -1 is the one negative value accepted; -0.5 and NaN are refused.
    if (!(skinWidth == -1.0F || skinWidth >= 0.0F))
        return false;
    switch (type)
    {
        case kShapeBox:
            // A box may be flat or even a point, since zero extents pass; a sphere or capsule
            // needs a positive radius.
            return IsFinite(dimensions) && dimensions.x >= 0.0F && dimensions.y >= 0.0F && dimensions.z >= 0.0F;
        case kShapeSphere:
            return Finite(radius) && radius > 0.0F;
        case kShapeCapsule:
            return Finite(radius) && Finite(height) && radius > 0.0F && height >= 0.0F;
        case kShapeConvex:
            return convexMesh != nullptr;
        case kShapeMesh:
            return triangleMesh != nullptr;
        case kShapeHeightField:
            // The scales may be negative but not zero, which would flatten the field or collapse
            // its rows or columns.
            return heightField != nullptr && Finite(heightScale) && Finite(rowScale) && Finite(columnScale) && heightScale != 0.0F &&
                   rowScale != 0.0F && columnScale != 0.0F;
        case kShapeWheel:
        {
            // The type promises the wheel's own description.
            const WheelShapeDesc& wheel = static_cast<const WheelShapeDesc&>(*this);
            // The motor torque may have either sign, the brake torque may not, because braking
            // works against whichever way the rim turns. The inverse mass must be positive:
            // StepWheel divides by it plus the body's share, and that share can be zero. The wheel
            // setters keep the same limits after creation.
            return Finite(radius) && radius > 0.0F && Finite(wheel.suspensionTravel) && wheel.suspensionTravel >= 0.0F &&
                   wheel.suspension.spring >= 0.0F && wheel.suspension.damper >= 0.0F && Finite(wheel.suspension.targetValue) &&
                   wheel.longitudalTireForceFunction.isValid() && wheel.lateralTireForceFunction.isValid() &&
                   wheel.inverseWheelMass > 0.0F && Finite(wheel.inverseWheelMass) && Finite(wheel.motorTorque) &&
                   Finite(wheel.brakeTorque) && wheel.brakeTorque >= 0.0F && Finite(wheel.steerAngle);
        }
    }
    return false;
}

bool TireFunctionDesc::isValid() const
{
    // The order of the two slips keeps both divisors in hermiteEval above zero. extremumSlip needs
    // no finite test of its own, as it lies below the finite asymptoteSlip.
    return extremumSlip > 0.0F && asymptoteSlip > extremumSlip && extremumValue > 0.0F && asymptoteValue > 0.0F &&
           stiffnessFactor >= 0.0F && Finite(asymptoteSlip) && Finite(extremumValue) && Finite(asymptoteValue) && Finite(stiffnessFactor);
}

// Evaluates the curve on the slip's magnitude and gives the result the slip's sign; StepWheel
// negates it to push against the slip. With extremum (1, 100), asymptote (3, 60) and stiffness 1,
// a slip of 0.5 gives 100 * 0.5 * 1.5 = 75, a slip of 2 gives 80, -2 gives -80, and anything from
// 3 on gives 60.
float TireFunctionDesc::hermiteEval(float slip) const
{
    const float x = std::fabs(slip);
    float value;
    if (x < extremumSlip)
    {
        // Rises from 0 to the extremum with zero slope there.
        const float t = x / extremumSlip;
        value = extremumValue * t * (2.0F - t);
    }
    else if (x < asymptoteSlip)
    {
        const float t = (x - extremumSlip) / (asymptoteSlip - extremumSlip);
        // Smoothstep has zero slope at both ends, so the curve joins the rising part and the flat
        // tail without a kink. For a slip of 2 between 1 and 3, t is 0.5 and s is 0.5, halfway
        // between the two values.
        const float s = t * t * (3.0F - 2.0F * t);
        value = extremumValue + (asymptoteValue - extremumValue) * s;
    }
    else
        value = asymptoteValue;
    return (slip < 0.0F ? -value : value) * stiffnessFactor;
}

// The wheel test comes before shape.isValid(), which would cast the entry to WheelShapeDesc and
// read fields a plain ShapeDesc does not have. An actor without a body needs no mass. One with a
// body and shapes needs a positive mass or density: mass 0 with density 5 passes, both at 0 fails.
bool ActorDesc::isValid() const
{
    if (!IsValidPose(globalPose) || !(density >= 0.0F) || !Finite(density))
        return false;
    // Wheels come with their own description: only createShape takes them.
    for (const ShapeDesc& shape : shapes)
        if (shape.type == kShapeWheel || !shape.isValid())
            return false;
    if (body == nullptr)
        return true;
    if (!body->isValid())
        return false;
    const Vec3& inertia = body->massSpaceInertia;
    const bool fullInertia = inertia.x > 0.0F && inertia.y > 0.0F && inertia.z > 0.0F;
    // Without shapes the body's own mass and inertia are all there is.
    if (shapes.empty())
        return body->mass > 0.0F && fullInertia;
    return body->mass > 0.0F || density > 0.0F;
}

bool SceneDesc::isValid() const
{
    return IsFinite(gravity) && Finite(maxTimestep) && maxTimestep > 0.0F && maxIter >= 1 &&
           (timeStepMethod == kTimeStepFixed || timeStepMethod == kTimeStepVariable);
}

// ---- SDK ---------------------------------------------------------------------------------------

SDKImpl::SDKImpl()
{
    // Parameters not set below start at zero. That includes kParamContinuousCD, so the world
    // sweeps no skeletons until the user turns it on.
    std::memset(m_Parameters, 0, sizeof(m_Parameters));
    m_Parameters[kParamSkinWidth] = 0.025F;
    // The sleep thresholds are squared speeds: 0.15 * 0.15 = 0.0225 here and 0.14 * 0.14 = 0.0196
    // below.
    m_Parameters[kParamDefaultSleepLinVelSquared] = 0.15F * 0.15F;
    m_Parameters[kParamDefaultSleepAngVelSquared] = 0.14F * 0.14F;
    m_Parameters[kParamBounceThreshold] = -2.0F;
    m_Parameters[kParamDynamicFrictionScaling] = 1.0F;
    m_Parameters[kParamStaticFrictionScaling] = 1.0F;
    m_Parameters[kParamMaxAngularVelocity] = 7.0F;
    m_Parameters[kParamCCDEpsilon] = 0.01F;
    m_Parameters[kParamImprovedSpringSolver] = 1.0F;
}

SDKImpl::~SDKImpl()
{
    // Each release removes the entry from the list, so the loop takes the last one until none is
    // left instead of iterating over a changing vector.
    while (!m_Scenes.empty())
        releaseScene(*m_Scenes.back());
    while (!m_Skeletons.empty())
        releaseCCDSkeleton(*m_Skeletons.back());
    // Meshes outlive their shapes, which went with the scenes.
    for (TriangleMeshImpl* mesh : m_TriangleMeshes)
        delete mesh;
    for (ConvexMeshImpl* mesh : m_ConvexMeshes)
        delete mesh;
    for (HeightFieldImpl* heightField : m_HeightFields)
        delete heightField;
    ReleaseClothMeshes();
}

namespace
{
// Keeps its own copy of the mesh, so the user's arrays may go once createCCDSkeleton returns. The
// indices lie flat, three to a triangle.
class SkeletonImpl : public CCDSkeleton, public KitObject
{
public:
    uint32_t getNbVertices() const override { return uint32_t(vertices.size()); }
    uint32_t getNbTriangles() const override { return uint32_t(triangles.size() / 3); }
    const Vec3* getVertices() const override { return vertices.data(); }
    const uint32_t* getTriangles() const override { return triangles.data(); }
    ~SkeletonImpl() override {}

    std::vector<Vec3> vertices;
    std::vector<uint32_t> triangles;
};
} // namespace

CCDSkeleton* SDKImpl::createCCDSkeleton(const SimpleTriangleMesh& mesh)
{
    if (mesh.numVertices == 0 || mesh.numTriangles == 0 || mesh.points == nullptr || mesh.triangles == nullptr ||
        mesh.pointStrideBytes < 12 || mesh.triangleStrideBytes < 12)
    {
        KitError(kErrorInvalidParameter, "createCCDSkeleton: invalid mesh");
        return nullptr;
    }
    SkeletonImpl* skeleton = new SkeletonImpl();
    const uint8_t* points = static_cast<const uint8_t*>(mesh.points);
    for (uint32_t i = 0; i < mesh.numVertices; ++i)
    {
        Vec3 v;
        // Copied bytewise since the user's stride need not keep the points aligned. The index is
        // widened first so that the offset of a large mesh does not wrap at 32 bits.
        std::memcpy(&v, points + size_t(i) * mesh.pointStrideBytes, sizeof(v));
        skeleton->vertices.push_back(v);
    }
    const uint8_t* triangles = static_cast<const uint8_t*>(mesh.triangles);
    for (uint32_t i = 0; i < mesh.numTriangles; ++i)
    {
        uint32_t t[3];
        std::memcpy(t, triangles + size_t(i) * mesh.triangleStrideBytes, sizeof(t));
        for (uint32_t index : t)
        {
            if (index >= mesh.numVertices)
            {
                // The skeleton is not listed yet at this point, so it has to be deleted here or
                // nobody would free it.
                delete skeleton;
                KitError(kErrorInvalidParameter, "createCCDSkeleton: a triangle names a vertex the mesh lacks");
                return nullptr;
            }
            skeleton->triangles.push_back(index);
        }
    }
    m_Skeletons.push_back(skeleton);
    return skeleton;
}

void SDKImpl::releaseCCDSkeleton(CCDSkeleton& skeleton)
{
    for (size_t i = 0; i < m_Skeletons.size(); ++i)
    {
        // Compares addresses before the cast, so a skeleton that is not in the list is reported
        // and left untouched.
        if (m_Skeletons[i] == &skeleton)
        {
            m_Skeletons.erase(m_Skeletons.begin() + long(i));
            delete static_cast<SkeletonImpl*>(&skeleton);
            return;
        }
    }
    KitError(kErrorInvalidOperation, "releaseCCDSkeleton: not a skeleton of this SDK");
}

Scene* SDKImpl::createScene(const SceneDesc& desc)
{
    if (!desc.isValid())
    {
        KitError(kErrorInvalidParameter, "Scene descriptor is invalid");
        return nullptr;
    }
    SceneImpl* scene = new SceneImpl(*this, desc);
    m_Scenes.push_back(scene);
    return scene;
}

void SDKImpl::releaseScene(Scene& scene)
{
    for (size_t i = 0; i < m_Scenes.size(); ++i)
    {
        if (m_Scenes[i] == &scene)
        {
            m_Scenes.erase(m_Scenes.begin() + long(i));
            delete static_cast<SceneImpl*>(&scene);
            return;
        }
    }
    KitError(kErrorInvalidOperation, "releaseScene: the scene is not one of this SDK's");
}

bool SDKImpl::setParameter(int parameter, float value)
{
    // Index 0 is refused as well, so the usable parameters run from 1 to kParamCount - 1;
    // getParameter answers 0 for anything else.
    if (parameter <= 0 || parameter >= kParamCount || std::isnan(value))
    {
        KitError(kErrorInvalidParameter, "setParameter: unknown parameter or value not a number");
        return false;
    }
    const bool nonNegative = parameter == kParamSkinWidth || parameter == kParamDefaultSleepLinVelSquared ||
                             parameter == kParamDefaultSleepAngVelSquared || parameter == kParamMaxAngularVelocity;
    if (nonNegative && value < 0.0F)
    {
        KitError(kErrorInvalidParameter, "setParameter: the value must not be negative");
        return false;
    }
    if (parameter == kParamBounceThreshold && value > 0.0F)
    {
        KitError(kErrorInvalidParameter, "setParameter: the bounce threshold must not be positive");
        return false;
    }
    // Takes effect without a restart: the solver and the world ask SDKParameter for friction
    // scales and sweep settings anew as they step.
    m_Parameters[parameter] = value;
    return true;
}

float SDKImpl::getParameter(int parameter) const
{
    if (parameter <= 0 || parameter >= kParamCount)
        return 0.0F;
    return m_Parameters[parameter];
}

void SDKImpl::release()
{
    // Has to come first: the destructor frees scenes and their Bullet blocks, which still go
    // through s_Allocator. The caller's SDK pointer is dead afterwards.
    delete this;
    s_SDK = nullptr;
    // Every Bullet block went back through the user's allocator: Bullet's own allocator again.
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    s_Allocator = nullptr;
    s_ErrorStream = nullptr;
}

// Gives 0 when there is no SDK, the same answer as for an unknown parameter.
float SDKParameter(int parameter)
{
    return s_SDK != nullptr ? s_SDK->getParameter(parameter) : 0.0F;
}

SDK* CreatePhysicsSDK(uint32_t version, UserAllocator* allocator, UserErrorStream* errorStream, const SDKDesc&)
{
    if (s_FailCreation || allocator == nullptr)
        return nullptr;
    if (s_SDK != nullptr || version != kSDKVersion)
    {
        // Reports to the stream passed in, not to s_ErrorStream, which is null or belongs to the
        // SDK that already exists. That SDK keeps its allocator and stream unchanged.
        if (errorStream != nullptr)
            errorStream->reportError(kErrorInvalidOperation,
                                     s_SDK != nullptr ? "An SDK exists already" : "Wrong SDK version", __FILE__, __LINE__);
        return nullptr;
    }
    // Must be in place before Bullet gets the hooks and before the SDK is built. Bullet should
    // hold no blocks from earlier, as those would be freed through BulletFree into an allocator
    // they did not come from.
    s_Allocator = allocator;
    s_ErrorStream = errorStream;
    btAlignedAllocSetCustomAligned(&BulletAlloc, &BulletFree);
    // Bullet's deactivation clock counts up to this; the kit's wake counter is what is left of it.
    gDeactivationTime = kDefaultWakeCounter;
    gDisableDeactivation = false;
    // Contacts are kept while within the skin width, so touching pairs stay touching from step to
    // step; each body solves only those nearly touching (see the actor).
    gContactBreakingThreshold = 0.02F;
    s_SDK = new SDKImpl();
    return s_SDK;
}

void SetSDKCreationFailure(bool fail)
{
    s_FailCreation = fail;
}
} // namespace PhysicsKit
