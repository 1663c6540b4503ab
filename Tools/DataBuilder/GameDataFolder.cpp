/*
 * Builds a game's data folder from objects made in code. BuildDataFolder registers the script
 * assemblies, fills two serialized files ("mainData" and "sharedassets0.assets") with managers,
 * shaders, assets and scene, then writes them to disk. The steps share the writer, the file
 * handles and the live objects, which later steps look up by type, so their order matters.
 */
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Mono/MonoManager.h"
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
#include "Tools/DataBuilder/GameAssets.h"
#include "Tools/DataBuilder/GameScene.h"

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


namespace
{
// The game's one button, fed by touches (the first finger acts as mouse button 0).
void AddActionButton()
{
    std::vector<Object*> managers;
    Object::FindObjectsOfType(ClassID_InputManager, &managers, true);
    // With no input manager alive the loop adds nothing and reports nothing; a second call would
    // append a second "Action" axis.
    for (Object* manager : managers)
    {
        InputAxis action("Action");
        action.MakeButton(StringToKey("mouse 0"), 0);
        static_cast<InputManager*>(manager)->GetAxes().push_back(action);
    }
}
} // namespace

bool BuildDataFolder(const std::string& folder)
{
    // Script components are written with their script objects' fields.
    if (oxbind_domain_get() == nullptr)
    {
        ErrorString("The data builder needs a running script run time");
        // Nothing has been created yet, so this exit has nothing to delete.
        return false;
    }
    RegisterGameAssemblies();
    SerializedFileWriter writer;
    DataFolderFiles files;
    files.mainData = writer.AddFile("mainData");
    files.sharedAssets = writer.AddFile("sharedassets0.assets");
    writer.KeepGpuDataInResourceImage(files.sharedAssets);
    AddGlobalManagers(writer, files);
    AddActionButton();
    AddDepthTextureShaders(writer, files);
    // Awake, it finds the script classes the scene's components bind to.
    AddScriptManager(writer, files).AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const GameAssets assets = AddGameAssets(writer, files);
    AddGameScene(writer, files);
    // Looks up the game camera by name among live objects: if none is found, the audio listener
    // and the background's camera reference are silently left out.
    AddGameObjects(writer, files, assets);
    // The check reads test switches from live script instances, so it precedes the deletion. One
    // switch set, or a failed write, also skips the built-in resources.
    const bool written = WriteCheckedDataFolder(writer, folder) && WriteBuiltinResources(folder);
    // Runs after a failed write too, which is why the result is held in a local first.
    DeleteAllBuilderObjects();
    return written;
}
