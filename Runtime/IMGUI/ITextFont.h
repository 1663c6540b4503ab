#pragma once
// What text layout asks of a font: glyph quads and advances, line spacing and the few stored metrics
// it scales by. The font asset implements it; layout and the text-mesh cache reach fonts only
// through it. Sizes are pixel sizes (0: the font's own), styles the bits 1 bold and 2 italic.

#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/UTF8.h"

struct TextFormatChange;
class Texture;

class ITextFont
{
public:
    // The font object's instance id: cached layouts are keyed by it.
    virtual int GetFontInstanceID() const = 0;
    // The size the stored metrics are for (m_FontSize; 0 when unknown).
    virtual int GetFontSize() const = 0;
    // Distance from the top of a line to the baseline at the font's own size (m_Ascent).
    virtual float GetAscent() const = 0;
    // Glyphs rasterised on demand at any size (m_ConvertCase -2); other fonts have one size only.
    virtual bool IsDynamic() const = 0;

    // The glyph's quad relative to the pen (y measured up from the baseline) and its texture
    // rectangle; flipped when the glyph is stored rotated in the font texture.
    virtual void GetCharacterRenderInfo(unsigned code, int size, int style, Rectf& vertices, Rectf& uvs, bool& flipped) = 0;
    // The glyph's advance; 0 for a glyph the font does not have.
    virtual float GetCharacterWidth(unsigned code, int size, int style) = 0;
    // The line spacing at that size.
    virtual float GetLineSpacing(int size) const = 0;
    // The size whose line spacing is `spacing`.
    virtual float GetFontSizeFromSpacing(float spacing) const = 0;
    // Whether the font has kerning pairs at all (m_KerningValues not empty).
    virtual bool HasKerning() const = 0;
    // The kerning of the pair in the font's kerning order; false when the font has none for it.
    virtual bool GetKerning(unsigned first, unsigned second, float& kerning) const = 0;
    // Makes sure every glyph the text needs (at the sizes and styles its formats ask for) is in the
    // font texture; a rebuilt texture flushes the text-mesh cache.
    virtual void CacheFontForText(const UTF16* text, int length, int size, int style, const TextFormatChange* formats,
                                  int formatCount) = 0;

    // The texture the glyphs are drawn from (the GUI's text material takes it); null when none.
    virtual Texture* GetGlyphTexture() { return nullptr; }

protected:
    ~ITextFont() = default;
};
