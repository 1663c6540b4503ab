// Meshes, mesh filters, sprites, sprite renderers, gizmos and particle records from scripts in the
// player loop: the guards and checks over the recording device; procedural meshes and sprites drawn
// on real OpenGL ES 2.0 and 3.0 devices and read back by the scripts.

#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/String.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "Scripts/QuarnEngine/Sprites/DataUtility.h"
#include "Tests/Runtime/Player/PlayerGLESFixture.h"
#include "Tests/Scripts/QuarnEngine/MeshScripts.h"
#include "Tests/Scripts/QuarnEngine/TestScripts.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"
#include "Tests/Support/StoredBytes.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

using ::testing::ElementsAre;

// Named apart from the other files of the test batch.
namespace MeshScriptTesting
{
namespace
{
// Takes the game object first and then its components, one AddObject call for one object, all into
// the same file. The component list is read during the call, so an object has to be complete
// before it comes here: a component added afterwards would be missing from the written scene.
void AddWithComponents(SerializedFileWriter& writer, int file, Quarn::GameObject& gameObject)
{
    writer.AddObject(file, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        writer.AddObject(file, *gameObject.GetComponentPtrAtIndex(i));
}

// A right triangle in the plane z = 0. Its corners span x from 0 to 2 and y from 0 to 4, which
// makes the centre (1, 2, 0) and the extents (1, 2, 0) that the guard test expects as bounds.
// Moving a corner changes that expected note as well.
Mesh& NewTriangle(const char* name)
{
    // Produce hands back the base class, so the cast has to name the class that belongs to the
    // class ID.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
    mesh->Reset();
    mesh->SetName(name);
    const Vector3f corners[3] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 4, 0)};
    const uint32_t indices[3] = {0, 1, 2};
    // The indices 0 to 2 refer to these three vertices, so the vertices go in before them.
    mesh->SetVertices(corners, 3);
    mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles);
    return *mesh;
}

// Moves the object along z alone, so it stays on the line of sight of "Shooter". The camera and
// the two mesh holders stand at z = 0, the objects to be drawn at z = 5, in front of the camera.
Quarn::GameObject& ObjectAt(const char* name, float z)
{
    Quarn::GameObject& object = NewGameObject(name);
    object.GetComponentTransform().SetPosition(Vector3f(0, 0, z));
    return object;
}

