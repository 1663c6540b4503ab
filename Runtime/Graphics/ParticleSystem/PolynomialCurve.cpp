/*
 * Fits keyframed curves into cubic segments in local time and rewrites them in place so that first
 * or second integrals can be read off directly. A form goes through three stages: build it from a
 * curve, call Integrate or DoubleIntegrate once, then use the matching evaluate and range
 * functions. Integration only divides the stored coefficients; the evaluators multiply by x or x²
 * to finish the job, so plain Evaluate no longer gives the curve's value afterwards. The root
 * finder serves the range search over first integrals, while second integrals are sampled.
 */
#include "Runtime/Graphics/ParticleSystem/PolynomialCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
PolynomialSegment KeySegment(const AnimationCurve& curve, int lhs)
{
    AnimationCurve::Cache cache;
    curve.CalculateCacheData(cache, lhs, lhs + 1, 0.0f);
    return PolynomialSegment{cache.coefficients[0], cache.coefficients[1], cache.coefficients[2],
                             cache.coefficients[3]};
}

PolynomialSegment ConstantSegment(float value)
{
    return PolynomialSegment{0.0f, 0.0f, 0.0f, value};
}

void Scale(PolynomialSegment& s, float scale)
{
    s.a *= scale;
    s.b *= scale;
    s.c *= scale;
    s.d *= scale;
}

// Divides by 4, 3 and 2 so that x * Evaluate(x) is the integral; d needs no change. A second call
// on the same segment would divide again.
void IntegrateSegment(PolynomialSegment& s)
{
    s.a *= 0.25f;
    s.b /= 3.0f;
    s.c *= 0.5f;
}

// The divisors are 4·5, 3·4, 2·3 and 1·2, so that x² * Evaluate(x) is the second integral. With
// only d = 2 set, d becomes 1 and x = 3 gives 9, which is ½·2·3².
void DoubleIntegrateSegment(PolynomialSegment& s)
{
    s.a /= 20.0f;
    s.b /= 12.0f;
    s.c /= 6.0f;
    s.d *= 0.5f;
}

// Integral over [0, x] of an undivided segment.
float SegmentIntegral(const PolynomialSegment& s, float x)
{
    return x * (s.d + x * (s.c * 0.5f + x * (s.b / 3.0f + s.a * 0.25f * x)));
}

void Widen(Vector2f& range, float value)
{
    range.x = std::min(range.x, value);
    range.y = std::max(range.y, value);
}

// Widens range by the integral at the derivative's roots inside [start, end) and at end.
template<class Form>
void WidenBySegmentExtremes(Vector2f& range, const Form& form, const PolynomialSegment& s, float start, float end)
{
    // Expects s already divided by Integrate: the factors 4, 3 and 2 bring back the original
    // curve, which is the integral's derivative, so its zeros are the turning points. The start is
    // not measured, because the previous segment's end or the initial 0 covers it.
    float roots[3];
    const int count = CubicPolynomialRootsGeneric(roots, double(4.0f * s.a), double(3.0f * s.b),
                                                  double(2.0f * s.c), double(s.d));
    for (int i = 0; i < count; ++i)
    {
        // Roots come in the segment's local time, while the form is evaluated in curve time.
        const float time = roots[i] + start;
        if (start <= time && time < end)
            Widen(range, form.EvaluateIntegrated(time));
    }
    Widen(range, form.EvaluateIntegrated(end));
}

template<class Form>
Vector2f SampleDoubleIntegrated(const Form& form)
{
    Vector2f range(0.0f, 0.0f);
    float t = 0.0f;
    // Steps of 0.05 up to about 1 give the range of twenty samples, not an exact bound. Rounding
    // can leave the last t slightly off 1, which the general form's end at 1.01 takes in.
    for (int i = 0; i < 20; ++i)
    {
        t += 0.05f;
        Widen(range, form.EvaluateDoubleIntegrated(t));
    }
    return range;
}

Vector2f Combine(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(std::min(a.x, b.x), std::max(a.y, b.y));
}

