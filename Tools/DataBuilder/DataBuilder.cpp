#include "Tools/DataBuilder/DataBuilder.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/UI/UIModule.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/QuarnVersion.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Threads/Thread.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

using Quarn::GameObject;

namespace
{
// A manager with its default values, as made from code.
Object& NewManager(int classID)
{
    Object* manager = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked);
    manager->Reset();
    return *manager;
}

} // namespace

MonoScript& AddScriptAsset(SerializedFileWriter& writer, int file, const char* className, const char* nameSpace, const char* assembly)
{
    MonoScript& script = NewBuilderObject<MonoScript>(ClassID_MonoScript);
    script.Init(std::string(), className, nameSpace, assembly, false);
    script.SetName(className);
    script.RebuildFromAwake();
    writer.AddObject(file, script);
    return script;
}

GameObject& NewBuilderGameObject(const char* name, Transform* parent, std::initializer_list<Quarn::Component*> components)
{
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(ClassID_GameObject, 0, kMemBaseObject, kObjectCreateLocked));
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Transform* transform = static_cast<Transform*>(Object::Produce(ClassID_Transform, 0, kMemBaseObject, kObjectCreateLocked));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    if (parent != nullptr)
        transform->SetParent(parent, Transform::kSetParentLocalValuesStay);
    for (Quarn::Component* component : components)
        gameObject->AddComponentInternal(component);
    gameObject->Activate();
    return *gameObject;
}

void DeleteAllBuilderObjects()
{
    // Laid-out texts keep meshes of their own, which go with everything else.
    TextMeshGenerator2::Flush();
    LockObjectCreation();
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID_Object, &ids, true);
    for (int id : ids)
        delete_object_internal(Object::IDToPointerNoThreadCheck(id));
    UnlockObjectCreation();
}

void AddHierarchy(SerializedFileWriter& writer, int file, GameObject& gameObject)
{
    writer.AddObject(file, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        writer.AddObject(file, *gameObject.GetComponentPtrAtIndex(i));
    Transform& transform = gameObject.GetComponentTransform();
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        AddHierarchy(writer, file, transform.GetChild(i).GetGameObject());
}

DataBuilderEngine::DataBuilderEngine()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    if (!GetMemoryManager().IsActive())
        MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    InitPathNamePersistentManager();
    // The engine classes that exist so far, each with its own registration entry.
    RegisterClass_EditorExtension();
    RegisterClass_NamedObject();
    RegisterClass_Component();
    RegisterClass_GameObject();
    RegisterClass_Transform();
    RegisterClass_MonoManager();
    RegisterClass_PlayerSettings();
    RegisterClass_BuildSettings();
    RegisterClass_QualitySettings();
    RegisterClass_InputManager();
    RegisterClass_GraphicsSettings();
    RegisterClass_TagManager();
    RegisterClass_AudioManager();
    RegisterClass_AudioBehaviour();
    RegisterClass_AudioListener();
    RegisterClass_AudioSource();
    RegisterClass_AudioClip();
    RegisterClass_TimeManager();
    RegisterClass_DelayedCallManager();
    RegisterClass_ResourceManager();
    // Asset bundles listed among the resources (tests build such folders).
    RegisterClass_AssetBundle();
    RegisterClass_Shader();
    RegisterClass_Material();
    RegisterClass_ScriptMapper();
    RegisterClass_RenderSettings();
    // What a scene shows: a camera, lights and meshes drawn by mesh renderers.
    RegisterClass_Behaviour();
    RegisterClass_Camera();
    RegisterClass_Light();
    RegisterClass_Mesh();
    // Scenes carry script components and their script assets.
    RegisterClass_TextAsset();
    RegisterClass_MonoScript();
    RegisterClass_MonoBehaviour();
    // The built-in resources' spot cookie.
    RegisterClass_Texture();
    RegisterClass_Texture2D();
    // The game's sprites, drawn into textures.
    RegisterClass_Sprite();
    RegisterClass_Font();
    RegisterClass_MeshFilter();
    RegisterClass_Renderer();
    RegisterClass_MeshRenderer();
    // Texts: text meshes, and the screen GUI's layer and elements.
    RegisterClass_TextMesh();
    RegisterClass_GUILayer();
    RegisterClass_GUIText();
    RegisterClass_GUITexture();
    // The game's scene: sprite renderers and the canvas with its renderers.
    RegisterClass_SpriteRenderer();
    AddModuleClassRegistration(&RegisterUIClasses);
    // The linked modules' classes: with 3D and 2D physics their settings managers are written too.
    // The game's assets hold animator clips and controllers whether or not the process links the
    // animation module's entry.
    AddModuleClassRegistration(&RegisterAnimationClasses);
    RegisterModuleClasses();
    Object::InitializeAllClasses();
    ManagerContextInitializeClasses();
    GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    GameObject::InitializeMessageHandlers();
}

