// Cameras, renderers, materials, textures and render textures from scripts in the player loop:
// cameras and lights over the recording device; materials, textures and pixels on real OpenGL ES
// 2.0 and 3.0 devices, read back from the PNG files the scripts encode.

#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/Oxbind/String.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Tests/Runtime/Misc/PNGReadBack.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Tests/Runtime/Player/PlayerGLESFixture.h"
#include "Tests/Scripts/QuarnEngine/RenderingScripts.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

using ::testing::ElementsAre;
using QuarnEngineTests::ScriptObjectIDs;
using QuarnEngineTests::ScriptPNGs;

namespace
{
// ---- Cameras and lights --------------------------------------------------------------------------

SceneObject::Setup CameraOf(bool orthographic, float depth, bool enabled = true, int tag = 0)
{
    // The parameters are captured by copy, because the returned function runs later, when the
    // scene's objects are built and this call's arguments are gone.
    return [=](Quarn::GameObject& gameObject) {
        Camera& camera = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
        camera.SetOrthographic(orthographic);
        // Both sizes are set whatever the projection, so one helper serves both kinds of camera.
        // An orthographic size of 2 is half the height, which makes the view 4 units high.
        camera.SetOrthographicSize(2);
        camera.SetFov(60);
        camera.SetNear(0.3f);
        camera.SetFar(1000);
        camera.SetDepth(depth);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetEnabled(enabled);
        // Tag 0 leaves the object's tag as it was created, so the main camera tag goes only to the
        // object that asks for it.
        if (tag != 0)
            gameObject.SetTag(tag);
    };
}

SceneObject::Setup LampOf(ColorRGBAf color)
{
    // The colour is copied into the function for the same reason as in CameraOf. The light is
    // otherwise left with its default settings.
    return [=](Quarn::GameObject& gameObject) { AddComponentOfClass<Light>(gameObject, ClassID_Light).SetColor(color); };
}

class CameraScripts : public ScriptSceneFixture
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        // The depths are chosen so that the order of the lists can be recognised: Perspective -1,
        // Tagged 0, Ortho 5. Tagged starts disabled, so there is no main camera until the script
        // enables it. Root carries the script that does the work.
        return {{"Ortho", "", true, {}, {}, CameraOf(true, 5)},
                {"Perspective", "", true, {}, {}, CameraOf(false, -1)},
                {"Tagged", "", true, {}, {}, CameraOf(false, 0, false, kMainCameraTag)},
                {"Lamp", "", true, {}, {}, LampOf(ColorRGBAf(1, 0.5f, 0.25f, 1))},
                {"Root", "", true, {"CameraQueries"}}};
    }
};

