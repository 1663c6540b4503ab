// The block routines of the vertex transform for any lane width L, included by TransformVertex.cpp
// twice: plain for Block4, and compiled for AVX for Block8, each time in a namespace of its own. A
// 256-bit value may only pass between functions compiled for AVX, inlined or not (clang refuses
// anything else), so the eight-vertex path needs a copy of its own. Uses Store, CopyWords and
// StoreBlockVertex of the including file. No include guard: the second inclusion is meant.

// Every matrix element in all lanes, for a block's vertices at once (one vertex per lane).
template<class L>
struct Splats
{
    using Vector = typename L::Vector;
    __attribute__((always_inline)) explicit Splats(const float* matrix)
    {
        for (int i = 0; i < 16; ++i)
            e[i] = L::Broadcast(matrix[i]);
    }
    // Row i of the point and of the direction, term by term in the single-vertex order.
    __attribute__((always_inline)) Vector Point(int i, const Vector& x, const Vector& y, const Vector& z) const
    {
        return L::Add(L::Add(L::Add(e[12 + i], L::Mul(x, e[i])), L::Mul(y, e[4 + i])), L::Mul(z, e[8 + i]));
    }
    __attribute__((always_inline)) Vector Direction(int i, const Vector& x, const Vector& y, const Vector& z) const
    {
        return L::Add(L::Add(L::Mul(x, e[i]), L::Mul(y, e[4 + i])), L::Mul(z, e[8 + i]));
    }
    Vector e[16];
};

// Four vertices a block: the inputs are transposed so that each lane holds one vertex and every
// multiply uses all four lanes, then transposed back. Fewer shuffles and arithmetic per vertex than
// one at a time, with the same operations per component (so the same bits). Block8 takes two
// blocks at once.
template<class L, bool kNormal, bool kTangent, int K>
__attribute__((always_inline)) inline void TransformBlock(const Splats<L>& s, const uint8_t* in, const uint8_t* words,
                                                          const uint8_t* tangentIn, uint8_t*& out, ptrdiff_t stride)
{
    using Vector = typename L::Vector;
    Vector x = L::Row(in, stride, 0);
    Vector y = L::Row(in, stride, 1);
    Vector z = L::Row(in, stride, 2);
    Vector nx = L::Row(in, stride, 3);
    L::Transpose(x, y, z, nx);
    Vector o[4] = {s.Point(0, x, y, z), s.Point(1, x, y, z), s.Point(2, x, y, z), x};
    Vector nyz01 = x, nyz23 = x;
    if constexpr (kNormal)
    {
        // (ny, nz) of vertices 0 and 1, of 2 and 3.
        const Vector b01 = L::Pairs(in, stride, 0), b23 = L::Pairs(in, stride, 2);
        Vector ny, nz;
        L::Split(b01, b23, ny, nz);
        o[3] = s.Direction(0, nx, ny, nz);
        const Vector ry = s.Direction(1, nx, ny, nz), rz = s.Direction(2, nx, ny, nz);
        L::Interleave(ry, rz, nyz01, nyz23);
    }
    L::Transpose(o[0], o[1], o[2], o[3]);
    Vector t[4] = {x, x, x, x}; // unused without a tangent
    if constexpr (kTangent)
    {
#pragma GCC unroll 4
        for (int v = 0; v < 4; ++v)
            t[v] = L::Row(tangentIn, stride, v);
        L::Transpose(t[0], t[1], t[2], t[3]);
        const Vector tx = s.Direction(0, t[0], t[1], t[2]), ty = s.Direction(1, t[0], t[1], t[2]), tz = s.Direction(2, t[0], t[1], t[2]);
        t[0] = tx, t[1] = ty, t[2] = tz;
        L::Transpose(t[0], t[1], t[2], t[3]);
    }
    // Unrolled so that the per-vertex choices fold away and nothing goes through the stack.
#pragma GCC unroll 8
    for (int v = 0; v < L::kVertices; ++v)
    {
        const int half = v / 4, i = v % 4;
        StoreBlockVertex<kNormal, kTangent, K>(out, L::Half(o[i], half), L::Half(i < 2 ? nyz01 : nyz23, half), i % 2 == 1,
                                               v == L::kVertices - 1, K > 0 ? words + v * stride : words, L::Half(t[i], half));
    }
}

// Whole blocks while they fit, moving the pointers past them; answers whether vertices are left.
template<class L, bool kNormal, bool kTangent, int K>
__attribute__((always_inline)) inline bool TransformBlocks(const float* matrix, const uint8_t*& in, const uint8_t* last,
                                                           const uint8_t*& words, const uint8_t*& tangentIn, uint8_t*& out, ptrdiff_t step)
{
    constexpr int kBlock = L::kVertices;
    if (last - in < kBlock * step)
        return true;
    const Splats<L> s(matrix);
    do
    {
#pragma GCC unroll 4
        for (int v = 0; v < kBlock; v += 2)
            __builtin_prefetch(in + 512 + v * step);
        TransformBlock<L, kNormal, kTangent, K>(s, in, words, tangentIn, out, step);
        in += kBlock * step;
        if constexpr (K > 0)
            words += kBlock * step;
        if constexpr (kTangent)
            tangentIn += kBlock * step;
    } while (last - in >= kBlock * step);
    return in < last;
}

