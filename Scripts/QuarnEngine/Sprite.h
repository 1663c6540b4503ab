// QuarnEngine.Sprite, SpriteRenderer and SpriteMeshType: proxies of the engine's sprites and sprite
// renderers. The script side fixes Sprite.Create's default arguments and passes value types by
// reference.
#pragma once

#include <cstdint>

#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Object.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector4.h"

namespace QuarnEngine
{
class Texture2D;

// The kind of mesh the engine generates for a sprite.
enum class SpriteMeshType : int32_t
{
    FullRect = 0,
    Tight = 1
};

class Sprite : public Object
{
    OXBIND_CLASS(Sprite, Object)
public:
    // 100 pixels per unit, no extrusion, a tight mesh and no border; null for a null texture.
    static Ref<Sprite> Create(Ref<Texture2D> texture, Rect rect, Vector2 pivot);
    Rect get_rect();
    float get_pixelsPerUnit();
    Ref<Texture2D> get_texture();
    // Raises for a sprite packed tightly rather than as a rectangle.
    Rect get_textureRect();
    Vector4 get_border();

private:
    static Ref<Sprite> INTERNAL_CALL_Create(Ref<Texture2D> texture, Rect& rect, Vector2& pivot, float pixelsPerUnit, uint32_t extrude,
                                            SpriteMeshType meshType, Vector4& border);
};

class SpriteRenderer : public Renderer
{
    OXBIND_CLASS(SpriteRenderer, Renderer)
public:
    // Null clears the sprite.
    void set_sprite(Ref<Sprite> value);
    Color get_color();
    void set_color(Color value);

private:
    void SetSprite_INTERNAL(Ref<Sprite> sprite);
    void INTERNAL_get_color(Color& value);
    void INTERNAL_set_color(Color& value);
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::SpriteMeshType)
