#include "Platform/ProphecySDK/Surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Platform/ProphecySDK/Internal/PixelConverter.h"
#include "Platform/ProphecySDK/Internal/SurfaceScale.h"

namespace prcore
{

// ---- channel widening and narrowing

uint32_t WidenChannel(uint32_t value, int bits)
{
    if (bits >= 8)
        return (value >> (bits - 8)) & 0xFF;
    uint32_t top = value << (8 - bits);
    uint32_t result = top;
    for (int filled = bits; filled < 8; filled += bits)
        result |= top >> filled;
    return result & 0xFF;
}

uint32_t NarrowChannel(uint32_t value8, int bits)
{
    if (bits >= 8)
        return value8 << (bits - 8);
    uint32_t maximum = (1u << bits) - 1;
    return (value8 * maximum + 127) / 255;
}

uint32_t ReadPixelBits(const uint8_t* pixel, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(pixel[i]) << (8 * i);
    return value;
}

void WritePixelBits(uint8_t* pixel, int bytes, uint32_t value)
{
    for (int i = 0; i < bytes; ++i)
        pixel[i] = uint8_t(value >> (8 * i));
}

// ---- the row converter

static bool IsByteChannelFormat(const PixelFormat& format)
{
    if (format.GetKind() != PixelFormat::kKindDirect || (format.GetBits() != 24 && format.GetBits() != 32))
        return false;
    for (int c = 0; c < 4; ++c)
    {
        if (format.GetMask(c) != 0 && (format.GetChannelBits(c) != 8 || format.GetShift(c) % 8 != 0))
            return false;
    }
    return true;
}

PixelConverter::PixelConverter(const PixelFormat& destination, const PixelFormat& source)
    : m_SourceBytes(source.GetBytes()), m_DestinationBytes(destination.GetBytes())
{
    if (destination == source)
    {
        m_Path = kPathCopy;
        return;
    }
    if (IsByteChannelFormat(destination) && IsByteChannelFormat(source))
    {
        m_Path = kPathShuffle;
        for (int c = 0; c < 4; ++c)
        {
            if (destination.GetMask(c) == 0)
                continue;
            int byte = destination.GetShift(c) / 8;
            if (source.GetMask(c) != 0)
            {
                m_ByteShift[byte] = source.GetShift(c);
                m_ByteMask[byte] = 0xFF;
            }
            else
                m_Constant |= 0xFFu << (8 * byte);
        }
        return;
    }
    m_Path = kPathTable;
    for (int c = 0; c < 4; ++c)
    {
        int destinationBits = destination.GetChannelBits(c);
        int sourceBits = source.GetChannelBits(c);
        if (destinationBits == 0)
            continue;
        int destinationShift = destination.GetShift(c);
        if (sourceBits == 0)
        {
            m_Constant |= NarrowChannel(0xFF, destinationBits) << destinationShift;
            continue;
        }
        int index = m_ChannelCount++;
        int usedBits = std::min(sourceBits, 8);
        m_SourceShift[index] = source.GetShift(c) + (sourceBits - usedBits);
        m_SourceMask[index] = (1u << usedBits) - 1;
        for (uint32_t v = 0; v <= m_SourceMask[index]; ++v)
            m_Table[index][v] = NarrowChannel(WidenChannel(v, usedBits), destinationBits) << destinationShift;
    }
}

template<int SourceBytes, int DestinationBytes>
static void ShuffleRow(uint8_t* destination, const uint8_t* source, int count, const int* shift,
                       const uint32_t* mask, uint32_t constant)
{
    const int s0 = shift[0], s1 = shift[1], s2 = shift[2], s3 = shift[3];
    const uint32_t m0 = mask[0], m1 = mask[1], m2 = mask[2], m3 = mask[3];
    for (int i = 0; i < count; ++i)
    {
        uint32_t v;
        if (SourceBytes == 4)
            std::memcpy(&v, source, 4);
        else
            v = uint32_t(source[0]) | (uint32_t(source[1]) << 8) | (uint32_t(source[2]) << 16);
        uint32_t out = constant | ((v >> s0) & m0) | (((v >> s1) & m1) << 8) | (((v >> s2) & m2) << 16);
        if (DestinationBytes == 4)
        {
            out |= ((v >> s3) & m3) << 24;
            std::memcpy(destination, &out, 4);
        }
        else
        {
            destination[0] = uint8_t(out);
            destination[1] = uint8_t(out >> 8);
            destination[2] = uint8_t(out >> 16);
        }
        source += SourceBytes;
        destination += DestinationBytes;
    }
}

void PixelConverter::ConvertRow(uint8_t* destination, const uint8_t* source, int count) const
{
    if (count <= 0)
        return;
    switch (m_Path)
    {
    case kPathCopy:
        std::memcpy(destination, source, size_t(count) * size_t(m_SourceBytes));
        return;
    case kPathShuffle:
        if (m_SourceBytes == 4 && m_DestinationBytes == 4)
            ShuffleRow<4, 4>(destination, source, count, m_ByteShift, m_ByteMask, m_Constant);
        else if (m_SourceBytes == 4)
            ShuffleRow<4, 3>(destination, source, count, m_ByteShift, m_ByteMask, m_Constant);
        else if (m_DestinationBytes == 4)
            ShuffleRow<3, 4>(destination, source, count, m_ByteShift, m_ByteMask, m_Constant);
        else
            ShuffleRow<3, 3>(destination, source, count, m_ByteShift, m_ByteMask, m_Constant);
        return;
    case kPathTable:
        for (int i = 0; i < count; ++i)
        {
            uint32_t v = ReadPixelBits(source, m_SourceBytes);
            uint32_t out = m_Constant;
            for (int c = 0; c < m_ChannelCount; ++c)
                out |= m_Table[c][(v >> m_SourceShift[c]) & m_SourceMask[c]];
            WritePixelBits(destination, m_DestinationBytes, out);
            source += m_SourceBytes;
            destination += m_DestinationBytes;
        }
        return;
    }
}

// ---- surfaces

Surface::Surface(int width, int height, int pitch, const PixelFormat& format, void* image)
    : m_Width(width), m_Height(height), m_Pitch(pitch), m_Format(format), m_Image(static_cast<uint8_t*>(image))
{
}

bool Surface::IsEmpty() const
{
    return m_Width <= 0 || m_Height <= 0 || m_Image == nullptr || !m_Format.IsValid();
}

size_t SurfaceByteSize(int pitch, int height)
{
    if (pitch <= 0 || height <= 0)
        return 0;
    if (size_t(pitch) > std::numeric_limits<size_t>::max() / size_t(height))
        return 0;
    return size_t(pitch) * size_t(height);
}

// Rows of the overlap at 1:1, counted from (0, 0) of both.
static void ConvertOverlap(const Surface& destination, const Surface& source)
{
    int width = std::min(destination.GetWidth(), source.GetWidth());
    int height = std::min(destination.GetHeight(), source.GetHeight());
    PixelConverter converter(destination.GetPixelFormat(), source.GetPixelFormat());
    for (int y = 0; y < height; ++y)
    {
        converter.ConvertRow(destination.GetImage() + ptrdiff_t(y) * destination.GetPitch(),
                             source.GetImage() + ptrdiff_t(y) * source.GetPitch(), width);
    }
}

void Surface::BlitImage(const Surface& source, BlitMode mode)
{
    if (IsEmpty() || source.IsEmpty())
        return;
    if (m_Format.IsFloatingPoint() || source.m_Format.IsFloatingPoint())
    {
        BlitImageFloat(source, mode);
        return;
    }
    bool sameSize = m_Width == source.m_Width && m_Height == source.m_Height;
    if (sameSize || mode == kBlitCopy)
        ConvertOverlap(*this, source);
    else if (mode == kBlitBilinearScale && m_Format == source.m_Format)
        ScaleBilinear(*this, source);
    else
        ScaleNearest(*this, source);
}

void Surface::BlitImage(int x, int y, const Surface& source)
{
    if (IsEmpty() || source.IsEmpty())
        return;
    // Clip the source rectangle placed at (x, y) to this surface, in 64 bits.
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + source.m_Width, m_Width);
    int64_t bottom = std::min<int64_t>(int64_t(y) + source.m_Height, m_Height);
    if (left >= right || top >= bottom)
        return;
    int sourceX = int(left - x), sourceY = int(top - y);
    int width = int(right - left), height = int(bottom - top);
    Surface to(width, height, m_Pitch, m_Format,
               m_Image + top * m_Pitch + left * (m_Format.GetBits() / 8));
    Surface from(width, height, source.m_Pitch, source.m_Format,
                 source.m_Image + int64_t(sourceY) * source.m_Pitch + int64_t(sourceX) * (source.m_Format.GetBits() / 8));
    to.BlitImage(from, kBlitCopy);
}

