// vx.daRuzuv: the tween component. A tween animates one property family of its game object from an
// argument table (a Hashtable whose values keep their kind). The static launchers clean the table,
// file it in the registry and add a component; its owner then calls Initialize, which reads the
// table back, settles conflicts with the object's other tweens and computes the start and end
// values. From then on the tween moves only when handed a percentage (SetTweenPercent): it has no
// clock of its own.
//
// Files: daRuzuv.cpp (table, registry, life cycle, records), daRuzuvEasing.cpp (curves),
// daRuzuvControl.cpp (pause, resume, count, stop), and one file per family: daRuzuvScale.cpp,
// daRuzuvRotate.cpp, daRuzuvLook.cpp, daRuzuvShake.cpp, daRuzuvPunch.cpp, daRuzuvMove.cpp,
// daRuzuvPath.cpp, daRuzuvDraw.cpp, daRuzuvValue.cpp, daRuzuvColor.cpp (with the fades),
// daRuzuvAudio.cpp (with the stab) and daRuzuvCameraFade.cpp. The transition that drives tweens
// in the game is daRuzuvTransition.h.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Delegate.h"
#include "Platform/Oxbind/Hashtable.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Audio.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
// Only Ref<Texture2D> appears in the signatures below, so a declaration is enough here. Code that
// looks inside a texture needs the full header.
class Texture2D;
}

namespace System::Collections
{
// Declared only because TweenDelay returns a Ref to it; the class itself is never used in this
// header.
class IEnumerator;
}


namespace vx
{
using Oxbind::Ref;
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;
using System::Collections::Hashtable;

// One component class serves all the families, so an instance carries storage for each of them
// (vector3s, vector2s, colors, floats, rects, path) and its own family decides which is used. The
// static members are shared by the whole program, whichever object a tween sits on.
class daRuzuv : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(daRuzuv, QuarnEngine::MonoBehaviour)
public:
    // The values number themselves from 0: easeInQuad is 0, linear 21, spring 22 and punch 32. A
    // name put in the middle shifts the number of every later one, so anything that stores or
    // compares the plain number changes meaning. punch is the odd one: its method takes two
    // floats, not the three of a curve.
    enum class EaseType : int32_t
    {
        easeInQuad, easeOutQuad, easeInOutQuad, easeInCubic, easeOutCubic, easeInOutCubic, easeInQuart, easeOutQuart,
        easeInOutQuart, easeInQuint, easeOutQuint, easeInOutQuint, easeInSine, easeOutSine, easeInOutSine, easeInExpo,
        easeOutExpo, easeInOutExpo, easeInCirc, easeOutCirc, easeInOutCirc, linear, spring, easeInBounce, easeOutBounce,
        easeInOutBounce, easeInBack, easeOutBack, easeInOutBack, easeInElastic, easeOutElastic, easeInOutElastic, punch
    };
    // none is 0, which is also what a new component starts with, so a tween runs once unless its
    // table asks for more.
    enum class LoopType : int32_t
    {
        none, loop, pingPong
    };
    enum class NamedValueColor : int32_t
    {
        _Color, _SpecColor, _Emission, _ReflectColor
    };

    // delegate float EasingFunction(float start, float end, float value);
    class EasingFunction final : public System::MulticastDelegate
    {
        OXBIND_CLASS(EasingFunction, System::MulticastDelegate)
    public:
        // The template argument fixes the return type and the three floats go in the order start,
        // end, value. The curves from linear to easeInOutElastic share this signature, so any of
        // them can be bound. punch, with only an amplitude and a value, does not fit.
        float Invoke(float start, float end, float value) { return InvokeTyped<float>(start, end, value); }
    };
    // delegate void ApplyTween();
    class ApplyTween final : public System::MulticastDelegate
    {
        OXBIND_CLASS(ApplyTween, System::MulticastDelegate)
    public:
        // A step gets no argument and returns nothing, so it has to take its input from the
        // tween's fields and leave its result there or on the game object.
        void Invoke() { InvokeTyped<void>(); }
    };

