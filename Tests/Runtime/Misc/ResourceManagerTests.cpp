// The built-in resources (a file written by the engine's writer, reached through the player's path
// remap) and the Resources container: stored form, path ranges and dependency preloading.

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>

#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tests/Runtime/Misc/AssetsTestFixture.h"
#include "Tests/Support/StoredBytes.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// Relative to the data folder. WriteBuiltinFile creates the "Data" directory, writes the image at
// this path and gives the same path to the remap, so the two cannot drift apart.
const char kBuiltinFile[] = "Data/quarn default resources";

// The list of built-in resources is not filled by this fixture. Tests call InitializeAllResources
// themselves, because two of them first check the state before it: an empty list, and null from
// GetResource.
class BuiltinResourcesTest : public AssetsFixture
{
protected:
    // Writes the built-in resources file with an object of each (local file id, class id); the
    // objects' bytes come from the engine's writer. The player start's remap points at it.
    void WriteBuiltinFile(std::vector<std::pair<int, int> > objects)
    {
        // Sorting comes before the sources are made, so that objects[i], sources[i] and the
        // writer's path id i + 1 stay in step, and the stored table ends up in ascending id order.
        // For example 10102, 10100, 10103, 17 becomes 17, 10100, 10102, 10103, which the writer
        // numbers 1 to 4.
        std::sort(objects.begin(), objects.end());
        // The file is built in two passes. This writer numbers its objects from 1, so its image
        // serves only as the source of the objects' bytes; the layout below then stores those
        // bytes again under the wanted local file ids, such as 10102.
        SerializedFileWriter writer;
        const int file = writer.AddFile("source.assets");
        std::vector<Object*> sources;
        for (const auto& object : objects)
        {
            sources.push_back(&Make(object.second));
            // A stored texture carries texels, as one loaded from a built-in file would.
            if (object.second == ClassID_Texture2D)
                static_cast<Texture2D*>(sources.back())->InitTexture(1, 1, kTexFormatRGBA32, 0, 1, 0);
            writer.AddObject(file, *sources.back());
        }
        // A failing ASSERT returns from this helper only, not from the test that called it. It
        // also compiles only in a function returning void, so the helper cannot hand back a
        // result.
        ASSERT_TRUE(writer.BuildImages());

        SerializedFileLayout layout;
        for (size_t i = 0; i < objects.size(); ++i)
        {
            SerializedFileLayout::StoredObject stored;
            stored.pathID = objects[i].first;
            stored.classID = stored.typeID = objects[i].second;
            // The writer's ids start at 1 while i starts at 0, hence the + 1. The image index 0 is
            // the single file added above.
            const std::vector<uint8_t> bytes = StoredObjectBytes(writer.GetImage(0), int(i) + 1);
            stored.data.assign(bytes.data(), bytes.data() + bytes.size());
            layout.objects.push_back(std::move(stored));
        }
        dynamic_array<uint8_t> image(kMemSerialization);
        WriteSerializedFileImage(layout, image);
        std::filesystem::create_directories(m_DataFolder / "Data");
        ASSERT_TRUE(WriteWholeFile(m_DataFolder / kBuiltinFile, image));
        // This has to run before a test looks up a resource, since the file lies in the test's
        // data folder and is reached through the remap. The key is written in lower case, while
        // the manager's own path begins with a capital L.
        GetPersistentManager().SetPathRemap("library/quarn default resources", m_DataFolder / kBuiltinFile);

        // The sources were needed only for their bytes. They are deleted here, between the lock
        // and the unlock of object creation, so that what a later lookup returns comes from the
        // file and not from these objects.
        LockObjectCreation();
        for (Object* source : sources)
            delete_object_internal(source);
        UnlockObjectCreation();
    }

    static BuiltinResourceManager& Builtin() { return GetBuiltinResourceManager(); }
};

