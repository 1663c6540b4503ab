// The framework's generated meshes: one own mesh per component, rebuilt once per late update during
// play and at once in edit mode; the gradient plane; strips of segment columns and of control points.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/VX/Mesh/ProceduralStrips.h"
#include "Tests/Scripts/VX/FrameworkScene.h"
#include "Tests/Scripts/VX/MeshArrays.h"

namespace VXMeshTests
{
// Counts its builds.
class CountingMesh : public ProceduralMesh_PlaneGradient_2Colors
{
    OXBIND_CLASS(CountingMesh, ProceduralMesh_PlaneGradient_2Colors)
public:
    // The counter lives in the class, not in a component, so it sums the builds of every
    // CountingMesh and outlives a test. Returning a reference lets the fixture set it back to 0.
    static int& Builds()
    {
        static int builds = 0;
        return builds;
    }

protected:
    // The count rises once per real build, not per request, and the base then fills the mesh as
    // usual, so counting changes nothing in the geometry.
    void OnBuildMesh(Oxbind::Ref<QuarnEngine::Mesh> mesh) override
    {
        ++Builds();
        ProceduralMesh_PlaneGradient_2Colors::OnBuildMesh(mesh);
    }
};
} // namespace VXMeshTests

OXBIND_DEFINE_CLASS(VXMeshTests, CountingMesh)
void VXMeshTests::CountingMesh::Bind(Oxbind::ClassBuilder<CountingMesh>& c)
{
    c.Override("OnBuildMesh", &CountingMesh::OnBuildMesh, Oxbind::Access::Protected);
}

namespace
{
using Oxbind::Array;
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::GameObject;
using QuarnEngine::Mesh;
using QuarnEngine::MeshFilter;
using QuarnEngine::MeshRenderer;
using ScriptObject = QuarnEngine::Object;
using QuarnEngine::Vector3;
using VXMeshTests::CountingMesh;
using namespace Oxbind::Literals;

void RegisterMeshTestAssembly(Oxbind::AssemblyBuilder& assembly) { assembly.Class<CountingMesh>(); }

class ProceduralMeshScene : public StartedFrameworkScene
{
protected:
    // Hands the registration function to the fixture by pointer. CountingMesh is a script class of
    // this test's own, so it has to be registered before a component of it can be added.
    std::vector<TestAssembly> TestAssemblies() const override { return {{"VX.MeshTests.dll", &RegisterMeshTestAssembly}}; }
    void SetUp() override
    {
        // Reset before the base starts the scene, because the static count would otherwise carry
        // over from a test run earlier in the same process.
        CountingMesh::Builds() = 0;
        StartedFrameworkScene::SetUp();
    }
};

using MeshArrays::Items;

// Collects y in vertex order, so a comparison with a list checks the order of the vertices as well
// as their heights.
std::vector<float> Heights(Ref<Mesh> mesh)
{
    std::vector<float> ys;
    for (const Vector3& v : *mesh->get_vertices())
        ys.push_back(v.y);
    return ys;
}

// The shape is centred on its object: a local height of 4 puts its edges at y -2 and 2, the
// heights the gradient test expects.
Ref<vx::vxRectangleShape> Rectangle(Ref<GameObject> object)
{
    Ref<vx::vxRectangleShape> shape = object->AddComponent<vx::vxRectangleShape>();
    shape->set_LocalSize(QuarnEngine::Vector2(2, 4));
    return shape;
}

TEST_F(ProceduralMeshScene, RequestsDuringPlayCostOneRebuildAtTheNextLateUpdate)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Plane"_s);
    Ref<CountingMesh> plane = object->AddComponent<CountingMesh>();
    // Awake builds through the first read of the mesh, then once more.
    const int awake = CountingMesh::Builds();
    // Only a lower bound, since the number of builds on waking is not what this test is about.
    // Every later check is relative to this value.
    EXPECT_GE(awake, 1);
    RunFrames(1);
    // A frame in which nothing was requested builds nothing.
    EXPECT_EQ(CountingMesh::Builds(), awake);
    plane->set_ColorTop(Color(0, 0, 1, 1));
    plane->set_ColorBottom(Color(1, 1, 0, 1));
    plane->SetColors(Color(0, 0, 1, 1), Color(1, 1, 0, 1));
    // Four colours are written through three calls, and none of them has built yet: during play a
    // setter only leaves a request behind.
    EXPECT_EQ(CountingMesh::Builds(), awake);
    RunFrames(3);
    // Three frames follow but the count rises by one, so the requests merge into a single build
    // and that build clears them.
    EXPECT_EQ(CountingMesh::Builds(), awake + 1);

