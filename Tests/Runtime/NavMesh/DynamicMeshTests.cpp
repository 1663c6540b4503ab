// The editable mesh: welding on the grid, subtracting hulls (inside, outside, touching), the
// merge rules and the index limits.

#include <gtest/gtest.h>

#include "Runtime/NavMesh/Carving/DynamicMesh.h"
#include "Tests/Runtime/NavMesh/CarvingTestSupport.h"

namespace
{
// The axis-aligned box [lo, hi] as six outward planes.
CarveHull BoxHull(const Vector3f& lo, const Vector3f& hi)
{
    // Planes are filled in pairs per axis, so count ends at 6. A plane's value is normal · p + d,
    // negative inside. For lo.x = 1 the first plane gives 1 - x, which is -0.5 at x = 1.5 and
    // positive at x = 0.5.
    CarveHull hull;
    for (int k = 0; k < 3; ++k)
    {
        Vector3f n(0, 0, 0);
        n[k] = 1;
        hull.planes[hull.count++] = Plane(-n, lo[k]);
        hull.planes[hull.count++] = Plane(n, -hi[k]);
    }
    return hull;
}

// The unit square at y = 0 as one polygon, wound as tiles are.
void AddUnitSquare(DynamicMesh& mesh, float x = 0, float z = 0)
{
    // The corner order matters to the neighbour test: edge 0 runs along the low x side from z to z
    // + 1, and edge 2 comes back along the high x side. Two squares side by side therefore share
    // edge 2 of the left one and edge 0 of the right one.
    const Vector3f points[4] = {{x, 0, z}, {x, 0, z + 1}, {x + 1, 0, z + 1}, {x + 1, 0, z}};
    // The 7 is the polygon's data value. The clip test reads it back through GetData to see that a
    // rebuilt polygon still carries it.
    mesh.AddPolygon(points, 4, 7, 0);
}

// Sums the polygons one by one, so an overlap would count twice. The clip test pairs this sum with
// the polygon count for that reason.
double MeshArea(const DynamicMesh& mesh)
{
    double area = 0;
    for (size_t p = 0; p < mesh.GetPolyCount(); ++p)
    {
        std::vector<Vector3f> points;
        for (int j = 0; j < mesh.GetPoly(p).vertexCount; ++j)
            points.push_back(mesh.GetVertex(mesh.GetPoly(p).vertices[j]));
        area += CarvingTest::PolygonArea(points);
    }
    return area;
}

// The points go in without a bound check, so a caller must stay within the capacity of the
// polygon's array. The largest one built here is the hexagon.
DynamicMesh::Polygon MakePolygon(std::initializer_list<Vector3f> points)
{
    DynamicMesh::Polygon polygon;
    for (const Vector3f& p : points)
        polygon.points[polygon.count++] = p;
    return polygon;
}
} // namespace

TEST(DynamicMeshTest, PointsSnappingToOneGridPointWeldThere)
{
    // In steps of 1/16, a is (16.16, 0, -0.32) and b is (15.68, 0.32, 0.16). Both round to (16, 0,
    // 0), so they get one index. c has x = 16.64, which rounds to 17 and gives 1.0625.
    DynamicMesh mesh(1.0F / 16.0F);
    EXPECT_EQ(mesh.GetQuantFactor(), 1.0F / 16.0F);
    const uint16_t a = mesh.AddVertexChecked(Vector3f(1.01F, 0.0F, -0.02F));
    const uint16_t b = mesh.AddVertexChecked(Vector3f(0.98F, 0.02F, 0.01F));
    const uint16_t c = mesh.AddVertexChecked(Vector3f(1.04F, 0.0F, 0.0F));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(mesh.GetVertex(a), Vector3f(1, 0, 0));
    EXPECT_EQ(mesh.GetVertex(c), Vector3f(1.0625F, 0, 0));
    // The step becomes the reciprocal of a whole number.
    EXPECT_EQ(DynamicMesh(10.0F * 6.103515625e-05F).GetQuantFactor(), 1.0F / 1638.0F);
}