    // The values the families fall back to.
    class Defaults : public System::Object
    {
        OXBIND_CLASS(Defaults, System::Object)
    public:
        // These are writable statics, not constants: changing one changes the fallback for every
        // tween that reads it afterwards. They are only declared here, so each needs exactly one
        // definition in a source file.
        static float time;
        static float delay;
        static NamedValueColor namedColorValue;
        static LoopType loopType;
        static EaseType easeType;
        static float lookSpeed;
        static bool isLocal;
        static QuarnEngine::Space space;
        static bool orientToPath;
        static QuarnEngine::Color color;
        static float updateTimePercentage;
        static float updateTime;
        static int32_t cameraFadeDepth;
        static float lookAhead;
        static bool useRealTime;
        static Vector3 up;
    };

    // The spline of a path move over its control points (a copy of those given).
    class CRSpline : public System::Object
    {
        OXBIND_CLASS(CRSpline, System::Object)
    public:
        // Explicit, so an array of points does not silently turn into a spline when passed to a
        // function that wants one.
        explicit CRSpline(Ref<Oxbind::Array<Vector3>> pts);
        // Works on the points the spline holds, while the static Interp further down is handed its
        // points on each call.
        Vector3 Interp(float t);

        // Since the spline has its own copy, changing the caller's array after construction does
        // not bend a path that is already being followed.
        Ref<Oxbind::Array<Vector3>> pts;
    };

    // The registry: every filed argument table, newest first.
    static Ref<System::Collections::Generic::List<Hashtable>> tweens;
    // `tweens`, made empty on first use.
    static Ref<System::Collections::Generic::List<Hashtable>> Registry();
    // One static reference for the whole program, which is why the CameraFade calls below take no
    // target. Two fades at once would be working on the same object.
    static Ref<GameObject> cameraFade;

    Ref<System::String> id;
    Ref<System::String> type;
    Ref<System::String> method;
    EaseType easeType = EaseType::easeInQuad;
    // Can be given directly or worked out from a speed: when entries 0 and 1 are 5 units apart, a
    // speed of 2 gives a time of 2.5. Init launches a move with no time at all, so 0 is an
    // ordinary value here and code that divides by the time has to allow for it.
    float time = 0.0F;
    float delay = 0.0F;
    LoopType loopType = LoopType::none;
    bool isRunning = false;
    bool isPaused = false;
    Ref<System::String> _name;
    // A fraction from 0 to 1, not a number out of 100. The shake relies on this scale: with an
    // amplitude of 2 and a percentage of 0.75, each axis is drawn within 2 x (1 - 0.75) = 0.5
    // either way, and at 1 nothing is left of it.
    float percentage = 0.0F;
    float delayStarted = 0.0F;
    bool isLocal = false;
    bool wasPaused = false;
    bool physics = false;
    Ref<Hashtable> tweenArguments;
    QuarnEngine::Space space = QuarnEngine::Space::World;
    // The curves are non-static methods, so binding one needs a tween to call it on, although they
    // read none of its state. It has to be bound before the first step that eases a value.
    Ref<EasingFunction> ease;
    // The Apply methods of the families all have this shape, void without arguments, so the family
    // is chosen once, when the step is bound, and not again at each percentage.
    Ref<ApplyTween> apply;
    Ref<QuarnEngine::AudioSource> audioSource;
    // Entry 0 is the start and entry 1 the end; later entries are working values. The shakes read
    // entry 1 as an amplitude and put the drawn offset in entry 2, so entry 1 is not a place to
    // reach there.
    Ref<Oxbind::Array<Vector3>> vector3s;
    Ref<Oxbind::Array<QuarnEngine::Vector2>> vector2s;
    // The run time has no Color[,]: rows of three (start, end, current) one after the other, so
    // column c of row r is entry 3 r + c.
    Ref<Oxbind::Array<QuarnEngine::Color>> colors;
    Ref<Oxbind::Array<float>> floats;
    Ref<Oxbind::Array<QuarnEngine::Rect>> rects;
    Ref<CRSpline> path;
    // Taken before a step writes the transform, as postUpdate is taken after it. If a step moves x
    // from 1 to 1.5, a rigid body needs both: the transform goes back to 1 and the body is asked
    // for 1.5. Capturing this one after the write would leave the body no distance to cover.
    Vector3 preUpdate;
    Vector3 postUpdate;
    NamedValueColor namedcolorvalue = NamedValueColor::_Color;
    bool useRealTime = false;
    Ref<QuarnEngine::Transform> thisTransform;

