// Cooking and cooked meshes. A cooked stream holds a tag, the counts, the points and the triangles
// (32-bit indices, already turned over when flipped) and an end tag; creation reads it back and
// refuses a stream that is empty, cut short or holds indices out of range. Triangle meshes get
// Bullet's quantized bounding-volume tree at creation; convex meshes are the hull Bullet's hull
// computer finds for the points.

#include "Platform/PhysicsKit/Internal/KitInternal.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace PhysicsKit
{
namespace
{
// The two mesh tags differ so that a convex stream handed to createTriangleMesh, or the other way
// round, is refused at its first dword.
const uint32_t kTriangleTag = 0x4D545151u; // "QQTM"
const uint32_t kConvexTag = 0x4D435151u;   // "QQCM"
const uint32_t kEndTag = 0x444E4551u;      // "QEND"
// Counts beyond this are not a mesh anyone cooked (and keep the byte sizes in range).
const uint32_t kMaxCount = 0x08000000u;

// One NaN or infinite coordinate would spread into the bounds, the tree and the volume, so both
// cooking and loading test every point with this.
bool FinitePoint(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

// Gathers strided points into a tight array. The stride may exceed the point size, so points can
// sit inside larger vertex records. On failure out is left partly filled and must not be used.
bool ReadPoints(const void* points, uint32_t count, uint32_t stride, std::vector<Vec3>& out)
{
    out.resize(count);
    const uint8_t* bytes = static_cast<const uint8_t*>(points);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Copying bytes avoids any demand on the alignment of the caller's buffer. The offset is
        // computed in size_t so that a large count times stride does not wrap at 32 bits.
        std::memcpy(&out[i], bytes + size_t(i) * stride, sizeof(Vec3));
        if (!FinitePoint(out[i]))
            return false;
    }
    return true;
}

// Widens 16-bit indices to 32 bits, so everything after cooking deals with one index size. The
// range check runs on every triangle before it is stored; on failure out is only partly filled.
bool ReadTriangles(const void* triangles, uint32_t count, uint32_t stride, bool shortIndices, bool flip, uint32_t vertexCount,
                   std::vector<uint32_t>& out)
{
    out.resize(size_t(count) * 3);
    const uint8_t* bytes = static_cast<const uint8_t*>(triangles);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t t[3];
        if (shortIndices)
        {
            uint16_t s[3];
            std::memcpy(s, bytes + size_t(i) * stride, sizeof(s));
            t[0] = s[0], t[1] = s[1], t[2] = s[2];
        }
        else
            std::memcpy(t, bytes + size_t(i) * stride, sizeof(t));
        // Indices are unsigned, so this one comparison covers the whole range: with 8 vertices, 7
        // passes and 8 fails.
        if (t[0] >= vertexCount || t[1] >= vertexCount || t[2] >= vertexCount)
            return false;
        // Swapping two corners reverses the winding and with it the face normal: (0, 1, 2) becomes
        // (0, 2, 1). The first corner stays in place.
        if (flip)
            std::swap(t[1], t[2]);
        std::memcpy(&out[size_t(i) * 3], t, sizeof(t));
    }
    return true;
}

// The write order here is the read order of LoadMesh and LoadMeshBody; change them together. The
// second count is in triangles, not indices, so 12 indices are stored as 4.
void StoreMesh(Stream& stream, uint32_t tag, const std::vector<Vec3>& points, const std::vector<uint32_t>& triangles)
{
    stream.storeDword(tag);
    stream.storeDword(uint32_t(points.size()));
    stream.storeDword(uint32_t(triangles.size() / 3));
    stream.storeBuffer(points.data(), uint32_t(points.size() * sizeof(Vec3)));
    stream.storeBuffer(triangles.data(), uint32_t(triangles.size() * sizeof(uint32_t)));
    stream.storeDword(kEndTag);
}

namespace
{
// The tag is read first and the body only if it matches, so a refused stream has been advanced by
// just that one dword.
bool LoadMesh(const Stream& stream, uint32_t tag, std::vector<Vec3>& points, std::vector<uint32_t>& triangles)
{
    return stream.readDword() == tag && LoadMeshBody(stream, points, triangles);
}
} // namespace

// Checks shared by both descriptions. A stride smaller than its element would make neighbours
// overlap: a triangle needs at least 6 bytes with 16-bit indices and 12 with 32-bit ones.
bool ValidCounts(uint32_t vertices, uint32_t pointStride, uint32_t triangleStride, bool shortIndices)
{
    return vertices > 0 && vertices <= kMaxCount && pointStride >= sizeof(Vec3) &&
           triangleStride >= (shortIndices ? 3 * sizeof(uint16_t) : 3 * sizeof(uint32_t));
}

// Reads what follows the tag, which the caller must have consumed already. When it returns false
// the vectors may hold partial or unchecked data.
bool LoadMeshBody(const Stream& stream, std::vector<Vec3>& points, std::vector<uint32_t>& triangles)
{
    const uint32_t pointCount = stream.readDword();
    const uint32_t triangleCount = stream.readDword();
    // The counts are checked before the resizes, so a damaged stream cannot ask for arbitrary
    // amounts of memory. At the limit, 0x08000000 triangles take 1610612736 index bytes, which
    // still fits the 32-bit size passed to readBuffer.
    if (pointCount == 0 || triangleCount == 0 || pointCount > kMaxCount || triangleCount > kMaxCount)
        return false;
    points.resize(pointCount);
    triangles.resize(size_t(triangleCount) * 3);
    stream.readBuffer(points.data(), uint32_t(points.size() * sizeof(Vec3)));
    stream.readBuffer(triangles.data(), uint32_t(triangles.size() * sizeof(uint32_t)));
    // A stream cut short reads zeros in place of the end tag.
    if (stream.readDword() != kEndTag)
        return false;
    for (const Vec3& point : points)
        if (!FinitePoint(point))
            return false;
    // Later code indexes the vertices with no check of its own, so this loop is what keeps the
    // constructors and FillFaceHit within the array.
    for (uint32_t index : triangles)
        if (index >= pointCount)
            return false;
    return true;
}

bool TriangleMeshDesc::isValid() const
{
    // The flag decides both the smallest legal triangle stride and the vertex limit below.
    const bool shortIndices = (flags & kMesh16BitIndices) != 0;
    if (!ValidCounts(numVertices, pointStrideBytes, triangleStrideBytes, shortIndices) || points == nullptr)
        return false;
    // 16-bit indices reach 65535 vertices only.
    if (shortIndices && numVertices > 0x10000u)
        return false;
    return numTriangles > 0 && numTriangles <= kMaxCount && triangles != nullptr;
}

bool ConvexMeshDesc::isValid() const
{
    if (!ValidCounts(numVertices, pointStrideBytes, triangleStrideBytes, (flags & kConvex16BitIndices) != 0) || points == nullptr)
        return false;
    // With kConvexComputeConvex the points alone are enough, but a solid needs at least four of
    // them. Without the flag the description must also bring triangles.
    return (flags & kConvexComputeConvex) != 0 ? numVertices >= 4 : numTriangles > 0 && triangles != nullptr;
}

// Everything is validated and converted before the first write, so a refused description leaves
// the stream untouched.
bool CookTriangleMesh(const TriangleMeshDesc& desc, Stream& stream)
{
    if (!desc.isValid())
    {
        KitError(kErrorInvalidParameter, "CookTriangleMesh: invalid mesh description");
        return false;
    }
    std::vector<Vec3> points;
    std::vector<uint32_t> triangles;
    if (!ReadPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points) ||
        !ReadTriangles(desc.triangles, desc.numTriangles, desc.triangleStrideBytes, (desc.flags & kMesh16BitIndices) != 0,
                       (desc.flags & kMeshFlipNormals) != 0, desc.numVertices, triangles))
    {
        KitError(kErrorInvalidParameter, "CookTriangleMesh: a point is not finite or a triangle names a vertex the mesh lacks");
        return false;
    }
    StoreMesh(stream, kTriangleTag, points, triangles);
    return true;
}