// ElementsAre compares the notes in number and order, so a new note in the script needs a new
// entry here. With tan 30 = 0.5774 the viewport x is 0.5866, times 128 gives 75.085. The ray
// through x = 10 starts on the near plane at (10 / 128 - 0.5) * 2 * 0.3 * 0.5774 = -0.1461.
TEST_F(CameraScripts, SettingsConversionsCameraListsMainCameraAndLightColour)
{
    RunFrames(1);
    const Camera* ortho = FindGameObject("Ortho")->QueryComponent<Camera>();
    ASSERT_NE(ortho, nullptr);
    // The screen is 128 x 128; Perspective (fov 60, at the origin) sees (1, 2, 10) at
    // 0.5 + 0.5 * (1 / 10) / tan 30 of the width.
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("orthographic: Ortho yes/yes size 2.0000, Perspective no/no fov 60.0000 near 0.3000 far 1000.0000",
                            "depth 5.0000 -1.0000; aspect 1.0000; masks -1 -1; clear flags 2 SolidColor yes Color yes",
                            "sort mode 0, stored 7 reads 7",
                            "conversions: viewport (0.5000, 0.5000, 10.0000) back (0.0000, 0.0000, 10.0000); screen (75.0851, 86.1702, "
                            "10.0000) back (1.0000, 2.0000, 10.0000); screen to viewport (0.5866, 0.6732, 0.0000)",
                            "rays through (10, 20): origin (-0.1461, -0.1191, 0.3000) direction (-0.4125, -0.3361, 0.8467), z ignored yes",
                            "rect (0.0000, 0.0000, 0.5000, 1.0000) pixels (0.0000, 0.0000, 64.0000, 128.0000)",
                            // On-screen cameras by depth, then the off-screen ones, whatever their depth.
                            "cameras 2: 2 [Ortho Perspective], into a longer array 2 [Ortho Perspective null null]; target texture: "
                            "Perspective's yes, Ortho's null",
                            "short: System.ArgumentException|Passed in array to fill with cameras is to small to hold the number of "
                            "cameras. Use Camera.allCamerasCount to get the needed size. (kept [null])",
                            "null: System.NullReferenceException|(null)", "main null",
                            "main once Tagged is enabled Tagged; cameras [Tagged Ortho Perspective]",
                            "Perspective back on the screen: [Perspective Tagged Ortho]",
                            "light (1.0000, 0.5000, 0.2500, 1.0000) set (0.2000, 0.4000, 0.6000, 1.0000); shortcuts: camera Ortho, "
                            "light Lamp, none null null null"));
    // The light holds what the script set.
    const Light* lamp = FindGameObject("Lamp")->QueryComponent<Light>();
    // Read from the engine's component and not through the script, so a setter that changed only
    // the script's side would be caught. The scene gave the light another colour.
    EXPECT_EQ(lamp->GetColor(), ColorRGBAf(0.2f, 0.4f, 0.6f, 1));
    // The sort mode is stored as given, without being limited to a known set of values.
    EXPECT_EQ(FindGameObject("Perspective")->QueryComponent<Camera>()->GetSortMode(), 7);
}

// ---- Materials, renderers, textures and pixels on real devices --------------------------------------

const ColorRGBAf kYellow(1, 1, 0, 1);

// Builds the key under which the material's property maps and sheets store their values, so tests
// and scene builder reach a property by its shader name.
Lumaform::FastPropertyName PropertyNamed(const char* name)
{
    Lumaform::FastPropertyName property;
    property.Init(name);
    return property;
}

