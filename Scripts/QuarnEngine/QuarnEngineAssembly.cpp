/*
 * Lists the types that make up the engine's script assembly and adds them to the builder it is
 * given. The work is one straight run of chained calls, grouped by subject: core objects,
 * attributes, asynchronous and social types, events, mathematics, physics, rendering, input,
 * application, audio and animation. Text, canvas and GUI types come from two helper functions
 * called part way through with the same builder. Most types are named as template arguments, while
 * the event types that vary by argument count are added from definitions built at run time.
 */
#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Animation.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/AsyncOperation.h"
#include "Scripts/QuarnEngine/AttributeHelperEngine.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Audio.h"
#include "Scripts/QuarnEngine/Bounds.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Collider2D.h"
#include "Scripts/QuarnEngine/Collision.h"
#include "Scripts/QuarnEngine/Collision2D.h"
#include "Scripts/QuarnEngine/ControllerColliderHit.h"
#include "Scripts/QuarnEngine/Color32.h"
#include "Scripts/QuarnEngine/Coroutine.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/Events/QuarnEvent.h"
#include "Scripts/QuarnEngine/Gizmos.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Gradient.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/QuarnEngine/ISerializationCallbackReceiver.h"
#include "Scripts/QuarnEngine/Internal/DefaultValueAttribute.h"
#include "Scripts/QuarnEngine/LayerMask.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Matrix4x4.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Particle.h"
#include "Scripts/QuarnEngine/QuarnException.h"
#include "Scripts/QuarnEngine/StackTraceUtility.h"
#include "Scripts/QuarnEngine/QuarnString.h"
#include "Scripts/QuarnEngine/Plane.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/QuarnEngineInternal/GenericStack.h"
#include "Scripts/QuarnEngine/QuarnEngineInternal/TypeInferenceRuleAttribute.h"
#include "Scripts/QuarnEngine/Random.h"
#include "Scripts/QuarnEngine/Ray.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Resources.h"
#include "Scripts/QuarnEngine/ScriptableObject.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"
#include "Scripts/QuarnEngine/Screen.h"
#include "Scripts/QuarnEngine/GUIStateObjects.h"
#include "Scripts/QuarnEngine/UserAuthorizationDialog.h"
#include "Scripts/QuarnEngine/Terrain.h"
#include "Scripts/QuarnEngine/Display.h"
#include "Scripts/QuarnEngine/SetupCoroutine.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/QuarnEngine/Sprites/DataUtility.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Scripts/QuarnEngine/TouchScreenKeyboard.h"
#include "Scripts/QuarnEngine/TrackedReference.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Scripts/QuarnEngine/Vector4.h"
#include "Scripts/QuarnEngine/WWW.h"
#include "Scripts/QuarnEngine/SocialPlatforms/GameCenter/GameCenterPlatform.h"
#include "Scripts/QuarnEngine/SocialPlatforms/GameCenter/GcRecords.h"
#include "Scripts/QuarnEngine/SocialPlatforms/Social.h"
#include "Scripts/QuarnEngine/SocialPlatforms/Impl/Records.h"
#include "Scripts/QuarnEngine/WWWForm.h"
#include "Scripts/QuarnEngine/WWWTranscoder.h"

