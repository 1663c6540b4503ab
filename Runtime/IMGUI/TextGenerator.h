#pragma once
// The text layout engine. Given a UTF-16 text, a font and layout settings, NativeTextGenerator writes
// one quad of four vertices per character position (quad k belongs to position k; positions that
// draw nothing get a quad collapsed at the pen), 16-bit triangle lists per material, the cursor
// position and advance of every position, the start and height of every line and the bounds of the
// text. Layout space has y growing downward, lines laid out from x = 0 and aligned around it.
// A generator serves one generation: construct, Setup, ProcessString, read the results.
//
// ScriptingTextGenerator is the native half of the script side's text generator (canvas text): it
// lays a text out inside a rectangle, optionally searching the largest size that fits.

#include <string>

#include "Runtime/IMGUI/TextFormatting.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/UI/UIVertex.h"
#include "Runtime/Utilities/dynamic_array.h"

class ITextFont;
class TextMeshGenerator2;

enum TextAlignment
{
    kLeft = 0,
    kCenter = 1,
    kRight = 2,
    // Text meshes only: the alignment of the anchor's column.
    kAuto = 3,
};

enum TextAnchor
{
    kUpperLeft = 0,
    kUpperCenter,
    kUpperRight,
    kMiddleLeft,
    kMiddleCenter,
    kMiddleRight,
    kLowerLeft,
    kLowerCenter,
    kLowerRight,
    // Text meshes only: no anchor; matches cached layouts of any anchor.
    kDontCare,
};

enum VerticalWrapMode
{
    kVerticalTruncate = 0,
    kVerticalOverflow = 1,
};

enum HorizontalWrapMode
{
    kHorizontalWrap = 0,
    kHorizontalOverflow = 1,
};

// The alignment of each anchor's column.
extern const int kTextAnchorToAlignment[9];

typedef dynamic_array<UI::UIVertex> UIVertexArray;

class NativeTextGenerator
{
public:
    // size 0 means the font's own; a width limit of 0 or less does not wrap. The vertex list is the
    // caller's and receives 4 × (length + 1) vertices.
    NativeTextGenerator(const UTF16String& text, ITextFont* font, ColorRGBA32 color, int size, const Vector2f& extents,
                        bool richText, int fontStyle, float lineSpacing, int alignment, int tabSize, bool pixelCorrect,
                        float scale, bool generateOutOfBounds, UIVertexArray* vertices);
    NativeTextGenerator(const NativeTextGenerator&) = delete;
    NativeTextGenerator& operator=(const NativeTextGenerator&) = delete;

    // Parses the tags, asks the font for the glyphs and sizes every array; true when one line of the
    // base height fits the height limit.
    bool Setup();
    // Lays out every position; true when everything fit. Without generate-out-of-bounds it stops at
    // the first line that passes the height limit.
    bool ProcessString();
    Rectf GetBounds() const;
    // Writes the result into the cache entry's mesh (made on first use) and cursor positions.
    void SetMeshData(TextMeshGenerator2& entry);

    // The offset of laid-out text inside its extents by anchor and pivot; heightDifference is the
    // extents' height minus the text's.
    static Vector3f GetTextOffset(const Vector2f& extents, float heightDifference, int anchor, const Vector2f& pivot,
                                  bool pixelCorrect);
    // Moves x and y of 4 × count vertices and (when given) count cursor positions.
    static void OffsetCharacters(const Vector2f& offset, UI::UIVertex* firstVertex, Vector2f* firstCursor, int count);