// Writes the object first and then its components one by one, since each of them is an object of
// its own in the file. Call it when the setup is finished, because it writes the state of that
// moment.
void AddWithComponents(SerializedFileWriter& writer, int file, Quarn::GameObject& gameObject)
{
    writer.AddObject(file, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        writer.AddObject(file, *gameObject.GetComponentPtrAtIndex(i));
}

// In the builder: the colour shader (with a float and a texture property), the material "Yellow",
// a unit quad mesh in the shared assets; in the scene a disabled orthographic SolidColor camera
// "Shooter" at the origin looking along +z, "Spare" (disabled too), the quad "Quad" at z = 5, a
// renderer "Empty" without material slots, "Three" with Yellow in three slots, and a light "Lamp".
void WriteRenderingScene(SerializedFileWriter& writer, const DataFolderFiles& files)
{
    // The shader is made before the material, which takes a pointer to it, and the mesh before the
    // renderers for the same reason.
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
    shader->SetName("Test/Color");
    // The two added properties are there for the material script: _Src is a float that an integer
    // is written to, and _MainTex lets the main texture be read and cleared.
    shader->SetScriptDontDirty(QuarnTest::GfxDeviceGLESHarness::ColorShaderText(
        "_Src (\"Source\", Float) = 1 _MainTex (\"Base\", 2D) = \"white\" {}", ""));
    writer.AddObject(files.sharedAssets, *shader);
    // Graphics.Blit finds its shader by name in the script mapper.
    Shader* blit = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
    blit->SetName("Hidden/BlitCopy");
    blit->SetScriptDontDirty(GetBuiltinShaderText("BlitCopy.shader"));
    writer.AddObject(files.sharedAssets, *blit);
    // The shader is entered in each script mapper that exists at this point. Being in the shared
    // assets alone would not make it findable by name.
    std::vector<Object*> mappers;
    Object::FindObjectsOfType(ClassID_ScriptMapper, &mappers, true);
    for (Object* mapper : mappers)
        static_cast<ScriptMapper*>(mapper)->AddShader(blit, "Hidden/BlitCopy");

    Quarn::Material* material = static_cast<Quarn::Material*>(Object::Produce(ClassID_Material, 0, kMemBaseObject, kObjectCreateLocked));
    // Reset comes before the setters, so the name and shader set afterwards are the ones that get
    // written. The mesh below follows the same order.
    material->Reset();
    material->SetName("Yellow");
    material->SetShader(shader);
    QuarnPropertySheet& saved = material->GetWritableSavedProperties();
    saved.m_Colors[PropertyNamed("_Color")] = kYellow;
    saved.m_Floats[PropertyNamed("_Src")] = 1;
    // Indexing the map without assigning creates the entry with default contents, so the material
    // has a _MainTex property but no texture in it.
    saved.m_TexEnvs[PropertyNamed("_MainTex")];
    writer.AddObject(files.sharedAssets, *material);

    Mesh* quad = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
    quad->Reset();
    quad->SetName("Quad");
    // The corners run bottom left, bottom right, top left, top right. The triangles 0 1 2 and 2 1
    // 3 share the edge between corners 1 and 2 and wind the same way, so culling treats the quad
    // as a single face.
    const Vector3f corners[4] = {Vector3f(-0.5F, -0.5F, 0), Vector3f(0.5F, -0.5F, 0), Vector3f(-0.5F, 0.5F, 0), Vector3f(0.5F, 0.5F, 0)};
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    quad->SetVertices(corners, 4);
    quad->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    writer.AddObject(files.sharedAssets, *quad);

    for (const char* name : {"Shooter", "Spare"})
    {
        Quarn::GameObject& cameraObject = NewGameObject(name);
        Camera& camera = AddComponentOfClass<Camera>(cameraObject, ClassID_Camera);
        camera.SetOrthographic(true);
        // Half the height is 1, so the view is 2 units high and the unit quad fills its middle
        // half. The pixel positions tested later follow from this.
        camera.SetOrthographicSize(1.0F);
        camera.SetClearFlags(kCameraClearSolidColor);
        // A disabled camera is not rendered by the player loop, so a picture is made only when a
        // script asks for it.
        camera.SetEnabled(false);
        AddWithComponents(writer, files.mainData, cameraObject);
    }

    const struct
    {
        const char* name;
        // The number of slots drives the rest of the loop: it sets the material count, how often
        // Yellow is assigned, and which layer the object goes to.
        int slots;
    } renderers[] = {{"Quad", 1}, {"Empty", 0}, {"Three", 3}};
    for (const auto& r : renderers)
    {
        Quarn::GameObject& object = NewGameObject(r.name);
        // All three renderers stand at the same place and share one mesh. Without the separate
        // layer, Three would be drawn over Quad and the pictures could not tell which of them was
        // seen.
        object.GetComponentTransform().SetPosition(Vector3f(0, 0, 5));
        AddComponentOfClass<MeshFilter>(object, ClassID_MeshFilter).SetSharedMesh(PPtr<Mesh>(quad));
        MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(object, ClassID_MeshRenderer);
        // The slots are created before materials are put into them. For Empty the count is 0, so
        // the loop below does not run and the renderer is saved without a material.
        renderer.SetMaterialCount(r.slots);
        for (int slot = 0; slot < r.slots; ++slot)
            renderer.SetMaterial(PPtr<Quarn::Material>(material), slot);
        // Only the quad is drawn by the camera.
        object.SetLayer(r.slots == 1 ? 0 : 31);
        AddWithComponents(writer, files.mainData, object);
    }
    Quarn::GameObject& lamp = NewGameObject("Lamp");
    AddComponentOfClass<Light>(lamp, ClassID_Light);
    AddWithComponents(writer, files.mainData, lamp);
}

// Puts the scripted scene on a real device. A derived class names its scripts, which all go on the
// single object Root; cameras, renderers and light come from WriteRenderingScene by way of
// Content.
class RenderingScene : public PlayerGLESFixtureOn<ScriptSceneFixture>
{
protected:
    virtual std::vector<std::string> Scripts() const = 0;
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, Scripts()}}; }
    DataFolderContent Content() const override
    {
        // The base class's content is fetched first and run first inside the returned function, so
        // the scripted object is written before the rendering objects. The function and the folder
        // are captured by copy, because it is called after this method has returned.
        const DataFolderContent scene = ScriptSceneFixture::Content();
        const std::string folder = DataFolder();
        return [scene, folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            scene(writer, files);
            WriteRenderingScene(writer, files);
            // The blit's shader comes from the built-in resources.
            WriteBuiltinResources(folder);
        };
    }
    void SetUp() override
    {
        // Both lists are shared by all tests in the process. They are emptied before the base sets
        // up, so that the indices used below count from 0 in each test and do not pick up entries
        // of an earlier one.
        ScriptPNGs().clear();
        ScriptObjectIDs().clear();
        PlayerGLESFixtureOn<ScriptSceneFixture>::SetUp();
    }
    // Has to be called before the first RunFrames of a test. It returns void because ASSERT_TRUE
    // leaves the function with a plain return.
    void Start()
    {
        ASSERT_TRUE(StartPlayer());
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
    }
    // A PNG file a script encoded, read back by libpng.
    PNGFile Decoded(size_t index) const
    {
        // The index is part of the file name, so several pictures decoded in one test do not
        // overwrite each other.
        const std::string path = m_Folder / ("script" + std::to_string(index) + ".png");
        const std::vector<uint8_t>& bytes = ScriptPNGs().at(index);
        FILE* file = std::fopen(path.c_str(), "wb");
        // A file that cannot be created gives a default PNGFile, which the tests notice through
        // its read flag.
        if (file == nullptr)
            return PNGFile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        // The file is closed before it is read, since the last bytes may still be in the stream's
        // buffer until then.
        std::fclose(file);
        return ReadPNG(path);
    }
    // The index is the order in which the script recorded its objects. An object of another type
    // gives null, which callers check, while an index past the end makes at() throw.
    template<class T>
    static T* ScriptObject(size_t index)
    {
        return dynamic_pptr_cast<T>(Object::IDToPointerNoThreadCheck(ScriptObjectIDs().at(index)));
    }
};

