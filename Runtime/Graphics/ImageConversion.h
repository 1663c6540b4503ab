#pragma once

// PNG and JPEG files held in memory read into a Texture2D, and images written as PNG or JPEG bytes.
// Rows are flipped on the way in and out: images in memory hold the bottom row first.

#include <cstddef>
#include <string>

#include "Runtime/Utilities/dynamic_array.h"

class ImageReference;
class Texture2D;

typedef int LoadImageCompression;

// JPEG first, then PNG. Data neither decoder accepts leaves the 8x8 RGB24 question-mark
// placeholder in the texture and returns false. Mip maps are rebuilt and the texture uploaded in
// both cases. No compression on load: every caller passes 0.
bool LoadMemoryBufferIntoTexture(Texture2D& texture, const unsigned char* data, size_t size,
                                 LoadImageCompression compression, bool markNonReadable);
// The decoders: an RGB24 (JPEG) or ARGB32 (PNG) texture of the image's size. On failure the
// texture may have been resized, but no row is written outside its texels.
bool LoadJpegIntoTexture(Texture2D& texture, const unsigned char* data, size_t size);
bool LoadPngIntoTexture(Texture2D& texture, const void* data, size_t size);

// Appends the encoding; PNG is true when the array is not empty afterwards.
bool ConvertImageToPNGBuffer(const ImageReference& image, dynamic_array<unsigned char>& buffer);
bool ConvertImageToJPGBuffer(const ImageReference& image, dynamic_array<unsigned char>& buffer, int quality);
bool ConvertImageToPNGFile(const ImageReference& image, const std::string& path);

// The 8x8 RGB24 placeholder, bottom row first.
extern const unsigned char kImageDecodePlaceholder[8 * 8 * 3];
