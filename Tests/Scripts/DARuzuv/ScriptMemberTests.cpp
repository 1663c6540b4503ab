// Every method the tween engine's assembly registers for scripts, by the name and the parameter
// types the engine's scripting back end finds it with, held against the members each class has: a
// member registered under a misspelt name, or with other parameters, fails here both ways.

#include <vector>

#include <gtest/gtest.h>

#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/DARuzuv/DARuzuvAssembly.h"
#include "Scripts/VX/VXAssembly.h"
#include "Tests/Support/ScriptMemberCensus.h"
#include "Tests/Support/TestScripting.h"

namespace
{
// The tween component by family; the launchers' short forms beside their table forms.
const std::vector<ScriptClassMembers> kTweenMembers = {
    // Argument table and life cycle
    // OnDestroy: whatever destroys a tween, its table leaves the registry with it.
    {"vx.daRuzuv", {"Hash(object[])", "CleanArgs(Hashtable)", "Launch(GameObject, Hashtable)", "GenerateID()",
        "Initialize()", "SetTweenPercent(float)", "RetrieveArgs()", "GenerateTargets()", "ConflictCheck()", "Dispose()",
        "TweenStart()", "CallBack(string)", "OnEnable()", "OnDestroy()", "TweenDelay()", "Init(GameObject)"}},

    // Easing curves
    {"vx.daRuzuv", {"GetEasingFunction()", "easeInQuad(float, float, float)", "easeOutQuad(float, float, float)",
        "easeInOutQuad(float, float, float)", "easeInCubic(float, float, float)", "easeOutCubic(float, float, float)",
        "easeInOutCubic(float, float, float)", "easeInQuart(float, float, float)", "easeOutQuart(float, float, float)",
        "easeInOutQuart(float, float, float)", "easeInQuint(float, float, float)", "easeOutQuint(float, float, float)",
        "easeInOutQuint(float, float, float)", "easeInSine(float, float, float)", "easeOutSine(float, float, float)",
        "easeInOutSine(float, float, float)", "easeInExpo(float, float, float)", "easeOutExpo(float, float, float)",
        "easeInOutExpo(float, float, float)", "easeInCirc(float, float, float)", "easeOutCirc(float, float, float)",
        "easeInOutCirc(float, float, float)", "linear(float, float, float)", "spring(float, float, float)",
        "easeInBounce(float, float, float)", "easeOutBounce(float, float, float)", "easeInOutBounce(float, float, float)",
        "easeInBack(float, float, float)", "easeOutBack(float, float, float)", "easeInOutBack(float, float, float)",
        "easeInElastic(float, float, float)", "easeOutElastic(float, float, float)", "easeInOutElastic(float, float, float)"}},

    // Control
    {"vx.daRuzuv", {"Pause(GameObject)", "Pause(GameObject, bool)", "Pause(GameObject, string)",
        "Pause(GameObject, string, bool)", "Pause()", "Pause(string)", "Resume(GameObject)", "Resume(GameObject, bool)",
        "Resume(GameObject, string)", "Resume(GameObject, string, bool)", "Resume()", "Resume(string)", "Count()",
        "Count(string)", "Count(GameObject)", "Count(GameObject, string)", "Stop()", "Stop(string)", "StopByName(string)",
        "Stop(GameObject)", "Stop(GameObject, bool)", "Stop(GameObject, string)", "Stop(GameObject, string, bool)",
        "StopByName(GameObject, string)", "StopByName(GameObject, string, bool)"}},

    // Path tweens and path utilities
    {"vx.daRuzuv", {"GenerateMoveToPathTargets()", "ApplyMoveToPathTargets()", "PathControlPointGenerator(Vector3[])",
        "Interp(Vector3[], float)", "PathLength(Vector3[])", "PathLength(Transform[])",
        "PutOnPath(GameObject, Vector3[], float)", "PutOnPath(Transform, Vector3[], float)",
        "PutOnPath(GameObject, Transform[], float)", "PutOnPath(Transform, Transform[], float)",
        "PointOnPath(Vector3[], float)", "PointOnPath(Transform[], float)"}},

    // Move tweens
    {"vx.daRuzuv", {"MoveTo(GameObject, Hashtable)", "MoveTo(GameObject, Vector3, float)",
        "MoveFrom(GameObject, Hashtable)", "MoveFrom(GameObject, Vector3, float)", "MoveAdd(GameObject, Hashtable)",
        "MoveAdd(GameObject, Vector3, float)", "MoveUpdate(GameObject, Hashtable)",
        "MoveUpdate(GameObject, Vector3, float)", "GenerateMoveToTargets()", "ApplyMoveToTargets()",
        "GenerateMoveByTargets()", "ApplyMoveByTargets()", "MoveBy(GameObject, Hashtable)",
        "MoveBy(GameObject, Vector3, float)"}},

    // Path and line drawing
    {"vx.daRuzuv", {"DrawLineHelper(Vector3[], Color, string)", "DrawPathHelper(Vector3[], Color, string)",
        "DrawLine(Vector3[])", "DrawLine(Vector3[], Color)", "DrawLine(Transform[])", "DrawLine(Transform[], Color)",
        "DrawLineGizmos(Vector3[])", "DrawLineGizmos(Vector3[], Color)", "DrawLineGizmos(Transform[])",
        "DrawLineGizmos(Transform[], Color)", "DrawLineHandles(Vector3[])", "DrawLineHandles(Vector3[], Color)",
        "DrawLineHandles(Transform[])", "DrawLineHandles(Transform[], Color)", "DrawPath(Vector3[])",
        "DrawPath(Vector3[], Color)", "DrawPath(Transform[])", "DrawPath(Transform[], Color)", "DrawPathGizmos(Vector3[])",
        "DrawPathGizmos(Vector3[], Color)", "DrawPathGizmos(Transform[])", "DrawPathGizmos(Transform[], Color)",
        "DrawPathHandles(Vector3[])", "DrawPathHandles(Vector3[], Color)", "DrawPathHandles(Transform[])",
        "DrawPathHandles(Transform[], Color)"}},

    // Scale tweens
    {"vx.daRuzuv", {"ScaleTo(GameObject, Hashtable)", "ScaleTo(GameObject, Vector3, float)",
        "ScaleFrom(GameObject, Hashtable)", "ScaleFrom(GameObject, Vector3, float)", "ScaleAdd(GameObject, Hashtable)",
        "ScaleAdd(GameObject, Vector3, float)", "ScaleBy(GameObject, Hashtable)", "ScaleBy(GameObject, Vector3, float)",
        "ScaleUpdate(GameObject, Hashtable)", "ScaleUpdate(GameObject, Vector3, float)", "GenerateScaleToTargets()",
        "GenerateScaleByTargets()", "GenerateScaleAddTargets()", "ApplyScaleToTargets()"}},

    // Rotate tweens
    {"vx.daRuzuv", {"RotateTo(GameObject, Hashtable)", "RotateTo(GameObject, Vector3, float)",
        "RotateFrom(GameObject, Hashtable)", "RotateFrom(GameObject, Vector3, float)", "RotateAdd(GameObject, Hashtable)",
        "RotateAdd(GameObject, Vector3, float)", "RotateBy(GameObject, Hashtable)", "RotateBy(GameObject, Vector3, float)",
        "RotateUpdate(GameObject, Hashtable)", "RotateUpdate(GameObject, Vector3, float)", "GenerateRotateToTargets()",
        "GenerateRotateAddTargets()", "GenerateRotateByTargets()", "ApplyRotateToTargets()", "ApplyRotateAddTargets()"}},

    // Look tweens
    {"vx.daRuzuv", {"LookFrom(GameObject, Hashtable)", "LookFrom(GameObject, Vector3, float)",
        "LookTo(GameObject, Hashtable)", "LookTo(GameObject, Vector3, float)", "LookUpdate(GameObject, Hashtable)",
        "LookUpdate(GameObject, Vector3, float)", "GenerateLookToTargets()", "ApplyLookToTargets()"}},

    // Shake tweens
    {"vx.daRuzuv", {"ShakePosition(GameObject, Hashtable)", "ShakePosition(GameObject, Vector3, float)",
        "ShakeScale(GameObject, Hashtable)", "ShakeScale(GameObject, Vector3, float)",
        "ShakeRotation(GameObject, Hashtable)", "ShakeRotation(GameObject, Vector3, float)",
        "GenerateShakePositionTargets()", "GenerateShakeScaleTargets()", "GenerateShakeRotationTargets()",
        "ApplyShakePositionTargets()", "ApplyShakeScaleTargets()", "ApplyShakeRotationTargets()"}},

    // Punch tweens
    {"vx.daRuzuv", {"PunchPosition(GameObject, Hashtable)", "PunchPosition(GameObject, Vector3, float)",
        "PunchRotation(GameObject, Hashtable)", "PunchRotation(GameObject, Vector3, float)",
        "PunchScale(GameObject, Hashtable)", "PunchScale(GameObject, Vector3, float)", "GeneratePunchPositionTargets()",
        "GeneratePunchRotationTargets()", "GeneratePunchScaleTargets()", "ApplyPunchPositionTargets()",
        "ApplyPunchRotationTargets()", "ApplyPunchScaleTargets()", "punch(float, float)"}},

    // Value tweens
    {"vx.daRuzuv", {"ValueTo(GameObject, Hashtable)", "FloatUpdate(float, float, float)",
        "Vector2Update(Vector2, Vector2, float)", "Vector3Update(Vector3, Vector3, float)", "RectUpdate(Rect, Rect, float)",
        "GenerateFloatTargets()", "GenerateVector2Targets()", "GenerateVector3Targets()", "GenerateColorTargets()",
        "GenerateRectTargets()", "ApplyFloatTargets()", "ApplyVector2Targets()", "ApplyVector3Targets()",
        "ApplyColorTargets()", "ApplyRectTargets()"}},

    // Colour and fade tweens
    {"vx.daRuzuv", {"ColorTo(GameObject, Hashtable)", "ColorTo(GameObject, Color, float)",
        "ColorFrom(GameObject, Hashtable)", "ColorFrom(GameObject, Color, float)", "FadeTo(GameObject, Hashtable)",
        "FadeTo(GameObject, float, float)", "FadeFrom(GameObject, Hashtable)", "FadeFrom(GameObject, float, float)",
        "ColorUpdate(GameObject, Hashtable)", "ColorUpdate(GameObject, Color, float)", "FadeUpdate(GameObject, Hashtable)",
        "FadeUpdate(GameObject, float, float)", "GenerateColorToTargets()", "ApplyColorToTargets()"}},

    // Audio tweens and stab
    {"vx.daRuzuv", {"AudioTo(GameObject, Hashtable)", "AudioTo(GameObject, float, float, float)",
        "AudioFrom(GameObject, Hashtable)", "AudioFrom(GameObject, float, float, float)",
        "AudioUpdate(GameObject, Hashtable)", "AudioUpdate(GameObject, float, float, float)", "Stab(GameObject, Hashtable)",
        "Stab(GameObject, AudioClip, float)", "GenerateAudioToTargets()", "ApplyAudioToTargets()", "GenerateStabTargets()",
        "ApplyStabTargets()"}},

    // Camera fade
    {"vx.daRuzuv", {"CameraTexture(Color)", "CameraFadeAdd(Texture2D, int)", "CameraFadeAdd(Texture2D)", "CameraFadeAdd()",
        "CameraFadeDepth(int)", "CameraFadeSwap(Texture2D)", "CameraFadeDestroy()", "CameraFadeTo(Hashtable)",
        "CameraFadeTo(float, float)", "CameraFadeFrom(Hashtable)", "CameraFadeFrom(float, float)"}},

    // Nested callback types and the spline
    {"vx.daRuzuv.EasingFunction", {"Invoke(float, float, float)"}},
    {"vx.daRuzuv.ApplyTween", {"Invoke()"}},
    {"vx.daRuzuv.CRSpline", {".ctor(Vector3[])", "Interp(float)"}},

    // Tween transition
    {"vx.daRuzuvTransition", {"GetTransitionTime()", "SetTransitionTime(float)", "GetTransitionSpeed()",
        "SetTransitionSpeed(float)", "UpdateTransitionTime(float)", "OnDestroy()", "CreateTransition(GameObject)",
        "InitializeTransition(ETweenTransition, float, Hashtable)",
        "InitializeTransition(ETweenTransition, float, Hashtable, GameObject)",
        "InitializeTransition(ETweenTransition, float, Hashtable, List<GameObject>)",
        "InitializeTransition_MoveBy(float, Vector3, float)", "InitializeTransition_MoveTo(float, Vector3, float)",
        "InitializeTransition_MoveBetween(float, Vector3, Vector3, float)",
        "InitializeTransition_ScaleBy(float, Vector3, float)", "InitializeTransition_ScaleBy(float, float, float)",
        "InitializeTransition_ScaleBy2D(float, float, float)", "InitializeTransition_ScaleBy2D(float, Vector2, float)",
        "InitializeTransition_ScaleTo(float, Vector3, float)", "InitializeTransition_ScaleTo(float, float, float)",
        "InitializeTransition_ScaleTo2D(float, float, float)", "InitializeTransition_ScaleTo2D(float, Vector2, float)"}},
};

TEST(TweenScriptMembers, EveryClassRegistersExactlyItsMembers)
{
    // The order of the four calls matters. Scripting is started before either assembly is
    // registered with it, and the comparison comes last because it can only find what the
    // registrations have already put there.
    StartTestScripting();
    // This assembly is registered too, though its own members are not compared: the check below is
    // given only the tween assembly's name. The vx. prefix on the class names in the table does
    // not mean they are looked up here. A class is found under the assembly it is registered in,
    // and for every row of the table that is the tween assembly.
    oxbind_register_assembly(kVXAssemblyName, &RegisterVXAssembly);
    // The same name constant serves the registration here and the check below, so a renamed
    // assembly changes both together. With a literal in either place, the check could go looking
    // under a name that nothing was registered for.
    oxbind_register_assembly(kDARuzuvAssemblyName, &RegisterDARuzuvAssembly);
    // The entries hold names and parameter types but no return type and no mark for static
    // methods, so a change to those alone leaves the compared text as it was. Spelling, letter
    // case and parameter order do count: easeInQuad starts in lower case, and punch takes two
    // floats where the other curves take three. As an example, if
    // InitializeTransition_ScaleBy(float, Vector3, float) were registered with Vector2, the number
    // of methods and their names would still agree, yet one listed signature would have no match
    // and one registered signature would be unlisted.
    ExpectScriptMembers(kDARuzuvAssemblyName, kTweenMembers);
}
} // namespace