// A pixel in texture rows (row 0 at the bottom) as "r g b a".
std::string PixelAt(const PNGFile& png, int x, int textureRow)
{
    // Colour type 6 is RGBA in the PNG format. Any other type is read as three bytes per pixel,
    // and the returned text then has no alpha part.
    const int channels = png.colorType == 6 ? 4 : 3;
    const size_t rowBytes = size_t(png.width) * size_t(channels);
    // PNG rows start at the top, so the row is turned over. In a 64 x 64 RGBA picture, x = 2 and
    // row 2 become file row 61 and byte 61 * 256 + 2 * 4 = 15624. Both coordinates must lie inside
    // the picture.
    const uint8_t* p = png.rgb.data() + size_t(png.height - 1 - textureRow) * rowBytes + size_t(x) * size_t(channels);
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + (channels == 4 ? " " + std::to_string(p[3]) : "");
}

class PixelScripts : public RenderingScene
{
protected:
    std::vector<std::string> Scripts() const override { return {"RenderTexturePixels"}; }
};

// The script encodes its four pictures in a fixed order: the render texture, the full read, the
// partial read and the screen after the blit. The indices passed to Decoded depend on that order.
TEST_P(PixelScripts, ARenderTextureReadBackPartialReadsAndABlitIntoTheBackBuffer)
{
    Start();
    RunFrames(1);
    EXPECT_THAT(ScriptNotes(), ElementsAre("render texture created before the render no, after yes; the camera's target yes"));
    // Stops the test here if a picture is missing, because Decoded would throw on an index that
    // does not exist.
    ASSERT_EQ(ScriptPNGs().size(), 4u);
    const PNGFile shot = Decoded(0);
    ASSERT_TRUE(shot.read);
    EXPECT_EQ(shot.width, 64);
    EXPECT_EQ(shot.height, 64);
    // The clear colour around the quad, the material's colour on it.
    EXPECT_EQ(PixelAt(shot, 2, 2), "0 0 255 255");
    EXPECT_EQ(PixelAt(shot, 61, 60), "0 0 255 255");
    // The quad covers a quarter to three quarters of the view, which is pixels 16 to 47 of 64 on
    // both axes. (32, 32) is therefore on it, and the two points near the corners are well
    // outside.
    EXPECT_EQ(PixelAt(shot, 32, 32), "255 255 0 255");

    // (10.9, 5.5, 100.7, 50.2) reads 100 x 50 pixels from (10, 5).
    const PNGFile full = Decoded(1);
    const PNGFile part = Decoded(2);
    ASSERT_TRUE(full.read && part.read);
    EXPECT_EQ(part.width, 100);
    EXPECT_EQ(part.height, 50);
    int mismatches = 0, yellow = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
        {
            // Pixel (0, 0) of the partial read belongs to (10, 5) of the full one, and its last
            // pixel (99, 49) to (109, 54). Each comparison that differs adds one to the count.
            mismatches += PixelAt(part, x, y) != PixelAt(full, x + 10, y + 5);
            yellow += PixelAt(part, x, y) == "255 255 0 255";
        }
    EXPECT_EQ(mismatches, 0);
    // The area must hold some yellow but not be all yellow. In an area of one colour a read from a
    // shifted position would match just as well, so an edge of the quad has to lie inside it.
    EXPECT_GT(yellow, 0);
    EXPECT_LT(yellow, 100 * 50);

    // The 64 x 64 read drawn over the whole back buffer.
    const PNGFile screen = Decoded(3);
    ASSERT_TRUE(screen.read);
    // One point near the corner and one on the quad are enough to show that the picture was drawn
    // with its background and in place.
    EXPECT_EQ(PixelAt(screen, 1, 1), "0 0 255 255");
    EXPECT_EQ(PixelAt(screen, 16, 16), "255 255 0 255");
}

