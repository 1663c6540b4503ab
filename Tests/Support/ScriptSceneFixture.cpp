#include "Tests/Support/ScriptSceneFixture.h"

#include <map>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
void AddWithComponents(SerializedFileWriter& writer, int file, Quarn::GameObject& gameObject)
{
    writer.AddObject(file, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        writer.AddObject(file, *gameObject.GetComponentPtrAtIndex(i));
}
} // namespace

void ScriptSceneFixture::SetUp()
{
    ScriptNotes().clear();
    ScriptFrame() = 0;
    PlayerFixture::SetUp();
    if (HasFatalFailure())
        return;
    // The bindings, the run time and the engine's assembly once per process, then the test scripts.
    StartTestScripting();
    oxbind_register_assembly(kTestScriptsAssemblyName, &RegisterQuarnEngineTestScripts);
}

void ScriptSceneFixture::TearDown()
{
    PlayerFixture::TearDown();
    ScriptNotes().clear();
}

DataFolderContent ScriptSceneFixture::Content() const
{
    const std::vector<SceneObject> objects = SceneObjects();
    return [objects](SerializedFileWriter& writer, const DataFolderFiles& files) {
        AddGlobalManagers(writer, files);
        // The engine's assembly first, the test scripts after it.
        MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID_MonoManager, 0, kMemBaseObject, kObjectCreateLocked));
        manager->GetAssemblyNames().push_back(kQuarnEngineAssemblyName);
        manager->GetAssemblyNames().push_back(kTestScriptsAssemblyName);
        writer.AddObject(files.mainData, *manager);
        AddFirstScene(writer, files);

        std::map<std::string, MonoScript*> scripts;
        std::map<std::string, Quarn::GameObject*> made;
        for (const SceneObject& object : objects)
        {
            Transform* parent = object.parent.empty() ? nullptr : &made.at(object.parent)->GetComponentTransform();
            Quarn::GameObject& gameObject = NewGameObject(object.name.c_str(), parent, object.active);
            for (int classID : object.components)
                AddComponentOfClass(gameObject, classID);
            if (object.setup)
                object.setup(gameObject);
            for (const std::string& className : object.scripts)
            {
                MonoScript*& script = scripts[className];
                if (script == nullptr)
                {
                    script = static_cast<MonoScript*>(Object::Produce(ClassID_MonoScript, 0, kMemBaseObject, kObjectCreateLocked));
                    script->Init(std::string(), className, kTestScriptsNameSpace, kTestScriptsAssemblyName, false);
                    script->SetName(className.c_str());
                    writer.AddObject(files.mainData, *script);
                }
                AddComponentOfClass<MonoBehaviour>(gameObject, ClassID_MonoBehaviour).SetScript(PPtr<MonoScript>(script));
            }
            made[object.name] = &gameObject;
            AddWithComponents(writer, files.mainData, gameObject);
        }
    };
}

void ScriptSceneFixture::RunFrames(int count)
{
    if (!m_Started)
    {
        ASSERT_TRUE(StartPlayer());
    }
    for (int i = 0; i < count; ++i)
    {
        ++ScriptFrame();
        m_Clock.Advance(1.0 / 60.0);
        ASSERT_TRUE(PlayerLoop());
    }
}

std::vector<std::string> ScriptSceneFixture::LogMessages() const
{
    return m_Log.Messages();
}
