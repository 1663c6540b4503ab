// Cloth: cooking, cloth meshes and the position-based solver. Each sub-step predicts the particles
// from their velocities and the accelerations, then projects them a few times onto the edge
// lengths (stretching), the lengths across neighbouring triangles (bending), the enclosed volume
// (pressure), the other particles (self collision), the skinning limits, the attachments and the
// scene's shapes (thickness), and takes
// the velocities from the motion. Overstretched edges tear by splitting a particle; the copy
// remembers its parent.

#include "Platform/PhysicsKit/Internal/KitCloth.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace PhysicsKit
{
namespace
{
// Cooking packs a triangle list into a tagged stream; createClothMesh loads it into a mesh the SDK
// owns, and each cloth holds a reference that blocks the mesh's release. The scene steps its
// cloths first and then has those that moved copy their results into the caller's buffers. Inside
// a cloth the per-particle arrays share one index, so a torn copy has to be appended to all of
// them. The solver passes edit m_Predicted in place, one after another, and most weigh their
// corrections by m_InvMasses; Step then turns the difference from m_Positions into velocity.
const uint32_t kClothTag = 0x4C435151u;         // "QQCL"
const uint32_t kTearableClothTag = 0x54435151u; // "QQCT"
// 16-bit index buffers hold at most this many particles.
const uint32_t kMax16BitVertices = 0x10000u;

bool Finite(float value)
{
    return std::isfinite(value);
}

// Stiffness per iteration that gives the stiffness over all of them.
float IterationStiffness(float stiffness, uint32_t iterations)
{
    // Each iteration removes a fraction of the remaining error, so the remainders multiply. A
    // stiffness of 0.75 over 2 iterations gives 1 - sqrt(0.25) = 0.5 per iteration, and 0.5 * 0.5
    // leaves the wanted 0.25. The iteration count must be at least 1, which ClothDesc::isValid and
    // setSolverIterations both enforce.
    if (stiffness >= 1.0F)
        return 1.0F;
    return 1.0F - std::pow(1.0F - stiffness, 1.0F / float(iterations));
}

void ReadVec3(const void* buffer, uint32_t stride, size_t index, btVector3& out)
{
    // The bytes are copied rather than read through a float pointer because a caller's stride may
    // leave the elements unaligned. The stride must be at least 12 bytes, which the callers check.
    float v[3];
    std::memcpy(v, static_cast<const uint8_t*>(buffer) + index * stride, sizeof(v));
    out.setValue(v[0], v[1], v[2]);
}

void WriteVec3(void* buffer, uint32_t stride, size_t index, const btVector3& in)
{
    const float v[3] = {in.x(), in.y(), in.z()};
    std::memcpy(static_cast<uint8_t*>(buffer) + index * stride, v, sizeof(v));
}

void WriteIndex(void* buffer, uint32_t stride, bool shortIndices, size_t index, uint32_t value)
{
    // The value is cut to 16 bits without a test here. Capacity and createCloth keep the particle
    // count at or below 65536 for such buffers, so the largest index written is 65535.
    uint8_t* at = static_cast<uint8_t*>(buffer) + index * stride;
    if (shortIndices)
    {
        const uint16_t s = uint16_t(value);
        std::memcpy(at, &s, sizeof(s));
    }
    else
        std::memcpy(at, &value, sizeof(value));
}

// The point of triangle abc closest to p.
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c)
{
    // The dot products place p against the corners first, then the edges, and what is left
    // projects into the face; this order lets each test rely on the earlier ones having failed.
    // With a (0,0,0), b (1,0,0), c (0,1,0) and p (0.25,0.25,1), the weights come to va 0.5, vb
    // 0.25, vc 0.25, giving (0.25,0.25,0).
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0.0F && d2 <= 0.0F)
        return a;
    const btVector3 bp = p - b;
    const float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0.0F && d4 <= d3)
        return b;
    // vc is the signed area weight opposite c. When it is not positive, p lies beyond edge ab, and
    // d1 / (d1 - d3) is its fraction along that edge: p (0.5,-1,0) over the same triangle gives
    // 0.5 / (0.5 + 0.5), the middle of ab.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0F && d1 >= 0.0F && d3 <= 0.0F)
        return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0.0F && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0F && d2 >= 0.0F && d6 <= 0.0F)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0F && d4 - d3 >= 0.0F && d5 - d6 >= 0.0F)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denominator = 1.0F / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

// The nearest of the triangles a concave shape reports near a point.
class NearestTriangle : public btTriangleCallback
{
public:
    explicit NearestTriangle(const btVector3& point) : m_Point(point) {}
    void processTriangle(btVector3* triangle, int, int) override
    {
        const btVector3 closest = ClosestOnTriangle(m_Point, triangle[0], triangle[1], triangle[2]);
        const float distance2 = (m_Point - closest).length2();
        // On equal distances the triangle reported first stays, so a point nearest to a shared
        // edge takes the face normal of whichever neighbour came first.
        if (distance2 >= m_Distance2)
            return;
        m_Distance2 = distance2;
        m_Closest = closest;
        // Left unnormalised on purpose: ClosestOnShape uses its length to recognise a degenerate
        // triangle before dividing by it.
        m_FaceNormal = (triangle[1] - triangle[0]).cross(triangle[2] - triangle[0]);
        m_Found = true;
    }

    const btVector3 m_Point;
    btVector3 m_Closest;
    btVector3 m_FaceNormal;
    float m_Distance2 = BT_LARGE_FLOAT;
    bool m_Found = false;
};

// The closest point on the shape's surface to p and whether p is inside; false for shapes cloth does
// not collide with, and for triangle meshes and height fields with no triangle within reach of p.
// Triangle meshes are two-sided surfaces, so nothing is inside them; a height field's inside is
// below its surface.
bool ClosestOnShape(const ShapeImpl& shape, const btTransform& world, const btVector3& p, float reach, btVector3& surface,
                    btVector3& normal, bool& inside)
{
    // Most cases work in the shape's own space and share the conversion back to world space at the
    // end. The convex case is the exception and returns directly.
    const btVector3 local = world.invXform(p);
    btVector3 localSurface, localNormal;
    switch (shape.getType())
    {
    case kShapeSphere:
    {
        const float r = shape.getRadius();
        const float d = local.length();
        // At the very centre no direction is nearer than another, so an arbitrary one is chosen
        // instead of dividing by zero. The capsule does the same with a sideways direction when
        // the point lies on its axis.
        localNormal = d > 1e-6F ? local / d : btVector3(0, 1, 0);
        localSurface = localNormal * r;
        inside = d < r;
        break;
    }
    case kShapeCapsule:
    {
        const float r = shape.getRadius();
        const float half = 0.5F * shape.getHeight();
        // The capsule is the set of points within r of a segment along y, so clamping y finds the
        // nearest point of the segment. With radius 0.5 and height 2, a point at y = 1.8 on the
        // axis clamps to 1, and the surface lies at 1.5.
        const btVector3 axisPoint(0.0F, std::clamp(local.y(), -half, half), 0.0F);
        const btVector3 out = local - axisPoint;
        const float d = out.length();
        localNormal = d > 1e-6F ? out / d : btVector3(1, 0, 0);
        localSurface = axisPoint + localNormal * r;
        inside = d < r;
        break;
    }
    case kShapeBox:
    {
        const Vec3 h = shape.getDimensions();
        const btVector3 half(h.x, h.y, h.z);
        const btVector3 clamped(std::clamp(local.x(), -half.x(), half.x()), std::clamp(local.y(), -half.y(), half.y()),
                                std::clamp(local.z(), -half.z(), half.z()));
        // A point that clamping leaves unchanged is within the box, and one exactly on a face
        // counts as inside too. That keeps the outside branch from normalising a zero vector.
        inside = clamped == local;
        if (!inside)
        {
            localSurface = clamped;
            localNormal = (local - clamped).normalized();
            break;
        }
        // Inside: out through the nearest face.
        int axis = 0;
        float best = BT_LARGE_FLOAT;
        for (int a = 0; a < 3; ++a)
        {
            // The smallest distance to a face decides the way out. For half sizes 1, 2, 3 and a
            // point (0.5,-1.9,0) the depths are 0.5, 0.1 and 3, so the point leaves through the
            // bottom face at (0.5,-2,0).
            const float depth = half[a] - std::fabs(local[a]);
            if (depth < best)
                best = depth, axis = a;
        }
        localNormal.setValue(0, 0, 0);
        localNormal[axis] = local[axis] < 0.0F ? -1.0F : 1.0F;
        localSurface = local;
        localSurface[axis] = localNormal[axis] * half[axis];
        break;
    }
    case kShapeConvex:
    {
        const btConvexShape* convex = static_cast<const btConvexShape*>(shape.Bullet());
        btGjkEpaSolver2::sResults result;
        // Bullet takes the world point together with the shape's transform and answers in world
        // space, so running this result through the common ending would transform it twice. An
        // infinite distance means the query gave no usable answer, and the particle is treated as
        // having no contact.
        if (btGjkEpaSolver2::SignedDistance(p, 0.0F, convex, world, result) == SIMD_INFINITY)
            return false;
        // World space, the normal out of the hull. Outside, the witness lies on the hull grown by
        // Bullet's collision margin: cloth keeps its thickness from the hull itself.
        inside = result.status == btGjkEpaSolver2::sResults::Penetrating;
        normal = result.normal;
        surface = inside ? result.witnesses[0] : result.witnesses[0] - normal * convex->getMargin();
        return true;
    }
    case kShapeMesh:
    case kShapeHeightField:
    {
        const btCollisionShape* bullet = shape.Bullet();
        btTransform child = btTransform::getIdentity();
        if (bullet->isCompound())
        {
            // The height field sits in its offset wrapper.
            const btCompoundShape* compound = static_cast<const btCompoundShape*>(bullet);
            child = compound->getChildTransform(0);
            bullet = compound->getChildShape(0);
        }
        const btVector3 query = child.invXform(local);
        // Below a height field counts however deep.
        const float depth = shape.getType() == kShapeHeightField ? BT_LARGE_FLOAT : 0.0F;
        const btVector3 pad(reach, reach, reach);
        NearestTriangle nearest(query);
        static_cast<const btConcaveShape*>(bullet)->processAllTriangles(&nearest, query - pad - btVector3(0, depth, 0),
                                                                         query + pad);
        // A sliver triangle has a cross product close to zero and no usable normal. Giving up here
        // avoids normalising it.
        if (!nearest.m_Found || nearest.m_FaceNormal.length2() < 1e-12F)
            return false;
        btVector3 face = nearest.m_FaceNormal.normalized();
        const btVector3 out = query - nearest.m_Closest;
        const float d = out.length();
        if (shape.getType() == kShapeHeightField)
        {
            // The winding of the height field's triangles does not matter: the normal is turned to
            // point upwards in the field's space, so that a negative offset along it means under
            // the surface.
            if (face.y() < 0.0F)
                face = -face;
            // Under the surface only where the nearest point lies straight above: beside the field
            // the nearest point is on its border.
            const float along = out.dot(face);
            // The part of the offset that is not along the face normal has to vanish. Its
            // tolerance grows with the squared distance, so rounding does not make a deeply sunk
            // particle count as beside the field.
            inside = along < 0.0F && (out - face * along).length2() <= 1e-6F * std::max(1.0F, d * d);
            localNormal = inside || d < 1e-6F ? face : out / d;
        }
        else
        {
            inside = false;
            localNormal = d > 1e-6F ? out / d : face;
        }
        localSurface = child * nearest.m_Closest;
        localNormal = child.getBasis() * localNormal;
        break;
    }
    default:
        return false;
    }
    // The surface point takes the whole transform, while the normal takes the rotation alone;
    // adding the translation would ruin its direction and length.
    surface = world * localSurface;
    normal = world.getBasis() * localNormal;
    return true;
}
} // namespace

