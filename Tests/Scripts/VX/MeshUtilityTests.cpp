// The framework's mesh utilities on real engine meshes: faces on their axes, strip indices, whole-mesh
// colours, the deep copy, tangents, and the refusals of meshes the tangent and gizmo code cannot read.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Gizmos.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/VX/Mesh/vxMeshUtilities.h"
#include "Tests/Scripts/VX/FrameworkScene.h"
#include "Tests/Scripts/VX/MeshArrays.h"
#include "Tests/Scripts/VX/GizmoRecording.h"

namespace
{
using Oxbind::Array;
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::Mesh;
using QuarnEngine::MeshTopology;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;
using namespace vx;
using namespace Oxbind::Literals;

using MeshUtilityScene = StartedFrameworkScene;

using MeshArrays::Items;

// Points are compared as printed text, which gives readable failures and hides differences below
// the printed digits: 0.8660254 reads as 0.866025. Where more precision matters, a test compares
// the float itself.
std::vector<std::string> Texts(Ref<Array<Vector3>> points)
{
    std::vector<std::string> texts;
    for (const Vector3& p : *points)
        texts.push_back(GizmoRecording::Text(p));
    return texts;
}

std::vector<std::string> Texts(Ref<Array<Color>> colors)
{
    std::vector<std::string> texts;
    for (const Color& c : *colors)
        texts.push_back(GizmoRecording::Text(c));
    return texts;
}

// std::to_string promotes the byte channels to int, so opaque red reads "255 0 0 255" and not as
// characters.
std::vector<std::string> Texts(Ref<Array<QuarnEngine::Color32>> colors)
{
    std::vector<std::string> texts;
    for (const QuarnEngine::Color32& c : *colors)
        texts.push_back(std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a));
    return texts;
}

// The cast cuts w to a whole number, so -1 and 1 stay distinct but 0.9 would read as 0.
std::vector<std::string> Texts(Ref<Array<Vector4>> tangents)
{
    std::vector<std::string> texts;
    for (const Vector4& t : *tangents)
        texts.push_back(GizmoRecording::Text(Vector3(t.x, t.y, t.z)) + " " + std::to_string(int(t.w)));
    return texts;
}

