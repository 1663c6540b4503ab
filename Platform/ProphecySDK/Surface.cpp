/*
 * Copies pixels between surfaces of different size and format, and owns the memory of bitmaps. A
 * blit drops empty surfaces, sends floating-point formats to BlitImageFloat, then picks between
 * the 1:1 overlap and the two scalers. The overlap builds one PixelConverter, whose constructor
 * settles the path and fills its tables; ConvertRow then runs that path for each row without
 * looking at the formats again. The placed blit joins the same route by clipping, then wrapping
 * both rectangles in temporary surfaces over the original pixels.
 */
#include "Platform/ProphecySDK/Surface.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Platform/ProphecySDK/Internal/PixelConverter.h"
#include "Platform/ProphecySDK/Internal/SurfaceScale.h"

namespace prcore
{

// Pixels are little-endian integers, loaded and stored with plain copies.
static_assert(std::endian::native == std::endian::little);

// ---- channel widening and narrowing

uint32_t WidenChannel(uint32_t value, int bits)
{
    // Wider channels keep only their top 8 bits: a 10-bit 1023 becomes 255.
    if (bits >= 8)
        return (value >> (bits - 8)) & 0xFF;
    // The value moves to the top of the byte and shifted copies fill the rest: 5-bit 22 gives 176
    // | 5 = 181, and 1-bit 1 gives 255. Needs bits of at least 1, as 0 would never advance the
    // loop.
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
    // Adding 127 rounds to nearest, so the 181 widened from 5-bit 22 comes back as (181 * 31 +
    // 127) / 255 = 22.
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
        // Channels must be 8 bits wide and start on a byte boundary, because the shuffle turns
        // shift / 8 into a byte index.
        if (format.GetMask(c) != 0 && (format.GetChannelBits(c) != 8 || format.GetShift(c) % 8 != 0))
            return false;
    }
    return true;
}

namespace
{

// Byte of each channel (R, G, B, A) in the common byte layouts; -1 where absent.
struct ByteLayout
{
    int bytes;
    int channelByte[4];
};

// An entry's position is both its index in kFixedShuffles and the template argument of
// FixedShuffleRow, so adding or moving one also means changing the macro and the array bounds.
constexpr ByteLayout kByteLayouts[5] = {
    {4, {0, 1, 2, 3}},  // RGBA32
    {4, {1, 2, 3, 0}},  // ARGB32
    {4, {2, 1, 0, 3}},  // BGRA32
    {3, {0, 1, 2, -1}}, // RGB24
    {3, {2, 1, 0, -1}}, // BGR24
};

int FindByteLayout(const PixelFormat& format)
{
    if (format.GetKind() != PixelFormat::kKindDirect)
        return -1;
    for (int i = 0; i < 5; ++i)
    {
        const ByteLayout& layout = kByteLayouts[i];
        if (format.GetBits() != layout.bytes * 8)
            continue;
        bool same = true;
        for (int c = 0; c < 4; ++c)
        {
            // Red of ARGB32, in byte 1, needs mask 0xFF00. An absent channel needs mask 0, so a
            // 32-bit format without alpha matches no entry and is left to the general shuffle.
            uint32_t mask = layout.channelByte[c] < 0 ? 0u : 0xFFu << (8 * layout.channelByte[c]);
            same = same && format.GetMask(c) == mask;
        }
        if (same)
            return i;
    }
    return -1;
}

// Source byte that feeds destination byte k; -1 for all ones (a channel the source lacks).
constexpr int SourceByteFor(int from, int to, int k)
{
    // Finds the channel stored in destination byte k, then where the source keeps it. From RGBA32
    // to BGRA32, byte 0 is blue, so the result is 2; from RGB24 to RGBA32, byte 3 is alpha, so it
    // is -1.
    for (int c = 0; c < 4; ++c)
    {
        if (kByteLayouts[to].channelByte[c] == k)
            return kByteLayouts[from].channelByte[c];
    }
    return -1;
}

template<int B>
inline uint32_t PickByte(uint32_t v)
{
    // Has to be if constexpr: with B = -1 the other branch would shift by a negative count.
    if constexpr (B < 0)
        return 0xFF;
    else
        return (v >> (8 * B)) & 0xFF;
}

template<int From, int To>
void FixedShuffleRow(uint8_t* __restrict destination, const uint8_t* __restrict source, int count)
{
    constexpr int S = kByteLayouts[From].bytes, D = kByteLayouts[To].bytes;
    constexpr int B0 = SourceByteFor(From, To, 0), B1 = SourceByteFor(From, To, 1);
    constexpr int B2 = SourceByteFor(From, To, 2), B3 = SourceByteFor(From, To, 3);
    for (int i = 0; i < count; ++i, source += S, destination += D)
    {
        // The last 3-byte pixel is built from single bytes, since a fourth could lie past the end
        // of the image. Elsewhere the borrowed byte is never picked, as 3-byte layouts name only
        // bytes 0 to 2.
        uint32_t v;
        // A 3-byte pixel is read as 4 bytes while the next pixel of the row supplies the 4th.
        if (S == 4 || i + 1 < count)
            std::memcpy(&v, source, 4);
        else
            v = uint32_t(source[0]) | (uint32_t(source[1]) << 8) | (uint32_t(source[2]) << 16);
        uint32_t out = PickByte<B0>(v) | (PickByte<B1>(v) << 8) | (PickByte<B2>(v) << 16);
        if constexpr (D == 4)
        {
            out |= PickByte<B3>(v) << 24;
            std::memcpy(destination, &out, 4);
        }
        else
        {
            // Exactly three bytes are stored, because a 4-byte store at the last pixel would write
            // beyond the row.
            destination[0] = uint8_t(out);
            destination[1] = uint8_t(out >> 8);
            destination[2] = uint8_t(out >> 16);
        }
    }
}

#define QUARN_FIXED_SHUFFLE_ROW(from) \
    {&FixedShuffleRow<from, 0>, &FixedShuffleRow<from, 1>, &FixedShuffleRow<from, 2>, &FixedShuffleRow<from, 3>, \
     &FixedShuffleRow<from, 4>}
// Indexed by source layout, then destination layout. The diagonal is not reached, since equal
// formats take the copy path first.
void (*const kFixedShuffles[5][5])(uint8_t*, const uint8_t*, int) = {
    QUARN_FIXED_SHUFFLE_ROW(0), QUARN_FIXED_SHUFFLE_ROW(1), QUARN_FIXED_SHUFFLE_ROW(2), QUARN_FIXED_SHUFFLE_ROW(3),
    QUARN_FIXED_SHUFFLE_ROW(4),
};
#undef QUARN_FIXED_SHUFFLE_ROW

} // namespace

