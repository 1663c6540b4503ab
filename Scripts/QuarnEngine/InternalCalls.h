// The internal calls of the scripting interface: one row per call, read by both sides.
//
//   X(Slot, "script-side name", NativeFunction, Result, (Arguments...))
//
// The script side gets one slot per row (`QuarnEngine::ICalls::Slot`, resolved on first use by the
// script-side name, then by the part before "("); the engine's binding table (Classes/Native)
// registers NativeFunction under the part before "(" and checks at compile time that its signature
// passes the same words as (Arguments...) -> Result. A call is added by adding its row here and
// defining its native function; a row whose native function is missing or takes other arguments
// does not build.
//
// Signatures name what crosses (fully qualified: both sides expand them): script objects as pointers to their class (the object header),
// enumerators as System::Object*, arrays as System::Array*, structures by pointer (the INTERNAL_
// companions; a by-reference float as float*), structure results and the few structure arguments
// the interface passes so by value, bool, int32_t, float and enumerations by value. A member typed with a class that
// has not landed yet names the nearest class that has (Component for the shortcut accessors).
//
// Areas are listed in QUARN_ICALL_AREAS; a later area adds its macro and one line there (in
// QUARN_ICALL_ENGINE_AREAS unless its bindings need a library above the player).
#pragma once

#include <cstdint>

namespace System
{
// The root of the script-side class library, and a different class from QuarnEngine::Object below.
// Rows fall back to it where the signature has no closer class to name: the enumerator of
// MonoBehaviour_StartCoroutine_Auto, the free argument of GameObject_SendMessage, the last
// argument of both GetComponentsForListInternal rows, and the instance itself in the WWW and
// GcLeaderboard rows. The C++ type then no longer says what arrives, so the quoted script-side
// name is the place to look for the real parameter type.
class Object;
// Strings cross as pointers to the script-side string in both directions, as in
// PlayerPrefs_GetString, which takes two of them and returns a third. Several rows take two
// strings side by side, PlayerPrefs_TrySetSetString among them. The C++ types of such neighbours
// are identical, so a swap at a call still compiles; keep to the order in the quoted name.
class String;
// A script class handed over as a value, which lets one row serve any requested class:
// Object_FindObjectsOfType and the GetComponent rows take the wanted type this way instead of
// having a row per class. Its place in the list is not uniform. Resources_Load takes the string
// and then the type, while Resources_GetBuiltinResource takes the type and then the string, so
// copying a call from one to the other needs the arguments turned round.
class Type;
// Every array crosses as this one class, so the element type survives only in the quoted name. In
// WWW_InitWWW a System.Byte[] and a System.String[] both become System::Array*, and only their
// position tells them apart. Most rows return a new kind of result through it, such as
// Physics_INTERNAL_CALL_RaycastAll, but Physics2D_INTERNAL_CALL_GetRayIntersectionNonAlloc takes
// an array from its caller and answers with an int32_t.
class Array;
// Needed by Debug_Internal_LogException, which hands over the exception object itself together
// with a QuarnEngine::Object. Its neighbour Debug_Internal_Log takes an int32_t and a string in
// front of that object instead, so the two log rows are not interchangeable. The exception is an
// ordinary argument here: the row passes it as data, and nothing in the signature throws it.
class Exception;
} // namespace System

namespace QuarnEngine
{
// The engine's own object class, which a bare "Object" would find inside QuarnEngine::ICalls,
// where the rows expand. That is why rows spell out either QuarnEngine::Object or System::Object.
// It is also the result type of loads whose class depends on an argument or is not named more
// closely: Resources_Load, AssetBundle_Load and WWW_GetTexture all return it, and the caller has
// to narrow the result to the class it expects.
class Object;
// The instance of the shortcut accessors and the general result of component lookups:
// Component_GetComponent, GameObject_GetComponent and GameObject_Internal_AddComponentWithType all
// return this class whatever type was asked for, so the caller narrows the pointer. Some accessors
// return classes that are not in this list, such as Camera, Light and Renderer. That works because
// macro bodies are not parsed until they expand; those names have to be declared before the slot
// block at the end of the header.
class Component;
// Shows the two ways a structure comes back. Transform_INTERNAL_get_position returns void and
// takes a Vector3* for the result, whereas Transform_INTERNAL_CALL_TransformPoint returns a
// Vector3 by value and uses its pointer for the input. A pointer in a row therefore does not by
// itself tell input from output; look at the result type and the accessor name. Parenting also has
// two rows: Transform_set_parentInternal takes just the parent, Transform_SetParent adds a bool.
class Transform;
// Creation takes an existing script object: GameObject_Internal_CreateGameObject receives the
// instance and a string and returns void, so the script side has to allocate the object before the
// call. Its list lookup differs from the one on Component although the method name is the same:
// GameObject_GetComponentsForListInternal passes three bools between the second type and the final
// object, the Component row only two. Bools convert silently, so count them when adapting a call.
class GameObject;
// The class on which the enabled flag is read and written. Behaviour_get_enabled and
// Behaviour_set_enabled form a pair, while Behaviour_get_isActiveAndEnabled is a separate read
// with no setter row. The MonoBehaviour rows live in the same area macro, so a program that takes
// this area gets both classes' calls together.
class Behaviour;
// Its constructor is itself an internal call. The script-side name is
// "QuarnEngine.MonoBehaviour::.ctor()", and since a dot cannot stand in a C++ identifier the slot
// is called MonoBehaviour__ctor. The coroutine rows also show why method names must differ:
// stopping goes by string, by enumerator or by Coroutine through three separately named rows,
// because the part before "(" is the key and overloads of one name would share it.
class MonoBehaviour;
// Has two kinds of creation rows. ScriptableObject_Internal_CreateScriptableObject returns void
// and is given an instance that already exists, while ScriptableObject_CreateInstance and
// ScriptableObject_CreateInstanceFromType return the instance. The last two differ in more than
// their argument: one takes a string, the other a System::Type, and their names differ too, which
// keeps their registration keys apart once the parameter list is cut off at "(".
class ScriptableObject;
// The handle that ties starting to stopping. Both MonoBehaviour_StartCoroutine_Auto and
// MonoBehaviour_StartCoroutine return it, and MonoBehaviour_StopCoroutine_Auto takes it back
// together with the behaviour. Coroutine_ReleaseCoroutine is called on the handle alone, without a
// behaviour, and sits in the Miscellaneous area instead of next to the rows that produce the
// handle.
class Coroutine;
// Returned by Application_LoadLevelAsync and given up through AsyncOperation_InternalDestroy. The
// two rows belong to different groups: the destroy row is in the Loading area, which programs
// without the player register too, while the level load is in the Application area, listed with
// the player's areas. Moving either row to the other group changes which programs must provide its
// native function.
class AsyncOperation;
// A request that is asked for its product later: AssetBundleCreateRequest_get_assetBundle takes
// the request and returns the AssetBundle. AssetBundleCreateRequest_DisableCompatibilityChecks has
// no argument besides the request, so it acts through that instance and there is no value to
// switch the checks back on with.
class AssetBundleCreateRequest;
// Comes out of AssetBundleCreateRequest_get_assetBundle and is then the instance of
// AssetBundle_Load. That load mirrors Resources_Load, with the same string and type in the same
// order, but has the bundle in front: the quoted name lists two parameters and the C++ signature
// three, because an instance method's own object is not part of the script-side parameter list.
class AssetBundle;
// Used by the single row TextAsset_get_text, which turns the asset into a System::String. The row
// is kept in the Miscellaneous area, so it is available to programs that register just the engine
// areas and does not depend on the player.
class TextAsset;
class Gradient;
// Reached through the shortcut accessors of Component and GameObject and through
// Collider_get_attachedRigidbody. Its rows show how the instance is written.
// Rigidbody_INTERNAL_CALL_MovePosition names the body in the quoted list, so both lists have two
// entries. Rigidbody_INTERNAL_get_position leaves it out, so the name has one parameter and the
// signature two. In a new row the C++ list must hold the instance first in either case.
class Rigidbody;
// The general 3D collider, which has one row here, Collider_get_attachedRigidbody. The result is
// the 3D Rigidbody; the 2D collider has its own row with its own body class, and the two families
// do not mix. Physics_INTERNAL_CALL_OverlapSphere returns a plain System::Array, so this class
// does not appear in that row's C++ types.
class Collider;
// Both of its rows, for center and size, are getters of the same form: void result, the collider
// first, then a Vector3* for the value. Because the two signatures are identical, using one slot
// in place of the other compiles without complaint, and only the slot name keeps the two apart.
// There is no setter row beside them in the Physics area.
class BoxCollider;
// Its one row, TerrainCollider_set_terrainData, is a setter, so it returns void and takes the
// collider followed by the data. The row is kept in the Physics area and not in the Terrain one.
// Both areas belong to QUARN_ICALL_PHYSICS_AREAS, so a program that registers that group gets them
// together.
class TerrainCollider;
// The second argument of TerrainCollider_set_terrainData. A pointer to a class crosses here, not a
// structure by address, although both look alike in C++: the quoted name tells them apart, since
// "QuarnEngine.TerrainData" has no "&" while by-reference structures such as
// "QuarnEngine.Vector3&" do.
class TerrainData;
// The 2D counterpart of Rigidbody, returned by Collider2D_get_attachedRigidbody. It is an
// unrelated declaration as far as this header shows, so a 2D body cannot be passed to a row that
// expects a Rigidbody*. The force and movement rows written here are for the 3D body.
class Rigidbody2D;
// Instance of two rows that spell it differently. Collider2D_get_attachedRigidbody leaves the
// collider out of its quoted parameter list, while Collider2D_INTERNAL_CALL_OverlapPoint lists it
// first and then the Vector2&. In C++ both begin with Collider2D*. A change to either row has to
// keep its quoted text as it is, since that text is what the slot resolves by.
class Collider2D;
// Result of two accessors, Component_get_guiText and GameObject_get_guiText. They are separate
// rows with separate native functions because the first argument differs in class, and a slot
// accepts exactly the pointer type in its signature. A change to what the shortcut returns has to
// be made in both rows.
class GUIText;
// Follows the same double pattern as GUIText, with Component_get_guiTexture and
// GameObject_get_guiTexture. The two screen classes are declared separately although their rows
// look alike, so the compiler rejects a text pointer where a texture pointer is expected. With a
// shared base class in the rows that check would be lost.
class GUITexture;
// Returned by Component_get_animation. Unlike the audio, light and renderer shortcuts, this one
// has no twin in the GameObject area, so code that holds a GameObject has to get there by another
// lookup, for example GameObject_GetComponent with the wanted type. The row itself is in the
// Component area and does not depend on the Animation area.
class Animation;
// Result of Component_get_audio and GameObject_get_audio. Both rows are in engine areas, so the
// class must be declared even for programs that never play a sound through these slots: the slot
// declarations at the end of the header expand every row of every area, whichever of them a
// program registers or calls.
class AudioSource;
// Passed by address in the 2D queries and in Input_INTERNAL_set_compositionCursorPos. In the 2D
// ray rows two Vector2 pointers come first and have the same type, so exchanging them still
// compiles. Not every 2D-looking value uses this structure: Input_get_mouseScrollDelta returns a
// Vector3, and a caller that wants two components has to convert the result itself.
struct Vector2;
// An incomplete type is enough here even for rows that return it by value, such as
// Transform_INTERNAL_CALL_TransformDirection, because merely naming a function type does not need
// its parameter or result types complete. Code that calls such a slot, or defines its native
// function, must include the full structure. In rows with several Vector3 pointers, such as
// Rigidbody_INTERNAL_CALL_AddForceAtPosition, only the position in the list distinguishes them.
struct Vector3;
// Crosses by address as an argument and by value as a result. The two Euler rows are mirror
// images: Quaternion_INTERNAL_CALL_Internal_ToEulerRad takes a Quaternion* and returns a Vector3,
// while Quaternion_INTERNAL_CALL_Internal_FromEulerRad takes a Vector3* and returns a Quaternion.
// The names end in Rad, so a caller working in degrees must convert: 180 degrees has to go in as
// about 3.14159.
struct Quaternion;
// Holds the one structure argument by value in the Math area: Matrix4x4_get_isIdentity is an
// instance getter with no "&" in its name and takes a whole Matrix4x4, not a pointer. Inversion
// has two forms as well. Matrix4x4_INTERNAL_CALL_Inverse returns the matrix, while
// Matrix4x4_INTERNAL_CALL_Invert returns a bool and takes two matrix addresses, so its caller has
// to supply storage for both and look at the bool.
struct Matrix4x4;
// Its three rows do not agree on the argument order. The Contains and SqrDistance rows take the
// Bounds* first and then the point, but Bounds_INTERNAL_CALL_Internal_IntersectRay takes the Ray*
// first, then the Bounds*, then a float*. That row's result is a bool, so a distance can only come
// back through the float's address, which must therefore point to real storage.
struct Bounds;
// Passed by address in Bounds_INTERNAL_CALL_Internal_IntersectRay and in the 2D row
// Physics2D_INTERNAL_CALL_GetRayIntersectionNonAlloc. The other ray queries do not use it: they
// take two separate vectors, so a caller that holds a Ray has to split it before calling
// Physics_INTERNAL_CALL_Internal_Raycast.
struct Ray;
// The third argument of Physics_INTERNAL_CALL_Internal_Raycast. The row's result is just a bool,
// so details of a hit can travel back only through this address, and the caller needs to check the
// bool before it relies on them. The query for several hits has no such argument, as it returns a
// System::Array instead.
struct RaycastHit;
// Handled differently from its 3D counterpart. Physics2D_INTERNAL_CALL_Internal_Raycast returns
// void, so there is no bool to test: the caller has to judge from the structure whether something
// was hit, and the structure's address comes last, not third. In the NonAlloc query the hits go
// into an array given by the caller, and the int32_t result is a separate value.
struct RaycastHit2D;
// Display_GetRenderingBuffersImpl takes two of these by address behind the display handle. Both
// have the same type, so order alone separates them. The handle itself is a System.IntPtr on the
// script side and a void* in C++, which means the compiler accepts any object pointer in its
// place, including one of these buffers.
struct RenderBuffer;
// Returned by value from Input_GetTouch, which takes an int32_t index. The count comes from a
// separate row, Input_get_touchCount, so a caller reads the count and then asks for indices 0 to
// count - 1; with a count of 2 that is 0 and 1. The full structure is needed wherever the slot is
// called, as the caller has to provide room for the result.
struct Touch;
// Instance of the keyboard rows, with one exception: TouchScreenKeyboard_set_hideInput takes only
// a bool, so it is a static setting that belongs to no particular keyboard. The helper row takes
// an existing instance and returns void, so the script object is there before its native part is
// set up, and TouchScreenKeyboard_Destroy is the row that gives the native part up again.
class TouchScreenKeyboard;
// Bundles the plain options of the keyboard constructor so that they cross as one address. The two
// strings are not inside it but follow as separate arguments, because they are script objects with
// their own pointer type. The quoted name lists three parameters, this structure and the strings;
// the C++ signature has four, as the keyboard instance comes first.
struct TouchScreenKeyboard_InternalConstructorHelperArguments;
// Giving the underlying type makes this a complete type without its list of values, so rows can
// pass it by value and callers can hold one. The definition elsewhere has to repeat int32_t, or
// the two declarations conflict. It is the last argument of both force rows,
// Rigidbody_INTERNAL_CALL_AddForce and Rigidbody_INTERNAL_CALL_AddForceAtPosition, after one
// vector in the first and two in the second.
enum class ForceMode : int32_t;
// Argument of Input_set_imeCompositionMode, which has no matching getter row in the Input area, so
// script code that needs the current mode has to remember what it set. As a scoped enumeration it
// does not convert from a plain number: a caller that holds an int32_t must cast explicitly.
enum class IMECompositionMode : int32_t;
// Result of Application_get_platform. The neighbouring questions, such as Application_get_isEditor
// and Application_get_isWebPlayer, are separate bool rows with their own native functions, so a
// change to what the platform row reports does not alter their answers.
enum class RuntimePlatform : int32_t;
// Result of Application_get_systemLanguage, a static row with an empty argument list. Because the
// result is a 32-bit number under the enumeration, the numeric values are part of the agreement
// between the two sides: renumbering the enumeration on one side alone would still build and would
// silently report another language.
enum class SystemLanguage : int32_t;
// Result of Application_get_internetReachability. It is an enumeration and not a bool, and a
// scoped one does not turn into a condition by itself, so callers compare it with a named value
// and cannot write the call directly inside an if.
enum class NetworkReachability : int32_t;
// Result of iPhone_get_generation, whose row is part of the Application area and is therefore
// declared on every platform the header is built for. By the rule for rows, any program that binds
// this area must have the native function, even where the question makes little sense.
enum class iPhoneGeneration : int32_t;
// Argument of Object_set_hideFlags. The Object area has no getter row for it, although the name
// has both a getter and a setter there. A scoped enumeration has no built-in "|", so combining
// several flags into the one argument takes casts or an operator defined with the enumeration.
enum class HideFlags : int32_t;
// The last argument of GameObject_SendMessage. The quoted name lists three parameters (string,
// object, options), and the C++ signature has four because the GameObject comes first. The options
// go by value, while the argument in front of them is a System::Object*, so a number sent with a
// message has to be boxed first.
enum class SendMessageOptions : int32_t;
} // namespace QuarnEngine

