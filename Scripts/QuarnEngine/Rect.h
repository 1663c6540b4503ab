// QuarnEngine.Rect: corner, width and height, laid out as the engine's RectT<float>. The width and
// height may be negative; the low edges are inside, the high edges outside.
#pragma once

#include "Platform/Oxbind/Object.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
// The high edges are not stored but computed as corner plus size. Setting x or y therefore moves
// the whole rect, while setting an edge property resizes it.
struct Rect
{
    // RectTransform passes the address of a Rect to the engine to be filled, so the order, type
    // and number of these floats must stay as they are.
    float m_XMin, m_YMin, m_Width, m_Height;

    constexpr Rect() : m_XMin(0.0f), m_YMin(0.0f), m_Width(0.0f), m_Height(0.0f) {}
    constexpr Rect(float left, float top, float width, float height) : m_XMin(left), m_YMin(top), m_Width(width), m_Height(height) {}

    // Takes edges and stores sizes: (1, 2, 4, 6) gives width 3 and height 4. A right edge below
    // the left one gives a negative width.
    static Rect MinMaxRect(float left, float top, float right, float bottom) { return Rect(left, top, right - left, bottom - top); }

    float get_x() const { return m_XMin; }
    // Leaves the width alone, so the right edge moves along: with x 1 and width 4, setting x to 3
    // moves the right edge from 5 to 7.
    void set_x(float value) { m_XMin = value; }
    float get_y() const { return m_YMin; }
    void set_y(float value) { m_YMin = value; }
    float get_width() const { return m_Width; }
    void set_width(float value) { m_Width = value; }
    float get_height() const { return m_Height; }
    void set_height(float value) { m_Height = value; }
    Vector2 get_position() const { return Vector2(m_XMin, m_YMin); }
    Vector2 get_size() const { return Vector2(m_Width, m_Height); }
    Vector2 get_center() const { return Vector2(m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f); }
    float get_xMin() const { return m_XMin; }
    // Keeps the right edge.
    void set_xMin(float value)
    {
        // The old right edge must be read before m_XMin changes, because get_xMax is computed from
        // it. With xMin 1 and width 4 the edge is 5; setting xMin to 3 leaves width 2, and setting
        // it to 6 leaves -1.
        const float oldxMax = get_xMax();
        m_XMin = value;
        m_Width = oldxMax - m_XMin;
    }
    float get_yMin() const { return m_YMin; }
    void set_yMin(float value)
    {
        const float oldyMax = get_yMax();
        m_YMin = value;
        m_Height = oldyMax - m_YMin;
    }
    float get_xMax() const { return m_Width + m_XMin; }
    void set_xMax(float value) { m_Width = value - m_XMin; }
    float get_yMax() const { return m_Height + m_YMin; }
    void set_yMax(float value) { m_Height = value - m_YMin; }
    bool Contains(Vector2 point) const
    {
        // A zero or negative width or height contains no point, since nothing is both at or above
        // the low edge and below the high one. A NaN coordinate also gives false.
        return point.x >= get_xMin() && point.x < get_xMax() && point.y >= get_yMin() && point.y < get_yMax();
    }
    bool Contains(Vector3 point) const
    {
        return point.x >= get_xMin() && point.x < get_xMax() && point.y >= get_yMin() && point.y < get_yMax();
    }

    Oxbind::Ref<System::String> ToString() const;
    int32_t GetHashCode() const;
    bool Equals(Oxbind::Ref<System::Object> other) const;
    bool Equals(const Rect& other) const;

    OXBIND_STRUCT(Rect)
};

// Plain float comparison (NaN never equal); Rect has no `!=`.
inline bool operator==(const Rect& lhs, const Rect& rhs)
{
    return lhs.m_XMin == rhs.m_XMin && lhs.m_YMin == rhs.m_YMin && lhs.m_Width == rhs.m_Width && lhs.m_Height == rhs.m_Height;
}
// Deleted so that comparing two rects with `!=` fails to compile; callers negate `==`.
bool operator!=(const Rect& lhs, const Rect& rhs) = delete;
} // namespace QuarnEngine