DataBuilderEngine::~DataBuilderEngine()
{
    DeleteAllBuilderObjects();
    Object::CleanupAllClasses();
    CleanupPersistentManager();
    GameObject::CleanupMessageHandler();
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    // The memory manager stays up until the process ends, as in the engine: statics of a program
    // that builds a folder and then starts the engine keep blocks they allocated meanwhile.
    GetMemoryManager().FrameMaintenance(true);
}

void AddGlobalManagers(SerializedFileWriter& writer, const DataFolderFiles& files)
{
    // Every global manager the engine registers, in slot order; the script manager has its own step.
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        const int classID = GetManagerContext().m_ManagerClassIDs[slot];
        if (classID == -1 || classID == ClassID_MonoManager)
            continue;
        Object& manager = NewManager(classID);
        if (classID == ClassID_BuildSettings)
        {
            BuildSettings& build = static_cast<BuildSettings&>(manager);
            build.levels.assign(1, kFirstSceneName);
            build.m_Version = kQuarnVersion;
        }
        writer.AddObject(files.mainData, manager);
    }
}

namespace
{
// The shaders a shader's text names by name: its fallback, its dependencies and the shaders of the
// passes it uses ("UsePass" names end with the pass's name after the last slash). Empty for a text
// that does not parse.
std::vector<std::string> ShadersNamedBy(const std::string& text)
{
    std::vector<std::string> names;
    ShaderErrors errors;
    const std::string lastParsed = g_LastParsedShaderName;
    Lumaform::ParserShader* tree = PreParseShader(text.data(), text.size(), kGfxRendererNull, errors);
    g_LastParsedShaderName = lastParsed;
    if (tree == nullptr)
        return names;
    if (!tree->m_FallbackOff && !tree->m_FallbackName.empty())
        names.push_back(tree->m_FallbackName);
    for (const auto& dependency : tree->m_Dependencies)
        names.push_back(dependency.second);
    for (const Lumaform::ParserSubShader* subShader : tree->m_SubShaders)
        for (const Lumaform::ParserBasePass* pass : subShader->m_Passes)
            if (pass->m_Kind == Lumaform::ParserBasePass::kUsePass)
            {
                const std::string name(static_cast<const Lumaform::ParserUsePass*>(pass)->m_Name.c_str());
                const size_t slash = name.rfind('/');
                if (slash != std::string::npos && slash > 0)
                    names.push_back(name.substr(0, slash));
            }
    DestroyParserShader(tree);
    return names;
}
} // namespace

void LinkShaderDependencies(ScriptMapper& mapper)
{
    // The player reads every shader as baked: it finds the shaders a text names only in the
    // shader's own dependency list, so that list holds them, found here by name in the registry.
    std::vector<Object*> shaders;
    Object::FindObjectsOfType(ClassID_Shader, &shaders, true);
    for (Object* object : shaders)
    {
        Shader& shader = *static_cast<Shader*>(object);
        std::vector<PPtr<Shader> >& dependencies = shader.GetDependencies();
        dependencies.clear();
        for (const std::string& name : ShadersNamedBy(shader.GetScript()))
        {
            Shader* found = mapper.FindShader(name);
            if (found != nullptr && found != &shader &&
                std::find(dependencies.begin(), dependencies.end(), PPtr<Shader>(found)) == dependencies.end())
                dependencies.push_back(PPtr<Shader>(found));
        }
    }
}

