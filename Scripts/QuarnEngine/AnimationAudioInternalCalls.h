// The audio and animation areas of the internal-call table (InternalCalls.h lists them): audio clips
// and sources; curves and animation events (engine areas: records only); legacy animation components,
// states and clips and the animator (the animation module's area). Rows as in
// InternalCalls.h.
#pragma once

#include <cstdint>

namespace QuarnEngine
{
// Lists the audio, curve, event and animation calls as macro rows, each holding a C++ name, the
// managed signature as text, a native symbol, a return type and a parameter list. An including
// file passes its own macro as X, so one list can yield several expansions that stay in step.
// Instance calls take their object as the first parameter, which the managed signature text leaves
// out; static calls have no such parameter. The forward declarations let the rows name engine
// types without their headers. Animator.cpp reaches its rows through the ICalls namespace, handing
// over raw pointers and wrapping returned objects in Ref.
class AudioClip;
// Volume, pitch and clip have a getter row and a setter row each, while playOnAwake has only a
// setter, so a script class cannot read that flag back through this table. PlayOneShot takes its
// clip and a float as arguments of the call, apart from the clip that set_clip assigns. In the row
// for set_volume the text lists just System.Single, but the C++ list has two entries: the source,
// then the float.
class AudioSource;
// Play takes the name as a string here, unlike the Animator row of the same method name, which
// takes an int hash, and it reports back with a bool. GetState finds a state by name and
// GetStateAtIndex by number; GetStateCount is the row that tells a caller how many there are, so a
// loop over states needs both of the last two.
class Animation;
// A clip comes out of two rows: get_clip on an Animation, and ClipInstanceToScriptingObject, which
// turns an int instance id into the clip object. The second is static, so its parameter list is
// just (int32_t) with no object in front. The only row that takes a clip as its own object is
// get_length.
class AnimationClip;
// Used by two of the lists: the legacy animation rows and the get_animationState row of the
// events, so this declaration has to stay ahead of both expansions. Normalized time and speed can
// be set but have no getter row, while length and name can be read but have no setter row. The
// name comes back as a System::String pointer.
class AnimationState;
// Init and Cleanup both return void and take the curve object itself, so whatever native record
// Init makes has to be reached through that object. Init declares its keys as a plain
// System::Array*, which drops the element type: only the text QuarnEngine.Keyframe[] states it,
// and the C++ compiler will not object to an array of something else.
class AnimationCurve;
// Create and Destroy follow the pattern of the curve's Init and Cleanup: void calls on the object,
// which stands for a native record. Data, the string, float, int and object parameters, function
// name, time and message options come as getter and setter pairs, whereas the animation state has
// a getter alone. The signature text differs per type, for example System.Int32 beside int32_t, so
// a change of type has to be made in both places of a row.
class AnimationEvent;
// The Play row exists in one form, with state hash, layer and normalized time; the string and
// shorter overloads in Animator.cpp reduce to it before they cross over. Triggers go the other way
// and pass the string itself, under the names SetTriggerString and ResetTriggerString.
// StringToHash is static, so its single parameter is the string and not an animator.
class Animator;
class RuntimeAnimatorController;
// Returned by value, not through a pointer, from GetCurrentAnimatorStateInfo. Declaring a function
// with an incomplete return type is legal C++, but calling it is not, so a caller includes
// Animator.h first. The field order and sizes in that struct are part of the call's contract:
// adding or moving a field changes what both sides must agree on.
struct AnimatorStateInfo;
// The fixed underlying type makes this a complete type even without its enumerators, so
// Animation_Play can take it by value. The definition elsewhere must repeat int32_t, or the
// compiler rejects the pair as conflicting declarations.
enum class PlayMode : int32_t;
// Crosses in both directions by value: get_messageOptions returns it and set_messageOptions takes
// it. As with PlayMode, the width is fixed at 32 bits here. The managed text names the enum
// itself, QuarnEngine.SendMessageOptions, and not System.Int32, so replacing the C++ type with a
// bare int would leave the two halves of the row telling different stories.
enum class SendMessageOptions : int32_t;
} // namespace QuarnEngine

