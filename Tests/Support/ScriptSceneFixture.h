#pragma once

// Scripts of the scripting interface run in the player: the data builder writes a scene whose game
// objects carry script components of the test scripts' assembly ("QuarnEngine.Tests.dll",
// Tests/Scripts/QuarnEngine, listed after the engine's, the framework's "VX.dll" and the game's "Tandrel.dll"), the player loads it and runs frames of
// 1/60 s on the manual clock, the log captured (m_Log).
//
//   class GameObjectScripts : public ScriptSceneFixture
//   {
//       std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {"Lifetime"}}}; }
//   };
//   TEST_F(GameObjectScripts, ...) { RunFrames(60); EXPECT_THAT(ScriptNotes(), ...); }
//
// Pixels: derive from QuarnTest::GfxDeviceGLESHarness as well, as SceneDataFolderGLESTests does.
//
// Resources() lists assets of the build's resources (the shared assets file, listed by path in the
// resource manager). ScriptFields() sets serialized fields of the scene's script components in the
// builder, where the scripts' run time then runs too: the scene data carries what it set.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Tests/Runtime/Player/PlayerTestSupport.h"

class Object;
class SerializedFileWriter;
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
    // Script classes of the test scripts' namespace, added in order after the engine components;
    // "[VX.dll]vx.vxTime" names a class of another assembly the player registers.
    std::vector<std::string> scripts;
    std::vector<int> components;
    Setup setup;
};

// One asset of the build's resources: `make` adds its objects to the file and answers the one listed
// under the path (lower-cased, as a build lists it).
struct SceneResource
{
    using Make = std::function<Object&(SerializedFileWriter& writer, int file)>;
    std::string path;
    Make make;
};

namespace Oxbind
{
class AssemblyBuilder;
}

// A script assembly of the test program itself, listed after the test scripts'.
struct TestAssembly
{
    const char* name;
    void (*registrar)(Oxbind::AssemblyBuilder& assembly);
};

class ScriptSceneFixture : public PlayerFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    DataFolderContent Content() const override;
    virtual std::vector<SceneObject> SceneObjects() const = 0;
    virtual std::vector<SceneResource> Resources() const { return {}; }
    // Runs in the builder once every scene object is made, its script components bound to their
    // script objects; empty (the default): the builder starts no scripts and writes no script fields.
    virtual std::function<void()> ScriptFields() const { return {}; }
    virtual std::vector<TestAssembly> TestAssemblies() const { return {}; }
    // Whether the player sends the scripts' mouse events (the build setting; off by default here).
    virtual bool UsesMouseEvents() const { return false; }

    // Starts the player on first use, then runs that many frames.
    void RunFrames(int count);
    // The messages of the log, in order.
    std::vector<std::string> LogMessages() const;
};
