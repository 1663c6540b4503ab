/*
 * Checks how shader names lead to shader objects and from there to materials. ScriptMapper keeps a
 * map from shader reference to name and an index from name to shader, and knows old names through
 * a rename table. FindLumaformShader works with a dependency list: a baked lookup searches that
 * list alone, while an unbaked one also reaches the mapper and records what it finds.
 * BuiltinShaderMaterial keeps one material in a slot and must replace it once the mapper names
 * another shader. One test restarts the fixture's engine halfway.
 */
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Tests/Runtime/Shaders/ShaderAssetFixture.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
class ScriptMapperTest : public ShaderAssetFixture
{
protected:
    // Builds a shader whose source declares this name. The tests call AddShader themselves, at
    // times under a different name such as "First" or "Kept".
    Shader& Named(const std::string& name) { return NewShader("Shader \"" + name + "\" { SubShader { Pass { } } }"); }

    // Makes a mapper apart from the fixture's m_Mapper. Produce is asked for the ScriptMapper
    // class ID, which is what makes the downcast valid.
    static ScriptMapper& NewMapper()
    {
        return *static_cast<ScriptMapper*>(Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kObjectCreateLocked));
    }
};
} // namespace

TEST_F(ScriptMapperTest, ReadingKeepsTheFirstNameOfAReferenceAndRebuildsTheNameIndex)
{
    Shader& a = Named("A");
    Shader& b = Named("B");
    ScriptMapper& written = NewMapper();
    written.AddShader(&a, "First");
    written.AddShader(&b, "Other");
    // Nothing is registered here, so both lookups depend on the index rebuilt from the stored map.
    ScriptMapper& copy = NewMapper();
    ReadObjectFromVector(&copy, WrittenBytes(written));
    EXPECT_EQ(copy.FindShader("First"), &a);
    EXPECT_EQ(copy.FindShader("Other"), &b);

    // The same reference twice in the stored map: the first pair read stays.
    ScriptMapper& single = NewMapper();
    single.AddShader(&a, "First");
    const dynamic_array<uint8_t> one = WrittenBytes(single);
    ASSERT_GE(one.size(), 12u);
    // The bytes start with a four-byte count, followed by the eight bytes of the shader reference
    // and then the name. Those eight bytes are reused below to build a map with a repeated key.
    const std::vector<uint8_t> reference(one.begin() + 4, one.begin() + 12);
    StoredBytes twice;
    twice.Int32(2);
    for (const char* name : {"First", "Second"})
    {
        for (uint8_t byte : reference)
            twice.Byte(byte);
        twice.String(name);
    }
    ScriptMapper& read = NewMapper();
    ReadObjectFromVector(&read, twice.Bytes());
    EXPECT_EQ(read.GetShaders().GetObjectToName().size(), 1u);
    EXPECT_EQ(read.FindShader("First"), &a);
    // The dropped pair must be missing from the name index too, not just from the map.
    EXPECT_EQ(read.FindShader("Second"), nullptr);
}

