// Lines as line meshes: rectangle outlines open and closed, point lines of transforms, a renderer
// without a builder, and rebuilds on a changed line colour only.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/VX/Mesh/vxLine.h"
#include "Tests/Scripts/VX/FrameworkScene.h"
#include "Tests/Scripts/VX/GizmoRecording.h"
#include "Tests/Scripts/VX/MeshArrays.h"

namespace
{
using MeshArrays::Items;
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::GameObject;
using QuarnEngine::Mesh;
using QuarnEngine::MeshFilter;
using QuarnEngine::MeshTopology;
using ScriptObject = QuarnEngine::Object;
using QuarnEngine::Vector3;
using namespace vx;
using namespace Oxbind::Literals;

using LineScene = StartedFrameworkScene;

// A renderer made inactive so its Awake sees the builder set.
Ref<vxLineRenderer> Renderer(Ref<GameObject> object, Ref<vxLineBuilder> builder, bool closeLine)
{
    // In these tests the builder sits on the same object, so it is switched off and on together
    // with the renderer.
    object->SetActive(false);
    Ref<vxLineRenderer> renderer = object->AddComponent<vxLineRenderer>();
    renderer->lineBuilder = builder;
    renderer->closeLine = closeLine;
    object->SetActive(true);
    return renderer;
}

TEST_F(LineScene, RectangleOutlinesJoinTheirCornersOpenOrClosed)
{
    for (bool close : {true, false})
    {
        Ref<GameObject> object = Oxbind::New<GameObject>("Outline"_s);
        Ref<vxLineBuilder_RectangleShape> builder = object->AddComponent<vxLineBuilder_RectangleShape>();
        builder->rectangleShape = object->AddComponent<vxRectangleShape>();
        Ref<Mesh> mesh = Renderer(object, builder, close)->get_MeshInstance();
        // Closing the line adds no fifth vertex, only the index pair 3, 0 that leads back to the
        // first corner: 8 indices instead of 6.
        EXPECT_EQ(mesh->get_vertexCount(), 4);
        EXPECT_EQ(mesh->GetTopology(0), MeshTopology::Lines);
        const std::vector<int32_t> closed{0, 1, 1, 2, 2, 3, 3, 0}, open{0, 1, 1, 2, 2, 3};
        EXPECT_EQ(Items(mesh->GetIndices(0)), close ? closed : open);
        // No colour was set, so this is the builder's default line colour, which the colour test
        // below relies on.
        for (const Color& c : *mesh->get_colors())
            EXPECT_TRUE(!(c != Color(0, 1, 1, 1)));
        EXPECT_EQ(mesh->get_uv()->get_Length(), 4);
        // The filter shares the renderer's own mesh rather than a copy, so later rebuilds show
        // without assigning it again.
        EXPECT_TRUE(object->GetComponent<MeshFilter>()->get_sharedMesh() == mesh);
    }
}

TEST_F(LineScene, PointLinesTakeLocalPositionsAndColoursAndOnePointHasNoIndices)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Points"_s);
    Ref<vxLineBuilder_TransformPointLine> builder = object->AddComponent<vxLineBuilder_TransformPointLine>();
    Ref<vxLineRenderer> renderer = Renderer(object, builder, true);
    // A builder with no points still gives a mesh, just an empty one.
    EXPECT_EQ(renderer->get_MeshInstance()->get_vertexCount(), 0);

    Ref<GameObject> child = Oxbind::New<GameObject>("P"_s);
    child->get_transform()->SetParent(object->get_transform());
    child->get_transform()->set_localPosition(Vector3(1, 2, 3));
    auto point = Oxbind::New<vxLineBuilder_TransformPointLine::TransformPoint>();
    point->transform = child->get_transform();
    point->color = Color(1, 0, 0, 1);
    builder->points->Add(point);
    // Adding to the list does not rebuild the mesh by itself here, so the test asks for it after
    // each change.
    renderer->UpdateMesh();
    Ref<Mesh> mesh = renderer->get_MeshInstance();
    EXPECT_EQ(mesh->get_vertexCount(), 1);
    // Even with closing switched on, a single point has nothing to join and must not produce a
    // segment from itself to itself.
    EXPECT_EQ(mesh->GetIndices(0)->get_Length(), 0);

