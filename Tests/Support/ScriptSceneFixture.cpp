/*
 * Turns a test's description of a scene into a data folder and plays it frame by frame. Content
 * gathers what the derived fixture's virtual methods describe and returns a function that fills
 * the writer: managers, resources, the script manager with its assembly list, then each scene
 * object with its engine and script components. SetUp registers the script assemblies for the
 * player, and the builder repeats this only when script fields are to be set. RunFrames starts the
 * player on demand and advances the frame counter and the clock together.
 */
#include "Tests/Support/ScriptSceneFixture.h"

#include <cstdlib>
#include <map>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/Word.h"
#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"
#include "Scripts/Tandrel/TandrelAssembly.h"
#include "Scripts/VX/VXAssembly.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
// Must be called once all components are attached, as only those present at that moment are added.
void AddWithComponents(SerializedFileWriter& writer, int file, Quarn::GameObject& gameObject)
{
    writer.AddObject(file, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        writer.AddObject(file, *gameObject.GetComponentPtrAtIndex(i));
}
// Each asset in the shared assets, listed under its path in the resource manager of "mainData".
void AddResources(SerializedFileWriter& writer, const DataFolderFiles& files, const std::vector<SceneResource>& resources)
{
    if (resources.empty())
        return;
    // The manager is looked up among the live objects, which is why Content calls this after
    // AddGlobalManagers.
    std::vector<Object*> managers;
    Object::FindObjectsOfType(ClassID_ResourceManager, &managers, true);
    if (managers.size() != 1)
        std::abort(); // the builder's child fails, and with it the fixture's set-up
    ResourceManager& manager = *static_cast<ResourceManager*>(managers.front());
    for (const SceneResource& resource : resources)
    {
        std::string path = resource.path;
        ToLowerInPlace(path.data(), path.size());
        manager.AddResource(path, PPtr<Object>(&resource.make(writer, files.sharedAssets)));
    }
}

struct ScriptName
{
    std::string assembly;
    std::string nameSpace;
    std::string className;
};
// "Probe" is a test script; "[VX.dll]vx.vxTime" names the assembly and the namespace.
ScriptName ParseScriptName(const std::string& name)
{
    if (name.empty() || name[0] != '[')
        return {kTestScriptsAssemblyName, kTestScriptsNameSpace, name};
    // In "[VX.dll]vx.vxTime" the bracket closes at 7 and the last dot is at 10, giving "VX.dll",
    // "vx" and "vxTime".
    const size_t close = name.find(']');
    const size_t dot = name.rfind('.');
    const std::string assembly = name.substr(1, close - 1);
    // The last dot may be the one inside the brackets: in "[VX.dll]Probe" it is at 3, before the
    // bracket at 7, so the namespace is empty.
    if (dot == std::string::npos || dot < close)
        return {assembly, std::string(), name.substr(close + 1)};
    return {assembly, name.substr(close + 1, dot - close - 1), name.substr(dot + 1)};
}

void RegisterAssemblies()
{
    oxbind_register_assembly(kVXAssemblyName, &RegisterVXAssembly);
    oxbind_register_assembly(kTandrelAssemblyName, &RegisterTandrelAssembly);
    oxbind_register_assembly(kTestScriptsAssemblyName, &RegisterQuarnEngineTestScripts);
}
} // namespace

void ScriptSceneFixture::SetUp()
{
    ScriptNotes().clear();
    ScriptFrame() = 0;
    PlayerFixture::SetUp();
    // A fatal failure in the base set-up only returns from that method, so it has to be asked for
    // here.
    if (HasFatalFailure())
        return;
    // The bindings, the run time and the engine's assembly once per process, then the framework and
    // the test scripts.
    StartTestScripting();
    RegisterAssemblies();
    for (const TestAssembly& assembly : TestAssemblies())
        oxbind_register_assembly(assembly.name, assembly.registrar);
}

void ScriptSceneFixture::TearDown()
{
    // The base goes first so that notes added while it tears down are cleared as well.
    PlayerFixture::TearDown();
    ScriptNotes().clear();
}