    int GetMaxChars() const { return m_MaxChars; }
    int GetMaterialCount() const { return m_MaterialCount; }
    float GetLineHeight() const { return m_LineHeight; }
    // Vertices written so far (four per quad).
    int GetVertexCount() const { return int(m_QuadWrite - m_QuadBase); }
    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const dynamic_array<float>& GetCharWidths() const { return m_CharWidths; }
    const dynamic_array<int>& GetLineStarts() const { return m_LineStarts; }
    const dynamic_array<float>& GetLineHeights() const { return m_LineHeights; }
    const TextFormatChanges& GetFormat() const { return m_Format; }
    // The triangle list of one material (0 to 7).
    dynamic_array<uint16_t>& GetIndices(int material) { return m_Indices[material]; }
    const dynamic_array<uint16_t>& GetIndices(int material) const { return m_Indices[material]; }

private:
    float Snap(float value) const;
    void ApplyFormatChanges();
    void InsertImage(const TextFormatChange& change);
    bool InsertCharacter(unsigned code);
    void InsertSpace();
    bool InsertTab();
    bool InsertLineBreak();
    bool CloseLine(int index, bool moveCursors);
    void WriteEmptyQuad();
    void FixLineOffset(float width, int firstChar, int count);
    void MoveCharacters(int firstChar, int count, const Vector2f& offset, bool moveCursors);
    float MaxCharLineHeight(int first, int last) const;
    float TopFormatLineHeight() const;
    float GetFontAscentForSize() const;

    TextFormatChanges m_Format;
    dynamic_array<uint16_t> m_Indices[kMaxTextMaterials];
    UIVertexArray* m_Vertices;
    ITextFont* m_Font;
    int m_Size;
    UTF16String m_Text;
    int m_Alignment;
    Vector2f m_Extents;
    bool m_RichText;
    bool m_PixelCorrect;
    int m_FontStyle;
    int m_TabSize;
    float m_LineSpacingFactor;
    float m_Scale;
    bool m_GenerateOutOfBounds;
    int m_FormatIndex = 0;
    int m_CharIndex = 0;
    int m_PrevChar = -1;
    int m_WordStart = 0;
    int m_LineStart = 0;
    int m_MaxChars = 0;
    int m_MaterialCount = 1;
    // Looked up once per generation and once per format change rather than per character.
    bool m_FontHasKerning = false;
    float m_TopLineHeight = 0;
    float m_LineHeight = 0;
    float m_LineWidth = 0;
    float m_WordWidth = 0;
    float m_SpaceRunStartX = 0;
    float m_WordStartX = 0;
    float m_SpaceRunWidth = 0;
    int m_SpaceRunCount = 0;
    float m_MaxLineWidth = 0;
    Vector3f m_Pen;
    FormatStack m_FormatStack;
    float m_BaseLineHeight = 0;
    dynamic_array<float> m_CharLineHeights;
    bool m_Fits = true;
    dynamic_array<Vector2f> m_CursorPositions;
    dynamic_array<int> m_LineStarts;
    dynamic_array<float> m_LineHeights;
    dynamic_array<float> m_CharWidths;
    UI::UIVertex* m_QuadWrite = nullptr;
    UI::UIVertex* m_QuadBase = nullptr;
};

class ScriptingTextGenerator
{
public:
    struct CharInfo
    {
        Vector2f cursorPos;
        float charWidth;
    };
    struct LineInfo
    {
        int startCharIdx;
        int height;
    };

    ScriptingTextGenerator();

    // Lays the UTF-8 text out inside the extents (y turned upward, placed by anchor and pivot) and
    // fills the lists below. A null font leaves the generator invalid. With best fit, the largest
    // size between minSize and maxSize whose layout fits is searched, starting from fontSize.
    void GetStringRenderInfo(const std::string& text, ITextFont* font, ColorRGBA32 color, int fontSize, float lineSpacing,
                             int fontStyle, bool richText, bool bestFit, int minSize, int maxSize, int verticalMode,
                             int horizontalMode, bool updateBounds, int anchor, const Vector2f& extents,
                             const Vector2f& pivot, bool generateOutOfBounds);
    // 4n + 4 default vertices.
    void InitVerts(int n);
    void InitCharAndLineInfo(int lineCount, int charCount);

    dynamic_array<UI::UIVertex> m_Vertices;
    dynamic_array<CharInfo> m_Characters;
    dynamic_array<LineInfo> m_Lines;
    bool m_Valid = false;
    Vector2f m_RectExtents;
    int m_VertexCount = 0;
    int m_FontSizeUsedForBestFit = 0;
};
