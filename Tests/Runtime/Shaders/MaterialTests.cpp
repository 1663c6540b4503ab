// Materials on the recording device: the stored form read from a data file and written back, the
// setters and the hashes they recompute, pass set-up and the keyword set, instances and copies.
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "External/lumaform/Library/PropertySheet.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Tests/Runtime/Shaders/ShaderAssetFixture.h"
#include "Tests/Support/StoredBytes.h"

using Quarn::Material;
using ::testing::ElementsAre;

namespace
{
// _Src and _Dst choose the blend factors: the render state depends on them.
const char kBlendShaderText[] =
    "Shader \"Test/Blend\" { Properties { _Color (\"Tint\", Color) = (1, 0.5, 0.25, 1)"
    " _Shininess (\"Shininess\", Float) = 0.5 _MainTex (\"Base\", 2D) = \"white\" {}"
    " _Src (\"Src\", Float) = 1 _Dst (\"Dst\", Float) = 0 }"
    " SubShader { Tags { \"Queue\"=\"Transparent\" \"RenderType\"=\"Glass\" } Pass { Blend [_Src] [_Dst] } } }";

// Runs the tests as if in play mode, because instantiating a material in edit mode logs a message
// that the log checks would count. The play state and the colour space source are process-wide, so
// TearDown resets both, also after a failed assertion, before the base fixture is taken down.
class MaterialTest : public ShaderAssetFixture
{
protected:
    void SetUp() override
    {
        ShaderAssetFixture::SetUp();
        SetIsWorldPlaying(true);
    }
    void TearDown() override
    {
        SetValidatedColorSpaceSource(nullptr);
        SetIsWorldPlaying(false);
        ShaderAssetFixture::TearDown();
    }

    // The lambda captures nothing and so converts to the plain function pointer the source takes.
    // The setting lasts until TearDown.
    static void UseLinearSpace() { SetValidatedColorSpaceSource([] { return int(kLinearColorSpace); }); }
};

// ---- Stored form -------------------------------------------------------------------------------

class MaterialFileTest : public MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        // The tests name their data files without a folder, both when asking for instance ids and
        // in the list of externals, so the current directory has to be the one that holds them.
        File::SetCurrentDirectory(m_DataFolder.Path());
    }
    void TearDown() override
    {
        // The base goes first, while the data files can still be reached by their bare names. The
        // folder itself is a member and outlives TearDown.
        MaterialTest::TearDown();
        File::SetCurrentDirectory(std::string());
    }

    TempFolder m_DataFolder;
};

