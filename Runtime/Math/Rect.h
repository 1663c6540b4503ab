#pragma once

// An axis-aligned rectangle: corner (x, y) and size.

template<class T>
struct RectT
{
    T x = T(0);
    T y = T(0);
    T width = T(0);
    T height = T(0);

    RectT() = default;
    RectT(T inX, T inY, T inWidth, T inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}
    bool operator==(const RectT& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

typedef RectT<float> Rectf;
