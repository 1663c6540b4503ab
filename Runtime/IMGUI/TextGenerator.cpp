/*
 * Lays out a text as quads, one per position plus one for a closing line feed, and searches for a
 * fitting font size when asked. GetStringRenderInfo builds a NativeTextGenerator, calls Setup and,
 * if that succeeds, ProcessString; best fit repeats this at other scales. The pen moves right and
 * down from the origin, and finished lines are aligned around x = 0. At the end the result is
 * moved by anchor and pivot and its y is flipped. Quads are written straight into the vertex array
 * of ScriptingTextGenerator, which must not be resized during layout.
 */
#include "Runtime/IMGUI/TextGenerator.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

#include "Runtime/IMGUI/ITextFont.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Anchors run in rows of three, so the column decides: anchor 5, the right column of the middle
// row, gives kRight.
const int kTextAnchorToAlignment[9] = {kLeft, kCenter, kRight, kLeft, kCenter, kRight, kLeft, kCenter, kRight};

namespace
{
// Every array of a generation carries this label.
constexpr MemLabelId kTextLabel = kMemFont;
// Vertex indices are 16-bit: longer texts are laid out up to this many positions.
constexpr int kMaxCharsFor16BitIndices = 16382;

// floor(size × scale + 0.5), kept within 0 to the largest font size (NaN gives 0).
int ScaledSize(int size, float scale)
{
    const float scaled = std::floor(float(size) * scale + 0.5F);
    if (!(scaled >= 0.0F))
        return 0;
    return scaled > float(kMaxTextFontSize) ? kMaxTextFontSize : int(scaled);
}

// The two triangles of quad `quad`: (1, 2, 0) and (2, 3, 0).
inline void WriteQuadIndices(dynamic_array<uint16_t>& indices, int quad, int maxChars)
{
    const size_t size = indices.size();
    // Room for every quad still to come at once: one allocation per list.
    if (size + 6 > indices.capacity())
        indices.reserve(size + 6 * (size_t(maxChars) + 1 - size_t(quad)));
    indices.resize_uninitialized(size + 6);
    uint16_t* six = indices.data() + size;
    // quad is at most 16382, so base + 3 is at most 65531 and fits 16 bits. Quad 2 has base 8 and
    // writes 9, 10, 8, 10, 11, 8.
    const uint16_t base = uint16_t(4 * quad);
    six[0] = uint16_t(base + 1);
    six[1] = uint16_t(base + 2);
    six[2] = base;
    six[3] = uint16_t(base + 2);
    six[4] = uint16_t(base + 3);
    six[5] = base;
}

// Collapses the four corners into one point. Normal, tangent and uv1 keep the values InitVerts
// gave them.
void SetQuad(UI::UIVertex* quad, const Vector3f& position, ColorRGBA32 color)
{
    for (int k = 0; k < 4; ++k)
    {
        quad[k].position = position;
        quad[k].color = color;
        quad[k].uv0 = Vector2f(0, 0);
    }
}
} // namespace

// The font is used at once and must not be null; GetStringRenderInfo returns earlier in that case.
// Size 0 means the font's own size, and m_Size holds the scaled result: 20 at scale 1.5 is 30.
// Members initialise in declaration order, so m_Size has to be declared before m_FormatStack,
// which takes it as its base size.
NativeTextGenerator::NativeTextGenerator(const UTF16String& text, ITextFont* font, ColorRGBA32 color, int size,
                                         const Vector2f& extents, bool richText, int fontStyle, float lineSpacing,
                                         int alignment, int tabSize, bool pixelCorrect, float scale,
                                         bool generateOutOfBounds, UIVertexArray* vertices)
    : m_Format(kTextLabel)
    , m_Indices{dynamic_array<uint16_t>(kTextLabel), dynamic_array<uint16_t>(kTextLabel), dynamic_array<uint16_t>(kTextLabel),
                dynamic_array<uint16_t>(kTextLabel), dynamic_array<uint16_t>(kTextLabel), dynamic_array<uint16_t>(kTextLabel),
                dynamic_array<uint16_t>(kTextLabel), dynamic_array<uint16_t>(kTextLabel)}
    , m_Vertices(vertices)
    , m_Font(font)
    , m_Size(ScaledSize(size == 0 ? font->GetFontSize() : size, scale))
    , m_Text(text)
    , m_Alignment(alignment)
    , m_Extents(extents)
    , m_RichText(richText)
    , m_PixelCorrect(pixelCorrect)
    , m_FontStyle(fontStyle)
    , m_TabSize(tabSize)
    , m_LineSpacingFactor(lineSpacing)
    , m_Scale(scale)
    , m_GenerateOutOfBounds(generateOutOfBounds)
    , m_Pen(0, 0, 0)
    , m_FormatStack(color, m_Size, fontStyle)
    , m_CharLineHeights(kTextLabel)
    , m_CursorPositions(kTextLabel)
    , m_LineStarts(kTextLabel)
    , m_LineHeights(kTextLabel)
    , m_CharWidths(kTextLabel)
{
}