void Surface::FlipImageY()
{
    if (IsEmpty())
        return;
    size_t rowBytes = size_t(m_Width) * size_t(m_Format.GetBits() / 8);
    uint8_t buffer[1024];
    for (int top = 0, bottom = m_Height - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = m_Image + ptrdiff_t(top) * m_Pitch;
        uint8_t* b = m_Image + ptrdiff_t(bottom) * m_Pitch;
        for (size_t done = 0; done < rowBytes; done += sizeof(buffer))
        {
            size_t n = std::min(sizeof(buffer), rowBytes - done);
            std::memcpy(buffer, a + done, n);
            std::memcpy(a + done, b + done, n);
            std::memcpy(b + done, buffer, n);
        }
    }
}

// ---- owning bitmaps

Bitmap::Bitmap(int width, int height, const PixelFormat& format)
{
    if (width <= 0 || height <= 0 || !format.IsValid())
        return;
    int64_t pitch = int64_t(width) * (format.GetBits() / 8);
    if (pitch > std::numeric_limits<int>::max())
        return;
    size_t bytes = SurfaceByteSize(int(pitch), height);
    if (bytes == 0)
        return;
    void* image = std::aligned_alloc(16, (bytes + 15) & ~size_t(15));
    if (image == nullptr)
        return;
    m_Width = width;
    m_Height = height;
    m_Pitch = int(pitch);
    m_Format = format;
    m_Image = static_cast<uint8_t*>(image);
}

Bitmap::~Bitmap()
{
    std::free(m_Image);
}

} // namespace prcore