// ---- Descriptions and cooking ------------------------------------------------------------------

bool ClothMeshDesc::isValid() const
{
    const bool shortIndices = (flags & kClothMesh16BitIndices) != 0;
    if (!ValidCounts(numVertices, pointStrideBytes, triangleStrideBytes, shortIndices) || points == nullptr)
        return false;
    // 16-bit indices run from 0 to 65535, so 65536 vertices are still allowed and one more could
    // not be named.
    if (shortIndices && numVertices > kMax16BitVertices)
        return false;
    return numTriangles > 0 && triangles != nullptr;
}

bool MeshData::isValid() const
{
    // A buffer is checked only when it is supplied, since each output is optional. Positions and
    // normals need 12 bytes for three floats; a smaller stride would make neighbouring elements
    // overwrite each other.
    const bool shortIndices = (flags & kMeshData16BitIndices) != 0;
    const uint32_t indexSize = shortIndices ? 2u : 4u;
    if (verticesPosBegin != nullptr && verticesPosByteStride < 12)
        return false;
    if (verticesNormalBegin != nullptr && verticesNormalByteStride < 12)
        return false;
    if (indicesBegin != nullptr && indicesByteStride < indexSize)
        return false;
    // With 16-bit indices tearing stops at 65536 particles, whatever room the buffers have.
    return parentIndicesBegin == nullptr || parentIndicesByteStride >= indexSize;
}

bool ClothDesc::isValid() const
{
    // The null test comes first because the capacity checks below ask the mesh for its counts.
    if (clothMesh == nullptr || !meshData.isValid() || !IsValidPose(globalPose))
        return false;
    // The buffers take at least the cooked particles and triangles.
    if ((meshData.verticesPosBegin != nullptr || meshData.verticesNormalBegin != nullptr) && meshData.maxVertices < clothMesh->getNbVertices())
        return false;
    if (meshData.indicesBegin != nullptr && meshData.maxIndices < clothMesh->getNbTriangles() * 3)
        return false;
    const float unit[] = {bendingStiffness, stretchingStiffness, dampingCoefficient, friction, attachmentResponseCoefficient};
    for (float value : unit)
        if (!(value >= 0.0F && value <= 1.0F))
            return false;
    if (!(stretchingStiffness > 0.0F) || !(thickness >= 0.0F) || !(selfCollisionThickness >= 0.0F) || !(density > 0.0F))
        return false;
    // A tear factor of 1 or less would let CheckTears split edges that are at or below their rest
    // length, so it must be strictly greater.
    if (!(pressure >= 0.0F) || !(tearFactor > 1.0F) || !(attachmentTearFactor >= 1.0F) || !(collisionResponseCoefficient >= 0.0F))
        return false;
    if (solverIterations < 1 || !IsFinite(externalAcceleration) || !IsFinite(windAcceleration) || !Finite(wakeUpCounter))
        return false;
    return collisionGroup < 32 && Finite(sleepLinearVelocity);
}

bool CookClothMesh(const ClothMeshDesc& desc, Stream& stream)
{
    if (!desc.isValid())
    {
        KitError(kErrorInvalidParameter, "CookClothMesh: invalid mesh description");
        return false;
    }
    // The caller's strided arrays are first copied and checked in full. The stream is written only
    // after both have passed, so a bad point or index leaves nothing half cooked in it.
    std::vector<Vec3> points;
    std::vector<uint32_t> triangles;
    if (!ReadPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points) ||
        !ReadTriangles(desc.triangles, desc.numTriangles, desc.triangleStrideBytes, (desc.flags & kClothMesh16BitIndices) != 0, false,
                       desc.numVertices, triangles))
    {
        KitError(kErrorInvalidParameter, "CookClothMesh: a point is not finite or a triangle names a vertex the mesh lacks");
        return false;
    }
    // Whether the mesh may tear is carried by the tag alone. createClothMesh recovers it from
    // there, and setFlags and Step later ask the mesh for it.
    StoreMesh(stream, (desc.flags & kClothMeshTearable) != 0 ? kTearableClothTag : kClothTag, points, triangles);
    return true;
}

ClothMesh* SDKImpl::createClothMesh(const Stream& stream)
{
    const uint32_t tag = stream.readDword();
    std::vector<Vec3> points;
    std::vector<uint32_t> triangles;
    // The tag is consumed before the body, and a stream with a foreign tag is rejected without
    // reading further. Either failure leaves the SDK's list untouched.
    if ((tag != kClothTag && tag != kTearableClothTag) || !LoadMeshBody(stream, points, triangles))
    {
        KitError(kErrorInvalidParameter, "createClothMesh: the stream holds no complete cooked cloth mesh");
        return nullptr;
    }
    ClothMeshImpl* mesh = new ClothMeshImpl(std::move(points), std::move(triangles), tag == kTearableClothTag);
    m_ClothMeshes.push_back(mesh);
    return mesh;
}

void SDKImpl::releaseClothMesh(ClothMesh& mesh)
{
    // The pointer is looked up before the mesh is used, so a mesh already released or belonging
    // elsewhere is reported without being dereferenced.
    auto found = std::find(m_ClothMeshes.begin(), m_ClothMeshes.end(), static_cast<ClothMeshImpl*>(&mesh));
    if (found == m_ClothMeshes.end())
    {
        KitError(kErrorInvalidOperation, "releaseClothMesh: not a cloth mesh of this SDK");
        return;
    }
    // Cloths read the rest positions from the mesh when they tear, so the mesh has to stay until
    // the last of them has dropped its reference.
    if (mesh.getReferenceCount() != 0)
    {
        KitError(kErrorInvalidOperation, "releaseClothMesh: cloths still use the mesh");
        return;
    }
    m_ClothMeshes.erase(found);
    delete static_cast<ClothMeshImpl*>(&mesh);
}

void SDKImpl::ReleaseClothMeshes()
{
    // The reference counts are not consulted here. The cloths must already be gone, because a
    // cloth's destructor still calls its mesh to give back the reference.
    for (ClothMeshImpl* mesh : m_ClothMeshes)
        delete mesh;
    m_ClothMeshes.clear();
}