    // --- Argument tables ---
    // Hash("time", 1, "easetype", "linear"): alternating keys and values.
    static Ref<Hashtable> Hash(Ref<Oxbind::Array<System::Object>> args);
    template <class... A>
    static Ref<Hashtable> Hash(A&&... items)
    {
        // Hash("time", 1, "easetype", "linear") makes four slots, with keys at 0 and 2 and values
        // at 1 and 3. The arguments must come in pairs, as an odd count leaves the last key
        // without a value. With no arguments the array has length 0 and the fold below does
        // nothing.
        Ref<Oxbind::Array<System::Object>> args = Oxbind::Array<System::Object>::New(sizeof...(A));
        // The fold runs over the comma operator, which evaluates from left to right, so i rises in
        // argument order and each key stays just ahead of its value.
        int32_t i = 0;
        (((*args)[i++] = HashItem(std::forward<A>(items))), ...);
        // This calls the array overload, not the template again: args has exactly the type that
        // overload takes, both match equally well, and a non-template function then wins. If args
        // were declared with another type, such as an array of strings, the template would be the
        // better match and would call itself without end.
        return Hash(args);
    }
    // A C++ text literal becomes a script string; anything else as ToObject makes it.
    template <class T>
    static Ref<System::Object> HashItem(T&& item)
    {
        // The null test must come first, because nullptr also converts to const char* and the next
        // branch would try to build a string from it. A plain 0 is not caught by either test: T is
        // then int, which does not convert to a pointer, so it goes to ToObject as a number.
        if constexpr (std::is_same_v<std::remove_cvref_t<T>, std::nullptr_t>)
            return nullptr;
        else if constexpr (std::is_convertible_v<T, const char*>)
            return System::String::New(static_cast<const char*>(item));
        else
            return Oxbind::ToObject(std::forward<T>(item));
    }
    // The cleaned table is the return value, so a caller carries on with that one and not with the
    // table it passed in.
    static Ref<Hashtable> CleanArgs(Ref<Hashtable> args);
    // The component it returns does not move yet: its owner still has to call Initialize and then
    // supply percentages, so a launcher that drops this reference leaves its caller to find the
    // component on the target.
    static Ref<daRuzuv> Launch(Ref<GameObject> target, Ref<Hashtable> args);
    // A zero move in no time, so the target's first real tween does not pay the start-up.
    static void Init(Ref<GameObject> target);
    static Ref<System::String> GenerateID();

    // --- Life cycle ---
    void Initialize();
    // Call it after Initialize, since the start and end values it moves between do not exist
    // earlier. The caller sets the pace: with no further calls the object stays where the last
    // percentage put it.
    void SetTweenPercent(float a_fPercent);

