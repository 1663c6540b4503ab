#pragma once
// Software decoding of GPU-compressed texels into RGBA32 pixels (bytes R, G, B, A), for the
// PowerVR formats (30-33) and the ETC2 family (45-47). Every other format reports failure and
// writes nothing. The destination width is the row pitch in pixels.

#include <cstdint>

bool DecompressNativeTextureFormat(unsigned format, int width, int height, const uint32_t* source,
                                   int destinationWidth, int destinationHeight, uint32_t* destination);
// The mip level is not used.
bool DecompressNativeTextureFormatWithMipLevel(unsigned format, int width, int height, int mipLevel,
                                               const uint32_t* source, int destinationWidth, int destinationHeight,
                                               uint32_t* destination);

void DecompressETC2_RGB8(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                         int destinationHeight);
void DecompressETC2_RGB8_A1(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                            int destinationHeight);
void DecompressETC2_RGBA8(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                          int destinationHeight);
// One 4x4 colour block (read big-endian) into 16 RGB triples and, with punchThrough, 16 alphas,
// row 0 first.
void DecompressETC2Block(uint64_t block, uint8_t* rgb, uint8_t* alpha, bool punchThrough);

// PVRTC at 2 or 4 bits per pixel. False (nothing written) when the block counts are not powers
// of two: the block order and wrap-around assume them.
bool DecompressPVRTC(const uint8_t* source, int width, int height, bool twoBitsPerPixel, uint8_t* destination,
                     int destinationWidth);

// S3TC blocks (DXT1, DXT3, DXT5) into RGBA32; block (bx, by) fills the destination pixels inside
// destination width x height. False for any other format.
bool DecompressDXT(unsigned format, const uint8_t* source, int width, int height, int destinationWidth,
                   int destinationHeight, uint8_t* destination);
// What a device decodes before uploading a format its GPU cannot sample: the formats above plus
// DXT1, DXT3, DXT5 and ETC1. The pixel reads keep to DecompressNativeTextureFormat.
bool DecompressTextureForUpload(unsigned format, int width, int height, const uint32_t* source, int destinationWidth,
                                int destinationHeight, uint32_t* destination);
