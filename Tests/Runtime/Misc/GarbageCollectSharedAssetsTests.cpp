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
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Runtime/Misc/AssetsTestFixture.h"
#include "Tests/Support/ManualClock.h"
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

namespace
{
// An enumerator that never ends, holding one engine object: the coroutine that steps it keeps it.
class GCEnumerator : public System::Object, public System::Collections::IEnumerator
{
    OXBIND_CLASS(GCEnumerator, System::Object)
public:
    bool MoveNext() override { return true; }
    Oxbind::Ref<System::Object> get_Current() override { return nullptr; }
    void Reset() override {}
    Oxbind::Ref<QuarnEngine::Object> held;
};
}

OXBIND_DEFINE_CLASS(, GCHolder)
void GCHolder::Bind(Oxbind::ClassBuilder<GCHolder>& c)
{
    c.Field("held", &GCHolder::held);
    c.StaticField("s_Held", &GCHolder::s_Held);
}

OXBIND_DEFINE_CLASS(, GCEnumerator)
void GCEnumerator::Bind(Oxbind::ClassBuilder<GCEnumerator>& c)
{
    c.Implements<System::Collections::IEnumerator>();
    c.Field("held", &GCEnumerator::held);
    c.Method("MoveNext", &GCEnumerator::MoveNext);
    c.Method("get_Current", &GCEnumerator::get_Current);
    c.Method("Reset", &GCEnumerator::Reset);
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
    static MonoBehaviour& NewHolder(GameObject* gameObject)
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
    // A persistent object with an id of its own.
    static Object& NewAsset(int classID)
    {
        static int s_NextID = 4000;
        return Make(classID, s_NextID += 2, true);
    }
    // A script asset of GCHolder as a file gives it: not one of the run-time scripts, which the
    // script manager (a root) lists.
    static MonoScript& NewScriptAsset()
    {
        MonoScript& script = static_cast<MonoScript&>(NewAsset(ClassID_MonoScript));
        script.Rebuild(GCHolder::StaticClass());
        return script;
    }
    // A persistent game object with the component.
    static GameObject& NewPrefab(Quarn::Component& component)
    {
        GameObject& gameObject = static_cast<GameObject&>(NewAsset(ClassID_GameObject));
        gameObject.AddComponentInternal(&component);
        return gameObject;
    }
    // A prefab's script component with its script asset, whose field holds a script object made at
    // run time; the ids of the game object, the asset and that object go to `kept`.
    static Object& NewPrefabScript(std::vector<int>& kept)
    {
        MonoBehaviour& reached = NewHolder(nullptr);
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(NewAsset(ClassID_MonoBehaviour));
        MonoScript& script = NewScriptAsset();
        behaviour.SetScript(&script);
        ScriptOf(behaviour).held = Oxbind::Ref<QuarnEngine::Object>::FromObject(reached.GetCachedScriptingObject());
        kept = {NewPrefab(behaviour).GetInstanceID(), script.GetInstanceID(), reached.GetInstanceID()};
        return behaviour;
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
    // An asset only a bundle lists: goes; the bundle stays, a root by its class (not only by the
    // DontSave flag it gives itself).
    AssetBundle& bundle = Make<AssetBundle>(ClassID_AssetBundle, base + 10, true);
    bundle.SetHideFlags(0);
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
    // Scene game objects and transforms that nothing refers to stay, one without any component too;
    // they are not roots either: the prefab's transform as a scene transform's father still goes.
    GameObject& bare = NewGameObject("Bare");
    bare.GetComponentTransform().SetParentInternal(static_cast<Transform*>(&prefabTransform));
    GameObject& empty = Make<GameObject>(ClassID_GameObject);

    const std::vector<int> gone = {texture.GetInstanceID(), holder.GetInstanceID(), bundled.GetInstanceID(),
                                   resource.GetInstanceID(), prefab.GetInstanceID(), prefabTransform.GetInstanceID()};
    const std::vector<int> kept_ = {material.GetInstanceID(), kept.GetInstanceID(), keptTexture.GetInstanceID(),
                                    bundle.GetInstanceID(), resources.GetInstanceID(), scene.GetInstanceID(),
                                    renderer.GetInstanceID(), anchor.GetInstanceID(), mesh.GetInstanceID(),
                                    bare.GetInstanceID(), bare.GetComponentTransform().GetInstanceID(),
                                    empty.GetInstanceID()};
    const int before = LoadedCount();
    GarbageCollectSharedAssets(true);

    for (int id : gone)
        EXPECT_FALSE(IsLoaded(id)) << id;
    for (int id : kept_)
        EXPECT_TRUE(IsLoaded(id)) << id;
    EXPECT_THAT(Report(), ::testing::ElementsAre(FirstLine(6, before - 6), kTimesLine));
    EXPECT_EQ(m_Log->EntryCount(), 0u);
    bare.GetComponentTransform().SetParentInternal(nullptr);
}

INSTANTIATE_TEST_SUITE_P(InstanceIDs, GarbageCollectScene, ::testing::Values(1000, 70000));

// What following one object of each class marks. The object is a candidate (persistent, or a script
// object) that a DontSave asset refers to, and each target is referred to by it alone; an asset
// nothing refers to goes in the same pass.
TEST_F(GarbageCollectSharedAssetsTest, FollowingAnObjectMarksWhatItsClassRefersTo)
{
    struct Case
    {
        const char* name;
        bool countScripts;
        // Makes the object to follow and its targets; the targets' ids go to `kept`.
        Object& (*build)(std::vector<int>& kept);
    };
    const Case cases[] = {
        {"GameObject: its components", true,
         [](std::vector<int>& kept) -> Object& {
             Quarn::Component& transform = static_cast<Quarn::Component&>(NewAsset(ClassID_Transform));
             Quarn::Component& filter = static_cast<Quarn::Component&>(NewAsset(ClassID_MeshFilter));
             GameObject& gameObject = NewPrefab(transform);
             gameObject.AddComponentInternal(&filter);
             kept = {transform.GetInstanceID(), filter.GetInstanceID()};
             return gameObject;
         }},
        {"Transform: its game object, children and father", true,
         [](std::vector<int>& kept) -> Object& {
             Transform& transform = static_cast<Transform&>(NewAsset(ClassID_Transform));
             Transform& child = static_cast<Transform&>(NewAsset(ClassID_Transform));
             Transform& father = static_cast<Transform&>(NewAsset(ClassID_Transform));
             transform.GetChildrenInternal().push_back(ImmediatePtr<Transform>(&child));
             transform.SetParentInternal(&father);
             kept = {NewPrefab(transform).GetInstanceID(), child.GetInstanceID(), father.GetInstanceID()};
             return transform;
         }},
        {"MeshRenderer: its game object, materials and light-probe anchor", true,
         [](std::vector<int>& kept) -> Object& {
             Renderer& renderer = static_cast<Renderer&>(static_cast<Quarn::Component&>(NewAsset(ClassID_MeshRenderer)));
             Object& first = NewAsset(ClassID_Material);
             Object& second = NewAsset(ClassID_Material);
             Object& anchor = NewAsset(ClassID_Transform);
             renderer.SetMaterialCount(2);
             renderer.SetMaterial(PPtr<Quarn::Material>(first.GetInstanceID()), 0);
             renderer.SetMaterial(PPtr<Quarn::Material>(second.GetInstanceID()), 1);
             renderer.SetLightProbeAnchor(PPtr<Transform>(anchor.GetInstanceID()));
             kept = {NewPrefab(renderer).GetInstanceID(), first.GetInstanceID(), second.GetInstanceID(), anchor.GetInstanceID()};
             return renderer;
         }},
        {"MeshFilter: its game object and shared mesh", true,
         [](std::vector<int>& kept) -> Object& {
             MeshFilter& filter = static_cast<MeshFilter&>(NewAsset(ClassID_MeshFilter));
             Object& mesh = NewAsset(ClassID_Mesh);
             filter.SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
             kept = {NewPrefab(filter).GetInstanceID(), mesh.GetInstanceID()};
             return filter;
         }},
        {"MonoBehaviour: its game object, script asset and what its managed object reaches", true,
         &NewPrefabScript},
        {"MonoBehaviour: what its running coroutines' enumerators reach", true,
         [](std::vector<int>& kept) -> Object& {
             // Starting a coroutine schedules its next step.
             EnsureTestManager(kTimeManager, ClassID_TimeManager);
             EnsureTestManager(kDelayedCallManager, ClassID_DelayedCallManager);
             MonoBehaviour& behaviour = NewHolder(&NewGameObject("Stepping"));
             MonoBehaviour& reached = NewHolder(nullptr);
             Oxbind::Ref<GCEnumerator> enumerator = Oxbind::New<GCEnumerator>();
             enumerator->held = Oxbind::Ref<QuarnEngine::Object>::FromObject(reached.GetCachedScriptingObject());
             EXPECT_NE(behaviour.StartCoroutineManaged2(reinterpret_cast<ScriptingObject*>(enumerator.Get())), nullptr);
             kept = {reached.GetInstanceID()};
             return behaviour;
         }},
        {"MonoBehaviour without script references: its reference transfer", false,
         &NewPrefabScript},
        {"Any other class: its reference transfer", true,
         [](std::vector<int>& kept) -> Object& {
             SerializedTestAsset& holder = static_cast<SerializedTestAsset&>(NewAsset(kSerializedTestAssetClassID));
             Object& first = NewAsset(ClassID_Texture2D);
             Object& second = NewAsset(ClassID_Mesh);
             holder.m_References = {PPtr<Object>(first.GetInstanceID()), PPtr<Object>(second.GetInstanceID())};
             kept = {first.GetInstanceID(), second.GetInstanceID()};
             return holder;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<int> kept;
        Object& followed = c.build(kept);
        SerializedTestAsset& root = Make<SerializedTestAsset>(kSerializedTestAssetClassID);
        root.SetHideFlags(Object::kDontSave);
        root.m_References.push_back(PPtr<Object>(followed.GetInstanceID()));
        const int unused = NewAsset(ClassID_Texture2D).GetInstanceID();

        GarbageCollectSharedAssets(c.countScripts);
        EXPECT_TRUE(IsLoaded(followed.GetInstanceID()));
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_TRUE(IsLoaded(kept[i])) << "target " << i;
        EXPECT_FALSE(IsLoaded(unused));
        EXPECT_THAT(m_Log->Messages(), ::testing::IsEmpty());
    }
}

// An asset with references, under a class id of the test's choosing: the pass decides by the class
// id alone whether it follows an object's references.
class ReferenceHolder : public SerializedTestAsset
{
public:
    ReferenceHolder(MemLabelId label, ObjectCreationMode mode) : SerializedTestAsset(label, mode) {}
    int GetClassIDVirtualInternal() const override { return m_ClassID; }

    // A DontSave holder (a root) with a run-time id.
    static ReferenceHolder& MakeRoot(int classID)
    {
        ReferenceHolder* holder = new (QUARN_MALLOC_ALIGNED(kMemBaseObject, sizeof(ReferenceHolder), 16))
            ReferenceHolder(kMemBaseObject, kObjectCreateLocked);
        holder->m_ClassID = classID; // before the id: the object's record caches the class id then
        Object::AllocateAndAssignInstanceID(holder);
        holder->SetHideFlags(Object::kDontSave);
        return *holder;
    }

private:
    int m_ClassID = kSerializedTestAssetClassID;
};

class GarbageCollectNotFollowed : public GarbageCollectSharedAssetsTest
{
protected:
    // The game has no webcam texture; the pass must still see one.
    std::vector<int> ClassIDs() const override
    {
        std::vector<int> ids = GameClassIDs();
        ids.push_back(ClassID_WebCamTexture);
        return ids;
    }
};

// Every class whose references are not followed, as a DontSave holder (a root) of one texture: the
// holder stays and the texture only it refers to goes. Holders of followed classes keep theirs.
TEST_F(GarbageCollectNotFollowed, WhatOnlyTheseClassesReferIsUnloaded)
{
    struct Case
    {
        int classID;
        bool followed;
    };
    const Case cases[] = {
        {ClassID_Texture, false},     {ClassID_Texture2D, false},   {ClassID_Mesh, false},
        {ClassID_TagManager, false},  {ClassID_RenderTexture, false}, {ClassID_Cubemap, false},
        {ClassID_ScriptMapper, false}, {ClassID_MonoScript, false}, {ClassID_Texture3D, false},
        {ClassID_AssetBundle, false}, {ClassID_ResourceManager, false}, {ClassID_PreloadData, false},
        {ClassID_WebCamTexture, false},
        {kSerializedTestAssetClassID, true}, {ClassID_Material, true}, {ClassID_Shader, true}, {ClassID_Sprite, true},
    };
    struct Made
    {
        int holder;
        int texture;
    };
    std::vector<Made> made;
    int unfollowed = 0;
    for (const Case& c : cases)
    {
        ReferenceHolder& holder = ReferenceHolder::MakeRoot(c.classID);
        ASSERT_EQ(holder.GetClassID(), c.classID);
        Object& texture = Make(ClassID_Texture2D, 2000 + 2 * int(made.size()), true);
        holder.m_References.push_back(PPtr<Object>(texture.GetInstanceID()));
        made.push_back({holder.GetInstanceID(), texture.GetInstanceID()});
        unfollowed += c.followed ? 0 : 1;
    }
    const int before = LoadedCount();
    GarbageCollectSharedAssets(true);

    for (size_t i = 0; i < made.size(); ++i)
    {
        SCOPED_TRACE(Object::ClassIDToString(cases[i].classID));
        EXPECT_TRUE(IsLoaded(made[i].holder));
        EXPECT_EQ(IsLoaded(made[i].texture), cases[i].followed);
    }
    EXPECT_THAT(Report(), ::testing::ElementsAre(FirstLine(unfollowed, before - unfollowed), kTimesLine));
}

// The real holders among them: the shader name registry, a cube map's source textures and a preload
// table each keep nothing loaded, and the first console line counts what went.
TEST_F(GarbageCollectSharedAssetsTest, WhatOnlyTheShaderRegistryACubemapOrAPreloadTableRefersIsUnloaded)
{
    struct Case
    {
        const char* name;
        // Makes the holder, a root, and gives it a reference to the asset.
        void (*hold)(Object& asset);
        int assetClassID;
    };
    const Case cases[] = {
        {"ScriptMapper",
         [](Object& shader) {
             ScriptMapper& mapper = Make<ScriptMapper>(ClassID_ScriptMapper);
             SetManagerPtrInContext(kScriptMapper, &mapper);
             mapper.AddShader(static_cast<Shader*>(&shader), "Hidden/Only the registry");
             ASSERT_EQ(mapper.FindShader("Hidden/Only the registry"), &shader);
         },
         ClassID_Shader},
        {"Cubemap",
         [](Object& face) {
             Cubemap& cubemap = Make<Cubemap>(ClassID_Cubemap);
             cubemap.SetHideFlags(Object::kDontSave);
             cubemap.GetSourceTextures().push_back(PPtr<Texture2D>(face.GetInstanceID()));
         },
         ClassID_Texture2D},
        {"PreloadData",
         [](Object& asset) {
             PreloadData& preload = Make<PreloadData>(ClassID_PreloadData);
             preload.SetHideFlags(Object::kDontSave);
             preload.m_Assets.push_back(PPtr<Object>(asset.GetInstanceID()));
         },
         kSerializedTestAssetClassID},
    };
    int instanceID = 3000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log->Clear();
        Object& asset = Make(c.assetClassID, instanceID += 2, true);
        c.hold(asset);
        const int assetID = asset.GetInstanceID();
        const int before = LoadedCount();
        GarbageCollectSharedAssets(true);
        EXPECT_FALSE(IsLoaded(assetID));
        EXPECT_THAT(Report(), ::testing::ElementsAre(FirstLine(1, before - 1), kTimesLine));
    }
    SetManagerPtrInContext(kScriptMapper, nullptr);
}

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