    // --- Control ---
    static void Pause(Ref<GameObject> target);
    // A type filter has to be passed as a Ref<String>, not as a bare text literal. A literal turns
    // into bool by a built-in conversion, which ranks above any conversion to a class, so
    // Pause(target, "move") would land here with includechildren true. Resume and Stop have the
    // same pair of overloads.
    static void Pause(Ref<GameObject> target, bool includechildren);
    static void Pause(Ref<GameObject> target, Ref<System::String> type);
    static void Pause(Ref<GameObject> target, Ref<System::String> type, bool includechildren);
    static void Pause();
    static void Pause(Ref<System::String> type);
    static void Resume(Ref<GameObject> target);
    static void Resume(Ref<GameObject> target, bool includechildren);
    static void Resume(Ref<GameObject> target, Ref<System::String> type);
    static void Resume(Ref<GameObject> target, Ref<System::String> type, bool includechildren);
    static void Resume();
    static void Resume(Ref<System::String> type);
    static int32_t Count();
    static int32_t Count(Ref<System::String> type);
    // A bare nullptr fits this form and the one taking a type equally well, so the call would not
    // compile; pass a typed Ref. The same holds for the one-argument forms of Pause, Resume and
    // Stop.
    static int32_t Count(Ref<GameObject> target);
    static int32_t Count(Ref<GameObject> target, Ref<System::String> type);
    static void Stop();
    static void Stop(Ref<System::String> type);
    // It has its own method name because a tween's name and its type are both strings: Stop with
    // one string already means the type.
    static void StopByName(Ref<System::String> name);
    static void Stop(Ref<GameObject> target);
    static void Stop(Ref<GameObject> target, bool includechildren);
    static void Stop(Ref<GameObject> target, Ref<System::String> type);
    static void Stop(Ref<GameObject> target, Ref<System::String> type, bool includechildren);
    static void StopByName(Ref<GameObject> target, Ref<System::String> name);
    static void StopByName(Ref<GameObject> target, Ref<System::String> name, bool includechildren);

    // --- Scale family ---
    static Ref<daRuzuv> ScaleTo(Ref<GameObject> target, Ref<Hashtable> args);
    // Returns nothing, unlike the table form above. A caller that wants to drive the tween itself
    // is better served by the form that hands back the component.
    static void ScaleTo(Ref<GameObject> target, Vector3 scale, float time);
    static void ScaleFrom(Ref<GameObject> target, Ref<Hashtable> args);
    static void ScaleFrom(Ref<GameObject> target, Vector3 scale, float time);
    static void ScaleAdd(Ref<GameObject> target, Ref<Hashtable> args);
    static void ScaleAdd(Ref<GameObject> target, Vector3 amount, float time);
    static Ref<daRuzuv> ScaleBy(Ref<GameObject> target, Ref<Hashtable> args);
    static void ScaleBy(Ref<GameObject> target, Vector3 amount, float time);
    static void ScaleUpdate(Ref<GameObject> target, Ref<Hashtable> args);
    static void ScaleUpdate(Ref<GameObject> target, Vector3 scale, float time);

    // --- Rotate family ---
    static void RotateTo(Ref<GameObject> target, Ref<Hashtable> args);
    static void RotateTo(Ref<GameObject> target, Vector3 rotation, float time);
    static void RotateFrom(Ref<GameObject> target, Ref<Hashtable> args);
    static void RotateFrom(Ref<GameObject> target, Vector3 rotation, float time);
    static void RotateAdd(Ref<GameObject> target, Ref<Hashtable> args);
    static void RotateAdd(Ref<GameObject> target, Vector3 amount, float time);
    static void RotateBy(Ref<GameObject> target, Ref<Hashtable> args);
    static void RotateBy(Ref<GameObject> target, Vector3 amount, float time);
    static void RotateUpdate(Ref<GameObject> target, Ref<Hashtable> args);
    static void RotateUpdate(Ref<GameObject> target, Vector3 rotation, float time);

    // --- Look family ---
    static void LookFrom(Ref<GameObject> target, Ref<Hashtable> args);
    static void LookFrom(Ref<GameObject> target, Vector3 looktarget, float time);
    static void LookTo(Ref<GameObject> target, Ref<Hashtable> args);
    static void LookTo(Ref<GameObject> target, Vector3 looktarget, float time);
    static void LookUpdate(Ref<GameObject> target, Ref<Hashtable> args);
    static void LookUpdate(Ref<GameObject> target, Vector3 looktarget, float time);

    // --- Shake family ---
    static void ShakePosition(Ref<GameObject> target, Ref<Hashtable> args);
    static void ShakePosition(Ref<GameObject> target, Vector3 amount, float time);
    static void ShakeScale(Ref<GameObject> target, Ref<Hashtable> args);
    static void ShakeScale(Ref<GameObject> target, Vector3 amount, float time);
    static void ShakeRotation(Ref<GameObject> target, Ref<Hashtable> args);
    static void ShakeRotation(Ref<GameObject> target, Vector3 amount, float time);