// ---- Audio ----------------------------------------------------------------------------------------
#define QUARN_ICALLS_AUDIO(X)                                                                                               \
    X(AudioClip_get_length, "QuarnEngine.AudioClip::get_length()", AudioClip_Get_Custom_PropLength, float,                 \
      (QuarnEngine::AudioClip*))                                                                                            \
    X(AudioSource_get_volume, "QuarnEngine.AudioSource::get_volume()", AudioSource_Get_Custom_PropVolume, float,           \
      (QuarnEngine::AudioSource*))                                                                                          \
    X(AudioSource_set_volume, "QuarnEngine.AudioSource::set_volume(System.Single)", AudioSource_Set_Custom_PropVolume,     \
      void, (QuarnEngine::AudioSource*, float))                                                                             \
    X(AudioSource_get_pitch, "QuarnEngine.AudioSource::get_pitch()", AudioSource_Get_Custom_PropPitch, float,              \
      (QuarnEngine::AudioSource*))                                                                                          \
    X(AudioSource_set_pitch, "QuarnEngine.AudioSource::set_pitch(System.Single)", AudioSource_Set_Custom_PropPitch, void,  \
      (QuarnEngine::AudioSource*, float))                                                                                   \
    X(AudioSource_get_clip, "QuarnEngine.AudioSource::get_clip()", AudioSource_Get_Custom_PropClip,                        \
      QuarnEngine::AudioClip*, (QuarnEngine::AudioSource*))                                                                 \
    X(AudioSource_set_clip, "QuarnEngine.AudioSource::set_clip(QuarnEngine.AudioClip)", AudioSource_Set_Custom_PropClip,   \
      void, (QuarnEngine::AudioSource*, QuarnEngine::AudioClip*))                                                           \
    X(AudioSource_PlayOneShot, "QuarnEngine.AudioSource::PlayOneShot(QuarnEngine.AudioClip,System.Single)",                \
      AudioSource_CUSTOM_PlayOneShot, void, (QuarnEngine::AudioSource*, QuarnEngine::AudioClip*, float))                   \
    X(AudioSource_set_playOnAwake, "QuarnEngine.AudioSource::set_playOnAwake(System.Boolean)",                             \
      AudioSource_Set_Custom_PropPlayOnAwake, void, (QuarnEngine::AudioSource*, bool))

