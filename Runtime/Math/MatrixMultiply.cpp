#include "Runtime/Math/Matrix4x4.h"

#include <cstring>

// Column j of out = sum over k of (column k of lhs) · rhs(k, j), summed in the order k = 0..3.
// Written column-wise so the compiler keeps the four lhs columns in vector registers and forms
// each output column with four vector multiplies and three adds; the sums are the scalar ones
// in the same order, so the result is bit-identical to the plain row-by-column loop.
void MultiplyMatrices4x4_NEON(const float* lhs, const float* rhs, float* out)
{
    // Both operands are read in full before out is written, so out may alias either.
    float l[16];
    float r[16];
    std::memcpy(l, lhs, sizeof(l));
    std::memcpy(r, rhs, sizeof(r));

    float result[16];
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j)
    {
        const float r0 = r[4 * j + 0];
        const float r1 = r[4 * j + 1];
        const float r2 = r[4 * j + 2];
        const float r3 = r[4 * j + 3];
        for (int i = 0; i < 4; ++i)
            result[4 * j + i] = l[i] * r0 + l[4 + i] * r1 + l[8 + i] * r2 + l[12 + i] * r3;
    }
    std::memcpy(out, result, sizeof(result));
}

void CopyMatrix_NEON(const float* source, float* destination)
{
    std::memmove(destination, source, 16 * sizeof(float));
}

void TransposeMatrix4x4_NEON(const float* source, float* destination)
{
    float result[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result[row * 4 + column] = source[column * 4 + row];
    std::memcpy(destination, result, sizeof(result));
}

void MultiplyMatrixArray4x4_NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
        MultiplyMatrices4x4_NEON(a[i].GetPtr(), b[i].GetPtr(), out[i].GetPtr());
}

void MultiplyMatrixArrayWithBase4x4_NEON(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        float product[16];
        MultiplyMatrices4x4_NEON(base->GetPtr(), a[i].GetPtr(), product);
        MultiplyMatrices4x4_NEON(product, b[i].GetPtr(), out[i].GetPtr());
    }
}