    // --- Punch family ---
    static void PunchPosition(Ref<GameObject> target, Ref<Hashtable> args);
    static void PunchPosition(Ref<GameObject> target, Vector3 amount, float time);
    static void PunchRotation(Ref<GameObject> target, Ref<Hashtable> args);
    static void PunchRotation(Ref<GameObject> target, Vector3 amount, float time);
    static void PunchScale(Ref<GameObject> target, Ref<Hashtable> args);
    static void PunchScale(Ref<GameObject> target, Vector3 amount, float time);
    // The kick: a sine of period 0.3 under 2^(-10 value), 0 at both ends.
    float punch(float amplitude, float value);

    // --- Move family ---
    static Ref<daRuzuv> MoveTo(Ref<GameObject> target, Ref<Hashtable> args);
    static Ref<daRuzuv> MoveTo(Ref<GameObject> target, Vector3 position, float time);
    static void MoveFrom(Ref<GameObject> target, Ref<Hashtable> args);
    static void MoveFrom(Ref<GameObject> target, Vector3 position, float time);
    static void MoveAdd(Ref<GameObject> target, Ref<Hashtable> args);
    static void MoveAdd(Ref<GameObject> target, Vector3 amount, float time);
    static Ref<daRuzuv> MoveBy(Ref<GameObject> target, Ref<Hashtable> args);
    static void MoveBy(Ref<GameObject> target, Vector3 amount, float time);
    static void MoveUpdate(Ref<GameObject> target, Ref<Hashtable> args);
    static void MoveUpdate(Ref<GameObject> target, Vector3 position, float time);

    // --- Paths (a transform stands for its world position when read) ---
    static Ref<Oxbind::Array<Vector3>> PathControlPointGenerator(Ref<Oxbind::Array<Vector3>> path);
    // Expects control points, as CRSpline does, whereas PointOnPath and PutOnPath are given the
    // path itself.
    static Vector3 Interp(Ref<Oxbind::Array<Vector3>> pts, float t);
    static float PathLength(Ref<Oxbind::Array<Vector3>> path);
    static float PathLength(Ref<Oxbind::Array<QuarnEngine::Transform>> path);
    static void PutOnPath(Ref<GameObject> target, Ref<Oxbind::Array<Vector3>> path, float percent);
    static void PutOnPath(Ref<QuarnEngine::Transform> target, Ref<Oxbind::Array<Vector3>> path, float percent);
    static void PutOnPath(Ref<GameObject> target, Ref<Oxbind::Array<QuarnEngine::Transform>> path, float percent);
    static void PutOnPath(Ref<QuarnEngine::Transform> target, Ref<Oxbind::Array<QuarnEngine::Transform>> path, float percent);
    static Vector3 PointOnPath(Ref<Oxbind::Array<Vector3>> path, float percent);
    // The positions are read at each call, so the result follows transforms that move between
    // calls. A CRSpline, with its own copy, does not.
    static Vector3 PointOnPath(Ref<Oxbind::Array<QuarnEngine::Transform>> path, float percent);