TEST_F(MaterialFileTest, ReadsAWrittenFileKeepsTheFirstRepeatedColourAndWritesMapsInNameOrder)
{
    // The shader lives in a file of its own, written by the engine's writer.
    Shader& shader = NewShader("Shader \"Test/Saved\" { Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1)"
                               " _MainTex (\"Base\", 2D) = \"white\" {} _Shininess (\"Shininess\", Float) = 1 }"
                               " SubShader { Pass { } } }");
    SerializedFileWriter shaderWriter;
    // The shader is the first object added to the file; the material's reference and the id check
    // below both expect it at path id 1.
    shaderWriter.AddObject(shaderWriter.AddFile("shaders.assets"), shader);
    ASSERT_TRUE(shaderWriter.WriteFiles(m_DataFolder.Path()));

    // A file listing "_Color" twice, which the engine's own writer cannot produce: encoded from a layout.
    StoredBytes stored;
    // The reference is a file index and a path id. File 1 is the first entry of the layout's
    // externals, "shaders.assets", and 0 would be this file itself.
    stored.String("Glass").Int32(1).Int32(1);
    stored.Int32(2).String("KW_ONE").String("KW_TWO").Int32(2500);
    stored.Int32(2);
    // Each texture entry is a reference (0, 0: none), then scale x, y and offset x, y. "_MainTex"
    // is stored before "_GrabTexture" on purpose, so that the sorting on writing can be seen.
    stored.String("_MainTex").Int32(0).Int32(0).Float(2).Float(3).Float(0.5F).Float(0.25F);
    stored.String("_GrabTexture").Int32(0).Int32(0).Float(1).Float(1).Float(0).Float(0);
    stored.Int32(1).String("_Shininess").Float(0.75F);
    // The count covers both entries of the same name. Their values differ, so the colour read back
    // tells which one was kept.
    stored.Int32(2).String("_Color").Float(0.1F).Float(0.2F).Float(0.3F).Float(0.4F);
    stored.String("_Color").Float(0.9F).Float(0.9F).Float(0.9F).Float(0.9F);
    SerializedFileLayout layout;
    SerializedFileLayout::StoredObject object;
    object.pathID = 1;
    object.classID = object.typeID = ClassID_Material;
    object.data = stored.Bytes();
    layout.objects.push_back(object);
    FileIdentifier external;
    // This entry must match the file index 1 in the material's shader reference; with a different
    // order of externals the reference would lead elsewhere.
    external.pathName = "shaders.assets";
    layout.externals.push_back(external);
    dynamic_array<uint8_t> image(kMemSerialization);
    WriteSerializedFileImage(layout, image);
    std::ofstream(m_DataFolder / "materials.assets", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));

    PPtr<Material> loaded(GetPersistentManager().GetInstanceIDFromPathAndFileID("materials.assets", 1));
    // Turning the reference into a pointer is what loads the material from disk; up to here there
    // is only an instance id.
    Material* material = loaded;
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Glass");
    // The reference leads into the shader file, loaded from it.
    Shader* loadedShader = material->GetShader();
    ASSERT_NE(loadedShader, nullptr);
    // Comparing ids shows that the reference was followed to path id 1 of the shader file, and did
    // not end at the fallback shader that GetShader gives when there is none.
    EXPECT_EQ(loadedShader->GetInstanceID(),
              GetPersistentManager().GetInstanceIDFromPathAndFileID("shaders.assets", 1));
    EXPECT_STREQ(loadedShader->GetName(), "Test/Saved");
    EXPECT_EQ(material->GetActualRenderQueue(), 2500);
    EXPECT_EQ(material->GetColor(InternName("_Color")), ColorRGBAf(0.1F, 0.2F, 0.3F, 0.4F));
    EXPECT_FLOAT_EQ(material->GetFloat(InternName("_Shininess")), 0.75F);
    EXPECT_TRUE(material->GetShaderKeywordSet().IsEnabled(keywords::Create("KW_ONE")));
    EXPECT_TRUE(material->GetShaderKeywordSet().IsEnabled(keywords::Create("KW_TWO")));

    // Written back (references as instance ids): every map sorted by name text.
    StoredBytes expected;
    // The layout is as above, but the reference is now the loaded shader's instance id followed by
    // 0.
    expected.String("Glass").Int32(loadedShader->GetInstanceID()).Int32(0);
    expected.Int32(2).String("KW_ONE").String("KW_TWO").Int32(2500);
    expected.Int32(2);
    expected.String("_GrabTexture").Int32(0).Int32(0).Float(1).Float(1).Float(0).Float(0);
    expected.String("_MainTex").Int32(0).Int32(0).Float(2).Float(3).Float(0.5F).Float(0.25F);
    expected.Int32(1).String("_Shininess").Float(0.75F);
    // One colour is left of the two stored, with the values of the first.
    expected.Int32(1).String("_Color").Float(0.1F).Float(0.2F).Float(0.3F).Float(0.4F);
    const dynamic_array<uint8_t> written = WrittenBytes(*material);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()),
              std::vector<uint8_t>(expected.Bytes().begin(), expected.Bytes().end()));
}

TEST_F(MaterialTest, TheTypeTreeIsVersionThreeWithTheFieldsInOrder)
{
    Material& material = *CreateObjectFromCode<Material>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    TypeTree tree;
    GenerateTypeTree(material, &tree);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "Material");
    EXPECT_EQ(tree.m_Version, 3);
    std::vector<std::string> fields;
    // Only the direct children are listed, as "name:type". Their order is the order in which the
    // stored bytes above are laid out, so a moved field would make existing files unreadable.
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_THAT(fields, ElementsAre("m_Name:string", "m_Shader:PPtr<Shader>", "m_ShaderKeywords:vector",
                                    "m_CustomRenderQueue:int", "m_SavedProperties:QuarnPropertySheet"));
}