TEST(DynamicMeshTest, PolygonsInsideGoOutsideStayAndTouchingOnesAreRebuiltCarved)
{
    struct Case
    {
        const char* name;
        Vector3f lo, hi;
        // The expected result of ClipPolys and also the carved flag of what is left. A hull that
        // only touches the square counts as a cut although no area goes, which is why this is kept
        // apart from areaLeft.
        bool cut;
        size_t polygonsLeft;
        double areaLeft;
    };
    // The boxes reach from y = -1 to 1, so the square at y = 0 lies well within their height and
    // only x and z decide. The notch takes 0.5 x 0.5 from the corner. The L that remains has area
    // 0.75 and is not convex, so it needs two polygons.
    const Case cases[] = {
        {"inside", {-1, -1, -1}, {2, 1, 2}, true, 0, 0.0},
        {"outside", {3, -1, 3}, {4, 1, 4}, false, 1, 1.0},
        {"along an edge", {1, -1, -1}, {2, 1, 2}, true, 1, 1.0},
        {"at a corner", {1, -1, 1}, {2, 1, 2}, true, 1, 1.0},
        {"half", {0.5F, -1, -1}, {2, 1, 2}, true, 1, 0.5},
        {"a notch", {0.5F, -1, 0.5F}, {2, 1, 2}, true, 2, 0.75},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // With a step of 1/64 the cut at 0.5 falls exactly on a grid point (32 steps), so snapping
        // does not change the areas compared below.
        DynamicMesh mesh(1.0F / 64.0F);
        AddUnitSquare(mesh);
        dynamic_array<CarveHull> hulls(kMemTempAlloc);
        hulls.push_back(BoxHull(c.lo, c.hi));
        EXPECT_EQ(mesh.ClipPolys(hulls), c.cut);
        ASSERT_EQ(mesh.GetPolyCount(), c.polygonsLeft);
        EXPECT_NEAR(MeshArea(mesh), c.areaLeft, 1e-6);
        for (size_t p = 0; p < mesh.GetPolyCount(); ++p)
        {
            EXPECT_EQ(mesh.GetPoly(p).carved, c.cut ? 1 : 0);
            EXPECT_EQ(mesh.GetData(p), 7);
        }
    }
}

TEST(DynamicMeshTest, MergesBeyondSixVerticesOrWithAFlatCornerAreRefused)
{
    DynamicMesh::Polygon merged;
    // a and each b share the diagonal from (0, 0) to (1, 1) and run along it in opposite
    // directions, which is what lets them join into one outline.
    const DynamicMesh::Polygon a = MakePolygon({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    // The merged quad's corner at (1, 1) turns by 1 - z of the new point.
    struct Case
    {
        float z;
        bool merges;
    };
    // The turns are 1, 0.02 and 0.005. The limit for a corner that counts as flat thus lies
    // between 0.005 and 0.02, and a change of that tolerance beyond these bounds shows up here.
    for (Case c : {Case{0.0F, true}, Case{0.98F, true}, Case{0.995F, false}})
    {
        const DynamicMesh::Polygon b = MakePolygon({{0, 0, 0}, {1, 0, 1}, {2, 0, c.z}});
        EXPECT_EQ(DynamicMesh::MergePolygons(merged, a, b), c.merges) << c.z;
        if (c.merges)
        {
            // Two triangles have six corners, and the two ends of the shared edge are each counted
            // once: 3 + 3 - 2 = 4. The same sum gives 6 + 3 - 2 = 7 for the hexagon below.
            EXPECT_EQ(merged.count, 4);
        }
    }
    // A hexagon and a triangle on one of its edges would give seven.
    const DynamicMesh::Polygon hexagon = MakePolygon({{0, 0, 0}, {-1, 0, 1}, {0, 0, 2}, {1, 0, 2}, {2, 0, 1}, {1, 0, 0}});
    const DynamicMesh::Polygon cap = MakePolygon({{0, 0, 0}, {1, 0, 0}, {0.5F, 0, -1}});
    EXPECT_FALSE(DynamicMesh::MergePolygons(merged, hexagon, cap));
    // Five vertices would be within the limit, so the count is not the reason here. The square and
    // the cap both run from (0, 0) to (1, 0) in the same direction and lie on the same side of
    // that edge, so they are not neighbours across it.
    const DynamicMesh::Polygon square = MakePolygon({{0, 0, 0}, {1, 0, 0}, {1, 0, -1}, {0, 0, -1}});
    EXPECT_FALSE(DynamicMesh::MergePolygons(merged, square, cap));

    // The list form folds what merges and keeps the rest.
    dynamic_array<DynamicMesh::Polygon> list(kMemTempAlloc);
    list.push_back(a);
    // Completes the unit square with a across the diagonal. The next triangle, near (5, 5), shares
    // no edge with either and must survive unchanged as the second entry.
    list.push_back(MakePolygon({{0, 0, 0}, {1, 0, 1}, {1, 0, 0}}));
    list.push_back(MakePolygon({{5, 0, 5}, {5, 0, 6}, {6, 0, 6}}));
    DynamicMesh::MergePolygons(list);
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0].count, 4);
}