TEST_F(BuiltinResourcesTest, TheListHasItsSeventyRowsSortedByNameThenClassWithReservedIDs)
{
    // The list must start empty for this test, so a list left filled by an earlier test would show
    // up here.
    EXPECT_THAT(Builtin().GetResources(), IsEmpty());
    BuiltinResourceManager::InitializeAllResources();
    const std::vector<BuiltinResourceManager::Resource>& rows = Builtin().GetResources();
    ASSERT_EQ(rows.size(), 70u);
    EXPECT_EQ(Builtin().GetResourcePath(), "Library/quarn default resources");
    for (size_t i = 1; i < rows.size(); ++i)
    {
        // The comparison is strict, so it also rules out two rows with the same name and class.
        // "Arial.ttf" is listed for a material, a font and a texture, and those rows are told
        // apart by class id alone. strcmp orders by byte value, so "Quad.fbx" comes before
        // "icosphere.fbx".
        const int order = std::strcmp(rows[i - 1].name, rows[i].name);
        EXPECT_TRUE(order < 0 || (order == 0 && rows[i - 1].classID < rows[i].classID)) << rows[i].name;
    }
    for (const BuiltinResourceManager::Resource& row : rows)
    {
        EXPECT_GE(row.classID, 0) << row.name;
        // The id stored in a row must be the one the persistent manager gives for the same path
        // and local file id; otherwise a row would point at a different object than a reference to
        // the file does.
        EXPECT_EQ(row.instanceID, GetPersistentManager().GetInstanceIDFromPathAndFileID(kResourcePath, row.localFileID));
    }
    // Reserving ids reads nothing.
    EXPECT_EQ(LoadedCount(), Object::FindAllDerivedObjects(ClassID_Object, nullptr, false));
    for (const BuiltinResourceManager::Resource& row : rows)
        EXPECT_FALSE(IsLoaded(row.instanceID));
}

TEST_F(BuiltinResourcesTest, EveryRowHasItsLocalFileIDClassAndName)
{
    // Runs of consecutive local file ids of one class.
    struct Run
    {
        // The name at index i has the local file id firstID + i. The run from 60 has nine shaders
        // and so covers 60 to 68. A gap in the ids needs a new run: "Sphere.fbx" is 10200 and
        // "Cube.fbx" 10202, with no row for 10201 between them.
        int firstID;
        const char* className;
        std::vector<const char*> names;
    };
    // The names in these runs add up to the seventy rows that the test above counts. A resource
    // added to the list needs its entry here and a new count there.
    const Run runs[] = {
        {17, "Shader", {"Internal-ErrorShader.shader"}},
        {60, "Shader", {"Shadow-ScreenBlur.shader", "Camera-DepthTexture.shader", "Camera-DepthNormalTexture.shader",
                        "Internal-PrePassLighting.shader", "Internal-PrePassCollectShadows.shader",
                        "Internal-CombineDepthNormals.shader", "Internal-BlitCopy.shader", "Shadow-ScreenBlurRotated.shader",
                        "Internal-Clear.shader"}},
        {102, "Shader", {"Internal-Flare.shader"}},
        {105, "Shader", {"Internal-Halo.shader"}},
        {9000, "Shader", {"Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader", "Internal-GUITexture.shader",
                          "Internal-GUITextureBlit.shader"}},
        {10001, "Texture2D", {"Soft.psd"}},
        {10100, "Material", {"Arial.ttf"}},
        {10101, "Shader", {"Font.shader"}},
        {10102, "Font", {"Arial.ttf"}},
        {10103, "Texture2D", {"Arial.ttf"}},
        {10200, "Mesh", {"Sphere.fbx"}},
        {10202, "Mesh", {"Cube.fbx", "Cylinder.fbx", "Plane.fbx", "Capsule.fbx", "New-Cylinder.fbx", "New-Sphere.fbx",
                         "New-Capsule.fbx", "New-Plane.fbx", "Quad.fbx", "icosphere.fbx", "icosahedron.fbx", "pyramid.fbx"}},
        {10401, "Texture2D", {"EscToExit_back.png", "EscToExit_text.png"}},
        {10411, "Texture2D", {"WarningSign.psd"}},
        {10753, "Shader", {"Sprites-Default.shader"}},
        {10754, "Material", {"Sprites-Default.mat"}},
        {11000, "MonoBehaviour", {"GameSkin/GameSkin.guiskin"}},
        {11001, "Texture2D", {"GameSkin/box.png", "GameSkin/button active.png", "GameSkin/button hover.png",
                              "GameSkin/button on hover.png", "GameSkin/button on.png", "GameSkin/button.png",
                              "GameSkin/horizontal scrollbar thumb.png", "GameSkin/horizontal scrollbar.png",
                              "GameSkin/horizontalslider.png", "GameSkin/slider thumb active.png", "GameSkin/slider thumb.png",
                              "GameSkin/slidert humb hover.png", "GameSkin/toggle active.png", "GameSkin/toggle hover.png",
                              "GameSkin/toggle on hover.png", "GameSkin/toggle on.png", "GameSkin/toggle on active.png",
                              "GameSkin/toggle.png", "GameSkin/vertical scrollbar thumb.png", "GameSkin/vertical scrollbar.png",
                              "GameSkin/verticalslider.png", "GameSkin/window on.png", "GameSkin/window.png",
                              "GameSkin/textfield.png", "GameSkin/textfield on.png", "GameSkin/textfield hover.png"}},
        {11998, "MonoScript", {"DeveloperConsole", "UserAuthorizationDialog", "Terrain", "GUISkin"}},
    };
    // The local file id stands first in the tuple, so sorting brings both vectors into id order.
    // The list itself is ordered by name, and comparing it directly with the runs would fail on
    // order alone.
    std::vector<std::tuple<int, int, std::string>> expected, listed;
    for (const Run& run : runs)
        for (size_t i = 0; i < run.names.size(); ++i)
            expected.emplace_back(run.firstID + int(i), Object::StringToClassID(run.className), run.names[i]);
    BuiltinResourceManager::InitializeAllResources();
    for (const BuiltinResourceManager::Resource& row : Builtin().GetResources())
        listed.emplace_back(row.localFileID, row.classID, row.name);
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
}

