// The terrain component from scripts in the player loop: its defaults, the native instance made on
// first use with every setting pushed in order, the serialized fields as the truth the instance
// follows, the engine's lightmap messages, neighbours, the terrain game object, and the instance's
// life (freed once, unlinked from its neighbours).

#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/Oxbind/String.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Terrain.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"
#include "Tests/Support/StoredBytes.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Oxbind::Ref;
using namespace Oxbind::Literals;

namespace
{
// The terrain calls the scripts make, by slot name, in order: each row registered under its full
// name (which wins over the bindings' short one) records and then calls the binding.
std::vector<std::string>& TerrainCalls()
{
    // The list outlives a single test, so the fixture empties it in SetUp and tests clear it again
    // before the calls they want to count.
    static std::vector<std::string> calls;
    return calls;
}

// Only declared: the specialization below does the work by splitting the signature into a result
// and its arguments. The slot is a template argument too, so two calls with the same signature
// still get separate static fields.
template<auto& Slot, class Signature>
struct Recorder;
template<auto& Slot, class R, class... A>
struct Recorder<Slot, R(A...)>
{
    // Filled by Install. Call reads both fields unchecked, so Install must set them before it
    // registers Call.
    static inline const void* s_Binding = nullptr;
    static inline const char* s_Name = nullptr;
    static R Call(A... arguments)
    {
        TerrainCalls().push_back(s_Name);
        // The name is recorded before the binding runs, so a call that raises is still listed, and
        // nested calls come after the one that made them.
        return Oxbind::CallInternal(reinterpret_cast<R (*)(A...)>(const_cast<void*>(s_Binding)), arguments...);
    }
    static void Install(const char* fullName, const char* slotName)
    {
        s_Name = slotName;
        // Cutting the full name at the opening parenthesis leaves the short name the binding is
        // registered under. A name without a parenthesis is kept whole, as find then gives npos.
        s_Binding = oxbind_lookup_internal_call(std::string(fullName).substr(0, std::string(fullName).find('(')).c_str());
        // Registered after the look-up, so that the stored pointer is the binding and not this
        // recorder, which would then call itself.
        oxbind_add_internal_call(fullName, reinterpret_cast<const void*>(&Call));
    }
};

void RecordTerrainCalls()
{
// Result followed by the parenthesized Arguments forms a function type, which the specialization
// takes apart. The slot's own spelling becomes the recorded name, so the expected lists in the
// tests must use slot names.
#define QUARN_RECORD_ROW(Slot, Name, Native, Result, Arguments) \
    Recorder<QuarnEngine::ICalls::Slot, Result Arguments>::Install(Name, #Slot);
    QUARN_ICALLS_TERRAIN(QUARN_RECORD_ROW)
#undef QUARN_RECORD_ROW
}

// A prefix can match several slots: "Terrain_Internal_SetLightmap" would count both the index and
// the size setter. Pass the whole slot name to count one.
std::vector<std::string> CallsStartingWith(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& call : TerrainCalls())
        if (call.compare(0, prefix.size(), prefix) == 0)
            found.push_back(call);
    return found;
}

Ref<QuarnEngine::Terrain> TerrainOf(const char* gameObject)
{
    // Takes the object's MonoBehaviour, which is the terrain because each object in this scene
    // carries one script. The object must exist and still have that component, since no step of
    // the chain is checked.
    OxbindObject* object = FindGameObject(gameObject)->QueryComponent<MonoBehaviour>()->GetInstance();
    return Ref<QuarnEngine::Terrain>::FromObject(object);
}

TerrainInstance* InstanceOf(const Ref<QuarnEngine::Terrain>& terrain)
{
    // Reads the stored handle directly and so makes no instance itself. It is null until the
    // terrain is first used, which lets a test check that nothing was made yet.
    return static_cast<TerrainInstance*>(terrain->m_TerrainInstance);
}

constexpr const char* kTerrainScript = "[QuarnEngine.dll]QuarnEngine.Terrain";

// Two enabled terrains, "Land" and "Hill", and "Idle", whose component starts disabled.
class TerrainScripts : public ScriptSceneFixture
{
protected:
    // The bindings must be registered before RecordTerrainCalls looks them up, and the recorders
    // must be in place before the scene's scripts make their first call.
    void SetUp() override
    {
        TerrainCalls().clear();
        RegisterPhysicsInternalCalls();
        RecordTerrainCalls();
        AddModuleClassRegistration(&RegisterPhysicsClasses);
        AddModuleClassRegistration(&RegisterTerrainClasses);
        ScriptSceneFixture::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override
    {
        // The order of the rows matters: Land is enabled before Hill, which makes Hill the active
        // terrain and puts Land first in the list.
        return {{"Land", "", true, {kTerrainScript}}, {"Hill", "", true, {kTerrainScript}}, {"Idle", "", true, {kTerrainScript}}};
    }
    std::function<void()> ScriptFields() const override
    {
        // Idle's game object stays active and only its component is disabled, so it gets no
        // instance from OnEnable.
        return [] { FindGameObject("Idle")->QueryComponent<MonoBehaviour>()->SetEnabled(false); };
    }
};

TEST_F(TerrainScripts, TheFirstUseMakesTheInstanceAndPushesEverySettingInOrder)
{
    RunFrames(1);
    // Each enabled terrain's OnEnable made its instance: the sixteen settings follow each Construct.
    const std::vector<std::string> pushes = {
        "Terrain_Internal_SetTerrainData", "Terrain_Internal_SetTreeDistance", "Terrain_Internal_SetTreeBillboardDistance",
        "Terrain_Internal_SetTreeCrossFadeLength", "Terrain_Internal_SetTreeMaximumFullLODCount",
        "Terrain_Internal_SetDetailObjectDistance", "Terrain_Internal_SetDetailObjectDensity",
        "Terrain_Internal_SetHeightmapPixelError", "Terrain_Internal_SetBasemapDistance",
        "Terrain_Internal_SetHeightmapMaximumLOD", "Terrain_Internal_SetCastShadows", "Terrain_Internal_SetLightmapIndex",
        "Terrain_Internal_SetLightmapSize", "Terrain_Internal_SetDrawTreesAndFoliage", "Terrain_Internal_SetCollectDetailPatches",
        "Terrain_Internal_SetMaterialTemplate"};
    // One enabled terrain makes 19 calls: the check for life, the construction, the sixteen
    // settings and the enabling. With Land and Hill the whole record is 38 calls, and one stray
    // call from Idle would break the match.
    std::vector<std::string> once = {"Terrain_MakeSureObjectIsAlive", "Terrain_Construct"};
    once.insert(once.end(), pushes.begin(), pushes.end());
    once.push_back("Terrain_Internal_OnEnable");
    std::vector<std::string> expected = once;
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_THAT(TerrainCalls(), ElementsAreArray(expected));
    EXPECT_EQ(TerrainOf("Idle")->m_TerrainInstance, nullptr) << "a disabled terrain has no instance yet";

    // Further use takes the instance that is there.
    TerrainCalls().clear();
    Ref<QuarnEngine::Terrain> land = TerrainOf("Land");
    land->Flush();
    // With an instance in place only the check for life comes before the call itself: no
    // construction and no settings.
    EXPECT_THAT(TerrainCalls(), ElementsAre("Terrain_MakeSureObjectIsAlive", "Terrain_Internal_Flush"));

    // The last one enabled is the active terrain; both are listed in the order they were enabled.
    EXPECT_EQ(QuarnEngine::Terrain::get_activeTerrain(), TerrainOf("Hill"));
    Ref<Oxbind::Array<QuarnEngine::Terrain>> active = QuarnEngine::Terrain::get_activeTerrains();
    ASSERT_EQ(active->get_Length(), 2);
    EXPECT_EQ((*active)[0], land);
    EXPECT_EQ((*active)[1], TerrainOf("Hill"));
}

TEST_F(TerrainScripts, TheFieldsAreTheTruthTheInstanceFollows)
{
    RunFrames(1);
    using QuarnEngine::Terrain;
    // A terrain added while the game runs holds the class defaults, untouched by any scene data.
    Ref<Terrain> fresh = Oxbind::New<QuarnEngine::GameObject>("Fresh"_s)->AddComponent<Terrain>();
    EXPECT_EQ(fresh->get_treeDistance(), 5000.0f);
    EXPECT_EQ(fresh->get_basemapDistance(), 1000.0f);
    EXPECT_EQ(fresh->get_lightmapIndex(), -1);
    EXPECT_EQ(fresh->get_lightmapSize(), 1024);
    EXPECT_EQ(fresh->get_heightmapMaximumLOD(), 0);
    EXPECT_TRUE(fresh->get_castShadows());

    // splatmapDistance is basemapDistance.
    fresh->set_splatmapDistance(700.0f);
    EXPECT_EQ(fresh->get_basemapDistance(), 700.0f);
    fresh->set_basemapDistance(650.0f);
    EXPECT_EQ(fresh->get_splatmapDistance(), 650.0f);
    // The setter also reaches the instance at once, not just the field that the getters answer
    // from.
    EXPECT_EQ(InstanceOf(fresh)->GetBasemapDistance(), 650.0f);

    // What the instance keeps differently is pushed again on every read; the field is answered.
    const struct
    {
        const char* setter;
        std::function<void()> set;
        std::function<std::string()> get;
        std::string field;
        std::string native;
    } cases[] = {
        {"Terrain_Internal_SetDetailObjectDensity", [&] { fresh->set_detailObjectDensity(2.0f); },
         [&] { return std::to_string(fresh->get_detailObjectDensity()); }, std::to_string(2.0f), std::to_string(1.0f)},
        {"Terrain_Internal_SetLightmapSize", [&] { fresh->set_lightmapSize(512); },
         [&] { return std::to_string(fresh->get_lightmapSize()); }, "512", "1024"},
    };
    for (const auto& c : cases)
    {
        // The value is set before the record is cleared, so the push made by the setter itself is
        // not counted.
        c.set();
        TerrainCalls().clear();
        EXPECT_EQ(c.get(), c.field) << c.setter;
        EXPECT_EQ(c.get(), c.field) << c.setter;
        // Two reads, two pushes: each getter compares the field with the instance, finds them
        // different and calls the setter once more.
        EXPECT_EQ(CallsStartingWith(c.setter).size(), 2u) << c.setter;
    }
    EXPECT_EQ(std::to_string(InstanceOf(fresh)->GetDetailObjectDensity()), std::to_string(1.0f));
    EXPECT_EQ(InstanceOf(fresh)->GetLightmapSize(), 1024);

    // A value the instance agrees with is not pushed again.
    TerrainCalls().clear();
    EXPECT_EQ(fresh->get_treeDistance(), 5000.0f);
    EXPECT_TRUE(CallsStartingWith("Terrain_Internal_SetTreeDistance").empty());
}

TEST_F(TerrainScripts, LightmapMessagesNeighboursAndTheTerrainGameObject)
{
    RunFrames(1);
    using QuarnEngine::Terrain;
    Ref<Terrain> land = TerrainOf("Land");
    Ref<Terrain> hill = TerrainOf("Hill");
    // The message adds its argument to the index: 2 + 3 = 5 and -1 + 3 = 2. The default -1 is
    // shifted like any other value.
    for (const auto& [from, expected] : std::vector<std::pair<int, int>>{{2, 5}, {-1, 2}})
    {
        land->set_lightmapIndex(from);
        // The method is found by its name, so the argument must be boxed as the 32-bit integer it
        // takes. RequireReceiver has a missing method reported instead of passed over.
        land->get_gameObject()->SendMessage("ShiftLightmapIndex"_s, Oxbind::Box(int32_t(3)),
                                            QuarnEngine::SendMessageOptions::RequireReceiver);
        EXPECT_EQ(land->get_lightmapIndex(), expected) << from;
        EXPECT_EQ(InstanceOf(land)->GetLightmapIndex(), expected) << from;
    }

    land->SetNeighbors(hill, hill, hill, hill);
    EXPECT_EQ(InstanceOf(land)->GetLeftNeighbor(), InstanceOf(hill));
    // Null is a valid neighbour and clears the link, so all four sides are checked for leftovers
    // of the call above.
    land->SetNeighbors(nullptr, nullptr, nullptr, nullptr);
    const TerrainInstance& instance = *InstanceOf(land);
    EXPECT_EQ(instance.GetLeftNeighbor(), nullptr);
    EXPECT_EQ(instance.GetTopNeighbor(), nullptr);
    EXPECT_EQ(instance.GetRightNeighbor(), nullptr);
    EXPECT_EQ(instance.GetBottomNeighbor(), nullptr);

    TerrainData* data = CreateObjectFromCode<TerrainData>(kDefaultAwakeFromLoad, kMemBaseObject);
    // The script-side object for the same native data, so later checks can ask both sides about
    // one terrain.
    Ref<QuarnEngine::TerrainData> dataProxy = Ref<QuarnEngine::TerrainData>::FromObject(Scripting::ScriptingWrapperFor(data));
    Ref<QuarnEngine::GameObject> made = Terrain::CreateTerrainGameObject(dataProxy);
    Quarn::GameObject& native = *static_cast<Quarn::GameObject*>(made->GetCachedPtr());
    EXPECT_STREQ(native.GetName(), "Terrain");
    // Checked with ASSERT because the indexes below would be out of range on a shorter list.
    ASSERT_EQ(native.GetComponentCount(), 3);
    EXPECT_EQ(native.GetComponentAtIndex(1).GetClassID(), ClassID_MonoBehaviour);
    ASSERT_EQ(native.GetComponentAtIndex(2).GetClassID(), ClassID_TerrainCollider);
    EXPECT_EQ(static_cast<TerrainCollider&>(native.GetComponentAtIndex(2)).GetTerrainData(), PPtr<TerrainData>(data));
    Ref<Terrain> madeTerrain = Oxbind::As<Terrain>(made->GetComponent(Oxbind::TypeOf<Terrain>()));
    EXPECT_EQ(InstanceOf(madeTerrain)->GetTerrainData(), PPtr<TerrainData>(data));
    // No frame has run since the object was made, so enabling happens within the creating call.
    EXPECT_EQ(Terrain::get_activeTerrain(), madeTerrain) << "active at once";
    // The user is looked up twice, with the native object and with its script object, and both
    // must lead to the same game object.
    EXPECT_TRUE(data->HasUser(&native));
    EXPECT_TRUE(dataProxy->HasUser(made));
    Oxbind::As<QuarnEngine::TerrainCollider>(made->GetComponent(Oxbind::TypeOf<QuarnEngine::TerrainCollider>()))->set_terrainData(nullptr);
    EXPECT_EQ(static_cast<TerrainCollider&>(native.GetComponentAtIndex(2)).GetTerrainData(), PPtr<TerrainData>()) << "null clears it";
}

// A script's height query of any world position, far outside the terrain and not a number included,
// gives the height at the nearest edge of a terrain read from its stored form.
TEST_F(TerrainScripts, SampleHeightOfAnyPositionIsClampedToTheTerrain)
{
    RunFrames(1);
    // 33 x 33 samples 2 units apart, 600 high: sample (x, z) holds 100 x + 7 z.
    TerrainData* written = CreateObjectFromCode<TerrainData>(kDefaultAwakeFromLoad, kMemBaseObject);
    std::vector<int16_t> heights(33 * 33);
    for (int x = 0; x < 33; ++x)
        for (int z = 0; z < 33; ++z)
            heights[size_t(x * 33 + z)] = int16_t(100 * x + 7 * z);
    // The largest sample is 100 * 32 + 7 * 32 = 3424, well within 16 bits. No two samples share a
    // value, as 100 x and 7 z cannot trade places for z below 100, so a height identifies its
    // sample.
    written->GetHeightmap().SetData(1, Vector3f(2, 600, 2), heights);
    const dynamic_array<uint8_t> bytes = WrittenBytes(*written);
    // The heights go through their stored bytes into a second object, so the queries run on data
    // rebuilt by loading. Reading must come before AwakeFromLoad, which works on the fields just
    // read.
    TerrainData* data = static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
    ReadObjectFromVector(data, bytes);
    data->AwakeFromLoad(kDidLoadFromDisk);
    Ref<QuarnEngine::Terrain> land = TerrainOf("Land");
    land->set_terrainData(Ref<QuarnEngine::TerrainData>::FromObject(Scripting::ScriptingWrapperFor(data)));
    // Thirty-two steps of 2 units make a terrain of 64 by 64, so in the world it covers x from 100
    // to 164 and z from -50 to 14.
    land->get_transform()->set_position(QuarnEngine::Vector3(100, 5, -50));

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float x, z; // world
        int sx, sz; // the sample answered
    } cases[] = {
        {110, -30, 5, 10}, {1e30f, 1e30f, 32, 32}, {-1e30f, -30, 0, 10}, {130, -3e38f, 15, 0},
        {inf, -10, 32, 20}, {-inf, -inf, 0, 0}, {nan, 14, 0, 32},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        // One stored unit is 600 / 32766 high, so sample (5, 10) with 571 gives about 10.46. The
        // terrain's own height of 5 in the world is not part of the answer.
        EXPECT_FLOAT_EQ((600.0f / 32766.0f) * float(100 * c.sx + 7 * c.sz), land->SampleHeight(QuarnEngine::Vector3(c.x, 0, c.z)));
    }
}

TEST_F(TerrainScripts, DestroyingFreesTheInstanceOnceAndUnlinksItFromItsNeighbours)
{
    RunFrames(1);
    using QuarnEngine::Terrain;
    // Never enabled: destroying makes one instance, disables it and frees it.
    TerrainCalls().clear();
    QuarnEngine::Object::DestroyImmediate(TerrainOf("Idle"));
    // The record was cleared after the frame, so the calls of Land and Hill from start-up are not
    // counted here.
    EXPECT_EQ(CallsStartingWith("Terrain_Construct").size(), 1u);
    EXPECT_THAT(CallsStartingWith("Terrain_Internal_OnDisable"), ElementsAre("Terrain_Internal_OnDisable"));
    EXPECT_THAT(CallsStartingWith("Terrain_Cleanup"), ElementsAre("Terrain_Cleanup"));

    Ref<Terrain> land = TerrainOf("Land");
    Ref<Terrain> hill = TerrainOf("Hill");
    // Hill stands on two sides at once, so unlinking must clear every side that points to it and
    // not stop at the first.
    land->SetNeighbors(hill, nullptr, hill, nullptr);
    // Taken while both terrains live; it stays valid after Hill goes because Land owns it. It must
    // not be used once Land is destroyed below.
    TerrainInstance* landInstance = InstanceOf(land);
    // Destroys the whole game object, whereas Idle above and Land below lose only the component.
    // Both ways must free the instance.
    QuarnEngine::Object::DestroyImmediate(hill->get_gameObject());
    EXPECT_EQ(landInstance->GetLeftNeighbor(), nullptr);
    EXPECT_EQ(landInstance->GetRightNeighbor(), nullptr);
    Ref<Oxbind::Array<Terrain>> active = Terrain::get_activeTerrains();
    ASSERT_EQ(active->get_Length(), 1);
    EXPECT_EQ((*active)[0], land);

    // With none enabled the list is empty, and a zero handle raises instead of being followed.
    QuarnEngine::Object::DestroyImmediate(land);
    EXPECT_EQ(Terrain::get_activeTerrains()->get_Length(), 0);
    EXPECT_EQ(Terrain::get_activeTerrain(), nullptr);
    // Script exceptions all arrive as one C++ type, so the catch asks for the script class inside;
    // another class gives null and leaves the flag false.
    bool raised = false;
    try
    {
        QuarnEngine::ICalls::Terrain_Internal_Flush(nullptr, nullptr);
    }
    catch (const Oxbind::ScriptException& e)
    {
        raised = e.As<System::NullReferenceException>() != nullptr;
    }
    EXPECT_TRUE(raised);
    QuarnEngine::ICalls::Terrain_Cleanup(nullptr, nullptr); // a no-op
}
} // namespace
