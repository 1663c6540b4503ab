#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Scripts/DARuzuv/DARuzuvAssembly.h"
#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnEngineCloudAnalyticsAssembly.h"
#include "Scripts/QuarnEngine.UI/QuarnEngineUIAssembly.h"
#include "Scripts/Tandrel/TandrelAssembly.h"
#include "Scripts/VX/VXAssembly.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
// A script component of a class of "Tandrel.dll", its script asset written into "mainData" and built
// against the running assembly, so the component's script object exists and its fields are written.
MonoBehaviour& NewGameScript(SerializedFileWriter& writer, const DataFolderFiles& files, const char* className)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID_MonoScript, 0, kMemBaseObject, kObjectCreateLocked));
    script->Init(std::string(), className, "Tandrel", kTandrelAssemblyName, false);
    script->SetName(className);
    script->RebuildFromAwake();
    writer.AddObject(files.mainData, *script);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID_MonoBehaviour, 0, kMemBaseObject, kObjectCreateLocked));
    behaviour->Reset();
    behaviour->SetScript(PPtr<MonoScript>(script));
    return *behaviour;
}
} // namespace

void RegisterGameAssemblies()
{
    // The first registration of a file name holds, so a running test engine assembly stays.
    oxbind_register_assembly(kQuarnEngineAssemblyName, &RegisterQuarnEngineAssembly);
    oxbind_register_assembly(kQuarnEngineUIAssemblyName, &RegisterQuarnEngineUIAssembly);
    oxbind_register_assembly(kQuarnEngineCloudAnalyticsAssemblyName, &RegisterQuarnEngineCloudAnalyticsAssembly);
    oxbind_register_assembly(kVXAssemblyName, &RegisterVXAssembly);
    oxbind_register_assembly(kDARuzuvAssemblyName, &RegisterDARuzuvAssembly);
    oxbind_register_assembly(kTandrelAssemblyName, &RegisterTandrelAssembly);
}

void AddSceneManagers(SerializedFileWriter& writer, const DataFolderFiles& files)
{
    Quarn::GameObject& managers = NewBuilderGameObject("SceneManagers", nullptr, {&NewGameScript(writer, files, "SceneManagers")});
    AddHierarchy(writer, files.mainData, managers);
}

bool BuildDataFolder(const std::string& folder)
{
    // Script components are written with their script objects' fields.
    if (oxbind_domain_get() == nullptr)
    {
        ErrorString("The data builder needs a running script run time");
        return false;
    }
    RegisterGameAssemblies();
    SerializedFileWriter writer;
    DataFolderFiles files;
    files.mainData = writer.AddFile("mainData");
    files.sharedAssets = writer.AddFile("sharedassets0.assets");
    writer.KeepGpuDataInResourceImage(files.sharedAssets);
    AddGlobalManagers(writer, files);
    AddDepthTextureShaders(writer, files);
    // Awake, it finds the script classes the scene's components bind to.
    AddScriptManager(writer, files).AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    AddGameScene(writer, files);
    AddSceneManagers(writer, files);
    const bool written = writer.WriteFiles(folder) && WriteBuiltinResources(folder);
    DeleteAllBuilderObjects();
    return written;
}
