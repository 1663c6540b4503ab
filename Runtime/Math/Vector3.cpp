/*
 * Builds unit and perpendicular vectors while handling degenerate input. OrthoNormalize falls back
 * on OrthoNormalVectorFast when its second vector has no usable perpendicular part, and the
 * shorter NormalizeRobust overload derives the reciprocal length from the two factors of the
 * longer one.
 */
#include "Runtime/Math/Vector3.h"

void OrthoNormalize(Vector3f* u, Vector3f* v)
{
    // u must be unit length before its share is taken out of v, or the projection would be scaled
    // wrongly. u = (2, 0, 0), v = (3, 4, 0) gives (1, 0, 0) and (0, 1, 0).
    float len = Magnitude(*u);
    if (len > 0.00001f)
        *u = *u / len;
    else
        *u = Vector3f(1.0f, 0.0f, 0.0f);

    *v = *v - *u * Dot(*u, *v);

    len = Magnitude(*v);
    if (len < 0.00001f)
        *v = OrthoNormalVectorFast(*u);
    else
        *v = *v / len;
}

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    const float kOneOverSqrt2 = 0.70710677f;
    if (std::fabs(n.z) > kOneOverSqrt2)
    {
        // Use the yz plane: n has a large z component.
        float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

Vector3f NormalizeRobust(const Vector3f& a, float& l, float& div)
{
    // Components too small to matter are dropped so that dividing by the dominant one
    // cannot underflow to garbage.
    float c[3];
    float mag[3];
    for (int i = 0; i < 3; ++i)
    {
        c[i] = (a[i] > -0.00001f && a[i] < 0.00001f) ? 0.0f : a[i];
        mag[i] = std::fabs(c[i]);
    }

    int axis;
    if (mag[1] > mag[0])
        axis = mag[2] > mag[1] ? 2 : 1;
    else
        axis = mag[2] > mag[0] ? 2 : 0;

    // Axis 1 or 2 is picked only when strictly larger than another magnitude, so an all-zero
    // vector ends up on axis 0.
    if (axis == 0 && mag[0] <= 0.0f)
    {
        l = 0.0f;
        div = 1.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    int ip = (axis + 1) % 3;
    int iq = (axis + 2) % 3;
    // (3, 0, -4) picks z: d = 4, p = 0.75, sum = 1.5625, l = 0.8, giving (0.6, 0, -0.8) and a
    // reciprocal length of 0.8 / 4 = 0.2.
    float d = mag[axis];
    float p = c[ip] / d;
    float q = c[iq] / d;
    float sum = p * p + q * q + 1.0f;
    l = float(1.0 / std::sqrt(double(sum)));
    div = d;

    Vector3f result;
    result[ip] = p * l;
    result[iq] = q * l;
    result[axis] = c[axis] < 0.0f ? -l : l;
    return result;
}

Vector3f NormalizeRobust(const Vector3f& a, float& invLength)
{
    float l, div;
    Vector3f result = NormalizeRobust(a, l, div);
    invLength = l / div;
    return result;
}
