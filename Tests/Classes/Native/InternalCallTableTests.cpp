// The internal-call table: what it registers by area, the resolution of every script-side slot, the
// stop on a name nothing registered, and every binding called with a null and a destroyed receiver.

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <type_traits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/Animation.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/AsyncOperation.h"
#include "Scripts/QuarnEngine/Audio.h"
#include "Scripts/QuarnEngine/Bounds.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/GUIStyle.h"
#include "Scripts/QuarnEngine/Gradient.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Matrix4x4.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Ray.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Resources.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Tests/Classes/Native/NativeTestSupport.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TemporaryPreferences.h"

using Quarn::GameObject;

namespace
{
// The registered names by area, sorted. Later issues add their areas and names here.
const std::map<std::string, std::vector<std::string>> kManifest = {
    {"Object",
     {"QuarnEngine.Object::CompareBaseObjectsInternal", "QuarnEngine.Object::Destroy", "QuarnEngine.Object::DestroyImmediate",
      "QuarnEngine.Object::FindObjectsOfType", "QuarnEngine.Object::FindSceneObjectsOfType",
      "QuarnEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle", "QuarnEngine.Object::Internal_CloneSingle",
      "QuarnEngine.Object::ToString", "QuarnEngine.Object::get_name", "QuarnEngine.Object::set_hideFlags",
      "QuarnEngine.Object::set_name"}},
    {"Component",
     {"QuarnEngine.Component::GetComponent", "QuarnEngine.Component::GetComponentsForListInternal",
      "QuarnEngine.Component::GetComponentsWithCorrectReturnType", "QuarnEngine.Component::InternalGetGameObject",
      "QuarnEngine.Component::InternalGetTransform", "QuarnEngine.Component::get_animation", "QuarnEngine.Component::get_audio",
      "QuarnEngine.Component::get_camera", "QuarnEngine.Component::get_guiText", "QuarnEngine.Component::get_guiTexture",
      "QuarnEngine.Component::get_light", "QuarnEngine.Component::get_renderer", "QuarnEngine.Component::get_rigidbody"}},
    {"GameObject",
     {"QuarnEngine.GameObject::CompareTag", "QuarnEngine.GameObject::Find", "QuarnEngine.GameObject::GetComponent",
      "QuarnEngine.GameObject::GetComponentsForListInternal", "QuarnEngine.GameObject::GetComponentsInternal",
      "QuarnEngine.GameObject::Internal_AddComponentWithType", "QuarnEngine.GameObject::Internal_CreateGameObject",
      "QuarnEngine.GameObject::SendMessage", "QuarnEngine.GameObject::SetActive", "QuarnEngine.GameObject::get_active",
      "QuarnEngine.GameObject::get_activeInHierarchy", "QuarnEngine.GameObject::get_activeSelf",
      "QuarnEngine.GameObject::get_audio", "QuarnEngine.GameObject::get_guiText", "QuarnEngine.GameObject::get_guiTexture",
      "QuarnEngine.GameObject::get_layer", "QuarnEngine.GameObject::get_light", "QuarnEngine.GameObject::get_renderer",
      "QuarnEngine.GameObject::get_rigidbody", "QuarnEngine.GameObject::get_transform", "QuarnEngine.GameObject::set_isStatic",
      "QuarnEngine.GameObject::set_layer"}},
    {"Behaviour",
     {"QuarnEngine.Behaviour::get_enabled", "QuarnEngine.Behaviour::get_isActiveAndEnabled", "QuarnEngine.Behaviour::set_enabled",
      "QuarnEngine.MonoBehaviour::.ctor", "QuarnEngine.MonoBehaviour::CancelInvoke", "QuarnEngine.MonoBehaviour::Invoke",
      "QuarnEngine.MonoBehaviour::StartCoroutine", "QuarnEngine.MonoBehaviour::StartCoroutine_Auto",
      "QuarnEngine.MonoBehaviour::StopCoroutine", "QuarnEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto",
      "QuarnEngine.MonoBehaviour::StopCoroutine_Auto"}},
    {"Miscellaneous",
     {"QuarnEngine.Coroutine::ReleaseCoroutine", "QuarnEngine.LayerMask::LayerToName", "QuarnEngine.LayerMask::NameToLayer",
      "QuarnEngine.Resources::GetBuiltinResource", "QuarnEngine.Resources::Load",
      "QuarnEngine.ScriptableObject::CreateInstance", "QuarnEngine.ScriptableObject::CreateInstanceFromType",
      "QuarnEngine.ScriptableObject::Internal_CreateScriptableObject", "QuarnEngine.TextAsset::get_text"}},
    {"Loading",
     {"QuarnEngine.AssetBundle::Load", "QuarnEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
      "QuarnEngine.AssetBundleCreateRequest::get_assetBundle", "QuarnEngine.AsyncOperation::InternalDestroy",
      "QuarnEngine.WWW::DestroyWWW", "QuarnEngine.WWW::GetTexture", "QuarnEngine.WWW::InitWWW", "QuarnEngine.WWW::get_bytes",
      "QuarnEngine.WWW::get_error", "QuarnEngine.WWW::get_isDone", "QuarnEngine.WWW::get_responseHeadersString"}},
    {"Transform",
     {"QuarnEngine.Transform::DetachChildren", "QuarnEngine.Transform::GetChild", "QuarnEngine.Transform::GetSiblingIndex",
      "QuarnEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
      "QuarnEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
      "QuarnEngine.Transform::INTERNAL_CALL_InverseTransformVector", "QuarnEngine.Transform::INTERNAL_CALL_LookAt",
      "QuarnEngine.Transform::INTERNAL_CALL_RotateAroundInternal",
      "QuarnEngine.Transform::INTERNAL_CALL_TransformDirection", "QuarnEngine.Transform::INTERNAL_CALL_TransformPoint",
      "QuarnEngine.Transform::INTERNAL_CALL_TransformVector", "QuarnEngine.Transform::INTERNAL_get_localEulerAngles",
      "QuarnEngine.Transform::INTERNAL_get_localPosition", "QuarnEngine.Transform::INTERNAL_get_localRotation",
      "QuarnEngine.Transform::INTERNAL_get_localScale", "QuarnEngine.Transform::INTERNAL_get_localToWorldMatrix",
      "QuarnEngine.Transform::INTERNAL_get_lossyScale", "QuarnEngine.Transform::INTERNAL_get_position",
      "QuarnEngine.Transform::INTERNAL_get_rotation", "QuarnEngine.Transform::INTERNAL_get_worldToLocalMatrix",
      "QuarnEngine.Transform::INTERNAL_set_localEulerAngles", "QuarnEngine.Transform::INTERNAL_set_localPosition",
      "QuarnEngine.Transform::INTERNAL_set_localRotation", "QuarnEngine.Transform::INTERNAL_set_localScale",
      "QuarnEngine.Transform::INTERNAL_set_position", "QuarnEngine.Transform::INTERNAL_set_rotation",
      "QuarnEngine.Transform::SetAsFirstSibling", "QuarnEngine.Transform::SetParent",
      "QuarnEngine.Transform::SetSiblingIndex", "QuarnEngine.Transform::get_childCount",
      "QuarnEngine.Transform::get_parentInternal", "QuarnEngine.Transform::set_parentInternal"}},
    {"Time",
     {"QuarnEngine.PlayerPrefs::GetInt", "QuarnEngine.PlayerPrefs::GetString", "QuarnEngine.PlayerPrefs::TrySetInt",
      "QuarnEngine.PlayerPrefs::TrySetSetString", "QuarnEngine.Random::RandomRangeInt", "QuarnEngine.Random::Range",
      "QuarnEngine.Time::get_deltaTime", "QuarnEngine.Time::get_realtimeSinceStartup", "QuarnEngine.Time::get_time",
      "QuarnEngine.Time::get_unscaledDeltaTime", "QuarnEngine.Time::get_unscaledTime", "QuarnEngine.Time::set_timeScale"}},
    {"Sprite",
     {"QuarnEngine.Gizmos::INTERNAL_CALL_DrawFrustum", "QuarnEngine.Gizmos::INTERNAL_CALL_DrawLine",
      "QuarnEngine.Gizmos::INTERNAL_CALL_DrawSphere", "QuarnEngine.Gizmos::INTERNAL_CALL_DrawWireCube",
      "QuarnEngine.Gizmos::INTERNAL_CALL_DrawWireSphere", "QuarnEngine.Gizmos::INTERNAL_get_color",
      "QuarnEngine.Gizmos::INTERNAL_set_color", "QuarnEngine.Gizmos::INTERNAL_set_matrix", "QuarnEngine.Gradient::Cleanup",
      "QuarnEngine.Gradient::Init", "QuarnEngine.Sprite::INTERNAL_CALL_Create", "QuarnEngine.Sprite::get_border",
      "QuarnEngine.Sprite::get_pixelsPerUnit", "QuarnEngine.Sprite::get_rect", "QuarnEngine.Sprite::get_texture",
      "QuarnEngine.Sprite::get_textureRect", "QuarnEngine.SpriteRenderer::INTERNAL_get_color",
      "QuarnEngine.SpriteRenderer::INTERNAL_set_color", "QuarnEngine.SpriteRenderer::SetSprite_INTERNAL",
      "QuarnEngine.Sprites.DataUtility::GetInnerUV", "QuarnEngine.Sprites.DataUtility::GetOuterUV",
      "QuarnEngine.Sprites.DataUtility::GetPadding", "QuarnEngine.Sprites.DataUtility::Internal_GetMinSize"}},
    {"Math",
     {"QuarnEngine.Bounds::INTERNAL_CALL_Internal_Contains", "QuarnEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay",
      "QuarnEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance", "QuarnEngine.Matrix4x4::INTERNAL_CALL_Inverse",
      "QuarnEngine.Matrix4x4::INTERNAL_CALL_Invert", "QuarnEngine.Matrix4x4::INTERNAL_CALL_TRS",
      "QuarnEngine.Matrix4x4::INTERNAL_CALL_Transpose", "QuarnEngine.Matrix4x4::Ortho",
      "QuarnEngine.Matrix4x4::Perspective", "QuarnEngine.Matrix4x4::get_isIdentity",
      "QuarnEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
      "QuarnEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad", "QuarnEngine.Quaternion::INTERNAL_CALL_Inverse",
      "QuarnEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2"}},
    {"Camera",
     {"QuarnEngine.Camera::GetAllCameras", "QuarnEngine.Camera::INTERNAL_CALL_ScreenPointToRay",
      "QuarnEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint",
      "QuarnEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint",
      "QuarnEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint",
      "QuarnEngine.Camera::INTERNAL_CALL_WorldToScreenPoint",
      "QuarnEngine.Camera::INTERNAL_CALL_WorldToViewportPoint", "QuarnEngine.Camera::INTERNAL_get_pixelRect",
      "QuarnEngine.Camera::INTERNAL_get_rect", "QuarnEngine.Camera::INTERNAL_set_backgroundColor",
      "QuarnEngine.Camera::INTERNAL_set_rect", "QuarnEngine.Camera::Render", "QuarnEngine.Camera::RenderDontRestore",
      "QuarnEngine.Camera::get_allCamerasCount", "QuarnEngine.Camera::get_aspect",
      "QuarnEngine.Camera::get_clearFlags", "QuarnEngine.Camera::get_cullingMask", "QuarnEngine.Camera::get_depth",
      "QuarnEngine.Camera::get_eventMask", "QuarnEngine.Camera::get_farClipPlane",
      "QuarnEngine.Camera::get_fieldOfView", "QuarnEngine.Camera::get_main", "QuarnEngine.Camera::get_nearClipPlane",
      "QuarnEngine.Camera::get_orthographic", "QuarnEngine.Camera::get_orthographicSize",
      "QuarnEngine.Camera::get_targetTexture", "QuarnEngine.Camera::get_transparencySortMode",
      "QuarnEngine.Camera::set_targetTexture", "QuarnEngine.Camera::set_transparencySortMode",
      "QuarnEngine.Light::INTERNAL_get_color", "QuarnEngine.Light::INTERNAL_set_color"}},
    {"Graphics",
     {"QuarnEngine.Graphics::Blit", "QuarnEngine.Material::GetColor", "QuarnEngine.Material::GetTexture",
      "QuarnEngine.Material::HasProperty", "QuarnEngine.Material::INTERNAL_CALL_SetColor",
      "QuarnEngine.Material::Internal_CreateWithMaterial", "QuarnEngine.Material::SetFloat",
      "QuarnEngine.Material::SetTexture", "QuarnEngine.Material::get_renderQueue",
      "QuarnEngine.Material::set_renderQueue", "QuarnEngine.QualitySettings::get_activeColorSpace",
      "QuarnEngine.QualitySettings::get_antiAliasing", "QuarnEngine.Renderer::get_bounds",
      "QuarnEngine.Renderer::get_enabled", "QuarnEngine.Renderer::get_material",
      "QuarnEngine.Renderer::get_materials", "QuarnEngine.Renderer::get_sharedMaterial",
      "QuarnEngine.Renderer::get_sortingLayerID", "QuarnEngine.Renderer::get_sortingOrder",
      "QuarnEngine.Renderer::set_enabled", "QuarnEngine.Renderer::set_material",
      "QuarnEngine.Renderer::set_sharedMaterial", "QuarnEngine.Renderer::set_sortingLayerName",
      "QuarnEngine.Renderer::set_sortingOrder", "QuarnEngine.Shader::PropertyToID"}},
    {"Texture",
     {"QuarnEngine.RenderTexture::INTERNAL_CALL_Create", "QuarnEngine.RenderTexture::INTERNAL_CALL_IsCreated",
      "QuarnEngine.RenderTexture::Internal_CreateRenderTexture", "QuarnEngine.RenderTexture::Internal_GetHeight",
      "QuarnEngine.RenderTexture::Internal_GetWidth", "QuarnEngine.RenderTexture::Internal_SetHeight",
      "QuarnEngine.RenderTexture::Internal_SetSRGBReadWrite", "QuarnEngine.RenderTexture::Internal_SetWidth",
      "QuarnEngine.RenderTexture::set_active", "QuarnEngine.RenderTexture::set_depth",
      "QuarnEngine.RenderTexture::set_format", "QuarnEngine.Texture2D::Apply", "QuarnEngine.Texture2D::EncodeToPNG",
      "QuarnEngine.Texture2D::GetPixelBilinear", "QuarnEngine.Texture2D::INTERNAL_CALL_ReadPixels",
      "QuarnEngine.Texture2D::INTERNAL_CALL_SetPixel", "QuarnEngine.Texture2D::Internal_Create",
      "QuarnEngine.Texture2D::SetPixels", "QuarnEngine.Texture2D::get_whiteTexture",
      "QuarnEngine.Texture::Internal_GetHeight", "QuarnEngine.Texture::Internal_GetWidth"}},
    {"Mesh",
     {"QuarnEngine.Mesh::Clear", "QuarnEngine.Mesh::GetIndices", "QuarnEngine.Mesh::GetTopology",
      "QuarnEngine.Mesh::INTERNAL_get_bounds", "QuarnEngine.Mesh::INTERNAL_set_bounds", "QuarnEngine.Mesh::Internal_Create",
      "QuarnEngine.Mesh::MarkDynamic", "QuarnEngine.Mesh::Optimize", "QuarnEngine.Mesh::RecalculateBounds",
      "QuarnEngine.Mesh::RecalculateNormals", "QuarnEngine.Mesh::SetIndices", "QuarnEngine.Mesh::get_bindposes",
      "QuarnEngine.Mesh::get_boneWeights", "QuarnEngine.Mesh::get_colors", "QuarnEngine.Mesh::get_colors32",
      "QuarnEngine.Mesh::get_normals", "QuarnEngine.Mesh::get_subMeshCount", "QuarnEngine.Mesh::get_tangents",
      "QuarnEngine.Mesh::get_triangles", "QuarnEngine.Mesh::get_uv", "QuarnEngine.Mesh::get_uv2",
      "QuarnEngine.Mesh::get_vertexCount", "QuarnEngine.Mesh::get_vertices", "QuarnEngine.Mesh::set_bindposes",
      "QuarnEngine.Mesh::set_boneWeights", "QuarnEngine.Mesh::set_colors", "QuarnEngine.Mesh::set_colors32",
      "QuarnEngine.Mesh::set_normals", "QuarnEngine.Mesh::set_subMeshCount", "QuarnEngine.Mesh::set_tangents",
      "QuarnEngine.Mesh::set_triangles", "QuarnEngine.Mesh::set_uv", "QuarnEngine.Mesh::set_uv2",
      "QuarnEngine.Mesh::set_vertices", "QuarnEngine.MeshFilter::get_mesh", "QuarnEngine.MeshFilter::get_sharedMesh",
      "QuarnEngine.MeshFilter::set_sharedMesh"}},
    {"Audio",
     {"QuarnEngine.AudioClip::get_length", "QuarnEngine.AudioSource::PlayOneShot", "QuarnEngine.AudioSource::get_clip",
      "QuarnEngine.AudioSource::get_pitch", "QuarnEngine.AudioSource::get_volume", "QuarnEngine.AudioSource::set_clip",
      "QuarnEngine.AudioSource::set_pitch", "QuarnEngine.AudioSource::set_playOnAwake", "QuarnEngine.AudioSource::set_volume"}},
    {"AnimationRecords",
     {"QuarnEngine.AnimationCurve::Cleanup", "QuarnEngine.AnimationCurve::Init", "QuarnEngine.AnimationEvent::Create",
      "QuarnEngine.AnimationEvent::Destroy", "QuarnEngine.AnimationEvent::get_animationState",
      "QuarnEngine.AnimationEvent::get_data", "QuarnEngine.AnimationEvent::get_floatParameter",
      "QuarnEngine.AnimationEvent::get_functionName", "QuarnEngine.AnimationEvent::get_intParameter",
      "QuarnEngine.AnimationEvent::get_messageOptions", "QuarnEngine.AnimationEvent::get_objectReferenceParameter",
      "QuarnEngine.AnimationEvent::get_stringParameter", "QuarnEngine.AnimationEvent::get_time",
      "QuarnEngine.AnimationEvent::set_data", "QuarnEngine.AnimationEvent::set_floatParameter",
      "QuarnEngine.AnimationEvent::set_functionName", "QuarnEngine.AnimationEvent::set_intParameter",
      "QuarnEngine.AnimationEvent::set_messageOptions", "QuarnEngine.AnimationEvent::set_objectReferenceParameter",
      "QuarnEngine.AnimationEvent::set_stringParameter", "QuarnEngine.AnimationEvent::set_time"}},
    {"Animation",
     {"QuarnEngine.Animation::GetState", "QuarnEngine.Animation::GetStateAtIndex", "QuarnEngine.Animation::GetStateCount",
      "QuarnEngine.Animation::Play", "QuarnEngine.Animation::get_clip", "QuarnEngine.AnimationClip::get_length",
      "QuarnEngine.AnimationInfo::ClipInstanceToScriptingObject", "QuarnEngine.AnimationState::get_length",
      "QuarnEngine.AnimationState::get_name", "QuarnEngine.AnimationState::set_normalizedTime",
      "QuarnEngine.AnimationState::set_speed", "QuarnEngine.Animator::GetCurrentAnimatorStateInfo",
      "QuarnEngine.Animator::Play", "QuarnEngine.Animator::ResetTriggerString", "QuarnEngine.Animator::SetTriggerString",
      "QuarnEngine.Animator::StringToHash", "QuarnEngine.Animator::Update",
      "QuarnEngine.Animator::get_runtimeAnimatorController", "QuarnEngine.Animator::set_speed"}},
    {"Physics",
     {"QuarnEngine.BoxCollider::INTERNAL_get_center", "QuarnEngine.BoxCollider::INTERNAL_get_size",
      "QuarnEngine.Collider::get_attachedRigidbody", "QuarnEngine.Physics::INTERNAL_CALL_Internal_Raycast",
      "QuarnEngine.Physics::INTERNAL_CALL_OverlapSphere", "QuarnEngine.Physics::INTERNAL_CALL_RaycastAll",
      "QuarnEngine.Rigidbody::INTERNAL_CALL_AddForce", "QuarnEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition",
      "QuarnEngine.Rigidbody::INTERNAL_CALL_MovePosition", "QuarnEngine.Rigidbody::INTERNAL_CALL_MoveRotation",
      "QuarnEngine.Rigidbody::INTERNAL_get_position", "QuarnEngine.Rigidbody::get_isKinematic",
      "QuarnEngine.Rigidbody::get_useGravity", "QuarnEngine.Rigidbody::set_isKinematic",
      "QuarnEngine.Rigidbody::set_useGravity", "QuarnEngine.TerrainCollider::set_terrainData"}},
    {"Terrain",
     {"QuarnEngine.Terrain::Cleanup",
      "QuarnEngine.Terrain::Construct",
      "QuarnEngine.Terrain::GetEditorRenderFlags",
      "QuarnEngine.Terrain::INTERNAL_CALL_Internal_AddTreeInstance",
      "QuarnEngine.Terrain::INTERNAL_CALL_Internal_RemoveTrees",
      "QuarnEngine.Terrain::INTERNAL_CALL_Internal_SampleHeight",
      "QuarnEngine.Terrain::Internal_ApplyDelayedHeightmapModification",
      "QuarnEngine.Terrain::Internal_Flush",
      "QuarnEngine.Terrain::Internal_GetBasemapDistance",
      "QuarnEngine.Terrain::Internal_GetCastShadows",
      "QuarnEngine.Terrain::Internal_GetCollectDetailPatches",
      "QuarnEngine.Terrain::Internal_GetDetailObjectDensity",
      "QuarnEngine.Terrain::Internal_GetDetailObjectDistance",
      "QuarnEngine.Terrain::Internal_GetDrawTreesAndFoliage",
      "QuarnEngine.Terrain::Internal_GetHeightmapMaximumLOD",
      "QuarnEngine.Terrain::Internal_GetHeightmapPixelError",
      "QuarnEngine.Terrain::Internal_GetLightmapIndex",
      "QuarnEngine.Terrain::Internal_GetLightmapSize",
      "QuarnEngine.Terrain::Internal_GetMaterialTemplate",
      "QuarnEngine.Terrain::Internal_GetPosition",
      "QuarnEngine.Terrain::Internal_GetTerrainData",
      "QuarnEngine.Terrain::Internal_GetTreeBillboardDistance",
      "QuarnEngine.Terrain::Internal_GetTreeCrossFadeLength",
      "QuarnEngine.Terrain::Internal_GetTreeDistance",
      "QuarnEngine.Terrain::Internal_GetTreeMaximumFullLODCount",
      "QuarnEngine.Terrain::Internal_OnDisable",
      "QuarnEngine.Terrain::Internal_OnEnable",
      "QuarnEngine.Terrain::Internal_OnTerrainChanged",
      "QuarnEngine.Terrain::Internal_SetBasemapDistance",
      "QuarnEngine.Terrain::Internal_SetCastShadows",
      "QuarnEngine.Terrain::Internal_SetCollectDetailPatches",
      "QuarnEngine.Terrain::Internal_SetDetailObjectDensity",
      "QuarnEngine.Terrain::Internal_SetDetailObjectDistance",
      "QuarnEngine.Terrain::Internal_SetDrawTreesAndFoliage",
      "QuarnEngine.Terrain::Internal_SetHeightmapMaximumLOD",
      "QuarnEngine.Terrain::Internal_SetHeightmapPixelError",
      "QuarnEngine.Terrain::Internal_SetLightmapIndex",
      "QuarnEngine.Terrain::Internal_SetLightmapSize",
      "QuarnEngine.Terrain::Internal_SetMaterialTemplate",
      "QuarnEngine.Terrain::Internal_SetNeighbors",
      "QuarnEngine.Terrain::Internal_SetTerrainData",
      "QuarnEngine.Terrain::Internal_SetTreeBillboardDistance",
      "QuarnEngine.Terrain::Internal_SetTreeCrossFadeLength",
      "QuarnEngine.Terrain::Internal_SetTreeDistance",
      "QuarnEngine.Terrain::Internal_SetTreeMaximumFullLODCount",
      "QuarnEngine.Terrain::MakeSureObjectIsAlive",
      "QuarnEngine.Terrain::SetEditorRenderFlags",
      "QuarnEngine.Terrain::get_activeTerrain",
      "QuarnEngine.Terrain::get_activeTerrains",
      "QuarnEngine.TerrainData::HasUser"}},
    {"Physics2D",
     {"QuarnEngine.Collider2D::INTERNAL_CALL_OverlapPoint", "QuarnEngine.Collider2D::get_attachedRigidbody",
      "QuarnEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc",
      "QuarnEngine.Physics2D::INTERNAL_CALL_Internal_Raycast", "QuarnEngine.Physics2D::INTERNAL_CALL_RaycastAll"}},
    {"Canvas",
     {"QuarnEngine.Canvas::GetDefaultCanvasMaterial", "QuarnEngine.Canvas::GetDefaultCanvasTextMaterial", "QuarnEngine.Canvas::get_isRootCanvas", "QuarnEngine.Canvas::get_pixelPerfect", "QuarnEngine.Canvas::get_referencePixelsPerUnit", "QuarnEngine.Canvas::get_renderMode", "QuarnEngine.Canvas::get_renderOrder", "QuarnEngine.Canvas::get_scaleFactor", "QuarnEngine.Canvas::get_sortingLayerID", "QuarnEngine.Canvas::get_sortingOrder", "QuarnEngine.Canvas::get_worldCamera", "QuarnEngine.Canvas::set_referencePixelsPerUnit", "QuarnEngine.Canvas::set_scaleFactor", "QuarnEngine.CanvasGroup::get_blocksRaycasts", "QuarnEngine.CanvasGroup::get_ignoreParentGroups", "QuarnEngine.CanvasGroup::get_interactable", "QuarnEngine.CanvasRenderer::Clear", "QuarnEngine.CanvasRenderer::GetColor", "QuarnEngine.CanvasRenderer::INTERNAL_CALL_SetColor", "QuarnEngine.CanvasRenderer::SetAlpha", "QuarnEngine.CanvasRenderer::SetMaterial", "QuarnEngine.CanvasRenderer::SetVerticesInternal", "QuarnEngine.CanvasRenderer::SetVerticesInternalArray", "QuarnEngine.CanvasRenderer::get_absoluteDepth", "QuarnEngine.CanvasRenderer::set_isMask"}},
    {"RectTransform",
     {"QuarnEngine.RectTransform::INTERNAL_get_anchorMax", "QuarnEngine.RectTransform::INTERNAL_get_anchorMin", "QuarnEngine.RectTransform::INTERNAL_get_anchoredPosition", "QuarnEngine.RectTransform::INTERNAL_get_pivot", "QuarnEngine.RectTransform::INTERNAL_get_rect", "QuarnEngine.RectTransform::INTERNAL_get_sizeDelta", "QuarnEngine.RectTransform::INTERNAL_set_anchorMax", "QuarnEngine.RectTransform::INTERNAL_set_anchorMin", "QuarnEngine.RectTransform::INTERNAL_set_anchoredPosition", "QuarnEngine.RectTransform::INTERNAL_set_pivot", "QuarnEngine.RectTransform::INTERNAL_set_sizeDelta", "QuarnEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint", "QuarnEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint", "QuarnEngine.RectTransformUtility::PixelAdjustRect"}},
    {"TextGenerator",
     {"QuarnEngine.TextGenerator::Dispose_cpp", "QuarnEngine.TextGenerator::GetCharactersArray", "QuarnEngine.TextGenerator::GetCharactersInternal", "QuarnEngine.TextGenerator::GetLinesArray", "QuarnEngine.TextGenerator::GetLinesInternal", "QuarnEngine.TextGenerator::GetVerticesArray", "QuarnEngine.TextGenerator::GetVerticesInternal", "QuarnEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp", "QuarnEngine.TextGenerator::Init", "QuarnEngine.TextGenerator::get_characterCount", "QuarnEngine.TextGenerator::get_fontSizeUsedForBestFit", "QuarnEngine.TextGenerator::get_lineCount", "QuarnEngine.TextGenerator::get_rectExtents", "QuarnEngine.TextGenerator::get_vertexCount"}},
    {"Text",
     {"QuarnEngine.Font::HasCharacter", "QuarnEngine.Font::get_dynamic", "QuarnEngine.Font::get_fontSize", "QuarnEngine.Font::get_material", "QuarnEngine.GUILayer::INTERNAL_CALL_HitTest", "QuarnEngine.GUIText::get_material", "QuarnEngine.GUITexture::INTERNAL_get_color", "QuarnEngine.GUITexture::INTERNAL_set_color", "QuarnEngine.GUITexture::set_texture", "QuarnEngine.TextMesh::INTERNAL_get_color", "QuarnEngine.TextMesh::INTERNAL_set_color", "QuarnEngine.TextMesh::get_anchor", "QuarnEngine.TextMesh::get_characterSize", "QuarnEngine.TextMesh::get_font", "QuarnEngine.TextMesh::get_text", "QuarnEngine.TextMesh::set_characterSize", "QuarnEngine.TextMesh::set_font", "QuarnEngine.TextMesh::set_fontStyle", "QuarnEngine.TextMesh::set_text"}},
    {"Player",
     {"QuarnEngine.Object::DontDestroyOnLoad", "QuarnEngine.SystemInfo::get_deviceModel",
      "QuarnEngine.SystemInfo::get_deviceUniqueIdentifier", "QuarnEngine.SystemInfo::get_operatingSystem",
      "QuarnEngine.SystemInfo::get_processorType", "QuarnEngine.SystemInfo::get_systemMemorySize"}},
    {"Debug", {"QuarnEngine.Debug::Internal_Log", "QuarnEngine.Debug::Internal_LogException"}},
    {"GameCenter",
     {"QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowDefaultAchievementBanner",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowSpecificLeaderboardUI",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage",
      "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName",
      "QuarnEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose",
      "QuarnEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores",
      "QuarnEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers",
      "QuarnEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading"}},
    {"GUI",
     {"QuarnEngine.GUIStyle::AssignRectOffset", "QuarnEngine.GUIStyle::Cleanup", "QuarnEngine.GUIStyle::GetFontInternal", "QuarnEngine.GUIStyle::GetRectOffsetPtr", "QuarnEngine.GUIStyle::GetStyleStatePtr", "QuarnEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2", "QuarnEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition", "QuarnEngine.GUIStyle::INTERNAL_set_contentOffset", "QuarnEngine.GUIStyle::Init", "QuarnEngine.GUIStyle::Internal_CalcHeight", "QuarnEngine.GUIStyle::Internal_CalcMinMaxWidth", "QuarnEngine.GUIStyle::Internal_CalcSize", "QuarnEngine.GUIStyle::Internal_Draw", "QuarnEngine.GUIStyle::Internal_GetLineHeight", "QuarnEngine.GUIStyle::SetDefaultFont", "QuarnEngine.GUIStyle::get_fixedHeight", "QuarnEngine.GUIStyle::get_fixedWidth", "QuarnEngine.GUIStyle::get_imagePosition", "QuarnEngine.GUIStyle::get_name", "QuarnEngine.GUIStyle::get_stretchHeight", "QuarnEngine.GUIStyle::get_stretchWidth", "QuarnEngine.GUIStyle::get_wordWrap", "QuarnEngine.GUIStyle::set_alignment", "QuarnEngine.GUIStyle::set_fixedHeight", "QuarnEngine.GUIStyle::set_fontSize", "QuarnEngine.GUIStyle::set_fontStyle", "QuarnEngine.GUIStyle::set_name", "QuarnEngine.GUIStyle::set_stretchHeight", "QuarnEngine.GUIStyle::set_stretchWidth", "QuarnEngine.GUIStyle::set_wordWrap", "QuarnEngine.GUIStyleState::Cleanup", "QuarnEngine.GUIStyleState::GetBackgroundInternal", "QuarnEngine.GUIStyleState::INTERNAL_set_textColor", "QuarnEngine.GUIStyleState::Init", "QuarnEngine.GUIStyleState::SetBackgroundInternal", "QuarnEngine.RectOffset::Cleanup", "QuarnEngine.RectOffset::INTERNAL_CALL_Remove", "QuarnEngine.RectOffset::Init", "QuarnEngine.RectOffset::get_bottom", "QuarnEngine.RectOffset::get_horizontal", "QuarnEngine.RectOffset::get_left", "QuarnEngine.RectOffset::get_right", "QuarnEngine.RectOffset::get_top", "QuarnEngine.RectOffset::get_vertical", "QuarnEngine.RectOffset::set_bottom", "QuarnEngine.RectOffset::set_left", "QuarnEngine.RectOffset::set_right", "QuarnEngine.RectOffset::set_top"}},
    {"GUIEvent",
     {"QuarnEngine.Event::Cleanup", "QuarnEngine.Event::GetTypeForControl", "QuarnEngine.Event::Init", "QuarnEngine.Event::Internal_GetMouseDelta", "QuarnEngine.Event::Internal_GetMousePosition", "QuarnEngine.Event::Internal_SetNativeEvent", "QuarnEngine.Event::PopEvent", "QuarnEngine.Event::Use", "QuarnEngine.Event::get_character", "QuarnEngine.Event::get_commandName", "QuarnEngine.Event::get_keyCode", "QuarnEngine.Event::get_modifiers", "QuarnEngine.Event::get_rawType", "QuarnEngine.Event::get_type"}},
    {"GUIState",
     {"QuarnEngine.GUI::INTERNAL_CALL_DoButton", "QuarnEngine.GUI::INTERNAL_CALL_DoLabel", "QuarnEngine.GUI::INTERNAL_CALL_DoWindow", "QuarnEngine.GUI::INTERNAL_set_backgroundColor", "QuarnEngine.GUI::INTERNAL_set_contentColor", "QuarnEngine.GUI::InternalRepaintEditorWindow", "QuarnEngine.GUI::get_usePageScrollbars", "QuarnEngine.GUI::set_changed", "QuarnEngine.GUIClip::INTERNAL_CALL_Push", "QuarnEngine.GUIClip::Pop", "QuarnEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow", "QuarnEngine.GUILayoutUtility::Internal_GetWindowRect", "QuarnEngine.GUIUtility::GetControlID", "QuarnEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2", "QuarnEngine.GUIUtility::Internal_ExitGUI", "QuarnEngine.GUIUtility::Internal_GetDefaultSkin", "QuarnEngine.GUIUtility::Internal_GetGUIDepth", "QuarnEngine.GUIUtility::Internal_GetHotControl", "QuarnEngine.GUIUtility::Internal_SetHotControl", "QuarnEngine.GUIUtility::get_systemCopyBuffer", "QuarnEngine.GUIUtility::set_mouseUsed", "QuarnEngine.GUIUtility::set_systemCopyBuffer"}},
    {"Input",
     {"QuarnEngine.Input::GetAxis", "QuarnEngine.Input::GetAxisRaw", "QuarnEngine.Input::GetButtonDown",
      "QuarnEngine.Input::GetKeyDownInt", "QuarnEngine.Input::GetKeyInt", "QuarnEngine.Input::GetMouseButton",
      "QuarnEngine.Input::GetMouseButtonDown", "QuarnEngine.Input::GetMouseButtonUp", "QuarnEngine.Input::GetTouch",
      "QuarnEngine.Input::INTERNAL_set_compositionCursorPos", "QuarnEngine.Input::get_compositionString",
      "QuarnEngine.Input::get_mousePosition", "QuarnEngine.Input::get_mouseScrollDelta",
      "QuarnEngine.Input::get_multiTouchEnabled", "QuarnEngine.Input::get_touchCount",
      "QuarnEngine.Input::set_imeCompositionMode", "QuarnEngine.TouchScreenKeyboard::Destroy",
      "QuarnEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
      "QuarnEngine.TouchScreenKeyboard::get_active", "QuarnEngine.TouchScreenKeyboard::get_done",
      "QuarnEngine.TouchScreenKeyboard::get_text", "QuarnEngine.TouchScreenKeyboard::get_wasCanceled",
      "QuarnEngine.TouchScreenKeyboard::set_active", "QuarnEngine.TouchScreenKeyboard::set_hideInput",
      "QuarnEngine.TouchScreenKeyboard::set_text"}},
    {"Application",
     {"QuarnEngine.Application::CaptureScreenshot", "QuarnEngine.Application::GetUserAuthorizationRequestMode_Internal",
      "QuarnEngine.Application::LoadLevelAsync", "QuarnEngine.Application::OpenURL",
      "QuarnEngine.Application::ReplyToUserAuthorizationRequest", "QuarnEngine.Application::SetLogCallbackDefined",
      "QuarnEngine.Application::get_internetReachability", "QuarnEngine.Application::get_isEditor",
      "QuarnEngine.Application::get_isPlaying", "QuarnEngine.Application::get_isWebPlayer",
      "QuarnEngine.Application::get_levelCount", "QuarnEngine.Application::get_loadedLevel",
      "QuarnEngine.Application::get_loadedLevelName", "QuarnEngine.Application::get_persistentDataPath",
      "QuarnEngine.Application::get_platform", "QuarnEngine.Application::get_quarnVersion",
      "QuarnEngine.Application::get_systemLanguage", "QuarnEngine.Application::set_targetFrameRate",
      "QuarnEngine.Display::ActivateDisplayImpl", "QuarnEngine.Display::GetRenderingBuffersImpl",
      "QuarnEngine.Display::GetRenderingExtImpl", "QuarnEngine.Display::GetSystemExtImpl",
      "QuarnEngine.Display::SetRenderingResolutionImpl", "QuarnEngine.Screen::get_dpi", "QuarnEngine.Screen::get_height", "QuarnEngine.Screen::get_width",
      "QuarnEngine.iPhone::SetNoBackupFlag", "QuarnEngine.iPhone::get_generation"}},
};

// Cuts a script-side name down to the form the table is compared in, without the argument list:
// "QuarnEngine.Object::NotRegistered(QuarnEngine.Object)" becomes
// "QuarnEngine.Object::NotRegistered". A name without a parenthesis comes back whole, because find
// then answers npos and substr takes everything up to the end. That lets the callers pass either
// form.
std::string Registered(const char* scriptName)
{
    const std::string name(scriptName);
    return name.substr(0, name.find('('));
}

// googletest builds a new fixture for each test and destroys its members only after TearDown has
// run. The temporary preferences are therefore in place before SetUp starts and still there while
// TearDown cleans up. Moving them into a test body would end them before that clean-up. The death
// test below uses the same fixture under another name.
class InternalCallTable : public MonoTest
{
protected:
    // The preference bindings store what they are called with; the engine's clean-up writes it.
    TemporaryPreferences m_Preferences;
};

// Works in three steps: the rows grouped by area must equal the manifest, no name may occur twice
// in the whole table, and the lookup must find exactly the names whose area belongs to the engine
// areas. The table lists the rows of every area, including those this program does not register,
// so the manifest covers more names than the lookup can resolve here. A new binding needs its name
// in the manifest, in sorted place, or the first step fails.
TEST_F(InternalCallTable, RegistersExactlyTheManifestOnceEachWithAFunction)
{
    size_t count = 0;
    // The function answers the first row and writes the number of rows to count. Both loops below
    // index the same array, so rows and count must stay together.
    const InternalCallRow* rows = GetInternalCallRows(count);
    // A vector per area keeps duplicates. A name registered twice in one area makes its list one
    // entry longer than the manifest's, which a set would hide.
    std::map<std::string, std::vector<std::string>> byArea;
    // Gathers the names of all areas together, with every copy kept, so that count below can see a
    // name that two different areas register.
    std::multiset<std::string> names;
    for (size_t i = 0; i < count; ++i)
    {
        // The index operator creates the list when an area is met for the first time, so the rows
        // of an area need not stand next to each other in the table. The argument list is cut off,
        // because the manifest holds bare names.
        byArea[rows[i].area].push_back(Registered(rows[i].scriptName));
        names.insert(Registered(rows[i].scriptName));
    }
    // Sorting makes the comparison independent of the order of the rows. The order is that of
    // std::string, by character code, and the manifest must follow it: capitals come before small
    // letters, so "SetActive" stands before "get_active", and a digit comes before a colon, so the
    // names of Texture2D stand before those of Texture. A manifest entry in another place fails
    // the test even when the set of names is right.
    for (auto& [area, list] : byArea)
        std::sort(list.begin(), list.end());
    // Compares area names and whole lists at once. An area too many or too few, a missing or
    // additional name, a duplicate within an area and a name moved to another area all show up
    // here. The area is the one the row states, not one derived from the class:
    // "QuarnEngine.Object::DontDestroyOnLoad" is listed under "Player", not under "Object".
    EXPECT_EQ(byArea, kManifest);
    // The comparison above would accept a name that both the table and the manifest list under two
    // areas; this check does not. The loop visits every copy, so a name held twice is reported
    // twice.
    for (const std::string& name : names)
        EXPECT_EQ(names.count(name), 1u) << name;
    // This program has neither the player nor the physics or animation modules: the engine areas are
    // registered, the others are not.
    std::set<std::string> engineAreas;
// Turns an entry of the area list into one insert statement. It takes the row macro as its second
// parameter because the list passes it, but leaves it unexpanded, since only the name of the area
// matters here.
#define QUARN_ENGINE_AREA_NAME(AreaName, Rows) engineAreas.insert(AreaName);
    // Expands to one insert for each engine area. The set thus comes from the same list that the
    // slot tests below expand, and an area added to that list is expected to resolve without a
    // change here. The sum that follows must be zero, so none of the areas it names may be in the
    // set.
    QUARN_ICALL_ENGINE_AREAS(QUARN_ENGINE_AREA_NAME)
#undef QUARN_ENGINE_AREA_NAME
    EXPECT_EQ(engineAreas.count("Physics") + engineAreas.count("Physics2D") + engineAreas.count("Terrain") + engineAreas.count("Animation") + engineAreas.count("Player") + engineAreas.count("Input") +
                  engineAreas.count("Application") + engineAreas.count("Canvas") + engineAreas.count("RectTransform") +
                  engineAreas.count("TextGenerator") + engineAreas.count("Text"),
              0u);
    // A second pass over the same rows, now against the lookup. It has to wait until engineAreas
    // is filled: with an empty set every row would be expected to be absent.
    for (size_t i = 0; i < count; ++i)
    {
        // Decided by area and never by single name, so an area is registered either completely or
        // not at all. For example "Time", if it is among the engine areas, must have all twelve of
        // its names resolved, and "Physics" none of its sixteen.
        const bool registered = engineAreas.count(rows[i].area) != 0;
        // Checks both directions with one comparison. A row of an engine area that the lookup does
        // not find fails, and so does a row of another area that it does find. The lookup gets the
        // bare name; CheckSlot covers the form with the argument list. The message prints the full
        // script name, which also shows the arguments.
        EXPECT_EQ(oxbind_lookup_internal_call(Registered(rows[i].scriptName).c_str()) != nullptr, registered) << rows[i].scriptName;
    }
}

// A function per signature, not code per slot (see ProbeSlot below).
template<class Slot>
void CheckSlot(const char* name, Slot& slot)
{
    // Guards the next check. Without a parenthesis Registered would return the name unchanged, and
    // the next line would compare a lookup with itself and prove nothing.
    EXPECT_NE(std::string(name).find('('), std::string::npos) << name;
    // Looks the same binding up with its argument list and without it. Equal answers show that the
    // part from the parenthesis on has no influence. Two null answers would be equal as well, so
    // this line alone does not show that the name is registered; the manifest test asks for that.
    EXPECT_EQ(oxbind_lookup_internal_call(name), oxbind_lookup_internal_call(Registered(name).c_str())) << name;
    // The slot must hold the very function the table gives for its name. Function pointers of
    // different signatures have no common type to compare in, hence the cast to const void*, which
    // is also what lets one template serve every slot.
    EXPECT_EQ(reinterpret_cast<const void*>(slot.Get()), oxbind_lookup_internal_call(name)) << name;
}

// Runs CheckSlot over every slot of the engine areas. The slots come from the same row macros as
// their declarations' names and types, so the test holds no list of its own, and a row added to an
// engine area is checked without any change here.
TEST_F(InternalCallTable, EverySlotResolvesToItsRegisteredFunctionByThePartBeforeTheParenthesis)
{
// Called once for a row. Only the slot and its script name are used; the native function, the
// result and the arguments are named because each row passes five values, and a row macro has to
// accept them all.
#define QUARN_CHECK_SLOT(Slot, Name, Native, Result, Arguments) CheckSlot(Name, QuarnEngine::ICalls::Slot);
// Rows is itself the name of a macro that applies its argument to each row of an area. This line
// hands it QUARN_CHECK_SLOT, so the expansion goes from areas to rows to one CheckSlot call for
// each row.
#define QUARN_CHECK_AREA(AreaName, Rows) Rows(QUARN_CHECK_SLOT)
    // The macros are expanded here, at the point of use, and not where they are defined. Their
    // #undef lines must therefore come after this line.
    QUARN_ICALL_ENGINE_AREAS(QUARN_CHECK_AREA)
#undef QUARN_CHECK_AREA
#undef QUARN_CHECK_SLOT
}

using InternalCallTableDeathTest = InternalCallTable;
// googletest runs suites whose name ends in "DeathTest" before the others, which is why the
// fixture has an alias with that ending. A death test runs its statement in a child process, so
// the stop does not end the test program itself.
TEST_F(InternalCallTableDeathTest, ANameNothingRegisteredStopsTheProgramNamingIt)
{
    // Stands outside EXPECT_DEATH on purpose: declaring a slot with an unknown name has to be
    // harmless, and only the call may stop the program. If the constructor already resolved the
    // name, the test program would stop here and not in the child.
    static Oxbind::ICall<void(QuarnEngine::Object*)> s_Missing("QuarnEngine.Object::NotRegistered(QuarnEngine.Object)");
    // The second argument is a regular expression matched against what the child writes to its
    // error output. Dots and parentheses are escaped so that they stand for themselves; unescaped
    // parentheses would form a group and the text would not match. The whole name is expected,
    // with its argument list, so the message must carry the name as the slot was given it and not
    // the shortened form used for the lookup.
    EXPECT_DEATH(s_Missing(nullptr), "QuarnEngine\\.Object::NotRegistered\\(QuarnEngine\\.Object\\)");
}

// ---- Every binding with a null and a destroyed receiver -----------------------------------------

// The receiver a probe passes: the first argument when it is a proxy, else nothing special.
template<class A>
A ProbeArgument(ScriptingObject* receiver, bool first)
{
    // Chosen at compile time, so only the branch that fits A is compiled for it. A pointer falls
    // into one of three cases below; anything else, such as a number, a flag or an enumeration, is
    // passed as its zero value.
    if constexpr (std::is_pointer_v<A>)
    {
        using Pointee = std::remove_pointer_t<A>;
        // Only the first argument can carry the receiver; a later one of a proxy type is null. The
        // test for QuarnEngine::Object comes before the wider one for System::Object. A first
        // argument that is only a System::Object, such as a string, is null in both probes, so the
        // row's two expected outcomes have to agree. The type trait needs the complete class, so
        // the header of every class that a binding takes must be included above.
        if constexpr (std::is_base_of_v<QuarnEngine::Object, Pointee>)
            return first ? reinterpret_cast<A>(receiver) : nullptr;
        else if constexpr (std::is_base_of_v<System::Object, Pointee>)
            return nullptr;
        else
        {
            // A structure by address: zeros.
            static Pointee s_Zero{};
            // Static, so that the address stays valid after this function returns and while the
            // binding runs. There is one such object for each argument type, and two arguments of
            // the same type in one call therefore get the same address.
            return &s_Zero;
        }
    }
    else
        return A{};
}

// Declared but not defined. The signature of a slot is a function type, which the specialization
// below takes apart; any other type fails to compile instead of being probed wrongly.
template<class Signature>
struct Probe;
// Splits a signature into its result R and its arguments A, so that one definition can call a slot
// of any shape. For void(QuarnEngine::Object*), R is void and A holds the single type
// QuarnEngine::Object*.
template<class R, class... A>
struct Probe<R(A...)>
{
    // Calls the slot once and answers what happened as text: "ok" when nothing was raised,
    // otherwise the exception's class and message with a bar between them, such as
    // "System.NullReferenceException|GetRef". ProbeSlot compares this text with the expected one,
    // so a changed message fails the test just as a changed exception class does.
    static std::string Call(Oxbind::ICall<R(A...)>& slot, ScriptingObject* receiver)
    {
        // The index sequence numbers the arguments: three arguments give 0, 1, 2. CallWith needs
        // the numbers to know which argument is the first, which a pack of types alone does not
        // tell.
        return Outcome([&] { CallWith(slot, receiver, std::index_sequence_for<A...>()); });
    }
    // A signature without arguments expands to a call that never mentions receiver. The attribute
    // keeps the compiler from warning about an unused parameter in that case.
    template<size_t... I>
    static void CallWith(Oxbind::ICall<R(A...)>& slot, [[maybe_unused]] ScriptingObject* receiver, std::index_sequence<I...>)
    {
        // Both packs are expanded together, one ProbeArgument for each type with its index. For
        // two arguments the call becomes slot(ProbeArgument<A0>(receiver, true),
        // ProbeArgument<A1>(receiver, false)). The result is dropped: the probe asks only whether
        // and what the binding raises, not what it answers.
        slot(ProbeArgument<A>(receiver, I == 0)...);
    }
};

// Serves signatures without arguments. With void as the first type, kTakesComponent is still well
// formed: void is no pointer, so it is false. Without this general case, a slot such as one that
// only reads the time would not compile in the probe.
template<class Signature>
struct FirstOf
{
    using Type = void;
};
// More specialized than the general template, and chosen whenever there is at least one argument.
// For void(QuarnEngine::Object*) it gives QuarnEngine::Object*. That is a pointer, but Object does
// not derive from Component, so kTakesComponent is false and the destroyed game object is passed.
template<class R, class A0, class... A>
struct FirstOf<R(A0, A...)>
{
    using Type = A0;
};
// Component, Behaviour and MonoBehaviour bindings take the destroyed script component, the others the
// destroyed game object.
template<class Signature>
inline constexpr bool kTakesComponent =
    std::is_pointer_v<typename FirstOf<Signature>::Type> &&
    std::is_base_of_v<QuarnEngine::Component, std::remove_pointer_t<typename FirstOf<Signature>::Type>>;

// Holds the texts one slot must produce, in the format Probe::Call answers. The pointers refer to
// literals and constants that live as long as the program, so copying the structure is cheap and
// nothing owns or frees them.
struct Expected
{
    // Also carries the mark for leaving a slot out: ProbeSlot looks for kSkip in this field only.
    const char* nullReceiver;
    // Kept apart from the null case because the two can differ. In the table this happens for one
    // row, Sprite_INTERNAL_CALL_Create: a null texture passes with "ok", while a destroyed one
    // raises the null-reference exception.
    const char* destroyedReceiver;
};

// The text Outcome answers when the call raised nothing. It must match that answer character by
// character.
const char kOk[] = "ok";
// A mark and not an outcome: no slot is called for it. The rows that use it are calls for an
// object still being built and calls that need a graphics device.
const char kSkip[] = "skip";
// The default as well: ExpectedOf gives it to every slot that kProbes does not list, so only the
// rows that behave differently need an entry.
const Expected kNull = {kNullReference, kNullReference};
// For bindings that accept a missing receiver, and for those that take none and are merely called
// with zeros and nulls. Such a call must still return without an exception.
const Expected kNeverRaises = {kOk, kOk};
// For bindings that judge another argument before the receiver. MonoBehaviour_StartCoroutine shows
// it: its later arguments are null in both probes, so the complaint about the argument comes
// whether the receiver is null or destroyed. If the binding looked at the receiver first, the
// outcome would be kNull instead.
const Expected kNullArgumentFirst = {kNullArgument, kNullArgument};
// The same exception class as in the default case, but with a message. The part after the bar is
// compared too, so a row has to say which of the two it raises. Most of the GUI rows get this
// value from a macro over their area rather than from entries written out by hand.
const Expected kGetRef = {"System.NullReferenceException|GetRef", "System.NullReferenceException|GetRef"};
// Used for the getters and setters of an animation event. The event is no engine proxy and is null
// in both probes, so both texts are the same.
const Expected kEventOutOfScope = {"System.NullReferenceException|Animation Event is out of scope",
                                   "System.NullReferenceException|Animation Event is out of scope"};
// Used for the WWW members that read a result. WWW_DestroyWWW and WWW_InitWWW have entries of
// their own, because the first accepts a missing object and the second refuses its null argument
// first.
const Expected kDisposed = {"System.NullReferenceException|WWW class has already been disposed.",
                            "System.NullReferenceException|WWW class has already been disposed."};

// Rows not probed: their first argument is the very object a constructor is building.
const std::map<std::string, Expected> kProbes = {
    {"Object_CompareBaseObjectsInternal", kNeverRaises},
    {"Object_Internal_CloneSingle", kNull},
    {"Object_INTERNAL_CALL_Internal_InstantiateSingle", kNull},
    {"Object_Destroy", kNeverRaises},
    {"Object_DestroyImmediate", kNeverRaises},
    {"Object_FindObjectsOfType", kNeverRaises},
    {"Object_FindSceneObjectsOfType", kNeverRaises},
    {"Object_get_name", kNull},
    {"Object_set_name", kNull},
    {"Object_set_hideFlags", kNull},
    {"Object_ToString", kNeverRaises},
    {"GameObject_Internal_CreateGameObject", {kSkip, kSkip}},
    {"GameObject_Find", kNeverRaises},
    // The tag (null: empty, which no tag is) is read before the receiver.
    {"GameObject_CompareTag", {"QuarnEngine.QuarnException|Tag:  is not defined!", "QuarnEngine.QuarnException|Tag:  is not defined!"}},
    {"MonoBehaviour__ctor", kNeverRaises},
    {"MonoBehaviour_StartCoroutine_Auto", kNullArgumentFirst},
    {"MonoBehaviour_StartCoroutine", kNullArgumentFirst},
    {"MonoBehaviour_StopCoroutineViaEnumerator_Auto", kNullArgumentFirst},
    {"MonoBehaviour_StopCoroutine_Auto", kNullArgumentFirst},
    {"LayerMask_LayerToName", kNeverRaises},
    {"LayerMask_NameToLayer", kNeverRaises},
    {"Coroutine_ReleaseCoroutine", kNeverRaises},
    {"ScriptableObject_Internal_CreateScriptableObject", {kSkip, kSkip}},
    {"ScriptableObject_CreateInstance", kNeverRaises},
    {"ScriptableObject_CreateInstanceFromType", kNeverRaises},
    {"Resources_Load", kNullArgumentFirst},
    {"Resources_GetBuiltinResource", kNullArgumentFirst},
    // Objects that keep a native pointer in their first field (no proxy: both probes pass null).
    {"AsyncOperation_InternalDestroy", kGetRef},
    {"AssetBundleCreateRequest_get_assetBundle", kGetRef},
    {"AssetBundleCreateRequest_DisableCompatibilityChecks", kGetRef},
    {"AssetBundle_Load", kNullArgumentFirst},
    {"WWW_InitWWW", kNullArgumentFirst},
    {"WWW_DestroyWWW", kNeverRaises},
    {"WWW_get_isDone", kDisposed},
    {"WWW_get_error", kDisposed},
    {"WWW_get_responseHeadersString", kDisposed},
    {"WWW_get_bytes", kDisposed},
    {"WWW_GetTexture", kDisposed},
    // Values only, and the gradient's life cycle, which accepts a null gradient.
    {"Time_get_time", kNeverRaises},
    {"Time_get_deltaTime", kNeverRaises},
    {"Time_get_unscaledTime", kNeverRaises},
    {"Time_get_unscaledDeltaTime", kNeverRaises},
    {"Time_set_timeScale", kNeverRaises},
    {"Time_get_realtimeSinceStartup", kNeverRaises},
    {"Random_Range", kNeverRaises},
    {"Random_RandomRangeInt", kNeverRaises},
    {"PlayerPrefs_TrySetInt", kNeverRaises},
    {"PlayerPrefs_TrySetSetString", kNeverRaises},
    {"PlayerPrefs_GetInt", kNeverRaises},
    {"PlayerPrefs_GetString", kNeverRaises},
    {"Debug_Internal_Log", kNeverRaises},
    {"Debug_Internal_LogException", kNeverRaises},
    // The GUI's wrappers: the life cycle accepts a missing record; every other member, and every
    // pointer a script passes (a style, the master event), names "GetRef".
    {"Event_Init", kNeverRaises},
    {"Event_Cleanup", kNeverRaises},
    {"Event_Internal_SetNativeEvent", kGetRef},
    {"GUIStyle_Init", kNeverRaises},
    {"GUIStyle_Cleanup", kNeverRaises},
    {"GUIStyle_SetDefaultFont", kNeverRaises},
    {"GUIStyleState_Init", kNeverRaises},
    {"GUIStyleState_Cleanup", kNeverRaises},
    {"RectOffset_Init", kNeverRaises},
    {"RectOffset_Cleanup", kNeverRaises},
    {"Event_get_rawType", kGetRef},
    {"Event_get_type", kGetRef},
    {"Event_GetTypeForControl", kGetRef},
    {"Event_Internal_GetMousePosition", kGetRef},
    {"Event_Internal_GetMouseDelta", kGetRef},
    {"Event_get_modifiers", kGetRef},
    {"Event_get_character", kGetRef},
    {"Event_get_commandName", kGetRef},
    {"Event_get_keyCode", kGetRef},
    {"Event_Use", kGetRef},
    {"Event_PopEvent", kGetRef},
    // (the life-cycle entries above come first and win)
#define QUARN_GUI_GETREF(Slot, Name, Native, Result, Arguments) {#Slot, kGetRef},
    QUARN_ICALLS_GUI(QUARN_GUI_GETREF)
#undef QUARN_GUI_GETREF
    // The calls on the GUI state take no receiver; only the style pointers of labels and buttons
    // are refused (the first entry of a key counts).
    {"GUI_INTERNAL_CALL_DoLabel", kGetRef},
    {"GUI_INTERNAL_CALL_DoButton", kGetRef},
#define QUARN_GUI_STATE_OK(Slot, Name, Native, Result, Arguments) {#Slot, kNeverRaises},
    QUARN_ICALLS_GUISTATE(QUARN_GUI_STATE_OK)
#undef QUARN_GUI_STATE_OK
    {"Gradient_Init", kNeverRaises},
    {"Gradient_Cleanup", kNeverRaises},
    {"Vector3_INTERNAL_CALL_Internal_OrthoNormalize2", kNeverRaises},
    {"Quaternion_INTERNAL_CALL_Inverse", kNeverRaises},
    {"Quaternion_INTERNAL_CALL_Internal_ToEulerRad", kNeverRaises},
    {"Quaternion_INTERNAL_CALL_Internal_FromEulerRad", kNeverRaises},
    {"Matrix4x4_INTERNAL_CALL_Inverse", kNeverRaises},
    {"Matrix4x4_INTERNAL_CALL_Transpose", kNeverRaises},
    {"Matrix4x4_INTERNAL_CALL_Invert", kNeverRaises},
    {"Matrix4x4_get_isIdentity", kNeverRaises},
    {"Matrix4x4_INTERNAL_CALL_TRS", kNeverRaises},
    {"Matrix4x4_Ortho", kNeverRaises},
    {"Matrix4x4_Perspective", kNeverRaises},
    {"Bounds_INTERNAL_CALL_Internal_Contains", kNeverRaises},
    {"Bounds_INTERNAL_CALL_Internal_SqrDistance", kNeverRaises},
    {"Bounds_INTERNAL_CALL_Internal_IntersectRay", kNeverRaises},
    // Rendering: the calls without a receiver, and the constructors' calls.
    {"Camera_get_main", kNeverRaises},
    {"Camera_get_allCamerasCount", kNeverRaises},
    {"Camera_GetAllCameras", kNullArgumentFirst},
    {"QualitySettings_get_antiAliasing", kNeverRaises},
    {"QualitySettings_get_activeColorSpace", kNeverRaises},
    {"Shader_PropertyToID", kNeverRaises},
    // These three draw or make textures on the device, which this program has not: the script tests
    // run them (null arguments included) on real devices.
    {"Graphics_Blit", {kSkip, kSkip}},
    {"Texture2D_get_whiteTexture", {kSkip, kSkip}},
    {"RenderTexture_set_active", {kSkip, kSkip}},
    {"Texture2D_Internal_Create", {kSkip, kSkip}},
    {"RenderTexture_Internal_CreateRenderTexture", {kSkip, kSkip}},
    // Meshes and sprites: the constructor's call; Optimize does not even resolve its mesh; a null
    // texture makes no sprite; the gizmo calls take no receiver and do nothing.
    {"Mesh_Internal_Create", {kSkip, kSkip}},
    {"Mesh_Optimize", kNeverRaises},
    {"Sprite_INTERNAL_CALL_Create", {kOk, kNullReference}},
    {"Gizmos_INTERNAL_CALL_DrawLine", kNeverRaises},
    {"Gizmos_INTERNAL_CALL_DrawWireSphere", kNeverRaises},
    {"Gizmos_INTERNAL_CALL_DrawSphere", kNeverRaises},
    {"Gizmos_INTERNAL_CALL_DrawWireCube", kNeverRaises},
    {"Gizmos_INTERNAL_CALL_DrawFrustum", kNeverRaises},
    {"Gizmos_INTERNAL_get_color", kNeverRaises},
    {"Gizmos_INTERNAL_set_color", kNeverRaises},
    {"Gizmos_INTERNAL_set_matrix", kNeverRaises},
    // A one-shot without a clip returns before it looks at the source.
    {"AudioSource_PlayOneShot", kNeverRaises},
    // Curves and events hold their record in their first field: the life cycle accepts a missing
    // one, every field member refuses it.
    {"AnimationCurve_Init", kNeverRaises},
    {"AnimationCurve_Cleanup", kNeverRaises},
    {"AnimationEvent_Create", kNeverRaises},
    {"AnimationEvent_Destroy", kNeverRaises},
#define QUARN_EVENT_OUT_OF_SCOPE(Name)                                                                              \
    {"AnimationEvent_get_" #Name, kEventOutOfScope}, {"AnimationEvent_set_" #Name, kEventOutOfScope},
    QUARN_EVENT_OUT_OF_SCOPE(data) QUARN_EVENT_OUT_OF_SCOPE(stringParameter) QUARN_EVENT_OUT_OF_SCOPE(floatParameter)
    QUARN_EVENT_OUT_OF_SCOPE(intParameter) QUARN_EVENT_OUT_OF_SCOPE(objectReferenceParameter)
    QUARN_EVENT_OUT_OF_SCOPE(functionName) QUARN_EVENT_OUT_OF_SCOPE(time) QUARN_EVENT_OUT_OF_SCOPE(messageOptions)
#undef QUARN_EVENT_OUT_OF_SCOPE
    {"AnimationEvent_get_animationState", kEventOutOfScope},
};

// Every other row of the engine areas raises the empty null-reference exception for both.
Expected ExpectedOf(const char* slot)
{
    // The key is the slot's C++ identifier, such as "Component_get_camera", and not its script
    // name with dots and colons. An entry whose key differs from the identifier by one letter is
    // never found, and its slot is then held to the default.
    auto found = kProbes.find(slot);
    // Component_get_camera has no entry, so it gets kNull and must raise the empty null-reference
    // exception for a null and for a destroyed receiver. A new binding that behaves otherwise
    // fails the probe until it has an entry in kProbes.
    return found != kProbes.end() ? found->second : kNull;
}

// One slot with a null receiver and with the destroyed one it takes. A function per signature, not
// code per slot: the table has hundreds of slots, and one test body holding all their checks took
// minutes to compile under the sanitizers.
template<class Signature>
void ProbeSlot(Oxbind::ICall<Signature>& slot, const char* name, ScriptingObject* goneObject, ScriptingObject* goneScript)
{
    // Looked up once and used for both calls, so the two probes of a slot are judged by the same
    // entry.
    const Expected expected = ExpectedOf(name);
    // Must come before the first call, because the marked bindings cannot run in this program at
    // all. The conversion to std::string makes this a comparison of the characters; comparing the
    // two pointers would only compare addresses.
    if (std::string(expected.nullReceiver) == kSkip)
        return;
    // First the null receiver. The later arguments are the same in both calls, so a difference
    // between the two outcomes comes from the receiver. The slot's name is added to the message,
    // since this one line serves all slots.
    EXPECT_EQ(Probe<Signature>::Call(slot, nullptr), expected.nullReceiver) << name;
    // The choice depends on the type of the first argument alone. QuarnEngine::Component and every
    // proxy class derived from it get the script component, all others the game object.
    // Component_get_camera takes a Component pointer and so gets goneScript. Where the first
    // argument is no engine proxy, ProbeArgument drops the receiver and the call repeats the one
    // above.
    EXPECT_EQ(Probe<Signature>::Call(slot, kTakesComponent<Signature> ? goneScript : goneObject), expected.destroyedReceiver)
        << name;
}

// The order of the steps matters. The proxies are fetched while their native objects live, handles
// are taken on them, the game object is destroyed, and only then are the slots probed. What
// remains is the state a script is in when it still holds a reference to a destroyed object: the
// proxy exists, but there is no native object behind it.
TEST_F(InternalCallTable, EveryBindingRaisesTheSpecifiedExceptionForANullOrDestroyedReceiver)
{
    // A destroyed game object's proxy and a destroyed script component's proxy.
    GameObject& gone = NewGameObject("Gone");
    // Has to be fetched before the destruction, since it is reached through the native game
    // object, and gone must not be used afterwards.
    ScriptingObject* goneObject = Scripting::ScriptingWrapperFor(&gone);
    // The component sits on the same game object, so destroying that one object takes both
    // receivers away. It needs a script class of its own, because the object scripts see for it is
    // an instance of that class.
    MonoBehaviour& script = *static_cast<MonoBehaviour*>(AddComponent(gone, ClassID_MonoBehaviour, MonoTests::Life::StaticClass()));
    // Taken from the component itself, and also before the destruction: script refers to a native
    // object that is gone after DestroyObjectHighLevel.
    ScriptingObject* goneScript = script.GetInstance();
    // Neither handle is read again. They are there for their lifetime, which reaches from before
    // the destruction to the end of the test and so covers every probe that passes goneObject or
    // goneScript. Do not remove them as unused, and do not move them into a narrower scope.
    Oxbind::Handle<System::Object> keepObject(Oxbind::Ref<System::Object>::FromObject(goneObject));
    Oxbind::Handle<System::Object> keepScript(Oxbind::Ref<System::Object>::FromObject(goneScript));
    // From here on only the two proxies may be used. The references gone and script are still in
    // scope, but the objects they name no longer exist.
    DestroyObjectHighLevel(&gone);

    // Stays in force for all the probes, some of which log, such as Debug_Internal_Log. Nothing is
    // asserted about the captured text; the probes judge the exceptions alone.
    LogCapture capture;
// Writing Result and Arguments side by side forms the signature, since Arguments brings its own
// parentheses: void and (QuarnEngine::Object*) give void(QuarnEngine::Object*). #Slot turns the
// identifier into the key that ExpectedOf searches for. The macro names goneObject and goneScript
// directly, so it works only where both are in scope.
#define QUARN_PROBE_SLOT(Slot, Name, Native, Result, Arguments) \
    ProbeSlot<Result Arguments>(QuarnEngine::ICalls::Slot, #Slot, goneObject, goneScript);
// The same two levels as in the slot test above: the area list calls this macro, which lets the
// area's row macro call QUARN_PROBE_SLOT for each row.
#define QUARN_PROBE_AREA(AreaName, Rows) Rows(QUARN_PROBE_SLOT)
    // Expands to one ProbeSlot statement for each row, which makes two real calls unless the row
    // is skipped. Setters run too, with zeros and nulls as their values, and the slots run one
    // after another in the same engine. A binding that leaves state behind can therefore affect
    // the rows after it. Areas outside the engine list are not probed, as their names do not
    // resolve in this program.
    QUARN_ICALL_ENGINE_AREAS(QUARN_PROBE_AREA)
#undef QUARN_PROBE_AREA
#undef QUARN_PROBE_SLOT
}
} // namespace