// ---- Object ---------------------------------------------------------------------------------------
#define QUARN_ICALLS_OBJECT(X)                                                                                              \
    X(Object_CompareBaseObjectsInternal, "QuarnEngine.Object::CompareBaseObjectsInternal(QuarnEngine.Object,QuarnEngine.Object)", \
      Object_CUSTOM_CompareBaseObjectsInternal, bool, (QuarnEngine::Object*, QuarnEngine::Object*))                         \
    X(Object_Internal_CloneSingle, "QuarnEngine.Object::Internal_CloneSingle(QuarnEngine.Object)",                          \
      Object_CUSTOM_Internal_CloneSingle, QuarnEngine::Object*, (QuarnEngine::Object*))                                     \
    X(Object_INTERNAL_CALL_Internal_InstantiateSingle,                                                                      \
      "QuarnEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(QuarnEngine.Object,QuarnEngine.Vector3&,QuarnEngine.Quaternion&)", \
      Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle, QuarnEngine::Object*, (QuarnEngine::Object*, QuarnEngine::Vector3*, QuarnEngine::Quaternion*)) \
    X(Object_Destroy, "QuarnEngine.Object::Destroy(QuarnEngine.Object,System.Single)", Object_CUSTOM_Destroy, void,         \
      (QuarnEngine::Object*, float))                                                                                        \
    X(Object_DestroyImmediate, "QuarnEngine.Object::DestroyImmediate(QuarnEngine.Object,System.Boolean)",                   \
      Object_CUSTOM_DestroyImmediate, void, (QuarnEngine::Object*, bool))                                                   \
    X(Object_FindObjectsOfType, "QuarnEngine.Object::FindObjectsOfType(System.Type)", Object_CUSTOM_FindObjectsOfType,      \
      System::Array*, (System::Type*))                                                                                      \
    X(Object_FindSceneObjectsOfType, "QuarnEngine.Object::FindSceneObjectsOfType(System.Type)",                             \
      Object_CUSTOM_FindSceneObjectsOfType, System::Array*, (System::Type*))                                                \
    X(Object_get_name, "QuarnEngine.Object::get_name()", Object_Get_Custom_PropName, System::String*, (QuarnEngine::Object*)) \
    X(Object_set_name, "QuarnEngine.Object::set_name(System.String)", Object_Set_Custom_PropName, void,                     \
      (QuarnEngine::Object*, System::String*))                                                                              \
    X(Object_set_hideFlags, "QuarnEngine.Object::set_hideFlags(QuarnEngine.HideFlags)", Object_Set_Custom_PropHideFlags,    \
      void, (QuarnEngine::Object*, QuarnEngine::HideFlags))                                                                 \
    X(Object_ToString, "QuarnEngine.Object::ToString()", Object_CUSTOM_ToString, System::String*, (QuarnEngine::Object*))