// ---- Setters and hashes ------------------------------------------------------------------------

TEST_F(MaterialTest, SettersChangeSavedValuesOnlyForSavedNamesAndRecomputeOnlyTheAffectedHashes)
{
    InstallErrorShader();
    Shader& shader = NewShader(kBlendShaderText);
    Material& material = *Material::CreateMaterial(shader, 0);
    // A reference to the live saved sheet, so the checks below see each setter's effect without
    // fetching it again.
    const QuarnPropertySheet& saved = material.GetSavedProperties();
    // "_Shininess", "_Src" and "_Dst": creating the material fills the saved values from the
    // properties the shader declares.
    ASSERT_EQ(saved.m_Floats.size(), 3u);
    const uint32_t key = material.GetStateKey();

    // Not a render-state property: no hash is recomputed.
    int count = Material::GetHashComputationCount();
    material.SetFloat(InternName("_Shininess"), 0.25F);
    // The counter is static and shared by all materials, so only differences count, and no other
    // material may be made or changed between two readings.
    EXPECT_EQ(Material::GetHashComputationCount(), count);
    EXPECT_FLOAT_EQ(saved.m_Floats.at(InternName("_Shininess")), 0.25F);
    EXPECT_EQ(material.GetStateKey(), key);

    // A blend factor: the state key, once, equal to a full recomputation.
    material.SetFloat(InternName("_Dst"), 5);
    // The pass blends by [_Src] [_Dst], so changing "_Dst" from 0 to 5 changes the render state.
    // Exactly one hash is recomputed.
    EXPECT_EQ(Material::GetHashComputationCount(), count + 1);
    const uint32_t changed = material.GetStateKey();
    EXPECT_NE(changed, key);
    // The setter updates one hash by itself; the full recomputation must arrive at the same key,
    // or equal materials could end up with different keys depending on how they were set.
    material.UpdateHashes();
    EXPECT_EQ(material.GetStateKey(), changed);

    // An undeclared name reaches the run-time sheet only, and is gone after the next build.
    material.SetFloat(InternName("_Undeclared"), 3);
    EXPECT_FLOAT_EQ(material.GetFloat(InternName("_Undeclared")), 3);
    EXPECT_EQ(saved.m_Floats.count(InternName("_Undeclared")), 0u);
    material.SetColor(InternName("_Unsaved"), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(saved.m_Colors.count(InternName("_Unsaved")), 0u);
    material.BuildProperties();
    EXPECT_FALSE(material.HasProperty(InternName("_Undeclared")));
    EXPECT_FLOAT_EQ(material.GetFloat(InternName("_Shininess")), 0.25F) << "saved values are applied again";

    // Texture placement: saved and in the sheet.
    material.SetTextureScale(InternName("_MainTex"), Vector2f(2, 4));
    // The index runs over scale x, scale y, offset x, offset y, so 3 is offset y. The placement
    // (2, 4, 0, 0) becomes (2, 4, 0, 0.5).
    material.SetTextureScaleAndOffsetIndexed(InternName("_MainTex"), 3, 0.5F);
    EXPECT_EQ(saved.m_TexEnvs.at(InternName("_MainTex")).m_Scale, Vector2f(2, 4));
    EXPECT_EQ(saved.m_TexEnvs.at(InternName("_MainTex")).m_Offset, Vector2f(0, 0.5F));
    // The sheet keeps the placement as one vector under the texture's name with "_ST" added;
    // GetColor is just a way to read its four numbers.
    EXPECT_EQ(material.GetColor(InternName("_MainTex_ST")), ColorRGBAf(2, 4, 0, 0.5F));

    // Out-of-range components are refused, not written past the value.
    material.SetColorIndexed(InternName("_Color"), 4, 1);
    // The list has to match in full, so this also shows that none of the earlier setters logged
    // anything, including those given undeclared names.
    EXPECT_THAT(m_Log->Messages(), ElementsAre("Color component index 4 is out of range (0 to 3)"));
    // These are still the defaults from the shader text.
    EXPECT_EQ(saved.m_Colors.at(InternName("_Color")), ColorRGBAf(1, 0.5F, 0.25F, 1));
}

TEST_F(MaterialTest, AShadowCasterHashIsRecomputedOnlyForTheNamesItsPassReads)
{
    // Only the pass tagged ShadowCaster reads "_ShadowTint", and no pass reads "_Other", which
    // makes it the control for the checks below.
    Shader& shader = NewShader("Shader \"Test/Shadows\" { Properties { _ShadowTint (\"Tint\", Color) = (1, 1, 1, 1)"
                               " _Other (\"Other\", Float) = 0 } SubShader { Pass { }"
                               " Pass { Tags { \"LightMode\"=\"ShadowCaster\" } Color [_ShadowTint] } } }");
    ASSERT_NE(shader.GetShadowCasterPass(), nullptr);
    Material& material = *Material::CreateMaterial(shader, 0);
    EXPECT_NE(material.GetShadowCasterHash(), 0u);
    // The shader has no collector pass, and a missing pass leaves its hash at 0.
    EXPECT_EQ(material.GetShadowCollectorHash(), 0u);

    const int count = Material::GetHashComputationCount();
    material.SetFloat(InternName("_Other"), 1);
    EXPECT_EQ(Material::GetHashComputationCount(), count);
    material.SetColor(InternName("_ShadowTint"), ColorRGBAf(0.5F, 0.5F, 0.5F, 1));
    // The colour is read by the caster pass, so that one hash is recomputed and the state key is
    // left alone.
    EXPECT_EQ(Material::GetHashComputationCount(), count + 1);
    // A full recomputation: the caster's hash and the state key.
    material.UpdateHashes();
    // One computation from SetColor and two from the full update; the missing collector pass adds
    // none.
    EXPECT_EQ(Material::GetHashComputationCount(), count + 3);
}

// Shadow casters batch by this hash: materials whose caster pass would draw differently must differ.
TEST_F(MaterialTest, TheShadowCasterHashFollowsTheValuesTheCasterPassReads)
{
    Shader& shader = NewShader("Shader \"Test/TintedShadows\" { Properties { _ShadowTint (\"Tint\", Color) = (1, 1, 1, 1)"
                               " _Other (\"Other\", Float) = 0 } SubShader { Pass { }"
                               " Pass { Tags { \"LightMode\"=\"ShadowCaster\" } Color [_ShadowTint] } } }");
    Material& grey = *Material::CreateMaterial(shader, 0);
    Material& red = *Material::CreateMaterial(shader, 0);
    // Differs from the grey material only in "_Other", which the caster pass does not read, so the
    // two must be able to share a batch.
    Material& alsoGrey = *Material::CreateMaterial(shader, 0);
    grey.SetColor(InternName("_ShadowTint"), ColorRGBAf(0.5F, 0.5F, 0.5F, 1));
    red.SetColor(InternName("_ShadowTint"), ColorRGBAf(1, 0, 0, 1));
    alsoGrey.SetColor(InternName("_ShadowTint"), ColorRGBAf(0.5F, 0.5F, 0.5F, 1));
    alsoGrey.SetFloat(InternName("_Other"), 7);
    // Rebuilding makes the comparison rest on hashes taken from the whole sheet, not on what the
    // setters left behind.
    for (Material* material : {&grey, &red, &alsoGrey})
        material->BuildProperties();
    EXPECT_NE(grey.GetShadowCasterHash(), red.GetShadowCasterHash());
    EXPECT_EQ(grey.GetShadowCasterHash(), alsoGrey.GetShadowCasterHash()) << "a value the pass does not read";
}

TEST_F(MaterialTest, ColoursAreSavedAsGivenAndConvertedForTheSheetInLinearSpace)
{
    UseLinearSpace();
    Shader& shader = NewShader(kBlendShaderText);
    Material& material = *Material::CreateMaterial(shader, 0);
    const Lumaform::FastPropertyName color = InternName("_Color");

    material.SetColor(color, ColorRGBAf(0.5F, 0.5F, 0.5F, 1));
    EXPECT_EQ(material.GetSavedProperties().m_Colors.at(color), ColorRGBAf(0.5F, 0.5F, 0.5F, 1));
    // A reference into the sheet itself, read before the colour is set again below.
    const Vector4f& inSheet = material.GetPropertiesBuilt().GetVector(color);
    // Red 0.5 is about 0.214 in linear space, while alpha 1 is taken over as it is.
    EXPECT_NEAR(inSheet.x, 0.214F, 0.001F);
    EXPECT_FLOAT_EQ(inSheet.w, 1);
    // The getter reads the sheet and converts back, so callers see the colour they set, within
    // rounding.
    const ColorRGBAf back = material.GetColor(color);
    EXPECT_NEAR(back.r, 0.5F, 0.0005F);
    EXPECT_FLOAT_EQ(back.a, 1);

    // One component at a time: red converted, alpha kept as given.
    material.SetColorIndexed(color, 0, 0.5F);
    material.SetColorIndexed(color, 3, 0.5F);
    // Component 0 goes through the same conversion as a whole colour. Component 3 is alpha and
    // must stay 0.5; converting it would give 0.214 and change the transparency.
    EXPECT_NEAR(material.GetPropertiesBuilt().GetVector(color).x, 0.214F, 0.001F);
    EXPECT_FLOAT_EQ(material.GetPropertiesBuilt().GetVector(color).w, 0.5F);
    EXPECT_EQ(material.GetSavedProperties().m_Colors.at(color), ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F));

    // A plain vector (no colour tag) is never converted.
    material.SetColor(InternName("_MainTex_ST"), ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F));
    // The shader declares "_Color" as a Color but not the placement vector, so SetColor stores 0.5
    // unchanged here. Converting it would shift the texture.
    EXPECT_FLOAT_EQ(material.GetPropertiesBuilt().GetVector(InternName("_MainTex_ST")).x, 0.5F);
}

