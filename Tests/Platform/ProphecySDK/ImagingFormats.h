/*
 * Defines shared PixelFormat constants whose masks are listed in red, green, blue, alpha order,
 * with 0 for a channel the format lacks. Integer masks apply to the pixel read as a little-endian
 * number, so kARGB32, with alpha in 0xFF, has alpha as its first byte.
 */
#pragma once
// The pixel formats the engine hands to the imaging core, for tests below the engine.

#include "Platform/ProphecySDK/PixelFormat.h"

namespace ImagingTest
{
using prcore::PixelFormat;

inline const PixelFormat kAlpha8(PixelFormat::kKindIntensity, 8, 0, 0, 0, 0xFF);
inline const PixelFormat kARGB4444(PixelFormat::kKindDirect, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
inline const PixelFormat kRGB24(PixelFormat::kKindDirect, 24, 0xFF, 0xFF00, 0xFF0000, 0);
inline const PixelFormat kRGBA32(PixelFormat::kKindDirect, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
inline const PixelFormat kARGB32(PixelFormat::kKindDirect, 32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF);
// Here the masks are not bit fields but one bit per position: alpha 1 is the first float, then red
// 2, green 4 and blue 8.
inline const PixelFormat kARGBFloat(PixelFormat::kKindFloat, 128, 2, 4, 8, 1);
inline const PixelFormat kRGB565(PixelFormat::kKindDirect, 16, 0xF800, 0x07E0, 0x001F, 0);
inline const PixelFormat kBGR24(PixelFormat::kKindDirect, 24, 0xFF0000, 0xFF00, 0xFF, 0);
inline const PixelFormat kRGBA4444(PixelFormat::kKindDirect, 16, 0xF000, 0x0F00, 0x00F0, 0x000F);
inline const PixelFormat kBGRA32(PixelFormat::kKindDirect, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
inline const PixelFormat kRGBAHalf(PixelFormat::kKindHalf, 64, 1, 2, 4, 8);

} // namespace ImagingTest