// ---- Component ------------------------------------------------------------------------------------
#define QUARN_ICALLS_COMPONENT(X)                                                                                           \
    X(Component_InternalGetTransform, "QuarnEngine.Component::InternalGetTransform()",                                      \
      Component_CUSTOM_InternalGetTransform, QuarnEngine::Transform*, (QuarnEngine::Component*))                            \
    X(Component_get_rigidbody, "QuarnEngine.Component::get_rigidbody()", Component_Get_Custom_PropRigidbody,                \
      QuarnEngine::Rigidbody*, (QuarnEngine::Component*))                                                                   \
    X(Component_get_camera, "QuarnEngine.Component::get_camera()", Component_Get_Custom_PropCamera, QuarnEngine::Camera*,    \
      (QuarnEngine::Component*))                                                                                            \
    X(Component_get_light, "QuarnEngine.Component::get_light()", Component_Get_Custom_PropLight, QuarnEngine::Light*,       \
      (QuarnEngine::Component*))                                                                                            \
    X(Component_get_animation, "QuarnEngine.Component::get_animation()", Component_Get_Custom_PropAnimation,                \
      QuarnEngine::Animation*, (QuarnEngine::Component*))                                                                   \
    X(Component_get_renderer, "QuarnEngine.Component::get_renderer()", Component_Get_Custom_PropRenderer, QuarnEngine::Renderer*, \
      (QuarnEngine::Component*))                                                                                            \
    X(Component_get_audio, "QuarnEngine.Component::get_audio()", Component_Get_Custom_PropAudio, QuarnEngine::AudioSource*, \
      (QuarnEngine::Component*))                                                                                            \
    X(Component_get_guiText, "QuarnEngine.Component::get_guiText()", Component_Get_Custom_PropGuiText, QuarnEngine::GUIText*, \
      (QuarnEngine::Component*))                                                                                            \
    X(Component_get_guiTexture, "QuarnEngine.Component::get_guiTexture()", Component_Get_Custom_PropGuiTexture,             \
      QuarnEngine::GUITexture*, (QuarnEngine::Component*))                                                                   \
    X(Component_InternalGetGameObject, "QuarnEngine.Component::InternalGetGameObject()",                                    \
      Component_CUSTOM_InternalGetGameObject, QuarnEngine::GameObject*, (QuarnEngine::Component*))                          \
    X(Component_GetComponent, "QuarnEngine.Component::GetComponent(System.Type)", Component_CUSTOM_GetComponent,            \
      QuarnEngine::Component*, (QuarnEngine::Component*, System::Type*))                                                    \
    X(Component_GetComponentsWithCorrectReturnType,                                                                         \
      "QuarnEngine.Component::GetComponentsWithCorrectReturnType(System.Type)",                                             \
      Component_CUSTOM_GetComponentsWithCorrectReturnType, System::Array*, (QuarnEngine::Component*, System::Type*))        \
    X(Component_GetComponentsForListInternal,                                                                               \
      "QuarnEngine.Component::GetComponentsForListInternal(System.Type,System.Type,System.Boolean,System.Boolean,System.Object)", \
      Component_CUSTOM_GetComponentsForListInternal, void,                                                                  \
      (QuarnEngine::Component*, System::Type*, System::Type*, bool, bool, System::Object*))

// ---- GameObject -----------------------------------------------------------------------------------
#define QUARN_ICALLS_GAMEOBJECT(X)                                                                                          \
    X(GameObject_Internal_CreateGameObject,                                                                                 \
      "QuarnEngine.GameObject::Internal_CreateGameObject(QuarnEngine.GameObject,System.String)",                            \
      GameObject_CUSTOM_Internal_CreateGameObject, void, (QuarnEngine::GameObject*, System::String*))                       \
    X(GameObject_Internal_AddComponentWithType, "QuarnEngine.GameObject::Internal_AddComponentWithType(System.Type)",       \
      GameObject_CUSTOM_Internal_AddComponentWithType, QuarnEngine::Component*, (QuarnEngine::GameObject*, System::Type*))  \
    X(GameObject_GetComponent, "QuarnEngine.GameObject::GetComponent(System.Type)", GameObject_CUSTOM_GetComponent,         \
      QuarnEngine::Component*, (QuarnEngine::GameObject*, System::Type*))                                                   \
    X(GameObject_GetComponentsInternal,                                                                                     \
      "QuarnEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean)", \
      GameObject_CUSTOM_GetComponentsInternal, System::Array*, (QuarnEngine::GameObject*, System::Type*, bool, bool, bool, bool)) \
    X(GameObject_GetComponentsForListInternal,                                                                              \
      "QuarnEngine.GameObject::GetComponentsForListInternal(System.Type,System.Type,System.Boolean,System.Boolean,System.Boolean,System.Object)", \
      GameObject_CUSTOM_GetComponentsForListInternal, void,                                                                 \
      (QuarnEngine::GameObject*, System::Type*, System::Type*, bool, bool, bool, System::Object*))                          \
    X(GameObject_get_transform, "QuarnEngine.GameObject::get_transform()", GameObject_Get_Custom_PropTransform,             \
      QuarnEngine::Transform*, (QuarnEngine::GameObject*))                                                                  \
    X(GameObject_get_rigidbody, "QuarnEngine.GameObject::get_rigidbody()", GameObject_Get_Custom_PropRigidbody,             \
      QuarnEngine::Rigidbody*, (QuarnEngine::GameObject*))                                                                  \
    X(GameObject_get_light, "QuarnEngine.GameObject::get_light()", GameObject_Get_Custom_PropLight, QuarnEngine::Light*,     \
      (QuarnEngine::GameObject*))                                                                                           \
    X(GameObject_get_renderer, "QuarnEngine.GameObject::get_renderer()", GameObject_Get_Custom_PropRenderer,                \
      QuarnEngine::Renderer*, (QuarnEngine::GameObject*))                                                                   \
    X(GameObject_get_audio, "QuarnEngine.GameObject::get_audio()", GameObject_Get_Custom_PropAudio, QuarnEngine::AudioSource*, \
      (QuarnEngine::GameObject*))                                                                                           \
    X(GameObject_get_guiText, "QuarnEngine.GameObject::get_guiText()", GameObject_Get_Custom_PropGuiText, QuarnEngine::GUIText*, \
      (QuarnEngine::GameObject*))                                                                                           \
    X(GameObject_get_guiTexture, "QuarnEngine.GameObject::get_guiTexture()", GameObject_Get_Custom_PropGuiTexture,          \
      QuarnEngine::GUITexture*, (QuarnEngine::GameObject*))                                                                  \
    X(GameObject_get_layer, "QuarnEngine.GameObject::get_layer()", GameObject_Get_Custom_PropLayer, int32_t,                \
      (QuarnEngine::GameObject*))                                                                                           \
    X(GameObject_set_layer, "QuarnEngine.GameObject::set_layer(System.Int32)", GameObject_Set_Custom_PropLayer, void,       \
      (QuarnEngine::GameObject*, int32_t))                                                                                  \
    X(GameObject_set_isStatic, "QuarnEngine.GameObject::set_isStatic(System.Boolean)", GameObject_Set_Custom_PropIsStatic,  \
      void, (QuarnEngine::GameObject*, bool))                                                                               \
    X(GameObject_get_active, "QuarnEngine.GameObject::get_active()", GameObject_Get_Custom_PropActive, bool,                \
      (QuarnEngine::GameObject*))                                                                                           \
    X(GameObject_SetActive, "QuarnEngine.GameObject::SetActive(System.Boolean)", GameObject_CUSTOM_SetActive, void,         \
      (QuarnEngine::GameObject*, bool))                                                                                     \
    X(GameObject_get_activeSelf, "QuarnEngine.GameObject::get_activeSelf()", GameObject_Get_Custom_PropActiveSelf,          \
      bool, (QuarnEngine::GameObject*))                                                                                     \
    X(GameObject_get_activeInHierarchy, "QuarnEngine.GameObject::get_activeInHierarchy()",                                  \
      GameObject_Get_Custom_PropActiveInHierarchy, bool, (QuarnEngine::GameObject*))                                        \
    X(GameObject_CompareTag, "QuarnEngine.GameObject::CompareTag(System.String)", GameObject_CUSTOM_CompareTag, bool,       \
      (QuarnEngine::GameObject*, System::String*))                                                                          \
    X(GameObject_SendMessage,                                                                                               \
      "QuarnEngine.GameObject::SendMessage(System.String,System.Object,QuarnEngine.SendMessageOptions)",                    \
      GameObject_CUSTOM_SendMessage, void, (QuarnEngine::GameObject*, System::String*, System::Object*, QuarnEngine::SendMessageOptions)) \
    X(GameObject_Find, "QuarnEngine.GameObject::Find(System.String)", GameObject_CUSTOM_Find, QuarnEngine::GameObject*,     \
      (System::String*))

// ---- Behaviour and MonoBehaviour ------------------------------------------------------------------
#define QUARN_ICALLS_BEHAVIOUR(X)                                                                                           \
    X(Behaviour_get_enabled, "QuarnEngine.Behaviour::get_enabled()", Behaviour_Get_Custom_PropEnabled, bool,                \
      (QuarnEngine::Behaviour*))                                                                                            \
    X(Behaviour_set_enabled, "QuarnEngine.Behaviour::set_enabled(System.Boolean)", Behaviour_Set_Custom_PropEnabled,        \
      void, (QuarnEngine::Behaviour*, bool))                                                                                \
    X(Behaviour_get_isActiveAndEnabled, "QuarnEngine.Behaviour::get_isActiveAndEnabled()",                                  \
      Behaviour_Get_Custom_PropIsActiveAndEnabled, bool, (QuarnEngine::Behaviour*))                                         \
    X(MonoBehaviour__ctor, "QuarnEngine.MonoBehaviour::.ctor()", MonoBehaviour_CUSTOM_MonoBehaviour, void,                  \
      (QuarnEngine::MonoBehaviour*))                                                                                        \
    X(MonoBehaviour_Invoke, "QuarnEngine.MonoBehaviour::Invoke(System.String,System.Single)",                               \
      MonoBehaviour_CUSTOM_Invoke, void, (QuarnEngine::MonoBehaviour*, System::String*, float))                             \
    X(MonoBehaviour_CancelInvoke, "QuarnEngine.MonoBehaviour::CancelInvoke(System.String)",                                 \
      MonoBehaviour_CUSTOM_CancelInvoke, void, (QuarnEngine::MonoBehaviour*, System::String*))                              \
    X(MonoBehaviour_StartCoroutine_Auto, "QuarnEngine.MonoBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)",  \
      MonoBehaviour_CUSTOM_StartCoroutine_Auto, QuarnEngine::Coroutine*, (QuarnEngine::MonoBehaviour*, System::Object*))    \
    X(MonoBehaviour_StartCoroutine, "QuarnEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)",               \
      MonoBehaviour_CUSTOM_StartCoroutine, QuarnEngine::Coroutine*, (QuarnEngine::MonoBehaviour*, System::String*, System::Object*)) \
    X(MonoBehaviour_StopCoroutine, "QuarnEngine.MonoBehaviour::StopCoroutine(System.String)",                               \
      MonoBehaviour_CUSTOM_StopCoroutine, void, (QuarnEngine::MonoBehaviour*, System::String*))                             \
    X(MonoBehaviour_StopCoroutineViaEnumerator_Auto,                                                                        \
      "QuarnEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)",                         \
      MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto, void, (QuarnEngine::MonoBehaviour*, System::Object*))           \
    X(MonoBehaviour_StopCoroutine_Auto, "QuarnEngine.MonoBehaviour::StopCoroutine_Auto(QuarnEngine.Coroutine)",             \
      MonoBehaviour_CUSTOM_StopCoroutine_Auto, void, (QuarnEngine::MonoBehaviour*, QuarnEngine::Coroutine*))