TEST_F(MaterialTest, WithoutAShaderReferenceTexturesAndShaderChangesKeepTheSheet)
{
    InstallErrorShader();
    Shader& shader = NewShader(kBlendShaderText);
    Material& material = *Material::CreateMaterial(shader, 0);
    // Kept to compare addresses: the same pointer after SetShader(nullptr) means the sheet was not
    // rebuilt.
    const Lumaform::PropertySheet* sheet = material.GetProperties();
    material.SetShader(nullptr);
    EXPECT_TRUE(material.GetShaderPPtr().IsNull());
    EXPECT_EQ(material.GetProperties(), sheet) << "clearing the shader keeps the run-time sheet";
    // The stored reference is null, yet GetShader still gives a usable shader, the default one.
    // Code that must know whether a shader is set has to ask GetShaderPPtr.
    EXPECT_EQ(material.GetShader(), Shader::GetDefault());

    // Written straight into the saved values, past the setter, so that SetTexture has something to
    // clear: the id must go from 77 to 0.
    material.GetWritableSavedProperties().m_TexEnvs[InternName("_MainTex")].m_Texture.SetInstanceID(77);
    // Clears the dirty flag first. Otherwise the flag left by earlier changes would hide whether
    // SetTexture sets it.
    material.InvalidateDisplayLists();
    material.SetTexture(InternName("_MainTex"), nullptr);
    EXPECT_EQ(material.GetSavedProperties().m_TexEnvs.at(InternName("_MainTex")).m_Texture.GetInstanceID(), 0);
    EXPECT_FALSE(material.IsDisplayListDirty()) << "the run-time sheet was not written";
    // Without a shader reference there are no tags to search, so the caller's fallback comes back.
    EXPECT_EQ(material.GetTag("RenderType", false, "none"), "none");

    material.SetFloat(InternName("_Undeclared"), 1);
    material.SetShader(&shader);
    EXPECT_FALSE(material.HasProperty(InternName("_Undeclared"))) << "setting a shader rebuilds the sheet";
    // The tag comes from the SubShader block of the shader just set. A tag that is not there still
    // gives the fallback.
    EXPECT_EQ(material.GetTag("RenderType", false, "none"), "Glass");
    EXPECT_EQ(material.GetTag("Missing", true, "none"), "none");
}