PixelConverter::PixelConverter(const PixelFormat& destination, const PixelFormat& source)
    : m_SourceBytes(source.GetBytes()), m_DestinationBytes(destination.GetBytes())
{
    if (destination == source)
    {
        m_Path = kPathCopy;
        return;
    }
    int fromLayout = FindByteLayout(source), toLayout = FindByteLayout(destination);
    if (fromLayout >= 0 && toLayout >= 0)
    {
        m_Path = kPathFixedShuffle;
        m_FixedShuffle = kFixedShuffles[fromLayout][toLayout];
        return;
    }
    if (IsByteChannelFormat(destination) && IsByteChannelFormat(source))
    {
        m_Path = kPathShuffle;
        for (int c = 0; c < 4; ++c)
        {
            // Destination bytes that no channel claims keep mask 0 and no constant, so padding is
            // written as 0.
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
    // m_Table has no initialiser. An unused slot keeps shift and mask 0, so TableRow reads its
    // entry 0 for every pixel, and that entry must add no bits.
    for (int c = 0; c < 4; ++c)
        m_Table[c][0] = 0;
    for (int c = 0; c < 4; ++c)
    {
        int destinationBits = destination.GetChannelBits(c);
        int sourceBits = source.GetChannelBits(c);
        if (destinationBits == 0)
            continue;
        int destinationShift = destination.GetShift(c);
        // A channel the source lacks is written at full value, so missing alpha becomes opaque: 31
        // in a 5-bit channel.
        if (sourceBits == 0)
        {
            m_Constant |= NarrowChannel(0xFF, destinationBits) << destinationShift;
            continue;
        }
        int index = m_ChannelCount++;
        // Only the top 8 bits of a wide channel index the table, which has 256 entries: a 10-bit
        // channel at shift 20 is read with shift 22 and mask 255.
        int usedBits = std::min(sourceBits, 8);
        m_SourceShift[index] = source.GetShift(c) + (sourceBits - usedBits);
        m_SourceMask[index] = (1u << usedBits) - 1;
        // Red of a 5-6-5 pixel going to 8 bits at shift 16: value 22 widens to 181 and is stored
        // as 0xB50000.
        for (uint32_t v = 0; v <= m_SourceMask[index]; ++v)
            m_Table[index][v] = NarrowChannel(WidenChannel(v, usedBits), destinationBits) << destinationShift;
    }
}

template<int SourceBytes, int DestinationBytes>
static void ShuffleRow(uint8_t* destination, const uint8_t* source, int count, const int* shift,
                       const uint32_t* mask, uint32_t constant)
{
    // Local copies spare reloads in the loop: stores through a uint8_t pointer may alias the
    // arrays as far as the compiler knows.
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

// The table loop with the pixel sizes compiled in; the unused of the four table slots map every
// value to 0.
template<int SourceBytes, int DestinationBytes>
void PixelConverter::TableRow(uint8_t* __restrict destination, const uint8_t* __restrict source, int count) const
{
    const uint32_t* t0 = m_Table[0];
    const uint32_t* t1 = m_Table[1];
    const uint32_t* t2 = m_Table[2];
    const uint32_t* t3 = m_Table[3];
    const int s0 = m_SourceShift[0], s1 = m_SourceShift[1], s2 = m_SourceShift[2], s3 = m_SourceShift[3];
    const uint32_t m0 = m_SourceMask[0], m1 = m_SourceMask[1], m2 = m_SourceMask[2], m3 = m_SourceMask[3];
    const uint32_t constant = m_Constant;
    for (int i = 0; i < count; ++i, source += SourceBytes, destination += DestinationBytes)
    {
        // Zeroed first because a 1- or 2-byte copy fills only the low bytes, and the lookups shift
        // the whole word.
        uint32_t v = 0;
        std::memcpy(&v, source, SourceBytes);
        uint32_t out = constant | t0[(v >> s0) & m0] | t1[(v >> s1) & m1] | t2[(v >> s2) & m2] | t3[(v >> s3) & m3];
        std::memcpy(destination, &out, DestinationBytes);
    }
}

void PixelConverter::ConvertRow(uint8_t* destination, const uint8_t* source, int count) const
{
    // A negative count would turn into a huge size in the memcpy below.
    if (count <= 0)
        return;
    switch (m_Path)
    {
    case kPathCopy:
        std::memcpy(destination, source, size_t(count) * size_t(m_SourceBytes));
        return;
    case kPathFixedShuffle:
        m_FixedShuffle(destination, source, count);
        return;
    case kPathShuffle:
        // IsByteChannelFormat admits only 24 and 32 bits, so these four cases cover the path.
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
        // Both sizes are packed into one key, 4 to 2 bytes being 34. Pairs not listed, such as 3
        // to 2, fall through to the bytewise loop.
        switch (m_SourceBytes * 8 + m_DestinationBytes)
        {
        case 4 * 8 + 2: TableRow<4, 2>(destination, source, count); return;
        case 2 * 8 + 4: TableRow<2, 4>(destination, source, count); return;
        case 2 * 8 + 2: TableRow<2, 2>(destination, source, count); return;
        case 4 * 8 + 1: TableRow<4, 1>(destination, source, count); return;
        case 1 * 8 + 4: TableRow<1, 4>(destination, source, count); return;
        default: break;
        }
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
    // Dividing first detects overflow without performing it. A result of 0 therefore means either
    // an empty size or one that does not fit.
    if (size_t(pitch) > std::numeric_limits<size_t>::max() / size_t(height))
        return 0;
    return size_t(pitch) * size_t(height);
}

// Rows of the overlap at 1:1, counted from (0, 0) of both.
static void ConvertOverlap(const Surface& destination, const Surface& source)
{
    int width = std::min(destination.GetWidth(), source.GetWidth());
    int height = std::min(destination.GetHeight(), source.GetHeight());
    // Built once for all rows, since filling the tables can cost more than converting a short row.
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
    // Equal sizes need no scaling whatever the mode. A bilinear request between different formats
    // falls back to nearest, because ScaleBilinear takes equal formats only.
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
    // With x = -3, a source 10 wide and a destination 8 wide, left is 0 and right is 7, so 7
    // pixels are copied starting at source column 3.
    int sourceX = int(left - x), sourceY = int(top - y);
    int width = int(right - left), height = int(bottom - top);
    // Both views keep the full pitch of their surface, so stepping a row still lands on the same
    // column.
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
    // Rows are swapped from the outside in; the middle row of an odd height stays where it is.
    for (int top = 0, bottom = m_Height - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = m_Image + ptrdiff_t(top) * m_Pitch;
        uint8_t* b = m_Image + ptrdiff_t(bottom) * m_Pitch;
        // Swapping in pieces bounds the stack use for any width: a 3000-byte row goes as 1024,
        // 1024 and 952.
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
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes
    // become 112. The pixels are left uninitialised.
    void* image = std::aligned_alloc(16, (bytes + 15) & ~size_t(15));
    if (image == nullptr)
        return;
    // Members are set only once the allocation has succeeded, so each early return leaves them
    // untouched.
    m_Width = width;
    m_Height = height;
    m_Pitch = int(pitch);
    m_Format = format;
    m_Image = static_cast<uint8_t*>(image);
}

Bitmap::~Bitmap()
{
    // Must stay paired with aligned_alloc; free accepts the null pointer of a bitmap that was
    // never allocated.
    std::free(m_Image);
}

} // namespace prcore