    // --- Path and line drawing (gizmo lines; "handles" only logs) ---
    static void DrawLine(Ref<Oxbind::Array<Vector3>> line);
    static void DrawLine(Ref<Oxbind::Array<Vector3>> line, QuarnEngine::Color color);
    static void DrawLine(Ref<Oxbind::Array<QuarnEngine::Transform>> line);
    static void DrawLine(Ref<Oxbind::Array<QuarnEngine::Transform>> line, QuarnEngine::Color color);
    static void DrawLineGizmos(Ref<Oxbind::Array<Vector3>> line);
    static void DrawLineGizmos(Ref<Oxbind::Array<Vector3>> line, QuarnEngine::Color color);
    static void DrawLineGizmos(Ref<Oxbind::Array<QuarnEngine::Transform>> line);
    static void DrawLineGizmos(Ref<Oxbind::Array<QuarnEngine::Transform>> line, QuarnEngine::Color color);
    static void DrawLineHandles(Ref<Oxbind::Array<Vector3>> line);
    static void DrawLineHandles(Ref<Oxbind::Array<Vector3>> line, QuarnEngine::Color color);
    static void DrawLineHandles(Ref<Oxbind::Array<QuarnEngine::Transform>> line);
    static void DrawLineHandles(Ref<Oxbind::Array<QuarnEngine::Transform>> line, QuarnEngine::Color color);
    static void DrawPath(Ref<Oxbind::Array<Vector3>> path);
    static void DrawPath(Ref<Oxbind::Array<Vector3>> path, QuarnEngine::Color color);
    static void DrawPath(Ref<Oxbind::Array<QuarnEngine::Transform>> path);
    static void DrawPath(Ref<Oxbind::Array<QuarnEngine::Transform>> path, QuarnEngine::Color color);
    static void DrawPathGizmos(Ref<Oxbind::Array<Vector3>> path);
    static void DrawPathGizmos(Ref<Oxbind::Array<Vector3>> path, QuarnEngine::Color color);
    static void DrawPathGizmos(Ref<Oxbind::Array<QuarnEngine::Transform>> path);
    static void DrawPathGizmos(Ref<Oxbind::Array<QuarnEngine::Transform>> path, QuarnEngine::Color color);
    static void DrawPathHandles(Ref<Oxbind::Array<Vector3>> path);
    static void DrawPathHandles(Ref<Oxbind::Array<Vector3>> path, QuarnEngine::Color color);
    static void DrawPathHandles(Ref<Oxbind::Array<QuarnEngine::Transform>> path);
    static void DrawPathHandles(Ref<Oxbind::Array<QuarnEngine::Transform>> path, QuarnEngine::Color color);

    // --- Value family ---
    static void ValueTo(Ref<GameObject> target, Ref<Hashtable> args);
    // The signature keeps nothing between calls: the caller stores the result and passes it back
    // as currentValue next time. Passing the old value again makes no headway.
    static float FloatUpdate(float currentValue, float targetValue, float speed);
    static QuarnEngine::Vector2 Vector2Update(QuarnEngine::Vector2 currentValue, QuarnEngine::Vector2 targetValue, float speed);
    static Vector3 Vector3Update(Vector3 currentValue, Vector3 targetValue, float speed);
    static QuarnEngine::Rect RectUpdate(QuarnEngine::Rect currentValue, QuarnEngine::Rect targetValue, float speed);

    // --- Colour family (fades are colour tweens of the alpha) ---
    static void ColorTo(Ref<GameObject> target, Ref<Hashtable> args);
    static void ColorTo(Ref<GameObject> target, QuarnEngine::Color color, float time);
    static void ColorFrom(Ref<GameObject> target, Ref<Hashtable> args);
    static void ColorFrom(Ref<GameObject> target, QuarnEngine::Color color, float time);
    static void FadeTo(Ref<GameObject> target, Ref<Hashtable> args);
    static void FadeTo(Ref<GameObject> target, float alpha, float time);
    static void FadeFrom(Ref<GameObject> target, Ref<Hashtable> args);
    static void FadeFrom(Ref<GameObject> target, float alpha, float time);
    static void ColorUpdate(Ref<GameObject> target, Ref<Hashtable> args);
    static void ColorUpdate(Ref<GameObject> target, QuarnEngine::Color color, float time);
    static void FadeUpdate(Ref<GameObject> target, Ref<Hashtable> args);
    static void FadeUpdate(Ref<GameObject> target, float alpha, float time);

    // --- Audio family and stab ---
    static void AudioTo(Ref<GameObject> target, Ref<Hashtable> args);
    // Three floats in a row, volume, pitch, then time, so swapped arguments still compile.
    // AudioTo(target, 0.5F, 1.0F, 2.0F) means volume 0.5 and pitch 1 over a time of 2.
    static void AudioTo(Ref<GameObject> target, float volume, float pitch, float time);
    static void AudioFrom(Ref<GameObject> target, Ref<Hashtable> args);
    static void AudioFrom(Ref<GameObject> target, float volume, float pitch, float time);
    static void AudioUpdate(Ref<GameObject> target, Ref<Hashtable> args);
    static void AudioUpdate(Ref<GameObject> target, float volume, float pitch, float time);
    static void Stab(Ref<GameObject> target, Ref<Hashtable> args);
    // The last float is a delay here, not a time as in AudioTo.
    static void Stab(Ref<GameObject> target, Ref<QuarnEngine::AudioClip> audioclip, float delay);

