#pragma once
// The fixed-depth matrix stack of the OpenGL ES back ends.

#include "Runtime/Math/Matrix4x4.h"

class MatrixStack
{
public:
    enum { kMaxDepth = 16 };

    MatrixStack() { Reset(); }

    // One matrix, the identity.
    void Reset();
    // Copies the top; false (the stack unchanged) when full.
    bool Push();
    // False (the stack unchanged) when only one matrix is left.
    bool Pop();
    Matrix4x4f& GetMatrix() { return m_Matrices[m_Depth - 1]; }
    const Matrix4x4f& GetMatrix() const { return m_Matrices[m_Depth - 1]; }
    int GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kMaxDepth];
    int m_Depth;
};
