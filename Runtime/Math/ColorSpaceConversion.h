#pragma once

#include "Runtime/Math/Color.h"

enum ColorSpace
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

// −1 while no player settings exist, otherwise their validated colour space (0 gamma, 1 linear).
int GetActiveColorSpace();

// The player settings, which live above this module, publish their validated colour space
// through this function while they exist, and pass null when they go away.
typedef int (*ValidatedColorSpaceFunc)();
void SetValidatedColorSpaceSource(ValidatedColorSpaceFunc source);

// The two transfer curves between gamma (sRGB) and linear space.
float ConvertGammaToLinear(float v);
float ConvertLinearToGamma(float v);

// Colours convert channel by channel; alpha is left as it is.
inline ColorRGBAf GammaToLinearSpace(const ColorRGBAf& c)
{
    return ColorRGBAf(ConvertGammaToLinear(c.r), ConvertGammaToLinear(c.g), ConvertGammaToLinear(c.b), c.a);
}
inline ColorRGBAf LinearToGammaSpace(const ColorRGBAf& c)
{
    return ColorRGBAf(ConvertLinearToGamma(c.r), ConvertLinearToGamma(c.g), ConvertLinearToGamma(c.b), c.a);
}
