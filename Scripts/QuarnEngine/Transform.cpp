/*
 * Gives scripts an object's place in the scene: position, rotation, scale, hierarchy and movement.
 * The state itself stays in the engine; each read or write crosses over through an internal call,
 * with vectors, quaternions and matrices passed in by address. Richer operations such as
 * Translate, Rotate and the axis getters are built here from those basic accessors, so one script
 * call may cross several times. Bind lists both the public members and their internal partners for
 * the script runtime.
 */
#include "Scripts/QuarnEngine/Transform.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/RectTransform.h"

using namespace Oxbind::Literals;
using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::Matrix4x4;
using QuarnEngine::Quaternion;
using QuarnEngine::Space;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// Turns the raw pointer of an internal call into a reference. The casts climb one base at a time,
// through the engine's Object to System::Object, which is the type FromObject is given. A null
// pointer stays null through them.
Ref<Transform> Wrap(Transform* transform)
{
    return Ref<Transform>::FromObject(static_cast<System::Object*>(static_cast<QuarnEngine::Object*>(transform)));
}

// The way back from Wrap, for arguments of internal calls. The downcasts are unchecked and rely on
// Ref<Transform> holding a Transform; a null reference yields a null pointer.
Transform* Raw(const Ref<Transform>& transform)
{
    return static_cast<Transform*>(static_cast<QuarnEngine::Object*>(transform.GetObject()));
}
} // namespace

// ---- Values by address ---------------------------------------------------------------------------
#define QUARN_TRANSFORM_VALUE(Type, name)                                                              \
    Type Transform::get_##name()                                                                       \
    {                                                                                                  \
        Type value;                                                                                    \
        INTERNAL_get_##name(value);                                                                    \
        return value;                                                                                  \
    }                                                                                                  \
    void Transform::INTERNAL_get_##name(Type& value) { ICalls::Transform_INTERNAL_get_##name(this, &value); }
// The public setter takes its value by copy, so the address handed to native code is that of the
// parameter, and the caller's variable is never touched.
#define QUARN_TRANSFORM_SETTER(Type, name)                                                             \
    void Transform::set_##name(Type value) { INTERNAL_set_##name(value); }                             \
    void Transform::INTERNAL_set_##name(Type& value) { ICalls::Transform_INTERNAL_set_##name(this, &value); }
// Each line expands to a public accessor and its INTERNAL_ partner, both of which Bind refers to
// by name. lossyScale and the two matrices get no setter line and so are read-only.
QUARN_TRANSFORM_VALUE(Vector3, position)
QUARN_TRANSFORM_SETTER(Vector3, position)
QUARN_TRANSFORM_VALUE(Vector3, localPosition)
QUARN_TRANSFORM_SETTER(Vector3, localPosition)
QUARN_TRANSFORM_VALUE(Vector3, localEulerAngles)
QUARN_TRANSFORM_SETTER(Vector3, localEulerAngles)
QUARN_TRANSFORM_VALUE(Quaternion, rotation)
QUARN_TRANSFORM_SETTER(Quaternion, rotation)
QUARN_TRANSFORM_VALUE(Quaternion, localRotation)
QUARN_TRANSFORM_SETTER(Quaternion, localRotation)
QUARN_TRANSFORM_VALUE(Vector3, localScale)
QUARN_TRANSFORM_SETTER(Vector3, localScale)
QUARN_TRANSFORM_VALUE(Vector3, lossyScale)
QUARN_TRANSFORM_VALUE(Matrix4x4, worldToLocalMatrix)
QUARN_TRANSFORM_VALUE(Matrix4x4, localToWorldMatrix)
#undef QUARN_TRANSFORM_SETTER
#undef QUARN_TRANSFORM_VALUE

Vector3 Transform::get_eulerAngles()
{
    // Derived from the world rotation on each read; no angles are stored on this side.
    return get_rotation().get_eulerAngles();
}

