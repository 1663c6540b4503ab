// World-space computations of a transform: the cached local-to-world matrix, world position,
// rotation and scale, point and direction transforms, and writing world values back as local ones.

#include <cmath>

#include "Runtime/Graphics/Transform.h"

namespace
{
// A component within epsilon of zero yields 0 instead of a huge or infinite quotient, so an axis
// flattened by a zero scale maps back to 0 when world values are brought into local space.
float SafeReciprocal(float s)
{
    return std::fabs(s) > Vector3f::epsilon ? 1.0f / s : 0.0f;
}

Vector3f SafeReciprocal(const Vector3f& s)
{
    return Vector3f(SafeReciprocal(s.x), SafeReciprocal(s.y), SafeReciprocal(s.z));
}

// Only the non-uniform bit survives next to a uniform one.
int DropUniformUnderNonUniform(int type)
{
    // Example: uniform and non-uniform together, 0x01 | 0x02 = 0x03, become 0x02; the mirror bit
    // passes through untouched.
    return (type & kTransformTypeNonUniformScale) != 0 ? type & ~kTransformTypeUniformScale : type;
}

void ZeroTranslation(Matrix4x4f& m)
{
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
}
}

// The incoming mirror bit only says that some level of the chain mirrors, because callers OR the
// levels together. When it is set, the chain is walked again to count the mirrors properly; when
// it is clear, or there is no transform, only the uniform bit may still be dropped.
TransformType UpdateTransformType(int type, const Transform* transform)
{
    if ((type & kTransformTypeOddNegativeScale) != 0 && transform != nullptr)
    {
        // Mirrors cancel in pairs: the bit is the parity over the chain.
        type &= ~kTransformTypeOddNegativeScale;
        int mirror = 0;
        for (const Transform* t = transform; t != nullptr; t = t->GetParent())
        {
            type |= t->GetLocalScaleType() & ~kTransformTypeOddNegativeScale;
            // Example: a child and its parent both scaled by -1 on one axis give 0x04 ^ 0x04 = 0,
            // so the pair is not reported as mirrored; a third such ancestor sets the bit again.
            mirror ^= t->GetLocalScaleType() & kTransformTypeOddNegativeScale;
        }
        type |= mirror;
    }
    return TransformType(DropUniformUnderNonUniform(type));
}

// Builds the matrix from this level only and leaves the world cache alone. The chain walks OR the
// returned bits together to get the world type.
TransformType Transform::CalculateLocalTransformMatrix(Matrix4x4f& out) const
{
    // A scale within the tolerance of one counts as exactly one.
    if (m_LocalScaleType == kTransformTypeNoScale)
        out.SetTR(m_LocalPosition, m_LocalRotation);
    else
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return TransformType(m_LocalScaleType);
}

// Returns the cached matrix or rebuilds it from the nearest usable ancestor downwards. Although
// const, the call also fills the mutable caches of the uncached ancestors it collected, so later
// queries on them or on their other children start from there.
TransformType Transform::CalculateTransformMatrix(Matrix4x4f& out) const
{
    if (m_WorldCacheValid)
    {
        CopyMatrix(m_WorldMatrixCache.m_Data, out.m_Data);
        return TransformType(m_WorldTypeCache);
    }

    // Up to the first cached ancestor, or the root; a chain longer than the stack is finished by
    // the iterative walk of the ancestor that did not fit.
    const Transform* stack[kMaxMatrixStack];
    int count = 0;
    stack[count++] = this;
    const Transform* base = nullptr;
    int accumulatedType = 0;
    for (const Transform* ancestor = m_Father; ancestor != nullptr; ancestor = ancestor->m_Father)
    {
        if (ancestor->m_WorldCacheValid)
        {
            base = ancestor;
            break;
        }
        // Reached with the transform and 30 ancestors on the stack. With 40 uncached levels, the
        // 31st ancestor is computed by the iterative walk, which fills its cache; the loop below
        // reads that cache through base, so the matrix returned here is not needed.
        if (count == kMaxMatrixStack)
        {
            Matrix4x4f unused;
            accumulatedType = ancestor->CalculateTransformMatrixIterative(unused);
            base = ancestor;
            break;
        }
        stack[count++] = ancestor;
    }

    Matrix4x4f local;
    // The stack holds the child first, so it is read backwards: each entry needs the finished
    // world matrix of the level above it, which base points to.
    for (int i = count - 1; i >= 0; --i)
    {
        const Transform& entry = *stack[i];
        const int localType = entry.CalculateLocalTransformMatrix(local);
        int combined = localType | accumulatedType;
        if (base != nullptr)
        {
            MultiplyMatrices4x4(&base->m_WorldMatrixCache, &local, &entry.m_WorldMatrixCache);
            combined |= base->m_WorldTypeCache;
        }
        else
            CopyMatrix(local.m_Data, entry.m_WorldMatrixCache.m_Data);
        entry.m_WorldTypeCache = uint8_t(UpdateTransformType(combined, &entry));
        // The combined bits are carried down before mirror pairs cancel. A mirror bit left over
        // from higher up only makes UpdateTransformType recount the parity for the next entry.
        accumulatedType = combined;
        entry.m_WorldCacheValid = true;
        base = &entry;
    }

    CopyMatrix(m_WorldMatrixCache.m_Data, out.m_Data);
    return TransformType(m_WorldTypeCache);
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f m;
    CalculateTransformMatrix(m);
    return m;
}

