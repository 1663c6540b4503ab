#pragma once
// Reading and writing single pixels and blocks of pixels of one tightly packed image level, with
// wrap rules and bilinear sampling. Failures are logged as errors; none stops the caller.

#include <cstdint>

#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureWrapMode.h"
#include "Runtime/Math/Color.h"

class ImageReference;

extern const char kUnsupportedGetPixelOpFormatMessage[];
extern const char kUnsupportedSetPixelOpFormatMessage[];

// The wrap rule of single-pixel accesses, for one coordinate against the size on its axis.
int WrapPixelCoordinate(int coordinate, int size, int wrapMode);

ColorRGBA32 GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode, int x, int y);
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode,
                                 float u, float v);
bool GetImagePixelBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                        int blockWidth, int blockHeight, ColorRGBAf* colors);
void SetImagePixel(ImageReference& image, int x, int y, int wrapMode, const ColorRGBAf& color);
bool SetImagePixelBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                        int blockHeight, int colorCount, const ColorRGBAf* colors);
