#include "Runtime/Misc/RegisterAllClasses.h"

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

// The classes of the game that exist so far, in the list's order; the others join as they land.
void RegisterAllClasses()
{
    RegisterClass_GameObject();
    RegisterClass_AssetBundle();
    RegisterClass_QualitySettings();
    RegisterClass_MeshFilter();
    RegisterClass_Mesh();
    RegisterClass_Renderer();
    RegisterClass_MeshRenderer();
    RegisterClass_Texture();
    RegisterClass_Texture2D();
    RegisterClass_RenderTexture();
    RegisterClass_Font();
    RegisterClass_TextMesh();
    RegisterClass_Material();
    RegisterClass_Shader();
    RegisterClass_ScriptMapper();
    RegisterClass_Sprite();
    RegisterClass_SpriteRenderer();
    RegisterClass_Camera();
    RegisterClass_Light();
    RegisterClass_Behaviour();
    RegisterClass_MonoBehaviour();
    RegisterClass_Component();
    RegisterClass_Transform();
    RegisterClass_PreloadData();
    RegisterClass_LevelGameManager();
    RegisterClass_GameManager();
    RegisterClass_EditorExtension();
    RegisterClass_MonoScript();
    RegisterClass_NamedObject();
    RegisterClass_LightmapSettings();
    RegisterClass_SceneSettings();
    RegisterClass_RenderSettings();
    RegisterClass_HaloManager();
    RegisterClass_Flare();
    RegisterClass_FlareLayer();
    RegisterClass_GUILayer();
    RegisterClass_GUIText();
    RegisterClass_GUITexture();
    RegisterClass_TimeManager();
    RegisterClass_InputManager();
    RegisterClass_GraphicsSettings();
    RegisterClass_TagManager();
    RegisterClass_DelayedCallManager();
    RegisterClass_MonoManager();
    RegisterClass_PlayerSettings();
    RegisterClass_BuildSettings();
    RegisterClass_ResourceManager();
    RegisterClass_AudioManager();
    RegisterClass_AudioListener();
    RegisterClass_AudioSource();
    RegisterClass_AudioBehaviour();
    RegisterClass_AudioClip();
    RegisterClass_ParticleSystem();
    // 3D and 2D physics (their managers included) come from the modules the program links.
    RegisterModuleClasses();
}