class MaterialScripts : public RenderingScene
{
protected:
    std::vector<std::string> Scripts() const override { return {"MaterialTable"}; }
};

// A free function, because the colour space source is passed as a function pointer. The test
// installs it to make the engine report linear space for one frame.
int LinearColorSpace()
{
    return kLinearColorSpace;
}

// The source the test puts back when it is done. It copes with missing player settings by
// answering uninitialized, as it may still be asked when they are gone.
int PlayerSettingsColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetValidatedColorSpace() : kUninitializedColorSpace;
}

TEST_P(MaterialScripts, PropertiesByNameAndIdCopiesQueuesSlotsSortingAndLinearColours)
{
    Start();
    RunFrames(1);
    // The first frame runs in the project's own colour space and the second in linear, so the
    // script's last note comes from the second.
    SetValidatedColorSpaceSource(&LinearColorSpace);
    RunFrames(1);
    // Put back before the expectations, so that an ASSERT leaving the test early cannot carry
    // linear space into the tests that follow.
    SetValidatedColorSpaceSource(&PlayerSettingsColorSpace);
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("material: shared Yellow, own Yellow (Instance) a copy yes, again the same yes, now shared yes",
                            "PropertyToID: _Color twice yes, null -1",
                            "color (0.2500, 0.5000, 0.7500, 1.0000); SetColor(\"_Color\") reads (1.0000, 0.0000, 0.5000, 0.5000); missing: "
                            "HasProperty no GetColor (0.0000, 0.0000, 0.0000, 0.0000) GetTexture null; HasProperty(_Color) yes",
                            // The shader's queue is the geometry queue.
                            "renderQueue 2000, set 3100 3100, set -1 2000", "mainTexture yes, cleared null",
                            "copy Yellow (Instance) (1.0000, 0.0000, 0.5000, 0.5000) queue 2000; of null System.NullReferenceException|, "
                            "materials 1",
                            "empty renderer: shared null, assigned yes, material = copy keeps it yes, slots 1",
                            "materials 3: copies yes, distinct yes, read again the same yes",
                            "sorting orders -25536 -32768 -7, layer 0; enabled no yes; bounds (0.0000, 0.0000, 5.0000) (0.5000, 0.5000, "
                            "0.0000)",
                            "color space 0, anti-aliasing 0", "linear 1: SetColor 0.5 reads (0.5000, 0.5000, 0.5000, 0.5000)"));
    // The first object the script recorded is its own copy of Yellow. The value expected in _Src
    // is 2 to the power 24, above which a float can no longer hold odd integers: 16777217, for
    // example, is stored as 16777216.
    Quarn::Material* own = ScriptObject<Quarn::Material>(0);
    ASSERT_NE(own, nullptr);
    // SetInt goes through the nearest float.
    EXPECT_EQ(own->GetFloat(PropertyNamed("_Src")), 16777216.0f);
    // The gamma colour property holds the linear value; scripts read 0.5 back.
    const Vector4f* sheet = own->GetProperties()->FindVector(PropertyNamed("_Color"));
    ASSERT_NE(sheet, nullptr);
    // The sRGB curve takes 0.5 to ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214. Alpha is not
    // converted, so it is compared exactly.
    EXPECT_NEAR(sheet->x, 0.214f, 0.001f);
    EXPECT_EQ(sheet->w, 0.5f);
}