void Transform::set_eulerAngles(Vector3 value)
{
    // Replaces the whole world rotation. The angles survive only as a quaternion, so reading
    // eulerAngles back may give a different triple for the same orientation. To change one angle,
    // a caller has to read, alter and write the full vector.
    set_rotation(Quaternion::Euler(value));
}

Vector3 Transform::get_right()
{
    // The object's own x axis seen in world space. Only the rotation takes part, so scale doesn't
    // change the length: with no rotation the result is (1, 0, 0). The up and forward getters do
    // the same for y and z.
    return get_rotation() * Vector3(1.0f, 0.0f, 0.0f);
}

Vector3 Transform::get_up()
{
    return get_rotation() * Vector3(0.0f, 1.0f, 0.0f);
}

Vector3 Transform::get_forward()
{
    return get_rotation() * Vector3(0.0f, 0.0f, 1.0f);
}

// ---- The hierarchy -------------------------------------------------------------------------------
Ref<Transform> Transform::get_parent()
{
    return get_parentInternal();
}

// For a RectTransform this logs a warning and still goes on to re-parent; the warning is advice,
// not a refusal. SetParent does not log it.
void Transform::set_parent(Ref<Transform> value)
{
    // UI elements keep their layout only when re-parented with their local values.
    if (Oxbind::Is<RectTransform>(Ref<Transform>(this)))
        QuarnEngine::Debug::LogWarning("Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, "
                          "with the worldPositionStays argument set to false. This will retain local orientation and scale rather "
                          "than world orientation and scale, which can prevent common UI scaling issues."_s,
                          Ref<QuarnEngine::Object>(this));
    set_parentInternal(value);
}

Ref<Transform> Transform::get_parentInternal()
{
    return Wrap(ICalls::Transform_get_parentInternal(this));
}

void Transform::set_parentInternal(Ref<Transform> value)
{
    ICalls::Transform_set_parentInternal(this, Raw(value));
}

int32_t Transform::get_childCount()
{
    return ICalls::Transform_get_childCount(this);
}

// Keeps the world placement by default. UI code that wants to keep its local values has to call
// the other overload with false.
void Transform::SetParent(Ref<Transform> parent)
{
    SetParent(parent, true);
}

// A null parent reaches the engine as a null pointer, since Raw lets it through.
void Transform::SetParent(Ref<Transform> parent, bool worldPositionStays)
{
    ICalls::Transform_SetParent(this, Raw(parent), worldPositionStays);
}

void Transform::DetachChildren()
{
    ICalls::Transform_DetachChildren(this);
}

void Transform::SetAsFirstSibling()
{
    ICalls::Transform_SetAsFirstSibling(this);
}

void Transform::SetSiblingIndex(int32_t index)
{
    ICalls::Transform_SetSiblingIndex(this, index);
}

int32_t Transform::GetSiblingIndex()
{
    return ICalls::Transform_GetSiblingIndex(this);
}

// The index is not checked here; it goes to the engine as given.
Ref<Transform> Transform::GetChild(int32_t index)
{
    return Wrap(ICalls::Transform_GetChild(this, index));
}

// Each call makes a fresh enumerator that refers to this transform, so nested loops over the same
// children don't disturb one another.
Ref<System::Collections::IEnumerator> Transform::GetEnumerator()
{
    return Oxbind::New<Enumerator>(Wrap(this));
}

// Looks the child up again on each read, by index. Nothing is cached, so reading it twice costs
// two internal calls, and its value can change if the children are reordered in between.
Ref<System::Object> Transform::Enumerator::get_Current()
{
    return outer->GetChild(currentIndex);
}

// Steps first and compares afterwards, so currentIndex has to start at -1 for child 0 to be
// visited. With three children, an index of 1 becomes 2 and gives true; the next call makes it 3
// and gives false.
bool Transform::Enumerator::MoveNext()
{
    // The count is read afresh on every step, so the walk follows children added or removed
    // meanwhile. If the current child leaves and the later ones move down an index, the next one
    // is passed over; loops that detach children should collect them first.
    const int32_t childCount = outer->get_childCount();
    return ++currentIndex < childCount;
}