// Works from the transform upwards with no stack, so the depth of the chain does not matter. The
// price is that only this transform's cache is filled; the intermediate ancestors stay uncached.
TransformType Transform::CalculateTransformMatrixIterative(Matrix4x4f& out) const
{
    if (m_WorldCacheValid)
    {
        CopyMatrix(m_WorldMatrixCache.m_Data, out.m_Data);
        return TransformType(m_WorldTypeCache);
    }
    int type = CalculateLocalTransformMatrix(out);
    Matrix4x4f local;
    for (const Transform* ancestor = m_Father; ancestor != nullptr; ancestor = ancestor->m_Father)
    {
        if (ancestor->m_WorldCacheValid)
        {
            // A cached ancestor already includes everything above it, so one last multiplication
            // ends the walk. The ancestor goes on the left, since its transform applies after the
            // ones collected so far; out is both operand and result here.
            MultiplyMatrices4x4(&ancestor->m_WorldMatrixCache, &out, &out);
            type |= ancestor->m_WorldTypeCache;
            break;
        }
        type |= ancestor->CalculateLocalTransformMatrix(local);
        MultiplyMatrices4x4(&local, &out, &out);
    }
    CopyMatrix(out.m_Data, m_WorldMatrixCache.m_Data);
    m_WorldTypeCache = uint8_t(UpdateTransformType(type, this));
    m_WorldCacheValid = true;
    return TransformType(type);
}

// Splits the world matrix for callers that cannot take non-uniform scale. If the chain has any,
// out becomes position and rotation only and scaleOnly takes the remainder, so that out *
// scaleOnly gives the full matrix. Otherwise out keeps its scale, scaleOnly is identity and
// uniformScale is the product of the x scales. The matrix caches are neither read nor written.
TransformType Transform::CalculateTransformMatrixDisableNonUniformScale(Matrix4x4f& out, Matrix4x4f& scaleOnly,
                                                                       float& uniformScale) const
{
    uniformScale = m_LocalScale.x;
    int type = CalculateLocalTransformMatrix(out);
    Matrix4x4f local;
    for (const Transform* ancestor = m_Father; ancestor != nullptr; ancestor = ancestor->m_Father)
    {
        const int ancestorType = ancestor->CalculateLocalTransformMatrix(local);
        // The mirror parity is kept level by level. Example: type 0x05 under an ancestor of 0x04
        // gives mirror 0 and a new type of 0x01.
        const int mirror = (ancestorType ^ type) & kTransformTypeOddNegativeScale;
        type = ((ancestorType | type) & ~kTransformTypeOddNegativeScale) | mirror;
        uniformScale *= ancestor->m_LocalScale.x;
        MultiplyMatrices4x4(&local, &out, &out);
    }
    type = DropUniformUnderNonUniform(type);

    if ((type & kTransformTypeNonUniformScale) != 0)
    {
        Vector3f position;
        Quaternionf rotation;
        GetPositionAndRotation(position, rotation);
        Matrix4x4f inverse;
        inverse.SetTRInverse(position, rotation);
        MultiplyMatrices4x4(&inverse, &out, &scaleOnly);
        ZeroTranslation(scaleOnly);
        out.SetTR(position, rotation);
        // The whole scale now sits in scaleOnly, so the product of x scales gathered above must
        // not be applied a second time.
        uniformScale = 1.0f;
    }
    else
        scaleOnly.SetIdentity();
    return TransformType(type);
}

