// The 4x4 product and the transform of 10,000 boxes, each against a straightforward scalar
// version in the same run. The scalar versions are kept out of line and unvectorised so they
// stand for the plain code the library versions replace.

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Support/MathScenarios.h"

// The plain references stay scalar where the compiler lets a function say so (g++).
#if defined(__clang__)
#define SCALAR_REFERENCE __attribute__((noinline))
#else
// The optimize attribute switches off GCC's loop vectoriser for one function only. The noinline
// part matters in both branches, since the runners receive these functions as template arguments
// and could otherwise inline them.
#define SCALAR_REFERENCE __attribute__((noinline, optimize("no-tree-vectorize")))
#endif

namespace
{
// Times matrix products and box transforms over arrays of seeded random inputs. Two templated
// runners hold the timing loops, one for products and one for boxes, and take the routine under
// test as a template argument, so competing routines share the same loop and data. The scenarios
// are built before timing starts, and every iteration walks the whole array and overwrites the
// same outputs.
SCALAR_REFERENCE void MultiplyMatricesScalar(const float* lhs, const float* rhs, float* out)
{
    // Collecting the product in a local array lets `out` be the same storage as `lhs` or `rhs`.
    float result[16];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            // Storage is column-major, with element (r, c) at r + 4 * c. For r = 1, c = 2 this
            // pairs lhs[1], [5], [9], [13] with rhs[8] to rhs[11] and stores into result[9].
            for (int k = 0; k < 4; ++k)
                sum += lhs[r + 4 * k] * rhs[k + 4 * c];
            result[r + 4 * c] = sum;
        }
    }
    std::memcpy(out, result, sizeof(result));
}

SCALAR_REFERENCE void TransformAABBScalar(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f center, extent;
    for (int i = 0; i < 3; ++i)
    {
        // The centre starts from the translation column; the extent starts from zero because
        // moving a box does not change its size.
        float c = m.Get(i, 3);
        float e = 0.0f;
        for (int j = 0; j < 3; ++j)
        {
            c += m.Get(i, j) * box.m_Center[j];
            // Absolute values make the new box enclose the rotated one. A row (0, -1, 0) with
            // extent (1, 2, 3) gives 2, where a signed sum would give -2.
            e += std::fabs(m.Get(i, j) * box.m_Extent[j]);
        }
        center[i] = c;
        extent[i] = e;
    }
    out = AABB(center, extent);
}

const int kMatrixCount = 1024;
const int kBoxCount = 10000;

struct MatrixScenario
{
    std::vector<Matrix4x4f> lhs, rhs, out;
    MatrixScenario() : lhs(kMatrixCount), rhs(kMatrixCount), out(kMatrixCount)
    {
        std::mt19937 rng(4444);
        for (int i = 0; i < kMatrixCount; ++i)
        {
            lhs[size_t(i)] = MathScenarios::RandomGeneralMatrix(rng);
            rhs[size_t(i)] = MathScenarios::RandomAffineMatrix(rng);
        }
    }
};

struct BoxScenario
{
    std::vector<AABB> boxes, out;
    Matrix4x4f matrix;
    // Only `out` is sized here; `boxes` gets its size from RandomBoxes and must hold at least
    // kBoxCount entries for the runner's loop.
    BoxScenario() : out(kBoxCount)
    {
        std::mt19937 rng(5555);
        boxes = MathScenarios::RandomBoxes(rng, kBoxCount);
        matrix = MathScenarios::RandomAffineMatrix(rng);
    }
};

template <void (*Multiply)(const float*, const float*, float*)>
void RunMatrixProduct(benchmark::State& state)
{
    MatrixScenario s;
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrixCount; ++i)
            Multiply(s.lhs[size_t(i)].m_Data, s.rhs[size_t(i)].m_Data, s.out[size_t(i)].m_Data);
        // Makes the compiler treat the outputs as read, so the stores cannot be removed.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

template <void (*Transform)(const AABB&, const Matrix4x4f&, AABB&)>
void RunBoxTransform(benchmark::State& state)
{
    BoxScenario s;
    for (auto _ : state)
    {
        for (int i = 0; i < kBoxCount; ++i)
            Transform(s.boxes[size_t(i)], s.matrix, s.out[size_t(i)]);
        benchmark::ClobberMemory();
    }
    // Counts single boxes, so the rate is boxes per second although one iteration transforms
    // 10,000.
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}

void BM_MultiplyMatrices4x4(benchmark::State& state)
{
    RunMatrixProduct<MultiplyMatrices4x4_NEON>(state);
}

void BM_MultiplyMatrices4x4_Scalar(benchmark::State& state)
{
    RunMatrixProduct<MultiplyMatricesScalar>(state);
}

void BM_TransformAABB_10000(benchmark::State& state)
{
    RunBoxTransform<TransformAABB>(state);
}

void BM_TransformAABB_Scalar_10000(benchmark::State& state)
{
    RunBoxTransform<TransformAABBScalar>(state);
}

void BM_TransformAABBSlow_10000(benchmark::State& state)
{
    RunBoxTransform<TransformAABBSlow>(state);
}
} // namespace

BENCHMARK(BM_MultiplyMatrices4x4);
BENCHMARK(BM_MultiplyMatrices4x4_Scalar);
BENCHMARK(BM_TransformAABB_10000);
BENCHMARK(BM_TransformAABB_Scalar_10000);
BENCHMARK(BM_TransformAABBSlow_10000);