// Stores the hull's own vertices, not the input points, so points inside the hull vanish and
// vertex numbers need not match the caller's.
bool CookConvexMesh(const ConvexMeshDesc& desc, Stream& stream)
{
    if (!desc.isValid())
    {
        KitError(kErrorInvalidParameter, "CookConvexMesh: invalid mesh description");
        return false;
    }
    std::vector<Vec3> points;
    if (!ReadPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points))
    {
        KitError(kErrorInvalidParameter, "CookConvexMesh: a point is not finite");
        return false;
    }
    // The hull is computed from the points whatever triangles come with them.
    btConvexHullComputer hull;
    // The two zeros are the shrink amount and its clamp, so the hull keeps its full size.
    hull.compute(&points[0].x, int(sizeof(Vec3)), int(points.size()), 0.0F, 0.0F);
    std::vector<Vec3> hullPoints;
    std::vector<uint32_t> triangles;
    // The hull's order is kept because the edges below name their vertices by position in this
    // array.
    for (int i = 0; i < hull.vertices.size(); ++i)
        hullPoints.push_back(FromBt(hull.vertices[i]));
    // Each face is a closed ring of edges, cut into a fan around its first vertex. A ring 0, 1, 2,
    // 3 gives (0, 1, 2) and then (0, 2, 3), and stops when next is back at the first edge. A ring
    // of only two edges gives no triangle.
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        const int a = first->getSourceVertex();
        for (const btConvexHullComputer::Edge* next = edge->getNextEdgeOfFace(); next != first; edge = next, next = next->getNextEdgeOfFace())
        {
            triangles.push_back(uint32_t(a));
            triangles.push_back(uint32_t(edge->getSourceVertex()));
            triangles.push_back(uint32_t(next->getSourceVertex()));
        }
    }
    // Hulls without a single triangle are refused here, since LoadMeshBody would reject a triangle
    // count of zero later anyway.
    if (triangles.empty())
    {
        KitError(kErrorInvalidParameter, "CookConvexMesh: the points span no volume");
        return false;
    }
    StoreMesh(stream, kConvexTag, hullPoints, triangles);
    return true;
}

