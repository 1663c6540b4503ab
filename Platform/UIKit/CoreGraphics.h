#pragma once
// The geometry value types of the platform's drawing interfaces: points, sizes, rectangles and
// affine transforms (a b 0 / c d 0 / tx ty 1, row vectors, as the platform defines them).

struct CGPoint
{
    float x = 0, y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize
{
    float width = 0, height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGRect
{
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

inline CGRect CGRectMake(float x, float y, float width, float height)
{
    return CGRect{{x, y}, {width, height}};
}

struct CGAffineTransform
{
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const CGAffineTransform&) const = default;
};

inline constexpr CGAffineTransform CGAffineTransformIdentity{};

CGAffineTransform CGAffineTransformMakeRotation(float angle);
// t1 followed by t2.
CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2);
// A singular transform is returned unchanged, as the platform does.
CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t);
bool CGAffineTransformIsIdentity(const CGAffineTransform& t);