TEST(DynamicMeshTest, NeighboursComeFromSharedEdgesAndUnusedVerticesGo)
{
    DynamicMesh mesh(1.0F / 64.0F);
    // No polygon uses this vertex. It is added first so that the later vertices sit after it, and
    // its removal has to renumber the indices the polygons hold.
    mesh.AddVertexChecked(Vector3f(9, 0, 9));
    AddUnitSquare(mesh, 0, 0);
    AddUnitSquare(mesh, 1, 0);
    AddUnitSquare(mesh, 0, 1);
    dynamic_array<CarveHull> hulls(kMemTempAlloc);
    // A notch in the top square's far edge.
    hulls.push_back(BoxHull(Vector3f(0.25F, -1, 1.75F), Vector3f(0.5F, 1, 3)));
    // The hull spans x from 0.25 to 0.5 and z from 1.75 up, so it reaches only the square at z =
    // 1. The other two stay uncarved, which is how they are found again below.
    ASSERT_TRUE(mesh.ClipPolys(hulls));
    ASSERT_TRUE(mesh.FindNeighbors());
    for (size_t v = 0; v < mesh.GetVertexCount(); ++v)
        EXPECT_NE(mesh.GetVertex(v), Vector3f(9, 0, 9));
    // The two uncut squares share the edge x = 1: edge 2 of the left one, edge 0 of the right.
    int left = -1, right = -1;
    // Clipping may reorder polygons, so the squares are looked up and not assumed to be at fixed
    // indices. An uncut square still starts at its low corner, so x = 0 at vertex 0 marks the left
    // one.
    for (size_t p = 0; p < mesh.GetPolyCount(); ++p)
    {
        if (mesh.GetPoly(p).carved == 0)
            (mesh.GetVertex(mesh.GetPoly(p).vertices[0]).x == 0 ? left : right) = int(p);
    }
    ASSERT_NE(left, -1);
    ASSERT_NE(right, -1);
    // A neighbour is stored as the polygon's index plus one, which leaves 0 free to mean an open
    // edge. Code that follows a link has to subtract one first.
    EXPECT_EQ(mesh.GetPoly(size_t(left)).neighbours[2], right + 1);
    EXPECT_EQ(mesh.GetPoly(size_t(right)).neighbours[0], left + 1);
    // Every link is mirrored.
    for (size_t p = 0; p < mesh.GetPolyCount(); ++p)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(p);
        for (int e = 0; e < poly.vertexCount; ++e)
        {
            if (poly.neighbours[e] == 0)
                continue;
            const DynamicMesh::Poly& other = mesh.GetPoly(poly.neighbours[e] - 1U);
            bool back = false;
            for (int f = 0; f < other.vertexCount; ++f)
                back = back || other.neighbours[f] == p + 1;
            EXPECT_TRUE(back) << p << " " << e;
        }
    }
}

TEST(DynamicMeshTest, TheVertexLimitIsCaughtBeforeIndicesWrap)
{
    DynamicMesh mesh(1.0F);
    // Each i gives a distinct grid point on a step of 1, from (0, 0) to (254, 255), so 0xffff
    // vertices with indices 0 to 0xfffe fill the mesh without any being a duplicate.
    for (int i = 0; i < 0xffff; ++i)
        mesh.AddVertex(Vector3f(float(i % 256), 0, float(i / 256)));
    EXPECT_FALSE(mesh.Overflowed());
    EXPECT_EQ(mesh.GetVertexCount(), 0xffffU);
    // (3, 0, 0) is already vertex 3, so a full mesh can still answer for it. The next point is
    // new: it sets the overflow flag and the count stays where it was.
    EXPECT_EQ(mesh.AddVertexChecked(Vector3f(3, 0, 0)), 3);
    mesh.AddVertexChecked(Vector3f(0, 0, 1000));
    EXPECT_TRUE(mesh.Overflowed());
    EXPECT_EQ(mesh.GetVertexCount(), 0xffffU);
}
