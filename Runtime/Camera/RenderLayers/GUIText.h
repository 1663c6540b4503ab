#pragma once

// The screen text element: a string laid out by the shared text mesh generator and drawn flat over
// a camera's image with a material, each time a GUI layer draws it; it keeps no mesh. Its anchor
// sits at the transform's world x and y in viewport units, snapped to whole pixels plus a pixel
// offset (pixel-correct mode) or scaled by the transform's scale.

#include <cstdint>
#include <utility>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

class Font;
class TextMeshGenerator2;
namespace Quarn
{
class Material;
}

class GUIText : public GUIElement
{
    REGISTER_DERIVED_CLASS(GUIText, GUIElement)

    GUIText(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // The font and material drawn with: the own ones, else the font's material, else the built-in
    // font's; either may be null.
    std::pair<Font*, Quarn::Material*> GetFontAndMaterial();
    Quarn::Material* GetMaterial() { return GetFontAndMaterial().second; }
    void SetMaterial(Quarn::Material* material);

    void SetText(const char* text) { m_Text = text; }
    const QuarnStr& GetText() const { return m_Text; }
    void SetFont(PPtr<Font> font) { m_Font = font; }
    PPtr<Font> GetFontReference() const { return m_Font; }
    void SetAnchor(int anchor) { m_Anchor = int16_t(anchor); }
    void SetAlignment(int alignment) { m_Alignment = int16_t(alignment); }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    void SetColor(ColorRGBA32 color) { m_Color = color; }
    void SetFontSize(int size) { m_FontSize = size; }
    void SetFontStyle(int style) { m_FontStyle = style; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    void SetTabSize(float size) { m_TabSize = size; }
    void SetRichText(bool richText) { m_RichText = richText; }

protected:
    ~GUIText() override;

private:
    // The layout of the text with this font, and its anchor offset (no alignment correction).
    TextMeshGenerator2& Generate(Font& font, Vector2f& offset);

    QuarnStr m_Text;
    int16_t m_Alignment;
    int16_t m_Anchor;
    float m_LineSpacing;
    float m_TabSize;
    bool m_PixelCorrect;
    bool m_RichText;
    Vector2f m_PixelOffset;
    int m_FontSize;
    int m_FontStyle;
    ColorRGBA32 m_Color;
    PPtr<Font> m_Font;
    PPtr<Quarn::Material> m_Material;
};

void RegisterClass_GUIText();