    // --- Camera fade ---
    static Ref<QuarnEngine::Texture2D> CameraTexture(QuarnEngine::Color color);
    static Ref<GameObject> CameraFadeAdd(Ref<QuarnEngine::Texture2D> texture, int32_t depth);
    static Ref<GameObject> CameraFadeAdd(Ref<QuarnEngine::Texture2D> texture);
    static Ref<GameObject> CameraFadeAdd();
    static void CameraFadeDepth(int32_t depth);
    static void CameraFadeSwap(Ref<QuarnEngine::Texture2D> texture);
    static void CameraFadeDestroy();
    static void CameraFadeTo(Ref<Hashtable> args);
    static void CameraFadeTo(float amount, float time);
    static void CameraFadeFrom(Ref<Hashtable> args);
    static void CameraFadeFrom(float amount, float time);

    // --- Curves (pure; bound into `ease`) ---
    float linear(float start, float end, float value);
    float spring(float start, float end, float value);
    float easeInQuad(float start, float end, float value);
    float easeOutQuad(float start, float end, float value);
    float easeInOutQuad(float start, float end, float value);
    float easeInCubic(float start, float end, float value);
    float easeOutCubic(float start, float end, float value);
    float easeInOutCubic(float start, float end, float value);
    float easeInQuart(float start, float end, float value);
    float easeOutQuart(float start, float end, float value);
    float easeInOutQuart(float start, float end, float value);
    float easeInQuint(float start, float end, float value);
    float easeOutQuint(float start, float end, float value);
    float easeInOutQuint(float start, float end, float value);
    float easeInSine(float start, float end, float value);
    float easeOutSine(float start, float end, float value);
    float easeInOutSine(float start, float end, float value);
    float easeInExpo(float start, float end, float value);
    float easeOutExpo(float start, float end, float value);
    float easeInOutExpo(float start, float end, float value);
    float easeInCirc(float start, float end, float value);
    float easeOutCirc(float start, float end, float value);
    float easeInOutCirc(float start, float end, float value);
    float easeInBounce(float start, float end, float value);
    float easeOutBounce(float start, float end, float value);
    float easeInOutBounce(float start, float end, float value);
    // In their usual definition the back and elastic curves leave the range from start to end on
    // the way, so a step that uses them must cope with values a little below the start or beyond
    // the end.
    float easeInBack(float start, float end, float value);
    float easeOutBack(float start, float end, float value);
    float easeInOutBack(float start, float end, float value);
    float easeInElastic(float start, float end, float value);
    float easeOutElastic(float start, float end, float value);
    float easeInOutElastic(float start, float end, float value);

    // Internal to the assembly in C#; public here for the control and family files.
    void RetrieveArgs();
    // Depends on the type and method of the tween, so RetrieveArgs has to have filled them first.
    void GenerateTargets();
    void ConflictCheck();
    void Dispose();
    // Despite its name it returns nothing: the outcome is the curve bound into ease. A later
    // change of easeType has no effect on the motion until this runs again.
    void GetEasingFunction();

private:
    void TweenStart();
    void CallBack(Ref<System::String> callbackType);
    void OnEnable();
    void OnDestroy();
    Ref<System::Collections::IEnumerator> TweenDelay();