// In the shared assets: the triangle meshes "Locked" (not readable by scripts, skinned, two bind
// poses) and "Open" (readable, no normals), each on a filter of its name. When drawing: the vertex
// colour shader and its material "VertexColour", the disabled orthographic SolidColor camera
// "Shooter" at the origin looking along +z, "Procedural" (a filter without mesh and a renderer) and
// "SpriteHolder" (nothing but its transform) at z = 5.
void WriteMeshScene(SerializedFileWriter& writer, const DataFolderFiles& files, bool drawing)
{
    // Both meshes start as the same triangle, so what the script sees differently on them comes
    // from the skinning data and the readable flag set below.
    Mesh& locked = NewTriangle("Locked");
    BoneInfluence weights[3] = {};
    for (BoneInfluence& w : weights)
        w.weight[0] = 1;
    // A mark for the script to find: MeshGuards reads the second bone index of the third vertex
    // and has to see 7, which an array of zeros would not give. The weight that goes with it stays
    // 0, so the vertex still hangs wholly on its first bone.
    weights[2].boneIndex[1] = 7;
    locked.SetBoneWeights(weights, 3);
    const Matrix4x4f poses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    locked.SetBindPoses(poses, 2);
    // From here on the script's vertex and index getters answer with empty arrays and its setters
    // are refused, while bounds, counts, bone weights and bind poses are still answered.
    locked.SetIsReadable(false);
    Mesh& open = NewTriangle("Open");
    for (Mesh* mesh : {&locked, &open})
    {
        // The mesh goes to the shared assets and its holder to the main data, so the filter's
        // pointer reaches from one file into the other. The holder takes the mesh's name, and that
        // name is how the script and the test find it.
        writer.AddObject(files.sharedAssets, *mesh);
        Quarn::GameObject& holder = ObjectAt(mesh->GetName(), 0);
        AddComponentOfClass<MeshFilter>(holder, ClassID_MeshFilter).SetSharedMesh(PPtr<Mesh>(mesh));
        AddWithComponents(writer, files.mainData, holder);
    }
    // The guard scene ends here. Its script draws nothing and needs no shader, material or camera.
    if (!drawing)
        return;

    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
    shader->SetName("Sprites/Default");
    shader->SetScriptDontDirty(GetBuiltinShaderText("Sprites-Default.shader"));
    writer.AddObject(files.sharedAssets, *shader);
    Quarn::Material* material = static_cast<Quarn::Material*>(Object::Produce(ClassID_Material, 0, kMemBaseObject, kObjectCreateLocked));
    material->Reset();
    material->SetName("VertexColour");
    material->SetShader(shader);
    Lumaform::FastPropertyName mainTexture;
    mainTexture.Init("_MainTex");
    // Indexing is done for its side effect: it creates an entry for "_MainTex" in the saved
    // properties, and the value returned is not used. ProceduralMesh later puts a white texture on
    // this material through set_mainTexture.
    material->GetWritableSavedProperties().m_TexEnvs[mainTexture];
    writer.AddObject(files.sharedAssets, *material);

    Quarn::GameObject& shooter = ObjectAt("Shooter", 0);
    Camera& camera = AddComponentOfClass<Camera>(shooter, ClassID_Camera);
    camera.SetOrthographic(true);
    // The orthographic size is half the height of the view, so y runs from -1 to 1. The script
    // renders into a square target, which gives x the same range and makes one unit 32 pixels.
    camera.SetOrthographicSize(1.0F);
    camera.SetClearFlags(kCameraClearSolidColor);
    // Disabled, the camera takes no part in the frames of the player loop; it draws when the
    // script calls Render() on it, after the mesh or sprite is in place.
    camera.SetEnabled(false);
    AddWithComponents(writer, files.mainData, shooter);

    Quarn::GameObject& procedural = ObjectAt("Procedural", 5);
    // The filter stays without a mesh, so the one that appears on the screen can only be the mesh
    // the script hands it.
    AddComponentOfClass<MeshFilter>(procedural, ClassID_MeshFilter);
    Renderer& meshRenderer = AddComponentOfClass<MeshRenderer>(procedural, ClassID_MeshRenderer);
    // The material list gets its one slot before slot 0 is filled.
    meshRenderer.SetMaterialCount(1);
    meshRenderer.SetMaterial(PPtr<Quarn::Material>(material), 0);
    // The script adds the sprite renderer (with the default sprite material).
    Quarn::GameObject& spriteHolder = ObjectAt("SpriteHolder", 5);
    // Written last, when the filter, the renderer and the renderer's material are all in place on
    // the object.
    AddWithComponents(writer, files.mainData, procedural);
    AddWithComponents(writer, files.mainData, spriteHolder);
}

// ---- Guards and checks ---------------------------------------------------------------------------

class MeshGuardScripts : public ScriptSceneFixture
{
protected:
    // The one scripted object. Whatever else the script touches comes from WriteMeshScene and is
    // looked up by name.
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {"MeshGuards"}}}; }
    DataFolderContent Content() const override
    {
        // The returned function runs after this method has ended, so it holds the base scene and
        // the folder by value; references to these locals would dangle. It writes the base scene
        // first, then the meshes without the drawing part.
        const DataFolderContent scene = ScriptSceneFixture::Content();
        const std::string folder = DataFolder();
        return [scene, folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            scene(writer, files);
            WriteMeshScene(writer, files, false);
            WriteBuiltinResources(folder);
        };
    }
};

