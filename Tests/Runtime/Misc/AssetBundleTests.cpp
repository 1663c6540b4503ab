// Asset bundles: stored form, loading an asset by name and type, preload slices (damaged ones
// included) and references that do not resolve.

#include <climits>

#include <gmock/gmock.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Tests/Runtime/Misc/AssetsTestFixture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/StoredBytes.h"

using ::testing::IsEmpty;

namespace
{
// Builds bundles in memory and assets that exist only in stored files, so that a test can watch
// which of them a preload brings in.
class AssetBundleTest : public AssetsFixture
{
protected:
    // The default slice of index 0 and size 0 preloads nothing. A null asset is enough where only
    // the slice matters.
    static AssetBundle::AssetInfo Info(Object* asset, int preloadIndex = 0, int preloadSize = 0)
    {
        AssetBundle::AssetInfo info;
        info.preloadIndex = preloadIndex;
        info.preloadSize = preloadSize;
        info.asset = PPtr<Object>(asset);
        return info;
    }
    // The key goes in exactly as written, without lower-casing, and the container accepts the same
    // key more than once. Tests rely on both.
    static void Add(AssetBundle& bundle, const char* key, const AssetBundle::AssetInfo& info)
    {
        bundle.m_Container.insert(std::make_pair(QuarnStr(key), info));
    }
    // Stored assets that are not in memory: their ids, path ids 1, 2, ... of "preload.assets".
    std::vector<int> StoredAssets(int count)
    {
        std::vector<Object*> assets;
        for (int i = 0; i < count; ++i)
            assets.push_back(MakeSerializedTestAsset(i, "preloaded"));
        // The objects are gone after this call, so only ids may be used from here on, not the
        // pointers in assets.
        WriteAndUnload({{"preload.assets", assets}});
        std::vector<int> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(GetPersistentManager().GetInstanceIDFromPathAndFileID("preload.assets", i + 1));
        return ids;
    }
    // Puts the assets back to the unloaded state between cases. Their ids still lead to the stored
    // file, so the next preload can load them again.
    static void Unload(const std::vector<int>& ids)
    {
        LockObjectCreation();
        for (int id : ids)
            delete_object_internal(Object::IDToPointerNoThreadCheck(id));
        UnlockObjectCreation();
    }
    static std::vector<bool> Loaded(const std::vector<int>& ids)
    {
        std::vector<bool> loaded;
        for (int id : ids)
            loaded.push_back(IsLoaded(id));
        return loaded;
    }
};

TEST_F(AssetBundleTest, StoredFormFollowsTheNamedObjectAndReadsBack)
{
    AssetBundle& bundle = Make<AssetBundle>(ClassID_AssetBundle);
    // The value for a new bundle. It is set to 7 further down, so reading back 7 shows that the
    // stored field was used and not this default.
    EXPECT_EQ(bundle.m_RuntimeCompatibility, 1u);
    EXPECT_TRUE(bundle.IsDontSave());
    bundle.SetName("bundle");
    SerializedTestAsset* asset = MakeSerializedTestAsset(5, "asset");
    bundle.m_PreloadTable.push_back(PPtr<Object>(asset));
    Add(bundle, "a/b", Info(asset, 0, 1));
    bundle.m_MainAsset = Info(asset, 0, 1);
    AssetBundleScriptInfo script;
    script.className = "Cls";
    script.nameSpace = "Ns";
    script.assemblyName = "Asm";
    script.hash = 0xDEADBEEFu;
    bundle.m_ScriptCompatibility.push_back(script);
    bundle.m_ClassCompatibility.push_back(std::make_pair(28, 5u));
    bundle.m_RuntimeCompatibility = 7;

    SerializedFileWriter writer;
    const int file = writer.AddFile("bundle.assets");
    // The order of adding decides the path ids: the bundle gets 1 and the asset 2, which the
    // expected references below depend on.
    writer.AddObject(file, bundle);
    writer.AddObject(file, *asset);
    ASSERT_TRUE(writer.BuildImages());
    StoredBytes expected;
    expected.String("bundle");
    // One preload entry. A reference is stored as a file index and a path id, so 0 and 2 mean the
    // second object of the same file.
    expected.Int32(1).Int32(0).Int32(2);
    // A container entry is its key, preload index, preload size and asset reference. The main
    // asset follows in the same layout but without a key.
    expected.Int32(1).String("a/b").Int32(0).Int32(1).Int32(0).Int32(2);
    expected.Int32(0).Int32(1).Int32(0).Int32(2);
    expected.Int32(1).String("Cls").String("Ns").String("Asm").UInt32(0xDEADBEEFu);
    expected.Int32(1).Int32(28).UInt32(5);
    expected.UInt32(7);
    const dynamic_array<uint8_t>& bytes = expected.Bytes();
    EXPECT_EQ(StoredObjectBytes(writer.GetImage(file), 1), std::vector<uint8_t>(bytes.begin(), bytes.end()));

    // Unloads the originals, so bundle and asset must not be touched after this. What is read next
    // comes from the file.
    WriteAndUnload({{"bundle.assets", {&bundle, asset}}});
    AssetBundle* read = dynamic_pptr_cast<AssetBundle>(
        PPtr<Object>(GetPersistentManager().GetInstanceIDFromPathAndFileID("bundle.assets", 1)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_RuntimeCompatibility, 7u);
    ASSERT_EQ(read->m_Container.size(), 1u);
    EXPECT_EQ(read->m_Container.begin()->second.asset.GetInstanceID(),
              GetPersistentManager().GetInstanceIDFromPathAndFileID("bundle.assets", 2));
    ASSERT_EQ(read->m_ScriptCompatibility.size(), 1u);
    EXPECT_EQ(read->m_ScriptCompatibility[0].assemblyName, "Asm");
    EXPECT_EQ(read->m_ScriptCompatibility[0].hash, 0xDEADBEEFu);
}

TEST_F(AssetBundleTest, LoadsByLowerCasedNameAndTypeWithGameObjectsAnsweringTheirComponent)
{
    const std::vector<int> preloaded = StoredAssets(1);
    AssetBundle& bundle = Make<AssetBundle>(ClassID_AssetBundle);
    bundle.m_PreloadTable.push_back(PPtr<Object>(preloaded[0]));
    Object& font = Make(ClassID_Font);
    Object& mesh = Make(ClassID_Mesh);
    Quarn::GameObject& prefab = NewGameObject("Prefab");
    Object& camera = AddComponentOfClass(prefab, ClassID_Camera);
    // Two entries share a name and differ only in the type of their asset, so the requested type
    // has to pick between them.
    Add(bundle, "textures/logo", Info(&font));
    Add(bundle, "textures/logo", Info(&mesh));
    // Only the requested name is lower-cased, not the key. A key with capitals can therefore never
    // match, even when asked for in the same spelling.
    Add(bundle, "Textures/Caps", Info(&font));
    // The only entry with a preload slice; it covers the single stored asset.
    Add(bundle, "prefab", Info(&prefab, 0, 1));

    const struct
    {
        const char* name;
        int typeClassID;
        Object* expected;
    } cases[] = {
        {"Textures/Logo", ClassID_Font, &font},
        {"textures/logo", ClassID_Mesh, &mesh},
        {"TEXTURES/LOGO", ClassID_Camera, nullptr},
        {"Textures/Caps", ClassID_Font, nullptr},
        {"missing", ClassID_Font, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadNamedObjectFromAssetBundle(bundle, c.name, TypeOf(c.typeClassID)), c.expected) << c.name;
    // Has to run before the prefab is requested, since that request loads the asset.
    EXPECT_FALSE(IsLoaded(preloaded[0])) << "a preload size of 0 loads nothing";

    // The entry holds a game object, so a request for a component type is answered by the
    // component on it, after the entry's slice has been preloaded.
    EXPECT_EQ(LoadNamedObjectFromAssetBundle(bundle, "Prefab", TypeOf(ClassID_Camera)), &camera);
    EXPECT_TRUE(IsLoaded(preloaded[0]));
    EXPECT_EQ(LoadNamedObjectFromAssetBundle(bundle, "Prefab", TypeOf(ClassID_GameObject)), &prefab);

    AssetBundle& empty = Make<AssetBundle>(ClassID_AssetBundle);
    EXPECT_EQ(LoadNamedObjectFromAssetBundle(empty, "textures/logo", TypeOf(ClassID_Font)), nullptr);
    // Unknown names, wrong types and an empty bundle are ordinary misses: they give null without a
    // message.
    EXPECT_THAT(m_Log->Messages(), IsEmpty());
}

TEST_F(AssetBundleTest, APreloadSliceReachingOutsideTheTableLoadsOnlyTheEntriesInside)
{
    const std::vector<int> preloaded = StoredAssets(2);
    AssetBundle& bundle = Make<AssetBundle>(ClassID_AssetBundle);
    for (int id : preloaded)
        bundle.m_PreloadTable.push_back(PPtr<Object>(id));

    // The slice is cut to the table's two entries. Index -1 with size 2 covers -1 and 0, so just
    // the first entry loads. Index 1 with size INT_MAX has an end that does not fit in an int, yet
    // the second entry must still load. Negative sizes load nothing, even where index plus size
    // would overflow downwards.
    const struct
    {
        int index;
        int size;
        std::vector<bool> loaded;
    } cases[] = {
        {0, 2, {true, true}},        {-1, 2, {true, false}},      {1, INT_MAX, {false, true}},
        {5, 1, {false, false}},      {INT_MAX, INT_MAX, {false, false}}, {INT_MIN, INT_MAX, {false, false}},
        {0, -3, {false, false}},     {INT_MIN, INT_MIN, {false, false}},
    };
    for (const auto& c : cases)
    {
        ForcePreload(bundle, Info(nullptr, c.index, c.size));
        EXPECT_EQ(Loaded(preloaded), c.loaded) << c.index << " " << c.size;
        // Each case must begin with neither asset loaded, or an earlier case's result would pass
        // for its own.
        Unload(preloaded);
    }
}

TEST_F(AssetBundleTest, EntriesWhoseAssetCannotBeReadArePassedOver)
{
    // The bundle's first entry names an asset whose file is gone; the second one resolves.
    AssetBundle& bundle = Make<AssetBundle>(ClassID_AssetBundle);
    // Stored in a file of its own, so that removing the file breaks this one reference and leaves
    // the bundle readable.
    Object& lost = Make(ClassID_Font);
    Object& font = Make(ClassID_Font);
    Add(bundle, "logo", Info(&lost));
    Add(bundle, "logo", Info(&font));
    WriteAndUnload({{"bundle.assets", {&bundle, &font}}, {"gone.assets", {&lost}}});
    // Comes after writing and unloading: the bundle then holds a proper reference, but there is
    // neither an object in memory nor a file to load it from.
    std::filesystem::remove(m_DataFolder / "gone.assets");

    AssetBundle* read = dynamic_pptr_cast<AssetBundle>(
        PPtr<Object>(GetPersistentManager().GetInstanceIDFromPathAndFileID("bundle.assets", 1)));
    ASSERT_NE(read, nullptr);
    // Both entries match the name, so the search has to go on past the one that gives no object
    // instead of returning null.
    Object* found = LoadNamedObjectFromAssetBundle(*read, "logo", TypeOf(ClassID_Font));
    ASSERT_NE(found, nullptr);
    // Compared by id, because the original font was unloaded and the one found is a new object. It
    // was written second, hence path id 2.
    EXPECT_EQ(found->GetInstanceID(), GetPersistentManager().GetInstanceIDFromPathAndFileID("bundle.assets", 2));
}
}
