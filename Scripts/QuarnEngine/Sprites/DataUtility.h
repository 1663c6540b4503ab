// QuarnEngine.Sprites.DataUtility: a sprite's texture coordinates, padding and minimum size, from
// which the canvas UI's images build their geometry.
#pragma once

#include "Scripts/QuarnEngine/Sprite.h"

namespace QuarnEngine::Sprites
{
class DataUtility : public System::Object
{
    OXBIND_CLASS(DataUtility, System::Object)
public:
    // (x min, y min, x max, y max) of the area inside the border.
    static Vector4 GetInnerUV(Ref<Sprite> sprite);
    static Vector4 GetOuterUV(Ref<Sprite> sprite);
    // Pixels trimmed away (left, bottom, right, top).
    static Vector4 GetPadding(Ref<Sprite> sprite);
    // (left + right border, bottom + top border).
    static Vector2 GetMinSize(Ref<Sprite> sprite);

private:
    static void Internal_GetMinSize(Ref<Sprite> sprite, Vector2& output);
};
} // namespace QuarnEngine::Sprites