// ---- Curves and animation events: handles on native records ------------------------------------
#define QUARN_ICALLS_ANIMATION_RECORDS(X)                                                                               \
    X(AnimationCurve_Init, "QuarnEngine.AnimationCurve::Init(QuarnEngine.Keyframe[])", AnimationCurve_CUSTOM_Init, void,\
      (QuarnEngine::AnimationCurve*, System::Array*))                                                                   \
    X(AnimationCurve_Cleanup, "QuarnEngine.AnimationCurve::Cleanup()", AnimationCurve_CUSTOM_Cleanup, void,             \
      (QuarnEngine::AnimationCurve*))                                                                                   \
    X(AnimationEvent_Create, "QuarnEngine.AnimationEvent::Create()", AnimationEvent_CUSTOM_Create, void,                \
      (QuarnEngine::AnimationEvent*))                                                                                   \
    X(AnimationEvent_Destroy, "QuarnEngine.AnimationEvent::Destroy()", AnimationEvent_CUSTOM_Destroy, void,             \
      (QuarnEngine::AnimationEvent*))                                                                                   \
    X(AnimationEvent_get_data, "QuarnEngine.AnimationEvent::get_data()", AnimationEvent_Get_Custom_PropData,            \
      System::String*, (QuarnEngine::AnimationEvent*))                                                                  \
    X(AnimationEvent_set_data, "QuarnEngine.AnimationEvent::set_data(System.String)", AnimationEvent_Set_Custom_PropData,\
      void, (QuarnEngine::AnimationEvent*, System::String*))                                                            \
    X(AnimationEvent_get_stringParameter, "QuarnEngine.AnimationEvent::get_stringParameter()",                          \
      AnimationEvent_Get_Custom_PropStringParameter, System::String*, (QuarnEngine::AnimationEvent*))                   \
    X(AnimationEvent_set_stringParameter, "QuarnEngine.AnimationEvent::set_stringParameter(System.String)",             \
      AnimationEvent_Set_Custom_PropStringParameter, void, (QuarnEngine::AnimationEvent*, System::String*))             \
    X(AnimationEvent_get_floatParameter, "QuarnEngine.AnimationEvent::get_floatParameter()",                            \
      AnimationEvent_Get_Custom_PropFloatParameter, float, (QuarnEngine::AnimationEvent*))                              \
    X(AnimationEvent_set_floatParameter, "QuarnEngine.AnimationEvent::set_floatParameter(System.Single)",               \
      AnimationEvent_Set_Custom_PropFloatParameter, void, (QuarnEngine::AnimationEvent*, float))                        \
    X(AnimationEvent_get_intParameter, "QuarnEngine.AnimationEvent::get_intParameter()",                                \
      AnimationEvent_Get_Custom_PropIntParameter, int32_t, (QuarnEngine::AnimationEvent*))                              \
    X(AnimationEvent_set_intParameter, "QuarnEngine.AnimationEvent::set_intParameter(System.Int32)",                    \
      AnimationEvent_Set_Custom_PropIntParameter, void, (QuarnEngine::AnimationEvent*, int32_t))                        \
    X(AnimationEvent_get_objectReferenceParameter, "QuarnEngine.AnimationEvent::get_objectReferenceParameter()",        \
      AnimationEvent_Get_Custom_PropObjectReferenceParameter, QuarnEngine::Object*, (QuarnEngine::AnimationEvent*))     \
    X(AnimationEvent_set_objectReferenceParameter,                                                                      \
      "QuarnEngine.AnimationEvent::set_objectReferenceParameter(QuarnEngine.Object)",                                   \
      AnimationEvent_Set_Custom_PropObjectReferenceParameter, void, (QuarnEngine::AnimationEvent*, QuarnEngine::Object*))\
    X(AnimationEvent_get_functionName, "QuarnEngine.AnimationEvent::get_functionName()",                                \
      AnimationEvent_Get_Custom_PropFunctionName, System::String*, (QuarnEngine::AnimationEvent*))                      \
    X(AnimationEvent_set_functionName, "QuarnEngine.AnimationEvent::set_functionName(System.String)",                   \
      AnimationEvent_Set_Custom_PropFunctionName, void, (QuarnEngine::AnimationEvent*, System::String*))                \
    X(AnimationEvent_get_time, "QuarnEngine.AnimationEvent::get_time()", AnimationEvent_Get_Custom_PropTime, float,     \
      (QuarnEngine::AnimationEvent*))                                                                                   \
    X(AnimationEvent_set_time, "QuarnEngine.AnimationEvent::set_time(System.Single)", AnimationEvent_Set_Custom_PropTime,\
      void, (QuarnEngine::AnimationEvent*, float))                                                                      \
    X(AnimationEvent_get_messageOptions, "QuarnEngine.AnimationEvent::get_messageOptions()",                            \
      AnimationEvent_Get_Custom_PropMessageOptions, QuarnEngine::SendMessageOptions, (QuarnEngine::AnimationEvent*))    \
    X(AnimationEvent_set_messageOptions, "QuarnEngine.AnimationEvent::set_messageOptions(QuarnEngine.SendMessageOptions)",\
      AnimationEvent_Set_Custom_PropMessageOptions, void, (QuarnEngine::AnimationEvent*, QuarnEngine::SendMessageOptions))\
    X(AnimationEvent_get_animationState, "QuarnEngine.AnimationEvent::get_animationState()",                            \
      AnimationEvent_Get_Custom_PropAnimationState, QuarnEngine::AnimationState*, (QuarnEngine::AnimationEvent*))

