// vxVertexColor on real meshes: the tint written once per change, the instance named after its source,
// no source leaving a cleared instance and an empty filter, copies making their own instance, and the
// source surviving the component.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/VX/Mesh/vxMeshUtilities.h"
#include "Scripts/VX/Mesh/vxVertexColor.h"
#include "Tests/Scripts/VX/FrameworkScene.h"

namespace
{
using Oxbind::Array;
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::GameObject;
using QuarnEngine::Mesh;
using QuarnEngine::MeshFilter;
using ScriptObject = QuarnEngine::Object;
using vx::vxVertexColor;
using namespace Oxbind::Literals;

using VertexColorScene = StartedFrameworkScene;

// The mesh is a quad whatever name it gets; the tests depend only on the name and on its having no
// vertex colours of its own.
Ref<Mesh> Source(const char* name)
{
    Ref<Mesh> mesh = vx::vxQuadMeshUtility::CreateQuadMesh(vx::EMeshCreationAxis::Up);
    mesh->set_name(System::String::New(name));
    return mesh;
}

// No MeshFilter is added here, yet the tests read one from the object: adding the component has to
// bring it along.
Ref<vxVertexColor> Tinted(Ref<Mesh> source)
{
    Ref<vxVertexColor> tint = Oxbind::New<GameObject>("Tinted"_s)->AddComponent<vxVertexColor>();
    tint->set_SharedMesh(source);
    return tint;
}

// Colours are stored in 8 bits: within rounding to the nearest step.
void ExpectEveryVertex(Ref<Mesh> mesh, Color expected)
{
    Ref<Array<Color>> colors = mesh->get_colors();
    // Without this check an empty colour array would pass, because the loop would have nothing to
    // compare.
    ASSERT_EQ(colors->get_Length(), mesh->get_vertexCount());
    for (const Color& c : *colors)
    {
        // Rounding to 8 bits is off by at most 0.5 / 255; the remaining 0.1 leaves room for float
        // error.
        EXPECT_NEAR(c.r, expected.r, 0.6 / 255);
        EXPECT_NEAR(c.g, expected.g, 0.6 / 255);
        EXPECT_NEAR(c.b, expected.b, 0.6 / 255);
        EXPECT_NEAR(c.a, expected.a, 0.6 / 255);
    }
}

TEST_F(VertexColorScene, TintsTheInstanceOnceForEveryChangedValue)
{
    Ref<Mesh> source = Source("Cube");
    Ref<vxVertexColor> tint = Tinted(source);
    Ref<Mesh> instance = tint->get_MeshInstance();
    EXPECT_FALSE(instance == source);
    EXPECT_TRUE(tint->GetComponent<MeshFilter>()->get_sharedMesh() == instance);
    ExpectEveryVertex(instance, Color(1, 1, 1, 1));
    // The source has no colours before or after tinting; all writes go to the instance.
    EXPECT_EQ(source->get_colors()->get_Length(), 0);

    tint->set_VertexColor(Color(1, 0.8F, 0.6F, 0.4F));
    tint->set_Intensity(0.5F);
    // Intensity scales red, green and blue but not alpha: 0.8 * 0.5 = 0.4 and 0.6 * 0.5 = 0.3,
    // while alpha stays 0.4.
    ExpectEveryVertex(instance, Color(0.5F, 0.4F, 0.3F, 0.4F));

    // Repeating the written values leaves the mesh alone: a foreign write stays.
    vx::vxMeshColorUtility::SetVertexColor(instance, Color(0, 0, 1, 1));
    tint->set_VertexColor(Color(1, 0.8F, 0.6F, 0.4F));
    tint->set_Intensity(0.5F);
    ExpectEveryVertex(instance, Color(0, 0, 1, 1));

    // The alpha of 1 passed here is ignored and the earlier 0.4 kept. The colour has changed, so
    // the mesh is written again, over the blue: 0.2 * 0.5 = 0.1.
    tint->set_RGB(Color(0.2F, 0.2F, 0.2F, 1));
    EXPECT_EQ(tint->get_RGB().a, 0.4F);
    ExpectEveryVertex(instance, Color(0.1F, 0.1F, 0.1F, 0.4F));
    tint->set_Alpha(1);
    ExpectEveryVertex(instance, Color(0.1F, 0.1F, 0.1F, 1));
    EXPECT_EQ(source->get_colors()->get_Length(), 0);
}

TEST_F(VertexColorScene, NamesTheInstanceWithOneSuffix)
{
    const struct
    {
        const char* source;
        // The suffix is taken out wherever it stands and then added once at the end, so "A
        // Instance B" becomes "A B" and then "A B Instance". An instance used as a source thus
        // gains no second suffix.
        const char* instance;
    } cases[] = {{"Cube", "Cube Instance"}, {"Cube Instance", "Cube Instance"}, {"A Instance B", "A B Instance"}};
    for (const auto& c : cases)
        EXPECT_EQ(Tinted(Source(c.source))->get_MeshInstance()->get_name()->ToUTF8(), c.instance) << c.source;
}

TEST_F(VertexColorScene, NoSourceClearsTheInstanceAndEmptiesTheFilter)
{
    Ref<vxVertexColor> tint = Tinted(Source("Cube"));
    Ref<Mesh> instance = tint->get_MeshInstance();
    tint->set_SharedMesh(nullptr);
    // The instance object is kept and only emptied, so references to it stay valid for a later
    // source.
    EXPECT_TRUE(tint->get_MeshInstance() == instance);
    EXPECT_EQ(instance->get_vertexCount(), 0);
    EXPECT_TRUE(ScriptObject::op_Equality(tint->GetComponent<MeshFilter>()->get_sharedMesh(), nullptr));
}

TEST_F(VertexColorScene, CopiesMakeTheirOwnInstanceAndDestroyingKeepsTheSource)
{
    Ref<Mesh> source = Source("Cube");
    Ref<vxVertexColor> tint = Tinted(source);
    tint->set_VertexColor(Color(1, 0, 0, 1));
    Ref<Mesh> instance = tint->get_MeshInstance();

    Ref<GameObject> copyObject = Oxbind::Cast<GameObject>(ScriptObject::Instantiate(tint->get_gameObject()));
    Ref<vxVertexColor> copy = copyObject->GetComponent<vxVertexColor>();
    Ref<Mesh> copyInstance = copy->get_MeshInstance();
    // Had the copy kept the original's instance, the green written below would also show on the
    // original.
    EXPECT_FALSE(copyInstance == instance);
    EXPECT_TRUE(copyObject->GetComponent<MeshFilter>()->get_sharedMesh() == copyInstance);
    copy->set_VertexColor(Color(0, 1, 0, 1));
    ExpectEveryVertex(copyInstance, Color(0, 1, 0, 1));
    ExpectEveryVertex(instance, Color(1, 0, 0, 1));

    ScriptObject::DestroyImmediate(copyObject);
    // The reference is still held, but converts to false once the object behind it is destroyed.
    // Only the copy's instance goes with the copy.
    EXPECT_FALSE(ScriptObject::op_Implicit(copyInstance));
    EXPECT_TRUE(ScriptObject::op_Implicit(instance));
    // Only the component is destroyed here, not its object: it takes its instance with it and
    // leaves the source.
    ScriptObject::DestroyImmediate(tint);
    EXPECT_FALSE(ScriptObject::op_Implicit(instance));
    EXPECT_TRUE(ScriptObject::op_Implicit(source));
}

TEST_F(VertexColorScene, InEditModeAdoptsTheFilterMeshAndShowsTheTintedCopy)
{
    Ref<Mesh> source = Source("Cube");
    Ref<GameObject> object = Oxbind::New<GameObject>("Edited"_s);
    object->AddComponent<MeshFilter>()->set_sharedMesh(source);
    // Playing is off only while the component is added, so that its set-up runs as in edit mode;
    // it is restored before the checks.
    SetIsWorldPlaying(false);
    Ref<vxVertexColor> tint = object->AddComponent<vxVertexColor>();
    SetIsWorldPlaying(true);
    EXPECT_TRUE(tint->get_SharedMesh() == source);
    Ref<Mesh> shown = object->GetComponent<MeshFilter>()->get_sharedMesh();
    EXPECT_TRUE(shown == tint->get_MeshInstance());
    EXPECT_EQ(shown->get_name()->ToUTF8(), "Cube Instance");
}
} // namespace
