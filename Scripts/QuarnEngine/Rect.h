// QuarnEngine.Rect: a value type laid out as the engine's RectT<float>; its members come with the math
// value types.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
struct Rect
{
    float m_XMin, m_YMin, m_Width, m_Height;
    OXBIND_STRUCT(Rect)
};
} // namespace QuarnEngine
