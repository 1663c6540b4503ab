// QuarnEngine.Transform: positions, rotations, scales and matrices by address, the parent and the
// children, sibling order, the point and direction conversions, LookAt and the rotation about an axis.
#include <vector>

#include "Classes/Native/ValueTypeLayouts.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
using Self = ReadOnlyScriptingObjectOfType<Transform>;

// The result is written through the reference into the caller's structure. Self goes through
// GetReference, here and in the other bindings, while a parent argument goes through GetPtr
// because it may be null.
void Transform_CUSTOM_INTERNAL_get_position(Self self, Vector3f& value)
{
    value = self.GetReference().GetPosition();
}

void Transform_CUSTOM_INTERNAL_set_position(Self self, const Vector3f& value)
{
    self.GetReference().SetPosition(value);
}

void Transform_CUSTOM_INTERNAL_get_localPosition(Self self, Vector3f& value)
{
    value = self.GetReference().GetLocalPosition();
}

void Transform_CUSTOM_INTERNAL_set_localPosition(Self self, const Vector3f& value)
{
    self.GetReference().SetLocalPosition(value);
}

void Transform_CUSTOM_INTERNAL_get_localEulerAngles(Self self, Vector3f& value)
{
    value = self.GetReference().GetLocalEulerAngles();
}

void Transform_CUSTOM_INTERNAL_set_localEulerAngles(Self self, const Vector3f& value)
{
    self.GetReference().SetLocalEulerAngles(value);
}

void Transform_CUSTOM_INTERNAL_get_rotation(Self self, Quaternionf& value)
{
    value = self.GetReference().GetRotation();
}

// Script quaternions take the Safe setter, for world and local rotation alike; LookAt writes its
// result through the same call.
void Transform_CUSTOM_INTERNAL_set_rotation(Self self, const Quaternionf& value)
{
    self.GetReference().SetRotationSafe(value);
}

void Transform_CUSTOM_INTERNAL_get_localRotation(Self self, Quaternionf& value)
{
    value = self.GetReference().GetLocalRotation();
}

void Transform_CUSTOM_INTERNAL_set_localRotation(Self self, const Quaternionf& value)
{
    self.GetReference().SetLocalRotationSafe(value);
}

void Transform_CUSTOM_INTERNAL_get_localScale(Self self, Vector3f& value)
{
    value = self.GetReference().GetLocalScale();
}

void Transform_CUSTOM_INTERNAL_set_localScale(Self self, const Vector3f& value)
{
    self.GetReference().SetLocalScale(value);
}

// There is no setter to match: under a rotated parent with uneven scale, the true world scale may
// include shear, which three factors cannot express.
void Transform_CUSTOM_INTERNAL_get_lossyScale(Self self, Vector3f& value)
{
    value = self.GetReference().GetWorldScaleLossy();
}

void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(Self self, Matrix4x4f& value)
{
    value = self.GetReference().GetWorldToLocalMatrix();
}

void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(Self self, Matrix4x4f& value)
{
    value = self.GetReference().GetLocalToWorldMatrix();
}

// The parent is handed back as its script wrapper, not as an engine pointer.
ScriptingObject* Transform_Get_Custom_PropParentInternal(Self self)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().GetParent());
}

// A null or destroyed parent means "no parent".
void Transform_Set_Custom_PropParentInternal(Self self, Self parent)
{
    Transform& transform = self.GetReference();
    // Assigning the property equals calling Transform_CUSTOM_SetParent with a nonzero
    // worldPositionStays.
    transform.SetParent(parent.GetPtr(), Transform::kSetParentWorldPositionStays);
}

// Any nonzero byte counts as true. Take a child at world and local x = 1 with no parent, moved
// under an unrotated, unscaled parent at x = 5: a nonzero flag keeps world x at 1 and makes local
// x -4, while zero keeps local x at 1 and moves the child to world x = 6.
void Transform_CUSTOM_SetParent(Self self, Self parent, unsigned char worldPositionStays)
{
    Transform& transform = self.GetReference();
    transform.SetParent(parent.GetPtr(), worldPositionStays ? Transform::kSetParentWorldPositionStays : Transform::kSetParentLocalValuesStay);
}

int Transform_Get_Custom_PropChildCount(Self self)
{
    return self.GetReference().GetChildrenCount();
}