// ---- Layer masks, coroutines, scriptable objects, resources, text assets --------------------------------
#define QUARN_ICALLS_MISCELLANEOUS(X)                                                                                       \
    X(LayerMask_LayerToName, "QuarnEngine.LayerMask::LayerToName(System.Int32)", LayerMask_CUSTOM_LayerToName,              \
      System::String*, (int32_t))                                                                                           \
    X(LayerMask_NameToLayer, "QuarnEngine.LayerMask::NameToLayer(System.String)", LayerMask_CUSTOM_NameToLayer,             \
      int32_t, (System::String*))                                                                                           \
    X(Coroutine_ReleaseCoroutine, "QuarnEngine.Coroutine::ReleaseCoroutine()", Coroutine_CUSTOM_ReleaseCoroutine, void,     \
      (QuarnEngine::Coroutine*))                                                                                            \
    X(ScriptableObject_Internal_CreateScriptableObject,                                                                     \
      "QuarnEngine.ScriptableObject::Internal_CreateScriptableObject(QuarnEngine.ScriptableObject)",                        \
      ScriptableObject_CUSTOM_Internal_CreateScriptableObject, void, (QuarnEngine::ScriptableObject*))                      \
    X(ScriptableObject_CreateInstance, "QuarnEngine.ScriptableObject::CreateInstance(System.String)",                       \
      ScriptableObject_CUSTOM_CreateInstance, QuarnEngine::ScriptableObject*, (System::String*))                            \
    X(ScriptableObject_CreateInstanceFromType, "QuarnEngine.ScriptableObject::CreateInstanceFromType(System.Type)",         \
      ScriptableObject_CUSTOM_CreateInstanceFromType, QuarnEngine::ScriptableObject*, (System::Type*))                      \
    X(Resources_Load, "QuarnEngine.Resources::Load(System.String,System.Type)", Resources_CUSTOM_Load, QuarnEngine::Object*, \
      (System::String*, System::Type*))                                                                                     \
    X(Resources_GetBuiltinResource, "QuarnEngine.Resources::GetBuiltinResource(System.Type,System.String)",                 \
      Resources_CUSTOM_GetBuiltinResource, QuarnEngine::Object*, (System::Type*, System::String*))                          \
    X(TextAsset_get_text, "QuarnEngine.TextAsset::get_text()", TextAsset_Get_Custom_PropText, System::String*, (QuarnEngine::TextAsset*))

// ---- Asynchronous operations, asset bundles, downloads ----------------------------------------------
// The download object of the scripts is not there yet: its rows take it as a script object.
#define QUARN_ICALLS_LOADING(X)                                                                                             \
    X(AsyncOperation_InternalDestroy, "QuarnEngine.AsyncOperation::InternalDestroy()", AsyncOperation_CUSTOM_InternalDestroy, \
      void, (QuarnEngine::AsyncOperation*))                                                                                 \
    X(AssetBundleCreateRequest_get_assetBundle, "QuarnEngine.AssetBundleCreateRequest::get_assetBundle()",                  \
      AssetBundleCreateRequest_Get_Custom_PropAssetBundle, QuarnEngine::AssetBundle*, (QuarnEngine::AssetBundleCreateRequest*)) \
    X(AssetBundleCreateRequest_DisableCompatibilityChecks, "QuarnEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()", \
      AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks, void, (QuarnEngine::AssetBundleCreateRequest*))           \
    X(AssetBundle_Load, "QuarnEngine.AssetBundle::Load(System.String,System.Type)", AssetBundle_CUSTOM_Load,                \
      QuarnEngine::Object*, (QuarnEngine::AssetBundle*, System::String*, System::Type*))                                    \
    X(WWW_InitWWW, "QuarnEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])", WWW_CUSTOM_InitWWW, void,      \
      (System::Object*, System::String*, System::Array*, System::Array*))                                                   \
    X(WWW_DestroyWWW, "QuarnEngine.WWW::DestroyWWW(System.Boolean)", WWW_CUSTOM_DestroyWWW, void, (System::Object*, bool))  \
    X(WWW_get_isDone, "QuarnEngine.WWW::get_isDone()", WWW_Get_Custom_PropIsDone, bool, (System::Object*))                  \
    X(WWW_get_error, "QuarnEngine.WWW::get_error()", WWW_Get_Custom_PropError, System::String*, (System::Object*))          \
    X(WWW_get_responseHeadersString, "QuarnEngine.WWW::get_responseHeadersString()",                                        \
      WWW_Get_Custom_PropResponseHeadersString, System::String*, (System::Object*))                                         \
    X(WWW_get_bytes, "QuarnEngine.WWW::get_bytes()", WWW_Get_Custom_PropBytes, System::Array*, (System::Object*))           \
    X(WWW_GetTexture, "QuarnEngine.WWW::GetTexture(System.Boolean)", WWW_CUSTOM_GetTexture, QuarnEngine::Object*,          \
      (System::Object*, bool))

// ---- Transforms -----------------------------------------------------------------------------------
#define QUARN_ICALLS_TRANSFORM(X)                                                                                           \
    X(Transform_INTERNAL_get_position, "QuarnEngine.Transform::INTERNAL_get_position(QuarnEngine.Vector3&)",                \
      Transform_CUSTOM_INTERNAL_get_position, void, (QuarnEngine::Transform*, QuarnEngine::Vector3*))                       \
    X(Transform_INTERNAL_set_position, "QuarnEngine.Transform::INTERNAL_set_position(QuarnEngine.Vector3&)",                \
      Transform_CUSTOM_INTERNAL_set_position, void, (QuarnEngine::Transform*, QuarnEngine::Vector3*))                       \
    X(Transform_INTERNAL_get_localPosition, "QuarnEngine.Transform::INTERNAL_get_localPosition(QuarnEngine.Vector3&)",      \
      Transform_CUSTOM_INTERNAL_get_localPosition, void, (QuarnEngine::Transform*, QuarnEngine::Vector3*))                  \
    X(Transform_INTERNAL_set_localPosition, "QuarnEngine.Transform::INTERNAL_set_localPosition(QuarnEngine.Vector3&)",      \
      Transform_CUSTOM_INTERNAL_set_localPosition, void, (QuarnEngine::Transform*, QuarnEngine::Vector3*))                  \
    X(Transform_INTERNAL_get_localEulerAngles, "QuarnEngine.Transform::INTERNAL_get_localEulerAngles(QuarnEngine.Vector3&)", \
      Transform_CUSTOM_INTERNAL_get_localEulerAngles, void, (QuarnEngine::Transform*, QuarnEngine::Vector3*))               \
    X(Transform_INTERNAL_set_localEulerAngles, "QuarnEngine.Transform::INTERNAL_set_localEulerAngles(QuarnEngine.Vector3&)", \
      Transform_CUSTOM_INTERNAL_set_localEulerAngles, void, (QuarnEngine::Transform*, QuarnEngine::Vector3*))               \
    X(Transform_INTERNAL_get_rotation, "QuarnEngine.Transform::INTERNAL_get_rotation(QuarnEngine.Quaternion&)",             \
      Transform_CUSTOM_INTERNAL_get_rotation, void, (QuarnEngine::Transform*, QuarnEngine::Quaternion*))                    \
    X(Transform_INTERNAL_set_rotation, "QuarnEngine.Transform::INTERNAL_set_rotation(QuarnEngine.Quaternion&)",             \
      Transform_CUSTOM_INTERNAL_set_rotation, void, (QuarnEngine::Transform*, QuarnEngine::Quaternion*))                    \
    X(Transform_INTERNAL_get_localRotation, "QuarnEngine.Transform::INTERNAL_get_localRotation(QuarnEngine.Quaternion&)",   \
      Transform_CUSTOM_INTERNAL_get_localRotation, void, (QuarnEngine::Transform*, QuarnEngine::Quaternion*))               \
    X(Transform_INTERNAL_set_localRotation, "QuarnEngine.Transform::INTERNAL_set_localRotation(QuarnEngine.Quaternion&)",   \
      Transform_CUSTOM_INTERNAL_set_localRotation, void, (QuarnEngine::Transform*, QuarnEngine::Quaternion*))               \
    X(Transform_INTERNAL_get_localScale, "QuarnEngine.Transform::INTERNAL_get_localScale(QuarnEngine.Vector3&)",            \
      Transform_CUSTOM_INTERNAL_get_localScale, void, (QuarnEngine::Transform*, QuarnEngine::Vector3*))                     \
    X(Transform_INTERNAL_set_localScale, "QuarnEngine.Transform::INTERNAL_set_localScale(QuarnEngine.Vector3&)",            \
      Transform_CUSTOM_INTERNAL_set_localScale, void, (QuarnEngine::Transform*, QuarnEngine::Vector3*))                     \
    X(Transform_INTERNAL_get_lossyScale, "QuarnEngine.Transform::INTERNAL_get_lossyScale(QuarnEngine.Vector3&)",            \
      Transform_CUSTOM_INTERNAL_get_lossyScale, void, (QuarnEngine::Transform*, QuarnEngine::Vector3*))                     \
    X(Transform_INTERNAL_get_worldToLocalMatrix, "QuarnEngine.Transform::INTERNAL_get_worldToLocalMatrix(QuarnEngine.Matrix4x4&)", \
      Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix, void, (QuarnEngine::Transform*, QuarnEngine::Matrix4x4*))           \
    X(Transform_INTERNAL_get_localToWorldMatrix, "QuarnEngine.Transform::INTERNAL_get_localToWorldMatrix(QuarnEngine.Matrix4x4&)", \
      Transform_CUSTOM_INTERNAL_get_localToWorldMatrix, void, (QuarnEngine::Transform*, QuarnEngine::Matrix4x4*))           \
    X(Transform_get_parentInternal, "QuarnEngine.Transform::get_parentInternal()",                                          \
      Transform_Get_Custom_PropParentInternal, QuarnEngine::Transform*, (QuarnEngine::Transform*))                          \
    X(Transform_set_parentInternal, "QuarnEngine.Transform::set_parentInternal(QuarnEngine.Transform)",                     \
      Transform_Set_Custom_PropParentInternal, void, (QuarnEngine::Transform*, QuarnEngine::Transform*))                    \
    X(Transform_get_childCount, "QuarnEngine.Transform::get_childCount()",                                                  \
      Transform_Get_Custom_PropChildCount, int32_t, (QuarnEngine::Transform*))                                              \
    X(Transform_SetParent, "QuarnEngine.Transform::SetParent(QuarnEngine.Transform,System.Boolean)",                        \
      Transform_CUSTOM_SetParent, void, (QuarnEngine::Transform*, QuarnEngine::Transform*, bool))                           \
    X(Transform_INTERNAL_CALL_TransformDirection, "QuarnEngine.Transform::INTERNAL_CALL_TransformDirection(QuarnEngine.Transform,QuarnEngine.Vector3&)", \
      Transform_CUSTOM_INTERNAL_CALL_TransformDirection, QuarnEngine::Vector3, (QuarnEngine::Transform*, QuarnEngine::Vector3*)) \
    X(Transform_INTERNAL_CALL_InverseTransformDirection, "QuarnEngine.Transform::INTERNAL_CALL_InverseTransformDirection(QuarnEngine.Transform,QuarnEngine.Vector3&)", \
      Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection, QuarnEngine::Vector3, (QuarnEngine::Transform*, QuarnEngine::Vector3*)) \
    X(Transform_INTERNAL_CALL_TransformVector, "QuarnEngine.Transform::INTERNAL_CALL_TransformVector(QuarnEngine.Transform,QuarnEngine.Vector3&)", \
      Transform_CUSTOM_INTERNAL_CALL_TransformVector, QuarnEngine::Vector3, (QuarnEngine::Transform*, QuarnEngine::Vector3*)) \
    X(Transform_INTERNAL_CALL_InverseTransformVector, "QuarnEngine.Transform::INTERNAL_CALL_InverseTransformVector(QuarnEngine.Transform,QuarnEngine.Vector3&)", \
      Transform_CUSTOM_INTERNAL_CALL_InverseTransformVector, QuarnEngine::Vector3, (QuarnEngine::Transform*, QuarnEngine::Vector3*)) \
    X(Transform_INTERNAL_CALL_TransformPoint, "QuarnEngine.Transform::INTERNAL_CALL_TransformPoint(QuarnEngine.Transform,QuarnEngine.Vector3&)", \
      Transform_CUSTOM_INTERNAL_CALL_TransformPoint, QuarnEngine::Vector3, (QuarnEngine::Transform*, QuarnEngine::Vector3*)) \
    X(Transform_INTERNAL_CALL_InverseTransformPoint, "QuarnEngine.Transform::INTERNAL_CALL_InverseTransformPoint(QuarnEngine.Transform,QuarnEngine.Vector3&)", \
      Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint, QuarnEngine::Vector3, (QuarnEngine::Transform*, QuarnEngine::Vector3*)) \
    X(Transform_INTERNAL_CALL_LookAt, "QuarnEngine.Transform::INTERNAL_CALL_LookAt(QuarnEngine.Transform,QuarnEngine.Vector3&,QuarnEngine.Vector3&)", \
      Transform_CUSTOM_INTERNAL_CALL_LookAt, void, (QuarnEngine::Transform*, QuarnEngine::Vector3*, QuarnEngine::Vector3*)) \
    X(Transform_INTERNAL_CALL_RotateAroundInternal, "QuarnEngine.Transform::INTERNAL_CALL_RotateAroundInternal(QuarnEngine.Transform,QuarnEngine.Vector3&,System.Single)", \
      Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal, void, (QuarnEngine::Transform*, QuarnEngine::Vector3*, float))   \
    X(Transform_DetachChildren, "QuarnEngine.Transform::DetachChildren()",                                                  \
      Transform_CUSTOM_DetachChildren, void, (QuarnEngine::Transform*))                                                     \
    X(Transform_SetAsFirstSibling, "QuarnEngine.Transform::SetAsFirstSibling()",                                            \
      Transform_CUSTOM_SetAsFirstSibling, void, (QuarnEngine::Transform*))                                                  \
    X(Transform_SetSiblingIndex, "QuarnEngine.Transform::SetSiblingIndex(System.Int32)",                                    \
      Transform_CUSTOM_SetSiblingIndex, void, (QuarnEngine::Transform*, int32_t))                                           \
    X(Transform_GetSiblingIndex, "QuarnEngine.Transform::GetSiblingIndex()",                                                \
      Transform_CUSTOM_GetSiblingIndex, int32_t, (QuarnEngine::Transform*))                                                 \
    X(Transform_GetChild, "QuarnEngine.Transform::GetChild(System.Int32)",                                                  \
      Transform_CUSTOM_GetChild, QuarnEngine::Transform*, (QuarnEngine::Transform*, int32_t))

