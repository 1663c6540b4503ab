/*
 * Cuts convex hulls out of a set of convex polygons and links the remaining ones along shared
 * edges. Points are snapped to a grid and welded through hash chains, and m_Data runs parallel to
 * m_Polygons. For each hull, ClipPolys intersects the polygons with it, covers the part outside
 * with triangles, merges these into larger convex pieces and appends them. FindNeighbors belongs
 * after all adding and clipping, because it renumbers the vertices without rebuilding the chains
 * and stores polygon indices that later moves would make stale.
 */
#include "Runtime/NavMesh/Carving/DynamicMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Corner turn in the horizontal plane: positive where the winding turns the convex way.
inline float Cross2D(const Vector3f& p, const Vector3f& q, const Vector3f& r)
{
    // The result is twice the signed area of the triangle. For (x, z) corners (0,0), (0,1), (1,1)
    // it is 1 * 1 - 0 * 1 = 1, so that turn is convex.
    return (q.z - p.z) * (r.x - p.x) - (q.x - p.x) * (r.z - p.z);
}

inline float TriangleAreaTerm(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // This is four times the squared area. It is compared only with zero, so no square root is
    // needed.
    return SqrMagnitude(Cross(b - a, c - a));
}

inline int Wrap(int i, int n)
{
    // The remainder of a negative number is negative in C++, so n is added before the second
    // remainder: Wrap(-1, 4) gives (-1 + 4) % 4 = 3.
    return ((i % n) + n) % n;
}

// The high bit separates edges made by a hull plane from edges of the source polygon; the low
// seven bits hold the plane or edge index.
const uint8_t kPlaneTag = 0x80;
// Merged triangles of one subtraction; a hexagon minus a hull fans into few more.
const size_t kReservedPieces = 12;
} // namespace

DynamicMesh::DynamicMesh(float step)
    : m_Polygons(kMemNavigation), m_Vertices(kMemNavigation), m_Data(kMemNavigation), m_Next(kMemTempAlloc)
{
    // A whole number of grid cells per unit keeps snapped coordinates exact multiples.
    m_InvQuant = std::trunc(1.0F / step);
    // The negated test also catches NaN. A step of 0.3 gives 3 cells per unit, while a step of 2
    // truncates to 0 and is raised to 1, which avoids a division by zero below.
    if (!(m_InvQuant >= 1.0F))
        m_InvQuant = 1.0F;
    m_QuantFactor = 1.0F / m_InvQuant;
    m_Buckets = static_cast<uint16_t*>(QUARN_MALLOC(kMemTempAlloc, sizeof(uint16_t) * kBucketCount));
    // Chains end at kNone, so each empty bucket must hold that value; filling the bytes with 0xff
    // gives 0xffff in each 16-bit entry.
    std::memset(m_Buckets, 0xff, sizeof(uint16_t) * kBucketCount);
}

DynamicMesh::~DynamicMesh()
{
    QUARN_FREE(kMemTempAlloc, m_Buckets);
}

void DynamicMesh::Reserve(size_t vertexCount, size_t polygonCount)
{
    m_Polygons.reserve(polygonCount);
    m_Data.reserve(polygonCount);
    m_Vertices.reserve(vertexCount);
    m_Next.reserve(vertexCount);
}

Vector3f DynamicMesh::Snap(const Vector3f& v) const
{
    // Adding a half before floor rounds to the nearest cell for negative values too. With 4 cells
    // per unit, 0.3 becomes floor(1.7) / 4 = 0.25 and -0.3 becomes floor(-0.7) / 4 = -0.25.
    return Vector3f(std::floor(v.x * m_InvQuant + 0.5F) * m_QuantFactor, std::floor(v.y * m_InvQuant + 0.5F) * m_QuantFactor,
        std::floor(v.z * m_InvQuant + 0.5F) * m_QuantFactor);
}