float NativeTextGenerator::Snap(float value) const
{
    if (!m_PixelCorrect)
        return value;
    // floor(value + 0.5) without a library call: below 2^23 the integer part is exact in an int,
    // above it (and for NaN and infinities) the value is already whole.
    const float shifted = value + 0.5F;
    // Written as a negated "less than" so that NaN leaves here too. Converting such values to int
    // would be undefined.
    if (!(std::fabs(shifted) < 8388608.0F))
        return shifted;
    const float truncated = float(int(shifted));
    // The conversion cuts toward zero, which is one too high for negative fractions: -1.2 shifts
    // to -0.7 and truncates to 0, and the comparison takes off 1 to give -1.
    return truncated - float(truncated > shifted);
}

float NativeTextGenerator::TopFormatLineHeight() const
{
    return Snap(m_Font->GetLineSpacing(m_FormatStack.Top().size) * m_LineSpacingFactor);
}

// Runs once per generator, before ProcessString: it turns m_TabSize from a number of spaces into a
// pixel width, and a second run would multiply it again. The result tells whether a line of the
// smallest height fits extents.y.
bool NativeTextGenerator::Setup()
{
    if (m_RichText)
        GetFormatString(m_Text, m_Format, m_Scale);

    // Tag sizes are already scaled by the parser.
    m_MaterialCount = 1;
    int smallestSize = m_Size;
    for (TextFormatChange& change : m_Format)
    {
        // A closing size tag has size 0 and counts as the base size. The smallest size found sets
        // the height a line starts with, before its characters raise it.
        if (change.flags & kFormatSize)
            smallestSize = std::min(smallestSize, change.size != 0 ? change.size : m_Size);
        // The highest number used plus one becomes the material count. The unsigned comparison
        // also catches negative numbers.
        if (change.flags & (kFormatMaterial | kFormatImage))
        {
            // The stored change itself takes material 0, so no ninth index list is ever selected.
            if (unsigned(change.material) >= unsigned(kMaxTextMaterials))
            {
                // The closing record of a quad repeats its material number, so warning for
                // openings alone gives one message per tag.
                if ((change.flags & kFormatPop) == 0)
                    WarningString(Format("Only %d materials are allowed per TextMesh.", int(kMaxTextMaterials)));
                change.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, change.material + 1);
        }
    }

    // The space is requested by itself because its width is measured below even if the text has
    // none. Both requests precede the measuring, and the second needs the formats already parsed.
    const UTF16 space = ' ';
    m_Font->CacheFontForText(&space, 1, m_Size, m_FontStyle, nullptr, 0);
    m_Font->CacheFontForText(m_Text.text, m_Text.length, m_Size, m_FontStyle, m_Format.data(), int(m_Format.size()));

    // A stop narrower than a pixel cannot advance: such tabs advance like spaces (stop 0).
    float spaceAdvance = m_Font->GetCharacterWidth(' ', m_Size, m_FontStyle);
    if (spaceAdvance == 0.0F)
        spaceAdvance = 4.0F;
    // A space advance of 5.5 with a tab size of 4 gives a stop of 22 pixels. The cap below keeps
    // the conversion to int in range.
    const float tabStop = spaceAdvance * float(m_TabSize);
    m_TabSize = tabStop >= 1.0F ? int(std::min(tabStop, float(1 << 24))) : 0;

    m_FontHasKerning = m_Font->HasKerning();
    m_TopLineHeight = TopFormatLineHeight();
    m_BaseLineHeight = Snap(m_Font->GetLineSpacing(smallestSize) * m_LineSpacingFactor);
    m_LineHeight = m_BaseLineHeight;
    m_CharLineHeights.resize_uninitialized(0);
    m_Pen = Vector3f(0, 0, 0);

    m_MaxChars = m_Text.length;
    // At 16382 characters the quads need 65532 vertices; one more character reaches 65536 and the
    // text is cut. The 64-bit product cannot overflow for long texts.
    if (4 * int64_t(m_MaxChars) + 4 >= 65536)
        m_MaxChars = kMaxCharsFor16BitIndices;

    // Tag characters and tabs write no cursor position or width of their own: they read as zero.
    m_CursorPositions.resize_uninitialized(0);
    // Emptied first so that all entries are set to zero, not just added ones. The extra entry
    // belongs to the closing line feed.
    m_CursorPositions.resize_initialized(size_t(m_MaxChars) + 1, Vector2f(0, 0));
    m_CharWidths.resize_uninitialized(0);
    m_CharWidths.resize_initialized(size_t(m_MaxChars) + 1, 0.0F);
    m_CharLineHeights.reserve(size_t(m_MaxChars) + 1);
    m_Vertices->resize_uninitialized(4 * size_t(m_MaxChars) + 4);
    // Raw pointers into the caller's array, taken after it has its full size; a later reallocation
    // would leave them dangling.
    m_QuadWrite = m_QuadBase = m_Vertices->data();

    m_Fits = m_BaseLineHeight <= m_Extents.y;
    return m_Fits;
}