// ---- Time, random numbers and player preferences ------------------------------------------------
#define QUARN_ICALLS_TIME(X)                                                                                                \
    X(Time_get_time, "QuarnEngine.Time::get_time()",                                                                        \
      Time_Get_Custom_PropTime, float, ())                                                                                  \
    X(Time_get_deltaTime, "QuarnEngine.Time::get_deltaTime()",                                                              \
      Time_Get_Custom_PropDeltaTime, float, ())                                                                             \
    X(Time_get_unscaledTime, "QuarnEngine.Time::get_unscaledTime()",                                                        \
      Time_Get_Custom_PropUnscaledTime, float, ())                                                                          \
    X(Time_get_unscaledDeltaTime, "QuarnEngine.Time::get_unscaledDeltaTime()",                                              \
      Time_Get_Custom_PropUnscaledDeltaTime, float, ())                                                                     \
    X(Time_set_timeScale, "QuarnEngine.Time::set_timeScale(System.Single)",                                                 \
      Time_Set_Custom_PropTimeScale, void, (float))                                                                         \
    X(Time_get_realtimeSinceStartup, "QuarnEngine.Time::get_realtimeSinceStartup()",                                        \
      Time_Get_Custom_PropRealtimeSinceStartup, float, ())                                                                  \
    X(Random_Range, "QuarnEngine.Random::Range(System.Single,System.Single)",                                               \
      Random_CUSTOM_Range, float, (float, float))                                                                           \
    X(Random_RandomRangeInt, "QuarnEngine.Random::RandomRangeInt(System.Int32,System.Int32)",                               \
      Random_CUSTOM_RandomRangeInt, int32_t, (int32_t, int32_t))                                                            \
    X(PlayerPrefs_TrySetInt, "QuarnEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)",                              \
      PlayerPrefs_CUSTOM_TrySetInt, bool, (System::String*, int32_t))                                                       \
    X(PlayerPrefs_TrySetSetString, "QuarnEngine.PlayerPrefs::TrySetSetString(System.String,System.String)",                 \
      PlayerPrefs_CUSTOM_TrySetSetString, bool, (System::String*, System::String*))                                         \
    X(PlayerPrefs_GetInt, "QuarnEngine.PlayerPrefs::GetInt(System.String,System.Int32)",                                    \
      PlayerPrefs_CUSTOM_GetInt, int32_t, (System::String*, int32_t))                                                       \
    X(PlayerPrefs_GetString, "QuarnEngine.PlayerPrefs::GetString(System.String,System.String)",                             \
      PlayerPrefs_CUSTOM_GetString, System::String*, (System::String*, System::String*))

// ---- Debug log ---------------------------------------------------------------------------------------
#define QUARN_ICALLS_DEBUG(X)                                                                                               \
    X(Debug_Internal_Log, "QuarnEngine.Debug::Internal_Log(System.Int32,System.String,QuarnEngine.Object)",                 \
      Debug_CUSTOM_Internal_Log, void, (int32_t, System::String*, QuarnEngine::Object*))                                    \
    X(Debug_Internal_LogException, "QuarnEngine.Debug::Internal_LogException(System.Exception,QuarnEngine.Object)",         \
      Debug_CUSTOM_Internal_LogException, void, (System::Exception*, QuarnEngine::Object*))

// ---- Math value types (structures by address, results by value) ----------------------------------
#define QUARN_ICALLS_MATH(X)                                                                                                \
    X(Vector3_INTERNAL_CALL_Internal_OrthoNormalize2, "QuarnEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2(QuarnEngine.Vector3&,QuarnEngine.Vector3&)", \
      Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize2, void, (QuarnEngine::Vector3*, QuarnEngine::Vector3*))          \
    X(Quaternion_INTERNAL_CALL_Inverse, "QuarnEngine.Quaternion::INTERNAL_CALL_Inverse(QuarnEngine.Quaternion&)",           \
      Quaternion_CUSTOM_INTERNAL_CALL_Inverse, QuarnEngine::Quaternion, (QuarnEngine::Quaternion*))                         \
    X(Quaternion_INTERNAL_CALL_Internal_ToEulerRad, "QuarnEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(QuarnEngine.Quaternion&)", \
      Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad, QuarnEngine::Vector3, (QuarnEngine::Quaternion*))                \
    X(Quaternion_INTERNAL_CALL_Internal_FromEulerRad, "QuarnEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(QuarnEngine.Vector3&)", \
      Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad, QuarnEngine::Quaternion, (QuarnEngine::Vector3*))              \
    X(Matrix4x4_INTERNAL_CALL_Inverse, "QuarnEngine.Matrix4x4::INTERNAL_CALL_Inverse(QuarnEngine.Matrix4x4&)",              \
      Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse, QuarnEngine::Matrix4x4, (QuarnEngine::Matrix4x4*))                            \
    X(Matrix4x4_INTERNAL_CALL_Transpose, "QuarnEngine.Matrix4x4::INTERNAL_CALL_Transpose(QuarnEngine.Matrix4x4&)",          \
      Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose, QuarnEngine::Matrix4x4, (QuarnEngine::Matrix4x4*))                          \
    X(Matrix4x4_INTERNAL_CALL_Invert, "QuarnEngine.Matrix4x4::INTERNAL_CALL_Invert(QuarnEngine.Matrix4x4&,QuarnEngine.Matrix4x4&)", \
      Matrix4x4_CUSTOM_INTERNAL_CALL_Invert, bool, (QuarnEngine::Matrix4x4*, QuarnEngine::Matrix4x4*))                      \
    X(Matrix4x4_get_isIdentity, "QuarnEngine.Matrix4x4::get_isIdentity()",                                                  \
      Matrix4x4_Get_Custom_PropIsIdentity, bool, (QuarnEngine::Matrix4x4))                                                  \
    X(Matrix4x4_INTERNAL_CALL_TRS, "QuarnEngine.Matrix4x4::INTERNAL_CALL_TRS(QuarnEngine.Vector3&,QuarnEngine.Quaternion&,QuarnEngine.Vector3&)", \
      Matrix4x4_CUSTOM_INTERNAL_CALL_TRS, QuarnEngine::Matrix4x4, (QuarnEngine::Vector3*, QuarnEngine::Quaternion*, QuarnEngine::Vector3*)) \
    X(Matrix4x4_Ortho, "QuarnEngine.Matrix4x4::Ortho(System.Single,System.Single,System.Single,System.Single,System.Single,System.Single)", \
      Matrix4x4_CUSTOM_Ortho, QuarnEngine::Matrix4x4, (float, float, float, float, float, float))                           \
    X(Matrix4x4_Perspective, "QuarnEngine.Matrix4x4::Perspective(System.Single,System.Single,System.Single,System.Single)", \
      Matrix4x4_CUSTOM_Perspective, QuarnEngine::Matrix4x4, (float, float, float, float))                                   \
    X(Bounds_INTERNAL_CALL_Internal_Contains, "QuarnEngine.Bounds::INTERNAL_CALL_Internal_Contains(QuarnEngine.Bounds&,QuarnEngine.Vector3&)", \
      Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains, bool, (QuarnEngine::Bounds*, QuarnEngine::Vector3*))                   \
    X(Bounds_INTERNAL_CALL_Internal_SqrDistance, "QuarnEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance(QuarnEngine.Bounds&,QuarnEngine.Vector3&)", \
      Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance, float, (QuarnEngine::Bounds*, QuarnEngine::Vector3*))               \
    X(Bounds_INTERNAL_CALL_Internal_IntersectRay, "QuarnEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay(QuarnEngine.Ray&,QuarnEngine.Bounds&,System.Single&)", \
      Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay, bool, (QuarnEngine::Ray*, QuarnEngine::Bounds*, float*))

