#pragma once
// Evaluated kinetra values as the scene's vector and rotation types, for the animator's write-back.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/kinetra/math/Float4.h"
#include "Runtime/kinetra/math/Quaternion.h"

namespace QuarnEngine
{
namespace Animation
{
inline Vector3f ToVector(const math::float4& v)
{
    return Vector3f(v.x(), v.y(), v.z());
}

inline math::float4 ToFloat4(const Vector3f& v, float w)
{
    return math::float4(v.x, v.y, v.z, w);
}

inline math::float4 ToFloat4(const Quaternionf& q)
{
    return math::float4(q.x, q.y, q.z, q.w);
}

// Blended rotations are not unit length; the scene expects them normalised.
inline Quaternionf ToRotation(const math::float4& q)
{
    const math::float4 n = math::quatNormalize(q);
    return Quaternionf(n.x(), n.y(), n.z(), n.w());
}
} // namespace Animation
} // namespace QuarnEngine