DataFolderContent ScriptSceneFixture::Content() const
{
    // The virtual methods are called now and their results captured by value, so the returned
    // function doesn't refer to the fixture itself.
    const std::vector<SceneObject> objects = SceneObjects();
    const std::vector<SceneResource> resources = Resources();
    const std::function<void()> scriptFields = ScriptFields();
    const bool usesMouseEvents = UsesMouseEvents();
    const std::vector<TestAssembly> assemblies = TestAssemblies();
    return [objects, resources, scriptFields, usesMouseEvents, assemblies](SerializedFileWriter& writer, const DataFolderFiles& files) {
        AddGlobalManagers(writer, files);
        // The scripts' mouse events only where a test asks for them: they read the mouse and cast
        // rays, whose calls the player's and the physics modules' tables bring.
        std::vector<Object*> settings;
        Object::FindObjectsOfType(ClassID_BuildSettings, &settings, true);
        for (Object* object : settings)
            static_cast<BuildSettings*>(object)->usesOnMouseEvents = usesMouseEvents;
        AddResources(writer, files, resources);
        // The engine's assembly first, the framework's, then the test scripts.
        MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID_MonoManager, 0, kMemBaseObject, kObjectCreateLocked));
        manager->GetAssemblyNames().push_back(kQuarnEngineAssemblyName);
        manager->GetAssemblyNames().push_back(kVXAssemblyName);
        manager->GetAssemblyNames().push_back(kTandrelAssemblyName);
        manager->GetAssemblyNames().push_back(kTestScriptsAssemblyName);
        for (const TestAssembly& assembly : assemblies)
            manager->GetAssemblyNames().push_back(assembly.name);
        writer.AddObject(files.mainData, *manager);
        if (scriptFields)
        {
            // Script components bind to script objects, whose serialized fields are written then.
            StartTestScripting();
            // The same registrations as in SetUp, made before the manager awakens with the names
            // listed above.
            RegisterAssemblies();
            for (const TestAssembly& assembly : assemblies)
                oxbind_register_assembly(assembly.name, assembly.registrar);
            manager->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        }
        AddSceneRenderSettings(writer, files);

        // One script object per class name, shared by all components of that class in the scene.
        std::map<std::string, MonoScript*> scripts;
        std::map<std::string, Quarn::GameObject*> made;
        for (const SceneObject& object : objects)
        {
            // The parent must come earlier in the list, otherwise at() throws. When names repeat,
            // children go under the latest object of that name.
            Transform* parent = object.parent.empty() ? nullptr : &made.at(object.parent)->GetComponentTransform();
            Quarn::GameObject& gameObject = NewGameObject(object.name.c_str(), parent, object.active);
            for (int classID : object.components)
                AddComponentOfClass(gameObject, classID);
            // Runs before the script components are attached, so it finds only the Transform and
            // the engine components; script fields are left to ScriptFields.
            if (object.setup)
                object.setup(gameObject);
            for (const std::string& className : object.scripts)
            {
                // A reference to the map's slot: null on first use, and filled through it so that
                // the next component finds the script.
                MonoScript*& script = scripts[className];
                if (script == nullptr)
                {
                    script = static_cast<MonoScript*>(Object::Produce(ClassID_MonoScript, 0, kMemBaseObject, kObjectCreateLocked));
                    const ScriptName parsed = ParseScriptName(className);
                    script->Init(std::string(), parsed.className, parsed.nameSpace, parsed.assembly, false);
                    script->SetName(parsed.className.c_str());
                    if (scriptFields)
                        script->RebuildFromAwake();
                    writer.AddObject(files.mainData, *script);
                }
                // Bound before the bare attachment: the builder neither awakens a script nor enters
                // it in the player's managers.
                MonoBehaviour* behaviour =
                    static_cast<MonoBehaviour*>(Object::Produce(ClassID_MonoBehaviour, 0, kMemBaseObject, kObjectCreateLocked));
                behaviour->Reset();
                behaviour->SetScript(PPtr<MonoScript>(script));
                Quarn::GameObject::AddComponentInternal(gameObject, *behaviour);
            }
            made[object.name] = &gameObject;
            AddWithComponents(writer, files.mainData, gameObject);
        }
        // Called after the loop so that it can reach the components of every scene object. The
        // test matters because calling an empty std::function throws.
        if (scriptFields)
            scriptFields();
    };
}

void ScriptSceneFixture::RunFrames(int count)
{
    if (!m_Started)
    {
        // A failed assertion leaves only RunFrames; the calling test goes on unless it checks for
        // a fatal failure.
        ASSERT_TRUE(StartPlayer());
    }
    for (int i = 0; i < count; ++i)
    {
        // Counted before the loop runs, so with the counter at 0 from SetUp the first frame is
        // number 1. Sixty frames advance the clock by one second.
        ++ScriptFrame();
        m_Clock.Advance(1.0 / 60.0);
        ASSERT_TRUE(PlayerLoop());
    }
}

std::vector<std::string> ScriptSceneFixture::LogMessages() const
{
    return m_Log.Messages();
}
