// Reading an argument table, shared by the tween component's files. A value must be of the kind
// asked for: a float32 key holding anything else is System.InvalidCastException, a missing one
// System.NullReferenceException, as in the scripts these stand for.
#pragma once

#include "Scripts/DARuzuv/tween/daRuzuv.h"

namespace Oxbind
{
template <class T>
class ClassBuilder;
}

namespace vx::daRuzuvArgs
{
Ref<System::Object> Get(const Ref<Hashtable>& table, const char* key);
bool Has(const Ref<Hashtable>& table, const char* key);
float GetFloat(const Ref<Hashtable>& table, const char* key);
Ref<System::String> GetString(const Ref<Hashtable>& table, const char* key);
// Exactly the engine's Transform: a derived transform counts as any other value.
bool IsExactTransform(const Ref<System::Object>& value);
// Each of "x", "y", "z" present replaces its component.
void ReadAxes(const Ref<Hashtable>& table, Vector3& value);
// "amount" when given, else (0, 0, 0) with "x", "y", "z" read over it.
Vector3 ReadAmount(const Ref<Hashtable>& table);
// Writes "type" and "method" into the (cleaned) table and launches it.
Ref<daRuzuv> LaunchAs(const Ref<GameObject>& target, const Ref<Hashtable>& table, const char* type, const char* method);
// "position" and "rotation" as the transform is now (world position, world Euler angles): a tween
// aimed at a transform aims at it as it is at the call.
void SnapshotTransform(const Ref<Hashtable>& table, const Ref<QuarnEngine::Transform>& transform);
// "islocal" when given, else the default.
bool ReadIsLocal(const Ref<Hashtable>& table);
// Local or world Euler angles.
Vector3 AnglesOf(const Ref<QuarnEngine::Transform>& transform, bool local);
void SetAngles(const Ref<QuarnEngine::Transform>& transform, bool local, Vector3 angles);
// The curve per axis.
Vector3 Ease(daRuzuv::EasingFunction& ease, const Vector3& start, const Vector3& end, float value);
// Mathf.SmoothDampAngle per axis, over the frame's delta time.
Vector3 SmoothDampAngles(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime);
// Per axis, an end more than 180 degrees from the start comes 360 nearer, once.
void ShortestWay(const Vector3& start, Vector3& end);

// Per channel r, g, b, a.
QuarnEngine::Color Ease(daRuzuv::EasingFunction& ease, const QuarnEngine::Color& start, const QuarnEngine::Color& end, float value);
// The smoothing time of the immediate steps: "time" x Defaults.updateTimePercentage, else
// Defaults.updateTime.
float UpdateTime(const Ref<Hashtable>& table);

// A "path" value as points: a copy of a Vector3 array, else an array of transforms as their world
// positions now (any other kind fails the cast).
Ref<Oxbind::Array<Vector3>> PathPoints(const Ref<System::Object>& value);
Ref<Oxbind::Array<Vector3>> WorldPositions(const Ref<Oxbind::Array<QuarnEngine::Transform>>& transforms);
// A path of fewer than two points has no curve: logs and answers true.
bool RefuseShortPath(const Ref<Oxbind::Array<Vector3>>& points);

// The curves' method records, listed by the class's Bind.
void BindEasingCurves(Oxbind::ClassBuilder<daRuzuv>& c);
} // namespace vx::daRuzuvArgs

namespace vx
{
// The families' method records, listed by the class's Bind.
void BindValueFamily(Oxbind::ClassBuilder<daRuzuv>& c);
void BindColorFamily(Oxbind::ClassBuilder<daRuzuv>& c);
void BindAudioFamily(Oxbind::ClassBuilder<daRuzuv>& c);
void BindCameraFade(Oxbind::ClassBuilder<daRuzuv>& c);
void BindMoveFamily(Oxbind::ClassBuilder<daRuzuv>& c);
} // namespace vx
