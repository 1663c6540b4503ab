/*
 * Push and Pop refuse to take m_Depth outside 1 to kMaxDepth, so GetMatrix has a top to return.
 */
#include "Runtime/Graphics/MatrixStack.h"

void MatrixStack::Reset()
{
    m_Depth = 1;
    m_Matrices[0].SetIdentity();
}

bool MatrixStack::Push()
{
    if (m_Depth >= kMaxDepth)
        return false;
    m_Matrices[m_Depth] = m_Matrices[m_Depth - 1];
    ++m_Depth;
    return true;
}

bool MatrixStack::Pop()
{
    if (m_Depth <= 1)
        return false;
    --m_Depth;
    return true;
}