// An enumerator runs once; a second walk needs a new one from GetEnumerator.
void Transform::Enumerator::Reset()
{
    Oxbind::ThrowNew<System::NotSupportedException>();
}

// ---- Conversions and movement --------------------------------------------------------------------
#define QUARN_TRANSFORM_CONVERSION(Name)                                                               \
    Vector3 Transform::Name(Vector3 value) { return INTERNAL_CALL_##Name(this, value); }               \
    Vector3 Transform::INTERNAL_CALL_##Name(Ref<Transform> self, Vector3& value)                       \
    {                                                                                                  \
        return ICalls::Transform_INTERNAL_CALL_##Name(Raw(self), &value);                              \
    }
// The six conversions share one shape: the public method passes its own copy of the vector by
// address, and the static partner takes the transform as an explicit argument. Unlike the property
// getters, the internal call returns its result directly instead of filling in a reference.
QUARN_TRANSFORM_CONVERSION(TransformDirection)
QUARN_TRANSFORM_CONVERSION(InverseTransformDirection)
QUARN_TRANSFORM_CONVERSION(TransformVector)
QUARN_TRANSFORM_CONVERSION(InverseTransformVector)
QUARN_TRANSFORM_CONVERSION(TransformPoint)
QUARN_TRANSFORM_CONVERSION(InverseTransformPoint)
#undef QUARN_TRANSFORM_CONVERSION

void Transform::Translate(Vector3 translation, Space relativeTo)
{
    if (relativeTo == Space::World)
    {
        // Here the offset is already in world axes: from (5, 0, 0), a translation of (0, 0, 2)
        // leads to (5, 0, 2).
        set_position(translation + get_position());
        return;
    }
    // Any other space means the object's own axes. The offset is turned into world space first,
    // because the position it is added to, and the setter, are both in world space.
    const Vector3 p = get_position();
    const Vector3 d = TransformDirection(translation);
    set_position(p + d);
}

// Multiplication order decides the axes: a turn on the right of a rotation acts in the object's
// own frame, one on the left in the world's.
void Transform::Rotate(Vector3 eulerAngles, Space relativeTo)
{
    const Quaternion e = Quaternion::Euler(eulerAngles);
    if (relativeTo == Space::Self)
    {
        // Works on the local rotation, so the parent's rotation plays no part.
        set_localRotation(get_localRotation() * e);
        return;
    }
    // Nothing is written between the three reads, so they give the same rotation r, at the price
    // of three internal calls.
    const Quaternion r1 = get_rotation();
    const Quaternion r2 = get_rotation();
    const Quaternion r3 = get_rotation();
    // With one rotation r throughout, r * (inverse(r) * e * r) reduces to e * r, which is the
    // world-axis turn e applied after the present rotation. The setter is the world one to match.
    set_rotation(r1 * ((Quaternion::Inverse(r2) * e) * r3));
}

// The axis is taken in the object's own space unless the caller says otherwise.
void Transform::Rotate(Vector3 axis, float angle)
{
    Rotate(axis, angle, Space::Self);
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo)
{
    // The internal rotation is given a world axis, so an axis in the object's space is converted
    // first. The parameter is a copy, and overwriting it doesn't reach the caller.
    if (relativeTo == Space::Self)
        axis = get_transform()->TransformDirection(axis);
    // The factor is pi / 180: callers give degrees and the internal call gets radians, so 90
    // becomes about 1.5708.
    RotateAroundInternal(axis, angle * 0.0174532924f);
}

// Expects radians and a world-space axis, as the public Rotate prepares them. Calling it with
// degrees would turn the object about 57 times too far.
void Transform::RotateAroundInternal(Vector3 axis, float angle)
{
    INTERNAL_CALL_RotateAroundInternal(this, axis, angle);
}

void Transform::INTERNAL_CALL_RotateAroundInternal(Ref<Transform> self, Vector3& axis, float angle)
{
    ICalls::Transform_INTERNAL_CALL_RotateAroundInternal(Raw(self), &axis, angle);
}

// Does nothing when the target converts to false, leaving the rotation as it was. That test must
// precede the read of the target's position. The position is read once, so following a moving
// target takes a call each time.
void Transform::LookAt(Ref<Transform> target, Vector3 worldUp)
{
    if (Object::op_Implicit(target))
        LookAt(target->get_position(), worldUp);
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    INTERNAL_CALL_LookAt(this, worldPosition, worldUp);
}

void Transform::INTERNAL_CALL_LookAt(Ref<Transform> self, Vector3& worldPosition, Vector3& worldUp)
{
    ICalls::Transform_INTERNAL_CALL_LookAt(Raw(self), &worldPosition, &worldUp);
}

OXBIND_DEFINE_ENUM(QuarnEngine, Space)
{
    c.Value("World", Space::World);
    c.Value("Self", Space::Self);
}

// Registered under Transform's name as its nested type, as it is in C++.
OXBIND_DEFINE_CLASS(QuarnEngine::Transform, Enumerator)
void Transform::Enumerator::Bind(ClassBuilder<Enumerator>& c)
{
    c.Implements<System::Collections::IEnumerator>();
    c.Field("outer", &Enumerator::outer, Access::Private);
    c.Field("currentIndex", &Enumerator::currentIndex, Access::Private);
    // Current, MoveNext and Reset are the names IEnumerator prescribes, so they can't be changed
    // on their own.
    c.Property("Current", &Enumerator::get_Current);
    c.Method("MoveNext", &Enumerator::MoveNext);
    c.Method("Reset", &Enumerator::Reset);
}

// Members whose body is a single internal call carry WrapperlessIcall; those computed in C++, such
// as eulerAngles or Translate, do not. A member moved from one kind to the other needs its mark
// changed too.
OXBIND_DEFINE_CLASS(QuarnEngine, Transform)
void Transform::Bind(ClassBuilder<Transform>& c)
{
    using QuarnEngine::WrapperlessIcall;
    c.Implements<System::Collections::IEnumerable>();
    c.Property("position", &Transform::get_position, &Transform::set_position);
    c.Property("localPosition", &Transform::get_localPosition, &Transform::set_localPosition);
    c.Property("eulerAngles", &Transform::get_eulerAngles, &Transform::set_eulerAngles);
    c.Property("localEulerAngles", &Transform::get_localEulerAngles, &Transform::set_localEulerAngles);
    c.Property("right", &Transform::get_right);
    c.Property("up", &Transform::get_up);
    c.Property("forward", &Transform::get_forward);
    c.Property("rotation", &Transform::get_rotation, &Transform::set_rotation);
    c.Property("localRotation", &Transform::get_localRotation, &Transform::set_localRotation);
    c.Property("localScale", &Transform::get_localScale, &Transform::set_localScale);
    c.Property("lossyScale", &Transform::get_lossyScale);
    c.Property("worldToLocalMatrix", &Transform::get_worldToLocalMatrix);
    c.Property("localToWorldMatrix", &Transform::get_localToWorldMatrix);
    c.Property("parent", &Transform::get_parent, &Transform::set_parent);
    // Visible only inside the engine's assembly; the public parent property above adds the
    // RectTransform warning on top of it.
    c.Property("parentInternal", &Transform::get_parentInternal, &Transform::set_parentInternal, Access::Internal)
        .AccessorAttribute<WrapperlessIcall>();
    c.Property("childCount", &Transform::get_childCount).AccessorAttribute<WrapperlessIcall>();
    // Overload names the signature and the class, since the address of an overloaded member is
    // ambiguous by itself.
    c.Method("SetParent", Overload<void(Ref<Transform>), Transform>(&Transform::SetParent));
    c.Method("SetParent", Overload<void(Ref<Transform>, bool), Transform>(&Transform::SetParent)).Attribute<WrapperlessIcall>();
    c.Method("Translate", &Transform::Translate);
    c.Method("Rotate", Overload<void(Vector3, Space), Transform>(&Transform::Rotate));
    c.Method("Rotate", Overload<void(Vector3, float), Transform>(&Transform::Rotate));
    c.Method("Rotate", Overload<void(Vector3, float, Space), Transform>(&Transform::Rotate));
    c.Method("LookAt", Overload<void(Ref<Transform>, Vector3), Transform>(&Transform::LookAt));
    c.Method("LookAt", Overload<void(Vector3, Vector3), Transform>(&Transform::LookAt));
    c.Method("TransformDirection", &Transform::TransformDirection);
    c.Method("InverseTransformDirection", &Transform::InverseTransformDirection);
    c.Method("TransformVector", &Transform::TransformVector);
    c.Method("InverseTransformVector", &Transform::InverseTransformVector);
    c.Method("TransformPoint", &Transform::TransformPoint);
    c.Method("InverseTransformPoint", &Transform::InverseTransformPoint);
    c.Method("RotateAroundInternal", &Transform::RotateAroundInternal, Access::Internal);
    c.Method("DetachChildren", &Transform::DetachChildren).Attribute<WrapperlessIcall>();
    c.Method("SetAsFirstSibling", &Transform::SetAsFirstSibling).Attribute<WrapperlessIcall>();
    c.Method("SetSiblingIndex", &Transform::SetSiblingIndex).Attribute<WrapperlessIcall>();
    c.Method("GetSiblingIndex", &Transform::GetSiblingIndex).Attribute<WrapperlessIcall>();
    c.Method("GetChild", &Transform::GetChild).Attribute<WrapperlessIcall>();
    c.Method("GetEnumerator", &Transform::GetEnumerator);
    // The private partners are registered separately because they, and not the public properties,
    // are what reach the engine. A value added through the macros needs its INTERNAL_ lines here
    // as well.
    c.Method("INTERNAL_get_position", &Transform::INTERNAL_get_position, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_position", &Transform::INTERNAL_set_position, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_localPosition", &Transform::INTERNAL_get_localPosition, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_localPosition", &Transform::INTERNAL_set_localPosition, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_localEulerAngles", &Transform::INTERNAL_get_localEulerAngles, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_localEulerAngles", &Transform::INTERNAL_set_localEulerAngles, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_rotation", &Transform::INTERNAL_get_rotation, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_rotation", &Transform::INTERNAL_set_rotation, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_localRotation", &Transform::INTERNAL_get_localRotation, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_localRotation", &Transform::INTERNAL_set_localRotation, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_localScale", &Transform::INTERNAL_get_localScale, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_localScale", &Transform::INTERNAL_set_localScale, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_lossyScale", &Transform::INTERNAL_get_lossyScale, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_worldToLocalMatrix", &Transform::INTERNAL_get_worldToLocalMatrix, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_localToWorldMatrix", &Transform::INTERNAL_get_localToWorldMatrix, Access::Private)
        .Attribute<WrapperlessIcall>();
    // These are static, with the transform as first argument, and their names must match the ones
    // the conversion macro pastes together.
    c.Method("INTERNAL_CALL_TransformDirection", &Transform::INTERNAL_CALL_TransformDirection, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_InverseTransformDirection", &Transform::INTERNAL_CALL_InverseTransformDirection, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_TransformVector", &Transform::INTERNAL_CALL_TransformVector, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_InverseTransformVector", &Transform::INTERNAL_CALL_InverseTransformVector, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_TransformPoint", &Transform::INTERNAL_CALL_TransformPoint, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_InverseTransformPoint", &Transform::INTERNAL_CALL_InverseTransformPoint, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_LookAt", &Transform::INTERNAL_CALL_LookAt, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_RotateAroundInternal", &Transform::INTERNAL_CALL_RotateAroundInternal, Access::Private)
        .Attribute<WrapperlessIcall>();
}
