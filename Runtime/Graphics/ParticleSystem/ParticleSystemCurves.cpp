#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

#include <cmath>
#include <limits>

MinMaxCurve::MinMaxCurve() : m_Scalar(1.0f), m_Mode(kCurveModeScalar), m_UsePolynomial(false)
{
    SetPolynomialCurveToValue(m_Curves.max, m_PolyCurves.max, 1.0f);
    SetPolynomialCurveToValue(m_Curves.min, m_PolyCurves.min, 0.0f);
}

float Evaluate(const MinMaxCurve& curve, float t, float r)
{
    if (curve.m_Mode == kCurveModeRandomScalars)
    {
        const float low = curve.m_Curves.min.GetKeyCount() ? curve.m_Curves.min.GetKey(0).value : 0.0f;
        const float high = curve.m_Curves.max.GetKeyCount() ? curve.m_Curves.max.GetKey(0).value : 0.0f;
        return (1.0f - r) * (low * curve.m_Scalar) + r * (curve.m_Scalar * high);
    }
    if (curve.m_Mode == kCurveModeScalar)
        return curve.m_Scalar;
    if (curve.m_UsePolynomial)
        return EvaluateInMode<kCurveEvalPolynomialRandom>(curve, t, r);
    return EvaluateInMode<kCurveEvalGeneral>(curve, t, r);
}

ParticleSystemCurveEvalMode GetCurveEvalMode(const MinMaxCurve* const* curves, int count)
{
    bool allScalar = true, allPolynomial = true, allRandom = true;
    for (int i = 0; i < count; ++i)
    {
        const MinMaxCurve& c = *curves[i];
        allScalar = allScalar && c.m_Mode == kCurveModeScalar;
        allPolynomial = allPolynomial && c.m_UsePolynomial;
        allRandom = allRandom && (c.m_Mode == kCurveModeRandomCurves || c.m_Mode == kCurveModeRandomScalars);
    }
    if (allScalar)
        return kCurveEvalScalar;
    if (allPolynomial && allRandom)
        return kCurveEvalPolynomialRandom;
    if (allPolynomial)
        return kCurveEvalPolynomial;
    return kCurveEvalGeneral;
}

void CalculateCurveRangesValue(Vector2f& range, const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    CalculateMinMax(range, curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        AnimationCurve::Cache cache;
        curve.CalculateCacheData(cache, i, i + 1, 0.0f);
        const float a = cache.coefficients[0], b = cache.coefficients[1], c = cache.coefficients[2];
        const float d = cache.coefficients[3];
        auto value = [&](float x) { return ((a * x + b) * x + c) * x + d; };
        const float length = curve.GetKey(i + 1).time - curve.GetKey(i).time;

        // Extremes inside the segment: roots of the derivative 3a·x² + 2b·x + c.
        float roots[2];
        int rootCount = 0;
        const float a3 = 3.0f * a, b2 = 2.0f * b;
        if (std::fabs(a3) < 0.00001f)
        {
            if (std::fabs(b2) > 0.00001f)
                roots[rootCount++] = -c / b2;
        }
        else
        {
            const float D = b2 * b2 - 4.0f * a3 * c;
            if (D >= 0.0f)
            {
                const float root = std::sqrt(D);
                roots[rootCount++] = (root - b2) * (0.5f / a3);
                roots[rootCount++] = (-root - b2) * (0.5f / a3);
            }
        }
        for (int k = 0; k < rootCount; ++k)
            if (roots[k] >= 0.0f && curve.GetKey(i).time + roots[k] < curve.GetKey(i + 1).time)
                CalculateMinMax(range, value(roots[k]));
        CalculateMinMax(range, value(length));
    }
}