// Keeps one quad and one m_CharLineHeights entry per position reached, so quad k belongs to
// position k. A single letter between an opening and a closing bold tag has 8 units and gives 9
// quads: 7 empty ones for the tags, the letter, and the closing line feed.
bool NativeTextGenerator::ProcessString()
{
    const UTF16* text = m_Text.text;
    int nextFormat = m_Format.empty() ? INT_MAX : m_Format[0].start;
    for (m_CharIndex = 0; m_CharIndex <= m_MaxChars; ++m_CharIndex)
    {
        // ApplyFormatChanges may move m_CharIndex and has already stored the height for the
        // position where it ends; pushing another one here would put the heights out of step.
        if (nextFormat <= m_CharIndex)
        {
            ApplyFormatChanges();
            nextFormat = m_FormatIndex < int(m_Format.size()) ? m_Format[size_t(m_FormatIndex)].start : INT_MAX;
        }
        else
            m_CharLineHeights.push_back(m_TopLineHeight);
        const int i = m_CharIndex;
        // The closing line feed ends the last line.
        const unsigned code = i < m_MaxChars ? text[i] : '\n';
        m_CursorPositions[size_t(i)] = Vector2f(m_Pen.x, m_Pen.y);
        // Glyphs first: they are most of any text.
        if (code > ' ')
        {
            if (!InsertCharacter(code))
                return false;
        }
        else if (code == '\t' && m_TabSize >= 1)
        {
            if (!InsertTab())
                return false;
        }
        else if (code == ' ' || code == '\t')
            InsertSpace();
        else if (code == '\n')
        {
            if (!InsertLineBreak())
            {
                // The closing line feed has no line after it, so missing room below it does not
                // count. After a line feed in the text it does, and m_Fits is cleared.
                m_Fits = m_Fits && i == m_MaxChars;
                if (!m_GenerateOutOfBounds)
                    return m_Fits;
            }
        }
        else if (!InsertCharacter(code))
            return false;
    }
    return m_Fits;
}

void NativeTextGenerator::ApplyFormatChanges()
{
    // Takes adjacent tags in one go: an opening bold tag at 0 moves m_CharIndex to 3, where an
    // opening italic tag starts, and that one moves it to 6.
    while (m_FormatIndex < int(m_Format.size()) && m_Format[size_t(m_FormatIndex)].start <= m_CharIndex)
    {
        const TextFormatChange& change = m_Format[size_t(m_FormatIndex)];
        const int first = m_CharIndex;
        m_CharIndex += change.skip;
        // A tag running past the laid-out text: its positions up to the end still get their quads,
        // so quad k stays position k.
        const bool cut = m_CharIndex > m_MaxChars;
        if (cut)
            m_CharIndex = m_MaxChars;
        // Tag characters store the height the line has already reached, so that they do not raise
        // it.
        for (int p = first; p < m_CharIndex; ++p)
        {
            WriteEmptyQuad();
            m_CharLineHeights.push_back(m_LineHeight);
        }
        if (cut)
        {
            m_CharLineHeights.push_back(m_LineHeight);
            return;
        }
        // Pushed before InsertImage, which reads the quad's own size, colour and material from the
        // top of the stack.
        m_FormatStack.PushFormat(change);
        if ((change.flags & kFormatImage) && (change.flags & kFormatPop) == 0)
            InsertImage(change);
        ++m_FormatIndex;
    }
    // Kept until the next tag, since the value depends on nothing that changes between tags.
    m_TopLineHeight = TopFormatLineHeight();
    m_CharLineHeights.push_back(m_TopLineHeight);
}