// ---- Scene -------------------------------------------------------------------------------------

Cloth* SceneImpl::createCloth(const ClothDesc& desc)
{
    if (!desc.isValid())
    {
        KitError(kErrorInvalidParameter, "createCloth: invalid cloth description");
        return nullptr;
    }
    // The description's own check sees the index format and the mesh separately; this is where the
    // particle count is held against the 16-bit limit. Exactly 65536 particles pass, though such a
    // cloth then has no room left to tear.
    if ((desc.meshData.flags & kMeshData16BitIndices) != 0 && desc.clothMesh->getNbVertices() > kMax16BitVertices)
    {
        KitError(kErrorInvalidParameter, "createCloth: 16-bit indices cannot name every particle");
        return nullptr;
    }
    ClothImpl* cloth = new ClothImpl(*this, desc);
    // The two lists hold the same cloth at the same index, one as the implementation and one as
    // the public interface. releaseCloth finds the index in one and erases it in both, so they
    // must be changed together.
    m_Cloths.push_back(cloth);
    m_ClothFaces.push_back(cloth);
    // The starting pose is published at once, so the caller's buffers are filled before the first
    // step.
    cloth->WriteMeshData();
    return cloth;
}

void SceneImpl::releaseCloth(Cloth& cloth)
{
    auto found = std::find(m_ClothFaces.begin(), m_ClothFaces.end(), &cloth);
    if (found == m_ClothFaces.end())
    {
        KitError(kErrorInvalidOperation, "releaseCloth: the cloth is not in this scene");
        return;
    }
    const size_t index = size_t(found - m_ClothFaces.begin());
    ClothImpl* impl = m_Cloths[index];
    m_Cloths.erase(m_Cloths.begin() + ptrdiff_t(index));
    m_ClothFaces.erase(found);
    delete impl;
}

void SceneImpl::StepCloths(float dt)
{
    const btVector3 gravity = ToBt(m_Gravity);
    for (ClothImpl* cloth : m_Cloths)
        cloth->Step(dt, gravity);
}

void SceneImpl::WriteClothResults()
{
    // This belongs after StepCloths: a step marks a cloth as moved, and the write clears the mark
    // again. Stepping several times before one write publishes just the latest state.
    for (ClothImpl* cloth : m_Cloths)
        cloth->WriteResults();
}

void SceneImpl::ForgetShapeInCloths(const ShapeImpl& shape)
{
    // This must run while the shape and its owner still exist, because releasing the attachments
    // recomputes the shares of the bodies that hold particles.
    for (ClothImpl* cloth : m_Cloths)
        cloth->ForgetShape(shape);
}

// ---- Cloth -------------------------------------------------------------------------------------

ClothImpl::ClothImpl(SceneImpl& scene, const ClothDesc& desc)
    : m_Scene(scene)
    , m_Mesh(static_cast<ClothMeshImpl*>(desc.clothMesh))
    , m_MeshData(desc.meshData)
    , m_UserData(desc.userData)
    , m_Flags(desc.flags)
    , m_Group(desc.collisionGroup)
    , m_BendingStiffness(desc.bendingStiffness)
    , m_StretchingStiffness(desc.stretchingStiffness)
    , m_Damping(desc.dampingCoefficient)
    , m_Thickness(desc.thickness)
    , m_SelfCollisionThickness(desc.selfCollisionThickness)
    , m_Density(desc.density)
    , m_Friction(desc.friction)
    , m_Pressure(desc.pressure)
    , m_TearFactor(desc.tearFactor)
    , m_CollisionResponse(desc.collisionResponseCoefficient)
    , m_AttachmentResponse(desc.attachmentResponseCoefficient)
    , m_AttachmentTearFactor(desc.attachmentTearFactor)
    , m_SolverIterations(desc.solverIterations)
    , m_ExternalAcceleration(desc.externalAcceleration)
    , m_WindAcceleration(desc.windAcceleration)
    , m_SleepLinearVelocity(desc.sleepLinearVelocity)
    , m_WakeCounter(desc.wakeUpCounter)
    , m_Sleeping(desc.wakeUpCounter <= 0.0F)
    , m_Moved(true)
    , m_RestVolume(0.0F)
{
    // The reference is taken here and returned in the destructor, which is what makes
    // releaseClothMesh refuse while the cloth lives.
    m_Mesh->AddReference();
    const btTransform pose = ToBt(desc.globalPose);
    const size_t count = m_Mesh->Vertices().size();
    m_Positions.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_Positions[i] = pose * ToBt(m_Mesh->Vertices()[i]);
    // Volume reads the predicted positions, so they must match the real ones before the rest
    // volume is measured below.
    m_Predicted = m_Positions;
    m_Velocities.assign(count, btVector3(0, 0, 0));
    m_Normals.assign(count, btVector3(0, 0, 0));
    m_Parents.resize(count);
    // An original particle is its own parent. A copy made by tearing inherits the entry, so the
    // parent always names a vertex of the cooked mesh, even after repeated splits.
    for (size_t i = 0; i < count; ++i)
        m_Parents[i] = uint32_t(i);
    // Zero means the particle is free; any other value is the index into m_Attachments plus one.
    m_AttachmentOf.assign(count, 0);
    m_Pull.assign(count, 0.0F);
    m_Touching.assign(count, 0);
    m_Triangles = m_Mesh->Triangles();
    // The constraints need the triangles and parents, and the masses need the attachment table as
    // well, so both come after those arrays are filled.
    BuildConstraints();
    UpdateMasses();
    m_RestVolume = Volume();
    ComputeNormals();
}

ClothImpl::~ClothImpl()
{
    m_Mesh->RemoveReference();
}

Scene& ClothImpl::getScene() const
{
    return m_Scene;
}

void ClothImpl::BuildConstraints()
{
    // Each edge once, with the triangles' third particles on either side for bending.
    std::map<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>> edges;
    const uint32_t none = 0xFFFFFFFFu;
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        for (int e = 0; e < 3; ++e)
        {
            uint32_t a = m_Triangles[t + size_t(e)], b = m_Triangles[t + size_t((e + 1) % 3)];
            const uint32_t c = m_Triangles[t + size_t((e + 2) % 3)];
            // The smaller index goes first so that both triangles sharing an edge reach the same
            // map entry, whichever way they run along it. Triangles (0,1,2) and (2,1,3) share edge
            // (1,2), store 0 and 3 as its far corners, and so give five edges and one bending
            // pair, 0 to 3.
            if (a > b)
                std::swap(a, b);
            auto inserted = edges.emplace(std::make_pair(a, b), std::make_pair(c, none));
            // A third triangle on the same edge still adds its other edges, but its far corner is
            // ignored for bending because an entry has room for two.
            if (!inserted.second && inserted.first->second.second == none)
                inserted.first->second.second = c;
        }
    }
    auto restLength = [&](uint32_t a, uint32_t b) { return (RestPosition(a) - RestPosition(b)).length(); };
    m_Edges.clear();
    m_Bends.clear();
    for (const auto& [key, opposite] : edges)
    {
        m_Edges.push_back(Edge{key.first, key.second, restLength(key.first, key.second)});
        // Border edges have a triangle on one side and therefore no bending pair. Two triangles
        // over the same three particles would pair a particle with itself, which is left out too.
        if (opposite.second != none && opposite.first != opposite.second)
            m_Bends.push_back(Edge{opposite.first, opposite.second, restLength(opposite.first, opposite.second)});
    }
}

btVector3 ClothImpl::RestPosition(uint32_t particle) const
{
    // The cooked mesh's: torn copies keep their parent's rest shape.
    const std::vector<Vec3>& rest = m_Mesh->Vertices();
    const uint32_t parent = m_Parents[particle];
    return ToBt(rest[parent < rest.size() ? parent : 0]);
}

void ClothImpl::UpdateMasses()
{
    // Density per area, a third of each triangle to each corner.
    m_Masses.assign(m_Positions.size(), 0.0F);
    const std::vector<Vec3>& rest = m_Mesh->Vertices();
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint32_t i[3] = {m_Triangles[t], m_Triangles[t + 1], m_Triangles[t + 2]};
        const btVector3 p0 = ToBt(rest[m_Parents[i[0]]]), p1 = ToBt(rest[m_Parents[i[1]]]), p2 = ToBt(rest[m_Parents[i[2]]]);
        const float share = 0.5F * (p1 - p0).cross(p2 - p0).length() * m_Density / 3.0F;
        for (uint32_t v : i)
            m_Masses[v] += share;
    }
    m_InvMasses.resize(m_Positions.size());
    for (size_t v = 0; v < m_Positions.size(); ++v)
    {
        // A particle without triangles, or with degenerate ones alone, would have no mass. The
        // small floor keeps the inverse finite.
        if (!(m_Masses[v] > 0.0F))
            m_Masses[v] = 1e-6F;
        m_InvMasses[v] = 1.0F / m_Masses[v];
    }
    // This has to come last: the loop above gave the held particles the inverse mass of free ones,
    // and it is replaced here.
    UpdateAttachedMasses();
}

