#include "Runtime/Filters/Mesh/TransformVertex.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

namespace
{
// Every term is one multiply then one add, in this order; the build keeps them unfused so that
// every kernel and the reference routine agree to the bit.
inline void TransformPoint(const float* m, const float* p, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = ((m[12 + i] + p[0] * m[i]) + p[1] * m[4 + i]) + p[2] * m[8 + i];
}

inline void TransformDirection(const float* m, const float* d, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = (d[0] * m[i] + d[1] * m[4 + i]) + d[2] * m[8 + i];
}

#if defined(__SSE2__)
// The matrix in four registers; a result's fourth lane is never stored.
struct Columns
{
    explicit Columns(const float* m) : c0(_mm_loadu_ps(m)), c1(_mm_loadu_ps(m + 4)), c2(_mm_loadu_ps(m + 8)), c3(_mm_loadu_ps(m + 12)) {}
    __m128 c0, c1, c2, c3;
};

inline __m128 Splat(__m128 v, int lane)
{
    switch (lane)
    {
        case 0: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
        case 1: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
        default: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    }
}

inline __m128 Point(const Columns& m, __m128 p)
{
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(m.c3, _mm_mul_ps(Splat(p, 0), m.c0)), _mm_mul_ps(Splat(p, 1), m.c1)),
                      _mm_mul_ps(Splat(p, 2), m.c2));
}

inline __m128 Direction(const Columns& m, __m128 d)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(Splat(d, 0), m.c0), _mm_mul_ps(Splat(d, 1), m.c1)), _mm_mul_ps(Splat(d, 2), m.c2));
}

// Three lanes exactly, or all four when the bytes after them are written next anyway.
template<bool kWide>
inline void Store(uint8_t* out, __m128 v)
{
    if constexpr (kWide)
        _mm_storeu_ps(reinterpret_cast<float*>(out), v);
    else
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(out), v);
        _mm_store_ss(reinterpret_cast<float*>(out + 8), _mm_movehl_ps(v, v));
    }
}

// Loads 16 bytes at the position and at the normal: 4 bytes past each, inside the vertex or the
// 16 bytes of slack every vertex buffer carries.
template<bool kNormal, bool kTangent, int K>
void TransformStrided(const void* position, const void* end, const void* copied, const float* matrix, void* destination, int stride,
                      const void* tangent)
{
    const Columns m(matrix);
    const uint8_t* in = static_cast<const uint8_t*>(position);
    const uint8_t* words = static_cast<const uint8_t*>(copied);
    const uint8_t* tangentIn = static_cast<const uint8_t*>(tangent);
    uint8_t* out = static_cast<uint8_t*>(destination);
    do
    {
        __builtin_prefetch(in + 512);
        const __m128 p = Point(m, _mm_loadu_ps(reinterpret_cast<const float*>(in)));
        Store<(kNormal || K > 0 || kTangent)>(out, p);
        out += 12;
        if constexpr (kNormal)
        {
            const __m128 n = Direction(m, _mm_loadu_ps(reinterpret_cast<const float*>(in + 12)));
            Store<(K > 0 || kTangent)>(out, n);
            out += 12;
        }
        if constexpr (K > 0)
        {
            std::memcpy(out, words, 4 * K);
            out += 4 * K;
            words += stride;
        }
        if constexpr (kTangent)
        {
            const __m128 t = _mm_loadu_ps(reinterpret_cast<const float*>(tangentIn));
            const __m128 r = Direction(m, t);
            // (r.x, r.y, r.z, t.w)
            const __m128 zw = _mm_shuffle_ps(r, t, _MM_SHUFFLE(3, 3, 2, 2));
            _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_shuffle_ps(r, zw, _MM_SHUFFLE(2, 0, 1, 0)));
            out += 16;
            tangentIn += stride;
        }
        in += stride;
    } while (in < static_cast<const uint8_t*>(end));
}
#else
template<bool kNormal, bool kTangent, int K>
void TransformStrided(const void* position, const void* end, const void* copied, const float* matrix, void* destination, int stride,
                      const void* tangent)
{
    float m[16];
    std::memcpy(m, matrix, sizeof(m));
    const uint8_t* in = static_cast<const uint8_t*>(position);
    const uint8_t* words = static_cast<const uint8_t*>(copied);
    const uint8_t* tangentIn = static_cast<const uint8_t*>(tangent);
    uint8_t* out = static_cast<uint8_t*>(destination);
    do
    {
        float p[6];
        std::memcpy(p, in, (kNormal ? 6 : 3) * sizeof(float));
        float result[6];
        TransformPoint(m, p, result);
        if constexpr (kNormal)
            TransformDirection(m, p + 3, result + 3);
        std::memcpy(out, result, (kNormal ? 24 : 12));
        out += kNormal ? 24 : 12;
        if constexpr (K > 0)
        {
            std::memcpy(out, words, 4 * K);
            out += 4 * K;
            words += stride;
        }
        if constexpr (kTangent)
        {
            float t[4];
            std::memcpy(t, tangentIn, sizeof(t));
            float rotated[4];
            TransformDirection(m, t, rotated);
            rotated[3] = t[3];
            std::memcpy(out, rotated, sizeof(rotated));
            out += sizeof(rotated);
            tangentIn += stride;
        }
        in += stride;
    } while (in < static_cast<const uint8_t*>(end));
}
#endif

