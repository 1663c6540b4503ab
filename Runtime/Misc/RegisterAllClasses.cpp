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
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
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
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

// The application's class list in its order. The classes of the statically linked modules (3D
// and 2D physics, animation, terrain, the canvas, navigation) come from the modules' own lists,
// which the program links; the list's order has no effect on the order classes initialise in.
void RegisterAllClasses()
{
    // Rigidbody, Collider, BoxCollider, TerrainCollider, Collider2D: module lists.
    RegisterClass_AudioClip();
    RegisterClass_AudioSource();
    // AnimationClip, Animation: module list.
    RegisterClass_GameObject();
    // Animator, TerrainData, RectTransform, Canvas, CanvasGroup, CanvasRenderer: module lists.
    RegisterClass_AssetBundle();
    RegisterClass_QualitySettings();
    RegisterClass_MeshFilter();
    RegisterClass_Mesh();
    RegisterClass_Renderer();
    RegisterClass_TextMesh();
    RegisterClass_Texture();
    RegisterClass_Texture2D();
    RegisterClass_RenderTexture();
    RegisterClass_GUITexture();
    RegisterClass_GUIText();
    RegisterClass_Font();
    RegisterClass_GUILayer();
    RegisterClass_TextAsset();
    RegisterClass_Shader();
    RegisterClass_Material();
    RegisterClass_Sprite();
    RegisterClass_SpriteRenderer();
    RegisterClass_Behaviour();
    RegisterClass_Camera();
    RegisterClass_MonoBehaviour();
    RegisterClass_Component();
    RegisterClass_Light();
    RegisterClass_Transform();
    RegisterClass_MeshRenderer();
    // RuntimeAnimatorController: module list.
    RegisterClass_PreloadData();
    RegisterClass_Cubemap();
    RegisterClass_Texture3D();
    RegisterClass_LevelGameManager();
    RegisterClass_GameManager();
    RegisterClass_EditorExtension();
    RegisterClass_SceneSettings();
    RegisterClass_AudioListener();
    // AnimatorController: module list.
    RegisterClass_RenderSettings();
    RegisterClass_MonoScript();
    RegisterClass_FlareLayer();
    // The lens flare asset the flare layer draws; scenes with flares carry it.
    RegisterClass_Flare();
    RegisterClass_HaloManager();
    RegisterClass_NamedObject();
    RegisterClass_LightmapSettings();
    RegisterClass_AudioBehaviour();
    // NavMeshSettings, Motion: module lists.
    RegisterClass_TimeManager();
    RegisterClass_AudioManager();
    RegisterClass_InputManager();
    // Physics2DSettings: module list.
    RegisterClass_GraphicsSettings();
    // PhysicsManager: module list.
    RegisterClass_TagManager();
    RegisterClass_ScriptMapper();
    RegisterClass_DelayedCallManager();
    RegisterClass_MonoManager();
    // NavMeshLayers: module list.
    RegisterClass_PlayerSettings();
    RegisterClass_BuildSettings();
    RegisterClass_ResourceManager();
    RegisterModuleClasses();
}