// Gives what is left of the world matrix once world position and rotation are taken out: scale,
// plus any skew from rotated levels under non-uniform scale. Without a scale bit the result is
// identity and the inverse is never built.
TransformType Transform::CalculateTransformMatrixScaleDelta(Matrix4x4f& out) const
{
    Matrix4x4f world;
    const TransformType type = CalculateTransformMatrix(world);
    if ((type & (kTransformTypeUniformScale | kTransformTypeNonUniformScale)) != 0)
    {
        Vector3f position;
        Quaternionf rotation;
        GetPositionAndRotation(position, rotation);
        Matrix4x4f inverse;
        inverse.SetTRInverse(position, rotation);
        MultiplyMatrices4x4(&inverse, &world, &out);
        // The translations cancel mathematically; clearing them removes the rounding residue.
        ZeroTranslation(out);
    }
    else
        out.SetIdentity();
    return type;
}

// Inverts level by level: each level's inverse is reciprocal scale * inverse rotation and
// translation, and the parent's inverse goes on the right because it must act on the world point
// first. The recursion runs to the root on every call, as this direction has no cache.
Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f m;
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_LocalScaleType != kTransformTypeNoScale)
    {
        Matrix4x4f scale;
        scale.SetScale(SafeReciprocal(m_LocalScale));
        MultiplyMatrices4x4(&scale, &m, &m);
    }
    if (const Transform* parent = m_Father)
    {
        const Matrix4x4f parentMatrix = parent->GetWorldToLocalMatrix();
        MultiplyMatrices4x4(&m, &parentMatrix, &m);
    }
    return m;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTRInverse(position, rotation);
    return m;
}

// Carries the local position up through each ancestor's scale, rotation and translation, in that
// order. Example: local (1, 0, 0) under an unrotated parent at (5, 0, 0) with scale 2 gives 1 * 2
// + 5 = 7 on x. The transform's own scale and rotation do not move its origin and are not used.
Vector3f Transform::GetPosition() const
{
    Vector3f p = m_LocalPosition;
    for (const Transform* ancestor = m_Father; ancestor != nullptr; ancestor = ancestor->m_Father)
        p = RotateVectorByQuat(ancestor->m_LocalRotation, Scale(ancestor->m_LocalScale, p)) + ancestor->m_LocalPosition;
    return p;
}

// Composes rotations only, with each ancestor on the left; scale anywhere in the chain has no
// influence on the result.
Quaternionf Transform::GetRotation() const
{
    Quaternionf q = m_LocalRotation;
    for (const Transform* ancestor = m_Father; ancestor != nullptr; ancestor = ancestor->m_Father)
        q = ancestor->m_LocalRotation * q;
    return q;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    for (const Transform* ancestor = m_Father; ancestor != nullptr; ancestor = ancestor->m_Father)
    {
        p = RotateVectorByQuat(ancestor->m_LocalRotation, Scale(ancestor->m_LocalScale, p)) + ancestor->m_LocalPosition;
        q = ancestor->m_LocalRotation * q;
    }
    position = p;
    rotation = q;
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f m;
    QuaternionToMatrix(m_LocalRotation, m);
    Matrix3x3f scale;
    scale.SetScale(m_LocalScale);
    m *= scale;
    if (const Transform* parent = m_Father)
    {
        Matrix3x3f world = parent->GetWorldRotationAndScale();
        world *= m;
        return world;
    }
    return m;
}

// Removes the world rotation from the combined rotation and scale. A rotated child under a
// non-uniformly scaled parent leaves non-zero values off the diagonal, which is why the result is
// a matrix and not a vector.
Matrix3x3f Transform::GetWorldScale() const
{
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(Conjugate(GetRotation()), inverseRotation);
    inverseRotation *= GetWorldRotationAndScale();
    return inverseRotation;
}

// Keeps the diagonal alone, so any skew held in the other elements is lost.
Vector3f Transform::GetWorldScaleLossy() const
{
    const Matrix3x3f m = GetWorldScale();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        p = RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, p)) + t->m_LocalPosition;
    return p;
}

Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    Vector3f v = vector;
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        v = RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, v));
    return v;
}

// Unlike TransformVector this ignores scale, so a direction keeps its length as long as the
// rotations are unit quaternions.
Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

