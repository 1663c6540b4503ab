#include "Runtime/Math/ColorSpaceConversion.h"

#include <atomic>
#include <cmath>

static std::atomic<ValidatedColorSpaceFunc> s_ValidatedColorSpaceSource { nullptr };

void SetValidatedColorSpaceSource(ValidatedColorSpaceFunc source)
{
    s_ValidatedColorSpaceSource.store(source, std::memory_order_release);
}

int GetActiveColorSpace()
{
    ValidatedColorSpaceFunc source = s_ValidatedColorSpaceSource.load(std::memory_order_acquire);
    return source ? source() : kUninitializedColorSpace;
}

float ConvertGammaToLinear(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    return std::pow(v, 2.4f);
}

float ConvertLinearToGamma(float v)
{
    // The exponent is the float 0.41666, a little short of 1 / 2.4; stored colours were made
    // with it, so a round trip is not exact.
    if (v <= 0.0f)
        return 0.0f;
    if (v <= 0.0031308f)
        return v * 12.92f;
    if (v <= 1.0f)
        return 1.055f * std::pow(v, 0.41666f) - 0.055f;
    return std::pow(v, 0.41666f);
}