// A visible shader wins over a hidden one in either order of registration; each case uses its own
// name to stay independent.
TEST_F(ScriptMapperTest, FindPrefersVisibleShadersAndKnowsOldNames)
{
    Shader& first = Named("Same");
    Shader& hidden = Named("Same");
    hidden.SetHideFlags(Object::kHideAndDontSave);
    m_Mapper->AddShader(&first, "Same");
    m_Mapper->AddShader(&hidden, "Same");
    EXPECT_EQ(m_Mapper->FindShader("Same"), &first) << "a hidden later one does not replace";

    Shader& hiddenFirst = Named("Other");
    hiddenFirst.SetHideFlags(Object::kHideAndDontSave);
    Shader& visible = Named("Other");
    m_Mapper->AddShader(&hiddenFirst, "Other");
    m_Mapper->AddShader(&visible, "Other");
    EXPECT_EQ(m_Mapper->FindShader("Other"), &visible) << "a visible later one replaces a hidden first";

    // A registered shader that no longer exists is passed over.
    Shader& gone = Named("Gone");
    // Registered under "Kept", so that name has two candidates, of which the first is then
    // deleted.
    m_Mapper->AddShader(&gone, "Kept");
    Shader& kept = Named("Kept");
    m_Mapper->AddShader(&kept, "Kept");
    LockObjectCreation();
    delete_object_internal(&gone);
    UnlockObjectCreation();
    EXPECT_EQ(m_Mapper->FindShader("Kept"), &kept);

    Shader& specular = Named("Specular");
    m_Mapper->AddShader(&specular, "Specular");
    // " Glossy" is not registered, but the rename table turns it into "Specular", which is.
    // "Alpha/Diffuse" turns into "Transparent/Diffuse", which is not, so the result is null.
    const struct
    {
        const char* name;
        Shader* found;
    } cases[] = {
        {" Glossy", &specular},
        {"Specular", &specular},
        {"Glossy", nullptr},            // the old name has its blank
        {"Alpha/Diffuse", nullptr},     // its current name is not registered
        {"Nothing", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_Mapper->FindShader(c.name), c.found) << c.name;
    EXPECT_STREQ(GetNonLegacyShaderName("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"), "Nature/Terrain/Diffuse");
    // A current name has no entry in the table, so null means that there is nothing to rename, not
    // that the shader is unknown.
    EXPECT_EQ(GetNonLegacyShaderName("Specular"), nullptr);
}

// Every old shader name of the rename table leads to its current name.
TEST(ScriptMapperNames, EveryOldNameHasItsCurrentName)
{
    // Old name first, current name second. The leading blanks belong to the old names. Old names
    // may share a current one, as " Diffuse (fast)" and "Diffuse Fast" do, and each leads there in
    // one step.
    const std::pair<const char*, const char*> renames[] = {
        {" VertexLit", "VertexLit"},
        {" Diffuse", "Diffuse"},
        {" Glossy", "Specular"},
        {" Bumped", "Bumped Diffuse"},
        {" BumpedSpecular", "Bumped Specular"},
        {"ParallaxBump/Diffuse", "Parallax Diffuse"},
        {"ParallaxBump/Specular", "Parallax Specular"},
        {"Alpha/VertexLit", "Transparent/VertexLit"},
        {"Alpha/Diffuse", "Transparent/Diffuse"},
        {"Alpha/Glossy", "Transparent/Specular"},
        {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
        {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
        {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
        {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
        {"Reflective/Glossy", "Reflective/Specular"},
        {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
        {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
        {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
        {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
        {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
        {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
        {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
        {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
        {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
        {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
        {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
        {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
        {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
        {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
        {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
        {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
        {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
        {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
        {" DiffuseDetail", "Diffuse Detail"},
        {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
        {" Decal", "Decal"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    };
    for (const auto& [old, current] : renames)
    {
        const char* found = GetNonLegacyShaderName(old);
        // Stops at the first missing name and keeps a null from reaching the string comparison.
        ASSERT_NE(found, nullptr) << "'" << old << "'";
        EXPECT_STREQ(found, current) << "'" << old << "'";
    }
}

TEST_F(ScriptMapperTest, BakedLookupsSearchOnlyTheDependencies)
{
    Shader& transparent = Named("Transparent/Diffuse");
    // Registered with the mapper but left out of the list, so a baked lookup must miss it.
    m_Mapper->AddShader(&Named("Registered"), "Registered");
    std::vector<PPtr<Shader> > dependencies = {PPtr<Shader>(&Named("Else")), PPtr<Shader>(&transparent)};
    // The old name matches the second entry through its current name.
    EXPECT_EQ(FindLumaformShader("Alpha/Diffuse", dependencies, true), &transparent);
    EXPECT_EQ(FindLumaformShader("Transparent/Diffuse", dependencies, true), &transparent);
    EXPECT_EQ(FindLumaformShader("Registered", dependencies, true), nullptr);
    EXPECT_EQ(dependencies.size(), 2u) << "baked lists do not grow";
}

TEST_F(ScriptMapperTest, LookupsAppendOnceAndKeepTheLastParsedName)
{
    Shader& registered = Named("Registered");
    m_Mapper->AddShader(&registered, "Registered");
    // Waits for its parse, as after a threaded load.
    Shader& pending = NewUnparsedShader("Shader \"Pending\" { SubShader { Pass { } } }");
    pending.AwakeFromLoadThreaded();
    m_Mapper->AddShader(&pending, "Pending");

    std::vector<PPtr<Shader> > dependencies;
    // Stands for a name the caller still needs: finishing the pending shader's parse inside a
    // lookup must leave this global as it was.
    g_LastParsedShaderName = "Caller";
    EXPECT_EQ(FindLumaformShader("Registered", dependencies, false), &registered);
    EXPECT_EQ(FindLumaformShader("Registered", dependencies, false), &registered);
    EXPECT_EQ(FindLumaformShader("Pending", dependencies, false), &pending);
    EXPECT_FALSE(pending.IsParsePending());
    EXPECT_EQ(std::string(pending.GetName()), "Pending");
    EXPECT_EQ(g_LastParsedShaderName, "Caller");
    EXPECT_EQ(FindLumaformShader("Missing", dependencies, false), nullptr);
    // One entry for each of the two shaders found; neither the repeated lookup nor the miss added
    // another.
    ASSERT_EQ(dependencies.size(), 2u);
    EXPECT_EQ(dependencies[0].GetInstanceID(), registered.GetInstanceID());
    EXPECT_EQ(dependencies[1].GetInstanceID(), pending.GetInstanceID());
}

// The slot outlives engines, as the render loops' built-in materials do.
TEST_F(ScriptMapperTest, BuiltinShaderMaterialsFollowTheShaderTheMapperNamesNow)
{
    // Kept across the restart below, so it may refer to a material that no longer exists.
    PPtr<Quarn::Material> slot;
    EXPECT_EQ(BuiltinShaderMaterial(slot, "Hidden/Glow", 13), nullptr) << "no such shader yet";
    Shader& first = NewShader("Shader \"Hidden/Glow\" { SubShader { Pass { } } }", "Hidden/Glow");
    Quarn::Material* made = BuiltinShaderMaterial(slot, "Hidden/Glow", 13);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetShader(), &first);
    EXPECT_EQ(made->GetHideFlags(), 13);
    EXPECT_EQ(BuiltinShaderMaterial(slot, "Hidden/Glow", 13), made) << "kept while the shader stays";

    // A second engine of the process with its own shader under that name.
    TearDown();
    SetUp();
    Shader& second = NewShader("Shader \"Hidden/Glow\" { SubShader { Pass { } } }", "Hidden/Glow");
    Quarn::Material* again = BuiltinShaderMaterial(slot, "Hidden/Glow", 13);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetShader(), &second) << "not a material of the unloaded shader";
    EXPECT_EQ(BuiltinShaderMaterial(slot, "Hidden/Glow", 13), again);

    // Within one engine, a shader registered in the old one's place.
    Shader& replacement = NewShader("Shader \"Hidden/Glow\" { SubShader { Pass { } } }");
    // Registered while second still exists; deleting second then leaves this one to be found under
    // the name.
    m_Mapper->AddShader(&replacement, "Hidden/Glow");
    LockObjectCreation();
    delete_object_internal(&second);
    UnlockObjectCreation();
    // The next call destroys this material, so its ID is read while the pointer is still valid.
    const int againID = again->GetInstanceID();
    Quarn::Material* third = BuiltinShaderMaterial(slot, "Hidden/Glow", 13);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetShader(), &replacement);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(againID), nullptr) << "the stale material is destroyed";
}