uint32_t DynamicMesh::BucketOf(const Vector3f& snapped) const
{
    // The cell number is rounded again, because a snapped coordinate times m_InvQuant can land
    // just below its whole number. Going through int32_t lets negative cells wrap into unsigned
    // values.
    const uint32_t ix = uint32_t(int32_t(std::floor(snapped.x * m_InvQuant + 0.5F)));
    const uint32_t iy = uint32_t(int32_t(std::floor(snapped.y * m_InvQuant + 0.5F)));
    const uint32_t iz = uint32_t(int32_t(std::floor(snapped.z * m_InvQuant + 0.5F)));
    // The mask picks a bucket evenly only if kBucketCount is a power of two.
    return (ix * 0x8da6b343u + iy * 0xd8163841u + iz * 0xcb1ab31fu) & (kBucketCount - 1);
}

// Adds without looking for an equal vertex, so indices follow the order of calls. The vertex still
// joins its chain, where AddVertexChecked can find it later.
void DynamicMesh::AddVertex(const Vector3f& v)
{
    if (m_Vertices.size() >= kMaxVertices)
    {
        m_Overflow = true;
        return;
    }
    const Vector3f snapped = Snap(v);
    const uint32_t bucket = BucketOf(snapped);
    const uint16_t index = uint16_t(m_Vertices.size());
    m_Vertices.push_back(snapped);
    m_Next.push_back(m_Buckets[bucket]);
    m_Buckets[bucket] = index;
}

uint16_t DynamicMesh::AddVertexChecked(const Vector3f& v)
{
    const Vector3f snapped = Snap(v);
    const uint32_t bucket = BucketOf(snapped);
    // Equal points snap to identical coordinates and so share a bucket, which makes an exact
    // comparison along one chain enough.
    for (uint16_t i = m_Buckets[bucket]; i != kNone; i = m_Next[i])
    {
        if (m_Vertices[i] == snapped)
            return i;
    }
    if (m_Vertices.size() >= kMaxVertices)
    {
        // A full mesh returns index 0 as a placeholder, so the result means something only while
        // m_Overflow is unset.
        m_Overflow = true;
        return 0;
    }
    const uint16_t index = uint16_t(m_Vertices.size());
    m_Vertices.push_back(snapped);
    m_Next.push_back(m_Buckets[bucket]);
    m_Buckets[bucket] = index;
    return index;
}

void DynamicMesh::AddPolygon(const uint16_t* vertices, int data, int count)
{
    Poly& poly = m_Polygons.push_back();
    // Zeroing matters for the neighbours, where 0 stands for no neighbour.
    std::memset(&poly, 0, sizeof(poly));
    poly.vertexCount = uint8_t(std::min(count, kMaxVertsPerPoly));
    for (int i = 0; i < poly.vertexCount; ++i)
        poly.vertices[i] = vertices[i];
    m_Data.push_back(data);
}

void DynamicMesh::AddPolygon(const Vector3f* points, int count, int data, uint8_t carved)
{
    uint16_t vertices[kMaxVertsPerPoly];
    count = std::min(count, kMaxVertsPerPoly);
    for (int i = 0; i < count; ++i)
        vertices[i] = AddVertexChecked(points[i]);
    AddPolygon(vertices, data, count);
    // The flag is set last because the other overload clears the whole polygon.
    m_Polygons.back().carved = carved;
}

void DynamicMesh::FromPoly(Polygon& out, const Poly& poly) const
{
    out.count = poly.vertexCount;
    for (int i = 0; i < poly.vertexCount; ++i)
    {
        out.points[i] = m_Vertices[poly.vertices[i]];
        out.tags[i] = uint8_t(i);
    }
}

