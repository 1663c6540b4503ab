// The singleton forms: the lazy one made on first read and again after its object is gone; a second
// single-instance copy rejected with the warning; a persistent one kept across a level load that
// brings another copy, which goes silently.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Templates/SingletonTemplates.h"
#include "Tests/Scripts/VX/SingletonWarnings.h"
#include "Tests/Support/ScriptSceneFixture.h"

using Oxbind::Ref;

namespace
{
// Follows three singleton forms through creation, duplication and destruction, watching them from
// both sides: get_Instance for the script's view and the native object list for what really
// exists. Each fixture describes its starting scene in SceneObjects, and the derived ones override
// it to place script copies there. Copies placed in a scene become the instance only once
// RunFrames has run, so the tests read get_Instance both before and after it.
class SingletonScripts : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        // The internal calls go in before the base SetUp, so they are in place for anything it
        // starts.
        RegisterPlayerInternalCalls();
        ScriptSceneFixture::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
    int WarningCount() const { return SingletonWarningCount(LogMessages()); }
    // FindGameObject returns a single object and so cannot reveal a duplicate; counting by name
    // can.
    static int CountGameObjects(const char* name)
    {
        std::vector<::Object*> found;
        ::Object::FindObjectsOfType(ClassID_GameObject, &found, false);
        return int(std::count_if(found.begin(), found.end(), [name](::Object* object) {
            // The cast holds because the search asked for game objects only.
            return std::string(static_cast<Quarn::GameObject*>(object)->GetName()) == name;
        }));
    }
    static std::string NameOf(Ref<QuarnEngine::Component> component)
    {
        return component->get_gameObject()->get_name()->ToUTF8();
    }
};

class TwoSingleInstanceCopies : public SingletonScripts
{
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"First", "", true, {"[VX.dll]SingletonTemplate"}}, {"Second", "", true, {"[VX.dll]SingletonTemplate"}}};
    }
};

class KeptSingleton : public SingletonScripts
{
    std::vector<SceneObject> SceneObjects() const override { return {{"Kept", "", true, {"[VX.dll]PersistentSingletonTemplate"}}}; }
};

TEST_F(SingletonScripts, TheLazyFormIsMadeOnceOnDemandAndAgainOnceItsObjectIsGone)
{
    RunFrames(1);
    // Reading get_Instance is what creates the object, so this check has to come before the first
    // read.
    ASSERT_EQ(FindGameObject("LazySingletonTemplate"), nullptr);
    Ref<LazySingletonTemplate> first = LazySingletonTemplate::get_Instance();
    ASSERT_NE(first, nullptr);
    Quarn::GameObject* made = FindGameObject("LazySingletonTemplate");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(LazySingletonTemplate::get_Instance(), first);
    EXPECT_EQ(CountGameObjects("LazySingletonTemplate"), 1);
    RunFrames(1);
    EXPECT_EQ(LazySingletonTemplate::get_Instance(), first);
    EXPECT_EQ(WarningCount(), 0);

    DestroyObjectHighLevel(made);
    Ref<LazySingletonTemplate> second = LazySingletonTemplate::get_Instance();
    ASSERT_NE(second, nullptr);
    // The test still holds first, so a different reference means a new component, not the old one
    // handed out again.
    EXPECT_NE(second, first);
    EXPECT_EQ(CountGameObjects("LazySingletonTemplate"), 1);
}

TEST_F(TwoSingleInstanceCopies, TheSecondIsRejectedAndOnlyTheInstancesEndClearsIt)
{
    // Unlike the lazy form, reading this one creates nothing: before the first frame there is no
    // instance.
    EXPECT_EQ(SingletonTemplate::get_Instance(), nullptr);
    RunFrames(1);
    EXPECT_EQ(WarningCount(), 1);
    // Rejection removes the whole game object, not just the extra component.
    EXPECT_EQ(FindGameObject("Second"), nullptr);
    ASSERT_NE(SingletonTemplate::get_Instance(), nullptr);
    EXPECT_EQ(NameOf(SingletonTemplate::get_Instance()), "First");

    DestroyObjectHighLevel(FindGameObject("First"));
    // Nothing takes the place of the destroyed instance: the second copy went when it was
    // rejected, and a read makes no new one.
    EXPECT_EQ(SingletonTemplate::get_Instance(), nullptr);
}

TEST_F(KeptSingleton, ItsInstanceStaysAcrossALoadAndTheNewCopyGoesSilently)
{
    EXPECT_EQ(PersistentSingletonTemplate::get_Instance(), nullptr);
    RunFrames(1);
    Ref<PersistentSingletonTemplate> kept = PersistentSingletonTemplate::get_Instance();
    ASSERT_NE(kept, nullptr);
    // Kept as a native pointer, so that after the load the surviving object can be told from a new
    // one of the same name.
    Quarn::GameObject* keptObject = FindGameObject("Kept");

    // The same level again: its own "Kept" copy awakes and goes.
    QuarnEngine::Application::LoadLevel(QuarnEngine::Application::get_loadedLevelName());
    RunFrames(2);
    EXPECT_EQ(PersistentSingletonTemplate::get_Instance(), kept);
    EXPECT_EQ(FindGameObject("Kept"), keptObject);
    // Two objects named "Kept" could exist after the load; the count proves that the new copy has
    // gone.
    EXPECT_EQ(CountGameObjects("Kept"), 1);
    // Equal references alone would not show that the native object survived; the conversion to
    // bool checks that it is still alive.
    EXPECT_TRUE(QuarnEngine::Object::op_Implicit(kept));
    EXPECT_EQ(WarningCount(), 0);
}
} // namespace