ScriptingObject* Transform_CUSTOM_GetChild(Self self, int index)
{
    Transform& transform = self.GetReference();
    // With three children, 0 to 2 pass while -1 and 3 raise; without children every index raises.
    // GetChild below does no check of its own here, so it depends on the raise leaving the
    // function.
    if (index < 0 || index >= transform.GetChildrenCount())
        Scripting::RaiseMonoException("Transform child out of bounds");
    return Scripting::ScriptingWrapperFor(&transform.GetChild(index));
}

// Over a snapshot of the children: a child whose re-parenting the engine refuses (its game object is
// being destroyed, the hierarchy is being activated) stays, and the loop still ends.
void Transform_CUSTOM_DetachChildren(Self self)
{
    Transform& transform = self.GetReference();
    const int count = transform.GetChildrenCount();
    if (count == 0)
        return;
    // PPtr is used instead of a raw pointer because re-parenting one child can lead to the
    // destruction of another; such an entry then converts to null. Walking the live list by index
    // would also skip children, since removing child 0 moves child 1 into its place.
    std::vector<PPtr<Transform>> children;
    children.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        children.push_back(PPtr<Transform>(&transform.GetChild(i)));
    // Each entry is tested again just before use: it must still exist and still have this
    // transform as its parent. A child that was moved elsewhere during the loop keeps its new
    // parent.
    for (const PPtr<Transform>& child : children)
        if (Transform* alive = child)
            if (alive->GetParent() == &transform)
                alive->SetParent(nullptr, Transform::kSetParentWorldPositionStays);
}

void Transform_CUSTOM_SetAsFirstSibling(Self self)
{
    self.GetReference().SetAsFirstSibling();
}

void Transform_CUSTOM_SetSiblingIndex(Self self, int index)
{
    self.GetReference().SetSiblingIndex(index);
}

// Reads the place among the siblings that SetSiblingIndex and SetAsFirstSibling change.
int Transform_CUSTOM_GetSiblingIndex(Self self)
{
    return self.GetReference().GetOrder();
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal(Self self, const Vector3f& axis, float angle)
{
    self.GetReference().RotateAroundSafe(axis, angle);
}

// Turns the forward axis, +Z, towards worldPosition, with worldUp settling the roll. There are
// three outcomes: a full look rotation, a plain turn of +Z onto the direction when no such
// rotation exists, or no change when the target practically coincides with the transform.
void Transform_CUSTOM_INTERNAL_CALL_LookAt(Self self, const Vector3f& worldPosition, const Vector3f& worldUp)
{
    Transform& transform = self.GetReference();
    // Taken in world space and left unnormalised, so its length can still tell a parallel up
    // vector from a target that is too close.
    const Vector3f direction = worldPosition - transform.GetPosition();
    Quaternionf rotation = Quaternionf::identity();
    if (LookRotationToQuaternion(direction, worldUp, &rotation))
    {
        transform.SetRotationSafe(rotation);
        return;
    }
    // No look rotation: the up vector is parallel to the direction, or the direction is too short.
    const float length = Magnitude(direction);
    // This guards the division below; a shorter direction leaves the rotation as it was.
    if (length > Vector3f::epsilon)
    {
        Matrix3x3f m;
        // Both arguments have length 1. For a transform at the origin, a target at (0, 5, 0) and
        // up (0, 1, 0), the length is 5 and +Z is turned onto (0, 1, 0); worldUp has no say in the
        // roll here.
        m.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), direction / length);
        MatrixToQuaternion(m, rotation);
        transform.SetRotationSafe(rotation);
    }
}

// The six conversions from here on return their vector by value, unlike the property getters
// above, which write through a reference.
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(Self self, const Vector3f& direction)
{
    return self.GetReference().TransformDirection(direction);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(Self self, const Vector3f& direction)
{
    return self.GetReference().InverseTransformDirection(direction);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformVector(Self self, const Vector3f& vector)
{
    return self.GetReference().TransformVector(vector);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformVector(Self self, const Vector3f& vector)
{
    return self.GetReference().InverseTransformVector(vector);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(Self self, const Vector3f& point)
{
    return self.GetReference().TransformPoint(point);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(Self self, const Vector3f& point)
{
    return self.GetReference().InverseTransformPoint(point);
}
} // namespace

// The bindings sit in an unnamed namespace and cannot be named from another source file, so their
// registrar has to be expanded here, below them.
QUARN_ICALLS_TRANSFORM(QUARN_DEFINE_ICALL_REGISTRAR)