// ---- Meshes ------------------------------------------------------------------------------------

TriangleMeshImpl::TriangleMeshImpl(std::vector<Vec3>&& vertices, std::vector<uint32_t>&& triangles)
    : m_Vertices(std::move(vertices)), m_Triangles(std::move(triangles)), m_References(0)
{
    // Bullet's index array keeps pointers into m_Triangles and m_Vertices instead of copying them,
    // so neither vector may be resized or replaced while the mesh lives. The vertices must not be
    // empty, which LoadMeshBody ensures.
    m_Interface = new btTriangleIndexVertexArray(int(m_Triangles.size() / 3), reinterpret_cast<int*>(m_Triangles.data()),
                                                 int(3 * sizeof(uint32_t)), int(m_Vertices.size()), &m_Vertices[0].x, int(sizeof(Vec3)));
    // The box starts inside out, with lo at the largest value and hi at the smallest, so the first
    // vertex sets both corners.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (const Vec3& v : m_Vertices)
    {
        lo.setMin(ToBt(v));
        hi.setMax(ToBt(v));
    }
    // The tree quantizes within the bounds plus a margin of its own.
    m_Bvh = new btOptimizedBvh();
    // The flag asks for quantized nodes, which need the overall bounds up front. That is why the
    // vertices are walked before the tree is built.
    m_Bvh->build(m_Interface, true, lo, hi);
}

// The tree and the index array belong to the mesh, not to the Bullet shapes made from it. The
// vectors they refer to are destroyed after this body has run.
TriangleMeshImpl::~TriangleMeshImpl()
{
    delete m_Bvh;
    delete m_Interface;
}

// Each call gives a new shape, but all of them share this mesh's index data and tree. The mesh
// must therefore outlive its shapes, which ReleaseMesh guards through the reference count.
btCollisionShape* TriangleMeshImpl::MakeBulletShape() const
{
    // The last argument stops Bullet from building a tree of its own; the shared one is attached
    // on the next line.
    btBvhTriangleMeshShape* shape = new btBvhTriangleMeshShape(m_Interface, true, false);
    shape->setOptimizedBvh(m_Bvh);
    return shape;
}

