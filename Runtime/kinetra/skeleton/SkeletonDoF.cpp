#include "Runtime/kinetra/skeleton/SkeletonDoF.h"

#include <cmath>

#include "Runtime/kinetra/math/Axes.h"
#include "Runtime/kinetra/math/HalfTan.h"
#include "Runtime/kinetra/math/Vector.h"
#include "Runtime/kinetra/math/Xform.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"

namespace kinetra
{
namespace skeleton
{
using math::float1;
using math::float4;
using math::xform;

namespace
{
constexpr float kHalfPi = 1.5707964f;

const math::Axes* AxesOf(const Skeleton* skeleton, int32_t node)
{
    const int32_t axes = skeleton->m_Node[node].m_AxesId;
    return axes < 0 ? nullptr : &skeleton->m_AxesArray[axes];
}

// Muscle value d to an angle: −1 reaches the lower limit and 1 the upper one. A limit of the wrong
// sign passes the value through as radians; a zero limit locks the axis.
float Unproject(float d, float min, float max)
{
    if (d < 0.0f)
        return min < 0.0f ? -d * min : (min > 0.0f ? d : 0.0f);
    return max > 0.0f ? d * max : (max < 0.0f ? d : 0.0f);
}

float Project(float angle, float min, float max)
{
    if (angle < 0.0f)
        return min < 0.0f ? -angle * math::rcp(min) : (min > 0.0f ? angle : 0.0f);
    return max > 0.0f ? angle * math::rcp(max) : (max < 0.0f ? angle : 0.0f);
}

float4 AxisRotation(float angle, int axis)
{
    float4 q(0.0f, 0.0f, 0.0f, std::cos(angle * 0.5f));
    q.v[axis] = std::sin(angle * 0.5f);
    return q;
}

// D of the axes' mapping from values.
float4 DoFRotation(const math::Axes& axes, const float4& dof)
{
    if (axes.m_Type == 3)
        return math::quatMul(math::quatMul(AxisRotation(dof.z(), 2), AxisRotation(dof.y(), 1)), AxisRotation(dof.x(), 0));

    const float4 angles(Unproject(dof.x(), axes.m_Limit.m_Min.x(), axes.m_Limit.m_Max.x()),
                        Unproject(dof.y(), axes.m_Limit.m_Min.y(), axes.m_Limit.m_Max.y()),
                        Unproject(dof.z(), axes.m_Limit.m_Min.z(), axes.m_Limit.m_Max.z()), 0.0f);
    const float4 t = math::chgsign(math::halfTan(angles), axes.m_Sgn);
    const float tx = t.x(), ty = t.y(), tz = t.z();
    switch (axes.m_Type)
    {
    case 1: // swing (0, ty, tz, 1) · twist (tx, 0, 0, 1)
        return math::quatNormalize(float4(tx, ty + tx * tz, tz - tx * ty, 1.0f));
    case 2: // twist · swing
        return math::quatNormalize(float4(tx, ty - tx * tz, tz + tx * ty, 1.0f));
    default:
        return math::quatNormalize(float4(tx, ty, tz, 1.0f));
    }
}

// The values of D: Euler angles for type 3, else half-angle tangents split the way the type joins
// twist and swing, each turned into an angle with the axis's sign and scaled by its limits.
float4 DoFOfRotation(const math::Axes& axes, const float4& d)
{
    const float4& min = axes.m_Limit.m_Min;
    const float4& max = axes.m_Limit.m_Max;
    float angles[3];
    if (axes.m_Type == 3)
    {
        const float x = d.x(), y = d.y(), z = d.z(), w = d.w();
        const float s = x * z - w * y;
        if (s >= 0.49999899f)
        {
            angles[0] = std::atan2(x * w - y * z, -(x * z + w * y));
            angles[1] = -kHalfPi;
            angles[2] = 0.0f;
        }
        else if (s <= -0.49999899f)
        {
            angles[0] = std::atan2(x * w - y * z, x * z + w * y);
            angles[1] = kHalfPi;
            angles[2] = 0.0f;
        }
        else
        {
            angles[0] = std::atan2(2.0f * (y * z + w * x), w * w - x * x - y * y + z * z);
            angles[1] = -std::asin(2.0f * s);
            angles[2] = std::atan2(2.0f * (x * y + w * z), w * w + x * x - y * y - z * z);
        }
    }
    else
    {
        float4 t;
        if (axes.m_Type == 1 || axes.m_Type == 2)
        {
            const float tx = d.x() * math::rcp(d.w());
            const float4 twist = math::quatNormalize(float4(tx, 0.0f, 0.0f, 1.0f));
            const float4 swing = axes.m_Type == 1 ? math::quatMul(d, math::quatConj(twist)) : math::quatMul(math::quatConj(twist), d);
            const float inverseW = math::rcp(swing.w());
            t = float4(tx, swing.y() * inverseW, swing.z() * inverseW, 0.0f);
        }
        else
        {
            const float inverseW = math::rcp(d.w());
            t = float4(d.x() * inverseW, d.y() * inverseW, d.z() * inverseW, 0.0f);
        }
        const float4 signedAngles = math::chgsign(float4(2.0f * std::atan(t.x()), 2.0f * std::atan(t.y()), 2.0f * std::atan(t.z()), 0.0f), axes.m_Sgn);
        for (int i = 0; i < 3; ++i)
            angles[i] = signedAngles.v[i];
    }
    return float4(Project(angles[0], min.x(), max.x()), Project(angles[1], min.y(), max.y()), Project(angles[2], min.z(), max.z()), 0.0f);
}

// normalised(a + w·(±b − a)), b taken on a's hemisphere.
float4 SignAlignedBlend(const float4& a, const float4& b, float w)
{
    const float4 aligned = float(math::dot(a, b)) < 0.0f ? -b : b;
    return math::quatNormalize(a + (aligned - a) * float1(w));
}

// A NaN passes through unchanged.
float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}
} // namespace

void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* local, const float4& dof, int32_t node)
{
    float4& q = local->m_X[node].q;
    const math::Axes* axes = AxesOf(skeleton, node);
    if (!axes)
    {
        q = math::quatNormalize(float4(dof.x(), dof.y(), dof.z(), 1.0f));
        return;
    }
    q = math::quatNormalize(math::quatMul(math::quatMul(axes->m_PreQ, DoFRotation(*axes, dof)), math::quatConj(axes->m_PostQ)));
}

