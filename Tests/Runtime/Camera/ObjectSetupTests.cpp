// The per-draw object set-up on the recording device: lightmap binding and its keywords, the
// quality level's render options and the passes they let through, and the object matrix.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "External/lumaform/Library/TexEnv.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/ObjectSetup.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/RecordingGfxDevice.h"

namespace
{
// Each test runs with its own recording device and its own engine. The graphics device, the
// graphics caps and the enabled shader keywords are process-wide, so SetUp puts them in a known
// state and TearDown gives them back; a test that skipped either half would affect the tests after
// it.
class ObjectSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device is made current before the engine starts and before the built-in textures are
        // generated, so both steps run against the recorder.
        SetGfxDevice(&m_Device);
        m_Caps = gGraphicsCaps;
        EngineBootstrapOptions options;
        // A class that a test passes to Make belongs in this list, as does Material, which the
        // tests create through CreateMaterial.
        options.classIDs = {ClassID_Texture2D, ClassID_Cubemap, ClassID_Texture3D, ClassID_LightmapSettings, ClassID_QualitySettings,
                            ClassID_Shader, ClassID_ScriptMapper, ClassID_Material};
        m_Engine = std::make_unique<ScopedEngine>(options);
        InitializeBuiltinShaderParamNames();
        builtintex::GenerateBuiltinTextures();
        m_Lightmaps = &Make<LightmapSettings>(ClassID_LightmapSettings);
        g_ShaderKeywords = ShaderKeywordSet();
    }
    void TearDown() override
    {
        // Shaders are cleaned up while the engine still exists. The engine is then reset by hand,
        // because the member would otherwise be destroyed only with the fixture, after the device
        // pointer has been cleared.
        CleanupShaders();
        m_Engine.reset();
        builtintex::ResetBuiltinTextures();
        g_ShaderKeywords = ShaderKeywordSet();
        gGraphicsCaps = m_Caps;
        // The global points at a member of this fixture, so it must be cleared before the fixture
        // is destroyed.
        SetGfxDevice(nullptr);
    }

    // The cast is unchecked, so T and classID must name the same class. The caller gets a
    // reference and does not delete the object.
    template<class T> T& Make(int classID)
    {
        T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked));
        object->Reset();
        return *object;
    }
    // Lightmap entries with the given first and second textures (null for none).
    void SetLightmaps(std::initializer_list<std::pair<Texture2D*, Texture2D*> > entries, int mode)
    {
        // The list is edited in place and emptied first, so entries from an earlier call in the
        // same test do not shift the indices. The mode and the list are both set before the
        // settings object is awakened.
        std::vector<LightmapData>& list = m_Lightmaps->GetLightmapsInternal();
        list.clear();
        for (const auto& entry : entries)
        {
            LightmapData data;
            data.m_Lightmap = entry.first;
            data.m_IndirectLightmap = entry.second;
            list.push_back(data);
        }
        m_Lightmaps->SetLightmapsMode(mode);
        m_Lightmaps->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    // Reads the slot back from the device's built-in parameters, the place where the binding
    // lands, rather than from the lightmap settings. The name must be a built-in texture
    // parameter.
    TextureID Bound(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(IsTexEnvBuiltinParam(name, &index));
        return m_Device.GetBuiltinParamValues().GetTexEnvParam(index).GetTextureID();
    }
    // The lightmap keywords that are on, in their order.
    static std::string KeywordsOn()
    {
        // The order comes from the array, not from the order of enabling, so results compare as
        // plain strings. If both halves of a pair were on, both would appear and the comparison
        // would fail.
        std::string on;
        for (const char* name : {"LIGHTMAP_OFF", "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_ON"})
            if (g_ShaderKeywords.IsEnabled(keywords::Create(name)))
                on += std::string(on.empty() ? "" : " ") + name;
        return on;
    }

    // Declared before m_Engine, so it is destroyed after it.
    RecordingGfxDevice m_Device;
    GraphicsCaps m_Caps;
    std::unique_ptr<ScopedEngine> m_Engine;
    LightmapSettings* m_Lightmaps = nullptr;
};

