// The splat pass materials and the base material: which shaders they come from, what each pass
// binds, their queues, and when they are rebuilt.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Runtime/Terrain/TerrainShaderSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

namespace
{
// A shader declaring every texture a splat pass may bind, with its queue, its "SplatCount" tag and
// its dependencies.
std::string SplatShader(const char* name, const char* queue, const char* splatCount, const std::string& dependencies)
{
    return std::string("Shader \"") + name +
           "\" { Properties { _Control (\"C\", 2D) = \"red\" {} _MainTex (\"M\", 2D) = \"white\" {} "
           "_Splat0 (\"S0\", 2D) = \"white\" {} _Splat1 (\"S1\", 2D) = \"white\" {} _Splat2 (\"S2\", 2D) = \"white\" {} "
           "_Splat3 (\"S3\", 2D) = \"white\" {} _Normal0 (\"N0\", 2D) = \"bump\" {} _Normal1 (\"N1\", 2D) = \"bump\" {} "
           "_Normal2 (\"N2\", 2D) = \"bump\" {} _Normal3 (\"N3\", 2D) = \"bump\" {} } " +
           dependencies + " SubShader { Tags { \"Queue\"=\"" + queue + "\" \"SplatCount\"=\"" + splatCount +
           "\" } Pass { } } }";
}

const char kDiffuseText[] = "Shader \"Diffuse\" { Properties { _MainTex (\"M\", 2D) = \"white\" {} } SubShader { Pass { } } }";

class SplatMaterialsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClass_TerrainData();
        EngineBootstrapOptions options;
        options.classIDs = {ClassID_Shader, ClassID_ScriptMapper, ClassID_Material, ClassID_Texture2D};
        m_Engine = std::make_unique<ScopedEngine>(options);
        SetGfxDevice(&m_Device);
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kScriptMapper, m_Mapper);
        m_Data = static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
        // 32 x 32 units.
        m_Data->GetHeightmap().SetData(1, Vector3f(1, 1, 1), std::vector<int16_t>(33 * 33, 0));
        m_Data->GetSplatDatabase().SetResolutions(4, 4);
    }
    void TearDown() override
    {
        m_Materials.reset();
        SetManagerPtrInContext(kScriptMapper, nullptr);
        SetGfxDevice(nullptr);
        m_Engine.reset();
    }

    Shader& NewShader(const std::string& text, const char* registeredName = nullptr) { return ::NewShader(*m_Mapper, text, registeredName); }
    // The fixed first-pass, add-pass and base shaders.
    void RegisterFixedShaders()
    {
        NewShader(kDiffuseText, "Diffuse");
        NewShader(SplatShader("First", "Geometry-100", "4", ""), "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
        NewShader(SplatShader("Add", "Geometry-99", "4", ""), "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    }
    Texture2D* NewTexture()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kDefaultAwakeFromLoad, kMemBaseObject);
        texture->ResizeWithFormat(4, 4, kTexFormatRGBA32, false);
        return texture;
    }
    // Layer i tiles every (i + 1) units, offset by i; the alphamaps are made by the wake-up.
    std::vector<Texture2D*> Layers(int count)
    {
        std::vector<Texture2D*> textures;
        for (int i = 0; i < count; ++i)
        {
            SplatPrototype splat;
            textures.push_back(NewTexture());
            splat.texture = PPtr<Texture2D>(textures.back());
            splat.normalMap = PPtr<Texture2D>(NewTexture());
            splat.tileSize = Vector2f(float(i + 1), float(i + 1));
            splat.tileOffset = Vector2f(float(i), 0);
            m_Data->GetSplatDatabase().GetSplatPrototypes().push_back(splat);
        }
        m_Data->GetSplatDatabase().AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Data->GetSplatDatabase().RecalculateBasemap(false);
        return textures;
    }
    SplatMaterials& Materials()
    {
        if (!m_Materials)
            m_Materials = std::make_unique<SplatMaterials>(PPtr<TerrainData>(m_Data));
        return *m_Materials;
    }
    static const QuarnPropertySheet::QuarnTexEnv& TexEnv(Quarn::Material& material, const char* name)
    {
        return material.GetSavedProperties().m_TexEnvs.at(Name(name));
    }

    RecordingGfxDevice m_Device;
    std::unique_ptr<ScopedEngine> m_Engine;
    ScriptMapper* m_Mapper = nullptr;
    TerrainData* m_Data = nullptr;
    std::unique_ptr<SplatMaterials> m_Materials;
};
} // namespace