const btRigidBody* ClothImpl::TwoWayBody(const Attachment& attachment)
{
    // A fixed world position, a one-way hold and a shape whose owner is not simulated all give
    // null, so the callers need one test to know whether the cloth may push back.
    if (attachment.shape == nullptr || (attachment.flags & kClothAttachmentTwoWay) == 0 || !attachment.shape->Owner().IsSimulatedBody())
        return nullptr;
    return attachment.shape->Owner().Body();
}

void ClothImpl::UpdateAttachedMasses()
{
    // A particle held two-way weighs what the body gives it: the body's share among its particles,
    // so that the cloth's pull moves a heavy body little. Other held particles do not move.
    std::vector<std::pair<const btRigidBody*, int>> shares;
    for (size_t v = 0; v < m_AttachmentOf.size(); ++v)
    {
        if (m_AttachmentOf[v] == 0)
            continue;
        const btRigidBody* body = TwoWayBody(m_Attachments[m_AttachmentOf[v] - 1]);
        if (body == nullptr)
            continue;
        // The number of particles on each body is counted before any inverse mass is set, since
        // each share depends on the full count. A body of 10 kg holding 5 particles gives each an
        // inverse mass of 0.1 * 5 = 0.5, as if it weighed 2 kg.
        auto found = std::find_if(shares.begin(), shares.end(), [&](const auto& share) { return share.first == body; });
        if (found == shares.end())
            shares.emplace_back(body, 1);
        else
            ++found->second;
    }
    for (size_t v = 0; v < m_AttachmentOf.size(); ++v)
    {
        if (m_AttachmentOf[v] == 0)
            continue;
        const Attachment& attachment = m_Attachments[m_AttachmentOf[v] - 1];
        const btRigidBody* body = TwoWayBody(attachment);
        // Held one-way to a shape, the particle still feels the cloth within an iteration (it is
        // put back after each): how far the cloth pulls it is what tears the attachment.
        m_InvMasses[v] = attachment.shape != nullptr && body == nullptr ? 1.0F / m_Masses[v] : 0.0F;
        // The list holds no null body, so for one-way and fixed attachments nothing matches and
        // the value set above stays.
        for (const auto& share : shares)
            if (share.first == body)
                m_InvMasses[v] = body->getInvMass() * float(share.second);
    }
}

float ClothImpl::Volume() const
{
    // Each triangle forms a tetrahedron with the origin, and the signed volumes add up to the
    // enclosed one when the mesh is closed. The sign follows the winding, so the result may be
    // negative; SolvePressure measures its target the same way.
    float volume = 0.0F;
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
        volume += m_Predicted[m_Triangles[t]].dot(m_Predicted[m_Triangles[t + 1]].cross(m_Predicted[m_Triangles[t + 2]]));
    return volume / 6.0F;
}

uint32_t ClothImpl::Capacity() const
{
    // The tightest of the limits applies. With room for 100000 vertices and 80000 parents but
    // 16-bit indices, tearing stops at 65536.
    uint32_t capacity = m_MeshData.maxVertices;
    if (m_MeshData.parentIndicesBegin != nullptr)
        capacity = std::min(capacity, m_MeshData.maxParentIndices);
    return (m_MeshData.flags & kMeshData16BitIndices) != 0 ? std::min(capacity, kMax16BitVertices) : capacity;
}

// ---- Parameters --------------------------------------------------------------------------------

void ClothImpl::setFlags(uint32_t flags)
{
    // Tearing needs a mesh cooked for it.
    if ((flags & kClothTearable) != 0 && !m_Mesh->isTearable())
    {
        // A refused tearable flag is dropped and the remaining flags still take effect.
        KitError(kErrorInvalidOperation, "setFlags: the cloth mesh was not cooked tearable");
        flags &= ~uint32_t(kClothTearable);
    }
    // The rest volume is measured again only when pressure changes from off to on, so the shape at
    // that moment becomes the reference. Setting the same flags again does not reset an inflated
    // cloth.
    const bool pressureOn = (flags & kClothPressure) != 0 && (m_Flags & kClothPressure) == 0;
    m_Flags = flags;
    if (pressureOn)
    {
        m_Predicted = m_Positions;
        m_RestVolume = Volume();
    }
}

void ClothImpl::setGroup(uint16_t group)
{
    if (group >= 32)
    {
        KitError(kErrorInvalidParameter, "setGroup: groups are 0 to 31");
        return;
    }
    m_Group = group;
}

// The condition is written in terms of value, the parameter of the generated method. A rejected
// value leaves the old one in force, and the method's own name goes into the message.
#define KIT_CLOTH_SETTER(name, member, valid)                                                                                          \
    void ClothImpl::name(float value)                                                                                                  \
    {                                                                                                                                  \
        if (!(valid))                                                                                                                  \
        {                                                                                                                              \
            KitError(kErrorInvalidParameter, #name ": value out of range");                                                            \
            return;                                                                                                                    \
        }                                                                                                                              \
        member = value;                                                                                                                \
    }

// The ranges follow ClothDesc::isValid, with open-ended values also required to be finite. NaN
// fails here as well because the comparisons are written positively.
KIT_CLOTH_SETTER(setBendingStiffness, m_BendingStiffness, value >= 0.0F && value <= 1.0F)
KIT_CLOTH_SETTER(setStretchingStiffness, m_StretchingStiffness, value > 0.0F && value <= 1.0F)
KIT_CLOTH_SETTER(setDampingCoefficient, m_Damping, value >= 0.0F && value <= 1.0F)
KIT_CLOTH_SETTER(setThickness, m_Thickness, value >= 0.0F && Finite(value))
KIT_CLOTH_SETTER(setSelfCollisionThickness, m_SelfCollisionThickness, value >= 0.0F && Finite(value))
KIT_CLOTH_SETTER(setFriction, m_Friction, value >= 0.0F && value <= 1.0F)
KIT_CLOTH_SETTER(setPressure, m_Pressure, value >= 0.0F && Finite(value))
KIT_CLOTH_SETTER(setTearFactor, m_TearFactor, value > 1.0F && Finite(value))
KIT_CLOTH_SETTER(setCollisionResponseCoefficient, m_CollisionResponse, value >= 0.0F && Finite(value))
KIT_CLOTH_SETTER(setAttachmentResponseCoefficient, m_AttachmentResponse, value >= 0.0F && value <= 1.0F)
KIT_CLOTH_SETTER(setAttachmentTearFactor, m_AttachmentTearFactor, value >= 1.0F && Finite(value))
#undef KIT_CLOTH_SETTER

void ClothImpl::setSolverIterations(uint32_t iterations)
{
    // The per-iteration stiffness divides by this count, so zero cannot be accepted.
    if (iterations < 1)
    {
        KitError(kErrorInvalidParameter, "setSolverIterations: at least one iteration");
        return;
    }
    m_SolverIterations = iterations;
}

void ClothImpl::setExternalAcceleration(const Vec3& acceleration)
{
    if (!IsFinite(acceleration))
    {
        KitError(kErrorInvalidParameter, "setExternalAcceleration: not finite");
        return;
    }
    m_ExternalAcceleration = acceleration;
}

void ClothImpl::setWindAcceleration(const Vec3& acceleration)
{
    if (!IsFinite(acceleration))
    {
        KitError(kErrorInvalidParameter, "setWindAcceleration: not finite");
        return;
    }
    m_WindAcceleration = acceleration;
}

void ClothImpl::wakeUp(float wakeCounter)
{
    m_Sleeping = false;
    m_WakeCounter = wakeCounter;
}

void ClothImpl::putToSleep()
{
    m_Sleeping = true;
    m_WakeCounter = 0.0F;
    // Clearing the velocities makes the cloth start from rest when it is woken, instead of
    // resuming the slow motion it fell asleep with.
    for (btVector3& v : m_Velocities)
        v.setZero();
}

// ---- Particles ---------------------------------------------------------------------------------

void ClothImpl::setPositions(const void* buffer, uint32_t byteStride)
{
    if (buffer == nullptr || byteStride < 12)
        return;
    // The buffer must cover the current particles, torn copies included, not just the cooked
    // vertices. A point that is not finite is skipped and that particle keeps its place.
    for (size_t i = 0; i < m_Positions.size(); ++i)
    {
        btVector3 p;
        ReadVec3(buffer, byteStride, i, p);
        if (std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()))
            m_Positions[i] = p;
    }
    // The predicted positions follow so that code reading them between steps sees the same shape,
    // and the moved mark gets a static cloth written out even though it does not step.
    m_Predicted = m_Positions;
    m_Moved = true;
    WakeForChange();
}

void ClothImpl::getPositions(void* buffer, uint32_t byteStride) const
{
    if (buffer == nullptr || byteStride < 12)
        return;
    for (size_t i = 0; i < m_Positions.size(); ++i)
        WriteVec3(buffer, byteStride, i, m_Positions[i]);
}