// An entry is bound only if the index is inside the list and its first texture is set. Otherwise
// the call returns false and leaves the three slots alone, but still switches the keywords to
// their OFF forms.
TEST_F(ObjectSetupTest, LightmapBindingAndKeywordsByIndexAndMode)
{
    Texture2D& first = Make<Texture2D>(ClassID_Texture2D);
    Texture2D& second = Make<Texture2D>(ClassID_Texture2D);
    const TextureID black = builtintex::GetBlackTextureID();
    const struct
    {
        const char* what;
        unsigned index;
        int mode;
        bool bound;
        const char* keywords;
        // Compared only when bound is true; the unbound rows leave it empty because their slots
        // must still hold 777.
        TextureID ind;
    } cases[] = {
        {"index 65535", 65535, LightmapSettings::kSingleLightmapsMode, false, "LIGHTMAP_OFF DIRLIGHTMAP_OFF", {}},
        {"index past the list", 2, LightmapSettings::kSingleLightmapsMode, false, "LIGHTMAP_OFF DIRLIGHTMAP_OFF", {}},
        {"entry without a first texture", 1, LightmapSettings::kSingleLightmapsMode, false, "LIGHTMAP_OFF DIRLIGHTMAP_OFF", {}},
        {"single", 0, LightmapSettings::kSingleLightmapsMode, true, "LIGHTMAP_ON DIRLIGHTMAP_OFF", second.GetTextureID()},
        {"dual", 0, LightmapSettings::kDualLightmapsMode, true, "LIGHTMAP_ON DIRLIGHTMAP_OFF", second.GetTextureID()},
        {"directional", 0, LightmapSettings::kDirectionalLightmapsMode, true, "LIGHTMAP_ON DIRLIGHTMAP_ON", second.GetTextureID()},
        {"only a first texture", 2, LightmapSettings::kDirectionalLightmapsMode, true, "LIGHTMAP_ON DIRLIGHTMAP_ON", black},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // With two entries, index 2 is past the end; with the third entry added, the same index
        // names an entry that has only a first texture, and black takes the place of the missing
        // second one.
        const bool withOnlyFirst = std::string(c.what) == "only a first texture";
        if (withOnlyFirst)
            SetLightmaps({{&first, &second}, {nullptr, &second}, {&first, nullptr}}, c.mode);
        else
            SetLightmaps({{&first, &second}, {nullptr, &second}}, c.mode);
        // The slots start on a texture no entry has.
        for (const char* slot : {"quarn_Lightmap", "quarn_LightmapInd", "quarn_LightmapThird"})
        {
            int index = -1;
            IsTexEnvBuiltinParam(slot, &index);
            // The marker ID 777 tells an untouched slot from a written one: unbound cases must
            // keep it and bound cases must replace it in all three slots.
            m_Device.GetBuiltinParamValues().GetTexEnvParam(index).SetTextureInfo(TextureID(777), kTexDim2D, nullptr, nullptr);
        }
        // Cleared for each case, so a keyword left on by the previous row cannot satisfy this one.
        g_ShaderKeywords = ShaderKeywordSet();
        EXPECT_EQ(SetupObjectLightmaps(*m_Lightmaps, c.index, Vector4f(2, 3, 0.25f, 0.5f), false), c.bound);
        EXPECT_EQ(KeywordsOn(), c.keywords);
        EXPECT_EQ(Bound("quarn_Lightmap"), c.bound ? first.GetTextureID() : TextureID(777));
        EXPECT_EQ(Bound("quarn_LightmapInd"), c.bound ? c.ind : TextureID(777));
        EXPECT_EQ(Bound("quarn_LightmapThird"), c.bound ? black : TextureID(777));
    }
}