// ---- 3D physics: scene queries, bodies and colliders --------------------------------------------
#define QUARN_ICALLS_PHYSICS(X)                                                                                             \
    X(Physics_INTERNAL_CALL_Internal_Raycast, "QuarnEngine.Physics::INTERNAL_CALL_Internal_Raycast(QuarnEngine.Vector3&,QuarnEngine.Vector3&,QuarnEngine.RaycastHit&,System.Single,System.Int32)", \
      Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast, bool, (QuarnEngine::Vector3*, QuarnEngine::Vector3*, QuarnEngine::RaycastHit*, float, int32_t)) \
    X(Physics_INTERNAL_CALL_RaycastAll, "QuarnEngine.Physics::INTERNAL_CALL_RaycastAll(QuarnEngine.Vector3&,QuarnEngine.Vector3&,System.Single,System.Int32)", \
      Physics_CUSTOM_INTERNAL_CALL_RaycastAll, System::Array*, (QuarnEngine::Vector3*, QuarnEngine::Vector3*, float, int32_t)) \
    X(Physics_INTERNAL_CALL_OverlapSphere, "QuarnEngine.Physics::INTERNAL_CALL_OverlapSphere(QuarnEngine.Vector3&,System.Single,System.Int32)", \
      Physics_CUSTOM_INTERNAL_CALL_OverlapSphere, System::Array*, (QuarnEngine::Vector3*, float, int32_t))                  \
    X(Rigidbody_get_useGravity, "QuarnEngine.Rigidbody::get_useGravity()",                                                 \
      Rigidbody_Get_Custom_PropUseGravity, bool, (QuarnEngine::Rigidbody*))                                                 \
    X(Rigidbody_set_useGravity, "QuarnEngine.Rigidbody::set_useGravity(System.Boolean)",                                    \
      Rigidbody_Set_Custom_PropUseGravity, void, (QuarnEngine::Rigidbody*, bool))                                           \
    X(Rigidbody_get_isKinematic, "QuarnEngine.Rigidbody::get_isKinematic()",                                               \
      Rigidbody_Get_Custom_PropIsKinematic, bool, (QuarnEngine::Rigidbody*))                                                \
    X(Rigidbody_set_isKinematic, "QuarnEngine.Rigidbody::set_isKinematic(System.Boolean)",                                  \
      Rigidbody_Set_Custom_PropIsKinematic, void, (QuarnEngine::Rigidbody*, bool))                                          \
    X(Rigidbody_INTERNAL_CALL_AddForce, "QuarnEngine.Rigidbody::INTERNAL_CALL_AddForce(QuarnEngine.Rigidbody,QuarnEngine.Vector3&,QuarnEngine.ForceMode)", \
      Rigidbody_CUSTOM_INTERNAL_CALL_AddForce, void, (QuarnEngine::Rigidbody*, QuarnEngine::Vector3*, QuarnEngine::ForceMode)) \
    X(Rigidbody_INTERNAL_CALL_AddForceAtPosition, "QuarnEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition(QuarnEngine.Rigidbody,QuarnEngine.Vector3&,QuarnEngine.Vector3&,QuarnEngine.ForceMode)", \
      Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition, void, (QuarnEngine::Rigidbody*, QuarnEngine::Vector3*, QuarnEngine::Vector3*, QuarnEngine::ForceMode)) \
    X(Rigidbody_INTERNAL_get_position, "QuarnEngine.Rigidbody::INTERNAL_get_position(QuarnEngine.Vector3&)",               \
      Rigidbody_CUSTOM_INTERNAL_get_position, void, (QuarnEngine::Rigidbody*, QuarnEngine::Vector3*))                       \
    X(Rigidbody_INTERNAL_CALL_MovePosition, "QuarnEngine.Rigidbody::INTERNAL_CALL_MovePosition(QuarnEngine.Rigidbody,QuarnEngine.Vector3&)", \
      Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition, void, (QuarnEngine::Rigidbody*, QuarnEngine::Vector3*))                  \
    X(Rigidbody_INTERNAL_CALL_MoveRotation, "QuarnEngine.Rigidbody::INTERNAL_CALL_MoveRotation(QuarnEngine.Rigidbody,QuarnEngine.Quaternion&)", \
      Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation, void, (QuarnEngine::Rigidbody*, QuarnEngine::Quaternion*))               \
    X(Collider_get_attachedRigidbody, "QuarnEngine.Collider::get_attachedRigidbody()",                                      \
      Collider_Get_Custom_PropAttachedRigidbody, QuarnEngine::Rigidbody*, (QuarnEngine::Collider*))                         \
    X(BoxCollider_INTERNAL_get_center, "QuarnEngine.BoxCollider::INTERNAL_get_center(QuarnEngine.Vector3&)",                \
      BoxCollider_CUSTOM_INTERNAL_get_center, void, (QuarnEngine::BoxCollider*, QuarnEngine::Vector3*))                     \
    X(BoxCollider_INTERNAL_get_size, "QuarnEngine.BoxCollider::INTERNAL_get_size(QuarnEngine.Vector3&)",                    \
      BoxCollider_CUSTOM_INTERNAL_get_size, void, (QuarnEngine::BoxCollider*, QuarnEngine::Vector3*))                       \
    X(TerrainCollider_set_terrainData, "QuarnEngine.TerrainCollider::set_terrainData(QuarnEngine.TerrainData)",             \
      TerrainCollider_Set_Custom_PropTerrainData, void, (QuarnEngine::TerrainCollider*, QuarnEngine::TerrainData*))

// ---- 2D physics: ray queries and colliders -------------------------------------------------------
#define QUARN_ICALLS_PHYSICS2D(X)                                                                                           \
    X(Physics2D_INTERNAL_CALL_Internal_Raycast, "QuarnEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(QuarnEngine.Vector2&,QuarnEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single,QuarnEngine.RaycastHit2D&)", \
      Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast, void, (QuarnEngine::Vector2*, QuarnEngine::Vector2*, float, int32_t, float, float, QuarnEngine::RaycastHit2D*)) \
    X(Physics2D_INTERNAL_CALL_RaycastAll, "QuarnEngine.Physics2D::INTERNAL_CALL_RaycastAll(QuarnEngine.Vector2&,QuarnEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single)", \
      Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll, System::Array*, (QuarnEngine::Vector2*, QuarnEngine::Vector2*, float, int32_t, float, float)) \
    X(Physics2D_INTERNAL_CALL_GetRayIntersectionNonAlloc, "QuarnEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc(QuarnEngine.Ray&,QuarnEngine.RaycastHit2D[],System.Single,System.Int32)", \
      Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc, int32_t, (QuarnEngine::Ray*, System::Array*, float, int32_t)) \
    X(Collider2D_get_attachedRigidbody, "QuarnEngine.Collider2D::get_attachedRigidbody()",                                  \
      Collider2D_Get_Custom_PropAttachedRigidbody, QuarnEngine::Rigidbody2D*, (QuarnEngine::Collider2D*))                   \
    X(Collider2D_INTERNAL_CALL_OverlapPoint, "QuarnEngine.Collider2D::INTERNAL_CALL_OverlapPoint(QuarnEngine.Collider2D,QuarnEngine.Vector2&)", \
      Collider2D_CUSTOM_INTERNAL_CALL_OverlapPoint, bool, (QuarnEngine::Collider2D*, QuarnEngine::Vector2*))

// ---- Calls into the player and the shell ------------------------------------------------------------
// Apart from the others so that programs without the player (most tests) can register the rest.
#define QUARN_ICALLS_PLAYER(X)                                                                                              \
    X(Object_DontDestroyOnLoad, "QuarnEngine.Object::DontDestroyOnLoad(QuarnEngine.Object)",                                \
      Object_CUSTOM_DontDestroyOnLoad, void, (QuarnEngine::Object*))                                                        \
    X(SystemInfo_get_operatingSystem, "QuarnEngine.SystemInfo::get_operatingSystem()",                                      \
      SystemInfo_Get_Custom_PropOperatingSystem, System::String*, ())                                                       \
    X(SystemInfo_get_processorType, "QuarnEngine.SystemInfo::get_processorType()",                                          \
      SystemInfo_Get_Custom_PropProcessorType, System::String*, ())                                                         \
    X(SystemInfo_get_systemMemorySize, "QuarnEngine.SystemInfo::get_systemMemorySize()",                                    \
      SystemInfo_Get_Custom_PropSystemMemorySize, int32_t, ())                                                              \
    X(SystemInfo_get_deviceUniqueIdentifier, "QuarnEngine.SystemInfo::get_deviceUniqueIdentifier()",                        \
      SystemInfo_Get_Custom_PropDeviceUniqueIdentifier, System::String*, ())                                                \
    X(SystemInfo_get_deviceModel, "QuarnEngine.SystemInfo::get_deviceModel()", SystemInfo_Get_Custom_PropDeviceModel,       \
      System::String*, ())