void NativeTextGenerator::InsertImage(const TextFormatChange& change)
{
    // The image takes the quad of the tag's last character.
    m_QuadWrite -= 4;
    const int p = m_CharIndex - 1;
    const FormatStack::Format& format = m_FormatStack.Top();
    const int fontSize = m_Font->GetFontSize();
    const float ascent = m_Font->GetAscent();
    const int size = format.size != 0 ? format.size : fontSize;
    // With ascent 16 at font size 20, an image of size 40 is 32 high. Its width follows the shape
    // of the uv rectangle: 1 wide by 0.5 high gives 64.
    const float h = fontSize != 0 ? ascent * float(size) / float(fontSize) : ascent;
    Rectf uv = change.imageRect;
    float w = h * (uv.width / uv.height);
    // Unreadable parameters or a zero height give an image of no width: no NaN reaches the pen.
    if (!std::isfinite(w) || !std::isfinite(uv.x) || !std::isfinite(uv.y) || uv.height == 0.0F)
    {
        w = 0.0F;
        uv = Rectf(0, 0, 0, 0);
    }
    const float x = m_Pen.x;
    const float y = m_Pen.y;
    const float z = m_Pen.z;
    UI::UIVertex* quad = m_QuadWrite;
    quad[0].position = Vector3f(x, y + ascent - h, z);
    quad[1].position = Vector3f(x + w, y + ascent - h, z);
    quad[2].position = Vector3f(x + w, y + ascent, z);
    quad[3].position = Vector3f(x, y + ascent, z);
    // y grows downwards during layout, so the corners at y + ascent - h are the upper ones and
    // take the larger v.
    quad[0].uv0 = Vector2f(uv.x, uv.y + uv.height);
    quad[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
    quad[2].uv0 = Vector2f(uv.x + uv.width, uv.y);
    quad[3].uv0 = Vector2f(uv.x, uv.y);
    for (int k = 0; k < 4; ++k)
        quad[k].color = format.color;
    m_QuadWrite += 4;
    m_Pen.x += Snap(w);
    m_LineWidth = m_Pen.x;
    m_LineHeight = std::max(m_LineHeight, w);
    WriteQuadIndices(m_Indices[format.material], p, m_MaxChars);
}


void NativeTextGenerator::WriteEmptyQuad()
{
    // No indices go with this quad, so it is not drawn; it keeps the numbering of later quads in
    // step with the text.
    SetQuad(m_QuadWrite, m_Pen, m_FormatStack.Top().color);
    m_QuadWrite += 4;
}

float NativeTextGenerator::MaxCharLineHeight(int first, int last) const
{
    // The range is empty when a line breaks before its first character; the height at that
    // character is used then.
    if (last < first)
        return m_CharLineHeights[size_t(first)];
    float height = m_CharLineHeights[size_t(first)];
    for (int k = first + 1; k <= last; ++k)
        height = std::max(height, m_CharLineHeights[size_t(k)]);
    return height;
}

void NativeTextGenerator::MoveCharacters(int firstChar, int count, const Vector2f& offset, bool moveCursors)
{
    if (count <= 0)
        return;
    OffsetCharacters(offset, m_QuadBase + 4 * firstChar, moveCursors ? m_CursorPositions.data() + firstChar : nullptr, count);
}

void NativeTextGenerator::FixLineOffset(float width, int firstChar, int count)
{
    float shift;
    // Lines are laid out from x = 0. After this a centred line straddles 0 and a right-aligned one
    // ends there, which GetBounds and GetTextOffset build on. With pixel correction a centred
    // width of 101 moves by -Snap(50.5), which is -51.
    if (m_Alignment == kCenter)
        shift = -Snap(width * 0.5F);
    else if (m_Alignment == kRight)
        shift = -width;
    else
        return;
    if (count <= 0)
        return;
    UI::UIVertex* vertex = m_QuadBase + 4 * firstChar;
    for (int k = 0; k < 4 * count; ++k)
        vertex[k].position.x += shift;
    Vector2f* cursor = m_CursorPositions.data() + firstChar;
    for (int k = 0; k < count; ++k)
        cursor[k].x += shift;
}

// How far a line's quads move down so that they sit on the baseline its height calls for. It reads
// m_LineHeight, which must hold that line's height at the call. For a dynamic font with ascent 16
// and size 20, a height matching size 40 gives 16 * (2 - 1) = 16.
float NativeTextGenerator::GetFontAscentForSize() const
{
    float shift;
    if (m_Font->IsDynamic())
    {
        const int fontSize = m_Font->GetFontSize();
        if (fontSize == 0)
            return 0.0F;
        const float size = m_Font->GetFontSizeFromSpacing(m_LineHeight / m_LineSpacingFactor);
        shift = Snap(m_Font->GetAscent() * (size / float(fontSize) - 1.0F));
    }
    else
        shift = m_LineHeight - m_BaseLineHeight;
    // The division above can give a non-finite value when the line spacing factor is 0; the line
    // then stays where it is.
    return std::isfinite(shift) ? shift : 0.0F;
}

// Places the glyph at the pen first and tests the width afterwards. On overflow the quads from
// m_WordStart on, this one included, move to the next line instead of being laid out again. The
// result is false when the height limit ends the layout.
bool NativeTextGenerator::InsertCharacter(unsigned code)
{
    const int i = m_CharIndex;
    const FormatStack::Format format = m_FormatStack.Top();
    Rectf glyph;
    Rectf uv;
    bool flipped = false;
    m_Font->GetCharacterRenderInfo(code, format.size, format.style, glyph, uv, flipped);
    float advance = m_Font->GetCharacterWidth(code, format.size, format.style);
    if (m_PixelCorrect)
    {
        advance = Snap(advance);
        glyph = Rectf(Snap(glyph.x), Snap(glyph.y), Snap(glyph.width), Snap(glyph.height));
    }
    m_CharWidths[size_t(i)] = advance;

    if (m_FontHasKerning && m_PrevChar != -1)
    {
        float kerning = 0.0F;
        if (m_Font->GetKerning(unsigned(m_PrevChar), code, kerning))
        {
            const int fontSize = m_Font->GetFontSize();
            // Scales the pair's kerning from the font's own size to the text's; if either size is
            // 0 the stored value is used.
            if (m_Size != 0 && fontSize != 0)
                kerning = Snap(kerning * float(m_Size) / float(fontSize));
            m_Pen.x += kerning;
        }
    }

    // Computed in locals first: the vertex stores could otherwise alias the generator's own floats.
    const float left = m_Pen.x + glyph.x;
    const float right = left + glyph.width;
    // glyph.y is measured up from the baseline while the pen's y grows downwards, hence the
    // subtraction.
    const float top = m_Pen.y - glyph.y;
    const float bottom = top - glyph.height;
    const float z = m_Pen.z;
    const float u0 = uv.x, u1 = uv.x + uv.width, v0 = uv.y, v1 = uv.y + uv.height;
    UI::UIVertex* quad = m_QuadWrite;
    quad[0].position = Vector3f(left, top, z);
    quad[1].position = Vector3f(right, top, z);
    quad[2].position = Vector3f(right, bottom, z);
    quad[3].position = Vector3f(left, bottom, z);
    // For a rotated glyph corners 0 and 2 trade texture coordinates, while 1 and 3 keep theirs.
    quad[0].uv0 = flipped ? Vector2f(u1, v0) : Vector2f(u0, v1);
    quad[1].uv0 = Vector2f(u1, v1);
    quad[2].uv0 = flipped ? Vector2f(u0, v1) : Vector2f(u1, v0);
    quad[3].uv0 = Vector2f(u0, v0);
    quad[0].color = quad[1].color = quad[2].color = quad[3].color = format.color;
    m_QuadWrite = quad + 4;
    WriteQuadIndices(m_Indices[format.material], i, m_MaxChars);
    m_LineHeight = std::max(m_LineHeight, m_CharLineHeights[size_t(i)]);

    // A width of 0 or less turns wrapping off. The pen has not yet moved past this character, so
    // its advance is added for the test.
    if (m_Extents.x > 0.0F && m_Pen.x + advance > m_Extents.x)
    {
        // No space or tab on this line: the break goes before this character.
        if (m_WordStart == m_LineStart)
        {
            // With a width of 50 and advances of 20, the third character finds the pen at 40: the
            // first two stay, and it starts the next line.
            m_WordStart = i;
            m_WordWidth = 0.0F;
            m_SpaceRunStartX = m_WordStartX = m_Pen.x;
        }
        // Heights are collected anew from the positions, because m_LineHeight already includes the
        // word that is about to leave this line.
        float finishedHeight = MaxCharLineHeight(m_LineStart, m_WordStart - 1);
        const float nextHeight = std::max(m_BaseLineHeight, MaxCharLineHeight(m_WordStart, i));
        bool stop = false;
        // With the pen at y 20 and both heights 20, extents.y must be at least 60. If layout stops
        // here the unfinished word stays on this line, so the height is taken again up to the last
        // character kept.
        if (finishedHeight + m_Pen.y + nextHeight > m_Extents.y)
        {
            m_Fits = false;
            if (!m_GenerateOutOfBounds)
            {
                stop = true;
                finishedHeight = MaxCharLineHeight(m_LineStart, i - 1);
            }
        }
        // The finished line sits on its own baseline: the shift follows its height.
        m_LineHeight = finishedHeight;
        const float shift = GetFontAscentForSize();
        m_LineHeight = nextHeight;
        if (shift != 0.0F)
            MoveCharacters(m_LineStart, stop ? i - m_LineStart : m_WordStart - m_LineStart, Vector2f(0, shift), true);
        m_LineStarts.push_back(m_LineStart);
        m_LineHeights.push_back(finishedHeight);

        if (stop)
        {
            // This character is not laid out: its quad and indices go.
            m_QuadWrite -= 4;
            dynamic_array<uint16_t>& indices = m_Indices[format.material];
            indices.resize_uninitialized(indices.size() - 6);
            const float width = m_Pen.x - m_SpaceRunWidth;
            // Trailing spaces are left out of both the width and the characters moved.
            FixLineOffset(width, m_LineStart, i - m_LineStart - m_SpaceRunCount);
            m_MaxLineWidth = std::max(m_MaxLineWidth, width);
            m_Pen.y += finishedHeight;
            return false;
        }

        // Pending spaces belong to the finished line: neither the next line nor the bounds count them.
        FixLineOffset(m_SpaceRunStartX, m_LineStart, m_WordStart - m_LineStart);
        m_MaxLineWidth = std::max(m_MaxLineWidth, m_SpaceRunStartX);
        m_Pen.y += finishedHeight;
        // With advances of 10 and a width of 45, "ab cd" overflows at d, when m_SpaceRunStartX is
        // 20, m_WordStartX 30 and the pen 40. The finished line is 20 wide, c and d move left by
        // 30, and the pen returns to 10, where d now stands.
        MoveCharacters(m_WordStart, i - m_WordStart + 1, Vector2f(-m_WordStartX, finishedHeight), true);
        m_Pen.x -= m_WordStartX;
        m_LineWidth = m_WordWidth;
        m_LineStart = m_WordStart;
        m_WordStartX = 0.0F;
        m_SpaceRunWidth = 0.0F;
        m_SpaceRunCount = 0;
    }

    m_WordWidth += advance;
    m_Pen.x += advance;
    // Pending spaces are added to the line's width once a character follows them, so trailing ones
    // stay out of it.
    m_LineWidth += m_SpaceRunWidth + advance;
    m_SpaceRunWidth = 0.0F;
    m_SpaceRunCount = 0;
    m_PrevChar = int(code);
    return true;
}

// A space does not break the line and may run past the width; it makes the next position the word
// start, where InsertCharacter can break. Tabs come here too when m_TabSize is 0, and so take the
// width of a space.
void NativeTextGenerator::InsertSpace()
{
    const int i = m_CharIndex;
    WriteEmptyQuad();
    const FormatStack::Format& format = m_FormatStack.Top();
    const float advance = m_Font->GetCharacterWidth(' ', format.size, format.style);
    m_CharWidths[size_t(i)] = advance;
    if (m_SpaceRunCount == 0)
        m_SpaceRunStartX = m_Pen.x;
    m_SpaceRunWidth += advance;
    ++m_SpaceRunCount;
    m_WordStart = i + 1;
    m_WordWidth = 0.0F;
    m_Pen.x += advance;
    m_WordStartX = m_Pen.x;
}

bool NativeTextGenerator::InsertTab()
{
    const int i = m_CharIndex;
    if (m_SpaceRunCount == 0)
        m_SpaceRunStartX = m_Pen.x;
    m_SpaceRunWidth = 0.0F;
    m_SpaceRunCount = 0;
    // The next stop lies beyond the pen: with stops of 22, a pen at 22 or at 30 goes to 44.
    // ProcessString calls this for m_TabSize of at least 1, so the division is defined.
    const double stop = double(m_TabSize) * (std::floor(double(m_Pen.x) / double(m_TabSize)) + 1.0);
    const float next = float(stop);
    if (m_Extents.x <= 0.0F || next <= m_Extents.x)
    {
        m_CharWidths[size_t(i)] = next - m_Pen.x;
        m_Pen.x = next;
        // Unlike a trailing space, a tab counts towards the line's width, together with the spaces
        // before it.
        m_LineWidth = next;
        WriteEmptyQuad();
        m_WordStart = i + 1;
        m_WordWidth = 0.0F;
        m_WordStartX = m_Pen.x;
        return true;
    }
    // The tab breaks the line.
    WriteEmptyQuad();
    m_CharWidths[size_t(i)] = 0.0F;
    if (!CloseLine(i, true))
    {
        // With m_GenerateOutOfBounds layout goes on past the limit, but the text is still reported
        // as not fitting.
        m_Fits = false;
        return m_GenerateOutOfBounds;
    }
    return true;
}

bool NativeTextGenerator::InsertLineBreak()
{
    WriteEmptyQuad();
    m_CharWidths[size_t(m_CharIndex)] = 0.0F;
    return CloseLine(m_CharIndex, false);
}

bool NativeTextGenerator::CloseLine(int index, bool moveCursors)
{
    // The character at index ends the line and belongs to it; the next line starts behind it.
    const int count = index - m_LineStart + 1;
    FixLineOffset(m_LineWidth, m_LineStart, count);
    const float shift = GetFontAscentForSize();
    if (shift != 0.0F)
        MoveCharacters(m_LineStart, count, Vector2f(0, shift), moveCursors);
    m_LineStarts.push_back(m_LineStart);
    m_LineHeights.push_back(m_LineHeight);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
    m_Pen.y += m_LineHeight;
    // Whether the next line passes the height limit: without generate-out-of-bounds nothing more is
    // laid out; with it the line is reset anyway and the caller learns that it did not fit.
    const bool passes = m_Pen.y + m_CharLineHeights[size_t(index)] > m_Extents.y;
    if (passes && !m_GenerateOutOfBounds)
        return false;
    m_LineHeight = m_BaseLineHeight;
    m_Pen.x = 0.0F;
    m_LineWidth = 0.0F;
    m_SpaceRunWidth = 0.0F;
    m_SpaceRunCount = 0;
    // Equal starts mean that the new line has no break point yet. m_WordStartX and m_WordWidth
    // need no reset: InsertCharacter sets them when it breaks such a line, and a space or tab sets
    // them otherwise.
    m_WordStart = m_LineStart = index + 1;
    return !passes;
}

Rectf NativeTextGenerator::GetBounds() const
{
    // m_Pen.y is the sum of the finished lines' heights. The x below mirrors FixLineOffset,
    // applied to the widest line.
    Rectf bounds(0, 0, 0, m_Pen.y);
    bounds.width = Snap(m_MaxLineWidth);
    if (m_Alignment == kCenter)
        bounds.x = -Snap(m_MaxLineWidth * 0.5F);
    else if (m_Alignment == kRight)
        bounds.x = -bounds.width;
    return bounds;
}

// Works in layout coordinates, with y down, while pivot.y counts from the bottom. Extents 200 by
// 100, a height difference of 60, anchor 4 and pivot (0.5, 0.5) give x = 100 - 100 = 0 and y = 30
// - 50 = -20; after the caller's flip the 40 high text is centred on the pivot. An anchor outside
// 0 to 8 counts as upper left.
Vector3f NativeTextGenerator::GetTextOffset(const Vector2f& extents, float heightDifference, int anchor,
                                            const Vector2f& pivot, bool pixelCorrect)
{
    auto snap = [pixelCorrect](float v) { return pixelCorrect ? std::floor(v + 0.5F) : v; };
    const int column = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
    const int row = anchor >= 0 && anchor <= 8 ? anchor / 3 : 0;
    float x = column == 0 ? 0.0F : column == 1 ? snap(extents.x * 0.5F) : snap(extents.x);
    x -= pivot.x * extents.x;
    float y = row == 0 ? 0.0F : row == 1 ? snap(heightDifference * 0.5F) : snap(heightDifference);
    y -= (1.0F - pivot.y) * extents.y;
    return Vector3f(x, y, 0.0F);
}

void NativeTextGenerator::OffsetCharacters(const Vector2f& offset, UI::UIVertex* firstVertex, Vector2f* firstCursor, int count)
{
    for (int k = 0; k < 4 * count; ++k)
    {
        firstVertex[k].position.x += offset.x;
        firstVertex[k].position.y += offset.y;
    }
    if (firstCursor != nullptr)
        for (int k = 0; k < count; ++k)
        {
            firstCursor[k].x += offset.x;
            firstCursor[k].y += offset.y;
        }
}

// ---- ScriptingTextGenerator ---------------------------------------------------------------------

ScriptingTextGenerator::ScriptingTextGenerator() : m_Vertices(kTextLabel), m_Characters(kTextLabel), m_Lines(kTextLabel) {}

// Emptied first so that each vertex takes the default. Layout writes position, colour and uv0; the
// other fields reach the result as set here.
void ScriptingTextGenerator::InitVerts(int n)
{
    UI::UIVertex vertex;
    vertex.position = Vector3f(0, 0, 0);
    vertex.normal = Vector3f(0, 0, -1);
    vertex.color = ColorRGBA32(255, 255, 255, 255);
    vertex.uv0 = Vector2f(0, 0);
    vertex.uv1 = Vector2f(0, 0);
    vertex.tangent = Vector4f(1, 0, 0, -1);
    m_Vertices.resize_uninitialized(0);
    m_Vertices.resize_initialized(4 * size_t(std::max(n, 0)) + 4, vertex);
}

// The elements are left uninitialised, so the caller has to fill both arrays completely, as
// GetStringRenderInfo does.
void ScriptingTextGenerator::InitCharAndLineInfo(int lineCount, int charCount)
{
    m_Lines.resize_uninitialized(size_t(std::max(lineCount, 0)));
    m_Characters.resize_uninitialized(size_t(std::max(charCount, 0)));
}

void ScriptingTextGenerator::GetStringRenderInfo(const std::string& text, ITextFont* font, ColorRGBA32 color, int fontSize,
                                                 float lineSpacing, int fontStyle, bool richText, bool bestFit, int minSize,
                                                 int maxSize, int verticalMode, int horizontalMode, bool updateBounds,
                                                 int anchor, const Vector2f& extents, const Vector2f& pivot,
                                                 bool generateOutOfBounds)
{
    // Set again in the last step, so a null font leaves the result marked invalid.
    m_Valid = false;
    if (font == nullptr)
        return;

    maxSize = std::max(maxSize, minSize);
    const int alignment = anchor >= 0 && anchor <= 8 ? kTextAnchorToAlignment[anchor] : kLeft;
    Vector2f working = extents;
    // The height and width tests then need no separate case for overflow.
    if (verticalMode == kVerticalOverflow)
        working.y = FLT_MAX;
    if (horizontalMode == kHorizontalOverflow)
        working.x = FLT_MAX;
    if (fontSize == 0)
        fontSize = font->GetFontSize();

    // UTF-8 takes at least one byte per UTF-16 unit, so the byte length gives enough vertices.
    // Setup then only shortens the array, and the defaults from InitVerts survive.
    const int byteLength = int(text.size());
    InitVerts(byteLength);
    const UTF16String utf16(text.c_str());

    int startSize = fontSize;
    if (bestFit)
        startSize = std::min(std::max(startSize, minSize), maxSize);
    // Search range for best fit. startSize stays fixed while scale varies, so size tags follow the
    // base: from 20, trying 30 means scale 1.5 and turns a size tag of 10 into 15. best is updated
    // by each trial that fits.
    int low = minSize;
    int high = maxSize;
    int current = startSize;
    int best = startSize;
    float scale = 1.0F;
    bool done = false;
    for (;;)
    {
        NativeTextGenerator generator(utf16, font, color, startSize, working, richText, fontStyle, lineSpacing, alignment, 4,
                                      true, scale, generateOutOfBounds, &m_Vertices);
        bool ok = generator.Setup();
        if (ok)
            ok = generator.ProcessString();

        if (bestFit && !done)
        {
            if (ok)
                low = best = current;
            else
                high = current - 1;
            if (high < low)
                low = high = minSize;
            // At least 1 while high and low differ; a step of 0 would try low again without end.
            // With 20 and 41 left the step is 11, and 31 comes next.
            const int step = int(float(high - low) * 0.5F + 0.99999994F);
            InitVerts(byteLength);
            if (high != low)
                current = low + step;
            else
            {
                current = best;
                // One more pass at the chosen size writes the final quads. Its result is not
                // tested: a text that does not fit is delivered as far as it was laid out.
                done = true;
            }
            scale = startSize != 0 ? float(current) / float(startSize) : 1.0F;
            continue;
        }

        m_FontSizeUsedForBestFit = current;
        // Not even one line fits: the text hangs from the top of its column.
        if (generator.GetLineHeight() > working.y && anchor >= kMiddleLeft && anchor <= kLowerRight)
            anchor %= 3;
        const Rectf bounds = generator.GetBounds();
        // A side that overflows takes the text's own measure if updateBounds is set, otherwise the
        // given extent; the offset below is computed from these values.
        m_RectExtents = Vector2f(updateBounds && horizontalMode == kHorizontalOverflow ? bounds.width : extents.x,
                                 updateBounds && verticalMode == kVerticalOverflow ? bounds.height : extents.y);
        const Vector3f offset =
            NativeTextGenerator::GetTextOffset(m_RectExtents, m_RectExtents.y - bounds.height, anchor, pivot, true);

        const int written = generator.GetVertexCount();
        for (int v = 0; v < written; ++v)
        {
            Vector3f& p = m_Vertices[size_t(v)].position;
            // Layout y grows downwards and the result's y upwards, so the sign changes after the
            // offset is added. The cursor positions below get the same treatment.
            p = Vector3f(p.x + offset.x, -(p.y + offset.y), p.z + offset.z);
        }
        const dynamic_array<int>& lineStarts = generator.GetLineStarts();
        const dynamic_array<float>& lineHeights = generator.GetLineHeights();
        const dynamic_array<Vector2f>& cursors = generator.GetCursorPositions();
        const dynamic_array<float>& widths = generator.GetCharWidths();
        InitCharAndLineInfo(int(lineStarts.size()), generator.GetMaxChars() + 1);
        for (size_t c = 0; c < m_Characters.size(); ++c)
            m_Characters[c] = CharInfo{Vector2f(cursors[c].x + offset.x, -(cursors[c].y + offset.y)), widths[c]};
        for (size_t l = 0; l < m_Lines.size(); ++l)
            m_Lines[l] = LineInfo{lineStarts[l], TruncateToIntSaturated(lineHeights[l])};
        m_VertexCount = written;
        // Drops the quads that a layout stopped early did not write.
        m_Vertices.resize_uninitialized(size_t(written));
        m_Valid = true;
        return;
    }
}
