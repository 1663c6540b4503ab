#pragma once
// A font for text-layout tests and benchmarks: every code has the same advance and every glyph is a
// box `advance` wide and `ascent` tall hanging from the pen, with the whole texture as its texture
// rectangle. Fixed metrics by default; a dynamic font scales advance and line spacing by
// size ÷ font size (size 0: the font's own). Kerning pairs are optional; calls to cache glyphs are
// counted.

#include <map>
#include <utility>

#include "Runtime/IMGUI/ITextFont.h"

namespace QuarnTest
{
struct FakeTextFontMetrics
{
    float advance = 10.0F;
    float lineSpacing = 20.0F;
    float ascent = 16.0F;
    int fontSize = 16;
    bool dynamic = false;
};

class FakeTextFont : public ITextFont
{
public:
    explicit FakeTextFont(const FakeTextFontMetrics& metrics = FakeTextFontMetrics());
    virtual ~FakeTextFont() = default;

    void AddKerning(unsigned first, unsigned second, float kerning) { m_Kerning[{first, second}] = kerning; }
    // Codes the font has no glyph for (advance 0).
    void SetMissing(unsigned code) { m_Missing = code; }
    int GetCacheCalls() const { return m_CacheCalls; }
    const FakeTextFontMetrics& GetMetrics() const { return m_Metrics; }

    int GetFontInstanceID() const override { return m_InstanceID; }
    int GetFontSize() const override { return m_Metrics.fontSize; }
    float GetAscent() const override { return m_Metrics.ascent; }
    bool IsDynamic() const override { return m_Metrics.dynamic; }
    void GetCharacterRenderInfo(unsigned code, int size, int style, Rectf& vertices, Rectf& uvs, bool& flipped) override;
    float GetCharacterWidth(unsigned code, int size, int style) override;
    float GetLineSpacing(int size) const override;
    float GetFontSizeFromSpacing(float spacing) const override;
    bool HasKerning() const override { return !m_Kerning.empty(); }
    bool GetKerning(unsigned first, unsigned second, float& kerning) const override;
    void CacheFontForText(const UTF16* text, int length, int size, int style, const TextFormatChange* formats,
                          int formatCount) override;

private:
    float Scale(int size) const;

    FakeTextFontMetrics m_Metrics;
    int m_InstanceID;
    unsigned m_Missing = 0xFFFFFFFFu;
    int m_CacheCalls = 0;
    std::map<std::pair<unsigned, unsigned>, float> m_Kerning;
};
} // namespace QuarnTest