// Returns 1 if the polygon lies wholly outside the plane, -1 if no cut is needed, and 0 if the
// kept part was written to out. On 1 and -1 out is left untouched, so the caller must go on with
// its input.
int DynamicMesh::SplitPoly(Polygon& out, const Polygon& in, const Plane& plane, float quant, int planeIndex)
{
    float d[kMaxClipVerts];
    float lo = 0, hi = 0;
    for (int i = 0; i < in.count; ++i)
    {
        float v = plane.GetDistanceToPoint(in.points[i]);
        // Corners within quant of the plane count as lying on it. They are kept as they are, and
        // no sliver is cut beside them.
        if (std::fabs(v) < quant)
            v = 0;
        d[i] = v;
        lo = i == 0 ? v : std::min(lo, v);
        hi = i == 0 ? v : std::max(hi, v);
    }
    if (hi < 0)
        return -1;
    if (lo > 0)
        return 1;
    // A single point that is not outside has nothing to split.
    if (in.count == 1)
        return -1;

    // Keep the part with d <= 0; a vertex's tag names the edge that ends at it.
    const uint8_t planeTag = uint8_t(kPlaneTag | planeIndex);
    out.count = 0;
    auto emit = [&out](const Vector3f& p, uint8_t tag) {
        if (out.count < kMaxClipVerts)
        {
            out.points[out.count] = p;
            out.tags[out.count] = tag;
            out.count++;
        }
    };
    for (int cur = 0, prev = in.count - 1; cur < in.count; prev = cur++)
    {
        const float dc = d[cur], dp = d[prev];
        if (dc < 0 && dp > 0)
        {
            // The weights make the distance zero: for dp = 3 and dc = -1, t is 0.25, and 3 * 0.25
            // - 1 * 0.75 = 0. The edge ending here runs along the plane, so it takes the plane's
            // tag.
            const float t = -dc / (dp - dc);
            emit(in.points[prev] * t + in.points[cur] * (1 - t), planeTag);
        }
        else if (dc > 0 && dp < 0)
        {
            // Here the outline leaves the kept side, so the new point ends a shortened source edge
            // and inherits its tag.
            const float t = -dp / (dc - dp);
            emit(in.points[cur] * t + in.points[prev] * (1 - t), in.tags[cur]);
        }
        if (dc <= 0)
            emit(in.points[cur], (dp > 0 && dc == 0) ? planeTag : in.tags[cur]);
    }
    return 0;
}

// Leaves in poly the part inside all hull planes, with tags telling where each edge came from. A
// count of 0 means they do not meet; a mere touch can leave one or two points.
void DynamicMesh::Intersection(Polygon& poly, const CarveHull& hull, float quant)
{
    for (int i = 0; i < poly.count; ++i)
        poly.tags[i] = uint8_t(i);
    // The split writes into the other buffer; the result is copied back once.
    Polygon scratch;
    Polygon* current = &poly;
    Polygon* other = &scratch;
    for (int i = 0; i < hull.count; ++i)
    {
        const int r = SplitPoly(*other, *current, hull.planes[i], quant, i);
        if (r == 1)
        {
            poly.count = 0;
            return;
        }
        // Buffers change roles only after a real split; on -1 the current one is still the valid
        // polygon.
        if (r == 0)
            std::swap(current, other);
    }
    if (current != &poly)
        poly.CopyFrom(*current);
}

// The result says whether the exact triangle had an area, not whether it was stored. A triangle
// that collapses when snapped is dropped but still returns true, so the walk in Subtract goes on.
bool DynamicMesh::EmitTriangle(dynamic_array<Polygon>& result, const Vector3f& a, const Vector3f& b, const Vector3f& c) const
{
    if (TriangleAreaTerm(a, b, c) == 0)
        return false;
    const Vector3f sa = Snap(a), sb = Snap(b), sc = Snap(c);
    if (TriangleAreaTerm(sa, sb, sc) != 0)
    {
        Polygon& tri = result.push_back();
        tri.count = 3;
        tri.points[0] = sa;
        tri.points[1] = sb;
        tri.points[2] = sc;
    }
    return true;
}