// Fills the builder and returns nothing, so no failure is reported through this signature. A type
// added to the scripting interface needs its own entry here or in one of the two helpers. Nested
// types are no exception: Transform::Enumerator is listed beside Transform, and the same holds for
// the nested delegates further down.
void RegisterQuarnEngineAssembly(Oxbind::AssemblyBuilder& assembly)
{
    using namespace QuarnEngine;
    // The core object, component and coroutine types. Object is written with its namespace to keep
    // it apart from System::Object. WrapperlessIcall also belongs to this group, so it is added
    // before the physics classes whose bindings attach it to their internal calls.
    assembly.Class<ReferenceData>()
        .Class<QuarnEngine::Object>()
        .Class<TrackedReference>()
        .Class<HideFlags>()
        .Class<WrapperlessIcall>()
        .Class<NotRenamedAttribute>()
        .Class<NotConvertedAttribute>()
        .Class<QuarnString>()
        .Class<QuarnException>()
        .Class<StackTraceUtility>()
        .Class<GameObject>()
        .Class<SendMessageOptions>()
        .Class<Component>()
        .Class<Transform>()
        .Class<Transform::Enumerator>()
        .Class<Space>()
        .Class<Behaviour>()
        .Class<MonoBehaviour>()
        .Class<ScriptableObject>()
        .Class<YieldInstruction>()
        .Class<Coroutine>();
    // Mostly attributes that scripts put on their classes and fields, along with the helpers that
    // go with them. TypeInferenceRules is the enum that TypeInferenceRuleAttribute takes in its
    // constructor, and both are listed, as an enum needs an entry just as a class does.
    assembly.Class<AddComponentMenu>()
        .Class<ExecuteInEditMode>()
        .Class<RequireComponent>()
        .Class<DisallowMultipleComponent>()
        .Class<HideInInspector>()
        .Class<SerializeField>()
        .Class<SerializePrivateVariables>()
        .Class<WritableAttribute>()
        .Class<AssemblyIsEditorAssembly>()
        .Class<PropertyAttribute>()
        .Class<TooltipAttribute>()
        .Class<SpaceAttribute>()
        .Class<RangeAttribute>()
        .Class<TextAreaAttribute>()
        .Class<SelectionBaseAttribute>()
        .Class<Serialization::FormerlySerializedAsAttribute>()
        .Class<Internal::DefaultValueAttribute>()
        .Class<Internal::ExcludeFromDocsAttribute>()
        .Class<QuarnEngineInternal::TypeInferenceRules>()
        .Class<QuarnEngineInternal::TypeInferenceRuleAttribute>()
        .Class<QuarnEngineInternal::GenericStack>()
        .Class<AttributeHelperEngine>()
        .Class<ISerializationCallbackReceiver>();
    // Things a script waits on, then web requests, the social interfaces with their
    // implementations, and resource loading. The interfaces, the Impl records and the GameCenter
    // types are separate entries, and the GameCenter ones are added without any platform
    // condition.
    assembly.Class<SetupCoroutine>()
        .Class<WaitForSeconds>()
        .Class<WaitForFixedUpdate>()
        .Class<WaitForEndOfFrame>()
        .Class<AsyncOperation>()
        .Class<ResourceRequest>()
        .Class<AssetBundleRequest>()
        .Class<AssetBundleCreateRequest>()
        .Class<WWW>()
        .Class<WWWForm>()
        .Class<WWWTranscoder>()
        .Class<SocialPlatforms::UserState>()
        .Class<SocialPlatforms::UserScope>()
        .Class<SocialPlatforms::TimeScope>()
        .Class<SocialPlatforms::Range>()
        .Class<SocialPlatforms::IUserProfile>()
        .Class<SocialPlatforms::ILocalUser>()
        .Class<SocialPlatforms::IAchievement>()
        .Class<SocialPlatforms::IAchievementDescription>()
        .Class<SocialPlatforms::IScore>()
        .Class<SocialPlatforms::ILeaderboard>()
        .Class<SocialPlatforms::ISocialPlatform>()
        .Class<SocialPlatforms::Impl::UserProfile>()
        .Class<SocialPlatforms::Impl::LocalUser>()
        .Class<SocialPlatforms::Impl::Achievement>()
        .Class<SocialPlatforms::Impl::AchievementDescription>()
        .Class<SocialPlatforms::Impl::Score>()
        .Class<SocialPlatforms::Impl::Leaderboard>()
        .Class<SocialPlatforms::GameCenter::GcUserProfileData>()
        .Class<SocialPlatforms::GameCenter::GcAchievementDescriptionData>()
        .Class<SocialPlatforms::GameCenter::GcAchievementData>()
        .Class<SocialPlatforms::GameCenter::GcScoreData>()
        .Class<SocialPlatforms::GameCenter::GcLeaderboard>()
        .Class<SocialPlatforms::GameCenter::GameCenterPlatform>()
        .Class<SocialPlatforms::ActivePlatform>()
        .Class<Social>()
        .Class<Resources>()
        .Class<AssetBundle>()
        .Class<TextAsset>();
    using namespace QuarnEngine::Events;
    // The using directive above makes the Events names visible from here to the end of the
    // function, so a name added later must not clash with them. The forms with empty angle
    // brackets are the zero-argument ones. CachedInvokableCallBody supplies a ready definition
    // through the other overload of Class, which takes a value instead of a template argument.
    assembly.Class<PersistentListenerMode>()
        .Class<QuarnEventCallState>()
        .Class<ArgumentCache>()
        .Class<PersistentCall>()
        .Class<PersistentCallGroup>()
        .Class<InvokableCallList>()
        .Class<BaseInvokableCall>()
        .Class<InvokableCall<>>()
        .Class<QuarnEventBase>()
        .Class<QuarnEvent<>>()
        .Class<QuarnAction<>>()
        .Class(CachedInvokableCallBody::Definition());
    // Adds the forms with one to four arguments: three definitions a pass, the action, the
    // invokable call and the event, so twelve in all. Arity 0 is left out because the
    // empty-bracket types above already cover it. Raising the limit means all three definition
    // functions must accept the larger count.
    for (int arity = 1; arity <= 4; ++arity)
        assembly.Class(EventsInternal::ActionDefinition(arity)).Class(InvokableCallBody::Definition(arity)).Class(EventsInternal::EventDefinition(arity));
    // Value types for vectors, rotation, geometry and colour, with the mathematics helpers and the
    // gradient types. Plane and Ray are both here, and Plane's bound Raycast takes a Ray as its
    // argument.
    assembly.Class<Vector2>()
        .Class<Vector3>()
        .Class<Vector4>()
        .Class<Quaternion>()
        .Class<Matrix4x4>()
        .Class<Bounds>()
        .Class<Ray>()
        .Class<Plane>()
        .Class<Rect>()
        .Class<Color>()
        .Class<Color32>()
        .Class<Mathf>()
        .Class<Random>()
        .Class<LayerMask>()
        .Class<Gradient>()
        .Class<GradientColorKey>()
        .Class<GradientAlphaKey>();
    // The 3D and 2D query classes with their hit records, bodies, colliders and terrain. One call
    // form serves a class, a struct and an enum alike, as Physics, RaycastHit and ForceMode show.
    // RaycastHit is listed ahead of Collider, the type of one of its fields, so this list does not
    // put field types first.
    assembly.Class<Physics>()
        .Class<RaycastHit>()
        .Class<ForceMode>()
        .Class<Rigidbody>()
        .Class<Collider>()
        .Class<BoxCollider>()
        .Class<TerrainCollider>()
        .Class<Terrain>()
        .Class<TerrainData>()
        .Class<TerrainChangedFlags>()
        .Class<TerrainRenderFlags>()
        .Class<TreeInstance>()
        .Class<Physics2D>()
        .Class<RaycastHit2D>()
        .Class<Collider2D>()
        .Class<Rigidbody2D>();
    // The contact and collision types stand apart from the queries above; the 2D ones are separate
    // types, not variants of the 3D ones, so each dimension has its own entries.
    assembly.Class<ContactPoint>().Class<Collision>().Class<ContactPoint2D>().Class<Collision2D>().Class<ControllerColliderHit>();
    // Cameras, lights, materials and textures, with the enums their interfaces use. Those enums
    // are entries of their own, so a new one has to be added beside the class that exposes it.
    assembly.Class<Camera>()
        .Class<CameraClearFlags>()
        .Class<TransparencySortMode>()
        .Class<Light>()
        .Class<Renderer>()
        .Class<Graphics>()
        .Class<QualitySettings>()
        .Class<ColorSpace>()
        .Class<Shader>()
        .Class<Material>()
        .Class<Texture>()
        .Class<Texture2D>()
        .Class<RenderTexture>()
        .Class<TextureFormat>()
        .Class<RenderTextureFormat>()
        .Class<RenderBuffer>();
    // Mesh, sprite, gizmo and particle types. DataUtility lives in the nested Sprites namespace
    // and is therefore qualified, since the using directives in this function do not open that
    // namespace.
    assembly.Class<Mesh>().Class<MeshFilter>().Class<MeshRenderer>().Class<BoneWeight>().Class<MeshTopology>().Class<Sprite>()
        .Class<SpriteRenderer>().Class<SpriteMeshType>().Class<Sprites::DataUtility>().Class<Gizmos>().Class<Particle>();
    // Time, display and input types. DisplaysUpdatedDelegate is nested in Display and is added in
    // its own right, and the keyboard's constructor argument record is listed as well as the
    // keyboard itself.
    assembly.Class<Time>()
        .Class<Screen>()
        .Class<Display>()
        .Class<Display::DisplaysUpdatedDelegate>()
        .Class<GUIStateObjects>()
        .Class<UserAuthorizationDialog>()
        .Class<Input>()
        .Class<Touch>()
        .Class<TouchPhase>()
        .Class<IMECompositionMode>()
        .Class<KeyCode>()
        .Class<TouchScreenKeyboardType>()
        .Class<TouchScreenKeyboard_InternalConstructorHelperArguments>()
        .Class<TouchScreenKeyboard>();
    // Logging, application and device information types, and stored preferences with their
    // exception. Application::LogCallback is a nested type with its own entry next to Application.
    assembly.Class<LogType>()
        .Class<Debug>()
        .Class<Application>()
        .Class<Application::LogCallback>()
        .Class<RuntimePlatform>()
        .Class<SystemLanguage>()
        .Class<NetworkReachability>()
        .Class<iPhoneGeneration>()
        .Class<UserAuthorization>()
        .Class<PlayerPrefs>()
        .Class<PlayerPrefsException>()
        .Class<SystemInfo>()
        .Class<iPhone>()
        .Class<Resolution>()
        .Class<CacheIndex>();
    // Both helpers receive this same builder, so their types join the same assembly and not a
    // separate one. Control then comes back here for the audio and animation types.
    RegisterTextAndCanvasClasses(assembly);
    RegisterGUIClasses(assembly);
    // The two PCM callbacks are nested in AudioClip and are listed one by one; WebCamDevice shares
    // this group with the sound types.
    assembly.Class<AudioClip>()
        .Class<AudioClip::PCMReaderCallback>()
        .Class<AudioClip::PCMSetPositionCallback>()
        .Class<AudioSource>()
        .Class<WebCamDevice>();
    // The last group covers clips, curves, the two animation players and the skeleton description
    // records. Animation::Enumerator is distinct from Transform::Enumerator, so each is qualified
    // by its outer class and added separately.
    assembly.Class<PlayMode>()
        .Class<Motion>()
        .Class<AnimationClip>()
        .Class<RuntimeAnimatorController>()
        .Class<AnimationState>()
        .Class<Animation>()
        .Class<Animation::Enumerator>()
        .Class<Keyframe>()
        .Class<AnimationCurve>()
        .Class<AnimationEvent>()
        .Class<Animator>()
        .Class<AnimatorStateInfo>()
        .Class<AnimatorTransitionInfo>()
        .Class<AnimationInfo>()
        .Class<SkeletonBone>()
        .Class<HumanLimit>()
        .Class<HumanBone>();
}
