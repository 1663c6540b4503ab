#pragma once
// Pictures encoded in memory: every pixel's red is its x, green its y (both mod 256), blue 0x40.

#include <string>

namespace QuarnTest
{
std::string EncodePNG(int width, int height);
// Quality 95: decoded pixels are near, not equal to, the pattern.
std::string EncodeJPEG(int width, int height);
} // namespace QuarnTest