TEST_F(BuiltinResourcesTest, TheFontNameGivesThreeObjectsByClass)
{
    // The material, once loaded, builds its properties from the error shader.
    WriteBuiltinFile({{10102, ClassID_Font}, {10100, ClassID_Material}, {10103, ClassID_Texture2D}, {17, ClassID_Shader}});
    // The file and its remap are already in place here, so the null comes from the unfilled list
    // and not from a missing file.
    EXPECT_EQ(Builtin().GetResource(ClassID_Font, "Arial.ttf"), nullptr) << "nothing before the list is filled";
    BuiltinResourceManager::InitializeAllResources();

    const struct
    {
        int classID;
        int localFileID;
    } cases[] = {{ClassID_Font, 10102}, {ClassID_Material, 10100}, {ClassID_Texture2D, 10103}};
    // The same name is asked for three times and only the class changes, so a lookup that stopped
    // at the first row with a matching name would return the wrong object for at least two of the
    // cases.
    for (const auto& c : cases)
    {
        Object* object = Builtin().GetResource(c.classID, "Arial.ttf");
        ASSERT_NE(object, nullptr) << c.classID;
        EXPECT_EQ(object->GetClassID(), c.classID);
        EXPECT_EQ(object->GetInstanceID(), GetPersistentManager().GetInstanceIDFromPathAndFileID(kResourcePath, c.localFileID));
    }
    EXPECT_THAT(m_Log->Messages(), IsEmpty());
}

