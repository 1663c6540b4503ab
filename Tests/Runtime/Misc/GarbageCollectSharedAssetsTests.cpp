// Unloading unused assets: roots, following references, the classes not followed, script
// references, the id mapping above 64000, objects read while marking and the console report.

#include <regex>

#include <gmock/gmock.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Runtime/Misc/AssetsTestFixture.h"
#include "Tests/Support/PendingEngineClasses.h"
#include "Tests/Support/RenderingSeams.h"
#include "Tests/Support/SceneBuilder.h"

using Quarn::GameObject;

namespace
{
// A script that holds one engine object in an instance field and one in a static field.
class GCHolder : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(GCHolder, QuarnEngine::MonoBehaviour)
public:
    Oxbind::Ref<QuarnEngine::Object> held;
    static Oxbind::Ref<QuarnEngine::Object> s_Held;
};
Oxbind::Ref<QuarnEngine::Object> GCHolder::s_Held;
}

OXBIND_DEFINE_CLASS(, GCHolder)
void GCHolder::Bind(Oxbind::ClassBuilder<GCHolder>& c)
{
    c.Field("held", &GCHolder::held);
    c.StaticField("s_Held", &GCHolder::s_Held);
}

namespace
{
class GarbageCollectSharedAssetsTest : public AssetsFixture
{
protected:
    void TearDown() override
    {
        GCHolder::s_Held = nullptr;
        AssetsFixture::TearDown();
    }

    // The two report lines of the last pass; the second with its times replaced by "T".
    std::vector<std::string> Report() const
    {
        std::vector<std::string> lines;
        for (const CapturedConsoleWrite& write : m_Log->ConsoleWrites())
            if (write.text.find("Unloading ") == 1 || BeginsWith(write.text, "Total: "))
                lines.push_back(std::regex_replace(write.text, std::regex("[0-9]+\\.[0-9]+ ms"), "T ms"));
        return lines;
    }
    static std::string FirstLine(int unloaded, int loaded)
    {
        return Format("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", unloaded, loaded);
    }
    static constexpr const char* kTimesLine =
        "Total: T ms (FindLiveObjects: T ms CreateObjectMapping: T ms MarkObjects: T ms  DeleteObjects: T ms)\n\n";

    // A script component of GCHolder: on a game object, or alone (a script object made at run time).
    MonoBehaviour& NewHolder(GameObject* gameObject)
    {
        MonoBehaviour* behaviour = gameObject != nullptr
                                       ? &AddComponentOfClass<MonoBehaviour>(*gameObject, ClassID_MonoBehaviour)
                                       : &Make<MonoBehaviour>(ClassID_MonoBehaviour);
        behaviour->SetClass(GCHolder::StaticClass());
        return *behaviour;
    }
    static GCHolder& ScriptOf(MonoBehaviour& behaviour)
    {
        return *reinterpret_cast<GCHolder*>(behaviour.GetCachedScriptingObject());
    }
};

// Each case of the scene, under persistent ids below and above the direct table's limit.
class GarbageCollectScene : public GarbageCollectSharedAssetsTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(GarbageCollectScene, KeepsWhatRootsReachAndUnloadsTheRest)
{
    const int base = GetParam();
    // A texture only an unreferenced asset refers to: both go.
    Object& texture = Make(ClassID_Texture2D, base + 0, true);
    SerializedTestAsset& holder = Make<SerializedTestAsset>(kSerializedTestAssetClassID, base + 2, true);
    holder.m_References.push_back(PPtr<Object>(texture.GetInstanceID()));
    // A material of a scene renderer (a root): stays.
    Object& material = Make(ClassID_Material, base + 4, true);
    GameObject& scene = NewGameObject("Scene");
    Renderer& renderer = AddComponentOfClass<Renderer>(scene, ClassID_MeshRenderer);
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Quarn::Material>(material.GetInstanceID()), 0);
    // The renderer's light-probe anchor and the mesh of a mesh filter beside it: stay.
    Object& anchor = Make(ClassID_Transform, base + 22, true);
    renderer.SetLightProbeAnchor(PPtr<Transform>(anchor.GetInstanceID()));
    Object& filter = AddComponentOfClass(scene, ClassID_MeshFilter);
    Object& mesh = Make(ClassID_Mesh, base + 24, true);
    static_cast<MeshFilter&>(filter).SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
    // A DontSave asset and what it refers to: stay.
    SerializedTestAsset& kept = Make<SerializedTestAsset>(kSerializedTestAssetClassID, base + 6, true);
    kept.SetHideFlags(Object::kDontSave);
    Object& keptTexture = Make(ClassID_Texture2D, base + 8, true);
    kept.m_References.push_back(PPtr<Object>(keptTexture.GetInstanceID()));
    // An asset only a bundle lists: goes; the bundle stays.
    AssetBundle& bundle = Make<AssetBundle>(ClassID_AssetBundle, base + 10, true);
    Object& bundled = Make(ClassID_Texture2D, base + 12, true);
    AssetBundle::AssetInfo info;
    info.asset = PPtr<Object>(bundled.GetInstanceID());
    bundle.m_Container.insert(std::make_pair(QuarnStr("bundled"), info));
    bundle.m_PreloadTable.push_back(info.asset);
    // An asset only the Resources container lists: goes; the manager stays.
    ResourceManager& resources = Make<ResourceManager>(ClassID_ResourceManager, base + 14, true);
    SetManagerPtrInContext(kResourceManager, &resources);
    Object& resource = Make(ClassID_Mesh, base + 16, true);
    resources.AddResource("mesh", PPtr<Object>(resource.GetInstanceID()));
    // A prefab (persistent game object with its transform) that nothing refers to: goes.
    GameObject& prefab = Make<GameObject>(ClassID_GameObject, base + 18, true);
    Object& prefabTransform = Make(ClassID_Transform, base + 20, true);
    prefab.AddComponentInternal(static_cast<Quarn::Component*>(&prefabTransform));