float4 SkeletonGetDoF(const Skeleton* skeleton, const SkeletonPose* local, int32_t node)
{
    const float4& q = local->m_X[node].q;
    const math::Axes* axes = AxesOf(skeleton, node);
    if (!axes)
    {
        const float inverseW = math::rcp(q.w());
        return float4(q.x() * inverseW, q.y() * inverseW, q.z() * inverseW, 0.0f);
    }
    return DoFOfRotation(*axes, math::quatMul(math::quatMul(math::quatConj(axes->m_PreQ), q), axes->m_PostQ));
}

void SkeletonAlign(const Skeleton* skeleton, const float4& ref, float4& q, int32_t node)
{
    const math::Axes* axes = AxesOf(skeleton, node);
    if (!axes)
        return;
    const float4 r = math::quatXcos(math::quatNormalize(math::quatMul(ref, axes->m_PostQ)));
    const float4 p = math::quatXcos(math::quatNormalize(math::quatMul(q, axes->m_PostQ)));
    q = math::quatNormalize(math::quatMul(math::quatArcRotate(p, r), q));
}

void Skeleton2BoneAdjustLength(const Skeleton*, int32_t a, int32_t b, int32_t c, const float4& goal, const float1& weight, SkeletonPose* local,
                               SkeletonPose* global)
{
    const xform* g = global->m_X.Get();
    const float4 A = g[a].t, B = g[b].t, C = g[c].t;
    const float ab = math::length(B - A), bc = math::length(C - B), d = math::length(goal - A);
    const float w = float(weight);
    // The clamped reciprocal keeps a limb without length finite: its zero translations stay zero.
    const float ratio = d * math::rcp(ab + bc);
    if (ratio <= 1.0f - w)
        return;
    const float s = Clamp((ratio - (1.0f - w)) * math::rcp(2.0f * w), 0.0f, 1.0f);
    const float1 f(1.0f + w * (s * s));
    xform* l = local->m_X.Get();
    l[b].t = l[b].t * f;
    l[c].t = l[c].t * f;
}

void Skeleton2BoneIK(const Skeleton* skeleton, int32_t a, int32_t b, int32_t c, const float4& goal, float weight, SkeletonPose* local,
                     SkeletonPose* global)
{
    xform* l = local->m_X.Get();
    xform* g = global->m_X.Get();
    const float4 qa0 = l[a].q, qb0 = l[b].q;

    // The middle joint keeps its twist and 0.9 of its bend, so that the bend below has a plane.
    SkeletonSetDoF(skeleton, local, SkeletonGetDoF(skeleton, local, b) * float4(1.0f, 0.0f, 0.9f, 0.0f), b);
    SkeletonPoseComputeGlobal(skeleton, local, global, c, a);

    const float4 A = g[a].t, B = g[b].t, C = g[c].t;
    const float ab = math::length(B - A), bc = math::length(C - B), ac = math::length(C - A), at = math::length(goal - A);
    const float bones = 2.0f * ab * bc;
    if (!(bones > 0.0f))
    {
        // A bone without length has no joint angle: the limb stays as it came.
        l[b].q = qb0;
        return;
    }
    const float cos0 = Clamp((ab * ab + bc * bc - ac * ac) / bones, -1.0f, 1.0f);
    const float cos1 = Clamp((ab * ab + bc * bc - at * at) / bones, -1.0f, 1.0f);
    const float delta = (std::acos(cos0) - std::acos(cos1)) * 0.5f;

    // A straight limb has no bend axis: the zero axis makes the bend the identity.
    const float4 axis = math::normalizeOrZero(math::cross(B - A, C - B));
    const float sinDelta = std::sin(delta);
    const float4 bend(axis.x() * sinDelta, axis.y() * sinDelta, axis.z() * sinDelta, std::cos(delta));
    g[b].q = math::quatNormalize(math::quatMul(bend, g[b].q));
    SkeletonPoseComputeLocal(skeleton, global, local, b, b);
    l[b].q = SignAlignedBlend(qb0, l[b].q, weight);

    SkeletonPoseComputeGlobal(skeleton, local, global, c, b);
    // A goal on the top joint gives a zero arc, the identity: a is not turned.
    const float4 aim = math::quatArcRotate(g[c].t - A, goal - A);
    g[a].q = math::quatNormalize(math::quatMul(aim, g[a].q));
    SkeletonPoseComputeLocal(skeleton, global, local, a, a);
    const float rest = 1.0f - weight;
    l[a].q = SignAlignedBlend(l[a].q, qa0, (rest * rest) * (rest * rest));
}
} // namespace skeleton
} // namespace kinetra