// Undoes each level from the root down: translation (points only), rotation, then scale.
template<bool kIsPoint>
Vector3f Transform::InverseTransformInternal(const Vector3f& value) const
{
    const Transform* parent = m_Father;
    // The parent recurses first, so the level nearest the root is undone first and this
    // transform's own level last, the reverse of TransformPoint.
    Vector3f v = parent != nullptr ? parent->InverseTransformInternal<kIsPoint>(value) : value;
    if constexpr (kIsPoint)
        v = v - m_LocalPosition;
    v = RotateVectorByQuat(Conjugate(m_LocalRotation), v);
    if (m_LocalScaleType != kTransformTypeNoScale)
        v = Scale(v, SafeReciprocal(m_LocalScale));
    return v;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    return InverseTransformInternal<true>(point);
}

Vector3f Transform::InverseTransformVector(const Vector3f& vector) const
{
    return InverseTransformInternal<false>(vector);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

// Finds the world position this transform needs for its local offset to land on point, with
// rotation and scale unchanged. Example: unrotated with world scale 2, offset (1, 0, 0) and point
// (10, 0, 0) give (8, 0, 0).
Vector3f Transform::TransformPointWithLocalOffset(const Vector3f& point, const Vector3f& offset) const
{
    return point - TransformPoint(offset) + GetPosition();
}

// ---- Writing world values ------------------------------------------------------------------------

void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    const Transform* parent = m_Father;
    // Example: under an unrotated parent at (5, 0, 0) with scale 2, world x 7 is stored as (7 - 5)
    // / 2 = 1. Where the parent's scale on an axis is about zero, the stored coordinate becomes 0.
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
}

void Transform::SetPosition(const Vector3f& position)
{
    SetPositionWithoutNotification(position);
    SendTransformChanged(kTransformChangePosition);
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    const Transform* parent = m_Father;
    // The conjugate stands in for the inverse, which holds only while the parent's world rotation
    // has unit length.
    m_LocalRotation = parent != nullptr ? Conjugate(parent->GetRotation()) * rotation : rotation;
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    SetRotationWithoutNotification(rotation);
    SendTransformChanged(kTransformChangeRotation);
}

void Transform::SetRotationSafe(const Quaternionf& rotation)
{
    SetRotationWithoutNotification(rotation);
    // Normalizes after the conversion to local space, so length errors from the parent chain are
    // removed along with those of the argument.
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    SendTransformChanged(kTransformChangeRotation);
}

// The local position depends on the parent chain alone, not on this transform's rotation, so the
// two stores do not disturb each other. The notifying form announces both changes in one message.
template<bool kNotify>
void Transform::SetPositionAndRotationInternal(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionWithoutNotification(position);
    SetRotationWithoutNotification(rotation);
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    if constexpr (kNotify)
        SendTransformChanged(kTransformChangePosition | kTransformChangeRotation);
}

void Transform::SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationInternal<true>(position, rotation);
}

void Transform::SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationInternal<false>(position, rotation);
}

// Solves for the local scale while keeping the local rotation. Only the diagonal can be stored, so
// a target with a different rotation or with skew is matched approximately.
void Transform::SetWorldRotationAndScaleWithoutNotification(const Matrix3x3f& worldRotationAndScale)
{
    // GetWorldRotationAndScale reads m_LocalScale, so it must be one here; otherwise the old scale
    // would be divided out of the new one.
    m_LocalScale = Vector3f::one;
    Matrix3x3f relative = GetWorldRotationAndScale();
    relative.Invert();
    relative *= worldRotationAndScale;
    m_LocalScale = Vector3f(relative.Get(0, 0), relative.Get(1, 1), relative.Get(2, 2));
    RecalculateTransformType();
}

void Transform::SetPositionWithLocalOffset(const Vector3f& point, const Vector3f& offset)
{
    SetPosition(TransformPointWithLocalOffset(point, offset));
}

// Turns the transform in place about a world axis; its position does not change. An axis of about
// zero length returns early, with no store and no notification.
void Transform::RotateAroundSafe(const Vector3f& worldAxis, float radians)
{
    Vector3f axis = InverseTransformDirection(worldAxis);
    if (SqrMagnitude(axis) <= Vector3f::epsilon)
        return;
    axis = Normalize(axis);
    const float s = std::sin(radians * 0.5f);
    const Quaternionf r(axis.x * s, axis.y * s, axis.z * s, std::cos(radians * 0.5f));
    // The axis was brought into the transform's own space, so the new rotation is multiplied on
    // the right. Dividing by the magnitude keeps repeated small turns from drifting away from unit
    // length.
    const Quaternionf q = m_LocalRotation * r;
    m_LocalRotation = q / Magnitude(q);
    SendTransformChanged(kTransformChangeRotation);
}