TEST_F(BuiltinResourcesTest, LookupsWithoutARowGiveNullSilently)
{
    // The file holds objects for two listed rows, the font and the error shader. The failing
    // lookups below come close to those rows in name or class, so their nulls are not caused by an
    // absent file.
    WriteBuiltinFile({{10102, ClassID_Font}, {17, ClassID_Shader}});
    BuiltinResourceManager::InitializeAllResources();
    const struct
    {
        int classID;
        const char* name;
    } cases[] = {
        {ClassID_Font, "arial.ttf"},                   // names compare byte for byte
        {ClassID_Object, "Internal-ErrorShader.shader"}, // a base class id is no row's class id
        {ClassID_NamedObject, "Arial.ttf"},
        {ClassID_Material, "Font.mat"},
        {ClassID_Font, ""},
        {-1, "Arial.ttf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Builtin().GetResource(c.classID, c.name), nullptr) << c.name;
    // A pair with no row is an ordinary miss and must log nothing. That differs from a row whose
    // object cannot be loaded, which the next test expects to be an error.
    EXPECT_THAT(m_Log->Messages(), IsEmpty());
    // The counter-check: with its exact class, the name that failed as ClassID_Object is found, so
    // the list and the file do work.
    EXPECT_NE(Builtin().GetResource(ClassID_Shader, "Internal-ErrorShader.shader"), nullptr);
}

// Once per row: the renderers ask for their resources every frame.
TEST_F(BuiltinResourcesTest, ARowReadAsAnotherClassOrNotInTheFileIsAnErrorOnce)
{
    // "Soft.psd" is listed as a texture; the file holds a mesh there. "Cube.fbx" is not in the file.
    WriteBuiltinFile({{10001, ClassID_Mesh}});
    BuiltinResourceManager::InitializeAllResources();
    // Three rounds of two failing lookups make six misses, yet two log entries are expected, one
    // for each row. The first round logs them in lookup order, "Soft.psd" before "Cube.fbx", and
    // the later rounds add nothing while still returning null.
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(Builtin().GetResource(ClassID_Texture2D, "Soft.psd"), nullptr);
        EXPECT_EQ(Builtin().GetResource(ClassID_Mesh, "Cube.fbx"), nullptr);
    }
    const std::vector<CapturedLogEntry> entries = m_Log->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "The resource Soft.psd could not be loaded from the resource file!");
    EXPECT_EQ(entries[0].mode, kError);
    EXPECT_EQ(entries[1].message, "The resource Cube.fbx could not be loaded from the resource file!");
}

TEST_F(BuiltinResourcesTest, ScriptsGetTheWrapperOfTheResourceOfTheirType)
{
    WriteBuiltinFile({{10102, ClassID_Font}, {10202, ClassID_Mesh}});
    BuiltinResourceManager::InitializeAllResources();
    ScriptingObject* font = GetScriptingBuiltinResource(TypeOf(ClassID_Font), "Arial.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(font),
              GetPersistentManager().GetInstanceIDFromPathAndFileID(kResourcePath, 10102));
    EXPECT_NE(GetScriptingBuiltinResource(TypeOf(ClassID_Mesh), "Cube.fbx"), nullptr);
    // A type whose class has no row of that name.
    EXPECT_EQ(GetScriptingBuiltinResource(TypeOf(ClassID_Mesh), "Arial.ttf"), nullptr);
}

// A function without arguments or result, to match the void() signature it is bound with below.
// The result of the lookup is dropped because the call is expected to raise before it returns.
void GetBuiltinResourceWithEmptyPath()
{
    GetScriptingBuiltinResource(scripting_class_get_object(EngineScriptClass(ClassID_Font)), "");
}

TEST_F(BuiltinResourcesTest, AnEmptyPathRaisesAnArgumentExceptionInTheScript)
{
    BuiltinResourceManager::InitializeAllResources();
    // The function is registered under a name and then called through an ICall of that same name,
    // so that the raised script exception crosses the call boundary and reaches the test as
    // Oxbind::ScriptException. The two strings must stay identical.
    oxbind_add_internal_call("AssetsTests::GetBuiltinResourceWithEmptyPath", reinterpret_cast<const void*>(&GetBuiltinResourceWithEmptyPath));
    Oxbind::ICall<void()> call("AssetsTests::GetBuiltinResourceWithEmptyPath");
    // Stays empty if nothing is raised, and then both searches at the end fail, so no separate
    // check for a missing exception is needed.
    std::string raised;
    try
    {
        call();
    }
    catch (const Oxbind::ScriptException& e)
    {
        raised = e.Describe();
    }
    EXPECT_NE(raised.find("ArgumentException"), std::string::npos) << raised;
    EXPECT_NE(raised.find("Invalid path"), std::string::npos) << raised;
}