TEST_F(MeshGuardScripts, UnreadableMeshesRefuseTheirDataChecksLogAndValuesCompare)
{
    // One frame is enough, as the script does all its work in Start.
    RunFrames(1);
    // The lengths in the first note are 0 and not -1, the value the script's Length gives for
    // null: a refused getter returns an empty array. In "3 3 3" stand three sub-meshes, the three
    // indices of sub-mesh 1 and the topology Lines, whose value is 3.
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("unreadable: vertices 0 normals 0 tangents 0 uv 0 uv2 0 colors 0 colors32 0 triangles 0 indices 0",
                            "still answered: bounds (1.0000, 2.0000, 0.0000) (1.0000, 2.0000, 0.0000), vertexCount 3, subMeshCount 1, "
                            "topology 0, boneWeights 3 (index1 7), bindposes 2",
                            "readable without normals: normals 0, boneWeights 0", "topology -1 0, past 0; subMeshCount -1 leaves 1",
                            "refused triangles leave 3 3 3; accepted leave 1 [1 3]; Optimize ok 4", "vertices = null: 0 0",
                            "mesh: a copy yes, the same again yes, now shared yes, vertices 3", "sharedMesh = null: null",
                            "bone weights: near == yes Equals no; other index == no Equals no; same Equals yes, null no; zero hash 0",
                            "gizmos: red reads (1.0000, 1.0000, 1.0000, 1.0000), calls ok; particle (0.0000, 0.0000, 0.0000) (0.0000, "
                            "0.0000, 0.0000) 0.0000 0.0000 0.0000 0.0000 0.0000 (0.0000, 0.0000, 0.0000, 0.0000)"));
    // ElementsAre wants exactly these messages in this order, so an additional one fails the test
    // too. The colours appear twice in a row because colors and colors32 report under the same
    // name. MarkDynamic is also called on "Locked" and logs nothing, nor do the bone weights and
    // bind poses.
    EXPECT_THAT(LogMessages(),
                ElementsAre("Not allowed to access vertices on mesh 'Locked'", "Not allowed to access normals on mesh 'Locked'",
                            "Not allowed to access tangents on mesh 'Locked'", "Not allowed to access uv on mesh 'Locked'",
                            "Not allowed to access uv2 on mesh 'Locked'", "Not allowed to access colors on mesh 'Locked'",
                            "Not allowed to access colors on mesh 'Locked'", "Not allowed to access triangles on mesh 'Locked'",
                            "Not allowed to call GetIndices() on mesh 'Locked'",
                            // The setters, in the same order.
                            "Not allowed to access vertices on mesh 'Locked'", "Not allowed to access normals on mesh 'Locked'",
                            "Not allowed to access tangents on mesh 'Locked'", "Not allowed to access uv on mesh 'Locked'",
                            "Not allowed to access uv2 on mesh 'Locked'", "Not allowed to access colors on mesh 'Locked'",
                            "Not allowed to access colors on mesh 'Locked'", "Not allowed to access triangles on mesh 'Locked'",
                            "Not allowed to call SetIndices() on mesh 'Locked'", "Not allowed to call RecalculateBounds() on mesh 'Locked'",
                            "Not allowed to call RecalculateNormals() on mesh 'Locked'",
                            "Failed getting topology. Submesh index is out of bounds.",
                            "Failed getting topology. Submesh index is out of bounds.", "subMeshCount can't be set to negative value",
                            "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                            "Failed setting triangles. Some indices are referencing out of bounds vertices."));
    // The refused setters changed nothing.
    const MeshFilter* lockedFilter = FindGameObject("Locked")->QueryComponent<MeshFilter>();
    // The asserts end the test here if the filter or its mesh is gone, before the pointers are
    // used below.
    ASSERT_NE(lockedFilter, nullptr);
    const Mesh* locked = lockedFilter->GetSharedMesh();
    ASSERT_NE(locked, nullptr);
    // The refused vertex array had five elements, so a count of 3 shows that it was not taken.
    EXPECT_EQ(locked->GetVertexCount(), 3);
    EXPECT_EQ(locked->GetTotalndexCount(), 3);
    // The refused SetIndices call asked for Points; Triangles is what NewTriangle set.
    EXPECT_EQ(locked->GetSubMesh(0).topology, kPrimitiveTriangles);
    // One bit for one channel: positions and nothing else. If a refused setter or
    // RecalculateNormals had got through, the bit of its normals, tangents, texture coordinates or
    // colours would be set as well.
    EXPECT_EQ(locked->GetAvailableChannels(), 1u << kShaderChannelVertex);
    // The script ends its work on this filter with sharedMesh = null. Instance ID 0 shows that the
    // native pointer was cleared too, not just the answer given to the script.
    EXPECT_EQ(FindGameObject("Open")->QueryComponent<MeshFilter>()->GetSharedMesh().GetInstanceID(), 0);
}

// ---- Drawing on real devices ---------------------------------------------------------------------

class DrawingScene : public PlayerGLESFixtureOn<ScriptSceneFixture>
{
protected:
    // The derived fixtures differ in this name alone. SceneObjects puts the script on "Root", and
    // the rest of the scene is the same for both.
    virtual const char* Script() const = 0;
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {Script()}}}; }
    DataFolderContent Content() const override
    {
        const DataFolderContent scene = ScriptSceneFixture::Content();
        const std::string folder = DataFolder();
        return [scene, folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            scene(writer, files);
            // With the drawing part: shader, material, camera and the two objects at z = 5 join
            // the two triangles.
            WriteMeshScene(writer, files, true);
            WriteBuiltinResources(folder);
        };
    }
    // Both drawing tests call this before their first RunFrames.
    void Start() { ASSERT_TRUE(StartPlayer()); }
};