// Covers the part of outer beyond inner with triangles. Each plane edge of inner gets a triangle
// to an outer corner, then the gaps between these are fanned along the outer edges. A polygon
// wholly inside the hull has just source edges, so nothing is stored and it disappears.
void DynamicMesh::Subtract(dynamic_array<Polygon>& result, const Polygon& outer, const Polygon& inner, const CarveHull& hull) const
{
    result.resize_uninitialized(0);
    const int n = outer.count;
    const int m = inner.count;
    // Entry i stands for the outer edge that ends at corner i. Edges that inner still shares start
    // out as used, since no ground lies between them and inner.
    bool used[kMaxClipVerts] = {};
    for (int i = 0; i < m; ++i)
    {
        if (inner.tags[i] < kPlaneTag && inner.tags[i] < n)
            used[inner.tags[i]] = true;
    }
    if (m == 1)
    {
        // With inner a single point, the triangles fan around it; those on edges through the point
        // have no area and are dropped.
        for (int i = 0; i < n; ++i)
        {
            if (!used[i])
                EmitTriangle(result, inner.points[0], outer.points[i], outer.points[Wrap(i + 1, n)]);
        }
        return;
    }

    // For inner corner i, A holds the outer corner chosen for the plane edge ending there and B
    // the one for the plane edge starting there; -1 means there is none.
    int A[kMaxClipVerts], B[kMaxClipVerts];
    std::fill(A, A + m, -1);
    std::fill(B, B + m, -1);
    for (int i = 0; i < m; ++i)
    {
        if ((inner.tags[i] & kPlaneTag) == 0)
            continue;
        const int k = inner.tags[i] & 0x7f;
        if (k >= hull.count)
            continue;
        const int prev = Wrap(i - 1, m);
        int best = -1;
        float bestDistance = 0;
        for (int j = 0; j < n; ++j)
        {
            const float d = hull.planes[k].GetDistanceToPoint(outer.points[j]);
            // The outer corner farthest beyond the plane becomes the apex. If none lies beyond it,
            // the edge is on the outer border and needs no triangle.
            if (d > 0 && (best == -1 || d > bestDistance))
            {
                best = j;
                bestDistance = d;
            }
        }
        if (best == -1)
            continue;
        A[i] = best;
        B[prev] = best;
        EmitTriangle(result, inner.points[i], inner.points[prev], outer.points[best]);
    }

    for (int i = 0; i < m; ++i)
    {
        // Walks forward from A[i] to B[i], joining each outer edge to inner corner i. If B[i] is
        // -1, the walk ends at a used edge or at a triangle without area, where the inner corner
        // lies in line with that edge.
        if (A[i] != -1 && A[i] != B[i])
        {
            int k = A[i];
            for (int guard = 0; guard < n; ++guard)
            {
                const int next = Wrap(k + 1, n);
                if (used[next])
                    break;
                if (!EmitTriangle(result, inner.points[i], outer.points[k], outer.points[next]))
                    break;
                used[next] = true;
                if (next == B[i])
                    break;
                k = next;
            }
        }
        // The same gap walked backwards from B[i]. After a complete forward walk the edge ending
        // at B[i] is already used, so this stops at once.
        if (B[i] != -1 && B[i] != A[i])
        {
            int k = B[i];
            for (int guard = 0; guard < n; ++guard)
            {
                if (used[k])
                    break;
                const int prev = Wrap(k - 1, n);
                if (!EmitTriangle(result, inner.points[i], outer.points[prev], outer.points[k]))
                    break;
                used[k] = true;
                if (prev == A[i])
                    break;
                k = prev;
            }
        }
    }
}

// Joins two convex polygons over one shared edge if the result is still convex and small enough.
// On failure merged is not written.
bool DynamicMesh::MergePolygons(Polygon& merged, const Polygon& a, const Polygon& b)
{
    const int na = a.count, nb = b.count;
    // The two ends of the shared edge are counted in both polygons, so two triangles make 3 + 3 -
    // 2 = 4 corners.
    if (na < 3 || nb < 3 || na + nb - 2 > kMaxVertsPerPoly)
        return false;
    int ia = -1, jb = -1;
    for (int i = 0; i < na && ia == -1; ++i)
    {
        for (int step = 1; step <= nb; ++step)
        {
            const int j = step % nb;
            // With equal winding, a shared edge runs in opposite directions in the two polygons,
            // so b is stepped backwards. Exact comparison works because EmitTriangle stores
            // snapped points.
            if (a.points[i] == b.points[j] && a.points[Wrap(i + 1, na)] == b.points[Wrap(j - 1, nb)])
            {
                ia = i;
                jb = j;
                break;
            }
        }
    }
    if (ia == -1)
        return false;
    // Only the two ends of the shared edge get a new angle, so these tests reject most bad pairs
    // before the outline is built.
    if (!(Cross2D(a.points[Wrap(ia - 1, na)], a.points[ia], b.points[Wrap(jb + 1, nb)]) > 0))
        return false;
    if (!(Cross2D(a.points[Wrap(ia + 1, na)], a.points[Wrap(ia + 2, na)], b.points[Wrap(jb - 2, nb)]) > 0))
        return false;

    Polygon out;
    out.count = 0;
    // Takes a from behind the shared edge round to the corner before it, then b from the shared
    // start. Each end of the edge thus appears once.
    for (int k = 1; k < na; ++k)
        out.points[out.count++] = a.points[Wrap(ia + k, na)];
    for (int k = 0; k < nb - 1; ++k)
        out.points[out.count++] = b.points[Wrap(jb + k, nb)];
    // Edge tags mean nothing once a piece is merged.
    std::fill(out.tags, out.tags + out.count, uint8_t(0));
    for (int k = 0; k < out.count; ++k)
    {
        // The full outline must pass a stricter limit than zero, which also refuses nearly
        // straight corners.
        if (!(Cross2D(out.points[Wrap(k - 1, out.count)], out.points[k], out.points[Wrap(k + 1, out.count)]) > 0.01F))
            return false;
    }
    merged.CopyFrom(out);
    return true;
}