TEST_F(MaterialTest, RenderQueueAndPassSetUp)
{
    InstallErrorShader();
    Shader& shader = NewShader(kBlendShaderText);
    Material& material = *Material::CreateMaterial(shader, 0);
    // No custom queue is set, so the shader's "Transparent" tag decides, which is 3000.
    EXPECT_EQ(material.GetActualRenderQueue(), 3000);
    // Zero is a queue like any other and must win over the shader's 3000; the unset value is -1,
    // so a test for non-zero would be wrong.
    material.SetCustomRenderQueue(0);
    EXPECT_EQ(material.GetActualRenderQueue(), 0);
    EXPECT_EQ(material.GetPassCount(), 1);

    material.SetShaderKeywords({"KW_MATERIAL"});
    ShaderKeywordSet global;
    global.Enable(keywords::Create("KW_GLOBAL"));
    // The global set takes part in each pass set-up. It holds a keyword the material does not
    // have, so a set that is replaced or not restored would be noticed.
    g_ShaderKeywords = global;
    ASSERT_TRUE(material.IsDisplayListDirty());
    EXPECT_NE(material.SetPass(0, 0), nullptr);
    // The material's own "KW_MATERIAL" must not stay in the global set, or it would affect
    // whatever is drawn next.
    EXPECT_EQ(g_ShaderKeywords, global);
    EXPECT_FALSE(material.IsDisplayListDirty()) << "a dirty material drops its display lists";
    // Through another shader, and the shadow passes the shader does not have.
    EXPECT_NE(material.SetPassWithShader(0, Shader::GetDefault(), 0), nullptr);
    // A null result tells the caller that there is nothing to draw. The global keywords must be
    // intact on this path too, as the next line checks.
    EXPECT_EQ(material.SetShadowCasterPass(0), nullptr);
    EXPECT_EQ(g_ShaderKeywords, global);
    // The set is global to the process, so it is emptied for the tests that follow.
    g_ShaderKeywords = ShaderKeywordSet();
}