// ---- Input: keys, buttons, axes, the frame's touches and text composition ---------------------------
// With the player's areas: the touches are the platform layer's.
#define QUARN_ICALLS_INPUT(X)                                                                                               \
    X(Input_GetKeyInt, "QuarnEngine.Input::GetKeyInt(System.Int32)", Input_CUSTOM_GetKeyInt, bool, (int32_t))               \
    X(Input_GetKeyDownInt, "QuarnEngine.Input::GetKeyDownInt(System.Int32)", Input_CUSTOM_GetKeyDownInt, bool, (int32_t))   \
    X(Input_GetAxis, "QuarnEngine.Input::GetAxis(System.String)", Input_CUSTOM_GetAxis, float, (System::String*))           \
    X(Input_GetAxisRaw, "QuarnEngine.Input::GetAxisRaw(System.String)", Input_CUSTOM_GetAxisRaw, float, (System::String*))  \
    X(Input_GetButtonDown, "QuarnEngine.Input::GetButtonDown(System.String)", Input_CUSTOM_GetButtonDown, bool,             \
      (System::String*))                                                                                                    \
    X(Input_GetMouseButton, "QuarnEngine.Input::GetMouseButton(System.Int32)", Input_CUSTOM_GetMouseButton, bool,           \
      (int32_t))                                                                                                            \
    X(Input_GetMouseButtonDown, "QuarnEngine.Input::GetMouseButtonDown(System.Int32)", Input_CUSTOM_GetMouseButtonDown,     \
      bool, (int32_t))                                                                                                      \
    X(Input_GetMouseButtonUp, "QuarnEngine.Input::GetMouseButtonUp(System.Int32)", Input_CUSTOM_GetMouseButtonUp, bool,     \
      (int32_t))                                                                                                            \
    X(Input_get_mousePosition, "QuarnEngine.Input::get_mousePosition()", Input_Get_Custom_PropMousePosition,                \
      QuarnEngine::Vector3, ())                                                                                             \
    X(Input_get_mouseScrollDelta, "QuarnEngine.Input::get_mouseScrollDelta()", Input_Get_Custom_PropMouseScrollDelta,       \
      QuarnEngine::Vector3, ())                                                                                             \
    X(Input_get_touchCount, "QuarnEngine.Input::get_touchCount()", Input_Get_Custom_PropTouchCount, int32_t, ())            \
    X(Input_GetTouch, "QuarnEngine.Input::GetTouch(System.Int32)", Input_CUSTOM_GetTouch, QuarnEngine::Touch, (int32_t))    \
    X(Input_get_multiTouchEnabled, "QuarnEngine.Input::get_multiTouchEnabled()", Input_Get_Custom_PropMultiTouchEnabled,    \
      bool, ())                                                                                                             \
    X(Input_set_imeCompositionMode, "QuarnEngine.Input::set_imeCompositionMode(QuarnEngine.IMECompositionMode)",            \
      Input_Set_Custom_PropImeCompositionMode, void, (QuarnEngine::IMECompositionMode))                                     \
    X(Input_get_compositionString, "QuarnEngine.Input::get_compositionString()", Input_Get_Custom_PropCompositionString,    \
      System::String*, ())                                                                                                  \
    X(Input_INTERNAL_set_compositionCursorPos, "QuarnEngine.Input::INTERNAL_set_compositionCursorPos(QuarnEngine.Vector2&)", \
      Input_CUSTOM_INTERNAL_set_compositionCursorPos, void, (QuarnEngine::Vector2*))                                        \
    X(TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper,                                                    \
      "QuarnEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(QuarnEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)", \
      TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper, void,                                       \
      (QuarnEngine::TouchScreenKeyboard*, QuarnEngine::TouchScreenKeyboard_InternalConstructorHelperArguments*, System::String*, System::String*)) \
    X(TouchScreenKeyboard_Destroy, "QuarnEngine.TouchScreenKeyboard::Destroy()", TouchScreenKeyboard_CUSTOM_Destroy, void,  \
      (QuarnEngine::TouchScreenKeyboard*))                                                                                  \
    X(TouchScreenKeyboard_get_text, "QuarnEngine.TouchScreenKeyboard::get_text()", TouchScreenKeyboard_Get_Custom_PropText, \
      System::String*, (QuarnEngine::TouchScreenKeyboard*))                                                                 \
    X(TouchScreenKeyboard_set_text, "QuarnEngine.TouchScreenKeyboard::set_text(System.String)",                             \
      TouchScreenKeyboard_Set_Custom_PropText, void, (QuarnEngine::TouchScreenKeyboard*, System::String*))                  \
    X(TouchScreenKeyboard_set_hideInput, "QuarnEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)",                  \
      TouchScreenKeyboard_Set_Custom_PropHideInput, void, (bool))                                                           \
    X(TouchScreenKeyboard_get_active, "QuarnEngine.TouchScreenKeyboard::get_active()",                                      \
      TouchScreenKeyboard_Get_Custom_PropActive, bool, (QuarnEngine::TouchScreenKeyboard*))                                 \
    X(TouchScreenKeyboard_set_active, "QuarnEngine.TouchScreenKeyboard::set_active(System.Boolean)",                        \
      TouchScreenKeyboard_Set_Custom_PropActive, void, (QuarnEngine::TouchScreenKeyboard*, bool))                           \
    X(TouchScreenKeyboard_get_done, "QuarnEngine.TouchScreenKeyboard::get_done()", TouchScreenKeyboard_Get_Custom_PropDone,  \
      bool, (QuarnEngine::TouchScreenKeyboard*))                                                                            \
    X(TouchScreenKeyboard_get_wasCanceled, "QuarnEngine.TouchScreenKeyboard::get_wasCanceled()",                            \
      TouchScreenKeyboard_Get_Custom_PropWasCanceled, bool, (QuarnEngine::TouchScreenKeyboard*))

// ---- Application, the device, screen ----------------------------------------------------------------
#define QUARN_ICALLS_APPLICATION(X)                                                                                         \
    X(Application_get_loadedLevel, "QuarnEngine.Application::get_loadedLevel()", Application_Get_Custom_PropLoadedLevel,     \
      int32_t, ())                                                                                                          \
    X(Application_get_loadedLevelName, "QuarnEngine.Application::get_loadedLevelName()",                                    \
      Application_Get_Custom_PropLoadedLevelName, System::String*, ())                                                      \
    X(Application_LoadLevelAsync, "QuarnEngine.Application::LoadLevelAsync(System.String,System.Int32,System.Boolean,System.Boolean)", \
      Application_CUSTOM_LoadLevelAsync, QuarnEngine::AsyncOperation*, (System::String*, int32_t, bool, bool))              \
    X(Application_get_levelCount, "QuarnEngine.Application::get_levelCount()", Application_Get_Custom_PropLevelCount,       \
      int32_t, ())                                                                                                          \
    X(Application_get_isPlaying, "QuarnEngine.Application::get_isPlaying()", Application_Get_Custom_PropIsPlaying, bool, ()) \
    X(Application_get_isEditor, "QuarnEngine.Application::get_isEditor()", Application_Get_Custom_PropIsEditor, bool, ())   \
    X(Application_get_isWebPlayer, "QuarnEngine.Application::get_isWebPlayer()", Application_Get_Custom_PropIsWebPlayer,    \
      bool, ())                                                                                                             \
    X(Application_get_platform, "QuarnEngine.Application::get_platform()", Application_Get_Custom_PropPlatform,             \
      QuarnEngine::RuntimePlatform, ())                                                                                     \
    X(Application_CaptureScreenshot, "QuarnEngine.Application::CaptureScreenshot(System.String,System.Int32)",              \
      Application_CUSTOM_CaptureScreenshot, void, (System::String*, int32_t))                                               \
    X(Application_get_persistentDataPath, "QuarnEngine.Application::get_persistentDataPath()",                              \
      Application_Get_Custom_PropPersistentDataPath, System::String*, ())                                                   \
    X(Application_get_quarnVersion, "QuarnEngine.Application::get_quarnVersion()", Application_Get_Custom_PropQuarnVersion, \
      System::String*, ())                                                                                                  \
    X(Application_OpenURL, "QuarnEngine.Application::OpenURL(System.String)", Application_CUSTOM_OpenURL, void,             \
      (System::String*))                                                                                                    \
    X(Application_set_targetFrameRate, "QuarnEngine.Application::set_targetFrameRate(System.Int32)",                        \
      Application_Set_Custom_PropTargetFrameRate, void, (int32_t))                                                          \
    X(Application_get_systemLanguage, "QuarnEngine.Application::get_systemLanguage()",                                      \
      Application_Get_Custom_PropSystemLanguage, QuarnEngine::SystemLanguage, ())                                           \
    X(Application_get_internetReachability, "QuarnEngine.Application::get_internetReachability()",                          \
      Application_Get_Custom_PropInternetReachability, QuarnEngine::NetworkReachability, ())                                \
    X(Application_SetLogCallbackDefined, "QuarnEngine.Application::SetLogCallbackDefined(System.Boolean,System.Boolean)",   \
      Application_CUSTOM_SetLogCallbackDefined, void, (bool, bool))                                                         \
    X(Application_ReplyToUserAuthorizationRequest,                                                                          \
      "QuarnEngine.Application::ReplyToUserAuthorizationRequest(System.Boolean,System.Boolean)",                            \
      Application_CUSTOM_ReplyToUserAuthorizationRequest, void, (bool, bool))                                               \
    X(Application_GetUserAuthorizationRequestMode_Internal, "QuarnEngine.Application::GetUserAuthorizationRequestMode_Internal()", \
      Application_CUSTOM_GetUserAuthorizationRequestMode_Internal, int32_t, ())                                             \
    X(iPhone_get_generation, "QuarnEngine.iPhone::get_generation()", iPhone_Get_Custom_PropGeneration,                      \
      QuarnEngine::iPhoneGeneration, ())                                                                                    \
    X(iPhone_SetNoBackupFlag, "QuarnEngine.iPhone::SetNoBackupFlag(System.String)", iPhone_CUSTOM_SetNoBackupFlag, void,    \
      (System::String*))                                                                                                    \
    X(Screen_get_width, "QuarnEngine.Screen::get_width()", Screen_Get_Custom_PropWidth, int32_t, ())                        \
    X(Screen_get_height, "QuarnEngine.Screen::get_height()", Screen_Get_Custom_PropHeight, int32_t, ())                     \
    X(Screen_get_dpi, "QuarnEngine.Screen::get_dpi()", Screen_Get_Custom_PropDpi, float, ())                            \
    X(Display_GetSystemExtImpl, "QuarnEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)",         \
      Display_CUSTOM_GetSystemExtImpl, void, (void*, int32_t*, int32_t*))                                                   \
    X(Display_GetRenderingExtImpl, "QuarnEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)",   \
      Display_CUSTOM_GetRenderingExtImpl, void, (void*, int32_t*, int32_t*))                                                \
    X(Display_GetRenderingBuffersImpl,                                                                                      \
      "QuarnEngine.Display::GetRenderingBuffersImpl(System.IntPtr,QuarnEngine.RenderBuffer&,QuarnEngine.RenderBuffer&)",    \
      Display_CUSTOM_GetRenderingBuffersImpl, void, (void*, QuarnEngine::RenderBuffer*, QuarnEngine::RenderBuffer*))        \
    X(Display_SetRenderingResolutionImpl, "QuarnEngine.Display::SetRenderingResolutionImpl(System.IntPtr,System.Int32,System.Int32)", \
      Display_CUSTOM_SetRenderingResolutionImpl, void, (void*, int32_t, int32_t))                                           \
    X(Display_ActivateDisplayImpl, "QuarnEngine.Display::ActivateDisplayImpl(System.IntPtr)",                               \
      Display_CUSTOM_ActivateDisplayImpl, void, (void*))