    // Each channel is 1e-6 away from the blue (0, 0, 1, 1) set above. Colours that close count as
    // equal, so this write requests no rebuild.
    plane->set_ColorTop(Color(1e-6F, 1e-6F, 1 - 1e-6F, 1 - 1e-6F));
    RunFrames(1);
    EXPECT_EQ(CountingMesh::Builds(), awake + 1);

    // Outside play a write rebuilds before it returns.
    SetIsWorldPlaying(false);
    // No frame runs between this write and the check, so the second extra build can only come from
    // the setter itself. White is far enough from the current colour to count as a change.
    plane->set_ColorTop(Color(1, 1, 1, 1));
    SetIsWorldPlaying(true);
    EXPECT_EQ(CountingMesh::Builds(), awake + 2);
}

TEST_F(ProceduralMeshScene, WithoutARectangleStillShowsAnEmptyNamedMesh)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Gradient"_s);
    Ref<ProceduralMesh_PlaneGradient_2Colors> plane = object->AddComponent<ProceduralMesh_PlaneGradient_2Colors>();
    // No rectangle was assigned, yet the getter returns a real mesh with no vertices instead of
    // null.
    Ref<Mesh> mesh = plane->get_MeshInstance();
    EXPECT_EQ(mesh->get_vertexCount(), 0);
    // The name is made from the game object's name followed by a fixed suffix.
    EXPECT_EQ(mesh->get_name()->ToUTF8(), "Gradient Procedural Mesh");
    EXPECT_TRUE(object->GetComponent<MeshFilter>()->get_sharedMesh() == mesh);
    // The test added neither a filter nor a renderer, so both came with the mesh component.
    EXPECT_TRUE(ScriptObject::op_Implicit(object->GetComponent<MeshRenderer>()));

    ScriptObject::DestroyImmediate(plane);
    // The component owns its mesh: destroying one destroys the other. The Ref itself is still set,
    // and the conversion to bool reports that the engine object behind it is gone.
    EXPECT_FALSE(ScriptObject::op_Implicit(mesh));
}

TEST_F(ProceduralMeshScene, GradientPlaneCoversItsRectangleTopColourAbove)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Gradient"_s);
    Ref<ProceduralMesh_PlaneGradient_2Colors> plane = object->AddComponent<ProceduralMesh_PlaneGradient_2Colors>();
    // The rectangle is assigned after the component was added, so the test asks for a build
    // explicitly before it reads the mesh.
    plane->rectangleShape = Rectangle(object);
    plane->UpdateMesh();
    Ref<Mesh> mesh = plane->get_MeshInstance();
    EXPECT_EQ(Heights(mesh), (std::vector<float>{-2, 2, 2, -2}));
    // The four vertices run low, high, high, low round the outline. The triangles 0 1 3 and 3 1 2
    // share the diagonal from 1 to 3 and together cover the quad.
    EXPECT_EQ(Items(mesh->get_triangles()), (std::vector<int32_t>{0, 1, 3, 3, 1, 2}));
    std::vector<float> reds;
    for (const Color& c : *mesh->get_colors())
        reds.push_back(c.r);
    // Red follows the heights checked above: 1 at the two vertices with y 2, and 0 at the two with
    // y -2.
    EXPECT_EQ(reds, (std::vector<float>{0, 1, 1, 0}));
    // A new plane's colours: opaque red above, opaque green below.
    std::vector<std::vector<float>> colors;
    for (const Color& c : *mesh->get_colors())
        colors.push_back({c.r, c.g, c.b, c.a});
    EXPECT_EQ(colors, (std::vector<std::vector<float>>{{0, 1, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}));
}

TEST_F(ProceduralMeshScene, AClonedComponentBuildsItsOwnMesh)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Original"_s);
    Ref<ProceduralMesh_PlaneGradient_2Colors> plane = object->AddComponent<ProceduralMesh_PlaneGradient_2Colors>();
    plane->rectangleShape = Rectangle(object);
    plane->UpdateMesh();
    Ref<Mesh> mesh = plane->get_MeshInstance();

    // Cloning copies the component together with its fields, so the copy must not go on using the
    // original's mesh.
    Ref<GameObject> clone = Oxbind::Cast<GameObject>(ScriptObject::Instantiate(object));
    Ref<ProceduralMesh_PlaneGradient_2Colors> copy = clone->GetComponent<ProceduralMesh_PlaneGradient_2Colors>();
    Ref<Mesh> copyMesh = copy->get_MeshInstance();
    // Two distinct meshes, and each object's filter shows its own. With a shared mesh, rebuilding
    // or destroying one component would alter the other's picture.
    EXPECT_FALSE(copyMesh == mesh);
    EXPECT_TRUE(clone->GetComponent<MeshFilter>()->get_sharedMesh() == copyMesh);
    EXPECT_TRUE(ScriptObject::op_Implicit(mesh));
    EXPECT_TRUE(object->GetComponent<MeshFilter>()->get_sharedMesh() == mesh);
    // The original keeps its four vertices and its name: building the clone's mesh neither cleared
    // nor renamed it.
    EXPECT_EQ(mesh->get_vertexCount(), 4);
    EXPECT_EQ(mesh->get_name()->ToUTF8(), "Original Procedural Mesh");
}

