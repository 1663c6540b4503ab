#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Scripts/DARuzuv/DARuzuvAssembly.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnEngineCloudAnalyticsAssembly.h"
#include "Scripts/QuarnEngine.UI/QuarnEngineUIAssembly.h"
#include "Scripts/Tandrel/TandrelAssembly.h"
#include "Scripts/VX/VXAssembly.h"
#include "Tools/DataBuilder/DataBuilder.h"

MonoManager& AddScriptManager(SerializedFileWriter& writer, const DataFolderFiles& files)
{
    // Made from code; the game's folder awakens it once the run time runs (BuildDataFolder).
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID_MonoManager, 0, kMemBaseObject, kObjectCreateLocked));
    manager->GetAssemblyNames().push_back(kEngineAssemblyName);
    // The UI library derives from the engine's classes: opened after them.
    manager->GetAssemblyNames().push_back(kQuarnEngineUIAssemblyName);
    manager->GetAssemblyNames().push_back(kQuarnEngineCloudAnalyticsAssemblyName);
    manager->GetAssemblyNames().push_back(kVXAssemblyName);
    manager->GetAssemblyNames().push_back(kDARuzuvAssemblyName);
    // The game's scripts build on the framework.
    manager->GetAssemblyNames().push_back(kTandrelAssemblyName);
    writer.AddObject(files.mainData, *manager);
    return *manager;
}
