/*
 * Forwards the members of the older GUI components and of TextMesh to the engine's internal calls,
 * holding no values on this side. Object results pass through Wrap to become references, and
 * object arguments pass through Raw to become plain pointers. Colors and positions travel by
 * address, so public methods with by-value parameters hand a local copy to an INTERNAL_ partner
 * that makes the call. The Bind functions register both layers, with the partners private.
 */
#include "Scripts/QuarnEngine/GUIElement.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Texture.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::Font;
using QuarnEngine::FontStyle;
using QuarnEngine::GUIElement;
using QuarnEngine::GUILayer;
using QuarnEngine::GUIText;
using QuarnEngine::GUITexture;
using QuarnEngine::Material;
using QuarnEngine::TextAnchor;
using QuarnEngine::TextMesh;
using QuarnEngine::Texture;
using QuarnEngine::Vector3;
using System::String;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// The cast to the base class needs T to be a complete type, so a forward declaration of the
// wrapped class is not enough.
template<class T>
Ref<T> Wrap(T* object)
{
    return Ref<T>::FromObject(static_cast<System::Object*>(object));
}

// Goes down to T in two steps by way of the engine's Object. Neither cast is checked at run time,
// so the reference must really hold a T; a null pointer stays null.
template<class T>
T* Raw(const Ref<T>& object)
{
    return static_cast<T*>(static_cast<QuarnEngine::Object*>(object.GetObject()));
}
} // namespace

Ref<Material> GUIText::get_material()
{
    return Wrap(ICalls::GUIText_get_material(this));
}

Color GUITexture::get_color()
{
    // The engine writes the result into this local through its address, as the internal call
    // returns nothing itself.
    Color value;
    INTERNAL_get_color(value);
    return value;
}

void GUITexture::set_color(Color value)
{
    INTERNAL_set_color(value);
}

void GUITexture::INTERNAL_get_color(Color& value)
{
    ICalls::GUITexture_INTERNAL_get_color(this, &value);
}

void GUITexture::INTERNAL_set_color(Color& value)
{
    ICalls::GUITexture_INTERNAL_set_color(this, &value);
}

void GUITexture::set_texture(Ref<Texture> value)
{
    ICalls::GUITexture_set_texture(this, Raw(value));
}

// The partner receives the layer as an ordinary parameter, hence the reference made from this. The
// position is a copy whose address goes to the engine.
Ref<GUIElement> GUILayer::HitTest(Vector3 screenPosition)
{
    return INTERNAL_CALL_HitTest(Ref<GUILayer>(this), screenPosition);
}

Ref<GUIElement> GUILayer::INTERNAL_CALL_HitTest(Ref<GUILayer> self, Vector3& screenPosition)
{
    return Wrap(ICalls::GUILayer_INTERNAL_CALL_HitTest(Raw(self), &screenPosition));
}

Ref<String> TextMesh::get_text()
{
    // Strings do not go through Wrap: the internal call's result type needs a reinterpret_cast,
    // which adjusts no address, so the pointer has to be that of the object itself.
    return Ref<String>::FromObject(reinterpret_cast<System::Object*>(ICalls::TextMesh_get_text(this)));
}

void TextMesh::set_text(Ref<String> value)
{
    // Uses Get() for the string, since Raw casts by way of the engine's Object class and is meant
    // for engine objects.
    ICalls::TextMesh_set_text(this, value.Get());
}

Ref<Font> TextMesh::get_font()
{
    return Wrap(ICalls::TextMesh_get_font(this));
}

void TextMesh::set_font(Ref<Font> value)
{
    ICalls::TextMesh_set_font(this, Raw(value));
}

void TextMesh::set_fontStyle(FontStyle value)
{
    ICalls::TextMesh_set_fontStyle(this, value);
}

TextAnchor TextMesh::get_anchor()
{
    return ICalls::TextMesh_get_anchor(this);
}

float TextMesh::get_characterSize()
{
    return ICalls::TextMesh_get_characterSize(this);
}

void TextMesh::set_characterSize(float value)
{
    ICalls::TextMesh_set_characterSize(this, value);
}

Color TextMesh::get_color()
{
    Color value;
    INTERNAL_get_color(value);
    return value;
}

void TextMesh::set_color(Color value)
{
    INTERNAL_set_color(value);
}

void TextMesh::INTERNAL_get_color(Color& value)
{
    ICalls::TextMesh_INTERNAL_get_color(this, &value);
}

void TextMesh::INTERNAL_set_color(Color& value)
{
    ICalls::TextMesh_INTERNAL_set_color(this, &value);
}

// Registered with no members of its own; HitTest uses it as its result type.
OXBIND_DEFINE_CLASS(QuarnEngine, GUIElement)
void GUIElement::Bind(ClassBuilder<GUIElement>&) {}

OXBIND_DEFINE_CLASS(QuarnEngine, GUIText)
void GUIText::Bind(ClassBuilder<GUIText>& c)
{
    c.Property("material", &GUIText::get_material).AccessorAttribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, GUITexture)
void GUITexture::Bind(ClassBuilder<GUITexture>& c)
{
    // Has no WrapperlessIcall because its accessors call the INTERNAL_ pair registered below, and
    // the mark sits on those two, which make the internal calls.
    c.Property("color", &GUITexture::get_color, &GUITexture::set_color);
    c.Method("INTERNAL_get_color", &GUITexture::INTERNAL_get_color, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_color", &GUITexture::INTERNAL_set_color, Access::Private).Attribute<WrapperlessIcall>();
    // With no getter to pair it with, the setter is registered as a method under its accessor
    // name; set_fontStyle of TextMesh is handled alike.
    c.Method("set_texture", &GUITexture::set_texture).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, GUILayer)
void GUILayer::Bind(ClassBuilder<GUILayer>& c)
{
    c.Method("HitTest", &GUILayer::HitTest);
    // The name is a plain string that the compiler does not compare with the method, so a rename
    // has to change both.
    c.Method("INTERNAL_CALL_HitTest", &GUILayer::INTERNAL_CALL_HitTest, Access::Private).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, TextMesh)
void TextMesh::Bind(ClassBuilder<TextMesh>& c)
{
    c.Property("text", &TextMesh::get_text, &TextMesh::set_text).AccessorAttribute<WrapperlessIcall>();
    c.Property("font", &TextMesh::get_font, &TextMesh::set_font).AccessorAttribute<WrapperlessIcall>();
    c.Method("set_fontStyle", &TextMesh::set_fontStyle).Attribute<WrapperlessIcall>();
    // Registered with a getter alone, so the anchor can be read but not assigned through this
    // property.
    c.Property("anchor", &TextMesh::get_anchor).AccessorAttribute<WrapperlessIcall>();
    c.Property("characterSize", &TextMesh::get_characterSize, &TextMesh::set_characterSize).AccessorAttribute<WrapperlessIcall>();
    c.Property("color", &TextMesh::get_color, &TextMesh::set_color);
    c.Method("INTERNAL_get_color", &TextMesh::INTERNAL_get_color, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_color", &TextMesh::INTERNAL_set_color, Access::Private).Attribute<WrapperlessIcall>();
}
