#pragma once

// An axis-aligned rectangle given by its bottom-left corner and its size.

template<class T>
struct RectT
{
    T x = 0, y = 0, width = 0, height = 0;

    constexpr RectT() = default;
    constexpr RectT(T inX, T inY, T inWidth, T inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    T GetXMax() const { return x + width; }
    T GetYMax() const { return y + height; }

    // Raises the left and bottom edges to the other's, lowers the right and top edges to the
    // other's; a size that would be negative becomes 0. An edge that is NaN (from a NaN position or
    // size) takes the other's.
    void Clamp(const RectT& other)
    {
        const T left = x > other.x ? x : other.x;
        const T bottom = y > other.y ? y : other.y;
        const T right = GetXMax() < other.GetXMax() ? GetXMax() : other.GetXMax();
        const T top = GetYMax() < other.GetYMax() ? GetYMax() : other.GetYMax();
        x = left;
        y = bottom;
        width = right - left > 0 ? right - left : 0;
        height = top - bottom > 0 ? top - bottom : 0;
    }

    bool operator==(const RectT& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const RectT& o) const { return !(*this == o); }
};

typedef RectT<float> Rectf;
typedef RectT<int> RectInt;

// A set of 32 flags stored as one unsigned int (layer masks).
struct BitField
{
    unsigned m_Bits = 0;
};