// ---- Instances and copies ----------------------------------------------------------------------

TEST_F(MaterialTest, InstancesBelongToTheirOwnerAndCopiesLeaveKeywordsAndQueue)
{
    InstallErrorShader();
    Shader& shader = NewShader(kBlendShaderText);
    Material& shared = *Material::CreateMaterial(shader, 0);
    shared.SetName("Shared");
    shared.SetShaderKeywords({"KW_SHARED"});
    shared.SetCustomRenderQueue(1234);
    shared.SetFloat(InternName("_Shininess"), 0.125F);
    // The owner matters only by its instance id, so plain materials serve as owners here.
    Material& owner = *CreateObjectFromCode<Material>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    Material& other = *CreateObjectFromCode<Material>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);

    Material* instance = Material::GetInstantiatedMaterial(&shared, owner, false);
    ASSERT_NE(instance, &shared);
    EXPECT_STREQ(instance->GetName(), "Shared (Instance)");
    // The owner's id stored in the instance is what later lets the function recognise a material
    // that already belongs to the caller.
    EXPECT_EQ(instance->GetOwner(), owner.GetInstanceID());
    EXPECT_EQ(instance->GetShader(), &shader);
    EXPECT_EQ(instance->GetCustomRenderQueue(), 1234);
    EXPECT_EQ(instance->GetShaderKeywordSet(), shared.GetShaderKeywordSet());
    EXPECT_EQ(instance->GetStateKey(), shared.GetStateKey());
    EXPECT_FLOAT_EQ(instance->GetFloat(InternName("_Shininess")), 0.125F);
    EXPECT_NE(instance->GetProperties(), shared.GetProperties()) << "the sheet is copied, not shared";
    // The material already belongs to this owner, so it comes back as it is and no "(Instance)
    // (Instance)" copies build up.
    EXPECT_EQ(Material::GetInstantiatedMaterial(instance, owner, false), instance);
    // The shared material belongs to nobody, so asking with it makes a new copy each time, for the
    // same owner too. The caller has to keep the instance it was given.
    Material* again = Material::GetInstantiatedMaterial(&shared, owner, false);
    Material* forOther = Material::GetInstantiatedMaterial(&shared, other, false);
    EXPECT_NE(again, instance);
    EXPECT_NE(forOther, again);
    // Play mode logs nothing; the count of 1 after the edit mode call starts from this zero.
    EXPECT_EQ(m_Log->EntryCount(), 0u);

    // In edit mode the copy is made all the same, with the message on the owner.
    SetIsWorldPlaying(false);
    Material* editCopy = Material::GetInstantiatedMaterial(&shared, owner, false);
    EXPECT_NE(editCopy, nullptr);
    ASSERT_EQ(m_Log->EntryCount(), 1u);
    EXPECT_EQ(m_Log->Entries()[0].message,
              "Instantiating material due to calling renderer.material during edit mode. This will leak materials "
              "into the scene. You most likely want to use renderer.sharedMaterial instead.");
    EXPECT_EQ(m_Log->Entries()[0].objectInstanceID, owner.GetInstanceID());
    // With the last argument true the copy is wanted in edit mode, so the count must stay at 1.
    Material::GetInstantiatedMaterial(&shared, owner, true);
    EXPECT_EQ(m_Log->EntryCount(), 1u) << "allowed in edit mode";

    // Unlike an instance, a material created from another keeps the plain name and takes neither
    // the keywords nor the queue 1234: the custom queue is -1, so the shader's 3000 applies again.
    Material& made = *Material::CreateMaterial(shared, 0);
    EXPECT_STREQ(made.GetName(), "Shared");
    EXPECT_TRUE(made.GetShaderKeywords().empty());
    EXPECT_TRUE(made.GetShaderKeywordSet().IsEmpty());
    EXPECT_EQ(made.GetCustomRenderQueue(), -1);
    EXPECT_EQ(made.GetActualRenderQueue(), 3000);
    // The saved values come over, those of names the shader does not declare too.
    shared.GetWritableSavedProperties().m_Floats[InternName("_SourceOnly")] = 9;
    // A second material is needed because the first was copied before "_SourceOnly" was added to
    // the source.
    Material& second = *Material::CreateMaterial(shared, 0);
    EXPECT_FLOAT_EQ(second.GetFloat(InternName("_Shininess")), 0.125F);
    EXPECT_FLOAT_EQ(second.GetSavedProperties().m_Floats.at(InternName("_SourceOnly")), 9);

    // Copying properties takes the other's values and sheet and keeps the own keywords.
    other.SetShaderKeywords({"KW_OTHER"});
    // This material had no shader reference and no saved values of its own until now, so 0.125 can
    // only have come from the shared one.
    other.CopyPropertiesFromMaterial(shared);
    EXPECT_FLOAT_EQ(other.GetFloat(InternName("_Shininess")), 0.125F);
    EXPECT_EQ(other.GetShaderKeywords(), std::vector<QuarnStr>{"KW_OTHER"});
    EXPECT_TRUE(other.IsDisplayListDirty());
}