template<int K>
void XYZ(const void* p, const void* e, const void* c, const float* m, void* d, int s)
{
    TransformStrided<false, false, K>(p, e, c, m, d, s, nullptr);
}
template<int K>
void XYZN(const void* p, const void* e, const void* c, const float* m, void* d, int s)
{
    TransformStrided<true, false, K>(p, e, c, m, d, s, nullptr);
}
template<int K>
void XYZNT(const void* p, const void* e, const void* c, const float* m, void* d, int s, const void* t)
{
    TransformStrided<true, true, K>(p, e, c, m, d, s, t);
}

template<class T>
inline void Put(uint8_t*& out, const T& value)
{
    std::memcpy(out, &value, sizeof(T));
    out += sizeof(T);
}
} // namespace

namespace TransformNEON
{
const StridedKernel TransformXYZ[6] = {XYZ<0>, XYZ<1>, XYZ<2>, XYZ<3>, XYZ<4>, XYZ<5>};
const StridedKernel TransformXYZN[6] = {XYZN<0>, XYZN<1>, XYZN<2>, XYZN<3>, XYZN<4>, XYZN<5>};
const StridedTangentKernel TransformXYZNT[6] = {XYZNT<0>, XYZNT<1>, XYZNT<2>, XYZNT<3>, XYZNT<4>, XYZNT<5>};
} // namespace TransformNEON

void TransformVerticesStridedREF(const StrideIterator<Vector3f>& positions, const StrideIterator<Vector3f>& normals,
                                 const StrideIterator<ColorRGBA32>& colors, const StrideIterator<Vector2f>& texCoords0,
                                 const StrideIterator<Vector2f>& texCoords1, const StrideIterator<Vector4f>& tangents,
                                 uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount, bool)
{
    float m[16];
    std::memcpy(m, matrix.GetPtr(), sizeof(m));
    float direction[16];
    std::memcpy(direction, m, sizeof(direction));
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    if (length > 1e-6f)
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                direction[column * 4 + row] = m[column * 4 + row] / length;

    StrideIterator<Vector3f> position = positions, normal = normals;
    StrideIterator<ColorRGBA32> color = colors;
    StrideIterator<Vector2f> uv0 = texCoords0, uv1 = texCoords1;
    StrideIterator<Vector4f> tangent = tangents;
    uint8_t* out = destination;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        float result[3];
        TransformPoint(m, &position->x, result);
        Put(out, result);
        ++position;
        if (normal.GetPointer())
        {
            TransformDirection(direction, &normal->x, result);
            Put(out, result);
            ++normal;
        }
        if (color.GetPointer())
        {
            Put(out, *color);
            ++color;
        }
        if (uv0.GetPointer())
        {
            Put(out, *uv0);
            ++uv0;
        }
        if (uv1.GetPointer())
        {
            Put(out, *uv1);
            ++uv1;
        }
        if (tangent.GetPointer())
        {
            const Vector4f t = *tangent;
            const float xyz[3] = {t.x, t.y, t.z};
            TransformDirection(direction, xyz, result);
            Put(out, result);
            Put(out, t.w);
            ++tangent;
        }
    }
}

