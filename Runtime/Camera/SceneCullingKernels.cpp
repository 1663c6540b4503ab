#include "Runtime/Camera/SceneCullingKernels.h"

#include <cstddef>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "Runtime/Camera/Scene.h"
#include "Runtime/Geometry/AABB.h"

namespace CullingKernels
{
uint32_t LayersWithDistanceTest(const SceneCullingParameters& parameters)
{
    uint32_t layers = 0;
    for (int layer = 0; layer < kCullingLayerCount; ++layer)
    {
        const float distance = parameters.layerFarCullDistances[layer];
        if (parameters.layerCull == kLayerCullSpherical ? distance != 0.0F
                                                        : parameters.layerCull == kLayerCullFarPlane &&
                                                              parameters.cullingPlaneCount >= 6 &&
                                                              !(distance == parameters.cullingPlanes[5].distance))
            layers |= 1U << layer;
    }
    return layers;
}

int CullOneByOne(const ListCull& cull, int first, int size, bool& wanting)
{
    const SceneCullingParameters& parameters = cull.parameters;
    const AABB* bounds = cull.data.bounds;
    const SceneNode* nodes = cull.data.nodes;
    for (int i = first; i < cull.data.count && size < cull.room; ++i)
    {
        bool inside = true;
        for (int p = 0; p < parameters.cullingPlaneCount && inside; ++p)
            inside = !OutsidePlane(bounds[i], parameters.cullingPlanes[p]);
        if (inside && NodeVisible(nodes[i], bounds[i], parameters, cull.distanceLayers))
        {
            wanting = wanting || nodes[i].wantsWillRenderObject;
            cull.out[size++] = i;
        }
    }
    return size;
}

int CullFourLanes(const ListCull& cull, int first, int size, bool& wanting)
{
#if defined(__SSE2__)
    const SceneCullingParameters& parameters = cull.parameters;
    const AABB* bounds = cull.data.bounds;
    const SceneNode* nodes = cull.data.nodes;
    const int count = cull.data.count;
    const int planeCount = parameters.cullingPlaneCount;
    const int room = cull.room;
    int* const out = cull.out;
    bool anyWanting = false;
    // Against one plane at a time.
    struct PlaneLanes
    {
        __m128 nx, ny, nz, d, ax, ay, az;
    };
    PlaneLanes planes[kMaxCullingPlanes];
    for (int p = 0; p < planeCount; ++p)
    {
        const Plane& plane = parameters.cullingPlanes[p];
        planes[p] = {_mm_set1_ps(plane.normal.x),           _mm_set1_ps(plane.normal.y),
                     _mm_set1_ps(plane.normal.z),           _mm_set1_ps(plane.distance),
                     _mm_set1_ps(std::fabs(plane.normal.x)), _mm_set1_ps(std::fabs(plane.normal.y)),
                     _mm_set1_ps(std::fabs(plane.normal.z))};
    }
    const __m128 zero = _mm_setzero_ps();
    for (; first < count && size < room; first += 4)
    {
        const int lanes = count - first < 4 ? count - first : 4;
        // Spare lanes repeat the last box and are masked off below.
        const float* b0 = &bounds[first].m_Center.x;
        const float* b1 = &bounds[first + (lanes > 1 ? 1 : 0)].m_Center.x;
        const float* b2 = &bounds[first + (lanes > 2 ? 2 : 0)].m_Center.x;
        const float* b3 = &bounds[first + (lanes > 3 ? 3 : 0)].m_Center.x;
        // Rows (centre, extent x) and (centre z, extent), each within its own box, turned into lanes.
        __m128 cx = _mm_loadu_ps(b0), cy = _mm_loadu_ps(b1), cz = _mm_loadu_ps(b2), ex = _mm_loadu_ps(b3);
        _MM_TRANSPOSE4_PS(cx, cy, cz, ex);
        __m128 czAgain = _mm_loadu_ps(b0 + 2), exAgain = _mm_loadu_ps(b1 + 2), ey = _mm_loadu_ps(b2 + 2),
               ez = _mm_loadu_ps(b3 + 2);
        _MM_TRANSPOSE4_PS(czAgain, exAgain, ey, ez);
        (void)czAgain;
        (void)exAgain;
        __m128 outside = zero;
        for (int p = 0; p < planeCount; ++p)
        {
            const PlaneLanes& q = planes[p];
            __m128 sum = _mm_add_ps(_mm_mul_ps(q.nx, cx), _mm_mul_ps(q.ny, cy));
            sum = _mm_add_ps(sum, _mm_mul_ps(q.nz, cz));
            sum = _mm_add_ps(sum, q.d);
            sum = _mm_add_ps(sum, _mm_mul_ps(q.ax, ex));
            sum = _mm_add_ps(sum, _mm_mul_ps(q.ay, ey));
            sum = _mm_add_ps(sum, _mm_mul_ps(q.az, ez));
            outside = _mm_or_ps(outside, _mm_cmplt_ps(sum, zero));
        }
        unsigned inside = unsigned(~_mm_movemask_ps(outside)) & ((1U << lanes) - 1U);
        while (inside != 0 && size < room)
        {
            const int i = first + __builtin_ctz(inside);
            inside &= inside - 1U;
            if (PlainNode(nodes[i], cull.plainLayers) || NodeVisible(nodes[i], bounds[i], parameters, cull.distanceLayers))
            {
                anyWanting |= nodes[i].wantsWillRenderObject;
                out[size++] = i;
            }
        }
    }
    wanting = wanting || anyWanting;
    return size;
#else
    return CullOneByOne(cull, first, size, wanting);
#endif
}

bool HasSixteenLanes()
{
#if defined(__SSE2__)
    // May run among the static initialisers, before the compiler's own processor detection. The
    // sixteen-node step gathers its node bits with PEXT.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}

#if defined(__SSE2__)
namespace
{
static_assert(sizeof(AABB) == 6 * sizeof(float), "boxes are read as six packed floats");
static_assert(sizeof(SceneNode) == 32 && offsetof(SceneNode, renderer) == 0 && offsetof(SceneNode, layer) == 8 &&
                  offsetof(SceneNode, lodMask) == 20 && offsetof(SceneNode, wantsWillRenderObject) == 24 &&
                  offsetof(SceneNode, removalPending) == 26,
              "nodes are tested as four quadwords each, two to a register");

struct BoxLanes
{
    // For components 2i and 2i + 1 of eight boxes (three registers), lane j and lane 8 + j take
    // float 6j + 2i and 6j + 2i + 1: from the first two registers, or where `third` is set, the third.
    // The index serves both: within the third register only its low four bits count.
    __m512i index[3];
    __mmask16 third[3];
};

// Sixteen boxes as six registers, component k of box j in lane j of c[k]: each half of eight boxes
// to three registers of two components, then the halves' 256-bit parts paired.
__attribute__((target("avx512f"), always_inline)) inline void BoxComponents(const float* b, const BoxLanes& lanes,
                                                                            __m512* c)
{
    __m512 halves[2][3];
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h)
    {
        const __m512 r0 = _mm512_loadu_ps(b + 48 * h), r1 = _mm512_loadu_ps(b + 48 * h + 16),
                     r2 = _mm512_loadu_ps(b + 48 * h + 32);
#pragma GCC unroll 3
        for (int i = 0; i < 3; ++i)
            halves[h][i] = _mm512_mask_permutexvar_ps(_mm512_permutex2var_ps(r0, lanes.index[i], r1),
                                                      lanes.third[i], lanes.index[i], r2);
    }
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
    {
        // The masked form: GCC 12 warns about the unmasked one's undefined source.
        c[2 * i] = _mm512_mask_shuffle_f32x4(halves[0][i], 0xFFFF, halves[0][i], halves[1][i], 0x44);
        c[2 * i + 1] = _mm512_mask_shuffle_f32x4(halves[0][i], 0xFFFF, halves[0][i], halves[1][i], 0xEE);
    }
}

// Each pass over a block asks for the data of the next: in a frame, the nodes and boxes come from
// beyond the first-level cache.
__attribute__((always_inline)) inline void PrefetchLines(const void* from, int lines)
{
#pragma GCC unroll 8
    for (int l = 0; l < lines; ++l)
        _mm_prefetch(static_cast<const char*>(from) + 64 * l, _MM_HINT_T0);
}

// Sixteen boxes and nodes a group, over the whole groups while there is room; `next` is where it
// stopped. Each block of groups goes through the planes, then through the node words, then writes
// its kept indices: the first two loops hold no call and no chain from group to group, where one
// loop doing all three waited on each group's own chain. Same sums in the same order as the
// four-lane loop, so the same answers.
__attribute__((target("avx512f,bmi2"))) int CullSixteenLanesWithAVX512(const ListCull& cull, int& next,
                                                                       bool& willRender)
{
    const RendererCullData& data = cull.data;
    const SceneCullingParameters& parameters = cull.parameters;
    const uint32_t distanceLayers = cull.distanceLayers;
    int* const out = cull.out;
    const int room = cull.room;
    struct PlaneLanes
    {
        __m512 nx, ny, nz, d, ax, ay, az;
    };
    const int planeCount = parameters.cullingPlaneCount;
    PlaneLanes planes[kMaxCullingPlanes];
    for (int p = 0; p < planeCount; ++p)
    {
        const Plane& plane = parameters.cullingPlanes[p];
        planes[p] = {_mm512_set1_ps(plane.normal.x),           _mm512_set1_ps(plane.normal.y),
                     _mm512_set1_ps(plane.normal.z),           _mm512_set1_ps(plane.distance),
                     _mm512_set1_ps(std::fabs(plane.normal.x)), _mm512_set1_ps(std::fabs(plane.normal.y)),
                     _mm512_set1_ps(std::fabs(plane.normal.z))};
    }
    BoxLanes boxLanes;
    for (int i = 0; i < 3; ++i)
    {
        alignas(64) int index[16];
        unsigned third = 0;
        for (int j = 0; j < 16; ++j)
        {
            const int f = 6 * (j % 8) + 2 * i + j / 8;
            index[j] = f % 32;
            third |= unsigned(f >= 32) << j;
        }
        boxLanes.index[i] = _mm512_load_si512(index);
        boxLanes.third[i] = __mmask16(third);
    }
    const __m512i layers = _mm512_set1_epi32(int(cull.plainLayers));
    // What each node's quadwords are tested for, two nodes to a register: the renderer (0); the
    // layer's bit of the plain layers (1, shifted into its low word); the removal flag (byte 2 of
    // word 6, copied into word 4) or the LOD mask (word 5) (2), either making the node not plain; the
    // "OnWillRenderObject" flag (3).
    const __m512i tested = _mm512_setr_epi32(-1, -1, 1, 0, 0x00FF0000, -1, 0xFF, 0, -1, -1, 1, 0, 0x00FF0000, -1, 0xFF, 0);
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512 zero = _mm512_setzero_ps();
    const float* boxes = &data.bounds[0].m_Center.x;
    const int whole = data.count - data.count % 16;
    enum { kBlockGroups = 32 };
    uint16_t insideBits[kBlockGroups], plainBits[kBlockGroups], wantingBits[kBlockGroups];
    unsigned wantingKept = 0;
    int size = 0;
    int first = 0;
    while (first < whole && size < room)
    {
        const int groups = (whole - first) / 16 < kBlockGroups ? (whole - first) / 16 : kBlockGroups;
        // The next group's boxes turn into lanes while this group's sums run. The least sum of each
        // lane is below zero when any is: a NaN sum, which no test counts as outside, never
        // replaces the minimum.
        __m512 c[6], nextC[6];
        BoxComponents(boxes + size_t(first) * 6, boxLanes, c);
        for (int g = 0; g < groups; ++g)
        {
            BoxComponents(boxes + size_t(first + 16 * (g + 1 < groups ? g + 1 : g)) * 6, boxLanes, nextC);
            PrefetchLines(data.nodes + first + 16 * g, 8);
            __m512 least = zero;
            for (int p = 0; p < planeCount; ++p)
            {
                const PlaneLanes& q = planes[p];
                __m512 sum = _mm512_add_ps(_mm512_mul_ps(q.nx, c[0]), _mm512_mul_ps(q.ny, c[1]));
                sum = _mm512_add_ps(sum, _mm512_mul_ps(q.nz, c[2]));
                sum = _mm512_add_ps(sum, q.d);
                sum = _mm512_add_ps(sum, _mm512_mul_ps(q.ax, c[3]));
                sum = _mm512_add_ps(sum, _mm512_mul_ps(q.ay, c[4]));
                sum = _mm512_add_ps(sum, _mm512_mul_ps(q.az, c[5]));
                least = _mm512_mask_min_ps(least, 0xFFFF, sum, least);
            }
            insideBits[g] = uint16_t(~unsigned(_mm512_cmp_ps_mask(least, zero, _CMP_LT_OS)));
#pragma GCC unroll 6
            for (int k = 0; k < 6; ++k)
                c[k] = nextC[k];
        }

        // Per node a nibble: bit 0 a renderer, 1 a plain layer, 2 a LOD mask or pending removal, 3
        // wanting "OnWillRenderObject". Groups with no box inside skip the test.
        for (int g = 0; g < groups; ++g)
        {
            if (first + 16 * (kBlockGroups + g) < whole)
                PrefetchLines(boxes + size_t(first + 16 * (kBlockGroups + g)) * 6, 6);
            if (insideBits[g] == 0)
            {
                plainBits[g] = 0;
                wantingBits[g] = 0;
                continue;
            }
            const __m512i* words = reinterpret_cast<const __m512i*>(data.nodes + first + 16 * g);
            uint64_t flags = 0;
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q)
            {
                __mmask16 four = 0;
#pragma GCC unroll 2
                for (int r = 0; r < 2; ++r)
                {
                    __m512i v = _mm512_loadu_si512(words + 2 * q + r);
                    v = _mm512_mask_shuffle_epi32(v, 0x1010, v, _MM_PERM_DDBC);
                    // A shift by 32 or more gives 0: layers beyond the mask are not plain.
                    v = _mm512_mask_srlv_epi32(v, 0x0404, layers, v);
                    const __mmask16 two = __mmask16(_mm512_test_epi64_mask(v, tested));
                    four = r == 0 ? two : _mm512_kunpackb(two, four);
                }
                flags |= uint64_t(_cvtmask16_u32(four)) << (16 * q);
            }
            plainBits[g] = uint16_t(_pext_u64(flags & (flags >> 1) & ~(flags >> 2), 0x1111111111111111ULL));
            wantingBits[g] = uint16_t(_pext_u64(flags, 0x8888888888888888ULL));
        }

        for (int g = 0; g < groups && size < room; ++g, first += 16)
        {
            const unsigned inside = insideBits[g];
            unsigned keep = inside & plainBits[g];
            for (unsigned other = inside & ~unsigned(plainBits[g]); other != 0; other &= other - 1U)
            {
                const int i = first + __builtin_ctz(other);
                if (NodeVisible(data.nodes[i], data.bounds[i], parameters, distanceLayers))
                    keep |= 1U << (i - first);
            }
            int kept = __builtin_popcount(keep);
            while (kept > room - size)
            {
                keep &= ~(0x80000000U >> __builtin_clz(keep));
                --kept;
            }
            wantingKept |= keep & wantingBits[g];
            const __m512i indices = _mm512_add_epi32(lane, _mm512_set1_epi32(first));
            if (keep == 0xFFFFU)
                _mm512_storeu_si512(out + size, indices);
            else
                _mm512_mask_storeu_epi32(out + size, __mmask16((1U << kept) - 1U),
                                         _mm512_maskz_compress_epi32(__mmask16(keep), indices));
            size += kept;
        }
    }
    next = first;
    willRender = willRender || wantingKept != 0;
    return size;
}
} // namespace
#endif

int CullSixteenLanes(const ListCull& cull, int& next, bool& wanting)
{
#if defined(__SSE2__)
    if (cull.data.count >= 16 && HasSixteenLanes())
        return CullSixteenLanesWithAVX512(cull, next, wanting);
#endif
    next = 0;
    return 0;
}
} // namespace CullingKernels