TEST_F(MaterialTest, DefaultMaterialsAreMadeOnceAndANullMaterialInstantiatesTheDiffuseOne)
{
    InstallErrorShader();
    // Made before the diffuse material is first asked for: that material is kept after the first
    // request, with the shader found then.
    Shader& diffuse = NewShader("Shader \"Diffuse\" { SubShader { Pass { } } }", "Diffuse");
    Material* defaultMaterial = Material::GetDefault();
    ASSERT_NE(defaultMaterial, nullptr);
    EXPECT_EQ(Material::GetDefault(), defaultMaterial);
    EXPECT_EQ(defaultMaterial->GetHideFlags(), int(Object::kHideAndDontSave));
    // The default material holds no shader reference of its own and relies on the fallback in
    // GetShader.
    EXPECT_TRUE(defaultMaterial->GetShaderPPtr().IsNull());

    Material* diffuseMaterial = Material::GetDefaultDiffuseMaterial();
    ASSERT_NE(diffuseMaterial, nullptr);
    EXPECT_EQ(diffuseMaterial->GetShader(), &diffuse);
    EXPECT_STREQ(diffuseMaterial->GetName(), "Diffuse");
    EXPECT_EQ(Material::GetDefaultDiffuseMaterial(), diffuseMaterial);

    Material& owner = *CreateObjectFromCode<Material>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    // The name shows which material stood in for null: the diffuse one, not the one GetDefault
    // returns.
    Material* instance = Material::GetInstantiatedMaterial(nullptr, owner, true);
    EXPECT_STREQ(instance->GetName(), "Diffuse (Instance)");
}
} // namespace
