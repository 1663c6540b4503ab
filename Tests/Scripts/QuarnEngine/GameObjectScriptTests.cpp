// Game objects from scripts, in a scene the player runs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/ScriptSceneFixture.h"

using ::testing::ElementsAre;

namespace
{
class GameObjectScripts : public ScriptSceneFixture
{
protected:
    // The only scene object carries the Lifetime script, named by string, and that script writes
    // the notes the test reads.
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {"Lifetime"}}}; }
};

TEST_F(GameObjectScripts, MadeInstantiatedAndDestroyedFromAScriptOverSixtyFrames)
{
    RunFrames(60);
    // ElementsAre wants exactly these notes in this order, so an extra or a missing one fails. The
    // second pair of Awake notes precedes "Instantiate(G)" because the clone's components wake
    // before the call returns, and "live yes" after Destroy shows that the object lasts beyond the
    // call itself.
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("new GameObject(null): New Game Object, transform yes", "ProbeA.Awake", "ProbeB.Awake",
                            "components of G: Transform, ProbeA, ProbeB",
                            "new GameObject(\"N\", null): System.NullReferenceException|Object reference not set to an instance of an object",
                            "Instantiate(null): System.ArgumentException|The thing you want to instantiate is null.",
                            "Instantiate(null, position, rotation): System.ArgumentException|The prefab you want to instantiate is null.",
                            "ProbeA.Awake", "ProbeB.Awake", "Instantiate(G): G(Clone)", "after Destroy: live yes",
                            "N made: yes", "Update: == null yes, id kept yes, hash kept yes",
                            "name of the destroyed: System.NullReferenceException|", "ToString of the destroyed: null",
                            "one proxy per object: yes, transform yes"));
    // The notes would not reveal a failed lookup that was merely logged, so the log is searched as
    // well, and an offending message is printed whole.
    for (const std::string& message : LogMessages())
        EXPECT_EQ(message.find("Unable to find"), std::string::npos) << message;
}
} // namespace
