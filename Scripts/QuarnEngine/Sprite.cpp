/*
 * Connects the script-side Sprite and SpriteRenderer to the engine's internal calls. Public
 * methods take references and value types as scripts pass them; the layer below turns these into
 * raw pointers and addresses for the engine, and returned objects are wrapped in a Ref again. No
 * sprite data is cached here, so each getter asks the engine afresh.
 */
#include "Scripts/QuarnEngine/Sprite.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/Texture.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::Rect;
using QuarnEngine::Sprite;
using QuarnEngine::SpriteMeshType;
using QuarnEngine::SpriteRenderer;
using QuarnEngine::Texture2D;
using QuarnEngine::Vector2;
using QuarnEngine::Vector4;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// Turns a raw engine result back into a typed Ref. The cast goes up to System::Object, the type
// FromObject is given here, while T keeps the caller's type.
template<class T>
Ref<T> Wrap(T* object)
{
    return Ref<T>::FromObject(static_cast<System::Object*>(object));
}
} // namespace

Ref<Sprite> Sprite::Create(Ref<Texture2D> texture, Rect rect, Vector2 pivot)
{
    // A named variable is needed because INTERNAL_CALL_Create takes the border by non-const
    // reference, which a temporary cannot bind to. At 100 pixels per unit, a rect 200 pixels wide
    // makes a sprite 2 units wide.
    Vector4 border;
    return INTERNAL_CALL_Create(texture, rect, pivot, 100.0f, 0, SpriteMeshType::Tight, border);
}

Ref<Sprite> Sprite::INTERNAL_CALL_Create(Ref<Texture2D> texture, Rect& rect, Vector2& pivot, float pixelsPerUnit, uint32_t extrude,
                                         SpriteMeshType meshType, Vector4& border)
{
    // The addresses point at Create's own parameters and local, which live until the call returns;
    // the caller's rect and pivot are not touched.
    return Wrap(ICalls::Sprite_INTERNAL_CALL_Create(static_cast<Texture2D*>(texture.GetObject()), &rect, &pivot, pixelsPerUnit, extrude,
                                                    meshType, &border));
}

Rect Sprite::get_rect()
{
    return ICalls::Sprite_get_rect(this);
}

float Sprite::get_pixelsPerUnit()
{
    return ICalls::Sprite_get_pixelsPerUnit(this);
}

Ref<Texture2D> Sprite::get_texture()
{
    return Wrap(ICalls::Sprite_get_texture(this));
}

Rect Sprite::get_textureRect()
{
    return ICalls::Sprite_get_textureRect(this);
}

Vector4 Sprite::get_border()
{
    return ICalls::Sprite_get_border(this);
}

void SpriteRenderer::set_sprite(Ref<Sprite> value)
{
    SetSprite_INTERNAL(value);
}

void SpriteRenderer::SetSprite_INTERNAL(Ref<Sprite> sprite)
{
    ICalls::SpriteRenderer_SetSprite_INTERNAL(this, static_cast<Sprite*>(sprite.GetObject()));
}

Color SpriteRenderer::get_color()
{
    // The engine writes the colour through a pointer, so a local receives it and is then returned
    // by value.
    Color value;
    INTERNAL_get_color(value);
    return value;
}

void SpriteRenderer::set_color(Color value)
{
    // The value parameter is already a copy, so the engine gets the address of that copy and not
    // of the caller's colour.
    INTERNAL_set_color(value);
}

void SpriteRenderer::INTERNAL_get_color(Color& value)
{
    ICalls::SpriteRenderer_INTERNAL_get_color(this, &value);
}

void SpriteRenderer::INTERNAL_set_color(Color& value)
{
    ICalls::SpriteRenderer_INTERNAL_set_color(this, &value);
}

OXBIND_DEFINE_ENUM(QuarnEngine, SpriteMeshType)
{
    c.Value("FullRect", SpriteMeshType::FullRect);
    c.Value("Tight", SpriteMeshType::Tight);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Sprite)
void Sprite::Bind(ClassBuilder<Sprite>& c)
{
    c.Method("Create", &Sprite::Create);
    // The WrapperlessIcall mark goes on the members that call the engine directly. Create has
    // none, since it just fills in arguments and passes them on.
    c.Method("INTERNAL_CALL_Create", &Sprite::INTERNAL_CALL_Create, Access::Private).Attribute<WrapperlessIcall>();
    c.Property("rect", &Sprite::get_rect).AccessorAttribute<WrapperlessIcall>();
    c.Property("pixelsPerUnit", &Sprite::get_pixelsPerUnit).AccessorAttribute<WrapperlessIcall>();
    c.Property("texture", &Sprite::get_texture).AccessorAttribute<WrapperlessIcall>();
    c.Property("textureRect", &Sprite::get_textureRect).AccessorAttribute<WrapperlessIcall>();
    c.Property("border", &Sprite::get_border).AccessorAttribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, SpriteRenderer)
void SpriteRenderer::Bind(ClassBuilder<SpriteRenderer>& c)
{
    // Bound as a method under its accessor name, since the class has a setter for the sprite but
    // no getter.
    c.Method("set_sprite", &SpriteRenderer::set_sprite);
    c.Method("SetSprite_INTERNAL", &SpriteRenderer::SetSprite_INTERNAL, Access::Private).Attribute<WrapperlessIcall>();
    c.Property("color", &SpriteRenderer::get_color, &SpriteRenderer::set_color);
    c.Method("INTERNAL_get_color", &SpriteRenderer::INTERNAL_get_color, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_color", &SpriteRenderer::INTERNAL_set_color, Access::Private).Attribute<WrapperlessIcall>();
}