// The volume is a sum of signed tetrahedra, so it relies on all triangles being wound the same
// way.
ConvexMeshImpl::ConvexMeshImpl(std::vector<Vec3>&& vertices, std::vector<uint32_t>&& triangles)
    : m_Vertices(std::move(vertices)), m_Triangles(std::move(triangles)), m_Volume(0.0F), m_References(0)
{
    // Tetrahedra from the first point to every face.
    const btVector3 origin = ToBt(m_Vertices[0]);
    for (size_t i = 0; i + 2 < m_Triangles.size(); i += 3)
    {
        const btVector3 a = ToBt(m_Vertices[m_Triangles[i]]) - origin;
        const btVector3 b = ToBt(m_Vertices[m_Triangles[i + 1]]) - origin;
        const btVector3 c = ToBt(m_Vertices[m_Triangles[i + 2]]) - origin;
        // The triple product is six times the tetrahedron's volume: edges (1, 0, 0), (0, 1, 0) and
        // (0, 0, 1) give 1 / 6. Faces that contain the first point add zero.
        m_Volume += a.dot(b.cross(c)) / 6.0F;
    }
    // Whether the faces wind inward or outward only changes the sign of the sum, so it is dropped
    // at the end and not per face.
    m_Volume = std::fabs(m_Volume);
}

// Bullet's hull shape copies the points, and the triangles are not passed on.
btCollisionShape* ConvexMeshImpl::MakeBulletShape() const
{
    return new btConvexHullShape(&m_Vertices[0].x, int(m_Vertices.size()), int(sizeof(Vec3)));
}

// Approximates the hull by its bounding box, taken as solid and about the box's own centre. The
// result is the diagonal of the inertia tensor in the mesh's axes.
btVector3 ConvexMeshImpl::LocalInertia(float mass) const
{
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (const Vec3& v : m_Vertices)
    {
        lo.setMin(ToBt(v));
        hi.setMax(ToBt(v));
    }
    const btVector3 e = hi - lo;
    // Box inertia is mass / 12 times the sum of the other two squared extents. A 2 x 2 x 2 box of
    // mass 12 gives 4 + 4 = 8 on each axis.
    return btVector3(e.y() * e.y() + e.z() * e.z(), e.x() * e.x() + e.z() * e.z(), e.x() * e.x() + e.y() * e.y()) * (mass / 12.0F);
}

// The mesh takes over the loaded vectors by move. The SDK's list records it, and
// releaseTriangleMesh accepts only meshes found there.
TriangleMesh* SDKImpl::createTriangleMesh(const Stream& stream)
{
    std::vector<Vec3> points;
    std::vector<uint32_t> triangles;
    if (!LoadMesh(stream, kTriangleTag, points, triangles))
    {
        KitError(kErrorInvalidParameter, "createTriangleMesh: the stream holds no complete cooked triangle mesh");
        return nullptr;
    }
    TriangleMeshImpl* mesh = new TriangleMeshImpl(std::move(points), std::move(triangles));
    m_TriangleMeshes.push_back(mesh);
    return mesh;
}

// Same path as createTriangleMesh with the convex tag; the constructor also works out the volume.
ConvexMesh* SDKImpl::createConvexMesh(const Stream& stream)
{
    std::vector<Vec3> points;
    std::vector<uint32_t> triangles;
    if (!LoadMesh(stream, kConvexTag, points, triangles))
    {
        KitError(kErrorInvalidParameter, "createConvexMesh: the stream holds no complete cooked convex mesh");
        return nullptr;
    }
    ConvexMeshImpl* mesh = new ConvexMeshImpl(std::move(points), std::move(triangles));
    m_ConvexMeshes.push_back(mesh);
    return mesh;
}

