#include "Runtime/Scripting/CommonScriptingClasses.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

const char* const kCorLibAssemblyName = "mscorlib.dll";
const char* const kEngineAssemblyName = "QuarnEngine.dll";
const char* const kEngineNameSpace = "QuarnEngine";
const char* const kEngineAudioNameSpace = "QuarnEngine.Audio";

ScriptingClass* RequireType(const char* assembly, const char* nameSpace, const char* className)
{
    ScriptingClass* klass = scripting_class_from_fullname(assembly, nameSpace, className);
    if (klass == nullptr)
        ErrorString(Format("Unable to find type [%s]%s.%s", assembly, nameSpace, className));
    return klass;
}

ScriptingMethodOxbind RequireMethod(const char* assembly, const char* nameSpace, const char* className,
                                    const char* methodName)
{
    ScriptingMethodOxbind method =
        GetScriptingMethodRegistry().GetMethod(assembly, nameSpace, className, methodName, ScriptingMethodFiltering::kFilterAny);
    if (method.IsNull())
        ErrorString(Format("Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace, className));
    return method;
}

namespace
{
typedef CommonScriptingClasses C;

enum Kind
{
    kRequired,  // R
    kOptional,  // O
    kMethod,    // M
    kOptionalMethod, // P
    kBuiltin,   // B (required)
    kBuiltinOptional
};

const char* const kCorLib = "mscorlib.dll";
const char* const kEngine = "QuarnEngine.dll";
const char* const kGameCenter = "QuarnEngine.SocialPlatforms.GameCenter";

// One row per member, in the order of resolution (the order of any error entries).
struct Entry
{
    Kind kind;
    const char* assembly;
    const char* nameSpace;
    const char* className;
    const char* methodName;
    ScriptingClass* C::*klass;
    ScriptingMethodOxbind C::*method;
};

#define CLASS_ROW(KIND, ASSEMBLY, NS, NAME, MEMBER) {KIND, ASSEMBLY, NS, NAME, nullptr, &C::MEMBER, nullptr}
#define R(NAME, MEMBER) CLASS_ROW(kRequired, kEngine, "QuarnEngine", NAME, MEMBER)
#define O(NAME, MEMBER) CLASS_ROW(kOptional, kEngine, "QuarnEngine", NAME, MEMBER)
#define B(NAME, MEMBER, KIND) CLASS_ROW(KIND, kEngine, "QuarnEngine", NAME, MEMBER)
#define SYS(NS, NAME, MEMBER) CLASS_ROW(kRequired, kCorLib, NS, NAME, MEMBER)
#define M(KIND, ASSEMBLY, NS, CLASS, METHOD, MEMBER) {KIND, ASSEMBLY, NS, CLASS, METHOD, nullptr, &C::MEMBER}
#define EM(CLASS, METHOD, MEMBER) M(kMethod, kEngine, "QuarnEngine", CLASS, METHOD, MEMBER)

const Entry kEntries[] = {
    R("MonoBehaviour", monoBehaviour), R("Component", component), R("ScriptableObject", scriptableObject),
    R("Vector2", vector2), R("Vector3", vector3), R("Vector4", vector4), R("Rect", rect), R("RectOffset", rectOffset),
    R("Quaternion", quaternion), R("Matrix4x4", matrix4x4), R("Bounds", bounds), R("Resolution", resolution),
    R("Particle", particle), R("Color", color), R("Color32", color32),
    O("RaycastHit", raycastHit), O("RaycastHit2D", raycastHit2D), O("AnimationState", animationState), O("Collider", collider),
    R("Camera", camera), R("RenderTexture", renderTexture), R("LayerMask", layerMask), R("WaitForSeconds", waitForSeconds),
    R("WaitForFixedUpdate", waitForFixedUpdate), R("WaitForEndOfFrame", waitForEndOfFrame), R("CharacterInfo", characterInfo),
    EM("Font", "InvokeTextureRebuilt_Internal", font_InvokeTextureRebuilt_Internal),
    O("WWW", www), O("Mesh", mesh),
    R("Coroutine", coroutine),
    O("Collision", collision), O("ContactPoint", contactPoint), O("ControllerColliderHit", controllerColliderHit),
    O("Collision2D", collision2D), O("ContactPoint2D", contactPoint2D),
    R("Object", engineObject), R("Event", event), R("SerializeField", serializeField),
    B("SerializePrivateVariables", serializePrivateVariables, kBuiltin), B("HideInInspector", hideInInspector, kBuiltin),
    B("FormerlySerializedAsAttribute", formerlySerializedAsAttribute, kBuiltinOptional),
    R("ISerializationCallbackReceiver", iSerializationCallbackReceiver),
    EM("ISerializationCallbackReceiver", "OnBeforeSerialize", iSerializationCallbackReceiver_OnBeforeSerialize),
    EM("ISerializationCallbackReceiver", "OnAfterDeserialize", iSerializationCallbackReceiver_OnAfterDeserialize),
    O("RPC", rpc), O("HostData", hostData), O("BitStream", bitStream), O("NetworkPlayer", networkPlayer),
    O("NetworkViewID", networkViewID), O("NetworkMessageInfo", networkMessageInfo),
    R("GUIStyle", guiStyle), R("TextGenerator", textGenerator), R("AnimationCurve", animationCurve), R("BoneWeight", boneWeight),
    O("Terrain", terrain), O("DetailPrototype", detailPrototype), O("TreePrototype", treePrototype),
    O("TreeInstance", treeInstance), O("SplatPrototype", splatPrototype),
    R("AnimationEvent", animationEvent), R("AssetBundleRequest", assetBundleRequest), R("ResourceRequest", resourceRequest),
    R("AsyncOperation", asyncOperation), R("AssetBundleCreateRequest", assetBundleCreateRequest), R("CacheIndex", cacheIndex),
    O("CachedFile", cachedFile),
    R("Keyframe", keyframe), R("Event", event2),
    O("ImageEffectOpaque", imageEffectOpaque), O("ImageEffectTransformsToLDR", imageEffectTransformsToLDR),
    SYS("System.Collections", "IEnumerator", system_Collections_IEnumerator), SYS("System", "Object", system_Object),
    SYS("System", "String", system_String), SYS("System", "Int32", system_Int32), SYS("System", "Int64", system_Int64),
    SYS("System", "Single", system_Single), SYS("System", "Double", system_Double), SYS("System", "Byte", system_Byte),
    SYS("System", "IntPtr", system_IntPtr), SYS("System", "UInt16", system_UInt16), SYS("System", "UInt32", system_UInt32),
    SYS("System", "Int16", system_Int16), SYS("System", "Boolean", system_Boolean),
    SYS("System", "MulticastDelegate", system_MulticastDelegate),
    EM("AttributeHelperEngine", "GetRequiredComponents", attributeHelperEngine_GetRequiredComponents),
    EM("AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion", attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion),
    EM("SetupCoroutine", "InvokeMember", setupCoroutine_InvokeMember),
    EM("SetupCoroutine", "InvokeStatic", setupCoroutine_InvokeStatic),
    EM("AttributeHelperEngine", "CheckIsEditorScript", attributeHelperEngine_CheckIsEditorScript),
    EM("StackTraceUtility", "ExtractStackTrace", stackTraceUtility_ExtractStackTrace),
    EM("StackTraceUtility", "ExtractStringFromExceptionInternal", stackTraceUtility_ExtractStringFromExceptionInternal),
    EM("StackTraceUtility", "PostprocessStacktrace", stackTraceUtility_PostprocessStacktrace),
    M(kMethod, kCorLib, "System.Collections", "IEnumerator", "MoveNext", system_Collections_IEnumerator_MoveNext),
    EM("Application", "CallLogCallback", application_CallLogCallback),
    M(kMethod, kCorLib, "System.Collections", "IEnumerator", "get_Current", system_Collections_IEnumerator_get_Current),
    M(kMethod, kCorLib, "System", "IDisposable", "Dispose", system_IDisposable_Dispose),
    EM("GUIUtility", "BeginGUI", guiUtility_BeginGUI), EM("GUIUtility", "EndGUI", guiUtility_EndGUI),
    EM("GUI", "CallWindowDelegate", gui_CallWindowDelegate),
    EM("Event", "Internal_MakeMasterEventCurrent", event_Internal_MakeMasterEventCurrent),
    EM("SendMouseEvents", "DoSendMouseEvents", sendMouseEvents_DoSendMouseEvents),
    EM("StackTraceUtility", "SetProjectFolder", stackTraceUtility_SetProjectFolder),
    SYS("System", "Enum", system_Enum),
};

const Entry kLaterEntries[] = {
    R("Gradient", gradient), R("GradientColorKey", gradientColorKey), R("GradientAlphaKey", gradientAlphaKey),
    O("ProceduralPropertyDescription", proceduralPropertyDescription),
    R("AnimatorStateInfo", animatorStateInfo), R("AnimatorTransitionInfo", animatorTransitionInfo),
    R("AnimationInfo", animationInfo), R("SkeletonBone", skeletonBone), R("HumanBone", humanBone), R("UIVertex", uiVertex),
    R("UICharInfo", uiCharInfo), R("UILineInfo", uiLineInfo),
    CLASS_ROW(kRequired, kEngine, kGameCenter, "GameCenterPlatform", gameCenterPlatform),
    CLASS_ROW(kRequired, kEngine, kGameCenter, "GcAchievementData", gcAchievementData),
    CLASS_ROW(kRequired, kEngine, kGameCenter, "GcAchievementDescriptionData", gcAchievementDescriptionData),
    CLASS_ROW(kRequired, kEngine, kGameCenter, "GcScoreData", gcScoreData),
    CLASS_ROW(kRequired, kEngine, kGameCenter, "GcUserProfileData", gcUserProfileData),
    O("WebCamDevice", webCamDevice),
    R("Display", display),
    EM("Display", "RecreateDisplayList", display_RecreateDisplayList),
    EM("Display", "FireDisplaysUpdated", display_FireDisplaysUpdated),
    O("ADBannerView", adBannerView), O("ADInterstitialAd", adInterstitialAd),
    M(kOptionalMethod, kEngine, "QuarnEngine", "ADBannerView", "FireBannerWasClicked", adBannerView_FireBannerWasClicked),
    M(kOptionalMethod, kEngine, "QuarnEngine", "ADBannerView", "FireBannerWasLoaded", adBannerView_FireBannerWasLoaded),
    M(kOptionalMethod, kEngine, "QuarnEngine", "ADInterstitialAd", "FireInterstitialWasLoaded", adInterstitialAd_FireInterstitialWasLoaded),
    O("LocalNotification", localNotification), O("RemoteNotification", remoteNotification),
};

#undef CLASS_ROW
#undef R
#undef O
#undef B
#undef SYS
#undef M
#undef EM

void Resolve(const Entry& entry, CommonScriptingClasses& common)
{
    switch (entry.kind)
    {
        case kRequired:
            common.*entry.klass = RequireType(entry.assembly, entry.nameSpace, entry.className);
            break;
        case kOptional:
            common.*entry.klass = scripting_class_from_fullname(entry.assembly, entry.nameSpace, entry.className);
            break;
        case kBuiltin:
        case kBuiltinOptional:
            common.*entry.klass = GetBuiltinScriptingClass(entry.className, entry.kind == kBuiltinOptional);
            break;
        case kMethod:
            common.*entry.method = RequireMethod(entry.assembly, entry.nameSpace, entry.className, entry.methodName);
            break;
        case kOptionalMethod:
            common.*entry.method = GetScriptingMethodRegistry().GetMethod(entry.assembly, entry.nameSpace, entry.className,
                                                                          entry.methodName, ScriptingMethodFiltering::kFilterAny);
            break;
    }
}
} // namespace

void FillCommonScriptingClasses(CommonScriptingClasses& common)
{
    for (const Entry& entry : kEntries)
        Resolve(entry, common);
    // One-dimensional arrays of System.Single.
    common.floatSingleArray = common.system_Single != nullptr ? scripting_array_class_get(common.system_Single, 1) : nullptr;
    for (const Entry& entry : kLaterEntries)
        Resolve(entry, common);
}