// ---- The Resources container -----------------------------------------------------------------------

class ResourceManagerTest : public AssetsFixture
{
protected:
    // Writes the manager with the assets into "resources.assets", unloads all and reads the
    // manager back.
    ResourceManager& WriteAndReadBack(ResourceManager& manager, const std::vector<Object*>& assets)
    {
        std::vector<Object*> objects = assets;
        // The manager goes in front and so gets path id 1, which leaves assets[i] with path id i +
        // 2. The numbers that the tests pass to AssetID rest on this: AssetID(4) is assets[2].
        objects.insert(objects.begin(), &manager);
        m_ManagerID = manager.GetInstanceID();
        // After this call the manager and the assets passed in are unloaded. Callers must go on
        // with the returned reference and with AssetID, not with their old pointers.
        WriteAndUnload({{"resources.assets", objects}});
        m_ManagerID = GetPersistentManager().GetInstanceIDFromPathAndFileID("resources.assets", 1);
        // Resolving the pointer is what reads the manager from the file again. The assets beside
        // it are not asked for here.
        ResourceManager* read = dynamic_pptr_cast<ResourceManager>(PPtr<Object>(m_ManagerID));
        EXPECT_NE(read, nullptr);
        return *read;
    }
    static int AssetID(int pathID) { return GetPersistentManager().GetInstanceIDFromPathAndFileID("resources.assets", pathID); }
    // Collects the ids from the stored pointers in container order and does not resolve them, so
    // checking a range does not itself ask for the assets.
    static std::vector<int> IDsOf(ResourceManager::Range range)
    {
        std::vector<int> ids;
        for (ResourceManager::Container::const_iterator i = range.first; i != range.second; ++i)
            ids.push_back(i->second.GetInstanceID());
        return ids;
    }

    int m_ManagerID = 0;
};