// ---- Legacy animation and the animator ----------------------------------------------------------------
#define QUARN_ICALLS_ANIMATION(X)                                                                                       \
    X(Animation_get_clip, "QuarnEngine.Animation::get_clip()", Animation_Get_Custom_PropClip, QuarnEngine::AnimationClip*,\
      (QuarnEngine::Animation*))                                                                                        \
    X(Animation_Play, "QuarnEngine.Animation::Play(System.String,QuarnEngine.PlayMode)", Animation_CUSTOM_Play, bool,   \
      (QuarnEngine::Animation*, System::String*, QuarnEngine::PlayMode))                                                \
    X(Animation_GetState, "QuarnEngine.Animation::GetState(System.String)", Animation_CUSTOM_GetState,                  \
      QuarnEngine::AnimationState*, (QuarnEngine::Animation*, System::String*))                                         \
    X(Animation_GetStateAtIndex, "QuarnEngine.Animation::GetStateAtIndex(System.Int32)", Animation_CUSTOM_GetStateAtIndex,\
      QuarnEngine::AnimationState*, (QuarnEngine::Animation*, int32_t))                                                 \
    X(Animation_GetStateCount, "QuarnEngine.Animation::GetStateCount()", Animation_CUSTOM_GetStateCount, int32_t,       \
      (QuarnEngine::Animation*))                                                                                        \
    X(AnimationClip_get_length, "QuarnEngine.AnimationClip::get_length()", AnimationClip_Get_Custom_PropLength, float,  \
      (QuarnEngine::AnimationClip*))                                                                                    \
    X(AnimationState_set_normalizedTime, "QuarnEngine.AnimationState::set_normalizedTime(System.Single)",               \
      AnimationState_Set_Custom_PropNormalizedTime, void, (QuarnEngine::AnimationState*, float))                        \
    X(AnimationState_set_speed, "QuarnEngine.AnimationState::set_speed(System.Single)", AnimationState_Set_Custom_PropSpeed,\
      void, (QuarnEngine::AnimationState*, float))                                                                      \
    X(AnimationState_get_length, "QuarnEngine.AnimationState::get_length()", AnimationState_Get_Custom_PropLength, float,\
      (QuarnEngine::AnimationState*))                                                                                   \
    X(AnimationState_get_name, "QuarnEngine.AnimationState::get_name()", AnimationState_Get_Custom_PropName,            \
      System::String*, (QuarnEngine::AnimationState*))                                                                  \
    X(AnimationInfo_ClipInstanceToScriptingObject, "QuarnEngine.AnimationInfo::ClipInstanceToScriptingObject(System.Int32)",\
      AnimationInfo_CUSTOM_ClipInstanceToScriptingObject, QuarnEngine::AnimationClip*, (int32_t))                       \
    X(Animator_StringToHash, "QuarnEngine.Animator::StringToHash(System.String)", Animator_CUSTOM_StringToHash, int32_t,\
      (System::String*))                                                                                \
    X(Animator_SetTriggerString, "QuarnEngine.Animator::SetTriggerString(System.String)", Animator_CUSTOM_SetTriggerString,\
      void, (QuarnEngine::Animator*, System::String*))                                                                  \
    X(Animator_ResetTriggerString, "QuarnEngine.Animator::ResetTriggerString(System.String)",                           \
      Animator_CUSTOM_ResetTriggerString, void, (QuarnEngine::Animator*, System::String*))                              \
    X(Animator_GetCurrentAnimatorStateInfo, "QuarnEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)",          \
      Animator_CUSTOM_GetCurrentAnimatorStateInfo, QuarnEngine::AnimatorStateInfo, (QuarnEngine::Animator*, int32_t))   \
    X(Animator_Play, "QuarnEngine.Animator::Play(System.Int32,System.Int32,System.Single)", Animator_CUSTOM_Play, void, \
      (QuarnEngine::Animator*, int32_t, int32_t, float))                                                                \
    X(Animator_set_speed, "QuarnEngine.Animator::set_speed(System.Single)", Animator_Set_Custom_PropSpeed, void,        \
      (QuarnEngine::Animator*, float))                                                                                  \
    X(Animator_get_runtimeAnimatorController, "QuarnEngine.Animator::get_runtimeAnimatorController()",                  \
      Animator_Get_Custom_PropRuntimeAnimatorController, QuarnEngine::RuntimeAnimatorController*,                       \
      (QuarnEngine::Animator*))                                                                                         \
    X(Animator_Update, "QuarnEngine.Animator::Update(System.Single)", Animator_CUSTOM_Update, void,                     \
      (QuarnEngine::Animator*, float))