void DynamicMesh::MergePolygons(dynamic_array<Polygon>& polygons)
{
    Polygon current, merged;
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        current.CopyFrom(polygons[i]);
        // Going down from the end keeps the indices still to be visited valid when an entry is
        // erased.
        for (size_t j = polygons.size() - 1; j > i; --j)
        {
            if (MergePolygons(merged, current, polygons[j]))
            {
                current.CopyFrom(merged);
                polygons.erase(polygons.begin() + j);
            }
        }
        polygons[i].CopyFrom(current);
    }
}

bool DynamicMesh::ClipPolys(const dynamic_array<CarveHull>& hulls)
{
    bool cut = false;
    dynamic_array<Polygon> pieces(kMemTempAlloc);
    pieces.reserve(kReservedPieces);
    Polygon outer, inner;
    for (const CarveHull& hull : hulls)
    {
        // The count is fixed before pieces are appended: they already lie outside this hull, but
        // the next hull tests them like any other polygon.
        const size_t count = m_Polygons.size();
        size_t removed = 0;
        // After an overflow no further polygon is cut, because new pieces would get placeholder
        // indices.
        for (size_t k = 0; k < count && !m_Overflow; ++k)
        {
            FromPoly(inner, m_Polygons[k]);
            Intersection(inner, hull, m_QuantFactor);
            if (inner.count == 0)
                continue;
            cut = true;
            FromPoly(outer, m_Polygons[k]);
            Subtract(pieces, outer, inner, hull);
            MergePolygons(pieces);
            // Read before slot k is overwritten, since each piece inherits it.
            const int data = m_Data[k];
            // The dropped slots gather at the front, the kept polygons keep their order.
            m_Polygons[k] = m_Polygons[removed];
            m_Data[k] = m_Data[removed];
            ++removed;
            for (const Polygon& piece : pieces)
                AddPolygon(piece.points, piece.count, data, 1);
        }
        if (removed > 0)
        {
            // The removed slots all lie at the front, so one move per array closes the gap. Both
            // arrays must shift by the same amount to stay parallel.
            const size_t left = m_Polygons.size() - removed;
            std::memmove(m_Polygons.data(), m_Polygons.data() + removed, left * sizeof(Poly));
            std::memmove(m_Data.data(), m_Data.data() + removed, left * sizeof(int));
            m_Polygons.resize_uninitialized(left);
            m_Data.resize_uninitialized(left);
        }
    }
    return cut;
}

