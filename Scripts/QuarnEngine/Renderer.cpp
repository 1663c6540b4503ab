/*
 * Forwards calls on renderers, materials, shaders, blits and quality settings to the engine's
 * internal-call functions, then registers the same members with the Oxbind class builder. Ref
 * handles are turned into raw pointers on the way in and wrapped again on the way out. Material
 * access by name first turns the name into an id through Shader::PropertyToID and then takes the
 * id overload, so the engine sees only ids for material properties. The Bind functions at the end
 * must stay in step with the members above, since they list them by name, signature and attribute.
 */
#include "Scripts/QuarnEngine/Renderer.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/Texture.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::Bounds;
using QuarnEngine::Color;
using QuarnEngine::ColorSpace;
using QuarnEngine::Graphics;
using QuarnEngine::Material;
using QuarnEngine::QualitySettings;
using QuarnEngine::Renderer;
using QuarnEngine::RenderTexture;
using QuarnEngine::Shader;
using QuarnEngine::Texture;
using System::String;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// Turns a raw engine result into a Ref. The cast up to System::Object needs T to be a complete
// type, and a header that only forward declares it is not enough.
template<class T>
Ref<T> Wrap(T* object)
{
    return Ref<T>::FromObject(static_cast<System::Object*>(object));
}

// The way back, from Ref to the raw pointer an internal call expects. The cast is static, so
// nothing is checked at run time; it relies on the Ref<T> really holding a T.
template<class T>
T* Raw(const Ref<T>& object)
{
    return static_cast<T*>(object.GetObject());
}

// The property names behind the color and mainTexture shortcuts. A shader that names its property
// differently is not reached through those shortcuts and needs GetColor or GetTexture with its own
// name.
const char kMainColor[] = "_Color";
const char kMainTexture[] = "_MainTex";
} // namespace

bool Renderer::get_enabled()
{
    return ICalls::Renderer_get_enabled(this);
}

void Renderer::set_enabled(bool value)
{
    ICalls::Renderer_set_enabled(this, value);
}

Ref<Material> Renderer::get_material()
{
    return Wrap(ICalls::Renderer_get_material(this));
}

void Renderer::set_material(Ref<Material> value)
{
    ICalls::Renderer_set_material(this, Raw(value));
}

Ref<Material> Renderer::get_sharedMaterial()
{
    return Wrap(ICalls::Renderer_get_sharedMaterial(this));
}

void Renderer::set_sharedMaterial(Ref<Material> value)
{
    ICalls::Renderer_set_sharedMaterial(this, Raw(value));
}

// The internal call returns an untyped System::Array, so the element type is supplied here by the
// Ref that wraps it, not through Wrap.
Ref<Array<Material>> Renderer::get_materials()
{
    return Ref<Array<Material>>::FromObject(ICalls::Renderer_get_materials(this));
}

Bounds Renderer::get_bounds()
{
    return ICalls::Renderer_get_bounds(this);
}

void Renderer::set_sortingLayerName(Ref<String> value)
{
    ICalls::Renderer_set_sortingLayerName(this, Raw(value));
}

int32_t Renderer::get_sortingLayerID()
{
    return ICalls::Renderer_get_sortingLayerID(this);
}

int32_t Renderer::get_sortingOrder()
{
    return ICalls::Renderer_get_sortingOrder(this);
}

void Renderer::set_sortingOrder(int32_t value)
{
    ICalls::Renderer_set_sortingOrder(this, value);
}

// Every name-based Material member goes through here. Code that sets the same property often can
// keep the id and call the int32_t overload, which saves the lookup.
int32_t Shader::PropertyToID(Ref<String> name)
{
    return ICalls::Shader_PropertyToID(Raw(name));
}

// The proxy object already exists at this point; the engine side is created by handing this to the
// internal call along with the source to copy.
Material::Material(Ref<Material> source)
{
    Internal_CreateWithMaterial(this, source);
}

// Static, so the object being set up is an explicit first argument: mono is the new proxy and
// source is the material it is copied from. Swapping them would still compile, as both have the
// same type.
void Material::Internal_CreateWithMaterial(Ref<Material> mono, Ref<Material> source)
{
    ICalls::Material_Internal_CreateWithMaterial(Raw(mono), Raw(source));
}