class ProceduralMeshScripts : public DrawingScene
{
protected:
    const char* Script() const override { return "ProceduralMesh"; }
};

// Runs once for each OpenGL ES version of the suite, and the expected pixels are the same on all
// of them.
TEST_P(ProceduralMeshScripts, AMeshBuiltByAScriptDrawsItsVertexColoursAndReadsBackWhatWasSet)
{
    Start();
    RunFrames(1);
    // The camera sees x and y from -1 to 1 over the 64 pixels; the clear colour is blue.
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("read back: vertices yes, uv yes, colors32 yes, triangles yes; a new array each time yes; sub-meshes 1, "
                            "colors (0.0000, 1.0000, 0.0000, 1.0000)",
                            "bounds set (5.0000, 5.0000, 5.0000) (0.5000, 0.5000, 0.5000), recalculated (0.0000, 0.0000, 0.0000) "
                            "(0.9000, 0.9000, 0.0000)",
                            "pixels: left 255 0 0 255, right 0 255 0 255, between 0 0 255 255, above 0 0 255 255; filter's mesh the "
                            "same yes",
                            "Clear(): vertices 0, colours after new vertices 3; Clear(false): 0; sub-meshes 1 triangles 0"));
    // An empty list: the mesh calls, the shader and the drawing have to pass without a single log
    // message.
    EXPECT_THAT(LogMessages(), ElementsAre());
    // The filter handed the mesh on to the renderer beside it.
    const MeshRenderer* renderer = FindGameObject("Procedural")->QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // Holds although the script has cleared the mesh by now: Clear() empties the object and does
    // not replace it.
    EXPECT_EQ(renderer->GetSharedMesh(), FindGameObject("Procedural")->QueryComponent<MeshFilter>()->GetSharedMesh());
}

class SpriteScripts : public DrawingScene
{
protected:
    const char* Script() const override { return "SpriteTable"; }
};

// Goes from the native object to its script-side proxy. T is the caller's choice and has to be the
// script class of that object, as QuarnEngine::Sprite is for a Sprite.
template<class T>
Oxbind::Ref<T> ProxyOf(Object& object)
{
    return Oxbind::Ref<T>::FromObject(Scripting::ScriptingWrapperFor(&object));
}

