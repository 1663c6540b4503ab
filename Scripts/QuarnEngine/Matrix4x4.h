// QuarnEngine.Matrix4x4: a value type laid out as the engine's Matrix4x4f, column by column (mRC at
// float index 4 * C + R); its members come with the math value types.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
struct Matrix4x4
{
    float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;
    OXBIND_STRUCT(Matrix4x4)
};
} // namespace QuarnEngine