// Makes a child of the strip but does not list it: the caller adds it to the strip's segments. The
// position is set after the parent, so x is measured in the strip's own space.
Ref<ProceduralMesh_Strip_Segment> Segment(Ref<GameObject> strip, float x)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Segment"_s);
    object->get_transform()->SetParent(strip->get_transform());
    object->get_transform()->set_localPosition(Vector3(x, 0, 0));
    return object->AddComponent<ProceduralMesh_Strip_Segment>();
}

TEST_F(ProceduralMeshScene, StripsJoinSegmentColumnsWithQuadsAndFans)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Strip"_s);
    Ref<ProceduralMesh_Strip> strip = object->AddComponent<ProceduralMesh_Strip>();
    Ref<ProceduralMesh_Strip_Segment> first = Segment(object, 0), second = Segment(object, 1);
    strip->segments->Add(first);
    strip->UpdateMesh();
    EXPECT_EQ(strip->get_MeshInstance()->get_vertexCount(), 4);
    // A single column has four vertices but no neighbour to join, so there are no triangles yet.
    EXPECT_EQ(strip->get_MeshInstance()->get_triangles()->get_Length(), 0);

    strip->segments->Add(second);
    strip->UpdateMesh();
    Ref<Mesh> mesh = strip->get_MeshInstance();
    // Each column lists its vertices from the bottom up: the band's edges at -0.5 and 0.5, with an
    // extension of 0.5 beyond each, which reaches -1 and 1.
    EXPECT_EQ(Heights(mesh), (std::vector<float>{-1, -0.5F, 0.5F, 1, -1, -0.5F, 0.5F, 1}));
    // The second column starts at index 4, so step i joins i, i+1, i+4 and i+5. For i = 1 that
    // gives 1 2 5 and 5 2 6. Three steps make six triangles.
    EXPECT_EQ(Items(mesh->get_triangles()), (std::vector<int32_t>{0, 1, 4, 4, 1, 5, 1, 2, 5, 5, 2, 6, 2, 3, 6, 6, 3, 7}));
    std::vector<float> us, vs;
    for (const auto& uv : *mesh->get_uv())
    {
        us.push_back(uv.x);
        vs.push_back(uv.y);
    }
    // Here u runs from 0 at the first column to 1 at the last. The extensions repeat the v of the
    // band edge they start from, hence 0 0 1 1 and not four different values.
    EXPECT_EQ(us, (std::vector<float>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(vs, (std::vector<float>{0, 0, 1, 1, 0, 0, 1, 1}));

    // A two-vertex column joined to a four-vertex one: one quad, then a fan around its upper vertex.
    first->topExtension = first->bottomExtension = 0;
    strip->flipUV = true;
    strip->UpdateMesh();
    // An extension of 0 adds no vertex, so the first column shrinks to the band's two edges. The
    // mesh variable was read before this update: the strip refills the same mesh object.
    EXPECT_EQ(Heights(mesh), (std::vector<float>{-0.5F, 0.5F, -1, -0.5F, 0.5F, 1}));
    // The first column is now 0 and 1, the second 2 to 5. The quad is 0 1 2 and 2 1 3; the fan 1 4
    // 3 and 1 5 4 reaches the remaining vertices.
    EXPECT_EQ(Items(mesh->get_triangles()), (std::vector<int32_t>{0, 1, 2, 2, 1, 3, 1, 4, 3, 1, 5, 4}));
    // With flipUV set, the lower vertex has v 1 and the upper one v 0.
    EXPECT_EQ((*mesh->get_uv())[0].y, 1.0F);
    EXPECT_EQ((*mesh->get_uv())[1].y, 0.0F);

    // Inward extensions stay inside the band with the side's colour; absent segments add nothing.
    second->bottomExtension = -0.2F;
    strip->segments->Add(nullptr);
    strip->UpdateMesh();
    // Index 3 is the second vertex of the second column. The band's lower edge at -0.5, moved 0.2
    // inward, gives -0.3.
    EXPECT_FLOAT_EQ(Heights(mesh)[3], -0.3F);
    EXPECT_EQ((*mesh->get_colors())[3].g, 1.0F);
    // Two vertices from the first segment and four from the second; the null entry neither adds a
    // column nor breaks the build.
    EXPECT_EQ(mesh->get_vertexCount(), 6);
}

TEST_F(ProceduralMeshScene, SegmentColourChangesRebuildTheStripOnceDuringPlay)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Strip"_s);
    // Inactive while it is put together, so that the strip wakes with its segment already in the
    // list.
    object->SetActive(false);
    Ref<ProceduralMesh_Strip> strip = object->AddComponent<ProceduralMesh_Strip>();
    Ref<ProceduralMesh_Strip_Segment> segment = Segment(object, 0);
    strip->segments->Add(segment);
    object->SetActive(true);
    RunFrames(1);
    Ref<Mesh> mesh = strip->get_MeshInstance();
    EXPECT_EQ((*mesh->get_colors())[3].r, 1.0F);

    segment->set_TopColor(Color(1, 0, 0, 1)); // the current colour: no event
    // Writing the field goes past the setter, so no event tells the strip. It has to find the
    // difference itself, by comparing during the late update.
    segment->topColor = Color(0, 0, 1, 1);    // a direct write, noticed in the late update
    RunFrames(2);
    EXPECT_EQ((*mesh->get_colors())[3].b, 1.0F);

    ScriptObject::DestroyImmediate(strip);
    // The strip listens to its segments while it lives. Once it is destroyed its handler must be
    // gone, or the segment would go on calling a dead component; with no other listener the event
    // is null again.
    EXPECT_TRUE(segment->onAnyPropertyChange == nullptr);
}

