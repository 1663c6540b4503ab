/*
 * Builds a minimal scene of a camera and a coloured quad and hands its objects to a serialized
 * file writer. Write first makes the shader, material and mesh and adds them to the shared assets
 * file, then makes the two game objects that refer to them and adds those to the main data file.
 * AddCamera and AddGameObject do the camera setup and the component walk, and can be called
 * separately.
 */
#include "Tests/Runtime/Filters/Mesh/FirstPixelsScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Shaders/MaterialGLESScene.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"

using Quarn::GameObject;

namespace FirstPixelsScene
{
Lumaform::FastPropertyName ColorProperty()
{
    Lumaform::FastPropertyName name;
    name.Init("_Color");
    return name;
}

// Walks the component list as it is at the time of the call, so attach all components first; one
// added later would not be written.
void AddGameObject(SerializedFileWriter& writer, int file, GameObject& gameObject)
{
    writer.AddObject(file, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        writer.AddObject(file, *gameObject.GetComponentPtrAtIndex(i));
}

Camera& AddCamera(GameObject& gameObject)
{
    Camera& camera = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.0F);
    // Fills the view with kBackground, so pixels outside the quad have a known colour.
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(kBackground);
    return camera;
}

void Write(SerializedFileWriter& writer, const DataFolderFiles& files, Quarn::Material** outMaterial)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
    shader->SetName("Test/Color");
    // Unparsed, as the builder writes shaders: the player parses the text when it loads it.
    shader->SetScriptDontDirty(MaterialGLESScene::ColorShaderText(""));
    writer.AddObject(files.sharedAssets, *shader);

    Quarn::Material* material =
        static_cast<Quarn::Material*>(Object::Produce(ClassID_Material, 0, kMemBaseObject, kObjectCreateLocked));
    material->Reset();
    material->SetName("Yellow");
    material->SetShader(shader);
    // Saved as it is (the builder's shader has no parsed defaults); the name is interned in the
    // builder's process, which an earlier engine of the test process may precede.
    material->GetWritableSavedProperties().m_Colors[ColorProperty()] = kQuadColor;
    writer.AddObject(files.sharedAssets, *material);

    Mesh* quad = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
    quad->Reset();
    quad->SetName("Quad");
    const Vector3f corners[4] = {Vector3f(-0.5F, -0.5F, 0), Vector3f(0.5F, -0.5F, 0), Vector3f(-0.5F, 0.5F, 0),
                                 Vector3f(0.5F, 0.5F, 0)};
    // Two triangles sharing the edge between corners 1 and 2, both wound in the same direction.
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    quad->SetVertices(corners, 4);
    quad->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    writer.AddObject(files.sharedAssets, *quad);

    GameObject& cameraObject = NewGameObject("Camera");
    AddCamera(cameraObject);
    AddGameObject(writer, files.mainData, cameraObject);

    GameObject& quadObject = NewGameObject("Quad");
    // Five units in front of the camera. The projection is orthographic, so the distance does not
    // change the size: one unit of a view two units high, half its height.
    quadObject.GetComponentTransform().SetPosition(Vector3f(0, 0, 5));
    AddComponentOfClass<MeshFilter>(quadObject, ClassID_MeshFilter).SetSharedMesh(PPtr<Mesh>(quad));
    MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(quadObject, ClassID_MeshRenderer);
    // Makes room for the one material that is then set at index 0.
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Quarn::Material>(material), 0);
    // Comes last, when the filter and the renderer are attached and point at their assets.
    AddGameObject(writer, files.mainData, quadObject);
    // Hands back the material object itself, not a copy; callers that do not need it pass null.
    if (outMaterial)
        *outMaterial = material;
}
} // namespace FirstPixelsScene
