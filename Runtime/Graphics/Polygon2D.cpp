/*
 * Keeps a list of outline paths that starts as one square and is then replaced path by path or as
 * a whole from a sprite.
 */
#include "Runtime/Graphics/Polygon2D.h"

#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Utilities/LogAssert.h"

Polygon2D::Polygon2D()
{
    Reset();
}

void Polygon2D::Reset()
{
    m_Paths.resize(1);
    TPath& path = m_Paths[0];
    path.clear();
    path.reserve(4);
    path.push_back(Vector2f(-1, -1));
    path.push_back(Vector2f(-1, 1));
    path.push_back(Vector2f(1, 1));
    path.push_back(Vector2f(1, -1));
}

void Polygon2D::SetPathCount(int count)
{
    // A negative count becomes 0; paths below the new count keep their points and added ones are
    // empty.
    m_Paths.resize(size_t(count < 0 ? 0 : count));
}

void Polygon2D::SetPath(int index, const TPath& points)
{
    if (index == 0 && m_Paths.empty())
        m_Paths.resize(1);
    if (index < 0 || index >= int(m_Paths.size()))
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    m_Paths[size_t(index)] = points;
}

void Polygon2D::GenerateFrom(Sprite* sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance,
                             bool holeDetection)
{
    // Cleared before the null test, so a call without a sprite leaves no paths at all.
    m_Paths.clear();
    if (sprite == nullptr)
        return;
    sprite->GenerateOutline(detail, alphaTolerance, holeDetection, m_Paths, 0);
    if (offset == Vector2f::zero)
        return;
    for (TPath& path : m_Paths)
        for (Vector2f& point : path)
            point += offset;
}