TEST_P(SpriteScripts, CreationRefusalsGeometryColourAndADrawnSprite)
{
    Start();
    RunFrames(1);
    // Outcome writes an exception as its type, a bar and its message. The three refusals share
    // this beginning and differ in the rectangle that follows.
    const std::string refused = "System.ArgumentException|Could not create sprite ";
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("whole texture ok, wider: " + refused + "(1.000000, 0.000000, 64.000000, 64.000000) from a 64x64 texture.; "
                                "negative: " + refused + "(-1.000000, 0.000000, 8.000000, 8.000000) from a 64x64 texture.; NaN: " +
                                refused + "(0.000000, nan, 8.000000, 8.000000) from a 64x64 texture.; null texture null",
                            "new sprite: pixelsPerUnit 100.0000, border (0.0000, 0.0000, 0.0000, 0.0000), min size (0.0000, 0.0000), "
                            "rect (0.0000, 0.0000, 64.0000, 64.0000), textureRect (0.0000, 0.0000, 64.0000, 64.0000), texture the same "
                            "yes, outer (0.0000, 0.0000, 1.0000, 1.0000), padding (0.0000, 0.0000, 0.0000, 0.0000)",
                            "renderer colour (2.0000, -1.0000, 0.5000, 7.0000); pixels: centre 255 0 255 255, corner 0 0 255 255",
                            "texture gone: outer (0.0000, 0.0000, 1.0000, 1.0000) inner (0.0000, 0.0000, 1.0000, 1.0000), texture null; "
                            "destroyed sprite System.NullReferenceException|"));

    // A border of (4, 5, 6, 7) needs at least (10, 12).
    Sprite& bordered = *CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    // No texture is needed, as the minimum size comes from the border alone: 4 + 6 = 10 across and
    // 5 + 7 = 12 up.
    bordered.Initialize(nullptr, Rectf(0, 0, 64, 64), Vector2f(0.5F, 0.5F), 100, 0, kSpriteMeshTypeFullRect, Vector4f(4, 5, 6, 7));
    const QuarnEngine::Vector2 minimum = QuarnEngine::Sprites::DataUtility::GetMinSize(ProxyOf<QuarnEngine::Sprite>(bordered));
    EXPECT_EQ(minimum.x, 10.0f);
    EXPECT_EQ(minimum.y, 12.0f);

    // Packed into an atlas with 2 pixels cut on the left and 3 on the top, tightly (not as a
    // rectangle): the padding says so and the texture rectangle is refused.
    dynamic_array<uint8_t> bytes = WrittenBytes(bordered);
    // Counted from the end of the written sprite: 4 floats of rectangle, 2 of offset, 4 bytes of
    // settings and 4 floats of transform make 11 times 4 = 44 bytes. This holds as long as these
    // four fields are the last ones written; a field added behind them would shift the patch onto
    // the wrong bytes.
    const size_t tail = bytes.size() - 11 * sizeof(float); // textureRect, textureRectOffset, settingsRaw, uvTransform
    // Position (10, 20), size 62 x 61, offset (2, 0). Of the original 64 x 64 that leaves 2 on the
    // left, 0 at the bottom, 64 - 62 - 2 = 0 on the right and 64 - 61 - 0 = 3 at the top, the
    // padding expected below.
    const float packedRect[6] = {10, 20, 62, 61, 2, 0};
    const uint32_t packedTightly = 1;
    std::memcpy(bytes.data() + tail, packedRect, sizeof(packedRect));
    // The settings follow directly behind the six floats. The uvTransform after them keeps the
    // bytes it was written with.
    std::memcpy(bytes.data() + tail + sizeof(packedRect), &packedTightly, sizeof(packedTightly));
    // A second sprite takes the patched bytes, so "bordered" keeps its own state.
    Sprite& packed = *CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    ReadObjectFromVector(&packed, bytes);
    Oxbind::Ref<QuarnEngine::Sprite> packedProxy = ProxyOf<QuarnEngine::Sprite>(packed);
    const QuarnEngine::Vector4 padding = QuarnEngine::Sprites::DataUtility::GetPadding(packedProxy);
    EXPECT_EQ(padding.x, 2.0f);
    EXPECT_EQ(padding.y, 0.0f);
    EXPECT_EQ(padding.z, 0.0f);
    EXPECT_EQ(padding.w, 3.0f);
    // GetPadding answers for this sprite, but a tightly packed one has no rectangle of its own in
    // the atlas, so the getter throws instead of returning the 62 x 61 area.
    EXPECT_EQ(QuarnEngineTests::Outcome([&] { packedProxy->get_textureRect(); }),
              "QuarnEngine.QuarnException|Sprite is not rectangle-packed. TextureRect is invalid.");
}

// A TEST_P body runs only through an instantiation, so a new drawing fixture needs a line of its
// own here.
INSTANTIATE_TEST_SUITE_P(GLES, ProceduralMeshScripts, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
INSTANTIATE_TEST_SUITE_P(GLES, SpriteScripts, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
} // namespace MeshScriptTesting