    const std::vector<int> gone = {texture.GetInstanceID(), holder.GetInstanceID(), bundled.GetInstanceID(),
                                   resource.GetInstanceID(), prefab.GetInstanceID(), prefabTransform.GetInstanceID()};
    const std::vector<int> kept_ = {material.GetInstanceID(), kept.GetInstanceID(), keptTexture.GetInstanceID(),
                                    bundle.GetInstanceID(), resources.GetInstanceID(), scene.GetInstanceID(),
                                    renderer.GetInstanceID(), anchor.GetInstanceID(), mesh.GetInstanceID()};
    const int before = LoadedCount();
    GarbageCollectSharedAssets(true);

    for (int id : gone)
        EXPECT_FALSE(IsLoaded(id)) << id;
    for (int id : kept_)
        EXPECT_TRUE(IsLoaded(id)) << id;
    EXPECT_THAT(Report(), ::testing::ElementsAre(FirstLine(6, before - 6), kTimesLine));
    EXPECT_EQ(m_Log->EntryCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(InstanceIDs, GarbageCollectScene, ::testing::Values(1000, 70000));

TEST_F(GarbageCollectSharedAssetsTest, APassWithNothingToUnloadReportsZeroAndStillUnloadsFiles)
{
    GarbageCollectSharedAssets(true);
    m_Log->Clear();
    const int before = LoadedCount();
    GarbageCollectSharedAssets(true);
    EXPECT_EQ(LoadedCount(), before);
    EXPECT_THAT(Report(), ::testing::ElementsAre(FirstLine(0, before), kTimesLine));
    EXPECT_NE(m_Log->ConsoleText().find("Unloading 0 Unused Serialized files"), std::string::npos);
}

TEST_F(GarbageCollectSharedAssetsTest, ScriptReferencesKeepScriptObjectsOnlyWhenTheyCount)
{
    GameObject& scene = NewGameObject("Scene");
    MonoBehaviour& component = NewHolder(&scene);
    // Reached from a static field, and from the managed object of a scene script component.
    MonoBehaviour& fromStatic = NewHolder(nullptr);
    MonoBehaviour& fromComponent = NewHolder(nullptr);
    MonoBehaviour& unreachable = NewHolder(nullptr);
    GCHolder::s_Held = Oxbind::Ref<QuarnEngine::Object>::FromObject(fromStatic.GetCachedScriptingObject());
    ScriptOf(component).held = Oxbind::Ref<QuarnEngine::Object>::FromObject(fromComponent.GetCachedScriptingObject());
    // A prefab's script component reached from a static field keeps its game object: a reported
    // object's own references are followed.
    GameObject& prefab = Make<GameObject>(ClassID_GameObject, 900, true);
    MonoBehaviour& prefabScript = Make<MonoBehaviour>(ClassID_MonoBehaviour, 902, true);
    prefab.AddComponentInternal(&prefabScript);
    prefabScript.SetClass(GCHolder::StaticClass());
    ScriptOf(fromStatic).held = Oxbind::Ref<QuarnEngine::Object>::FromObject(prefabScript.GetCachedScriptingObject());
    const int ids[] = {fromStatic.GetInstanceID(), fromComponent.GetInstanceID(), unreachable.GetInstanceID(),
                       component.GetInstanceID(), prefab.GetInstanceID()};

    GarbageCollectSharedAssets(true);
    EXPECT_TRUE(IsLoaded(ids[0]));
    EXPECT_TRUE(IsLoaded(ids[1]));
    EXPECT_FALSE(IsLoaded(ids[2]));
    EXPECT_TRUE(IsLoaded(ids[3]));
    EXPECT_TRUE(IsLoaded(ids[4]));

    // Without script references only the component's own reference transfer counts: it reaches the
    // object its script fields hold, not the one a static field holds.
    GarbageCollectSharedAssets(false);
    EXPECT_FALSE(IsLoaded(ids[0]));
    EXPECT_TRUE(IsLoaded(ids[1]));
    EXPECT_TRUE(IsLoaded(ids[3]));
}

TEST_F(GarbageCollectSharedAssetsTest, AnObjectReadWhileMarkingIsReportedAndThePassCompletes)
{
    SerializedTestAsset* stored = MakeSerializedTestAsset(7, "stored");
    WriteAndUnload({{"stored.assets", {stored}}});
    const int storedID = GetPersistentManager().GetInstanceIDFromPathAndFileID("stored.assets", 1);
    ASSERT_FALSE(IsLoaded(storedID));

    // A DontSave transform (a root) whose child slot still holds the id of the stored object:
    // following it reads the object from disk.
    Transform& transform = Make<Transform>(ClassID_Transform, 800, true);
    transform.SetHideFlags(Object::kDontSave);
    ImmediatePtr<Transform> child;
    child.AssignInstanceID(storedID);
    transform.GetChildrenInternal().push_back(child);
    const int unusedID = Make(ClassID_Texture2D, 802, true).GetInstanceID();

    GarbageCollectSharedAssets(true);
    EXPECT_THAT(m_Log->Messages(), ::testing::ElementsAre("UnloadUnusedAssets incorrect caused some assets to load. This can "
                                                          "easily cause deadlocks or crashes."));
    EXPECT_EQ(m_Log->Entries()[0].mode, kError);
    // The object read during the pass survives it; the pass still unloads what it found unused.
    EXPECT_TRUE(IsLoaded(storedID));
    EXPECT_FALSE(IsLoaded(unusedID));
    EXPECT_TRUE(IsLoaded(transform.GetInstanceID()));
    transform.GetChildrenInternal().clear();
}

TEST_F(GarbageCollectSharedAssetsTest, UnloadedAssetsLoadAgainFromTheirFile)
{
    SerializedTestAsset* stored = MakeSerializedTestAsset(9, "again");
    WriteAndUnload({{"again.assets", {stored}}});
    const int storedID = GetPersistentManager().GetInstanceIDFromPathAndFileID("again.assets", 1);
    ASSERT_NE(static_cast<Object*>(PPtr<Object>(storedID)), nullptr);

    GarbageCollectSharedAssets(true);
    EXPECT_FALSE(IsLoaded(storedID));
    SerializedTestAsset* again = dynamic_pptr_cast<SerializedTestAsset>(PPtr<Object>(storedID));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_Value, 9);
}
}