namespace
{
// Shared by triangle meshes, convex meshes and height fields. A refusal reports an error and
// changes nothing, so the object stays valid and can be released later.
template<class Impl, class Mesh>
void ReleaseMesh(std::vector<Impl*>& meshes, Mesh& mesh, const char* what)
{
    // The lookup compares addresses only, so an object this SDK does not list is turned away
    // before any of its methods is called.
    auto found = std::find(meshes.begin(), meshes.end(), static_cast<Impl*>(&mesh));
    if (found == meshes.end())
    {
        ReportError(kErrorInvalidOperation, what, __FILE__, __LINE__);
        return;
    }
    // Bullet shapes read the mesh's or height field's arrays in place, so deleting it while
    // references remain would leave them with dangling pointers.
    if (mesh.getReferenceCount() != 0)
    {
        ReportError(kErrorInvalidOperation, "releasing a mesh that shapes still use", __FILE__, __LINE__);
        return;
    }
    // The entry goes before the object, so the list never holds a deleted pointer.
    meshes.erase(found);
    delete static_cast<Impl*>(&mesh);
}
} // namespace

void SDKImpl::releaseTriangleMesh(TriangleMesh& mesh)
{
    ReleaseMesh(m_TriangleMeshes, mesh, "releaseTriangleMesh: not a mesh of this SDK");
}

void SDKImpl::releaseConvexMesh(ConvexMesh& mesh)
{
    ReleaseMesh(m_ConvexMeshes, mesh, "releaseConvexMesh: not a mesh of this SDK");
}

// ---- Height fields -----------------------------------------------------------------------------

bool HeightFieldDesc::isValid() const
{
    // Bullet's terrain needs two samples each way; the count keeps the sizes in range.
    return format == kHeightFieldS16TM && nbRows >= 2 && nbColumns >= 2 && uint64_t(nbRows) * nbColumns <= kMaxCount &&
           sampleStride >= sizeof(HeightFieldSample) && samples != nullptr && std::isfinite(verticalExtent) && std::isfinite(thickness);
}

// Expects a description that passed isValid. The heights are copied, so the caller's samples are
// not needed afterwards.
HeightFieldImpl::HeightFieldImpl(const HeightFieldDesc& desc)
    : m_Rows(desc.nbRows), m_Columns(desc.nbColumns), m_Lowest(0), m_Highest(0), m_References(0), m_Material(0), m_TessellateFromOrigin(false)
{
    m_Heights.resize(size_t(m_Rows) * m_Columns);
    const uint8_t* bytes = static_cast<const uint8_t*>(desc.samples);
    for (uint32_t row = 0; row < m_Rows; ++row)
        for (uint32_t column = 0; column < m_Columns; ++column)
        {
            HeightFieldSample sample;
            std::memcpy(&sample, bytes + (size_t(row) * m_Columns + column) * desc.sampleStride, sizeof(sample));
            // The source runs along the columns first, while Bullet's terrain wants its width,
            // here the rows, to run fastest. With 3 rows and 4 columns, row 1 column 2 moves from
            // sample 1 * 4 + 2 = 6 to slot 2 * 3 + 1 = 7.
            m_Heights[size_t(column) * m_Rows + row] = sample.height;
        }
    HeightFieldSample first;
    std::memcpy(&first, bytes, sizeof(first));
    // The first sample speaks for the whole field: its low seven bits are the material and its top
    // bit the tessellation flag. 0x85 gives material 5 with the flag set.
    m_Material = uint8_t(first.materialIndex0 & 0x7F);
    m_TessellateFromOrigin = (first.materialIndex0 & 0x80) != 0;
    m_Lowest = *std::min_element(m_Heights.begin(), m_Heights.end());
    m_Highest = *std::max_element(m_Heights.begin(), m_Heights.end());
}

// Returns the raw sample without the shape's scale. Outside the grid the result is 0, which cannot
// be told from a real height of 0.
float HeightFieldImpl::getHeight(uint32_t row, uint32_t column) const
{
    return row < m_Rows && column < m_Columns ? float(m_Heights[size_t(column) * m_Rows + row]) : 0.0F;
}

namespace
{
// Bullet centres its terrain on its bounds; the kit's starts at its first sample. The wrapper owns
// the terrain.
class OffsetTerrainShape : public btCompoundShape
{
public:
    // The compound holds one child, so it is built without a bounding-volume tree and with room
    // for one.
    OffsetTerrainShape() : btCompoundShape(false, 1) {}
    // A Bullet compound does not delete its children, so this must. It expects the terrain to have
    // been added already.
    ~OffsetTerrainShape() override { delete getChildShape(0); }
};
} // namespace