void AddDepthTextureShaders(SerializedFileWriter& writer, const DataFolderFiles& files)
{
    const struct
    {
        const char* resourceName;
        const char* shaderName;
    } shaders[] = {
        {"Camera-DepthTexture.shader", "Hidden/Camera-DepthTexture"},
        {"Camera-DepthNormalTexture.shader", "Hidden/Camera-DepthNormalTexture"},
        {"BlitCopy.shader", "Hidden/BlitCopy"},
        {"Internal-Halo.shader", "Hidden/Internal-Halo"},
        {"Internal-Flare.shader", "Hidden/Internal-Flare"},
        {"Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur"},
        {"Shadow-ScreenBlurRotated.shader", "Hidden/Shadow-ScreenBlurRotated"},
        {"Internal-PrePassLighting.shader", "Hidden/Internal-PrePassLighting"},
        {"Internal-PrePassCollectShadows.shader", "Hidden/Internal-PrePassCollectShadows"},
        {"Internal-CombineDepthNormals.shader", "Hidden/Internal-CombineDepthNormals"},
        {"UI-Default.shader", "UI/Default"},
        {"UI-DefaultFont.shader", "UI/Default Font"},
        {"Normal-Diffuse.shader", "Diffuse"},
        {"TerrainAddPass.shader", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"},
        {"TerrainDiffuse.shader", "Nature/Terrain/Diffuse"},
        {"TerrainDetailBillboard.shader", "Hidden/TerrainEngine/Details/BillboardWavingDoublePass"},
        {"TerrainDetailVertexLit.shader", "Hidden/TerrainEngine/Details/Vertexlit"},
        {"TerrainDetailWaving.shader", "Hidden/TerrainEngine/Details/WavingDoublePass"},
        {"TerrainTree.shader", "Nature/Soft Occlusion"},
        {"TerrainTreeRendertex.shader", "Hidden/Nature/Soft Occlusion Rendertex"},
        {"TerrainBillboardTree.shader", "Hidden/TerrainEngine/BillboardTree"},
    };
    // The registry written with the global managers (made from code, so not in the manager context).
    std::vector<Object*> mappers;
    Object::FindObjectsOfType(ClassID_ScriptMapper, &mappers, true);
    if (mappers.empty())
        return;
    ScriptMapper& mapper = *static_cast<ScriptMapper*>(mappers.front());
    for (const auto& entry : shaders)
    {
        // Written unparsed: the player parses the text when it loads the shader.
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        shader->SetName(entry.shaderName);
        shader->SetScriptDontDirty(GetBuiltinShaderText(entry.resourceName));
        writer.AddObject(files.sharedAssets, *shader);
        mapper.AddShader(shader, entry.shaderName);
    }
    LinkShaderDependencies(mapper);
}

void AddSceneRenderSettings(SerializedFileWriter& writer, const DataFolderFiles& files)
{
    writer.AddObject(files.mainData, NewManager(ClassID_RenderSettings));
}

void AddGameScene(SerializedFileWriter& writer, const DataFolderFiles& files)
{
    AddSceneRenderSettings(writer, files);
    // The scene's navigation settings, naming no mesh, where the navigation module is linked.
    if (Object::ClassIDToRTTI(ClassID_NavMeshSettings) != nullptr)
        writer.AddObject(files.mainData, NewManager(ClassID_NavMeshSettings));
    // The camera sees the whole 5 x 8 play zone on a portrait screen of any usual aspect: 10 units
    // high, so at 640 x 1136 a little more than 5 wide.
    Camera& camera = *static_cast<Camera*>(Object::Produce(ClassID_Camera, 0, kMemBaseObject, kObjectCreateLocked));
    camera.Reset();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5.0f);
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    GameObject& cameraObject = NewBuilderGameObject(kGameCameraName, nullptr, {&camera});
    cameraObject.SetTag(kMainCameraTag);
    cameraObject.GetComponentTransform().SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
    AddHierarchy(writer, files.mainData, cameraObject);
}
