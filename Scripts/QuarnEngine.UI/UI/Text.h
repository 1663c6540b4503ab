// QuarnEngine.UI.Text: a string drawn with a font inside the rect transform. The engine's text
// generator lays it out at the canvas's pixel density; the quads come back scaled into the rect
// transform's units and snapped to the pixel grid.
#pragma once

#include "Scripts/QuarnEngine.UI/UI/FontData.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/ILayoutElement.h"
#include "Scripts/QuarnEngine.UI/UI/MaskableGraphic.h"
#include "Scripts/QuarnEngine/TextGenerator.h"

namespace QuarnEngine::UI
{
class Text : public MaskableGraphic, public ILayoutElement
{
    OXBIND_CLASS(Text, MaskableGraphic)
public:
    Text();

    Ref<TextGenerator> get_cachedTextGenerator();
    Ref<TextGenerator> get_cachedTextGeneratorForLayout();
    Ref<Material> get_defaultMaterial() override;
    // The font's texture, else the material's, else the white texture.
    Ref<Texture> get_mainTexture() override;

    // The tracker calls it after the font's texture was rebuilt.
    void FontTextureChanged();

    Ref<Font> get_font();
    void set_font(Ref<Font> value);
    virtual Ref<System::String> get_text() { return m_Text; }
    // Emptying marks only the vertices; a new string marks vertices and layout.
    virtual void set_text(Ref<System::String> value);
    bool get_supportRichText();
    void set_supportRichText(bool value);
    bool get_resizeTextForBestFit();
    void set_resizeTextForBestFit(bool value);
    int32_t get_resizeTextMinSize();
    void set_resizeTextMinSize(int32_t value);
    int32_t get_resizeTextMaxSize();
    void set_resizeTextMaxSize(int32_t value);
    TextAnchor get_alignment();
    void set_alignment(TextAnchor value);
    int32_t get_fontSize();
    void set_fontSize(int32_t value);
    HorizontalWrapMode get_horizontalOverflow();
    void set_horizontalOverflow(HorizontalWrapMode value);
    VerticalWrapMode get_verticalOverflow();
    void set_verticalOverflow(VerticalWrapMode value);
    float get_lineSpacing();
    void set_lineSpacing(float value);
    FontStyle get_fontStyle();
    void set_fontStyle(FontStyle value);

    // Generator units per rect transform unit: the canvas scale for dynamic fonts.
    float get_pixelsPerUnit();
    TextGenerationSettings GetGenerationSettings(Vector2 extents);
    static Vector2 GetTextAnchorPivot(TextAnchor anchor);

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return 0.0f; }
    float get_preferredWidth() override;
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return 0.0f; }
    float get_preferredHeight() override;
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Only with a font; otherwise the renderer keeps what it had.
    void UpdateGeometry() override;
    void OnFillVBO(Ref<VertexList> vbo) override;

    static constexpr float kEpsilon = 0.0001f;
    static Ref<Material> s_DefaultText;

private:
    // Store a changed font setting and mark vertices, then layout.
    template <class T>
    void SetFontValue(T (FontData::*get)(), void (FontData::*set)(T), T value);

    Ref<FontData> m_FontData;

protected:
    Ref<System::String> m_Text;

private:
    Ref<TextGenerator> m_TextCache;
    Ref<TextGenerator> m_TextCacheForLayout;
    bool m_DisableFontTextureChangedCallback = false;
};
} // namespace QuarnEngine::UI