void ClothImpl::setVelocities(const void* buffer, uint32_t byteStride)
{
    if (buffer == nullptr || byteStride < 12)
        return;
    // Unlike setPositions this does not wake the cloth, so velocities given to a sleeping one wait
    // until it is woken. Step clears those of attached particles.
    for (size_t i = 0; i < m_Velocities.size(); ++i)
    {
        btVector3 v;
        ReadVec3(buffer, byteStride, i, v);
        if (std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()))
            m_Velocities[i] = v;
    }
}

void ClothImpl::getVelocities(void* buffer, uint32_t byteStride) const
{
    if (buffer == nullptr || byteStride < 12)
        return;
    for (size_t i = 0; i < m_Velocities.size(); ++i)
        WriteVec3(buffer, byteStride, i, m_Velocities[i]);
}

// ---- Attachments -------------------------------------------------------------------------------

void ClothImpl::attachVertexToShape(uint32_t vertexId, const Shape* shape, const Vec3& localPosition, uint32_t attachmentFlags)
{
    if (vertexId >= m_Positions.size() || shape == nullptr || !IsFinite(localPosition))
    {
        KitError(kErrorInvalidParameter, "attachVertexToShape: no such particle or shape");
        return;
    }
    // An earlier attachment is dropped first, so a particle has at most one. The recomputation
    // below covers the whole cloth because one more particle on a body changes the share of the
    // others there.
    freeVertex(vertexId);
    m_Attachments.push_back(Attachment{static_cast<const ShapeImpl*>(shape), ToBt(localPosition), attachmentFlags});
    m_AttachmentOf[vertexId] = uint32_t(m_Attachments.size());
    UpdateAttachedMasses();
}

void ClothImpl::attachVertexToGlobalPosition(uint32_t vertexId, const Vec3& position)
{
    if (vertexId >= m_Positions.size() || !IsFinite(position))
    {
        KitError(kErrorInvalidParameter, "attachVertexToGlobalPosition: no such particle");
        return;
    }
    freeVertex(vertexId);
    m_Attachments.push_back(Attachment{nullptr, ToBt(position), 0});
    m_AttachmentOf[vertexId] = uint32_t(m_Attachments.size());
    // No body is involved, so no other particle's share changes and the single value is enough.
    // Zero keeps the constraint passes that weigh by inverse mass from moving the particle.
    m_InvMasses[vertexId] = 0.0F;
}

void ClothImpl::freeVertex(uint32_t vertexId)
{
    if (vertexId >= m_Positions.size() || m_AttachmentOf[vertexId] == 0)
        return;
    // The record stays (indices of others keep pointing at theirs); it is simply no longer named.
    m_AttachmentOf[vertexId] = 0;
    // The free inverse mass is restored by hand because UpdateAttachedMasses touches held
    // particles alone. That call is still needed for those remaining on the same body, whose
    // shares have changed.
    m_InvMasses[vertexId] = 1.0F / m_Masses[vertexId];
    UpdateAttachedMasses();
}

int ClothImpl::getVertexAttachmentStatus(uint32_t vertexId) const
{
    if (vertexId >= m_Positions.size() || m_AttachmentOf[vertexId] == 0)
        return kClothVertexNotAttached;
    return m_Attachments[m_AttachmentOf[vertexId] - 1].shape != nullptr ? kClothVertexAttachedShape : kClothVertexAttachedGlobal;
}

Shape* ClothImpl::getVertexAttachmentShape(uint32_t vertexId) const
{
    if (vertexId >= m_Positions.size() || m_AttachmentOf[vertexId] == 0)
        return nullptr;
    return const_cast<ShapeImpl*>(m_Attachments[m_AttachmentOf[vertexId] - 1].shape);
}

void ClothImpl::attachToShape(const Shape* shape, uint32_t attachmentFlags)
{
    if (shape == nullptr)
    {
        KitError(kErrorInvalidParameter, "attachToShape: no shape");
        return;
    }
    const ShapeImpl& impl = *static_cast<const ShapeImpl*>(shape);
    const btTransform world = impl.WorldTransform();
    for (uint32_t v = 0; v < m_Positions.size(); ++v)
    {
        btVector3 surface, normal;
        bool inside = false;
        if (!ClosestOnShape(impl, world, m_Positions[v], m_Thickness, surface, normal, inside))
            continue;
        // Particles within the cloth's thickness or inside the shape are fixed where they are now,
        // by expressing their current position in the shape's space. The attachment therefore does
        // not make the cloth jump.
        if (inside || (m_Positions[v] - surface).length() <= m_Thickness)
            attachVertexToShape(v, shape, FromBt(world.invXform(m_Positions[v])), attachmentFlags);
    }
}

void ClothImpl::attachToCollidingShapes(uint32_t attachmentFlags)
{
    for (ActorImpl* actor : m_Scene.Actors())
        for (uint32_t s = 0; s < actor->getNbShapes(); ++s)
        {
            const ShapeImpl* shape = static_cast<const ShapeImpl*>(actor->getShapes()[s]);
            if (!shape->IsTrigger() && m_Scene.GroupsCollide(m_Group, shape->getGroup()))
                attachToShape(shape, attachmentFlags);
        }
}

void ClothImpl::detachFromShape(const Shape* shape)
{
    for (uint32_t v = 0; v < m_Positions.size(); ++v)
        if (m_AttachmentOf[v] != 0 && m_Attachments[m_AttachmentOf[v] - 1].shape == shape)
            freeVertex(v);
}

void ClothImpl::ForgetShape(const ShapeImpl& shape)
{
    // Detaching must come before the pointers are cleared. A null shape marks a fixed world
    // position, so a particle still held would be pulled to its local coordinates taken as a place
    // in the world.
    detachFromShape(&shape);
    for (Attachment& attachment : m_Attachments)
        if (attachment.shape == &shape)
            attachment.shape = nullptr;
}

// ---- Skinning ----------------------------------------------------------------------------------

void ClothImpl::setConstrainPositions(const void* buffer, uint32_t byteStride)
{
    if (buffer == nullptr || byteStride < 12)
        return;
    // The array is sized by the cooked mesh, not by the current particles. Copies made by tearing
    // have no entry, and SolveSkinning leaves them free.
    m_ConstrainPositions.resize(m_Mesh->Vertices().size());
    bool changed = false;
    for (size_t i = 0; i < m_ConstrainPositions.size(); ++i)
    {
        btVector3 p;
        ReadVec3(buffer, byteStride, i, p);
        changed |= p != m_ConstrainPositions[i];
        m_ConstrainPositions[i] = p;
    }
    // Skinned cloth is never woken by hand: moving constraints wake it.
    if (changed)
        WakeForChange();
}

void ClothImpl::WakeForChange()
{
    m_Sleeping = false;
    // Taking the larger value keeps a longer waking time the caller asked for, while a nearly
    // expired counter is raised to the default.
    m_WakeCounter = std::max(m_WakeCounter, kDefaultWakeCounter);
}

void ClothImpl::setConstrainNormals(const void* buffer, uint32_t byteStride)
{
    if (buffer == nullptr || byteStride < 12)
        return;
    m_ConstrainNormals.resize(m_Mesh->Vertices().size());
    for (size_t i = 0; i < m_ConstrainNormals.size(); ++i)
    {
        ReadVec3(buffer, byteStride, i, m_ConstrainNormals[i]);
        const float length = m_ConstrainNormals[i].length();
        // SolveSkinning multiplies these by distances, so they must have unit length. A vector too
        // short to give a direction becomes zero instead of being divided by its tiny length.
        m_ConstrainNormals[i] = length > 1e-6F ? m_ConstrainNormals[i] / length : btVector3(0, 0, 0);
    }
}

void ClothImpl::setConstrainCoefficients(const ClothConstrainCoefficients* coefficients, uint32_t byteStride)
{
    if (coefficients == nullptr || byteStride < sizeof(ClothConstrainCoefficients))
        return;
    m_Coefficients.resize(m_Mesh->Vertices().size());
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(coefficients);
    bool changed = false;
    for (size_t i = 0; i < m_Coefficients.size(); ++i)
    {
        ClothConstrainCoefficients k;
        std::memcpy(&k, bytes + i * byteStride, sizeof(k));
        // The elements are compared byte by byte, so setting the same coefficients every frame
        // does not keep a resting cloth awake.
        changed |= std::memcmp(&k, &m_Coefficients[i], sizeof(k)) != 0;
        m_Coefficients[i] = k;
    }
    if (changed)
        WakeForChange();
}

void ClothImpl::setMeshData(const MeshData& meshData)
{
    // The capacity is held against the current particle count rather than the cooked one, because
    // the cloth may already have grown by tearing.
    if (!meshData.isValid() || ((meshData.verticesPosBegin != nullptr || meshData.verticesNormalBegin != nullptr) &&
                                meshData.maxVertices < m_Positions.size()))
    {
        KitError(kErrorInvalidParameter, "setMeshData: invalid mesh data");
        return;
    }
    m_MeshData = meshData;
    WriteMeshData();
}

