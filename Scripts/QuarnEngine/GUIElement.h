// QuarnEngine.GUIElement, GUIText, GUITexture and GUILayer: the legacy screen GUI, and
// QuarnEngine.TextMesh, text as geometry in the scene. Proxies of the engine's components
// (Runtime/Camera/RenderLayers, Runtime/Filters/Misc/TextMesh).
#pragma once

#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Component.h"
#include "Scripts/QuarnEngine/TextGenerator.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
class Font;
class Material;
class Texture;

class GUIElement : public Behaviour
{
    OXBIND_CLASS(GUIElement, Behaviour)
};

class GUIText : public GUIElement
{
    OXBIND_CLASS(GUIText, GUIElement)
public:
    // The element's own instance of its material, made on first use.
    Ref<Material> get_material();
};

class GUITexture : public GUIElement
{
    OXBIND_CLASS(GUITexture, GUIElement)
public:
    Color get_color();
    void set_color(Color value);
    // Null clears it.
    void set_texture(Ref<Texture> value);

private:
    void INTERNAL_get_color(Color& value);
    void INTERNAL_set_color(Color& value);
};

class GUILayer : public Behaviour
{
    OXBIND_CLASS(GUILayer, Behaviour)
public:
    // The front-most element under the screen point (x and y count), or null.
    Ref<GUIElement> HitTest(Vector3 screenPosition);

private:
    static Ref<GUIElement> INTERNAL_CALL_HitTest(Ref<GUILayer> self, Vector3& screenPosition);
};

class TextMesh : public Component
{
    OXBIND_CLASS(TextMesh, Component)
public:
    Ref<System::String> get_text();
    void set_text(Ref<System::String> value);
    // The built-in font when the mesh has none.
    Ref<Font> get_font();
    void set_font(Ref<Font> value);
    void set_fontStyle(FontStyle value);
    TextAnchor get_anchor();
    float get_characterSize();
    void set_characterSize(float value);
    // Kept as 8-bit channels: reads back quantised to 1/255.
    Color get_color();
    void set_color(Color value);

private:
    void INTERNAL_get_color(Color& value);
    void INTERNAL_set_color(Color& value);
};
} // namespace QuarnEngine
