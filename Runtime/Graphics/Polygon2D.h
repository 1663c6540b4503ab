#pragma once

// The outline paths a 2D polygon collider keeps: closed point lists, filled from a sprite's
// opaque area or set one by one.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

class Sprite;

class Polygon2D
{
public:
    typedef dynamic_array<Vector2f> TPath;

    Polygon2D();
    // Defined by the stored form's only user, the polygon collider.
    QUARN_DECLARE_SERIALIZE_NO_PPTR(Polygon2D)

    // One path, the square (-1, -1), (-1, 1), (1, 1), (1, -1).
    void Reset();
    void SetPathCount(int count);
    int GetPathCount() const { return int(m_Paths.size()); }
    // Logs "Failed setting path. Index is out of bounds." for an index outside the paths (index 0
    // of a polygon without paths makes the first one).
    void SetPath(int index, const TPath& points);
    const TPath& GetPath(int index) const { return m_Paths[size_t(index)]; }
    // The sprite's outline (extrude 0), moved by `offset`.
    void GenerateFrom(Sprite* sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance, bool holeDetection);

private:
    std::vector<TPath> m_Paths;
};
