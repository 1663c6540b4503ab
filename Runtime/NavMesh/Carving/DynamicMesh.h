#pragma once

// The editable polygon mesh a tile is carved in: welded vertices on a fine grid, convex polygons
// of at most six vertices that remember their source polygon, subtraction of convex hulls with
// the pieces merged back into convex polygons, and adjacency rebuilt from shared edges.

#include <cstdint>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

// One convex region to subtract: a point is inside when its distance to every plane is <= 0.
struct CarveHull
{
    static constexpr int kMaxPlanes = 12;
    Plane planes[kMaxPlanes];
    int count = 0;
};

class DynamicMesh
{
public:
    static constexpr int kMaxVertsPerPoly = 6;
    // Clipping a polygon of six vertices by twelve planes stays well below this.
    static constexpr int kMaxClipVerts = 32;
    static constexpr uint16_t kNone = 0xffff;
    // 0xffff ends a hash chain, so it is never a vertex index.
    static constexpr size_t kMaxVertices = 0xffff;
    static constexpr size_t kMaxEdges = 0xffff;
    static constexpr int kBucketCount = 4096;

    struct Poly
    {
        uint16_t neighbours[kMaxVertsPerPoly];
        uint16_t vertices[kMaxVertsPerPoly];
        uint8_t vertexCount;
        uint8_t carved;
    };

    struct Edge
    {
        uint16_t vertA, vertB;
        uint16_t polyA, polyB;
        uint16_t edgeA, edgeB;
    };

    // A polygon as positions in order, with the edge tag of each vertex while clipping.
    struct Polygon
    {
        Vector3f points[kMaxClipVerts];
        uint8_t tags[kMaxClipVerts];
        int count = 0;
        // Only the used entries: polygons are copied often while clipping.
        void CopyFrom(const Polygon& other)
        {
            count = other.count;
            for (int i = 0; i < count; ++i)
            {
                points[i] = other.points[i];
                tags[i] = other.tags[i];
            }
        }
    };

    explicit DynamicMesh(float step);
    ~DynamicMesh();
    DynamicMesh(const DynamicMesh&) = delete;
    DynamicMesh& operator=(const DynamicMesh&) = delete;

    void Reserve(size_t vertexCount, size_t polygonCount);
    void AddVertex(const Vector3f& v);
    uint16_t AddVertexChecked(const Vector3f& v);
    void AddPolygon(const uint16_t* vertices, int data, int count);
    void AddPolygon(const Vector3f* points, int count, int data, uint8_t carved);
    bool ClipPolys(const dynamic_array<CarveHull>& hulls);
    // False, leaving the adjacency unbuilt, when the edge records would not fit their indices.
    bool FindNeighbors();

    // Set once a vertex could not be added: the mesh no longer describes the polygons.
    bool Overflowed() const { return m_Overflow; }
    float GetQuantFactor() const { return m_QuantFactor; }
    size_t GetPolyCount() const { return m_Polygons.size(); }
    size_t GetVertexCount() const { return m_Vertices.size(); }
    const Poly& GetPoly(size_t i) const { return m_Polygons[i]; }
    int GetData(size_t i) const { return m_Data[i]; }
    const Vector3f& GetVertex(size_t i) const { return m_Vertices[i]; }
    Vector3f Snap(const Vector3f& v) const;

    // The clipping steps, open to the tests.
    static int SplitPoly(Polygon& out, const Polygon& in, const Plane& plane, float quant, int planeIndex);
    static void Intersection(Polygon& poly, const CarveHull& hull, float quant);
    void Subtract(dynamic_array<Polygon>& result, const Polygon& outer, const Polygon& inner, const CarveHull& hull) const;
    static bool MergePolygons(Polygon& merged, const Polygon& a, const Polygon& b);
    static void MergePolygons(dynamic_array<Polygon>& polygons);

private:
    void FromPoly(Polygon& out, const Poly& poly) const;
    bool EmitTriangle(dynamic_array<Polygon>& result, const Vector3f& a, const Vector3f& b, const Vector3f& c) const;
    uint32_t BucketOf(const Vector3f& snapped) const;
    void RemoveUnusedVertices();
    bool BuildEdgeConnections(dynamic_array<Edge>& edges) const;
    void ConnectPolygons(const dynamic_array<Edge>& edges);

    dynamic_array<Poly> m_Polygons;
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<int> m_Data;
    uint16_t* m_Buckets;
    // Next vertex in the same bucket, one entry per vertex (grown with them, not 65536 up front).
    dynamic_array<uint16_t> m_Next;
    float m_QuantFactor;
    float m_InvQuant;
    bool m_Overflow = false;
};
