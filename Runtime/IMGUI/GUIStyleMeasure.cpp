// The size questions layout and text editing ask of a style, and the built-in skin.
#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>

#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/ITextFont.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"

namespace
{
Texture* ResolveImage(const GUIContent& content)
{
    return content.m_Image.IsNull() ? nullptr : static_cast<Texture*>(content.m_Image);
}

// No generator counts as zero size, so callers can add or compare without a test of their own.
Vector2f GeneratorSize(const TextMeshGenerator2* generator)
{
    return generator != nullptr ? Vector2f(generator->GetRect().width, generator->GetRect().height) : Vector2f(0.0f, 0.0f);
}
} // namespace

Vector2f GUIStyle::CalcSize(const GUIContent& content)
{
    // Returns before any text layout. With just one dimension fixed, the full calculation runs and
    // the fixed value replaces its result at the end, without padding added.
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);

    Vector2f text(0.0f, 0.0f);
    if (content.m_Text.length != 0 && m_ImagePosition != kImageOnly)
        text = GeneratorSize(GetGenerator(Rectf(0.0f, 0.0f, 0.0f, 0.0f), content));
    Texture* image = ResolveImage(content);
    Vector2f picture(0.0f, 0.0f);
    // The image counts at its full size here, whereas drawing may shrink it to fit the rectangle.
    if (image != nullptr && m_ImagePosition != kTextOnly)
        picture = Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));

    // Example: text 40 by 16 with a 32 by 32 image on the left and padding of 4 on each side gives
    // 40 + 32 + 8 = 80 wide and 32 + 8 = 40 high.
    float w = 0.0f, h = 0.0f;
    switch (m_ImagePosition)
    {
    case kImageLeft: w = text.x + picture.x; h = std::max(text.y, picture.y); break;
    case kImageAbove: w = std::max(text.x, picture.x); h = text.y + picture.y; break;
    case kImageOnly: w = picture.x; h = picture.y; break;
    case kTextOnly: w = text.x; h = text.y; break;
    default: break;
    }
    // An empty label is one line high.
    if (m_ImagePosition != kImageOnly && content.m_Text.length == 0 && image == nullptr)
        h = GetLineHeight();
    return Vector2f(m_FixedWidth != 0.0f ? m_FixedWidth : w + float(m_Padding.m_Left + m_Padding.m_Right),
                    m_FixedHeight != 0.0f ? m_FixedHeight : h + float(m_Padding.m_Top + m_Padding.m_Bottom));
}

float GUIStyle::CalcHeight(const GUIContent& content, float width)
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    Texture* image = ResolveImage(content);
    const float ih = image != nullptr ? float(image->GetDataHeight()) : 0.0f;
    // The text is laid out at the given width, which includes the padding since GetGenerator takes
    // it off, so wrapped text reports the height of all its lines.
    const float th = GeneratorSize(GetGenerator(Rectf(0.0f, 0.0f, width, 1000.0f), content)).y;
    float h = 0.0f;
    switch (m_ImagePosition)
    {
    case kImageLeft: h = std::max(th, ih); break;
    case kImageAbove: h = ih + th; break;
    case kImageOnly: h = ih; break;
    case kTextOnly: h = th; break;
    default: break;
    }
    return h + float(m_Padding.m_Top) + float(m_Padding.m_Bottom);
}

void GUIStyle::CalcMinMaxWidth(const GUIContent& content, float* minWidth, float* maxWidth)
{
    if (m_FixedWidth != 0.0f)
    {
        *minWidth = *maxWidth = m_FixedWidth;
        // A fixed width is the whole width: neither image nor padding is added, and both results
        // are equal.
        return;
    }
    // A mesh of its own, unwrapped, in white; size and style only with the style's own font.
    ITextFont* font = GetCurrentFont();
    // False when the style's font is unset or did not resolve and a fallback took its place; size
    // and style are then passed as 0.
    const bool ownFont = !m_Font.IsNull() && font != nullptr && font->GetFontInstanceID() == m_Font.GetInstanceID();
    TextMeshGenerator2& mesh = TextMeshGenerator2::Get(content.m_Text, font, m_Alignment, 3, 0.0f, 16.0f, 1.0f, m_RichText, true,
                                                       ColorRGBA32(255, 255, 255, 255), ownFont ? m_FontSize : 0,
                                                       ownFont ? m_FontStyle : 0);
    float maximum = mesh.GetRect().width;
    // Wrapping text may shrink to 32, but text already narrower keeps its width: 120 wide gives 32
    // and 120, 20 wide gives 20 and 20. A 16-pixel image on the left then makes the first pair 48
    // and 136, before padding.
    float minimum = m_WordWrap && maximum >= 32.0f ? 32.0f : maximum;

    if (Texture* image = ResolveImage(content))
    {
        const float iw = float(image->GetDataWidth());
        switch (m_ImagePosition)
        {
        case kImageOnly: minimum = maximum = iw; break;
        case kImageAbove: minimum = std::max(minimum, iw); maximum = std::max(maximum, iw); break;
        case kImageLeft: minimum += iw; maximum += iw; break;
        default: break;
        }
    }
    const float padding = float(m_Padding.m_Left + m_Padding.m_Right);
    *minWidth = minimum + padding;
    *maxWidth = maximum + padding;
}

Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int cursorStringIndex)
{
    TextMeshGenerator2* generator = GetGenerator(rect, content);
    if (generator == nullptr)
        return Vector2f(0.0f, 0.0f);
    // Removes the padding in the same way as GetGenerator, so the cursor is placed in the area the
    // text was laid out for.
    const float x = rect.x + float(m_Padding.m_Left), y = rect.y + float(m_Padding.m_Top);
    const Rectf padded(x, y, (rect.x + rect.width - float(m_Padding.m_Right)) - x,
                       (rect.y + rect.height - float(m_Padding.m_Bottom)) - y);
    // The content offset is added because the padded rectangle does not include it, while
    // DrawContent shifts the text by it; without it the cursor would stand beside the drawn text.
    return generator->GetCursorPosition(padded, cursorStringIndex) + m_ContentOffset + m_ClipOffset;
}

float GUIStyle::GetLineHeight()
{
    ITextFont* font = GetCurrentFont();
    // Without a font the height is 0, so an empty label in CalcSize shrinks to its vertical
    // padding.
    return font != nullptr ? font->GetLineSpacing(m_FontSize) : 0.0f;
}