// Once the proxies exist, reading a renderer's shared material and setting a colour by id touch
// neither the engine's heap nor the collected heap.
TEST_P(MaterialScripts, SharedMaterialReadsAndColoursByIdAllocateNothing)
{
    Start();
    RunFrames(1);
    // The renderer and the property id are looked up before the measurement, because making the
    // strings for them allocates on the collected heap.
    Oxbind::Ref<QuarnEngine::Renderer> renderer = QuarnEngine::GameObject::Find(System::String::New("Three"))->get_renderer();
    const int32_t color = QuarnEngine::Shader::PropertyToID(System::String::New("_Color"));
    auto tint = [&] {
        // The red part differs in each round, from 0 to 0.999, so each call has a new value to
        // store.
        for (int i = 0; i < 1000; ++i)
            renderer->get_sharedMaterial()->SetColor(color, QuarnEngine::Color(float(i) / 1000.0f, 0, 0, 1));
    };
    // The first run is a warm-up in which the proxies and property entries may be created. The
    // counters are read after it, and only the second run is measured.
    tint();
    const uint64_t heap = GetThreadHeapAllocationCount();
    const int64_t collected = oxbind_gc_get_total_allocated_bytes();
    tint();
    EXPECT_EQ(GetThreadHeapAllocationCount() - heap, 0u);
    EXPECT_EQ(oxbind_gc_get_total_allocated_bytes() - collected, 0);
}

class TextureScripts : public RenderingScene
{
protected:
    std::vector<std::string> Scripts() const override { return {"TextureTable"}; }
};

