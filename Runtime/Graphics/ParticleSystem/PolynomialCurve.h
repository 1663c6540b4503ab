#pragma once
// Keyframed curves fitted into cubic segments, so particle code can evaluate them without the curve
// machinery and integrate them in closed form (a particle's angle or position from its age alone).
// The two-segment form lives in every particle curve; the general form (at most eight segments,
// with running integrals) is built on demand.

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector2.h"

// Value at local time x (time since the segment's start): ((a·x + b)·x + c)·x + d.
struct PolynomialSegment
{
    float a, b, c, d;
    float Evaluate(float x) const { return ((a * x + b) * x + c) * x + d; }
};

// True when the curve fits the two-segment form: at most three keys, spanning [0, 1].
bool IsValidPolynomialCurve(const AnimationCurve& curve);

struct OptimizedPolynomialCurve
{
    PolynomialSegment segments[2];
    float splitTime; // segment 1 starts here
    float splitIntegral; // integral of segment 0 over [0, splitTime], filled by DoubleIntegrate

    // False (the form untouched) when the curve does not qualify.
    bool BuildOptimizedCurve(const AnimationCurve& curve, float scale);
    float Evaluate(float t) const
    {
        return t <= splitTime ? segments[0].Evaluate(t) : segments[1].Evaluate(t - splitTime);
    }
    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

// Makes curve the constant value over [0, 1] and rebuilds form from it.
void SetPolynomialCurveToValue(AnimationCurve& curve, OptimizedPolynomialCurve& form, float value);

struct PolynomialCurve
{
    enum { kMaxNumSegments = 8 };

    PolynomialSegment segments[kMaxNumSegments];
    float integrationCache[kMaxNumSegments]; // integral from 0 to the start of segment i
    float doubleIntegrationCache[kMaxNumSegments];
    float segmentEndTimes[kMaxNumSegments]; // the last segment ends at 1.01
    int segmentCount;

    // False, with the form left as the constant 0, when the curve needs more than eight segments;
    // callers then fall back to stepping or measuring.
    bool BuildCurve(const AnimationCurve& curve, float scale);
    float Evaluate(float t) const;
    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

void GenerateIntegrationCache(PolynomialCurve& curve);
void GenerateDoubleIntegrationCache(PolynomialCurve& curve);

struct MinMaxAnimationCurves
{
    AnimationCurve max;
    AnimationCurve min;
};

struct MinMaxPolyCurves
{
    PolynomialCurve max;
    PolynomialCurve min;

    void Integrate();
    void DoubleIntegrate();
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

struct MinMaxOptimizedPolyCurves
{
    OptimizedPolynomialCurve max;
    OptimizedPolynomialCurve min;

    void Integrate();
    void DoubleIntegrate();
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

// One half is filled, chosen by the caller.
struct DualMinMaxPolyCurves
{
    MinMaxOptimizedPolyCurves optimized;
    MinMaxPolyCurves general;
};

struct DualMinMax3DPolyCurves
{
    MinMaxOptimizedPolyCurves optimizedX, optimizedY, optimizedZ;
    MinMaxPolyCurves generalX, generalY, generalZ;
};

// Both members from the max curve, or min from the min curve in the random modes (2 and 3).
// False when either curve does not fit the general form.
bool BuildCurves(MinMaxPolyCurves& out, const MinMaxAnimationCurves& curves, float scalar, short mode);

// Real roots of a·x³ + b·x² + c·x + d, unsorted and possibly repeated; returns how many.
int CubicPolynomialRootsGeneric(float roots[3], double a, double b, double c, double d);