btCollisionShape* HeightFieldImpl::MakeBulletShape(const btVector3& scale) const
{
    // A negative vertical scale turns the lowest sample into the highest point, so the limits are
    // put back in order before Bullet sees them.
    float low = float(m_Lowest) * scale.y(), high = float(m_Highest) * scale.y();
    if (low > high)
        std::swap(low, high);
    // The terrain reads m_Heights in place, so the height field must outlive the shape. The 1
    // makes y the up axis, with rows along x and columns along z.
    btHeightfieldTerrainShape* terrain =
        new btHeightfieldTerrainShape(int(m_Rows), int(m_Columns), m_Heights.data(), scale.y(), low, high, 1, PHY_SHORT, m_TessellateFromOrigin);
    // The vertical scale is already in the height scale given to the constructor, so y stays 1
    // here; otherwise it would be applied twice.
    terrain->setLocalScaling(btVector3(scale.x(), 1.0F, scale.z()));
    btTransform offset = btTransform::getIdentity();
    // Moves the terrain by half its size to undo Bullet's centring. With 5 rows at scale.x 2 the x
    // offset is 4 * 0.5 * 2 = 4, and limits of -1 and 3 give a y offset of 1.
    offset.setOrigin(btVector3(float(m_Rows - 1) * 0.5F * scale.x(), (low + high) * 0.5F, float(m_Columns - 1) * 0.5F * scale.z()));
    OffsetTerrainShape* shape = new OffsetTerrainShape();
    shape->addChildShape(offset, terrain);
    return shape;
}

HeightField* SDKImpl::createHeightField(const HeightFieldDesc& desc)
{
    if (!desc.isValid())
    {
        KitError(kErrorInvalidParameter, "createHeightField: invalid height-field description");
        return nullptr;
    }
    HeightFieldImpl* heightField = new HeightFieldImpl(desc);
    m_HeightFields.push_back(heightField);
    return heightField;
}

void SDKImpl::releaseHeightField(HeightField& heightField)
{
    ReleaseMesh(m_HeightFields, heightField, "releaseHeightField: not a height field of this SDK");
}

// ---- Ray hits on triangles ---------------------------------------------------------------------

void ShapeImpl::FillFaceHit(int face, RaycastHit& hit) const
{
    if (m_TriangleMesh == nullptr || face < 0 || uint32_t(face) >= m_TriangleMesh->getNbTriangles())
        return;
    // These are the stored triangles. In a mesh cooked with kMeshFlipNormals the last two corners
    // were swapped, so u and v follow the swapped order.
    const uint32_t* t = m_TriangleMesh->getTriangles() + size_t(face) * 3;
    const Vec3* v = m_TriangleMesh->getVertices();
    const btVector3 a = ToBt(v[t[0]]);
    const btVector3 e1 = ToBt(v[t[1]]) - a;
    const btVector3 e2 = ToBt(v[t[2]]) - a;
    // The shape's frame straight from the body's, without the pose's quaternion round trip.
    const btTransform world = m_Actor.Body()->getWorldTransform() * m_Actor.MassFrame().inverse() * ToBt(m_LocalPose);
    const btVector3 p = world.invXform(ToBt(hit.worldImpact)) - a;
    // impact = (1 - u - v) v0 + u v1 + v v2, solved in the triangle's plane.
    const float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2);
    const float p1 = p.dot(e1), p2 = p.dot(e2);
    // The determinant of the 2 x 2 system is zero when the edges are parallel or one has no
    // length. Then the face number is still given, with u and v at zero.
    const float denominator = d11 * d22 - d12 * d12;
    hit.faceID = uint32_t(face);
    if (denominator == 0.0F)
    {
        hit.u = hit.v = 0.0F;
        return;
    }
    // With e1 = (2, 0, 0), e2 = (1, 1, 0) and p = (1.5, 0.5, 0), the products are d11 4, d12 2,
    // d22 2, p1 3 and p2 2. The determinant is 4, so u = (6 - 4) / 4 = 0.5 and v = (8 - 6) / 4 =
    // 0.5.
    hit.u = (d22 * p1 - d12 * p2) / denominator;
    hit.v = (d11 * p2 - d12 * p1) / denominator;
}
} // namespace PhysicsKit