TEST_F(MeshUtilityScene, QuadsFaceTheirAxisAndCarryTangentsAlongU)
{
    Ref<Mesh> quad = vxQuadMeshUtility::CreateQuadMesh(EMeshCreationAxis::Up);
    // No size is given, and the corners at 0.5 show that the default is 1 by 1.
    EXPECT_EQ(Texts(quad->get_vertices()), (std::vector<std::string>{"(-0.5, 0, -0.5)", "(-0.5, 0, 0.5)", "(0.5, 0, 0.5)", "(0.5, 0, -0.5)"}));
    // The winding fixes the facing. The first triangle's edges from vertex 0 are (0, 0, 1) and (1,
    // 0, 1), whose cross product is (0, 1, 0), the normal expected next.
    EXPECT_EQ(Items(quad->get_triangles()), (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(Texts(quad->get_normals()), std::vector<std::string>(4, "(0, 1, 0)"));
    vxMeshTangentUtility::CalculateMeshTangents(quad);
    // With normal (0, 1, 0) and tangent (1, 0, 0), the cross product is (0, 0, -1); w = -1 turns
    // the bitangent to (0, 0, 1).
    EXPECT_EQ(Texts(quad->get_tangents()), std::vector<std::string>(4, "(1, 0, 0) -1"));

    // Every axis: the normal the engine recomputes is the axis, the size spans the frame.
    const EMeshCreationAxis axes[] = {EMeshCreationAxis::Up,   EMeshCreationAxis::Down,  EMeshCreationAxis::Forward,
                                      EMeshCreationAxis::Back, EMeshCreationAxis::Right, EMeshCreationAxis::Left};
    for (EMeshCreationAxis axis : axes)
    {
        // Width and height differ, so a mesh that swapped its two frame directions would fail.
        Ref<Mesh> mesh = vxQuadMeshUtility::CreateQuadMesh(axis, Vector2(2, 4));
        const Vector3 normal = vxMeshCreationUtility::GetMeshCreationAxisVector(axis);
        EXPECT_EQ(Texts(mesh->get_normals()), std::vector<std::string>(4, GizmoRecording::Text(normal))) << int(axis);
        Ref<Array<Vector3>> frame = vxMeshCreationUtility::GetMeshCreationAxisVectors(axis);
        // Vertex 2 is the corner at the positive end of both frame directions: half of 2 along the
        // first and half of 4 along the second, hence the factors 1 and 2.
        EXPECT_EQ(GizmoRecording::Text((*mesh->get_vertices())[2]), GizmoRecording::Text((*frame)[0] * 1.0F + (*frame)[1] * 2.0F)) << int(axis);
    }
    // A value outside the enumeration falls back to the Up vector.
    EXPECT_EQ(GizmoRecording::Text(vxMeshCreationUtility::GetMeshCreationAxisVector(static_cast<EMeshCreationAxis>(9))), "(0, 1, 0)");

    // The rebuild does not clear: a name given before stays.
    Ref<Mesh> named = Oxbind::New<Mesh>();
    named->set_name("Kept"_s);
    vxQuadMeshUtility::MakeIntoAQuadMesh(named, EMeshCreationAxis::Back);
    EXPECT_EQ(named->get_name()->ToUTF8(), "Kept");
    EXPECT_EQ(named->get_vertexCount(), 4);
}

TEST_F(MeshUtilityScene, TrianglesSitOnTheirEllipse)
{
    Ref<Mesh> equilateral = vxTriangleMeshUtility::CreateTriangleMesh(ETriangleType::Equilateral, EMeshCreationAxis::Forward, Vector2(2, 2));
    // Size (2, 2) gives an ellipse with radii of 1. The corners lie at -30, 90 and 210 degrees,
    // for example cos(-30) = 0.866025 and sin(-30) = -0.5.
    EXPECT_EQ(Texts(equilateral->get_vertices()), (std::vector<std::string>{"(0.866025, -0.5, 0)", "(0, 1, 0)", "(-0.866025, -0.5, 0)"}));
    // The text above stops at six digits; this holds the coordinate to float precision.
    EXPECT_FLOAT_EQ((*equilateral->get_vertices())[0].x, 0.8660254F);
    EXPECT_EQ(Items(equilateral->get_triangles()), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Texts(equilateral->get_normals()), std::vector<std::string>(3, "(0, 0, 1)"));

    Ref<Mesh> isoceles = vxTriangleMeshUtility::CreateTriangleMesh(ETriangleType::Isoceles, EMeshCreationAxis::Up);
    // Unlike the equilateral shape, whose base stops at half the radius, this one fills its box:
    // base at z = -0.5, apex at 0.5.
    EXPECT_EQ(Texts(isoceles->get_vertices()), (std::vector<std::string>{"(-0.5, 0, -0.5)", "(0, 0, 0.5)", "(0.5, 0, -0.5)"}));
    // Vertex 1 is the apex, so its u is the middle of the texture.
    EXPECT_EQ((*isoceles->get_uv())[1].x, 0.5F);
}

TEST_F(MeshUtilityScene, StripIndicesAppendWithTheirOffset)
{
    auto triangles = Oxbind::New<System::Collections::Generic::List<int32_t>>();
    // Corners a, b, c, d are appended as a, b, d and d, b, c, each plus the offset: 4, 5, 6, 7
    // with 10 gives 14, 15, 17, 17, 15, 16.
    ProceduralMeshUtility::AddQuad(triangles, 4, 5, 6, 7, 10);
    // The short form takes four consecutive vertices from the given start, here 1 to 4, in the
    // same pattern.
    ProceduralMeshUtility::AddQuad(triangles, 1);
    // The last argument is again the offset: 0, 2, 1 plus 3 gives 3, 5, 4.
    ProceduralMeshUtility::AddTriangle(triangles, 0, 2, 1, 3);
    EXPECT_EQ(Items(triangles->ToArray()), (std::vector<int32_t>{14, 15, 17, 17, 15, 16, 1, 2, 4, 4, 2, 3, 3, 5, 4}));
}

TEST_F(MeshUtilityScene, ColoursFillMissingChannelsOnlyWhereTheOperationSaysSo)
{
    Ref<Mesh> quad = vxQuadMeshUtility::CreateQuadMesh(EMeshCreationAxis::Up);
    vxMeshColorUtility::SetVertexColorIntensity(quad, 0.6F);
    // A fresh quad has no colours, and an intensity has nothing to scale, so the channel stays
    // empty.
    EXPECT_EQ(quad->get_colors()->get_Length(), 0);
    // Setting the alpha creates the missing colours as white.
    vxMeshColorUtility::SetVertexColorAlpha(quad, 0.2F); // the engine keeps 8-bit colours: values n/255
    EXPECT_EQ(Texts(quad->get_colors()), std::vector<std::string>(4, "color (1, 1, 1, 0.2)"));
    vxMeshColorUtility::SetVertexColorIntensity(quad, 0.6F);
    // The intensity reaches red, green and blue but leaves the alpha at 0.2. Both values survive
    // 8-bit storage exactly: 0.6 is 153/255 and 0.2 is 51/255.
    EXPECT_EQ(Texts(quad->get_colors()), std::vector<std::string>(4, "color (0.6, 0.6, 0.6, 0.2)"));

    Ref<Mesh> plain = vxQuadMeshUtility::CreateQuadMesh(EMeshCreationAxis::Up);
    vxMeshColorUtility::SetVertexColor(plain, Color(0.2F, 0.4F, 0.6F, 0.8F));
    EXPECT_EQ(Texts(plain->get_colors()), std::vector<std::string>(4, "color (0.2, 0.4, 0.6, 0.8)"));
    auto buffer = vxMeshColorUtility::CreateVertexColorBuffer(plain);
    // The buffer has one entry per vertex and starts at zero; it does not take over the colours
    // the mesh already has.
    EXPECT_EQ(Texts(buffer), std::vector<std::string>(4, "color (0, 0, 0, 0)"));
    vxMeshColorUtility::SetVertexColor(plain, Color(1, 0, 0, 1), buffer);
    EXPECT_EQ(Texts(plain->get_colors()), std::vector<std::string>(4, "color (1, 0, 0, 1)"));

    // None and destroyed meshes are skipped.
    Ref<Mesh> gone = vxQuadMeshUtility::CreateQuadMesh(EMeshCreationAxis::Up);
    // The reference itself stays non-null while its engine mesh is gone, a different case from the
    // nullptr below. Neither call has an expectation after it: the test asks that they return
    // normally.
    QuarnEngine::Object::DestroyImmediate(gone);
    vxMeshColorUtility::SetVertexColorAlpha(gone, 1.0F);
    vxMeshColorUtility::SetVertexColorIntensity(nullptr, 1.0F);
}

TEST_F(MeshUtilityScene, CopiesKeepEverySubMeshTopologyAndAMissingSourceLeavesTheTargetCleared)
{
    Ref<Mesh> source = vxQuadMeshUtility::CreateQuadMesh(EMeshCreationAxis::Up);
    source->set_name("Source"_s);
    vxMeshColorUtility::SetVertexColor(source, Color(1, 0, 0, 1));
    // The second submesh must exist before indices can be set at position 1.
    source->set_subMeshCount(2);
    // As lines, the six indices form three segments: 0-1, 1-2 and 2-3.
    source->SetIndices(Array<int32_t>::New({0, 1, 1, 2, 2, 3}), MeshTopology::Lines, 1);

    Ref<Mesh> copy = vxMeshCopyUtility::CopyMesh(source);
    EXPECT_EQ(copy->get_name()->ToUTF8(), "Source");
    EXPECT_EQ(Texts(copy->get_vertices()), Texts(source->get_vertices()));
    EXPECT_EQ(Texts(copy->get_colors32()), std::vector<std::string>(4, "255 0 0 255"));
    // An ASSERT, because the checks below read submesh 1.
    ASSERT_EQ(copy->get_subMeshCount(), 2);
    EXPECT_EQ(copy->GetTopology(0), MeshTopology::Triangles);
    EXPECT_EQ(copy->GetTopology(1), MeshTopology::Lines);
    EXPECT_EQ(Items(copy->GetIndices(1)), (std::vector<int32_t>{0, 1, 1, 2, 2, 3}));

    QuarnEngine::Object::DestroyImmediate(source);
    // The target still holds the earlier copy, so the zero counts below show that it is cleared
    // even when there is nothing to copy from.
    vxMeshCopyUtility::CopyMesh(source, copy);
    EXPECT_EQ(copy->get_vertexCount(), 0);
    EXPECT_EQ(copy->get_triangles()->get_Length(), 0);
    EXPECT_EQ(copy->get_name()->ToUTF8(), "Source"); // Clear keeps the name, as the engine's does.
}

TEST_F(MeshUtilityScene, TangentsAndGizmosRefuseMeshesMissingTheirChannels)
{
    Ref<Mesh> bare = Oxbind::New<Mesh>();
    bare->set_vertices(Array<Vector3>::New({Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0)}));
    bare->set_triangles(Array<int32_t>::New({0, 1, 2}));
    // The two calls separate the missing channels: first neither is present, then normals without
    // texture coordinates. Both must leave the tangents empty.
    vxMeshTangentUtility::CalculateMeshTangents(bare); // no uvs, no normals
    bare->RecalculateNormals();
    vxMeshTangentUtility::CalculateMeshTangents(bare); // normals, still no uvs
    EXPECT_EQ(bare->get_tangents()->get_Length(), 0);
    EXPECT_THAT(LogMessages(), testing::Contains(testing::HasSubstr("CalculateMeshTangents: the mesh needs texture coordinates")));

    // Degenerate texture coordinates contribute nothing: the tangent is the engine's choice, w +1.
    bare->set_uv(Array<Vector2>::New({Vector2(0, 0), Vector2(0, 0), Vector2(0, 0)}));
    vxMeshTangentUtility::CalculateMeshTangents(bare);
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(bare->get_tangents()->get_Length(), 3);
    EXPECT_EQ((*bare->get_tangents())[0].w, 1.0F);

    // Recording has to be registered before the first draw, or the empty list below would prove
    // nothing.
    GizmoRecording::Register();
    Ref<Mesh> noNormals = Oxbind::New<Mesh>();
    noNormals->set_vertices(Array<Vector3>::New({Vector3(0, 0, 0)}));
    vxMeshGizmosUtility::DrawNormalsGizmos(noNormals, Color(1, 0, 0, 1), 1.0F);
    // Refusal comes before any output: not even a colour change is recorded.
    EXPECT_TRUE(GizmoRecording::Calls().empty());
    EXPECT_THAT(LogMessages(), testing::Contains(testing::HasSubstr("DrawNormalsGizmos: the mesh needs a normal")));

    Ref<Mesh> quad = vxQuadMeshUtility::CreateQuadMesh(EMeshCreationAxis::Up);
    QuarnEngine::Gizmos::set_color(Color(0, 0, 1, 1));
    // Setting the colour is itself recorded, so the list is emptied to leave just the calls made
    // by the utility.
    GizmoRecording::Calls().clear();
    vxMeshGizmosUtility::DrawNormalsGizmos(quad, Color(1, 0, 0, 1), 2.0F);
    // Each line runs from a vertex to the vertex plus its normal times the length 2, so y goes
    // from 0 to 2. The closing colour entry is the blue set beforehand: the utility puts the
    // caller's gizmo colour back.
    EXPECT_EQ(GizmoRecording::Calls(),
              (std::vector<std::string>{"color (1, 0, 0, 1)", "line (-0.5, 0, -0.5) (-0.5, 2, -0.5)", "line (-0.5, 0, 0.5) (-0.5, 2, 0.5)",
                                        "line (0.5, 0, 0.5) (0.5, 2, 0.5)", "line (0.5, 0, -0.5) (0.5, 2, -0.5)", "color (0, 0, 1, 1)"}));
}
} // namespace