// Each read makes a new string and looks up its id before the color is fetched, so in a tight loop
// GetColor with a stored id does less work.
Color Material::get_color()
{
    return GetColor(String::New(kMainColor));
}

void Material::set_color(Color value)
{
    SetColor(String::New(kMainColor), value);
}

Ref<Texture> Material::get_mainTexture()
{
    return GetTexture(String::New(kMainTexture));
}

void Material::set_mainTexture(Ref<Texture> value)
{
    SetTexture(String::New(kMainTexture), value);
}

Color Material::GetColor(Ref<String> propertyName)
{
    return GetColor(Shader::PropertyToID(propertyName));
}

Color Material::GetColor(int32_t nameID)
{
    return ICalls::Material_GetColor(this, nameID);
}

void Material::SetColor(Ref<String> propertyName, Color color)
{
    SetColor(Shader::PropertyToID(propertyName), color);
}

// The color is taken by value and then passed on by reference, so the engine gets the address of
// this local copy and the caller's variable is not exposed to it.
void Material::SetColor(int32_t nameID, Color color)
{
    INTERNAL_CALL_SetColor(this, nameID, color);
}

// The address passed on is valid only for the duration of the call, because it points at the
// parameter of SetColor.
void Material::INTERNAL_CALL_SetColor(Ref<Material> self, int32_t nameID, Color& color)
{
    ICalls::Material_INTERNAL_CALL_SetColor(Raw(self), nameID, &color);
}

Ref<Texture> Material::GetTexture(Ref<String> propertyName)
{
    return GetTexture(Shader::PropertyToID(propertyName));
}

Ref<Texture> Material::GetTexture(int32_t nameID)
{
    return Wrap(ICalls::Material_GetTexture(this, nameID));
}

void Material::SetTexture(Ref<String> propertyName, Ref<Texture> texture)
{
    SetTexture(Shader::PropertyToID(propertyName), texture);
}

void Material::SetTexture(int32_t nameID, Ref<Texture> texture)
{
    ICalls::Material_SetTexture(this, nameID, Raw(texture));
}

void Material::SetFloat(Ref<String> propertyName, float value)
{
    SetFloat(Shader::PropertyToID(propertyName), value);
}

void Material::SetFloat(int32_t nameID, float value)
{
    ICalls::Material_SetFloat(this, nameID, value);
}

// The value is stored as a float, which holds integers exactly only up to 16777216 in magnitude;
// 16777217 becomes 16777216. Small numbers such as modes and switches pass unchanged.
void Material::SetInt(Ref<String> propertyName, int32_t value)
{
    SetFloat(propertyName, static_cast<float>(value));
}

bool Material::HasProperty(Ref<String> propertyName)
{
    return HasProperty(Shader::PropertyToID(propertyName));
}

bool Material::HasProperty(int32_t nameID)
{
    return ICalls::Material_HasProperty(this, nameID);
}

int32_t Material::get_renderQueue()
{
    return ICalls::Material_get_renderQueue(this);
}

void Material::set_renderQueue(int32_t value)
{
    ICalls::Material_set_renderQueue(this, value);
}

void Graphics::Blit(Ref<Texture> source, Ref<RenderTexture> dest)
{
    ICalls::Graphics_Blit(Raw(source), Raw(dest));
}

int32_t QualitySettings::get_antiAliasing()
{
    return ICalls::QualitySettings_get_antiAliasing();
}

ColorSpace QualitySettings::get_activeColorSpace()
{
    return ICalls::QualitySettings_get_activeColorSpace();
}

// Registers the enum's names with their values. A value added to ColorSpace needs a line here as
// well to be registered under its name.
OXBIND_DEFINE_ENUM(QuarnEngine, ColorSpace)
{
    c.Value("Uninitialized", ColorSpace::Uninitialized);
    c.Value("Gamma", ColorSpace::Gamma);
    c.Value("Linear", ColorSpace::Linear);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Renderer)