TEST_F(ObjectSetupTest, LightmapScaleOffsetAndItsMatrix)
{
    Texture2D& first = Make<Texture2D>(ClassID_Texture2D);
    SetLightmaps({{&first, nullptr}}, LightmapSettings::kSingleLightmapsMode);
    int st = -1, matrix = -1;
    ASSERT_TRUE(IsVectorBuiltinParam("quarn_LightmapST", &st));
    ASSERT_TRUE(IsMatrixBuiltinParam("quarn_LightmapMatrix", &matrix));
    BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    // A scale of 9 marks the matrix, so the test can see whether the call wrote to it.
    values.GetWritableMatrixParam(matrix).SetScale(Vector3f(9, 9, 9));

    ASSERT_TRUE(SetupObjectLightmaps(*m_Lightmaps, 0, Vector4f(2, 3, 0.25f, 0.5f), false));
    // The vector is written even though the last argument is false; that argument governs only the
    // matrix.
    EXPECT_EQ(values.GetVectorParam(st), Vector4f(2, 3, 0.25f, 0.5f));
    EXPECT_EQ(values.GetMatrixParam(matrix).Get(0, 0), 9.0f) << "the matrix only when asked";

    ASSERT_TRUE(SetupObjectLightmaps(*m_Lightmaps, 0, Vector4f(2, 3, 0.25f, 0.5f), true));
    // uv (1, 1) maps to (1 * 2 + 0.25, 1 * 3 + 0.5).
    const Vector3f uv = values.GetMatrixParam(matrix).MultiplyPoint3(Vector3f(1, 1, 0));
    EXPECT_EQ(uv, Vector3f(2.25f, 3.5f, 0));
    // The marker left 9 here, so 1 shows that the whole matrix was replaced and that z is not
    // scaled.
    EXPECT_EQ(values.GetMatrixParam(matrix).Get(2, 2), 1.0f);
}

// Pass 0 has no tag and draws at either setting; pass 1 asks for SoftVegetation and must follow
// the quality level.
TEST_F(ObjectSetupTest, PassesRequiringSoftVegetationDrawOnlyOnLevelsWithIt)
{
    ScriptMapper& mapper = Make<ScriptMapper>(ClassID_ScriptMapper);
    SetManagerPtrInContext(kScriptMapper, &mapper);
    QualitySettings& quality = Make<QualitySettings>(ClassID_QualitySettings);
    SetManagerPtrInContext(kQualitySettings, &quality);
    const std::string text = "Shader \"Test/Vegetation\" { SubShader {"
                             " Pass { Color (1, 1, 1, 1) }"
                             " Pass { Tags { \"RequireOptions\"=\"SoftVegetation\" } Color (1, 1, 1, 1) } } }";
    Shader& shader = Make<Shader>(ClassID_Shader);
    ASSERT_TRUE(shader.SetScript(text));
    Quarn::Material& material = *Quarn::Material::CreateMaterial(shader, 0);

    for (bool soft : {false, true})
    {
        SCOPED_TRACE(soft);
        // GetCurrent hands out a const reference to the live level, so the cast changes the
        // setting in place for the calls below.
        const_cast<QualitySettings::QualitySetting&>(quality.GetCurrent()).softVegetation = soft;
        // SoftVegetation is the option bit 1, and an exact match also shows that no other option
        // is reported.
        EXPECT_EQ(GetCurrentRenderOptions(), soft ? 1 : 0);
        EXPECT_TRUE(CheckShouldRenderPass(0, material));
        EXPECT_EQ(CheckShouldRenderPass(1, material), soft);
    }
}

