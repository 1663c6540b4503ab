// How the scripts write numbers and vectors into their notes: four decimals, -0 shown as 0.
#pragma once

#include <cstdio>
#include <string>

#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Scripts/QuarnEngine/Vector4.h"

namespace NoteText
{
inline std::string R(float f)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.4f", static_cast<double>(f) + 0.0);
    std::string s = text;
    return s == "-0.0000" ? "0.0000" : s;
}
inline std::string R(QuarnEngine::Vector2 v)
{
    return "(" + R(v.x) + ", " + R(v.y) + ")";
}
inline std::string R(QuarnEngine::Vector3 v)
{
    return "(" + R(v.x) + ", " + R(v.y) + ", " + R(v.z) + ")";
}
inline std::string R(QuarnEngine::Vector4 v)
{
    return "(" + R(v.x) + ", " + R(v.y) + ", " + R(v.z) + ", " + R(v.w) + ")";
}
inline std::string R(const QuarnEngine::Color& c)
{
    return "(" + R(c.r) + ", " + R(c.g) + ", " + R(c.b) + ", " + R(c.a) + ")";
}
// x, y, width, height.
inline std::string R(const QuarnEngine::Rect& r)
{
    return "(" + R(r.m_XMin) + ", " + R(r.m_YMin) + ", " + R(r.m_Width) + ", " + R(r.m_Height) + ")";
}
inline std::string Yes(bool b)
{
    return b ? "yes" : "no";
}
} // namespace NoteText
