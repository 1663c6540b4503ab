// The small scene components: low-end devices by generation, tag filters, the don't-destroy marker,
// the sorting-layer component held back during a pause, and the gallery entry point.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libraries/SaveToGallery/SaveToGallery.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/QuarnEngine/Resources.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/VX/Scene/Quality.h"
#include "Scripts/VX/Scene/SortingLayer.h"
#include "Scripts/VX/Scene/TagFilter.h"
#include "Scripts/VX/Scene/vxRenderQueueOverride.h"
#include "Scripts/VX/Scene/vxSingleton.h"
#include "Scripts/VX/Time/vxTime.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Scripts/VX/FrameworkScene.h"

using Oxbind::Ref;
using QuarnEngine::GameObject;
using QuarnEngine::iPhoneGeneration;
using namespace Oxbind::Literals;

namespace
{
// Adds nothing to its base; it only gives these tests a suite name of their own.
class SceneScripts : public StartedFrameworkScene
{
};

// The generation the replaced call reports. The test changes it between reads, so one registration
// serves every device.
int32_t s_Generation = 0;
// Stands behind the engine call and returns the generation as the plain integer that the enum is
// converted from.
int32_t AnswerGeneration()
{
    return s_Generation;
}

TEST_F(SceneScripts, OnlyTheTenOldestGenerationsAreLowEnd)
{
    // Before the first read: the call's slot keeps what it resolved first.
    oxbind_add_internal_call("QuarnEngine.iPhone::get_generation()", reinterpret_cast<const void*>(&AnswerGeneration));
    // Written out here and not taken from the code under test, so that a change to the low-end set
    // shows up as a failure.
    const iPhoneGeneration lowEnd[] = {iPhoneGeneration::iPhone,        iPhoneGeneration::iPhone3G,      iPhoneGeneration::iPhone3GS,
                                       iPhoneGeneration::iPhone4,       iPhoneGeneration::iPodTouch1Gen, iPhoneGeneration::iPodTouch2Gen,
                                       iPhoneGeneration::iPodTouch3Gen, iPhoneGeneration::iPodTouch4Gen, iPhoneGeneration::iPodTouch5Gen,
                                       iPhoneGeneration::iPad1Gen};
// Turns each entry of the generation list into a pair of its name and its value. A generation
// added to that list is checked without touching this test, and the name appears in the failure
// message.
#define QUARN_GENERATION_ENTRY(Name, Code) {#Name, iPhoneGeneration::Name},
    const std::pair<const char*, iPhoneGeneration> every[] = {QUARN_IPHONE_GENERATIONS(QUARN_GENERATION_ENTRY)};
#undef QUARN_GENERATION_ENTRY
    int lowEndCount = 0;
    for (const auto& [name, generation] : every)
    {
        s_Generation = int32_t(generation);
        const bool expected = std::find(std::begin(lowEnd), std::end(lowEnd), generation) != std::end(lowEnd);
        EXPECT_EQ(Quality::get_LowEnd(), expected) << name;
        // High end is the exact opposite of low end: no generation is both or neither.
        EXPECT_EQ(Quality::get_HighEnd(), !expected) << name;
        lowEndCount += Quality::get_LowEnd();
    }
    // Guards the table as well as the code: if two names shared one low-end value, or an entry
    // were absent from the generation list, each single check could pass while this total would
    // not be 10.
    EXPECT_EQ(lowEndCount, 10);

    // On a low-end device the marked object is gone at the end of the frame; elsewhere it stays.
    for (const iPhoneGeneration generation : {iPhoneGeneration::iPad1Gen, iPhoneGeneration::iPhoneUnknown})
    {
        // Set before the component is added, since the component decides by the generation it
        // finds. One device comes from the low-end list and one from outside it.
        s_Generation = int32_t(generation);
        Ref<GameObject> marked = Oxbind::New<GameObject>("Marked"_s);
        marked->AddComponent<DestroyOnLowEnd>();
        RunFrames(1);
        EXPECT_EQ(QuarnEngine::Object::op_Implicit(marked), generation != iPhoneGeneration::iPad1Gen);
    }
}

TEST_F(SceneScripts, TheDefaultDeviceIsNotLowEnd)
{
    // Nothing in this test sets a generation, so this is the answer given when no test function
    // stands behind the call.
    EXPECT_EQ(QuarnEngine::iPhone::get_generation(), iPhoneGeneration::iPhone5);
    EXPECT_FALSE(Quality::get_LowEnd());
    EXPECT_TRUE(Quality::get_HighEnd());
}

TEST_F(SceneScripts, TagFiltersAcceptMatchesOrWithExcludeEverythingElse)
{
    Ref<GameObject> finish = Oxbind::New<GameObject>("Finish"_s);
    // The tag is set on the native object, found through the script object's instance ID.
    static_cast<Quarn::GameObject*>(::Object::IDToPointerNoThreadCheck(finish->GetInstanceID()))->SetTag(kFinishTag);
    Ref<GameObject> untagged = Oxbind::New<GameObject>("Plain"_s);
    // One row holds a filter's settings and the answers expected for the object tagged Finish and
    // for the untagged one.
    struct Case
    {
        std::vector<const char*> tags;
        bool exclude;
        bool finishAccepted;
        bool untaggedAccepted;
    };
    // One matching tag is enough, and exclude turns the answer round. An empty list matches
    // nothing, so it refuses everything, or accepts everything when excluding.
    const Case cases[] = {
        {{}, false, false, false},
        {{}, true, true, true},
        {{"Player", "Finish"}, false, true, false},
        {{"Player", "Finish"}, true, false, true},
    };
    Ref<TagFilterGroup> group = Oxbind::New<GameObject>("Filters"_s)->AddComponent<TagFilterGroup>();
    Ref<System::Collections::Generic::List<TagFilter>> filters = Oxbind::New<System::Collections::Generic::List<TagFilter>>();
    for (const Case& c : cases)
    {
        Ref<TagFilter> filter = Oxbind::New<TagFilter>();
        filter->tags = Oxbind::New<System::Collections::Generic::List<System::String>>();
        for (const char* tag : c.tags)
            filter->tags->Add(System::String::New(tag));
        filter->exclude = c.exclude;
        EXPECT_EQ(filter->ContainsTag(finish), c.finishAccepted) << c.tags.size() << " exclude " << c.exclude;
        EXPECT_EQ(filter->ContainsTag(untagged), c.untaggedAccepted) << c.tags.size() << " exclude " << c.exclude;
        // Kept in table order, because the group below selects by position: index 2 is the Player
        // and Finish filter, and index 3 the same tags with exclude set.
        filters->Add(filter);
    }
    // The group asks the filter its index selects; the field is private, so it goes through the records.
    System::Object* list = filters.GetObject();
    oxbind_field_set_value(reinterpret_cast<OxbindObject*>(group.GetObject()),
                           oxbind_class_get_field_from_name(TagFilterGroup::StaticClass(), "tagFilters"), &list);
    // The same object is asked about twice and only the index changes between, so the different
    // answers prove that the selected filter decides.
    group->set_SelectedFilterIndex(3);
    EXPECT_FALSE(group->ContainsTag(finish));
    group->set_SelectedFilterIndex(2);
    EXPECT_TRUE(group->ContainsTag(finish));
}

TEST_F(SceneScripts, MarkingAnObjectTwiceAddsOneMarker)
{
    Ref<GameObject> kept = Oxbind::New<GameObject>("Kept"_s);
    vx::vxSingleton::DontDestroyOnLoad(kept);
    // This call passes a component, not the game object. It must end at the same object and find
    // the marker already there, or the count below would be 2.
    vx::vxSingleton::DontDestroyOnLoad(kept->AddComponent<SortingLayer>());
    EXPECT_EQ(kept->GetComponents<vx::vxSingleton_DontDestroyOnLoad>()->get_Length(), 1);
}

TEST_F(SceneScripts, ASortingLayerAwokenDuringAPauseLeavesItsRendererAlone)
{
    // The running case comes second and shows that the order does reach the renderer when nothing
    // is paused; without it, the 0 of the paused case would prove little.
    for (const bool paused : {true, false})
    {
        vx::vxTime::Pause(paused, false);
        Ref<GameObject> sprite = Oxbind::New<GameObject>("Sprite"_s);
        // Inactive until the renderer exists and the order is 7, so that the component wakes with
        // both in place. Activating it earlier would let it read the default order.
        sprite->SetActive(false);
        Ref<QuarnEngine::SpriteRenderer> renderer = sprite->AddComponent<QuarnEngine::SpriteRenderer>();
        sprite->AddComponent<SortingLayer>()->orderInLayer = 7;
        sprite->SetActive(true);
        EXPECT_EQ(renderer->get_sortingOrder(), paused ? 0 : 7) << (paused ? "paused" : "running");
        // Released at the end of each pass, so that no pause is left for the next pass or for the
        // object created after the loop.
        vx::vxTime::Pause(false, false);
    }
    // No renderer: nothing to set, nothing thrown.
    Oxbind::New<GameObject>("Bare"_s)->AddComponent<SortingLayer>();
    // One copy of the messages: the two ends must belong to the same list.
    const std::vector<std::string> messages = LogMessages();
    // Looks for the trace of an exception in the log, which covers the object without a renderer
    // as well as the two passes above.
    EXPECT_TRUE(std::none_of(messages.begin(), messages.end(), [](const std::string& m) { return m.find("Exception") != std::string::npos; }));
}

// A material of the build's resources; without a shader its queue is the geometry queue, 2000.
class RenderQueueScripts : public FrameworkScene
{
protected:
    // Writes one material into the build under the path the test loads it by. It is reset and
    // named before it goes into the file.
    std::vector<SceneResource> Resources() const override
    {
        return {{"Materials/Shared", [](SerializedFileWriter& writer, int file) -> Object& {
                     Quarn::Material& material =
                         *static_cast<Quarn::Material*>(Object::Produce(ClassID_Material, 0, kMemBaseObject, kObjectCreateLocked));
                     material.Reset();
                     material.SetName("Shared");
                     writer.AddObject(file, material);
                     return material;
                 }}};
    }
};

TEST_F(RenderQueueScripts, TheSharedMaterialChangesForEveryRendererAndTheOwnOneForItsRendererAlone)
{
    RunFrames(1);
    Ref<QuarnEngine::Material> shared = QuarnEngine::Resources::Load<QuarnEngine::Material>("Materials/Shared"_s);
    ASSERT_NE(shared, nullptr);
    // Every renderer made here starts with the same material object, so a queue set on that
    // material is seen through all of them.
    auto rendererOf = [&](const char* name) {
        Ref<QuarnEngine::MeshRenderer> renderer = Oxbind::New<GameObject>(System::String::New(name))->AddComponent<QuarnEngine::MeshRenderer>();
        renderer->set_sharedMaterial(shared);
        return renderer;
    };
    Ref<QuarnEngine::MeshRenderer> a = rendererOf("A");
    Ref<QuarnEngine::MeshRenderer> b = rendererOf("B");
    Ref<QuarnEngine::MeshRenderer> own = rendererOf("Own");
    EXPECT_EQ(shared->get_renderQueue(), 2000);

    // The fields are set after the component was added; their values take effect in the frame that
    // runs below.
    Ref<vx::vxRenderQueueOverride> sharedOverride = a->get_gameObject()->AddComponent<vx::vxRenderQueueOverride>();
    sharedOverride->renderQueue = 2500;
    Ref<vx::vxRenderQueueOverride> ownOverride = own->get_gameObject()->AddComponent<vx::vxRenderQueueOverride>();
    // With this off, the override works on the renderer's own material, which replaces the shared
    // one on this renderer only.
    ownOverride->useSharedMaterial = false;
    ownOverride->renderQueue = 3100;
    RunFrames(1);
    // B has no override of its own. It reads 2500 because the override on A changed the material
    // they share.
    EXPECT_EQ(b->get_sharedMaterial()->get_renderQueue(), 2500);
    EXPECT_EQ(own->get_material()->get_renderQueue(), 3100);
    EXPECT_NE(own->get_sharedMaterial(), shared) << "the renderer's own copy replaced the shared one";
    // The 3100 went to the copy and left the shared material at the value the other override gave
    // it.
    EXPECT_EQ(shared->get_renderQueue(), 2500);

    // The given-material form holds its material's queue every frame (alone: the order of two
    // overrides of one material within a frame is not fixed).
    QuarnEngine::Object::DestroyImmediate(sharedOverride);
    // This object has no renderer: the material is named directly, so the component can hold the
    // queue of one that it does not draw.
    Ref<vx::vxRenderQueueOverride_Material> given = Oxbind::New<GameObject>("Given"_s)->AddComponent<vx::vxRenderQueueOverride_Material>();
    given->material = shared;
    given->renderQueue = 2600;
    RunFrames(1);
    EXPECT_EQ(shared->get_renderQueue(), 2600);
    // Puts the queue back from outside. The next frame brings 2600 again, which shows that the
    // value is applied repeatedly and not just once at the start.
    shared->set_renderQueue(2000);
    RunFrames(1);
    EXPECT_EQ(b->get_sharedMaterial()->get_renderQueue(), 2600);
}

TEST(SaveToGallery, AnswersSavedAndWritesNothing)
{
    TempFolder folder;
    const std::string path = folder / "shot.png";
    // The path lies in a fresh folder and names no existing file, and the answer is still 1. The
    // result therefore does not tell whether an image exists, and null gets the same answer.
    EXPECT_EQ(saveToGallery(path.c_str()), 1);
    EXPECT_EQ(saveToGallery(nullptr), 1);
    // Had the call created anything at the given path, the folder would no longer be empty.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}
} // namespace