// ---- Output ------------------------------------------------------------------------------------

void ClothImpl::ComputeNormals()
{
    for (btVector3& n : m_Normals)
        n.setZero();
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint32_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        // Area-weighted.
        const btVector3 n = (m_Positions[b] - m_Positions[a]).cross(m_Positions[c] - m_Positions[a]);
        m_Normals[a] += n;
        m_Normals[b] += n;
        m_Normals[c] += n;
    }
    for (btVector3& n : m_Normals)
    {
        // A particle without triangles, or whose triangles cancel out, gets a zero normal rather
        // than a division by almost nothing.
        const float length = n.length();
        n = length > 1e-12F ? n / length : btVector3(0, 0, 0);
    }
}

void ClothImpl::WriteResults()
{
    // A cloth that did not move (asleep, static) leaves the counts alone: nothing new to draw.
    if (!m_Moved)
        return;
    WriteMeshData();
}

void ClothImpl::WriteMeshData()
{
    m_Moved = false;
    const MeshData& data = m_MeshData;
    const bool shortIndices = (data.flags & kMeshData16BitIndices) != 0;
    // The counts are limited by the caller's room and reported as what fits. Tearing adds vertices
    // and parents but only renames corners, so the number of indices stays that of the cooked
    // mesh.
    const uint32_t vertices = std::min<uint32_t>(uint32_t(m_Positions.size()), data.maxVertices);
    if (data.verticesPosBegin != nullptr)
        for (uint32_t i = 0; i < vertices; ++i)
            WriteVec3(data.verticesPosBegin, data.verticesPosByteStride, i, m_Positions[i]);
    if (data.verticesNormalBegin != nullptr)
        for (uint32_t i = 0; i < vertices; ++i)
            WriteVec3(data.verticesNormalBegin, data.verticesNormalByteStride, i, m_Normals[i]);
    if (data.numVerticesPtr != nullptr)
        *data.numVerticesPtr = vertices;
    const uint32_t indices = std::min<uint32_t>(uint32_t(m_Triangles.size()), data.maxIndices);
    if (data.indicesBegin != nullptr)
        for (uint32_t i = 0; i < indices; ++i)
            WriteIndex(data.indicesBegin, data.indicesByteStride, shortIndices, i, m_Triangles[i]);
    if (data.numIndicesPtr != nullptr)
        *data.numIndicesPtr = indices;
    const uint32_t parents = std::min<uint32_t>(uint32_t(m_Parents.size()), data.maxParentIndices);
    if (data.parentIndicesBegin != nullptr)
        for (uint32_t i = 0; i < parents; ++i)
            WriteIndex(data.parentIndicesBegin, data.parentIndicesByteStride, shortIndices, i, m_Parents[i]);
    if (data.numParentIndicesPtr != nullptr)
        *data.numParentIndicesPtr = parents;
}

// ---- Solver ------------------------------------------------------------------------------------

void ClothImpl::Step(float dt, const btVector3& gravity)
{
    // Writing the time test this way also turns NaN away. A zero step would make the division by
    // dt below infinite.
    if (m_Sleeping || (m_Flags & kClothStatic) != 0 || !(dt > 0.0F))
        return;
    btVector3 acceleration = ToBt(m_ExternalAcceleration) + ToBt(m_WindAcceleration);
    if ((m_Flags & kClothGravity) != 0)
        acceleration += gravity;
    // The damping coefficient is the share of velocity lost per second.
    const float keep = (m_Flags & kClothDamping) != 0 ? std::pow(1.0F - std::min(m_Damping, 0.999F), dt) : 1.0F;
    const size_t count = m_Positions.size();
    for (size_t i = 0; i < count; ++i)
    {
        // A held particle starts from its old place with no velocity of its own; SolveAttachments
        // then carries it to its target.
        if (m_AttachmentOf[i] != 0)
            m_Velocities[i].setZero();
        else
            m_Velocities[i] = (m_Velocities[i] + acceleration * dt) * keep;
        m_Predicted[i] = m_Positions[i] + m_Velocities[i] * dt;
    }

    const uint32_t iterations = m_SolverIterations;
    const float stretch = IterationStiffness(m_StretchingStiffness, iterations);
    const float bend = (m_Flags & kClothBending) != 0 ? IterationStiffness(m_BendingStiffness, iterations) : 0.0F;
    for (uint32_t iteration = 0; iteration < iterations; ++iteration)
    {
        // Impulses to bodies and touch marks are produced in the final iteration alone. Producing
        // them in each one would count the same contact several times.
        const bool last = iteration + 1 == iterations;
        // The order sets the priority. Later passes overrule earlier ones within an iteration, so
        // held particles end on their targets and free ones end clear of the last shape that
        // pushed them, even if an edge is left stretched.
        SolveStretch(stretch);
        if (bend > 0.0F)
            SolveBending(bend);
        if ((m_Flags & kClothPressure) != 0 && m_RestVolume != 0.0F)
            SolvePressure();
        if ((m_Flags & kClothSelfCollision) != 0)
            SolveSelfCollision();
        SolveSkinning();
        SolveAttachments(dt, last);
        if ((m_Flags & kClothDisableCollision) == 0)
            SolveCollisions(dt, last);
    }

    float fastest = 0.0F;
    const float invDt = 1.0F / dt;
    for (size_t i = 0; i < count; ++i)
    {
        // The velocity comes from the motion that survived the constraints, so whatever they took
        // away is lost without a separate collision response for the cloth.
        btVector3 velocity = (m_Predicted[i] - m_Positions[i]) * invDt;
        if (m_Touching[i] != 0)
        {
            // Friction slows a particle that touched a shape in this step.
            velocity *= 1.0F - m_Friction;
        }
        m_Velocities[i] = velocity;
        m_Positions[i] = m_Predicted[i];
        fastest = std::max(fastest, velocity.length2());
    }
    // The constructor takes the description's flags unfiltered, so the mesh is asked again here.
    // Tearing works on the final positions and comes before the normals, which depend on the
    // changed triangles.
    if ((m_Flags & kClothTearable) != 0 && m_Mesh->isTearable())
        CheckTears();
    CheckAttachmentTears();
    ComputeNormals();
    m_Moved = true;

    float sleepVelocity = m_SleepLinearVelocity;
    // A negative setting means the SDK default, which is stored as a square and needs its root
    // taken to be used like the cloth's own value.
    if (sleepVelocity < 0.0F)
        sleepVelocity = std::sqrt(SDKParameter(kParamDefaultSleepLinVelSquared));
    if (fastest < sleepVelocity * sleepVelocity)
    {
        // The cloth sleeps only after staying slow for the whole counter: 0.4 seconds left at 60
        // steps per second takes about 24 slow steps. One fast step lifts the counter back to at
        // least the default. The moved mark set above stays, so the final pose is still written.
        m_WakeCounter -= dt;
        if (m_WakeCounter <= 0.0F)
            putToSleep();
    }
    else
        m_WakeCounter = std::max(m_WakeCounter, kDefaultWakeCounter);
}

void ClothImpl::SolveStretch(float stiffness)
{
    for (const Edge& edge : m_Edges)
    {
        const float wa = m_InvMasses[edge.a], wb = m_InvMasses[edge.b];
        const float w = wa + wb;
        // Two immovable ends leave nothing to correct, and a zero sum must not reach the division.
        if (w <= 0.0F)
            continue;
        btVector3 d = m_Predicted[edge.b] - m_Predicted[edge.a];
        const float length = d.length();
        if (length < 1e-9F)
            continue;
        // The error is split by inverse mass, and later edges see the result at once. With rest 1,
        // length 1.2, equal weights and stiffness 1, each end moves 0.1; if one end has inverse
        // mass 0, the other moves the full 0.2.
        const btVector3 correction = d * ((length - edge.rest) / (length * w) * stiffness);
        m_Predicted[edge.a] += correction * wa;
        m_Predicted[edge.b] -= correction * wb;
    }
}

void ClothImpl::SolveBending(float stiffness)
{
    // Bending keeps the distance across each pair of neighbouring triangles, but never pulls it
    // shorter than at rest so that folds may open.
    for (const Edge& edge : m_Bends)
    {
        const float wa = m_InvMasses[edge.a], wb = m_InvMasses[edge.b];
        const float w = wa + wb;
        if (w <= 0.0F)
            continue;
        const btVector3 d = m_Predicted[edge.b] - m_Predicted[edge.a];
        const float length = d.length();
        if (length < 1e-9F || length >= edge.rest)
            continue;
        // The length is below rest here, so the factor is negative and drives the two particles
        // apart. With rest 1, length 0.8, equal weights and stiffness 0.5, each moves 0.05 and the
        // distance becomes 0.9.
        const btVector3 correction = d * ((length - edge.rest) / (length * w) * stiffness);
        m_Predicted[edge.a] += correction * wa;
        m_Predicted[edge.b] -= correction * wb;
    }
}