// The Game Center platform and its leaderboards (the player's social layer).
#define QUARN_ICALLS_GAMECENTER(X) \
    X(GameCenterPlatform_Internal_Authenticate, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate()", GameCenterPlatform_CUSTOM_Internal_Authenticate, void, ()) \
    X(GameCenterPlatform_Internal_Authenticated, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated()", GameCenterPlatform_CUSTOM_Internal_Authenticated, bool, ()) \
    X(GameCenterPlatform_Internal_UserName, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName()", GameCenterPlatform_CUSTOM_Internal_UserName, System::String*, ()) \
    X(GameCenterPlatform_Internal_UserID, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID()", GameCenterPlatform_CUSTOM_Internal_UserID, System::String*, ()) \
    X(GameCenterPlatform_Internal_Underage, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage()", GameCenterPlatform_CUSTOM_Internal_Underage, bool, ()) \
    X(GameCenterPlatform_Internal_UserImage, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage()", GameCenterPlatform_CUSTOM_Internal_UserImage, QuarnEngine::Object*, ()) \
    X(GameCenterPlatform_Internal_LoadFriends, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends()", GameCenterPlatform_CUSTOM_Internal_LoadFriends, void, ()) \
    X(GameCenterPlatform_Internal_LoadAchievementDescriptions, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions()", GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions, void, ()) \
    X(GameCenterPlatform_Internal_LoadAchievements, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements()", GameCenterPlatform_CUSTOM_Internal_LoadAchievements, void, ()) \
    X(GameCenterPlatform_Internal_ReportProgress, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress(System.String,System.Double)", GameCenterPlatform_CUSTOM_Internal_ReportProgress, void, (System::String*, double)) \
    X(GameCenterPlatform_Internal_ReportScore, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore(System.Int64,System.String)", GameCenterPlatform_CUSTOM_Internal_ReportScore, void, (int64_t, System::String*)) \
    X(GameCenterPlatform_Internal_LoadScores, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores(System.String)", GameCenterPlatform_CUSTOM_Internal_LoadScores, void, (System::String*)) \
    X(GameCenterPlatform_Internal_ShowAchievementsUI, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI()", GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI, void, ()) \
    X(GameCenterPlatform_Internal_ShowLeaderboardUI, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI()", GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI, void, ()) \
    X(GameCenterPlatform_Internal_LoadUsers, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers(System.String[])", GameCenterPlatform_CUSTOM_Internal_LoadUsers, void, (System::Array*)) \
    X(GameCenterPlatform_Internal_ResetAllAchievements, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements()", GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements, void, ()) \
    X(GameCenterPlatform_Internal_ShowDefaultAchievementBanner, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowDefaultAchievementBanner(System.Boolean)", GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner, void, (bool)) \
    X(GameCenterPlatform_Internal_ShowSpecificLeaderboardUI, "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowSpecificLeaderboardUI(System.String,System.Int32)", GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI, void, (System::String*, int32_t)) \
    X(GcLeaderboard_Internal_LoadScores, "QuarnEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores(System.String,System.Int32,System.Int32,System.Int32,System.Int32)", GcLeaderboard_CUSTOM_Internal_LoadScores, void, (System::Object*, System::String*, int32_t, int32_t, int32_t, int32_t)) \
    X(GcLeaderboard_Internal_LoadScoresWithUsers, "QuarnEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers(System.String,System.Int32,System.String[])", GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers, void, (System::Object*, System::String*, int32_t, System::Array*)) \
    X(GcLeaderboard_Loading, "QuarnEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading()", GcLeaderboard_CUSTOM_Loading, bool, (System::Object*)) \
    X(GcLeaderboard_Dispose, "QuarnEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose()", GcLeaderboard_CUSTOM_Dispose, void, (System::Object*))

#include "Scripts/QuarnEngine/RenderingInternalCalls.h"
#include "Scripts/QuarnEngine/UIInternalCalls.h"
#include "Scripts/QuarnEngine/GUIInternalCalls.h"
#include "Scripts/QuarnEngine/MeshInternalCalls.h"
#include "Scripts/QuarnEngine/AnimationAudioInternalCalls.h"
#include "Scripts/QuarnEngine/TerrainInternalCalls.h"

// Every area, as A(area name, row macro); the engine areas are those of programs without the player.
#define QUARN_ICALL_ENGINE_AREAS(A)                                                                                         \
    A("Object", QUARN_ICALLS_OBJECT)                                                                                        \
    A("Component", QUARN_ICALLS_COMPONENT)                                                                                  \
    A("GameObject", QUARN_ICALLS_GAMEOBJECT)                                                                                \
    A("Behaviour", QUARN_ICALLS_BEHAVIOUR)                                                                                  \
    A("Miscellaneous", QUARN_ICALLS_MISCELLANEOUS)                                                                          \
    A("Loading", QUARN_ICALLS_LOADING)                                                                                      \
    A("Transform", QUARN_ICALLS_TRANSFORM)                                                                                  \
    A("Time", QUARN_ICALLS_TIME)                                                                                            \
    A("Debug", QUARN_ICALLS_DEBUG)                                                                                          \
    A("Sprite", QUARN_ICALLS_SPRITE)                                                                                        \
    A("Math", QUARN_ICALLS_MATH)                                                                                            \
    A("Camera", QUARN_ICALLS_CAMERA)                                                                                        \
    A("Graphics", QUARN_ICALLS_GRAPHICS)                                                                                    \
    A("Texture", QUARN_ICALLS_TEXTURE)                                                                                      \
    A("Mesh", QUARN_ICALLS_MESH)                                                                                            \
    A("Audio", QUARN_ICALLS_AUDIO)                                                                                          \
    A("AnimationRecords", QUARN_ICALLS_ANIMATION_RECORDS)                                                                  \
    A("GUIEvent", QUARN_ICALLS_GUIEVENT)                                                                                    \
    A("GUI", QUARN_ICALLS_GUI)                                                                                              \
    A("GUIState", QUARN_ICALLS_GUISTATE)
// The physics areas reach the physics modules and the terrain, which sit above the player: programs
// that link them register these as well (RegisterPhysicsInternalCalls).
#define QUARN_ICALL_PHYSICS_AREAS(A)                                                                                        \
    A("Physics", QUARN_ICALLS_PHYSICS)                                                                                      \
    A("Physics2D", QUARN_ICALLS_PHYSICS2D)                                                                                  \
    A("Terrain", QUARN_ICALLS_TERRAIN)
// The canvas and text areas reach the canvas module, which sits above the player, and the fonts and
// the screen GUI: programs that link them register these as well (RegisterUIInternalCalls).
#define QUARN_ICALL_UI_AREAS(A)                                                                                             \
    A("Canvas", QUARN_ICALLS_CANVAS)                                                                                        \
    A("RectTransform", QUARN_ICALLS_RECTTRANSFORM)                                                                          \
    A("TextGenerator", QUARN_ICALLS_TEXTGENERATOR)                                                                          \
    A("Text", QUARN_ICALLS_TEXT)
// The animation area reaches the animation module, which sits above the player: programs that link
// it register it as well (RegisterAnimationInternalCalls).
#define QUARN_ICALL_ANIMATION_AREAS(A) A("Animation", QUARN_ICALLS_ANIMATION)
// Joins all groups into the one list that the slot code walks. The callback is handed on
// unchanged, so a user writes one two-argument macro and gets a call for every area. An area may
// stand in one group only: listed twice, its slots would merely be declared twice here but defined
// twice in InternalCalls.cpp, which does not build. The last four areas are named directly because
// they need the player. The order decides just the order in which slots are declared and defined.
#define QUARN_ICALL_AREAS(A)                                                                                                \
    QUARN_ICALL_ENGINE_AREAS(A)                                                                                             \
    QUARN_ICALL_PHYSICS_AREAS(A)                                                                                            \
    QUARN_ICALL_UI_AREAS(A)                                                                                                 \
    QUARN_ICALL_ANIMATION_AREAS(A)                                                                                          \
    A("Player", QUARN_ICALLS_PLAYER)                                                                                        \
    A("Input", QUARN_ICALLS_INPUT)                                                                                          \
    A("Application", QUARN_ICALLS_APPLICATION)                                                                              \
    A("GameCenter", QUARN_ICALLS_GAMECENTER)

// The script side's slots.
namespace Oxbind
{
// A declaration without a body is enough for the extern slots below, since an extern variable may
// have an incomplete type. It keeps the binding library out of every file that reads just the row
// list. Code that calls a slot needs the full template from Platform/Oxbind/ICall.h. The single
// type parameter is a whole function type, such as float (float, float), and has to stay in step
// with the template's definition there.
template <class Signature>
class ICall;
}
namespace QuarnEngine::ICalls
{
// Uses three of a row's five parts and drops the quoted name and the native function, so this
// header needs no declaration of any native function. Result and Arguments are set side by side to
// form a function type: the Random_Range row gives "extern Oxbind::ICall<float (float, float)>
// Random_Range;", and a row with () gives "float ()". The parentheses around the arguments also
// keep their commas from splitting the row into more macro arguments. InternalCalls.cpp must build
// the same type.
#define QUARN_ICALL_SLOT(Slot, Name, Native, Result, Arguments) extern Oxbind::ICall<Result Arguments> Slot;
// Adapts the list of areas to the rows inside each area. It ignores the area's name and calls the
// area's row macro with the slot macro as callback: A("Time", QUARN_ICALLS_TIME) becomes
// QUARN_ICALLS_TIME(QUARN_ICALL_SLOT), which then yields one declaration per Time row. The name is
// there for other readers of the list and has no effect on the slots.
#define QUARN_ICALL_AREA_SLOTS(AreaName, Rows) Rows(QUARN_ICALL_SLOT)
QUARN_ICALL_AREAS(QUARN_ICALL_AREA_SLOTS)
#undef QUARN_ICALL_AREA_SLOTS
#undef QUARN_ICALL_SLOT
} // namespace QuarnEngine::ICalls