// Roots of A·x² + B·x + C in float, written to roots; both roots of a non-negative discriminant
// count (also when it is 0).
int QuadraticRoots(float* roots, float A, float B, float C)
{
    // A tiny A would blow up the division below, so the rest is solved as a line. If B is tiny
    // too, no root is reported, even when C is 0.
    if (std::fabs(A) < 0.00001f)
    {
        if (std::fabs(B) > 0.00001f)
        {
            roots[0] = -C / B;
            return 1;
        }
        return 0;
    }
    const float D = B * B + (-4.0f * A) * C;
    if (D < 0.0f)
        return 0;
    const float k = 0.5f / A;
    const float root = std::sqrt(D);
    roots[0] = (root - B) * k;
    roots[1] = (-root - B) * k;
    return 2;
}
} // namespace

bool IsValidPolynomialCurve(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    if (n < 2)
        return true;
    // Keys at 0, 0.4 and 1 pass; keys at 0.1 and 1 do not, because the two-segment form has no
    // room for a flat lead-in.
    return std::fabs(curve.GetKey(0).time) < 0.0001f && std::fabs(curve.GetKey(n - 1).time - 1.0f) < 0.0001f;
}

bool OptimizedPolynomialCurve::BuildOptimizedCurve(const AnimationCurve& curve, float scale)
{
    if (!IsValidPolynomialCurve(curve))
        return false;
    segments[0] = segments[1] = ConstantSegment(0.0f);
    splitTime = 1.0f;
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        segments[0].d = segments[1].d = curve.GetKey(0).value * scale;
        return true;
    }
    // Two keys give one segment, copied into the second slot; with the split at 1, Evaluate
    // reaches that copy only for t above 1. Copying before scaling means each slot is scaled once.
    for (int i = 0; i < 2; ++i)
        segments[i] = i + 1 < n ? KeySegment(curve, i) : segments[i - 1];
    splitTime = n == 3 ? curve.GetKey(1).time : 1.0f;
    Scale(segments[0], scale);
    Scale(segments[1], scale);
    return true;
}

void OptimizedPolynomialCurve::Integrate()
{
    IntegrateSegment(segments[0]);
    IntegrateSegment(segments[1]);
}

void OptimizedPolynomialCurve::DoubleIntegrate()
{
    // Has to come first: SegmentIntegral needs the undivided coefficients, which the next two
    // calls overwrite.
    splitIntegral = SegmentIntegral(segments[0], splitTime);
    DoubleIntegrateSegment(segments[0]);
    DoubleIntegrateSegment(segments[1]);
}

float OptimizedPolynomialCurve::EvaluateIntegrated(float t) const
{
    // v is the time spent in segment 0 and u the time in segment 1, which stays 0 up to the split.
    // With both segments constant 2 and a split at 0.4, t = 1 gives 0.4·2 + 0.6·2 = 2.
    const float v = std::min(t, splitTime);
    const float u = std::max(t - splitTime, 0.0f);
    return v * segments[0].Evaluate(v) + u * segments[1].Evaluate(u);
}

float OptimizedPolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const float v = std::min(t, splitTime);
    const float u = std::max(t - splitTime, 0.0f);
    // The first integral reached at the split keeps adding to the result for all of u. A constant
    // 2 split at 0.5 stores d = 1 and splitIntegral = 1, so t = 1 gives 0.5 + 0.25 + 0.25 = 1.
    return u * splitIntegral + (v * v * segments[0].Evaluate(v) + u * u * segments[1].Evaluate(u));
}

Vector2f OptimizedPolynomialCurve::FindMinMaxIntegrated() const
{
    Vector2f range(0.0f, 0.0f);
    WidenBySegmentExtremes(range, *this, segments[0], 0.0f, splitTime);
    WidenBySegmentExtremes(range, *this, segments[1], splitTime, 1.0f);
    return range;
}

Vector2f OptimizedPolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegrated(*this);
}

void SetPolynomialCurveToValue(AnimationCurve& curve, OptimizedPolynomialCurve& form, float value)
{
    const Keyframe keys[2] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
    curve.Assign(keys, keys + 2);
    curve.InvalidateCache();
    form.BuildOptimizedCurve(curve, 1.0f);
}