void ClothImpl::SolvePressure()
{
    // The pressure scales the volume to hold: 1.5 with a rest volume of 2 aims at 3. If the cloth
    // encloses 2.4, c is -0.6, lambda is positive and the particles move along the gradient to
    // enlarge it.
    const float target = m_Pressure * m_RestVolume;
    const float c = Volume() - target;
    std::vector<btVector3>& gradient = m_Gradient;
    gradient.assign(m_Predicted.size(), btVector3(0, 0, 0));
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint32_t a = m_Triangles[t], b = m_Triangles[t + 1], d = m_Triangles[t + 2];
        // The derivative of a tetrahedron's volume by one corner is the cross product of the other
        // two over 6. All gradients are gathered before any particle moves, so they describe one
        // and the same shape.
        gradient[a] += m_Predicted[b].cross(m_Predicted[d]) / 6.0F;
        gradient[b] += m_Predicted[d].cross(m_Predicted[a]) / 6.0F;
        gradient[d] += m_Predicted[a].cross(m_Predicted[b]) / 6.0F;
    }
    float sum = 0.0F;
    for (size_t i = 0; i < gradient.size(); ++i)
        sum += m_InvMasses[i] * gradient[i].length2();
    // A collapsed cloth, or one with no movable particle, has no direction in which to change its
    // volume; dividing by such a sum would throw the particles far away.
    if (sum < 1e-12F)
        return;
    const float lambda = -c / sum;
    for (size_t i = 0; i < gradient.size(); ++i)
        m_Predicted[i] += gradient[i] * (lambda * m_InvMasses[i]);
}

void ClothImpl::SolveSelfCollision()
{
    // Particles closer than the thickness are pushed apart, unless they lie that close in the rest
    // shape too: neighbours are the stretch and bending constraints' business.
    const float thickness = m_SelfCollisionThickness;
    if (!(thickness > 0.0F))
        return;
    // The grid cells are as wide as the thickness, so partners closer than that lie in the same
    // cell or one of its 26 neighbours. At a thickness of 0.05, a coordinate of 0.12 falls into
    // cell 2.
    const float inverseCell = 1.0F / thickness;
    const float limit = float(1 << 20);
    auto cellOf = [&](const btVector3& p, int64_t out[3]) {
        for (int axis = 0; axis < 3; ++axis)
        {
            const float c = std::floor(p[axis] * inverseCell);
            // Positions too far out for the key, and NaN, are refused and take no part in self
            // collision.
            if (!(c > -limit && c < limit))
                return false;
            out[axis] = int64_t(c);
        }
        return true;
    };
    auto keyOf = [](int64_t x, int64_t y, int64_t z) {
        // The offset makes a particle's cell coordinates positive, from 1 to 2097151, so that each
        // fits its own 21 bits and the three do not mix.
        return (uint64_t(x + (1 << 20)) << 42) | (uint64_t(y + (1 << 20)) << 21) | uint64_t(z + (1 << 20));
    };
    m_Cells.clear();
    for (uint32_t i = 0; i < m_Predicted.size(); ++i)
    {
        int64_t c[3];
        if (cellOf(m_Predicted[i], c))
            m_Cells.emplace_back(keyOf(c[0], c[1], c[2]), i);
    }
    // Sorting puts the particles of a cell next to each other, which lets the search below find a
    // cell by halving and then walk through it. The buffer is a member so that its memory can be
    // reused.
    std::sort(m_Cells.begin(), m_Cells.end());
    const float thickness2 = thickness * thickness;
    for (const auto& [key, i] : m_Cells)
    {
        int64_t c[3];
        // The cell is worked out again because earlier pairs may have moved this particle since
        // the list was built. The list itself keeps the cells from the start of the pass.
        if (!cellOf(m_Predicted[i], c))
            continue;
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz)
                {
                    const uint64_t neighbour = keyOf(c[0] + dx, c[1] + dy, c[2] + dz);
                    auto at = std::lower_bound(m_Cells.begin(), m_Cells.end(), std::make_pair(neighbour, uint32_t(0)));
                    for (; at != m_Cells.end() && at->first == neighbour; ++at)
                    {
                        const uint32_t j = at->second;
                        // Each pair once.
                        if (j <= i)
                            continue;
                        const btVector3 d = m_Predicted[j] - m_Predicted[i];
                        const float distance2 = d.length2();
                        // Coinciding particles are skipped as well, since they give no direction
                        // to push in. A torn copy and its original share a rest position, so they
                        // are exempt from each other too.
                        if (distance2 >= thickness2 || distance2 < 1e-18F || (RestPosition(j) - RestPosition(i)).length2() < thickness2)
                            continue;
                        const float wi = m_InvMasses[i], wj = m_InvMasses[j];
                        if (wi + wj <= 0.0F)
                            continue;
                        const float distance = std::sqrt(distance2);
                        const btVector3 normal = d / distance;
                        const float push = (thickness - distance) / (wi + wj);
                        m_Predicted[i] -= normal * (push * wi);
                        m_Predicted[j] += normal * (push * wj);
                        // Overlap that was there before the step is removed from the start
                        // positions too: resolved without turning into velocity.
                        const float before = thickness - (m_Positions[j] - m_Positions[i]).length();
                        if (before > 0.0F)
                        {
                            // With thickness 0.1, a predicted distance of 0.06 and 0.07 at the
                            // start, the predicted positions part by 0.04 and the start positions
                            // by 0.03. Just the remaining 0.01 shows up as velocity.
                            const float shift = std::min(thickness - distance, before) / (wi + wj);
                            m_Positions[i] -= normal * (shift * wi);
                            m_Positions[j] += normal * (shift * wj);
                        }
                    }
                }
    }
}

void ClothImpl::SolveSkinning()
{
    // Limits need both positions and coefficients, so until the two are set nothing is done. These
    // corrections ignore the inverse masses: the limits are absolute.
    const size_t count = std::min(m_ConstrainPositions.size(), m_Coefficients.size());
    const bool normals = m_ConstrainNormals.size() >= count;
    for (size_t i = 0; i < count && i < m_Predicted.size(); ++i)
    {
        const ClothConstrainCoefficients& k = m_Coefficients[i];
        const btVector3 anchor = m_ConstrainPositions[i];
        const btVector3 normal = normals ? m_ConstrainNormals[i] : btVector3(0, 0, 0);
        btVector3& p = m_Predicted[i];
        // A negative maximum distance switches the limit off, while zero pins the particle to its
        // anchor. With a distance of 0.2 and a bias of 1 the sphere's centre moves 0.2 out along
        // the normal, so its edge just touches the anchor.
        if (k.maxDistance >= 0.0F)
        {
            // The allowed sphere slides along the normal by the bias.
            const btVector3 centre = anchor + normal * (k.maxDistanceBias * k.maxDistance);
            const btVector3 d = p - centre;
            const float length = d.length();
            if (length > k.maxDistance)
                p = length > 1e-9F ? centre + d * (k.maxDistance / length) : centre;
        }
        if (normals && k.collisionSphereRadius > 0.0F)
        {
            // The sphere stands behind the anchor, its nearest point collisionSphereDistance away.
            // With distance 0.1 and radius 1 the centre is 1.1 behind, so the particle can sink
            // 0.1 straight inwards. This pass runs second and therefore wins over the maximum
            // distance.
            const btVector3 centre = anchor - normal * (k.collisionSphereDistance + k.collisionSphereRadius);
            const btVector3 d = p - centre;
            const float length = d.length();
            if (length < k.collisionSphereRadius)
                p = centre + (length > 1e-9F ? d / length : normal) * k.collisionSphereRadius;
        }
    }
}

void ClothImpl::SolveAttachments(float dt, bool lastIteration)
{
    for (size_t v = 0; v < m_Predicted.size(); ++v)
    {
        if (m_AttachmentOf[v] == 0)
            continue;
        const Attachment& attachment = m_Attachments[m_AttachmentOf[v] - 1];
        // The stored position is in the shape's space when there is a shape and in world space
        // otherwise. It is transformed afresh, so a held particle follows a moving shape.
        const btVector3 target = attachment.shape != nullptr ? attachment.shape->WorldTransform() * attachment.local : attachment.local;
        const btVector3 pull = m_Predicted[v] - target;
        // The strongest pull over the iterations is remembered before the particle is put back;
        // CheckAttachmentTears reads it and resets it once per step.
        m_Pull[v] = std::max(m_Pull[v], pull.length());
        if (TwoWayBody(attachment) != nullptr)
        {
            // Held two-way: the particle moved with the body's weight; that motion goes to the body
            // once per step, scaled by the response, and the particle returns to its place.
            if (!lastIteration)
                continue;
            btRigidBody* body = attachment.shape->Owner().Body();
            // Displacement over dt is a velocity, and dividing by the inverse mass makes it an
            // impulse. A pull of 0.01 with inverse mass 0.5, dt 0.02 and response 1 gives 1. It
            // acts at the attachment point, so an off-centre pull also turns the body.
            const btVector3 impulse = pull * (m_AttachmentResponse / (m_InvMasses[v] * dt));
            body->activate(true);
            body->applyImpulse(impulse, target - body->getCenterOfMassPosition());
        }
        m_Predicted[v] = target;
    }
}

