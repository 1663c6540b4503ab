#pragma once
// Surfaces of the imaging core: a view of width x height pixels of one pixel format with a pitch
// (bytes from one row to the next) over memory it does not own, and Bitmap, a surface that owns
// its pixels. Blits between surfaces convert the pixel format and optionally scale.
//
// Integer channels are widened by bit replication (a 5-bit v becomes v << 3 | v >> 2) and narrowed
// to n bits by rounding to nearest, (v * (2^n - 1) + 127) / 255; a channel the source lacks reads
// as all ones. Blits involving a floating-point format go to BlitImageFloat.
//
// Implements: conversion between integer layouts of up to 32 bits with channels of up to 8 bits,
// nearest and bilinear scaling, positioned 1:1 blits, vertical flips, and the floating-point
// blitter (32-bit float and 16-bit half channels).
// Does not implement: palette formats, integer channels wider than 8 bits, other filters.

#include <cstddef>
#include <cstdint>

#include "Platform/ProphecySDK/PixelFormat.h"

namespace prcore
{

class Surface
{
public:
    enum BlitMode
    {
        kBlitCopy = 0,          // convert at 1:1 the overlap counted from pixel (0, 0) of both
        kBlitScale = 1,         // scale to the destination size, nearest sample
        kBlitBilinearScale = 2, // scale with bilinear filtering (equal integer formats only)
    };

    Surface() = default;
    Surface(int width, int height, int pitch, const PixelFormat& format, void* image);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetPitch() const { return m_Pitch; }
    const PixelFormat& GetPixelFormat() const { return m_Format; }
    uint8_t* GetImage() const { return m_Image; }
    // No size, no pixels or an unusable format: blits and flips leave it alone.
    bool IsEmpty() const;

    void BlitImage(const Surface& source, BlitMode mode);
    // Source pixel (0, 0) lands at (x, y); only the part inside this surface is written.
    void BlitImage(int x, int y, const Surface& source);
    void BlitImageFloat(const Surface& source, BlitMode mode);
    void FlipImageY();

protected:
    int m_Width = 0;
    int m_Height = 0;
    int m_Pitch = 0;
    PixelFormat m_Format;
    uint8_t* m_Image = nullptr;
};

// A surface owning its tightly packed pixels (16-byte aligned); empty when allocation fails.
class Bitmap : public Surface
{
public:
    Bitmap(int width, int height, const PixelFormat& format);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
};

// Bytes of a whole surface of the given size, or 0 when it does not fit in size_t.
size_t SurfaceByteSize(int pitch, int height);

} // namespace prcore