void DynamicMesh::RemoveUnusedVertices()
{
    // Maps old to new indices and numbers vertices by first use. If the polygons use 7, 2, 7, then
    // 7 becomes 0 and 2 becomes 1, and vertices without a polygon vanish.
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    remap.resize_initialized(m_Vertices.size(), kNone);
    dynamic_array<Vector3f> kept(kMemNavigation);
    kept.reserve(m_Vertices.size());
    for (Poly& poly : m_Polygons)
    {
        for (int i = 0; i < poly.vertexCount; ++i)
        {
            uint16_t& to = remap[poly.vertices[i]];
            if (to == kNone)
            {
                to = uint16_t(kept.size());
                kept.push_back(m_Vertices[poly.vertices[i]]);
            }
            poly.vertices[i] = to;
        }
    }
    m_Vertices.resize_uninitialized(kept.size());
    if (!kept.empty())
        std::memcpy(m_Vertices.data(), kept.data(), kept.size() * sizeof(Vector3f));
}

bool DynamicMesh::BuildEdgeConnections(dynamic_array<Edge>& edges) const
{
    const size_t polyCount = m_Polygons.size();
    // Polygon and edge numbers must fit in 16 bits and stay below kNone, even after
    // ConnectPolygons adds 1.
    if (polyCount >= kNone || polyCount * kMaxVertsPerPoly >= kMaxEdges)
        return false;
    dynamic_array<uint16_t> firstEdge(kMemTempAlloc);
    firstEdge.resize_initialized(m_Vertices.size(), kNone);
    dynamic_array<uint16_t> nextEdge(kMemTempAlloc);
    nextEdge.resize_initialized(polyCount * kMaxVertsPerPoly, kNone);
    edges.reserve(polyCount * kMaxVertsPerPoly / 2 + 1);
    for (size_t p = 0; p < polyCount; ++p)
    {
        const Poly& poly = m_Polygons[p];
        for (int e = 0; e < poly.vertexCount; ++e)
        {
            const uint16_t a = poly.vertices[e];
            const uint16_t b = poly.vertices[(e + 1) % poly.vertexCount];
            // The first pass records the edges that run from a lower to a higher vertex, chained
            // by the lower one. The second meets the opposite direction: if polygon 0 has 2 to 5
            // and polygon 1 has 5 to 2, polygon 1 finds the record through vertex 2.
            if (a < b)
            {
                const uint16_t index = uint16_t(edges.size());
                Edge& edge = edges.push_back();
                edge.vertA = a;
                edge.vertB = b;
                edge.polyA = uint16_t(p);
                edge.edgeA = uint16_t(e);
                edge.polyB = kNone;
                edge.edgeB = kNone;
                nextEdge[index] = firstEdge[a];
                firstEdge[a] = index;
            }
        }
    }
    for (size_t p = 0; p < polyCount; ++p)
    {
        const Poly& poly = m_Polygons[p];
        for (int e = 0; e < poly.vertexCount; ++e)
        {
            const uint16_t a = poly.vertices[e];
            const uint16_t b = poly.vertices[(e + 1) % poly.vertexCount];
            // Rising edges are recorded already, and an edge between equal vertices is none. A
            // falling edge without a partner matches nothing and stays open.
            if (a <= b)
                continue;
            for (uint16_t i = firstEdge[b]; i != kNone; i = nextEdge[i])
            {
                Edge& edge = edges[i];
                if (edge.vertA == b && edge.vertB == a)
                {
                    edge.polyB = uint16_t(p);
                    edge.edgeB = uint16_t(e);
                    break;
                }
            }
        }
    }
    return true;
}

void DynamicMesh::ConnectPolygons(const dynamic_array<Edge>& edges)
{
    for (const Edge& edge : edges)
    {
        if (edge.polyB == kNone)
            continue;
        // Neighbours are stored plus one, so polygon 0 is stored as 1 and stays distinct from 0,
        // no neighbour.
        m_Polygons[edge.polyA].neighbours[edge.edgeA] = uint16_t(edge.polyB + 1);
        m_Polygons[edge.polyB].neighbours[edge.edgeB] = uint16_t(edge.polyA + 1);
    }
}

bool DynamicMesh::FindNeighbors()
{
    // Vertices must be renumbered first, because the edges store vertex indices. If this returns
    // false, the vertices are already compacted but no neighbours were set.
    RemoveUnusedVertices();
    dynamic_array<Edge> edges(kMemTempAlloc);
    if (!BuildEdgeConnections(edges))
        return false;
    ConnectPolygons(edges);
    return true;
}
