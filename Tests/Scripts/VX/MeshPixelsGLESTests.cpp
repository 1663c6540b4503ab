// The framework's generated and tinted meshes drawn on real OpenGL ES 2.0 and 3.0 devices through a
// vertex-colour shader and an orthographic camera, read back pixel by pixel.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/VX/Mesh/ProceduralMesh.h"
#include "Scripts/VX/Mesh/vxMeshUtilities.h"
#include "Scripts/VX/Mesh/vxVertexColor.h"
#include "Tests/Runtime/Player/PlayerGLESFixture.h"
#include "Tests/Scripts/VX/FrameworkScene.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnTest::RGBA8;
using namespace Oxbind::Literals;

// Vertex and fragment stages share one text, split by the VERTEX and FRAGMENT defines. The colour
// crosses from vertices to fragments without lighting or texture, so a pixel shows the
// interpolated vertex colour. The text holds no #version line, which makes it GLSL ES 1.00, a
// language that OpenGL ES 3.0 accepts as well.
const char* const kVertexColorProgram =
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "attribute vec4 _glesColor;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "varying lowp vec4 v_color;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; v_color = _glesColor; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "varying lowp vec4 v_color;\n"
    "void main() { gl_FragColor = v_color; }\n"
    "#endif\n";

std::string VertexColorShaderText()
{
    // The std::string operand turns the + signs below into concatenation; a literal and a bare
    // char pointer cannot be added.
    const std::string program = kVertexColorProgram;
    // Cull Off draws a mesh whichever way it faces, and ZTest Always with ZWrite Off keeps the
    // depth buffer out of the result. Both subprograms carry the same source, so the two device
    // versions are held to the same pixels.
    return "Shader \"Test/VertexColor\" { SubShader { Pass { Cull Off ZTest Always ZWrite Off Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" +
           program + "\" } SubProgram \"gles3 \" { \"!!GLES3\n" + program + "\" } } } } }";
}

// A test calls Placed, adds and configures its mesh components, calls Draw with the same name, and
// then reads pixels. Draw needs the components in place first, because it looks up the
// MeshRenderer on the object.
class MeshPixels : public PlayerGLESFixtureOn<FrameworkScene>
{
protected:
    // The error shader the player takes from the built-in resources.
    DataFolderContent Content() const override
    {
        const DataFolderContent scene = FrameworkScene::Content();
        const std::string folder = DataFolder();
        // The scene and folder are captured by value, since the returned function outlives the
        // locals of this call. The base scene is written first, then the built-in resources.
        return [scene, folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            scene(writer, files);
            WriteBuiltinResources(folder);
        };
    }
    // A script object at z = 5, in front of the camera made by Draw.
    Ref<QuarnEngine::GameObject> Placed(const char* name)
    {
        RunFrames(1);
        Ref<QuarnEngine::GameObject> object = Oxbind::New<QuarnEngine::GameObject>(System::String::New(name));
        object->get_transform()->set_position(QuarnEngine::Vector3(0, 0, 5));
        return object;
    }

    // The object's renderer takes the vertex-colour material; an orthographic camera seeing y from
    // -1 to 1 draws it over blue.
    void Draw(const char* name)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        shader->SetScript(VertexColorShaderText());
        Quarn::Material* material = Quarn::Material::CreateMaterial(*shader, 0);
        // The name must be the one given to Placed, as the lookup's result is dereferenced at
        // once.
        MeshRenderer* renderer = FindGameObject(name)->QueryComponent<MeshRenderer>();
        // A failed ASSERT returns from Draw alone; the calling test still goes on to its pixel
        // checks.
        ASSERT_NE(renderer, nullptr);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Quarn::Material>(material), 0);
        // Renderers join the scene in the frame's update pass.
        RunFrames(1);

        Quarn::GameObject& eye = NewGameObject("Eye");
        Camera& camera = AddComponentOfClass<Camera>(eye, ClassID_Camera);
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(1.0F);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        // The target starts black while the camera clears to blue, so a blue pixel later proves
        // that the camera's own clear ran.
        ClearTo(0, 0, 0, 1);
        CullResults results;
        // Render draws what Cull collected, so culling comes after the frame that adds the
        // renderer to the scene.
        camera.Cull(results);
        camera.Render(results, kCameraRenderActivateTarget);
    }
};

TEST_P(MeshPixels, AGradientPlaneReadsItsTopColourAboveItsBottomColourBelowAndABlendBetween)
{
    Ref<QuarnEngine::GameObject> object = Placed("Gradient");
    Ref<vx::vxRectangleShape> shape = object->AddComponent<vx::vxRectangleShape>();
    // A 2 by 2 plane centred on the object fills the view's height from -1 to 1, which puts the
    // first and last pixel rows close to the gradient's ends.
    shape->set_LocalSize(QuarnEngine::Vector2(2, 2));
    Ref<ProceduralMesh_PlaneGradient_2Colors> plane = object->AddComponent<ProceduralMesh_PlaneGradient_2Colors>();
    // The shape is assigned before UpdateMesh, which builds the mesh at the shape's size.
    plane->rectangleShape = shape;
    plane->UpdateMesh();
    Draw("Gradient");
    // Row 0 is the bottom of the image. The outer rows are sampled at pixel centres, slightly
    // inside the plane's edges, hence bounds of 230 and 25 rather than 255 and 0.
    const RGBA8 top = ReadPixel(kSize / 2, kSize - 1), bottom = ReadPixel(kSize / 2, 0), middle = ReadPixel(kSize / 2, kSize / 2);
    EXPECT_GT(top.r, 230);
    EXPECT_LT(top.g, 25);
    EXPECT_LT(bottom.r, 25);
    EXPECT_GT(bottom.g, 230);
    // The background is blue, so a sum of 0 also shows that the plane covers all three pixels.
    EXPECT_EQ(top.b + bottom.b + middle.b, 0);
    EXPECT_NEAR(middle.r, 128, 12);
    EXPECT_NEAR(middle.g, 128, 12);
}

TEST_P(MeshPixels, ATintedQuadReadsItsColourTimesTheIntensity)
{
    Ref<QuarnEngine::GameObject> object = Placed("Tinted");
    Ref<vx::vxVertexColor> tint = object->AddComponent<vx::vxVertexColor>();
    // The quad spans -0.5 to 0.5, half the view's height, which leaves background around it for
    // the outside sample.
    tint->set_SharedMesh(vx::vxQuadMeshUtility::CreateQuadMesh(vx::EMeshCreationAxis::Back, QuarnEngine::Vector2(1, 1)));
    tint->set_VertexColor(Color(1, 0.5F, 0, 1));
    tint->set_Intensity(0.5F);
    Draw("Tinted");
    const RGBA8 inside = ReadPixel(kSize / 2, kSize / 2), outside = ReadPixel(1, 1);
    // Red is 1 * 0.5 * 255 = 127.5 and green 0.5 * 0.5 * 255 = 63.75, so 128 and 64 with one step
    // for rounding. Alpha stays 255 because the intensity does not scale it.
    EXPECT_NEAR(inside.r, 128, 1);
    EXPECT_NEAR(inside.g, 64, 1);
    EXPECT_EQ(inside.b, 0);
    EXPECT_EQ(inside.a, 255);
    EXPECT_EQ(outside.b, 255);
}

// Each TEST_P above runs once per listed OpenGL ES version, with the version's name in the test
// name.
INSTANTIATE_TEST_SUITE_P(GLES, MeshPixels, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