void Renderer::Bind(ClassBuilder<Renderer>& c)
{
    // Both accessors of this property are direct internal calls, so both carry the
    // WrapperlessIcall attribute.
    c.Property("enabled", &Renderer::get_enabled, &Renderer::set_enabled).AccessorAttribute<WrapperlessIcall>();
    c.Property("material", &Renderer::get_material, &Renderer::set_material).AccessorAttribute<WrapperlessIcall>();
    c.Property("sharedMaterial", &Renderer::get_sharedMaterial, &Renderer::set_sharedMaterial).AccessorAttribute<WrapperlessIcall>();
    // Given only a getter, so the property is read-only. The same holds for bounds and
    // sortingLayerID.
    c.Property("materials", &Renderer::get_materials).AccessorAttribute<WrapperlessIcall>();
    c.Property("bounds", &Renderer::get_bounds).AccessorAttribute<WrapperlessIcall>();
    // Registered as a plain method under its accessor name because this class has a setter for it
    // but no getter.
    c.Method("set_sortingLayerName", &Renderer::set_sortingLayerName).Attribute<WrapperlessIcall>();
    c.Property("sortingLayerID", &Renderer::get_sortingLayerID).AccessorAttribute<WrapperlessIcall>();
    c.Property("sortingOrder", &Renderer::get_sortingOrder, &Renderer::set_sortingOrder).AccessorAttribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, Shader)
void Shader::Bind(ClassBuilder<Shader>& c)
{
    c.Method("PropertyToID", &Shader::PropertyToID).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, Material)
void Material::Bind(ClassBuilder<Material>& c)
{
    c.Constructor<Ref<Material>>();
    // Private in the binding as well as in C++; the constructor above is what calls it.
    c.Method("Internal_CreateWithMaterial", &Material::Internal_CreateWithMaterial, Access::Private).Attribute<WrapperlessIcall>();
    // These two properties carry no WrapperlessIcall attribute because their accessors run code of
    // their own: they build the name string and go through the name overloads.
    c.Property("color", &Material::get_color, &Material::set_color);
    c.Property("mainTexture", &Material::get_mainTexture, &Material::set_mainTexture);
    // GetColor has two overloads, so the bare member address would be ambiguous. Overload picks
    // one by its signature, and the spelled-out type must match the declaration exactly.
    c.Method("GetColor", Overload<Color(Ref<String>), Material>(&Material::GetColor));
    c.Method("GetColor", Overload<Color(int32_t), Material>(&Material::GetColor)).Attribute<WrapperlessIcall>();
    c.Method("SetColor", Overload<void(Ref<String>, Color), Material>(&Material::SetColor));
    // Unlike the other id overloads, this one has no WrapperlessIcall attribute, since it is a
    // step in front of INTERNAL_CALL_SetColor. The attribute sits on that method, registered last.
    c.Method("SetColor", Overload<void(int32_t, Color), Material>(&Material::SetColor));
    c.Method("GetTexture", Overload<Ref<Texture>(Ref<String>), Material>(&Material::GetTexture));
    c.Method("GetTexture", Overload<Ref<Texture>(int32_t), Material>(&Material::GetTexture)).Attribute<WrapperlessIcall>();
    c.Method("SetTexture", Overload<void(Ref<String>, Ref<Texture>), Material>(&Material::SetTexture));
    c.Method("SetTexture", Overload<void(int32_t, Ref<Texture>), Material>(&Material::SetTexture)).Attribute<WrapperlessIcall>();
    c.Method("SetFloat", Overload<void(Ref<String>, float), Material>(&Material::SetFloat));
    c.Method("SetFloat", Overload<void(int32_t, float), Material>(&Material::SetFloat)).Attribute<WrapperlessIcall>();
    c.Method("SetInt", &Material::SetInt);
    c.Method("HasProperty", Overload<bool(Ref<String>), Material>(&Material::HasProperty));
    c.Method("HasProperty", Overload<bool(int32_t), Material>(&Material::HasProperty)).Attribute<WrapperlessIcall>();
    c.Property("renderQueue", &Material::get_renderQueue, &Material::set_renderQueue).AccessorAttribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_SetColor", &Material::INTERNAL_CALL_SetColor, Access::Private).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, Graphics)
void Graphics::Bind(ClassBuilder<Graphics>& c)
{
    c.Method("Blit", &Graphics::Blit).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, QualitySettings)
void QualitySettings::Bind(ClassBuilder<QualitySettings>& c)
{
    // Static getters are bound through the same Property call as instance ones, and with no setter
    // both settings are read-only from script.
    c.Property("antiAliasing", &QualitySettings::get_antiAliasing).AccessorAttribute<WrapperlessIcall>();
    c.Property("activeColorSpace", &QualitySettings::get_activeColorSpace).AccessorAttribute<WrapperlessIcall>();
}
