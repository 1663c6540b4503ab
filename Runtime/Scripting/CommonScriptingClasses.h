#pragma once

// The script classes and methods the engine uses directly, resolved once after the script
// assemblies load (FillCommonScriptingClasses); missing required entries are reported then.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct CommonScriptingClasses
{
    // QuarnEngine classes
    ScriptingClass* monoBehaviour = nullptr;
    ScriptingClass* component = nullptr;
    ScriptingClass* scriptableObject = nullptr;
    ScriptingClass* vector2 = nullptr;
    ScriptingClass* vector3 = nullptr;
    ScriptingClass* vector4 = nullptr;
    ScriptingClass* rect = nullptr;
    ScriptingClass* rectOffset = nullptr;
    ScriptingClass* quaternion = nullptr;
    ScriptingClass* matrix4x4 = nullptr;
    ScriptingClass* bounds = nullptr;
    ScriptingClass* resolution = nullptr;
    ScriptingClass* particle = nullptr;
    ScriptingClass* color = nullptr;
    ScriptingClass* color32 = nullptr;
    ScriptingClass* raycastHit = nullptr;
    ScriptingClass* raycastHit2D = nullptr;
    ScriptingClass* animationState = nullptr;
    ScriptingClass* collider = nullptr;
    ScriptingClass* camera = nullptr;
    ScriptingClass* renderTexture = nullptr;
    ScriptingClass* layerMask = nullptr;
    ScriptingClass* waitForSeconds = nullptr;
    ScriptingClass* waitForFixedUpdate = nullptr;
    ScriptingClass* waitForEndOfFrame = nullptr;
    ScriptingClass* characterInfo = nullptr;
    ScriptingMethodOxbind font_InvokeTextureRebuilt_Internal;
    ScriptingClass* www = nullptr;
    ScriptingClass* mesh = nullptr;
    ScriptingClass* coroutine = nullptr;
    ScriptingClass* collision = nullptr;
    ScriptingClass* contactPoint = nullptr;
    ScriptingClass* controllerColliderHit = nullptr;
    ScriptingClass* collision2D = nullptr;
    ScriptingClass* contactPoint2D = nullptr;
    ScriptingClass* engineObject = nullptr; // QuarnEngine.Object
    ScriptingClass* event = nullptr;
    ScriptingClass* serializeField = nullptr;
    ScriptingClass* serializePrivateVariables = nullptr;
    ScriptingClass* hideInInspector = nullptr;
    ScriptingClass* formerlySerializedAsAttribute = nullptr;
    ScriptingClass* iSerializationCallbackReceiver = nullptr;
    ScriptingMethodOxbind iSerializationCallbackReceiver_OnBeforeSerialize;
    ScriptingMethodOxbind iSerializationCallbackReceiver_OnAfterDeserialize;
    ScriptingClass* rpc = nullptr;
    ScriptingClass* hostData = nullptr;
    ScriptingClass* bitStream = nullptr;
    ScriptingClass* networkPlayer = nullptr;
    ScriptingClass* networkViewID = nullptr;
    ScriptingClass* networkMessageInfo = nullptr;
    ScriptingClass* guiStyle = nullptr;
    ScriptingClass* textGenerator = nullptr;
    ScriptingClass* animationCurve = nullptr;
    ScriptingClass* boneWeight = nullptr;
    ScriptingClass* terrain = nullptr;
    ScriptingClass* detailPrototype = nullptr;
    ScriptingClass* treePrototype = nullptr;
    ScriptingClass* treeInstance = nullptr;
    ScriptingClass* splatPrototype = nullptr;
    ScriptingClass* animationEvent = nullptr;
    ScriptingClass* assetBundleRequest = nullptr;
    ScriptingClass* resourceRequest = nullptr;
    ScriptingClass* asyncOperation = nullptr;
    ScriptingClass* assetBundleCreateRequest = nullptr;
    ScriptingClass* cacheIndex = nullptr;
    ScriptingClass* cachedFile = nullptr;
    ScriptingClass* keyframe = nullptr;
    ScriptingClass* event2 = nullptr; // Event again
    ScriptingClass* imageEffectOpaque = nullptr;
    ScriptingClass* imageEffectTransformsToLDR = nullptr;
    // Core library
    ScriptingClass* system_Collections_IEnumerator = nullptr;
    ScriptingClass* system_Object = nullptr;
    ScriptingClass* system_String = nullptr;
    ScriptingClass* system_Int32 = nullptr;
    ScriptingClass* system_Int64 = nullptr;
    ScriptingClass* system_Single = nullptr;
    ScriptingClass* system_Double = nullptr;
    ScriptingClass* system_Byte = nullptr;
    ScriptingClass* system_IntPtr = nullptr;
    ScriptingClass* system_UInt16 = nullptr;
    ScriptingClass* system_UInt32 = nullptr;
    ScriptingClass* system_Int16 = nullptr;
    ScriptingClass* system_Boolean = nullptr;
    ScriptingClass* system_MulticastDelegate = nullptr;
    ScriptingMethodOxbind attributeHelperEngine_GetRequiredComponents;
    ScriptingMethodOxbind attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion;
    ScriptingMethodOxbind setupCoroutine_InvokeMember;
    ScriptingMethodOxbind setupCoroutine_InvokeStatic;
    ScriptingMethodOxbind attributeHelperEngine_CheckIsEditorScript;
    ScriptingMethodOxbind stackTraceUtility_ExtractStackTrace;
    ScriptingMethodOxbind stackTraceUtility_ExtractStringFromExceptionInternal;
    ScriptingMethodOxbind stackTraceUtility_PostprocessStacktrace;
    ScriptingMethodOxbind system_Collections_IEnumerator_MoveNext;
    ScriptingMethodOxbind application_CallLogCallback;
    ScriptingMethodOxbind system_Collections_IEnumerator_get_Current;
    ScriptingMethodOxbind system_IDisposable_Dispose;
    ScriptingMethodOxbind guiUtility_BeginGUI;
    ScriptingMethodOxbind guiUtility_EndGUI;
    ScriptingMethodOxbind gui_CallWindowDelegate;
    ScriptingMethodOxbind event_Internal_MakeMasterEventCurrent;
    ScriptingMethodOxbind sendMouseEvents_DoSendMouseEvents;
    ScriptingMethodOxbind stackTraceUtility_SetProjectFolder;
    ScriptingClass* system_Enum = nullptr;
    ScriptingClass* floatSingleArray = nullptr;
    ScriptingClass* gradient = nullptr;
    ScriptingClass* gradientColorKey = nullptr;
    ScriptingClass* gradientAlphaKey = nullptr;
    ScriptingClass* proceduralPropertyDescription = nullptr;
    ScriptingClass* animatorStateInfo = nullptr;
    ScriptingClass* animatorTransitionInfo = nullptr;
    ScriptingClass* animationInfo = nullptr;
    ScriptingClass* skeletonBone = nullptr;
    ScriptingClass* humanBone = nullptr;
    ScriptingClass* uiVertex = nullptr;
    ScriptingClass* uiCharInfo = nullptr;
    ScriptingClass* uiLineInfo = nullptr;
    // QuarnEngine.SocialPlatforms.GameCenter
    ScriptingClass* gameCenterPlatform = nullptr;
    ScriptingClass* gcAchievementData = nullptr;
    ScriptingClass* gcAchievementDescriptionData = nullptr;
    ScriptingClass* gcScoreData = nullptr;
    ScriptingClass* gcUserProfileData = nullptr;
    ScriptingClass* webCamDevice = nullptr;
    ScriptingClass* display = nullptr;
    ScriptingMethodOxbind display_RecreateDisplayList;
    ScriptingMethodOxbind display_FireDisplaysUpdated;
    ScriptingClass* adBannerView = nullptr;
    ScriptingClass* adInterstitialAd = nullptr;
    ScriptingMethodOxbind adBannerView_FireBannerWasClicked;
    ScriptingMethodOxbind adBannerView_FireBannerWasLoaded;
    ScriptingMethodOxbind adInterstitialAd_FireInterstitialWasLoaded;
    ScriptingClass* localNotification = nullptr;
    ScriptingClass* remoteNotification = nullptr;
};

extern const char* const kCorLibAssemblyName;     // "mscorlib.dll"
extern const char* const kEngineAssemblyName;     // "QuarnEngine.dll"
extern const char* const kEngineNameSpace;        // "QuarnEngine"
extern const char* const kEngineAudioNameSpace;   // "QuarnEngine.Audio"

void FillCommonScriptingClasses(CommonScriptingClasses& common);
// The class, or null after an error entry naming it.
ScriptingClass* RequireType(const char* assembly, const char* nameSpace, const char* className);
ScriptingMethodOxbind RequireMethod(const char* assembly, const char* nameSpace, const char* className,
                                    const char* methodName);