void ClothImpl::SolveCollisions(float dt, bool lastIteration)
{
    const float thickness = m_Thickness;
    // One box around the whole cloth, widened by the thickness, lets distant shapes be dismissed
    // before any particle is tested against them.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (const btVector3& p : m_Predicted)
    {
        lo.setMin(p);
        hi.setMax(p);
    }
    const btVector3 margin(thickness, thickness, thickness);
    lo -= margin;
    hi += margin;
    // The marks are renewed in the last iteration, so friction applies to particles still in
    // contact then, not to those that touched a shape in an earlier pass.
    if (lastIteration)
        std::fill(m_Touching.begin(), m_Touching.end(), uint8_t(0));
    const bool twoWay = (m_Flags & kClothCollisionTwoWay) != 0;
    for (ActorImpl* actor : m_Scene.Actors())
    {
        for (uint32_t s = 0; s < actor->getNbShapes(); ++s)
        {
            const ShapeImpl& shape = *static_cast<const ShapeImpl*>(actor->getShapes()[s]);
            if (shape.IsTrigger() || shape.IsWheel() || !m_Scene.GroupsCollide(m_Group, shape.getGroup()))
                continue;
            btVector3 shapeLo, shapeHi;
            shape.WorldAabb(shapeLo, shapeHi);
            if (shapeLo.x() > hi.x() || shapeLo.y() > hi.y() || shapeLo.z() > hi.z() || shapeHi.x() < lo.x() || shapeHi.y() < lo.y() ||
                shapeHi.z() < lo.z())
                continue;
            const btTransform world = shape.WorldTransform();
            for (size_t v = 0; v < m_Predicted.size(); ++v)
            {
                // Held particles belong to SolveAttachments. Pushing them out here would fight the
                // attachment, most of all for one fixed inside the shape that holds it.
                if (m_AttachmentOf[v] != 0)
                    continue;
                btVector3 surface, normal;
                bool inside = false;
                if (!ClosestOnShape(shape, world, m_Predicted[v], thickness, surface, normal, inside))
                    continue;
                const float distance = (m_Predicted[v] - surface).length();
                if (!inside && distance >= thickness)
                    continue;
                // The particle is placed a full thickness off the surface along the outward
                // normal. On a sphere of radius 1 with thickness 0.1, one found 1.05 from the
                // centre ends at 1.1.
                const btVector3 resolved = surface + normal * thickness;
                if (lastIteration)
                {
                    m_Touching[v] = 1;
                    if (twoWay && actor->IsSimulatedBody())
                    {
                        // The vector points from the corrected place back into the shape, so the
                        // body is pushed the way the cloth was going. A particle of mass 0.1 moved
                        // 0.05 within a dt of 0.02 gives 0.1 / 0.02 * 0.05 = 0.25 at a coefficient
                        // of 1.
                        const btVector3 push = (m_Predicted[v] - resolved) * (m_Masses[v] / dt * m_CollisionResponse);
                        btRigidBody* body = actor->Body();
                        body->activate(true);
                        body->applyImpulse(push, surface - body->getCenterOfMassPosition());
                    }
                }
                // The next shape tests the corrected position, so between two close shapes the
                // later one has the last word in this iteration.
                m_Predicted[v] = resolved;
            }
        }
    }
}

// ---- Tearing -----------------------------------------------------------------------------------

void ClothImpl::CheckTears()
{
    // A few tears per step keep the split orderly; the rest go in the next steps.
    int budget = 4;
    for (size_t e = 0; e < m_Edges.size() && budget > 0; ++e)
    {
        // The edge is copied because a successful split rebuilds m_Edges, which would leave a
        // reference dangling.
        const Edge edge = m_Edges[e];
        const btVector3 d = m_Positions[edge.b] - m_Positions[edge.a];
        // With a tear factor of 1.5, an edge of rest length 0.2 tears once it is longer than 0.3.
        // Edges without rest length are left out, as the slightest stretch would exceed their
        // limit.
        if (d.length() <= m_TearFactor * edge.rest || edge.rest <= 0.0F)
            continue;
        // The particle that is free to move gives way; the edge's direction is the cut's normal.
        const uint32_t vertex = m_AttachmentOf[edge.a] == 0 ? edge.a : edge.b;
        // The direction points from the other end towards the chosen particle, so the triangles on
        // the far side of the strained edge go to the copy. If the split fails, the search simply
        // moves on and the budget is not spent.
        const btVector3 normal = vertex == edge.a ? -d : d;
        if (SplitVertex(vertex, normal.normalized()))
        {
            --budget;
            // The constraints were rebuilt: start again.
            e = size_t(-1);
        }
    }
}

bool ClothImpl::tearVertex(uint32_t vertexId, const Vec3& normal)
{
    if (vertexId >= m_Positions.size() || !IsFinite(normal) || !Tearable())
        return false;
    const btVector3 n = ToBt(normal);
    // The direction need not have unit length, but one too short to normalise is refused.
    if (n.length2() < 1e-12F)
        return false;
    if (!SplitVertex(vertexId, n.normalized()))
        return false;
    // A tear asked for from outside does not pass through Step, so the normals and the moved mark
    // are brought up to date here.
    ComputeNormals();
    m_Moved = true;
    return true;
}

bool ClothImpl::SplitVertex(uint32_t vertex, const btVector3& normal)
{
    if (m_Positions.size() >= Capacity())
        return false;
    const btVector3 origin = m_Positions[vertex];
    std::vector<size_t> front;
    size_t incident = 0;
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        int corner = -1;
        for (int c = 0; c < 3; ++c)
            if (m_Triangles[t + size_t(c)] == vertex)
                corner = c;
        if (corner < 0)
            continue;
        ++incident;
        // A triangle changes sides as a whole, judged by its centre against the plane through the
        // particle. Of six triangles around it, three in front would go to the copy and three
        // stay.
        const btVector3 centre = (m_Positions[m_Triangles[t]] + m_Positions[m_Triangles[t + 1]] + m_Positions[m_Triangles[t + 2]]) / 3.0F;
        if ((centre - origin).dot(normal) > 0.0F)
            front.push_back(t + size_t(corner));
    }
    // With all the triangles on one side, one of the two particles would be left without any and
    // nothing would open, so the split is refused before anything has changed.
    if (front.empty() || front.size() == incident)
        return false;
    const uint32_t copy = uint32_t(m_Positions.size());
    for (size_t index : front)
        m_Triangles[index] = copy;
    // Each array indexed by particle grows here, in step with the others; the two mass arrays are
    // resized by UpdateMasses below. The copy starts in the same place with the same velocity, so
    // the tear causes no jolt.
    m_Positions.push_back(origin);
    m_Predicted.push_back(origin);
    m_Velocities.push_back(m_Velocities[vertex]);
    m_Normals.push_back(m_Normals[vertex]);
    m_Parents.push_back(m_Parents[vertex]);
    m_Touching.push_back(0);
    m_Pull.push_back(0.0F);
    // The copy is free; an attachment stays with the original.
    m_AttachmentOf.push_back(0);
    // Both calls need the copy's parent and its attachment entry, so they follow the additions.
    // The rebuild gives each side its own edges, which is what lets them drift apart.
    BuildConstraints();
    UpdateMasses();
    return true;
}

void ClothImpl::CheckAttachmentTears()
{
    if (m_Attachments.empty())
        return;
    // An attachment tears when the cloth pulled its particle further than the factor's share of
    // the particle's mean edge length.
    // Per held particle: the sum of its edges' rest lengths (x) and their number (y).
    std::vector<btVector3>& rest = m_Gradient;
    rest.assign(m_Positions.size(), btVector3(0, 0, 0));
    for (const Edge& edge : m_Edges)
        for (uint32_t v : {edge.a, edge.b})
            if (m_AttachmentOf[v] != 0)
                rest[v] += btVector3(edge.rest, 1.0F, 0.0F);
    for (uint32_t v = 0; v < m_Positions.size(); ++v)
    {
        const float pull = m_Pull[v];
        // The reset happens before the tests that leave the loop early, so no pull carries over
        // into the next step.
        m_Pull[v] = 0.0F;
        if (m_AttachmentOf[v] == 0 || rest[v].y() == 0.0F)
            continue;
        const Attachment& attachment = m_Attachments[m_AttachmentOf[v] - 1];
        // The limit is the part of the factor above 1 times the mean rest length. With a factor of
        // 1.5 and edges of 0.2 and 0.4 the mean is 0.3, and the hold breaks at a pull beyond 0.15.
        // Particles fixed to a world position do not tear off.
        if ((attachment.flags & kClothAttachmentTearable) != 0 && attachment.shape != nullptr &&
            pull > (m_AttachmentTearFactor - 1.0F) * rest[v].x() / rest[v].y())
            freeVertex(v);
    }
}
} // namespace PhysicsKit
