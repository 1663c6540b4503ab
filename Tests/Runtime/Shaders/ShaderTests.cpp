/*
 * Takes shader assets through parsing, writing and reading back, failing, reloading, linking to
 * other shaders and giving up their device objects. Tests build a Shader from text with NewShader,
 * or with NewUnparsedShader when the parse has to come later, then look at the Lumaform shader
 * behind it, the console lines and the log. Failure is provoked by clearing
 * gGraphicsCaps.hasRenderToTexture, which leaves a sub-shader with a GrabPass unable to run, by
 * having m_Device refuse texture combiners, or by text that does not parse. A failing shader
 * borrows the internal shader of the error shader, so tests that expect this install the error
 * shader first.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"
#include "Tests/Runtime/Shaders/ShaderAssetFixture.h"
#include "Tests/Support/StoredBytes.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
class ShaderTest : public ShaderAssetFixture
{
};

// Materials whose display lists are marked dirty.
std::vector<Quarn::Material*> NewDirtyMaterials(int count)
{
    std::vector<Quarn::Material*> materials;
    for (int i = 0; i < count; ++i)
    {
        materials.push_back(static_cast<Quarn::Material*>(
            Object::Produce(ClassID_Material, 0, kMemBaseObject, kObjectCreateLocked)));
        // Clearing the properties is what marks the display list dirty, so a material found clean
        // later was visited by the code under test.
        materials.back()->ClearProperties();
    }
    return materials;
}

// Starts at 0 for fresh results of NewDirtyMaterials; a count equal to the vector's size means
// that all of them were visited.
int CountClean(const std::vector<Quarn::Material*>& materials)
{
    int clean = 0;
    for (Quarn::Material* material : materials)
        clean += material->IsDisplayListDirty() ? 0 : 1;
    return clean;
}
} // namespace

TEST_F(ShaderTest, WrittenShadersReadBackBakedWithTheirDependencies)
{
    Shader& other = NewShader("Shader \"Other\" { SubShader { Pass { } } }");
    Shader& shader = NewShader("Shader \"Written\" { SubShader { Pass { } } }");
    // The text declares no dependency, so this entry is added by hand to give the writer a
    // reference to store.
    shader.GetDependencies().push_back(PPtr<Shader>(&other));
    ASSERT_FALSE(shader.GetShaderIsBaked());

    const dynamic_array<uint8_t> bytes = WrittenBytes(shader);
    // The tail: the baked byte, always 1, and the alignment.
    ASSERT_EQ(bytes.size() % 4, 0u);
    // Padding to a multiple of four puts the single baked byte first in the last group of four,
    // hence size - 4 and not size - 1.
    EXPECT_EQ(bytes[bytes.size() - 4], 1);
    EXPECT_EQ(shader.GetShaderIsBaked(), false) << "writing leaves the field";

    // Starting from an empty text means that the script and the dependency checked below can only
    // have come from the bytes.
    Shader& copy = NewUnparsedShader("");
    ReadObjectFromVector(&copy, bytes);
    EXPECT_TRUE(copy.GetShaderIsBaked());
    EXPECT_EQ(copy.GetScript(), shader.GetScript());
    ASSERT_EQ(copy.GetDependencies().size(), 1u);
    EXPECT_EQ(copy.GetDependencies()[0].GetInstanceID(), other.GetInstanceID());
}

TEST_F(ShaderTest, ShadersThatCannotRunUseTheErrorShadersInternalShader)
{
    Shader& error = InstallErrorShader();
    ASSERT_EQ(Shader::GetDefault(), &error);
    ASSERT_NE(error.GetLumaformShader(), nullptr);
    // Grab passes need render textures, which this device does not offer.
    gGraphicsCaps.hasRenderToTexture = false;
    // `console` is the complete console output expected. A null `logged` demands an empty log;
    // otherwise exactly one entry must carry that message and the shader's instance id.
    struct Case
    {
        const char* name;
        const char* text;
        bool refuseCombiners;
        const char* console;
        const char* logged;
    };
    const Case cases[] = {
        // The language builds no shader without a sub-shader that runs: the asset reports it unsupported.
        {"X", "Shader \"X\" { SubShader { GrabPass { } } SubShader { GrabPass { \"_Named\" } } }", false,
         "WARNING: Shader Unsupported: 'X' - Setting to default shader.\n", nullptr},
        {"Plain", "Shader \"Plain\" { SubShader { Pass { Name \"Base\" } } }", true,
         "WARNING: Shader Unsupported: 'Plain' - Invalid texture combiner\n"
         "WARNING: Shader Unsupported: 'Plain' - Setting to default shader.\n",
         nullptr},
        {"Broken", "Shader \"Broken\" { SubShader { Pass { ZWrite Sideways } } }", false,
         "WARNING: Shader Unsupported: 'Broken' - Setting to default shader.\n", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Set on every turn, so the refusal asked for by "Plain" does not carry over into
        // "Broken".
        m_Device.refuseTextureCombiners = c.refuseCombiners;
        // Without this, the output of the previous case would still be in ConsoleLines() and the
        // exact comparison would fail.
        m_Log->Clear();
        Shader& shader = NewUnparsedShader(c.text);
        // Parses the text now and returns false, although the shader stays usable through the
        // error shader.
        EXPECT_FALSE(shader.SetScript(c.text));
        EXPECT_EQ(ConsoleLines(), c.console);
        const std::vector<CapturedLogEntry> entries = m_Log->Entries();
        if (c.logged)
        {
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].message, c.logged);
            EXPECT_EQ(entries[0].objectInstanceID, shader.GetInstanceID());
        }
        else
        {
            EXPECT_TRUE(entries.empty());
        }
        EXPECT_FALSE(shader.IsSupported());
        // The pointers are equal: the failing shader shares the error shader's internal shader and
        // has no copy of its own.
        EXPECT_EQ(shader.GetLumaformShader(), error.GetLumaformShader());
        // The name still comes from the shader's own text, even for "Broken", whose pass does not
        // parse.
        EXPECT_STREQ(shader.GetName(), c.name);
    }
}

TEST_F(ShaderTest, AVeryLongNameIsReportedWhole)
{
    InstallErrorShader();
    gGraphicsCaps.hasRenderToTexture = false;
    // With 300 characters, a message built in a shorter fixed-size buffer would lose the end of
    // the name or the words after it.
    const std::string name(300, 'n');
    const std::string text = "Shader \"" + name + "\" { SubShader { GrabPass { } } }";
    NewShader(text);
    EXPECT_EQ(m_Log->EntryCount(), 0u);
    EXPECT_EQ(ConsoleLines(), "WARNING: Shader Unsupported: '" + name + "' - Setting to default shader.\n");
}

TEST_F(ShaderTest, MarkedShadersSwitchToTheErrorShaderAtTheNextHandling)
{
    Shader& error = InstallErrorShader();
    Shader& shader = NewShader("Shader \"Good\" { SubShader { Pass { } } }");
    Shader& untouched = NewShader("Shader \"Other\" { SubShader { Pass { } } }");
    ASSERT_TRUE(shader.IsSupported());
    const std::vector<Quarn::Material*> materials = NewDirtyMaterials(2);

    // Nothing is marked yet, so both materials must stay dirty; this is the baseline for the count
    // of 2 further down.
    Shader::HandleShadersWithErrors();
    EXPECT_EQ(CountClean(materials), 0) << "an empty list touches no material";

    Shader::MarkShaderHasErrors(&shader);
    // A null mark and a second mark of the same shader must both be harmless when the list is
    // handled.
    Shader::MarkShaderHasErrors(nullptr);
    Shader::MarkShaderHasErrors(&shader);
    EXPECT_TRUE(shader.IsSupported()) << "marking alone changes nothing";
    Shader::HandleShadersWithErrors();
    EXPECT_FALSE(shader.IsSupported());
    EXPECT_EQ(shader.GetLumaformShader(), error.GetLumaformShader());
    EXPECT_TRUE(untouched.IsSupported());
    // Neither material was given the marked shader here, yet both are clean: handling one error
    // refreshes materials in general, not just those known to use it.
    EXPECT_EQ(CountClean(materials), 2);

    // Makes the materials dirty again, so that a second pass over a list that was not emptied
    // would show as clean ones.
    for (Quarn::Material* material : materials)
        material->ClearProperties();
    Shader::HandleShadersWithErrors();
    EXPECT_EQ(CountClean(materials), 0) << "the list was emptied";
}

TEST_F(ShaderTest, ReloadRebuildsEverySupportedShaderAndKeepsTheErrorShaders)
{
    Shader& error = InstallErrorShader();
    Shader& good = NewShader("Shader \"Good\" { SubShader { Pass { } } }");
    // Cleared after "Good" is parsed and before "Bad" is, and left so during the reload: "Good"
    // has no GrabPass and can be rebuilt, while "Bad" fails again.
    gGraphicsCaps.hasRenderToTexture = false;
    Shader& bad = NewShader("Shader \"Bad\" { SubShader { GrabPass { } } }");
    std::vector<Quarn::Material*> materials = NewDirtyMaterials(2);
    materials.push_back(Quarn::Material::CreateMaterial(good, 0));
    ASSERT_TRUE(materials.back()->IsDisplayListDirty());
    // The counter is shared by all materials and keeps running, so only its growth across the
    // reload is compared.
    const int hashes = Quarn::Material::GetHashComputationCount();
    // Marks on the internal shaders tell a rebuilt one from a kept one.
    good.GetLumaformShader()->SetMaximumLOD(123);
    error.GetLumaformShader()->SetMaximumLOD(77);

    Shader::ReloadAllShaders();
    ASSERT_TRUE(good.IsSupported());
    // A newly built internal shader has a maximum LOD of -1; finding 123 would mean that the old
    // one was kept.
    EXPECT_EQ(good.GetLumaformShader()->GetMaximumLOD(), -1);
    EXPECT_FALSE(good.IsParsePending());
    // The mark survives, so the error shader was not rebuilt, and the pointer that "Bad" borrows
    // from it stays valid.
    EXPECT_EQ(error.GetLumaformShader()->GetMaximumLOD(), 77);
    EXPECT_EQ(bad.GetLumaformShader(), error.GetLumaformShader());
    // All three are refreshed: the two bare materials and the one made from "Good".
    EXPECT_EQ(CountClean(materials), 3);
    // Only the material with a shader of its own and a run-time sheet has hashes to recompute.
    EXPECT_EQ(Quarn::Material::GetHashComputationCount() - hashes, 1);
}

TEST_F(ShaderTest, ShadowPassesComeFromTheSubShaderOrTheWholeShader)
{
    // Sub-shader 0 has a caster but forbids casting, 1 has neither kind of shadow pass, and 2 has
    // both. The lower-case "shadowcaster" must match too, since tag ids ignore case.
    const char* text = "Shader \"Shadows\" {"
                       " SubShader { Tags { \"ForceNoShadowCasting\"=\"true\" } Pass { Tags { \"LightMode\"=\"ShadowCaster\" } } }"
                       " SubShader { Pass { Name \"Plain\" } }"
                       " SubShader { Pass { Name \"Caster\" Tags { \"LightMode\"=\"shadowcaster\" } }"
                       "             Pass { Name \"Collector\" Tags { \"LightMode\"=\"ShadowCollector\" } } } }";
    Shader& shader = NewShader(text);
    ASSERT_TRUE(shader.IsSupported());
    const std::vector<Lumaform::SubShader*>& subShaders = shader.GetLumaformShader()->GetSubShaders();
    ASSERT_EQ(subShaders.size(), 3u);
    EXPECT_EQ(shader.GetShadowCasterPassToUse(0), nullptr) << "may not cast shadows";
    // Sub-shader 1 has no caster, so the search goes over the whole shader from the start. It
    // takes the pass of sub-shader 0, although asking for sub-shader 0 itself gives null.
    EXPECT_EQ(shader.GetShadowCasterPassToUse(1), subShaders[0]->m_Passes[0]) << "the first of the whole shader";
    EXPECT_EQ(shader.GetShadowCasterPassToUse(2), subShaders[2]->m_Passes[0]);
    // The same search for a collector passes over sub-shaders 0 and 1 and ends at the second pass
    // of sub-shader 2.
    EXPECT_EQ(shader.GetShadowCollectorPassToUse(1), subShaders[2]->m_Passes[1]);
    // The result is the index of the sub-shader carrying the tag with that value, or -1 when the
    // tag is there but with another value.
    EXPECT_EQ(shader.GetSubShaderWithTagValue(GetShaderTagID("ForceNoShadowCasting"), GetShaderTagID("true")), 0);
    EXPECT_EQ(shader.GetSubShaderWithTagValue(GetShaderTagID("ForceNoShadowCasting"), GetShaderTagID("false")), -1);
}

TEST_F(ShaderTest, FallbacksAndDependenciesLinkThroughTheRegistry)
{
    // The second argument registers the shader under that name, which has to happen before "Top"
    // is parsed, as its links are looked up then.
    NewShader("Shader \"Base\" { SubShader { Pass { Name \"B1\" } } SubShader { Pass { Name \"B2\" } } }", "Base");
    Shader& shader = NewShader("Shader \"Top\" { Dependency \"Companion\" = \"Base\" Dependency \"Lost\" = \"Missing\""
                               " SubShader { Pass { Name \"T\" } } Fallback \"Base\" }");
    ASSERT_TRUE(shader.IsSupported());
    const std::vector<Lumaform::SubShader*>& subShaders = shader.GetLumaformShader()->GetSubShaders();
    ASSERT_EQ(subShaders.size(), 3u) << "its own, then the fallback's";
    EXPECT_EQ(subShaders[1]->m_Passes[0]->m_Name, "B1");
    EXPECT_EQ(subShaders[2]->m_Passes[0]->m_Name, "B2");
    EXPECT_EQ(ConsoleLines(), "Shader 'Top': dependency 'Lost' shader 'Missing' not found\n");
    // "Base" is reached twice, as "Companion" and as the fallback, but takes one entry; "Missing"
    // was not found and takes none.
    ASSERT_EQ(shader.GetDependencies().size(), 1u) << "found once, recorded once";
    EXPECT_EQ(shader.GetDependency("Companion"), m_Mapper->FindShader("Base"));
    EXPECT_EQ(shader.GetDependency("Lost"), nullptr);
    // A name the text never declares gives null, just as the declared but unresolved "Lost" does.
    EXPECT_EQ(shader.GetDependency("Other"), nullptr);

    m_Log->Clear();
    NewShader("Shader \"Alone\" { SubShader { Pass { } } Fallback \"Nowhere\" }");
    EXPECT_EQ(ConsoleLines(), "Shader 'Alone': fallback shader 'Nowhere' not found\n");
}

TEST_F(ShaderTest, AFallbackCycleFindsTheShaderBeingParsedMissing)
{
    // B waits for its parse (as after a threaded load) and falls back to A, which falls back to B.
    const char* textA = "Shader \"A\" { SubShader { Pass { Name \"A1\" } } Fallback \"B\" }";
    const char* textB = "Shader \"B\" { SubShader { Pass { Name \"B1\" } } Fallback \"A\" }";
    Shader& b = NewUnparsedShader(textB);
    b.AwakeFromLoadThreaded();
    ASSERT_TRUE(b.IsParsePending());
    Shader& a = NewUnparsedShader(textA);
    // Both are registered before either is parsed, so the names alone would let each find the
    // other.
    m_Mapper->AddShader(&a, "A");
    m_Mapper->AddShader(&b, "B");

    // Parsing A looks up B, whose waiting parse then runs inside A's. B looks up A, which is not
    // finished and counts as missing, and that ends the recursion.
    a.SetScript(textA);
    EXPECT_EQ(ConsoleLines(), "Shader 'B': fallback shader 'A' not found\n");
    EXPECT_EQ(std::string(a.GetName()), "A");
    // B keeps only B1, while A ends up with A1 followed by B1, which makes two.
    ASSERT_EQ(b.GetLumaformShader()->GetSubShaders().size(), 1u);
    const std::vector<Lumaform::SubShader*>& subShaders = a.GetLumaformShader()->GetSubShaders();
    ASSERT_EQ(subShaders.size(), 2u);
    EXPECT_EQ(subShaders[1]->m_Passes[0]->m_Name, "B1");
}

TEST_F(ShaderTest, TheDevicesResourceReloadRebuildsTheShaders)
{
    InstallErrorShader();
    Shader& shader = NewShader("Shader \"Good\" { SubShader { Pass { } } }");
    shader.GetLumaformShader()->SetMaximumLOD(123);
    // Neither of these flags touches shaders, so the mark of 123 must survive; flag 2 below
    // replaces the internal shader and resets it to -1.
    m_Device.CommonReloadResources(1 | 4);
    EXPECT_EQ(shader.GetLumaformShader()->GetMaximumLOD(), 123) << "textures and render textures only";
    m_Device.CommonReloadResources(2);
    ASSERT_TRUE(shader.IsSupported());
    EXPECT_EQ(shader.GetLumaformShader()->GetMaximumLOD(), -1);
}

TEST_F(ShaderTest, WithoutTheErrorShaderFailingShadersHaveNone)
{
    // No error shader is installed in this test, so loading the defaults finds none and both
    // getters give null.
    Shader::LoadDefaultShaders();
    EXPECT_EQ(Shader::GetDefault(), nullptr);
    EXPECT_EQ(Shader::GetScreenClearShader(), nullptr);
    gGraphicsCaps.hasRenderToTexture = false;
    Shader& shader = NewShader("Shader \"Grab\" { SubShader { GrabPass { } } }");
    EXPECT_FALSE(shader.IsSupported());
    EXPECT_EQ(shader.GetLumaformShader(), nullptr);
    // With no internal shader to ask, the lookups must answer null instead of reaching through the
    // pointer.
    EXPECT_EQ(shader.GetShadowCasterPassToUse(0), nullptr);
    EXPECT_EQ(shader.MakeProperties(), nullptr);
    Shader& good = NewShader("Shader \"Good\" { SubShader { Pass { } } }");
    EXPECT_TRUE(good.IsSupported());
}

// A tool or headless check reads shader assets without a device: the passes' texture combiners have
// nothing to link against, so the shader waits unsupported until a device starts.
TEST_F(ShaderTest, LoadedWithoutADeviceTheShaderWaitsUnsupportedAndLinksWhenADeviceStarts)
{
    const char* text = "Shader \"Plain\" { SubShader { Pass { Color (1, 0, 0, 1) } } }";
    // Written while the fixture's device is still set, so the bytes come from a shader that was
    // built normally.
    const dynamic_array<uint8_t> bytes = WrittenBytes(NewShader(text));
    SetGfxDevice(nullptr);
    Shader& loaded = NewUnparsedShader("");
    ReadObjectFromVector(&loaded, bytes);
    loaded.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(loaded.IsParsePending());
    EXPECT_FALSE(loaded.IsSupported());
    EXPECT_EQ(loaded.GetShadowCasterPassToUse(0), nullptr);

    RegisterRecordingGfxDevice();
    SetSelectedGLESVersion(0);
    // Starting the device is what parses the waiting shader; nothing else is called on `loaded`
    // before the checks.
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_FALSE(loaded.IsParsePending());
    EXPECT_TRUE(loaded.IsSupported());
    EXPECT_STREQ(loaded.GetName(), "Plain");
    ASSERT_NE(loaded.GetLumaformShader(), nullptr);
    EXPECT_EQ(loaded.GetLumaformShader()->GetSubShaders().size(), 1u);
    // The shader's combiners belong to this second device, so they are released before it is
    // deleted. The fixture's own device is then put back, so that nothing later uses the deleted
    // one.
    Shader::ReleaseAllDeviceObjects();
    delete &GetGfxDevice();
    SetGfxDevice(&m_Device);
}

TEST_F(ShaderTest, AReparsedOrDestroyedShaderGivesItsTextureCombinersBack)
{
    // Counts the recorded calls whose whole text equals the given name.
    const auto count = [this](const char* call) {
        return std::count(m_Device.Calls().begin(), m_Device.Calls().end(), std::string(call));
    };
    const std::string text = "Shader \"Combined\" { SubShader { Pass { } Pass { } Pass { } } }";
    m_Device.ClearCalls();
    Shader& shader = NewShader(text.c_str());
    ASSERT_TRUE(shader.IsSupported());
    // One set for each of the three passes, even though none of them has a SetTexture.
    EXPECT_EQ(count("CreateTextureCombiners"), 3);
    EXPECT_EQ(count("DeleteTextureCombiners"), 0);

    ASSERT_TRUE(shader.SetScript(text));
    // The totals run on from the first parse: 3 + 3 created, with the first 3 deleted.
    EXPECT_EQ(count("CreateTextureCombiners"), 6);
    EXPECT_EQ(count("DeleteTextureCombiners"), 3) << "the replaced passes";

    DestroySingleObject(&shader);
    // Destroying the shader deletes the remaining three, so creations and deletions balance at 6.
    EXPECT_EQ(count("DeleteTextureCombiners"), 6);
}