TEST_F(SplatMaterialsTest, PassesBindFourLayersEachWithTheirTiling)
{
    RegisterFixedShaders();
    Texture2D* marker = NewTexture();
    Quarn::Material& templateMaterial = *Quarn::Material::CreateMaterial(*m_Mapper->FindShader("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"), 0);
    templateMaterial.SetTexture(Name("_Splat0"), marker);
    templateMaterial.SetTexture(Name("_Splat3"), marker);

    // No layers: one pass, no control texture, slot 0 cleared.
    int count = 0;
    Quarn::Material** passes = Materials().GetMaterials(&templateMaterial, count);
    ASSERT_EQ(1, count);
    ASSERT_NE(nullptr, passes[0]);
    EXPECT_EQ(nullptr, passes[0]->GetTexture(Name("_Control")));
    EXPECT_EQ(nullptr, passes[0]->GetTexture(Name("_Splat0")));
    EXPECT_EQ(marker, passes[0]->GetTexture(Name("_Splat3")));
    EXPECT_EQ(nullptr, passes[1]);

    // Six layers: the second pass binds layers 4 and 5 to slots 0 and 1; slots 2 and 3 keep what
    // the template gave them.
    Materials().Cleanup();
    const std::vector<Texture2D*> textures = Layers(6);
    passes = Materials().GetMaterials(&templateMaterial, count);
    ASSERT_EQ(2, count);
    Quarn::Material& second = *passes[1];
    EXPECT_EQ(m_Data->GetSplatDatabase().GetAlphaTexture(1), second.GetTexture(Name("_Control")));
    EXPECT_EQ(textures[4], second.GetTexture(Name("_Splat0")));
    EXPECT_EQ(textures[5], second.GetTexture(Name("_Splat1")));
    EXPECT_EQ(static_cast<Texture2D*>(m_Data->GetSplatDatabase().GetSplatPrototypes()[5].normalMap),
              second.GetTexture(Name("_Normal1")));
    EXPECT_EQ(marker, second.GetTexture(Name("_Splat3")));
    EXPECT_EQ(m_Data->GetSplatDatabase().GetBasemap(), second.GetTexture(Name("_MainTex")));
    // Layer 5 tiles every 6 units across 32, offset by 5.
    EXPECT_EQ(Vector2f(32.0f / 6, 32.0f / 6), TexEnv(second, "_Splat1").m_Scale);
    EXPECT_EQ(Vector2f(32.0f / 6 * (5.0f / 32), 0), TexEnv(second, "_Splat1").m_Offset);
    EXPECT_EQ(textures[0], passes[0]->GetTexture(Name("_Splat0")));
    EXPECT_EQ(m_Data->GetSplatDatabase().GetAlphaTexture(0), passes[0]->GetTexture(Name("_Control")));
}

TEST_F(SplatMaterialsTest, LaterPassesQueueAfterEarlierOnesAndTemplatesDecideTheShaders)
{
    RegisterFixedShaders();
    Layers(9);
    int count = 0;
    Quarn::Material** passes = Materials().GetMaterials(nullptr, count);
    ASSERT_EQ(3, count);
    Shader* add = m_Mapper->FindShader("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    EXPECT_EQ(m_Mapper->FindShader("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"), passes[0]->GetShader());
    EXPECT_EQ(add, passes[2]->GetShader());
    EXPECT_EQ(1900, passes[0]->GetCustomRenderQueue());
    EXPECT_EQ(1901 + 2, passes[2]->GetCustomRenderQueue());
    Quarn::Material* base = Materials().GetSplatBaseMaterial(nullptr);
    EXPECT_EQ(m_Mapper->FindShader("Diffuse"), base->GetShader());
    EXPECT_EQ(m_Data->GetSplatDatabase().GetBasemap(), base->GetTexture(Name("_MainTex")));

    // The same template keeps the objects; another rebuilds them.
    const int firstID = passes[0]->GetInstanceID();
    passes = Materials().GetMaterials(nullptr, count);
    EXPECT_EQ(firstID, passes[0]->GetInstanceID());
    EXPECT_EQ(base, Materials().GetSplatBaseMaterial(nullptr));

    // A template's shader is the first pass; its dependencies give the others, the fixed names
    // what it lacks.
    Shader& ownBase = NewShader("Shader \"Own Base\" { Properties { _MainTex (\"M\", 2D) = \"white\" {} } SubShader { Pass { } } }", "Own Base");
    Shader& own = NewShader(SplatShader("Own", "Geometry", "4", "Dependency \"BaseMapShader\" = \"Own Base\""));
    Quarn::Material& templateMaterial = *Quarn::Material::CreateMaterial(own, 0);
    passes = Materials().GetMaterials(&templateMaterial, count);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(firstID));
    EXPECT_EQ(&own, passes[0]->GetShader());
    EXPECT_EQ(add, passes[1]->GetShader());
    EXPECT_EQ(&ownBase, Materials().GetSplatBaseMaterial(&templateMaterial)->GetShader());

    // A shader that does not take four layers limits drawing to the passes made so far.
    Shader& single = NewShader(SplatShader("Single", "Geometry", "1", ""));
    Quarn::Material& singleTemplate = *Quarn::Material::CreateMaterial(single, 0);
    passes = Materials().GetMaterials(&singleTemplate, count);
    EXPECT_EQ(1, count);
    EXPECT_EQ(nullptr, passes[0]->GetTexture(Name("_Control")));
}

TEST_F(SplatMaterialsTest, MissingShadersFallBackToDiffuseAndExtraLayersAreNotDrawn)
{
    NewShader(kDiffuseText, "Diffuse");
    Layers(5);
    int count = 0;
    Quarn::Material** passes = nullptr;
    {
        LogCapture log;
        passes = Materials().GetMaterials(nullptr, count);
        EXPECT_EQ(std::vector<std::string>{"Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings."},
                  log.Messages());
    }
    // Diffuse carries no "SplatCount": one pass.
    EXPECT_EQ(1, count);
    EXPECT_EQ(m_Mapper->FindShader("Diffuse"), passes[0]->GetShader());

    // More layers than 32 passes hold: 32 passes and one error.
    Materials().Cleanup();
    RegisterFixedShaders();
    m_Data->GetSplatDatabase().GetSplatPrototypes().resize(130);
    m_Data->GetSplatDatabase().PadAlphaTextures();
    m_Data->SetName("Wide");
    LogCapture log;
    passes = Materials().GetMaterials(nullptr, count);
    EXPECT_EQ(32, count);
    EXPECT_NE(nullptr, passes[31]);
    EXPECT_EQ(std::vector<std::string>{"Terrain data 'Wide' has 130 splat layers; only the first 128 are drawn."}, log.Messages());
}
