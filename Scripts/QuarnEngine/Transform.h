// QuarnEngine.Transform: the proxy of a game object's transform, its child enumerator and Space.
// Positions, rotations, scales, matrices and the hierarchy live in the engine; Euler angles, the
// axis vectors, Translate, Rotate, LookAt at a transform and the enumerator are script-side.
#pragma once

#include "Platform/Oxbind/Collections.h"
#include "Scripts/QuarnEngine/Component.h"
#include "Scripts/QuarnEngine/Matrix4x4.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
enum class Space : int32_t
{
    World = 0,
    Self = 1
};

class Transform : public Component, public System::Collections::IEnumerable
{
    OXBIND_CLASS(Transform, Component)
public:
    // Over the children by index; used once (no reset).
    class Enumerator : public System::Object, public System::Collections::IEnumerator
    {
        OXBIND_CLASS(Enumerator, System::Object)
    public:
        explicit Enumerator(Ref<Transform> outer) : outer(outer) {}
        // outer.GetChild(currentIndex): "Transform child out of bounds" before the first MoveNext.
        Ref<System::Object> get_Current() override;
        bool MoveNext() override;
        void Reset() override;

        Ref<Transform> outer;
        int32_t currentIndex = -1;
    };

    Vector3 get_position();
    void set_position(Vector3 value);
    Vector3 get_localPosition();
    void set_localPosition(Vector3 value);
    Vector3 get_eulerAngles();
    void set_eulerAngles(Vector3 value);
    Vector3 get_localEulerAngles();
    void set_localEulerAngles(Vector3 value);
    Vector3 get_right();
    Vector3 get_up();
    Vector3 get_forward();
    Quaternion get_rotation();
    void set_rotation(Quaternion value);
    Quaternion get_localRotation();
    void set_localRotation(Quaternion value);
    Vector3 get_localScale();
    void set_localScale(Vector3 value);
    Vector3 get_lossyScale();
    Matrix4x4 get_worldToLocalMatrix();
    Matrix4x4 get_localToWorldMatrix();
    Ref<Transform> get_parent();
    // Keeps the world position, rotation and scale.
    void set_parent(Ref<Transform> value);
    int32_t get_childCount();

    void SetParent(Ref<Transform> parent);
    void SetParent(Ref<Transform> parent, bool worldPositionStays);
    // Any relativeTo but World moves along the local axes.
    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    // Any relativeTo but Self rotates about the world axes.
    void Rotate(Vector3 eulerAngles, Space relativeTo = Space::Self);
    void Rotate(Vector3 axis, float angle);
    void Rotate(Vector3 axis, float angle, Space relativeTo);
    // Nothing for a null or destroyed target.
    void LookAt(Ref<Transform> target, Vector3 worldUp = Vector3::get_up());
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::get_up());
    Vector3 TransformDirection(Vector3 direction);
    Vector3 InverseTransformDirection(Vector3 direction);
    Vector3 TransformVector(Vector3 vector);
    Vector3 InverseTransformVector(Vector3 vector);
    Vector3 TransformPoint(Vector3 position);
    Vector3 InverseTransformPoint(Vector3 position);
    void DetachChildren();
    void SetAsFirstSibling();
    void SetSiblingIndex(int32_t index);
    int32_t GetSiblingIndex();
    // "Transform child out of bounds" outside 0..childCount - 1.
    Ref<Transform> GetChild(int32_t index);
    Ref<System::Collections::IEnumerator> GetEnumerator() override;

    // Internal to the assembly in C#.
    Ref<Transform> get_parentInternal();
    void set_parentInternal(Ref<Transform> value);
    // radians about a world axis.
    void RotateAroundInternal(Vector3 axis, float angle);

private:
    // The internal calls behind the value-type properties and methods.
    void INTERNAL_get_position(Vector3& value);
    void INTERNAL_set_position(Vector3& value);
    void INTERNAL_get_localPosition(Vector3& value);
    void INTERNAL_set_localPosition(Vector3& value);
    void INTERNAL_get_localEulerAngles(Vector3& value);
    void INTERNAL_set_localEulerAngles(Vector3& value);
    void INTERNAL_get_rotation(Quaternion& value);
    void INTERNAL_set_rotation(Quaternion& value);
    void INTERNAL_get_localRotation(Quaternion& value);
    void INTERNAL_set_localRotation(Quaternion& value);
    void INTERNAL_get_localScale(Vector3& value);
    void INTERNAL_set_localScale(Vector3& value);
    void INTERNAL_get_lossyScale(Vector3& value);
    void INTERNAL_get_worldToLocalMatrix(Matrix4x4& value);
    void INTERNAL_get_localToWorldMatrix(Matrix4x4& value);
    static Vector3 INTERNAL_CALL_TransformDirection(Ref<Transform> self, Vector3& direction);
    static Vector3 INTERNAL_CALL_InverseTransformDirection(Ref<Transform> self, Vector3& direction);
    static Vector3 INTERNAL_CALL_TransformVector(Ref<Transform> self, Vector3& vector);
    static Vector3 INTERNAL_CALL_InverseTransformVector(Ref<Transform> self, Vector3& vector);
    static Vector3 INTERNAL_CALL_TransformPoint(Ref<Transform> self, Vector3& position);
    static Vector3 INTERNAL_CALL_InverseTransformPoint(Ref<Transform> self, Vector3& position);
    static void INTERNAL_CALL_LookAt(Ref<Transform> self, Vector3& worldPosition, Vector3& worldUp);
    static void INTERNAL_CALL_RotateAroundInternal(Ref<Transform> self, Vector3& axis, float angle);
};
} // namespace QuarnEngine
OXBIND_ENUM(QuarnEngine::Space)
