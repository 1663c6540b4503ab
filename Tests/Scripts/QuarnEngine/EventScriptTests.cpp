// Events raised from a script: persistent calls stored as loading stores them, run-time listeners,
// changes during a raise, argument checks of the call records; the attribute helper's answers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/ScriptSceneFixture.h"

using ::testing::ElementsAreArray;

namespace
{
class EventScripts : public ScriptSceneFixture
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"A", "", true, {"Listener"}}, {"B", "", true, {"Listener"}}, {"Host", "", true, {"EventHost"}}};
    }
};

TEST_F(EventScripts, PersistentCallsThenListenersWithTheirArguments)
{
    RunFrames(1);
    const char* const expected[] = {
        // Off, static, missing, targetless, nameless, unknown mode and other signatures are left out;
        // the base class's private methods are found, Mixed(object) is passed over for the int one.
        "stored calls, then listeners:", "A.Ping", "B.Hidden", "A.Mixed(int) 7", "A.Count 3", "B.Text stored", "A.Flag true",
        "B.Ping", "A.Ping",
        "a listener added during a raise runs from the next:", "A.AddPingOf B", "next:", "A.AddPingOf B", "B.Ping",
        "one removed during a raise still runs; added twice, removed once, both go:", "A.RemovePingOf B", "B.Ping", "B.Ping",
        "next:", "A.RemovePingOf B",
        // The raise that threw leaves nothing behind: the next one runs only its own listeners.
        "a throwing listener:", "A.Throw", "System.ArgumentException|boom", "after removing it:", "B.Ping",
        "float event raised with 0.5:", "A.Value 2", "B.Value 0.5", "A.Value 0.5",
        "loaded again, raised with 1.5:", "B.Count 4", "A.Value 1.5",
        "QuarnEngineTests.FloatEvent QuarnEngineTests.FloatEvent",
        // An object that does not fit the named type is passed as null; an unknown name means Object.
        "objects:", "A.TakeTransform B", "A.TakeTransform null", "A.Take B", "A.Take B",
        // The inner raise runs only its own listeners; the outer one goes on with the shared array.
        "nested raise:", "A.Nested 1", "A.Nested 2", "B.Value 2", "B.Value 2",
        "call records:",
        "two arguments: System.ArgumentException|Passed argument 'args' is invalid size. Expected size is 1",
        "a boxed int: System.ArgumentException|Passed argument 'args[0]' is of the wrong type. Type:System.Int32 Expected:System.Single",
        "null target: System.ArgumentNullException|Argument cannot be null.\nParameter name: target",
        "null method: System.ArgumentNullException|Argument cannot be null.\nParameter name: function",
        "B.Text null", "string null: ok",
        "bool null: System.NullReferenceException|Object reference not set to an instance of an object",
        "method of another signature: System.ArgumentException|Cannot bind to the target method because its signature or "
        "security transparency is not compatible with that of the delegate type."};
    EXPECT_THAT(ScriptNotes(), ElementsAreArray(expected));
}

// The build asks whether the target lives; a built record only whether it is there at all.
class DestroyedTargetScripts : public ScriptSceneFixture
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"A", "", true, {"Listener"}}, {"C", "", true, {"Listener"}}, {"Host", "", true, {"DestroyedTargetHost"}}};
    }
};

TEST_F(DestroyedTargetScripts, ATargetDestroyedBeforeTheBuildIsSkippedOneDestroyedAfterItStillRuns)
{
    RunFrames(1);
    EXPECT_THAT(ScriptNotes(), ElementsAreArray({"built while C lives:", "C.Ping", "A.Ping", "built after C was destroyed:", "A.Ping",
                                                 "built before, raised after:", "null.Ping", "A.Ping"}));
}
} // namespace

namespace
{
OxbindObject* ScriptOf(const char* gameObject)
{
    return FindGameObject(gameObject)->QueryComponent<MonoBehaviour>()->GetInstance();
}

// The builder sets the host's event's calls; the written scene carries them to the player.
class StoredEventScripts : public ScriptSceneFixture
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"A", "", true, {"Listener"}}, {"B", "", true, {"Listener"}}, {"Host", "", true, {"StoredEventHost"}}};
    }
    std::function<void()> ScriptFields() const override
    {
        return [] { QuarnEngineTests::StoreSceneCalls(ScriptOf("Host"), ScriptOf("A"), ScriptOf("B")); };
    }
};

TEST_F(StoredEventScripts, PersistentCallsReadWithTheSceneRunInStoredOrder)
{
    RunFrames(1);
    EXPECT_THAT(ScriptNotes(), ElementsAreArray({"stored in the scene, raised with 0.5:", "A.Value 2", "B.Value 0.5", "A.Hidden",
                                                 "A.Text stored", "B.Take A", "A.Count 3", "B.Flag true",
                                                 "QuarnEngineTests.FloatEvent QuarnEngineTests.FloatEvent"}));
}
} // namespace

namespace
{
class AttributeScripts : public ScriptSceneFixture
{
protected:
    std::vector<SceneObject> SceneObjects() const override { return {{"Probe", "", true, {"AttributeProbe"}}}; }
};

// The attribute helper, which the engine asks when a script component is added.
TEST_F(AttributeScripts, RequiredTypesTheClassThatDisallowsMoreAndEditModeThroughTheAncestry)
{
    RunFrames(1);
    EXPECT_THAT(ScriptNotes(), ElementsAreArray({"required of NeedsOne: [ProbeA, null, null]", "required of NeedsTwo: [ProbeA, ProbeB]",
                                                 "required of NeedsMore: [ProbeB, ProbeA, ProbeA]", "required of Single: none",
                                                 "disallowing for SingleDerived: Single", "disallowing for NeedsOne: null",
                                                 "edit mode: EditModeDerived yes, NeedsOne no"}));
}
} // namespace
