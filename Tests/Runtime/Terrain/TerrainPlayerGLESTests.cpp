// The data builder's built-in shaders as the player loads them, on the real OpenGL ES 2.0 and 3.0
// devices: the dependencies the terrain and tree shaders name resolve from the shaders' own lists
// (the player reads them baked), nothing is reported missing, and a terrain of five splat layers
// draws the fifth through its template's add-pass dependency, read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Tests/Runtime/Player/PlayerGLESFixture.h"
#include "Tests/Runtime/Terrain/TerrainTextureSupport.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

using QuarnTest::RGBA8;

namespace
{
constexpr int kFrame = 64;
constexpr const char kTerrainShader[] = "Nature/Terrain/Diffuse";
constexpr const char kAddPassShader[] = "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass";

// The built-in shaders and a camera 200 above (64, 0, 64) looking straight down, 128 units across
// (+x right, +z up), clearing to black.
void WriteTerrainScene(SerializedFileWriter& writer, const DataFolderFiles& files, const std::string& folder)
{
    AddGlobalManagers(writer, files);
    AddScriptManager(writer, files);
    AddSceneRenderSettings(writer, files);
    AddDepthTextureShaders(writer, files);
    Quarn::GameObject& gameObject = NewGameObject("Camera");
    Camera& camera = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
    camera.Reset();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(64.0f);
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    gameObject.GetComponentTransform().SetPosition(Vector3f(64, 200, 64));
    gameObject.GetComponentTransform().SetRotation(EulerToQuaternion(Vector3f(float(M_PI) / 2, 0, 0)));
    AddHierarchy(writer, files.mainData, gameObject);
    WriteBuiltinResources(folder);
}

class TerrainPlayerGLES : public PlayerGLESFixture
{
protected:
    void SetUp() override
    {
        AddModuleClassRegistration(&RegisterTerrainClasses);
        PlayerGLESFixture::SetUp();
    }
    void TearDown() override
    {
        if (m_Terrain != nullptr)
        {
            RemoveStartedTerrain(*m_Terrain);
            m_Terrain.reset();
        }
        if (m_Template != nullptr)
            DestroySingleObject(m_Template);
        PlayerGLESFixture::TearDown();
    }
    int SurfaceWidth() const override { return kFrame; }
    int SurfaceHeight() const override { return kFrame; }
    DataFolderContent Content() const override
    {
        const std::string folder = DataFolder();
        return [folder](SerializedFileWriter& writer, const DataFolderFiles& files) { WriteTerrainScene(writer, files, folder); };
    }

    // A flat terrain of 128 x 128 units at the origin drawing its splat layers with the template.
    TerrainInstance& NewTerrain(Quarn::Material& materialTemplate)
    {
        TerrainData* data = NewTerrainData(std::vector<int16_t>(129 * 129, 0));
        m_Terrain = std::make_unique<TerrainInstance>(&NewGameObject("Terrain"));
        m_Terrain->SetTerrainData(PPtr<TerrainData>(data));
        m_Terrain->SetMaterialTemplate(&materialTemplate);
        m_Terrain->SetEditorRenderFlags(kRenderHeightmap);
        m_Terrain->OnEnable();
        GetITerrainManager()->AddTerrainAndSetActive(m_Terrain.get());
        return *m_Terrain;
    }

    std::unique_ptr<TerrainInstance> m_Terrain;
    Quarn::Material* m_Template = nullptr;
};

TEST_P(TerrainPlayerGLES, TheShippedShadersDependenciesResolveAndTheFifthSplatLayerDrawsInItsAddPass)
{
    ASSERT_TRUE(StartPlayer());
    const std::string console = m_Log.ConsoleText();
    EXPECT_EQ(console.find("not found"), std::string::npos) << console;

    ScriptMapper& mapper = GetScriptMapper();
    Shader* terrainShader = mapper.FindShader(kTerrainShader);
    Shader* tree = mapper.FindShader("Nature/Soft Occlusion");
    ASSERT_NE(terrainShader, nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(terrainShader->GetShaderIsBaked());
    const struct
    {
        Shader* shader;
        const char* dependency;
        const char* shaderName;
    } dependencies[] = {
        {terrainShader, "AddPassShader", kAddPassShader},
        {terrainShader, "BaseMapShader", "Diffuse"},
        {tree, "BillboardShader", "Hidden/Nature/Soft Occlusion Rendertex"},
    };
    for (const auto& d : dependencies)
    {
        Shader* expected = mapper.FindShader(d.shaderName);
        ASSERT_NE(expected, nullptr) << d.shaderName;
        EXPECT_EQ(d.shader->GetDependency(d.dependency), expected) << d.dependency;
    }

    // Five layers: red, and four more whose fourth (layer 4, in the add pass) is green. All weight on
    // layer 0 in the left half, on layer 4 in the right half.
    m_Template = Quarn::Material::CreateMaterial(*terrainShader, Object::kHideAndDontSave);
    TerrainInstance& terrain = NewTerrain(*m_Template);
    SplatDatabase& splats = terrain.GetTerrainData()->GetSplatDatabase();
    splats.SetResolutions(16, 64);
    const RGBA8 colours[5] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 0, 255}};
    for (const RGBA8& colour : colours)
    {
        SplatPrototype splat;
        splat.texture = PPtr<Texture2D>(NewRGBA32Texture(64, std::vector<RGBA8>(64 * 64, colour)));
        splat.tileSize = Vector2f(32, 32);
        splats.GetSplatPrototypes().push_back(splat);
    }
    std::vector<RGBA8> firstWeights(16 * 16), secondWeights(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            firstWeights[size_t(y * 16 + x)] = x < 8 ? RGBA8{255, 0, 0, 0} : RGBA8{0, 0, 0, 0};
            secondWeights[size_t(y * 16 + x)] = x < 8 ? RGBA8{0, 0, 0, 0} : RGBA8{255, 0, 0, 0};
        }
    for (const std::vector<RGBA8>* weights : {&firstWeights, &secondWeights})
    {
        Texture2D* alphamap = NewRGBA32Texture(16, *weights);
        alphamap->SetWrapMode(1); // clamped, as the splat database makes its own
        splats.GetAlphaTextures().push_back(PPtr<Texture2D>(alphamap));
    }

    DrawPlayerFrame();
    // Two units a pixel: the halves meet at x 32, where the alphamaps' texels blend over a few pixels.
    int mismatches = 0;
    for (int y = 2; y < kFrame - 2; ++y)
        for (int x = 2; x < kFrame - 2; ++x)
        {
            if (x > 28 && x < 36)
                continue;
            const RGBA8 pixel = ReadPixel(x, y);
            const RGBA8 expected = x < 32 ? colours[0] : colours[4];
            if (!QuarnTest::NearlyEqual(pixel, RGBA8{expected.r, expected.g, expected.b, pixel.a}, 1) && ++mismatches < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << pixel << " against " << expected;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GLES, TerrainPlayerGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
