// QuarnEngine.Renderer, Material, Shader, Graphics and QualitySettings: proxies of the engine's
// renderers and materials and the static graphics calls. Material properties are set by interned
// property id; the name-based members convert the name on every call.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Scripts/QuarnEngine/Bounds.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Component.h"

namespace QuarnEngine
{
class Material;
class RenderTexture;
class Texture;

enum class ColorSpace : int32_t
{
    Uninitialized = -1,
    Gamma = 0,
    Linear = 1
};

class Renderer : public Component
{
    OXBIND_CLASS(Renderer, Component)
public:
    bool get_enabled();
    void set_enabled(bool value);
    // The renderer's own copy of its first material, made on first use.
    Ref<Material> get_material();
    void set_material(Ref<Material> value);
    Ref<Material> get_sharedMaterial();
    void set_sharedMaterial(Ref<Material> value);
    Ref<Oxbind::Array<Material>> get_materials();
    Bounds get_bounds();
    void set_sortingLayerName(Ref<System::String> value);
    int32_t get_sortingLayerID();
    // Kept as a signed 16-bit number.
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
};

class Shader : public Object
{
    OXBIND_CLASS(Shader, Object)
public:
    static int32_t PropertyToID(Ref<System::String> name);
};

class Material : public Object
{
    OXBIND_CLASS(Material, Object)
public:
    // A copy of the source's name, shader and saved properties; a null source raises and leaves
    // this proxy unconnected.
    explicit Material(Ref<Material> source);

    Color get_color();
    void set_color(Color value);
    Ref<Texture> get_mainTexture();
    void set_mainTexture(Ref<Texture> value);
    Color GetColor(Ref<System::String> propertyName);
    Color GetColor(int32_t nameID);
    void SetColor(Ref<System::String> propertyName, Color color);
    void SetColor(int32_t nameID, Color color);
    Ref<Texture> GetTexture(Ref<System::String> propertyName);
    Ref<Texture> GetTexture(int32_t nameID);
    void SetTexture(Ref<System::String> propertyName, Ref<Texture> texture);
    void SetTexture(int32_t nameID, Ref<Texture> texture);
    void SetFloat(Ref<System::String> propertyName, float value);
    void SetFloat(int32_t nameID, float value);
    // Through the float store: there is no integer property.
    void SetInt(Ref<System::String> propertyName, int32_t value);
    bool HasProperty(Ref<System::String> propertyName);
    bool HasProperty(int32_t nameID);
    int32_t get_renderQueue();
    void set_renderQueue(int32_t value);

private:
    static void Internal_CreateWithMaterial(Ref<Material> mono, Ref<Material> source);
    static void INTERNAL_CALL_SetColor(Ref<Material> self, int32_t nameID, Color& color);
};

class Graphics : public System::Object
{
    OXBIND_CLASS(Graphics, System::Object)
public:
    // A null destination draws into the back buffer.
    static void Blit(Ref<Texture> source, Ref<RenderTexture> dest);
};

class QualitySettings : public Object
{
    OXBIND_CLASS(QualitySettings, Object)
public:
    static int32_t get_antiAliasing();
    static ColorSpace get_activeColorSpace();
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::ColorSpace)