void TransformVerticesStridedARM(const StrideIterator<Vector3f>& positions, const StrideIterator<Vector3f>& normals,
                                 const StrideIterator<ColorRGBA32>& colors, const StrideIterator<Vector2f>& texCoords0,
                                 const StrideIterator<Vector2f>& texCoords1, const StrideIterator<Vector4f>& tangents,
                                 uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount, bool multiStream)
{
    const bool hasNormal = normals.GetPointer() != nullptr;
    const bool hasTangent = tangents.GetPointer() != nullptr;
    const bool hasColor = colors.GetPointer() != nullptr;
    const bool hasUv0 = texCoords0.GetPointer() != nullptr;
    const bool hasUv1 = texCoords1.GetPointer() != nullptr;
    if (vertexCount == 0)
        return;
    // The kernels read the normal from the 12 bytes after the position.
    const bool normalFollows = !hasNormal || reinterpret_cast<const uint8_t*>(normals.GetPointer()) ==
                                                 reinterpret_cast<const uint8_t*>(positions.GetPointer()) + 12;
    if (multiStream || (hasColor && hasUv1 && !hasUv0) || (hasTangent && !hasNormal) || !normalFollows)
    {
        TransformVerticesStridedREF(positions, normals, colors, texCoords0, texCoords1, tangents, destination, matrix, vertexCount,
                                    multiStream);
        return;
    }
    const int k = (hasColor ? 1 : 0) + (hasUv0 ? 2 : 0) + (hasUv1 ? 2 : 0);
    const void* copied = hasColor ? static_cast<const void*>(colors.GetPointer())
                         : hasUv0 ? static_cast<const void*>(texCoords0.GetPointer())
                                  : static_cast<const void*>(texCoords1.GetPointer());
    const int stride = positions.GetStride();
    const void* start = positions.GetPointer();
    const void* end = reinterpret_cast<const uint8_t*>(start) + size_t(vertexCount) * size_t(stride);
    if (!hasNormal)
        TransformNEON::TransformXYZ[k](start, end, copied, matrix.GetPtr(), destination, stride);
    else if (!hasTangent)
        TransformNEON::TransformXYZN[k](start, end, copied, matrix.GetPtr(), destination, stride);
    else
        TransformNEON::TransformXYZNT[k](start, end, copied, matrix.GetPtr(), destination, stride, tangents.GetPointer());
}

namespace
{
struct SpriteVertexRecord
{
    float position[3];
    float uv[2];
};

template<bool kNormal, bool kTangent>
void TransformSprite(void* destination, const float* m, const uint8_t* in, const uint8_t* end, ColorRGBA32 color)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const float normal[3] = {-m[8], -m[9], -m[10]};
    const float tangent[4] = {m[0], m[1], m[2], -1.0f};
    do
    {
        SpriteVertexRecord vertex;
        std::memcpy(&vertex, in, sizeof(vertex));
        float result[3];
        TransformPoint(m, vertex.position, result);
        Put(out, result);
        if constexpr (kNormal)
            Put(out, normal);
        Put(out, color);
        Put(out, vertex.uv);
        if constexpr (kTangent)
            Put(out, tangent);
        in += sizeof(SpriteVertexRecord);
    } while (in < end);
}

void s_TransformSpriteVertices_XYZ_NEON(void* d, const float* m, const uint8_t* in, const uint8_t* end, ColorRGBA32 c)
{
    TransformSprite<false, false>(d, m, in, end, c);
}
void s_TransformSpriteVertices_XYZN_NEON(void* d, const float* m, const uint8_t* in, const uint8_t* end, ColorRGBA32 c)
{
    TransformSprite<true, false>(d, m, in, end, c);
}
void s_TransformSpriteVertices_XYZNT_NEON(void* d, const float* m, const uint8_t* in, const uint8_t* end, ColorRGBA32 c)
{
    TransformSprite<true, true>(d, m, in, end, c);
}
} // namespace

void TransformSpriteVerticesNEON(void* destination, const Matrix4x4f& matrix, int sourceBytes, const void* source, ColorRGBA32 color,
                                 bool hasNormal, bool hasTangent)
{
    static_assert(sizeof(SpriteVertexRecord) == 20, "sprite vertices are 20 bytes");
    float m[16];
    std::memcpy(m, matrix.GetPtr(), sizeof(m));
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const uint8_t* end = in + (sourceBytes > 0 ? sourceBytes : 0);
    if (hasNormal && hasTangent)
        s_TransformSpriteVertices_XYZNT_NEON(destination, m, in, end, color);
    else if (hasNormal)
        s_TransformSpriteVertices_XYZN_NEON(destination, m, in, end, color);
    else
        s_TransformSpriteVertices_XYZ_NEON(destination, m, in, end, color);
}
