#pragma once
// Readable failure output for the value types the text-layout tests compare.
#include <ostream>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

inline void PrintTo(const Vector2f& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ")";
}

inline void PrintTo(const Vector3f& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline void PrintTo(const Rectf& r, std::ostream* os)
{
    *os << "(x " << r.x << ", y " << r.y << ", width " << r.width << ", height " << r.height << ")";
}