TEST_P(TextureScripts, RefusedSizesReadabilityMipLevelsAndRenderTextureSettings)
{
    Start();
    RunFrames(1);
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("20000 x 4: QuarnEngine.QuarnException|Failed to create texture because of invalid parameters.; textures made 0",
                            "20 x 4: 20 x 4, width = 5: System.Exception|not implemented",
                            "unreadable: width 4; QuarnEngine.QuarnException|Texture 'Locked' is not readable, the texture memory can not "
                            "be accessed from scripts. You can make the texture readable in the Texture Import Settings.; all six yes",
                            "render texture 48 x 32: created no, Create yes, created yes"));
    // Only the refused size is logged (by the texture).
    EXPECT_THAT(LogMessages(), ElementsAre("Texture has out of range width / height"));
    // SetPixels(colors, 3) on 20 x 4 wrote the 2 x 1 of level 3.
    Texture2D* small = ScriptObject<Texture2D>(0);
    ASSERT_NE(small, nullptr);
    int width = 0, height = 0;
    // Level 3 of a 20 x 4 texture is 20 / 8 = 2 wide, and the height 4 / 8 is raised to 1, which
    // gives two pixels.
    small->GetPixels32Size(3, width, height);
    // Checked before the read, since the array below has room for exactly two pixels.
    ASSERT_EQ(width * height, 2);
    ColorRGBA32 level3[2];
    ASSERT_TRUE(small->GetPixels32(3, level3, 2));
    EXPECT_EQ(level3[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(level3[1], ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(small->GetTextureFormat(), kTexFormatARGB32);
    // Confirms that the texture was made with mip levels, which the write to level 3 depends on.
    EXPECT_TRUE(small->HasMipMap());
    // new RenderTexture(w, h, 16): format Default (which the device resolves), 16-bit depth, no sRGB in
    // gamma space.
    RenderTexture* target = ScriptObject<RenderTexture>(1);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetColorFormat(), GetGfxDevice().GetDefaultRTFormat());
    EXPECT_EQ(target->GetDepthFormat(), 1);
    EXPECT_FALSE(target->GetSRGBReadWrite());
    EXPECT_TRUE(target->GetFromScript());
    // Depth bits 24, 32, 8, 0 and -5.
    std::vector<int> depths;
    // Objects 0 and 1 are the small texture and the first render texture, so the five made with
    // different depth bits follow at 2 to 6, in the order the script made them.
    for (size_t i = 2; i < 7; ++i)
        depths.push_back(ScriptObject<RenderTexture>(i)->GetDepthFormat());
    // 24 and 32 bits share format 2, and 8 bits is raised to the same format 1 that 16 gives. Zero
    // and a negative number both mean no depth buffer.
    EXPECT_THAT(depths, ElementsAre(2, 2, 1, 0, 0));
}

class DestroyedReceiverScripts : public RenderingScene
{
protected:
    std::vector<std::string> Scripts() const override { return {"DestroyedReceivers"}; }
};

TEST_P(DestroyedReceiverScripts, EveryKindRaisesTheNullReferenceExceptionAndDestroyedArgumentsCountAsNone)
{
    Start();
    RunFrames(1);
    // The first note has one entry per kind of receiver, so a kind that behaves differently shows
    // up by its position. The second covers the other case, a destroyed object passed as an
    // argument, where no exception is expected.
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("destroyed: NRE NRE NRE NRE NRE NRE NRE NRE NRE NRE NRE NRE NRE",
                            "destroyed arguments: targetTexture ok null, SetTexture ok, active ok"));
}

// Each suite is run once per OpenGL ES version, with the version in the test's name. A new fixture
// derived from RenderingScene needs its own line here, as GoogleTest does not run a parameterised
// suite that is not instantiated.
INSTANTIATE_TEST_SUITE_P(GLES, PixelScripts, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
INSTANTIATE_TEST_SUITE_P(GLES, MaterialScripts, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
INSTANTIATE_TEST_SUITE_P(GLES, TextureScripts, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
INSTANTIATE_TEST_SUITE_P(GLES, DestroyedReceiverScripts, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
