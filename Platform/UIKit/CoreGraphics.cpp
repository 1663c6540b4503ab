/*
 * Builds, combines and inverts affine transforms as plain values, with no shared state.
 */
#include "Platform/UIKit/CoreGraphics.h"

#include <cmath>

CGAffineTransform CGAffineTransformMakeRotation(float angle)
{
    const float s = std::sin(angle), c = std::cos(angle);
    return CGAffineTransform{c, s, -s, c, 0, 0};
}

CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2)
{
    // t1's offset passes through t2's linear part: a move by 10, then a scale by 2, gives tx = 20.
    return CGAffineTransform{t1.a * t2.a + t1.b * t2.c,
                             t1.a * t2.b + t1.b * t2.d,
                             t1.c * t2.a + t1.d * t2.c,
                             t1.c * t2.b + t1.d * t2.d,
                             t1.tx * t2.a + t1.ty * t2.c + t2.tx,
                             t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t)
{
    const float det = t.a * t.d - t.b * t.c;
    if (det == 0)
        return t;
    const float inv = 1.0f / det;
    CGAffineTransform r{t.d * inv, -t.b * inv, -t.c * inv, t.a * inv, 0, 0};
    // Needs r.a to r.d already set. For scale 2 and tx 10, r.a is 0.5 and r.tx is -5, so 16 maps
    // back to 3.
    r.tx = -(t.tx * r.a + t.ty * r.c);
    r.ty = -(t.tx * r.b + t.ty * r.d);
    return r;
}

bool CGAffineTransformIsIdentity(const CGAffineTransform& t)
{
    return t == CGAffineTransformIdentity;
}