Vector2f MinMaxCurve::FindMinMax() const
{
    Vector2f range(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
    CalculateCurveRangesValue(range, m_Curves.max);
    if ((m_Mode & 0xFFFE) == 2)
        CalculateCurveRangesValue(range, m_Curves.min);
    return Vector2f(range.x * m_Scalar, range.y * m_Scalar);
}

bool MinMaxCurve::FindMinMaxIntegrated(Vector2f& range) const
{
    if (m_UsePolynomial)
    {
        MinMaxOptimizedPolyCurves forms = m_PolyCurves;
        forms.Integrate();
        range = forms.FindMinMaxIntegrated();
        return true;
    }
    MinMaxPolyCurves forms;
    if (!BuildCurves(forms, m_Curves, m_Scalar, m_Mode))
        return false;
    forms.Integrate();
    range = forms.FindMinMaxIntegrated();
    return true;
}

bool MinMaxCurve::FindMinMaxDoubleIntegrated(Vector2f& range) const
{
    if (m_UsePolynomial)
    {
        MinMaxOptimizedPolyCurves forms = m_PolyCurves;
        forms.DoubleIntegrate();
        range = forms.FindMinMaxDoubleIntegrated();
        return true;
    }
    MinMaxPolyCurves forms;
    if (!BuildCurves(forms, m_Curves, m_Scalar, m_Mode))
        return false;
    forms.DoubleIntegrate();
    range = forms.FindMinMaxDoubleIntegrated();
    return true;
}

MinMaxGradient::MinMaxGradient()
    : m_MinColor(255, 255, 255, 255), m_MaxColor(255, 255, 255, 255), m_Mode(kGradientModeColor)
{
}

void MinMaxGradient::InitializeOptimized(OptimizedMinMaxGradient& out) const
{
    m_MaxGradient.InitializeOptimized(out.max);
    if (m_Mode == kGradientModeRandomGradients)
        m_MinGradient.InitializeOptimized(out.min);
}

namespace
{
// Segment i of sorted key times holding T (T clamped to their span), and the 8-bit weight into it.
void FindKeySegment(const uint16_t* times, int count, uint32_t T, int& i, uint32_t& f)
{
    const uint32_t first = times[0], last = times[count - 1];
    T = T < first ? first : (T > last ? last : T);
    i = 1;
    while (i < count - 1 && T > times[i])
        ++i;
    const uint32_t span = uint32_t(times[i]) - times[i - 1];
    f = (((T - times[i - 1]) << 16) / (span ? span : 1u)) >> 8;
}
} // namespace

ColorRGBA32 EvaluateGradientDirect(const GradientNEW& gradient, uint32_t T)
{
    // Counts above eight (damaged data) would read past the keys.
    const int colorCount = gradient.m_NumColorKeys < 8 ? gradient.m_NumColorKeys : 8;
    const int alphaCount = gradient.m_NumAlphaKeys < 8 ? gradient.m_NumAlphaKeys : 8;
    ColorRGBA32 color(255, 255, 255, 255);
    if (colorCount > 1)
    {
        int i;
        uint32_t f;
        FindKeySegment(gradient.m_ColorKeyTimes, colorCount, T, i, f);
        color = LerpColor(gradient.m_KeyColors[i - 1], gradient.m_KeyColors[i], f);
    }
    if (alphaCount > 1)
    {
        int i;
        uint32_t f;
        FindKeySegment(gradient.m_AlphaKeyTimes, alphaCount, T, i, f);
        color.a = LerpByte(gradient.m_KeyColors[i - 1].a, gradient.m_KeyColors[i].a, int(f));
    }
    return color;
}

ColorRGBA32 EvaluateRandomGradient(const MinMaxGradient& gradient, float t, uint32_t b)
{
    const uint32_t T = GradientTime16(t);
    return LerpColor(EvaluateGradientDirect(gradient.m_MinGradient, T), EvaluateGradientDirect(gradient.m_MaxGradient, T),
                     b);
}

ColorRGBA32 MinMaxGradient::Evaluate(float t, uint32_t b) const
{
    switch (m_Mode)
    {
    case kGradientModeRandomColors:
        return LerpColor(m_MinColor, m_MaxColor, b);
    case kGradientModeGradient:
        return EvaluateGradientDirect(m_MaxGradient, GradientTime16(t));
    case kGradientModeColor:
        return m_MaxColor;
    default:
        return EvaluateRandomGradient(*this, t, b);
    }
}