bool PolynomialCurve::BuildCurve(const AnimationCurve& curve, float scale)
{
    // Everything is reset first, so the early returns, the refusal included, leave one constant
    // segment reaching to 1.01.
    std::fill(std::begin(integrationCache), std::end(integrationCache), 0.0f);
    std::fill(std::begin(doubleIntegrationCache), std::end(doubleIntegrationCache), 0.0f);
    std::fill(std::begin(segmentEndTimes), std::end(segmentEndTimes), 0.0f);
    for (PolynomialSegment& s : segments)
        s = ConstantSegment(0.0f);
    segmentCount = 1;
    segmentEndTimes[0] = 1.01f;

    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        segments[0].d = curve.GetKey(0).value * scale;
        return true;
    }
    const Keyframe& first = curve.GetKey(0);
    const Keyframe& last = curve.GetKey(n - 1);
    // A first key after 0 or a last key before 1 needs an extra flat segment. Keys at 0.2, 0.5 and
    // 0.8 give 2 + 1 + 1 = 4 segments, ending at 0.2, 0.5, 0.8 and 1.01.
    const int pad = first.time != 0.0f ? 1 : 0;
    const int total = n - 1 + pad + (last.time != 1.0f ? 1 : 0);
    // Eight segments are all the form holds: a longer curve is refused rather than written past it.
    if (total > kMaxNumSegments)
        return false;

    segmentCount = n - 1;
    if (pad)
    {
        segments[0] = ConstantSegment(first.value);
        segmentEndTimes[0] = first.time;
    }
    for (int i = 0; i < n - 1; ++i)
    {
        segments[pad + i] = KeySegment(curve, i);
        segmentEndTimes[pad + i] = curve.GetKey(i + 1).time;
    }
    segmentCount += pad;
    if (last.time != 1.0f)
    {
        segments[segmentCount] = ConstantSegment(last.value);
        ++segmentCount;
    }
    // Ending past 1 lets a time of 1 with a little rounding error still find a segment.
    segmentEndTimes[segmentCount - 1] = 1.01f;
    for (int i = 0; i < segmentCount; ++i)
        Scale(segments[i], scale);
    return true;
}

float PolynomialCurve::Evaluate(float t) const
{
    float start = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        if (segmentEndTimes[i] >= t)
            return segments[i].Evaluate(t - start);
        start = segmentEndTimes[i];
    }
    return segments[segmentCount - 1].Evaluate(t - start);
}

// Must run while the segments are undivided. For a constant 2 with ends at 0.5 and 1.01, entry 1
// is 0.5·2 = 1.
void GenerateIntegrationCache(PolynomialCurve& curve)
{
    curve.integrationCache[0] = 0.0f;
    float previousEnd = 0.0f;
    for (int i = 1; i < curve.segmentCount; ++i)
    {
        const float delta = curve.segmentEndTimes[i - 1] - previousEnd;
        curve.integrationCache[i] = curve.integrationCache[i - 1] + SegmentIntegral(curve.segments[i - 1], delta);
        previousEnd = curve.segmentEndTimes[i - 1];
    }
}

// Entry i is the second integral at the start of segment i: each earlier segment adds its starting
// first integral times its length, plus its own share. It reads integrationCache and coefficients
// already divided by DoubleIntegrateSegment, so it must run after both.
void GenerateDoubleIntegrationCache(PolynomialCurve& curve)
{
    float sum = 0.0f;
    float previousEnd = 0.0f;
    for (int i = 0; i < curve.segmentCount; ++i)
    {
        curve.doubleIntegrationCache[i] = sum;
        const float delta = std::max(0.0f, curve.segmentEndTimes[i] - previousEnd);
        const PolynomialSegment& s = curve.segments[i];
        sum += curve.integrationCache[i] * delta + delta * delta * (s.d + delta * (s.c + delta * (s.b + delta * s.a)));
        previousEnd = curve.segmentEndTimes[i];
    }
}

void PolynomialCurve::Integrate()
{
    GenerateIntegrationCache(*this);
    for (int i = 0; i < segmentCount; ++i)
        IntegrateSegment(segments[i]);
}

void PolynomialCurve::DoubleIntegrate()
{
    GenerateIntegrationCache(*this);
    for (int i = 0; i < segmentCount; ++i)
        DoubleIntegrateSegment(segments[i]);
    GenerateDoubleIntegrationCache(*this);
}

float PolynomialCurve::EvaluateIntegrated(float t) const
{
    float start = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        if (segmentEndTimes[i] >= t)
        {
            const float x = t - start;
            const PolynomialSegment& s = segments[i];
            return integrationCache[i] + x * (s.d + x * (s.c + x * (s.b + x * s.a)));
        }
        start = segmentEndTimes[i];
    }
    return 1.0f;
}

float PolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    float start = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        if (segmentEndTimes[i] >= t)
        {
            const float x = t - start;
            const PolynomialSegment& s = segments[i];
            return (doubleIntegrationCache[i] + integrationCache[i] * x) +
                   x * x * (s.d + x * (s.c + x * (s.b + x * s.a)));
        }
        start = segmentEndTimes[i];
    }
    return 1.0f;
}

Vector2f PolynomialCurve::FindMinMaxIntegrated() const
{
    Vector2f range(0.0f, 0.0f);
    float start = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        WidenBySegmentExtremes(range, *this, segments[i], start, segmentEndTimes[i]);
        start = segmentEndTimes[i];
    }
    return range;
}

Vector2f PolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegrated(*this);
}

void MinMaxPolyCurves::Integrate()
{
    max.Integrate();
    min.Integrate();
}

void MinMaxPolyCurves::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

Vector2f MinMaxPolyCurves::FindMinMaxIntegrated() const
{
    // Any mix between the two curves stays inside this joint range.
    return Combine(max.FindMinMaxIntegrated(), min.FindMinMaxIntegrated());
}

Vector2f MinMaxPolyCurves::FindMinMaxDoubleIntegrated() const
{
    return Combine(max.FindMinMaxDoubleIntegrated(), min.FindMinMaxDoubleIntegrated());
}

void MinMaxOptimizedPolyCurves::Integrate()
{
    max.Integrate();
    min.Integrate();
}

void MinMaxOptimizedPolyCurves::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

Vector2f MinMaxOptimizedPolyCurves::FindMinMaxIntegrated() const
{
    return Combine(max.FindMinMaxIntegrated(), min.FindMinMaxIntegrated());
}

Vector2f MinMaxOptimizedPolyCurves::FindMinMaxDoubleIntegrated() const
{
    return Combine(max.FindMinMaxDoubleIntegrated(), min.FindMinMaxDoubleIntegrated());
}

bool BuildCurves(MinMaxPolyCurves& out, const MinMaxAnimationCurves& curves, float scalar, short mode)
{
    // Both are built before the results are tested, so a refused max does not leave min with old
    // contents. The mask drops the lowest bit, turning 3 into 2.
    const bool builtMax = out.max.BuildCurve(curves.max, scalar);
    const bool builtMin = out.min.BuildCurve((mode & 0xFFFE) == 2 ? curves.min : curves.max, scalar);
    return builtMax && builtMin;
}

int CubicPolynomialRootsGeneric(float roots[3], double a, double b, double c, double d)
{
    if (std::fabs(a) < double(0.0001f))
        return QuadraticRoots(roots, float(b), float(c), float(d));

    // Substituting x = y - p removes the square term and leaves y³ + 3Q·y + 2R. A positive D means
    // one real root, a negative D three.
    const double bn = b / a, cn = c / a, dn = d / a;
    const double p = bn / 3.0;
    const double Q = cn / 3.0 - p * p;
    const double R = dn / 2.0 + (p * p * p - p * cn / 2.0);
    const double D = Q * Q * Q + R * R;
    double x0;
    if (D >= 0.0)
    {
        const double s = std::sqrt(D) - R;
        // pow returns NaN for a negative base with a fractional exponent, so the sign is taken out
        // first.
        const double S = s > 0.0 ? std::pow(s, 1.0 / 3.0) : -std::pow(-s, 1.0 / 3.0);
        // A triple root leaves S and Q both 0: the root is -p, not 0 / 0.
        x0 = S != 0.0 ? S + (-p - Q / S) : -p;
    }
    else
    {
        // D below 0 implies Q below 0, so m is real. For x³ - 6x² + 11x - 6, p = -2, Q = -1/3 and
        // R = 0, so theta is 90 degrees and x0 = 1.1547·cos(30°) + 2 = 3.
        const double m = std::sqrt(-Q * Q * Q);
        const double theta = std::acos(-R / m);
        const double n = std::pow(m, 1.0 / 3.0);
        x0 = (n - Q / n) * std::cos(theta / 3.0) - p;
    }
    roots[0] = float(x0);
    const double r = roots[0];
    const double A2 = a;
    // Dividing the cubic by (x - r) leaves a quadratic for the other roots. In the example r = 3
    // gives x² - 3x + 2, whose roots 2 and 1 bring the count to three.
    const double B2 = r * a + b;
    const double C2 = (r * b + c) + r * (r * a);
    return 1 + QuadraticRoots(roots + 1, float(A2), float(B2), float(C2));
}
