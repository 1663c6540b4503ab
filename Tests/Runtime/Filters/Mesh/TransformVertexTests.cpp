/*
 * Checks the vectorised vertex transforms, the sprite variant and the matrix helpers against a
 * reference routine or against scalar arithmetic. Source fills an interleaved buffer with random
 * vertices, and its two run methods send that buffer either through a strided entry point or
 * straight to one kernel table entry. Both write into equally sized arrays prefilled with 0xEE, so
 * comparing whole arrays checks the vertex data and also that nothing was written behind it. Tests
 * that compare instruction encodings set the TransformNEON switches before each kernel call,
 * because the kernels run under whatever was set last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Filters/Mesh/TransformVertex.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

namespace
{
// Channel masks, one bit per shader channel. In the table below, K is the number of 4-byte words
// copied unchanged per vertex: colour takes one and each coordinate pair two, so K = 5 is 1 + 2 +
// 2 words, or 20 bytes.
const uint32_t kColor = 1u << kShaderChannelColor;
const uint32_t kUv0 = 1u << kShaderChannelTexCoord0;
const uint32_t kUv1 = 1u << kShaderChannelTexCoord1;
const uint32_t kNormal = 1u << kShaderChannelNormal;
const uint32_t kTangent = 1u << kShaderChannelTangent;
// The copied channels for K = 0..5.
const uint32_t kCopiedForK[6] = {0, kColor, kUv0, kColor | kUv0, kUv0 | kUv1, kColor | kUv0 | kUv1};

// One single-stream vertex buffer of random contents with unit normals and tangents.
struct Source
{
    // Owns the bytes that the iterators and the raw kernel pointers refer to, so those stay usable
    // only while this Source lives.
    VertexData data;
    uint32_t count;

    Source(uint32_t channels, uint32_t vertexCount, std::mt19937& random) : count(vertexCount)
    {
        // The position channel is added whatever the caller asks for, which is why positions are
        // written below without the pointer check the other channels get.
        data.Resize(vertexCount, channels | (1u << kShaderChannelVertex), kVertexStreamsDefault, kVertexChannelsDefault);
        std::uniform_real_distribution<float> value(-10.0f, 10.0f);
        std::uniform_int_distribution<int> byte(0, 255);
        // Random bytes go in first and the float channels are overwritten afterwards. Colour has
        // no write of its own, so it keeps these bytes.
        for (size_t i = 0; i < data.GetDataSize(); ++i)
            data.GetDataPtr()[i] = uint8_t(byte(random));
        StrideIterator<Vector3f> positions = Iterator<Vector3f>(kShaderChannelVertex);
        StrideIterator<Vector3f> normals = Iterator<Vector3f>(kShaderChannelNormal);
        StrideIterator<Vector2f> uv0 = Iterator<Vector2f>(kShaderChannelTexCoord0);
        StrideIterator<Vector2f> uv1 = Iterator<Vector2f>(kShaderChannelTexCoord1);
        StrideIterator<Vector4f> tangents = Iterator<Vector4f>(kShaderChannelTangent);
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            positions[v] = Vector3f(value(random), value(random), value(random));
            // Drawn even when there is no normal channel, because the tangent is built from it:
            // its components in rotated order keep unit length, and w alternates between -1 on
            // even vertices and 1 on odd ones.
            const Vector3f n = Normalize(Vector3f(value(random), value(random), value(random)));
            if (normals.GetPointer())
                normals[v] = n;
            if (uv0.GetPointer())
                uv0[v] = Vector2f(value(random), value(random));
            if (uv1.GetPointer())
                uv1[v] = Vector2f(value(random), value(random));
            if (tangents.GetPointer())
                tangents[v] = Vector4f(n.y, n.z, n.x, v % 2 ? 1.0f : -1.0f);
        }
    }
    // A channel the buffer lacks yields a null pointer, which the constructor tests for. The
    // method is const, yet the iterator allows writes into the buffer.
    template<class T>
    StrideIterator<T> Iterator(int channel) const { return data.MakeStrideIterator<T>(channel); }

    // Runs a strided entry point: the plain routine when reference is true, otherwise the
    // dispatcher that chooses between a kernel and that routine.
    std::vector<uint8_t> Run(bool reference, const Matrix4x4f& m, bool multiStream = false) const
    {
        // The largest vertex is 12 + 12 + 20 + 16 = 60 bytes, so 64 per vertex plus 16 always
        // leaves 0xEE bytes at the end. RunKernel must use the same size and fill, or whole-array
        // comparisons would fail.
        std::vector<uint8_t> out(size_t(count) * 64 + 16, 0xEE);
        auto transform = reference ? &TransformVerticesStridedREF : &TransformVerticesStridedARM;
        transform(Iterator<Vector3f>(kShaderChannelVertex), Iterator<Vector3f>(kShaderChannelNormal),
                  Iterator<ColorRGBA32>(kShaderChannelColor), Iterator<Vector2f>(kShaderChannelTexCoord0),
                  Iterator<Vector2f>(kShaderChannelTexCoord1), Iterator<Vector4f>(kShaderChannelTangent), out.data(), m, count,
                  multiStream);
        return out;
    }
    // The kernel of the tables for these channels, called directly.
    std::vector<uint8_t> RunKernel(uint32_t channels, int k, const Matrix4x4f& m) const
    {
        std::vector<uint8_t> out(size_t(count) * 64 + 16, 0xEE);
        const uint8_t* position = reinterpret_cast<const uint8_t*>(Iterator<Vector3f>(kShaderChannelVertex).GetPointer());
        const int stride = Iterator<Vector3f>(kShaderChannelVertex).GetStride();
        // The kernels take an end address in place of a count, so it must lie a whole number of
        // strides after the position.
        const void* end = position + size_t(count) * size_t(stride);
        // A kernel gets one pointer for all copied words, so it must be the first channel present
        // in the order colour, first coordinates, second coordinates. With K = 0 the choice falls
        // through to the second coordinates, but the next line then passes null.
        const int first = (channels & kColor) ? kShaderChannelColor : (channels & kUv0) ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1;
        const void* copied = k ? static_cast<const void*>(Iterator<uint8_t>(first).GetPointer()) : nullptr;
        // Tangent is tested before normal because the tangent kernels handle the normal too. No
        // normal pointer is passed: the kernels find it from the position, while the tangent has
        // its own address.
        if (channels & kTangent)
            TransformNEON::TransformXYZNT[k](position, end, copied, m.GetPtr(), out.data(), stride,
                                             Iterator<Vector4f>(kShaderChannelTangent).GetPointer());
        else if (channels & kNormal)
            TransformNEON::TransformXYZN[k](position, end, copied, m.GetPtr(), out.data(), stride);
        else
            TransformNEON::TransformXYZ[k](position, end, copied, m.GetPtr(), out.data(), stride);
        return out;
    }
};

// Builds a rotation followed by a translation, with no scale. The quaternion must have unit
// length; callers normalise it or pass an exact unit one.
Matrix4x4f Rotation(const Quaternionf& q, const Vector3f& translation)
{
    Matrix4x4f m;
    m.SetTR(translation, q);
    return m;
}
} // namespace

// Byte equality can be asked for only where the reference has no normal length to correct, since
// the kernels never renormalise. These matrices have a first column of length exactly 1; the
// rounded rotation further down gets a tolerance instead.
TEST(TransformVertex, EveryKernelWritesTheReferenceBytesWhenTheFirstColumnIsAUnitVector)
{
    std::mt19937 random(7);
    const float h = std::sqrt(0.5f);
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(1.5f, -2, 3));
    Matrix4x4f quarterTurn; // c0 = (0, 1, 0)
    quarterTurn.SetIdentity();
    // Get takes row, then column. This maps (x, y) to (-y, x), and the position set next adds 4 to
    // y: (1, 2, 0) becomes (-2, 5, 0).
    quarterTurn.Get(0, 0) = 0, quarterTurn.Get(1, 0) = 1, quarterTurn.Get(0, 1) = -1, quarterTurn.Get(1, 1) = 0;
    quarterTurn.SetPosition(Vector3f(0, 4, 0));
    const Matrix4x4f exact[] = {translation, quarterTurn, Rotation(Quaternionf(1, 0, 0, 0), Vector3f(0, 0, -1))};
    const uint32_t kinds[3] = {0, kNormal, kNormal | kTangent};
    for (uint32_t kind : kinds)
        for (int k = 0; k < 6; ++k)
        {
            SCOPED_TRACE(testing::Message() << "channels " << kind << " K " << k);
            const uint32_t channels = kind | kCopiedForK[k];
            // Seventeen is two blocks of eight plus one, so both the block loop and the
            // single-vertex ending are run.
            const Source source(channels, 17, random);
            for (const Matrix4x4f& m : exact)
            {
                const std::vector<uint8_t> reference = source.Run(true, m);
                // The direct call tests the table entry itself; the call after it goes through the
                // dispatcher with the same input.
                EXPECT_EQ(source.RunKernel(channels, k, m), reference);
                EXPECT_EQ(source.Run(false, m), reference);
            }
            // Random rotations: equal within float rounding.
            const Matrix4x4f turned = Rotation(Normalize(Quaternionf(0.3f, -0.5f, h, 0.2f)), Vector3f(2, 1, 0));
            const std::vector<uint8_t> a = source.Run(true, turned);
            const std::vector<uint8_t> b = source.Run(false, turned);
            // Number of 4-byte words written; the double negation turns a mask into 0 or 1. With
            // normal, tangent and K = 5 it is 17 * 60 / 4 = 255.
            const size_t floats = size_t(source.count) * (12 + 12 * !!(kind & kNormal) + 4 * k + 16 * !!(kind & kTangent)) / 4;
            for (size_t i = 0; i < floats; ++i)
            {
                float x, y;
                std::memcpy(&x, &a[4 * i], 4);
                std::memcpy(&y, &b[4 * i], 4);
                // Colour bytes are read as floats here too, and random bits can form a NaN or
                // infinity, for which a difference means nothing. The exact comparisons above
                // already cover those words.
                if (std::isfinite(x))
                {
                    ASSERT_NEAR(x, y, 1e-5f * (1.0f + std::fabs(x))) << i;
                }
            }
        }
}

TEST(TransformVertex, KernelsMatchTheReferenceForEveryCountUpToTwoWideBlocks)
{
    // The kernels go eight (with AVX) or four vertices at a time and finish the last one to three
    // singly; the wide stores of a block must not reach past the last vertex's bytes.
    // SSE2, AVX, AVX-512 (each where the processor has it).
    std::mt19937 random(13);
    // A pure translation has the first column (1, 0, 0), so the exact comparison with the
    // reference holds for normals and tangents as well.
    Matrix4x4f m;
    m.SetTranslate(Vector3f(0.5f, -1, 2));
    for (int encoding : {0, 1, 2})
    {
        // Encoding 0 turns both switches off, 1 turns on AVX alone and 2 turns on both. Each pass
        // sets both, so none depends on what an earlier test left behind.
        TransformNEON::UseAVXEncoding(encoding > 0);
        TransformNEON::UseAVX512Encoding(encoding > 1);
        for (uint32_t kind : {0u, kNormal, kNormal | kTangent})
            for (int k = 0; k < 6; ++k)
                for (uint32_t count = 1; count <= 17; ++count)
                {
                    SCOPED_TRACE(testing::Message() << "encoding " << encoding << " channels " << kind << " K " << k << " count " << count);
                    const uint32_t channels = kind | kCopiedForK[k];
                    const Source source(channels, count, random);
                    EXPECT_EQ(source.RunKernel(channels, k, m), source.Run(true, m));
                }
    }
}

TEST(TransformVertex, WordsRightAfterTheNormalWriteTheBytesOfWordsElsewhere)
{
    // Copied words that follow the normal are read with it, on a path of their own; the same
    // words elsewhere take the general one. Under a general matrix both must give the same bytes.
    std::mt19937 random(17);
    Matrix4x4f m = Rotation(Normalize(Quaternionf(0.3f, -0.5f, 0.7f, 0.2f)), Vector3f(2, -1, 0.5f));
    // Scaling single elements leaves columns that are neither unit length nor perpendicular. That
    // is fine here because two kernel runs are compared with each other and the renormalising
    // reference is not involved.
    m.Get(0, 1) *= 3.0f, m.Get(2, 0) *= 1.5f, m.Get(1, 2) *= -0.25f;
    // SSE2, AVX, AVX-512 (each where the processor has it).
    for (int encoding : {0, 1, 2})
    {
        TransformNEON::UseAVXEncoding(encoding > 0);
        TransformNEON::UseAVX512Encoding(encoding > 1);
        for (int k = 2; k < 6; ++k)
            for (uint32_t count : {1u, 2u, 8u, 9u, 16u, 23u, 300u})
            {
                SCOPED_TRACE(testing::Message() << "encoding " << encoding << " K " << k << " count " << count);
                const Source source(kNormal | kCopiedForK[k], count, random);
                const uint8_t* position = reinterpret_cast<const uint8_t*>(source.Iterator<Vector3f>(kShaderChannelVertex).GetPointer());
                const int stride = source.Iterator<Vector3f>(kShaderChannelVertex).GetStride();
                const uint8_t* end = position + size_t(count) * size_t(stride);
                // The same bytes with the slack the kernels may read.
                std::vector<uint8_t> copy(position, end);
                copy.resize(copy.size() + 16);
                std::vector<uint8_t> following(size_t(count) * 64 + 16, 0xEE), elsewhere = following;
                // Position and normal take 12 bytes each, so offset 24 is the first byte after the
                // normal. The second call passes the same offset inside the copy.
                TransformNEON::TransformXYZN[k](position, end, position + 24, m.GetPtr(), following.data(), stride);
                TransformNEON::TransformXYZN[k](position, end, copy.data() + 24, m.GetPtr(), elsewhere.data(), stride);
                EXPECT_EQ(following, elsewhere);
            }
    }
}

TEST(TransformVertex, TheWidePackedKernelKeepsNegativeZeroDirections)
{
    // A direction's terms of -0 sum to -0; started from +0 instead they would give +0. Both
    // AVX encodings must write the same bytes, the normal's sign bits included.
    std::mt19937 random(23);
    Source source(kNormal | kUv0, 5, random);
    // Minus zero times 1 or +0 is still minus zero, so with the translation matrix each term of
    // the transformed normal is -0.
    for (uint32_t v = 0; v < source.count; ++v)
        source.Iterator<Vector3f>(kShaderChannelNormal)[v] = Vector3f(-0.0f, -0.0f, -0.0f);
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    std::vector<uint8_t> written[2];
    for (int wide = 0; wide < 2; ++wide)
    {
        TransformNEON::UseAVXEncoding(true);
        TransformNEON::UseAVX512Encoding(wide == 1);
        written[wide] = source.RunKernel(kNormal | kUv0, 2, m);
    }
    // Equal bytes alone would also result if both encodings lost the sign, hence the separate sign
    // check. It needs signbit because -0 and +0 compare equal as floats.
    EXPECT_EQ(written[1], written[0]);
    float normal[3];
    // Vertices are 12 + 12 + 8 = 32 bytes, so this reads the normal of the fifth and last vertex,
    // at byte 140, which lies beyond a block of four.
    std::memcpy(normal, written[1].data() + 4 * 32 + 12, sizeof(normal));
    for (float component : normal)
        EXPECT_TRUE(std::signbit(component));
}

// Pins down a deliberate difference in results: under a uniform scale of 2 the kernels return
// normals of length 2 and the reference returns length 1. Code that needs unit normals cannot rely
// on both routines alike.
TEST(TransformVertex, KernelsLeaveNormalsScaledWhereTheReferenceRenormalises)
{
    std::mt19937 random(3);
    const Source source(kNormal | kColor | kUv0, 9, random);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    const std::vector<uint8_t> kernel = source.Run(false, scale);
    const std::vector<uint8_t> reference = source.Run(true, scale);
    for (uint32_t v = 0; v < source.count; ++v)
    {
        // 36-byte vertices (K = 3): the normal at byte 12.
        Vector3f a, b;
        std::memcpy(&a, &kernel[36 * v + 12], 12);
        std::memcpy(&b, &reference[36 * v + 12], 12);
        EXPECT_NEAR(Magnitude(a), 2.0f, 1e-5f);
        EXPECT_NEAR(Magnitude(b), 1.0f, 1e-5f);
    }
    EXPECT_EQ(kernel[36 * source.count], 0xEE) << "writes 36 bytes per vertex";
}

// Covers channel layouts and a stream flag for which the dispatcher must give the reference's
// result. In the case with a normal, the scale of 2 reveals the routine used, as a kernel would
// leave that normal at length 2.
TEST(TransformVertex, TheDispatcherFallsBackToTheReferenceRoutine)
{
    std::mt19937 random(5);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    struct Case
    {
        const char* name;
        uint32_t channels;
        bool multiStream;
        size_t bytesPerVertex;
    };
    const Case cases[] = {
        {"several streams", kNormal | kColor, true, 28},
        {"colour and second coordinates without the first", kColor | kUv1, false, 24},
        {"a tangent without a normal", kTangent | kUv0, false, 36},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Source source(c.channels, 5, random);
        const std::vector<uint8_t> reference = source.Run(true, scale);
        // The flag goes only to the dispatcher; the buffer is the same single-stream one and the
        // reference run keeps the default false.
        EXPECT_EQ(source.Run(false, scale, c.multiStream), reference);
        // The two bytes together fix the vertex size: with 28 bytes and five vertices, byte 140
        // must be untouched and byte 139 written.
        EXPECT_EQ(reference[c.bytesPerVertex * source.count], 0xEE);
        EXPECT_NE(reference[c.bytesPerVertex * source.count - 1], 0xEE);
    }
}

TEST(TransformVertex, OneVertexStaysInsideItsBufferAndSlack)
{
    // Vertices as small as each kernel allows, 16 bytes of slack after the one vertex, and an
    // output of exactly one vertex: the vector loads read past the vertex but not past the slack.
    struct Case
    {
        int kind; // 0 XYZ, 1 XYZN, 2 XYZNT
        int k;
        int stride;
        size_t written;
    };
    // Strides are the packed sizes: 12 for a position, 24 with a normal, 40 with a tangent, and 60
    // once five copied words (20 bytes) are added.
    for (const Case& c : {Case{0, 0, 12, 12}, Case{1, 0, 24, 24}, Case{2, 0, 40, 40}, Case{2, 5, 60, 60}})
    {
        std::vector<uint8_t> in(size_t(c.stride) + 16, 0);
        const float position[3] = {1, 2, 3};
        std::memcpy(in.data(), position, 12);
        // Sized to the exact output with no spare bytes, so a memory checker such as
        // AddressSanitizer can catch a store beyond the vertex. The expectation below only
        // confirms that z survives the identity matrix.
        std::vector<uint8_t> out(c.written);
        const uint8_t* end = in.data() + c.stride;
        const float* m = Matrix4x4f::identity.GetPtr();
        if (c.kind == 0)
            TransformNEON::TransformXYZ[c.k](in.data(), end, in.data() + 12, m, out.data(), c.stride);
        else if (c.kind == 1)
            TransformNEON::TransformXYZN[c.k](in.data(), end, in.data() + 24, m, out.data(), c.stride);
        else
            TransformNEON::TransformXYZNT[c.k](in.data(), end, in.data() + 24, m, out.data(), c.stride, in.data() + c.stride - 16);
        float back[3];
        std::memcpy(back, out.data(), 12);
        EXPECT_EQ(back[2], 3.0f);
    }
}

TEST(TransformVertex, SpriteKernelsWriteTheFixedNormalAndTangent)
{
    const float vertices[2][5] = {{1, 2, 3, 0.25f, 0.5f}, {-1, 0, 0, 1, 1}};
    const ColorRGBA32 color(10, 20, 30, 40);
    Matrix4x4f m;
    m.SetTranslate(Vector3f(0, 0, 5));
    struct Case
    {
        bool normal, tangent;
        size_t size;
    };
    // Output is position 12, optional normal 12, colour 4, coordinates 8 and optional tangent 16,
    // which gives 24, 36 or 52 bytes. The offsets used below follow from that order.
    for (const Case& c : {Case{false, false, 24}, Case{true, false, 36}, Case{true, true, 52}})
    {
        std::vector<uint8_t> out(2 * c.size + 4, 0xEE);
        // The third argument is the input size in bytes, not a vertex count: two vertices of five
        // floats make 40.
        TransformSpriteVerticesNEON(out.data(), m, int(sizeof(vertices)), vertices, color, c.normal, c.tangent);
        EXPECT_EQ(out[2 * c.size], 0xEE);
        // Checking the second vertex also proves the output stride, since a wrong one would shift
        // every field read from here.
        const uint8_t* second = out.data() + c.size;
        float p[3];
        std::memcpy(p, second, 12);
        EXPECT_EQ(Vector3f(p[0], p[1], p[2]), Vector3f(-1, 0, 5));
        const size_t colorAt = c.normal ? 24 : 12;
        EXPECT_EQ(std::memcmp(second + colorAt, &color, 4), 0);
        float uv[2];
        std::memcpy(uv, second + colorAt + 4, 8);
        EXPECT_EQ(uv[0], 1.0f);
        if (c.normal)
        {
            float n[3];
            std::memcpy(n, second + 12, 12);
            EXPECT_EQ(Vector3f(n[0], n[1], n[2]), Vector3f(0, 0, -1));
        }
        if (c.tangent)
        {
            float t[4];
            std::memcpy(t, second + 36, 16);
            EXPECT_EQ(Vector4f(t[0], t[1], t[2], t[3]), Vector4f(1, 0, 0, -1));
        }
    }
}

TEST(TransformVertex, SpriteKernelPositionsEqualTheScalarTermsBitForBit)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-7, 7);
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = value(random);
    float vertices[5][5];
    for (auto& vertex : vertices)
        for (float& component : vertex)
            component = value(random);
    const ColorRGBA32 color(1, 2, 3, 4);
    for (const bool normal : {false, true})
    {
        const size_t size = normal ? 36 : 24;
        std::vector<uint8_t> out(5 * size);
        TransformSpriteVerticesNEON(out.data(), m, int(sizeof(vertices)), vertices, color, normal, false);
        for (int v = 0; v < 5; ++v)
        {
            const float* p = vertices[v];
            float expected[3];
            // The grouping matters: float addition is not associative, so adding the translation
            // last, or fusing a multiply with its add, could change the final bit. The random
            // bottom row (m[3], m[7], m[11], m[15]) takes no part, so there is no perspective
            // divide.
            for (int i = 0; i < 3; ++i)
                expected[i] = ((m[12 + i] + p[0] * m[i]) + p[1] * m[4 + i]) + p[2] * m[8 + i];
            EXPECT_EQ(std::memcmp(out.data() + v * size, expected, 12), 0) << "vertex " << v;
            // Without a tangent the coordinates are the last 8 bytes of a vertex, at offset 16 or,
            // with a normal, 28.
            EXPECT_EQ(std::memcmp(out.data() + v * size + size - 8, p + 3, 8), 0) << "uv of vertex " << v;
        }
    }
}

TEST(TransformVertex, MatrixRoutinesEqualMatrixProducts)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-3, 3);
    Matrix4x4f base, a[3], b[3], out[3];
    for (int i = 0; i < 16; ++i)
    {
        base[i] = value(random);
        for (int j = 0; j < 3; ++j)
            a[j][i] = value(random), b[j][i] = value(random);
    }
    MultiplyMatrixArray4x4_NEON(a, b, out, 3);
    for (int j = 0; j < 3; ++j)
    {
        Matrix4x4f expected = a[j];
        expected *= b[j];
        EXPECT_EQ(std::memcmp(out[j].GetPtr(), expected.GetPtr(), 64), 0) << j;
    }
    // The expected value is (base * a) * b, built from left to right. Computing base * (a * b)
    // would round differently and could fail the 64-byte comparison.
    MultiplyMatrixArrayWithBase4x4_NEON(&base, a, b, out, 3);
    for (int j = 0; j < 3; ++j)
    {
        Matrix4x4f expected = base;
        expected *= a[j];
        expected *= b[j];
        EXPECT_EQ(std::memcmp(out[j].GetPtr(), expected.GetPtr(), 64), 0) << j;
    }
    Matrix4x4f transposed, copy;
    TransposeMatrix4x4_NEON(base.GetPtr(), transposed.GetPtr());
    CopyMatrix_NEON(base.GetPtr(), copy.GetPtr());
    // Random contents make base unsymmetric in practice, so a copy in place of a transpose, or the
    // reverse, would show up here.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(transposed.Get(r, c), base.Get(c, r));
            EXPECT_EQ(copy.Get(r, c), base.Get(r, c));
        }
}