Ref<ProceduralMesh_AdvancedStrip_ControlPoint> Point(Ref<GameObject> strip, ProceduralMesh_AdvancedStrip_ControlPoint::Border border, float x)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Point"_s);
    object->get_transform()->SetParent(strip->get_transform());
    // Top points lie at height 1 and bottom points at 0, so the two borders form separate rows and
    // x alone orders the points within a row.
    object->get_transform()->set_localPosition(Vector3(x, border == ProceduralMesh_AdvancedStrip_ControlPoint::Border::Top ? 1.0F : 0.0F, 0));
    Ref<ProceduralMesh_AdvancedStrip_ControlPoint> point = object->AddComponent<ProceduralMesh_AdvancedStrip_ControlPoint>();
    point->border = border;
    return point;
}

TEST_F(ProceduralMeshScene, AdvancedStripsJoinTheirRowsAndStopAtTheShorterTop)
{
    using Border = ProceduralMesh_AdvancedStrip_ControlPoint::Border;
    // Bottom vertices are numbered first, then the top ones. With 2 and 2, the tops are 2 and 3,
    // and the quad is 0 2 1 and 1 2 3. With 3 and 2, the third bottom point still becomes a vertex
    // but no triangle uses it. A single bottom point becomes the centre of a fan.
    const struct
    {
        int bottoms, tops;
        std::vector<int32_t> triangles;
        int vertices;
    } cases[] = {
        {1, 3, {0, 1, 2, 0, 2, 3}, 4},
        {2, 2, {0, 2, 1, 1, 2, 3}, 4},
        {3, 2, {0, 3, 1, 1, 3, 4}, 5}, // fewer top points: no quad names a missing top vertex
        {1, 1, {}, 0},
        {0, 3, {}, 0},
    };
    for (const auto& c : cases)
    {
        Ref<GameObject> object = Oxbind::New<GameObject>("Advanced"_s);
        Ref<ProceduralMesh_AdvancedStrip> strip = object->AddComponent<ProceduralMesh_AdvancedStrip>();
        for (int i = 0; i < c.bottoms; ++i)
            Point(object, Border::Bottom, float(i));
        for (int i = 0; i < c.tops; ++i)
            Point(object, Border::Top, float(i));
        // The points were only created as children. AutoFill gathers them into the strip's rows,
        // so it has to run before the mesh is built.
        strip->AutoFill();
        strip->UpdateMesh();
        Ref<Mesh> mesh = strip->get_MeshInstance();
        EXPECT_EQ(mesh->get_vertexCount(), c.vertices) << c.bottoms << " " << c.tops;
        EXPECT_EQ(Items(mesh->get_triangles()), c.triangles) << c.bottoms << " " << c.tops;
    }
}
} // namespace