TEST_F(ObjectSetupTest, ObjectMatrixReachesTheDeviceWithItsType)
{
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    // Non-uniform scale (2) with the odd-negative-scale bit (4).
    SetupObjectMatrix(world, 2 | 4);
    EXPECT_EQ(Matrix4x4f(m_Device.GetWorldMatrix()).GetPosition(), Vector3f(1, 2, 3));
    // The type 2 | 4 is split in the recorded call: 2 is the normalization mode and bit 4 becomes
    // the flip. It must be the last call recorded.
    EXPECT_EQ(m_Device.Calls().back(), "SetNormalizationBackface 2 flip");
}
// A renderer with property overrides and no drawing of its own.
class OverridingRenderer : public BaseRenderer
{
public:
    OverridingRenderer() : BaseRenderer(kRendererMesh) { m_CustomProperties = &block; }
    // The block is a member and is destroyed before the base class destructor runs, so the base
    // pointer is cleared first.
    ~OverridingRenderer() override { m_CustomProperties = nullptr; }
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Quarn::Material> GetMaterial(int) const override { return PPtr<Quarn::Material>(); }

    // Public so that a test can fill it directly; the base class reaches the same block through
    // m_CustomProperties.
    MaterialPropertyBlock block;
};

// Each kind of value is read back in its own form: the float as a float, the colour as a colour
// and the matrix as 16 floats.
TEST_F(ObjectSetupTest, CustomPropertiesThePassesReadGoIntoTheMaterialByShape)
{
    ScriptMapper& mapper = Make<ScriptMapper>(ClassID_ScriptMapper);
    SetManagerPtrInContext(kScriptMapper, &mapper);
    // Sub-shader 0 reads a float, a colour and a texture matrix; sub-shader 1 reads nothing.
    const std::string text = "Shader \"Test/Reads\" { SubShader { Pass { Fog { Density [_Shine] } Color [_Tint]"
                             " SetTexture [_MainTex] { Matrix [_TexMatrix] combine texture } } }"
                             " SubShader { Pass { Color (1, 1, 1, 1) } } }";
    Shader& shader = Make<Shader>(ClassID_Shader);
    ASSERT_TRUE(shader.SetScript(text));
    Quarn::Material& material = *Quarn::Material::CreateMaterial(shader, 0);
    const auto name = [](const char* text) {
        Lumaform::FastPropertyName property;
        property.Init(text);
        return property;
    };
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(0.5f, 0.25f, 0));

    OverridingRenderer renderer;
    renderer.block.AddPropertyFloat(name("_Shine"), 0.75f);
    renderer.block.AddPropertyColor(name("_Tint"), ColorRGBAf(0.25f, 0.5f, 1, 1));
    renderer.block.AddPropertyMatrix(name("_TexMatrix"), matrix);
    renderer.block.AddPropertyFloat(name("_Unread"), 3);
    renderer.block.AddPropertyTexture(name("_MainTex"), kTexDim2D, TextureID(55));
    // Nothing the chosen sub-shader does not read, and nothing at all from a sub-shader reading none.
    renderer.ApplyCustomProperties(material, &shader, 1);
    // Sub-shader 1 has to be applied first; after sub-shader 0 the material would already hold
    // 0.75 and this check could not pass.
    EXPECT_NE(material.GetFloat(name("_Shine")), 0.75f);
    renderer.ApplyCustomProperties(material, &shader, 0);

    const Lumaform::PropertySheet& sheet = material.GetPropertiesBuilt();
    EXPECT_EQ(sheet.GetFloat(name("_Shine")), 0.75f);
    EXPECT_EQ(material.GetColor(name("_Tint")), ColorRGBAf(0.25f, 0.5f, 1, 1));
    int count = 0;
    const float* stored = sheet.GetValueProp(name("_TexMatrix"), &count);
    // Fatal, unlike most checks here, because the pointer is read as a matrix just below.
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(count, 16);
    EXPECT_EQ(Matrix4x4f(stored).GetPosition(), Vector3f(0.5f, 0.25f, 0));
    EXPECT_FALSE(material.HasProperty(name("_Unread")));
    // _MainTex is read by sub-shader 0, so being unread is not what keeps it out. A null texture
    // counts as the default ID, which also differs from 55.
    EXPECT_NE(material.GetTexture(name("_MainTex")) != nullptr ? material.GetTexture(name("_MainTex"))->GetTextureID() : TextureID(),
              TextureID(55)) << "textures are not written";
}
} // namespace
