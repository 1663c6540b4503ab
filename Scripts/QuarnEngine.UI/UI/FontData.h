// QuarnEngine.UI.FontData: a text's font settings, stored with the text. Sizes read from older or
// edited data are clamped once the fields are read.
#pragma once

#include "Scripts/QuarnEngine/ISerializationCallbackReceiver.h"
#include "Scripts/QuarnEngine/TextGenerator.h"

namespace QuarnEngine::UI
{
using Oxbind::Ref;

// A plain record: the setters store what they are given, without limiting it or telling anyone.
// Whoever holds the record and shows the text must therefore react to a change itself.
class FontData final : public System::Object, public ISerializationCallbackReceiver
{
    OXBIND_CLASS(FontData, System::Object)
public:
    FontData() = default;
    // A new record with the defaults.
    static Ref<FontData> get_defaultFontData();

    Ref<Font> get_font() { return m_Font; }
    void set_font(Ref<Font> value) { m_Font = value; }
    int32_t get_fontSize() { return m_FontSize; }
    // A size of 500 is kept as 500 here and becomes 300 only if the record is later stored and
    // loaded again.
    void set_fontSize(int32_t value) { m_FontSize = value; }
    FontStyle get_fontStyle() { return m_FontStyle; }
    void set_fontStyle(FontStyle value) { m_FontStyle = value; }
    bool get_bestFit() { return m_BestFit; }
    void set_bestFit(bool value) { m_BestFit = value; }
    int32_t get_minSize() { return m_MinSize; }
    void set_minSize(int32_t value) { m_MinSize = value; }
    int32_t get_maxSize() { return m_MaxSize; }
    void set_maxSize(int32_t value) { m_MaxSize = value; }
    TextAnchor get_alignment() { return m_Alignment; }
    void set_alignment(TextAnchor value) { m_Alignment = value; }
    bool get_richText() { return m_RichText; }
    void set_richText(bool value) { m_RichText = value; }
    HorizontalWrapMode get_horizontalOverflow() { return m_HorizontalOverflow; }
    void set_horizontalOverflow(HorizontalWrapMode value) { m_HorizontalOverflow = value; }
    VerticalWrapMode get_verticalOverflow() { return m_VerticalOverflow; }
    void set_verticalOverflow(VerticalWrapMode value) { m_VerticalOverflow = value; }
    float get_lineSpacing() { return m_LineSpacing; }
    void set_lineSpacing(float value) { m_LineSpacing = value; }

private:
    // The interface demands this method, but the fields are stored as they stand, so there is
    // nothing to prepare.
    void OnBeforeSerialize() override {}
    void OnAfterDeserialize() override;

    // Stays null until a font is set or loaded, also in a record from get_defaultFontData, so
    // readers must expect no font.
    Ref<Font> m_Font;
    // The initialisers from here on are the defaults of a new record. They already lie inside the
    // 0..300 that loading enforces, with 14 between the minimum 10 and the maximum 40.
    int32_t m_FontSize = 14;
    FontStyle m_FontStyle = FontStyle::Normal;
    bool m_BestFit = false;
    int32_t m_MinSize = 10;
    int32_t m_MaxSize = 40;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    bool m_RichText = true;
    HorizontalWrapMode m_HorizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_VerticalOverflow = VerticalWrapMode::Truncate;
    float m_LineSpacing = 1.0f;
};
} // namespace QuarnEngine::UI
