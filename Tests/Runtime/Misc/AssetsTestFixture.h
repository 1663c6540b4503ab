// The engine with the game's classes and the serialized test asset, a fresh data folder as the
// current directory, the script manager on the fixture engine assembly and a log capture.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SerializedFileScenarios.h"

class AssetsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterSerializedTestClasses();
        EngineBootstrapOptions options;
        options.classIDs = ClassIDs();
        m_Engine = std::make_unique<ScopedEngine>(options);
        File::SetCurrentDirectory(m_DataFolder.Path());
        EnsureTestScriptManager();
        m_Log = std::make_unique<LogCapture>();
    }

    void TearDown() override
    {
        m_Log.reset();
        m_Engine.reset();
        File::SetCurrentDirectory(std::string());
    }

    // The classes the engine registers: the game's.
    virtual std::vector<int> ClassIDs() const { return GameClassIDs(); }

    // An object of the class with the given instance id (0: a run-time id).
    template<class T = Object>
    static T& Make(int classID, int instanceID = 0, bool persistent = false)
    {
        Object* object = Object::Produce(classID, instanceID, kMemBaseObject, kObjectCreateLocked);
        object->SetIsPersistent(persistent);
        return static_cast<T&>(*object);
    }

    static bool IsLoaded(int instanceID) { return Object::IDToPointerNoThreadCheck(instanceID) != nullptr; }
    static int LoadedCount() { return Object::FindAllDerivedObjects(ClassID_Object, nullptr, false); }

    // The System.Type object of an engine class's script class.
    static ScriptingObject* TypeOf(int classID) { return scripting_class_get_object(EngineScriptClass(classID)); }

    // Writes the objects into folder-relative files (one per name) with the engine's writer, then
    // deletes them from memory: their ids stay with their files and load on demand.
    void WriteAndUnload(const std::vector<std::pair<std::string, std::vector<Object*> > >& files)
    {
        SerializedFileWriter writer;
        for (const auto& file : files)
        {
            const int index = writer.AddFile(file.first);
            for (Object* object : file.second)
                writer.AddObject(index, *object);
        }
        ASSERT_TRUE(writer.WriteFiles(m_DataFolder.Path()));
        LockObjectCreation();
        for (const auto& file : files)
            for (Object* object : file.second)
                delete_object_internal(object);
        UnlockObjectCreation();
    }

    TempFolder m_DataFolder;
    std::unique_ptr<ScopedEngine> m_Engine;
    std::unique_ptr<LogCapture> m_Log;
};
