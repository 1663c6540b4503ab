// QuarnEngine.UIVertex, UICharInfo and UILineInfo: the records of canvas geometry and laid-out text.
// The engine copies them whole, so their layouts are the native ones (Runtime/UI/UIVertex.h and the
// text generator's character and line entries).
#pragma once

#include "Scripts/QuarnEngine/Color32.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Scripts/QuarnEngine/Vector4.h"

namespace QuarnEngine
{
struct UIVertex
{
    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector4 tangent;

    // Normal (0, 0, -1), tangent (1, 0, 0, -1), opaque white, the rest zero.
    static UIVertex simpleVert;

    OXBIND_STRUCT(UIVertex)

private:
    static Color32 s_DefaultColor;
    static Vector4 s_DefaultTangent;
};

struct UICharInfo
{
    Vector2 cursorPos;
    float charWidth = 0.0f;
    OXBIND_STRUCT(UICharInfo)
};

struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
    OXBIND_STRUCT(UILineInfo)
};
} // namespace QuarnEngine