    builder->points->Add(Oxbind::New<vxLineBuilder_TransformPointLine::TransformPoint>()); // no transform: the origin
    renderer->UpdateMesh();
    // `mesh` was fetched before this rebuild, so the check also shows that UpdateMesh refills the
    // same mesh object.
    EXPECT_EQ((*mesh->get_vertices())[0].z, 3.0F);
    EXPECT_EQ((*mesh->get_vertices())[1].x, 0.0F);
    EXPECT_EQ((*mesh->get_colors())[0].g, 0.0F);
    // The second point keeps its default colour, whose green is 1, unlike the red given to the
    // first.
    EXPECT_EQ((*mesh->get_colors())[1].g, 1.0F);
    // With two points the segment is 0, 1 and the closing one runs back over it as 1, 0.
    EXPECT_EQ(Items(mesh->GetIndices(0)), (std::vector<int32_t>{0, 1, 1, 0}));
}

TEST_F(LineScene, WithoutABuilderTheMeshIsClearedAndNamedAndDiesWithTheRenderer)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Bare"_s);
    Ref<vxLineRenderer> renderer = Renderer(object, nullptr, false);
    Ref<Mesh> mesh = renderer->get_MeshInstance();
    EXPECT_EQ(mesh->get_vertexCount(), 0);
    // The name is built from the game object's name, here "Bare", even when there is nothing to
    // draw.
    EXPECT_EQ(mesh->get_name()->ToUTF8(), "Bare Line Mesh");
    ScriptObject::DestroyImmediate(renderer);
    // The renderer owns its mesh. The script reference still exists after the destruction, but it
    // converts to false.
    EXPECT_FALSE(ScriptObject::op_Implicit(mesh));
}

TEST_F(LineScene, ANewLineColourRebuildsAtOnceTheSameOneDoesNot)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Outline"_s);
    Ref<vxLineBuilder_RectangleShape> builder = object->AddComponent<vxLineBuilder_RectangleShape>();
    builder->rectangleShape = object->AddComponent<vxRectangleShape>();
    Ref<vxLineRenderer> renderer = Renderer(object, builder, false);
    Ref<Mesh> mesh = renderer->get_MeshInstance();

    mesh->set_name("Marked"_s); // a rebuild renames it
    // This equals the default colour, so the setter must return without a rebuild and the marked
    // name survives.
    builder->set_LineColor(Color(0, 1, 1, 1));
    EXPECT_EQ(mesh->get_name()->ToUTF8(), "Marked");
    builder->set_LineColor(Color(1, 0, 0, 1));
    // No frame and no UpdateMesh call lies between, so the rebuild happens inside the setter,
    // through the builder's callback to the renderer.
    EXPECT_EQ(mesh->get_name()->ToUTF8(), "Outline Line Mesh");
    EXPECT_EQ((*mesh->get_colors())[0].g, 0.0F);

    ScriptObject::DestroyImmediate(renderer);
    // The renderer was the only subscriber, so a null delegate shows that it unsubscribed.
    // Otherwise a later colour change would call into a destroyed renderer.
    EXPECT_TRUE(builder->onLineNeedToBeRebuilt == nullptr);
}
TEST_F(LineScene, PointGizmosShowWorldPositionsOnlyWhenAsked)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Points"_s);
    object->get_transform()->set_position(Vector3(10, 0, 0));
    Ref<vxLineBuilder_TransformPointLine> builder = object->AddComponent<vxLineBuilder_TransformPointLine>();
    Ref<GameObject> child = Oxbind::New<GameObject>("P"_s);
    child->get_transform()->SetParent(object->get_transform());
    // Set after parenting, so it counts from the parent at x 10: the world position is (11, 2, 3),
    // the one the sphere has to show.
    child->get_transform()->set_localPosition(Vector3(1, 2, 3));
    auto point = Oxbind::New<vxLineBuilder_TransformPointLine::TransformPoint>();
    point->transform = child->get_transform();
    builder->points->Add(point);
    // Needed before the message below, so the gizmo calls reach the recorder and the list starts
    // empty.
    GizmoRecording::Register();
    object->SendMessage("OnDrawGizmos"_s, nullptr, QuarnEngine::SendMessageOptions::DontRequireReceiver);
    // With the flag off not even a colour change is recorded, so the method leaves before touching
    // any gizmo state.
    EXPECT_TRUE(GizmoRecording::Calls().empty());
    builder->displayGizmos = true;
    object->SendMessage("OnDrawGizmos"_s, nullptr, QuarnEngine::SendMessageOptions::DontRequireReceiver);
    // The sphere is drawn in red rather than in the point's own colour, and the last entry puts
    // back the white that Register had set.
    EXPECT_EQ(GizmoRecording::Calls(), (std::vector<std::string>{"color (1, 0, 0, 1)", "sphere (11, 2, 3) 0.1", "color (1, 1, 1, 1)"}));
}
} // namespace