TEST_F(ResourceManagerTest, StoredFormIsTheContainerInKeyOrderThenTheDependencyRows)
{
    ResourceManager& manager = Make<ResourceManager>(ClassID_ResourceManager);
    SerializedTestAsset* a = MakeSerializedTestAsset(1, "a");
    SerializedTestAsset* b = MakeSerializedTestAsset(2, "b");
    // "zz" is added before "abc" so that key order and order of adding differ; the expected bytes
    // start with "abc".
    manager.AddResource("zz", b);
    manager.AddResource("abc", a);
    manager.AddDependency(a, {PPtr<Object>(b)});

    SerializedFileWriter writer;
    const int file = writer.AddFile("resources.assets");
    writer.AddObject(file, manager);
    writer.AddObject(file, *a);
    writer.AddObject(file, *b);
    ASSERT_TRUE(writer.BuildImages());
    // Path ids: manager 1, a 2, b 3; references are (file index 0, path id).
    StoredBytes expected;
    // The number of entries, 2, then for each its key and its reference: "abc" refers to a as (0,
    // 2) and "zz" to b as (0, 3).
    expected.Int32(2).String("abc").Int32(0).Int32(2).String("zz").Int32(0).Int32(3);
    // One dependency row: its object a as (0, 2), then a count of 1 and the single dependency b as
    // (0, 3).
    expected.Int32(1).Int32(0).Int32(2).Int32(1).Int32(0).Int32(3);
    const dynamic_array<uint8_t>& bytes = expected.Bytes();
    EXPECT_EQ(StoredObjectBytes(writer.GetImage(file), 1), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST_F(ResourceManagerTest, PathRangesIgnoreCapitalsAndKeepFileOrderUnderOneKey)
{
    ResourceManager& manager = Make<ResourceManager>(ClassID_ResourceManager);
    std::vector<Object*> assets;
    for (int i = 0; i < 3; ++i)
        assets.push_back(MakeSerializedTestAsset(i, "asset"));
    // Under the shared key assets[2] is added before assets[0], so the expected ids 4 and 2 are in
    // order of adding and not in order of id.
    manager.AddResource("textures/logo", assets[2]);
    manager.AddResource("textures/logo", assets[0]);
    manager.AddResource("sounds/hit", assets[1]);

    ResourceManager& read = WriteAndReadBack(manager, assets);
    EXPECT_THAT(IDsOf(read.GetPathRange("Textures/LOGO")), ElementsAre(AssetID(4), AssetID(2)));
    EXPECT_THAT(IDsOf(read.GetPathRange("sounds/hit")), ElementsAre(AssetID(3)));
    // The path is matched whole apart from capitals: an added extension, a backslash in place of
    // the slash and an empty path each give an empty range.
    EXPECT_THAT(IDsOf(read.GetPathRange("textures/logo.png")), IsEmpty());
    EXPECT_THAT(IDsOf(read.GetPathRange("textures\\logo")), IsEmpty());
    EXPECT_THAT(IDsOf(read.GetPathRange("")), IsEmpty());
}

TEST_F(ResourceManagerTest, PreloadingReadsEachDependencyOnceThroughACycle)
{
    ResourceManager& manager = Make<ResourceManager>(ClassID_ResourceManager);
    std::vector<Object*> assets;
    for (int i = 0; i < 5; ++i)
        assets.push_back(MakeSerializedTestAsset(i, "asset"));
    // 0 needs 1 and 2; 1 needs 0 (a cycle) and 3; 4 is listed by nobody.
    manager.AddDependency(assets[1], {assets[0], assets[3]});
    manager.AddDependency(assets[0], {assets[1], assets[2]});
    ResourceManager& read = WriteAndReadBack(manager, assets);
    // The record of awakened assets is static and shared, so it is cleared after the manager is
    // read back. What it holds next was then read by PreloadDependencies.
    SerializedTestAsset::s_Awakened.clear();

    read.PreloadDependencies(AssetID(2));
    std::vector<int> awakened;
    for (const auto& entry : SerializedTestAsset::s_Awakened)
        awakened.push_back(entry.first);
    // Depth first in stored order: 1 (then its own 0 and 3), then 2.
    EXPECT_THAT(awakened, ElementsAre(AssetID(3), AssetID(2), AssetID(5), AssetID(4)));
    EXPECT_FALSE(IsLoaded(AssetID(6)));

    // An object without a row reads nothing further.
    SerializedTestAsset::s_Awakened.clear();
    read.PreloadDependencies(AssetID(6));
    EXPECT_THAT(SerializedTestAsset::s_Awakened, IsEmpty());
}

TEST_F(ResourceManagerTest, ADependencyThatCannotBeReadIsPassedOver)
{
    ResourceManager& manager = Make<ResourceManager>(ClassID_ResourceManager);
    SerializedTestAsset* a = MakeSerializedTestAsset(1, "a");
    SerializedTestAsset* b = MakeSerializedTestAsset(2, "b");
    SerializedTestAsset* c = MakeSerializedTestAsset(3, "c");
    // The unreadable dependency b stands before c, so c is reached only if the walk goes on after
    // the failure.
    manager.AddDependency(a, {PPtr<Object>(b), PPtr<Object>(c)});
    // The three assets go into separate files so that b's file can be removed without touching the
    // others. It is removed after the unload, when b can no longer be found in memory.
    WriteAndUnload({{"resources.assets", {&manager, a}}, {"missing.assets", {b}}, {"other.assets", {c}}});
    std::filesystem::remove(m_DataFolder / "missing.assets");
    ResourceManager* read = dynamic_pptr_cast<ResourceManager>(PPtr<Object>(AssetID(1)));
    ASSERT_NE(read, nullptr);
    read->PreloadDependencies(AssetID(2));
    EXPECT_TRUE(IsLoaded(GetPersistentManager().GetInstanceIDFromPathAndFileID("other.assets", 1)));
}
}