    void GenerateScaleToTargets();
    void GenerateScaleByTargets();
    void GenerateScaleAddTargets();
    // Scale has three generators but one apply step, so To, By and Add must all leave their values
    // in the same layout for this one to read.
    void ApplyScaleToTargets();
    void GenerateRotateToTargets();
    void GenerateRotateAddTargets();
    void GenerateRotateByTargets();
    void ApplyRotateToTargets();
    void ApplyRotateAddTargets();
    void GenerateLookToTargets();
    void ApplyLookToTargets();
    void GenerateShakePositionTargets();
    void GenerateShakeScaleTargets();
    void GenerateShakeRotationTargets();
    // Every call draws a fresh offset into entry 2, so the same percentage given twice puts the
    // object in two different places. Offsets must be applied from the start value and not added
    // to each other, or the object would wander off.
    void ApplyShakePositionTargets();
    void ApplyShakeScaleTargets();
    void ApplyShakeRotationTargets();
    void GeneratePunchPositionTargets();
    void GeneratePunchRotationTargets();
    void GeneratePunchScaleTargets();
    void ApplyPunchPositionTargets();
    void ApplyPunchRotationTargets();
    void ApplyPunchScaleTargets();
    void GenerateMoveToTargets();
    void ApplyMoveToTargets();
    void GenerateMoveByTargets();
    void ApplyMoveByTargets();
    void GenerateMoveToPathTargets();
    // Follows the spline in path, not the straight line between two entries, so it must be paired
    // with GenerateMoveToPathTargets and not with the plain move generator.
    void ApplyMoveToPathTargets();
    static void DrawLineHelper(Ref<Oxbind::Array<Vector3>> line, QuarnEngine::Color color, Ref<System::String> method);
    // Takes points only, so the overloads given transforms have to turn them into positions before
    // they get here. Being static, it can draw without any tween.
    static void DrawPathHelper(Ref<Oxbind::Array<Vector3>> path, QuarnEngine::Color color, Ref<System::String> method);
    void GenerateFloatTargets();
    void GenerateVector2Targets();
    void GenerateVector3Targets();
    void GenerateColorTargets();
    void GenerateRectTargets();
    void ApplyFloatTargets();
    void ApplyVector2Targets();
    void ApplyVector3Targets();
    // colors is one flat array, so n rows need 3 n entries. For row 2 the start is entry 6, the
    // end entry 7 and the current colour entry 8; any other stride would mix the rows.
    void ApplyColorTargets();
    void ApplyRectTargets();
    void GenerateColorToTargets();
    // The fades have no generator or apply step of their own, so a change here reaches them as
    // well.
    void ApplyColorToTargets();
    void GenerateAudioToTargets();
    void ApplyAudioToTargets();
    void GenerateStabTargets();
    void ApplyStabTargets();
    // The family files list their methods' records (daRuzuv.cpp lists the rest).
    friend void BindValueFamily(Oxbind::ClassBuilder<daRuzuv>& c);
    // Friendship lets this function name private methods such as GenerateColorToTargets when it
    // lists them. It declares the function in namespace vx, so the definition has to be in vx too;
    // one elsewhere would be a different function without access.
    friend void BindColorFamily(Oxbind::ClassBuilder<daRuzuv>& c);
    friend void BindAudioFamily(Oxbind::ClassBuilder<daRuzuv>& c);
    friend void BindMoveFamily(Oxbind::ClassBuilder<daRuzuv>& c);
    // "speed": the time becomes the distance from entry 0 to entry 1 over it.
    void ApplySpeed();
    // With a rigid body the physics engine makes the move: the transform goes back to preUpdate
    // and the body is asked for postUpdate.
    void MoveBodyPosition();
    // Uses the same preUpdate and postUpdate pair, here as rotations, so a step must fill them
    // with the quantity that matches the body call it makes.
    void MoveBodyRotation();
    // Entry 2: a draw per axis, x, y then z, within +-amplitude (entry 1) x (1 - percentage).
    void ShakeOffset();
    void PauseStep();
    bool RemoveOwnTable();
};
} // namespace vx

// These stand outside the namespace, so they use full names, and after the class, because a nested
// enum cannot be named before the class around it is defined.
OXBIND_ENUM(vx::daRuzuv::EaseType)
OXBIND_ENUM(vx::daRuzuv::LoopType)
OXBIND_ENUM(vx::daRuzuv::NamedValueColor)
