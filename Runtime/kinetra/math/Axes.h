#pragma once
// The degree-of-freedom frame of a skeleton node: its zero-muscle orientation against the parent
// (m_PreQ), the bone's axis frame against the node (m_PostQ; the bone points along x of the node's
// rotation times m_PostQ), which axes run negative (the sign bits of m_Sgn), the angle limits in
// radians and which mapping from muscle values to a rotation the node uses (0 to 3). A node's local
// rotation is m_PreQ · D · conj(m_PostQ), D the rotation its muscle values describe. The defaults
// are placeholders that avatar data always replaces.
#include <cstdint>

#include "Runtime/kinetra/math/Float4.h"

namespace math
{
struct Limit
{
    float4 m_Min = float4(1.0f, 1.0f, 1.0f, 1.0f);
    float4 m_Max = float4(-1.0f, -1.0f, -1.0f, -1.0f);
};

struct Axes
{
    float4 m_PreQ = float4(0.0f, 0.0f, 0.0f, 1.0f);
    float4 m_PostQ = float4(0.0f, 0.0f, 0.0f, 1.0f);
    float4 m_Sgn = float4(1.0f, 1.0f, 1.0f, 1.0f);
    Limit m_Limit;
    float m_Length = 1.0f;
    uint32_t m_Type = 3;
};
} // namespace math
