#pragma once
// The process-wide cache of laid-out texts. Each entry keeps one layout of one text with one set of
// settings as a mesh (position, colour and first texture coordinate, 24 bytes a vertex, one
// sub-mesh per material, y growing downward), the text's bounds and the cursor position of every
// character. Text meshes, screen texts and the GUI ask Get every time they draw or measure; an
// entry neither asked for nor drawn for more than 5 frames goes at the next GarbageCollect (once a
// frame). Flush drops every entry: the font calls it when its glyph texture is rebuilt, the engine
// after a level load and at clean-up. Main thread only; callers keep no entry across frames.

#include <cstdint>

#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class ChannelAssigns;
class ITextFont;
class Mesh;
class NativeTextGenerator;

class TextMeshGenerator2
{
public:
    // The entry for these settings, laid out on a miss; never null. A null font means the built-in
    // font. On a font that is not dynamic a size or style override is dropped with a warning.
    // Alignment 3 takes the anchor's column; anchor 9 (none) matches entries of any anchor.
    static TextMeshGenerator2& Get(const UTF16String& text, ITextFont* font, int anchor, int alignment, float wordWrapWidth,
                                   float tabSize, float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                   int fontSize, int fontStyle);
    static void GarbageCollect();
    static void Flush();
    // Entries alive, oldest first.
    static int GetEntryCount();

    ~TextMeshGenerator2();
    TextMeshGenerator2(const TextMeshGenerator2&) = delete;
    TextMeshGenerator2& operator=(const TextMeshGenerator2&) = delete;

    // Where the text's origin goes to sit in the rectangle by its anchor.
    Vector2f GetTextOffset(const Rectf& rect) const;
    // The cursor before character `index` (clamped into the text) in the rectangle.
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    // Draws the mesh through the device's dynamic buffer with the current material and matrices.
    void RenderRaw(const ChannelAssigns& channels);

    Mesh* GetMesh() const { return m_Mesh; }
    const Rectf& GetRect() const { return m_Rect; }
    int GetLastUsedFrame() const { return m_LastUsedFrame; }
    int GetFontInstanceID() const { return m_FontInstanceID; }
    int GetAnchor() const { return m_Anchor; }
    int GetAlignment() const { return m_Alignment; }
    int GetFontSize() const { return m_RequestedSize; }
    int GetFontStyle() const { return m_FontStyle; }

private:
    friend class NativeTextGenerator;

    // What Flush does (TextMeshGenerator2Flush.cpp).
    static void DeleteAllEntries();

    TextMeshGenerator2(const UTF16String& text, int fontInstanceID, int anchor, int alignment, float wordWrapWidth,
                       float tabSize, float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize,
                       int fontStyle);
    void Generate(ITextFont& font);

    float m_WordWrapWidth;
    int m_Anchor;
    int m_Alignment;
    float m_LineSpacingFactor;
    float m_TabSize;
    bool m_RichText;
    int m_FontInstanceID;
    int m_RequestedSize;
    int m_FontStyle;
    ColorRGBA32 m_Color;
    bool m_PixelCorrect;
    Rectf m_Rect;
    UTF16String m_Text;
    Mesh* m_Mesh = nullptr;
    int m_MeshInstanceID = 0;
    dynamic_array<Vector2f> m_CursorPositions;
    int m_LastUsedFrame = 0;
};

// Copies the mesh's interleaved vertices (channelMask, stride bytes each) and all its 16-bit indices
// into a chunk of the device's dynamic buffer and draws it; a refused chunk draws nothing.
void RenderMeshWithDynamicChunk(Mesh& mesh, const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride);
