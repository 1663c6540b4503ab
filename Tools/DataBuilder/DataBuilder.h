// The data builder writes the game's data folder from code with the engine's own serialized-file
// writer: "mainData" with every global manager, then the first scene (level 0 lives there), and
// "sharedassets0.assets" with the assets the scene uses; "level0" would hold a second scene. The
// built-in resources file holds the engine's internal shaders. Each content step adds its objects to the
// files of one writer batch, so references between the files resolve; later work adds steps.
#pragma once

#include <initializer_list>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"

class MonoManager;
class MonoScript;
class ScriptMapper;
class SerializedFileWriter;
class Transform;
namespace Quarn { class Component; class GameObject; }

struct DataFolderFiles
{
    int mainData;
    int sharedAssets;
};

// Starts the part of the engine the builder needs (run-time tables, the persistent manager, the
// engine's classes) and stops it again.
class DataBuilderEngine
{
public:
    DataBuilderEngine();
    ~DataBuilderEngine();
    DataBuilderEngine(const DataBuilderEngine&) = delete;
    DataBuilderEngine& operator=(const DataBuilderEngine&) = delete;
};

// Starts the script run time with the game's assemblies registered, so script components are
// written with their script objects' fields; a run time the process already runs (a test's) is kept
// and only gains the assemblies it lacks. True when this call started it.
bool StartBuilderScripting();
// Registers the assemblies the script manager lists, by file name; an assembly already registered keeps its registration.
void RegisterGameAssemblies();

// Adds the content of every step and writes the files into the folder (created when missing).
// False, with the writer's error, when a file cannot be written, and with an error when no script
// run time runs (the builder program starts the engine's, tests their own).
bool BuildDataFolder(const std::string& folder);

// The one scene of the build settings.
inline constexpr const char kFirstSceneName[] = "Scenes/Game.scene";

// The steps, in the order BuildDataFolder runs them. The global managers: each registered one with
// its defaults, in slot order; the build settings name one level and the release of this engine.
void AddGlobalManagers(SerializedFileWriter& writer, const DataFolderFiles& files);
// A scene's render settings (defaults): the first object of every scene, also of the scenes tests write.
void AddSceneRenderSettings(SerializedFileWriter& writer, const DataFolderFiles& files);
// The game's scene: its render settings and navigation settings, then the game camera (tagged "MainCamera", orthographic,
// clearing white).
void AddGameScene(SerializedFileWriter& writer, const DataFolderFiles& files);
inline constexpr const char kGameCameraName[] = "Main Camera";
// "Hidden/Camera-DepthTexture", "Hidden/Camera-DepthNormalTexture", "Hidden/BlitCopy",
// "Hidden/Internal-Halo", "Hidden/Internal-Flare", "Hidden/Shadow-ScreenBlur",
// "Hidden/Shadow-ScreenBlurRotated" and the other built-in shaders (pre-pass, UI, "Diffuse", terrain)
// in the shared assets, registered by name in the shader name registry of "mainData", each with
// the shaders it names in its dependency list (LinkShaderDependencies).
void AddDepthTextureShaders(SerializedFileWriter& writer, const DataFolderFiles& files);
// Fills the dependency list of every shader made so far with the shaders its text names (fallback,
// dependencies, used passes) that the registry holds; a name it lacks stays unresolved.
void LinkShaderDependencies(ScriptMapper& mapper);
// The script manager in "mainData": the script assemblies, the engine's own first.
MonoManager& AddScriptManager(SerializedFileWriter& writer, const DataFolderFiles& files);
// An object of the class made from code and reset, as the builder writes it.
template<class T>
T& NewBuilderObject(int classID)
{
    T& object = *static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked));
    object.Reset();
    return object;
}
// The same, named.
template<class T>
T& NewBuilderObject(int classID, const char* name)
{
    T& object = NewBuilderObject<T>(classID);
    object.SetName(name);
    return object;
}
// A script asset of the class, built against the running assembly (so components naming it get their
// script object), written into the file.
MonoScript& AddScriptAsset(SerializedFileWriter& writer, int file, const char* className, const char* nameSpace, const char* assembly);
// A game object with its transform and the given components, activated once it has them all.
Quarn::GameObject& NewBuilderGameObject(const char* name, Transform* parent, std::initializer_list<Quarn::Component*> components = {});
// Deletes every object the builder made.
void DeleteAllBuilderObjects();
// A game object and its components, then its children, depth first: the order a scene file keeps.
void AddHierarchy(SerializedFileWriter& writer, int file, Quarn::GameObject& gameObject);
