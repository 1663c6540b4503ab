#pragma once

// Scripts of the scripting interface run in the player: the data builder writes a scene whose game
// objects carry script components of the test scripts' assembly ("QuarnEngine.Tests.dll",
// Tests/Scripts/QuarnEngine, listed after the engine's), the player loads it and runs frames of
// 1/60 s on the manual clock, the log captured (m_Log).
//
//   class GameObjectScripts : public ScriptSceneFixture
//   {
//       std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {"Lifetime"}}}; }
//   };
//   TEST_F(GameObjectScripts, ...) { RunFrames(60); EXPECT_THAT(ScriptNotes(), ...); }
//
// Pixels: derive from QuarnTest::GfxDeviceGLESHarness as well, as SceneDataFolderGLESTests does.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Tests/Runtime/Player/PlayerTestSupport.h"

namespace Quarn
{
class GameObject;
}

// One game object of the written scene, in order: a parent is written before its children.
struct SceneObject
{
    // Sets what the written components hold (sizes, positions, flags) after they were added.
    using Setup = std::function<void(Quarn::GameObject&)>;

    SceneObject(std::string objectName, std::string parentName, bool activeSelf, std::vector<std::string> scriptClasses,
                std::vector<int> engineComponents = {}, Setup setupComponents = {})
        : name(std::move(objectName)), parent(std::move(parentName)), active(activeSelf), scripts(std::move(scriptClasses)),
          components(std::move(engineComponents)), setup(std::move(setupComponents))
    {
    }
    std::string name;
    std::string parent; // empty for a root
    bool active;
    // Script classes of the test scripts' namespace, added in order after the engine components.
    std::vector<std::string> scripts;
    std::vector<int> components;
    Setup setup;
};

class ScriptSceneFixture : public PlayerFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    DataFolderContent Content() const override;
    virtual std::vector<SceneObject> SceneObjects() const = 0;

    // Starts the player on first use, then runs that many frames.
    void RunFrames(int count);
    // The messages of the log, in order.
    std::vector<std::string> LogMessages() const;
};
